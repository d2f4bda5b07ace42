// The radar board of a busy office, as the local fake serves it, at 200 and at 2,000 followed
// cases (1x and 10x), each step painted:
//   - the first show of its cards: the board's own list of cards (its model, delegate and view, as
//     the board builds them) given the cases, in a window of the desktop size, against a floor that
//     puts the same cards' texts into a plain QListView with a simple delegate in the same window;
//     judged at both sizes;
//   - the first show of the whole board: its first read with cases reaching the page shown empty;
//     at 2,000 against at 200 (the board's header, follow box and side column cost the same at any
//     size, and more than the floor's whole list: the detail gives the ratio to the floor);
//   - a change of group ("Quietas", then "Todas"): at 2,000 against at 200;
//   - the board's own memory: the resident memory its first read adds, each size in a fresh
//     process, at 2,000 against at 200;
//   - the last card of the board of 2,000, scrolled to: the pixels of its own height not shown.
// Given one size alone (`bench_radar 20000`), it judges only that last card, on a board that long.
#include "comun.h"

#include "common/json.h"
#include "common/response_model.h"
#include "lectura.h"
#include "piezas/destinos.h"
#include "piezas/formato.h"
#include "piezas/maqueta.h"
#include "piezas/pila.h"
#include "piezas_del_radar.h"
#include "proxy/radar.h"
#include "radar_muestras.h"
#include "radar_page.h"
#include "runtime/memoria.h"
#include "runtime/reloj.h"
#include "servicio.h"
#include "tarjetas_del_radar.h"

#include <QPainter>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <malloc.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::radar;

namespace {

constexpr int kPequeno = 200;
constexpr int kGrande = 2000;
constexpr double kMetaDeLaVista = 1.5;
constexpr double kMetaDeUnPaso = 2.0; // a step at 10x against the same step at 1x
constexpr double kMetaDeMemoria = 12.0;

// The board the local fake serves when it follows `n` cases, read as the client reads it.
RadarTablero tableroDe(int n) {
    prueba::ServicioDePrueba servicio;
    prueba::llenarElRadar(servicio, n);
    const QByteArray bytes = prueba::Respuesta::sobre(prueba::leerElTablero(servicio)).cuerpo;
    auto leido = svc::ResponseModel<RadarTablero>::fromJson(svc::Json::decode(bytes));
    if (!leido.data || leido.data->causas.size() != n) {
        std::printf("el servicio de prueba no dio %d causas\n", n);
        std::exit(2);
    }
    return *leido.data;
}

// The service as the board meets it, answering at once with a board already read: what is measured
// is the board's own work. Until told to fill up it answers with the same board without cases, so
// that the page's own read at set-up shows an empty board first.
class RadarFijo : public Radar {
public:
    explicit RadarFijo(RadarTablero lleno) : _lleno(std::move(lleno)) {
        _vacio = _lleno;
        _vacio.causas.clear();
        _vacio.enSeguimiento = 0;
    }
    void llenar() { _listo = true; }
    QCoro::Task<svc::ResponseModel<RadarTablero>> tablero() const override {
        svc::ResponseModel<RadarTablero> r;
        r.data = _listo ? _lleno : _vacio;
        co_return r;
    }
    QCoro::Task<svc::ResponseModel<RadarAvisos>> avisos() const override { co_return {}; }

private:
    RadarTablero _lleno;
    RadarTablero _vacio;
    bool _listo = false;
};

// The cards shown now.
int cuantas(const RadarPage &p) {
    return p.modelo()->rowCount();
}

// The board scrolled to its end, as a person keeps scrolling while the cards coming into view are
// measured: how many pixels of its last card's own height are not on screen.
int faltaDeLaUltimaTarjeta(RadarPage &p) {
    QScrollArea *area = p.lista();
    QScrollBar *barra = area->verticalScrollBar();
    for (int i = 0; i < 100; ++i) {
        const int maximo = barra->maximum();
        barra->setValue(maximo);
        QCoreApplication::sendPostedEvents();
        area->window()->repaint();
        if (barra->maximum() == maximo && barra->value() == maximo)
            break;
    }
    ListaDelRadar *lista = p.causas();
    const QModelIndex ultima = lista->model()->index(lista->model()->rowCount() - 1, 0);
    const QRect fila = lista->visualRect(ultima);
    const int propia = lista->delegado()->altoDeLaTarjeta(ultima, fila.width());
    // What of it the list shows, and of that what the board's window shows.
    const QRect enLaLista = fila & lista->viewport()->rect();
    const QRect enPantalla =
        QRect(lista->viewport()->mapTo(area->viewport(), enLaLista.topLeft()), enLaLista.size()) &
        area->viewport()->rect();
    return propia - enPantalla.height();
}

// The page in a window of the desktop size, shown with an empty board and painted.
struct Tablero {
    RadarFijo radar;
    Contador refresco;
    std::unique_ptr<QWidget> ventana;
    RadarPage *pagina = nullptr;

