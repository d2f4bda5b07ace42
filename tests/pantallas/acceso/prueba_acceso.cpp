// The signed-out screens against the fake service over loopback: sign-in and its refusals, the
// company choice, sign-up with the e-mail verification, the password recovery by code, and the
// busy state of every form.
#include "entorno.h"
#include "foco.h"
#include "piezas/para_pruebas.h"

#include "acceso.h"
#include "bienvenida.h"
#include "codigo_por_correo.h"
#include "common/excepciones.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/abrir.h"
#include "piezas/boton_magenta.h"
#include "piezas/campo.h"
#include "piezas/parrafo.h"
#include "piezas/texto.h"
#include "security/session.h"
#include "sesion/sesion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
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

// A piece of a screen that shows now, found by name as a person would find it. What the screen
// queued is done first, as before the next frame: a piece it has just built shows, and one it has
// dropped is gone.
template <typename T = QWidget> T *aLaVista(const QWidget *raiz, const QString &nombre = {}) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (T *w : raiz->findChildren<T *>(nombre))
        if (w->isVisibleTo(raiz))
            return w;
    return nullptr;
}

template <typename T> T *pieza(const QWidget *raiz, const QString &nombre) {
    return raiz->findChild<T *>(nombre);
}

// The page with counters for its two actions, and its pieces as a person finds them.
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

    // The sign-in form lives as long as the page, shown or not.
    QWidget *entrada() const { return pieza<QWidget>(&pagina, u"entrada"_s); }
    Campo *usuario() const { return pieza<Campo>(entrada(), u"usuario"_s); }
    Campo *clave() const { return pieza<Campo>(entrada(), u"clave"_s); }
    BotonDeFormulario *botonEntrar() const { return pieza<BotonDeFormulario>(entrada(), u"entrar"_s); }
    Enlace *olvido() const { return pieza<Enlace>(entrada(), u"olvido"_s); }
    QWidget *pestanas() const { return pieza<QWidget>(&pagina, u"pestanas"_s); }
    Pulsable *pestana(bool crear) const {
        return pieza<Pulsable>(pestanas(), crear ? u"pestanaCrear"_s : u"pestanaEntrar"_s);
    }
    // Whether the sign-up tab is the chosen one.
    bool creando() const { return pestana(true)->accessibleDescription() == u"Seleccionada"_s; }

    // What shows in the card besides the sign-in form.
    QList<Pulsable *> empresas() const {
        auto *eleccion = aLaVista(&pagina, u"eleccion"_s);
        return eleccion ? eleccion->findChildren<Pulsable *>(u"empresa"_s) : QList<Pulsable *>();
    }
    Pulsable *otroUsuario() const {
        auto *eleccion = aLaVista(&pagina, u"eleccion"_s);
        return eleccion ? pieza<Pulsable>(eleccion, u"otroUsuario"_s) : nullptr;
    }
    AccesoPage::Alta *alta() const { return aLaVista<AccesoPage::Alta>(&pagina, u"alta"_s); }
    RecuperarContrasena *recuperacion() const {
        return aLaVista<RecuperarContrasena>(&pagina, u"recuperacion"_s);
    }
    VerificarCorreo *verificacion() const { return aLaVista<VerificarCorreo>(&pagina, u"verificacion"_s); }
    // Whether a step (the recovery or the verification) shows instead of the forms.
    bool enUnPaso() const { return recuperacion() || verificacion(); }

    void entrar(const QString &usuario, const QString &clave) {
        this->usuario()->setTexto(usuario);
        this->clave()->setTexto(clave);
        botonEntrar()->pulsar();
    }
    // The banner of the form now showing, when it is shown.
    AvisoDeFallo *banner() const { return aLaVista<AvisoDeFallo>(&pagina, u"aviso"_s); }
    QString aviso() const { return banner() ? banner()->mensaje() : QString(); }
};

// The sign-up form's pieces.
Campo *campo(const QWidget *forma, const QString &nombre) {
    return pieza<Campo>(forma, nombre);
}
BotonDeFormulario *boton(const QWidget *forma, const QString &nombre) {
    return pieza<BotonDeFormulario>(forma, nombre);
}
Pulsable *casilla(const AccesoPage::Alta *alta) {
    return pieza<Pulsable>(alta, u"casilla"_s);
}
// Whether the terms' box shows ticked: it then offers to untick it.
bool acepta(const AccesoPage::Alta *alta) {
    return casilla(alta)->etiqueta() == u"No aceptar los términos"_s;
}

