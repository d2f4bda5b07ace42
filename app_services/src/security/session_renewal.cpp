#include "security/session_renewal.h"

#include "common/compartido.h"
#include "common/para_pruebas.h"
#include "runtime/errores.h"
#include "security/session.h"

namespace svc {

namespace {
struct Estado {
    SessionRenewal::Renovador renovador;
    SessionRenewal::AlFallar alFallar;
    std::optional<QFuture<bool>> enCurso;
};

Estado &estado() {
    static Estado e;
    return e;
}

QCoro::Task<bool> unaRenovacion(SessionRenewal::Renovador renovador) {
    bool ok = false;
    std::exception_ptr fallo;
    try {
        ok = co_await renovador();
    } catch (...) {
        fallo = std::current_exception();
    }
    // A failure on the way (time-out, no connection, a server error) says nothing about the log-in
    // data: the session stays and every waiting call gets that failure instead of its 401.
    if (!ok && !fallo)
        co_await SessionRenewal::notifyFailed();
    // Cleared here, before any waiter resumes, so that a 401 arriving from now on starts afresh.
    estado().enCurso.reset();
    if (fallo)
        std::rethrow_exception(fallo);
    co_return ok;
}
} // namespace

void SessionRenewal::setRenovador(Renovador r) {
    estado().renovador = std::move(r);
}
void SessionRenewal::setAlFallarLaRenovacion(AlFallar a) {
    estado().alFallar = std::move(a);
}
bool SessionRenewal::renovacionEnCurso() {
    return estado().enCurso.has_value();
}

QCoro::Task<bool> SessionRenewal::tryRenew(std::optional<QString> tokenUsado) {
    auto &e = estado();
    if (e.enCurso) {
        const QFuture<bool> f = *e.enCurso;
        co_return co_await f;
    }
    if (!e.renovador) {
        co_await notifyFailed();
        co_return false;
    }
    if (Session::current().authToken != tokenUsado)
        co_return true;
    const QFuture<bool> f = compartir(unaRenovacion(e.renovador));
    if (!f.isFinished())
        e.enCurso = f;
    co_return co_await f;
}

QCoro::Task<> SessionRenewal::notifyFailed() {
    const auto accion = estado().alFallar;
    if (!accion)
        co_return;
    try {
        co_await accion();
    } catch (const std::exception &e) {
        Errores::anotar(e);
    } catch (...) {
    }
}

void paraPruebas::reiniciarRenovacion() {
    estado() = Estado{};
}

} // namespace svc
