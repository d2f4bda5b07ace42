#include "entorno.h"
#include "foco.h"
#include "piezas/para_pruebas.h"

#include "piezas/abrir.h"
#include "piezas/hoja_de_decision.h"
#include "piezas/permiso_de_ia.h"
#include "proxy/clientes.h"
#include "security/session.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;

namespace {

// The stored consent, one flag per logon name.
void registrarPermiso(prueba::ServicioDePrueba &s) {
    s.ruta(Base::api, "GET", u"/api/chat/permiso"_s, [&s](const Peticion &p) {
        prueba::SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const auto *v = s.estado(u"permiso"_s).if_contains(sesion.usuario.toStdString());
        boost::json::object d;
        d["Acepta"] = v && v->as_bool();
        return Respuesta::sobre(d);
    });
    s.ruta(Base::api, "POST", u"/api/chat/permiso"_s, [&s](const Peticion &p) {
        prueba::SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const bool acepta = p.json().at("Acepta").as_bool();
        s.estado(u"permiso"_s)[sesion.usuario.toStdString()] = acepta;
        boost::json::object d;
        d["Acepta"] = acepta;
        return Respuesta::sobre(d);
    });
}

enum class Gesto { principal, secundario, fuera, escape, pantallaCerrada };

} // namespace

Q_DECLARE_METATYPE(Gesto)

class PruebaPermisoDeIa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void seDaUnaVezYSeRecuerda();
    void sinDarNadaSeEnvia_data();
    void sinDarNadaSeEnvia();
    void dadoEnElServicioNoPregunta();
    void guardarFalla();
    void leerFallaPregunta();
    void clavesPorUsuario();
    void revisar_data();
    void revisar();
    void privacidad();

private:
    // A shown window with one page in it: the screen the sheet is asked for.
    void abrirPantalla();
    tavia::HojaDeDecision *hoja();
    void responder(Gesto g);
    int guardados() const { return int(_e->servicio().registroDe(u"/api/chat/permiso"_s).size()); }

    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<QWidget> _ventana;
    QPointer<QWidget> _pantalla;
    const tavia::chat::Chat &_chat = tavia::Clientes{}.chat;
};

void PruebaPermisoDeIa::init() {
    tavia::paraPruebas::reiniciarPermisoDeIa();
    _e = std::make_unique<pruebas::Entorno>();
    registrarPermiso(_e->servicio());
    _e->iniciarSesion();
    abrirPantalla();
}

void PruebaPermisoDeIa::cleanup() {
    _ventana.reset();
    _e.reset();
    tavia::paraPruebas::reiniciarPermisoDeIa();
    tavia::paraPruebas::capturarAperturas({});
}

void PruebaPermisoDeIa::abrirPantalla() {
    _ventana = std::make_unique<QWidget>();
    _ventana->resize(390, 844);
    auto *capa = new QVBoxLayout(_ventana.get());
    _pantalla = new QWidget;
    capa->addWidget(_pantalla);
    _ventana->show();
    QVERIFY(QTest::qWaitForWindowExposed(_ventana.get()));
}

tavia::HojaDeDecision *PruebaPermisoDeIa::hoja() {
    return _ventana ? _ventana->findChild<tavia::HojaDeDecision *>() : nullptr;
}

void PruebaPermisoDeIa::responder(Gesto g) {
    QTRY_VERIFY(hoja() && hoja()->isVisible());
    tavia::HojaDeDecision *h = hoja();
    switch (g) {
    case Gesto::principal:
        h->botonPrincipal()->pulsar();
        break;
    case Gesto::secundario:
        h->botonSecundario()->pulsar();
        break;
    case Gesto::fuera:
        QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(10, 10));
        break;
    case Gesto::escape:
        QTest::keyClick(h, Qt::Key_Escape);
        break;
    case Gesto::pantallaCerrada:
        delete _pantalla;
        break;
    }
}

