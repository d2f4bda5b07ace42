/*
 * Drives the account, registration and one-time-code clients through Qt Test against the test
 * service of pruebas::Entorno, checking both what they send and what they make of the reply. Some
 * tests script a route with a raw body and status, then compare the returned value, the exception
 * or the recorded requests. The last three script no route and rely on the service's own replies,
 * which depend on earlier calls in the same test, so their steps cannot be reordered. Coroutine
 * results are obtained through pruebas::esperar, and each test builds its own Entorno.
 */
#include "entorno.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"
#include "proxy/codigos.h"
#include "proxy/cuenta.h"
#include "proxy/registro.h"
#include "runtime/errores.h"
#include "security/session_renewal.h"

#include <QTest>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;
using tavia::Codigos;
using tavia::Cuenta;
using tavia::Registro;

// Lets an optional string be a test data column. The macro specialises a Qt template, so it has to
// stay at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Returns the bytes exactly as given, with no envelope added, so a test can serve malformed JSON
// or a body that contradicts its status.
Respuesta crudo(const QByteArray &cuerpo, int estado = 200) {
    Respuesta r;
    r.estado = estado;
    r.cuerpo = cuerpo;
    return r;
}

// Counts the silent re-logins that a 401 starts.
int *contarRenovaciones() {
    // Static because the installed callback can run after this function has returned; a local
    // counter would be gone by then. All callers share it, hence the reset on each call.
    static int veces = 0;
    veces = 0;
    // The coroutine lambda captures nothing and reaches the counter as a static, so its body does
    // not depend on the lambda object's lifetime. It reports success, so a renewal started by
    // mistake would be counted instead of failing.
    svc::SessionRenewal::setRenovador([]() -> QCoro::Task<bool> {
        ++veces;
        co_return true;
    });
    return &veces;
}

} // namespace

// Qt Test pairs each slot with the one of the same name plus _data, and runs the former once per
// row. Renaming one of a pair means renaming the other.
class PruebaCuentaYRegistro : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resultadoDeCuenta_data();
    void resultadoDeCuenta();
    void escriturasQueFallan();
    void informacionFiscal();
    void leerInformacionFiscalNuncaFalla_data();
    void leerInformacionFiscalNuncaFalla();
    void lectorDelRegistro_data();
    void lectorDelRegistro();
    void cuerposSinSesion();
    void codigosRechazados_data();
    void codigosRechazados();
    void registroYVerificacion();
    void recuperacionDeContrasena();
    void paginaDeCuenta();
};

// Fixes the rule for account writes: ok needs Data to be the JSON boolean true and no message of
// type 1. The message is built from the non-empty texts, whatever the outcome.
void PruebaCuentaYRegistro::resultadoDeCuenta_data() {
    QTest::addColumn<QByteArray>("sobre");
    QTest::addColumn<std::optional<QString>>("mensaje");
    QTest::addColumn<bool>("ok");
    // An envelope without any text must give an empty optional, not an empty string.
    const std::optional<QString> ninguno;
    // Data alone does not decide: here it is true, yet the type 1 message turns ok to false, and
    // its text is still handed back.
    QTest::newRow("true con un error")
        << QByteArray(
               R"({"Messages":[{"TextMessage":"La contraseña actual no es correcta.","MessageType":1}],"Data":true})")
        << std::optional<QString>(u"La contraseña actual no es correcta."_s) << false;
    QTest::newRow("true con una informacion")
        << QByteArray(R"({"Messages":[{"TextMessage":"Tu contraseña cambió.","MessageType":0}],"Data":true})")
        << std::optional<QString>(u"Tu contraseña cambió."_s) << true;
    QTest::newRow("true sin mensajes") << QByteArray(R"({"Messages":[],"Data":true})") << ninguno << true;
    // No coercion: the string "true", the number 1 and an object all count as failure, though none
    // of them raises an exception.
    QTest::newRow("texto true") << QByteArray(R"({"Data":"true"})") << ninguno << false;
    QTest::newRow("numero 1") << QByteArray(R"({"Data":1})") << ninguno << false;
    QTest::newRow("objeto") << QByteArray(R"({"Data":{"ok":true}})") << ninguno << false;
    QTest::newRow("false") << QByteArray(R"({"Data":false})") << ninguno << false;
    // Covers two things at once: a null Messages is read as no messages, and a missing Data is
    // read as not ok.
    QTest::newRow("sin data") << QByteArray(R"({"Messages":null})") << ninguno << false;
    // The empty text is dropped before joining. If it were kept, the result would be "Datos
    // guardados." followed by a stray line break.
    QTest::newRow("un texto vacio se deja fuera")
        << QByteArray(
               R"({"Messages":[{"TextMessage":"Datos guardados.","MessageType":4},{"TextMessage":"","MessageType":2}],"Data":true})")
        << std::optional<QString>(u"Datos guardados."_s) << true;
    // Two adjacent raw literals form one JSON body. The texts are joined in the order they arrive,
    // with a line break between them.
    QTest::newRow("dos textos en dos lineas")
        << QByteArray(R"({"Messages":[{"TextMessage":"Datos guardados.","MessageType":4},)"
                      R"({"TextMessage":"Tu RUC ya no podrá cambiar.","MessageType":2}],"Data":true})")
        << std::optional<QString>(u"Datos guardados.\nTu RUC ya no podrá cambiar."_s) << true;
    QTest::newRow("advertencia no impide")
        << QByteArray(R"({"Messages":[{"TextMessage":"Revisa tu correo.","MessageType":2}],"Data":true})")
        << std::optional<QString>(u"Revisa tu correo."_s) << true;
}

