// The statistics page: the whole observatory answer read and painted in its blocks, and the heat
// table of 300 rapporteurs shown in full and scrolled, each against a bare parse of the same bytes
// plus a QTableView over the same numbers doing the same.
#include "comun.h"

#include "bloques.h"
#include "piezas/detalle.h"
#include "plataforma/apariencia.h"
#include "servicio.h"
#include "tema/tema.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::jurimetria;

namespace {

const QSize kVentana(1280, 832);
constexpr int kPonentes = 300;
constexpr int kPaso = 40;

// A window around `contenido`, in a scrolling page unless it scrolls itself.
std::unique_ptr<QWidget> ventana(QWidget *contenido) {
    // The layout makes the content a child of the window, so the caller keeps only the returned
    // pointer and destroying it frees the whole tree.
    auto w = std::make_unique<QWidget>();
    auto *capa = new QVBoxLayout(w.get());
    capa->setContentsMargins(0, 0, 0, 0);
    // A QTableView already scrolls and goes in directly, while a block gets a QScrollArea around
    // it. Either way the window holds a scroll area as a direct child, which is what desplazar
    // looks for.
    if (qobject_cast<QAbstractScrollArea *>(contenido)) {
        capa->addWidget(contenido);
    } else {
        auto *vista = new QScrollArea;
        vista->setWidgetResizable(true);
        vista->setWidget(contenido);
        capa->addWidget(vista);
    }
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->resize(kVentana);
    return w;
}

// The numbers of the answer as one table: every count it carries, one per cell.
void numeros(const boost::json::value &v, QList<qint64> &r) {
    // Walks the value depth first and keeps only signed integers. Strings, booleans and fractions
    // are skipped, so an entry like {"Ponente": "p-1", "Cuantas": 33} adds just 33.
    if (v.is_array())
        for (const auto &e : v.as_array())
            numeros(e, r);
    else if (v.is_object())
        for (const auto &e : v.as_object())
            numeros(e.value(), r);
    else if (v.is_int64())
        r.append(v.as_int64());
}

QTableView *tabla(const QList<qint64> &valores, int columnas) {
    // The row count rounds up so that a partly filled last row still fits: 10 values in 8 columns
    // give (10 + 7) / 8 = 2 rows, and value 10, counting from 0, would open at row 1, column 2.
    auto *modelo = new QStandardItemModel(int((valores.size() + columnas - 1) / columnas), columnas);
    for (qsizetype i = 0; i < valores.size(); ++i)
        modelo->setItem(int(i / columnas), int(i % columnas), new QStandardItem(QString::number(valores[i])));
    auto *t = new QTableView;
    t->setModel(modelo);
    // setModel does not take ownership, so the model is parented to the view to be freed with it.
    modelo->setParent(t);
    t->verticalHeader()->setDefaultSectionSize(33);
    // Scrolling per pixel makes the bar's values pixels, so kPaso moves this table 40 pixels
    // rather than 40 rows.
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return t;
}

// The page's blocks over one answer, painted once.
void pintarLaPagina(const QByteArray &bytes) {
    // Decoding, building the blocks, filling them, painting and tearing the window down all happen
    // within this call, and so within the measured time.
    const JurimetriaObservatorio o = JurimetriaObservatorio::fromJson(svc::Json::decode(bytes));
    auto *cuerpo = new QWidget;
    auto *capa = new QVBoxLayout(cuerpo);
    // The blocks need a callback for opening things; nothing is clicked here, so an empty one will
    // do.
    const Abrir nada = [](const Apertura &) {};
    auto *cifras = new Cifras(nada);
    auto *tendencia = new BloqueDeTendencia(nada);
    auto *categorias = new BloqueDeCategorias(nada);
    auto *global = new BloqueDeRanking(u"Resultado global"_s, false, nada);
    auto *tribunales = new BloqueDeTribunales(nada);
    auto *casacion = new BloqueDeRanking(u"Resultado en casación"_s, true, nada);
    auto *ponentes = new BloqueDeMapa(BloqueDeMapa::Clase::ponentes, nada);
    auto *criterio = new BloqueDeMapa(BloqueDeMapa::Clase::criterio, nada);
    for (QWidget *b :
         QList<QWidget *>{cifras, tendencia, categorias, global, tribunales, casacion, ponentes, criterio})
        capa->addWidget(b);
    cifras->poner(o);
    tendencia->poner(o);
    categorias->poner(o);
    global->poner(o.resultado);
    tribunales->poner(o.porTribunal, o.favorablesA.value_or(u"al contribuyente"_s));
    casacion->poner(o.enCasacion);
    ponentes->poner(o);
    criterio->poner(o);
    auto w = ventana(cuerpo);
    w->show();
    // Pending layout requests are delivered first, so that the synchronous repaint draws the
    // blocks at their settled sizes.
    QCoreApplication::sendPostedEvents();
    w->repaint();
}

// The floor for pintarLaPagina: it parses the same bytes, gathers their integers and paints them
// eight to a row, through the same window and the same order of show, posted events and repaint.
void pintarLaTabla(const QByteArray &bytes) {
    QList<qint64> valores;
    numeros(boost::json::parse(std::string_view(bytes.constData(), size_t(bytes.size()))), valores);
    auto w = ventana(tabla(valores, 8));
    w->show();
    QCoreApplication::sendPostedEvents();
    w->repaint();
}

// Writes three entries in a row for each rapporteur, one per kind of decision, 900 in all. The
// counts vary but are the same on each run: rapporteur 1 with decision 2 gets (7 + 26) % 90 = 33.
QByteArray ponentesComoJson() {
    QByteArray j = R"({"Materia": "100", "MapaDePonentes": [)";
    const char *sentidos[] = {"Acepta la acción", "Desestima la acción", "Otras decisiones"};
    const char *codigos[] = {"cc-acepta", "cc-desestima", "cc-365"};
    for (int i = 0; i < kPonentes; ++i)
        for (int s = 0; s < 3; ++s) {
            // A comma goes before each entry except the very first, where both indexes are 0.
            if (i || s)
                j += ',';
            j += R"({"Ponente": "p-)" + QByteArray::number(i) + R"(", "Etiqueta": "Dra. Ponente número )" +
                 QByteArray::number(i) + R"(", "Sentido": ")" + sentidos[s] + R"(", "Codigo": ")" +
                 codigos[s] + R"(", "Codigos": [")" + codigos[s] + R"("], "Cuantas": )" +
                 QByteArray::number((i * 7 + s * 13) % 90) + R"(, "Unidad": "sentencias"})";
        }
    return j + "]}";
}

