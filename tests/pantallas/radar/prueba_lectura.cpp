// How the radar reads a followed case, on a table of cases around fixed days.
#include "lectura.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::radar;
using namespace tavia::radar::lectura;

// Checks the functions that turn a followed case into what the board shows, without a window or a
// service. Each slot ending in _data fills a table, and QtTest then runs the slot of the same name
// once per row, reading the columns by name with QFETCH. The columns travel as QVariant, which is
// why the case, its colour and the optional string are declared as metatypes. The current day is
// passed in as an argument instead of taken from the clock, so the expected texts hold on whatever
// day the tests run.
Q_DECLARE_METATYPE(tavia::radar::RadarCausa)
Q_DECLARE_METATYPE(tavia::radar::lectura::ColorDeCausa)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The first of a month, so that yesterday (28 February, as 2025 is not a leap year) falls in
// another month.
const QDate kHoy(2025, 3, 1);

// No zone is given, so the time is local; the rows that need UTC or an offset build their own
// QDateTime.
QDateTime a(int anio, int mes, int dia, int hora = 10, int minuto = 0) {
    return QDateTime(QDate(anio, mes, dia), QTime(hora, minuto));
}

// An empty date still gives a movement, which is not the same as a case whose ultima is empty.
RadarMovimiento detectado(std::optional<QDateTime> cuando, bool primeraCarga = false) {
    RadarMovimiento m;
    m.detectadaEl = cuando;
    m.deLaPrimeraCarga = primeraCarga;
    return m;
}

// esActor has three states: actor, not actor, and unknown. The rows that leave it unknown rely on
// tipo to tell the sides apart.
RadarParte parte(std::optional<QString> nombre, std::optional<bool> esActor,
                 std::optional<QString> tipo = {}) {
    return {.tipo = tipo, .nombre = nombre, .representadoPor = {}, .esActor = esActor};
}

} // namespace

class PruebaLectura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numeroDeJuicio_data();
    void numeroDeJuicio();
    void fechas_data();
    void fechas();
    void causa_data();
    void causa();
    void representante_data();
    void representante();
};

void PruebaLectura::numeroDeJuicio_data() {
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("forma");
    QTest::newRow("completo con guiones") << u"17456-2024-03821"_s << u"17456-2024-03821"_s;
    // Digits past the fourteenth are dropped: 17456, 2024 and 03821 are kept and the final 9999
    // goes.
    QTest::newRow("18 dígitos") << u"174562024038219999"_s << u"17456-2024-03821"_s;
    QTest::newRow("sin dígitos") << u"abc -"_s << u""_s;
    // A hyphen appears only once a digit follows it, so five digits stand alone and the sixth, in
    // the next row, brings it in.
    QTest::newRow("cinco y un guion") << u"17456-"_s << u"17456"_s;
    QTest::newRow("seis") << u"174562"_s << u"17456-2"_s;
    QTest::newRow("siete") << u"1745620"_s << u"17456-20"_s;
    QTest::newRow("diez") << u"1745620240"_s << u"17456-2024-0"_s;
    QTest::newRow("pegado con letras y blancos") << u"Juicio Nº 17456 2024 03821"_s << u"17456-2024-03821"_s;
}

void PruebaLectura::numeroDeJuicio() {
    QFETCH(QString, escrito);
    QFETCH(QString, forma);
    QCOMPARE(conFormaDeJuicio(escrito), forma);
    QCOMPARE(conFormaDeJuicio(forma), forma); // typing over a formed number keeps it
    // No digit is lost below the cap: 7 written give 7, 18 give 14. The explicit qsizetype is
    // needed because size() and the literal 14 differ in type.
    QCOMPARE(soloDigitos(forma).size(), std::min<qsizetype>(soloDigitos(escrito).size(), 14));
}