// The code steps' pieces.
codigo::CajaDeCodigo *caja(const QWidget *paso) {
    return paso->findChild<codigo::CajaDeCodigo *>();
}
QLineEdit *entradaDe(const codigo::CajaDeCodigo *caja) {
    return pieza<QLineEdit>(caja, u"entradaDelCodigo"_s);
}
Enlace *enlace(const QWidget *paso, const QString &nombre) {
    return pieza<Enlace>(paso, nombre);
}
// The shown title and explanation of a step.
QString titulo(const QWidget *paso) {
    return pieza<Texto>(paso, u"titulo"_s)->texto();
}
QString explicacion(const QWidget *paso) {
    return pieza<Parrafo>(paso, u"explicacion"_s)->texto();
}

// What the line under a code entry shows (as it shows once its stage does): the sentence, and the
// state it reports, read back from the piece that shows and, for a failure, its icon.
QString lineaDe(const QWidget *paso) {
    const auto *linea = paso->findChild<codigo::LineaDelCodigo *>();
    for (const QString &nombre : {u"fallo"_s, u"reenviado"_s})
        if (auto *w = pieza<QWidget>(linea, nombre); w->isVisibleTo(linea))
            return pieza<Parrafo>(w, QString())->texto();
    return pieza<Texto>(linea, u"nota"_s)->texto();
}
codigo::Estado estadoDe(const QWidget *paso) {
    const auto *linea = paso->findChild<codigo::LineaDelCodigo *>();
    if (auto *fallo = pieza<QWidget>(linea, u"fallo"_s); fallo->isVisibleTo(linea))
        return codigo::Estado::deFallo(lineaDe(paso),
                                       pieza<Svg>(fallo, u"icono"_s)->svg() == iconoSvg(u"reloj"));
    if (pieza<QWidget>(linea, u"reenviado"_s)->isVisibleTo(linea))
        return codigo::Estado::deReenviado();
    return codigo::Estado::deNormal();
}

// The recovery's stage that shows: 1 the address, 2 the code.
int etapaDe(const RecuperarContrasena *r) {
    if (aLaVista(r, u"etapaDelCodigo"_s))
        return 2;
    return aLaVista(r, u"etapaDelCorreo"_s) ? 1 : 0;
}
// The notice under the recovery's address, when one shows.
QString avisoDe(const RecuperarContrasena *r) {
    for (const QString &nombre : {u"avisoSinCuenta"_s, u"avisoDelCorreo"_s})
        if (auto *w = aLaVista(r, nombre))
            return pieza<Parrafo>(w, QString())->texto();
    return {};
}
Parrafo *avisoSinCuenta(const RecuperarContrasena *r) {
    return pieza<Parrafo>(pieza<QWidget>(r, u"avisoSinCuenta"_s), QString());
}

void teclear(codigo::CajaDeCodigo *caja, const QString &codigo) {
    caja->vaciar();
    QTest::keyClicks(entradaDe(caja), codigo);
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
    void elAnilloDeVolverRodeaSuTexto();
    void recuperacion();
    void recuperacionSinCuenta_data();
    void recuperacionSinCuenta();
    void reenvioSinCuenta();
    void pedirCodigoDemasiado();
    void cajaDeCodigo_data();
    void cajaDeCodigo();
    void elTecladoEnCadaPaso_data();
    void elTecladoEnCadaPaso();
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
    QVERIFY(!p.creando());
    QVERIFY(!p.alta());
    QVERIFY(!p.pestanas()->isVisibleTo(&p.pagina));
    QVERIFY(!p.olvido());
    QVERIFY(p.usuario()->isVisibleTo(&p.pagina));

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
    QVERIFY(!p.enUnPaso());
    // The form works again after every refusal.
    QCOMPARE(p.botonEntrar()->texto(), u"Iniciar sesión"_s);
    QVERIFY(p.botonEntrar()->activo());
    QCOMPARE(p.usuario()->texto(), usuario);
}