// Serves one envelope on three routes and expects the same reading from all three writes, so a
// change to the rule in just one of them fails here.
void PruebaCuentaYRegistro::resultadoDeCuenta() {
    QFETCH(QByteArray, sobre);
    QFETCH(std::optional<QString>, mensaje);
    QFETCH(bool, ok);
    pruebas::Entorno e;
    e.iniciarSesion();
    for (const auto &ruta :
         {u"/api/auth/password"_s, u"/api/tavia/cuenta/Eliminar"_s, u"/api/cliente/InformacionFiscal"_s})
        e.servicio().ruta(Base::api, "POST", ruta, [sobre](const Peticion &) { return crudo(sobre); });
    const Cuenta cuenta;
    tavia::InformacionFiscal info;
    // Only this field is filled in; the others stay unset to show how they are written in the body
    // checked below.
    info.identificacion = u"0914567823001"_s;
    // Elements of a braced list are evaluated left to right, so the requests are recorded in this
    // order. The indexes 0, 1 and 2 below depend on it.
    const QList<tavia::ResultadoDeCuenta> resultados{
        pruebas::esperar(cuenta.cambiarClave(u"Clave.2024"_s, u"Clave.2025"_s, u"Clave.2025"_s)),
        pruebas::esperar(cuenta.eliminar(u"ana.torres@torresasociados.ec"_s)),
        pruebas::esperar(cuenta.guardarInformacionFiscal(info)),
    };
    for (const auto &r : resultados) {
        QCOMPARE(r.mensaje, mensaje);
        QCOMPARE(r.ok, ok);
    }
    const auto registro = e.servicio().registro();
    // Guards the indexing that follows, since a failed QCOMPARE leaves the test. It also shows
    // that a refused write is not sent twice.
    QCOMPARE(registro.size(), 3);
    QCOMPARE(
        registro[0].cuerpo,
        QByteArray(
            R"({"currentPassword":"Clave.2024","newPassword":"Clave.2025","confirmNewPassword":"Clave.2025"})"));
    QCOMPARE(registro[1].cuerpo, QByteArray(R"({"usuario":"ana.torres@torresasociados.ec"})"));
    // Unset fields travel as explicit nulls instead of being left out, and identificacionFija is
    // not sent. The comparison is byte by byte, so key order matters too.
    QCOMPARE(registro[2].cuerpo,
             QByteArray(R"({"identificacion":"0914567823001","nombre1":null,"apellido1":null,)"
                        R"("direccion1":null,"telefono1":null,"correoElectronico":null})"));
    for (const auto &p : registro)
        QVERIFY(p.cabecera("AuthToken"));
}

