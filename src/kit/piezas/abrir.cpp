/*
 * Sends each opening request down one of two ways. Norms, articles, consultations, ruling cards
 * and PDFs become a `rutas` destination and go through `rutas::abrir`, whose future is returned to
 * the caller. Web addresses go through `abrirFuera`, which checks them with `rechazo` before
 * handing them to the desktop. A function-level static shared with the test hook can take the
 * place of that last step.
 */
#include "piezas/abrir.h"
#include "piezas/para_pruebas.h"

#include "common/excepciones.h"
#include "piezas/rutas.h"
#include "runtime/errores.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// Returned by reference so that the test hook can replace the function in place. While it is
// empty, addresses go to the real browser.
std::function<void(const QUrl &)> &captura() {
    static std::function<void(const QUrl &)> f;
    return f;
}

} // namespace

QFuture<void> abrirNormaCitada(QWidget *contexto, const QString &desde, const QString &norma,
                               const std::optional<QString> &articulo, const std::optional<QString> &al) {
    // An empty article counts as none: with `articulo` "" and a date in `al`, the whole norm opens
    // and the date is not passed on.
    if (articulo && !articulo->isEmpty())
        return rutas::abrir(contexto,
                            rutas::Articulo{.id = std::nullopt, .slug = norma, .numero = *articulo, .al = al},
                            {.desde = desde});
    return rutas::abrir(contexto, rutas::Norma{norma}, {.desde = desde});
}

QFuture<void> abrirConsulta(QWidget *contexto, qint64 id, const QString &desde) {
    return rutas::abrir(contexto, rutas::Consulta{id}, {.desde = desde});
}

QFuture<void> abrirFicha(QWidget *contexto, const QString &idCausa, const QStringList &ids,
                         bool soloRevisadas, const QString &desde) {
    return rutas::abrir(contexto, rutas::Ficha{idCausa, ids, soloRevisadas}, {.desde = desde});
}

QFuture<void> verPdf(QWidget *contexto, const QString &desde,
                     std::function<QCoro::Task<std::optional<PdfDelServidor>>()> cargar,
                     const QString &titulo, std::optional<int> pagina) {
    return rutas::abrir(contexto, rutas::Pdf{titulo, std::move(cargar), pagina}, {.desde = desde});
}

// Passing an empty function brings the real browser back.
void paraPruebas::capturarAperturas(std::function<void(const QUrl &)> destino) {
    captura() = std::move(destino);
}

namespace {

// What may go to the browser: an http or https address with a host. The error names the scheme
// at most, never the address (it may carry a query).
std::exception_ptr rechazo(const QUrl &url) {
    if (!url.isValid())
        return std::make_exception_ptr(svc::FormatException(u"abrirFuera: la dirección no se puede leer"_s));
    const QString esquema = url.scheme().toLower();
    // An address without a scheme, such as "pagina/1", parses as valid but stops here with an
    // empty scheme.
    if (esquema != u"http"_s && esquema != u"https"_s)
        return std::make_exception_ptr(svc::StateError(
            u"abrirFuera: solo se abren direcciones http o https (esquema «"_s + esquema.left(20) + u"»)"_s));
    if (url.host().isEmpty())
        return std::make_exception_ptr(svc::StateError(u"abrirFuera: la dirección no tiene servidor"_s));
    // A null pointer means the address is accepted.
    return {};
}

} // namespace

QCoro::Task<> abrirFuera(QString direccion) {
    // Kept outside the `try` because C++ forbids `co_await` inside a handler: refusals and caught
    // exceptions both wait here until the report below.
    std::exception_ptr fallo;
    try {
        const QUrl url(direccion, QUrl::StrictMode);
        fallo = rechazo(url);
        if (!fallo) {
            if (captura())
                captura()(url);
            else
                QDesktopServices::openUrl(url);
        }
    } catch (...) {
        fallo = std::current_exception();
    }
    if (fallo)
        co_await svc::Errores::avisar(fallo);
}

} // namespace tavia
