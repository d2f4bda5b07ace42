// The radar board's state against the local fake, with no window.
#include "entorno.h"

#include "controlador_del_tablero.h"
#include "proxy/radar.h"
#include "radar_muestras.h"
#include "utilities/request_timeout.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavia::radar;
using prueba::Falla;

namespace {

const QString kTablero = u"/api/radar/tablero"_s;
const QString kSeguir = u"/api/radar/seguir"_s;
const QString kMovida = u"09332202500145"_s;  // moved today, unseen
const QString kCallada = u"17731202400452"_s; // silenced, quiet for months

const RadarCausa *causa(const ControladorDelTablero &c, const QString &id) {
    if (!c.tablero())
        return nullptr;
    for (const auto &x : c.tablero()->causas)
        if (x.idJuicio == id)
            return &x;
    return nullptr;
}

boost::json::object cuerpo(const prueba::PeticionRegistrada &p) {
    return boost::json::parse(p.cuerpo.toStdString()).as_object();
}

} // namespace

class PruebaTablero : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lecturaYGrupos();
    void elTableroDeUnDespacho();
    void seguir_data();
    void seguir();
    void esperaDeLaPrimeraCarga();
    void esperaQueLlegaAlTope();
    void silencioYDejar();
    void unaLecturaViejaNoVuelveAtras();
    void losAvisosSeLeenDeNuevo();

private:
    void esperarQuieto() {
        QVERIFY(QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000));
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<ControladorDelTablero> _c;
    const Radar _radar;
};

void PruebaTablero::init() {
    ControladorDelTablero::fijarEsperas(50ms, 3000ms);
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
    _c = std::make_unique<ControladorDelTablero>(_radar);
}

void PruebaTablero::cleanup() {
    _c.reset();
    // Coroutine frames left waiting on a request would be reported as leaks.
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
    ControladorDelTablero::fijarEsperas(0ms, 0ms);
}

// The first read fills the board and reports the unseen movements; the groups take their cases
// by their own rules, in the service's order.
void PruebaTablero::lecturaYGrupos() {
    QList<bool> dicho;
    _c->alCambiarSinRevisar = [&dicho](bool hay) { dicho.append(hay); };
    QVERIFY(_c->cargando());
    const auto leido = pruebas::esperar(_c->consultar());
    QVERIFY(leido);
    QVERIFY(!_c->cargando());
    QCOMPARE(dicho, QList<bool>{true});
    QCOMPARE(_c->causasDelFiltro().size(), 6);

    const auto ids = [this] {
        QStringList r;
        for (const auto &c : _c->causasDelFiltro())
            r.append(c.idJuicio);
        return r;
    };
    _c->elegir(Filtro::movieron);
    QCOMPARE(ids(), (QStringList{kMovida, u"17510202200871"_s}));
    _c->elegir(Filtro::nuevas);
    QCOMPARE(ids(), QStringList{u"13284202500077"_s});
    _c->elegir(Filtro::quietas);
    QCOMPARE(ids(), (QStringList{u"01371202101234"_s, kCallada}));

    // A failed read keeps the board and says so.
    _e->servicio().fallar(kTablero, Falla{Falla::error500});
    QVERIFY(!pruebas::esperar(_c->consultar()));
    QVERIFY(_c->tablero());
    QCOMPARE(_c->error(), std::optional(u"No se pudo consultar el radar en este momento."_s));
    QCOMPARE(dicho.size(), 1);
}

