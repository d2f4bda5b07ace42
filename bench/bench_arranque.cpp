// Cold start of the program to its first painted welcome page, and its resident memory then,
// against a bare Qt window linking the same modules, each in a fresh process.
//   bench_arranque            runs both several times and prints the ratios
//   bench_arranque --hijo X   (internal) one start: X is "programa" or "piso"
#include "common/para_pruebas.h"
#include "comun.h"
#include "plataforma/apariencia.h"

#include "bienvenida.h"
#include "piezas/suelta_el_teclado.h"
#include "piezas/ventana.h"
#include "plataforma/splash_nativo.h"
#include "programa.h"
#include "security/credentials_service.h"
#include "sesion/sesion.h"
#include "tavia_app.h"
#include "tema/tema.h"
#include "utilities/ajustes_del_servicio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

qint64 rssKb() {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Ends the process at the first paint of the watched widget, reporting the memory then.
class AlPintar : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && o->inherits(_clase)) {
            std::printf("pintado %lld\n", static_cast<long long>(rssKb()));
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
    QCoreApplication::setOrganizationName(u"TavIA-bench"_s);
    QApplication app(argc, argv);
    AlPintar alPintar(programa ? "tavia::BienvenidaPage" : "QWidget");
    app.installEventFilter(&alPintar);
    if (!programa) {
        QWidget w;
        w.resize(1280, 832);
        w.show();
        return app.exec();
    }
    // The program's own start-up path, with no server directory: the welcome page follows at once.
    tavia::plataforma::seguirAlEscritorio();
    tavia::instalarAspecto(app);
    svc::paraPruebas::fijarAjustes(svc::AjustesDelServicio{});
    QWidget ventana;
    auto *marco = new tavia::ConVentana(nullptr, &ventana);
    auto *capa = new QVBoxLayout(&ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(marco);
    QSettings ajustes;
    tavia::prepararLaVentana(ventana, ajustes);
    tavia::Sesion sesion(svc::AppConfig{},
                         svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()));
    tavia::plataforma::SplashDePrueba splash;
    auto *raiz = new tavia::TaviaApp(tavia::dependenciasDelPrograma(sesion, tavia::Clientes{}, &splash));
    marco->ponerContenido(new tavia::SueltaElTeclado(raiz));
    raiz->iniciar(QUrl());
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
    bench::informar("arranque: bienvenida pintada / ventana vacía", programa.ns, piso.ns);
    std::printf("memoria residente al pintar: %.2f (programa %lld kB, ventana vacía %lld kB)\n",
                double(programa.kb) / double(piso.kb), static_cast<long long>(programa.kb),
                static_cast<long long>(piso.kb));
    return 0;
}
