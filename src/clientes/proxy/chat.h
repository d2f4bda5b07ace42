#pragma once

#include "common/json.h"
#include "proxy/pdf_del_servidor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <boost/json/fwd.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia::chat {

// Who wrote a bubble: the user's question or the assistant's answer.
enum class ChatQuien { abogado, tavia };

// State of an answer; `acceso` is a question refused for lack of access (HTTP 403).
enum class EstadoDelTurno { curso, listo, fallo, detenido, acceso };

// Age group of a conversation in the history.
enum class ChatCuando { hoy, semana, antes };

// "p-12-40": prefix, conversation and turn joined by hyphens.
QString idDelMensaje(QStringView prefijo, qint64 conversacion, qint64 turno);

// One row of the history.
struct ChatConversacion {
    qint64 id = 0;
    QString titulo;
    QDateTime actividad;
    QDateTime creacion;
    ChatCuando cuando = ChatCuando::hoy;
    bool enCurso = false;
    bool fijada = false;
    bool sinLeer = false;

    // `ahora` and `hoy` are taken once per list by the caller.
    static ChatConversacion fromJson(const svc::Json &j, const QDateTime &ahora, QDate hoy);
};

struct ChatPaso {
    QString texto;
    QDateTime fecha;

    bool operator==(const ChatPaso &) const = default;
};

// One event of a running turn.
struct ChatEvento {
    qint64 n = 0;
    QString tipo;
    std::optional<QString> contenido;
    std::optional<QDateTime> fecha;

    static ChatEvento fromJson(const svc::Json &j);
};

// One source the assistant read: the reference's kind and its decoded content.
struct ChatLectura {
    QString tipo;
    svc::Json datos;

    static ChatLectura deLaReferencia(const svc::Json &referencia);
};

// The report a turn produced.
struct ChatInforme {
    QString asunto;
    QString titulo;

    static std::optional<ChatInforme> deLoGuardado(const std::optional<QString> &texto);
};

struct RotuloDeNorma {
    QString norma;
    QString nombre;
    std::optional<QString> tipo;
    std::optional<QString> tipoCorto;
    std::optional<QString> publicado;
    std::optional<QString> vigencia;

    static std::optional<RotuloDeNorma> deLoGuardado(const boost::json::value &v);

    bool operator==(const RotuloDeNorma &) const = default;
};

struct RotuloDeArticulo {
    RotuloDeNorma norma;
    QString numero;
    std::optional<qint64> idPedido;
    std::optional<QString> etiqueta;

    QString comoSeCita() const;
    static std::optional<RotuloDeArticulo> deLoGuardado(const boost::json::value &v);

    bool operator==(const RotuloDeArticulo &) const = default;
};

struct RotuloDeConsulta {
    std::optional<QString> entidad;
    qint64 id = 0;
    std::optional<QString> oficio;

    bool operator==(const RotuloDeConsulta &) const = default;
};

struct ParteDeLaSentencia {
    bool esActor = false;
    QString nombres;

    bool operator==(const ParteDeLaSentencia &) const = default;
};

struct RotuloDeSentencia {
    QString causa;
    std::optional<QString> entidad;
    std::optional<QString> fecha; // kept as the service wrote it
    qint64 idActuacion = 0;
    std::optional<QString> institucion;
    QList<ParteDeLaSentencia> partes;
    std::optional<QString> sentido;

    bool operator==(const RotuloDeSentencia &) const = default;
};

struct RotuloDeCausa {
    QString causa;
    bool tieneSentencia = false;

    bool operator==(const RotuloDeCausa &) const = default;
};

// Labels of the items an answer cites, as the service stored them with the turn.
struct RotulosDelTurno {
    QList<RotuloDeArticulo> articulos;
    QList<RotuloDeArticulo> articulosPorId;
    QList<RotuloDeNorma> normas;
    QList<RotuloDeConsulta> consultas;
    QList<RotuloDeSentencia> sentencias;
    QList<RotuloDeCausa> causas;

    static std::optional<RotulosDelTurno> deLoGuardado(const boost::json::value *v);

    bool operator==(const RotulosDelTurno &) const = default;
};

struct PosicionDeLaCita {
    qint64 inicio = 0;
    qint64 fin = 0;

    bool operator==(const PosicionDeLaCita &) const = default;
};

// One verified citation link of an answer.
struct EnlaceComprobado {
    QString cita;
    QString tipo;
    std::optional<QString> norma;
    std::optional<QString> numero;
    std::optional<QString> causa;
    std::optional<qint64> idConsulta;
    QList<PosicionDeLaCita> posiciones;

