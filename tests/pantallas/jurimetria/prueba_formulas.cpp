// The statistics page's numbers and what each figure opens, on tables.
#include "formulas.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::jurimetria;

namespace {

JurimetriaObservatorio leer(const QByteArray &texto) {
    return JurimetriaObservatorio::fromJson(svc::Json::decode(texto));
}

// Wraps the bare array in an object under the key "L", because the list is read by key, and then
// builds one T from each element.
template <class T> QList<T> lista(const QByteArray &texto) {
    QList<T> r;
    const svc::Json j = svc::Json::decode("{\"L\": " + texto + "}");
    for (const auto &e : j.lista(u"L"))
        r.append(T::fromJson(e));
    return r;
}

// The extras are compared as bytes, so the order of the keys counts as well as their values. An
// absent opening becomes "none", which differs from "{}", an opening that adds no filter.
QByteArray json(const std::optional<Apertura> &a) {
    return a ? a->extras.utf8() : QByteArray("none");
}

QString textoDe(const std::optional<Apertura> &a) {
    return a ? QString(a->titulo + u" | "_s + a->subtitulo) : u"none"_s;
}

// One text for a whole set of boxes, as label=value/foot with "-" for what is absent:
// "Comparables=5/-" has a value and no foot. Order and number of boxes are checked along with the
// texts.
QString resumen(const QList<CajaDeCifra> &cajas) {
    QStringList r;
    for (const auto &c : cajas)
        r.append(c.rotulo + u'=' + c.valor.value_or(u"-"_s) + u'/' + c.pie.value_or(u"-"_s));
    return r.join(u"; "_s);
}

// Rows as name, percentage and count; two leading spaces mark a child row, so nesting and order
// show in a single comparison.
QString nombres(const Lista &l) {
    QStringList r;
    for (const auto &f : l.filas)
        r.append((f.hija ? u"  "_s : QString()) + f.nombre + u' ' + f.porciento + u' ' + f.cuenta);
    return r.join(u"; "_s);
}

// Leaves the text as it is, so the heat map tests see the labels just as they were sent.
const Redaccion kTal = [](const QString &s) { return s; };

} // namespace

// QTest runs each slot once for every row of the slot with the same name plus _data. Some slots
// share their name with the function they test and hide it inside the class, which is why those
// calls carry the full namespace.
class PruebaFormulas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void porcientos_data();
    void porcientos();
    void pieDeCifra_data();
    void pieDeCifra();
    void codigos_data();
    void codigos();
    void cajas_data();
    void cajas();
    void filasDeCajas_data();
    void filasDeCajas();
    void geometriaDeLaTendencia_data();
    void geometriaDeLaTendencia();
    void aniosDeLaTendencia();
    void modoDeLaTendencia_data();
    void modoDeLaTendencia();
    void categorias();
    void ranking();
    void tribunales();
    void ponentes();
    void mapaDePonentes();
    void mapaDeCriterio();
    void tinte_data();
    void tinte();
};

// Covers the two roundings: the percentage shown, and the number of favourable cases worked out
// from it when the service does not send one.
void PruebaFormulas::porcientos_data() {
    QTest::addColumn<QByteArray>("cifra");
    QTest::addColumn<QString>("porciento");
    QTest::addColumn<qint64>("favorables");
    // The half goes up in the percentage, 62.5 to 63, but the count uses the unrounded rate: 62.5
    // % of 10 is 6.25, so 6.
    QTest::newRow("media sube") << QByteArray(R"({"Porciento": 62.5, "Base": 10})") << u"63%"_s << qint64(6);
    QTest::newRow("baja") << QByteArray(R"({"Porciento": 62.4, "Base": 10})") << u"62%"_s << qint64(6);
    // 50 % of 7 is 3.5, which rounds to 4.
    QTest::newRow("de la base, media lejos de cero")
        << QByteArray(R"({"Porciento": 50, "Base": 7})") << u"50%"_s << qint64(4);
    // The count sent by the service replaces the computed 4.
    QTest::newRow("cuantas manda") << QByteArray(R"({"Porciento": 50, "Base": 7, "Cuantas": 2})") << u"50%"_s
                                   << qint64(2);
    // With no rate there is nothing to compute from, and the count is 0, not an absent value.
    QTest::newRow("sin porciento") << QByteArray(R"({"Base": 7})") << u"-"_s << qint64(0);
}

void PruebaFormulas::porcientos() {
    QFETCH(QByteArray, cifra);
    QFETCH(QString, porciento);
    QFETCH(qint64, favorables);
    const auto c = JurimetriaCifra::fromJson(svc::Json::decode(cifra));
    QCOMPARE(comoPorciento(c).value_or(u"-"_s), porciento);
    QCOMPARE(favorablesDe(c), favorables);
}

