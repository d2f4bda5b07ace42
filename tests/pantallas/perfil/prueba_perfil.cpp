/*
 * Drives the account page as a person would, pressing rows and buttons against a scripted service,
 * and checks what the page shows, what it sent, and what remains in the session and the credential
 * store. Before a test or data row runs, init() builds a new service, signs a user in and fills an
 * in-memory store; the test then creates the page, opens a form by its row, arranges a failure if
 * the case needs one, and polls for the result. The routes and the tests share the service's
 * "perfil" state, so editing that entry changes the answers.
 */
#include "entorno.h"

#include "common/para_pruebas.h"
#include "perfil.h"
#include "piezas/aviso_de_fallo.h"
#include "piezas/campo.h"
#include "piezas/detalle.h"
#include "piezas/hoja_de_decision.h"
#include "piezas/navegacion.h"
#include "piezas/texto.h"
#include "runtime/errores.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "sesion/sesion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;
using Formulario = tavia::PerfilPage::Formulario;

namespace {

// The same address serves as the session's user, the e-mail on show and the stored user name, so
// the deletion check can compare what is typed with what the service knows.
const QString kAna = u"ana.torres@torresasociados.ec"_s;

// Without text the message list stays empty, and the page has to fall back on its own wording,
// such as "Perfil guardado."
Respuesta hecho(const QString &texto, bool conTexto) {
    boost::json::array m;
    if (conTexto)
        m.push_back(prueba::mensaje(texto, 4));
    return Respuesta::sobre(true, m);
}

// A refusal is the same envelope as a success with false in it, not a failed call. The page words
// the two differently: its fallback for a silent refusal ends in "Vuelva a intentarlo.", the one
// for a 500 in "Vuelva a intentarlo en unos minutos."
Respuesta negado(const QString &texto, bool conTexto) {
    boost::json::array m;
    if (conTexto)
        m.push_back(prueba::mensaje(texto, 1));
    return Respuesta::sobre(false, m);
}

// An absent key reads as an empty string, so the routes and the body checks treat a missing field
// and an empty one alike.
QString leer(const boost::json::object &o, const char *clave) {
    return o.contains(clave) ? prueba::desdeJson(o.at(clave)) : QString();
}

// The account page's three calls, over a small state: the billing record, the password and
// whether the service answers without texts ("callado").
void registrarCuentaDePrueba(prueba::ServicioDePrueba &s) {
    auto &e = s.estado(u"perfil"_s);
    boost::json::object fiscal;
    // The record is read under capitalised keys but saved under keys that start in lower case,
    // such as "identificacion" and "nombre1". Keep both spellings in step with the page.
    fiscal["Identificacion"] = "1712345678";
    fiscal["Nombre1"] = "Ana Lucía";
    fiscal["Apellido1"] = "Torres Vela";
    fiscal["Direccion1"] = "Av. Amazonas N34-120 y Juan Pablo Sanz, Quito";
    fiscal["Telefono1"] = "0991234567";
    fiscal["CorreoElectronico"] = "facturas@torresasociados.ec";
    fiscal["IdentificacionFija"] = false;
    e["fiscal"] = fiscal;
    e["clave"] = "Clave.2024";
    e["callado"] = false;
    // The flag is read when a request arrives, not when the route is registered, so fallar() can
    // silence the service after the page is already open.
    auto callado = [&s] { return s.estado(u"perfil"_s).at("callado").as_bool(); };

    s.ruta(Base::api, "GET", u"/api/cliente/InformacionFiscal"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        return Respuesta::sobre(s.estado(u"perfil"_s).at("fiscal"));
    });
    s.ruta(Base::api, "POST", u"/api/cliente/InformacionFiscal"_s, [&s, callado](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        // Ten digits, optionally followed by three more: "1712345678" and "1712345678001" pass,
        // "17123" fails, and so would 11 or 12 digits. Blanks around the number are trimmed before
        // the match.
        static const QRegularExpression cedulaORuc(u"^\\d{10}(\\d{3})?$"_s);
        if (!cedulaORuc.match(leer(p.json(), "identificacion").trimmed()).hasMatch())
            return negado(u"La cédula debe tener 10 dígitos y el RUC 13."_s, !callado());
        // The record in the state is not updated, so a later read would still give the initial
        // data. The tests judge a save by the request body and by what the page shows.
        return hecho(u"Guardamos tus datos de facturación."_s, !callado());
    });
    s.ruta(Base::api, "POST", u"/api/auth/password"_s, [&s, callado](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto cuerpo = p.json();
        auto &estado = s.estado(u"perfil"_s);
        // The current password is checked before the new ones are compared. A form sent empty is
        // therefore refused for its current password, although its two empty new ones agree.
        if (leer(cuerpo, "currentPassword") != prueba::desdeJson(estado.at("clave")))
            return negado(u"La contraseña actual no es correcta."_s, !callado());
        if (leer(cuerpo, "newPassword") != leer(cuerpo, "confirmNewPassword"))
            return negado(u"Las contraseñas nuevas no coinciden."_s, !callado());
        // The accepted password becomes the expected one, so a second change in the same test
        // would have to give it as the current password.
        estado["clave"] = prueba::texto(leer(cuerpo, "newPassword"));
        return hecho(u"Tu contraseña cambió."_s, !callado());
    });
    s.ruta(Base::api, "POST", u"/api/tavia/cuenta/Eliminar"_s, [&s, callado](const Peticion &p) {
        prueba::SesionDePrueba sesion;
        // Besides refusing a request without a session, this call fills in whose session it is,
        // which the next check needs.
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        if (leer(p.json(), "usuario").compare(sesion.usuario, Qt::CaseInsensitive) != 0)
            return negado(u"Solo puedes eliminar tu propia cuenta."_s, !callado());
        // The presence of the key decides, not its value. It is not part of the initial state;
        // fallar() adds it for the refused rows.
        if (s.estado(u"perfil"_s).contains("negar"))
            return negado(u"Tu suscripción tiene facturas pendientes; escríbenos para cerrarla."_s,
                          !callado());
        return hecho(u"Eliminamos tu cuenta y tus datos."_s, !callado());
    });
}

