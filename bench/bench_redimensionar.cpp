// Resizing the signed-in main page (home on top, the bar under it), with no service reachable,
// against a bare window whose scroll area holds plain word-wrapped labels with the same texts: the
// 90th percentile of one resize step, painted before the next. And the resident memory of the main
// page after 100 steps, against the bare window of the start-up benchmark, each in a fresh process.
//   bench_redimensionar            measures both and prints the figures
//   bench_redimensionar --hijo X   (internal) X is "principal" or "piso": one process, its memory
#include "comun.h"

#include "inicio.h"
#include "piezas/texto.h"
#include "plataforma/apariencia.h"
#include "principal.h"
#include "rutas_del_programa.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "sesion/sesion.h"
#include "tema/tema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

const QSize kInicial(1280, 832);
constexpr int kAnchoMinimo = 390;
constexpr int kPaso = 10; // pixels of width per step, as a drag of the window's edge gives them
constexpr int kPasosDeMemoria = 100;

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

// Runs the event loop until it has painted what the step marked dirty, as it would on screen.
void pintarLoPendiente() {
    const qint64 antes = contador->pintadas;
    for (int i = 0; i < 1000 && contador->pintadas == antes; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The widths of a drag from the widest to the narrowest and back.
std::vector<int> anchos() {
    std::vector<int> r;
    for (int a = kInicial.width() - kPaso; a >= kAnchoMinimo; a -= kPaso)
        r.push_back(a);
    for (int a = kAnchoMinimo + kPaso; a <= kInicial.width(); a += kPaso)
        r.push_back(a);
    return r;
}

// The application session of a signed-in user; no service address is set, so every call the page
// makes fails at once, as with no network.
struct Sesionada {
    Sesion sesion{svc::AppConfig{}, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>())};
    Sesionada() {
        svc::Session::current().authToken = u"token"_s;
        svc::Session::current().user.logonName = u"ana.torres"_s;
        svc::Session::current().user.name = u"Ana Lucía Torres Vela"_s;
    }
};

std::unique_ptr<QWidget> ventanaPrincipal(Sesion &sesion) {
    auto w = std::make_unique<QWidget>();
    auto *capa = new QVBoxLayout(w.get());
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(new PrincipalPage(sesion, Clientes{}, Destino::inicio, [] {}));
    w->resize(kInicial);
    return w;
}

// The texts the page shows, in its order.
QStringList textosDe(const QWidget &pagina) {
    QStringList r;
    for (const QWidget *w : pagina.findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString t;
        if (const auto *l = qobject_cast<const QLabel *>(w))
            t = l->text();
        else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            t = b->text();
        else if (const auto *x = qobject_cast<const Texto *>(w))
            t = x->texto();
        if (t.isEmpty())
            t = w->accessibleName();
        if (!t.isEmpty())
            r.append(t);
    }
    return r;
}

std::unique_ptr<QWidget> ventanaDesnuda(const QStringList &textos) {
    auto w = std::make_unique<QWidget>();
    auto *capa = new QVBoxLayout(w.get());
    capa->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    for (const QString &t : textos) {
        auto *l = new QLabel(t);
        l->setWordWrap(true);
        columna->addWidget(l);
    }
    columna->addStretch();
    area->setWidget(contenido);
    capa->addWidget(area);
    w->resize(kInicial);
    return w;
}

// The time of each step of a drag, painted before the next.
std::vector<qint64> arrastrar(QWidget &w) {
    std::vector<qint64> r;
    for (const int ancho : anchos()) {
        QElapsedTimer t;
        t.start();
        w.resize(ancho, kInicial.height());
        pintarLoPendiente();
        r.push_back(t.nsecsElapsed());
    }
    return r;
}

qint64 percentil90(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 9 / 10)];
}

void prepararLaAplicacion(QApplication &app) {
    // Each destination's pages, as start-up installs them.
    instalarLasRutas(Clientes{});
    auto *cuenta = new ContarPintadas;
    contador = cuenta;
    app.installEventFilter(cuenta);
    plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
    plataforma::seguirAlEscritorio();
    instalarAspecto(app);
}

