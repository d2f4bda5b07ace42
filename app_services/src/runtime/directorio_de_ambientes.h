#pragma once

#include "endpoints/account.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace svc {

// Asks the server directory for the API server once per run and binds it.
class DirectorioDeAmbientes {
public:
    static QCoro::Task<std::optional<ApplicationClientResult>> resolver();
    // Whether an API server is now bound; the clock is synchronised with it first.
    static QCoro::Task<bool> enlazar();
};

} // namespace svc
