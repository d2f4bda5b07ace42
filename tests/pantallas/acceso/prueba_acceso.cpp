// The signed-out screens against the fake service over loopback: sign-in and its refusals, the
// company choice, sign-up with the e-mail verification, the password recovery by code, and the
// busy state of every form.
#include "entorno.h"
#include "piezas/para_pruebas.h"

#include "acceso.h"
#include "bienvenida.h"
#include "codigo_por_correo.h"
#include "common/excepciones.h"
#include "piezas/abrir.h"
#include "piezas/boton_magenta.h"
#include "piezas/campo.h"
#include "piezas/parrafo.h"
#include "security/session.h"
#include "sesion/sesion.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia;
using prueba::Base;
using prueba::Falla;
using prueba::Respuesta;

namespace {

svc::AppConfig configuracion(bool alta = true, bool recuperacion = true) {
    svc::AppConfig c;
    c.allowUserRegister = alta;
    c.userRegisterType = u"USER"_s;
    c.allowRecoveryMailAccount = recuperacion;
    return c;
}

std::unique_ptr<Sesion> nuevaSesion(svc::AppConfig c = configuracion()) {
    return std::make_unique<Sesion>(c, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()));
}

// The page with counters for its two actions.
struct Pagina {
    explicit Pagina(Sesion &s, bool crear = false)
        : pagina(
              s, tavia::Clientes{}, crear, [this] { ++entradas; }, [this] { ++vueltas; }) {
        pagina.resize(390, 844);
        pagina.show();
    }
    AccesoPage pagina;
    int entradas = 0;
    int vueltas = 0;

    void entrar(const QString &usuario, const QString &clave) {
        pagina.campoUsuario()->setTexto(usuario);
        pagina.campoClave()->setTexto(clave);
        pagina.botonEntrar()->pulsar();
    }
    QString aviso() const { return pagina.aviso() ? pagina.aviso()->mensaje() : QString(); }
};

void teclear(codigo::CajaDeCodigo *caja, const QString &codigo) {
    caja->vaciar();
    QTest::keyClicks(caja->entrada(), codigo);
}

} // namespace

class PruebaAcceso : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ofreceElAlta_data();
    void ofreceElAlta();
    void sinAltaNiRecuperacion();
    void entradaRechazada_data();
    void entradaRechazada();
    void correoSinVerificar();
    void unaSolaEmpresa();
    void eleccionDeEmpresa();
    void pestanasConservanLaEntrada();
    void ocupadoDuranteLaLlamada_data();
    void ocupadoDuranteLaLlamada();
    void altaYVerificacion();
    void altaRechazada();
    void paginasLegales();
    void recuperacion();
    void recuperacionSinCuenta_data();
    void recuperacionSinCuenta();
    void reenvioSinCuenta();
    void pedirCodigoDemasiado();
    void cajaDeCodigo_data();
    void cajaDeCodigo();
    void errorDe_data();
    void errorDe();
};

void PruebaAcceso::ofreceElAlta_data() {
    QTest::addColumn<bool>("permite");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("ofrece");
    QTest::newRow("usuario") << true << u"USER"_s << true;
    QTest::newRow("empresa") << true << u"COMPANY"_s << false;
    QTest::newRow("minusculas") << true << u"user"_s << false;
    QTest::newRow("no permitido") << false << u"USER"_s << false;
}

void PruebaAcceso::ofreceElAlta() {
    QFETCH(bool, permite);
    QFETCH(QString, tipo);
    QFETCH(bool, ofrece);
    svc::AppConfig c;
    c.allowUserRegister = permite;
    c.userRegisterType = tipo;
    QCOMPARE(tavia::ofreceElAlta(c), ofrece);
    QCOMPARE(tavia::ofreceElAlta(svc::AppConfig{}), false); // the start settings

    BienvenidaPage bienvenida(ofrece, {}, {});
    QCOMPARE(bienvenida.botonCrear() != nullptr, ofrece);
    QVERIFY(bienvenida.entrar());
}

