// The case-law search screen's state against the local fake, with no window.
#include "entorno.h"

#include "common/para_pruebas.h"
#include "consulta_del_compendio.h"
#include "controlador_del_compendio.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"
#include "utilities/request_timeout.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::compendio;
using prueba::Falla;

namespace {

const QString kCausas = u"/api/compendio/causas"_s;

svc::ResponseModel<CausasResultado> pagina(int filas, std::optional<qint64> siguiente) {
    svc::ResponseModel<CausasResultado> r;
    CausasResultado c;
    for (int i = 0; i < filas; ++i)
        c.filas.append(CausaFila{.causa = QString::number(i)});
    c.total = filas;
    c.siguiente = siguiente;
    r.data = c;
    return r;
}

svc::ResponseModel<CausasResultado> rechazo(const QString &texto) {
    svc::ResponseModel<CausasResultado> r;
    if (!texto.isEmpty())
        r.messages.append(svc::Message{.text = texto, .type = svc::MessageType::error});
    return r;
}

boost::json::object cuerpo(const prueba::PeticionRegistrada &p) {
    return boost::json::parse(p.cuerpo.toStdString()).as_object();
}

} // namespace

class PruebaControlador : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cicloDeConsulta_data();
    void cicloDeConsulta();
    void primerasPaginas_data();
    void primerasPaginas();
    void paginasYFallos();
    void laMateriaSeEligeUnaVez();
    void otraMateriaDesdeFuera();
    void estrellaEnVuelo();