// The foot tells how much of the total the figure rests on. It is left out when the total is 0,
// and also when base and total agree and there is no unit to name; a partial base is told even
// without a unit.
void PruebaFormulas::pieDeCifra_data() {
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<QString>("pie");
    QTest::newRow("sin total") << 0 << 0 << u"causas"_s << u"-"_s;
    QTest::newRow("toda la base con unidad") << 40 << 40 << u"sentencias"_s << u"sobre 40 sentencias"_s;
    QTest::newRow("toda la base sin unidad") << 40 << 40 << QString() << u"-"_s;
    QTest::newRow("miles") << 1204 << 1530 << u"sentencias"_s << u"sobre 1.204 de 1.530 sentencias"_s;
    QTest::newRow("parte sin unidad") << 3 << 9 << QString() << u"sobre 3 de 9"_s;
}

void PruebaFormulas::pieDeCifra() {
    QFETCH(int, base);
    QFETCH(int, total);
    QFETCH(QString, unidad);
    QFETCH(QString, pie);
    JurimetriaCifra c;
    c.base = base;
    c.total = total;
    c.unidad = unidad;
    QCOMPARE(tavia::jurimetria::pieDeCifra(c).value_or(u"-"_s), pie);
}

// One code goes under the singular key and several under the plural one, as a list. Only without
// codes is the sense read, and a sense that is not recognised adds no filter. mapaDeCriterio has a
// cell with both codes and a known sense, where the codes win.
void PruebaFormulas::codigos_data() {
    QTest::addColumn<QStringList>("codigos");
    QTest::addColumn<QString>("sentido");
    QTest::addColumn<QByteArray>("claves");
    QTest::newRow("uno") << QStringList{u"casa"_s} << u"x"_s
                         << QByteArray(R"({"ResultadoDeLaDemanda":"casa"})");
    QTest::newRow("dos") << QStringList{u"a"_s, u"b"_s} << QString()
                         << QByteArray(R"({"ResultadosDeLaDemanda":["a","b"]})");
    QTest::newRow("sentido sin importar mayusculas")
        << QStringList() << u"Acepta la demanda"_s
        << QByteArray(R"({"ResultadoDeLaDemanda":"acepta-demanda"})");
    QTest::newRow("no consta") << QStringList() << u"no consta"_s
                               << QByteArray(R"({"ResultadoDeLaDemanda":"no-consta"})");
    QTest::newRow("otro sentido") << QStringList() << u"favorable"_s << QByteArray("{}");
    QTest::newRow("sin sentido") << QStringList() << QString() << QByteArray("{}");
}

void PruebaFormulas::codigos() {
    QFETCH(QStringList, codigos);
    QFETCH(QString, sentido);
    QFETCH(QByteArray, claves);
    QCOMPARE(filtroDeLosCodigos(codigos, sentido).utf8(), claves);
}

// An empty cajas column means that the summary is not compared in that row; caja is the position
// of the box whose opening is checked. Positions shift with the boxes present: Duración is 3 in
// the full answer and 2 when Aceptadas is missing.
void PruebaFormulas::cajas_data() {
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("cajas");
    QTest::addColumn<int>("caja");
    QTest::addColumn<QString>("apertura");
    QTest::addColumn<QByteArray>("extras");
    const QByteArray completa =
        R"({"Comparables": 1418, "ComparablesUnidad": "causas", "DuracionMediaAnios": 2.45,
        "FavorablesA": "al trabajador",
        "Favorables": {"Porciento": 60.3, "Base": 1376, "Total": 1418, "Unidad": "causas"},
        "Aceptadas": {"Porciento": 38.1, "Cuantas": 141, "Base": 370, "Total": 370, "Codigos": ["casa", "casa-parcial"]},
        "SubenACasacion": {"Porciento": 31.6, "Cuantas": 548, "Base": 1733, "Total": 1733}})";
    // Favorables has a foot because 1376 is less than 1418. Aceptadas and Casación have none, as
    // their base equals their total and they bring no unit. The duration keeps one decimal, 2.45
    // to 2.5.
    QTest::newRow("comparables") << completa
                                 << u"Comparables=1.418/-; Favorables=60%/sobre 1.376 de 1.418 causas; "
                                    u"Aceptadas=38%/-; Duración=2.5 a/-; "
                                    u"Casación=32%/-"_s
                                 << 0 << u"Comparables | 1.418 causas"_s << QByteArray("{}");
    // No count is sent here: 60.3 % of 1376 is 829.7, hence 830. Having no codes either, the box
    // opens with the outcome that stands for a favourable ruling.
    QTest::newRow("favorables") << completa << QString() << 1
                                << u"Favorables al trabajador | 830 de 1376 con fallo de fondo"_s
                                << QByteArray(R"({"ResultadoDeLaDemanda":"acepta-demanda"})");
    // The 141 is the count as sent, and the codes sent with the figure become the filter.
    QTest::newRow("aceptadas")
        << completa << QString() << 2 << u"Aceptadas por la Corte | 141 de 370 que deciden lo pedido"_s
        << QByteArray(R"({"EsSentencia":true,"ResultadosDeLaDemanda":["casa","casa-parcial"]})");
    QTest::newRow("duracion")
        << completa << QString() << 3
        << u"Duración media de la causa | 2.5 años de media, sobre las que tienen fecha de "
           u"ingreso y de resolución"_s
        << QByteArray(R"({"TieneDuracion":true})");
    QTest::newRow("casacion") << completa << QString() << 4 << u"Suben a la CNJ | 548 de 1733 causas"_s
                              << QByteArray(R"({"EsSentencia":true,"SubioACasacion":true})");
    // A figure marked as not applying loses its box altogether. Here the count has no unit, and
    // its opening is limited to rulings; with "causas" as the unit, in the first row, it adds no
    // filter.
    QTest::newRow("nada aplica") << QByteArray(R"({"Comparables": 0, "DuracionMedia": {"Aplica": false},
            "Favorables": {"Aplica": false}, "SubenACasacion": {"Aplica": false}})")
                                 << u"Comparables=0/-"_s << 0 << u"Comparables | 0"_s
                                 << QByteArray(R"({"EsSentencia":true})");
    // A missing figure is not the same as one that does not apply: Duración keeps its box with "-"
    // and opens nothing, while Casación disappears. Favorables shows "-" too, although a count of
    // 3 was sent.
    QTest::newRow("sin porciento ni duracion")
        << QByteArray(R"({"Comparables": 5, "Favorables": {"Base": 4, "Total": 5, "Cuantas": 3},
            "SubenACasacion": {"Aplica": false}})")
        << u"Comparables=5/-; Favorables=-/sobre 4 de 5; Duración=-/-"_s << 2 << u"none"_s
        << QByteArray("none");
}

