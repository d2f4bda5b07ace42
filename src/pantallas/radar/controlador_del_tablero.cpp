/*
 * Keeps the radar board's state and turns the user's actions into calls to the service, emitting
 * `cambio` when there is something to redraw. Following and unfollowing go on to `consultar`,
 * which replaces the board only with an answer no older than the one shown. After a follow two
 * single-shot timers work together: one reads the board again until the case has its first load,
 * the other puts an end to the wait. The coroutines hold a QPointer to the controller and check it
 * after a wait before touching members, since the controller may be destroyed meanwhile.
 */
#include "controlador_del_tablero.h"

#include "common/intentar.h"
#include "lectura.h"
#include "runtime/reloj.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavia::radar {

namespace {

// Zero stands for "not set": sondeo() and tope() then fall back on the class's constants.
std::chrono::milliseconds esperaDelSondeo{0};
std::chrono::milliseconds esperaDelTope{0};

std::chrono::milliseconds sondeo() {
    return esperaDelSondeo.count() > 0 ? esperaDelSondeo : ControladorDelTablero::kSondeo;
}

std::chrono::milliseconds tope() {
    return esperaDelTope.count() > 0 ? esperaDelTope : ControladorDelTablero::kTope;
}

// Blank messages are passed over, so they never take the place of a notice with words. The text
// comes back untrimmed.
template <typename T> std::optional<QString> primerMensaje(const svc::ResponseModel<T> &r) {
    for (const auto &m : r.messages)
        if (!m.text.trimmed().isEmpty())
            return m.text;
    return std::nullopt;
}

} // namespace

QString etiquetaDe(Filtro f) {
    switch (f) {
    case Filtro::todas:
        return u"Todas"_s;
    case Filtro::movieron:
        return u"Se movieron"_s;
    case Filtro::nuevas:
        return u"Recién seguidas"_s;
    case Filtro::quietas:
        return u"Quietas"_s;
    }
    return {};
}

bool esDelGrupo(const RadarCausa &c, Filtro f, QDate hoy) {
    switch (f) {
    case Filtro::todas:
        return true;
    case Filtro::movieron:
        return lectura::seMovioHoy(c, hoy);
    case Filtro::nuevas:
        // The same field that, once filled, ends the wait for a followed case in _seguirEsperando.
        return !c.ultima;
    case Filtro::quietas:
        return lectura::estaQuieta(c);
    }
    return false;
}

void ControladorDelTablero::fijarEsperas(std::chrono::milliseconds s, std::chrono::milliseconds t) {
    esperaDelSondeo = s;
    esperaDelTope = t;
}

ControladorDelTablero::ControladorDelTablero(const Radar &radar, QObject *padre)
    : QObject(padre), _radar(radar) {
    // Single shot, because each read decides in _seguirEsperando whether another one is due; a
    // repeating timer would pile up polls behind a slow answer.
    _sondeo.setSingleShot(true);
    _tope.setSingleShot(true);
    // The task handed back is dropped: a QCoro task starts at once and runs on without its handle.
    connect(&_sondeo, &QTimer::timeout, this, [this] { consultar(); });
    connect(&_tope, &QTimer::timeout, this, [this] {
        _dejarDeEsperar();
        Q_EMIT cambio();
    });
}

QList<RadarCausa> ControladorDelTablero::causasDelFiltro() const {
    QList<RadarCausa> r;
    if (!_tablero)
        return r;
    // All of them: the list as read, shared rather than copied case by case.
    if (_filtro == Filtro::todas)
        return _tablero->causas;
    // Read once, so that the whole list is judged against the same day even around midnight.
    const QDate hoy = svc::Reloj::hoy();
    for (const auto &c : _tablero->causas)
        if (esDelGrupo(c, _filtro, hoy))
            r.append(c);
    return r;
}

void ControladorDelTablero::elegir(Filtro f) {
    _filtro = f;
    Q_EMIT cambio();
}

void ControladorDelTablero::proponer(const QString &texto) {
    // The length is checked on what soloDigitos keeps, while the text is stored as it was typed.
    if (_ocupado || lectura::soloDigitos(texto).size() != 14)
        return;
    _pendiente = texto;
    Q_EMIT cambio();
}