void PruebaAcceso::correoSinVerificar() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"  pedro.salazar@gmail.com "_s, u"Salazar.2024"_s);
    QTRY_VERIFY(!p.pagina.ocupado());
    // The step of an existing account whose address waits for its code, for the address as trimmed.
    QVERIFY(p.verificacion());
    QCOMPARE(titulo(p.verificacion()), u"Falta un paso para entrar"_s);
    QVERIFY(pieza<Pulsable>(p.verificacion(), u"volver"_s));
    QCOMPARE(
        explicacion(p.verificacion()),
        u"Escribe el código que enviamos a pedro.salazar@gmail.com. Si ya no lo tienes o venció, pide uno "
        u"nuevo."_s);
    QVERIFY(!p.pestanas()->isVisibleTo(&p.pagina));
    // No code is asked for on opening.
    QCOMPARE(e.servicio().registroDe(u"/api/account/email-verification/request"_s).size(), 0);

    // Five digits: the button stays dimmed and submitting the entry asks nothing.
    auto *v = p.verificacion();
    teclear(caja(v), u"48291"_s);
    QVERIFY(boton(v, u"verificar"_s)->atenuado());
    QTest::keyClick(entradaDe(caja(v)), Qt::Key_Return);
    QVERIFY(!v->verificando());
    QCOMPARE(e.servicio().registroDe(u"/api/account/email-verification/execute"_s).size(), 0);

    // Its code signs in with the fields as they stand.
    teclear(caja(p.verificacion()), u"482915"_s);
    boton(p.verificacion(), u"verificar"_s)->pulsar();
    QTRY_COMPARE(p.entradas, 1);
    QVERIFY(!p.enUnPaso());
}

void PruebaAcceso::unaSolaEmpresa() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"ana.torres@torresasociados.ec"_s, u"Clave.2024"_s);
    QTRY_COMPARE(p.entradas, 1);
    QVERIFY(p.empresas().isEmpty());
    QCOMPARE(svc::Session::current().organization.id, 310);
}

void PruebaAcceso::eleccionDeEmpresa() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"luis.mera@meraycia.ec"_s, u"Mera#2024"_s);
    QTRY_VERIFY(!p.pagina.ocupado());
    QCOMPARE(p.entradas, 0);
    QVERIFY(!p.empresas().isEmpty());
    const auto botones = p.empresas();
    QCOMPARE(botones.size(), 2);
    QCOMPARE(botones[0]->etiqueta(), u"Mera & Cía. Consultores Legales"_s);
    QCOMPARE(botones[1]->etiqueta(), u"Fundación Justicia Manabí"_s);

    // Back to the form with the fields as typed, and into the choice again.
    p.otroUsuario()->pulsar();
    QVERIFY(p.empresas().isEmpty());
    QCOMPARE(p.usuario()->texto(), u"luis.mera@meraycia.ec"_s);
    QCOMPARE(p.clave()->texto(), u"Mera#2024"_s);
    p.botonEntrar()->pulsar();
    QTRY_VERIFY(!p.empresas().isEmpty());

    // A refusal of the chosen company shows its text and the choice stays.
    e.servicio().ruta(Base::api, "POST", u"/api/account/SignIn"_s, [](const prueba::Peticion &) {
        return Respuesta::rechazo(u"No perteneces a esa empresa."_s);
    });
    p.empresas().at(1)->pulsar();
    QVERIFY(p.pagina.ocupado());
    QVERIFY(!p.empresas().at(0)->tieneAccion()); // nothing reacts meanwhile
    QVERIFY(!p.otroUsuario()->tieneAccion());
    QTRY_VERIFY(!p.pagina.ocupado());
    QCOMPARE(p.aviso(), u"No perteneces a esa empresa."_s);
    QVERIFY(p.empresas().at(1)->tieneAccion());

    // The fake's own sign-in again: the second company.
    pruebas::Entorno::reiniciarEstadoGlobal();
    pruebas::Entorno otro;
    p.otroUsuario()->pulsar();
    p.botonEntrar()->pulsar();
    QTRY_VERIFY(!p.empresas().isEmpty() && !p.pagina.ocupado());
    p.empresas().at(1)->pulsar();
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
    QTRY_VERIFY(!p.empresas().isEmpty() && !p.pagina.ocupado());

    p.pestana(true)->pulsar();
    QVERIFY(p.alta());
    campo(p.alta(), u"nombre"_s)->setTexto(u"Rosa Elena Quiñónez"_s);
    casilla(p.alta())->pulsar();
    QVERIFY(acepta(p.alta()));

    p.pestana(false)->pulsar();
    QCOMPARE(p.empresas().size(), 2); // the pending choice is back
    p.otroUsuario()->pulsar();
    QCOMPARE(p.usuario()->texto(), u"luis.mera@meraycia.ec"_s);

    // The sign-up form comes back empty.
    p.pestana(true)->pulsar();
    QCOMPARE(campo(p.alta(), u"nombre"_s)->texto(), QString());
    QVERIFY(!acepta(p.alta()));
    QVERIFY(boton(p.alta(), u"crear"_s)->atenuado());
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
    BotonDeFormulario *principal = nullptr;
    std::function<QString()> aviso;
    if (forma == u"entrada") {
        p.usuario()->setTexto(u"ana.torres@torresasociados.ec"_s);
        principal = p.botonEntrar();
        aviso = [&] { return p.aviso(); };
    } else if (forma == u"alta") {
        auto *alta = p.alta();
        campo(alta, u"nombre"_s)->setTexto(u"Rosa Elena Quiñónez"_s);
        campo(alta, u"correo"_s)->setTexto(u"rosa.quinonez@quinonezlegal.ec"_s);
        campo(alta, u"clave"_s)->setTexto(u"Quinonez.2024"_s);
        QVERIFY(!boton(alta, u"crear"_s)->activo()); // the terms first
        casilla(alta)->pulsar();
        principal = boton(alta, u"crear"_s);
        aviso = [&] { return p.aviso(); };
    } else {
        p.usuario()->setTexto(u"ana.torres@torresasociados.ec"_s);
        p.olvido()->pulsar();
        principal = boton(p.recuperacion(), u"enviar"_s);
        aviso = [&] { return avisoDe(p.recuperacion()); };
    }
    QCOMPARE(principal->texto(), libre);
    QVERIFY(principal->activo());
    QTest::mouseClick(principal->boton(), Qt::LeftButton);
    QCOMPARE(principal->texto(), ocupado);
    QVERIFY(!principal->activo());
    QCOMPARE(aviso(), QString());
    principal->pulsar();
    QTRY_COMPARE(principal->texto(), libre);
    QVERIFY(principal->activo());
    QCOMPARE(aviso(), frase);
    QCOMPARE(e.servicio().registroDe(ruta).size(), 1);
}