int hijo(int argc, char **argv, bool principal) {
    QApplication app(argc, argv);
    if (!principal) {
        // The same floor as the start-up benchmark: a bare window, shown and painted.
        QWidget w;
        w.resize(kInicial);
        ContarPintadas cuenta;
        contador = &cuenta;
        app.installEventFilter(&cuenta);
        w.show();
        pintarLoPendiente();
        std::printf("memoria %lld\n", static_cast<long long>(bench::rssKb()));
        return 0;
    }
    prepararLaAplicacion(app);
    Sesionada s;
    auto w = ventanaPrincipal(s.sesion);
    w->show();
    pintarLoPendiente();
    std::printf("mostrada %lld\n", static_cast<long long>(bench::rssKb()));
    const std::vector<int> a = anchos();
    for (int i = 0; i < kPasosDeMemoria; ++i) {
        w->resize(a[size_t(i) % a.size()], kInicial.height());
        pintarLoPendiente();
    }
    std::printf("memoria %lld\n", static_cast<long long>(bench::rssKb()));
    return 0;
}

// The resident memory a child reports at the end ("memoria") and, for the page, once it was first
// painted ("mostrada"), in kB; 0 when it did not report it.
struct Memoria {
    qint64 final = 0;
    qint64 mostrada = 0;
};

Memoria memoriaDe(const QString &yo, const QString &modo) {
    QProcess p;
    p.start(yo, {u"--hijo"_s, modo});
    p.waitForFinished(60000);
    Memoria m;
    for (const QByteArray &l : p.readAllStandardOutput().split('\n')) {
        if (l.startsWith("memoria "))
            m.final = l.mid(8).trimmed().toLongLong();
        else if (l.startsWith("mostrada "))
            m.mostrada = l.mid(9).trimmed().toLongLong();
    }
    return m;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Paint requests are not held back by the platform's idle delay, so a step costs what it paints.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // Fresh settings and no service address: nothing the page asks for can reach a service.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    for (const char *v : {"TAVIA_DIRECTORIO", "TAVIA_CODIGO_DE_VALIDACION", "TAVIA_CLIENT_SECRET",
                          "TAVIA_SITIO", "TAVIA_ACTUALIZACIONES"})
        qunsetenv(v);
    if (argc >= 3 && qstrcmp(argv[1], "--hijo") == 0)
        return hijo(argc, argv, qstrcmp(argv[2], "principal") == 0);

    QApplication app(argc, argv);
    prepararLaAplicacion(app);
    Sesionada s;
    auto principal = ventanaPrincipal(s.sesion);
    principal->show();
    pintarLoPendiente();
    if (!principal->findChild<InicioPage *>()) {
        std::fprintf(stderr, "la página principal no mostró el inicio\n");
        return 1;
    }
    const QStringList textos = textosDe(*principal);
    auto desnuda = ventanaDesnuda(textos);
    desnuda->show();
    pintarLoPendiente();
    std::printf("textos de la página: %lld\n", static_cast<long long>(textos.size()));

    // Drags taken in turns, so that both sides see the same state of the machine; every step of
    // every drag counts.
    std::vector<qint64> pasosPiso, pasosPrincipal;
    for (int i = 0; i < 3; ++i) {
        for (qint64 t : arrastrar(*desnuda))
            pasosPiso.push_back(t);
        for (qint64 t : arrastrar(*principal))
            pasosPrincipal.push_back(t);
    }
    bench::informar("redimensionar la página principal: percentil 90 del paso / ventana con etiquetas",
                    percentil90(pasosPrincipal), percentil90(pasosPiso), 2.0);

    const QString yo = QCoreApplication::applicationFilePath();
    qint64 piso = std::numeric_limits<qint64>::max();
    Memoria pagina{std::numeric_limits<qint64>::max(), 0};
    for (int i = 0; i < 3; ++i) {
        piso = std::min(piso, memoriaDe(yo, u"piso"_s).final);
        const Memoria m = memoriaDe(yo, u"principal"_s);
        if (m.final < pagina.final)
            pagina = m;
    }
    if (piso == 0 || pagina.final == 0) {
        std::fprintf(stderr, "un proceso no llegó a medir su memoria\n");
        return 1;
    }
    char detalle[128];
    std::snprintf(detalle, sizeof detalle, "[página %lld kB (%lld kB al mostrarse), ventana vacía %lld kB]",
                  static_cast<long long>(pagina.final), static_cast<long long>(pagina.mostrada),
                  static_cast<long long>(piso));
    bench::cifra("redimensionar la página principal: memoria residente tras 100 pasos sobre la ventana vacía",
                 double(pagina.final - piso) / 1024.0, 30, "MB", detalle);
    return bench::resultado();
}
