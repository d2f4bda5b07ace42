#pragma once

// The service layer's hooks for tests, all in one place. The program never calls them. Each is
// defined beside the state it touches.

#include "utilities/ajustes_del_servicio.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace svc::paraPruebas {

// The HTTP layer forgets the bound server and the application identity.
void reiniciarHttp();
// No silent re-login is registered or in flight, and no failure action is set.
void reiniciarRenovacion();
// The current session is cleared (a new epoch begins).
void reiniciarSesion();

// The clock reads this local "now" instead of the system's; an empty function restores it.
void fijarAhora(std::function<QDateTime()> ahora);
// The clock forgets its offset, its synchronised server and any fixed "now".
void reiniciarReloj();

// The error log hands its lines here instead of the debug output; an empty function restores it.
void capturarErrores(std::function<void(const QString &)> destino);
// The error log drops what waits and starts a fresh burst.
void reiniciarErrores();

// Lowers the largest body of a JSON answer and of a PDF to these many bytes; 0 restores a limit.
void fijarTopesDelCuerpo(qint64 cuerpo, qint64 pdf);
// Shortens the effective request limit to `ms`; the message still names 30 s. 0 restores 30 s.
void fijarTopeDeLasLlamadas(int ms);
// The settings of the HTTP layer, in-process; none reads the environment and the store again.
void fijarAjustes(std::optional<AjustesDelServicio> ajustes);

} // namespace svc::paraPruebas