    explicit Tablero(const RadarTablero &t, QSize tamano = bench::kEscritorio) : radar(t) {
        pagina = new RadarPage(radar, refresco, [](bool) {});
        ventana = bench::ventanaCon(pagina, tamano);
        bench::mostrar(*ventana);
        bench::pintarLoPendiente();
        if (!pagina->controlador().tablero() || cuantas(*pagina) != 0) {
            std::printf("el tablero no empezó vacío\n");
            std::exit(2);
        }
    }
    // The first read with cases, painted.
    void llenar(int n) {
        radar.llenar();
        pagina->controlador().consultar();
        bench::pintarLoPendiente();
        if (cuantas(*pagina) != n) {
            std::printf("el tablero no muestra las %d causas\n", n);
            std::exit(2);
        }
    }
    void elegir(Filtro f) {
        pagina->filtros()->chip(f)->pulsar();
        bench::pintarLoPendiente();
    }
};

// ---- The floor: the same cards' texts in a plain list -----------------------------------------

// Each card's texts, one per line, as the card shows them.
QStringList textosDe(const RadarTablero &t) {
    const QDate hoy = svc::Reloj::hoy();
    QStringList r;
    r.reserve(t.causas.size());
    for (const RadarCausa &c : t.causas) {
        const lectura::CausaSeguida leida = lectura::causaSeguidaDe(c, hoy);
        QStringList lineas{formato::numeroDeCausa(c.idJuicio)};
        if (!leida.etiquetas.isEmpty())
            lineas.append(leida.etiquetas.join(u" · "_s));
        lineas.append(leida.caratula);
        if (c.ultima && !c.ultima->deLaPrimeraCarga) {
            lineas.append(lectura::seMovioHoy(c, hoy) ? u"SE MOVIÓ"_s : u"ÚLTIMO MOVIMIENTO"_s);
            lineas.append(
                c.ultima->detalle.value_or(c.ultima->tipo.value_or(u"Movimiento en el expediente."_s)));
        } else if (c.silencioEs) {
            lineas.append(*c.silencioEs);
        }
        for (const auto &nota : {c.avisoDelSilencio, c.vigilanciaEs, c.rondaEs, c.cargaEs})
            if (nota)
                lineas.append(*nota);
        lineas.append(c.estado.value_or(QString()) + u"   Ver actuaciones →   Dejar de seguir"_s);
        r.append(lineas.join(u'\n'));
    }
    return r;
}

// Draws a row's lines one under the other, as tall as they are.
class DelegadoSimple : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        p->drawText(o.rect.adjusted(15, 14, -15, -13), Qt::TextWordWrap, i.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        const int lineas = int(i.data().toString().count(u'\n')) + 1;
        return QSize(o.rect.width(), lineas * o.fontMetrics.lineSpacing() + 27 + 12);
    }
};

struct Piso {
    std::unique_ptr<QWidget> ventana;
    QListView *lista = nullptr;
    QStringListModel *modelo = nullptr;