void ControladorDelTablero::descartar() {
    if (!_pendiente)
        return;
    _pendiente.reset();
    Q_EMIT cambio();
}

QCoro::Task<std::optional<RadarTablero>> ControladorDelTablero::consultar() {
    QPointer<ControladorDelTablero> yo(this);
    // The number is taken before the wait, so it follows the order of asking. If a poll takes 4,
    // the read after an unfollow takes 5 and 5 lands first, _aplicada becomes 5 and the answer of
    // 4 goes to its caller without touching the board.
    const quint64 numero = ++_lecturas;
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.tablero());
    if (!yo)
        co_return std::nullopt;
    _cargando = false;
    if (!r.valor) {
        _error = u"No se pudo consultar el radar en este momento."_s;
        Q_EMIT cambio();
        co_return std::nullopt;
    }
    std::optional<RadarTablero> data = r.valor->data;
    if (numero < _aplicada) {
        Q_EMIT cambio();
        co_return data;
    }
    _aplicada = numero;
    _error.reset();
    // An answer without data leaves the board already shown, though it counts as applied and
    // clears the error.
    if (data)
        _tablero = data;
    if (auto m = primerMensaje(*r.valor))
        _aviso = m;
    // Settled before the signal, so that whoever redraws on it already sees whether the wait goes
    // on.
    _seguirEsperando();
    Q_EMIT cambio();
    if (data && alCambiarSinRevisar) {
        bool hay = false;
        for (const auto &c : data->causas)
            hay = hay || c.sinRevisar;
        alCambiarSinRevisar(hay);
    }
    co_return data;
}

QCoro::Task<> ControladorDelTablero::leerAvisos() {
    QPointer<ControladorDelTablero> yo(this);
    const quint64 numero = ++_lecturasDeAvisos;
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.avisos());
    // Stricter than the board's rule: only the latest request may answer. An older answer is
    // dropped even when the newer one has not landed yet or ends up failing.
    if (!yo || !r.valor || numero != _lecturasDeAvisos)
        co_return;
    // A read that found nothing keeps what the switches show rather than disabling them mid-use.
    if (r.valor->data || !_avisos) {
        _avisos = r.valor->data;
        Q_EMIT cambio();
    }
}

QCoro::Task<> ControladorDelTablero::seguir(QString texto) {
    if (_ocupado)
        co_return;
    QPointer<ControladorDelTablero> yo(this);
    // Held across both the follow and the board read after it, so another follow, an unfollow or a
    // new proposal is refused until both have ended. Each way out with the controller alive has to
    // release it.
    _ocupado = true;
    _aviso.reset();
    Q_EMIT cambio();
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.seguir(texto));
    if (!yo)
        co_return;
    if (!r.valor) {
        _error = u"No se pudo añadir la causa en este momento."_s;
        _ocupado = false;
        Q_EMIT cambio();
        co_return;
    }
    // A refusal without data is neither watched nor a case of the board: only its words count.
    const std::optional<RadarSeguimiento> data = r.valor->data;
    // The service's messages come first; the notice inside the data only fills in when there are
    // none.
    _aviso = primerMensaje(*r.valor);
    if (!_aviso && data)
        _aviso = data->aviso;
    Q_EMIT cambio();

    const std::optional<RadarTablero> leido = co_await consultar();
    if (!yo)
        co_return;
    bool enElTablero = false;
    // Looks at what this read returned, even if a newer read kept it from being shown.
    if (leido && data)
        for (const auto &c : leido->causas)
            enElTablero = enElTablero || c.idJuicio == data->idJuicio;
    // A follow counts as taken when the service says the case is watched or when the board already
    // has it. Otherwise the number stays pending and no wait begins.
    if (data && (data->vigilada || enElTablero)) {
        _pendiente.reset();
        _esperado = data->idJuicio;
        // Started once per follow and not by the polls, so the wait has a fixed end however many
        // reads fall inside it.
        _tope.start(tope());
        Q_EMIT seguida();
        // The read above made this check before _esperado was set, so it is made again: it either
        // starts the polling or ends the wait at once when the case is already loaded.
        _seguirEsperando();
    }
    _ocupado = false;
    Q_EMIT cambio();
}

