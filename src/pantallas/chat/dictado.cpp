/*
 * Writes recognised speech into one field through the `_leer` and `_poner` functions and a
 * platform engine. A start prepares the engine unless an earlier preparation succeeded, saves the
 * field's text as a prefix and listens; `_alOir` then writes that prefix plus the words of each
 * result. Callbacks and resumed coroutines check a QPointer, since this object may be destroyed
 * while they wait. `_iniciado`, `_escuchando` and `_escucha` decide whether to prepare, announce a
 * stop or accept a result.
 */
#include "dictado.h"

#include "common/intentar.h"
#include "runtime/errores.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

QString sinBlancosAlFinal(QString texto) {
    qsizetype fin = texto.size();
    // The bound lets a text made only of blanks end as an empty string.
    while (fin > 0 && texto.at(fin - 1).isSpace())
        --fin;
    texto.truncate(fin);
    return texto;
}

// A cancel that nobody waits for: at disposal, when no one is left to tell.
QCoro::Task<> cancelarSinEsperar(plataforma::MotorDeDictado &motor) {
    (void)co_await svc::intentar(motor.cancelar());
}

} // namespace

Dictado::Dictado(std::function<void(const QString &)> poner, std::function<QString()> leer,
                 plataforma::MotorDeDictado &motor, QObject *padre)
    : QObject(padre), _poner(std::move(poner)), _leer(std::move(leer)), _servicio(motor) {}

Dictado::~Dictado() {
    // A destructor cannot co_await, so the cancel runs in a coroutine that holds the engine and
    // nothing of this object.
    if (_escuchando && _motor)
        cancelarSinEsperar(*_motor);
}

QString Dictado::elegirIdioma(const QList<plataforma::IdiomaDeDictado> &idiomas) {
    for (const auto &i : idiomas)
        if (i.id == u"es_EC")
            return i.id;
    // Reached only without es_EC: from en_US, es_MX, es_ES it takes es_MX, the first match.
    for (const auto &i : idiomas)
        if (i.id.startsWith(u"es"))
            return i.id;
    return idiomas.isEmpty() ? QString() : idiomas.first().id;
}

QString Dictado::conPalabras(const QString &prefijo, const QString &palabras) {
    const QString dichas = palabras.trimmed();
    if (dichas.isEmpty())
        return prefijo;
    if (prefijo.isEmpty())
        return dichas;
    return prefijo + u' ' + dichas;
}

QCoro::Task<> Dictado::empezar() {
    if (_escuchando)
        co_return;
    QPointer<Dictado> yo(this);
    std::exception_ptr fallo;
    try {
        co_await _empezar();
    } catch (...) {
        fallo = std::current_exception();
    }
    if (!fallo)
        co_return;
    // Recorded before the check on `yo`, so the error is kept even if this object is gone.
    svc::Errores::anotar(fallo);
    if (!yo)
        co_return;
    // Read before `_parado` clears it: `_parado` emits `cambio` only when listening, and the other
    // case is announced below.
    const bool estaba = _escuchando;
    _iniciado = false;
    _parado();
    if (!estaba)
        Q_EMIT cambio(); // the control stops offering dictation
}

QCoro::Task<> Dictado::_empezar() {
    QPointer<Dictado> yo(this);
    if (!_motor)
        _motor = &_servicio;
    // The callbacks and the calls are named locals: GCC 12 destroys the captures of a lambda
    // written in the same expression as a co_await twice.
    if (_iniciado != true) {
        plataforma::MotorDeDictado::AlFallar alFallar = [yo](const QString &) {
            if (yo)
                yo->_parado();
        };
        plataforma::MotorDeDictado::AlEstado alEstado = [yo](const QString &estado) {
            if (yo && (estado == plataforma::MotorDeDictado::hecho ||
                       estado == plataforma::MotorDeDictado::sinEscuchar))
                yo->_parado();
        };
        QCoro::Task<bool> preparando = _motor->preparar(std::move(alFallar), std::move(alEstado));
        const bool listo = co_await std::move(preparando);
        if (!yo)
            co_return;
        _iniciado = listo;
        if (listo) {
            const QList<plataforma::IdiomaDeDictado> idiomas = co_await _motor->idiomas();
            if (!yo)
                co_return;
            _idioma = elegirIdioma(idiomas);
        }
    }
    if (_iniciado != true) {
        Q_EMIT cambio();
        co_return;
    }
    _prefijo = sinBlancosAlFinal(_leer());
    _escuchando = true;
    // The callback keeps its own copy of the number: if this is 3, a cut makes `_escucha` 4 and
    // late results carrying 3 are dropped.
    const quint64 escucha = ++_escucha;
    Q_EMIT cambio();

    plataforma::OpcionesDeEscucha opciones;
    if (_idioma && !_idioma->isEmpty())
        opciones.idioma = _idioma;
    plataforma::MotorDeDictado::AlResultado alResultado = [yo, escucha](const QString &palabras) {
        if (yo)
            yo->_alOir(escucha, palabras);
    };
    QCoro::Task<> escuchando = _motor->escuchar(std::move(alResultado), opciones);
    co_await std::move(escuchando);
}

void Dictado::_alOir(quint64 escucha, const QString &palabras) {
    if (escucha != _escucha)
        return;
    _poner(conPalabras(_prefijo, palabras));
}

void Dictado::_parado() {
    // The engine's callbacks and `detener` can both report the same stop; only the first emits
    // `cambio`.
    if (!_escuchando)
        return;
    _escuchando = false;
    Q_EMIT cambio();
}

QCoro::Task<> Dictado::detener() {
    QPointer<Dictado> yo(this);
    // `_escucha` stays as it is, unlike in `cortar`, so words that arrive while the engine stops
    // are still written.
    if (_motor) {
        (void)co_await svc::intentar(_motor->detener());
        if (!yo)
            co_return;
    }
    _parado();
}

QCoro::Task<> Dictado::cortar() {
    if (!_escuchando)
        co_return;
    // Both changes come before the wait: results arriving during the cancel are dropped, and a
    // stop reported by the engine finds nothing to announce.
    _escuchando = false;
    ++_escucha;
    QPointer<Dictado> yo(this);
    (void)co_await svc::intentar(_motor->cancelar());
    if (!yo)
        co_return;
    Q_EMIT cambio();
}

} // namespace tavia::chat
