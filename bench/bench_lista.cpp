// The case-law result list with its card delegate, 2,000 rows under a pinned search block, against a
// bare QListView over the same cases as one line of text each: the time to show the first frame, and
// the repaint of one scroll step. Both windows are shown on the (offscreen) screen and paint through
// the event loop, the way a step paints for the user.
#include "causas_de_muestra.h"
#include "comun.h"

#include "piezas/busqueda.h"
#include "piezas/fila_de_causa.h"

#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

using namespace Qt::StringLiterals;
using namespace tavia;
using compendio::CausaFila;

namespace {

constexpr int kFilas = 2000;
constexpr int kPaso = 40;   // pixels per scroll step
constexpr int kPasos = 200; // steps per measured run
const QSize kVentana(390, 844);

struct Ventana {
    std::unique_ptr<QWidget> w;
    QAbstractScrollArea *vista = nullptr;
};

Ventana pagina(const QList<CausaFila> &todas) {
    auto *modelo = new ModeloDeCausas;
    modelo->setConEstrella(true);
    modelo->poner(todas, {});
    auto *caja = new CajaDeBusqueda(OpcionesDeBusqueda{.pista = u"Buscar"_s, .textoDelBoton = u"Buscar"_s});
    auto *lista = new ListaDeCausas(modelo);
    modelo->setParent(lista);
    auto *cabecera = new QWidget;
    cabecera->setFixedHeight(120);
    auto *p = new ListaConBuscadorFijo(nullptr, cabecera, caja, lista);
    return {bench::ventanaCon(p, kVentana), p->vista()};
}

// Like the page, it makes its model from rows already read: a list of texts shared, not copied.
Ventana desnuda(const QStringList &textos) {
    auto *lista = new QListView;
    lista->setUniformItemSizes(true);
    lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista->setModel(new QStringListModel(textos, lista));
    return {bench::ventanaCon(lista, kVentana), lista};
}

// One run of scroll steps down, each painted before the next.
void desplazar(Ventana &v) {
    QScrollBar *barra = v.vista->verticalScrollBar();
    barra->setValue(0);
    bench::pintarLoPendiente();
    for (int i = 0; i < kPasos; ++i) {
        barra->setValue(barra->value() + kPaso);
        bench::pintarLoPendiente();
    }
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv, bench::Pintado::sinDemora);
    const QList<CausaFila> todas =
        bench::causasDeMuestra(kFilas, {u"Laboral"_s, u"Civil"_s, u"Penal"_s, u"Tributario"_s});
    const QStringList textos = bench::textosDeMuestra(todas);

    const bench::Par mostrar = bench::mejoresEnTurnos(
        15, [&] { bench::mostrar(*desnuda(textos).w); }, [&] { bench::mostrar(*pagina(todas).w); });
    bench::informar("lista de causas con buscador fijo, 2000 filas: mostrar / QListView", mostrar.medido,
                    mostrar.piso, 1.2);

    Ventana desnudaV = desnuda(textos);
    bench::mostrar(*desnudaV.w);
    Ventana paginaV = pagina(todas);
    bench::mostrar(*paginaV.w);
    const bench::Par paso = bench::mejoresEnTurnos(
        5, [&] { desplazar(desnudaV); }, [&] { desplazar(paginaV); });
    bench::informar("lista de causas con buscador fijo, 2000 filas: paso de desplazamiento / QListView",
                    paso.medido / kPasos, paso.piso / kPasos, 1.2);
    return bench::resultado();
}
