#pragma once

#include "dictado.h"
#include "proxy/chat.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tavia::chat {

// The consent gate as a turn passes it.
class PuertaDelPermiso {
public:
    virtual ~PuertaDelPermiso() = default;
    // True when the question may be sent.
    virtual QCoro::Task<bool> pedir() = 0;
    // Forgets the current user's consent, so that the next `pedir` asks the service again.
    virtual void olvidar() = 0;
};

// The program's gate: asks with the consent sheet over `contexto`. `cliente` outlives it.
class PermisoDeLaPantalla : public PuertaDelPermiso {
public:
    PermisoDeLaPantalla(QWidget *contexto, const Chat &cliente) : _contexto(contexto), _cliente(cliente) {}
    QCoro::Task<bool> pedir() override;
    void olvidar() override;

private:
    QPointer<QWidget> _contexto;
    const Chat &_cliente;
};

// The composer's text as a turn reads and writes it.
class TextoDelCompositor {
public:
    virtual ~TextoDelCompositor() = default;
    virtual QString texto() const = 0;
    // Replaces the whole text.
    virtual void poner(const QString &texto) = 0;
};

// The turn being followed.
struct TurnoEnCurso {
    qint64 conversacion = 0;
    qint64 turno = 0;

    bool operator==(const TurnoEnCurso &) const = default;
};

// The conversation that the chat screen shows and the turn running in it: sending a question
// through the consent gate, following its answer by long-polling the turn's events, stopping it,
// opening a stored conversation and starting a new one. The screen only draws what it holds and
// redraws on `cambio`.
//
// Every step that waits checks afterwards that this object still exists, and a follow also that
// the generation is still its own: opening a conversation, starting a new one and every new follow
// raise it, so the answers of an abandoned follow are dropped. The gate, the dictation and the
// composer given at construction outlive this object.
class TurnoDelChat : public QObject {
    Q_OBJECT
public:
    TurnoDelChat(const Chat &cliente, PuertaDelPermiso &permiso, DictadoCortable &dictado,
                 TextoDelCompositor &compositor, QObject *padre = nullptr);

    // The bubbles in display order.
    const QList<ChatMensaje> &mensajes() const { return _mensajes; }
    // The rows of the history.
    const QList<ChatConversacion> &conversaciones() const { return _conversaciones; }
    // None for a conversation not yet created on the service.
    std::optional<qint64> idConversacion() const { return _idConversacion; }
    const QString &tituloCargado() const { return _tituloCargado; }
    // A question is between the composer and its bubble (the consent or the dictation is awaited).
    bool enviando() const { return _enviando; }
    // A conversation the user chose is still being loaded: nothing is sent until it shows.
    bool abriendo() const { return _abriendo == _generacion; }
    // A question is being answered: no other may be sent.
    bool respondiendo() const { return _respondiendo; }
    const std::optional<TurnoEnCurso> &enCurso() const { return _enCurso; }
    bool deteniendo() const { return _deteniendo; }
    // The last request for events failed.
    bool sinConexion() const { return _sinConexion; }
    int generacion() const { return _generacion; }

    // Sends `texto`, or the composer's text when none is given. Nothing happens for a blank text,
    // while a question is being answered or while another is on its way. A `texto` handed over from
    // elsewhere with `esperaSiNo` is put in the composer when the consent is not given, so that it
    // can be sent later.
    QCoro::Task<> enviar(std::optional<QString> texto = std::nullopt, bool esperaSiNo = false);
    // Asks the service to stop the turn being followed.
    QCoro::Task<> detener();
    // Shows a stored conversation, following its turn when one still runs.
    QCoro::Task<> abrir(qint64 id);
    // Starts a new, empty conversation.
    void nueva();
    QCoro::Task<> refrescarHistorial();
    // The question to repeat for an answer: the nearest question before it; "" when none.
    QString preguntaDe(const QString &idDeRespuesta) const;

    // The wait before a failed poll is repeated: 2 s, or what a test set.
    static std::chrono::milliseconds esperaDeReintento();

Q_SIGNALS:
    void cambio();
    // The list should follow its end again and scroll to it.
    void alFinal();
    // After the next frame the list should scroll to its end, when it follows it.
    void bajar();
    // The history drawer should close.
    void cerrarHistorial();

private:
    QCoro::Task<> _enviar(std::optional<QString> argumento, bool esperaSiNo);
    QCoro::Task<> _seguir(qint64 conversacion, qint64 turno);
    QCoro::Task<> _abrir(qint64 id);
    // Fire and forget: what they raise is logged.
    void _seguirSinEsperar(qint64 conversacion, qint64 turno);
    void _refrescarSinEsperar();

    void _avisoDeRechazo(EstadoDelTurno estado, const QString &texto);
    qsizetype _indiceDe(const QString &id) const;

    const Chat &_cliente;
    PuertaDelPermiso &_permiso;
    DictadoCortable &_dictado;
    TextoDelCompositor &_compositor;

    QList<ChatMensaje> _mensajes;
    QList<ChatConversacion> _conversaciones;
    std::optional<qint64> _idConversacion;
    QString _tituloCargado;
    bool _enviando = false;
    int _abriendo = -1; // the generation of the load under way
    bool _respondiendo = false;
    std::optional<TurnoEnCurso> _enCurso;
    bool _deteniendo = false;
    bool _sinConexion = false;
    int _generacion = 0;
};

} // namespace tavia::chat
