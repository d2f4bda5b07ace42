#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace svc {

// The program's one error log: "[app] <type>: <text>" lines on the debug output, throttled so that
// a burst of failures cannot flood it. Nothing here ever raises.
class Errores {
public:
    static void anotar(const std::exception &error);
    static void anotar(const std::exception_ptr &error);
    static void anotar(const QString &tipo, const QString &texto);
    // The asynchronous form: logs, then completes one event-loop step later.
    static QCoro::Task<> avisar(std::exception_ptr error);

    // The type name used in a log line for any exception.
    static QString tipoDe(const std::exception &error);
};

} // namespace svc
