// The program's own root, session and pages against the fake service: where start-up lands.
#include "entorno.h"
#include "piezas/para_pruebas.h"

#include "acceso.h"
#include "bienvenida.h"
#include "common/para_pruebas.h"
#include "piezas/enlace_pendiente.h"
#include "piezas/navegacion.h"
#include "plataforma/instancia_unica.h"
#include "plataforma/splash_nativo.h"
#include "principal.h"
#include "programa.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "security/session_renewal.h"
#include "sesion/sesion.h"
#include "utilities/http_client_api.h"
#include "utilities/request_timeout.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test runs a slot once for each row that its _data partner adds, and the rows are independent:
// each builds its own fake service, stored log-in data and session.
class PruebaPrograma : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The pending link is reached through a free function and outlives a test, so one left behind
    // would send the next main page to the radar instead of the home page. Qt Test calls init
    // before each row, not just once per function.
    void init() { tavia::paraPruebas::reiniciarEnlacePendiente(); }
    void arranque_data();
    void arranque();
    void arranqueConUnaLlamadaColgada_data();
    void arranqueConUnaLlamadaColgada();
    void renovacionFallidaALaBienvenida();
    void enlaceDeLaPlataforma_data();
    void enlaceDeLaPlataforma();
    void salirOlvidaElEnlace_data();
    void salirOlvidaElEnlace();
};

namespace {

// A signed-in start against the fake: stored log-in data that the service accepts.
struct Programa {
    // The order of the members matters: raiz is built from sesion, which is built on almacen, so
    // destruction in reverse takes the window down first and the fake service last.
    pruebas::Entorno e{false};
    // Shared with the session's CredentialsService, so a test can change the stored password after
    // sign-in and the silent re-login will read the new one.
    std::shared_ptr<svc::AlmacenEnMemoria> almacen = std::make_shared<svc::AlmacenEnMemoria>();
    tavia::Sesion sesion{svc::AppConfig{}, svc::CredentialsService(almacen)};
    std::unique_ptr<tavia::TaviaApp> raiz;

    // The log-in data goes in before the root exists, because iniciar uses it to sign in. The
    // constructor returns while start-up may still be running, so tests wait for principal() to be
    // non-null before they use the page.
    explicit Programa(const QUrl &rutaInicial = {}) {
        almacen->valores.insert(u"User"_s, u"ana.torres@torresasociados.ec"_s);
        almacen->valores.insert(u"Password"_s, u"Clave.2024"_s);
        raiz = std::make_unique<tavia::TaviaApp>(
            tavia::dependenciasDelPrograma(sesion, tavia::Clientes{}, nullptr));
        raiz->resize(1280, 800);
        raiz->show();
        raiz->iniciar(rutaInicial);
    }
    // Null while any other page is on top, such as the welcome page, which is what lets the tests
    // poll it and also use it to check that nobody was signed out.
    tavia::PrincipalPage *principal() const {
        return qobject_cast<tavia::PrincipalPage *>(raiz->paginaActual());
    }
    // The page on top of the radar's stack.
    QWidget *enElRadar() const {
        // The stack is found by its object name, which is the text of its destination. principal()
        // is dereferenced unchecked, so call this only once the main page is up.
        auto *pila = principal()->findChild<tavia::Navegador *>(tavia::texto(tavia::Destino::radar));
        return pila ? pila->actual() : nullptr;
    }
};

} // namespace

void PruebaPrograma::arranque_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("principal");
    QTest::newRow("sin datos guardados") << QString() << QString() << false;
    QTest::newRow("datos guardados") << u"ana.torres@torresasociados.ec"_s << u"Clave.2024"_s << true;
    // The service accepts "Clave.2024" for this user, so the older password is refused and
    // start-up must land on the welcome page.
    QTest::newRow("clave cambiada en otro lado")
        << u"ana.torres@torresasociados.ec"_s << u"Vieja.2023"_s << false;
}