void PruebaLectura::fechas_data() {
    QTest::addColumn<QDate>("hoy");
    QTest::addColumn<QDateTime>("cuando");
    QTest::addColumn<QString>("detectado");
    QTest::addColumn<QString>("desde");
    // Days are compared by calendar date, not by hours elapsed, hence the rows close to midnight.
    QTest::newRow("hoy al final del día") << kHoy << a(2025, 3, 1, 23, 59) << u"hoy"_s << u"hoy"_s;
    QTest::newRow("ayer a cualquier hora") << kHoy << a(2025, 2, 28, 0, 1) << u"ayer"_s << u"ayer"_s;
    QTest::newRow("ayer cruzando el año") << QDate(2025, 1, 1) << a(2024, 12, 31) << u"ayer"_s << u"ayer"_s;
    QTest::newRow("antes") << kHoy << a(2025, 2, 20) << u"20/02/2025"_s << u"el 20·02"_s;
    // A later day is written as a date, like an old one; it does not count as today.
    QTest::newRow("en el futuro") << kHoy << a(2025, 3, 5) << u"05/03/2025"_s << u"el 05·03"_s;
    // Written by the service with a zone: the day is the user's (the tests run at UTC−5).
    QTest::newRow("ayer por la noche, en UTC")
        << kHoy << QDateTime(QDate(2025, 3, 1), QTime(3, 30), Qt::UTC) << u"ayer"_s << u"ayer"_s;
    // 01:00 UTC on 2 March is 20:00 on 1 March at UTC−5.
    QTest::newRow("hoy por la noche, en UTC")
        << kHoy << QDateTime(QDate(2025, 3, 2), QTime(1, 0), Qt::UTC) << u"hoy"_s << u"hoy"_s;
    // 02:00 at one hour ahead of UTC is 01:00 UTC, which is 20:00 on the 20th at UTC−5.
    QTest::newRow("con desfase") << kHoy
                                 << QDateTime(QDate(2025, 2, 21), QTime(2, 0), Qt::OffsetFromUTC, 3600)
                                 << u"20/02/2025"_s << u"el 20·02"_s;
}

void PruebaLectura::fechas() {
    QFETCH(QDate, hoy);
    QFETCH(QDateTime, cuando);
    QFETCH(QString, detectado);
    QFETCH(QString, desde);
    QCOMPARE(cuandoSeDetecto(cuando, hoy), detectado);
    QCOMPARE(desdeCuando(cuando, hoy), desde);
    // A missing date gives empty text; it does not depend on the row.
    QCOMPARE(cuandoSeDetecto(std::nullopt, hoy), QString());
}

void PruebaLectura::causa_data() {
    QTest::addColumn<RadarCausa>("causa");
    QTest::addColumn<ColorDeCausa>("color");
    QTest::addColumn<bool>("movidaHoy");
    QTest::addColumn<QString>("caratula");
    QTest::addColumn<QStringList>("etiquetas");

    RadarCausa c;
    // Having no movement outranks the quiet days: even 200 of them leave the case nueva.
    c.diasQuieta = 200;
    QTest::newRow("sin movimiento aunque callada")
        << c << ColorDeCausa::nueva << false << u"Sin carátula"_s << QStringList{};

    // The rows share one variable. Each << stores a copy, so later edits leave earlier rows alone,
    // but fields not reset carry over into the next row.
    c = {};
    // A first load detected today colours the case as movida, yet it is not news of the day, so
    // movidaHoy stays false.
    c.ultima = detectado(a(2025, 3, 1, 8), true);
    c.judicatura = RadarJudicatura{.id = u"17731"_s, .nombre = u"Corte Nacional"_s};
    QTest::newRow("primera carga de hoy")
        << c << ColorDeCausa::movida << false << u"Corte Nacional"_s << QStringList{};

    c.ultima = detectado(a(2025, 3, 1, 8));
    // A blank subject gives no label, while the court set for the previous row still supplies the
    // title.
    c.materia = u"   "_s;
    c.tipoAccion = u"acción de protección"_s;
    QTest::newRow("noticia de hoy") << c << ColorDeCausa::movida << true << u"Corte Nacional"_s
                                    << QStringList{u"ACCIÓN DE PROTECCIÓN"_s};

    c = {};
    // Without a detection date the movement cannot count as today's, so the quiet days decide: 90
    // is already quieta, and 89 below is normal.
    c.ultima = detectado(std::nullopt);
    c.diasQuieta = 90;
    c.materia = u"Laboral"_s;
    // Blanks matter only for deciding whether a text is empty; the label keeps its outer spaces.
    c.tipoAccion = u" Despido "_s;
    c.judicatura = RadarJudicatura{.id = u"1"_s, .nombre = u"  "_s};
    QTest::newRow("sin fecha de detección, 90 días")
        << c << ColorDeCausa::quieta << false << u"Sin carátula"_s
        << QStringList{u"LABORAL"_s, u" DESPIDO "_s};
    c.diasQuieta = 89;
    QTest::newRow("89 días") << c << ColorDeCausa::normal << false << u"Sin carátula"_s
                             << QStringList{u"LABORAL"_s, u" DESPIDO "_s};
    c.diasQuieta.reset();
    c.materia.reset();
    c.tipoAccion.reset();
    c.ultima = detectado(a(2025, 2, 28));
    // The title joins the first actor to the first non-actor with a name. TERCERO has no known
    // side and the blank name is passed over; " SRI " keeps its spaces, hence the double blank
    // after "vs.".
    c.partes = {parte(u"TERCERO"_s, std::nullopt), parte(u"ANA"_s, true), parte(u"  "_s, false),
                parte(u" SRI "_s, false), parte(u"LUIS"_s, true)};
    QTest::newRow("actor y demandado con otros entre ellos")
        << c << ColorDeCausa::normal << false << u"ANA vs.  SRI "_s << QStringList{};

    // With no side known, exactly two distinct types make the two sides. " ACTOR" counts as ACTOR,
    // so EVA does not add a third type.
    c.partes = {parte(u"ANA"_s, std::nullopt, u"ACTOR"_s), parte(u"EVA"_s, std::nullopt, u" ACTOR"_s),
                parte(u"SRI"_s, std::nullopt, u"DEMANDADO"_s)};
    QTest::newRow("dos tipos") << c << ColorDeCausa::normal << false << u"ANA vs. SRI"_s << QStringList{};
    // A third type leaves the sides undecided, and the title falls back to the first name alone.
    c.partes.append(parte(u"PGE"_s, std::nullopt, u"TERCERO"_s));
    QTest::newRow("tres tipos") << c << ColorDeCausa::normal << false << u"ANA"_s << QStringList{};
    // The court's name is still the blank one set further up, so neither the parties nor the court
    // can give a title.
    c.partes = {parte(std::nullopt, true), parte(u" "_s, false)};
    QTest::newRow("nombres y judicatura en blanco")
        << c << ColorDeCausa::normal << false << u"Sin carátula"_s << QStringList{};
}

