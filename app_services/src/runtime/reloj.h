#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace svc {

// The clock corrected by the server's time; screens use it for "now" and "today".
class Reloj {
public:
    static QCoro::Task<> sincronizar();
    static QDateTime ahora();
    static QDate hoy();

    static qint64 desfaseMs();
    static std::optional<QString> ultimoServidorSincronizado();
};

} // namespace svc
