#include "a_mano.h"
#include "entorno.h"
#include "piezas/espera.h"
#include "piezas/hoja.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "proxy/normativa.h"
#include "redaccion_page.h"
#include "utilities/request_timeout.h"

#include <QListView>
#include <QPromise>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia::normativa;

Q_DECLARE_METATYPE(tavia::normativa::Redaccion)

namespace {

QDateTime dia(const QString &iso) {
    return QDateTime(QDate::fromString(iso, Qt::ISODate), QTime(0, 0));
}

Redaccion redaccion(qint64 id, const QString &desde, const std::optional<QString> &hasta, bool texto = true) {
    Redaccion r;
    r.id = id;
    r.desde = dia(desde);
    if (hasta)
        r.hasta = dia(*hasta);
    r.hayTexto = texto;
    return r;
}

Comparada lado(qint64 id) {
    Comparada c;
    c.id = id;
    c.tramos = {TramoComparado{std::nullopt, u"Texto común "_s}, TramoComparado{u"entra"_s, u"nuevo"_s}};
    return c;
}

// The legislation client whose comparisons wait until the test answers them.
class ComparacionAMano : public NormativaApi {
public:
    struct Pendiente {
        qint64 a = 0;
        qint64 b = 0;
        std::shared_ptr<QPromise<svc::ResponseModel<Comparacion>>> promesa;
    };

    QCoro::Task<svc::ResponseModel<Comparacion>> comparar(qint64 a, qint64 b) const override {
        return pruebas::aguardar<Comparacion>(pendientes, a, b);
    }

    void responder(qint64 otra, std::optional<Comparacion> c) {
        for (qsizetype i = 0; i < pendientes.size(); ++i) {
            if (pendientes[i].b != otra)
                continue;
            pruebas::entregar(pendientes, i, c);
            return;
        }
        QFAIL("no comparison is pending for that wording");
    }

    mutable QList<Pendiente> pendientes;
};

// The legislation client over the fake whose wordings come without their own id.
class RedaccionSinId : public NormativaApi {
public:
    QCoro::Task<svc::ResponseModel<Redaccion>> version(qint64 id) const override {
        auto r = co_await NormativaApi::version(id);
        if (r.data)
            r.data->id = 0;
        co_return r;
    }
};

// Three wordings one after another, the last in force.
LineaDeTiempo tresRedacciones() {
    LineaDeTiempo l;
    l.versiones = {redaccion(1, u"2005-01-01"_s, u"2009-12-31"_s),
                   redaccion(2, u"2010-01-01"_s, u"2014-12-31"_s),
                   redaccion(3, u"2015-01-01"_s, std::nullopt)};
    return l;
}

Comparacion entre(qint64 vieja, qint64 nueva) {
    Comparacion c;
    c.vieja = lado(vieja);
    c.nueva = lado(nueva);
    return c;
}

} // namespace

class PruebaRedaccionPage : public QObject {
    Q_OBJECT