// A write that fails at the HTTP or parsing level throws; it does not come back as a result with
// ok set to false.
void PruebaCuentaYRegistro::escriturasQueFallan() {
    pruebas::Entorno e;
    e.iniciarSesion();
    // The body claims success on purpose: the test passes only if status 400 wins over it.
    e.servicio().ruta(Base::api, "POST", u"/api/auth/password"_s,
                      [](const Peticion &) { return crudo(R"({"Data":true})", 400); });
    e.servicio().ruta(Base::api, "POST", u"/api/tavia/cuenta/Eliminar"_s,
                      [](const Peticion &) { return crudo("<html>Error</html>"); });
    // Written as try and catch because the status code has to be inspected, not just the exception
    // type.
    try {
        pruebas::esperar(Cuenta().cambiarClave(u"a"_s, u"b"_s, u"b"_s));
        QFAIL("sin error");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), 400);
    }
    // Status 200 with a body that is not JSON gives a different exception from a bad status. The
    // temporary Cuenta lives until the whole expression ends, so it outlasts the wait.
    QVERIFY_THROWS_EXCEPTION(svc::FormatException, pruebas::esperar(Cuenta().eliminar(u"ana"_s)));
}

// The reply mixes "identificacion" with capitalised keys such as "Nombre1", and both forms must be
// read. Telefono1 is absent and must come out as an empty optional.
void PruebaCuentaYRegistro::informacionFiscal() {
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "GET", u"/api/cliente/InformacionFiscal"_s, [](const Peticion &) {
        return crudo(R"({"Messages":[],"Data":{"identificacion":"0914567823001","Nombre1":"Ana Lucía",)"
                     R"("Apellido1":"Torres Vélez","Direccion1":"Av. 9 de Octubre 1911, Guayaquil",)"
                     R"("CorreoElectronico":"facturas@torresasociados.ec","IdentificacionFija":true}})");
    });
    const auto info = pruebas::esperar(Cuenta().leerInformacionFiscal());
    QVERIFY(info);
    QCOMPARE(info->identificacion, std::optional<QString>(u"0914567823001"_s));
    QVERIFY(info->identificacionFija);
    QVERIFY(!info->telefono1);
    // Writing back uses lower-case initials throughout, turns the absent phone into null and omits
    // identificacionFija, which is read but not written.
    QCOMPARE(
        info->toJson().utf8(),
        QByteArray(R"({"identificacion":"0914567823001","nombre1":"Ana Lucía","apellido1":"Torres Vélez",)"
                   R"("direccion1":"Av. 9 de Octubre 1911, Guayaquil","telefono1":null,)"
                   R"("correoElectronico":"facturas@torresasociados.ec"})"));
}

// Every row must yield no data; they differ in how many lines reach the error log. An envelope
// that parses but carries an error or a non-object Data is silent, while a bad status, a wrong
// field type or invalid JSON logs one line.
void PruebaCuentaYRegistro::leerInformacionFiscalNuncaFalla_data() {
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<int>("lineas");
    QTest::newRow("500") << 500 << QByteArray(R"({"Messages":[],"Data":null})") << 1;
    // Data holds a usable name here, but the type 1 message discards it.
    QTest::newRow("sobre con error")
        << 200
        << QByteArray(
               R"({"Messages":[{"TextMessage":"No hay datos.","MessageType":1}],"Data":{"Nombre1":"Ana"}})")
        << 0;
    QTest::newRow("data que no es objeto") << 200 << QByteArray(R"({"Data":[1]})") << 0;
    QTest::newRow("tipo equivocado") << 200 << QByteArray(R"({"Data":{"Telefono1":42}})") << 1;
    QTest::newRow("no es JSON") << 200 << QByteArray("Servicio en mantenimiento") << 1;
}

