#pragma once

#include "common/json.h"
#include "common/response_model.h"

#include <qcoro/qcorotask.h>

namespace svc {

// The server settings; the start settings are the defaults below.
struct AppConfig {
    bool allowUserRegister = false;
    QString userRegisterType = QStringLiteral("COMPANY");
    bool allowRecoveryMailAccount = false;

    static AppConfig fromJson(const Json &j);
};

// The settings call. Stateless: a call never touches its client after its first wait.
class Config {
public:
    QCoro::Task<ResponseModel<AppConfig>> get() const;
};

} // namespace svc
