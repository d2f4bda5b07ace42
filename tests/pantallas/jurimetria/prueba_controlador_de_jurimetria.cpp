// The statistics page's state against the local fake, with no window.
#include "entorno.h"

#include "controlador_de_jurimetria.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"
#include "utilities/request_timeout.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::jurimetria;
using prueba::Falla;

namespace {

const QString kObservatorio = u"/api/jurimetria/observatorio"_s;

// Reads the body of a recorded request as a JSON object; a body that is not valid JSON throws
// here, before any field is compared.
boost::json::object cuerpo(const prueba::PeticionRegistrada &p) {
    return boost::json::parse(p.cuerpo.toStdString()).as_object();
}

} // namespace

class PruebaControladorDeJurimetria : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void primeraConsulta_data();
    void primeraConsulta();
    void lasCifrasSiguenALosFiltros();
    void materiaDesdeAquiUnaPeticion();
    void materiaDesdeFuera();
    void soloLaUltimaRespuesta();
    void fallos();
    void limpiarYFavoritas();

private:
    // Waits for two things, since either can end first: the controller has its answer, and no
    // request timer is left alive. soloLaUltimaRespuesta shows the gap, with loading over while a
    // slow request is still out. On a timeout QVERIFY records the failure but returns only from
    // this helper, so the calling test goes on to its next line.
    void esperarQuieto() {
        QVERIFY(QTest::qWaitFor(
            [this] { return !_c->cargando() && svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000));
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<ControladorDeJurimetria> _c;
    const Jurimetria _jurimetria;
    const tavia::compendio::Compendio _compendio;
};

// The chosen subject is kept outside the controller, as the tests set it before building one. It
// is reset here and again in cleanup so that one test's choice does not become the next one's
// starting subject.
void PruebaControladorDeJurimetria::init() {
    tavia::paraPruebas::reiniciarMateria();
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

// The order matters: the controller goes first so that it starts nothing new, then the event loop
// runs until the pending requests end, and the fake that answers them goes last.
void PruebaControladorDeJurimetria::cleanup() {
    _c.reset();
    // Coroutine frames left waiting on a request would be reported as leaks.
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
    tavia::paraPruebas::reiniciarMateria();
}

// Three sources for the first subject, in order: the one in memory, the saved preference (38 in
// the fake), and 36 when the preference cannot be read. An empty enMemoria means that nothing is
// put in memory.
void PruebaControladorDeJurimetria::primeraConsulta_data() {
    QTest::addColumn<QString>("enMemoria");
    QTest::addColumn<bool>("fallaLaPreferida");
    QTest::addColumn<QString>("materia");
    QTest::newRow("en memoria") << u"37"_s << false << u"37"_s;
    QTest::newRow("la guardada") << QString() << false << u"38"_s;
    QTest::newRow("la guardada falla") << QString() << true << u"36"_s;
}

void PruebaControladorDeJurimetria::primeraConsulta() {
    QFETCH(QString, enMemoria);
    QFETCH(bool, fallaLaPreferida);
    QFETCH(QString, materia);
    if (!enMemoria.isEmpty())
        tavia::elegirMateria(enMemoria);
    if (fallaLaPreferida)
        _e->servicio().fallar(u"/api/compendio/preferencias"_s, {Falla::error500, 0});
    // Drops what init's sign-in recorded, so the counts below belong to the controller alone.
    _e->servicio().limpiarRegistro();
    _c = std::make_unique<ControladorDeJurimetria>(_jurimetria, _compendio);
    _c->arrancar();
    // Checked before the event loop runs again: loading must already show while the subject is
    // still being found out.
    QVERIFY(_c->cargando());
    esperarQuieto();
    const auto reg = _e->servicio().registroDe(kObservatorio);
    // Finding the subject first must not cost a second query: even when the preference fails, one
    // request goes out and it carries the final subject.
    QCOMPARE(reg.size(), 1);
    QCOMPARE(cuerpo(reg[0]).at("Materia").as_array().at(0).as_string(), materia.toStdString());
    QCOMPARE(_c->materiaEnCurso(), materia);
    QVERIFY(_c->resultado() && !_c->error());
    // Facets and categories follow the subject, once.
    QVERIFY(QTest::qWaitFor([this] { return !_c->categorias().isEmpty(); }));
    QCOMPARE(_e->servicio().registroDe(u"/api/compendio/categorias"_s).size(), 1);
    QCOMPARE(_e->servicio().registroDe(u"/api/compendio/causas"_s).size(), 1);
}

void PruebaControladorDeJurimetria::lasCifrasSiguenALosFiltros() {
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDeJurimetria>(_jurimetria, _compendio);
    _c->arrancar();
    esperarQuieto();
    const int todas = _c->resultado()->comparables;
    QVERIFY(todas > 0);
    // Each change is built from the filters in force, with the named fields replaced.
    _c->cambiarFiltros(_c->filtro().puestos.con({.anio = u"2019"_s}));
    esperarQuieto();
    QVERIFY(_c->resultado()->comparables < todas);
    QCOMPARE(_c->resultado()->porAnio.size(), 1);
    QCOMPARE(_c->resultado()->porAnio.first().anio, 2019);
    _c->cambiarFiltros(_c->filtro().puestos.con({.judicatura = u"17371"_s}));
    esperarQuieto();
    QCOMPARE(_c->resultado()->porTribunal.size(), 1);
}

// A change that carries both a year and a subject must end in a single request with both.
void PruebaControladorDeJurimetria::materiaDesdeAquiUnaPeticion() {
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDeJurimetria>(_jurimetria, _compendio);
    _c->arrancar();
    esperarQuieto();
    // Puts another year in force first, so that the 2020 found below can come only from the
    // combined change.
    _c->cambiarFiltros(_c->filtro().puestos.con({.anio = u"2021"_s}));
    esperarQuieto();
    _e->servicio().limpiarRegistro();

    // Created after the first choice of subject, so it counts only the change made through the
    // filters.
    QSignalSpy elegida(&tavia::materiaElegida(), &tavia::MateriaElegida::cambio);
    _c->cambiarFiltros(_c->filtro().puestos.con({.anio = u"2020"_s, .materia = u"100"_s}));
    esperarQuieto();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; });
    QCOMPARE(elegida.size(), 1);
    QCOMPARE(tavia::materiaEnMemoria(), std::optional(u"100"_s));
    // One change, one request: the page's own listener finds the subject already in force.
    const auto reg = _e->servicio().registroDe(kObservatorio);
    QCOMPARE(reg.size(), 1);
    QCOMPARE(cuerpo(reg[0]).at("Anio").as_int64(), 2020);
    QCOMPARE(_c->filtro().puestos.anio, u"2020"_s);
    QVERIFY(_c->resultado()->esDeLaCorte());
}

