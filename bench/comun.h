#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSize>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <QStringListModel>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <QAbstractEventDispatcher>
#include <QThread>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// The program's set-up of the toolkit, for the benches that link its layers.
#if __has_include("plataforma/apariencia.h") && __has_include("tema/tema.h")
#include "plataforma/apariencia.h"
#include "tema/tema.h"
#define TAVIA_BENCH_CON_ASPECTO 1
#endif

namespace bench {

// Keeps the calling thread on processor `cpu`; nothing for a negative one. The processors of a
// virtual machine can run at speeds a half apart, and which ones are slow changes with the other
// guests' load: a floor timed on another processor than what it is compared with would move the
// ratio by as much.
inline void fijarEnElProcesador(int cpu) {
    if (cpu < 0)
        return;
    cpu_set_t uno;
    CPU_ZERO(&uno);
    CPU_SET(cpu, &uno);
    pthread_setaffinity_np(pthread_self(), sizeof uno, &uno);
}

// The process's resident memory in kB, as the kernel reports it; 0 where it cannot be read.
inline qint64 rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Processor time of the calling thread, in nanoseconds.
inline qint64 tiempoDelHilo() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Best of n of the processor time of `f` on this thread.
inline qint64 mejorDelHilo(int veces, const std::function<void()> &f) {
    qint64 mejor = std::numeric_limits<qint64>::max();
    for (int i = 0; i < veces; ++i) {
        const qint64 antes = tiempoDelHilo();
        f();
        mejor = std::min(mejor, tiempoDelHilo() - antes);
    }
    return mejor;
}

// Best-of-n wall time in nanoseconds: the floor and the measured code run in the same process,
// back to back, so the ratio holds across machines.
inline qint64 mejor(int veces, const std::function<void()> &f) {
    qint64 mejor = std::numeric_limits<qint64>::max();
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        mejor = std::min(mejor, t.nsecsElapsed());
    }
    return mejor;
}

// Best-of-n of a floor and of the code measured against it, taken in turns (floor, measured, floor,
// ...): a change in the machine's load while they run falls on both sides alike.
struct Par {
    qint64 piso;
    qint64 medido;
};
inline Par mejoresEnTurnos(int veces, const std::function<void()> &piso,
                           const std::function<void()> &medido) {
    Par r{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    for (int i = 0; i < veces; ++i) {
        r.piso = std::min(r.piso, mejor(1, piso));
        r.medido = std::min(r.medido, mejor(1, medido));
    }
    return r;
}

// The middle value of `v` (the upper of the two middle ones for an even count); `v` not empty.
inline qint64 mediana(std::vector<qint64> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Each side's median over `turnos` turns taken in alternation (floor, measured, floor, ...), where a
// turn gives one figure per side: a time, or a percentile of the steps it timed. A burst of the
// machine's load, or a spell in which the processor runs slower, falls on a turn or two and moves
// neither median, whereas a single turn, or each side's best one, carries it into the verdict: a
// run's verdict then holds in the next one.
inline Par medianasEnTurnos(int turnos, const std::function<qint64()> &piso,
                            const std::function<qint64()> &medido) {
    std::vector<qint64> pisos, medidos;
    for (int i = 0; i < turnos; ++i) {
        pisos.push_back(piso());
        medidos.push_back(medido());
    }
    return {mediana(pisos), mediana(medidos)};
}

// The floor of the benches of a long text: the whole plain text laid out once at `ancho` in a
// detached QTextDocument with `fuente` and no margin.
inline void maquetarEntero(const QString &texto, const QFont &fuente, qreal ancho) {
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(fuente);
    doc.setPlainText(texto);
    doc.setTextWidth(ancho);
    if (doc.size().height() <= 0)
        std::abort();
}

// Whether any figure of this run missed its goal; main returns resultado().
inline bool &algunaFalla() {
    static bool falla = false;
    return falla;
}

inline int resultado() {
    return algunaFalla() ? 1 : 0;
}

// One figure against its goal, on one line that bench/correr.py reads:
//   <name>: <value> <unit> (meta <= <goal>) cumple|NO CUMPLE [detail]
inline bool cifra(const char *nombre, double valor, double meta, const char *unidad,
                  const char *detalle = "") {
    const bool cumple = valor <= meta;
    if (!cumple)
        algunaFalla() = true;
    std::printf("%s: %.2f %s (meta <= %.2f) %s%s%s\n", nombre, valor, unidad, meta,
                cumple ? "cumple" : "NO CUMPLE", *detalle ? "  " : "", detalle);
    std::fflush(stdout);
    return cumple;
}

// The goal of every reader of a service answer: at most this many times a bare parse of its bytes.
inline constexpr double kMetaDeLectura = 1.5;

// A time against the floor measured in the same run, as a ratio.
inline bool informar(const char *nombre, qint64 medido, qint64 piso, double meta = kMetaDeLectura) {
    char detalle[96];
    std::snprintf(detalle, sizeof detalle, "[medido %.3f ms, piso %.3f ms]", medido / 1e6, piso / 1e6);
    return cifra(nombre, double(medido) / double(piso), meta, "x", detalle);
}

// ---- Windows painted through the event loop ----

// The application of a bench that times the window's thread per turn of its event loop (a frame):
// every event it delivers is timed (the outermost only, so nested deliveries count once), and what
// was delivered between two waits of the loop is one frame. Events of other threads pass untimed.
class AplicacionPorCuadros : public QApplication {
public:
    using QApplication::QApplication;

    // Per frame while `midiendo`: the thread's processor time and the wall time.
    QList<qint64> cuadros;
    QList<qint64> cuadrosEnElReloj;
    // The processor time of the longest single event delivered while `midiendo`: the longest stretch
    // in which the window could take no input, even where the loop never waits between events.
    qint64 entregaMasLarga = 0;
    bool midiendo = false;

    // To be called once the application exists.
    void vigilar() {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (midiendo && _reloj > 0) {
                cuadros.append(_hilo);
                cuadrosEnElReloj.append(_reloj);
            }
            _hilo = 0;
            _reloj = 0;
        });
    }

    bool notify(QObject *o, QEvent *e) override {
        if (QThread::currentThread() != thread())
            return QApplication::notify(o, e);
        if (_hondura++ > 0) {
            const bool r = QApplication::notify(o, e);
            --_hondura;
            return r;
        }
        QElapsedTimer t;
        t.start();
        const qint64 antes = tiempoDelHilo();
        const bool r = QApplication::notify(o, e);
        const qint64 esta = tiempoDelHilo() - antes;
        _hilo += esta;
        _reloj += t.nsecsElapsed();
        if (midiendo)
            entregaMasLarga = std::max(entregaMasLarga, esta);
        --_hondura;
        return r;
    }

protected:
    // The frame being counted.
    int _hondura = 0;
    qint64 _hilo = 0;
    qint64 _reloj = 0;
};

