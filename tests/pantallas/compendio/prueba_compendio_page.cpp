// What the case-law search page shows for the states of its list, against the local fake.
#include "entorno.h"

#include "compendio.h"
#include "piezas/busqueda.h"
#include "piezas/fila_de_causa.h"
#include "piezas/fila_de_filtros.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/pulsable.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"
#include "utilities/request_timeout.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using prueba::Falla;

namespace {

// The search of a service that lists in its subject facet only the subjects of the cases found, as
// a deployed one does: after a search with no results, or among the favourites of other subjects,
// the subject in force is missing from it.
class CompendioQueSoloCuentaLoHallado : public compendio::Compendio {
public:
    QCoro::Task<svc::ResponseModel<compendio::CausasResultado>>
    causas(qint64 desde, compendio::FiltrosPuestos filtros, QString texto, qint64 tope, QString orden,
           std::optional<QStringList> soloEstas) const override {
        auto r = co_await compendio::Compendio::causas(desde, std::move(filtros), std::move(texto), tope,
                                                       std::move(orden), std::move(soloEstas));
        if (r.data)
            r.data->facetas.materia.removeIf([](const compendio::Faceta &f) { return f.cuantas == 0; });
        co_return r;
    }
};

} // namespace

class PruebaCompendioPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sinResultadosCitaLoPedido();
    void ningunaFavorita();
    void despuesDeUnFalloNoHayMas();
    void favoritaDeOtraPaginaAlVolver();
    void losPuestosConservanSuNombre_data();
    void losPuestosConservanSuNombre();

private:
    CompendioPage *abrir(const QString &usuario = u"ana.torres@torresasociados.ec"_s) {
        return abrirCon(_compendio, usuario);
    }
    CompendioPage *abrirCon(const compendio::Compendio &cliente,
                            const QString &usuario = u"ana.torres@torresasociados.ec"_s) {
        _e->iniciarSesion(usuario);
        _p = std::make_unique<CompendioPage>(cliente, _jurimetria);
        _p->resize(1280, 832);
        _p->show();
        esperar();
        return _p.get();
    }
    void esperar() {
        QVERIFY(QTest::qWaitFor(
            [this] {
                return !_p->controlador()->ocupada() && svc::RequestTimeout::temporizadoresVivos() == 0;
            },
            10000));
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<CompendioPage> _p;
    const compendio::Compendio _compendio;
    const CompendioQueSoloCuentaLoHallado _queSoloCuentaLoHallado;
    const jurimetria::Jurimetria _jurimetria;
};

void PruebaCompendioPage::init() {
    paraPruebas::reiniciarMateria();
    paraPruebas::olvidarEtiquetasVistas();
    _e = std::make_unique<pruebas::Entorno>();
}

void PruebaCompendioPage::cleanup() {
    _p.reset();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
    paraPruebas::reiniciarMateria();
}

void PruebaCompendioPage::sinResultadosCitaLoPedido() {
    auto *p = abrir();
    QVERIFY(p->sinResultados().isEmpty());
    QVERIFY(p->lista()->isVisible());
    p->caja()->controlador()->setText(u"caducidad"_s);
    p->caja()->boton()->pulsar();
    esperar();
    p->controlador()->cambiarFiltros(p->controlador()->filtros().con({.anio = u"2016"_s}));
    esperar();
    // A later search that fails leaves the text in force as it was.
    _e->servicio().fallar(u"/api/compendio/causas"_s, {Falla::error500});
    p->caja()->controlador()->setText(u"otra cosa"_s);
    p->caja()->boton()->pulsar();
    esperar();
    _e->servicio().sinFallas();
    p->controlador()->cambiarFiltros(p->controlador()->filtros().con({.ponente = u"p-0000"_s}));
    esperar();
    QCOMPARE(p->sinResultados(),
             (QStringList{u"Ninguna causa casa con lo que se pidió."_s,
                          u"Se buscó «caducidad» · Contencioso administrativo · 2016 · p-0000"_s,
                          u"Quite un filtro, o busque con otras palabras."_s}));
    QVERIFY(!p->botonMas()->isVisible());
}

void PruebaCompendioPage::ningunaFavorita() {
    // Luis has no favourite: the chip leaves the header and one sentence, and asks with an empty list.
    auto *p = abrir(u"luis.mera@meraycia.ec"_s);
    p->chipFavoritos()->pulsar();
    esperar();
    QVERIFY(p->controlador()->sinNingunaFavorita());
    QVERIFY(!p->lista()->isVisible());
    QVERIFY(p->sinResultados().isEmpty());
    QVERIFY(p->chipOrden()->isVisible());
    QVERIFY(_e->servicio().registroDe(u"/api/compendio/causas"_s).last().cuerpo.contains(R"("Causas":[])"));
}