void PruebaAcceso::altaYVerificacion() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s, /*crear*/ true);
    auto *alta = p.alta();
    QVERIFY(alta);
    QVERIFY(p.pestanas()->isVisibleTo(&p.pagina));
    campo(alta, u"nombre"_s)->setTexto(u" Rosa Elena Quiñónez "_s);
    campo(alta, u"correo"_s)->setTexto(u" rosa.quinonez@quinonezlegal.ec "_s);
    campo(alta, u"clave"_s)->setTexto(u"Quinonez.2024 "_s);
    boton(alta, u"crear"_s)->pulsar(); // the terms are not accepted: nothing happens
    QVERIFY(boton(alta, u"crear"_s)->atenuado());
    casilla(alta)->pulsar();
    QVERIFY(!boton(alta, u"crear"_s)->atenuado());
    QCOMPARE(casilla(alta)->etiqueta(), u"No aceptar los términos"_s);
    boton(alta, u"crear"_s)->pulsar();
    QTRY_VERIFY(p.verificacion());
    const auto cuerpo =
        boost::json::parse(e.servicio().registroDe(u"/api/usuario/Registro"_s).first().cuerpo.toStdString());
    QCOMPARE(prueba::desdeJson(cuerpo.at("Nombre")), u"Rosa Elena Quiñónez"_s);
    QCOMPARE(prueba::desdeJson(cuerpo.at("Contrasena")), u"Quinonez.2024 "_s);

    // The sign-in fields hold the new address and password; the verification is the one after a sign-up.
    QCOMPARE(p.usuario()->texto(), u"rosa.quinonez@quinonezlegal.ec"_s);
    QCOMPARE(p.clave()->texto(), u"Quinonez.2024 "_s);
    auto *v = p.verificacion();
    QVERIFY(v);
    QCOMPARE(titulo(v), u"Verifica tu correo"_s);
    QVERIFY(!pieza<Pulsable>(v, u"volver"_s));
    QCOMPARE(explicacion(v),
             u"Enviamos un código a rosa.quinonez@quinonezlegal.ec. Escríbelo para activar tu cuenta."_s);
    QVERIFY(enlace(v, u"corregir"_s));

    // An expired code, then a wrong one, then the good one.
    teclear(caja(v), u"111111"_s);
    QTest::keyClick(entradaDe(caja(v)), Qt::Key_Return);
    QTRY_VERIFY(!v->verificando());
    QCOMPARE(estadoDe(v),
             codigo::Estado::deFallo(u"Este código venció: valía una hora. Pide uno nuevo."_s, true));
    QVERIFY(caja(v)->fallido());
    teclear(caja(v), u"000000"_s);
    boton(v, u"verificar"_s)->pulsar();
    QTRY_VERIFY(!v->verificando());
    QCOMPARE(estadoDe(v), codigo::Estado::deFallo(u"El código no es correcto."_s, false));
    teclear(caja(v), u"482915"_s);
    boton(v, u"verificar"_s)->pulsar();
    QTRY_COMPARE(p.entradas, 1);
    QCOMPARE(svc::Session::current().user.email, std::optional<QString>(u"rosa.quinonez@quinonezlegal.ec"_s));
}