void PruebaAcceso::sinAltaNiRecuperacion() {
    pruebas::Entorno e;
    auto s = nuevaSesion(svc::AppConfig{});
    Pagina p(*s, /*crear*/ true);
    // Opened on the sign-up tab while sign-up is not offered: the sign-in form, no tabs, no link.
    QVERIFY(!p.pagina.creando());
    QVERIFY(!p.pagina.alta());
    QVERIFY(!p.pagina.pestanas()->isVisibleTo(&p.pagina));
    QVERIFY(!p.pagina.olvido());
    QVERIFY(p.pagina.campoUsuario()->isVisibleTo(&p.pagina));

    // Both fields empty still asks the service.
    p.entrar({}, {});
    QTRY_VERIFY(!p.pagina.ocupado());
    QCOMPARE(e.servicio().registroDe(u"/api/account/Validity"_s).size(), 1);
    QCOMPARE(p.aviso(), u"El usuario o la contraseña no son correctos."_s);
}

void PruebaAcceso::entradaRechazada_data() {
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("frase");
    enum { nada, sinEmpresas, falla, rechazoConTexto, rechazoSinTexto };
    QTest::newRow("clave equivocada") << int(nada) << u"ana.torres@torresasociados.ec"_s << u"clave.2024"_s
                                      << u"El usuario o la contraseña no son correctos."_s;
    QTest::newRow("usuario desconocido") << int(nada) << u"nadie@ejemplo.ec"_s << u"Clave.2024"_s
                                         << u"El usuario o la contraseña no son correctos."_s;
    QTest::newRow("sin empresas") << int(sinEmpresas) << u"ana.torres@torresasociados.ec"_s << u"Clave.2024"_s
                                  << u"Su cuenta no tiene acceso. Consulte con quien le dio de alta."_s;
    QTest::newRow("la llamada falla") << int(falla) << u"ana.torres@torresasociados.ec"_s << u"Clave.2024"_s
                                      << u"No pudimos iniciar sesión. Vuelva a intentarlo."_s;
    QTest::newRow("la empresa rechaza")
        << int(rechazoConTexto) << u"ana.torres@torresasociados.ec"_s << u"Clave.2024"_s
        << u"La suscripción de la empresa está suspendida."_s;
    QTest::newRow("rechazo sin texto")
        << int(rechazoSinTexto) << u"ana.torres@torresasociados.ec"_s << u"Clave.2024"_s
        << u"No pudimos iniciar sesión. Revise sus datos."_s;
}

void PruebaAcceso::entradaRechazada() {
    QFETCH(int, caso);
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(QString, frase);
    pruebas::Entorno e;
    auto &f = e.servicio();
    switch (caso) {
    case 1:
        f.ruta(Base::api, "GET", u"/api/account/GetOrganizationsByUser"_s,
               [](const prueba::Peticion &) { return Respuesta::json(boost::json::array{}); });
        break;
    case 2:
        f.fallar(u"/api/account/Validity"_s, Falla{Falla::error500, 0});
        break;
    case 3:
        f.ruta(Base::api, "POST", u"/api/account/SignIn"_s, [](const prueba::Peticion &) {
            return Respuesta::rechazo(u"La suscripción de la empresa está suspendida."_s);
        });
        break;
    case 4:
        f.ruta(Base::api, "POST", u"/api/account/SignIn"_s, [](const prueba::Peticion &) {
            boost::json::array m;
            m.push_back(prueba::mensaje(QString(), 1));
            return Respuesta::sobre(nullptr, m);
        });
        break;
    default:
        break;
    }
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(usuario, clave);
    QTRY_VERIFY(!p.pagina.ocupado());
    QCOMPARE(p.aviso(), frase);
    QCOMPARE(p.entradas, 0);
    QVERIFY(!p.pagina.paso());
    // The form works again after every refusal.
    QCOMPARE(p.pagina.botonEntrar()->texto(), u"Iniciar sesión"_s);
    QVERIFY(p.pagina.botonEntrar()->activo());
    QCOMPARE(p.pagina.campoUsuario()->texto(), usuario);
}

