// The preferred subject, the pending radar link and the radar notice counter.
#include "entorno.h"
#include "piezas/para_pruebas.h"

#include "common/para_pruebas.h"
#include "piezas/aviso_del_radar.h"
#include "piezas/enlace_pendiente.h"
#include "runtime/errores.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"
#include "utilities/request_timeout.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using prueba::Falla;

namespace {
// Sets the stored subjects (by logon name) and how late the fake answers them.
void guardadas(pruebas::Entorno &e, const QString &ana, int retrasoMs = 0) {
    auto &estado = e.servicio().estado(u"compendio"_s);
    boost::json::object p;
    p["ana.torres@torresasociados.ec"] = prueba::texto(ana);
    p["luis.mera@meraycia.ec"] = "37";
    estado["Preferencias"] = p;
    estado["RetrasoDePreferenciasMs"] = retrasoMs;
}

qsizetype pedidos(pruebas::Entorno &e, const QByteArray &metodo) {
    qsizetype n = 0;
    for (const auto &r : e.servicio().registroDe(u"/api/compendio/preferencias"_s))
        n += r.metodo == metodo;
    return n;
}
} // namespace

class PruebaMateria : public QObject {
    Q_OBJECT
    QStringList _errores;

private Q_SLOTS:
    void init();
    void cleanup();
    void sinRespuestaATiempo();
    void fallaDelServicio();
    void unPedidoParaDos();
    void laEleccionGana();
    void elegir();
    void olvidarYPedirOtraVez();
    void pedidoDeOtraSesion();
    void enlaces_data();
    void enlaces();
    void enlacePendiente();
    void avisoDelRadar();
};

void PruebaMateria::init() {
    tavia::paraPruebas::reiniciarMateria();
    tavia::paraPruebas::reiniciarEnlacePendiente();
    _errores.clear();
    svc::paraPruebas::capturarErrores([this](const QString &l) { _errores.append(l); });
}

void PruebaMateria::cleanup() {
    tavia::paraPruebas::reiniciarMateria();
    svc::paraPruebas::capturarErrores({});
    svc::paraPruebas::reiniciarErrores();
}

void PruebaMateria::sinRespuestaATiempo() {
    pruebas::Entorno e;
    e.iniciarSesion();
    guardadas(e, u"38"_s, 400);
    tavia::paraPruebas::fijarTopeDeLaMateria(50);
    QCOMPARE(pruebas::esperar(materiaPreferida()), u"36"_s);
    QCOMPARE(_errores.size(), 1);
    QVERIFY(_errores[0].contains(u"TimeoutException"_s));
    QVERIFY(_errores[0].contains(u"3 s"_s)); // the message names the fixed limit
    // The late answer changes nothing, and the default stays for the run without asking again.
    QTRY_COMPARE(e.servicio().registroDe(u"/api/compendio/preferencias"_s).size(), 1);
    QTest::qWait(500);
    QCOMPARE(materiaEnMemoria(), std::optional<QString>(u"36"_s));
    QCOMPARE(pruebas::esperar(materiaPreferida()), u"36"_s);
    QCOMPARE(pedidos(e, "GET"), 1);
}

void PruebaMateria::fallaDelServicio() {
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().fallar(u"/api/compendio/preferencias"_s, {Falla::error500});
    QCOMPARE(pruebas::esperar(materiaPreferida()), u"36"_s);
    QCOMPARE(_errores.size(), 1);
    QVERIFY(_errores[0].contains(u"ApiException"_s));
}

void PruebaMateria::unPedidoParaDos() {
    pruebas::Entorno e;
    e.iniciarSesion();
    guardadas(e, u"38"_s, 100);
    auto a = materiaPreferida();
    auto b = materiaPreferida();
    QVERIFY(!materiaEnMemoria()); // nothing known until the answer
    QCOMPARE(pruebas::esperar(std::move(a)), u"38"_s);
    QCOMPARE(pruebas::esperar(std::move(b)), u"38"_s);
    QCOMPARE(pedidos(e, "GET"), 1);
    QCOMPARE(materiaEnMemoria(), std::optional<QString>(u"38"_s));
}

