// A long code's article index: 1,500 articles loaded fifty at a time (each page painted before the
// next) and then ten resizes between a phone and a desktop width, against a bare QListView over the
// same strings doing the same: its rows wrap to the width and are laid out again when it changes, as
// the index's must. Both windows are shown on the (offscreen) screen and paint through the event loop.
#include "comun.h"

#include "indice_de_articulos.h"

#include <QListView>
#include <QScrollArea>
#include <QStringListModel>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::normativa;

namespace {

constexpr int kArticulos = 1500;
constexpr int kPorPagina = 50;
constexpr int kCambios = 10;
const QSize kVentana(1180, 820);
const QSize kEstrecha(390, 844);

QList<ArticuloDelIndice> articulos() {
    const QStringList temas{u"Personas naturales"_s,
                            u"Domicilio"_s,
                            u"Matrimonio"_s,
                            u"Filiación"_s,
                            u"Bienes y su dominio"_s,
                            u"Posesión"_s,
                            u"Sucesión por causa de muerte"_s,
                            u"Obligaciones en general y sus efectos entre las partes"_s,
                            u"Contratos"_s,
                            u"Prescripción adquisitiva extraordinaria de dominio"_s,
                            u"Hipoteca"_s};
    QList<ArticuloDelIndice> r;
    for (int i = 1; i <= kArticulos; ++i) {
        ArticuloDelIndice a;
        a.id = 210000 + i;
        a.numero = QString::number(i);
        a.epigrafe = temas[i % temas.size()];
        a.inicio = u"Las disposiciones de este título se aplicarán a falta de estipulación expresa."_s;
        r.append(a);
    }
    return r;
}

struct Lado {
    std::unique_ptr<QWidget> ventana;
    std::function<void(int desde)> agregar;
};

// The index as the norm page holds it: a list at its full height in the page's scroll area.
Lado indice(const QList<ArticuloDelIndice> &todos, std::unique_ptr<ModeloDeArticulos> &modelo) {
    Lado l;
    modelo = std::make_unique<ModeloDeArticulos>();
    auto *lista = new IndiceDeArticulos;
    lista->setModel(modelo.get());
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(lista);
    l.ventana = bench::ventanaCon(area, kVentana);
    ModeloDeArticulos *m = modelo.get();
    l.agregar = [m, &todos](int desde) { m->agregar(todos.mid(desde, kPorPagina)); };
    return l;
}

Lado desnuda(const QStringList &textos, std::unique_ptr<QStringListModel> &modelo) {
    Lado l;
    modelo = std::make_unique<QStringListModel>();
    auto *lista = new QListView;
    lista->setWordWrap(true);
    lista->setResizeMode(QListView::Adjust);
    lista->setModel(modelo.get());
    l.ventana = bench::ventanaCon(lista, kVentana);
    QStringListModel *m = modelo.get();
    l.agregar = [m, &textos](int desde) {
        const int n = std::min<int>(kPorPagina, int(textos.size()) - desde);
        m->insertRows(m->rowCount(), n);
        for (int i = 0; i < n; ++i)
            m->setData(m->index(desde + i), textos[desde + i]);
    };
    return l;
}

void cargar(Lado &l) {
    bench::mostrar(*l.ventana);
    for (int desde = 0; desde < kArticulos; desde += kPorPagina) {
        l.agregar(desde);
        bench::pintarLoPendiente();
    }
}

void redimensionar(Lado &l) {
    std::vector<QSize> cambios;
    for (int i = 0; i < kCambios; ++i)
        cambios.push_back(i % 2 == 0 ? kEstrecha : kVentana);
    bench::redimensionarPorPasos(*l.ventana, cambios);
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv, bench::Pintado::sinDemora);
    const QList<ArticuloDelIndice> todos = articulos();
    QStringList textos;
    for (const ArticuloDelIndice &a : todos)
        textos.append(a.comoSeCita() + u"  "_s + a.epigrafe.value_or(QString()));

    qint64 pisoCarga = 0;
    qint64 carga = 0;
    qint64 pisoCambio = 0;
    qint64 cambio = 0;
    {
        std::unique_ptr<QStringListModel> m;
        pisoCarga = bench::mejor(3, [&] {
            Lado l = desnuda(textos, m);
            cargar(l);
        });
        Lado l = desnuda(textos, m);
        cargar(l);
        pisoCambio = bench::mejor(3, [&] { redimensionar(l); });
    }
    {
        std::unique_ptr<ModeloDeArticulos> m;
        carga = bench::mejor(3, [&] {
            Lado l = indice(todos, m);
            cargar(l);
        });
        Lado l = indice(todos, m);
        cargar(l);
        cambio = bench::mejor(3, [&] { redimensionar(l); });
    }
    bench::informar("índice de una norma, 1500 artículos de 50 en 50 / QListView", carga, pisoCarga, 1.5);
    bench::informar("índice de una norma, 1500 artículos, 10 cambios de tamaño / QListView", cambio,
                    pisoCambio, 1.5);
    return bench::resultado();
}