void PruebaPrograma::arranque() {
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(bool, principal);
    pruebas::Entorno e(false); // the directory binds the server, as at a real start
    auto almacen = std::make_shared<svc::AlmacenEnMemoria>();
    // Without a user the store stays empty. The password check further down still holds for that
    // row, since a missing key gives a null string and so does the row's clave.
    if (!usuario.isEmpty()) {
        almacen->valores.insert(u"User"_s, usuario);
        almacen->valores.insert(u"Password"_s, clave);
    }
    tavia::Sesion sesion(svc::AppConfig{}, svc::CredentialsService(almacen));
    tavia::plataforma::SplashDePrueba splash;
    // Shown before start-up because the test waits for it to disappear; a splash that was never
    // visible would end that wait at once, before any page had been chosen.
    splash.mostrar();
    tavia::TaviaApp raiz(tavia::dependenciasDelPrograma(sesion, tavia::Clientes{}, &splash));
    raiz.resize(1280, 800);
    raiz.show();
    raiz.iniciar(QUrl());
    // The page is then checked without retrying, so this also requires the final page to be in
    // place by the time the splash goes.
    QTRY_VERIFY(!splash.visible());
    if (principal)
        QVERIFY(qobject_cast<tavia::PrincipalPage *>(raiz.paginaActual()));
    else
        QVERIFY(qobject_cast<tavia::BienvenidaPage *>(raiz.paginaActual()));
    QCOMPARE(raiz.profundidad(), 1);
    // A refused sign-in at start keeps the stored log-in data.
    QCOMPARE(almacen->valores.value(u"Password"_s), clave);
    if (!principal) {
        // The sign-in page is pushed over the welcome page rather than replacing it, hence a depth
        // of 2 and a page to go back to.
        raiz.mostrarAcceso(false);
        QVERIFY(qobject_cast<tavia::AccesoPage *>(raiz.paginaActual()));
        QCOMPARE(raiz.profundidad(), 2);
    }
}

void PruebaPrograma::arranqueConUnaLlamadaColgada_data() {
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("principal");
    // The flag tells whether start-up can do without the call. With the directory or the sign-in
    // hung nobody can enter, so the welcome page is expected; the server's time and the settings
    // may fail and the main page still opens.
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
    // This limit is what makes the hung call give up, so it has to run out well within the 10
    // seconds that the test waits for the splash.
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
    // Counting the removals catches a second one, which checking visibility alone would miss.
    QCOMPARE(splash.quitado, 1);
    if (principal)
        QVERIFY(qobject_cast<tavia::PrincipalPage *>(raiz.paginaActual()));
    else
        QVERIFY(qobject_cast<tavia::BienvenidaPage *>(raiz.paginaActual()));
    QCOMPARE(raiz.profundidad(), 1);
    // A call that gives up says nothing about the password, so the log-in data stays even in the
    // rows that end on the welcome page.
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
    // The stored password is changed before the tokens expire and the request goes out: the 401
    // triggers a re-login with whatever is stored at that moment, and the old password would still
    // be accepted.
    e.servicio().caducarTokens();
    svc::OpcionesGet o{.withSession = true};
    const auto r = pruebas::esperar(svc::HttpClientApi::get(u"/api/radar/tablero"_s, o));
    // The failed renewal is not hidden from the caller, who receives the original refusal.
    QCOMPARE(r.status, 401);
    QTRY_VERIFY(qobject_cast<tavia::BienvenidaPage *>(raiz.paginaActual()));
    QCOMPARE(raiz.profundidad(), 1);
    QVERIFY(!svc::Session::current().authToken);
    QVERIFY(almacen->valores.contains(u"User"_s)); // the stored log-in data stays
}

// A "tavia:" address given on the command line, or handed over by a second start, reaches the
// radar of the main page in every written form.
void PruebaPrograma::enlaceDeLaPlataforma_data() {
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<bool>("entregada"); // by a second start rather than on the command line
    QTest::addColumn<QString>("pagina"); // on top of the radar's stack
    const QString causa = u"tavia://radar/causa/09332201900123"_s;
    // Both ways of delivery run over the same five addresses, which makes ten rows.
    for (bool entregada : {false, true}) {
        const char *como = entregada ? "entregada" : "argumento";
        // An empty page name stands for the board itself, with nothing pushed over it.
        QTest::addRow("%s: tablero", como) << u"tavia://radar"_s << entregada << QString();
        QTest::addRow("%s: avisos", como) << u"tavia://radar/avisos"_s << entregada << u"AvisosPage"_s;
        QTest::addRow("%s: causa", como) << causa << entregada << u"ExpedientePage"_s;
        QTest::addRow("%s: sin anfitrion", como) << u"tavia:radar/avisos"_s << entregada << u"AvisosPage"_s;
        QTest::addRow("%s: anfitrion vacio", como)
            << u"tavia:///radar/causa/09332201900123"_s << entregada << u"ExpedientePage"_s;
    }
}

