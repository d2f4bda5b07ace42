/*
 * Tests the root window on its own: start-up, the pages and the clearing of the session are
 * supplied by lambdas, so only the root's handling of them is under test. The pages are labels
 * whose text names them, and the fixture records the addresses passed on and counts the session
 * clears. A test sets the start-up function, creates the root and then calls iniciar. The last
 * test adds the fake service to bring about a real 401.
 */
#include "entorno.h"

#include "common/para_pruebas.h"
#include "plataforma/splash_nativo.h"
#include "runtime/errores.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "security/session_renewal.h"
#include "tavia_app.h"
#include "utilities/http_client_api.h"

#include <QLabel>
#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Raiz {
    tavia::plataforma::SplashDePrueba splash;
    QList<QUrl> atendidas;
    int limpiezas = 0;
    std::function<QCoro::Task<bool>()> arrancar;
    // Declared last so that it is destroyed first, while the splash and the lists that its lambdas
    // reach through this still exist.
    std::unique_ptr<tavia::TaviaApp> app;

    void crear() {
        tavia::DependenciasDeLaRaiz d;
        // The function is looked up when start-up runs, so it must be set before iniciar; calling
        // an empty std::function throws.
        d.arrancar = [this]() { return arrancar(); };
        d.atender = [this](const QUrl &u) { atendidas.append(u); };
        d.limpiarSesion = [this] {
            ++limpiezas;
            svc::Session::clear();
        };
        d.bienvenida = [](tavia::TaviaApp &) { return new QLabel(u"bienvenida"_s); };
        d.acceso = [](tavia::TaviaApp &, bool crear) { return new QLabel(crear ? u"alta"_s : u"acceso"_s); };
        d.principal = [](tavia::TaviaApp &) { return new QLabel(u"principal"_s); };
        d.splash = &splash;
        splash.mostrar();
        app = std::make_unique<tavia::TaviaApp>(d);
    }
    QString pagina() const {
        auto *l = qobject_cast<QLabel *>(app->paginaActual());
        // The root's own start-up page is not a label, so anything that is not one reads as still
        // starting.
        return l ? l->text() : u"arrancando"_s;
    }
};

} // namespace

class PruebaRaiz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arranque_data();
    void arranque();
    void rutasNuncaSonPaginas();
    void renovacionFallidaVuelveALaBienvenida();
};

void PruebaRaiz::arranque_data() {
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<QString>("pagina");
    QTest::newRow("con sesion") << u"dentro"_s << u"principal"_s;
    QTest::newRow("sin sesion") << u"fuera"_s << u"bienvenida"_s;
    QTest::newRow("almacen roto") << u"error"_s << u"bienvenida"_s;
}

void PruebaRaiz::arranque() {
    QFETCH(QString, resultado);
    QFETCH(QString, pagina);
    Raiz r;
    r.arrancar = [resultado]() -> QCoro::Task<bool> {
        // The pause makes start-up finish only after control returns to the event loop, which lets
        // the test see the start-up page and the splash first. The coroutine reads resultado from
        // its lambda after resuming, so that lambda has to live on in r.arrancar.
        co_await QCoro::sleepFor(20ms);
        if (resultado == u"error")
            throw svc::AlmacenError(u"Almacén no disponible."_s);
        co_return resultado == u"dentro";
    };
    r.crear();
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    r.app->iniciar(QUrl(u"/"_s));
    QCOMPARE(r.pagina(), u"arrancando"_s);
    QVERIFY(r.splash.visible());
    QTRY_COMPARE(r.pagina(), pagina);
    // The capture refers to the local list, so it is removed before the list goes.
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(r.app->profundidad(), 1);
    QCOMPARE(r.splash.quitado, 1);
    // Only the exception counts as an error to report; starting without a session is an ordinary
    // result and logs nothing.
    QCOMPARE(lineas.size(), resultado == u"error" ? 1 : 0);
    if (pagina == u"bienvenida") {
        r.app->mostrarAcceso(true);
        QCOMPARE(r.pagina(), u"alta"_s);
        r.app->volver();
        QCOMPARE(r.pagina(), u"bienvenida"_s);
    }
}

void PruebaRaiz::rutasNuncaSonPaginas() {
    Raiz r;
    r.arrancar = []() -> QCoro::Task<bool> { co_return false; };
    r.crear();
    r.app->iniciar(QUrl(u"tavia://radar/causa/09332201900123"_s));
    QCOMPARE(r.atendidas.size(), 1);
    QTRY_COMPARE(r.pagina(), u"bienvenida"_s);
    // An unknown host is still accepted and passed on; the root itself never turns an address into
    // a page.
    QVERIFY(r.app->atender(QUrl(u"tavia://otra/cosa"_s)));
    QCOMPARE(r.app->profundidad(), 1);
    QCOMPARE(r.pagina(), u"bienvenida"_s);
}

void PruebaRaiz::renovacionFallidaVuelveALaBienvenida() {
    pruebas::Entorno e;
    // exigirSesion returns a refusal when the session is not valid and nothing otherwise, in which
    // case the route answers with success.
    e.servicio().ruta(prueba::Base::api, "GET", u"/api/radar/tablero"_s, [&e](const prueba::Peticion &p) {
        return e.servicio().exigirSesion(p).value_or(prueba::Respuesta::sobre(true));
    });
    Raiz r;
    r.arrancar = []() -> QCoro::Task<bool> { co_return true; };
    r.crear();
    r.app->iniciar(QUrl());
    QTRY_COMPARE(r.pagina(), u"principal"_s);
    // Puts a second page on the stack, so that the final depth of 1 proves the whole stack was
    // dropped and not just its top.
    r.app->empujar(new QLabel(u"ficha"_s));
    // This start-up signs nobody in, so a session is opened here; its tokens must exist before
    // they can expire.
    e.iniciarSesion();
    e.servicio().caducarTokens();
    svc::SessionRenewal::setRenovador([]() -> QCoro::Task<bool> { co_return false; });
    svc::OpcionesGet o{.withSession = true};
    const auto respuesta = pruebas::esperar(svc::HttpClientApi::get(u"/api/radar/tablero"_s, o));
    QCOMPARE(respuesta.status, 401);
    QCOMPARE(r.limpiezas, 1);
    // Compared without waiting: by the time the caller has its 401, the session is cleared and the
    // welcome page is up.
    QCOMPARE(r.pagina(), u"bienvenida"_s);
    QCOMPARE(r.app->profundidad(), 1); // nothing under it
    QVERIFY(!svc::Session::current().authToken);
}

QTEST_MAIN(PruebaRaiz)
#include "prueba_raiz.moc"