void PruebaFormulas::cajas() {
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, cajas);
    QFETCH(int, caja);
    QFETCH(QString, apertura);
    QFETCH(QByteArray, extras);
    const auto c = cajasDe(leer(respuesta));
    // QTest runs this body for the rows that check one box only, too, and those leave the summary
    // empty.
    if (!cajas.isEmpty())
        QCOMPARE(resumen(c), cajas);
    QCOMPARE(textoDe(c.at(caja).apertura), apertura);
    QCOMPARE(json(c.at(caja).apertura), extras);
}

// Two boxes share a row even at 390. Three at 1000 wrap to two and one, while five at 1024 stand
// in a single row.
void PruebaFormulas::filasDeCajas_data() {
    QTest::addColumn<int>("cajas");
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("porFila");
    QTest::newRow("una sola") << 1 << 390 << 1;
    QTest::newRow("dos en telefono") << 2 << 390 << 2;
    QTest::newRow("tres a 1000") << 3 << 1000 << 2;
    QTest::newRow("cinco a 1024") << 5 << 1024 << 5;
}

void PruebaFormulas::filasDeCajas() {
    QFETCH(int, cajas);
    QFETCH(int, ancho);
    QFETCH(int, porFila);
    QCOMPARE(cajasPorFila(cajas, ancho), porFila);
}

// The axis takes 38 on the left and 16 stay free on the right, so 616 leaves 562 for the columns.
// Nine years make eight steps of 70.25, and the last point falls on 38 + 8 × 70.25 = 600. A single
// year has the whole 562 as its step and stands in the middle, at 38 + 281 = 319.
void PruebaFormulas::geometriaDeLaTendencia_data() {
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("ancho");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("paso");
    QTest::newRow("un año al centro") << 0 << 1 << 616.0 << 319.0 << 562.0;
    QTest::newRow("primero") << 0 << 9 << 616.0 << 38.0 << 70.25;
    QTest::newRow("ultimo") << 8 << 9 << 616.0 << 600.0 << 70.25;
    // Narrower than the axis leaves: the columns shrink to nothing rather than run backwards.
    QTest::newRow("sin sitio") << 3 << 5 << 40.0 << 38.0 << 0.0;
    // The single year is centred in what is left; 20 is less than the 54 of the margins, so that
    // is 0 and the point stays on the axis at 38.
    QTest::newRow("uno sin sitio") << 0 << 1 << 20.0 << 38.0 << 0.0;
}

void PruebaFormulas::geometriaDeLaTendencia() {
    QFETCH(int, i);
    QFETCH(int, n);
    QFETCH(double, ancho);
    QFETCH(double, x);
    QFETCH(double, paso);
    QCOMPARE(xDe(i, n, ancho), x);
    QCOMPARE(pasoDe(n, ancho), paso);
    // 100 % at 12, 0 % at 146; what the service sends outside that stays inside the box.
    QCOMPARE(enY(100), 12.0);
    // The scale runs downwards over 134 units, so a higher percentage gives a smaller y.
    QCOMPARE(enY(0), 146.0);
    QCOMPARE(enY(130), 12.0);
    QCOMPARE(enY(-4), 146.0);
    // Value labels: 0 % on the solid series at 127, on the dashed one at 149.
    QCOMPARE(enY(0) - 12 - 7, 127.0);
    QCOMPARE(enY(0) + 10 - 7, 149.0);
}