void PruebaAcceso::correoSinVerificar() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"  pedro.salazar@gmail.com "_s, u"Salazar.2024"_s);
    QTRY_VERIFY(!p.pagina.ocupado());
    QCOMPARE(p.pagina.paso(), AccesoPage::Paso::sinVerificar);
    QVERIFY(p.pagina.verificacion());
    QVERIFY(p.pagina.verificacion()->cuentaExistente());
    QCOMPARE(p.pagina.verificacion()->correo(), u"pedro.salazar@gmail.com"_s);
    QVERIFY(!p.pagina.pestanas()->isVisibleTo(&p.pagina));
    // No code is asked for on opening.
    QCOMPARE(e.servicio().registroDe(u"/api/account/email-verification/request"_s).size(), 0);

    // Five digits: the button stays dimmed and submitting the entry asks nothing.
    auto *v = p.pagina.verificacion();
    teclear(v->caja(), u"48291"_s);
    QVERIFY(v->botonVerificar()->atenuado());
    QTest::keyClick(v->caja()->entrada(), Qt::Key_Return);
    QVERIFY(!v->verificando());
    QCOMPARE(e.servicio().registroDe(u"/api/account/email-verification/execute"_s).size(), 0);

    // Its code signs in with the fields as they stand.
    teclear(p.pagina.verificacion()->caja(), u"482915"_s);
    p.pagina.verificacion()->botonVerificar()->pulsar();
    QTRY_COMPARE(p.entradas, 1);
    QVERIFY(!p.pagina.paso());
}

void PruebaAcceso::unaSolaEmpresa() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"ana.torres@torresasociados.ec"_s, u"Clave.2024"_s);
    QTRY_COMPARE(p.entradas, 1);
    QVERIFY(!p.pagina.empresas());
    QCOMPARE(svc::Session::current().organization.id, 310);
}

void PruebaAcceso::eleccionDeEmpresa() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"luis.mera@meraycia.ec"_s, u"Mera#2024"_s);
    QTRY_VERIFY(!p.pagina.ocupado());
    QCOMPARE(p.entradas, 0);
    QVERIFY(p.pagina.empresas());
    const auto botones = p.pagina.botonesDeEmpresa();
    QCOMPARE(botones.size(), 2);
    QCOMPARE(botones[0]->etiqueta(), u"Mera & Cía. Consultores Legales"_s);
    QCOMPARE(botones[1]->etiqueta(), u"Fundación Justicia Manabí"_s);

    // Back to the form with the fields as typed, and into the choice again.
    p.pagina.otroUsuario()->pulsar();
    QVERIFY(!p.pagina.empresas());
    QCOMPARE(p.pagina.campoUsuario()->texto(), u"luis.mera@meraycia.ec"_s);
    QCOMPARE(p.pagina.campoClave()->texto(), u"Mera#2024"_s);
    p.pagina.botonEntrar()->pulsar();
    QTRY_VERIFY(p.pagina.empresas());

    // A refusal of the chosen company shows its text and the choice stays.
    e.servicio().ruta(Base::api, "POST", u"/api/account/SignIn"_s, [](const prueba::Peticion &) {
        return Respuesta::rechazo(u"No perteneces a esa empresa."_s);
    });
    p.pagina.botonesDeEmpresa().at(1)->pulsar();
    QVERIFY(p.pagina.ocupado());
    QVERIFY(!p.pagina.botonesDeEmpresa().at(0)->tieneAccion()); // nothing reacts meanwhile
    QVERIFY(!p.pagina.otroUsuario()->tieneAccion());
    QTRY_VERIFY(!p.pagina.ocupado());
    QCOMPARE(p.aviso(), u"No perteneces a esa empresa."_s);
    QVERIFY(p.pagina.botonesDeEmpresa().at(1)->tieneAccion());

    // The fake's own sign-in again: the second company.
    pruebas::Entorno::reiniciarEstadoGlobal();
    pruebas::Entorno otro;
    p.pagina.otroUsuario()->pulsar();
    p.pagina.botonEntrar()->pulsar();
    QTRY_VERIFY(p.pagina.empresas() && !p.pagina.ocupado());
    p.pagina.botonesDeEmpresa().at(1)->pulsar();
    QTRY_COMPARE(p.entradas, 1);
    QCOMPARE(svc::Session::current().organization.id, 411);
    const auto cuerpo = otro.servicio().registroDe(u"/api/account/SignIn"_s).last().cuerpo;
    QVERIFY(cuerpo.contains("\"OrganizationId\":411"));
}

