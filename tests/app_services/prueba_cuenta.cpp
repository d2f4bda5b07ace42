/*
 * Runs the account, configuration, server-directory and clock services against a fake server and
 * checks both what they return and what they sent. A test builds `pruebas::Entorno`, changes the
 * fake's routes, faults or stored state, runs the service's coroutine to its end with
 * `pruebas::esperar`, and then looks at the result and at the requests the fake recorded. The
 * credentials tests need no server and use a store in memory that writes down its operations. The
 * bound server, the clock's offset and the error capture are static state, so faults, times and
 * captures must be set before the call that meets them.
 */
#include "entorno.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"
#include "endpoints/account.h"
#include "endpoints/config.h"
#include "runtime/directorio_de_ambientes.h"
#include "runtime/errores.h"
#include "runtime/reloj.h"
#include "security/credentials_service.h"
#include "utilities/http_client_api.h"

#include <QTest>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;

// QtTest runs the private slots as tests. A slot ending in `_data` fills the table for the slot of
// the same name, which then runs once per row.
class PruebaCuenta : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void credenciales();
    void guardarCredenciales_data();
    void guardarCredenciales();
    void entrar();
    void validezYOrganizaciones();
    void recuperacion();
    void directorio();
    void directorioSinServidor_data();
    void directorioSinServidor();
    void sinSecreto();
    void reloj();
    void relojConError();
    void relojSinFecha();
    void configuracion();
};

void PruebaCuenta::credenciales() {
    auto almacen = std::make_shared<svc::AlmacenEnMemoria>();
    const svc::CredentialsService c(almacen);
    // An empty store reads as an empty name, not as an error.
    QCOMPARE(pruebas::esperar(c.userName()), QString());
    QVERIFY(!pruebas::esperar(c.doCredentialsExist()));
    // An identifier that is not a number counts as no organization: it neither raises nor becomes
    // 0.
    almacen->valores.insert(u"OrganizationId"_s, u"diez"_s);
    QVERIFY(!pruebas::esperar(c.organizationId()));
    almacen->valores.insert(u"OrganizationId"_s, u"410"_s);
    QCOMPARE(pruebas::esperar(c.organizationId()), std::optional<qint64>(410));
    pruebas::esperar(c.deleteCredentials());
    // The whole list is compared, so it also proves that the reads above left no entry. The
    // deletions go organization, user, password.
    QCOMPARE(almacen->orden,
             (QStringList{u"borrar:OrganizationId"_s, u"borrar:User"_s, u"borrar:Password"_s}));
    // A store that fails must raise to the caller; otherwise it would look the same as a store
    // without credentials.
    almacen->fallar = true;
    QVERIFY_THROWS_EXCEPTION(svc::AlmacenError, pruebas::esperar(c.userName()));
}

void PruebaCuenta::guardarCredenciales_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("conOrganizacion");
    QTest::addColumn<QStringList>("escrituras");
    // What the store holds for the organization afterwards; the test starts it at 99.
    QTest::addColumn<QString>("organizacionQueda");
    // The spaces around the password are part of the case: they must survive into the store.
    QTest::newRow("completo") << u"ana@x.ec"_s << u" Clave "_s << true
                              << QStringList{u"escribir:OrganizationId"_s, u"escribir:User"_s,
                                             u"escribir:Password"_s}
                              << u"310"_s;
    // No organization given means the stored one is left alone, neither written nor deleted: 99
    // stays while user and password are replaced.
    QTest::newRow("sin organizacion") << u"ana@x.ec"_s << u"Clave"_s << false
                                      << QStringList{u"escribir:User"_s, u"escribir:Password"_s} << u"99"_s;
    // A password of spaces alone stops the whole save, so the organization 310 that came with it
    // is not written either.
    QTest::newRow("clave en blanco") << u"ana@x.ec"_s << u"   "_s << true << QStringList{} << u"99"_s;
    QTest::newRow("usuario vacio") << QString() << u"Clave"_s << true << QStringList{} << u"99"_s;
}

