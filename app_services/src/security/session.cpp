#include "security/session.h"

#include "common/para_pruebas.h"

namespace svc {

namespace {
quint64 &epocaActual() {
    static quint64 e = 1;
    return e;
}
} // namespace

std::unique_ptr<Session> &Session::_current() {
    static std::unique_ptr<Session> s = std::make_unique<Session>();
    return s;
}

Session &Session::current() {
    return *_current();
}

void Session::clear() {
    _current() = std::make_unique<Session>();
    ++epocaActual();
}

quint64 Session::epoca() {
    return epocaActual();
}
void Session::nuevaEpoca() {
    ++epocaActual();
}

void paraPruebas::reiniciarSesion() {
    Session::clear();
}

} // namespace svc