    explicit Piso(QSize tamano = bench::kEscritorio) {
        lista = new QListView;
        lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        lista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        lista->setItemDelegate(new DelegadoSimple(lista));
        modelo = new QStringListModel(lista);
        lista->setModel(modelo);
        ventana = bench::ventanaCon(lista, tamano);
        bench::mostrar(*ventana);
        bench::pintarLoPendiente();
    }
    void llenar(const QStringList &textos) {
        modelo->setStringList(textos);
        bench::pintarLoPendiente();
    }
};

// The board's list of cards alone, in a scrolling page as the board holds it.
struct Tarjetas {
    std::unique_ptr<QWidget> ventana;
    ModeloDelRadar *modelo = nullptr;
    ListaDelRadar *lista = nullptr;

    Tarjetas() {
        auto *area = new QScrollArea;
        auto *pila = new PilaSinTope;
        modelo = new ModeloDelRadar(pila);
        lista = new ListaDelRadar(modelo);
        pila->agregar(lista);
        area->setWidget(pila);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        // As on the board, whose page is longer than its window before any card comes.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        ventana = bench::ventanaCon(area);
        bench::mostrar(*ventana);
        bench::pintarLoPendiente();
    }
    void llenar(const RadarTablero &t) {
        modelo->poner(t.causas, svc::Reloj::hoy(), true);
        bench::pintarLoPendiente();
    }
};

// ---- Figures ----------------------------------------------------------------------------------

struct Vista {
    qint64 pagina;
    qint64 piso;
};

// Floor and measured side taken in turns, best of each: a change in the machine's load falls on
// both alike.
Vista primeraVista(const RadarTablero &t, int veces) {
    const QStringList textos = textosDe(t);
    Vista r{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    for (int i = 0; i < veces; ++i) {
        {
            Piso piso;
            QElapsedTimer reloj;
            reloj.start();
            piso.llenar(textos);
            r.piso = std::min(r.piso, reloj.nsecsElapsed());
        }
        {
            // A first show lays its cards out anew: nothing a show before laid out is kept.
            olvidarLosParrafos();
            Tarjetas tarjetas;
            QElapsedTimer reloj;
            reloj.start();
            tarjetas.llenar(t);
            r.pagina = std::min(r.pagina, reloj.nsecsElapsed());
        }
    }
    return r;
}

qint64 primeraVistaDelTablero(const RadarTablero &t, int veces) {
    qint64 r = std::numeric_limits<qint64>::max();
    for (int i = 0; i < veces; ++i) {
        olvidarLosParrafos();
        Tablero tablero(t);
        QElapsedTimer reloj;
        reloj.start();
        tablero.llenar(int(t.causas.size()));
        r = std::min(r, reloj.nsecsElapsed());
    }
    return r;
}

// "Quietas", then "Todas", each painted.
qint64 cambioDeGrupo(const RadarTablero &t, int veces) {
    Tablero tablero(t);
    tablero.llenar(int(t.causas.size()));
    return bench::mejor(veces, [&] {
        tablero.elegir(Filtro::quietas);
        tablero.elegir(Filtro::todas);
    });
}

// In a fresh process: the resident memory before and after the board's first read with `n` cases.
void memoria(int n) {
    const RadarTablero t = tableroDe(n);
    Tablero tablero(t);
    // What reading the answer freed goes back to the system first, so that the board's own memory
    // is what it takes anew rather than what the heap happened to have free.
    malloc_trim(0);
    bench::anotarMemoria("antes");
    tablero.llenar(n);
    bench::anotarMemoria("despues");
}

qint64 crecimiento(int n) {
    char modo[32];
    std::snprintf(modo, sizeof modo, "memoria-%d", n);
    const QByteArray salida = bench::correrHijo(modo, 600000);
    const qint64 antes = bench::valorDe(salida, "antes");
    const qint64 despues = bench::valorDe(salida, "despues");
    if (antes <= 0 || despues <= 0) {
        std::printf("la medida de memoria con %d causas no terminó\n", n);
        std::exit(2);
    }
    return std::max<qint64>(1, despues - antes);
}

// The board of `n` cases scrolled to its end: how many pixels of its last card's own height are
// not shown.
int faltaDeLaUltima(int n) {
    const RadarTablero t = tableroDe(n);
    Tablero tablero(t);
    tablero.llenar(n);
    return faltaDeLaUltimaTarjeta(*tablero.pagina);
}

} // namespace