// What a data row asks fallar() to arrange. The service has its own prueba::Falla, always written
// here with its namespace, so the unqualified name means this one.
enum class Falla { ninguna, callado, error500, negada, negadaCallada };

// The account page's pieces, as a person would find them on screen.
tavia::Pulsable *filaDe(const QWidget *pagina, const QString &texto) {
    // Rows share one object name and are told apart by their label, which must match exactly,
    // accents included. An unknown label gives null, so callers have to pass the text of a row
    // that exists.
    for (auto *f : pagina->findChildren<tavia::Pulsable *>(u"opcion"_s))
        if (f->etiqueta() == texto)
            return f;
    return nullptr;
}
// The form the page shows, none when all are closed.
Formulario *formularioDe(const QWidget *pagina) {
    // isVisibleTo() follows the hidden flags from the form up to the page, so closed forms that
    // still exist as children are passed over, and the answer does not depend on the window being
    // on screen.
    for (auto *f : pagina->findChildren<Formulario *>())
        if (f->isVisibleTo(pagina))
            return f;
    return nullptr;
}
// The name is the field's object name, not the label a person reads; it has to agree with the name
// the page gives the field.
tavia::Campo *campo(const Formulario *form, const QString &nombre) {
    return form->findChild<tavia::Campo *>(nombre);
}
// Each of the three forms names its main button the same, so this finds the one that saves,
// changes the password or deletes the account.
tavia::BotonPlano *principal(const Formulario *form) {
    return form->findChild<tavia::BotonPlano *>(u"principal"_s);
}

} // namespace

// Lets Falla be stored in a QTest data column and fetched back. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace closes.
Q_DECLARE_METATYPE(Falla)

class PruebaPerfil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name and signature: init() and cleanup() run around each test
    // and each of its data rows, and a slot ending in _data fills the table for the test it is
    // named after. A renamed test needs its _data slot renamed too.
    void init();
    void cleanup();
    void unFormularioALaVez();
    void guardarPerfil_data();
    void guardarPerfil();
    void perfilConIdentificacionFija();
    void perfilSinLeer();
    void elTecladoEnLosFormularios_data();
    void elTecladoEnLosFormularios();
    void cambiarClave_data();
    void cambiarClave();
    void claveCambiadaAunqueNoSeGuardeAqui();
    void eliminar_data();
    void eliminar();
    void notificaciones();
    void permisoParaLaIa();
    void cerrarSesion_data();
    void cerrarSesion();
    void tituloAlineadoConLasTarjetas_data();
    void tituloAlineadoConLasTarjetas();

private:
    void crear();
    Formulario *abrir(const QString &fila);
    void fallar(Falla f, const QString &ruta);
    QString error() const;
    QString abierta() const;
    std::optional<std::pair<QString, QString>> confirmacion() const;
    QString nombreMostrado() const;
    QByteArray cuerpoDe(const QString &ruta) const;

    // Members are destroyed in reverse order of declaration, so the page goes before the session
    // object it points to, and that before the environment, matching cleanup().
    std::unique_ptr<pruebas::Entorno> _e;
    // Shared with the CredentialsService inside _sesion, so a test can read what the page stored
    // or make the store fail while the page is running.
    std::shared_ptr<svc::AlmacenEnMemoria> _almacen;
    std::unique_ptr<tavia::Sesion> _sesion;
    std::unique_ptr<tavia::PerfilPage> _pagina;
    // Counts calls of the callback the page gets for leaving; 1 means the user left once, 0 that
    // the user stayed.
    int _salidas = 0;
};

// Everything is rebuilt here, so a password changed or a store made to fail in one data row does
// not reach the next.
void PruebaPerfil::init() {
    _e = std::make_unique<pruebas::Entorno>();
    registrarCuentaDePrueba(_e->servicio());
    _e->iniciarSesion(kAna);
    // Session::current() is shared state outside the page, so its user has to be filled in before
    // a test creates the page. This name is the one expected on show after a failed save.
    auto &u = svc::Session::current().user;
    u.name = u"Ana Lucía Torres Vela"_s;
    u.email = kAna;
    _almacen = std::make_shared<svc::AlmacenEnMemoria>();
    // The stored password equals the one the service expects at the start, so a test can tell a
    // kept password from a replaced one.
    _almacen->valores = {
        {u"OrganizationId"_s, u"310"_s}, {u"User"_s, kAna}, {u"Password"_s, u"Clave.2024"_s}};
    _sesion = std::make_unique<tavia::Sesion>(svc::AppConfig{}, svc::CredentialsService(_almacen));
    _salidas = 0;
}