private:
    // Waits until the controller is idle and no request is left in flight.
    static void esperarQuieto(const ControladorDelCompendio &c) {
        QVERIFY(QTest::qWaitFor(
            [&c] { return !c.ocupada() && svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000));
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<ControladorDelCompendio> _c;
    const Compendio _compendio;
    const tavia::jurimetria::Jurimetria _jurimetria;
};

void PruebaControlador::init() {
    tavia::paraPruebas::reiniciarMateria();
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

void PruebaControlador::cleanup() {
    _c.reset();
    // Coroutine frames left waiting on a request would be reported as leaks.
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
    tavia::paraPruebas::reiniciarMateria();
}

void PruebaControlador::cicloDeConsulta_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("primera pagina") << u"primera"_s;
    QTest::newRow("pagina siguiente") << u"siguiente"_s;
    QTest::newRow("primera rechazada") << u"primeraRechazada"_s;
    QTest::newRow("siguiente rechazada") << u"siguienteRechazada"_s;
    QTest::newRow("cambio que falla") << u"cambioQueFalla"_s;
    QTest::newRow("fallo de la misma consulta") << u"falloMismaConsulta"_s;
}

// The pure steps of the query cycle: what each outcome leaves on screen.
void PruebaControlador::cicloDeConsulta() {
    QFETCH(QString, caso);
    const Consulta laboral{.texto = u"despido"_s, .filtros = {.materia = u"36"_s}};
    Consulta de2020 = laboral;
    de2020.filtros.anio = u"2020"_s;
    EstadoDeLaLista e = conRespuesta({}, 0, laboral, pagina(30, 30));
    QCOMPARE(e.textoFirme, u"despido"_s);
    QVERIFY(puedeCargarMas(e, laboral));

    if (caso == u"primera") {
        QCOMPARE(e.resultado->filas.size(), 30);
        QVERIFY(!puedeCargarMas(e, de2020));
    } else if (caso == u"siguiente") {
        e = conRespuesta(e, 30, laboral, pagina(12, std::nullopt));
        QCOMPARE(e.resultado->filas.size(), 42);
        QVERIFY(!puedeCargarMas(e, laboral)); // the last page
    } else if (caso == u"primeraRechazada") {
        e = conRespuesta(e, 0, de2020, rechazo(u"Consulta demasiado amplia."_s));
        QVERIFY(!e.resultado);
        QCOMPARE(e.error, std::optional(u"Consulta demasiado amplia."_s));
        QCOMPARE(e.textoFirme, u"despido"_s);
    } else if (caso == u"siguienteRechazada") {
        e = conRespuesta(e, 30, laboral, rechazo(QString()));
        QCOMPARE(e.resultado->filas.size(), 30);
        QCOMPARE(e.error, std::optional(kNoSePudoConsultar));
        QVERIFY(puedeCargarMas(e, laboral)); // so that it can be retried
    } else if (caso == u"cambioQueFalla") {
        // The year was set and the call failed: the rows of the old query stay, with no way to
        // append a page of the new one to them.
        e = conFallo(e);
        QCOMPARE(e.resultado->filas.size(), 30);
        QCOMPARE(e.error, std::optional(kNoSePudoConsultar));
        QVERIFY(!puedeCargarMas(e, de2020));
        e = conRespuesta(e, 0, de2020, pagina(30, 30));
        QVERIFY(puedeCargarMas(e, de2020));
    } else if (caso == u"falloMismaConsulta") {
        e = conFallo(e);
        QVERIFY(puedeCargarMas(e, laboral));
    }
}

void PruebaControlador::primerasPaginas_data() {
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QByteArray>("clave");
    QTest::addColumn<QByteArray>("esperado");
    QTest::newRow("texto") << u"buscar"_s << QByteArray("Texto") << QByteArray(R"("despido")");
    QTest::newRow("orden") << u"orden"_s << QByteArray("Orden") << QByteArray(R"("antigua")");
    QTest::newRow("solo favoritas") << u"favoritas"_s << QByteArray("Causas")
                                    << QByteArray(R"(["09332201900123","17230201901234"])");
    QTest::newRow("limpiar") << u"limpiar"_s << QByteArray("Anio") << QByteArray("null");
}

void PruebaControlador::primerasPaginas() {
    QFETCH(QString, accion);
    QFETCH(QByteArray, clave);
    QFETCH(QByteArray, esperado);
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDelCompendio>(_compendio, _jurimetria);
    _c->arrancar();
    esperarQuieto(*_c);
    QVERIFY(_c->favoritas());
    _c->cambiarFiltros(_c->filtros().con({.anio = u"2021"_s}));
    esperarQuieto(*_c);
    _e->servicio().limpiarRegistro();

    if (accion == u"buscar")
        _c->buscar(u"  despido "_s);
    else if (accion == u"orden")
        _c->cambiarOrden(u"antigua"_s);
    else if (accion == u"favoritas")
        _c->alternarSoloFavoritas();
    else
        _c->limpiar();
    esperarQuieto(*_c);

    const auto reg = _e->servicio().registroDe(kCausas);
    QCOMPARE(reg.size(), 1);
    const auto b = cuerpo(reg[0]);
    QCOMPARE(QByteArray::fromStdString(boost::json::serialize(b.at(clave.constData()))), esperado);
    QCOMPARE(b.at("Desde").as_int64(), 0);
    QCOMPARE(b.at("Materia").as_array().front().as_string(), "36");
    QVERIFY(_c->lista().resultado);
    for (const auto &f : _c->lista().resultado->filas)
        QCOMPARE(f.idMateria, std::optional(u"36"_s));
    if (accion == u"buscar") {
        QCOMPARE(_c->lista().textoFirme, u"despido"_s);
        // The committed text goes on with the next change.
        _c->cambiarOrden(u"reciente"_s);
        esperarQuieto(*_c);
        QCOMPARE(cuerpo(_e->servicio().registroDe(kCausas).last()).at("Texto").as_string(), "despido");
    }
}

void PruebaControlador::paginasYFallos() {
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDelCompendio>(_compendio, _jurimetria);
    QSignalSpy agregadas(_c.get(), &ControladorDelCompendio::filasAgregadas);
    QSignalSpy nuevas(_c.get(), &ControladorDelCompendio::filasNuevas);
    _c->arrancar();
    esperarQuieto(*_c);
    QCOMPARE(_c->lista().resultado->filas.size(), 30);
    // Labour passes the service's ceiling: the count says "más de".
    QVERIFY(cuantasCausas(*_c->lista().resultado).startsWith(u"más de "_s));
    QVERIFY(_c->hayMas());

    // The next page appends its rows and nothing else.
    _c->cargarMas();
    esperarQuieto(*_c);
    QCOMPARE(_c->lista().resultado->filas.size(), 60);
    QCOMPARE(agregadas.size(), 1);
    QCOMPARE(agregadas[0][0].toInt(), 30);
    QCOMPARE(agregadas[0][1].toInt(), 30);
    QCOMPARE(nuevas.size(), 1);
    QCOMPARE(cuerpo(_e->servicio().registroDe(kCausas).last()).at("Desde").as_int64(), 30);

    // A change of filters whose call fails keeps the rows and hides the next page.
    _e->servicio().fallar(kCausas, {Falla::error500});
    _c->cambiarFiltros(_c->filtros().con({.anio = u"2019"_s}));
    esperarQuieto(*_c);
    QCOMPARE(_c->lista().error, std::optional(kNoSePudoConsultar));
    QCOMPARE(_c->lista().resultado->filas.size(), 60);
    QVERIFY(!_c->hayMas());
    _e->servicio().sinFallas();
    const auto antes = _e->servicio().registroDe(kCausas).size();
    _c->cargarMas();
    QCOMPARE(_e->servicio().registroDe(kCausas).size(), antes);

    // A page of the query on screen brings it back.
    _c->reintentar();
    esperarQuieto(*_c);
    QVERIFY(!_c->lista().error);
    QVERIFY(_c->hayMas());
    for (const auto &f : _c->lista().resultado->filas)
        QVERIFY(f.fechaUltima && f.fechaUltima->date().year() == 2019);

    // A refused first page empties the list under the service's words.
    _e->servicio().fallar(kCausas, {Falla::sobreConErrores});
    _c->cambiarOrden(u"antigua"_s);
    esperarQuieto(*_c);
    QVERIFY(!_c->lista().resultado);
    QCOMPARE(_c->lista().error, std::optional(u"No pudimos atender la solicitud."_s));
    QVERIFY(!_c->hayMas());
}

void PruebaControlador::laMateriaSeEligeUnaVez() {
    // Nothing cached: the first request waits for the stored subject (Ana's is "38").
    _c = std::make_unique<ControladorDelCompendio>(_compendio, _jurimetria);
    _c->arrancar();
    QVERIFY(_c->ocupada());
    esperarQuieto(*_c);
    QCOMPARE(_c->filtros().materia, u"38"_s);
    auto reg = _e->servicio().registroDe(kCausas);
    QCOMPARE(reg.size(), 1);
    QCOMPARE(reg[0].cuerpo.contains(R"("Materia":["38"])"), true);
    QVERIFY(
        QTest::qWaitFor([this] { return _c->observatorio().has_value() && !_c->categorias().isEmpty(); }));
    _e->servicio().limpiarRegistro();

    QSignalSpy elegida(&tavia::materiaElegida(), &tavia::MateriaElegida::cambio);
    _c->cambiarFiltros(_c->filtros().con({.anio = u"2020"_s, .materia = u"37"_s}));
    esperarQuieto(*_c);
    QVERIFY(QTest::qWaitFor([this] { return _c->observatorio() && _c->observatorio()->materia == u"37"; }));
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; });
    QCOMPARE(elegida.size(), 1);
    QCOMPARE(tavia::materiaEnMemoria(), std::optional(u"37"_s));
    QCOMPARE(_e->servicio().registroDe(kCausas).size(), 1);
    QCOMPARE(_e->servicio().registroDe(u"/api/compendio/categorias"_s).size(), 1);
    QCOMPARE(_e->servicio().registroDe(u"/api/jurimetria/observatorio"_s).size(), 1);
    QCOMPARE(_e->servicio().registroDe(u"/api/compendio/preferencias"_s).size(), 1);
    QCOMPARE(_c->filtros().anio, u"2020"_s);
    for (const auto &c : _c->categorias())
        QVERIFY(!c.valor.isEmpty());
}

