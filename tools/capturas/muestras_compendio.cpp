// Samples of the case-law search screen, against the local fake service, as Ana would see it.
#include "muestras.h"

#include "compendio.h"
#include "piezas/arbol_de_categorias.h"
#include "piezas/busqueda.h"
#include "piezas/fila_de_filtros.h"
#include "piezas/navegacion.h"
#include "proxy/clientes.h"
#include "security/session.h"
#include "servicio.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// The page on its destination's stack, signed in as Ana, idle after its first answers. The window
// holds the fake service, so that it goes with the sample.
CompendioPage *compendio(QWidget *&ventana, Navegador *&pila, const QString &texto = {}) {
    ventana = new QWidget;
    auto &servicio = capturas::servicioDeMuestra(ventana);
    paraPruebas::reiniciarMateria();
    svc::Session::current().authToken = servicio.emitirToken(u"ana.torres@torresasociados.ec"_s, 0);
    const Clientes clientes;
    auto *pagina = new CompendioPage(clientes.compendio, clientes.jurimetria);
    pila = new Navegador(pagina);
    auto *capa = new QVBoxLayout(ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pila);
    auto *c = pagina->controlador();
    capturas::esperarA([c] { return !c->ocupada() && c->observatorio() && c->favoritas(); });
    if (!texto.isEmpty()) {
        pagina->caja()->controlador()->setText(texto);
        c->buscar(texto);
        capturas::esperarA([c] { return !c->ocupada(); });
    }
    return pagina;
}

// Labour cases on dismissal: affinity rings, the reason each is listed, stage pills.
QWidget *resultados() {
    QWidget *ventana = nullptr;
    Navegador *pila = nullptr;
    auto *p = compendio(ventana, pila);
    auto *c = p->controlador();
    c->cambiarFiltros(c->filtros().enOtraMateria(u"36"_s));
    capturas::esperarA([c] { return !c->ocupada(); });
    p->caja()->controlador()->setText(u"despido"_s);
    c->buscar(u"despido"_s);
    capturas::esperarA([c] { return !c->ocupada(); });
    return ventana;
}

QWidget *vacio() {
    QWidget *ventana = nullptr;
    Navegador *pila = nullptr;
    auto *p = compendio(ventana, pila);
    auto *c = p->controlador();
    c->cambiarFiltros(c->filtros().con({.resultadoDeLaDemanda = u"niega-demanda"_s, .anio = u"2016"_s}));
    capturas::esperarA([c] { return !c->ocupada(); });
    p->caja()->controlador()->setText(u"caducidad de la acción"_s);
    c->buscar(u"caducidad de la acción"_s);
    capturas::esperarA([c] { return !c->ocupada(); });
    return ventana;
}

// The labour results with the mouse wheel turned down over the filter row until its end: the
// chips past the window's edge come into view, "Limpiar" last. Turned again whenever the row's
// length changes while the window settles, as a person would until the end shows.
QWidget *filtrosAlFinal() {
    QWidget *ventana = resultados();
    auto *fila = ventana->findChild<FilaDeFiltros *>();
    auto *franja = fila ? fila->findChild<QScrollArea *>() : nullptr;
    if (!franja)
        return ventana;
    const auto girar = [franja] {
        const QPointF dentro(franja->width() / 2.0, franja->height() / 2.0);
        for (int vez = 0; vez < 100; ++vez) {
            QWheelEvent rueda(dentro, franja->viewport()->mapToGlobal(dentro), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(franja->viewport(), &rueda);
            if (!rueda.isAccepted())
                break;
        }
    };
    QObject::connect(franja->horizontalScrollBar(), &QScrollBar::rangeChanged, franja, girar);
    return ventana;
}

// A chip of the filter row, tapped once the window is up.
QWidget *conChip(const QString &texto, std::function<void(Navegador *)> despues = {}) {
    QWidget *ventana = nullptr;
    Navegador *pila = nullptr;
    auto *p = compendio(ventana, pila);
    // Labour has the most cases, rapporteurs and categories.
    auto *c = p->controlador();
    c->cambiarFiltros(c->filtros().enOtraMateria(u"36"_s));
    capturas::esperarA([c] { return !c->ocupada() && !c->categorias().isEmpty(); });
    QTimer::singleShot(0, pila, [p, pila, texto, despues] {
        const auto &chips = p->filaDeFiltros()->chips();
        for (int i = 0; i < chips.size(); ++i)
            if (chips[i].texto == texto)
                p->filaDeFiltros()->pulsar(i);
        if (despues)
            QTimer::singleShot(0, pila, [pila, despues] { despues(pila); });
    });
    return ventana;
}

const capturas::Registrar registrar({
    {u"compendio"_s, resultados, false},
    {u"compendio-vacio"_s, vacio, false},
    {u"compendio-filtros-al-final"_s, filtrosAlFinal, false},
    {u"compendio-hoja-ponente"_s, [] { return conChip(u"Ponente"_s); }, false},
    {u"compendio-categorias"_s,
     [] {
         return conChip(u"Categoría"_s, [](Navegador *pila) {
             if (auto *arbol = pila->findChild<ArbolDeCategorias *>())
                 arbol->alternar(u"terminacion"_s);
         });
     },
     false},
});

} // namespace
