// The PDF viewer over the 300-page gazette of the fake site. Pages shown through the view (its
// renderer, its pixel cache and the page it asks for ahead), each page walked to waited for
// until its picture has arrived as a reader waits for it, against a bare QPdfDocument::render of
// the same pages at 96 and 192 dpi; and a whole-document search through the searcher (one page per
// turn of the event loop) against a bare read-and-match of the same pages.
#include "comun.h"

#include "busqueda_en_pdf.h"
#include "pdf_de_muestra.h"
#include "plataforma/apariencia.h"
#include "runtime/memoria.h"
#include "tema/tema.h"
#include "visor_de_pdf.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QScrollBar>

#include <sched.h>

#include <thread>

using namespace Qt::StringLiterals;
using namespace tavia;
using normativa::VistaDePdf;

namespace {

constexpr int kPaginas = 60;
constexpr double kMetaRender = 1.1;
// Each side at its best of this many turns: a walk lasts under half a second, and on a shared
// machine one turn in three may run beside another guest's burst.
constexpr int kTurnos = 7;
constexpr double kMetaBusqueda = 1.2;

// Sleeps until an event comes, as the program's event loop does: polling without rest keeps a core
// busy beside the render thread's and slows that thread down.
void esperar(const std::function<bool()> &listo) {
    while (!listo())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The processor the main thread runs on now and another one this process may use; -1 for the
// second when there is none.
std::pair<int, int> dosProcesadores() {
    const int principal = sched_getcpu();
    cpu_set_t permitidos;
    CPU_ZERO(&permitidos);
    if (principal < 0 || sched_getaffinity(0, sizeof permitidos, &permitidos) != 0)
        return {-1, -1};
    for (int k = 1; k < CPU_SETSIZE; ++k)
        if (const int otro = (principal + k) % CPU_SETSIZE; CPU_ISSET(otro, &permitidos))
            return {principal, otro};
    return {principal, -1};
}

} // namespace

int main(int argc, char **argv) {
    // As the program starts: a page's picture is a block of several MB, made and freed page after
    // page, and how glibc hands such blocks back decides much of what a render costs.
    svc::memoria::guardarLosBloquesGrandes();
    const auto app = bench::aplicacion(argc, argv);

    QBuffer bytes;
    bytes.setData(prueba::pdfLargo());
    bytes.open(QIODevice::ReadOnly);
    QPdfDocument documento;
    documento.load(&bytes);
    std::printf("documento: %d páginas, %lld bytes\n", documento.pageCount(),
                static_cast<long long>(bytes.size()));
    // The view renders on a thread of its own while the main thread paints. The processors of a
    // virtual machine can run at speeds a half apart, and which ones are slow changes with the
    // other guests' load: rendered on another processor than the view's thread, the floor would
    // move the ratio by as much. So the floor's renders run on a thread kept on the processor the
    // view's thread is kept on, and the main thread stays on its own.
    const auto [principal, deRender] = dosProcesadores();
    if (deRender >= 0)
        bench::fijarEnElProcesador(principal);
    for (const int dpi : {96, 192}) {
        const qreal zoom = dpi / 96.0;
        // The same pages at the same size and with the same flags as the view asks for.
        const QPdfDocumentRenderOptions opciones = VistaDePdf::opcionesDeRender();
        const auto bare = [&] {
            std::thread([&] {
                bench::fijarEnElProcesador(deRender);
                for (int i = 0; i < kPaginas; ++i) {
                    const QSize s = (documento.pagePointSize(i) * dpi / 72.0).toSize();
                    if (documento.render(i, s, opciones).isNull())
                        std::abort();
                }
            }).join();
        };
        // The view walks the same pages one at a time, each shown once its picture has arrived; what
        // it asked ahead is drawn meanwhile, and the one it is drawing when the walk ends is waited
        // for as the view goes.
        const auto vista = [&] {
            // The view starts its render thread as it is made, and a new thread is kept where
            // the thread that starts it is kept.
            bench::fijarEnElProcesador(deRender);
            VistaDePdf v(&documento);
            if (deRender >= 0)
                bench::fijarEnElProcesador(principal);
            v.setAttribute(Qt::WA_DontShowOnScreen);
            v.resize(qCeil(documento.pagePointSize(0).width() * dpi / 72.0) + 2 * VistaDePdf::kEntrePaginas,
                     700);
            v.show();
            v.setZoom(zoom);
            for (int i = 0; i < kPaginas; ++i) {
                v.irAPagina(i);
                v.viewport()->repaint();
                esperar([&] { return v.conImagen(i); });
            }
        };
        const bench::Par par = bench::mejoresEnTurnos(kTurnos, bare, vista);
        bench::informar(qPrintable(u"páginas a %1 dpi, veces el render directo"_s.arg(dpi)), par.medido,
                        par.piso, kMetaRender);
    }

    const QString patron = normativa::patronDeBusqueda(u"accion"_s);
    const QRegularExpression re(patron, QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::UseUnicodePropertiesOption);
    qsizetype halladas = 0;
    const auto bare = [&] {
        halladas = 0;
        for (int i = 0; i < documento.pageCount(); ++i) {
            auto it = re.globalMatch(documento.getAllText(i).text());
            while (it.hasNext()) {
                it.next();
                ++halladas;
            }
        }
    };
    qsizetype delBuscador = 0;
    const auto buscador = [&] {
        normativa::BuscadorDePdf b(&documento);
        b.buscar(patron);
        esperar([&] { return !b.buscando(); });
        delBuscador = b.coincidencias().size();
    };
    const bench::Par par = bench::mejoresEnTurnos(3, bare, buscador);
    bench::informar("búsqueda en todo el documento, veces leer y buscar directamente", par.medido, par.piso,
                    kMetaBusqueda);
    if (halladas != delBuscador) {
        std::printf("el buscador halló %lld y la lectura directa %lld: NO CUMPLE\n",
                    static_cast<long long>(delBuscador), static_cast<long long>(halladas));
        bench::algunaFalla() = true;
    }
    return bench::resultado();
}