void PruebaLectura::causa() {
    QFETCH(RadarCausa, causa);
    QFETCH(ColorDeCausa, color);
    QFETCH(bool, movidaHoy);
    QFETCH(QString, caratula);
    QFETCH(QStringList, etiquetas);
    const CausaSeguida leida = causaSeguidaDe(causa, kHoy);
    QCOMPARE(leida.color, color);
    QCOMPARE(leida.caratula, caratula);
    QCOMPARE(leida.etiquetas, etiquetas);
    QCOMPARE(seMovioHoy(causa, kHoy), movidaHoy);
}

void PruebaLectura::representante_data() {
    QTest::addColumn<std::optional<QString>>("nombre");
    QTest::addColumn<std::optional<QString>>("representante");
    QTest::addColumn<std::optional<QString>>("leido");
    QTest::newRow("otro") << std::optional(u"ANA"_s) << std::optional(u" Ab. Luis Mora "_s)
                          << std::optional(u"Ab. Luis Mora"_s);
    // The name is compared ignoring case and outer blanks; someone who represents herself is read
    // as having no representative.
    QTest::newRow("ella misma") << std::optional(u"Ana Ruiz"_s) << std::optional(u"  ANA RUIZ "_s)
                                << std::optional<QString>();
    QTest::newRow("nadie") << std::optional(u"ANA"_s) << std::optional(u"  "_s) << std::optional<QString>();
    // With no name to compare against, the representative is kept.
    QTest::newRow("sin nombre") << std::optional<QString>() << std::optional(u"Ab. Mora"_s)
                                << std::optional(u"Ab. Mora"_s);
}

void PruebaLectura::representante() {
    QFETCH(std::optional<QString>, nombre);
    QFETCH(std::optional<QString>, representante);
    QFETCH(std::optional<QString>, leido);
    QCOMPARE(representaDe({.tipo = {}, .nombre = nombre, .representadoPor = representante, .esActor = {}}),
             leido);
}

// Runs without creating an application object, so a test added here cannot count on an event loop
// or widgets. The .moc include below is needed because the Q_OBJECT class is defined in a .cpp.
QTEST_APPLESS_MAIN(PruebaLectura)
#include "prueba_lectura.moc"