void PruebaAcceso::altaRechazada() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s, true);
    auto *alta = p.alta();
    campo(alta, u"nombre"_s)->setTexto(u"Ana Torres"_s);
    campo(alta, u"correo"_s)->setTexto(u"ana.torres@torresasociados.ec"_s);
    campo(alta, u"clave"_s)->setTexto(u"Clave.2024"_s);
    casilla(alta)->pulsar();
    boton(alta, u"crear"_s)->pulsar();
    QTRY_VERIFY(!alta->ocupado());
    QCOMPARE(p.aviso(), u"Ya existe una cuenta con este correo."_s);
    QVERIFY(!p.enUnPaso());

    // "Corregirlo" after a sign-up opens an empty sign-up form.
    campo(alta, u"correo"_s)->setTexto(u"ana.torres.v@torresasociados.ec"_s);
    boton(alta, u"crear"_s)->pulsar();
    QTRY_VERIFY(p.verificacion());
    enlace(p.verificacion(), u"corregir"_s)->pulsar();
    QVERIFY(p.creando());
    QVERIFY(p.alta());
    QCOMPARE(campo(p.alta(), u"correo"_s)->texto(), QString());
}

void PruebaAcceso::paginasLegales() {
    pruebas::Entorno e;
    QList<QUrl> abiertas;
    paraPruebas::capturarAperturas([&](const QUrl &u) { abiertas.append(u); });
    auto s = nuevaSesion();
    Pagina p(*s, true);
    auto *frase = pieza<Parrafo>(p.alta(), u"frase"_s);
    QCOMPARE(frase->enlaces(), (QStringList{u"Términos"_s, u"Política de Privacidad"_s}));
    frase->pulsarEnlace(0);
    frase->pulsarEnlace(1);
    QTRY_COMPARE(abiertas.size(), 2);
    paraPruebas::capturarAperturas({});
    QCOMPARE(abiertas[0].toString(), e.servicio().baseSitio() + u"/legales/terminos"_s);
    QCOMPARE(abiertas[1].toString(), e.servicio().baseSitio() + u"/legales/privacidad"_s);
    QVERIFY(!acepta(p.alta())); // the links do not tick the box
}

// "Volver al inicio" under the card stands taller than its words, to be easy to hit: reached by
// keyboard, its ring goes round the words.
void PruebaAcceso::elAnilloDeVolverRodeaSuTexto() {
    auto sesion = nuevaSesion();
    Pagina p(*sesion);
    QApplication::setActiveWindow(&p.pagina);
    auto *volver = aLaVista<Pulsable>(&p.pagina, u"volverAlInicio"_s);
    QVERIFY(volver);
    const QString mal = pruebas::anilloAlTabular(volver);
    QVERIFY2(mal.isEmpty(), qPrintable(mal));
}