void PruebaPrograma::enlaceDeLaPlataforma() {
    QFETCH(QString, direccion);
    QFETCH(bool, entregada);
    QFETCH(QString, pagina);
    const QStringList argumentos{u"tavia"_s, direccion};
    // The process id keeps two runs of this test at the same time from finding each other's
    // instance.
    const QString nombre = u"tavia-prueba-"_s + QString::number(QCoreApplication::applicationPid());
    tavia::plataforma::InstanciaUnica instancia(nombre);
    QVERIFY(instancia.escuchar());
    const auto direcciones = tavia::plataforma::InstanciaUnica::direcciones(argumentos);
    // On the command line the address goes in at start-up. In the other rows the program starts
    // without one, and value(0) would likewise give an empty address if none were found.
    Programa p(entregada ? QUrl() : direcciones.value(0));
    // The root is the connection's context, so the connection ends when the root is destroyed,
    // which happens before instancia goes.
    connect(&instancia, &tavia::plataforma::InstanciaUnica::rutaRecibida, p.raiz.get(),
            [raiz = p.raiz.get()](const QUrl &u) { raiz->atender(u); });
    QTRY_VERIFY(p.principal());
    if (entregada) {
        // Checked before handing over, so that the later move to the radar can only come from the
        // second start's address.
        QCOMPARE(p.principal()->puesto(), tavia::Destino::inicio);
        tavia::plataforma::InstanciaUnica segunda(nombre);
        QVERIFY(segunda.entregarAOtra(argumentos));
    }
    QTRY_COMPARE(p.principal()->puesto(), tavia::Destino::radar);
    QTRY_VERIFY(!tavia::enlacePendiente().valor()); // the radar took it
    if (pagina.isEmpty())
        QCOMPARE(p.enElRadar()->objectName(), QString());
    else
        QTRY_COMPARE(p.enElRadar()->objectName(), pagina);
}

// A link that nobody took does not outlive the user: the next main page opens on the home page.
void PruebaPrograma::salirOlvidaElEnlace_data() {
    QTest::addColumn<bool>("renovacionFallida"); // else the user signs out
    QTest::newRow("cierre de sesion") << false;
    QTest::newRow("renovacion fallida") << true;
}

void PruebaPrograma::salirOlvidaElEnlace() {
    QFETCH(bool, renovacionFallida);
    Programa p;
    QTRY_VERIFY(p.principal());
    {
        // With its signals blocked the link is stored but the open main page does not hear of it,
        // so it stays untaken. The block ends with this scope, before the user leaves.
        const QSignalBlocker nadieLoOye(&tavia::enlacePendiente());
        tavia::enlacePendiente().poner(tavia::EnlaceDelRadar::de(QUrl(u"tavia://radar/avisos"_s)));
    }
    if (renovacionFallida) {
        p.almacen->valores.insert(u"Password"_s, u"Otra.2025"_s);
        p.e.servicio().caducarTokens();
        svc::OpcionesGet o{.withSession = true};
        pruebas::esperar(svc::HttpClientApi::get(u"/api/radar/tablero"_s, o));
    } else {
        p.principal()->alSalir();
    }
    QTRY_VERIFY(qobject_cast<tavia::BienvenidaPage *>(p.raiz->paginaActual()));
    QVERIFY(!tavia::enlacePendiente().valor());
    // Opens a main page as the next sign-in would; a link still stored would take it to the radar.
    p.raiz->mostrarPrincipal();
    QCOMPARE(p.principal()->puesto(), tavia::Destino::inicio);
    // The new main page asks the radar for unread news; a request still waiting when the service
    // goes away would never resume, and its coroutines would never be freed.
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

QTEST_MAIN(PruebaPrograma)
#include "prueba_programa.moc"