void PruebaCuenta::guardarCredenciales() {
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(bool, conOrganizacion);
    QFETCH(QStringList, escrituras);
    QFETCH(QString, organizacionQueda);
    auto almacen = std::make_shared<svc::AlmacenEnMemoria>();
    // Put straight into the map, so it does not appear in `orden`, and a value that was left alone
    // can be told from one that was deleted.
    almacen->valores.insert(u"OrganizationId"_s, u"99"_s);
    const svc::CredentialsService c(almacen);
    pruebas::esperar(
        c.saveCredentials(conOrganizacion ? std::optional<qint64>(310) : std::nullopt, usuario, clave));
    // Checks the order as well as the content; an empty list means the store was not written at
    // all.
    QCOMPARE(almacen->orden, escrituras);
    QCOMPARE(almacen->valores.value(u"OrganizationId"_s), organizacionQueda);
    // The rows that expect no writes leave no password to compare.
    if (!escrituras.isEmpty())
        QCOMPARE(almacen->valores.value(u"Password"_s), clave); // kept as typed, not trimmed
}

void PruebaCuenta::entrar() {
    pruebas::Entorno e;
    // Signing in for a given organization: the session data must come back with that same one,
    // 411.
    auto r = pruebas::esperar(svc::Account().signIn({u"luis.mera@meraycia.ec"_s, u"Mera#2024"_s, 411}));
    QVERIFY(r.isValid());
    QVERIFY(r.data && r.data->authToken && !r.data->authToken->isEmpty());
    QCOMPARE(r.data->organizationId, std::optional<qint64>(411));
    QCOMPARE(r.data->name, u"Luis Fernando Mera Cedeño"_s);

    // A wrong password is an ordinary answer with an error message and no data, not an exception.
    r = pruebas::esperar(svc::Account().signIn({u"luis.mera@meraycia.ec"_s, u"otra"_s, std::nullopt}));
    QVERIFY(r.hasErrors());
    QCOMPARE(r.message()->text, u"El usuario o la contraseña no son correctos."_s);
    QVERIFY(!r.data);

    // The record holds both sign-ins so far, and `last()` is the refused one. The bytes are
    // compared, which fixes the key names, their order, and that a missing organization travels as
    // an explicit null.
    const auto cuerpo = e.servicio().registroDe(u"/api/account/SignIn"_s).last().cuerpo;
    QCOMPARE(cuerpo,
             QByteArray(R"({"LogonName":"luis.mera@meraycia.ec","Password":"otra","OrganizationId":null})"));

    // An unverified address gets a message of its own, so the user is sent to the code and not
    // back to the password.
    r = pruebas::esperar(
        svc::Account().signIn({u"pedro.salazar@gmail.com"_s, u"Salazar.2024"_s, std::nullopt}));
    QCOMPARE(r.message()->text,
             u"Tu correo no está verificado: escribe el código que te enviamos, o pide uno nuevo."_s);
}