void PruebaAcceso::recuperacion() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u" ana.torres@torresasociados.ec "_s, u"mala"_s);
    QTRY_VERIFY(!p.pagina.ocupado());
    QVERIFY(p.banner());
    p.olvido()->pulsar();
    QVERIFY(p.recuperacion());
    // The failed sign-in's error is dropped: back on the form, no banner.
    pieza<Pulsable>(p.recuperacion(), u"volver"_s)->pulsar();
    QVERIFY(!p.enUnPaso());
    QVERIFY(!p.banner());
    p.olvido()->pulsar();
    auto *r = p.recuperacion();
    QCOMPARE(campo(r, u"correo"_s)->texto(), u"ana.torres@torresasociados.ec"_s);
    boton(r, u"enviar"_s)->pulsar();
    QTRY_COMPARE(etapaDe(r), 2);
    QCOMPARE(estadoDe(r), codigo::Estado::deNormal());

    // Five digits: inactive. An expired code, then a wrong one.
    campo(r, u"claveNueva"_s)->setTexto(u"Torres.2025"_s);
    campo(r, u"confirmacion"_s)->setTexto(u"Torres.2025"_s);
    teclear(caja(r), u"11111"_s);
    QVERIFY(boton(r, u"guardar"_s)->atenuado());
    teclear(caja(r), u"111111"_s);
    QVERIFY(boton(r, u"guardar"_s)->activo());
    boton(r, u"guardar"_s)->pulsar();
    QCOMPARE(boton(r, u"guardar"_s)->texto(), u"Guardando…"_s);
    QTRY_VERIFY(!r->guardando());
    QCOMPARE(estadoDe(r),
             codigo::Estado::deFallo(u"Este código venció: valía una hora. Pide uno nuevo."_s, true));
    QCOMPARE(lineaDe(r), u"Este código venció: valía una hora. Pide uno nuevo."_s);
    QVERIFY(caja(r)->fallido());
    teclear(caja(r), u"123456"_s);
    boton(r, u"guardar"_s)->pulsar();
    QTRY_VERIFY(!r->guardando());
    QCOMPARE(estadoDe(r), codigo::Estado::deFallo(u"El código no es correcto."_s, false));

    // "Cambiar el correo" goes back with the address and without the failure line.
    pieza<Pulsable>(r, u"cambiarCorreo"_s)->pulsar();
    QCOMPARE(etapaDe(r), 1);
    QCOMPARE(avisoDe(r), QString());
    QCOMPARE(campo(r, u"correo"_s)->texto(), u"ana.torres@torresasociados.ec"_s);

    // Back in stage 2 the good code changes the password; the sign-in form returns with the address.
    e.servicio().ruta(Base::api, "POST", u"/api/account/RequestPasswordRecovery"_s,
                      [](const prueba::Peticion &) { return Respuesta::sobre(true); });
    boton(r, u"enviar"_s)->pulsar();
    QTRY_COMPARE(etapaDe(r), 2);
    QCOMPARE(campo(r, u"claveNueva"_s)->texto(), u"Torres.2025"_s); // typed so far, kept
    teclear(caja(r), u"482915"_s);
    boton(r, u"guardar"_s)->pulsar();
    QTRY_VERIFY(!p.enUnPaso());
    QCOMPARE(p.usuario()->texto(), u"ana.torres@torresasociados.ec"_s);
    QCOMPARE(p.clave()->texto(), QString());
    QVERIFY(!p.banner());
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
    p.usuario()->setTexto(u"amartinez"_s); // a user name is not carried over
    p.olvido()->pulsar();
    auto *r = p.recuperacion();
    QCOMPARE(campo(r, u"correo"_s)->texto(), QString());
    campo(r, u"correo"_s)->setTexto(u"nadie@ejemplo.ec"_s);
    QTest::keyClick(campo(r, u"correo"_s)->controlador(), Qt::Key_Return);
    QTRY_VERIFY(!r->enviando());
    QVERIFY(aLaVista(r, u"avisoSinCuenta"_s));
    QCOMPARE(etapaDe(r), 1);
    QVERIFY(campo(r, u"correo"_s)->conError());
    QCOMPARE(avisoDe(r), aviso);
    QCOMPARE(estadoDe(r), codigo::Estado::deNormal());
    if (conAlta) {
        avisoSinCuenta(r)->pulsarEnlace(0);
        QVERIFY(!p.enUnPaso());
        QVERIFY(p.alta());
    } else {
        QVERIFY(avisoSinCuenta(r)->enlaces().isEmpty());
    }
}