void PruebaAcceso::pestanasConservanLaEntrada() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"luis.mera@meraycia.ec"_s, u"Mera#2024"_s);
    QTRY_VERIFY(p.pagina.empresas() && !p.pagina.ocupado());

    p.pagina.pestanas()->pestana(true)->pulsar();
    QVERIFY(p.pagina.alta());
    p.pagina.alta()->campoNombre()->setTexto(u"Rosa Elena Quiñónez"_s);
    p.pagina.alta()->terminos()->casilla()->pulsar();
    QVERIFY(p.pagina.alta()->acepta());

    p.pagina.pestanas()->pestana(false)->pulsar();
    QCOMPARE(p.pagina.botonesDeEmpresa().size(), 2); // the pending choice is back
    p.pagina.otroUsuario()->pulsar();
    QCOMPARE(p.pagina.campoUsuario()->texto(), u"luis.mera@meraycia.ec"_s);

    // The sign-up form comes back empty.
    p.pagina.pestanas()->pestana(true)->pulsar();
    QCOMPARE(p.pagina.alta()->campoNombre()->texto(), QString());
    QVERIFY(!p.pagina.alta()->acepta());
    QVERIFY(p.pagina.alta()->boton()->atenuado());
}

void PruebaAcceso::ocupadoDuranteLaLlamada_data() {
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("ocupado");
    QTest::addColumn<QString>("libre");
    QTest::addColumn<QString>("frase");
    QTest::newRow("entrada") << u"entrada"_s << u"/api/account/Validity"_s << u"Entrando…"_s
                             << u"Iniciar sesión"_s << u"No pudimos iniciar sesión. Vuelva a intentarlo."_s;
    QTest::newRow("alta") << u"alta"_s << u"/api/usuario/Registro"_s << u"Creando la cuenta…"_s
                          << u"Crear cuenta gratis"_s
                          << u"No pudimos crear la cuenta. Vuelva a intentarlo en unos minutos."_s;
    QTest::newRow("codigo") << u"codigo"_s << u"/api/account/RequestPasswordRecovery"_s << u"Enviando…"_s
                            << u"Enviar código"_s
                            << u"No pudimos completarlo. Vuelve a intentarlo en unos minutos."_s;
}

// A slow call that then fails: the busy text while it runs, a second tap ignored, the failure
// sentence and the form usable again at the end.
void PruebaAcceso::ocupadoDuranteLaLlamada() {
    QFETCH(QString, forma);
    QFETCH(QString, ruta);
    QFETCH(QString, ocupado);
    QFETCH(QString, libre);
    QFETCH(QString, frase);
    pruebas::Entorno e;
    e.servicio().ruta(Base::api, "POST", ruta, [](const prueba::Peticion &) {
        Respuesta r = Respuesta::vacia(503);
        r.retrasoMs = 300;
        return r;
    });
    auto s = nuevaSesion();
    Pagina p(*s, forma == u"alta");
    BotonDeFormulario *boton = nullptr;
    std::function<QString()> aviso;
    if (forma == u"entrada") {
        p.pagina.campoUsuario()->setTexto(u"ana.torres@torresasociados.ec"_s);
        boton = p.pagina.botonEntrar();
        aviso = [&] { return p.aviso(); };
    } else if (forma == u"alta") {
        auto *alta = p.pagina.alta();
        alta->campoNombre()->setTexto(u"Rosa Elena Quiñónez"_s);
        alta->campoCorreo()->setTexto(u"rosa.quinonez@quinonezlegal.ec"_s);
        alta->campoClave()->setTexto(u"Quinonez.2024"_s);
        QVERIFY(!alta->boton()->activo()); // the terms first
        alta->terminos()->casilla()->pulsar();
        boton = alta->boton();
        aviso = [&] { return p.aviso(); };
    } else {
        p.pagina.campoUsuario()->setTexto(u"ana.torres@torresasociados.ec"_s);
        p.pagina.olvido()->pulsar();
        boton = p.pagina.recuperacion()->botonEnviar();
        aviso = [&] { return p.pagina.recuperacion()->textoDelAviso(); };
    }
    QCOMPARE(boton->texto(), libre);
    QVERIFY(boton->activo());
    QTest::mouseClick(boton->boton(), Qt::LeftButton);
    QCOMPARE(boton->texto(), ocupado);
    QVERIFY(!boton->activo());
    QCOMPARE(aviso(), QString());
    boton->pulsar();
    QTRY_COMPARE(boton->texto(), libre);
    QVERIFY(boton->activo());
    QCOMPARE(aviso(), frase);
    QCOMPARE(e.servicio().registroDe(ruta).size(), 1);
}