int main(int argc, char **argv) {
    svc::memoria::guardarLosBloquesGrandes();
    const auto app = bench::aplicacion(argc, argv, bench::Pintado::sinDemora);
    if (const char *modo = bench::modoDeHijo(argc, argv)) {
        memoria(QByteArray(modo).mid(int(qstrlen("memoria-"))).toInt());
        return 0;
    }
    if (argc >= 2) {
        const int n = QByteArray(argv[1]).toInt();
        if (n <= 0) {
            std::printf("uso: bench_radar [causas]\n");
            return 2;
        }
        char nombre[96];
        std::snprintf(nombre, sizeof nombre, "tablero de %d causas / alto que le falta a la última tarjeta",
                      n);
        bench::cifra(nombre, faltaDeLaUltima(n), 0, "px");
        return bench::resultado();
    }

    const RadarTablero pequeno = tableroDe(kPequeno);
    const RadarTablero grande = tableroDe(kGrande);
    char nombre[128];
    char detalle[160];
    for (const auto *t : {&pequeno, &grande}) {
        const Vista v = primeraVista(*t, 5);
        std::snprintf(nombre, sizeof nombre,
                      "tablero de %lld causas / primera vista de las tarjetas frente a una QListView",
                      static_cast<long long>(t->causas.size()));
        bench::informar(nombre, v.pagina, v.piso, kMetaDeLaVista);
    }

    const qint64 tableroPequeno = primeraVistaDelTablero(pequeno, 5);
    const qint64 tableroGrande = primeraVistaDelTablero(grande, 5);
    const Vista pisoGrande = primeraVista(grande, 3);
    std::snprintf(detalle, sizeof detalle, "[%d: %.3f ms, %d: %.3f ms; %.2f x el piso de las tarjetas]",
                  kGrande, tableroGrande / 1e6, kPequeno, tableroPequeno / 1e6,
                  double(tableroGrande) / double(pisoGrande.piso));
    bench::cifra("tablero / primera vista con 2000 causas frente a 200",
                 double(tableroGrande) / double(tableroPequeno), kMetaDeUnPaso, "x", detalle);

    const qint64 grupoPequeno = cambioDeGrupo(pequeno, 5);
    const qint64 grupoGrande = cambioDeGrupo(grande, 5);
    std::snprintf(detalle, sizeof detalle, "[%d: %.3f ms, %d: %.3f ms]", kGrande, grupoGrande / 1e6, kPequeno,
                  grupoPequeno / 1e6);
    bench::cifra("tablero / cambio de grupo con 2000 causas frente a 200",
                 double(grupoGrande) / double(grupoPequeno), kMetaDeUnPaso, "x", detalle);

    const qint64 memoriaPequeno = crecimiento(kPequeno);
    const qint64 memoriaGrande = crecimiento(kGrande);
    std::snprintf(detalle, sizeof detalle, "[%d: %.2f MB, %d: %.2f MB]", kGrande, memoriaGrande / 1024.0,
                  kPequeno, memoriaPequeno / 1024.0);
    bench::cifra("tablero / memoria propia con 2000 causas frente a 200",
                 double(memoriaGrande) / double(memoriaPequeno), kMetaDeMemoria, "x", detalle);

    std::snprintf(nombre, sizeof nombre, "tablero de %d causas / alto que le falta a la última tarjeta",
                  kGrande);
    bench::cifra(nombre, faltaDeLaUltima(kGrande), 0, "px");
    return bench::resultado();
}