// The error capture is dropped first because its callback may refer to a local list of a test that
// has already returned, also when a failed check ended that test early. Then the page goes before
// the session object it holds by raw pointer.
void PruebaPerfil::cleanup() {
    svc::paraPruebas::capturarErrores({});
    _pagina.reset();
    _sesion.reset();
    _e.reset();
}

// Not part of init(), so that a test can first change the session or the service state the page
// will read. The fixed phone size keeps the layout the same between runs.
void PruebaPerfil::crear() {
    _pagina = std::make_unique<tavia::PerfilPage>(_sesion.get(), tavia::Clientes{}, [this] { ++_salidas; });
    _pagina->resize(390, 844);
    _pagina->show();
    QVERIFY(QTest::qWaitForWindowExposed(_pagina.get()));
}

// Pressing a row toggles its form: the result is the form now open, or null when the press closed
// it.
Formulario *PruebaPerfil::abrir(const QString &fila) {
    filaDe(_pagina.get(), fila)->pulsar();
    return formularioDe(_pagina.get());
}

// For the 500 the timing of the call matters: it hits whichever request to that path comes next,
// so a test that wants the save to fail calls this after the form has loaded. The route argument
// plays no part in the other cases.
void PruebaPerfil::fallar(Falla f, const QString &ruta) {
    if (f == Falla::callado || f == Falla::negadaCallada)
        _e->servicio().estado(u"perfil"_s)["callado"] = true;
    if (f == Falla::negada || f == Falla::negadaCallada)
        _e->servicio().estado(u"perfil"_s)["negar"] = true;
    if (f == Falla::error500)
        _e->servicio().fallar(ruta, {prueba::Falla::error500, 0});
}

// The banner of the open form.
QString PruebaPerfil::error() const {
    // No open form and no banner both give an empty string, so the tests can poll this until the
    // expected text appears.
    auto *form = formularioDe(_pagina.get());
    auto *aviso = form ? form->findChild<tavia::AvisoDeFallo *>(u"aviso"_s) : nullptr;
    return aviso ? aviso->mensaje() : QString();
}

// Which form is open, by its name; empty when none is.
QString PruebaPerfil::abierta() const {
    auto *form = formularioDe(_pagina.get());
    return form ? form->objectName() : QString();
}

// The confirmation shown under a row, by its name, with its text.
std::optional<std::pair<QString, QString>> PruebaPerfil::confirmacion() const {
    // What the page dropped goes before it paints again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The profile's confirmation is looked for first, so if both were on show that one would be
    // reported. Name and text are returned together to prove that the message stands under the
    // right row.
    for (const QString &nombre : {u"confirmacionDePerfil"_s, u"confirmacionDeClave"_s})
        if (auto *t = _pagina->findChild<tavia::Texto *>(nombre); t && t->isVisibleTo(_pagina.get()))
            return std::make_pair(nombre, t->texto());
    return std::nullopt;
}

// Looks the text up again at each call, so it also holds if the page rebuilds that widget after a
// save.
QString PruebaPerfil::nombreMostrado() const {
    return _pagina->findChild<tavia::Texto *>(u"nombre"_s)->texto();
}

// Gives the last request to the path, whatever its method. Reading and saving the profile share
// one path, so this is the saved body only once the save has been sent. No request gives an empty
// array, which is not valid JSON to parse.
QByteArray PruebaPerfil::cuerpoDe(const QString &ruta) const {
    const auto r = _e->servicio().registroDe(ruta);
    return r.isEmpty() ? QByteArray() : r.last().cuerpo;
}

// Pressing another row swaps the open form, pressing the same row closes it, and text typed into a
// closed form is gone when it opens again.
void PruebaPerfil::unFormularioALaVez() {
    crear();
    QVERIFY(!formularioDe(_pagina.get()));
    abrir(u"Editar perfil"_s);
    QCOMPARE(abierta(), u"formularioDePerfil"_s);
    QCOMPARE(formularioDe(_pagina.get())->findChildren<tavia::Campo *>().size(), 6);
    // The profile form is still open here, so this press has to close it as well as open the
    // password form.
    auto *clave = abrir(u"Cambiar contraseña"_s);
    QCOMPARE(abierta(), u"formularioDeClave"_s);
    QCOMPARE(clave->findChildren<tavia::Campo *>().size(), 3);
    QVERIFY(campo(clave, u"claveActual"_s)->esClave());
    campo(clave, u"claveActual"_s)->setTexto(u"algo"_s);
    abrir(u"Cambiar contraseña"_s);
    QVERIFY(abierta().isEmpty());
    // Closing a form without saving must not look like a success.
    QVERIFY(!confirmacion());
    // Opened again it starts afresh; "Cancelar" only closes it.
    clave = abrir(u"Cambiar contraseña"_s);
    QCOMPARE(campo(clave, u"claveActual"_s)->texto(), QString());
    clave->findChild<tavia::BotonPlano *>(u"cancelar"_s)->pulsar();
    QVERIFY(abierta().isEmpty());
    // Neither closing by the row nor "Cancelar" may send anything.
    QVERIFY(_e->servicio().registroDe(u"/api/auth/password"_s).isEmpty());
}

