// Resizing the signed-in main page (home on top, the bar under it), with no service reachable,
// against a bare window whose scroll area holds plain word-wrapped labels with the same texts: the
// 90th percentile of one resize step, painted before the next, over a drag of each in turns, and
// each side's median of it over the turns. And the resident memory of the main page after 100
// steps, against the bare window of the start-up benchmark, each in a fresh process.
//   bench_redimensionar            measures both and prints the figures
//   bench_redimensionar --hijo X   (internal) X is "principal" or "piso": one process, its memory
#include "comun.h"

#include "inicio.h"
#include "piezas/texto.h"
#include "principal.h"
#include "rutas_del_programa.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "sesion/sesion.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

constexpr int kAnchoMinimo = 390;
constexpr int kPaso = 10; // pixels of width per step, as a drag of the window's edge gives them
constexpr int kPasosDeMemoria = 100;
// Drags of each side, taken in turns. One drag's percentile moves by a fifth or more from one to
// the next, the page's more than the floor's in a spell of a slower processor: the medians of this
// many keep their verdict from run to run.
constexpr int kTurnos = 7;

// The sizes of a drag from the widest to the narrowest and back.
std::vector<QSize> anchos() {
    const QSize &inicial = bench::kEscritorio;
    std::vector<QSize> r;
    for (int a = inicial.width() - kPaso; a >= kAnchoMinimo; a -= kPaso)
        r.emplace_back(a, inicial.height());
    for (int a = kAnchoMinimo + kPaso; a <= inicial.width(); a += kPaso)
        r.emplace_back(a, inicial.height());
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
    return bench::ventanaCon(new PrincipalPage(sesion, Clientes{}, Destino::inicio, [] {}));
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
    return bench::ventanaCon(area);
}

qint64 percentil90(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 9 / 10)];
}

int hijo(bool principal) {
    if (!principal) {
        // The same floor as the start-up benchmark: a bare window, shown and painted.
        const auto w = bench::ventanaVacia();
        bench::pintarLoPendiente();
        bench::anotarMemoria("memoria");
        return 0;
    }
    Sesionada s;
    auto w = ventanaPrincipal(s.sesion);
    bench::mostrar(*w);
    bench::anotarMemoria("mostrada");
    const std::vector<QSize> a = anchos();
    std::vector<QSize> pasos;
    for (int i = 0; i < kPasosDeMemoria; ++i)
        pasos.push_back(a[size_t(i) % a.size()]);
    bench::redimensionarPorPasos(*w, pasos);
    bench::anotarMemoria("memoria");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Fresh settings and no service address: nothing the page asks for can reach a service.
    QTemporaryDir config;
    bench::sinServicioNiDatosGuardados(config.path());
    const char *modo = bench::modoDeHijo(argc, argv);
    const bool principal = !modo || qstrcmp(modo, "principal") == 0;
    // The floor's child is a bare toolkit, as in the start-up benchmark's.
    const auto app = principal ? bench::aplicacion(argc, argv, bench::Pintado::sinDemora)
                               : std::make_unique<QApplication>(argc, argv);
    if (principal)
        // Each destination's pages, as start-up installs them.
        instalarLasRutas(Clientes{});
    if (modo)
        return hijo(principal);

    Sesionada s;
    auto principalV = ventanaPrincipal(s.sesion);
    bench::mostrar(*principalV);
    if (!principalV->findChild<InicioPage *>()) {
        std::fprintf(stderr, "la página principal no mostró el inicio\n");
        return 1;
    }
    const QStringList textos = textosDe(*principalV);
    auto desnuda = ventanaDesnuda(textos);
    bench::mostrar(*desnuda);
    std::printf("textos de la página: %lld\n", static_cast<long long>(textos.size()));

    // Both sides paint on this thread alone, kept on one processor: the processors of a virtual
    // machine can run at speeds a half apart, and a floor dragged on a faster one than the page
    // would move the ratio by as much.
    bench::fijarEnElProcesador(sched_getcpu());
    const std::vector<QSize> arrastre = anchos();
    const bench::Par par = bench::medianasEnTurnos(
        kTurnos, [&] { return percentil90(bench::redimensionarPorPasos(*desnuda, arrastre)); },
        [&] { return percentil90(bench::redimensionarPorPasos(*principalV, arrastre)); });
    bench::informar("redimensionar la página principal: percentil 90 del paso / ventana con etiquetas",
                    par.medido, par.piso, 2.0);

    qint64 piso = std::numeric_limits<qint64>::max();
    qint64 final = std::numeric_limits<qint64>::max();
    qint64 mostrada = 0;
    for (int i = 0; i < 3; ++i) {
        piso = std::min(piso, bench::valorDe(bench::correrHijo("piso"), "memoria"));
        const QByteArray salida = bench::correrHijo("principal");
        if (const qint64 m = bench::valorDe(salida, "memoria"); m < final) {
            final = m;
            mostrada = bench::valorDe(salida, "mostrada");
        }
    }
    if (piso == 0 || final == 0) {
        std::fprintf(stderr, "un proceso no llegó a medir su memoria\n");
        return 1;
    }
    char detalle[128];
    std::snprintf(detalle, sizeof detalle, "[página %lld kB (%lld kB al mostrarse), ventana vacía %lld kB]",
                  static_cast<long long>(final), static_cast<long long>(mostrada),
                  static_cast<long long>(piso));
    bench::cifra("redimensionar la página principal: memoria residente tras 100 pasos sobre la ventana vacía",
                 double(final - piso) / 1024.0, 30, "MB", detalle);
    return bench::resultado();
}