void PruebaAcceso::altaYVerificacion() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s, /*crear*/ true);
    auto *alta = p.pagina.alta();
    QVERIFY(alta);
    QVERIFY(p.pagina.pestanas()->isVisibleTo(&p.pagina));
    alta->campoNombre()->setTexto(u" Rosa Elena Quiñónez "_s);
    alta->campoCorreo()->setTexto(u" rosa.quinonez@quinonezlegal.ec "_s);
    alta->campoClave()->setTexto(u"Quinonez.2024 "_s);
    alta->boton()->pulsar(); // the terms are not accepted: nothing happens
    QVERIFY(alta->boton()->atenuado());
    alta->terminos()->casilla()->pulsar();
    QVERIFY(!alta->boton()->atenuado());
    QCOMPARE(alta->terminos()->casilla()->etiqueta(), u"No aceptar los términos"_s);
    alta->boton()->pulsar();
    QTRY_COMPARE(p.pagina.paso(), AccesoPage::Paso::verificar);
    const auto cuerpo =
        boost::json::parse(e.servicio().registroDe(u"/api/usuario/Registro"_s).first().cuerpo.toStdString());
    QCOMPARE(prueba::desdeJson(cuerpo.at("Nombre")), u"Rosa Elena Quiñónez"_s);
    QCOMPARE(prueba::desdeJson(cuerpo.at("Contrasena")), u"Quinonez.2024 "_s);

    // The sign-in fields hold the new address and password; the verification is the one after a sign-up.
    QCOMPARE(p.pagina.campoUsuario()->texto(), u"rosa.quinonez@quinonezlegal.ec"_s);
    QCOMPARE(p.pagina.campoClave()->texto(), u"Quinonez.2024 "_s);
    auto *v = p.pagina.verificacion();
    QVERIFY(v && !v->cuentaExistente());
    QCOMPARE(v->correo(), u"rosa.quinonez@quinonezlegal.ec"_s);
    QVERIFY(v->corregir());

    // An expired code, then a wrong one, then the good one.
    teclear(v->caja(), u"111111"_s);
    QTest::keyClick(v->caja()->entrada(), Qt::Key_Return);
    QTRY_VERIFY(!v->verificando());
    QCOMPARE(v->estado(),
             codigo::Estado::deFallo(u"Este código venció: valía una hora. Pide uno nuevo."_s, true));
    QVERIFY(v->caja()->fallido());
    teclear(v->caja(), u"000000"_s);
    v->botonVerificar()->pulsar();
    QTRY_VERIFY(!v->verificando());
    QCOMPARE(v->estado(), codigo::Estado::deFallo(u"El código no es correcto."_s, false));
    teclear(v->caja(), u"482915"_s);
    v->botonVerificar()->pulsar();
    QTRY_COMPARE(p.entradas, 1);
    QCOMPARE(svc::Session::current().user.email, std::optional<QString>(u"rosa.quinonez@quinonezlegal.ec"_s));
}