// Years without a rate are cut from both ends of the series but kept in the middle, so that the
// columns stay evenly spaced in time.
void PruebaFormulas::aniosDeLaTendencia() {
    QByteArray anios = "[";
    for (int a = 2015; a <= 2024; ++a) {
        // Of the ten years, 2015, 2016 and 2024 lack a rate at the ends and are cut, which leaves
        // 2017 to 2023. The year 2020 lacks one in the middle and stays, as the fourth column.
        const bool sin = a == 2015 || a == 2016 || a == 2024 || a == 2020;
        anios += QByteArray(a > 2015 ? "," : "") + R"({"Anio": )" + QByteArray::number(a) +
                 R"(, "Favorables": {"Base": 10, "Total": 12)" + (sin ? "" : R"(, "Porciento": 62.5)") +
                 R"(}, "SubenACasacion": {"Aplica": false, "Total": 3, "Unidad": ""}})";
    }
    anios += "]";
    const auto porAnio = lista<JurimetriaAnio>(anios);
    // The false asks for the ordinary trend, drawn from the favourable rulings; the call further
    // down passes true for the one drawn from Aceptadas.
    const auto t = tendenciaDe(porAnio, false, u"al trabajador"_s);
    QVERIFY(t);
    QCOMPARE(t->titulo, u"Tendencia de fallos favorables · 2017–2023"_s);
    QCOMPARE(t->series.size(), 1); // cassation applies in no year
    QCOMPARE(t->anios.size(), 7);  // the gap year keeps its column
    QCOMPARE(t->anios.at(3).anio, 2020);

    // A year opens all its cases. The 3 is the total of SubenACasacion, read even though that
    // figure does not apply, and not the 12 of Favorables; its empty unit gives "causas".
    const Apertura anio = aperturaDelAnio(*t, t->anios.at(0));
    QCOMPARE(anio.titulo + u" | "_s + anio.subtitulo, u"Año 2017 | 3 causas"_s);
    QCOMPARE(anio.extras.utf8(), QByteArray(R"({"Anio":2017})"));
    QCOMPARE(nombreDelAnio(*t, t->anios.at(0)), u"2017 · ver las 3 causas"_s);
    // A point on the line opens only what its rate speaks of: the base of 10, and not the year's
    // 3, with the outcome added to the year.
    const Apertura valor = aperturaDelValor(t->series.at(0), t->anios.at(0));
    QCOMPARE(valor.titulo + u" | "_s + valor.subtitulo,
             u"Favorables al trabajador · 2017 | 63% de 10 causas"_s);
    QCOMPARE(valor.extras.utf8(),
             QByteArray(R"({"Anio":2017,"EsSentencia":true,"ResultadoDeLaDemanda":"acepta-demanda"})"));

    // The year 2023 has no rate and is cut, so the title begins and ends in 2022. One year is
    // enough for tendenciaDe; it is modoDeTendencia that answers with none for a single year.
    const auto corte = tendenciaDe(
        lista<JurimetriaAnio>(
            R"([{"Anio": 2022, "Aceptadas": {"Porciento": 40, "Total": 51, "Codigos": ["acepta"]}},
                                  {"Anio": 2023}])"),
        true, u"al contribuyente"_s);
    QVERIFY(corte);
    QCOMPARE(corte->titulo, u"Tendencia de aceptadas · 2022–2022"_s);
    // Here the year's count is the total of Aceptadas, 51, and its opening is limited to rulings,
    // unlike the ordinary trend's.
    const Apertura delAnio = aperturaDelAnio(*corte, corte->anios.at(0));
    QCOMPARE(delAnio.subtitulo, u"51 resoluciones"_s);
    QCOMPARE(delAnio.extras.utf8(), QByteArray(R"({"Anio":2022,"EsSentencia":true})"));
    // A single code still goes in a list under the plural key here, whereas filtroDeLosCodigos
    // would give it the singular one.
    QCOMPARE(aperturaDelValor(corte->series.at(0), corte->anios.at(0)).extras.utf8(),
             QByteArray(R"({"Anio":2022,"EsSentencia":true,"ResultadosDeLaDemanda":["acepta"]})"));

    // Labels on a narrow chart: first, middle and last only.
    QVERIFY(conRotuloDeAnio(0, 9, 519) && conRotuloDeAnio(4, 9, 519) && conRotuloDeAnio(8, 9, 519));
    // Index 3 is neither an end nor the middle of nine, so it shows the limit: without a label at
    // 519, with one at 520.
    QVERIFY(!conRotuloDeAnio(3, 9, 519) && conRotuloDeAnio(3, 9, 520));
}

