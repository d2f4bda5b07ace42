#pragma once

#include "destino_citado.h"

#include "proxy/chat.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace tavia {
class IsotipoQueGira;
class Pulsable;
} // namespace tavia

namespace tavia::chat {

class AccionesDeLaRespuesta;
class LoLeido;
class TextoDeTavia;

// One step of the word-by-word reveal: how much of `texto` shows after a frame that came `dtMs`
// after the previous one, when `pintado` showed before. The step is the share dt/600 of what is
// missing, at least two characters, carried on to the next plain space (a line break does not end
// a word), so a backlog is caught up quickly and the cut never falls inside a word. When `pintado`
// is not the start of `texto`, or already all of it, the whole text shows.
qsizetype corte(QStringView texto, QStringView pintado, qint64 dtMs);

// An elapsed time as the cards show it: "59 s", "1 m 0 s", "2 m 5 s".
QString duracion(qint64 segundos);
// Whole seconds from `desde` to `ahora`, never negative; none without a time.
std::optional<qint64> segundosDesde(const std::optional<QDateTime> &desde, const QDateTime &ahora);

// The title of the report of answer `m`: its stored subject, else its stored title, else the
// subject written in its text; "" when there is none.
QString tituloDelInforme(const ChatMensaje &m);

// Opens the report PDF of answer `m` of conversation `conversacion` over the chat, with the back
// label "Asistente IA"; the viewer fetches it itself. `paginas`, when known, goes with it.
void verInforme(QWidget *contexto, const Chat &chat, qint64 conversacion, const ChatMensaje &m,
                std::optional<qint64> paginas);

// One answer of the chat in every state of its turn: the queue card, the steps of the work, the
// text revealed word by word, the notices of a lost connection, a withdrawn paragraph, a failure,
// a refusal or a stop, and once finished its sources, its report card and its actions. It is kept
// by its bubble's id across the reloads of the conversation, so its reveal, its reading aloud and
// its sources survive them.
class ChatRespuesta : public QWidget {
    Q_OBJECT
public:
    struct Configuracion {
        ChatMensaje mensaje;
        std::optional<qint64> idConversacion;
        bool sinConexion = false;
        // Post the same question again; none while another question is being answered.
        std::function<void()> alReintentar;
        std::function<void()> alVolverAPreguntar;
        // Opens the report with its page count when known; none without the conversation and turn.
        std::function<void(std::optional<qint64> paginas)> alAbrirElInforme;
    };

    // `chat` outlives the view.
    ChatRespuesta(const Chat &chat, Configuracion configuracion, QWidget *padre = nullptr);
    ~ChatRespuesta() override;

    void poner(Configuracion configuracion);
    const Configuracion &configuracion() const { return _config; }

    // The frame interval of the reveal.
    static constexpr int kMsPorCuadro = 16;

    // Once in the run: makes and drops a view of a question just asked and a text with every kind
    // of block, so that what the first answer would load when it comes (the fonts of its parts, the
    // patterns of the markup and of the citations) is loaded before, while the page waits for a
    // question, and the first answer comes up as fast as the next ones.
    static void prepararse(const Chat &chat);

    // What shows of the text now, and whether the reveal or the one-second tick run. The reveal
    // lasts until the whole text is drawn as complete, links and all.
    QString textoMostrado() const;
    bool revelando() const;
    bool conSegundero() const { return _segundero != nullptr; }
    // The parts shown, top to bottom: "espera", "conexion", "pensando", "retirado", "fallo",
    // "acceso", "preparando", "texto", "detenido", "fuentes", "informe", "acciones".
    QStringList partes() const;
    // The sources the section lists and the text links to, as the cache completes them.
    QList<DestinoCitado> fuentes() const;
    // How many times the turn's sources were worked out since the view was made.
    int calculosDeFuentes() const { return _calculos; }
    std::optional<qint64> paginas() const { return _paginas; }

    TextoDeTavia *texto() const { return _texto; }
    LoLeido *loLeido() const { return _loLeido; }
    AccionesDeLaRespuesta *acciones() const { return _acciones; }
    Pulsable *tarjetaDelInforme() const;
    // The link of the failed or stopped notice, when shown.
    Pulsable *enlaceDelAviso() const;
    QString textoDelPaso(int i) const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void _alCambiar(const Configuracion *antes);
    void _avanzar();
    void _empezarLaRevelacion();
    void _fuentes();
    QCoro::Task<> _resolver(QList<DestinoCitado> destinos, std::optional<RotulosDelTurno> rotulos);
    QCoro::Task<> _contarPaginas(qint64 conversacion, qint64 turno);
    void _mostrar();
    void _tic();

    const Chat &_chat;
    Configuracion _config;
    QString _pintado;
    QString _anterior; // what _pintado was before the last step of the reveal
    // The report's subject and the text it was read from: a step of the reveal shows more of the
    // same text, and the subject's pattern is not matched again for it. An empty text has none.
    std::optional<QString> _asunto;
    QString _asuntoDe;
    QTimer _ticker;
    QElapsedTimer _reloj;
    qint64 _ultimoUs = 0;
    bool _primerCuadro = false;
    QList<DestinoCitado> _destinos;
    // A text whose lines up to _sinFuentesHasta (a line's start) hold no "Fuentes" heading.
    QString _sinFuentes;
    qsizetype _sinFuentesHasta = 0;
    int _calculos = 0;
    std::optional<qint64> _paginas;
    QTimer *_segundero = nullptr;
    QList<DestinoCitado> _leidas;
    std::optional<RotulosDelTurno> _rotulosLeidos;
    bool _loLeidoPuesto = false;
    QStringList _partes;

    QHBoxLayout *_fila = nullptr;
    IsotipoQueGira *_isotipo = nullptr;
    QVBoxLayout *_columna = nullptr;
    // Made when first shown.
    class TarjetaDeEspera *_espera = nullptr;
    class LineaDeLaRespuesta *_conexion = nullptr;
    class TarjetaDePasos *_pensando = nullptr;
    class LineaDeLaRespuesta *_retirado = nullptr;
    // Made with the view.
    class AvisoDeLaRespuesta *_fallo = nullptr;
    class AvisoDeLaRespuesta *_acceso = nullptr;
    TextoDeTavia *_preparando = nullptr;
    TextoDeTavia *_texto = nullptr;
    class AvisoDeLaRespuesta *_detenido = nullptr;
    LoLeido *_loLeido = nullptr;
    class TarjetaDelInforme *_tarjeta = nullptr;
    class PieDeLaRespuesta *_pie = nullptr;
    AccionesDeLaRespuesta *_acciones = nullptr;
};

} // namespace tavia::chat