// A resend refused for want of an account keeps stage 2 with its normal note; the notice waits for
// stage 1.
void PruebaAcceso::reenvioSinCuenta() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.usuario()->setTexto(u"ana.torres@torresasociados.ec"_s);
    p.olvido()->pulsar();
    auto *r = p.recuperacion();
    boton(r, u"enviar"_s)->pulsar();
    QTRY_COMPARE(etapaDe(r), 2);
    campo(r, u"claveNueva"_s)->setTexto(u"Torres.2025"_s);
    e.servicio().ruta(Base::api, "POST", u"/api/account/RequestPasswordRecovery"_s,
                      [](const prueba::Peticion &) {
                          return Respuesta::rechazo(u"No hay ninguna cuenta con este correo."_s);
                      });
    enlace(r, u"pedirOtro"_s)->pulsar();
    QCOMPARE(enlace(r, u"pedirOtro"_s)->texto(), u"Enviando código…"_s);
    QTRY_VERIFY(!r->enviando());
    QCOMPARE(etapaDe(r), 2);
    QCOMPARE(estadoDe(r), codigo::Estado::deNormal());
    QVERIFY(lineaDe(r).startsWith(u"Vale una hora y sirve una sola vez."_s));
    QCOMPARE(campo(r, u"claveNueva"_s)->texto(), u"Torres.2025"_s);
    pieza<Pulsable>(r, u"cambiarCorreo"_s)->pulsar();
    QCOMPARE(avisoDe(r), u"No hay ninguna cuenta con este correo. Revísalo o crea una cuenta."_s);
}

void PruebaAcceso::pedirCodigoDemasiado() {
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s);
    p.entrar(u"pedro.salazar@gmail.com"_s, u"Salazar.2024"_s);
    QTRY_VERIFY(p.verificacion());
    auto *v = p.verificacion();
    teclear(caja(v), u"48"_s);
    enlace(v, u"pedirOtro"_s)->pulsar();
    QCOMPARE(enlace(v, u"pedirOtro"_s)->texto(), u"Enviando código…"_s);
    QTRY_VERIFY(!v->enviando());
    QCOMPARE(estadoDe(v), codigo::Estado::deReenviado());
    QCOMPARE(lineaDe(v), u"Te enviamos un código nuevo. El anterior ya no sirve."_s);
    QCOMPARE(caja(v)->codigo(), QString()); // a new code empties the boxes

    // Again within the minute: the service's limit, and the digits stay.
    teclear(caja(v), u"4829"_s);
    enlace(v, u"pedirOtro"_s)->pulsar();
    QTRY_VERIFY(!v->enviando());
    QCOMPARE(estadoDe(v), codigo::Estado::deFallo(u"Espera un minuto antes de volver a intentarlo."_s));
    QCOMPARE(caja(v)->codigo(), u"4829"_s);
    QCOMPARE(enlace(v, u"pedirOtro"_s)->texto(), u"Pedir otro código"_s);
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
    QTest::keyClicks(entradaDe(&caja), tecleado);
    QCOMPARE(caja.codigo(), queda);
    QCOMPARE(caja.activa(), activa);
    entradaDe(&caja)->setText(u"x"_s + tecleado); // pasted
    QCOMPARE(caja.codigo(), queda);
    QTest::keyClick(entradaDe(&caja), Qt::Key_Return);
    QCOMPARE(completados, 1);
}

// A form or step that appears takes the keyboard on its first field or choice, and so does one
// drawn again after a refusal; a redraw of the same step leaves it where the user put it.
void PruebaAcceso::elTecladoEnCadaPaso_data() {
    QTest::addColumn<QString>("camino");
    QTest::addColumn<QString>("foco"); // the control that ends with the keyboard
    QTest::newRow("pestaña de alta") << u"pestana"_s << u"nombre"_s;
    QTest::newRow("olvido") << u"olvido"_s << u"correo"_s;
    QTest::newRow("código pedido") << u"pedido"_s << u"codigo"_s;
    QTest::newRow("cambiar el correo") << u"cambiarCorreo"_s << u"correo"_s;
    QTest::newRow("vuelta de la recuperación") << u"vuelta"_s << u"usuario"_s;
    QTest::newRow("entrada rechazada") << u"rechazada"_s << u"usuario"_s;
    QTest::newRow("elección de empresa") << u"eleccion"_s << u"empresa"_s;
    QTest::newRow("correo sin verificar") << u"sinVerificar"_s << u"codigo"_s;
    QTest::newRow("código equivocado") << u"equivocado"_s << u"codigo"_s;
    QTest::newRow("alta rechazada") << u"altaRechazada"_s << u"nombre"_s;
    QTest::newRow("casilla de los términos") << u"casilla"_s << u"casilla"_s;
}

