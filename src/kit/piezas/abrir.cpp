#include "piezas/abrir.h"

#include "common/excepciones.h"
#include "piezas/detalle.h"
#include "piezas/navegacion.h"
#include "runtime/errores.h"

#include <QDesktopServices>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

std::function<void(const QUrl &)> &captura() {
    static std::function<void(const QUrl &)> f;
    return f;
}

// Until the legislation pages exist, a plain page that names what was asked for.
QWidget *paginaQueNombra(const QString &nombre, const QString &titulo, const QList<std::pair<QString, QString>> &datos) {
    auto *caja = new QWidget;
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);
    for (const auto &[rotulo, valor] : datos)
        columna->addWidget(new Rotulo(rotulo, Rotulo::Opciones{.valor = valor}));
    QList<QWidget *> bloques;
    bloques.append(new Tarjeta(caja, std::nullopt, QMarginsF(14, 13, 14, 13)));
    auto *pagina = new PantallaDeDetalle(
        OpcionesDeDetalle{.titulo = titulo, .seleccionable = true, .anchoMaximo = 1180, .volverA = u"Normativa"_s},
        bloques);
    pagina->setObjectName(nombre);
    return pagina;
}

} // namespace

QFuture<void> abrirNormaCitada(QWidget *contexto, const QString &desde, const QString &norma,
                               const std::optional<QString> &articulo, const std::optional<QString> &al) {
    QList<std::pair<QString, QString>> datos;
    datos.append({u"Norma"_s, norma});
    if (articulo && !articulo->isEmpty()) {
        datos.append({u"Artículo"_s, *articulo});
        if (al && !al->isEmpty())
            datos.append({u"Vigente al"_s, *al});
        return abrir(contexto, paginaQueNombra(u"ArticuloPage"_s, u"Art. "_s + *articulo + u" · "_s + norma, datos),
                     desde);
    }
    return abrir(contexto, paginaQueNombra(u"NormaPage"_s, norma, datos), desde);
}

QFuture<void> abrirConsulta(QWidget *contexto, int id, const QString &desde) {
    QList<std::pair<QString, QString>> datos;
    datos.append({u"Consulta"_s, QString::number(id)});
    return abrir(contexto, paginaQueNombra(u"ConsultaPage"_s, u"Consulta "_s + QString::number(id), datos), desde);
}

void capturarAperturasParaPruebas(std::function<void(const QUrl &)> destino) { captura() = std::move(destino); }

namespace {

// What may go to the browser: an http or https address with a host. The error names the scheme
// at most, never the address (it may carry a query).
std::exception_ptr rechazo(const QUrl &url) {
    if (!url.isValid())
        return std::make_exception_ptr(svc::FormatException(u"abrirFuera: la dirección no se puede leer"_s));
    const QString esquema = url.scheme().toLower();
    if (esquema != u"http"_s && esquema != u"https"_s)
        return std::make_exception_ptr(svc::StateError(
            u"abrirFuera: solo se abren direcciones http o https (esquema «"_s + esquema.left(20) + u"»)"_s));
    if (url.host().isEmpty())
        return std::make_exception_ptr(svc::StateError(u"abrirFuera: la dirección no tiene servidor"_s));
    return {};
}

} // namespace

QCoro::Task<> abrirFuera(QString direccion) {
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