void PruebaMateria::laEleccionGana() {
    pruebas::Entorno e;
    e.iniciarSesion();
    guardadas(e, u"38"_s, 150);
    auto pedido = materiaPreferida();
    elegirMateria(u"37"_s);
    QCOMPARE(pruebas::esperar(std::move(pedido)), u"37"_s);
    QCOMPARE(materiaEnMemoria(), std::optional<QString>(u"37"_s));
    QCOMPARE(materiaElegida().valor(), std::optional<QString>(u"37"_s));
}

void PruebaMateria::elegir() {
    pruebas::Entorno e;
    e.iniciarSesion();
    QSignalSpy avisos(&materiaElegida(), &MateriaElegida::cambio);
    elegirMateria(QString());
    QCOMPARE(avisos.size(), 0);
    QVERIFY(!materiaEnMemoria());

    elegirMateria(u"37"_s);
    QCOMPARE(avisos.size(), 1); // before elegirMateria returned
    QCOMPARE(materiaElegida().valor(), std::optional<QString>(u"37"_s));
    QTRY_COMPARE(pedidos(e, "POST"), 1);
    QCOMPARE(e.servicio().registroDe(u"/api/compendio/preferencias"_s)[0].cuerpo,
             QByteArray(R"({"Materia":"37"})"));

    elegirMateria(u"37"_s);
    QTest::qWait(50);
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(pedidos(e, "POST"), 1);

    // A choice that the service fails to store stays in effect, and the failure is logged.
    e.servicio().fallar(u"/api/compendio/preferencias"_s, {Falla::colgar});
    svc::paraPruebas::fijarTopeDeLasLlamadas(50);
    elegirMateria(u"38"_s);
    QCOMPARE(materiaEnMemoria(), std::optional<QString>(u"38"_s));
    QTRY_COMPARE(_errores.size(), 1);
    QVERIFY(_errores[0].contains(u"TimeoutException"_s));
    QCOMPARE(pruebas::esperar(materiaPreferida()), u"38"_s);
}

void PruebaMateria::olvidarYPedirOtraVez() {
    pruebas::Entorno e;
    e.iniciarSesion();
    guardadas(e, u"38"_s);
    QCOMPARE(pruebas::esperar(materiaPreferida()), u"38"_s);
    elegirMateria(u"37"_s);
    QTRY_COMPARE(pedidos(e, "POST"), 1);
    QSignalSpy avisos(&materiaElegida(), &MateriaElegida::cambio);
    olvidarMateriaPreferida();
    QCOMPARE(avisos.size(), 1);
    QVERIFY(!materiaElegida().valor());
    QVERIFY(!materiaEnMemoria());
    QCOMPARE(pruebas::esperar(materiaPreferida()), u"37"_s); // stored by the choice above
    QCOMPARE(pedidos(e, "GET"), 2);
}

void PruebaMateria::pedidoDeOtraSesion() {
    pruebas::Entorno e;
    e.iniciarSesion();
    guardadas(e, u"38"_s, 200);
    auto deAna = materiaPreferida();
    // Ana signs out while her subject is still on its way; Luis signs in.
    olvidarMateriaPreferida();
    e.iniciarSesion(u"luis.mera@meraycia.ec"_s);
    QCOMPARE(pruebas::esperar(std::move(deAna)), u"38"_s);
    QVERIFY(!materiaEnMemoria());
    QCOMPARE(pruebas::esperar(materiaPreferida()), u"37"_s);
}

