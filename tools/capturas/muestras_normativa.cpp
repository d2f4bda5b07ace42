// The legislation area: the tab with results and filters, legal texts with their pieces and change
// marks, and the PDF viewer searching and failing.
#include "muestras.h"

#include "busqueda_en_pdf.h"
#include "normativa_page.h"
#include "pdf_de_muestra.h"
#include "piezas_de_normativa.h"
#include "proxy/normativa.h"
#include "security/session.h"
#include "servicio.h"
#include "texto_con_tablas.h"
#include "visor_de_pdf.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::normativa;

namespace {

// Builds the sample widgets of the legislation area and registers each under a name, so that a
// builder runs when its sample is asked for. The tab samples set up the fake service, put its
// token in the session and create the page over it, waiting for every load to end before
// returning. The text and piece samples need no service and are gathered in a captioned page. The
// viewer samples feed a PDF, or none, through a coroutine and wait for the state to be pictured,
// and a wrapper delays the final paint until the page rendering is done.
const NormativaApi &api() {
    static const NormativaApi a;
    return a;
}

// Runs before the page is built, because the session is shared state and the page starts loading
// as soon as it exists.
void entrar(prueba::ServicioDePrueba &s) {
    svc::Session::current().authToken = s.emitirToken(u"ana.torres@torresasociados.ec"_s, 0);
}

// The holder has no parent, so whoever asks for the sample owns it, and the page goes with it.
// With no `materia` the page stays as its first load left it.
QWidget *tab(const QString &division, std::optional<QString> materia) {
    auto *holder = new QWidget;
    auto &s = capturas::servicioDeMuestra(holder);
    entrar(s);
    auto *p = new NormativaPage(api(), division, holder);
    auto *capa = new QVBoxLayout(holder);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(p);
    // The first load must end before the filter is applied; otherwise the wait after it could be
    // ended by the wrong load.
    capturas::esperarA([p] { return !p->cargando(); });
    if (materia) {
        NormativaPage::Filtros f;
        f.materia = materia;
        p->filtrar(f);
        capturas::esperarA([p] { return !p->cargando(); });
    }
    return holder;
}

// One text that goes through the different kinds of block: bold text, a table with a centred
// column, a fenced `ocr` block, a quotation and a closing note in italics.
const QString kTexto =
    u"Art. 27.- Tarifa del impuesto. Las sociedades pagarán sobre su base imponible la tarifa que resulte "
    u"del cuadro siguiente, sin perjuicio de lo dispuesto en la **disposición transitoria**.\n\n"
    u"**Cuadro de tarifas**\n\n"
    u"| Tipo de contribuyente | Tarifa | Resultado |\n"
    u"|---|:---:|---|\n"
    u"| Sociedades | 25 % | Vigente |\n"
    u"| Micro y pequeñas empresas | 22 % | Reformada |\n"
    u"| Exportadores habituales | 22 % | Derogada |\n\n"
    u"**Texto tomado del Registro Oficial escaneado**\n"
    u"```ocr\n"
    u"Art. 27.- Las sociedades constituidas en el Ecuador pagaran la tarifa del veinte y cinco por ciento\n"
    u"sobre su base imponible; la tarifa se reducira en diez puntos si reinvierten sus utilidades.\n"
    u"```\n"
    u"> El contribuyente que no presente su declaración en el plazo previsto\n"
    u"> será sancionado conforme al Código Tributario.\n\n"
    u"_(Reformado por el Art. 3 de la Ley s/n, R.O. 111-S, 31-XII-2019)_\n"_s;

QWidget *textoLegal() {
    const auto cuerpo = Letra::manrope(13.5, {.alto = 1.6, .color = &Colores::texto});
    // The function given here makes the widget for a stretch of text: a single unmarked piece in
    // the body style. It holds its own copy of `cuerpo`, so it does not depend on this function's
    // locals.
    auto *simple = new TextoConTablas(kTexto, [cuerpo](const QString &t) -> QWidget * {
        return new TextoMarcado({TramoComparado{std::nullopt, t}}, cuerpo);
    });
    // Pieces without a mark belong to both wordings, `sale` only to the old one and `entra` only
    // to the new. The marks also fall inside a table cell: the row opens in one piece and closes
    // in another, so the old wording reads "| Sociedades | 22 % |" and the new one "| Sociedades |
    // 25 % |".
    QList<TramoComparado> tramos{
        {std::nullopt,
         u"Art. 27.- Tarifa del impuesto. Las sociedades pagarán sobre su base imponible la tarifa "_s},
        {u"sale"_s, u"del veinte y dos por ciento"_s},
        {u"entra"_s, u"que resulte del cuadro siguiente"_s},
        {std::nullopt, u".\n\n**Cuadro de tarifas**\n\n| Tipo | Tarifa |\n|---|---|\n| Sociedades | "_s},
        {u"sale"_s, u"22 %"_s},
        {u"entra"_s, u"25 %"_s},
        {std::nullopt, u" |\n\n_(Reformado por la Ley s/n, R.O. 111-S)_"_s}};
    auto *comparado = new TextoConTablas(tramos, cuerpo);
    return capturas::pagina(
        {{u"Texto con tabla, escaneo y cita"_s, simple}, {u"Comparación de dos redacciones"_s, comparado}},
        720);
}

QWidget *piezas() {
    NormativaEstado vigente;
    vigente.vigencia = u"vigente"_s;
    vigente.vigenciaRotulo = u"Vigente"_s;
    NormativaEstado derogada;
    derogada.vigencia = u"derogada"_s;
    derogada.vigenciaRotulo = u"Derogada"_s;
    auto *pastillas = new QWidget;
    auto *fila = new QHBoxLayout(pastillas);
    fila->setContentsMargins(0, 0, 0, 0);
    // Both states are shown with the flag on and off, four pills in all; the stretch after them
    // keeps them at their natural width on the left.
    fila->addWidget(new PastillaDeVigencia(vigente, true));
    fila->addWidget(new PastillaDeVigencia(derogada, true));
    fila->addWidget(new PastillaDeVigencia(vigente, false));
    fila->addWidget(new PastillaDeVigencia(derogada, false));
    fila->addStretch(1);
    // `a` and `b` cite articles 23 and 90 of the same code, with equal slug and title, while `c`
    // has neither and carries only a free-text name. The grouping thus meets a shared norm and one
    // that cannot be linked by slug.
    ConsultaNorma a{std::nullopt, 1, u"codigo-tributario"_s, u"Código Tributario"_s, std::nullopt, u"23"_s};
    ConsultaNorma b{std::nullopt, 2, u"codigo-tributario"_s, u"Código Tributario"_s, std::nullopt, u"90"_s};
    ConsultaNorma c{std::nullopt, 3, std::nullopt, std::nullopt, u"Reglamento de comprobantes de venta"_s,
                    std::nullopt};
    return capturas::pagina(
        {{u"Vigencia"_s, pastillas},
         {u"Descargo"_s, new Descargo(u"Las absoluciones obligan solo a quien consultó."_s)},
         {u"Descargo dorado"_s, new Descargo(u"Texto tomado de un escaneo: puede tener erratas."_s, true)},
         {u"Citas agrupadas"_s, new CitasAgrupadas({a, b, c}, std::nullopt, u"Normativa"_s)},
         {u"Botón de tarjeta"_s, new BotonDeTarjeta(u"Ver todas las redacciones"_s, [] {})}},
        620);
}

// The viewer renders its pages on a worker: once shown, the picture waits for them.
class ConPaginasPintadas : public QWidget {
public:
    explicit ConPaginasPintadas(VisorDePdf *visor) : _visor(visor) {
        auto *capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(visor);
    }

protected:
    // The work waits for the next turn of the event loop, after the show event has been handled.
    // With `this` as the timer's context, the call is dropped if the widget is destroyed first.
    void showEvent(QShowEvent *e) override {
        QWidget::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (!_visor->vista())
                return;
            // `repaint()` paints at once, so the visible pages are asked for before the wait
            // begins. `update()` would only queue the paint, and the count of pending pages could
            // still be 0. The `update()` after the wait then draws the finished pages.
            _visor->vista()->viewport()->repaint();
            capturas::esperarA([this] { return _visor->vista()->pendientes() == 0; });
            _visor->vista()->viewport()->update();
        });
    }