void PruebaPermisoDeIa::seDaUnaVezYSeRecuerda() {
    auto tarea = tavia::conPermisoDeIa(_pantalla, _chat);
    responder(Gesto::principal);
    QVERIFY(pruebas::esperar(std::move(tarea)));
    const auto posts = _e->servicio().registroDe(u"/api/chat/permiso"_s);
    QCOMPARE(posts.size(), 2);
    QCOMPARE(posts.at(1).metodo, QByteArray("POST"));
    QCOMPARE(posts.at(1).cuerpo, QByteArray(R"({"Acepta":true})"));

    // Known for the rest of the run, also after signing out and in again: no request, no sheet.
    svc::Session::clear();
    _e->iniciarSesion();
    QVERIFY(pruebas::esperar(tavia::conPermisoDeIa(_pantalla, _chat)));
    QCOMPARE(guardados(), 2);
    QVERIFY(!hoja());
}

void PruebaPermisoDeIa::sinDarNadaSeEnvia_data() {
    QTest::addColumn<Gesto>("gesto");
    QTest::newRow("ahora no") << Gesto::secundario;
    QTest::newRow("toque fuera") << Gesto::fuera;
    QTest::newRow("escape") << Gesto::escape;
    QTest::newRow("pantalla cerrada") << Gesto::pantallaCerrada;
}

void PruebaPermisoDeIa::sinDarNadaSeEnvia() {
    QFETCH(Gesto, gesto);
    auto tarea = tavia::conPermisoDeIa(_pantalla, _chat);
    responder(gesto);
    QVERIFY(!pruebas::esperar(std::move(tarea)));
    QCOMPARE(guardados(), 1); // the read only
    QVERIFY(!tavia::PermisoDeIa::sabidoDado());
    QTRY_VERIFY(!hoja());
}

void PruebaPermisoDeIa::dadoEnElServicioNoPregunta() {
    _e->servicio().estado(u"permiso"_s)["ana.torres@torresasociados.ec"] = true;
    QVERIFY(pruebas::esperar(tavia::conPermisoDeIa(_pantalla, _chat)));
    QVERIFY(!hoja());
    QVERIFY(tavia::PermisoDeIa::sabidoDado());
}

void PruebaPermisoDeIa::guardarFalla() {
    auto tarea = tavia::conPermisoDeIa(_pantalla, _chat);
    QTRY_VERIFY(hoja());
    _e->servicio().fallar(u"/api/chat/permiso"_s, {prueba::Falla::error500, 0});
    responder(Gesto::principal);
    QVERIFY(!pruebas::esperar(std::move(tarea)));
    QVERIFY(!tavia::PermisoDeIa::sabidoDado());
}

void PruebaPermisoDeIa::leerFallaPregunta() {
    _e->servicio().fallar(u"/api/chat/permiso"_s, {prueba::Falla::error500, 0});
    auto tarea = tavia::conPermisoDeIa(_pantalla, _chat);
    QTRY_VERIFY(hoja());
    QCOMPARE(hoja()->botonPrincipal()->texto(), u"Acepto"_s);
    _e->servicio().sinFallas();
    responder(Gesto::principal);
    QVERIFY(pruebas::esperar(std::move(tarea)));
}

void PruebaPermisoDeIa::clavesPorUsuario() {
    tavia::PermisoDeIa::_anotar(true);
    QVERIFY(tavia::PermisoDeIa::sabidoDado());
    auto &u = svc::Session::current().user;
    u.logonName = u"  "_s;
    u.email = u" luis.mera@meraycia.ec "_s;
    QCOMPARE(tavia::PermisoDeIa::_usuario(), u"luis.mera@meraycia.ec"_s);
    QVERIFY(!tavia::PermisoDeIa::sabidoDado());
    tavia::PermisoDeIa::_anotar(true);
    u.logonName = u"ana.torres@torresasociados.ec"_s;
    QVERIFY(tavia::PermisoDeIa::sabidoDado());
    tavia::PermisoDeIa::olvidar();
    QVERIFY(!tavia::PermisoDeIa::sabidoDado());
    u.logonName.reset();
    QVERIFY(tavia::PermisoDeIa::sabidoDado());
}