// Scrolls from top to bottom and returns how many steps it took, so the caller can work out the
// time per step. The bar clamps at its maximum, which ends the loop and may shorten the last step:
// a range of 100 goes 40, 80, 100 in three steps. Content that needs no scrolling returns 1, which
// keeps the caller's division valid.
int desplazar(QWidget *w) {
    QScrollBar *barra = w->findChild<QAbstractScrollArea *>()->verticalScrollBar();
    barra->setValue(0);
    // Painting synchronously at the top, and again after each move, stops several moves from
    // merging into a single paint.
    w->repaint();
    int pasos = 0;
    while (barra->value() < barra->maximum()) {
        barra->setValue(barra->value() + kPaso);
        w->repaint();
        ++pasos;
    }
    return std::max(pasos, 1);
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv);

    const auto fixture = prueba::ServicioDePrueba::fixture(u"jurimetria/observatorio.json"_s);
    // One subject of the fixture is turned back into text once, outside the timing, so that both
    // sides start from identical bytes.
    const std::string texto = boost::json::serialize(fixture.at("PorMateria").at("36"));
    const QByteArray bytes(texto.data(), qsizetype(texto.size()));
    // In turns, so that a change in the machine's load falls on both sides alike.
    const auto pagina = bench::mejoresEnTurnos(
        9, [&] { pintarLaTabla(bytes); }, [&] { pintarLaPagina(bytes); });
    bench::informar("jurimetría, respuesta entera a la página pintada / lectura + QTableView", pagina.medido,
                    pagina.piso);

    // 300 rapporteurs, all shown, scrolled end to end a step at a time.
    const QByteArray grandes = ponentesComoJson();
    const JurimetriaObservatorio o = JurimetriaObservatorio::fromJson(svc::Json::decode(grandes));
    auto *bloque = new BloqueDeMapa(BloqueDeMapa::Clase::ponentes, [](const Apertura &) {});
    bloque->poner(o);
    // The full table is opened here, before the window is shown and outside the timed runs, so the
    // figure covers scrolling alone.
    bloque->todas()->enlace()->pulsar();
    auto nuestra = ventana(bloque);
    nuestra->show();
    QList<qint64> valores;
    numeros(boost::json::parse(std::string_view(grandes.constData(), size_t(grandes.size()))), valores);
    // Three columns put one rapporteur's three counts on each row, giving 300 rows for the 900
    // integers.
    auto desnuda = ventana(tabla(valores, 3));
    desnuda->show();
    QCoreApplication::sendPostedEvents();
    // Each side keeps its own step count because the two contents can differ in height. The total
    // times are not comparable as they stand, so each is divided by its own steps before the ratio
    // is taken.
    int pasosNuestra = 1, pasosDesnuda = 1;
    const auto paso = bench::mejoresEnTurnos(
        7, [&] { pasosDesnuda = desplazar(desnuda.get()); },
        [&] { pasosNuestra = desplazar(nuestra.get()); });
    bench::informar("jurimetría, mapa de 300 ponentes: paso de desplazamiento / QTableView",
                    paso.medido / pasosNuestra, paso.piso / pasosDesnuda);
    return bench::resultado();
}
