// The cases behind one figure, thirty at a time, against the local fake.
#include "entorno.h"

#include "causas_de_la_cifra.h"
#include "piezas/busqueda.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/fila_de_causa.h"
#include "piezas/para_pruebas.h"
#include "proxy/compendio.h"
#include "utilities/request_timeout.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using prueba::Falla;

namespace {

const QString kCausas = u"/api/compendio/causas"_s;

jurimetria::FiltroDeLaCifra laboral(std::optional<QStringList> causas = std::nullopt) {
    jurimetria::JurimetriaFiltro f;
    f.puestos.materia = u"36"_s;
    f.favoritas = causas.has_value();
    return jurimetria::FiltroDeLaCifra::deLaJurimetria(f, {}, causas);
}

} // namespace

class PruebaCausasDeLaCifra : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void treintaCadaVez();
    void buscarDentro();
    void fallos();
    void sinFavoritasNoHayCausas();
    void reintentarTrasElTope();

private:
    CausasDeLaCifra *abrir(const jurimetria::FiltroDeLaCifra &filtro) {
        _p = std::make_unique<CausasDeLaCifra>(u"Año 2021"_s, u"233 causas"_s, filtro, _compendio);
        _p->resize(1280, 832);
        _p->show();
        esperar();
        return _p.get();
    }
    void esperar() {
        QVERIFY(QTest::qWaitFor(
            [this] { return !_p->cargando() && svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000));
    }
    boost::json::object cuerpo(int i) const {
        return boost::json::parse(_e->servicio().registroDe(kCausas).at(i).cuerpo.toStdString()).as_object();
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<CausasDeLaCifra> _p;
    const compendio::Compendio _compendio;
};

void PruebaCausasDeLaCifra::init() {
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

void PruebaCausasDeLaCifra::cleanup() {
    paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds(0));
    _p.reset();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
}

void PruebaCausasDeLaCifra::treintaCadaVez() {
    CausasDeLaCifra *p = abrir(laboral());
    QCOMPARE(p->modelo()->rowCount(), 30);
    QVERIFY(p->mas());
    QVERIFY(p->cuentas().startsWith(u"más de"_s) || p->cuentas().at(0).isDigit()); // never upper-cased
    p->mas()->pulsar();
    esperar();
    QCOMPARE(p->modelo()->rowCount(), 60);
    QCOMPARE(p->modelo()->ids().size(), 60);
    const auto reg = _e->servicio().registroDe(kCausas);
    QCOMPARE(reg.size(), 2);
    QCOMPARE(cuerpo(0).at("Desde").as_int64(), 0);
    QCOMPARE(cuerpo(1).at("Desde").as_int64(), 30);
    QCOMPARE(cuerpo(1).at("Tope").as_int64(), 30);
    for (int i : {0, 1})
        for (const auto &e : cuerpo(i))
            QVERIFY2(!e.value().is_null(), e.key().data()); // nulls never reach the wire
}

void PruebaCausasDeLaCifra::buscarDentro() {
    CausasDeLaCifra *p = abrir(laboral());
    const int todas = p->modelo()->rowCount();
    // Two quick searches: only the second answer counts.
    _e->servicio().fallar(kCausas, {Falla::retraso, 300});
    p->buscar(u"zzzz"_s);
    _e->servicio().sinFallas();
    p->caja()->controlador()->setText(u"  Zambrano "_s);
    p->buscar();
    esperar();
    QCOMPARE(cuerpo(int(_e->servicio().registroDe(kCausas).size()) - 1).at("Texto").as_string(), "Zambrano");
    QVERIFY(p->modelo()->rowCount() > 0 && p->modelo()->rowCount() <= todas);
    QVERIFY(p->cuentas().endsWith(u" · acotadas por «Zambrano»"_s));

    p->buscar(u"zzzz"_s);
    esperar();
    QCOMPARE(p->ninguna(), u"Ninguna de estas causas casa con «zzzz»."_s);
    // Clearing the box searches again with the figure's own text, that is none.
    p->caja()->controlador()->clear();
    p->buscar(QString());
    esperar();
    QVERIFY(!cuerpo(int(_e->servicio().registroDe(kCausas).size()) - 1).contains("Texto"));
    QCOMPARE(p->modelo()->rowCount(), todas);
}

void PruebaCausasDeLaCifra::fallos() {
    CausasDeLaCifra *p = abrir(laboral());
    _e->servicio().fallar(kCausas, {Falla::error500, 0});
    p->mas()->pulsar();
    esperar();
    QCOMPARE(p->error(), CausasDeLaCifra::kNoSePudo);
    QCOMPARE(p->modelo()->rowCount(), 30); // a later page that fails keeps the rows
    QVERIFY(p->mas());
    _e->servicio().fallar(kCausas, {Falla::sobreConErrores, 0});
    p->buscar(u"despido"_s);
    esperar();
    QVERIFY(!p->error().isEmpty());
    QVERIFY(!p->resultado()); // a refused first page clears the list
    QCOMPARE(p->modelo()->rowCount(), 0);
}

void PruebaCausasDeLaCifra::sinFavoritasNoHayCausas() {
    CausasDeLaCifra *p = abrir(laboral(QStringList()));
    QVERIFY(cuerpo(0).at("Causas").as_array().empty());
    QCOMPARE(p->modelo()->rowCount(), 0);
    QCOMPARE(p->ninguna(), u"Ninguna causa casa con esta cifra."_s);
}

// A first page that does not come within the limit: the wait offers its retry, which asks again
// from the first case; the late answer of the first request is dropped.
void PruebaCausasDeLaCifra::reintentarTrasElTope() {
    paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds(50));
    _e->servicio().fallar(kCausas, {Falla::retraso, 700});
    _p = std::make_unique<CausasDeLaCifra>(u"Año 2021"_s, u"233 causas"_s, laboral(), _compendio);
    _p->resize(1280, 832);
    _p->show();
    QPointer<EsperaConTope> espera = _p->findChild<EsperaConTope *>();
    QVERIFY(espera && espera->isVisibleTo(_p.get()) && !espera->vencida());
    QVERIFY(QTest::qWaitFor([&espera] { return espera && espera->vencida(); }, 5000));
    QVERIFY(espera->botonReintentar()->isVisibleTo(_p.get()));
    QVERIFY(_p->cargando() && !_p->resultado());
    // The late request has reached the fake before its record is cleared (a slow build may take
    // longer than the limit to send it).
    QTRY_COMPARE(_e->servicio().registroDe(kCausas).size(), 1);

    _e->servicio().sinFallas();
    _e->servicio().limpiarRegistro();
    espera->botonReintentar()->pulsar();
    QVERIFY(!espera->vencida()); // back to the placeholder while it asks
    esperar();
    const auto reg = _e->servicio().registroDe(kCausas);
    QCOMPARE(reg.size(), 1);
    QCOMPARE(cuerpo(0).at("Desde").as_int64(), 0);
    QCOMPARE(_p->modelo()->rowCount(), 30);
    QVERIFY(_p->error().isEmpty() && !_p->findChild<EsperaConTope *>());
}

QTEST_MAIN(PruebaCausasDeLaCifra)
#include "prueba_causas_de_la_cifra.moc"
