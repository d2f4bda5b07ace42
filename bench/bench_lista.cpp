// The case-law result list with its card delegate, 2,000 rows under a pinned search block, against a
// bare QListView over the same cases as one line of text each: the time to show the first frame, and
// the repaint of one scroll step. Both windows are shown on the (offscreen) screen and paint through
// the event loop, the way a step paints for the user.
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

QList<CausaFila> causas() {
    const QStringList actores{u"Carlos Andrés Vera Zambrano"_s, u"María Fernanda Cedeño Ortiz"_s,
                              u"José Luis Paredes Chávez"_s};
    const QStringList demandados{u"Exportadora Bananera del Pacífico S.A."_s,
                                 u"Instituto Ecuatoriano de Seguridad Social"_s,
                                 u"Distribuidora Andina S.A."_s};
    const QStringList materias{u"Laboral"_s, u"Civil"_s, u"Penal"_s, u"Tributario"_s};
    QList<CausaFila> r;
    r.reserve(kFilas);
    for (int i = 0; i < kFilas; ++i) {
        CausaFila c;
        c.causa = u"17230-2024-%1"_s.arg(i, 5, 10, QLatin1Char('0'));
        c.materia = materias[i % materias.size()];
        c.tribunalCorto = u"UJ Quito"_s;
        c.tribunal = u"Unidad Judicial de Trabajo con sede en el cantón Quito"_s;
        c.tipoAccion = u"Procedimiento sumario"_s;
        c.actor = actores[i % actores.size()];
        c.demandado = demandados[i % demandados.size()];
        c.categorias = {u"Despido intempestivo"_s, u"Jubilación patronal"_s};
        c.afinidad = 0.4 + (i % 50) / 100.0;
        c.resultadoDeLaDemanda = i % 3 ? u"acepta-demanda"_s : u"niega-demanda"_s;
        c.estadoDeCasacion = u"en plazo"_s;
        c.cuantiaValor = 1000.0 + i * 13.5;
        c.fechaUltima = QDateTime(QDate(2015 + i % 9, 1 + i % 12, 1 + i % 28), QTime(10, 0));
        c.porQueAparece = u"el despido se produjo sin el visto bueno del inspector del trabajo"_s;
        c.resoluciones = {{.etapa = u"instancia"_s,
                           .vuelta = 1,
                           .fecha = c.fechaUltima,
                           .casoElTexto = true,
                           .decisionDeLaCorte = std::nullopt}};
        r.append(c);
    }
    return r;
}

// What the bare list shows of each case: one line.
QStringList textos(const QList<CausaFila> &filas) {
    QStringList r;
    r.reserve(filas.size());
    for (const auto &c : filas)
        r.append(c.causa + u" · "_s + *c.actor + u" vs. "_s + *c.demandado);
    return r;
}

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
    const QList<CausaFila> todas = causas();
    QStringListModel modelo(textos(todas));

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
