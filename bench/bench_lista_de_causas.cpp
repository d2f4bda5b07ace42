// The case-law result list: 300 case cards under a pinned search block, appended 30 at a time and
// then scrolled from end to end, against a bare QListView over the same strings doing the same.
#include "causas_de_muestra.h"
#include "comun.h"

#include "piezas/busqueda.h"
#include "piezas/fila_de_causa.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <memory>
#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using compendio::CausaFila;

namespace {

constexpr int kFilas = 300;
constexpr int kPagina = 30;
constexpr int kPaso = 40; // pixels per scroll step
constexpr double kMeta = 1.5;
const QSize kVentana(1280, 832);

struct Ventana : bench::VentanaDeLista {
    std::function<void(int desde)> agregar;
    explicit Ventana(QWidget *contenido) : VentanaDeLista(contenido, kVentana) {}
    // Shows the window, then appends the pages one by one, each painted before the next.
    void mostrar() {
        w->show();
        for (int desde = 0; desde < kFilas; desde += kPagina) {
            agregar(desde);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            w->repaint();
        }
    }
};

Ventana pagina(const QList<CausaFila> &todas) {
    auto *modelo = new ModeloDeCausas;
    modelo->setConEstrella(true);
    auto *caja = new CajaDeBusqueda(OpcionesDeBusqueda{.pista = u"Buscar"_s, .textoDelBoton = u"Buscar"_s});
    auto *lista = new ListaDeCausas(modelo);
    modelo->setParent(lista);
    auto *cabecera = new QWidget;
    cabecera->setFixedHeight(120);
    auto *p = new ListaConBuscadorFijo(nullptr, cabecera, caja, lista, 1600);
    Ventana v(p);
    v.vista = p->vista();
    v.agregar = [modelo, todas](int desde) { modelo->agregar(todas.mid(desde, kPagina), {}); };
    return v;
}

Ventana desnuda(const QStringList &todas) {
    bench::ListaDesnuda d = bench::listaDesnuda(todas, kPagina);
    Ventana v(d.lista);
    v.vista = d.lista;
    // The bare list's pages follow each other, as the page's do from the start.
    v.agregar = [otraPagina = d.otraPagina](int) { otraPagina(); };
    return v;
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv);
    const QList<CausaFila> todas = bench::causasDeMuestra(kFilas, {u"Laboral"_s});
    const QStringList comoTexto = bench::textosDeMuestra(todas);

    const bench::Par mostrar = bench::mejoresEnTurnos(
        7,
        [&] {
            Ventana v = desnuda(comoTexto);
            v.mostrar();
        },
        [&] {
            Ventana v = pagina(todas);
            v.mostrar();
        });
    bench::informar("lista de causas, 300 filas de 30 en 30: mostrar / QListView", mostrar.medido,
                    mostrar.piso, kMeta);

    Ventana desnudaV = desnuda(comoTexto);
    desnudaV.mostrar();
    Ventana paginaV = pagina(todas);
    paginaV.mostrar();
    int pasosDesnuda = 1, pasosPagina = 1;
    const bench::Par todo = bench::mejoresEnTurnos(
        5, [&] { pasosDesnuda = desnudaV.desplazar(kPaso); },
        [&] { pasosPagina = paginaV.desplazar(kPaso); });
    bench::informar("lista de causas, 300 filas: paso de desplazamiento / QListView",
                    todo.medido / pasosPagina, todo.piso / pasosDesnuda, kMeta);
    return bench::resultado();
}