// A subject chosen elsewhere keeps the year and the searched text but drops the stage, and asks
// the view once to go back to the top. The text is stored trimmed.
void PruebaControladorDeJurimetria::materiaDesdeFuera() {
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDeJurimetria>(_jurimetria, _compendio);
    _c->arrancar();
    esperarQuieto();
    _c->cambiarFiltros(_c->filtro().puestos.con({.anio = u"2020"_s, .etapa = u"casación"_s}));
    _c->buscar(u"  despido "_s);
    esperarQuieto();
    _e->servicio().limpiarRegistro();
    QSignalSpy arriba(_c.get(), &ControladorDeJurimetria::alPrincipio);

    // Both calls fall under the same counts: one request and one signal in total show that this
    // one had no effect.
    tavia::materiaElegida().poner(u"36"_s); // the same subject again does nothing
    tavia::elegirMateria(u"38"_s);
    esperarQuieto();
    QCOMPARE(_c->filtro().puestos, (tavia::compendio::FiltrosPuestos{.anio = u"2020"_s, .materia = u"38"_s}));
    QCOMPARE(_c->filtro().texto, u"despido"_s);
    QCOMPARE(_e->servicio().registroDe(kObservatorio).size(), 1);
    QCOMPARE(arriba.size(), 1);
}

