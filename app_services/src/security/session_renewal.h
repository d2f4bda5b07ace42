#pragma once

#include <QFuture>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace svc {

// Coordinates the one silent re-login that every request refused with 401 shares.
// Requests made by the re-login carry the explicit `renovando` flag of the HTTP verbs instead of an
// ambient marker, so a 401 to them goes back as it is.
class SessionRenewal {
public:
    using Renovador = std::function<QCoro::Task<bool>()>;
    using AlFallar = std::function<QCoro::Task<>()>;

    static void setRenovador(Renovador r);
    static void setAlFallarLaRenovacion(AlFallar a);

    // True when the refused request should be sent again. A re-login whose log-in data is refused
    // runs the failure action once, however many requests waited for it. One that raises (the
    // renewer raises for failures on the way, not for a refusal) raises the same to every waiter,
    // and the session stays.
    static QCoro::Task<bool> tryRenew(std::optional<QString> tokenUsado);
    static QCoro::Task<> notifyFailed();
    static bool renovacionEnCurso();
};

} // namespace svc
