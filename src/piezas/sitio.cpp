/*
 * Builds an address on the configured site from a route and opens it with the system's handler, or
 * passes it to a capturing function when one is set, after logging and dropping whatever is not
 * http or https with a host.
 */
#include "piezas/sitio.h"

#include "runtime/errores.h"
#include "utilities/ajustes_del_servicio.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

std::function<void(const QUrl &)> &captura() {
    static std::function<void(const QUrl &)> f;
    return f;
}

} // namespace

QUrl direccionDelSitio(const QString &ruta) {
    QString sitio = svc::AjustesDelServicio::leer().sitio.trimmed();
    // Trailing slashes go first so that exactly one joins the parts: "sitio//" and "ayuda" give
    // "sitio/ayuda".
    while (sitio.endsWith(u'/'))
        sitio.chop(1);
    return QUrl(sitio + u'/' + ruta, QUrl::StrictMode);
}

void abrirEnElSitio(const QString &ruta) {
    const QUrl direccion = direccionDelSitio(ruta);
    // Only web pages go out: a site setting of another kind would hand anything to the system.
    const QString esquema = direccion.scheme().toLower();
    if (!direccion.isValid() || (esquema != u"https"_s && esquema != u"http"_s) || direccion.host().isEmpty()) {
        svc::Errores::anotar(u"Error"_s, u"La dirección del sitio no es una página web."_s);
        return;
    }
    if (captura()) {
        captura()(direccion);
        return;
    }
    QDesktopServices::openUrl(direccion);
}

// An empty `destino` ends the capture.
void capturarPaginasDelSitioParaPruebas(std::function<void(const QUrl &)> destino) { captura() = std::move(destino); }

} // namespace tavia
