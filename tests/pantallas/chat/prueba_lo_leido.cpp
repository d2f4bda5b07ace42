/*
 * Checks the cards that stand for the sources read in a chat turn, first as plain functions and
 * then as widgets. The function tests feed hand-built destinations, labels and case data to the
 * grouping, text and colour rules and compare whole results. The widget tests put a LoLeido
 * section in a real window and read its cards back, once while a delayed fake compendium is still
 * answering. Destination keys such as "act:1" tie the two halves together, since grouping, lookups
 * and expected lists all use them.
 */
#include "lo_leido.h"
#include "lo_que_se_sabe.h"

#include "piezas/para_pruebas.h"
#include "plataforma/apariencia.h"
#include "proxy/causa.h"
#include "tema/tema.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

DestinoCitado sentencia(qint64 id) {
    DestinoCitado d;
    d.clave = u"act:"_s + QString::number(id);
    d.clase = u"Sentencia"_s;
    d.titulo = u"Sentencia "_s + QString::number(id);
    d.idActuacion = id;
    return d;
}

DestinoCitado consulta(qint64 id) {
    DestinoCitado d;
    d.clave = u"sri:"_s + QString::number(id);
    d.clase = u"Consulta"_s;
    d.titulo = u"Consulta "_s + QString::number(id);
    d.idConsulta = id;
    return d;
}

QStringList claves(const QList<DestinoCitado> &destinos) {
    QStringList r;
    for (const DestinoCitado &d : destinos)
        r.append(d.clave);
    return r;
}

// Rulings 1 and 4 are of one case, decided on different dates; 2 is of another.
class CompendioDePrueba : public compendio::CompendioCausa {
public:
    // Waits as many milliseconds as the id, so ruling 1 answers before 2 and 2 before 4, and none
    // can answer before the event loop runs. Every id gets a record; only 2 belongs to the other
    // case, and only 1 has the later date and the "Casa" outcome.
    QCoro::Task<std::optional<compendio::FichaDeResolucion>> ficha(qint64 id) const override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(id));
        compendio::FichaDeResolucion f;
        f.causa = id == 2 ? u"09332201900077"_s : u"17731201801234"_s;
        f.fecha = id == 1 ? u"2021-05-02"_s : u"2019-01-10"_s;
        f.sentido = id == 1 ? u"Casa la sentencia"_s : u"Rechaza el recurso"_s;
        co_return f;
    }
    QCoro::Task<std::optional<bool>> tieneFicha(QString) const override { co_return true; }
};

} // namespace