void PruebaControlador::otraMateriaDesdeFuera() {
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDelCompendio>(_compendio, _jurimetria);
    _c->arrancar();
    esperarQuieto(*_c);
    _c->cambiarFiltros(_c->filtros().con({.anio = u"2020"_s, .etapa = u"casación"_s}));
    esperarQuieto(*_c);
    _e->servicio().limpiarRegistro();

    // The same subject again does nothing; another one keeps only the year.
    tavia::materiaElegida().poner(u"36"_s);
    tavia::elegirMateria(u"38"_s);
    esperarQuieto(*_c);
    QCOMPARE(_c->filtros(), (FiltrosPuestos{.anio = u"2020"_s, .materia = u"38"_s}));
    QCOMPARE(_e->servicio().registroDe(kCausas).size(), 1);
}

void PruebaControlador::estrellaEnVuelo() {
    tavia::elegirMateria(u"36"_s);
    _c = std::make_unique<ControladorDelCompendio>(_compendio, _jurimetria);
    _c->arrancar();
    esperarQuieto(*_c);
    QVERIFY(QTest::qWaitFor([this] { return _c->favoritas().has_value(); }));
    const QString id = u"09209202100055"_s;
    QCOMPARE(_c->esFavorita(id), std::optional(false));

    _e->servicio().fallar(u"/api/compendio/favorito"_s, {Falla::retraso, 300});
    QSignalSpy cambio(_c.get(), &ControladorDelCompendio::favoritaCambio);
    _c->alternarFavorita(id);
    QVERIFY(_c->alternandose(id));
    _c->alternarFavorita(id);                  // ignored: the first toggle has not been answered
    _c->alternarFavorita(u"09332201900123"_s); // another case is not held back
    QVERIFY(QTest::qWaitFor([this] { return svc::RequestTimeout::temporizadoresVivos() == 0; }));
    QCOMPARE(_e->servicio().registroDe(u"/api/compendio/favorito"_s).size(), 2);
    QCOMPARE(_c->esFavorita(id), std::optional(true));
    QCOMPARE(_c->esFavorita(u"09332201900123"_s), std::optional(false));
    QVERIFY(!_c->alternandose(id));
    QCOMPARE(cambio.size(), 2);

    // With only the favourites shown, un-starring reloads the first page without the case.
    _e->servicio().sinFallas();
    _c->alternarSoloFavoritas();
    esperarQuieto(*_c);
    QCOMPARE(_c->lista().resultado->filas.size(), 2);
    _c->alternarFavorita(id);
    QVERIFY(QTest::qWaitFor([this, &id] { return _c->esFavorita(id) == std::optional(false); }));
    esperarQuieto(*_c);
    QCOMPARE(_c->lista().resultado->filas.size(), 1);
}

QTEST_MAIN(PruebaControlador)
#include "prueba_controlador.moc"
