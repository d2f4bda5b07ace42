// The application session over real HTTP against the local fake.
#include "entorno.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"
#include "proxy/compendio.h"
#include "runtime/errores.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "security/session_renewal.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"
#include "sesion/sesion.h"
#include "utilities/ajustes_del_servicio.h"
#include "utilities/http_client_api.h"
#include "utilities/request_timeout.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;

namespace prueba {
boost::json::object *usuarioDePrueba(ServicioDePrueba &s, const QString &logon);
}

namespace {
const QString ana = u"ana.torres@torresasociados.ec"_s;
const QString luis = u"luis.mera@meraycia.ec"_s;

struct ConAlmacen {
    std::shared_ptr<svc::AlmacenEnMemoria> almacen = std::make_shared<svc::AlmacenEnMemoria>();
    Sesion sesion{svc::AppConfig{}, svc::CredentialsService(almacen)};

    void guardar(const QString &usuario, const QString &clave, std::optional<qint64> organizacion) {
        almacen->valores.insert(u"User"_s, usuario);
        almacen->valores.insert(u"Password"_s, clave);
        if (organizacion)
            almacen->valores.insert(u"OrganizationId"_s, QString::number(*organizacion));
    }
};
} // namespace

class PruebaSesion : public QObject {
    Q_OBJECT
    QStringList _errores;

private Q_SLOTS:
    void init();
    void cleanup();
    void nombres_data();
    void nombres();
    void entrar_data();
    void entrar();
    void rechazo();
    void validar_data();
    void validar();
    void esperaVerificar_data();
    void esperaVerificar();
    void arrancar_data();
    void arrancar();
    void arrancarConUnaLlamadaColgada_data();
    void arrancarConUnaLlamadaColgada();
    void renovacionSilenciosa();
    void renovacionConClaveCambiada();
    void renovacionQueFallaEnElCamino_data();
    void renovacionQueFallaEnElCamino();
    void entrarSinServidor_data();
    void entrarSinServidor();
    void salir();
    void salirConElAlmacenRoto();
    void salirSinBorrarNoVuelveAEntrar();
    void entrarSinGuardar_data();
    void entrarSinGuardar();
    void claveCambiadaSinGuardar();
    void registroSinSecretos();
    void claveCambiada();
};

void PruebaSesion::init() {
    tavia::paraPruebas::reiniciarMateria();
    _errores.clear();
    svc::paraPruebas::capturarErrores([this](const QString &l) { _errores.append(l); });
}

void PruebaSesion::cleanup() {
    svc::paraPruebas::capturarErrores({});
    svc::paraPruebas::reiniciarErrores();
}

void PruebaSesion::nombres_data() {
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("pila");
    QTest::addColumn<QString>("inicial");
    QTest::newRow("blancos") << u"  ana  Lucía Torres \t"_s << u"ana  Lucía Torres"_s << u"ana"_s << u"A"_s;
    QTest::newRow("acento combinado")
        << u"e\u0301rika Paz"_s << u"e\u0301rika Paz"_s << u"e\u0301rika"_s << u"E\u0301"_s;
    QTest::newRow("acento compuesto") << u"ñusta"_s << u"ñusta"_s << u"ñusta"_s << u"Ñ"_s;
    QTest::newRow("sin nombre") << QString() << QString() << QString() << QString();
    QTest::newRow("solo blancos") << u"   "_s << QString() << QString() << QString();
}

void PruebaSesion::nombres() {
    QFETCH(QString, guardado);
    QFETCH(QString, nombre);
    QFETCH(QString, pila);
    QFETCH(QString, inicial);
    pruebas::Entorno e;
    ConAlmacen c;
    QSignalSpy cambios(&c.sesion, &Sesion::cambio);
    if (!guardado.isNull())
        c.sesion.nombreGuardado(guardado);
    QCOMPARE(c.sesion.nombre(), nombre);
    QCOMPARE(c.sesion.nombreDePila(), pila);
    QCOMPARE(c.sesion.inicial(), inicial);
    QCOMPARE(cambios.size(), guardado.isNull() ? 0 : 1);
}

