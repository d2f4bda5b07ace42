// The case-law result list: 300 case cards under a pinned search block, appended 30 at a time and
// then scrolled from end to end, against a bare QListView over the same strings doing the same.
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

constexpr int kFilas = 300;
constexpr int kPagina = 30;
constexpr int kPaso = 40; // pixels per scroll step
constexpr double kMeta = 1.5;
const QSize kVentana(1280, 832);

QList<CausaFila> causas() {
    const QStringList actores{u"Carlos Andrés Vera Zambrano"_s, u"María Fernanda Cedeño Ortiz"_s,
                              u"José Luis Paredes Chávez"_s};
    const QStringList demandados{u"Exportadora Bananera del Pacífico S.A."_s,
                                 u"Instituto Ecuatoriano de Seguridad Social"_s,
                                 u"Distribuidora Andina S.A."_s};
    QList<CausaFila> r;
    for (int i = 0; i < kFilas; ++i) {
        CausaFila c;
        c.causa = u"0933220%1"_s.arg(1900000 + i * 37, 7, 10, QLatin1Char('0'));
        c.materia = u"Laboral"_s;
        c.tribunalCorto = u"CNJ Laboral"_s;
        c.tribunal = u"Sala de lo Laboral de la Corte Nacional de Justicia"_s;
        c.tipoAccion = u"Procedimiento sumario laboral"_s;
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

QStringList textos(const QList<CausaFila> &filas) {
    QStringList r;
    for (const auto &c : filas)
        r.append(c.causa + u" · "_s + *c.actor + u" vs. "_s + *c.demandado);
    return r;
}

struct Ventana {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QAbstractScrollArea *vista = nullptr;
    std::function<void(int desde)> agregar;
    explicit Ventana(QWidget *contenido) {
        auto *capa = new QVBoxLayout(w.get());
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(contenido);
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->resize(kVentana);
    }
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
    auto *lista = new QListView;
    auto *modelo = new QStringListModel(lista);
    lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista->setModel(modelo);
    Ventana v(lista);
    v.vista = lista;
    v.agregar = [modelo, todas](int desde) {
        const int n = int(modelo->rowCount());
        modelo->insertRows(n, kPagina);
        for (int i = 0; i < kPagina; ++i)
            modelo->setData(modelo->index(n + i), todas.at(desde + i));
    };
    return v;
}

// From the top to the end, a step at a time, each painted before the next; the steps taken.
int desplazar(Ventana &v) {
    QScrollBar *barra = v.vista->verticalScrollBar();
    barra->setValue(0);
    QCoreApplication::sendPostedEvents();
    v.w->repaint();
    int pasos = 0;
    while (barra->value() < barra->maximum()) {
        barra->setValue(barra->value() + kPaso);
        v.w->repaint();
        ++pasos;
    }
    return std::max(1, pasos);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
    plataforma::seguirAlEscritorio();
    instalarAspecto(app);
    const QList<CausaFila> todas = causas();
    const QStringList comoTexto = textos(todas);

    const qint64 pisoMostrar = bench::mejor(7, [&] {
        Ventana v = desnuda(comoTexto);
        v.mostrar();
    });
    const qint64 mostrar = bench::mejor(7, [&] {
        Ventana v = pagina(todas);
        v.mostrar();
    });
    bench::informar("lista de causas, 300 filas de 30 en 30: mostrar / QListView", mostrar, pisoMostrar,
                    kMeta);

    Ventana desnudaV = desnuda(comoTexto);
    desnudaV.mostrar();
    Ventana paginaV = pagina(todas);
    paginaV.mostrar();
    int pasosDesnuda = 1, pasosPagina = 1;
    const qint64 todoDesnuda = bench::mejor(5, [&] { pasosDesnuda = desplazar(desnudaV); });
    const qint64 todoPagina = bench::mejor(5, [&] { pasosPagina = desplazar(paginaV); });
    bench::informar("lista de causas, 300 filas: paso de desplazamiento / QListView",
                    todoPagina / pasosPagina, todoDesnuda / pasosDesnuda, kMeta);
    return bench::resultado();
}
