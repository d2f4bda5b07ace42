// The PDF viewer over the 300-page gazette of the fake site. Pages shown through the view (its
// renderer, its pixel cache and the neighbours it asks for ahead) against a bare QPdfDocument::render
// of the same pages at 96 and 192 dpi; and a whole-document search through the searcher (one page
// per turn of the event loop) against a bare read-and-match of the same pages.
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

using namespace Qt::StringLiterals;
using namespace tavia;
using normativa::VistaDePdf;

namespace {

constexpr int kPaginas = 60;
constexpr double kMetaRender = 1.1;
constexpr double kMetaBusqueda = 1.2;

// Sleeps until an event comes, as the program's event loop does: polling without rest keeps a core
// busy beside the render thread's and slows that thread down.
void esperar(const std::function<bool()> &listo) {
    while (!listo())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    for (const int dpi : {96, 192}) {
        const qreal zoom = dpi / 96.0;
        // The same pages at the same size and with the same flags as the view asks for.
        const QPdfDocumentRenderOptions opciones = VistaDePdf::opcionesDeRender();
        const auto bare = [&] {
            for (int i = 0; i < kPaginas; ++i) {
                const QSize s = (documento.pagePointSize(i) * dpi / 72.0).toSize();
                if (documento.render(i, s, opciones).isNull())
                    std::abort();
            }
        };
        // The view walks the same pages one at a time, each shown once its picture has arrived.
        const auto vista = [&] {
            VistaDePdf v(&documento);
            v.setAttribute(Qt::WA_DontShowOnScreen);
            v.resize(qCeil(documento.pagePointSize(0).width() * dpi / 72.0) + 2 * VistaDePdf::kEntrePaginas,
                     700);
            v.show();
            v.setZoom(zoom);
            for (int i = 0; i < kPaginas; ++i) {
                v.irAPagina(i);
                v.viewport()->repaint();
                esperar([&] { return v.pendientes() == 0; });
            }
        };
        const bench::Par par = bench::mejoresEnTurnos(3, bare, vista);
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
