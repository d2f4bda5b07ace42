// Cold start of the program to its first painted welcome page, and its resident memory then,
// against a bare Qt window linking the same libraries, each in a fresh process. The program runs
// its real start-up (settings, single instance, splash, fonts, window, session, root) with fresh
// settings, no stored log-in data and no service address, so the welcome page follows at once.
//   bench_arranque            runs both in turns and prints the ratio of their median starts
//   bench_arranque --hijo X   (internal) one start: X is "programa" or "piso"
//
// Where the program's start stays above its floor. Taken over 21 starts of each side in turns on
// one processor of a quiet machine, the ratio lies between 1.29 and 1.33 from run to run, higher in
// a spell of a slower processor, as the program's share is work on the processor and the floor's
// more the kernel's. Timed from the process's start, step by step (medians of one such run):
//                                          floor     program
//   the binary loaded, main entered       16.6 ms    16.5 ms
//   the toolkit made                      18.8       18.9
//   the fonts registered                     -       25.8   fontconfig reading its configuration,
//                                                           5.9 ms, then the seven embedded faces
//   the window, settings and session         -       26.3   (the splash makes no window: the
//                                                           welcome page is ready before the event
//                                                           loop first turns)
//   the root and the welcome page built      -       30.3
//   the first frame painted               22.0       35.4   each first touching its backing store
//   the toolkit ended                     28.2       36.2   the floor's end reads fontconfig's
//                                                           configuration, the program's ends more
//   the process gone                      30.8       39.5   unmapping what each touched
// The page's 4 ms and the frame's 2.5 ms beyond the floor's fill are the welcome page drawn in the
// program's own fonts. Sampled by library (processor time beyond the floor's, per start), that is
// the toolkit's and its font libraries' own work, which any window drawing text in embedded fonts
// does and a bare window never does; the program's own code is 0.3 ms of it, chiefly the hero glow,
// whose gradient is read once for each mirrored pair of pixels and only where its colour changes:
//   fontconfig, 2.4 ms: each of the seven embedded faces read for its characters and languages
//     (1.0 ms), a substitution and match for each of the five styles the page draws (1.0 ms), the
//     font database listing every font on the system (0.4 ms);
//   the toolkit's painting and text, 2.0 ms: the font database, the page's text shaped and laid out
//     for its window, the glow's gradient, the glyphs and the isotype drawn;
//   FreeType, 1.0 ms: the faces opened and their glyphs rendered;
//   the toolkit's core, 0.9 ms: the steps before the window (settings, updater, trial lock,
//     signals, single instance, translations, theme) and the embedded resources;
//   HarfBuzz, 0.5 ms, and the widgets, 0.4 ms: shaping and the page's layout.
#include "arrancar.h"
#include "comun.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Starts of each side, taken in turns. A start lasts a few tens of milliseconds and its time moves
// by a tenth or more from one to the next: the medians of this many repeat from run to run.
constexpr int kTurnos = 21;

// Ends the process at the first paint of the watched widget, reporting the memory then.
class AlPintar : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && o->inherits(_clase)) {
            bench::anotarMemoria("pintado");
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }
    explicit AlPintar(const char *clase) : _clase(clase) {}

private:
    const char *_clase;
};

int hijo(int argc, char **argv, bool programa) {
    if (programa) {
        // The program's own start-up, as main runs it, watched from the moment the toolkit exists.
        static AlPintar alPintar("tavia::BienvenidaPage");
        (void)argc;
        return tavia::arrancar(1, argv, [](QApplication &app) { app.installEventFilter(&alPintar); });
    }
    QApplication app(argc, argv);
    AlPintar alPintar("QWidget");
    app.installEventFilter(&alPintar);
    const auto w = bench::ventanaVacia();
    return app.exec();
}

} // namespace

int main(int argc, char **argv) {
    if (const char *modo = bench::modoDeHijo(argc, argv))
        return hijo(argc, argv, qstrcmp(modo, "programa") == 0);
    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    bench::sinServicioNiDatosGuardados(config.path());
    // Every child runs on the processor this process is kept on, as a child keeps its parent's: the
    // processors of a virtual machine can run at speeds a half apart, and a floor started on a
    // faster one than the program would move the ratio by as much. Neither start makes a thread of
    // its own before its first paint, so one processor is all either would use.
    bench::fijarEnElProcesador(sched_getcpu());
    // The least resident memory each side had at its first paint; a start that did not paint
    // leaves zero.
    qint64 kbPiso = std::numeric_limits<qint64>::max();
    qint64 kbPrograma = kbPiso;
    const auto arrancar = [](const char *modo, qint64 &kb) {
        QElapsedTimer reloj;
        reloj.start();
        kb = std::min(kb, bench::valorDe(bench::correrHijo(modo, 30000), "pintado"));
        return reloj.nsecsElapsed();
    };
    const bench::Par par = bench::medianasEnTurnos(
        kTurnos, [&] { return arrancar("piso", kbPiso); }, [&] { return arrancar("programa", kbPrograma); });
    if (kbPiso == 0 || kbPrograma == 0) {
        std::fprintf(stderr, "un arranque no llegó a pintar\n");
        return 1;
    }
    bench::informar("arranque: bienvenida pintada / ventana vacía", par.medido, par.piso, 1.3);
    char detalle[96];
    std::snprintf(detalle, sizeof detalle, "[programa %lld kB, ventana vacía %lld kB]",
                  static_cast<long long>(kbPrograma), static_cast<long long>(kbPiso));
    bench::cifra("arranque: memoria residente sobre la ventana vacía", double(kbPrograma - kbPiso) / 1024.0,
                 30, "MB", detalle);
    return bench::resultado();
}