// Which trend the page draws, if any. It takes two years with a rate, and the series for the Court
// is chosen when Aceptadas applies to the answer as a whole.
void PruebaFormulas::modoDeLaTendencia_data() {
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<int>("modo");
    const QByteArray dosFavorables =
        R"("PorAnio": [{"Anio": 1, "Favorables": {"Porciento": 1}}, {"Anio": 2, "Favorables": {"Porciento": 2}}])";
    QTest::newRow("normal") << "{" + dosFavorables + "}" << int(ModoDeTendencia::normal);
    // Aceptadas is present but marked as not applying, so its mere presence must not choose the
    // Court's series.
    QTest::newRow("aceptadas que no aplican caen en la normal")
        << R"({"Aceptadas": {"Aplica": false}, )" + dosFavorables + "}" << int(ModoDeTendencia::normal);
    QTest::newRow("un solo año") << QByteArray(
                                        R"({"PorAnio": [{"Anio": 1, "Favorables": {"Porciento": 1}}]})")
                                 << int(ModoDeTendencia::ninguna);
    QTest::newRow("corte")
        << QByteArray(
               R"({"Aceptadas": {"Porciento": 3}, "PorAnio": [{"Anio": 1, "Aceptadas": {"Porciento": 1}},
                                                                    {"Anio": 2, "Aceptadas": {"Porciento": 2}}]})")
        << int(ModoDeTendencia::corte);
}

void PruebaFormulas::modoDeLaTendencia() {
    QFETCH(QByteArray, respuesta);
    QFETCH(int, modo);
    QCOMPARE(int(modoDeTendencia(leer(respuesta))), modo);
}

// Categories are gathered under a branch, whose key is the code up to its last dot: "12.03.07"
// belongs to "12.03". The branch is named by Madre and may also have an entry of its own, as
// Tributos has.
void PruebaFormulas::categorias() {
    const auto cats = lista<JurimetriaGrupo>(R"([
        {"Codigo": "12.03", "Etiqueta": "Tributos", "Cuantas": 5},
        {"Codigo": "12.03.07", "Etiqueta": "IVA", "Madre": "Tributos", "Cuantas": 30},
        {"Codigo": "12.03.08", "Etiqueta": "Renta", "Madre": "Tributos", "Cuantas": 60},
        {"Codigo": "sinpunto", "Etiqueta": "Suelta", "Madre": "Otras", "Cuantas": 4},
        {"Codigo": "cero", "Etiqueta": "Cero", "Cuantas": 0}])");
    // Tributos adds its own 5 to the 30 and 60 of its children, 95, which is 47.5 % of the 200
    // passed in and shows as 48 %. The percentage is of that total and not of the 99 listed. The
    // category with a count of 0 gives no row.
    Lista l = filasDeCategorias(cats, {}, 200, {}, false);
    QCOMPARE(nombres(l), u"Tributos 48% 95; Otras 2% 4"_s);
    // The value false means closed but able to open; a row with nothing under it has no value at
    // all.
    QCOMPARE(l.filas[0].abierta, std::optional(false));
    QCOMPARE(textoDe(l.filas[0].abrir), u"Tributos | 95 sentencias"_s);
    QCOMPARE(json(l.filas[0].abrir), QByteArray(R"({"EsSentencia":true,"Categoria":"12.03"})"));
    QCOMPARE(l.filas[1].clave, std::optional(QString())); // the empty key of a code without "."

    // A branch count wins over the sum; an open row lists its children largest first.
    const auto ramas = lista<JurimetriaGrupo>(R"([{"Codigo": "12.03", "Cuantas": 120}])");
    // With a total of 0 there is no percentage to give, and a dash takes its place.
    l = filasDeCategorias(cats, ramas, 0, {u"12.03"_s}, false);
    QCOMPARE(nombres(l), u"Tributos — 120;   Renta — 60;   IVA — 30; Otras — 4"_s);
    // The bar of Renta is its 60 over the 120 of Tributos, which is both its parent and the
    // largest row.
    QCOMPARE(l.filas[1].fraccion, 0.5);
    QCOMPARE(json(l.filas[2].abrir), QByteArray(R"({"EsSentencia":true,"Categoria":"12.03.07"})"));

    // Eleven codes without a parent, one more than the list shows before it is expanded.
    QByteArray once = "[";
    for (int i = 0; i < 11; ++i)
        once += QByteArray(i ? "," : "") + R"({"Codigo": "c)" + QByteArray::number(i) + R"(", "Cuantas": 1})";
    once += "]";
    l = filasDeCategorias(lista<JurimetriaGrupo>(once), {}, 11, {}, false);
    // The count n keeps all eleven while ten rows are given, so a view can tell that there are
    // more. The last argument, true below, lifts the limit.
    QCOMPARE(l.n, 11);
    QCOMPARE(l.filas.size(), 10);
    // A row with nothing to open still sets dejarSitio, though it has no open or closed state.
    QVERIFY(l.filas[0].dejarSitio && !l.filas[0].abierta);
    QCOMPARE(filasDeCategorias(lista<JurimetriaGrupo>(once), {}, 11, {}, true).filas.size(), 11);
}