void PruebaPerfil::guardarPerfil_data() {
    QTest::addColumn<QString>("identificacion");
    QTest::addColumn<QString>("nombres");
    QTest::addColumn<QString>("apellidos");
    QTest::addColumn<Falla>("falla");
    QTest::addColumn<QString>("esperado"); // the confirmation, or the error when `guardado` is false
    QTest::addColumn<bool>("guardado");
    QTest::addColumn<QString>("nombre");
    // Blanks around the names are kept in the request but not on show: "  Rosa Elena " and " Pinto
    // Vera " are shown as "Rosa Elena Pinto Vera".
    QTest::newRow("guardado") << u"1712345678001"_s << u"  Rosa Elena "_s << u" Pinto Vera "_s
                              << Falla::ninguna << u"Guardamos tus datos de facturación."_s << true
                              << u"Rosa Elena Pinto Vera"_s;
    // A first name of blanks alone counts as none, so the page shows "Pinto" with no space before
    // it. The silent service brings out the page's own confirmation.
    QTest::newRow("solo apellidos, sin texto") << u"1712345678"_s << u"   "_s << u"Pinto"_s << Falla::callado
                                               << u"Perfil guardado."_s << true << u"Pinto"_s;
    // Five digits reach the service and are refused there, so the text expected is the service's.
    QTest::newRow("rechazado") << u"17123"_s << u"Rosa"_s << u"Pinto"_s << Falla::ninguna
                               << u"La cédula debe tener 10 dígitos y el RUC 13."_s << false << QString();
    QTest::newRow("rechazado sin texto")
        << u"17123"_s << u"Rosa"_s << u"Pinto"_s << Falla::callado
        << u"No pudimos guardar tu perfil. Vuelva a intentarlo."_s << false << QString();
    QTest::newRow("falla") << u"1712345678"_s << u"Rosa"_s << u"Pinto"_s << Falla::error500
                           << u"No pudimos guardar tu perfil. Vuelva a intentarlo en unos minutos."_s << false
                           << QString();
}

void PruebaPerfil::guardarPerfil() {
    QFETCH(QString, identificacion);
    QFETCH(QString, nombres);
    QFETCH(QString, apellidos);
    QFETCH(Falla, falla);
    QFETCH(QString, esperado);
    QFETCH(bool, guardado);
    QFETCH(QString, nombre);
    crear();
    auto *form = abrir(u"Editar perfil"_s);
    // No event has been processed since the form opened, so the answer cannot have arrived yet and
    // the loading state can be checked without a race.
    QVERIFY(!form->listo());
    QCOMPARE(campo(form, u"nombres"_s)->controlador()->placeholderText(), u"Cargando…"_s);
    QTRY_VERIFY(form->listo());
    QCOMPARE(campo(form, u"direccion"_s)->texto(), u"Av. Amazonas N34-120 y Juan Pablo Sanz, Quito"_s);
    QVERIFY(campo(form, u"identificacion"_s)->activo());
    campo(form, u"identificacion"_s)->setTexto(identificacion);
    campo(form, u"nombres"_s)->setTexto(nombres);
    campo(form, u"apellidos"_s)->setTexto(apellidos);
    // Set after the form has loaded: reading and saving share this path, and an earlier failure
    // would hit the read instead.
    fallar(falla, u"/api/cliente/InformacionFiscal"_s);
    principal(form)->pulsar();
    // The button changes its text within the press itself, before any answer; the second press
    // must then send nothing, which the request count at the end confirms.
    QCOMPARE(principal(form)->texto(), u"Guardando…"_s);
    principal(form)->pulsar(); // busy: ignored
    if (guardado) {
        QTRY_VERIFY(!formularioDe(_pagina.get()));
        // A widget added to a shown layout shows itself on the next pass of the event loop.
        QTRY_COMPARE(confirmacion(), std::optional(std::make_pair(u"confirmacionDePerfil"_s, esperado)));
        QCOMPARE(nombreMostrado(), nombre);
        // Sent as typed, not trimmed.
        const auto cuerpo =
            boost::json::parse(cuerpoDe(u"/api/cliente/InformacionFiscal"_s).toStdString()).as_object();
        QCOMPARE(leer(cuerpo, "nombre1"), nombres);
        QCOMPARE(leer(cuerpo, "apellido1"), apellidos);
        // A field nobody touched is still sent with the value that was read.
        QCOMPARE(leer(cuerpo, "correoElectronico"), u"facturas@torresasociados.ec"_s);
        // Tapping a form row clears the confirmation.
        abrir(u"Cambiar contraseña"_s);
        QVERIFY(!confirmacion());
    } else {
        // After a failure the form stays open with its text and can be sent again; the name at the
        // top stays the old one.
        QTRY_COMPARE(error(), esperado);
        QVERIFY(!form->ocupado());
        QCOMPARE(principal(form)->texto(), u"Guardar"_s);
        QCOMPARE(campo(form, u"nombres"_s)->texto(), nombres); // kept as typed
        QCOMPARE(nombreMostrado(), u"Ana Lucía Torres Vela"_s);
    }
    QCOMPARE(_e->servicio().registroDe(u"/api/cliente/InformacionFiscal"_s).size(), 2); // read and one save
}