void PruebaControladorDeJurimetria::soloLaUltimaRespuesta() {
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDeJurimetria>(_jurimetria, _compendio);
    _c->arrancar();
    esperarQuieto();
    // The delay is in force only for the change to 2019; it is lifted before the one to 2022.
    _e->servicio().fallar(kObservatorio, {Falla::retraso, 300});
    _c->cambiarFiltros(_c->filtro().puestos.con({.anio = u"2019"_s}));
    _e->servicio().sinFallas();
    _c->cambiarFiltros(_c->filtro().puestos.con({.anio = u"2022"_s}));
    // Waits for loading alone and not for the timers, so that the result can be looked at while
    // the slow request may still be out.
    QVERIFY(QTest::qWaitFor([this] { return !_c->cargando(); }));
    QCOMPARE(_c->resultado()->porAnio.first().anio, 2022);
    // The slow answer for 2019 arrives later and changes nothing.
    QVERIFY(QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }));
    QCOMPARE(_c->resultado()->porAnio.first().anio, 2022);
    QVERIFY(!_c->cargando());
}

void PruebaControladorDeJurimetria::fallos() {
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDeJurimetria>(_jurimetria, _compendio);
    _c->arrancar();
    esperarQuieto();
    // This failure follows a good answer, so the empty result shows that the old figures are
    // cleared and not left beside the error.
    _e->servicio().fallar(kObservatorio, {Falla::sobreConErrores, 0});
    _c->consultar();
    esperarQuieto();
    QVERIFY(!_c->resultado());
    QVERIFY(_c->error() && !_c->error()->isEmpty());
    _e->servicio().fallar(kObservatorio, {Falla::error500, 0});
    _c->consultar();
    esperarQuieto();
    // A failed request gives the fixed text, whereas for an answer that carries errors the test
    // asks only for some message.
    QCOMPARE(_c->error(), std::optional(ControladorDeJurimetria::kNoSePudo));
    QVERIFY(!_c->resultado());
}

void PruebaControladorDeJurimetria::limpiarYFavoritas() {
    tavia::elegirMateria(u"37"_s);
    // Set before arrancar, so the favourites never load and favoritas() stays without a value,
    // which is not the same as an empty list.
    _e->servicio().fallar(u"/api/compendio/favoritos"_s, {Falla::error500, 0});
    _c = std::make_unique<ControladorDeJurimetria>(_jurimetria, _compendio);
    _c->arrancar();
    esperarQuieto();
    QVERIFY(!_c->favoritas());
    _c->buscar(u"jubilación"_s);
    _c->alternarFavoritas();
    esperarQuieto();
    QVERIFY(_c->filtro().favoritas);
    // The statistics query sends a flag, while the filter for the cases behind a figure sends the
    // list of cases itself.
    QCOMPARE(cuerpo(_e->servicio().registroDe(kObservatorio).last()).at("Favoritas").as_bool(), true);

    // No favourites loaded: the cases behind a figure are asked with an empty list of cases.
    svc::CuerpoJson extras;
    extras.poner("Anio", 2020);
    const auto f = _c->filtroDeLaCifra(extras).cuerpo.objeto();
    // The empty list has to be present: leaving the key out would lift the restriction to
    // favourites, not match nothing.
    QVERIFY(f.at("Causas").as_array().empty());
    QVERIFY(!f.contains("Favoritas"));
    QCOMPARE(f.at("Anio").as_int64(), 2020);

    // Moves away from the starting subject 37, so that clearing can be seen to keep the subject in
    // force, 38, while the year and the favourites go.
    _c->cambiarFiltros(_c->filtro().puestos.con({.anio = u"2019"_s, .materia = u"38"_s}));
    esperarQuieto();
    _c->limpiar();
    esperarQuieto();
    QCOMPARE(_c->filtro().texto, u"jubilación"_s);
    QVERIFY(!_c->filtro().favoritas);
    QCOMPARE(_c->filtro().puestos, (tavia::compendio::FiltrosPuestos{.materia = u"38"_s}));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here as well.
QTEST_MAIN(PruebaControladorDeJurimetria)
#include "prueba_controlador_de_jurimetria.moc"