    static std::optional<EnlaceComprobado> deLoGuardado(const boost::json::value &v);

    bool operator==(const EnlaceComprobado &) const = default;
};

// The stored links and labels of turn `turno`, from the references of its conversation.
std::optional<QList<EnlaceComprobado>> enlacesDe(const QList<svc::Json> &referencias, qint64 turno);
std::optional<RotulosDelTurno> rotulosDe(const QList<svc::Json> &referencias, qint64 turno);

// One bubble of the chat. It never changes: `con` and `conEvento` give new ones.
struct ChatMensaje {
    QString id;
    ChatQuien quien = ChatQuien::abogado;
    EstadoDelTurno estado = EstadoDelTurno::listo;
    QString texto;
    QList<ChatLectura> lecturas;
    std::optional<QList<EnlaceComprobado>> enlaces;
    std::optional<RotulosDelTurno> rotulos;
    std::optional<ChatInforme> informe;
    std::optional<qint64> idConversacionTurno;
    std::optional<QDateTime> fecPregunta;
    std::optional<QDateTime> fecRespuesta;
    QList<ChatPaso> pasos;
    std::optional<QDateTime> esperaDesde;
    bool retirado = false;

    // The values that `con` may replace; one left empty keeps the old value.
    struct Cambios {
        std::optional<QString> id;
        std::optional<QString> texto;
        std::optional<EstadoDelTurno> estado;
        std::optional<QList<ChatPaso>> pasos;
        std::optional<QDateTime> esperaDesde;
        std::optional<bool> retirado;
        bool sinEspera = false; // clears `esperaDesde` whatever else is given
    };
    ChatMensaje con(const Cambios &cambios) const;
    ChatMensaje conEvento(const ChatEvento &evento) const;
};

struct ChatConversacionAbierta {
    qint64 id = 0;
    QString titulo;
    QList<ChatMensaje> mensajes;
    std::optional<qint64> turnoEnCurso;
};

// The answer to a posted question.
struct ChatAceptada {
    bool aceptada = false;
    std::optional<qint64> idConversacion;
    std::optional<qint64> idConversacionTurno;
    std::optional<QString> mensaje;
    std::optional<QString> motivo; // "acceso" or "otro" when refused
};

// The outcome of reporting an answer.
struct ChatReporte {
    bool hecho = false;
    std::optional<QString> mensaje;
    bool yaReportada = false;
};

// Reads a turn's event stream: one event per "data: " line. A body that is not valid in its
// charset raises FormatException; a line that does not hold an event object is skipped.
QList<ChatEvento> leerEventos(const QByteArray &cuerpo, const std::optional<QByteArray> &tipoDeContenido);

// The assistant's API client. It keeps no state; every call carries the session. A call never
// touches its client after its first wait, so the client may be gone before the answer arrives.
class Chat {
public:
    virtual ~Chat() = default;

    virtual QCoro::Task<QList<ChatConversacion>> conversaciones() const;
    virtual QCoro::Task<std::optional<ChatConversacionAbierta>> conversacion(qint64 id) const;
    virtual QCoro::Task<QList<ChatEvento>> eventos(qint64 conversacion, qint64 turno, qint64 desde) const;
    virtual QCoro::Task<ChatAceptada> preguntar(QString texto, std::optional<qint64> idConversacion) const;
    virtual QCoro::Task<bool> detener(qint64 conversacion, qint64 turno) const;
    virtual QCoro::Task<bool> cambiar(qint64 id, std::optional<QString> titulo = std::nullopt,
                                      std::optional<bool> fijada = std::nullopt) const;
    virtual QCoro::Task<bool> borrar(qint64 id) const;
    virtual QCoro::Task<std::optional<bool>> permiso() const;
    virtual QCoro::Task<std::optional<bool>> guardarPermiso(bool acepta) const;
    virtual QCoro::Task<ChatReporte> reportar(qint64 conversacion, qint64 turno, QString motivo,
                                              QString nota) const;
    virtual QCoro::Task<std::optional<PdfDelServidor>> informe(qint64 conversacion, qint64 turno) const;
    virtual QCoro::Task<std::optional<qint64>> paginasDelInforme(qint64 conversacion, qint64 turno) const;

    static ChatCuando cuandoDe(const std::optional<QString> &texto, QDate hoy);
    // Reads one opened conversation from the envelope's data; `pedida` is the id asked for.
    static ChatConversacionAbierta abiertaDe(const svc::Json &data, qint64 pedida);

    static const QString noDisponible;
};

} // namespace tavia::chat