// The desktop size of the window benches, the one the program opens with.
inline const QSize kEscritorio(1280, 832);

namespace detalle {
// Counts the paints of widgets, to know when the event loop has painted what a step marked dirty.
class ContarPintadas : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType())
            ++pintadas;
        return false;
    }
    qint64 pintadas = 0;
};

// Watches the application from the first call on; it goes with the application.
inline ContarPintadas &contador() {
    static QPointer<ContarPintadas> c;
    if (!c) {
        c = new ContarPintadas(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(c);
    }
    return *c;
}
} // namespace detalle

// Runs the event loop until it has painted: each window paints what it marked dirty, as it would on
// screen, and nothing is repainted by force.
inline void pintarLoPendiente() {
    detalle::ContarPintadas &c = detalle::contador();
    const qint64 antes = c.pintadas;
    for (int i = 0; i < 1000 && c.pintadas == antes; ++i)
        QCoreApplication::processEvents();
    // The rest of the same frame (a second widget's paint) is delivered in the same pass.
    QCoreApplication::processEvents();
}

// A top-level window at `tamano` holding `contenido` edge to edge; not shown yet.
inline std::unique_ptr<QWidget> ventanaCon(QWidget *contenido, QSize tamano = kEscritorio) {
    auto w = std::make_unique<QWidget>();
    auto *capa = new QVBoxLayout(w.get());
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(contenido);
    w->resize(tamano);
    return w;
}

// The floor of start-up and memory: an empty window at the desktop size, shown.
inline std::unique_ptr<QWidget> ventanaVacia() {
    auto w = std::make_unique<QWidget>();
    w->resize(kEscritorio);
    w->show();
    return w;
}

// Shows the window and lets it paint its first frame as the event loop would.
inline void mostrar(QWidget &w) {
    w.show();
    pintarLoPendiente();
}

// Resizes the window through `tamanos`, each step painted before the next; the time of each step.
inline std::vector<qint64> redimensionarPorPasos(QWidget &w, const std::vector<QSize> &tamanos) {
    std::vector<qint64> r;
    r.reserve(tamanos.size());
    for (const QSize &t : tamanos) {
        QElapsedTimer reloj;
        reloj.start();
        w.resize(t);
        pintarLoPendiente();
        r.push_back(reloj.nsecsElapsed());
    }
    return r;
}