void PruebaAcceso::altaRechazada() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s, true);
    auto *alta = p.pagina.alta();
    alta->campoNombre()->setTexto(u"Ana Torres"_s);
    alta->campoCorreo()->setTexto(u"ana.torres@torresasociados.ec"_s);
    alta->campoClave()->setTexto(u"Clave.2024"_s);
    alta->terminos()->casilla()->pulsar();
    alta->boton()->pulsar();
    QTRY_VERIFY(!alta->ocupado());
    QCOMPARE(p.aviso(), u"Ya existe una cuenta con este correo."_s);
    QVERIFY(!p.pagina.paso());

    // "Corregirlo" after a sign-up opens an empty sign-up form.
    alta->campoCorreo()->setTexto(u"ana.torres.v@torresasociados.ec"_s);
    alta->boton()->pulsar();
    QTRY_VERIFY(p.pagina.verificacion());
    p.pagina.verificacion()->corregir()->pulsar();
    QVERIFY(p.pagina.creando());
    QVERIFY(p.pagina.alta());
    QCOMPARE(p.pagina.alta()->campoCorreo()->texto(), QString());
}

void PruebaAcceso::paginasLegales() {
    pruebas::Entorno e;
    QList<QUrl> abiertas;
    paraPruebas::capturarAperturas([&](const QUrl &u) { abiertas.append(u); });
    auto s = nuevaSesion();
    Pagina p(*s, true);
    auto *frase = p.pagina.alta()->terminos()->frase();
    QCOMPARE(frase->enlaces(), (QStringList{u"Términos"_s, u"Política de Privacidad"_s}));
    frase->pulsarEnlace(0);
    frase->pulsarEnlace(1);
    QTRY_COMPARE(abiertas.size(), 2);
    paraPruebas::capturarAperturas({});
    QCOMPARE(abiertas[0].toString(), e.servicio().baseSitio() + u"/legales/terminos"_s);
    QCOMPARE(abiertas[1].toString(), e.servicio().baseSitio() + u"/legales/privacidad"_s);
    QVERIFY(!p.pagina.alta()->acepta()); // the links do not tick the box
}

void PruebaAcceso::recuperacion() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u" ana.torres@torresasociados.ec "_s, u"mala"_s);
    QTRY_VERIFY(!p.pagina.ocupado());
    QVERIFY(p.pagina.aviso());
    p.pagina.olvido()->pulsar();
    QCOMPARE(p.pagina.paso(), AccesoPage::Paso::recuperar);
    QVERIFY(!p.pagina.error());
    auto *r = p.pagina.recuperacion();
    QCOMPARE(r->campoCorreo()->texto(), u"ana.torres@torresasociados.ec"_s);
    r->botonEnviar()->pulsar();
    QTRY_COMPARE(r->etapa(), 2);
    QCOMPARE(r->estado(), codigo::Estado::deNormal());

    // Five digits: inactive. An expired code, then a wrong one.
    r->campoNueva()->setTexto(u"Torres.2025"_s);
    r->campoConfirmacion()->setTexto(u"Torres.2025"_s);
    teclear(r->caja(), u"11111"_s);
    QVERIFY(r->botonGuardar()->atenuado());
    teclear(r->caja(), u"111111"_s);
    QVERIFY(r->botonGuardar()->activo());
    r->botonGuardar()->pulsar();
    QCOMPARE(r->botonGuardar()->texto(), u"Guardando…"_s);
    QTRY_VERIFY(!r->guardando());
    QCOMPARE(r->estado(),
             codigo::Estado::deFallo(u"Este código venció: valía una hora. Pide uno nuevo."_s, true));
    QCOMPARE(r->textoDeLaLinea(), u"Este código venció: valía una hora. Pide uno nuevo."_s);
    QVERIFY(r->caja()->fallido());
    teclear(r->caja(), u"123456"_s);
    r->botonGuardar()->pulsar();
    QTRY_VERIFY(!r->guardando());
    QCOMPARE(r->estado(), codigo::Estado::deFallo(u"El código no es correcto."_s, false));

    // "Cambiar el correo" goes back with the address and without the failure line.
    r->cambiarCorreo()->pulsar();
    QCOMPARE(r->etapa(), 1);
    QCOMPARE(r->textoDelAviso(), QString());
    QCOMPARE(r->campoCorreo()->texto(), u"ana.torres@torresasociados.ec"_s);

    // Back in stage 2 the good code changes the password; the sign-in form returns with the address.
    e.servicio().ruta(Base::api, "POST", u"/api/account/RequestPasswordRecovery"_s,
                      [](const prueba::Peticion &) { return Respuesta::sobre(true); });
    r->botonEnviar()->pulsar();
    QTRY_COMPARE(r->etapa(), 2);
    QCOMPARE(r->campoNueva()->texto(), u"Torres.2025"_s); // typed so far, kept
    teclear(r->caja(), u"482915"_s);
    r->botonGuardar()->pulsar();
    QTRY_VERIFY(!p.pagina.paso());
    QCOMPARE(p.pagina.campoUsuario()->texto(), u"ana.torres@torresasociados.ec"_s);
    QCOMPARE(p.pagina.campoClave()->texto(), QString());
    QVERIFY(!p.pagina.aviso());
    p.entrar(u"ana.torres@torresasociados.ec"_s, u"Torres.2025"_s);
    QTRY_COMPARE(p.entradas, 1);
}