// An identification that cannot change is switched off in the form but still sent with the rest.
// The flag is set before the page exists, so the form's read already carries it.
void PruebaPerfil::perfilConIdentificacionFija() {
    _e->servicio().estado(u"perfil"_s)["fiscal"].as_object()["IdentificacionFija"] = true;
    crear();
    auto *form = abrir(u"Editar perfil"_s);
    QTRY_VERIFY(form->listo());
    QVERIFY(!campo(form, u"identificacion"_s)->activo());
    QVERIFY(campo(form, u"nombres"_s)->activo());
    principal(form)->pulsar();
    QTRY_VERIFY(confirmacion());
    const auto cuerpo =
        boost::json::parse(cuerpoDe(u"/api/cliente/InformacionFiscal"_s).toStdString()).as_object();
    QCOMPARE(leer(cuerpo, "identificacion"), u"1712345678"_s);
}

// If the profile cannot be read, its fields stay switched off and the main button sends nothing,
// so empty fields can't overwrite the real record.
void PruebaPerfil::perfilSinLeer() {
    _e->servicio().fallar(u"/api/cliente/InformacionFiscal"_s, {prueba::Falla::error500, 0});
    crear();
    auto *form = abrir(u"Editar perfil"_s);
    principal(form)->pulsar(); // still loading: nothing
    QTRY_COMPARE(error(), u"No pudimos leer tu perfil. Cierra y vuelve a abrir «Editar perfil»."_s);
    QCOMPARE(campo(form, u"nombres"_s)->controlador()->placeholderText(), QString());
    QVERIFY(!campo(form, u"nombres"_s)->activo());
    principal(form)->pulsar();
    // Something that must not happen cannot be polled for, so the event loop runs for 50 ms to let
    // a wrongly sent request show up. The one request counted is the failed read.
    QTest::qWait(50);
    QCOMPARE(_e->servicio().registroDe(u"/api/cliente/InformacionFiscal"_s).size(), 1);
    QCOMPARE(principal(form)->texto(), u"Guardar"_s);
}

void PruebaPerfil::elTecladoEnLosFormularios_data() {
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QString>("primero"); // the field that takes the keyboard
    QTest::addColumn<bool>("fija");       // the identification cannot change
    QTest::addColumn<bool>("guardar");    // closed by saving, else by "Cancelar"
    QTest::newRow("Editar perfil") << u"Editar perfil"_s << u"identificacion"_s << false << false;
    // With the identification switched off the keyboard has to skip it and land on the next field,
    // the names.
    QTest::newRow("Editar perfil, cédula fija, guardado")
        << u"Editar perfil"_s << u"nombres"_s << true << true;
    QTest::newRow("Cambiar contraseña") << u"Cambiar contraseña"_s << u"claveActual"_s << false << false;
    QTest::newRow("Eliminar mi cuenta")
        << u"Eliminar mi cuenta"_s << u"correoDeConfirmacion"_s << false << false;
}

// A form opened from the keyboard takes it on its first field that takes typing (the profile's
// once its data has come), and gives it back to its row, with its ring, when it closes.
void PruebaPerfil::elTecladoEnLosFormularios() {
    QFETCH(QString, fila);
    QFETCH(QString, primero);
    QFETCH(bool, fija);
    QFETCH(bool, guardar);
    _e->servicio().estado(u"perfil"_s)["fiscal"].as_object()["IdentificacionFija"] = fija;
    crear();
    // Qt reports a focus widget only while one of the application's windows is active, so this has
    // to come before the focus checks.
    QApplication::setActiveWindow(_pagina.get());
    QVERIFY(QTest::qWaitForWindowActive(_pagina.get()));
    tavia::Pulsable *opcion = filaDe(_pagina.get(), fila);
    // The row is focused with the Tab reason and pressed with Return so that the page sees
    // keyboard use, which the ring at the end depends on.
    opcion->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opcion, Qt::Key_Return);
    Formulario *form = formularioDe(_pagina.get());
    QVERIFY(form);
    QLineEdit *entrada = campo(form, primero)->controlador();
    // Polled because the profile's fields take the keyboard only after their data has arrived.
    QTRY_COMPARE(QApplication::focusWidget(), entrada);
    const QString antes = entrada->text();
    QTest::keyClicks(QApplication::focusWidget(), u"x"_s);
    // The typed letter must be added to the text: "1712345678" goes from 10 characters to 11. If
    // the text were selected on taking focus, the letter would replace it and this would fail.
    QCOMPARE(entrada->text().size(), antes.size() + 1);
    tavia::BotonPlano *boton =
        guardar ? principal(form) : form->findChild<tavia::BotonPlano *>(u"cancelar"_s);
    boton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(boton, Qt::Key_Return);
    // "Cancelar" closes the form by itself, while saving closes it only after the service answers,
    // hence the wait.
    QTRY_VERIFY(!formularioDe(_pagina.get()));
    // Not polled: the row must have the keyboard back by the time the form is seen closed.
    QCOMPARE(QApplication::focusWidget(), opcion);
    QVERIFY(opcion->conAnillo());
}