// Groups with a count of 0 and the one coded "no-consta" give no row, and they do not weigh in the
// percentages either: 3000 is 60 % of 5000, without the 900. The two groups of 1000 come out in
// the order sent.
void PruebaFormulas::ranking() {
    const auto grupos = lista<JurimetriaGrupo>(R"([
        {"Codigo": "niega-demanda", "Etiqueta": "Gana el empleador", "Cuantas": 1000, "Unidad": "causas"},
        {"Codigo": "no-consta", "Etiqueta": "No consta", "Cuantas": 900},
        {"Codigo": "acepta-demanda", "Etiqueta": "Gana el trabajador", "Cuantas": 3000},
        {"Codigo": "vacio", "Cuantas": 0},
        {"Etiqueta": "Sin codigo", "Cuantas": 1000}])");
    Lista l = filasDelRanking(u"Resultado global"_s, grupos, false);
    QCOMPARE(nombres(l),
             u"Gana el trabajador 60% 3.000; Gana el empleador 20% 1.000; Sin codigo 20% 1.000"_s);
    QCOMPARE(textoDe(l.filas[1].abrir), u"Resultado global · Gana el empleador | 1.000 causas"_s);
    QCOMPARE(json(l.filas[1].abrir), QByteArray(R"({"ResultadoDeLaDemanda":"niega-demanda"})"));
    // Without a code there is nothing to filter by, so the row is shown but cannot be opened.
    QVERIFY(!l.filas[2].abrir);
    // The same groups as outcomes in cassation: the code goes under another key, in a list, and
    // the opening is limited to rulings.
    l = filasDelRanking(u"Resultado en casación"_s, grupos, true);
    QCOMPARE(json(l.filas[0].abrir),
             QByteArray(R"({"EsSentencia":true,"EstadoDeCasacion":["acepta-demanda"]})"));
}

// Courts split in two groups, cassation on one side and the rest on the other, with an empty or
// constitutional stage counted in the first. A court without a base is left out; one with a base
// but no rate is kept at the end.
void PruebaFormulas::tribunales() {
    const auto t = lista<JurimetriaTribunal>(R"([
        {"Judicatura": "a", "Corto": "Diez", "Etapa": "instancia", "Favorables": {"Porciento": 80, "Base": 10, "Total": 12}},
        {"Judicatura": "b", "Corto": "Sin", "Etapa": "constitucional",
         "Favorables": {"Base": 40, "Total": 40, "PorQueNoHayPorciento": "Muy pocas."}},
        {"Judicatura": "c", "Corto": "Veinticinco", "Etapa": "", "Favorables": {"Porciento": 80, "Base": 25, "Total": 30}},
        {"Judicatura": "d", "Corto": "Sin base", "Etapa": "instancia", "Favorables": {"Porciento": 80}},
        {"Judicatura": "e", "Corto": "Sala", "Etapa": "casación", "Favorables": {"Porciento": 50, "Base": 2, "Total": 2}}])");
    const auto g = gruposDeTribunales(t, u"al contribuyente"_s, {});
    QCOMPARE(g.size(), 2);
    QCOMPARE(g[0].titulo, u"En instancia · fallos favorables al contribuyente"_s);
    // Both have 80 %, and the court with 25 cases goes before the one with 10. Sin comes last in
    // spite of its base of 40, because it has no rate. The last number is the favourable count: 80
    // % of 25 is 20, and of 10 is 8.
    QCOMPARE(nombres(g[0].lista), u"Veinticinco 80% 20; Diez 80% 8; Sin — —"_s);
    QCOMPARE(g[1].titulo, u"En casación · favorables, según el tribunal de origen"_s);
    const FilaDeBarra &sin = g[0].lista.filas[2];
    QCOMPARE(sin.base, std::optional<qint64>(40));
    // The reason sent by the service for the missing rate is kept as the row's help text.
    QCOMPARE(sin.ayuda, std::optional(u"Muy pocas."_s));
    QCOMPARE(textoDe(sin.abrir), textoDe(sin.abrirBase)); // no rate: the row opens its base
    QCOMPARE(textoDe(sin.abrirBase),
             u"Sin · con fallo de fondo | 40 sentencias que aceptan o niegan la demanda"_s);
    // The base is made of the rulings that decide either way, so both outcomes are asked for.
    QCOMPARE(json(sin.abrirBase),
             QByteArray(R"({"EsSentencia":true,"Judicatura":"b","Etapa":"constitucional",)"
                        R"("ResultadosDeLaDemanda":["acepta-demanda","niega-demanda"]})"));
    // Three different counts: 8 is 80 % of the base, 10 is the base, and 12 is the total, which
    // includes rulings that do not decide the claim.
    QCOMPARE(textoDe(g[0].lista.filas[1].abrir),
             u"Diez · favorables | 8 favorables de 10 con fallo de fondo · 12 sentencias en total"_s);

    // The canton is added only when the name does not already contain it, whatever the case of its
    // letters: "quito" is found in "Contencioso de Quito", Guayaquil is not. Without a short name
    // the court's code takes its place.
    JurimetriaTribunal quito;
    quito.corto = u"Tribunal Contencioso de Quito"_s;
    quito.cantonNombre = u"quito"_s;
    QCOMPARE(nombreDelTribunal(quito), u"Tribunal Contencioso de Quito"_s);
    quito.cantonNombre = u"Guayaquil"_s;
    QCOMPARE(nombreDelTribunal(quito), u"Tribunal Contencioso de Quito · Guayaquil"_s);
    quito.corto.reset();
    quito.judicatura = u"17811"_s;
    quito.cantonNombre = u"Ibarra"_s;
    QCOMPARE(nombreDelTribunal(quito), u"17811 · Ibarra"_s);
}