void PruebaAcceso::recuperacionSinCuenta_data() {
    QTest::addColumn<bool>("conAlta");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("con alta") << true
                              << u"No hay ninguna cuenta con este correo. Revísalo o crea una cuenta."_s;
    QTest::newRow("sin alta") << false << u"No hay ninguna cuenta con este correo. Revísalo."_s;
}

void PruebaAcceso::recuperacionSinCuenta() {
    QFETCH(bool, conAlta);
    QFETCH(QString, aviso);
    pruebas::Entorno e;
    auto s = nuevaSesion(configuracion(conAlta));
    Pagina p(*s);
    p.pagina.campoUsuario()->setTexto(u"amartinez"_s); // a user name is not carried over
    p.pagina.olvido()->pulsar();
    auto *r = p.pagina.recuperacion();
    QCOMPARE(r->campoCorreo()->texto(), QString());
    r->campoCorreo()->setTexto(u"nadie@ejemplo.ec"_s);
    QTest::keyClick(r->campoCorreo()->controlador(), Qt::Key_Return);
    QTRY_VERIFY(!r->enviando());
    QVERIFY(r->sinCuenta());
    QCOMPARE(r->etapa(), 1);
    QVERIFY(r->campoCorreo()->conError());
    QCOMPARE(r->textoDelAviso(), aviso);
    QCOMPARE(r->estado(), codigo::Estado::deNormal());
    if (conAlta) {
        r->avisoSinCuenta()->pulsarEnlace(0);
        QVERIFY(!p.pagina.paso());
        QVERIFY(p.pagina.alta());
    } else {
        QVERIFY(r->avisoSinCuenta()->enlaces().isEmpty());
    }
}

// A resend refused for want of an account keeps stage 2 with its normal note; the notice waits for
// stage 1.
void PruebaAcceso::reenvioSinCuenta() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.pagina.campoUsuario()->setTexto(u"ana.torres@torresasociados.ec"_s);
    p.pagina.olvido()->pulsar();
    auto *r = p.pagina.recuperacion();
    r->botonEnviar()->pulsar();
    QTRY_COMPARE(r->etapa(), 2);
    r->campoNueva()->setTexto(u"Torres.2025"_s);
    e.servicio().ruta(Base::api, "POST", u"/api/account/RequestPasswordRecovery"_s,
                      [](const prueba::Peticion &) {
                          return Respuesta::rechazo(u"No hay ninguna cuenta con este correo."_s);
                      });
    r->pedirOtro()->pulsar();
    QCOMPARE(r->pedirOtro()->texto(), u"Enviando código…"_s);
    QTRY_VERIFY(!r->enviando());
    QCOMPARE(r->etapa(), 2);
    QCOMPARE(r->estado(), codigo::Estado::deNormal());
    QVERIFY(r->textoDeLaLinea().startsWith(u"Vale una hora y sirve una sola vez."_s));
    QCOMPARE(r->campoNueva()->texto(), u"Torres.2025"_s);
    r->cambiarCorreo()->pulsar();
    QCOMPARE(r->textoDelAviso(), u"No hay ninguna cuenta con este correo. Revísalo o crea una cuenta."_s);
}

