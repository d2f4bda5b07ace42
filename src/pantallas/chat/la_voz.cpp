/*
 * Speaks one message at a time through a voice engine and tells listeners which text is being
 * read. `leer` numbers each reading and publishes its text before waiting for the engine; the
 * engine's end report comes back through `_alTerminar`, which clears the text only while that
 * number is still the current one. All of this state sits in one shared object.
 */
#include "la_voz.h"

#include "texto_limpio.h"

#include "runtime/errores.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

plataforma::MotorDeVoz &motorDe(plataforma::MotorDeVoz *dado) {
    return dado ? *dado : plataforma::MotorDeVoz::delSistema();
}

} // namespace

LaVoz &LaVoz::instancia() {
    static LaVoz voz;
    return voz;
}

const std::optional<QString> &LaVoz::leyendo() {
    return instancia()._leyendo;
}

void LaVoz::_poner(std::optional<QString> leyendo) {
    if (leyendo == _leyendo)
        return;
    _leyendo = std::move(leyendo);
    Q_EMIT cambio();
}

void LaVoz::_alTerminar(const QString &id) {
    if (!_actual || *_actual != id)
        return;
    _actual.reset();
    _poner(std::nullopt);
}

QCoro::Task<> LaVoz::leer(QString texto) {
    LaVoz &v = instancia();
    plataforma::MotorDeVoz &m = motorDe(v._motor);
    // Registered once per engine: `usarLaVoz` and `reiniciarLaVoz` clear the flag, so the next
    // reading registers with the engine then in use.
    if (!v._conAviso) {
        m.alTerminar([](const QString &id) { instancia()._alTerminar(id); });
        v._conAviso = true;
    }
    const QString id = u"v"_s + QString::number(++v._lecturas);
    v._actual = id;
    v._poner(texto);
    std::exception_ptr fallo;
    try {
        co_await m.leer(textoLimpio(texto), id, u"es-EC"_s);
    } catch (...) {
        fallo = std::current_exception();
    }
    if (fallo) {
        svc::Errores::anotar(fallo);
        LaVoz &w = instancia();
        // Another reading may have begun during the wait: when "v1" fails after "v2" started, the
        // text of "v2" stays.
        if (w._actual == id) {
            w._actual.reset();
            w._poner(std::nullopt);
        }
    }
}

QCoro::Task<> LaVoz::callar() {
    LaVoz &v = instancia();
    plataforma::MotorDeVoz &m = motorDe(v._motor);
    v._actual.reset();
    v._poner(std::nullopt);
    try {
        co_await m.callar();
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
}

void usarLaVoz(plataforma::MotorDeVoz &motor) {
    LaVoz &v = LaVoz::instancia();
    v._motor = &motor;
    v._conAviso = false;
}

void reiniciarLaVoz() {
    LaVoz &v = LaVoz::instancia();
    v._motor = nullptr;
    v._conAviso = false;
    v._actual.reset();
    v._poner(std::nullopt);
}

} // namespace tavia::chat