void PruebaMateria::enlaces_data() {
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("esperado"); // "-": none; "tablero"; "avisos"; otherwise the trial number
    QTest::newRow("radar") << u"radar"_s << u"tablero"_s;
    QTest::newRow("con barras") << u"/radar/"_s << u"tablero"_s;
    QTest::newRow("segmentos vacios") << u"radar///"_s << u"tablero"_s;
    QTest::newRow("avisos") << u"radar/avisos"_s << u"avisos"_s;
    QTest::newRow("causa") << u"/radar/causa/09332201900123"_s << u"09332201900123"_s;
    QTest::newRow("causa sin numero") << u"radar/causa"_s << u"tablero"_s;
    QTest::newRow("otros dos") << u"radar/otra/09332201900123"_s << u"tablero"_s;
    QTest::newRow("cuatro") << u"radar/causa/09332201900123/x"_s << u"tablero"_s;
    QTest::newRow("dos que no son avisos") << u"radar/ajustes"_s << u"tablero"_s;
    QTest::newRow("mayuscula") << u"Radar"_s << u"-"_s;
    QTest::newRow("inicio") << u"/inicio"_s << u"-"_s;
    QTest::newRow("vacia") << QString() << u"-"_s;
    QTest::newRow("barra codificada queda en el numero")
        << u"radar/causa/0933%2F2201900123"_s << u"0933/2201900123"_s;
    QTest::newRow("punto punto codificado") << u"radar/causa/%2E%2E"_s << u"tablero"_s;
    QTest::newRow("punto codificado") << u"radar/causa/%2E"_s << u"tablero"_s;
    QTest::newRow("anfitrion") << u"tavia://radar"_s << u"tablero"_s;
    QTest::newRow("anfitrion, avisos") << u"tavia://radar/avisos"_s << u"avisos"_s;
    QTest::newRow("anfitrion, causa") << u"tavia://radar/causa/09332201900123"_s << u"09332201900123"_s;
    QTest::newRow("esquema sin anfitrion") << u"tavia:radar/avisos"_s << u"avisos"_s;
    QTest::newRow("anfitrion vacio") << u"tavia:///radar/causa/09332201900123"_s << u"09332201900123"_s;
    QTest::newRow("otro anfitrion") << u"tavia://inicio/avisos"_s << u"-"_s;
}

void PruebaMateria::enlaces() {
    QFETCH(QString, ruta);
    QFETCH(QString, esperado);
    const auto e = EnlaceDelRadar::de(QUrl(ruta));
    QString obtenido = u"-"_s;
    if (e) {
        QVERIFY(!e->refrescar);
        obtenido = e->idJuicio ? *e->idJuicio : e->avisos ? u"avisos"_s : u"tablero"_s;
    }
    QCOMPARE(obtenido, esperado);
}

void PruebaMateria::enlacePendiente() {
    auto &slot = tavia::enlacePendiente();
    QStringList orden;
    auto primero = connect(&slot, &EnlacePendiente::cambio, this, [&orden] { orden.append(u"principal"_s); });
    auto segundo = connect(&slot, &EnlacePendiente::cambio, this, [&orden] { orden.append(u"tablero"_s); });
    const auto causa = EnlaceDelRadar::de(QUrl(u"radar/causa/17811201800456"_s));
    slot.poner(causa);
    QCOMPARE(orden, (QStringList{u"principal"_s, u"tablero"_s}));
    slot.poner(EnlaceDelRadar::de(QUrl(u"radar/avisos"_s))); // a newer link replaces the one not taken
    QVERIFY(slot.valor()->avisos);
    slot.poner(std::nullopt);
    QCOMPARE(orden.size(), 6);
    QVERIFY(!slot.valor());
    disconnect(primero);
    disconnect(segundo);
}

void PruebaMateria::avisoDelRadar() {
    QCOMPARE(tavia::avisoDelRadar().valor(), 0);
    pruebas::esperar(activarLasNotificaciones());
    QCOMPARE(tavia::avisoDelRadar().valor(), 0);
}

QTEST_GUILESS_MAIN(PruebaMateria)
#include "prueba_materia.moc"