void PruebaSesion::entrar_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<qint64>("organizacion");
    QTest::addColumn<qint64>("organizacionDeLaSesion");
    QTest::newRow("con empresa elegida") << luis << u"Mera#2024"_s << qint64(411) << qint64(411);
    QTest::newRow("una empresa") << ana << u"Clave.2024"_s << qint64(310) << qint64(310);
}

void PruebaSesion::entrar() {
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(qint64, organizacion);
    QFETCH(qint64, organizacionDeLaSesion);
    pruebas::Entorno e;
    ConAlmacen c;
    QSignalSpy cambios(&c.sesion, &Sesion::cambio);
    const auto epoca = svc::Session::epoca();
    QCOMPARE(pruebas::esperar(c.sesion.entrar(usuario, clave, organizacion)), std::nullopt);
    QCOMPARE(cambios.size(), 1);
    QVERIFY(svc::Session::epoca() > epoca);
    const auto &s = svc::Session::current();
    QVERIFY(s.authToken && !s.authToken->isEmpty());
    QCOMPARE(s.organization.id, organizacionDeLaSesion);
    QCOMPARE(s.user.logonName, std::optional<QString>(usuario));
    QCOMPARE(c.sesion.correo(), usuario);
    QCOMPARE(c.almacen->valores.value(u"User"_s), usuario);
    QCOMPARE(c.almacen->valores.value(u"Password"_s), clave);
    QCOMPARE(c.almacen->valores.value(u"OrganizationId"_s), QString::number(organizacion));
}

void PruebaSesion::rechazo() {
    pruebas::Entorno e;
    ConAlmacen c;
    QSignalSpy cambios(&c.sesion, &Sesion::cambio);
    QCOMPARE(pruebas::esperar(c.sesion.entrar(ana, u"otra"_s, 310)),
             std::optional<QString>(u"El usuario o la contraseña no son correctos."_s));
    QCOMPARE(cambios.size(), 0);
    QVERIFY(c.almacen->orden.isEmpty());
    QVERIFY(!svc::Session::current().authToken);

    // Without a company the session keeps the one the service names; a refusal without text is "".
    QCOMPARE(pruebas::esperar(c.sesion._entrar(luis, u"Mera#2024"_s, std::nullopt)), std::nullopt);
    QCOMPARE(svc::Session::current().organization.id, 410);
    e.servicio().ruta(Base::api, "POST", u"/api/account/SignIn"_s,
                      [](const Peticion &) { return Respuesta::sobre(nullptr); });
    QCOMPARE(pruebas::esperar(c.sesion._entrar(ana, u"Clave.2024"_s, 310)),
             std::optional<QString>(QString()));
}

void PruebaSesion::validar_data() {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QByteArray>("respuesta"); // empty: the fake's own
    QTest::addColumn<int>("empresas");         // -1: none
    QTest::newRow("valida") << u"Mera#2024"_s << QByteArray() << 2;
    QTest::newRow("clave mala") << u"x"_s << QByteArray() << -1;
    QTest::newRow("dato nulo") << u"Mera#2024"_s << QByteArray(R"({"Messages":[],"Data":null})") << -1;
    QTest::newRow("error con dato verdadero")
        << u"Mera#2024"_s
        << QByteArray(R"({"Messages":[{"TextMessage":"Cuenta bloqueada.","MessageType":1}],"Data":true})")
        << -1;
}

void PruebaSesion::validar() {
    QFETCH(QString, clave);
    QFETCH(QByteArray, respuesta);
    QFETCH(int, empresas);
    pruebas::Entorno e;
    ConAlmacen c;
    if (!respuesta.isEmpty())
        e.servicio().ruta(Base::api, "POST", u"/api/account/Validity"_s, [respuesta](const Peticion &) {
            return Respuesta::json(boost::json::parse(respuesta.toStdString()));
        });
    const auto r = pruebas::esperar(c.sesion.validar(luis, clave));
    QCOMPARE(r ? int(r->size()) : -1, empresas);
    QCOMPARE(e.servicio().registroDe(u"/api/account/GetOrganizationsByUser"_s).size(), empresas < 0 ? 0 : 1);
    QVERIFY(!svc::Session::current().authToken);
}