void PruebaCuenta::validezYOrganizaciones() {
    pruebas::Entorno e;
    auto v =
        pruebas::esperar(svc::Account().validity({u"luis.mera@meraycia.ec"_s, u"Mera#2024"_s, std::nullopt}));
    // Compared as an optional, so that an answer without data would not pass for a false.
    QCOMPARE(v.data, std::optional<bool>(true));
    const auto orgs = pruebas::esperar(svc::Account().getOrganizationsByUser(u"luis.mera@meraycia.ec"_s));
    QCOMPARE(orgs.size(), 2);
    QCOMPARE(orgs[1].name, u"Fundación Justicia Manabí"_s);
    // This query goes out without the client's identity, and the @ of the logon name is escaped as
    // %40.
    const auto p = e.servicio().registroDe(u"/api/account/GetOrganizationsByUser"_s).last();
    QVERIFY(!p.cabecera("ClientId"));
    QCOMPARE(p.consulta, u"LogonName=luis.mera%40meraycia.ec"_s);

    // The route now answers with the text "true" where a boolean belongs. It must raise, not be
    // converted.
    e.servicio().ruta(Base::api, "POST", u"/api/account/Validity"_s,
                      [](const Peticion &) { return Respuesta::sobre("true"); });
    QVERIFY_THROWS_EXCEPTION(svc::TypeError,
                             pruebas::esperar(svc::Account().validity({u"a"_s, u"b"_s, std::nullopt})));
    // An organization that comes without a name is accepted and reads as an empty one.
    e.servicio().ruta(Base::api, "GET", u"/api/account/GetOrganizationsByUser"_s, [](const Peticion &) {
        return Respuesta::json(boost::json::array{boost::json::object{{"OrganizationId", 7}}});
    });
    QCOMPARE(pruebas::esperar(svc::Account().getOrganizationsByUser(u"x"_s)).value(0).name, QString());
}

void PruebaCuenta::recuperacion() {
    pruebas::Entorno e;
    const auto pedido =
        pruebas::esperar(svc::Account().requestPasswordRecovery({u"ana.torres@torresasociados.ec"_s}));
    QVERIFY(pedido.isValid());
    // Goes through the HTTP client and not through `Account` because the raw status is what
    // matters: a second request for the same address is refused with 429.
    const auto otraVez = pruebas::esperar(
        svc::HttpClientApi::post(u"/api/account/RequestPasswordRecovery"_s,
                                 {.body = svc::ResetPassword{u"ana.torres@torresasociados.ec"_s}.toJson()}));
    QCOMPARE(otraVez.status, 429);

    // The same address with two codes: the first is answered as expired, and that failed attempt
    // does not spoil the second.
    auto cambio = pruebas::esperar(svc::Account().executePasswordRecoveryByCode(
        {u"ana.torres@torresasociados.ec"_s, u"111111"_s, u"Nueva.2025"_s, u"Nueva.2025"_s}));
    QCOMPARE(cambio.message()->text, u"Este código venció: valía una hora. Pide uno nuevo."_s);
    cambio = pruebas::esperar(svc::Account().executePasswordRecoveryByCode(
        {u"ana.torres@torresasociados.ec"_s, u"482915"_s, u"Nueva.2025"_s, u"Nueva.2025"_s}));
    QVERIFY(cambio.isValid());
    // The confirmation is sent along with the password, under these names and in this order.
    QCOMPARE(
        e.servicio().registroDe(u"/api/account/ExecutePasswordRecoveryByCode"_s).last().cuerpo,
        QByteArray(
            R"({"Email":"ana.torres@torresasociados.ec","Code":"482915","Password":"Nueva.2025","ConfirmPassword":"Nueva.2025"})"));
}

void PruebaCuenta::directorio() {
    // With false the environment starts with no server bound, so the binding seen below is the
    // work of `enlazar`.
    pruebas::Entorno e(false);
    QVERIFY(pruebas::esperar(svc::DirectorioDeAmbientes::enlazar()));
    QCOMPARE(svc::HttpClientApi::servidorEnlazado(), e.servicio().baseApi());
    const auto p = e.servicio().registroDe(u"/api/application/getclient"_s);
    QCOMPARE(p.size(), 1);
    // The question goes to the directory's own address and without the client header; the
    // application and its validation code travel in the query.
    QCOMPARE(p[0].base, Base::directorio);
    QVERIFY(!p[0].cabecera("ClientId"));
    QCOMPARE(p[0].consulta, u"applicationid=ERP&validationCode=PRUEBAEC"_s);
    // Binding also sets the clock: one time request is made, and the server it came from is
    // remembered.
    QCOMPARE(e.servicio().registroDe(u"/api/general/GetDateTime"_s).size(), 1);
    QCOMPARE(svc::Reloj::ultimoServidorSincronizado(), e.servicio().baseApi());
}

