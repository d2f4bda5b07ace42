// The legislation tab's result list, whose rows are painted: the first page and then "Cargar … más"
// up to 120 rows and on to 300, each page painted before the next, then scrolled from end to end;
// against a bare QListView over one line of each row doing the same. Also the cost of one more
// page once many rows stand.
#include "comun.h"

#include "normativa_page.h"
#include "piezas/busqueda.h"
#include "plataforma/apariencia.h"
#include "runtime/memoria.h"
#include "tema/tema.h"

#include <memory>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::normativa;

namespace {

// Both lists end at 300 rows, and the sample source holds exactly that many. The labels in main
// spell out 300, 120 and 30 by hand, so a change to these constants must be carried into that text
// too.
constexpr int kFilas = 300;
constexpr int kPagina = NormativaPage::kPorPagina;
constexpr int kMedidas = 120;
constexpr int kPaso = 40; // pixels per scroll step
constexpr double kMeta = 1.5;
const QSize kVentana(1280, 832);

// Every field follows from the index, so two calls with the same count give equal rows; main
// relies on this when it builds the page's source and the bare list's texts separately. The cycles
// differ in length to mix the cases: row 3 is a "Resolución", "Tributario", in force, and scanned
// with 43 pages.
QList<NormativaFila> normasDeMuestra(int cuantas) {
    const QStringList nombres{u"Código Orgánico General de Procesos"_s,
                              u"Ley de Régimen Tributario Interno"_s,
                              u"Reglamento para la aplicación de la Ley de Régimen Tributario Interno"_s,
                              u"Resolución NAC-DGERCGC24-00000012 sobre comprobantes electrónicos"_s};
    const QStringList tipos{u"Código orgánico"_s, u"Ley"_s, u"Reglamento"_s, u"Resolución"_s};
    const QStringList materias{u"Tributario"_s, u"Procesal"_s, u"Laboral"_s};
    QList<NormativaFila> r;
    for (int i = 0; i < cuantas; ++i) {
        NormativaFila f;
        f.norma = u"norma-%1"_s.arg(i);
        f.nombre = nombres[i % nombres.size()] + u" ("_s + QString::number(i + 1) + u')';
        f.tipo = tipos[i % tipos.size()];
        f.materia = materias[i % materias.size()];
        f.troncal = i % 5 == 0;
        f.publicado = u"Registro Oficial Suplemento 506, 22 de mayo de 2015"_s;
        // Days stop at 28 so that the date is valid in February as well. Row 27 gives 28 April
        // 2015.
        f.ultimaReforma = QDateTime(QDate(2015 + i % 9, 1 + i % 12, 1 + i % 28), QTime(0, 0));
        f.deEscaneo = i % 7 == 3;
        f.articulos = 100 + i;
        f.paginas = f.deEscaneo ? std::optional<qint64>(40 + i) : std::nullopt;
        NormativaEstado e;
        e.vigencia = i % 4 == 0 ? u"derogada"_s : u"vigente"_s;
        e.vigenciaRotulo = i % 4 == 0 ? u"Derogada"_s : u"Vigente"_s;
        f.estado = e;
        r.append(f);
    }
    return r;
}

// The search answered at once from memory, thirty rows from the offset asked.
class NormasEnMemoria : public NormativaApi {
public:
    explicit NormasEnMemoria(QList<NormativaFila> filas) : _filas(std::move(filas)) {}
    // The query text is ignored; only the offset and the limit choose the rows. Nothing is awaited
    // inside, so the time taken to show a page holds no waiting on a service.
    QCoro::Task<svc::ResponseModel<NormativaResultado>>
    buscar(QString, qint64 tope, normativa::OpcionesDeBusqueda opciones) const override {
        NormativaResultado r;
        r.filas = _filas.mid(opciones.desde, tope);
        r.total = _filas.size();
        // The next offset is set only while rows remain: from 240 with a limit of 30 it is 270,
        // and from 270 it stays unset because 300 is not below 300.
        if (opciones.desde + tope < _filas.size())
            r.siguiente = opciones.desde + tope;
        svc::ResponseModel<NormativaResultado> m;
        m.data = std::move(r);
        co_return m;
    }

private:
    QList<NormativaFila> _filas;
};

void asentar() {
    QCoreApplication::sendPostedEvents();
    // Qt holds deferred deletions back for the event loop, and this program never enters exec(),
    // so they have to be asked for by type. Otherwise discarded widgets would pile up and weigh on
    // later measures.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The two builders below fill in these steps, so the same measuring code drives the page and the
// bare list. Call primera before hasta.
struct Ventana : bench::VentanaDeLista {
    std::function<void()> primera;
    std::function<void()> otra; // one more page, painted
    std::function<int()> filas;
    explicit Ventana(QWidget *contenido) : VentanaDeLista(contenido, kVentana) {}
    // n must not exceed the rows the source holds, since the loop ends only once filas() reaches
    // it. With 30 rows after primera, hasta(120) takes three more pages.
    void hasta(int n) {
        while (filas() < n) {
            otra();
            w->repaint();
        }
    }
};

// The lambdas capture the page and window pointers by value, never v itself, because v is returned
// and then passed on by value; a reference to it would dangle.
Ventana pagina(const NormasEnMemoria &api) {
    auto *p = new NormativaPage(api);
    Ventana v(p);
    v.vista = p->lista()->vista();
    // Before the first answer there is no result to count, which reads as zero rows.
    v.filas = [p] { return p->normas() ? int(p->normas()->filas.size()) : 0; };
    // Loading ends inside the event loop, so events are pumped until the page says it is done; the
    // layout work left behind is then settled before painting.
    const auto esperar = [p] {
        while (p->cargando())
            QCoreApplication::processEvents();
        asentar();
    };
    v.primera = [w = v.w.get(), esperar] {
        w->show();
        esperar();
        w->repaint();
    };
    v.otra = [p, esperar] {
        p->consultar(true);
        esperar();
    };
    return v;
}

Ventana desnuda(const QStringList &todas) {
    bench::ListaDesnuda d = bench::listaDesnuda(todas, kPagina);
    Ventana v(d.lista);
    v.vista = d.lista;
    v.filas = [d] { return d.filas(); };
    v.otra = [otraPagina = d.otraPagina] {
        otraPagina();
        asentar();
    };
    // Showing the bare list brings no rows, so its first page is added here, whereas the real page
    // loads its own once shown.
    v.primera = [w = v.w.get(), otra = v.otra] {
        w->show();
        otra();
        w->repaint();
    };
    return v;
}

} // namespace

int main(int argc, char **argv) {
    svc::memoria::guardarLosBloquesGrandes();
    // QApplication reads this variable when constructed, so it must be set before. A value given
    // by the caller is kept, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
    plataforma::seguirAlEscritorio();
    instalarAspecto(app);
    const NormasEnMemoria api(normasDeMuestra(kFilas));
    QStringList comoTexto;
    for (const NormativaFila &f : normasDeMuestra(kFilas))
        comoTexto.append(f.nombre + u" · "_s + f.tipo.value_or(QString()));

    // Both windows are filled to 300 rows before the scrolling is timed, so loading stays out of
    // that figure.
    Ventana desnudaV = desnuda(comoTexto);
    desnudaV.primera();
    desnudaV.hasta(kFilas);
    asentar();
    Ventana paginaV = pagina(api);
    paginaV.primera();
    paginaV.hasta(kFilas);
    asentar();

    // The two lists may differ in height and so in number of steps. Dividing each whole pass by
    // its own count compares the cost of one step.
    int pasosDesnuda = 1, pasosPagina = 1;
    const bench::Par todo = bench::mejoresEnTurnos(
        3, [&] { pasosDesnuda = desnudaV.desplazar(kPaso); },
        [&] { pasosPagina = paginaV.desplazar(kPaso); });
    bench::informar("lista de normas, 300 filas: paso de desplazamiento / QListView",
                    todo.medido / pasosPagina, todo.piso / pasosDesnuda, kMeta);

    // The window is built in the argument and dies with the parameter, so each round starts from
    // nothing and pays for construction and teardown on both sides.
    const auto hastaMedidas = [](Ventana v) {
        v.primera();
        v.hasta(kMedidas);
    };
    const bench::Par mostrar = bench::mejoresEnTurnos(
        3, [&] { hastaMedidas(desnuda(comoTexto)); }, [&] { hastaMedidas(pagina(api)); });
    bench::informar("lista de normas, 120 filas de 30 en 30: mostrar / QListView", mostrar.medido,
                    mostrar.piso, kMeta);

    // One more page once many rows stand: only the new rows go in.
    const auto otraCon = [](Ventana v, int puestas) {
        v.primera();
        v.hasta(puestas);
        // The clock starts once the earlier rows stand, and is read before v is destroyed, so only
        // the added page, its settling and its painting count.
        QElapsedTimer t;
        t.start();
        v.otra();
        v.w->repaint();
        return t.nsecsElapsed();
    };
    // Filling stops one page short, at 90 and 270 rows, so that the timed page brings the list to
    // 120 and 300. The longer case runs once, the shorter keeps the best of three.
    for (const auto &[puestas, veces] : {std::pair{kMedidas - kPagina, 3}, std::pair{kFilas - kPagina, 1}}) {
        qint64 desnudaT = std::numeric_limits<qint64>::max();
        qint64 paginaT = std::numeric_limits<qint64>::max();
        for (int i = 0; i < veces; ++i) {
            desnudaT = std::min(desnudaT, otraCon(desnuda(comoTexto), puestas));
            paginaT = std::min(paginaT, otraCon(pagina(api), puestas));
        }
        const QByteArray nombre =
            u"lista de normas, %1 filas puestas: una página más / QListView"_s.arg(puestas).toUtf8();
        bench::informar(nombre.constData(), paginaT, desnudaT, kMeta);
    }
    return bench::resultado();
}
