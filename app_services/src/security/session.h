#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace svc {

struct Organization {
    qint64 id = 0; // 0: none
};

struct User {
    std::optional<QString> logonName;
    std::optional<QString> name;
    std::optional<QString> email;
};

// The signed-in session of the service layer. Sign-in and renewal change the current instance in
// place; only `clear` replaces it. Every `clear` and every sign-in that is not a silent re-login
// starts a new epoch, so that a 401 refused under an older session is never resent under a newer one.
class Session {
public:
    std::optional<QString> authToken;
    Organization organization;
    User user;

    static Session &current();
    static void clear();

    static quint64 epoca();
    static void nuevaEpoca();

private:
    static std::unique_ptr<Session> &_current();
};

} // namespace svc
