// The program's own root, session and pages against the fake service: where start-up lands.
#include "entorno.h"
#include "piezas/para_pruebas.h"

#include "acceso.h"
#include "bienvenida.h"
#include "common/para_pruebas.h"
#include "piezas/enlace_pendiente.h"
#include "plataforma/splash_nativo.h"
#include "principal.h"
#include "programa.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "security/session_renewal.h"
#include "sesion/sesion.h"
#include "utilities/http_client_api.h"

#include <QTest>

using namespace Qt::StringLiterals;

class PruebaPrograma : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { tavia::paraPruebas::reiniciarEnlacePendiente(); }
    void arranque_data();
    void arranque();
    void arranqueConUnaLlamadaColgada_data();
    void arranqueConUnaLlamadaColgada();
    void renovacionFallidaALaBienvenida();
};

void PruebaPrograma::arranque_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("principal");
    QTest::newRow("sin datos guardados") << QString() << QString() << false;
    QTest::newRow("datos guardados") << u"ana.torres@torresasociados.ec"_s << u"Clave.2024"_s << true;
    QTest::newRow("clave cambiada en otro lado")
        << u"ana.torres@torresasociados.ec"_s << u"Vieja.2023"_s << false;
}

void PruebaPrograma::arranque() {
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(bool, principal);
    pruebas::Entorno e(false); // the directory binds the server, as at a real start
    auto almacen = std::make_shared<svc::AlmacenEnMemoria>();
    if (!usuario.isEmpty()) {
        almacen->valores.insert(u"User"_s, usuario);
        almacen->valores.insert(u"Password"_s, clave);
    }
    tavia::Sesion sesion(svc::AppConfig{}, svc::CredentialsService(almacen));
    tavia::plataforma::SplashDePrueba splash;
    splash.mostrar();
    tavia::TaviaApp raiz(tavia::dependenciasDelPrograma(sesion, tavia::Clientes{}, &splash));
    raiz.resize(1280, 800);
    raiz.show();
    raiz.iniciar(QUrl());
    QTRY_VERIFY(!splash.visible());
    if (principal)
        QVERIFY(qobject_cast<tavia::PrincipalPage *>(raiz.paginaActual()));
    else
        QVERIFY(qobject_cast<tavia::BienvenidaPage *>(raiz.paginaActual()));
    QCOMPARE(raiz.profundidad(), 1);
    // A refused sign-in at start keeps the stored log-in data.
    QCOMPARE(almacen->valores.value(u"Password"_s), clave);
    if (!principal) {
        raiz.mostrarAcceso(false);
        QVERIFY(qobject_cast<tavia::AccesoPage *>(raiz.paginaActual()));
        QCOMPARE(raiz.profundidad(), 2);
    }
}

void PruebaPrograma::arranqueConUnaLlamadaColgada_data() {
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("principal");
    QTest::newRow("directorio") << u"/api/application/getclient"_s << false;
    QTest::newRow("hora del servidor") << u"/api/general/GetDateTime"_s << true;
    QTest::newRow("ajustes") << u"/api/config"_s << true;
    QTest::newRow("entrada") << u"/api/account/SignIn"_s << false;
}

void PruebaPrograma::arranqueConUnaLlamadaColgada() {
    QFETCH(QString, ruta);
    QFETCH(bool, principal);
    pruebas::Entorno e(false);
    e.servicio().fallar(ruta, {prueba::Falla::colgar});
    svc::paraPruebas::fijarTopeDeLasLlamadas(1000);
    auto almacen = std::make_shared<svc::AlmacenEnMemoria>();
    almacen->valores.insert(u"User"_s, u"ana.torres@torresasociados.ec"_s);
    almacen->valores.insert(u"Password"_s, u"Clave.2024"_s);
    tavia::Sesion sesion(svc::AppConfig{}, svc::CredentialsService(almacen));
    tavia::plataforma::SplashDePrueba splash;
    splash.mostrar();
    tavia::TaviaApp raiz(tavia::dependenciasDelPrograma(sesion, tavia::Clientes{}, &splash));
    raiz.resize(1280, 800);
    raiz.show();
    raiz.iniciar(QUrl());
    // The splash goes once the hung call gives up: start-up never stays on it.
    QTRY_VERIFY_WITH_TIMEOUT(!splash.visible(), 10000);
    QCOMPARE(splash.quitado, 1);
    if (principal)
        QVERIFY(qobject_cast<tavia::PrincipalPage *>(raiz.paginaActual()));
    else
        QVERIFY(qobject_cast<tavia::BienvenidaPage *>(raiz.paginaActual()));
    QCOMPARE(raiz.profundidad(), 1);
    QCOMPARE(almacen->valores.value(u"Password"_s), u"Clave.2024"_s);
}

void PruebaPrograma::renovacionFallidaALaBienvenida() {
    pruebas::Entorno e(false);
    auto almacen = std::make_shared<svc::AlmacenEnMemoria>();
    almacen->valores.insert(u"User"_s, u"ana.torres@torresasociados.ec"_s);
    almacen->valores.insert(u"Password"_s, u"Clave.2024"_s);
    tavia::Sesion sesion(svc::AppConfig{}, svc::CredentialsService(almacen));
    tavia::TaviaApp raiz(tavia::dependenciasDelPrograma(sesion, tavia::Clientes{}, nullptr));
    raiz.resize(1280, 800);
    raiz.show();
    raiz.iniciar(QUrl());
    QTRY_VERIFY(qobject_cast<tavia::PrincipalPage *>(raiz.paginaActual()));
    // The password changed elsewhere and the session expired: the silent re-login is refused.
    almacen->valores.insert(u"Password"_s, u"Otra.2025"_s);
    e.servicio().caducarTokens();
    svc::OpcionesGet o{.withSession = true};
    const auto r = pruebas::esperar(svc::HttpClientApi::get(u"/api/radar/tablero"_s, o));
    QCOMPARE(r.status, 401);
    QTRY_VERIFY(qobject_cast<tavia::BienvenidaPage *>(raiz.paginaActual()));
    QCOMPARE(raiz.profundidad(), 1);
    QVERIFY(!svc::Session::current().authToken);
    QVERIFY(almacen->valores.contains(u"User"_s)); // the stored log-in data stays
}

QTEST_MAIN(PruebaPrograma)
#include "prueba_programa.moc"