void PruebaAcceso::elTecladoEnCadaPaso() {
    QFETCH(QString, camino);
    QFETCH(QString, foco);
    pruebas::Entorno e;
    auto s = nuevaSesion();
    Pagina p(*s, camino == u"altaRechazada" || camino == u"casilla");
    QApplication::setActiveWindow(&p.pagina);

    if (camino == u"pestana") {
        p.pestana(true)->pulsar();
    } else if (camino == u"olvido" || camino == u"vuelta") {
        p.olvido()->pulsar();
        if (camino == u"vuelta")
            pieza<Pulsable>(p.recuperacion(), u"volver"_s)->pulsar();
    } else if (camino == u"pedido" || camino == u"cambiarCorreo") {
        p.usuario()->setTexto(u"ana.torres@torresasociados.ec"_s);
        p.olvido()->pulsar();
        auto *r = p.recuperacion();
        QTest::keyClick(campo(r, u"correo"_s)->controlador(), Qt::Key_Return);
        QTRY_COMPARE(etapaDe(r), 2);
        if (camino == u"cambiarCorreo")
            pieza<Pulsable>(r, u"cambiarCorreo"_s)->pulsar();
    } else if (camino == u"rechazada") {
        p.entrar(u"ana.torres@torresasociados.ec"_s, u"mala"_s);
        QTRY_VERIFY(!p.pagina.ocupado());
    } else if (camino == u"eleccion") {
        p.entrar(u"luis.mera@meraycia.ec"_s, u"Mera#2024"_s);
        QTRY_VERIFY(!p.pagina.ocupado());
    } else if (camino == u"sinVerificar" || camino == u"equivocado") {
        p.entrar(u"pedro.salazar@gmail.com"_s, u"Salazar.2024"_s);
        QTRY_VERIFY(!p.pagina.ocupado());
        if (camino == u"equivocado") {
            auto *v = p.verificacion();
            teclear(caja(v), u"000000"_s);
            QTest::keyClick(entradaDe(caja(v)), Qt::Key_Return);
            QTRY_VERIFY(!v->verificando());
            QCOMPARE(estadoDe(v), codigo::Estado::deFallo(u"El código no es correcto."_s, false));
        }
    } else if (camino == u"altaRechazada") {
        auto *alta = p.alta();
        campo(alta, u"nombre"_s)->setTexto(u"Ana Torres"_s);
        campo(alta, u"correo"_s)->setTexto(u"ana.torres@torresasociados.ec"_s);
        campo(alta, u"clave"_s)->setTexto(u"Clave.2024"_s);
        casilla(alta)->pulsar();
        campo(alta, u"clave"_s)->controlador()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(campo(alta, u"clave"_s)->controlador(), Qt::Key_Return);
        QTRY_VERIFY(!alta->ocupado());
        QCOMPARE(p.aviso(), u"Ya existe una cuenta con este correo."_s);
    } else if (camino == u"casilla") {
        casilla(p.alta())->setFocus(Qt::TabFocusReason);
        QTest::keyClick(casilla(p.alta()), Qt::Key_Space);
        QVERIFY(acepta(p.alta()));
    }

    QWidget *paso = p.recuperacion() ? static_cast<QWidget *>(p.recuperacion()) : p.verificacion();
    QWidget *esperado = nullptr;
    if (foco == u"usuario")
        esperado = p.usuario()->controlador();
    else if (foco == u"nombre")
        esperado = campo(p.alta(), u"nombre"_s)->controlador();
    else if (foco == u"correo")
        esperado = campo(p.recuperacion(), u"correo"_s)->controlador();
    else if (foco == u"codigo")
        esperado = entradaDe(caja(paso));
    else if (foco == u"empresa")
        esperado = p.empresas().value(0);
    else
        esperado = casilla(p.alta());
    QVERIFY(esperado);
    QCOMPARE(QApplication::focusWidget(), esperado);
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