// The toolkit as a bench of the program's pages needs it: off screen unless a platform is named,
// and, with `sinDemora`, paints not held back by the platform's idle delay, so that a step costs
// what it paints. Where the program's layers are linked, its look is installed too, as start-up
// does (reduced motion, so that nothing animates while measured).
enum class Pintado { comoLaPlataforma, sinDemora };
inline std::unique_ptr<QApplication> aplicacion(int &argc, char **argv,
                                                Pintado pintado = Pintado::comoLaPlataforma) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (pintado == Pintado::sinDemora)
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    auto app = std::make_unique<QApplication>(argc, argv);
#ifdef TAVIA_BENCH_CON_ASPECTO
    tavia::plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
    tavia::plataforma::seguirAlEscritorio();
    tavia::instalarAspecto(*app);
#endif
    return app;
}

// ---- Children: one start or one memory figure per fresh process ----

// What the program finds on a first start on a new machine: fresh settings under `config`, log-in
// data kept in memory only, and no service address, so that nothing it asks for can reach a
// service. Children started after this inherit it.
inline void sinServicioNiDatosGuardados(const QString &config) {
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("TAVIA_ALMACEN", "memoria");
    for (const char *v : {"TAVIA_DIRECTORIO", "TAVIA_CODIGO_DE_VALIDACION", "TAVIA_CLIENT_SECRET",
                          "TAVIA_SITIO", "TAVIA_ACTUALIZACIONES"})
        qunsetenv(v);
}

// Whether this process is a child started by correrHijo: "--hijo <modo>" on its command line.
inline const char *modoDeHijo(int argc, char **argv) {
    return argc >= 3 && qstrcmp(argv[1], "--hijo") == 0 ? argv[2] : nullptr;
}

// Runs this program again as a child in `modo` and gives what it printed.
inline QByteArray correrHijo(const char *modo, int esperaMs = 60000) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hijo"), QString::fromLatin1(modo)});
    p.waitForFinished(esperaMs);
    return p.readAllStandardOutput();
}

// The number after "<clave> " at the start of a line a child printed; 0 when it printed none.
inline qint64 valorDe(const QByteArray &salida, QByteArrayView clave) {
    for (const QByteArray &l : salida.split('\n'))
        if (l.startsWith(clave) && l.size() > clave.size() && l[clave.size()] == ' ')
            return l.mid(clave.size() + 1).trimmed().toLongLong();
    return 0;
}

// The line a child prints for a memory figure: its resident memory now, in kB.
inline void anotarMemoria(const char *clave) {
    std::printf("%s %lld\n", clave, static_cast<long long>(rssKb()));
    std::fflush(stdout);
}
// The window of a result list for the list benchmarks, shown off screen at a size, with the
// scroll area that moves its rows; a benchmark fills it its own way.
struct VentanaDeLista {
    std::unique_ptr<QWidget> w;
    QAbstractScrollArea *vista = nullptr;

    VentanaDeLista(QWidget *contenido, QSize tamano) : w(ventanaCon(contenido, tamano)) {
        w->setAttribute(Qt::WA_DontShowOnScreen);
    }

    // From the top to the end, `paso` pixels at a time, each step painted before the next; the
    // steps taken.
    int desplazar(int paso) {
        QScrollBar *barra = vista->verticalScrollBar();
        barra->setValue(0);
        QCoreApplication::sendPostedEvents();
        w->repaint();
        int pasos = 0;
        while (barra->value() < barra->maximum()) {
            barra->setValue(barra->value() + paso);
            w->repaint();
            ++pasos;
        }
        return std::max(1, pasos);
    }
};

// The floor of the paged result lists: a bare QListView over a QStringListModel, scrolled by pixel,
// that takes the texts of `todas` a page at a time as a list takes the pages of its answers. The
// list is not owned: it goes to whatever holds it.
struct ListaDesnuda {
    QListView *lista = nullptr;
    // The next `porPagina` texts after the rows already in; `todas` must hold them.
    std::function<void()> otraPagina;
    int filas() const { return lista->model()->rowCount(); }
};

inline ListaDesnuda listaDesnuda(const QStringList &todas, int porPagina) {
    auto *lista = new QListView;
    auto *modelo = new QStringListModel(lista);
    lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista->setModel(modelo);
    return {lista, [modelo, todas, porPagina] {
                const int n = int(modelo->rowCount());
                modelo->insertRows(n, porPagina);
                for (int i = 0; i < porPagina; ++i)
                    modelo->setData(modelo->index(n + i), todas.at(n + i));
            }};
}

} // namespace bench
