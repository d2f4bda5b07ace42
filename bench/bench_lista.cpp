// The case-law result list with its card delegate, 2,000 rows under a pinned search block, against a
// bare QListView over the same cases as one line of text each: the time to show the first frame, and
// the repaint of one scroll step. Both windows are shown on the (offscreen) screen and paint through
// the event loop, the way a step paints for the user.
#include "causas_de_muestra.h"
#include "comun.h"

#include "piezas/busqueda.h"
#include "piezas/fila_de_causa.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <memory>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using compendio::CausaFila;

namespace {

constexpr int kFilas = 2000;
constexpr int kPaso = 40;   // pixels per scroll step
constexpr int kPasos = 200; // steps per measured run
const QSize kVentana(390, 844);

// Counts the paints of widgets, to know when the event loop has painted what a step marked dirty.
class ContarPintadas : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType())
            ++pintadas;
        return false;
    }
    qint64 pintadas = 0;
};
ContarPintadas *contador = nullptr;

// Runs the event loop until it has painted: each side paints what it marked dirty, as it would on
// screen, and nothing is repainted by force.
void pintarLoPendiente() {
    const qint64 antes = contador->pintadas;
    for (int i = 0; i < 1000 && contador->pintadas == antes; ++i)
        QCoreApplication::processEvents();
    // The rest of the same frame (a second widget's paint) is delivered in the same pass.
    QCoreApplication::processEvents();
}

struct Ventana {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QAbstractScrollArea *vista = nullptr;
    explicit Ventana(QWidget *contenido) {
        auto *capa = new QVBoxLayout(w.get());
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(contenido);
        w->resize(kVentana);
    }
    // Shows the window and lets it paint its first frame as the event loop would.
    void mostrar() {
        w->show();
        pintarLoPendiente();
    }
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
    Ventana v(p);
    v.vista = p->vista();
    return v;
}

Ventana desnuda(QStringListModel &modelo) {
    auto *lista = new QListView;
    lista->setUniformItemSizes(true);
    lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista->setModel(&modelo);
    Ventana v(lista);
    v.vista = lista;
    return v;
}

// One run of scroll steps down, each painted before the next.
void desplazar(Ventana &v) {
    QScrollBar *barra = v.vista->verticalScrollBar();
    barra->setValue(0);
    pintarLoPendiente();
    for (int i = 0; i < kPasos; ++i) {
        barra->setValue(barra->value() + kPaso);
        pintarLoPendiente();
    }
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Paint requests are not held back by the platform's idle delay, so a step costs what it paints.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    ContarPintadas cuenta;
    contador = &cuenta;
    app.installEventFilter(&cuenta);
    plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
    plataforma::seguirAlEscritorio();
    instalarAspecto(app);
    const QList<CausaFila> todas =
        bench::causasDeMuestra(kFilas, {u"Laboral"_s, u"Civil"_s, u"Penal"_s, u"Tributario"_s});
    QStringListModel modelo(bench::textosDeMuestra(todas));

    const qint64 pisoMostrar = bench::mejor(15, [&] {
        Ventana v = desnuda(modelo);
        v.mostrar();
    });
    const qint64 mostrar = bench::mejor(15, [&] {
        Ventana v = pagina(todas);
        v.mostrar();
    });
    bench::informar("lista de causas con buscador fijo, 2000 filas: mostrar / QListView", mostrar,
                    pisoMostrar, 1.2);

    Ventana desnudaV = desnuda(modelo);
    desnudaV.mostrar();
    Ventana paginaV = pagina(todas);
    paginaV.mostrar();
    const qint64 pisoPaso = bench::mejor(5, [&] { desplazar(desnudaV); }) / kPasos;
    const qint64 paso = bench::mejor(5, [&] { desplazar(paginaV); }) / kPasos;
    bench::informar("lista de causas con buscador fijo, 2000 filas: paso de desplazamiento / QListView", paso,
                    pisoPaso, 1.2);
    return bench::resultado();
}