void PruebaCuenta::directorioSinServidor_data() {
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<int>("estado");
    // The rows are different ways for the directory to give no usable address. They must end
    // alike: nothing bound, and no exception.
    QTest::newRow("Server vacio") << QByteArray(R"({"Server": ""})") << 200;
    QTest::newRow("Server nulo") << QByteArray(R"({"Server": null})") << 200;
    QTest::newRow("Server no https") << QByteArray(R"({"Server": "http://api.servicio.ec"})") << 200;
    QTest::newRow("error 500") << QByteArray(R"({})") << 500;
    // Status 200 alone proves nothing: the body is still a page and not JSON.
    QTest::newRow("no es JSON") << QByteArray("<html>") << 200;
    QTest::newRow("tipo equivocado") << QByteArray(R"({"Server": 5})") << 200;
}

void PruebaCuenta::directorioSinServidor() {
    QFETCH(QByteArray, respuesta);
    QFETCH(int, estado);
    pruebas::Entorno e(false);
    // Replaces the directory's usual answer. The row's values are captured by copy because the
    // route runs later, when the request arrives.
    e.servicio().ruta(Base::directorio, "GET", u"/api/application/getclient"_s, [=](const Peticion &) {
        Respuesta r;
        r.estado = estado;
        r.cuerpo = respuesta;
        return r;
    });
    QStringList lineas;
    // Must be in place before the call. It is emptied afterwards because the function refers to
    // the local list.
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    QVERIFY(!pruebas::esperar(svc::DirectorioDeAmbientes::enlazar()));
    svc::paraPruebas::capturarErrores({});
    QVERIFY(!svc::HttpClientApi::servidorEnlazado());
    // Without a server there is nobody to ask the time of, so the clock is not touched.
    QVERIFY(e.servicio().registroDe(u"/api/general/GetDateTime"_s).isEmpty());
    QVERIFY(!lineas.isEmpty()); // why nothing was bound is in the log
    // The code travels in the query of the directory's request, so a line that quoted the full
    // address would reveal it.
    for (const auto &l : lineas)
        QVERIFY2(!l.contains(u"PRUEBAEC"), qPrintable(l)); // the validation code is never logged
}

// Without a client secret the directory is not even asked, as when it cannot be reached.
void PruebaCuenta::sinSecreto() {
    pruebas::Entorno e(false);
    // Starts from the settings in force and empties one field, so the missing secret is the sole
    // reason for the failure.
    svc::AjustesDelServicio a = svc::AjustesDelServicio::leer();
    a.clientSecret.clear();
    svc::paraPruebas::fijarAjustes(a);
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    QVERIFY(!pruebas::esperar(svc::DirectorioDeAmbientes::enlazar()));
    svc::paraPruebas::capturarErrores({});
    QVERIFY(!svc::HttpClientApi::servidorEnlazado());
    QVERIFY(e.servicio().registroDe(u"/api/application/getclient"_s).isEmpty());
    // One line says why nothing was bound; the call below then raises because there is no server
    // to send it to.
    QCOMPARE(lineas.size(), 1);
    QVERIFY_THROWS_EXCEPTION(svc::StateError, pruebas::esperar(svc::Config().get()));
}

void PruebaCuenta::reloj() {
    pruebas::Entorno e(false);
    e.servicio().estado(u"cuenta"_s); // load fixtures
    auto &cuenta = e.servicio().estado(u"cuenta"_s);
    // An empty state is filled from the fixture first, so that the key added below joins the usual
    // accounts and does not replace them.
    if (cuenta.empty())
        cuenta = prueba::ServicioDePrueba::fixture(u"cuenta/usuarios.json"_s).as_object();
    cuenta["HoraDelServidor"] = "2025-06-30T10:00:00";
    const QDateTime local(QDate(2025, 6, 30), QTime(9, 58, 30));
    // Fixed before binding, because the offset is worked out from this local time when the
    // server's answer arrives.
    svc::paraPruebas::fijarAhora([local] { return local; });
    QVERIFY(pruebas::esperar(svc::DirectorioDeAmbientes::enlazar()));
    // 10:00:00 on the server less 09:58:30 here is 90 s, so 90 000 ms: positive when the server is
    // ahead.
    QCOMPARE(svc::Reloj::desfaseMs(), 90'000);
    QCOMPARE(svc::Reloj::ahora(), local.addSecs(90));
    // Shortly before local midnight, the server's day may already be the next one.
    const QDateTime tarde(QDate(2025, 6, 30), QTime(23, 59, 0));
    svc::paraPruebas::fijarAhora([tarde] { return tarde; });
    // The offset taken before still applies: 23:59:00 plus 90 s is 00:00:30 of July 1.
    QCOMPARE(svc::Reloj::hoy(), QDate(2025, 7, 1));
    // The offset is taken once per bound server.
    pruebas::esperar(svc::Reloj::sincronizar());
    // The one request is from the binding; the second `sincronizar` found this server already done
    // and sent nothing.
    QCOMPARE(e.servicio().registroDe(u"/api/general/GetDateTime"_s).size(), 1);
}

void PruebaCuenta::relojConError() {
    pruebas::Entorno e(false);
    // The time comes back as an envelope with errors. The binding must hold all the same, with no
    // offset and the server not noted as synchronized.
    e.servicio().fallar(u"/api/general/GetDateTime"_s, {prueba::Falla::sobreConErrores});
    QVERIFY(pruebas::esperar(svc::DirectorioDeAmbientes::enlazar()));
    QCOMPARE(svc::Reloj::desfaseMs(), 0);
    QVERIFY(!svc::Reloj::ultimoServidorSincronizado());
}

// A server time that is not a date leaves the clock as it was, and says so in the log.
void PruebaCuenta::relojSinFecha() {
    pruebas::Entorno e(false);
    auto &cuenta = e.servicio().estado(u"cuenta"_s);
    if (cuenta.empty())
        cuenta = prueba::ServicioDePrueba::fixture(u"cuenta/usuarios.json"_s).as_object();
    cuenta["HoraDelServidor"] = "mañana a las diez";
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&lineas](const QString &l) { lineas.append(l); });
    QVERIFY(pruebas::esperar(svc::DirectorioDeAmbientes::enlazar()));
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(svc::Reloj::desfaseMs(), 0);
    QVERIFY(!svc::Reloj::ultimoServidorSincronizado());
    // Comparing the whole list proves there was one line, with the kind of error and its message.
    QCOMPARE(lineas, QStringList{u"[app] FormatException: La hora del servidor no es una fecha."_s});
}

void PruebaCuenta::configuracion() {
    pruebas::Entorno e;
    const auto c = pruebas::esperar(svc::Config().get());
    QVERIFY(c.data);
    QVERIFY(c.data->allowUserRegister);
    QCOMPARE(c.data->userRegisterType, u"USER"_s);
    // The configuration is asked for without the client's identity.
    QVERIFY(!e.servicio().registroDe(u"/api/config"_s).last().cabecera("ClientId"));
    // Faults are set just before the call that should meet them. Wrong types and broken JSON raise
    // different exceptions, so a caller can tell a changed answer from an unreadable one.
    e.servicio().fallar(u"/api/config"_s, {prueba::Falla::tiposEquivocados});
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, pruebas::esperar(svc::Config().get()));
    e.servicio().fallar(u"/api/config"_s, {prueba::Falla::jsonRoto});
    QVERIFY_THROWS_EXCEPTION(svc::FormatException, pruebas::esperar(svc::Config().get()));
}

// Runs the tests with an event loop but no graphical interface. The moc file is included because
// the class with `Q_OBJECT` is declared in this source file.
QTEST_GUILESS_MAIN(PruebaCuenta)
#include "prueba_cuenta.moc"
