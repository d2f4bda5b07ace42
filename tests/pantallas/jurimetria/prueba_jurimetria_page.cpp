// What the statistics page shows and opens, against the local fake.
#include "entorno.h"

#include "bloques.h"
#include "causas_de_la_cifra.h"
#include "jurimetria_page.h"
#include "piezas/detalle.h"
#include "piezas/navegacion.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"
#include "utilities/request_timeout.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::jurimetria;

namespace {

const QString kCausas = u"/api/compendio/causas"_s;

boost::json::object ultimoCuerpo(pruebas::Entorno &e) {
    return boost::json::parse(e.servicio().registroDe(kCausas).last().cuerpo.toStdString()).as_object();
}

} // namespace

class PruebaJurimetriaPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void bloquesDeLaMateria_data();
    void bloquesDeLaMateria();
    void cadaCifraAbreSusCausas();
    void losBloquesGuardanSuEstado();
    void ningunaCausa();

private:
    JurimetriaPage *abrir(const QString &materia) {
        elegirMateria(materia);
        _pagina = new JurimetriaPage(_jurimetria, _compendio);
        _nav = std::make_unique<Navegador>(_pagina);
        _nav->resize(1280, 832);
        _nav->show();
        esperar();
        return _pagina;
    }
    void esperar() {
        QVERIFY(QTest::qWaitFor(
            [this] {
                return !_pagina->controlador()->cargando() && svc::RequestTimeout::temporizadoresVivos() == 0;
            },
            10000));
    }
    // Runs a tap and waits for the cases page it opens to ask its first page.
    CausasDeLaCifra *abrirCon(const std::function<void()> &tocar) {
        _e->servicio().limpiarRegistro();
        tocar();
        if (!QTest::qWaitFor(
                [this] { return _nav->paginas() == 2 && !_e->servicio().registroDe(kCausas).isEmpty(); }))
            return nullptr;
        (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; });
        QWidget *arriba = _nav->actual();
        auto *c = qobject_cast<CausasDeLaCifra *>(arriba);
        return c ? c : arriba->findChild<CausasDeLaCifra *>();
    }
    void volver() {
        _nav->cerrar();
        QVERIFY(QTest::qWaitFor([this] { return _nav->paginas() == 1; }));
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<Navegador> _nav;
    JurimetriaPage *_pagina = nullptr;
    const Jurimetria _jurimetria;
    const compendio::Compendio _compendio;
};

