#pragma once

#include <QString>
#include <QUrl>

namespace tavia {

// An address on the service's public web site: the site's address (a setting) followed by "/" and
// `ruta` (given without its leading "/", a query allowed).
QUrl direccionDelSitio(const QString &ruta);

// Opens a page of the site in the system browser; the browser's answer is not looked at.
void abrirEnElSitio(const QString &ruta);

} // namespace tavia