void PruebaCompendioPage::despuesDeUnFalloNoHayMas() {
    auto *p = abrir();
    QVERIFY(p->botonMas()->isVisible());
    const int filas = p->lista()->model()->rowCount();
    QCOMPARE(filas, 30);
    _e->servicio().fallar(u"/api/compendio/causas"_s, {Falla::error500});
    p->controlador()->cambiarOrden(u"antigua"_s);
    esperar();
    QCOMPARE(p->error(), u"No se pudo consultar el compendio."_s);
    QCOMPARE(p->lista()->model()->rowCount(), filas);
    QVERIFY(!p->botonMas()->isVisible());
}

// A case starred on a page opened over the list (its ruling card) shows starred when the list is
// back, so that its star takes the favourite away rather than sending the same toggle again.
void PruebaCompendioPage::favoritaDeOtraPaginaAlVolver() {
    _e->iniciarSesion();
    // The stack owns the page.
    auto *p = new CompendioPage(_compendio, _jurimetria);
    tavia::Navegador pila(p);
    pila.resize(1280, 832);
    pila.show();
    const auto &c = *p->controlador();
    QTRY_VERIFY(!c.ocupada() && c.lista().resultado);
    QTRY_VERIFY(c.favoritas());
    QString id;
    for (const auto &f : c.lista().resultado->filas)
        if (c.esFavorita(f.causa) == std::optional(false)) {
            id = f.causa;
            break;
        }
    QVERIFY(!id.isEmpty());

    (void)pila.abrir(new QWidget, u"Compendio"_s);
    QVERIFY(!p->isVisible());
    QCOMPARE(pruebas::esperar(_compendio.alternarFavorito(id)), std::optional(true));
    pila.cerrar();
    QTRY_COMPARE(c.esFavorita(id), std::optional(true));

    p->controlador()->alternarFavorita(id);
    QTRY_COMPARE(c.esFavorita(id), std::optional(false));
    QVERIFY(!pruebas::esperar(_compendio.favoritos())->contains(id));
}

void PruebaCompendioPage::losPuestosConservanSuNombre_data() {
    QTest::addColumn<QString>("camino");
    QTest::addColumn<QString>("materia");
    QTest::addColumn<QStringList>("puestos");
    QTest::addColumn<QString>("seBusco");
    QTest::newRow("búsqueda sin resultados")
        << u"sinResultados"_s << u"36"_s
        << QStringList{u"Materia: Laboral"_s, u"Tribunal: UJ Trabajo Guayaquil"_s}
        << u"Se buscó «238/2009» · Laboral · UJ Trabajo Guayaquil"_s;
    QTest::newRow("limpiar") << u"limpiar"_s << u"36"_s << QStringList{u"Materia: Laboral"_s}
                             << u"Se buscó «238/2009» · Laboral"_s;
    // Ana's favourites are labour and civil cases: none of them is the Court's.
    QTest::newRow("favoritos") << u"favoritos"_s << u"100"_s
                               << QStringList{u"Materia: Corte Constitucional"_s}
                               << u"Se buscó sólo favoritas · Corte Constitucional"_s;
}

// A subject (and a court) chosen from an earlier answer keeps its name in the filter row and in the
// no-results line when the answer now shown no longer lists it among its facets.
void PruebaCompendioPage::losPuestosConservanSuNombre() {
    QFETCH(QString, camino);
    QFETCH(QString, materia);
    QFETCH(QStringList, puestos);
    QFETCH(QString, seBusco);
    auto *p = abrirCon(_queSoloCuentaLoHallado);
    auto *c = p->controlador();
    c->cambiarFiltros(c->filtros().enOtraMateria(materia));
    esperar();
    if (camino == u"favoritos") {
        QTRY_VERIFY(c->favoritas());
        p->chipFavoritos()->pulsar();
        esperar();
    } else {
        c->cambiarFiltros(c->filtros().con({.judicatura = u"09332"_s}));
        esperar();
        p->caja()->controlador()->setText(u"238/2009"_s);
        p->caja()->boton()->pulsar();
        esperar();
    }
    FilaDeFiltros *fila = p->filaDeFiltros();
    if (camino == u"limpiar") {
        const auto &chips = fila->chips();
        const auto limpiar = std::find_if(chips.cbegin(), chips.cend(), [](const ChipDeFiltro &chip) {
            return chip.clase == ChipDeFiltro::Clase::limpiar;
        });
        QVERIFY(limpiar != chips.cend());
        fila->pulsar(int(limpiar - chips.cbegin()));
        esperar();
    }
    // The answer shown has no case, and its facets do not name the subject in force.
    QVERIFY(c->lista().resultado);
    QVERIFY(c->lista().resultado->filas.isEmpty());
    const auto &deLaRespuesta = c->lista().resultado->facetas.materia;
    QVERIFY(std::none_of(deLaRespuesta.cbegin(), deLaRespuesta.cend(),
                         [&materia](const compendio::Faceta &f) { return f.valor == materia; }));

    QStringList vistos;
    for (const ChipDeFiltro &chip : fila->chips())
        if (chip.clase == ChipDeFiltro::Clase::puesto)
            vistos.append(chip.texto);
    QCOMPARE(vistos, puestos);
    QCOMPARE(p->sinResultados().value(1), seBusco);
}

QTEST_MAIN(PruebaCompendioPage)
#include "prueba_compendio_page.moc"