// Unlike the writes, this read swallows failures: the caller gets an empty optional and the only
// trace is the captured log.
void PruebaCuentaYRegistro::leerInformacionFiscalNuncaFalla() {
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    QFETCH(int, lineas);
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "GET", u"/api/cliente/InformacionFiscal"_s,
                      [=](const Peticion &) { return crudo(cuerpo, estado); });
    QStringList log;
    svc::paraPruebas::capturarErrores([&log](const QString &l) { log.append(l); });
    const auto info = pruebas::esperar(Cuenta().leerInformacionFiscal());
    // Uninstalled before the first check, because a failing check returns at once and would leave
    // a callback holding a reference to the destroyed log.
    svc::paraPruebas::capturarErrores({});
    QVERIFY(!info);
    QCOMPARE(log.size(), lineas);
    // Indexing is fine at this point: the size was just compared with lineas, which is 1 for the
    // 500 row.
    if (estado == 500)
        QVERIFY2(log[0].startsWith(u"[app] ApiException"), qPrintable(log[0]));
}

// Usuario decides whether there is data at all, and PorVerificar defaults to false when absent. In
// the rows that expect a type error, the other expected columns are not looked at.
void PruebaCuentaYRegistro::lectorDelRegistro_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("hay");
    QTest::addColumn<bool>("porVerificar");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("tipoEquivocado");
    QTest::newRow("solo usuario") << QByteArray(R"({"Usuario":"maria.cevallos"})") << true << false
                                  << u"maria.cevallos"_s << false;
    QTest::newRow("por verificar, claves en minúscula")
        << QByteArray(R"({"usuario":"maria.cevallos","porVerificar":true})") << true << true
        << u"maria.cevallos"_s << false;
    // An empty user name still counts as present; only a missing or null one means no data.
    QTest::newRow("usuario vacio se lee")
        << QByteArray(R"({"Usuario":""})") << true << false << QString() << false;
    QTest::newRow("null") << QByteArray("null") << false << false << QString() << false;
    QTest::newRow("lista") << QByteArray(R"([{"Usuario":"x"}])") << false << false << QString() << false;
    QTest::newRow("sin usuario") << QByteArray(R"({"PorVerificar":true})") << false << false << QString()
                                 << false;
    // A null Usuario settles the outcome before PorVerificar matters: its text "si" would be a
    // type error otherwise, as the last row shows with "true".
    QTest::newRow("usuario null") << QByteArray(R"({"Usuario":null,"PorVerificar":"si"})") << false << false
                                  << QString() << false;
    QTest::newRow("usuario numerico")
        << QByteArray(R"({"Usuario":1024})") << false << false << QString() << true;
    QTest::newRow("por verificar en texto")
        << QByteArray(R"({"Usuario":"x","PorVerificar":"true"})") << false << false << QString() << true;
}

// Runs without a session. The wrong-type rows end at the exception; the rest compare the envelope
// and then the data.
void PruebaCuentaYRegistro::lectorDelRegistro() {
    QFETCH(QByteArray, data);
    QFETCH(bool, hay);
    QFETCH(bool, porVerificar);
    QFETCH(QString, usuario);
    QFETCH(bool, tipoEquivocado);
    pruebas::Entorno e;
    // The row's bytes are pasted in unquoted, so they can be any JSON value: the row "null"
    // produces "Data":null.
    e.servicio().ruta(Base::api, "POST", u"/api/usuario/Registro"_s, [data](const Peticion &) {
        return crudo(R"({"Messages":[{"TextMessage":"Cuenta creada.","MessageType":4}],"Data":)" + data +
                     "}");
    });
    auto crear = [] {
        return Registro().crear(true, u"Cevallos.2025"_s, u"maria.cevallos@gmail.com"_s, u"María Cevallos"_s);
    };
    if (tipoEquivocado) {
        QVERIFY_THROWS_EXCEPTION(svc::TypeError, pruebas::esperar(crear()));
        return;
    }
    const auto r = pruebas::esperar(crear());
    // Checked for rows without data as well: the message must survive even when Data cannot be
    // turned into a registration.
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(r.data.has_value(), hay);
    if (hay) {
        QCOMPARE(r.data->porVerificar, porVerificar);
        QCOMPARE(r.data->usuario, usuario);
    }
}