void PruebaPerfil::cambiarClave_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("nueva");
    QTest::addColumn<QString>("repetida");
    QTest::addColumn<Falla>("falla");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<bool>("cambiada");
    // The new password has an inner and a trailing space, so trimming it anywhere on the way to
    // the service or the store would fail the row.
    QTest::newRow("cambiada") << u"Clave.2024"_s << u"Quito 2025 "_s << u"Quito 2025 "_s << Falla::ninguna
                              << u"Tu contraseña cambió."_s << true;
    QTest::newRow("cambiada sin texto") << u"Clave.2024"_s << u"Quito.2025"_s << u"Quito.2025"_s
                                        << Falla::callado << u"Contraseña cambiada."_s << true;
    // The page sends even an empty form and leaves the judging to the service, whose first check
    // is the current password.
    QTest::newRow("vacía") << QString() << QString() << QString() << Falla::ninguna
                           << u"La contraseña actual no es correcta."_s << false;
    // The mismatch is found by the service too, so the body checks at the end of the test hold for
    // this row as well.
    QTest::newRow("no coinciden") << u"Clave.2024"_s << u"Quito.2025"_s << u"Quito.2026"_s << Falla::ninguna
                                  << u"Las contraseñas nuevas no coinciden."_s << false;
    QTest::newRow("rechazada sin texto")
        << u"Otra"_s << u"Quito.2025"_s << u"Quito.2025"_s << Falla::callado
        << u"No pudimos cambiar la contraseña. Vuelva a intentarlo."_s << false;
    QTest::newRow("falla") << u"Clave.2024"_s << u"Quito.2025"_s << u"Quito.2025"_s << Falla::error500
                           << u"No pudimos cambiar la contraseña. Vuelva a intentarlo en unos minutos."_s
                           << false;
}

void PruebaPerfil::cambiarClave() {
    QFETCH(QString, actual);
    QFETCH(QString, nueva);
    QFETCH(QString, repetida);
    QFETCH(Falla, falla);
    QFETCH(QString, esperado);
    QFETCH(bool, cambiada);
    crear();
    auto *form = abrir(u"Cambiar contraseña"_s);
    campo(form, u"claveActual"_s)->setTexto(actual);
    campo(form, u"claveNueva"_s)->setTexto(nueva);
    campo(form, u"claveRepetida"_s)->setTexto(repetida);
    // Opening this form does not depend on a read from this path, so a failure set here hits the
    // change itself.
    fallar(falla, u"/api/auth/password"_s);
    principal(form)->pulsar();
    if (cambiada) {
        QTRY_VERIFY(!formularioDe(_pagina.get()));
        QTRY_COMPARE(confirmacion(), std::optional(std::make_pair(u"confirmacionDeClave"_s, esperado)));
        // The stored log-in data keeps working for the silent renewal.
        QCOMPARE(_almacen->valores.value(u"Password"_s), nueva);
        QCOMPARE(_almacen->valores.value(u"User"_s), kAna);
    } else {
        QTRY_COMPARE(error(), esperado);
        QVERIFY(!form->ocupado());
        // A refused or failed change must leave the stored password alone, since the old one is
        // still valid at the service.
        QCOMPARE(_almacen->valores.value(u"Password"_s), u"Clave.2024"_s);
    }
    // Exactly as typed, in the order current, new, repeated.
    const auto cuerpo = boost::json::parse(cuerpoDe(u"/api/auth/password"_s).toStdString()).as_object();
    QCOMPARE(leer(cuerpo, "currentPassword"), actual);
    QCOMPARE(leer(cuerpo, "newPassword"), nueva);
    QCOMPARE(leer(cuerpo, "confirmNewPassword"), repetida);
}

// The change counts as done once the service accepts it: a store that fails afterwards is logged,
// and the person still sees the confirmation.
void PruebaPerfil::claveCambiadaAunqueNoSeGuardeAqui() {
    QStringList lineas;
    // The callback refers to this test's local list; cleanup() removes it before the page is torn
    // down.
    svc::paraPruebas::capturarErrores([&lineas](const QString &l) { lineas.append(l); });
    crear();
    auto *form = abrir(u"Cambiar contraseña"_s);
    campo(form, u"claveActual"_s)->setTexto(u"Clave.2024"_s);
    campo(form, u"claveNueva"_s)->setTexto(u"Quito.2025"_s);
    campo(form, u"claveRepetida"_s)->setTexto(u"Quito.2025"_s);
    // The store fails from here on, before the press, so the first write after the service's
    // answer already meets the failure.
    _almacen->fallar = true;
    principal(form)->pulsar();
    QTRY_COMPARE(confirmacion(),
                 std::optional(std::make_pair(u"confirmacionDeClave"_s, u"Tu contraseña cambió."_s)));
    // The store could neither keep the new password nor drop the old one: both logged, never the
    // password itself.
    QCOMPARE(lineas.size(), 2);
    for (const QString &linea : std::as_const(lineas))
        QVERIFY2(!linea.contains(u"Quito.2025"_s) && !linea.contains(u"Clave.2024"_s), qPrintable(linea));
}