class PruebaLoLeido : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        // The cast holds because QTEST_MAIN creates a QApplication in a widgets build; with a
        // plain QCoreApplication it would be undefined behaviour.
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }
    // Qt Test calls this before each test function and each data row, so what one test learned
    // does not carry into the next.
    void init() { paraPruebas::reiniciarLoQueSeSabe(); }

    void lasCausasAgrupan() {
        const DestinoCitado causa = destinoDeCausa(u"17731201801234"_s);
        DestinoCitado deLasFuentes;
        deLasFuentes.clave = u"fuente:Ley X:5"_s;
        deLasFuentes.numero = u"5"_s;
        deLasFuentes.nombreDeNorma = u"Ley X"_s;
        // Order matters here: rulings 1 and 4 are kept apart by another case's ruling and the case
        // card, so grouping can't rely on neighbours.
        const QList<DestinoCitado> destinos{sentencia(1), sentencia(2), causa, sentencia(4), deLasFuentes};
        // Nothing known yet: every openable one shows (an unlearned "Fuentes" article does not).
        QCOMPARE(claves(queSeMuestra(destinos, {}).destinos),
                 (QStringList{u"act:1"_s, u"act:2"_s, u"causa:17731201801234"_s, u"act:4"_s}));
        const QHash<QString, SuCausa> suyas{
            {u"act:1"_s, {u"17731201801234"_s, u"2021-05-02"_s, u"Casa la sentencia"_s}},
            {u"act:4"_s, {u"17731201801234"_s, u"2019-01-10"_s, u"Rechaza el recurso"_s}},
            {u"act:2"_s, {u"09332201900077"_s, std::nullopt, u"Acepta"_s}}};
        const LoQueSeMuestra m = queSeMuestra(destinos, suyas);
        // Ruling 4 folds into ruling 1, the first listed of its case, and the case card goes
        // because a ruling already stands for that case.
        QCOMPARE(claves(m.destinos), (QStringList{u"act:1"_s, u"act:2"_s}));
        // Outcomes run by date, not by list order: 2019-01-10 comes before 2021-05-02, although
        // ruling 1 is listed first.
        QCOMPARE(m.sentidos.value(u"act:1"_s),
                 (QStringList{u"Rechaza el recurso"_s, u"Casa la sentencia"_s}));
        // A ruling alone in its case gets no entry, even though its outcome is known; the map
        // holds only merged outcomes.
        QVERIFY(!m.sentidos.contains(u"act:2"_s));
    }

    void losTextos() {
        RotulosDelTurno r;
        // The first entry has only its id, which forces the fallbacks: "SRI" as the institution
        // and "Consulta 917" as the title. The second has both values, so its title uses the
        // office number.
        r.consultas = {{std::nullopt, 917, std::nullopt}, {u"Aduana"_s, 918, u"917-2020"_s}};
        RotuloDeNorma resolucion{u"res-1"_s,
                                 u"Resolución NAC-1 — Normas de facturación"_s,
                                 u" Resolución "_s,
                                 std::nullopt,
                                 u"R.O. 12 (2.º Suplemento)"_s,
                                 u"Vigente"_s};
        r.normas = {resolucion};
        RotuloDeArticulo innumerado;
        innumerado.norma = {u"ley-x"_s, u"Ley X"_s, std::nullopt, u"Ley"_s, std::nullopt, u"Vigente"_s};
        innumerado.numero = u"innumerado 2"_s;
        innumerado.etiqueta = u"Art. innumerado a continuación del 2"_s;
        r.articulos = {innumerado};
        // value() throws when no label matches, so a missing card ends the test instead of
        // comparing as empty.
        const auto de = [&](const DestinoCitado &d) { return fichaDeLosRotulos(d, r).value(); };
        QCOMPARE(de(consulta(917)),
                 (FichaDeLoLeido{u"Consulta del SRI"_s, u"Consulta 917"_s, u"no vincula"_s}));
        QCOMPARE(de(consulta(918)),
                 (FichaDeLoLeido{u"Consulta del Aduana"_s, u"Oficio 917-2020"_s, u"no vincula"_s}));
        DestinoCitado norma;
        norma.clave = u"norma:res-1"_s;
        norma.norma = u"res-1"_s;
        // The title is cut at the dash, the padded type is trimmed, and the supplement in brackets
        // is dropped. The publication wins over "Vigente" as detail.
        QCOMPARE(de(norma), (FichaDeLoLeido{u"Resolución"_s, u"Resolución NAC-1"_s, u"R.O. 12"_s}));
        // Without a publication the detail falls back to "Vigente". The title is built from the
        // article number, not from its longer label.
        QCOMPARE(de(destinoDeArticulo(u"ley-x"_s, u"innumerado 2"_s)),
                 (FichaDeLoLeido{u"Ley"_s, u"Ley X · Art. innumerado 2"_s, u"Vigente"_s}));
        QVERIFY(!fichaDeLosRotulos(consulta(1), r));
        // A blank second value counts as absent, so the first one is used; with neither, the class
        // is "Norma".
        QCOMPARE(claseDeNorma(u"Ley Orgánica"_s, u"  "_s), u"Ley Orgánica"_s);
        QCOMPARE(claseDeNorma(std::nullopt, std::nullopt), u"Norma"_s);
        const FichaDeLoLeido s =
            fichaDeSentencia(u"17731201801234"_s, {{false, u"IESS"_s}, {true, u"Ana Pérez"_s}}, std::nullopt,
                             u"Corte Nacional"_s, u"2020"_s, u"Acepta"_s);
        // The 14 digits are split 5-4-5, and the party flagged true is named although it is listed
        // second.
        QCOMPARE(s.titulo, u"17731-2018-01234 · Ana Pérez vs. Corte Nacional"_s);
    }

    void elColorDelSentido_data() {
        QTest::addColumn<QString>("sentido");
        QTest::addColumn<QString>("rol");
        QTest::newRow("rechaza") << u"Rechaza el recurso"_s << u"rojo"_s;
        QTest::newRow("parcial") << u"Acepta parcialmente"_s << u"oro"_s;
        QTest::newRow("con lugar") << u"Con lugar la demanda"_s << u"verde"_s;
        QTest::newRow("otro") << u"Nulidad"_s << u"oro"_s;
        // This word contains "procedente", so matching that substring alone could not tell a
        // refusal from its opposite.
        QTest::newRow("improcedente") << u"Improcedente"_s << u"rojo"_s;
        // Capitals check that matching ignores case.
        QTest::newRow("casa") << u"CASA la sentencia"_s << u"verde"_s;
    }
    void elColorDelSentido() {
        QFETCH(QString, sentido);
        QFETCH(QString, rol);
        const Colores &c = Colores::claro();
        const QHash<QString, QColor> roles{{u"rojo"_s, c.rojo}, {u"oro"_s, c.oro}, {u"verde"_s, c.verde}};
        // The hash is const, so an unknown role yields an invalid QColor and adds no entry.
        QCOMPARE(colorDelSentido(sentido, c), roles[rol]);
    }

    // The detail line shows from 768 wide on.
    void laLineaDeDetalle_data() {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("conDetalle");
        QTest::newRow("767") << 767 << false;
        QTest::newRow("768") << 768 << true;
    }
    void laLineaDeDetalle() {
        QFETCH(int, ancho);
        QFETCH(bool, conDetalle);
        RotulosDelTurno r;
        r.consultas = {{u"SRI"_s, 917, u"9-2020"_s}};
        QWidget ventana;
        auto *capa = new QVBoxLayout(&ventana);
        auto *seccion = new LoLeido({consulta(917)}, r);
        capa->addWidget(seccion);
        capa->addStretch(1);
        // The width under test is set on the window, not on the section.
        ventana.resize(ancho, 600);
        ventana.show();
        QCOMPARE(seccion->tarjetas().size(), 1);
        TarjetaDeLoLeido *t = seccion->tarjetas().first();
        QCOMPARE(t->titulo(), u"Oficio 9-2020"_s);
        QCOMPARE(t->etiqueta(), u"Ver Oficio 9-2020"_s);
        QCOMPARE(t->detalleVisible(), conDetalle ? std::optional<QString>(u"no vincula"_s) : std::nullopt);
        // Tab reaches the card, but a click does not give it focus.
        QCOMPARE(t->focusPolicy(), Qt::TabFocus);
    }

    // Two rulings of one case listed first and fourth: once both know their case, the first shows
    // both outcomes by date and the fourth goes; the case card goes as well.
    void dosSentenciasDeUnaCausa() {
        // Declared before the window so that it is destroyed after it and outlives the cards.
        CompendioDePrueba compendio;
        LoQueSeSabe::usar(compendio);
        QWidget ventana;
        auto *capa = new QVBoxLayout(&ventana);
        auto *seccion = new LoLeido(
            {sentencia(1), sentencia(2), destinoDeCausa(u"17731201801234"_s), sentencia(4)}, std::nullopt);
        capa->addWidget(seccion);
        ventana.resize(800, 800);
        ventana.show();
        // The fake's timers need the event loop, so all four cards are still there; QTRY_COMPARE
        // then runs the loop until two remain.
        QCOMPARE(seccion->tarjetas().size(), 4);
        QTRY_COMPARE(seccion->tarjetas().size(), 2);
        TarjetaDeLoLeido *primera = seccion->tarjetas().first();
        QCOMPARE(primera->destino().clave, u"act:1"_s);
        QCOMPARE(primera->sentidosVisibles(), (QStringList{u"Rechaza el recurso"_s, u"Casa la sentencia"_s}));
        QCOMPARE(seccion->tarjetas().last()->sentidosVisibles(), QStringList{u"Rechaza el recurso"_s});
        // At 800 wide the detail line would have room, so its absence comes from there being no
        // detail to show.
        QCOMPARE(seccion->tarjetas().last()->detalleVisible(), std::nullopt);
    }

    void sinNadaQueMostrarNoOcupaLugar() {
        DestinoCitado deLasFuentes;
        deLasFuentes.clave = u"fuente:Ley X:5"_s;
        deLasFuentes.numero = u"5"_s;
        deLasFuentes.nombreDeNorma = u"Ley X"_s;
        QWidget ventana;
        auto *capa = new QVBoxLayout(&ventana);
        auto *seccion = new LoLeido({deLasFuentes}, std::nullopt);
        capa->addWidget(seccion);
        ventana.show();
        QVERIFY(seccion->tarjetas().isEmpty());
        // A zero height hint keeps the layout from reserving room for an empty section.
        QCOMPARE(seccion->sizeHint().height(), 0);
    }
};

QTEST_MAIN(PruebaLoLeido)
#include "prueba_lo_leido.moc"