// The routes, the calls and the expected bodies are three parallel sequences matched by index.
// Adding or moving a call means changing all three.
void PruebaCuentaYRegistro::cuerposSinSesion() {
    pruebas::Entorno e;
    e.iniciarSesion(); // a session exists, yet none of these calls carries it
    const QStringList rutas{u"/api/usuario/Registro"_s, u"/api/account/RequestPasswordRecovery"_s,
                            u"/api/account/ExecutePasswordRecoveryByCode"_s,
                            u"/api/account/email-verification/request"_s,
                            u"/api/account/email-verification/execute"_s};
    for (const auto &ruta : rutas)
        e.servicio().ruta(Base::api, "POST", ruta,
                          [](const Peticion &) { return crudo(R"({"Data":true})"); });
    const Codigos codigos;
    // The leading space in the address and the refused terms are deliberate: both must reach the
    // service unchanged, neither trimmed nor stopped beforehand.
    pruebas::esperar(Registro().crear(false, u"Clave 1"_s, u" maria@gmail.com"_s, u"María"_s));
    pruebas::esperar(codigos.pedirCodigoDeRecuperacion(u"maria@gmail.com"_s));
    pruebas::esperar(
        codigos.cambiarLaContrasena(u"maria@gmail.com"_s, u"482915"_s, u"Nueva.2025"_s, u"Nueva.2025"_s));
    pruebas::esperar(codigos.pedirCodigoDeVerificacion(u"maria@gmail.com"_s));
    const auto v = pruebas::esperar(codigos.verificarElCorreo(u"maria@gmail.com"_s, u"482915"_s));
    QVERIFY(v.data && v.data->esLogico());
    // The code's key differs by route: "Code" when changing the password, "Codigo" when verifying
    // the address. VerificarCorreo is true although no argument of crear sets it here.
    const QList<QByteArray> cuerpos{
        R"({"Nombre":"María","Email":" maria@gmail.com","Contrasena":"Clave 1","AceptaTerminos":false,"VerificarCorreo":true})",
        R"({"Email":"maria@gmail.com"})",
        R"({"Email":"maria@gmail.com","Code":"482915","Password":"Nueva.2025","ConfirmPassword":"Nueva.2025"})",
        R"({"Email":"maria@gmail.com"})",
        R"({"Email":"maria@gmail.com","Codigo":"482915"})",
    };
    const auto registro = e.servicio().registro();
    QCOMPARE(registro.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(registro[i].ruta, rutas[i]);
        QCOMPARE(registro[i].cuerpo, cuerpos[i]);
        QCOMPARE(registro[i].cabecera("ClientId"), QByteArray("tavia-app"));
        // The client still identifies itself with ClientId, but the open session's token and
        // organisation must not leak into these calls.
        QVERIFY(!registro[i].cabecera("AuthToken"));
        QVERIFY(!registro[i].cabecera("CurrentOrganizationId"));
    }
}

// Crosses two statuses with five calls, giving ten rows with names such as "registro 429".
void PruebaCuentaYRegistro::codigosRechazados_data() {
    QTest::addColumn<QString>("llamada");
    QTest::addColumn<int>("estado");
    for (const int estado : {401, 429}) {
        for (const auto &llamada :
             {u"recuperacion"_s, u"cambio"_s, u"verificacion"_s, u"verificar"_s, u"registro"_s})
            QTest::addRow("%s %d", qPrintable(llamada), estado) << llamada << estado;
    }
}

// A 401 on a call that carries no session says nothing about the session, so it must surface as an
// ApiException just like a 429, without a renewal or a second attempt.
void PruebaCuentaYRegistro::codigosRechazados() {
    QFETCH(QString, llamada);
    QFETCH(int, estado);
    pruebas::Entorno e;
    e.iniciarSesion();
    int *renovaciones = contarRenovaciones();
    for (const auto &ruta :
         {u"/api/usuario/Registro"_s, u"/api/account/RequestPasswordRecovery"_s,
          u"/api/account/ExecutePasswordRecoveryByCode"_s, u"/api/account/email-verification/request"_s,
          u"/api/account/email-verification/execute"_s})
        // The body is not even JSON: the status is judged before it is read.
        e.servicio().ruta(Base::api, "POST", ruta,
                          [estado](const Peticion &) { return crudo("Too Many", estado); });
    const Codigos c;
    const QString correo = u"luis.mera@meraycia.ec"_s;
    try {
        if (llamada == u"recuperacion")
            pruebas::esperar(c.pedirCodigoDeRecuperacion(correo));
        else if (llamada == u"cambio")
            pruebas::esperar(c.cambiarLaContrasena(correo, u"111111"_s, u"Mera#2025"_s, u"Mera#2025"_s));
        else if (llamada == u"verificacion")
            pruebas::esperar(c.pedirCodigoDeVerificacion(correo));
        else if (llamada == u"verificar")
            pruebas::esperar(c.verificarElCorreo(correo, u"111111"_s));
        else
            pruebas::esperar(Registro().crear(true, u"Mera#2025"_s, correo, u"Luis Mera"_s));
        QFAIL("sin error");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), estado);
    }
    // The counting callback would have reported success, so a wrongly started renewal shows up
    // here, and a repeated request shows up in the count below.
    QCOMPARE(*renovaciones, 0);
    QCOMPARE(e.servicio().registro().size(), 1);
}