void PruebaPerfil::eliminar_data() {
    QTest::addColumn<QString>("correo");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<bool>("listo");
    QTest::addColumn<Falla>("falla");
    QTest::addColumn<QString>("esperado"); // empty: the user leaves
    // The typed address matches the session's despite the blanks around it and the different
    // letter case.
    QTest::newRow("confirmada") << kAna << u"  ANA.Torres@TorresAsociados.ec "_s << true << Falla::ninguna
                                << QString();
    QTest::newRow("confirmada sin texto") << kAna << kAna << true << Falla::callado << QString();
    // The start of the address is not enough; the whole of it has to be typed.
    QTest::newRow("no coincide") << kAna << u"ana.torres@"_s << false << Falla::ninguna << QString();
    // Two empty texts are equal, yet the form must not become ready: without an address in the
    // session there is nothing to confirm.
    QTest::newRow("sesión sin correo") << QString() << QString() << false << Falla::ninguna << QString();
    QTest::newRow("rechazada") << kAna << kAna << true << Falla::negada
                               << u"Tu suscripción tiene facturas pendientes; escríbenos para cerrarla."_s;
    QTest::newRow("rechazada sin texto") << kAna << kAna << true << Falla::negadaCallada
                                         << u"No pudimos eliminar tu cuenta. Vuelva a intentarlo."_s;
    QTest::newRow("falla") << kAna << kAna << true << Falla::error500
                           << u"No pudimos eliminar tu cuenta. Vuelva a intentarlo en unos minutos."_s;
}

void PruebaPerfil::eliminar() {
    QFETCH(QString, correo);
    QFETCH(QString, escrito);
    QFETCH(bool, listo);
    QFETCH(Falla, falla);
    QFETCH(QString, esperado);
    // Set before the page is created, so the page cannot have picked up the address from init().
    svc::Session::current().user.email = correo;
    crear();
    auto *form = abrir(u"Eliminar mi cuenta"_s);
    QVERIFY(!form->listo());
    campo(form, u"correoDeConfirmacion"_s)->setTexto(escrito);
    // Readiness follows the typed text at once, with no answer from the service involved.
    QCOMPARE(form->listo(), listo);
    fallar(falla, u"/api/tavia/cuenta/Eliminar"_s);
    principal(form)->pulsar();
    // Pressing the button of a form that is not ready must do nothing; the short wait gives a
    // wrongly sent request time to appear.
    if (!listo) {
        QTest::qWait(50);
        QVERIFY(_e->servicio().registroDe(u"/api/tavia/cuenta/Eliminar"_s).isEmpty());
        QCOMPARE(principal(form)->texto(), u"Eliminar"_s);
        return;
    }
    QCOMPARE(principal(form)->texto(), u"Eliminando…"_s);
    // Deleting the account also signs the person out: the leaving callback runs once, the token
    // goes and the store is emptied.
    if (esperado.isEmpty()) {
        QTRY_COMPARE(_salidas, 1);
        QVERIFY(!svc::Session::current().authToken);
        QVERIFY(_almacen->valores.isEmpty());
        QVERIFY(!confirmacion());
        const auto cuerpo =
            boost::json::parse(cuerpoDe(u"/api/tavia/cuenta/Eliminar"_s).toStdString()).as_object();
        QCOMPARE(leer(cuerpo, "usuario"), escrito.trimmed()); // trimmed, letter case kept
    } else {
        // After a refusal or a 500 the person stays signed in, with the typed address still in the
        // field for another try.
        QTRY_COMPARE(error(), esperado);
        QCOMPARE(_salidas, 0);
        QVERIFY(svc::Session::current().authToken);
        QCOMPARE(campo(form, u"correoDeConfirmacion"_s)->texto(), escrito);
    }
}

// Builds the page inside a navigator instead of calling crear(), because this row opens a second
// page on top of the first.
void PruebaPerfil::notificaciones() {
    auto *pagina = new tavia::PerfilPage(_sesion.get(), tavia::Clientes{}, [this] { ++_salidas; });
    tavia::Navegador navegador(pagina);
    navegador.resize(390, 844);
    navegador.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navegador));
    filaDe(pagina, u"Notificaciones"_s)->pulsar();
    // Two pages: the account page below and the opened one above it. The new one also carries the
    // title "Mi cuenta" as the place it was opened from.
    QTRY_COMPARE(navegador.paginas(), 2);
    QCOMPARE(tavia::DeDonde::de(navegador.actual()), std::optional<QString>(u"Mi cuenta"_s));
    auto *detalle = navegador.actual()->findChild<tavia::PantallaDeDetalle *>();
    // findChild() looks at descendants and not at the widget itself, so the detail screen is
    // accepted either inside the current page or as the page itself.
    QVERIFY(detalle || qobject_cast<tavia::PantallaDeDetalle *>(navegador.actual()));
}

void PruebaPerfil::permisoParaLaIa() {
    crear();
    filaDe(_pagina.get(), u"Permiso para la IA"_s)->pulsar();
    tavia::HojaDeDecision *hoja = nullptr;
    // The assignment is repeated at each poll, so the pointer is set once the sheet appears; the
    // extra parentheses mark it as an assignment and not a comparison.
    QTRY_VERIFY((hoja = _pagina->findChild<tavia::HojaDeDecision *>()));
    QVERIFY(!_e->servicio().registroDe(u"/api/chat/permiso"_s).isEmpty());
    hoja->botonSecundario()->pulsar();
    QTRY_VERIFY(!_pagina->findChild<tavia::HojaDeDecision *>());
    // The one request is the read made before the sheet was shown; a second would mean that
    // declining had saved something.
    QCOMPARE(_e->servicio().registroDe(u"/api/chat/permiso"_s).size(), 1); // nothing saved
}