private:
    // A child through the layout, which destroys it with this widget; nothing is deleted here.
    VisorDePdf *_visor;
};

QWidget *visor(bool conBusqueda) {
    auto *v = new VisorDePdf(
        u"Registro Oficial No. 133 — Ley de Caminos (escaneo)"_s,
        []() -> QCoro::Task<std::optional<PdfDelServidor>> {
            co_return PdfDelServidor{prueba::pdfLargo(), u"registro-oficial-133-1964.pdf"_s};
        },
        conBusqueda ? std::nullopt : std::optional<int>(2));
    // The searcher is missing until the document has loaded, and the search steps below use it.
    capturas::esperarA([v] { return v->buscador() != nullptr; });
    if (conBusqueda) {
        v->abrirBusqueda();
        v->campo()->setText(u"accion"_s);
        // Stepping to the next match comes after the search has stopped, so that it moves over
        // finished results.
        capturas::esperarA([v] { return !v->buscador()->buscando(); });
        v->buscador()->siguiente();
    }
    return new ConPaginasPintadas(v);
}

// The loader returns no document, which takes the viewer to `fallido`; the wait makes sure the
// picture shows the failure and not the loading.
QWidget *visorQueFalla() {
    auto *v = new VisorDePdf(
        u"Extracto de la absolución de consulta 917012023OCON000456"_s,
        []() -> QCoro::Task<std::optional<PdfDelServidor>> { co_return std::nullopt; }, std::nullopt);
    capturas::esperarA([v] { return v->estado() == VisorDePdf::Estado::fallido; });
    return v;
}

// Constructed during static initialisation, before there is an application, so the entries hold
// functions and not widgets. Samples laid out with `capturas::pagina` leave out the last flag;
// those that return a whole tab or viewer pass false.
capturas::Registrar registrar({
    {u"normativa-normas"_s, [] { return tab(u"normas"_s, std::nullopt); }, false},
    {u"normativa-resoluciones"_s, [] { return tab(u"resoluciones"_s, u"Tributario"_s); }, false},
    {u"normativa-consultas"_s, [] { return tab(u"consultas"_s, std::nullopt); }, false},
    {u"normativa-texto"_s, textoLegal},
    {u"normativa-piezas"_s, piezas},
    {u"normativa-visor"_s, [] { return visor(true); }, false},
    {u"normativa-visor-fallo"_s, visorQueFalla, false},
});

} // namespace