void PruebaAcceso::pedirCodigoDemasiado() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"pedro.salazar@gmail.com"_s, u"Salazar.2024"_s);
    QTRY_VERIFY(p.pagina.verificacion());
    auto *v = p.pagina.verificacion();
    teclear(v->caja(), u"48"_s);
    v->pedirOtro()->pulsar();
    QCOMPARE(v->pedirOtro()->texto(), u"Enviando código…"_s);
    QTRY_VERIFY(!v->enviando());
    QCOMPARE(v->estado(), codigo::Estado::deReenviado());
    QCOMPARE(v->textoDeLaLinea(), u"Te enviamos un código nuevo. El anterior ya no sirve."_s);
    QCOMPARE(v->caja()->codigo(), QString()); // a new code empties the boxes

    // Again within the minute: the service's limit, and the digits stay.
    teclear(v->caja(), u"4829"_s);
    v->pedirOtro()->pulsar();
    QTRY_VERIFY(!v->enviando());
    QCOMPARE(v->estado(), codigo::Estado::deFallo(u"Espera un minuto antes de volver a intentarlo."_s));
    QCOMPARE(v->caja()->codigo(), u"4829"_s);
    QCOMPARE(v->pedirOtro()->texto(), u"Pedir otro código"_s);
}

void PruebaAcceso::cajaDeCodigo_data() {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("queda");
    QTest::addColumn<int>("activa");
    QTest::newRow("vacio") << QString() << QString() << 0;
    QTest::newRow("letras fuera") << u"4a8b2"_s << u"482"_s << 3;
    QTest::newRow("seis") << u"482915"_s << u"482915"_s << 5;
    QTest::newRow("de mas") << u"48291577"_s << u"482915"_s << 5;
    QTest::newRow("con espacios") << u"482 915"_s << u"482915"_s << 5;
}

void PruebaAcceso::cajaDeCodigo() {
    QFETCH(QString, tecleado);
    QFETCH(QString, queda);
    QFETCH(int, activa);
    int completados = 0;
    codigo::CajaDeCodigo caja([&] { ++completados; });
    QTest::keyClicks(caja.entrada(), tecleado);
    QCOMPARE(caja.codigo(), queda);
    QCOMPARE(caja.activa(), activa);
    caja.entrada()->setText(u"x"_s + tecleado); // pasted
    QCOMPARE(caja.codigo(), queda);
    QTest::keyClick(caja.entrada(), Qt::Key_Return);
    QCOMPARE(completados, 1);
}

void PruebaAcceso::errorDe_data() {
    QTest::addColumn<int>("fallo");
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<QString>("frase");
    const QString generica = u"No pudimos completarlo. Vuelve a intentarlo en unos minutos."_s;
    QTest::newRow("429") << 429 << QStringList() << u"Espera un minuto antes de volver a intentarlo."_s;
    QTest::newRow("500") << 500 << QStringList() << generica;
    QTest::newRow("tiempo") << -1 << QStringList() << generica;
    QTest::newRow("mensajes") << 0
                              << QStringList{u"El código no es correcto."_s, QString(),
                                             u"Quedan 2 intentos."_s}
                              << u"El código no es correcto. Quedan 2 intentos."_s;
    QTest::newRow("sin texto") << 0 << QStringList{QString()} << generica;
}

void PruebaAcceso::errorDe() {
    QFETCH(int, fallo);
    QFETCH(QStringList, mensajes);
    QFETCH(QString, frase);
    svc::ResponseModel<svc::JsonValor> sobre;
    for (const QString &m : mensajes)
        sobre.messages.append(svc::Message{m, svc::MessageType::error});
    std::exception_ptr e;
    if (fallo > 0)
        e = std::make_exception_ptr(svc::ApiException(fallo, QUrl(u"http://127.0.0.1/api/x"_s)));
    else if (fallo < 0)
        e = std::make_exception_ptr(svc::TimeoutException(u"/api/x"_s, 30));
    QCOMPARE(codigo::errorDe(&sobre, e), frase);
}

QTEST_MAIN(PruebaAcceso)
#include "prueba_acceso.moc"