void PruebaFormulas::ponentes() {
    QVERIFY(filasDePonentes({}, false)); // the block shows, with its skeleton
    // Judges were received but none has a base, so there is no block. An empty list is another
    // case, as above, where the block still shows.
    QVERIFY(!filasDePonentes(lista<JurimetriaPonente>(R"([{"Etiqueta": "A", "Favorables": {"Base": 0}}])"),
                             false));
    const auto l = filasDePonentes(lista<JurimetriaPonente>(R"([
        {"Etiqueta": "Dra. A", "Cuantas": 9, "Favorables": {"Porciento": 50, "Base": 8}},
        {"Codigo": "p-2", "Etiqueta": "Dr. B", "Cuantas": 20, "Favorables": {"Porciento": 50, "Base": 8}}])"),
                                   false);
    // Rate and base are equal, so the larger number of cases, 20 against 9, puts Dr. B first.
    QCOMPARE(nombres(*l), u"Dr. B 50% 4; Dra. A 50% 4"_s);
    QCOMPARE(json(l->filas[0].abrir),
             QByteArray(R"({"EsSentencia":true,"Ponente":"p-2","ResultadoDeLaDemanda":"acepta-demanda"})"));
    // With no code sent, the name itself is used as the filter for the judge.
    QCOMPARE(
        json(l->filas[1].abrir),
        QByteArray(R"({"EsSentencia":true,"Ponente":"Dra. A","ResultadoDeLaDemanda":"acepta-demanda"})"));
}

// A heat map with a row for each judge and a column for each sense, limited to ten rows until it
// is expanded.
void PruebaFormulas::mapaDePonentes() {
    QByteArray celdas = "[";
    // Each judge gets 100 in "Otras" and 20 - i in "Acepta", so the row totals go down from 120 to
    // 110 and the order is known. Only the first cell brings the judge's name; the second has to
    // take it from there.
    for (int i = 0; i < 11; ++i) {
        const QByteArray p = QByteArray::number(i);
        celdas += QByteArray(i ? "," : "") + R"({"Ponente": "p)" + p + R"(", "Etiqueta": "Juez )" + p +
                  R"(", "Sentido": "Otras", "Codigo": "cc-365", "Cuantas": 100},)" + R"({"Ponente": "p)" + p +
                  R"(", "Sentido": "Acepta", "Codigos": ["cc-a", "cc-b"], "Cuantas": )" +
                  QByteArray::number(20 - i) + R"(, "Unidad": "sentencias"})";
    }
    celdas += "]";
    const auto c = lista<JurimetriaCeldaDePonente>(celdas);
    MapaDeCalor m = tavia::jurimetria::mapaDePonentes(c, kTal, false);
    // By totals "Otras" would lead, with 1100 against 165, so this order can come only from the
    // rule for its code.
    QCOMPARE(m.sentidos, (QStringList{u"Acepta"_s, u"Otras"_s})); // "cc-365" last whatever its total
    QCOMPARE(m.columnas.first(), u"ACEPTA"_s);
    QCOMPARE(m.n, 11);
    QCOMPARE(m.filas.size(), 10);
    // The largest single cell, not a row's total, sets the scale for the tint.
    QCOMPARE(m.maximo, 100);
    const auto &celda = m.filas[0].celdas[0];
    QCOMPARE(celda.etiqueta, u"Ver las 20 · Juez 0 · Acepta"_s);
    QCOMPARE(textoDe(celda.apertura), u"Juez 0 · Acepta | 20 sentencias"_s);
    // The cell's codes become the filter, next to the judge and the limit to rulings.
    QCOMPARE(json(celda.apertura),
             QByteArray(R"({"EsSentencia":true,"Ponente":"p0","ResultadosDeLaDemanda":["cc-a","cc-b"]})"));
    QCOMPARE(tavia::jurimetria::mapaDePonentes(c, kTal, true).filas.size(), 11);
}