// The fake's board of 200 followed cases: every group has cases and agrees with the figures, the
// silenced cases are the alert settings' list, a loading case loads after a few reads, a case opens
// on a file whose newest movement is the board's, and the day's e-mail tells the cases moved today.
void PruebaTablero::elTableroDeUnDespacho() {
    prueba::llenarElRadar(_e->servicio(), 200);
    const auto leido = pruebas::esperar(_c->consultar());
    QVERIFY(leido);
    QCOMPARE(leido->causas.size(), 200);
    QCOMPARE(leido->enSeguimiento, 200);
    const QDate hoy = QDate::currentDate();
    QStringList cargando, silenciadas, movidas;
    int sinRevisar = 0;
    for (const auto &c : leido->causas) {
        if (!c.ultima)
            cargando.append(c.idJuicio);
        if (c.silenciadaDesde)
            silenciadas.append(c.idJuicio);
        if (esDelGrupo(c, Filtro::movieron, hoy) && !c.silenciadaDesde)
            movidas.append(c.idJuicio);
        sinRevisar += c.sinRevisar;
    }
    QVERIFY(sinRevisar > 1);
    QVERIFY(silenciadas.size() > 1);
    for (const Filtro f : {Filtro::movieron, Filtro::nuevas, Filtro::quietas}) {
        _c->elegir(f);
        QVERIFY2(!_c->causasDelFiltro().isEmpty(), qPrintable(etiquetaDe(f)));
    }
    _c->elegir(Filtro::movieron);
    QCOMPARE(_c->causasDelFiltro().size(), leido->seMovieron);
    _c->elegir(Filtro::quietas);
    QCOMPARE(_c->causasDelFiltro().size(), leido->quietas);

    const auto avisos = pruebas::esperar(_radar.avisos());
    QVERIFY(avisos.data);
    QStringList enAvisos;
    for (const auto &x : avisos.data->silenciadas)
        enAvisos.append(x.idJuicio);
    QCOMPARE(enAvisos, silenciadas);

    const auto correo = pruebas::esperar(_radar.asiLlega());
    QVERIFY(correo.data);
    QStringList enElCorreo;
    for (const auto &x : correo.data->causas)
        enElCorreo.append(x.idJuicio);
    QCOMPARE(enElCorreo, movidas);
    QVERIFY(correo.data->novedadesEs->contains(u"de sus 200 causas"_s));

    const RadarCausa &generada = leido->causas.last();
    QVERIFY(generada.ultima);
    const auto ficha = pruebas::esperar(_radar.causa(generada.idJuicio));
    QVERIFY(ficha.data);
    QVERIFY(ficha.data->movimientos.size() > 1);
    QCOMPARE(ficha.data->movimientosPorFecha().first(), *generada.ultima);
    QCOMPARE(ficha.data->recorrido.size(), 1);

    // Loading cases load within a bounded number of reads, the newest last.
    QVERIFY(cargando.size() > 1);
    _c->elegir(Filtro::nuevas);
    for (int i = 0; i < 20 && !_c->causasDelFiltro().isEmpty(); ++i)
        QVERIFY(pruebas::esperar(_c->consultar()));
    QVERIFY(_c->causasDelFiltro().isEmpty());
    QVERIFY(causa(*_c, cargando.last())->ultima);
}

void PruebaTablero::seguir_data() {
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("falla");
    QTest::addColumn<bool>("tomada");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("error");
    QTest::newRow("nueva")
        << u"09332-2025-00999"_s << QString() << true
        << u"Empezamos a seguir la causa 09332202500999; traeremos su expediente en unos minutos."_s
        << QString();
    QTest::newRow("rechazada con datos")
        << u"09332-2031-00999"_s << QString() << false
        << u"El año 2031 del número de juicio todavía no llega; revise el número."_s << QString();
    QTest::newRow("rechazada sin datos") << u"09332-2025-00999"_s << u"sobre-con-error"_s << false
                                         << u"No pudimos atender la solicitud."_s << QString();
    QTest::newRow("falla") << u"09332-2025-00999"_s << u"500"_s << false << QString()
                           << u"No se pudo añadir la causa en este momento."_s;
}

// A follow that the service takes empties the field and awaits the case; one it refuses, with or
// without data, keeps the number pending under the service's words.
void PruebaTablero::seguir() {
    QFETCH(QString, numero);
    QFETCH(QString, falla);
    QFETCH(bool, tomada);
    QFETCH(QString, aviso);
    QFETCH(QString, error);
    pruebas::esperar(_c->consultar());
    if (!falla.isEmpty())
        QVERIFY(!_e->servicio().fallarSegun(kSeguir, falla));
    QSignalSpy seguida(_c.get(), &ControladorDelTablero::seguida);
    _c->proponer(numero);
    QCOMPARE(_c->pendiente(), std::optional(numero));
    pruebas::esperar(_c->seguir(numero));
    QCOMPARE(cuerpo(_e->servicio().registroDe(kSeguir).last()).at("IdJuicio"),
             boost::json::value(numero.toStdString()));
    QVERIFY(!_c->ocupado());
    QCOMPARE(seguida.size(), tomada ? 1 : 0);
    QCOMPARE(_c->pendiente().has_value(), !tomada);
    QCOMPARE(_c->aviso().value_or(QString()), aviso);
    QCOMPARE(_c->error().value_or(QString()), error);
    QCOMPARE(_c->esperado().has_value(), tomada);
    QCOMPARE(causa(*_c, u"09332202500999"_s) != nullptr, tomada);
}

// A new case is looked for every poll until its first load arrives, within the cap.
void PruebaTablero::esperaDeLaPrimeraCarga() {
    pruebas::esperar(_c->consultar());
    pruebas::esperar(_c->seguir(u"09332-2025-00999"_s));
    QCOMPARE(_c->esperado(), std::optional(u"09332202500999"_s));
    QVERIFY(_c->sondeando());
    QVERIFY(_c->conTope());
    QVERIFY(causa(*_c, u"09332202500999"_s)->cargaEs);
    QVERIFY(QTest::qWaitFor([this] { return !_c->esperado(); }, 5000));
    QVERIFY(!_c->sondeando());
    QVERIFY(!_c->conTope());
    const RadarCausa *nueva = causa(*_c, u"09332202500999"_s);
    QVERIFY(nueva && nueva->ultima && !nueva->cargaEs);
    const int lecturas = int(_e->servicio().registroDe(kTablero).size());
    QTest::qWait(200);
    QCOMPARE(_e->servicio().registroDe(kTablero).size(), lecturas); // polling has stopped
    esperarQuieto();
}

