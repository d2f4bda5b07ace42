// A long code's article index on the norm page, as the lawyer meets it: the index is answered at
// once from memory, fifty articles a page, and "Cargar más artículos" asks for the next. The first
// argument is the largest index measured, in articles (5,000 when none is given); a tenth of it is
// the index of an ordinary code. Each figure is a ratio taken in one run, its two sides in turns:
//  - the "more" page that brings the index to the largest size against the first "more" page: a page
//    costs what it adds;
//  - a resize of the window between a desktop and a phone width and back with the largest index
//    against the same with a tenth of it: a resize lays out what shows;
//  - a tenth of the index loaded fifty at a time, each page painted, and then ten resizes, against a
//    bare QListView over the same strings doing the same (its rows wrap to the width and are laid
//    out again when it changes, as the index's must).
// Every window is shown on the (offscreen) screen and paints through the event loop.
#include "comun.h"

#include "indice_de_articulos.h"
#include "norma_page.h"

#include <QListView>
#include <QScrollArea>
#include <QStringListModel>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::normativa;

namespace {

constexpr int kPorPagina = NormativaApi::filasPorPagina;
constexpr int kCambios = 10;
constexpr int kTurnos = 3;
const QSize kVentana(1180, 820);
const QSize kEstrecha(390, 844);

QList<ArticuloDelIndice> articulos(int cuantos) {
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
    for (int i = 1; i <= cuantos; ++i) {
        ArticuloDelIndice a;
        a.id = 210000 + i;
        a.numero = QString::number(i);
        a.epigrafe = temas[i % temas.size()];
        a.inicio = u"Las disposiciones de este título se aplicarán a falta de estipulación expresa."_s;
        r.append(a);
    }
    return r;
}

// A norm and its index answered at once from memory, fifty rows from the offset asked.
class IndiceEnMemoria : public NormativaApi {
public:
    explicit IndiceEnMemoria(QList<ArticuloDelIndice> articulos) : _articulos(std::move(articulos)) {}
    QCoro::Task<svc::ResponseModel<NormativaNorma>> norma(QString slug, OpcionesDeNorma) const override {
        NormativaNorma n;
        n.fila.norma = slug;
        n.fila.nombre = u"Código Civil"_s;
        n.fila.tipo = u"Código"_s;
        n.fila.articulos = _articulos.size();
        svc::ResponseModel<NormativaNorma> m;
        m.data = std::move(n);
        co_return m;
    }
    QCoro::Task<svc::ResponseModel<Articulado>> articulado(QString, qint64 desde) const override {
        Articulado a;
        a.total = _articulos.size();
        a.articulos = _articulos.mid(desde, kPorPagina);
        if (desde + kPorPagina < _articulos.size())
            a.siguiente = desde + kPorPagina;
        svc::ResponseModel<Articulado> m;
        m.data = std::move(a);
        co_return m;
    }

private:
    QList<ArticuloDelIndice> _articulos;
};

// The norm page at the window size the program opens with, shown, its index's first page painted.
struct Pagina {
    std::unique_ptr<QWidget> ventana;
    NormaPage *pagina = nullptr;

    explicit Pagina(const NormativaApi &api) {
        pagina = new NormaPage(u"codigo-civil"_s, u"Código Civil"_s, api);
        ventana = bench::ventanaCon(pagina, kVentana);
        ventana->setAttribute(Qt::WA_DontShowOnScreen);
        bench::mostrar(*ventana);
        while (!pagina->articulado())
            QCoreApplication::processEvents();
        bench::pintarLoPendiente();
    }

    int filas() const { return int(pagina->modelo().rowCount()); }

    // "Cargar más artículos", until its rows are painted.
    void otra() {
        const int antes = filas();
        pagina->masArticulado();
        while (pagina->cargandoMas() || filas() == antes)
            QCoreApplication::processEvents();
        bench::pintarLoPendiente();
    }