void PruebaSesion::esperaVerificar_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("frase"); // empty: the fake's own answer
    QTest::addColumn<bool>("espera");
    QTest::newRow("sin verificar") << u"pedro.salazar@gmail.com"_s << u"Salazar.2024"_s << QString() << true;
    QTest::newRow("clave mala") << ana << u"x"_s << QString() << false;
    QTest::newRow("otra puntuacion")
        << ana << u"x"_s
        << u"Tu correo no está verificado; escribe el código que te enviamos, o pide uno nuevo."_s << false;
}

void PruebaSesion::esperaVerificar() {
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(QString, frase);
    QFETCH(bool, espera);
    pruebas::Entorno e;
    ConAlmacen c;
    if (!frase.isEmpty())
        e.servicio().ruta(Base::api, "POST", u"/api/account/SignIn"_s,
                          [frase](const Peticion &) { return Respuesta::rechazo(frase); });
    QCOMPARE(pruebas::esperar(c.sesion.esperaVerificar(usuario, clave)), espera);
    QVERIFY(!svc::Session::current().authToken);
    // A valid user is not signed in by the question either.
    QVERIFY(!pruebas::esperar(c.sesion.esperaVerificar(ana, u"Clave.2024"_s)));
    QVERIFY(!svc::Session::current().authToken);
}

void PruebaSesion::arrancar_data() {
    QTest::addColumn<bool>("conDirectorio");
    QTest::addColumn<QString>("clave"); // empty: nothing stored
    QTest::addColumn<bool>("dentro");
    QTest::newRow("sin directorio") << false << u"Clave.2024"_s << false;
    QTest::newRow("sin datos guardados") << true << QString() << false;
    QTest::newRow("con datos guardados") << true << u"Clave.2024"_s << true;
    QTest::newRow("datos guardados rechazados") << true << u"Vieja.2023"_s << false;
}

void PruebaSesion::arrancar() {
    QFETCH(bool, conDirectorio);
    QFETCH(QString, clave);
    QFETCH(bool, dentro);
    pruebas::Entorno e(false);
    if (!conDirectorio) {
        auto a = svc::AjustesDelServicio::leer();
        a.codigoDeValidacion = u"OTRO"_s;
        svc::paraPruebas::fijarAjustes(a);
    }
    ConAlmacen c;
    if (!clave.isEmpty())
        c.guardar(ana, clave, 310);
    QSignalSpy cambios(&c.sesion, &Sesion::cambio);
    QCOMPARE(pruebas::esperar(c.sesion.arrancar()), dentro);
    QCOMPARE(cambios.size(), 0);
    QCOMPARE(svc::HttpClientApi::clientId(), std::optional<QString>(u"tavia-app"_s));
    QCOMPARE(c.sesion.config.allowUserRegister,
             conDirectorio); // the server's settings replace the start ones
    QCOMPARE(svc::Session::current().authToken.has_value(), dentro);
    if (dentro)
        QCOMPARE(c.sesion.nombre(), u"Ana Lucía Torres Vélez"_s);
    // Refused stored data stays as it was.
    QCOMPARE(c.almacen->valores.value(u"Password"_s), clave);
    QVERIFY(c.almacen->orden.isEmpty());
}

void PruebaSesion::arrancarConUnaLlamadaColgada_data() {
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("dentro");
    QTest::addColumn<bool>("ajustesDelServidor");
    QTest::newRow("directorio") << u"/api/application/getclient"_s << false << false;
    QTest::newRow("hora del servidor") << u"/api/general/GetDateTime"_s << true << true;
    QTest::newRow("ajustes") << u"/api/config"_s << true << false;
    QTest::newRow("entrada") << u"/api/account/SignIn"_s << false << true;
}

