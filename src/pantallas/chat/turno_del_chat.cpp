#include "turno_del_chat.h"
#include "para_pruebas.h"

#include "common/excepciones.h"
#include "common/intentar.h"
#include "piezas/permiso_de_ia.h"
#include "runtime/errores.h"
#include "runtime/reloj.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavia::chat {

namespace {

constexpr std::chrono::milliseconds kEsperaDeReintento = 2s;

std::chrono::milliseconds &esperaDePrueba() {
    static std::chrono::milliseconds espera{0};
    return espera;
}

bool terminaElTurno(const QString &tipo) {
    return tipo == u"fin" || tipo == u"error" || tipo == u"detenido";
}

// Asking again cannot help: the service no longer has the turn (deleted with its conversation), or
// its events are more than the program holds, which every new request would fetch again whole.
bool sinRemedio(const std::exception_ptr &fallo) {
    try {
        std::rethrow_exception(fallo);
    } catch (const svc::ApiException &e) {
        return e.statusCode() == 404 || e.statusCode() == 410;
    } catch (const svc::RespuestaDemasiadoGrande &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

void paraPruebas::fijarEsperaDeReintento(std::chrono::milliseconds espera) {
    esperaDePrueba() = espera;
}

std::chrono::milliseconds TurnoDelChat::esperaDeReintento() {
    return esperaDePrueba().count() > 0 ? esperaDePrueba() : kEsperaDeReintento;
}

QCoro::Task<bool> PermisoDeLaPantalla::pedir() {
    return conPermisoDeIa(_contexto, _cliente);
}

void PermisoDeLaPantalla::olvidar() {
    PermisoDeIa::olvidar();
}

TurnoDelChat::TurnoDelChat(const Chat &cliente, PuertaDelPermiso &permiso, DictadoCortable &dictado,
                           TextoDelCompositor &compositor, QObject *padre)
    : QObject(padre), _cliente(cliente), _permiso(permiso), _dictado(dictado), _compositor(compositor) {}

qsizetype TurnoDelChat::_indiceDe(const QString &id) const {
    for (qsizetype i = 0; i < _mensajes.size(); ++i)
        if (_mensajes[i].id == id)
            return i;
    return -1;
}

QString TurnoDelChat::preguntaDe(const QString &idDeRespuesta) const {
    for (qsizetype i = _indiceDe(idDeRespuesta) - 1; i >= 0; --i)
        if (_mensajes[i].quien == ChatQuien::abogado)
            return _mensajes[i].texto;
    return {};
}

// ---- sending ----

QCoro::Task<> TurnoDelChat::enviar(std::optional<QString> texto, bool esperaSiNo) {
    QPointer<TurnoDelChat> yo(this);
    try {
        co_await _enviar(std::move(texto), esperaSiNo);
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
        if (yo && yo->_enviando) {
            yo->_enviando = false;
            Q_EMIT yo->cambio();
        }
    }
}

QCoro::Task<> TurnoDelChat::_enviar(std::optional<QString> argumento, bool esperaSiNo) {
    QPointer<TurnoDelChat> yo(this);
    const bool delCompositor = !argumento;
    const QString texto = (delCompositor ? _compositor.texto() : *argumento).trimmed();
    // The flag closes the gap while the consent and the dictation are awaited, before the question
    // has its bubble: a second Enter then must not post it twice.
    // Sent while another conversation loads, a question would go to the one on screen and its
    // answer land in the one that comes.
    if (texto.isEmpty() || _respondiendo || _enviando || abriendo())
        co_return;
    _enviando = true;
    Q_EMIT cambio();

    const svc::Intento<bool> permitido = co_await svc::intentar(_permiso.pedir());
    if (!yo)
        co_return;
    if (permitido.valor != std::optional(true)) {
        // A question typed elsewhere (the home page) would be lost: it waits in the composer.
        if (!delCompositor && esperaSiNo)
            _compositor.poner(texto);
        _enviando = false;
        Q_EMIT cambio();
        co_return;
    }
    (void)co_await svc::intentar(_dictado.cortar());
    if (!yo)
        co_return;

    const QString idPendiente = u"mio-"_s + QString::number(_mensajes.size());
    ChatMensaje pregunta;
    pregunta.id = idPendiente;
    pregunta.quien = ChatQuien::abogado;
    pregunta.estado = EstadoDelTurno::listo;
    pregunta.texto = texto;
    _mensajes.append(pregunta);
    if (delCompositor)
        _compositor.poner(QString());
    _enviando = false;
    _respondiendo = true;
    Q_EMIT cambio();
    Q_EMIT alFinal();

    const QDateTime fecPregunta = svc::Reloj::ahora();
    // Opening or starting another conversation while the question is posted raises the
    // generation; its answer must then land nowhere.
    const int generacion = _generacion;
    const ChatAceptada a = co_await _cliente.preguntar(texto, _idConversacion);
    if (!yo)
        co_return;
    if (_generacion != generacion) {
        if (a.aceptada)
            _refrescarSinEsperar(); // the question may have made a new conversation
        co_return;
    }

    if (a.aceptada && a.idConversacion && a.idConversacionTurno) {
        const qint64 c = *a.idConversacion;
        const qint64 t = *a.idConversacionTurno;
        _idConversacion = c;
        if (const qsizetype i = _indiceDe(idPendiente); i >= 0)
            _mensajes[i] = _mensajes[i].con({.id = idDelMensaje(u"p", c, t)});
        ChatMensaje respuesta;
        respuesta.id = idDelMensaje(u"r", c, t);
        respuesta.quien = ChatQuien::tavia;
        respuesta.estado = EstadoDelTurno::curso;
        respuesta.idConversacionTurno = t;
        respuesta.fecPregunta = fecPregunta;
        _mensajes.append(respuesta);
        Q_EMIT cambio();
        _refrescarSinEsperar();
        _seguirSinEsperar(c, t);
        co_return;
    }
    if (a.aceptada) {
        // Without both ids there is nothing to follow: the question is shown as failed, so that it
        // can be asked again.
        svc::Errores::anotar(u"FormatException"_s,
                             u"La consulta aceptada no trae su conversación o su turno."_s);
        _avisoDeRechazo(EstadoDelTurno::fallo, Chat::noDisponible);
        co_return;
    }

    const bool sinAcceso = a.motivo == std::optional(u"acceso"_s);
    if (sinAcceso) {
        const std::optional<bool> dado = co_await _cliente.permiso();
        if (!yo)
            co_return;
        if (dado == std::optional(false)) {
            // The consent was withdrawn elsewhere: take the question back and ask for it again.
            _permiso.olvidar();
            if (_generacion != generacion)
                co_return;
            if (const qsizetype i = _indiceDe(idPendiente); i >= 0)
                _mensajes.removeAt(i);
            if (delCompositor)
                _compositor.poner(texto);
            _respondiendo = false;
            Q_EMIT cambio();
            co_await _enviar(argumento, esperaSiNo);
            co_return;
        }
        if (_generacion != generacion)
            co_return;
    }
    const QString mensaje = a.mensaje.value_or(QString());
    _avisoDeRechazo(sinAcceso ? EstadoDelTurno::acceso : EstadoDelTurno::fallo,
                    mensaje.isEmpty() ? Chat::noDisponible : mensaje);
}

void TurnoDelChat::_avisoDeRechazo(EstadoDelTurno estado, const QString &texto) {
    ChatMensaje aviso;
    aviso.id = u"no-"_s + QString::number(_mensajes.size());
    aviso.quien = ChatQuien::tavia;
    aviso.estado = estado;
    aviso.texto = texto;
    _mensajes.append(aviso);
    _respondiendo = false;
    Q_EMIT cambio();
    Q_EMIT alFinal();
}

// ---- following ----

namespace {

// Lets the event loop take a turn (and the window paint) before the work that follows.
QCoro::Task<> cederElTurno() {
    co_await QCoro::sleepFor(0ms);
}

} // namespace

void TurnoDelChat::_seguirSinEsperar(qint64 conversacion, qint64 turno) {
    [](QCoro::Task<> seguimiento) -> QCoro::Task<> {
        try {
            co_await std::move(seguimiento);
        } catch (...) {
            svc::Errores::anotar(std::current_exception());
        }
    }(_seguir(conversacion, turno));
}

QCoro::Task<> TurnoDelChat::_seguir(qint64 c, qint64 t) {
    QPointer<TurnoDelChat> yo(this);
    const int propia = ++_generacion;
    const auto vigente = [&yo, propia] { return yo && yo->_generacion == propia; };
    const QString id = idDelMensaje(u"r", c, t);
    qint64 desde = 0;
    bool perdido = false;
    _respondiendo = true;
    _sinConexion = false;
    _enCurso = TurnoEnCurso{c, t};
    _deteniendo = false;
    Q_EMIT cambio();

    for (bool terminado = false; !terminado;) {
        // The window draws what the last events changed before the next request is made: made in the
        // same turn of the event loop, the two would hold up that turn together.
        co_await cederElTurno();
        if (!vigente())
            co_return;
        QList<ChatEvento> eventos;
        std::exception_ptr fallo;
        try {
            eventos = co_await _cliente.eventos(c, t, desde);
        } catch (...) {
            fallo = std::current_exception();
        }
        if (!vigente())
            co_return;
        if (!fallo) {
            _sinConexion = false;
            const qsizetype i = _indiceDe(id);
            // Read from its first event, the answer is written again from its start: a service may
            // keep with the turn the part already written, which the events would add to again.
            if (desde == 0 && !eventos.isEmpty() && i >= 0)
                _mensajes[i] = _mensajes[i].con({.texto = QString()});
            for (const ChatEvento &e : eventos) {
                // The cursor only moves forward: an event without a number, or one numbered out of
                // order, must not make the service send again what was already applied.
                desde = std::max(desde, e.n);
                terminado = terminado || terminaElTurno(e.tipo);
                if (i >= 0)
                    _mensajes[i] = _mensajes[i].conEvento(e);
            }
            Q_EMIT cambio();
            Q_EMIT bajar();
            continue;
        }
        svc::Errores::anotar(fallo);
        if (sinRemedio(fallo)) {
            perdido = true;
            break;
        }
        _sinConexion = true;
        Q_EMIT cambio();
        co_await QCoro::sleepFor(esperaDeReintento());
    }

    co_await cederElTurno();
    if (!vigente())
        co_return;
    const svc::Intento<std::optional<ChatConversacionAbierta>> cargada =
        co_await svc::intentar(_cliente.conversacion(c));
    if (!vigente())
        co_return;
    // Where the service's record cannot say how the turn ended, the follow decides: a turn that
    // ended is not shown as still running, and one that could not be followed to its end failed.
    const auto terminada = [perdido](const ChatMensaje &m) {
        if (m.estado != EstadoDelTurno::curso)
            return m;
        return m.con({.estado = perdido ? EstadoDelTurno::fallo : EstadoDelTurno::listo, .sinEspera = true});
    };
    if (cargada.valor && *cargada.valor) {
        const ChatConversacionAbierta &abierta = **cargada.valor;
        const qsizetype antes = _indiceDe(id);
        const std::optional<ChatMensaje> seguida =
            antes >= 0 ? std::optional(_mensajes[antes]) : std::nullopt;
        _mensajes = abierta.mensajes;
        if (!abierta.titulo.isEmpty())
            _tituloCargado = abierta.titulo;
        // A service may announce the end before it writes it down: its record then still gives the
        // turn as running, and nothing follows it any more.
        if (const qsizetype i = _indiceDe(id);
            seguida && i >= 0 && _mensajes[i].estado == EstadoDelTurno::curso)
            _mensajes[i] = terminada(*seguida);
    } else if (const qsizetype i = _indiceDe(id); i >= 0) {
        _mensajes[i] = terminada(_mensajes[i]);
    }
    _respondiendo = false;
    _sinConexion = false;
    _enCurso.reset();
    _deteniendo = false;
    Q_EMIT cambio();
    Q_EMIT bajar();
    co_await cederElTurno();
    if (yo)
        yo->_refrescarSinEsperar();
}

QCoro::Task<> TurnoDelChat::detener() {
    if (!_enCurso || _deteniendo)
        co_return;
    QPointer<TurnoDelChat> yo(this);
    _deteniendo = true;
    Q_EMIT cambio();
    const TurnoEnCurso par = *_enCurso;
    const svc::Intento<bool> hecho = co_await svc::intentar(_cliente.detener(par.conversacion, par.turno));
    if (!yo)
        co_return;
    if (hecho.valor != std::optional(true)) {
        _deteniendo = false;
        Q_EMIT cambio();
    }
}

// ---- conversations ----

QCoro::Task<> TurnoDelChat::abrir(qint64 id) {
    try {
        co_await _abrir(id);
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
}

QCoro::Task<> TurnoDelChat::_abrir(qint64 id) {
    QPointer<TurnoDelChat> yo(this);
    const int propia = ++_generacion;
    _abriendo = propia;
    Q_EMIT cerrarHistorial();
    _respondiendo = false;
    _enCurso.reset();
    _sinConexion = false;
    Q_EMIT cambio();

    const svc::Intento<std::optional<ChatConversacionAbierta>> cargada =
        co_await svc::intentar(_cliente.conversacion(id));
    // A load that answers after the user moved on to another conversation is not shown.
    if (!yo || _generacion != propia)
        co_return;
    _abriendo = -1;
    if (!cargada.valor || !*cargada.valor) {
        Q_EMIT cambio();
        co_return;
    }
    const ChatConversacionAbierta &abierta = **cargada.valor;
    _idConversacion = abierta.id;
    _tituloCargado = abierta.titulo;
    _mensajes = abierta.mensajes;
    for (ChatConversacion &fila : _conversaciones)
        if (fila.id == abierta.id)
            fila.sinLeer = false;
    Q_EMIT cambio();
    Q_EMIT alFinal();
    if (abierta.turnoEnCurso)
        _seguirSinEsperar(abierta.id, *abierta.turnoEnCurso);
}

void TurnoDelChat::nueva() {
    ++_generacion;
    Q_EMIT cerrarHistorial();
    _enCurso.reset();
    _idConversacion.reset();
    _tituloCargado.clear();
    _mensajes.clear();
    _respondiendo = false;
    _sinConexion = false;
    Q_EMIT cambio();
}

QCoro::Task<> TurnoDelChat::refrescarHistorial() {
    QPointer<TurnoDelChat> yo(this);
    const svc::Intento<QList<ChatConversacion>> filas = co_await svc::intentar(_cliente.conversaciones());
    if (!yo || !filas.valor)
        co_return;
    _conversaciones = *filas.valor;
    Q_EMIT cambio();
}

void TurnoDelChat::_refrescarSinEsperar() {
    refrescarHistorial();
}

} // namespace tavia::chat