    void hasta(int n) {
        while (filas() < n)
            otra();
    }
};

qint64 cronometrar(const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

void idaYVuelta(QWidget &ventana) {
    bench::redimensionarPorPasos(ventana, {kEstrecha, kVentana});
}

// The index alone, as the norm page holds it: a list at its full height in a scroll area.
struct Lado {
    std::unique_ptr<QWidget> ventana;
    std::function<void(int desde)> agregar;
    std::function<void()> vaciar;
};

Lado indice(const QList<ArticuloDelIndice> &todos) {
    Lado l;
    auto *lista = new IndiceDeArticulos;
    auto *modelo = new ModeloDeArticulos(lista);
    lista->setModel(modelo);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(lista);
    l.ventana = bench::ventanaCon(area, kVentana);
    l.ventana->setAttribute(Qt::WA_DontShowOnScreen);
    l.agregar = [modelo, &todos](int desde) { modelo->agregar(todos.mid(desde, kPorPagina)); };
    return l;
}

Lado desnuda(const QStringList &textos) {
    Lado l;
    auto *lista = new QListView;
    auto *modelo = new QStringListModel(lista);
    lista->setWordWrap(true);
    lista->setResizeMode(QListView::Adjust);
    lista->setModel(modelo);
    l.ventana = bench::ventanaCon(lista, kVentana);
    l.ventana->setAttribute(Qt::WA_DontShowOnScreen);
    l.agregar = [modelo, &textos](int desde) {
        const int n = std::min<int>(kPorPagina, int(textos.size()) - desde);
        modelo->insertRows(modelo->rowCount(), n);
        for (int i = 0; i < n; ++i)
            modelo->setData(modelo->index(desde + i), textos[desde + i]);
    };
    return l;
}

void cargar(Lado &l, int cuantos) {
    bench::mostrar(*l.ventana);
    for (int desde = 0; desde < cuantos; desde += kPorPagina) {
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
    const int grande = argc > 1 ? std::max(10 * kPorPagina, QByteArray(argv[1]).toInt()) : 5000;
    const int chico = grande / 10;
    std::printf("índice de %d artículos y de %d, de %d en %d\n", grande, chico, kPorPagina, kPorPagina);
    const IndiceEnMemoria deGrande(articulos(grande));
    const IndiceEnMemoria deChico(articulos(chico));

    // The first "more" page and the one that reaches the largest index, on pages of their own.
    qint64 primera = std::numeric_limits<qint64>::max();
    qint64 ultima = std::numeric_limits<qint64>::max();
    qint64 cambioChico = std::numeric_limits<qint64>::max();
    qint64 cambioGrande = std::numeric_limits<qint64>::max();
    for (int turno = 0; turno < kTurnos; ++turno) {
        {
            Pagina p(deChico);
            primera = std::min(primera, cronometrar([&] { p.otra(); }));
            p.hasta(chico);
            cambioChico = std::min(cambioChico, cronometrar([&] { idaYVuelta(*p.ventana); }));
        }
        {
            Pagina p(deGrande);
            p.hasta(grande - kPorPagina);
            ultima = std::min(ultima, cronometrar([&] { p.otra(); }));
            cambioGrande = std::min(cambioGrande, cronometrar([&] { idaYVuelta(*p.ventana); }));
        }
    }
    bench::informar(
        qPrintable(u"índice en la página: la página de \"más\" que llega a %1 / la primera"_s.arg(grande)),
        ultima, primera, 2.0);
    bench::informar(
        qPrintable(
            u"índice en la página: cambio de tamaño con %1 artículos / con %2"_s.arg(grande).arg(chico)),
        cambioGrande, cambioChico, 2.0);

    // A tenth of the index against a bare QListView, both loaded a page at a time and resized.
    const QList<ArticuloDelIndice> todos = articulos(chico);
    QStringList textos;
    for (const ArticuloDelIndice &a : todos)
        textos.append(a.comoSeCita() + u"  "_s + a.epigrafe.value_or(QString()));
    bench::Par carga{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    bench::Par cambio = carga;
    for (int turno = 0; turno < kTurnos; ++turno) {
        {
            Lado l = desnuda(textos);
            carga.piso = std::min(carga.piso, cronometrar([&] { cargar(l, chico); }));
            cambio.piso = std::min(cambio.piso, cronometrar([&] { redimensionar(l); }));
        }
        {
            Lado l = indice(todos);
            carga.medido = std::min(carga.medido, cronometrar([&] { cargar(l, chico); }));
            cambio.medido = std::min(cambio.medido, cronometrar([&] { redimensionar(l); }));
        }
    }
    bench::informar(qPrintable(u"índice de %1 artículos de 50 en 50 / QListView"_s.arg(chico)), carga.medido,
                    carga.piso, 1.5);
    bench::informar(qPrintable(u"índice de %1 artículos, 10 cambios de tamaño / QListView"_s.arg(chico)),
                    cambio.medido, cambio.piso, 1.5);
    return bench::resultado();
}
