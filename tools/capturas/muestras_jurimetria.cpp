// Samples of the statistics area, against the local fake service, as Ana would see it.
#include "muestras.h"

#include "bloques.h"
#include "causas_de_la_cifra.h"
#include "jurimetria_page.h"
#include "piezas/busqueda.h"
#include "piezas/navegacion.h"
#include "proxy/causa.h"
#include "proxy/clientes.h"
#include "security/session.h"
#include "servicio.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"
#include "similares_page.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

QWidget *ventanaCon(QWidget *&ventana, const std::function<QWidget *()> &crear) {
    ventana = new QWidget;
    auto &servicio = capturas::servicioDeMuestra(ventana);
    paraPruebas::reiniciarMateria();
    svc::Session::current().authToken = servicio.emitirToken(u"ana.torres@torresasociados.ec"_s, 0);
    auto *pila = new Navegador(crear());
    auto *capa = new QVBoxLayout(ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pila);
    return pila;
}

// The page of a subject, idle after its answers; `bajar` scrolls down by that share of the page.
QWidget *pagina(const QString &materia, double bajar = 0) {
    QWidget *ventana = nullptr;
    JurimetriaPage *p = nullptr;
    ventanaCon(ventana, [&] {
        elegirMateria(materia);
        const Clientes clientes;
        p = new JurimetriaPage(clientes.jurimetria, clientes.compendio);
        return p;
    });
    auto *c = p->controlador();
    // The filter row names the subject only once its facets are in, and they may come last.
    capturas::esperarA([c] {
        return !c->cargando() && c->favoritas() && !c->categorias().isEmpty() &&
               !c->facetas().materia.isEmpty();
    });
    if (bajar > 0) {
        // The window takes each size after this returns: the place follows the page's height.
        QScrollBar *barra = p->pagina()->vista()->verticalScrollBar();
        QObject::connect(barra, &QScrollBar::rangeChanged, barra,
                         [barra, bajar](int, int maximo) { barra->setValue(int(maximo * bajar)); });
    }
    return ventana;
}

// The cases behind one year of the trend, opened from the page as Ana would: the header says the
// fake's own count.
QWidget *causas() {
    QWidget *ventana = pagina(u"36"_s);
    auto *p = ventana->findChild<JurimetriaPage *>();
    Pulsable *anio = nullptr;
    for (Pulsable *b : p->tendencia()->grafico()->blancos())
        if (b->etiqueta().startsWith(u"2021 · ver las"_s))
            anio = b;
    if (!anio)
        return ventana;
    anio->pulsar();
    capturas::esperarA([ventana] {
        auto *c = ventana->findChild<CausasDeLaCifra *>();
        return c && !c->cargando();
    });
    return ventana;
}

QWidget *similares() {
    QWidget *ventana = nullptr;
    SimilaresPage *p = nullptr;
    ventanaCon(ventana, [&] {
        static const compendio::CompendioCausa revisadas;
        const Clientes clientes;
        p = new SimilaresPage(u"09332201900123"_s, revisadas, clientes.compendio);
        return p;
    });
    capturas::esperarA([p] { return !p->cargando(); });
    return ventana;
}

// The trend block over years at 100 %: the labels above the chart's box show whole.
QWidget *tendenciaAlCien() {
    using namespace jurimetria;
    JurimetriaObservatorio o;
    o.favorablesA = u"al trabajador"_s;
    for (const auto &[anio, favorables, casacion] : {std::tuple{2019, 100.0, 40.0},
                                                     {2020, 88.0, 52.0},
                                                     {2021, 100.0, 61.0},
                                                     {2022, 74.0, 100.0},
                                                     {2023, 100.0, 35.0}}) {
        JurimetriaAnio a;
        a.anio = anio;
        a.favorables = {.porciento = favorables, .base = 12, .total = 12};
        a.subenACasacion = {.porciento = casacion, .base = 12, .total = 12};
        o.porAnio.append(a);
    }
    auto *bloque = new BloqueDeTendencia([](const Apertura &) {});
    bloque->poner(o);
    return capturas::pagina({{u"Tendencia al 100 %"_s, bloque}}, 1600);
}

const capturas::Registrar registrar({
    {u"jurimetria-tendencia-al-cien"_s, tendenciaAlCien},
    {u"jurimetria"_s, [] { return pagina(u"36"_s); }, false},
    {u"jurimetria-bloques"_s, [] { return pagina(u"36"_s, 0.45); }, false},
    {u"jurimetria-mapas"_s, [] { return pagina(u"36"_s, 1.0); }, false},
    {u"jurimetria-corte"_s, [] { return pagina(u"100"_s, 0.5); }, false},
    {u"jurimetria-causas"_s, causas, false},
    {u"jurimetria-similares"_s, similares, false},
});

} // namespace