void PruebaSesion::arrancarConUnaLlamadaColgada() {
    QFETCH(QString, ruta);
    QFETCH(bool, dentro);
    QFETCH(bool, ajustesDelServidor);
    pruebas::Entorno e(false);
    e.servicio().fallar(ruta, {prueba::Falla::colgar});
    svc::paraPruebas::fijarTopeDeLasLlamadas(1000);
    ConAlmacen c;
    c.guardar(ana, u"Clave.2024"_s, 310);
    QCOMPARE(pruebas::esperar(c.sesion.arrancar()), dentro);
    QCOMPARE(svc::Session::current().authToken.has_value(), dentro);
    // The hung call gave up at its limit and is logged once, by its path.
    QCOMPARE(_errores.size(), 1);
    QVERIFY2(_errores[0].contains(u"TimeoutException"_s) && _errores[0].contains(ruta),
             qPrintable(_errores[0]));
    QCOMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
    // Without the server's settings the start ones stay.
    QCOMPARE(c.sesion.config.allowUserRegister, ajustesDelServidor);
    // A sign-in that did not answer is no refusal: the stored log-in data stays.
    QCOMPARE(c.almacen->valores.value(u"Password"_s), u"Clave.2024"_s);
    QVERIFY(c.almacen->orden.isEmpty());
}

void PruebaSesion::renovacionSilenciosa() {
    pruebas::Entorno e(false);
    ConAlmacen c;
    c.guardar(luis, u"Mera#2024"_s, 411);
    QVERIFY(pruebas::esperar(c.sesion.arrancar()));
    const auto token = svc::Session::current().authToken;
    const auto epoca = svc::Session::epoca();
    e.servicio().caducarTokens();
    QVERIFY(pruebas::esperar(tavia::compendio::Compendio().favoritos()));
    QVERIFY(svc::Session::current().authToken != token);
    QCOMPARE(svc::Session::current().organization.id, 411);
    QCOMPARE(svc::Session::epoca(), epoca); // a silent re-login keeps the epoch
    const auto entradas = e.servicio().registroDe(u"/api/account/SignIn"_s);
    QCOMPARE(entradas.size(), 2);
    QVERIFY(entradas[1].cuerpo.contains(R"("OrganizationId":411)"));
}

void PruebaSesion::renovacionConClaveCambiada() {
    pruebas::Entorno e(false);
    ConAlmacen c;
    c.guardar(ana, u"Clave.2024"_s, 310);
    QVERIFY(pruebas::esperar(c.sesion.arrancar()));
    const auto token = svc::Session::current().authToken;
    (*prueba::usuarioDePrueba(e.servicio(), ana))["Password"] = "Nueva.2025";
    QVERIFY(!pruebas::esperar(c.sesion._renovar()));
    QCOMPARE(svc::Session::current().authToken, token);

    c.almacen->valores.clear();
    QVERIFY(!pruebas::esperar(c.sesion._renovar()));
}

// The silent re-login fails: a refusal of the stored data runs the failure action (the user is signed
// out); a failure on the way reaches the call that waited, and the session stays.
void PruebaSesion::renovacionQueFallaEnElCamino_data() {
    QTest::addColumn<int>("falla");    // of the re-login's sign-in
    QTest::addColumn<QString>("tipo"); // of what the waiting call raises
    QTest::addColumn<QString>("ruta"); // named by it
    QTest::addColumn<bool>("rechazo"); // the failure action runs
    QTest::newRow("error del servidor")
        << int(prueba::Falla::error500) << u"ApiException"_s << u"/api/account/SignIn"_s << false;
    QTest::newRow("respuesta ilegible")
        << int(prueba::Falla::jsonRoto) << u"FormatException"_s << QString() << false;
    QTest::newRow("sin respuesta") << int(prueba::Falla::colgar) << u"TimeoutException"_s
                                   << u"/api/account/SignIn"_s << false;
    QTest::newRow("datos rechazados")
        << int(prueba::Falla::no401Siempre) << u"ApiException"_s << u"/api/compendio/favoritos"_s << true;
    QTest::newRow("clave rechazada") << int(prueba::Falla::sobreConErrores) << u"ApiException"_s
                                     << u"/api/compendio/favoritos"_s << true;
}

