// Legislation's detail pages with the fake service's data: a norm with its index, a search inside
// it and the Court's declarations; an article with its siblings, neighbours and consultations; a
// wording with its history and the comparison (side by side on wide windows, stacked on a phone);
// a consultation.
#include "muestras.h"

#include "articulo_page.h"
#include "consulta_page.h"
#include "norma_page.h"
#include "piezas/busqueda.h"
#include "piezas/detalle.h"
#include "piezas/navegacion.h"
#include "proxy/normativa.h"
#include "redaccion_page.h"
#include "security/session.h"
#include "servicio.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::normativa;

namespace {

const NormativaApi &api() {
    static const NormativaApi a;
    return a;
}

// A page over the fake, opened from the legislation tab so that it shows its back link; `crear` is
// given the fake, to switch its faults on.
template <typename F> QWidget *sobreElServicio(F crear) {
    auto *holder = new QWidget;
    auto &s = capturas::servicioDeMuestra(holder);
    svc::Session::current().authToken = s.emitirToken(u"ana.torres@torresasociados.ec"_s, 0);
    auto *nav = new Navegador(new QWidget, holder);
    auto *capa = new QVBoxLayout(holder);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(nav);
    auto *pagina = crear(s);
    (void)nav->abrir(pagina, u"Normativa"_s);
    return holder;
}

// `falla`: the search inside the norm is answered with the service's error.
QWidget *norma(bool buscar, bool falla = false) {
    return sobreElServicio([buscar, falla](prueba::ServicioDePrueba &s) {
        auto *p = new NormaPage(u"codigo-del-trabajo"_s, std::nullopt, api());
        capturas::esperarA([p] { return p->articulado().has_value(); });
        if (buscar) {
            if (falla)
                s.fallar(u"/api/normativa/norma/codigo-del-trabajo/buscar"_s, {prueba::Falla::error500});
            p->caja()->controlador()->setText(u"indemnización"_s);
            p->buscarDentro();
            capturas::esperarA([p] { return p->hallados().has_value() || p->errorDeBusqueda().has_value(); });
        }
        return p;
    });
}

// `falla`: the article's versions are answered with the service's error.
QWidget *articulo(const QString &slug, const QString &numero, bool falla = false) {
    return sobreElServicio([slug, numero, falla](prueba::ServicioDePrueba &s) {
        if (falla)
            s.fallar(u"/api/normativa/norma/%1/articulo/%2/versiones"_s.arg(slug, numero),
                     {prueba::Falla::error500});
        auto *p = new ArticuloPage(std::nullopt, slug, numero, std::nullopt, api());
        capturas::esperarA([p] {
            return (p->linea().has_value() || p->reintentarVersiones()) && p->consultas().has_value();
        });
        return p;
    });
}

QWidget *redaccion(bool alComparador, qint64 id = 9403,
                   const QString &epigrafe = u"Tarifa del impuesto a la renta"_s) {
    return sobreElServicio([alComparador, id, epigrafe](prueba::ServicioDePrueba &) {
        auto *p = new RedaccionPage(id, epigrafe, api());
        capturas::esperarA([p] {
            return p->comparador() && p->comparador()->comparacion() && !p->nombreDelArticulo().isEmpty() &&
                   p->nombreDelArticulo().contains(u"·"_s);
        });
        if (alComparador) {
            // The comparator's place is known only once the page is laid out at the window's size,
            // and it moves while the texts around it wrap: the view follows it on every turn of the
            // event loop until the picture is taken.
            QScrollArea *vista = p->pantalla()->cuerpo()->vista();
            QPointer<QWidget> c = p->comparador();
            auto *seguir = new QTimer(vista);
            seguir->setInterval(0);
            QObject::connect(seguir, &QTimer::timeout, vista, [vista, c] {
                if (c && vista->widget())
                    vista->verticalScrollBar()->setValue(c->mapTo(vista->widget(), QPoint(0, 0)).y() - 12);
            });
            seguir->start();
        }
        return p;
    });
}

QWidget *consulta() {
    return sobreElServicio([](prueba::ServicioDePrueba &) {
        auto *p = new ConsultaPage(917, api());
        capturas::esperarA([p] { return p->cuantas().has_value(); });
        return p;
    });
}

capturas::Registrar registrar({
    {u"normativa-norma"_s, [] { return norma(false); }, false},
    {u"normativa-norma-busqueda"_s, [] { return norma(true); }, false},
    {u"normativa-norma-busqueda-fallida"_s, [] { return norma(true, true); }, false},
    {u"normativa-articulo"_s, [] { return articulo(u"codigo-organico-general-de-procesos"_s, u"primera"_s); },
     false},
    {u"normativa-articulo-sin-versiones"_s,
     [] { return articulo(u"codigo-organico-general-de-procesos"_s, u"332"_s, true); }, false},
    {u"normativa-articulo-consultas"_s,
     [] { return articulo(u"ley-de-regimen-tributario-interno"_s, u"9"_s); }, false},
    // A reform that quotes the wording it gives, and a wording read from a scanned gazette with the
    // note of where it comes from.
    {u"normativa-articulo-reforma"_s,
     [] { return articulo(u"ley-organica-reformatoria-del-codigo-organico-general-de-procesos"_s, u"47"_s); },
     false},
    {u"normativa-redaccion-escaneada"_s,
     [] { return redaccion(false, 9101, u"Indemnización por despido intempestivo"_s); }, false},
    {u"normativa-redaccion"_s, [] { return redaccion(false); }, false},
    {u"normativa-comparacion"_s, [] { return redaccion(true); }, false},
    {u"normativa-consulta"_s, consulta, false},
});

} // namespace