void PruebaJurimetriaPage::init() {
    paraPruebas::reiniciarMateria();
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

void PruebaJurimetriaPage::cleanup() {
    _nav.reset();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
    paraPruebas::reiniciarMateria();
}

void PruebaJurimetriaPage::bloquesDeLaMateria_data() {
    QTest::addColumn<QString>("materia");
    QTest::addColumn<int>("cifras");
    QTest::addColumn<QString>("tendencia");
    QTest::addColumn<bool>("tribunales");
    QTest::addColumn<bool>("casacion");
    QTest::addColumn<int>("filasDePonentes");
    QTest::newRow("laboral") << u"36"_s << 4 << u"Tendencia de fallos favorables · 2017–2023"_s << true
                             << true << 5;
    QTest::newRow("corte") << u"100"_s << 2 << u"Tendencia de aceptadas · 2018–2024"_s << false << false
                           << 10;
}

void PruebaJurimetriaPage::bloquesDeLaMateria() {
    QFETCH(QString, materia);
    QFETCH(int, cifras);
    QFETCH(QString, tendencia);
    QFETCH(bool, tribunales);
    QFETCH(bool, casacion);
    QFETCH(int, filasDePonentes);
    JurimetriaPage *p = abrir(materia);
    QCOMPARE(p->cifras()->cajas().size(), cifras);
    QVERIFY(p->tendencia()->isVisibleTo(p));
    QCOMPARE(p->tendencia()->bloque()->titulo(), tendencia);
    QCOMPARE(p->tribunales()->isVisibleTo(p), tribunales);
    QCOMPARE(p->casacion()->isVisibleTo(p), casacion);
    QVERIFY(p->mapaDePonentes()->isVisibleTo(p) && !p->ponentes()->isVisibleTo(p));
    QCOMPARE(p->mapaDePonentes()->tabla()->mapa().filas.size(), filasDePonentes);
    QVERIFY(p->mapaDeCriterio()->isVisibleTo(p));
    QVERIFY(p->error().isEmpty() && p->ningunaCausa().isEmpty());
    // Every year and value of the chart is a named target.
    for (Pulsable *b : p->tendencia()->grafico()->blancos())
        QVERIFY(!b->etiqueta().isEmpty() && b->focusPolicy() != Qt::NoFocus);
}

void PruebaJurimetriaPage::cadaCifraAbreSusCausas() {
    JurimetriaPage *p = abrir(u"36"_s);
    // A year of the trend: that year, over the page's filters.
    Pulsable *anio = p->tendencia()->grafico()->blancos().first();
    QCOMPARE(anio->etiqueta(), u"2017 · ver las 172 causas"_s);
    CausasDeLaCifra *c = abrirCon([anio] { anio->pulsar(); });
    QVERIFY(c);
    auto cuerpo = ultimoCuerpo(*_e);
    QCOMPARE(cuerpo.at("Anio").as_int64(), 2017);
    QCOMPARE(cuerpo.at("Materia").as_array().at(0).as_string(), "36");
    QCOMPARE(cuerpo.at("Desde").as_int64(), 0);
    QCOMPARE(cuerpo.at("Tope").as_int64(), 30);
    QVERIFY(!cuerpo.contains("Favoritas") && !cuerpo.contains("Texto"));
    QCOMPARE(c->vuelta()->texto(), u"Jurimetría"_s);
    volver();

    // A tribunal's base, and a cell of the rapporteurs' table.
    FilaDeBarras *tribunal = p->tribunales()->listas().first()->filas().first();
    QVERIFY(tribunal->base());
    QVERIFY(abrirCon([tribunal] { tribunal->base()->pulsar(); }));
    cuerpo = ultimoCuerpo(*_e);
    QCOMPARE(cuerpo.at("Judicatura").as_string(),
             tribunal->fila().abrirBase->extras.objeto().at("Judicatura").as_string());
    QCOMPARE(cuerpo.at("ResultadosDeLaDemanda").as_array().size(), 2u);
    volver();

    TablaDeCalor *tabla = p->mapaDePonentes()->tabla();
    tabla->irA(0, 0);
    QVERIFY(tabla->accessibleName().startsWith(u"Ver las "_s));
    QVERIFY(abrirCon([tabla] { tabla->activar(); }));
    cuerpo = ultimoCuerpo(*_e);
    QCOMPARE(cuerpo.at("Ponente").as_string(), tabla->mapa().filas.first().clave.toStdString());
    QVERIFY(cuerpo.at("EsSentencia").as_bool());
    volver();

    // A category's cell of the criteria table opens that category alone when it is a child.
    TablaDeCalor *criterio = p->mapaDeCriterio()->tabla();
    criterio->irA(0, -1);
    criterio->activar(); // opens the first row's children
    QVERIFY(criterio->mapa().filas.at(1).hija);
    criterio->irA(1, 0);
    QVERIFY(abrirCon([criterio] { criterio->activar(); }));
    QVERIFY(ultimoCuerpo(*_e).at("CategoriaSinRamas").as_bool());
}

void PruebaJurimetriaPage::losBloquesGuardanSuEstado() {
    JurimetriaPage *p = abrir(u"36"_s);
    BloqueDeCategorias *cats = p->categorias();
    const int cerradas = int(cats->lista()->filas().size());
    FilaDeBarras *madre = cats->lista()->filas().first();
    QVERIFY(madre->fila().clave);
    madre->pulsar();
    const int abiertas = int(cats->lista()->filas().size());
    QVERIFY(abiertas > cerradas);
    // More than ten tribunals at first instance: the first ten, then all of them.
    QCOMPARE(p->tribunales()->listas().first()->filas().size(), 10);
    const auto enlaces = p->tribunales()->findChildren<EnlaceCentrado *>();
    QCOMPARE(enlaces.size(), 1);
    QCOMPARE(enlaces.first()->etiqueta(), u"Ver los 12 tribunales"_s);
    enlaces.first()->pulsar();
    QCOMPARE(p->tribunales()->listas().first()->filas().size(), 12);

    // A new query hides the blocks while it runs, and they come back as the user left them.
    p->controlador()->buscar(u"despido"_s);
    QVERIFY(!cats->isVisibleTo(p));
    esperar();
    QVERIFY(cats->isVisibleTo(p));
    QVERIFY(cats->lista()->filas().first()->fila().abierta.value_or(false));
    QCOMPARE(cats->lista()->filas().size(), abiertas);
    QCOMPARE(p->tribunales()->listas().first()->filas().size(), 12);
}

void PruebaJurimetriaPage::ningunaCausa() {
    JurimetriaPage *p = abrir(u"36"_s);
    p->controlador()->cambiarFiltros(p->controlador()->filtro().puestos.con({.categoria = u"vacaciones"_s}));
    esperar();
    QCOMPARE(p->controlador()->resultado()->comparables, 0);
    QCOMPARE(p->ningunaCausa(),
             u"Ninguna causa casa con estos filtros. El corpus todavía no está clasificado por categoría."_s);
    // The figures still show after the line.
    QVERIFY(p->cifras()->isVisibleTo(p));
}

QTEST_MAIN(PruebaJurimetriaPage)
#include "prueba_jurimetria_page.moc"