void PruebaPermisoDeIa::revisar_data() {
    QTest::addColumn<bool>("enElServicio");
    QTest::addColumn<bool>("lecturaFalla");
    QTest::addColumn<bool>("recordado");
    QTest::addColumn<Gesto>("gesto");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("queda");
    QTest::addColumn<int>("pedidos");
    QTest::newRow("retirar") << true << false << true << Gesto::principal << u"Retirar permiso"_s << false
                             << 2;
    QTest::newRow("mantener") << true << false << true << Gesto::secundario << u"Retirar permiso"_s << true
                              << 1;
    QTest::newRow("dar") << false << false << false << Gesto::principal << u"Acepto"_s << true << 2;
    QTest::newRow("ahora no") << false << false << false << Gesto::fuera << u"Acepto"_s << false << 1;
    // Without an answer from the service the sheet shows what this run remembers.
    QTest::newRow("sin lectura, recordado")
        << false << true << true << Gesto::secundario << u"Retirar permiso"_s << true << 1;
    QTest::newRow("sin lectura, no recordado")
        << true << true << false << Gesto::escape << u"Acepto"_s << false << 1;
}

void PruebaPermisoDeIa::revisar() {
    QFETCH(bool, enElServicio);
    QFETCH(bool, lecturaFalla);
    QFETCH(bool, recordado);
    QFETCH(Gesto, gesto);
    QFETCH(QString, boton);
    QFETCH(bool, queda);
    QFETCH(int, pedidos);
    _e->servicio().estado(u"permiso"_s)["ana.torres@torresasociados.ec"] = enElServicio;
    tavia::PermisoDeIa::_anotar(recordado);
    if (lecturaFalla)
        _e->servicio().fallar(u"/api/chat/permiso"_s, {prueba::Falla::error500, 0});
    auto tarea = tavia::revisarPermisoDeIa(_pantalla, _chat);
    QTRY_VERIFY(hoja());
    QCOMPARE(hoja()->botonPrincipal()->texto(), boton);
    _e->servicio().sinFallas();
    responder(gesto);
    pruebas::esperar(std::move(tarea));
    QCOMPARE(tavia::PermisoDeIa::sabidoDado(), queda);
    QCOMPARE(guardados(), pedidos);
    if (pedidos == 2) {
        QCOMPARE(_e->servicio().estado(u"permiso"_s).at("ana.torres@torresasociados.ec").as_bool(), queda);
        // After a withdrawal the next question asks again, in the form for a consent not given.
        if (!queda) {
            auto pregunta = tavia::conPermisoDeIa(_pantalla, _chat);
            QTRY_VERIFY(hoja());
            QCOMPARE(hoja()->botonSecundario()->texto(), u"Ahora no"_s);
            responder(Gesto::secundario);
            QVERIFY(!pruebas::esperar(std::move(pregunta)));
        }
    }
}

void PruebaPermisoDeIa::privacidad() {
    QList<QUrl> abiertas;
    tavia::paraPruebas::capturarAperturas([&abiertas](const QUrl &u) { abiertas.append(u); });
    auto tarea = tavia::conPermisoDeIa(_pantalla, _chat);
    QTRY_VERIFY(hoja());
    tavia::Pulsable *enlace = nullptr;
    for (auto *p : hoja()->findChildren<tavia::Pulsable *>())
        if (p->etiqueta() == u"Política de privacidad"_s)
            enlace = p;
    QVERIFY(enlace);
    QVERIFY(enlace->minimumHeight() >= 44);
    // Reached by keyboard, its ring goes round its words, not round the height it takes.
    QTRY_VERIFY(enlace->isVisible());
    QApplication::setActiveWindow(_ventana.get());
    const QString mal = pruebas::anilloAlTabular(enlace);
    QVERIFY2(mal.isEmpty(), qPrintable(mal));
    enlace->pulsar();
    QCOMPARE(abiertas, QList<QUrl>{QUrl(_e->servicio().baseSitio() + u"/legales/privacidad"_s)});
    QVERIFY(hoja() && hoja()->isVisible()); // the sheet stays
    responder(Gesto::secundario);
    QVERIFY(!pruebas::esperar(std::move(tarea)));
}

QTEST_MAIN(PruebaPermisoDeIa)
#include "prueba_permiso_de_ia.moc"