// The same kind of map by category, with branches that open into their children. It joins three
// lists: the cells, the cells of the branches themselves, and the categories that give names and
// parents.
void PruebaFormulas::mapaDeCriterio() {
    const auto categorias = lista<JurimetriaGrupo>(R"([
        {"Codigo": "t.iva", "Etiqueta": "IVA", "Madre": "Tributos"},
        {"Codigo": "t.renta", "Etiqueta": "Renta", "Madre": "Tributos"},
        {"Codigo": "s.uno", "Etiqueta": "Uno solo", "Madre": "Sola"},
        {"Codigo": "raiz", "Etiqueta": "Raíz"}])");
    // Includes a category, "huerfana", that is not in the list of names, and one, "raiz", that has
    // no parent; both must still give a row.
    const auto mapa = lista<JurimetriaCelda>(R"([
        {"Categoria": "raiz", "Sentido": "niega la demanda", "Cuantas": 1},
        {"Categoria": "t.iva", "Sentido": "acepta la demanda", "Cuantas": 10, "Codigos": ["x", "y"]},
        {"Categoria": "t.iva", "Sentido": "niega la demanda", "Cuantas": 5},
        {"Categoria": "t.renta", "Sentido": "acepta la demanda", "Cuantas": 4},
        {"Categoria": "s.uno", "Sentido": "acepta la demanda", "Cuantas": 2},
        {"Categoria": "huerfana", "Sentido": "acepta la demanda", "Cuantas": 3}])");
    // The count for a branch as a whole, which takes the place of the sum of its children in that
    // one column.
    const auto ramas =
        lista<JurimetriaCelda>(R"([{"Categoria": "t", "Sentido": "niega la demanda", "Cuantas": 30}])");
    // Both branches are passed as open, by the part of their codes before the dot, so their
    // children are listed as well.
    MapaDeCalor m = tavia::jurimetria::mapaDeCriterio(mapa, ramas, categorias, kTal, {u"t"_s, u"s"_s}, false);
    // No "cc-" code: the columns keep their first appearance, whatever the totals.
    QCOMPARE(m.sentidos, (QStringList{u"niega la demanda"_s, u"acepta la demanda"_s}));
    QStringList filas;
    for (const auto &f : m.filas)
        filas.append((f.hija ? u"  "_s : QString()) + f.nombre + u' ' + QString::number(f.celdas[0].cuantas) +
                     u'/' + QString::number(f.celdas[1].cuantas) +
                     (f.abierta ? (*f.abierta ? u" v"_s : u" >"_s) : QString()));
    // Tributos has 30 from its own cell in the first column, not the 5 of its children, and the
    // sum 10 + 4 = 14 in the second, where it has no cell. Rows go by total: 44, 3, 2, 1. The
    // unknown category shows its code as its name, and only branches bear the open mark.
    QCOMPARE(filas.join(u"; "_s),
             u"Tributos 30/14 v;   IVA 5/10;   Renta 0/4; huerfana 0/3; Sola 0/2 v;   Uno solo 0/2; "
             u"Raíz 1/0"_s);
    // The branch's own cell is its origin; a child cell narrows to the child alone.
    QCOMPARE(textoDe(m.filas[0].celdas[0].apertura), u"Tributos · niega la demanda | 30 sentencias"_s);
    // This cell has no codes, so its sense gives the outcome. Leaving CategoriaSinRamas out lets
    // the branch bring its children with it.
    QCOMPARE(json(m.filas[0].celdas[0].apertura),
             QByteArray(R"({"EsSentencia":true,"Categoria":"t","ResultadoDeLaDemanda":"niega-demanda"})"));
    QCOMPARE(json(m.filas[1].celdas[1].apertura),
             QByteArray(R"({"EsSentencia":true,"Categoria":"t.iva","CategoriaSinRamas":true,)"
                        R"("ResultadosDeLaDemanda":["x","y"]})"));
    QCOMPARE(m.filas[1].celdas[1].etiqueta, u"Ver las 10 causas · IVA · acepta la demanda"_s);
    QCOMPARE(textoDe(m.filas.last().celdas[0].apertura), u"Raíz · niega la demanda | 1 sentencia"_s);
    QVERIFY(!m.filas[2].celdas[0].apertura); // a count of 0 opens nothing
    // The maximum comes from the plain cells, here IVA's 10; neither the branch's 30 nor its sum
    // of 14 enters into it.
    QCOMPARE(m.maximo, 10);
    QVERIFY(alfaDeCelda(m.filas[0].celdas[0].cuantas, m.maximo) == 1.0); // a branch above the max is capped
}

// The tint is not proportional to the count: half the maximum gives 0.625, and an empty cell keeps
// 0.12 so that it can still be seen.
void PruebaFormulas::tinte_data() {
    QTest::addColumn<int>("cuantas");
    QTest::addColumn<double>("alfa");
    QTest::newRow("maximo") << 40 << 1.0;
    QTest::newRow("mitad") << 20 << 0.625;
    QTest::newRow("vacia") << 0 << 0.12;
}

void PruebaFormulas::tinte() {
    QFETCH(int, cuantas);
    QFETCH(double, alfa);
    QCOMPARE(alfaDeCelda(cuantas, 40), alfa);
    QCOMPARE(anchoDeLaPrimeraColumna(true, 900), 140.0);
    QCOMPARE(anchoDeLaPrimeraColumna(false, 500), 212.0);
    // With the flag off the column follows the width available, 212 at 500 and 282 at 900; with it
    // on, the same 900 gives 140.
    QCOMPARE(anchoDeLaPrimeraColumna(false, 900), 282.0);
}

// Runs without a GUI application, so nothing tested here may come to need windows, fonts or
// widgets.
QTEST_GUILESS_MAIN(PruebaFormulas)
#include "prueba_formulas.moc"
