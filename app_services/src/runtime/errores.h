#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace svc {

// The program's one error log: "[app] <type>: <text>" lines on the standard error output, throttled
// so that a burst of failures cannot flood it. Every line, Qt's own messages included once they are
// received, leaves without the query strings, fragments and user info of the addresses it names.
// Nothing here ever raises.
class Errores {
public:
    // Qt's own messages join the log from now on; gives the handler they had. The program calls it
    // once, first thing.
    static QtMessageHandler recibirLosMensajesDeQt();

    static void anotar(const std::exception &error);
    static void anotar(const std::exception_ptr &error);
    static void anotar(const QString &tipo, const QString &texto);
    // The asynchronous form: logs, then completes one event-loop step later.
    static QCoro::Task<> avisar(std::exception_ptr error);

    // The type name used in a log line for any exception.
    static QString tipoDe(const std::exception &error);
};

// `linea` with every address cut to its scheme, host and path: a query string may hold what the user
// searched or a code, and user info a password.
QString sinDatosDeLasDirecciones(QString linea);

} // namespace svc