void PruebaSesion::renovacionQueFallaEnElCamino() {
    QFETCH(int, falla);
    QFETCH(QString, tipo);
    QFETCH(QString, ruta);
    QFETCH(bool, rechazo);
    pruebas::Entorno e(false);
    ConAlmacen c;
    c.guardar(luis, u"Mera#2024"_s, 411);
    QVERIFY(pruebas::esperar(c.sesion.arrancar()));
    int fallos = 0;
    svc::SessionRenewal::setAlFallarLaRenovacion([&fallos]() -> QCoro::Task<> {
        ++fallos;
        co_return;
    });
    // Only the hung sign-in waits it out; every other call must answer within it, even on a busy
    // machine.
    svc::paraPruebas::fijarTopeDeLasLlamadas(3000);
    const auto token = svc::Session::current().authToken;
    e.servicio().caducarTokens();
    e.servicio().fallar(u"/api/account/SignIn"_s, {static_cast<prueba::Falla::Tipo>(falla)});
    QString lanzado;
    try {
        pruebas::esperar(tavia::compendio::Compendio().favoritos());
    } catch (const std::exception &error) {
        lanzado = svc::Errores::tipoDe(error);
        if (const auto *propio = dynamic_cast<const svc::Error *>(&error))
            QVERIFY2(propio->texto().contains(ruta), qPrintable(propio->texto()));
    }
    QCOMPARE(lanzado, tipo);
    QCOMPARE(fallos, rechazo ? 1 : 0);
    QCOMPARE(svc::Session::current().authToken, token); // nobody cleared it here
    QCOMPARE(e.servicio().registroDe(u"/api/account/SignIn"_s).size(), 2);
    // The next call after a passing failure renews afresh.
    e.servicio().sinFallas();
    if (!rechazo)
        QVERIFY(pruebas::esperar(tavia::compendio::Compendio().favoritos()));
}

// A start that found no server leaves sign-in able to work: the press asks the directory again,
// once, whatever it answers.
void PruebaSesion::entrarSinServidor_data() {
    QTest::addColumn<bool>("responde");
    QTest::newRow("el directorio responde") << true;
    QTest::newRow("el directorio sigue caido") << false;
}

void PruebaSesion::entrarSinServidor() {
    QFETCH(bool, responde);
    pruebas::Entorno e(false);
    ConAlmacen c;
    e.servicio().fallar(u"/api/application/getclient"_s, {prueba::Falla::error500});
    QVERIFY(!pruebas::esperar(c.sesion.arrancar()));
    QVERIFY(!svc::HttpClientApi::servidorEnlazado());
    if (responde)
        e.servicio().sinFallas();
    std::optional<QList<svc::OrganizationResult>> empresas;
    try {
        empresas = pruebas::esperar(c.sesion.validar(ana, u"Clave.2024"_s));
    } catch (const svc::StateError &) {
        QVERIFY(!responde);
    }
    QCOMPARE(e.servicio().registroDe(u"/api/application/getclient"_s).size(), 2);
    QCOMPARE(empresas.has_value(), responde);
    if (responde)
        QVERIFY(!pruebas::esperar(c.sesion.entrar(ana, u"Clave.2024"_s, empresas->first().organizationId)));
    QCOMPARE(e.servicio().registroDe(u"/api/application/getclient"_s).size(), 2);
}

