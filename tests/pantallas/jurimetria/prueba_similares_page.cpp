// The similar cases of one case along four axes, against the local fake.
#include "entorno.h"

#include "piezas/pulsable.h"
#include "proxy/causa.h"
#include "proxy/compendio.h"
#include "similares_page.h"
#include "utilities/request_timeout.h"

#include <QGraphicsOpacityEffect>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

const QString kCausas = u"/api/compendio/causas"_s;

// The axis travels in the query, not in the path, so the log under this route gathers the requests
// for all axes of one case.
QString rutaDe(const QString &id) {
    return u"/api/compendio/similares/"_s + id;
}

} // namespace

class PruebaSimilaresPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cadaEjeUnaVez();
    void ejeQueFallaYEjeVacio();
    void atenuadaMientrasCarga();

private:
    // The returned pointer is owned by `_p` and dangles once `_p` is reset or another page is
    // opened.
    SimilaresPage *abrir(const QString &id) {
        _p = std::make_unique<SimilaresPage>(id, _api, _compendio);
        _p->resize(1280, 832);
        _p->show();
        esperar();
        return _p.get();
    }
    // Returns once the page has stopped loading and no request timer is alive, or fails after 10
    // seconds.
    void esperar() {
        QVERIFY(QTest::qWaitFor(
            [this] { return !_p->cargando() && svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000));
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<SimilaresPage> _p;
    const compendio::CompendioCausa _api;
    const compendio::Compendio _compendio;
};

void PruebaSimilaresPage::init() {
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

void PruebaSimilaresPage::cleanup() {
    // The page goes first, then its request timers run out while the fake still exists, and only
    // then is the environment destroyed.
    _p.reset();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
}

void PruebaSimilaresPage::cadaEjeUnaVez() {
    const QString id = u"09332201900123"_s;
    SimilaresPage *p = abrir(id);
    auto similares = _e->servicio().registroDe(rutaDe(id));
    QCOMPARE(similares.size(), 1);
    // The page asks for one row more than the ten it keeps.
    QVERIFY(similares[0].consulta.contains(u"tope=11"_s) && similares[0].consulta.contains(u"eje=todo"_s));
    QCOMPARE(p->similares()->similares.size(), 10); // eleven answered, ten kept
    QCOMPARE(_e->servicio().registroDe(kCausas).size(), 1);
    const QStringList todo = p->mostradas();
    QVERIFY(!todo.isEmpty());

    // Another axis asks once, and only for the rows not fetched yet.
    _e->servicio().limpiarRegistro();
    p->elegir(u"argumentos"_s);
    QVERIFY(p->cargando());
    esperar();
    QCOMPARE(_e->servicio().registroDe(rutaDe(id)).size(), 1);
    const auto causas = _e->servicio().registroDe(kCausas);
    // When the new axis brings no unknown case there may be no request at all, and the loop then
    // checks nothing.
    for (const auto &c : causas) {
        const auto pedidas = boost::json::parse(c.cuerpo.toStdString()).as_object().at("Causas").as_array();
        for (const auto &x : pedidas)
            QVERIFY(!todo.contains(QString::fromStdString(std::string(x.as_string()))));
    }

    // Back to a known axis, and the chosen chip again: nothing is asked.
    _e->servicio().limpiarRegistro();
    p->elegir(u"todo"_s);
    // Checked without waiting: the list for a known axis has to be back as soon as `elegir`
    // returns.
    QVERIFY(!p->cargando());
    QCOMPARE(p->mostradas(), todo);
    p->chips().first()->pulsar();
    QCOMPARE(_e->servicio().registroDe(rutaDe(id)).size(), 0);
    QCOMPARE(_e->servicio().registroDe(kCausas).size(), 0);
}

void PruebaSimilaresPage::ejeQueFallaYEjeVacio() {
    SimilaresPage *p = abrir(u"09209202100055"_s);
    const QStringList todo = p->mostradas();
    p->elegir(u"criterio"_s); // the service cannot compare by it
    esperar();
    QVERIFY(p->error() && !p->error()->isEmpty());
    QCOMPARE(p->eje(), u"criterio"_s);
    QCOMPARE(p->mostradas(), todo); // the earlier list stays under the error
    QVERIFY(p->entradas()->isVisibleTo(p) && !p->entradas()->graphicsEffect());
    _e->servicio().limpiarRegistro();
    p->elegir(u"todo"_s);
    p->elegir(u"criterio"_s); // a failed axis is asked again
    esperar();
    QCOMPARE(_e->servicio().registroDe(rutaDe(u"09209202100055"_s)).size(), 1);

    // Same order as in `cleanup`, so that nothing of the first page is still pending when the
    // second one opens.
    _p.reset();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    p = abrir(u"17731202400452"_s);
    p->elegir(u"jurisprudencia"_s);
    esperar();
    // An empty answer is still an answer: `similares()` is set with zero rows, the list hides and
    // the sentence in `es` is present.
    QVERIFY(p->similares() && p->similares()->similares.isEmpty());
    QVERIFY(!p->entradas()->isVisibleTo(p));
    QVERIFY(p->similares()->es);
}

// While another axis loads, the list shown stays, at half opacity, until the new answer replaces it.
void PruebaSimilaresPage::atenuadaMientrasCarga() {
    const QString id = u"09332201900123"_s;
    SimilaresPage *p = abrir(id);
    const QStringList todo = p->mostradas();
    QVERIFY(!p->entradas()->graphicsEffect());
    // Set after the first load, so the delay holds back only the next axis and the loading state
    // can be observed.
    _e->servicio().fallar(rutaDe(id), {prueba::Falla::retraso, 400});
    p->elegir(u"argumentos"_s);
    QVERIFY(p->cargando());
    QVERIFY(!p->findChild<EsperaConTope *>()); // no waiting view over a list already shown
    QVERIFY(p->entradas()->isVisibleTo(p));
    QCOMPARE(p->mostradas(), todo);
    auto *efecto = qobject_cast<QGraphicsOpacityEffect *>(p->entradas()->graphicsEffect());
    QVERIFY(efecto);
    QCOMPARE(efecto->opacity(), 0.5);
    _e->servicio().sinFallas();
    esperar();
    QVERIFY(!p->entradas()->graphicsEffect());
    // Relies on the fake answering the two axes with different lists.
    QVERIFY(p->mostradas() != todo);
}

QTEST_MAIN(PruebaSimilaresPage)
#include "prueba_similares_page.moc"