void PruebaPerfil::cerrarSesion_data() {
    QTest::addColumn<int>("gesto"); // 0 main button, 1 second button, 2 a tap outside
    QTest::addColumn<bool>("almacenFalla");
    QTest::addColumn<bool>("sale");
    QTest::newRow("cerrar sesión") << 0 << false << true;
    // A store that cannot be cleared must not keep the person signed in: the session ends and the
    // page is left all the same.
    QTest::newRow("el almacén falla") << 0 << true << true;
    QTest::newRow("seguir dentro") << 1 << false << false;
    QTest::newRow("toque fuera") << 2 << false << false;
    // Gesture 3 takes the last branch of the test, the Alt+Left key press that goes back.
    QTest::newRow("atrás") << 3 << false << false;
}

void PruebaPerfil::cerrarSesion() {
    QFETCH(int, gesto);
    QFETCH(bool, almacenFalla);
    QFETCH(bool, sale);
    crear();
    // Set once the page is up, so the failure meets the signing out and not the page's creation.
    _almacen->fallar = almacenFalla;
    filaDe(_pagina.get(), u"Cerrar sesión"_s)->pulsar();
    tavia::HojaDeDecision *hoja = nullptr;
    QTRY_VERIFY((hoja = _pagina->findChild<tavia::HojaDeDecision *>()));
    QCOMPARE(hoja->botonSecundario()->texto(), u"Seguir dentro"_s);
    QCOMPARE(hoja->botonPrincipal()->texto(), u"Cerrar sesión"_s);
    // The click at (10, 10) is in the sheet widget's own coordinates, near its top left corner,
    // where it counts as a tap outside the decision itself.
    if (gesto == 0)
        hoja->botonPrincipal()->pulsar();
    else if (gesto == 1)
        hoja->botonSecundario()->pulsar();
    else if (gesto == 2)
        QTest::mouseClick(hoja, Qt::LeftButton, {}, QPoint(10, 10));
    else
        QTest::keyClick(hoja, Qt::Key_Left, Qt::AltModifier);
    if (sale) {
        QTRY_COMPARE(_salidas, 1);
        QVERIFY(!svc::Session::current().authToken);
        QVERIFY(!svc::Session::current().user.logonName);
    } else {
        // Staying is the absence of an event, so the test waits a little before checking that the
        // session and the stored password are untouched.
        QTest::qWait(50);
        QCOMPARE(_salidas, 0);
        QCOMPARE(svc::Session::current().user.logonName, std::optional<QString>(kAna));
        QCOMPARE(_almacen->valores.value(u"Password"_s), u"Clave.2024"_s);
    }
    // Whatever the gesture, the sheet has to be gone from the page at the end.
    QTRY_VERIFY(!_pagina->findChild<tavia::HojaDeDecision *>());
}

// The page's title keeps to the cards' column whether the list's scroll bar shows or not (a tall
// form brings it, closing the form takes it away), at every width.
void PruebaPerfil::tituloAlineadoConLasTarjetas_data() {
    QTest::addColumn<QSize>("tamano");
    QTest::newRow("telefono") << QSize(390, 844);
    QTest::newRow("tableta") << QSize(1180, 820);
    QTest::newRow("escritorio") << QSize(1280, 832);
    QTest::newRow("escritorio ancho") << QSize(1920, 700);
}

void PruebaPerfil::tituloAlineadoConLasTarjetas() {
    QFETCH(QSize, tamano);
    crear();
    _pagina->resize(tamano);
    tavia::Texto *titulo = nullptr;
    for (auto *t : _pagina->findChildren<tavia::Texto *>())
        if (t->texto() == u"Mi cuenta"_s)
            titulo = t;
    QVERIFY(titulo);
    // The card is the row's second ancestor. This depends on how the page nests its widgets, so an
    // added or removed level changes what is measured.
    QWidget *tarjeta = filaDe(_pagina.get(), u"Editar perfil"_s)->parentWidget()->parentWidget();
    auto *barra = _pagina->findChild<QScrollArea *>()->verticalScrollBar();
    // Both rectangles are mapped to the page's coordinates first, since the two widgets have
    // different parents. Comparing left and right edges checks position and width at once;
    // vertical position is left out.
    const auto alineados = [&] {
        const QRect t(titulo->mapTo(_pagina.get(), QPoint()), titulo->size());
        const QRect c(tarjeta->mapTo(_pagina.get(), QPoint()), tarjeta->size());
        return t.left() == c.left() && t.right() == c.right();
    };
    QTRY_VERIFY(alineados());
    // Remembered rather than assumed, because whether the closed page needs a scroll bar depends
    // on the window's size.
    const bool conBarraAlEmpezar = barra->isVisible();
    auto *form = abrir(u"Editar perfil"_s);
    // Waiting for the profile's data lets the form reach its loaded state before the scroll bar
    // and the alignment are judged.
    QTRY_VERIFY(form->listo());
    QTRY_VERIFY(barra->isVisible()); // six fields do not fit in any of these windows
    QTRY_VERIFY(alineados());
    abrir(u"Editar perfil"_s); // closed again
    // The bar has to return to its state before the form opened, and the title has to line up
    // again after that change of width.
    QTRY_COMPARE(barra->isVisible(), conBarraAlEmpezar);
    QTRY_VERIFY(alineados());
}

// Supplies main() with the QApplication that widgets need. As the Q_OBJECT class is defined in a
// .cpp file, its generated moc code has to be included after the class.
QTEST_MAIN(PruebaPerfil)
#include "prueba_perfil.moc"