namespace {

// Joins the texts with a visible separator, so comparing against a single sentence also fails if
// an additional non-empty message arrives.
QString textos(const svc::ResponseModel<svc::JsonValor> &r) {
    return r.textos(u"|"_s);
}

} // namespace

// Follows one address from sign-up to verification. The service remembers it: the second sign-up
// is refused only because the first succeeded.
void PruebaCuentaYRegistro::registroYVerificacion() {
    pruebas::Entorno e;
    const Registro registro;
    const Codigos codigos;
    const QString correo = u"maria.cevallos@gmail.com"_s;
    const auto creada =
        pruebas::esperar(registro.crear(true, u"Cevallos.2025"_s, correo, u"María José Cevallos"_s));
    QVERIFY(creada.isValid());
    QVERIFY(creada.data);
    QVERIFY(creada.data->porVerificar);
    QCOMPARE(creada.data->usuario, correo);
    const auto repetida =
        pruebas::esperar(registro.crear(true, u"Cevallos.2025"_s, correo, u"María José Cevallos"_s));
    QVERIFY(repetida.hasErrors() && !repetida.data);
    // Uses a fresh address, so the refusal comes from the unaccepted terms and not from a
    // duplicate account.
    QVERIFY(pruebas::esperar(registro.crear(false, u"Cevallos.2025"_s, u"otra@gmail.com"_s, u"Otra"_s))
                .hasErrors());

    QVERIFY(pruebas::esperar(codigos.pedirCodigoDeVerificacion(correo)).isValid());
    // The first request has just been granted, so an immediate second one is answered with 429.
    // That arrives as an exception, whereas the refusals below arrive as messages.
    try {
        pruebas::esperar(codigos.pedirCodigoDeVerificacion(correo));
        QFAIL("sin error");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), 429);
    }
    QCOMPARE(textos(pruebas::esperar(codigos.verificarElCorreo(correo, u"000000"_s))),
             u"El código no es correcto."_s);
    QCOMPARE(textos(pruebas::esperar(codigos.verificarElCorreo(correo, u"111111"_s))),
             u"Este código venció: valía una hora. Pide uno nuevo."_s);
    QCOMPARE(textos(pruebas::esperar(codigos.pedirCodigoDeVerificacion(u"nadie@gmail.com"_s))),
             u"No hay ninguna cuenta con este correo."_s);
    // Comes after a wrong and an expired code, which shows that failed attempts do not use up the
    // good one.
    const auto verificada = pruebas::esperar(codigos.verificarElCorreo(correo, u"482915"_s));
    QVERIFY(verificada.isValid());
    QVERIFY(verificada.data && verificada.data->comoLogico());
}