    std::unique_ptr<pruebas::Entorno> _e;
    const NormativaApi _api{};

private Q_SLOTS:
    void init() {
        _e = std::make_unique<pruebas::Entorno>();
        _e->iniciarSesion();
    }
    void cleanup() {
        QVERIFY(QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 5000));
        tavia::paraPruebas::olvidarRutas();
        _e.reset();
    }

    // Candidates: the other wordings with text, in timeline order; the first one still in force
    // is chosen first, else the last.
    void candidatas_data() {
        QTest::addColumn<QList<Redaccion>>("linea");
        QTest::addColumn<QList<qint64>>("candidatas");
        QTest::addColumn<qint64>("elegida");
        const Redaccion esta = redaccion(2, u"2010-01-01"_s, u"2014-12-31"_s);
        QTest::newRow("la vigente aunque no sea la última")
            << QList<Redaccion>{redaccion(1, u"2005-01-01"_s, u"2009-12-31"_s), esta,
                                redaccion(3, u"2015-01-01"_s, std::nullopt),
                                redaccion(4, u"2019-01-01"_s, u"2020-01-01"_s)}
            << QList<qint64>{1, 3, 4} << qint64(3);
        QTest::newRow("sin vigente, la última")
            << QList<Redaccion>{redaccion(1, u"2005-01-01"_s, u"2009-12-31"_s), esta,
                                redaccion(3, u"2015-01-01"_s, u"2016-01-01"_s)}
            << QList<qint64>{1, 3} << qint64(3);
        QTest::newRow("sin texto no cuenta")
            << QList<Redaccion>{redaccion(1, u"2005-01-01"_s, std::nullopt, false), esta,
                                redaccion(3, u"2015-01-01"_s, u"2016-01-01"_s)}
            << QList<qint64>{3} << qint64(3);
        QTest::newRow("ninguna") << QList<Redaccion>{redaccion(1, u"2005-01-01"_s, std::nullopt, false), esta}
                                 << QList<qint64>{} << qint64(0);
    }
    void candidatas() {
        QFETCH(QList<Redaccion>, linea);
        QFETCH(QList<qint64>, candidatas);
        QFETCH(qint64, elegida);
        ComparacionAMano api;
        LineaDeTiempo l;
        l.hayHistorico = true;
        l.versiones = linea;
        Comparador c(l, linea[1], api, u"Tarifa"_s);
        QList<qint64> ids;
        for (const Redaccion &r : c.candidatas())
            ids.append(r.id);
        QCOMPARE(ids, candidatas);
        if (candidatas.isEmpty()) {
            QVERIFY(c.isHidden());
            QVERIFY(api.pendientes.isEmpty());
            return;
        }
        QCOMPARE(c.elegida(), std::optional<qint64>(elegida));
        // This wording first, the other second.
        QCOMPARE(api.pendientes.size(), 1);
        QCOMPARE(api.pendientes[0].a, 2);
        QCOMPARE(api.pendientes[0].b, elegida);
        api.responder(elegida, std::nullopt);
    }

    // The picker offers the other wordings in timeline order (sorted as text, their day-first
    // periods would come out of time order), and the one chosen is compared next.
    void elegirEnOrdenDeLaLinea() {
        ComparacionAMano api;
        LineaDeTiempo l;
        l.versiones = {
            redaccion(1, u"2005-03-15"_s, u"2010-06-19"_s), redaccion(2, u"2010-06-20"_s, u"2012-01-04"_s),
            redaccion(3, u"2012-01-05"_s, u"2014-12-31"_s), redaccion(4, u"2015-01-01"_s, std::nullopt)};
        QWidget ventana;
        auto *capa = new QVBoxLayout(&ventana);
        capa->setContentsMargins(0, 0, 0, 0);
        auto *nav = new tavia::Navegador(new QWidget, &ventana);
        capa->addWidget(nav);
        auto *c = new Comparador(l, l.versiones[1], api, std::nullopt);
        (void)nav->abrir(c);
        ventana.resize(390, 844);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        api.responder(4, entre(2, 4));
        c->cambiar();
        auto *hoja = nav->findChild<tavia::Hoja *>();
        QVERIFY(hoja);
        QCOMPARE(hoja->titulo(), u"Comparar con"_s);
        auto *filas = hoja->findChild<QListView *>();
        QVERIFY(filas);
        QStringList textos;
        for (int i = 0; i < filas->model()->rowCount(); ++i)
            textos.append(filas->model()->index(i, 0).data().toString());
        QCOMPARE(textos, (QStringList{u"15/03/2005 → 19/06/2010"_s, u"05/01/2012 → 31/12/2014"_s,
                                      u"01/01/2015 →"_s}));
        QTest::mouseClick(filas->viewport(), Qt::LeftButton, {},
                          filas->visualRect(filas->model()->index(1, 0)).center());
        QVERIFY(QTest::qWaitFor([&] { return api.pendientes.size() == 1; }, 5000));
        QCOMPARE(api.pendientes[0].a, 2);
        QCOMPARE(api.pendientes[0].b, 3);
        QCOMPARE(c->elegida(), std::optional<qint64>(3));
        api.responder(3, entre(2, 3));
    }

    // Changing the other wording twice quickly shows only the latest comparison, whichever
    // answer arrives last.
    void soloLaUltimaComparacion() {
        ComparacionAMano api;
        const LineaDeTiempo l = tresRedacciones();
        Comparador c(l, l.versiones[1], api, std::nullopt);
        c.resize(900, 600);
        c.elegir(1);
        QCOMPARE(api.pendientes.size(), 2);
        api.responder(1, entre(1, 2));
        QVERIFY(QTest::qWaitFor([&] { return c.comparacion().has_value(); }, 5000));
        api.responder(3, entre(2, 3));
        QTest::qWait(50);
        QCOMPARE(c.columnas(), (QList<qint64>{2, 1}));
        QCOMPARE(c.chip()->texto(), u"01/01/2005 → 31/12/2009"_s);
    }

    // The side whose id is this wording's is this wording's column, whichever of the two it is;
    // when the newer names another wording, the columns would be mislabelled and the comparison is
    // not shown.
    void lados_data() {
        QTest::addColumn<qint64>("vieja");
        QTest::addColumn<qint64>("nueva");
        QTest::addColumn<QList<qint64>>("columnas");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<qint64>("abre");
        QTest::newRow("esta es la vieja")
            << qint64(2) << qint64(3) << QList<qint64>{2, 3} << QString() << qint64(3);
        QTest::newRow("esta es la nueva")
            << qint64(1) << qint64(2) << QList<qint64>{2, 1} << QString() << qint64(1);
        QTest::newRow("ninguna es esta") << qint64(1) << qint64(3) << QList<qint64>{}
                                         << u"No se pudo comparar en este momento."_s << qint64(0);
        // Sides without their ids: the newer is taken for this one, and the other column opens
        // the wording it was compared with.
        QTest::newRow("sin ids") << qint64(0) << qint64(0) << QList<qint64>{0, 0} << QString() << qint64(3);
    }
    void lados() {
        QFETCH(qint64, vieja);
        QFETCH(qint64, nueva);
        QFETCH(QList<qint64>, columnas);
        QFETCH(QString, mensaje);
        QFETCH(qint64, abre);
        std::optional<tavia::rutas::Redaccion> abierta;
        tavia::rutas::instalar<tavia::rutas::Redaccion>([&](const tavia::rutas::Redaccion &r) {
            abierta = r;
            return new QWidget;
        });
        ComparacionAMano api;
        const LineaDeTiempo l = tresRedacciones();
        Comparador c(l, l.versiones[1], api, std::nullopt);
        api.responder(3, entre(vieja, nueva));
        QVERIFY(QTest::qWaitFor([&] { return c.comparacion().has_value(); }, 5000));
        QCOMPARE(c.columnas(), columnas);
        QCOMPARE(c.columnasPulsables().size(), columnas.isEmpty() ? 0 : 1);
        const QStringList textos = [&] {
            QStringList t;
            for (auto *x : c.findChildren<tavia::Texto *>())
                t.append(x->texto());
            return t;
        }();
        QCOMPARE(textos.contains(mensaje), !mensaje.isEmpty());
        if (abre == 0)
            return;
        c.columnasPulsables().first()->pulsar();
        QVERIFY(abierta);
        QCOMPARE(abierta->id, abre);
    }

    // A comparison that ends with nothing to show says so instead of waiting forever: an answer
    // without data or word, or one with this wording's side only.
    void sinNadaQueComparar_data() {
        QTest::addColumn<bool>("conUnLado");
        QTest::newRow("sin datos") << false;
        QTest::newRow("un lado solo") << true;
    }
    void sinNadaQueComparar() {
        QFETCH(bool, conUnLado);
        ComparacionAMano api;
        const LineaDeTiempo l = tresRedacciones();
        Comparador c(l, l.versiones[1], api, std::nullopt);
        std::optional<Comparacion> respuesta;
        if (conUnLado) {
            respuesta.emplace();
            respuesta->nueva = lado(2);
        }
        api.responder(3, respuesta);
        const auto dice = [&] {
            for (auto *x : c.findChildren<tavia::Texto *>())
                if (x->texto() == u"No se pudo comparar en este momento."_s && x->isVisibleTo(&c))
                    return true;
            return false;
        };
        QVERIFY(QTest::qWaitFor(dice, 5000));
        const QList<tavia::Esqueleto *> esqueletos = c.findChildren<tavia::Esqueleto *>();
        QVERIFY(std::none_of(esqueletos.cbegin(), esqueletos.cend(),
                             [&](const tavia::Esqueleto *e) { return e->isVisibleTo(&c); }));
    }

    // Two columns from a 768-wide window; stacked below it, this wording first.
    void anchoDeLaVentana_data() {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("alLado");
        QTest::newRow("767") << 767 << false;
        QTest::newRow("768") << 768 << true;
    }
    void anchoDeLaVentana() {
        QFETCH(int, ancho);
        QFETCH(bool, alLado);
        ComparacionAMano api;
        LineaDeTiempo l;
        l.versiones = {redaccion(2, u"2010-01-01"_s, u"2014-12-31"_s),
                       redaccion(3, u"2015-01-01"_s, std::nullopt)};
        QWidget ventana;
        ventana.resize(1000, 700);
        auto *c = new Comparador(l, l.versiones[0], api, std::nullopt, &ventana);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        api.responder(3, entre(2, 3));
        QVERIFY(QTest::qWaitFor([&] { return c->alLado().has_value(); }, 5000));
        ventana.resize(ancho, 700);
        c->resize(ancho - 40, c->height());
        QCOMPARE(c->alLado(), std::optional<bool>(alLado));
        QCOMPARE(c->columnas(), (QList<qint64>{2, 3}));
    }

    // "Copiado" lasts two seconds from the latest tap.
    void copiarDosVeces() {
        Copiar chip(u"Art. 36.- Tarifa."_s);
        chip.copiar();
        QVERIFY(chip.copiado());
        QTest::qWait(300);
        chip.copiar();
        QVERIFY(chip.temporizador().remainingTime() > Copiar::kMsCopiado - 150);
        QCOMPARE(chip.chip()->texto(), u"Copiado"_s);
    }

    // A wording of the fake: the timeline and the article arrive, the comparator asks for this
    // wording against the one in force and draws it.
    void paginaCompleta() {
        RedaccionPage p(9403, u"Tarifa"_s, _api);
        QVERIFY(QTest::qWaitFor([&] { return p.comparador() && p.comparador()->comparacion(); }, 10000));
        QCOMPARE(_e->servicio().registroDe(u"/api/normativa/comparar/9403/9405"_s).size(), 1);
        QCOMPARE(p.comparador()->columnas(), (QList<qint64>{9403, 9405}));
        QVERIFY(QTest::qWaitFor(
            [&] { return p.nombreDelArticulo().startsWith(u"Art. 36 · Tarifa del impuesto"_s); }, 10000));
        QVERIFY(p.botonDelRegistro());
        // The gazette's address names the fake's own site.
        QVERIFY(p.redaccion()->fuente->startsWith(_e->servicio().baseSitio()));
    }

    // A wording whose answer leaves out its id is still the one the page was opened for: the
    // comparator asks for it, and its row in the list is the one being read.
    void redaccionSinSuId() {
        const RedaccionSinId api;
        RedaccionPage p(9403, std::nullopt, api);
        QVERIFY(QTest::qWaitFor([&] { return p.comparador() && p.comparador()->comparacion(); }, 10000));
        QCOMPARE(_e->servicio().registroDe(u"/api/normativa/comparar/9403/9405"_s).size(), 1);
        QCOMPARE(p.comparador()->columnas(), (QList<qint64>{9403, 9405}));
    }

    // A timeline that ended without data is no longer loading: the list says so and tries again.
    void lineaFallida() {
        const QString ruta =
            u"/api/normativa/norma/ley-de-regimen-tributario-interno/articulo/36/versiones"_s;
        _e->servicio().fallar(ruta, {prueba::Falla::error500});
        RedaccionPage p(9403, std::nullopt, _api);
        QVERIFY(QTest::qWaitFor([&] { return p.lasRedacciones() && p.lasRedacciones()->fallida(); }, 10000));
        QVERIFY(p.lasRedacciones()->reintentar());
        QVERIFY(!p.comparador());
        _e->servicio().sinFallas();
        p.lasRedacciones()->reintentar()->pulsar();
        QVERIFY(QTest::qWaitFor([&] { return p.linea().has_value(); }, 10000));
        QVERIFY(!p.lasRedacciones()->fallida());
        QVERIFY(QTest::qWaitFor([&] { return p.comparador() && p.comparador()->comparacion(); }, 10000));
    }
};

QTEST_MAIN(PruebaRedaccionPage)
#include "prueba_redaccion_page.moc"