// When no read succeeds the wait ends at the cap, silently, and polling stops.
void PruebaTablero::esperaQueLlegaAlTope() {
    ControladorDelTablero::fijarEsperas(50ms, 300ms);
    pruebas::esperar(_c->consultar());
    pruebas::esperar(_c->seguir(u"09332-2025-00999"_s));
    QVERIFY(_c->esperado());
    _e->servicio().fallar(kTablero, Falla{Falla::error500});
    QVERIFY(QTest::qWaitFor([this] { return !_c->esperado(); }, 3000));
    QVERIFY(!_c->sondeando() && !_c->conTope());
    QVERIFY(causa(*_c, u"09332202500999"_s)->cargaEs);

    // A later follow replaces the awaited case and restarts the cap.
    _e->servicio().sinFallas();
    pruebas::esperar(_c->seguir(u"09332-2025-00998"_s));
    QCOMPARE(_c->esperado(), std::optional(u"09332202500998"_s));
    QVERIFY(_c->conTope());
    esperarQuieto();
}

void PruebaTablero::silencioYDejar() {
    pruebas::esperar(_c->consultar());
    const RadarCausa movida = *causa(*_c, kMovida);
    QVERIFY(!movida.silenciadaDesde);

    // Shown at once, confirmed by the re-read.
    auto t = _c->alternarSilencio(movida);
    QVERIFY(causa(*_c, kMovida)->silenciadaDesde);
    pruebas::esperar(std::move(t));
    QVERIFY(causa(*_c, kMovida)->silenciadaDesde);

    // Refused: the re-read puts the service's state back.
    _e->servicio().fallar(u"/api/radar/reactivar"_s, Falla{Falla::sobreConErrores});
    pruebas::esperar(_c->alternarSilencio(*causa(*_c, kMovida)));
    QVERIFY(causa(*_c, kMovida)->silenciadaDesde);
    QCOMPARE(_c->aviso(), std::optional(u"No pudimos atender la solicitud."_s));

    pruebas::esperar(_c->dejar(kMovida));
    QVERIFY(!causa(*_c, kMovida));
    QVERIFY(!_c->ocupado());

    _e->servicio().fallar(u"/api/radar/dejar"_s, Falla{Falla::error500});
    pruebas::esperar(_c->dejar(kCallada));
    QVERIFY(causa(*_c, kCallada));
    QCOMPARE(_c->error(), std::optional(u"No se pudo dejar de seguir la causa en este momento."_s));
}

// A slow read that lands after the read that followed an unfollow does not bring the case back.
void PruebaTablero::unaLecturaViejaNoVuelveAtras() {
    pruebas::esperar(_c->consultar());
    _e->servicio().fallar(kTablero, Falla{Falla::retraso, 600});
    auto lenta = _c->consultar();
    QVERIFY(QTest::qWaitFor([this] { return _e->servicio().registroDe(kTablero).size() == 2; }, 5000));
    _e->servicio().sinFallas();
    pruebas::esperar(_c->dejar(kMovida));
    QVERIFY(!causa(*_c, kMovida));
    const auto vieja = pruebas::esperar(std::move(lenta));
    QVERIFY(vieja); // it did arrive, with the case still followed…
    QVERIFY(std::any_of(vieja->causas.cbegin(), vieja->causas.cend(),
                        [](const RadarCausa &c) { return c.idJuicio == kMovida; }));
    QVERIFY(!causa(*_c, kMovida)); // …and was not shown
}

// Settings saved elsewhere reach the board on the next read of them, so a switch flipped on the
// board sends them with the hour just saved, not its stale copy.
void PruebaTablero::losAvisosSeLeenDeNuevo() {
    pruebas::esperar(_c->leerAvisos());
    QVERIFY(_c->avisos());
    QCOMPARE(_c->avisos()->hora, u"07:30"_s);
    RadarAvisos otros = _c->avisos()->con(
        {.correo = {}, .telefono = {}, .movimientos = false, .resoluciones = {}, .hora = u"06:00"_s});
    QVERIFY(pruebas::esperar(_radar.guardarAvisos(otros)).data);

    pruebas::esperar(_c->leerAvisos());
    pruebas::esperar(_c->cambiarAviso(std::nullopt, true));
    const auto enviado = cuerpo(_e->servicio().registroDe(u"/api/radar/avisos"_s).last());
    QCOMPARE(enviado.at("Hora"), boost::json::value("06:00"));
    QCOMPARE(enviado.at("Movimientos"), boost::json::value(false));
    QCOMPARE(enviado.at("Telefono"), boost::json::value(true));
    QVERIFY(_c->avisos()->telefono);
    QVERIFY(!_c->error());
}

QTEST_MAIN(PruebaTablero)
#include "prueba_tablero.moc"