// Same pattern as verification: an unknown address gives a message, a repeated request throws. The
// attempts to change the password differ only in the code, so the code alone explains each result.
void PruebaCuentaYRegistro::recuperacionDeContrasena() {
    pruebas::Entorno e;
    const Codigos codigos;
    const QString correo = u"luis.mera@meraycia.ec"_s;
    QCOMPARE(textos(pruebas::esperar(codigos.pedirCodigoDeRecuperacion(u"nadie@meraycia.ec"_s))),
             u"No hay ninguna cuenta con este correo."_s);
    QVERIFY(pruebas::esperar(codigos.pedirCodigoDeRecuperacion(correo)).isValid());
    QVERIFY_THROWS_EXCEPTION(svc::ApiException, pruebas::esperar(codigos.pedirCodigoDeRecuperacion(correo)));
    QCOMPARE(textos(pruebas::esperar(
                 codigos.cambiarLaContrasena(correo, u"111111"_s, u"Mera#2025"_s, u"Mera#2025"_s))),
             u"Este código venció: valía una hora. Pide uno nuevo."_s);
    QVERIFY(pruebas::esperar(codigos.cambiarLaContrasena(correo, u"123456"_s, u"Mera#2025"_s, u"Mera#2025"_s))
                .hasErrors());
    QVERIFY(pruebas::esperar(codigos.cambiarLaContrasena(correo, u"482915"_s, u"Mera#2025"_s, u"Mera#2025"_s))
                .isValid());
}

// Walks through the account page with one session. Deletion has to come after the edits and
// password changes, since the fiscal data can no longer be read afterwards.
void PruebaCuentaYRegistro::paginaDeCuenta() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const Cuenta cuenta;
    const auto info = pruebas::esperar(cuenta.leerInformacionFiscal());
    QVERIFY(info && info->identificacionFija);
    QVERIFY(!info->apellido1);

    // Works on a copy so that only the identification differs. It is refused because the data was
    // read with identificacionFija set.
    auto cambiada = *info;
    cambiada.identificacion = u"0991234567001"_s;
    const auto rechazada = pruebas::esperar(cuenta.guardarInformacionFiscal(cambiada));
    QVERIFY(!rechazada.ok);
    QCOMPARE(
        rechazada.mensaje,
        std::optional<QString>(u"Tu identificación ya no puede cambiar: ya emitimos facturas con ella."_s));
    // Starts again from the data first read, not from the rejected copy, whose changed
    // identification would be refused once more.
    auto nueva = *info;
    nueva.telefono1 = u"042 563 411"_s;
    const auto guardada = pruebas::esperar(cuenta.guardarInformacionFiscal(nueva));
    QVERIFY(guardada.ok);
    // Reads again from the service, which proves the phone was stored and not merely accepted.
    QCOMPARE(pruebas::esperar(cuenta.leerInformacionFiscal())->telefono1, nueva.telefono1);

    const auto mal = pruebas::esperar(cuenta.cambiarClave(u"Otra.2024"_s, u"Clave.2025"_s, u"Clave.2025"_s));
    QCOMPARE(mal.mensaje, std::optional<QString>(u"La contraseña actual no es correcta."_s));
    QVERIFY(!mal.ok);
    // The current password is right and only the confirmation differs. Neither refusal may alter
    // the password, as the next call still uses the old one.
    QVERIFY(!pruebas::esperar(cuenta.cambiarClave(u"Clave.2024"_s, u"Clave.2025"_s, u"Clave.2026"_s)).ok);
    QVERIFY(pruebas::esperar(cuenta.cambiarClave(u"Clave.2024"_s, u"Clave.2025"_s, u"Clave.2025"_s)).ok);

    // Naming an address other than the signed-in one is refused and must leave the account in
    // place for the real deletion that follows.
    QVERIFY(!pruebas::esperar(cuenta.eliminar(u"luis.mera@meraycia.ec"_s)).ok);
    const auto baja = pruebas::esperar(cuenta.eliminar(u"ana.torres@torresasociados.ec"_s));
    QVERIFY(baja.ok);
    QVERIFY(baja.mensaje);
    // After the deletion the read yields an empty optional rather than an exception.
    QVERIFY(!pruebas::esperar(cuenta.leerInformacionFiscal()));

    e.servicio().caducarTokens(); // a session call refused with 401 and no way back in
    // Uses a write because it lets the failure through; leerInformacionFiscal would turn it into
    // an empty optional.
    QVERIFY_THROWS_EXCEPTION(svc::ApiException,
                             pruebas::esperar(cuenta.eliminar(u"ana.torres@torresasociados.ec"_s)));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after the class because its generated code needs the full definition, which exists only in this
// source.
QTEST_GUILESS_MAIN(PruebaCuentaYRegistro)
#include "prueba_cuenta_y_registro.moc"
