#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {

namespace chat {
class Chat;
}

// The users who, as far as this run knows, consented to sending their questions to the outside AI
// providers. Kept for the whole run, across sign-outs.
class PermisoDeIa {
public:
    // Whether the current user is known to have consented.
    static bool sabidoDado();
    // Forgets the current user's consent: the next question reads the service again.
    static void olvidar();

    // Remembers (true) or forgets (false) the current user's consent.
    static void _anotar(bool dado);
    // The current user's key: the logon name, else the e-mail, trimmed.
    static QString _usuario();
};

// The gate that every question passes: true when it may be sent. Asks with the sheet when the
// service does not say that the consent is given. `cliente` outlives the call.
QCoro::Task<bool> conPermisoDeIa(QPointer<QWidget> contexto, const chat::Chat &cliente);

// Shows the terms again and lets the user give or withdraw the consent.
QCoro::Task<> revisarPermisoDeIa(QPointer<QWidget> contexto, const chat::Chat &cliente);

// The consent sheet: true for the main button, false for the second, none when dismissed.
QCoro::Task<std::optional<bool>> hojaDePermisoDeIa(QPointer<QWidget> contexto, bool dado);

} // namespace tavia