QCoro::Task<> ControladorDelTablero::dejar(QString idJuicio) {
    if (_ocupado)
        co_return;
    QPointer<ControladorDelTablero> yo(this);
    _ocupado = true;
    Q_EMIT cambio();
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.dejar(idJuicio));
    if (!yo)
        co_return;
    if (!r.valor) {
        _error = u"No se pudo dejar de seguir la causa en este momento."_s;
    } else {
        // The case is not taken off by hand: it leaves the screen when this read brings a board
        // without it.
        co_await consultar();
        if (!yo)
            co_return;
    }
    _ocupado = false;
    Q_EMIT cambio();
}

QCoro::Task<> ControladorDelTablero::alternarSilencio(RadarCausa causa) {
    if (!_tablero)
        co_return;
    QPointer<ControladorDelTablero> yo(this);
    // The direction comes from the case handed in, not from the board's current copy, so the
    // caller passes the case as it was drawn.
    const bool silenciar = !causa.silenciadaDesde;
    const std::optional<QDateTime> desde =
        silenciar ? std::optional(QDateTime(svc::Reloj::ahora().date(), QTime(0, 0))) : std::nullopt;
    QList<RadarCausa> causas;
    for (const auto &c : _tablero->causas)
        causas.append(c.idJuicio == causa.idJuicio ? c.conSilencio(desde) : c);
    // Shown before the service has answered. The midnight date is provisional until the read at
    // the end brings the service's own.
    _tablero = _tablero->conCausas(causas);
    Q_EMIT cambio();

    const Radar &radar = _radar;
    // The call is made apart from the wait: GCC 12 mishandles a conditional inside a co_await.
    std::optional<QCoro::Task<svc::ResponseModel<RadarAvisos>>> llamada;
    if (silenciar)
        llamada.emplace(radar.silenciar(causa.idJuicio));
    else
        llamada.emplace(radar.reactivar(causa.idJuicio));
    auto r = co_await svc::intentar(std::move(*llamada));
    if (!yo)
        co_return;
    if (!r.valor) {
        _error = u"No se pudo cambiar el correo de esta causa."_s;
        Q_EMIT cambio();
    } else if (const QString dicho = r.valor->textos(); !dicho.isEmpty()) {
        _aviso = dicho;
        Q_EMIT cambio();
    }
    // Runs after a failure too: the board on screen is a guess by now, and a read with data
    // confirms it or takes it back.
    co_await consultar();
}

QCoro::Task<> ControladorDelTablero::cambiarAviso(std::optional<bool> correo, std::optional<bool> telefono) {
    if (!_avisos)
        co_return;
    QPointer<ControladorDelTablero> yo(this);
    const RadarAvisos nuevos = _avisos->con({.correo = correo, .telefono = telefono});
    _avisos = nuevos;
    // The switches move before the answer. The whole settings go to the service, and its own copy
    // takes their place when it comes back with data and no errors.
    Q_EMIT cambio();
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.guardarAvisos(nuevos));
    if (!yo)
        co_return;
    if (!r.valor)
        _error = u"No se pudieron guardar los avisos."_s;
    else if (!r.valor->hasErrors() && r.valor->data)
        _avisos = r.valor->data;
    else
        _error = r.valor->textos();
    Q_EMIT cambio();
}

// Decides whether the wait goes on. It ends when the awaited case has an `ultima` or no longer
// carries a `cargaEs`; a case still loading, or not on the board yet, gets one more poll.
void ControladorDelTablero::_seguirEsperando() {
    if (!_esperado)
        return;
    if (_tablero)
        for (const auto &c : _tablero->causas)
            if (c.idJuicio == *_esperado) {
                if (c.ultima || !c.cargaEs) {
                    _dejarDeEsperar();
                    return;
                }
                break;
            }
    _sondeo.start(sondeo());
}

void ControladorDelTablero::_dejarDeEsperar() {
    _sondeo.stop();
    _tope.stop();
    // Without this, the next board read would start the polling again through _seguirEsperando.
    _esperado.reset();
}

} // namespace tavia::radar
