/*
 * Joins the configured site address, read at each call and cut of its trailing slashes, to a
 * route, and opens it through abrirFuera.
 */
#include "piezas/sitio.h"

#include "piezas/abrir.h"
#include "utilities/ajustes_del_servicio.h"

namespace tavia {

QUrl direccionDelSitio(const QString &ruta) {
    QString sitio = svc::AjustesDelServicio::leer().sitio.trimmed();
    while (sitio.endsWith(u'/'))
        sitio.chop(1);
    return QUrl(sitio + u'/' + ruta, QUrl::StrictMode);
}

void abrirEnElSitio(const QString &ruta) {
    abrirFuera(direccionDelSitio(ruta).toString());
}

} // namespace tavia