void PruebaSesion::salir() {
    pruebas::Entorno e;
    ConAlmacen c;
    QVERIFY(!pruebas::esperar(c.sesion.entrar(ana, u"Clave.2024"_s, 310)));
    elegirMateria(u"37"_s);
    QTRY_COMPARE(e.servicio().registroDe(u"/api/compendio/preferencias"_s).size(), 1);
    QSignalSpy cambios(&c.sesion, &Sesion::cambio);
    pruebas::esperar(c.sesion.salir());
    QCOMPARE(cambios.size(), 1);
    QVERIFY(c.almacen->valores.isEmpty());
    QVERIFY(!svc::Session::current().authToken);
    QCOMPARE(svc::Session::current().organization.id, 0);
    QVERIFY(!materiaEnMemoria());
    QVERIFY(!materiaElegida().valor());
    QCOMPARE(c.sesion.nombre(), QString());
    // The subject's save ends here, with its service, and not in the next test's log.
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// Over a whole sign-in, a failed search, a silent re-login and a sign-out, the log (Qt's messages
// included) names no password, token or query string.
void PruebaSesion::registroSinSecretos() {
    const QtMessageHandler previo = svc::Errores::recibirLosMensajesDeQt();
    pruebas::Entorno e(false);
    ConAlmacen c;
    QVERIFY(!pruebas::esperar(c.sesion.arrancar()));
    QVERIFY(!pruebas::esperar(c.sesion.entrar(ana, u"Clave.2024"_s, 310)));
    QStringList secretos{u"Clave.2024"_s, svc::Session::current().authToken.value_or(u"-"_s)};

    e.servicio().fallar(u"/api/compendio/causas"_s, {prueba::Falla::error500});
    try {
        svc::OpcionesGet o{.query = svc::Query{{u"texto"_s, u"despido intempestivo"_s}}, .withSession = true};
        const auto r = pruebas::esperar(svc::HttpClientApi::get(u"/api/compendio/causas"_s, std::move(o)));
        svc::HttpClientApi::readObject(r);
    } catch (const std::exception &fallo) {
        svc::Errores::anotar(fallo);
    }
    qWarning("Unable to detect a web browser to launch '%s'",
             qPrintable(e.servicio().baseApi() + u"/planes?desde=app&token=" + secretos[1]));

    e.servicio().caducarTokens();
    QVERIFY(pruebas::esperar(tavia::compendio::Compendio().favoritos()));
    secretos.append(svc::Session::current().authToken.value_or(u"-"_s));
    pruebas::esperar(c.sesion.salir());
    qInstallMessageHandler(previo);

    QVERIFY2(_errores.size() >= 2, qPrintable(_errores.join(u'\n')));
    for (const QString &linea : std::as_const(_errores)) {
        for (const QString &secreto : std::as_const(secretos))
            QVERIFY2(!linea.contains(secreto), qPrintable(linea));
        QVERIFY2(!linea.contains(u'?') && !linea.contains(u"despido"_s), qPrintable(linea));
    }
}

void PruebaSesion::salirConElAlmacenRoto() {
    pruebas::Entorno e;
    ConAlmacen c;
    QVERIFY(!pruebas::esperar(c.sesion.entrar(ana, u"Clave.2024"_s, 310)));
    c.almacen->fallar = true;
    QSignalSpy cambios(&c.sesion, &Sesion::cambio);
    pruebas::esperar(c.sesion.salir());
    QCOMPARE(cambios.size(), 1);
    QVERIFY(!svc::Session::current().authToken);
    QCOMPARE(c.sesion.correo(), QString());
    // Tried twice, each failure logged.
    QCOMPARE(_errores.size(), 2);
    QVERIFY(_errores[0].contains(u"AlmacenError"_s));
}

// The log-in data that a sign-out could not delete is not used by the next start; the next sign-in
// by hand lifts that.
void PruebaSesion::salirSinBorrarNoVuelveAEntrar() {
    pruebas::Entorno e(false);
    ConAlmacen c;
    c.guardar(ana, u"Clave.2024"_s, 310);
    QVERIFY(pruebas::esperar(c.sesion.arrancar()));
    c.almacen->fallar = true;
    QVERIFY(!pruebas::esperar(c.sesion.salir()));
    c.almacen->fallar = false;
    QVERIFY(c.almacen->valores.contains(u"Password"_s)); // left behind
    Sesion siguiente(svc::AppConfig{}, svc::CredentialsService(c.almacen));
    QVERIFY(!pruebas::esperar(siguiente.arrancar()));
    QCOMPARE(e.servicio().registroDe(u"/api/account/SignIn"_s).size(), 1);
    QVERIFY(!pruebas::esperar(siguiente.entrar(ana, u"Clave.2024"_s, 310)));
    Sesion despues(svc::AppConfig{}, svc::CredentialsService(c.almacen));
    QVERIFY(pruebas::esperar(despues.arrancar()));
}

// The service accepted the user but the store cannot keep the data: in for this run, renewals
// included, and told once.
void PruebaSesion::entrarSinGuardar_data() {
    QTest::addColumn<bool>("sinAlmacen"); // no store at all, else one that refuses to save
    QTest::newRow("sin almacen") << true;
    QTest::newRow("almacen que no guarda") << false;
}

void PruebaSesion::entrarSinGuardar() {
    QFETCH(bool, sinAlmacen);
    pruebas::Entorno e(false);
    ConAlmacen c;
    QVERIFY(!pruebas::esperar(c.sesion.arrancar()));
    (sinAlmacen ? c.almacen->fallar : c.almacen->fallarAlEscribir) = true;
    QSignalSpy cambios(&c.sesion, &Sesion::cambio);
    QCOMPARE(pruebas::esperar(c.sesion.entrar(ana, u"Clave.2024"_s, 310)), std::nullopt);
    QCOMPARE(cambios.size(), 1);
    QVERIFY(svc::Session::current().authToken);
    QVERIFY(c.sesion.tomarAvisoDeDatosSinGuardar());
    QVERIFY(!c.sesion.tomarAvisoDeDatosSinGuardar()); // once
    QCOMPARE(_errores.size(), 1);
    QVERIFY(!_errores[0].contains(u"Clave.2024"_s));
    // The silent re-login uses what is kept in memory.
    svc::SessionRenewal::setRenovador([s = &c.sesion] { return s->_renovar(); });
    const auto token = svc::Session::current().authToken;
    e.servicio().caducarTokens();
    QVERIFY(pruebas::esperar(tavia::compendio::Compendio().favoritos()));
    QVERIFY(svc::Session::current().authToken != token);
}

// A new password the service took but the store did not: the stored old one goes, so the next start
// asks instead of failing, and this run's renewal uses the new one.
void PruebaSesion::claveCambiadaSinGuardar() {
    pruebas::Entorno e(false);
    ConAlmacen c;
    c.guardar(ana, u"Clave.2024"_s, 310);
    QVERIFY(pruebas::esperar(c.sesion.arrancar()));
    c.almacen->fallarAlEscribir = true;
    (*prueba::usuarioDePrueba(e.servicio(), ana))["Password"] = "Nueva.2025";
    pruebas::esperar(c.sesion.claveCambiada(u"Nueva.2025"_s));
    QVERIFY(!c.almacen->valores.contains(u"Password"_s));
    QCOMPARE(_errores.size(), 1);
    QVERIFY(!_errores[0].contains(u"Nueva.2025"_s));
    QVERIFY(pruebas::esperar(c.sesion._renovar()));
}

void PruebaSesion::claveCambiada() {
    pruebas::Entorno e;
    ConAlmacen c;
    pruebas::esperar(c.sesion.claveCambiada(u"Nueva.2025"_s));
    QVERIFY(c.almacen->orden.isEmpty());
    c.guardar(luis, u"Mera#2024"_s, 411);
    pruebas::esperar(c.sesion.claveCambiada(u"Nueva.2025"_s));
    QCOMPARE(c.almacen->valores.value(u"Password"_s), u"Nueva.2025"_s);
    QCOMPARE(c.almacen->valores.value(u"User"_s), luis);
    QCOMPARE(c.almacen->valores.value(u"OrganizationId"_s), u"411"_s);
    QVERIFY(!svc::Session::current().authToken);
}

QTEST_GUILESS_MAIN(PruebaSesion)
#include "prueba_sesion.moc"
