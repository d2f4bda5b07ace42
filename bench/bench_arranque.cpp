// Cold start of the program to its first painted welcome page, and its resident memory then,
// against a bare Qt window linking the same libraries, each in a fresh process. The program runs
// its real start-up (settings, single instance, splash, fonts, window, session, root) with fresh
// settings, no stored log-in data and no service address, so the welcome page follows at once.
//   bench_arranque            runs both several times and prints the ratios
//   bench_arranque --hijo X   (internal) one start: X is "programa" or "piso"
#include "arrancar.h"
#include "comun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Ends the process at the first paint of the watched widget, reporting the memory then.
class AlPintar : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && o->inherits(_clase)) {
            std::printf("pintado %lld\n", static_cast<long long>(bench::rssKb()));
            std::fflush(stdout);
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
    QWidget w;
    w.resize(1280, 832);
    w.show();
    return app.exec();
}

struct Medida {
    qint64 ns = 0;
    qint64 kb = 0;
};

Medida unaVez(const QString &yo, const QString &modo, const QString &config) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, config);
    env.insert(u"TAVIA_ALMACEN"_s, u"memoria"_s);
    for (const QString &v : {u"TAVIA_DIRECTORIO"_s, u"TAVIA_CODIGO_DE_VALIDACION"_s, u"TAVIA_CLIENT_SECRET"_s,
                             u"TAVIA_SITIO"_s, u"TAVIA_ACTUALIZACIONES"_s})
        env.remove(v);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(yo, {u"--hijo"_s, modo});
    p.waitForFinished(30000);
    Medida m;
    m.ns = t.nsecsElapsed();
    const QByteArray salida = p.readAllStandardOutput();
    const qsizetype i = salida.indexOf("pintado ");
    if (i >= 0)
        m.kb = salida.mid(i + 8).trimmed().toLongLong();
    return m;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && qstrcmp(argv[1], "--hijo") == 0)
        return hijo(argc, argv, qstrcmp(argv[2], "programa") == 0);
    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    const QString yo = QCoreApplication::applicationFilePath();
    Medida piso{std::numeric_limits<qint64>::max(), 0}, programa{std::numeric_limits<qint64>::max(), 0};
    for (int i = 0; i < 5; ++i) {
        const Medida a = unaVez(yo, u"piso"_s, config.path());
        const Medida b = unaVez(yo, u"programa"_s, config.path());
        if (a.kb == 0 || b.kb == 0) {
            std::fprintf(stderr, "un arranque no llegó a pintar\n");
            return 1;
        }
        if (a.ns < piso.ns)
            piso = a;
        if (b.ns < programa.ns)
            programa = b;
    }
    bench::informar("arranque: bienvenida pintada / ventana vacía", programa.ns, piso.ns, 1.3);
    char detalle[96];
    std::snprintf(detalle, sizeof detalle, "[programa %lld kB, ventana vacía %lld kB]",
                  static_cast<long long>(programa.kb), static_cast<long long>(piso.kb));
    bench::cifra("arranque: memoria residente sobre la ventana vacía", double(programa.kb - piso.kb) / 1024.0,
                 30, "MB", detalle);
    return bench::resultado();
}
