// The ruling card's rules that need no widget, and the kit's auto grid.
#include "logica_de_la_ficha.h"
#include "piezas/rejilla_auto.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::ficha;
using compendio::Causa;
using compendio::Resolucion;

// QTest recognises a column by its metatype, so each type used in addColumn has to have one, and
// the QFETCH or QTEST that reads the column must name exactly the same type.
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Sets just the id, the stage and the round; tests that need a date, a rapporteur or a quashing
// fill them in afterwards.
Resolucion resolucion(qint64 id, const QString &etapa, int vuelta = 1) {
    Resolucion r;
    r.idActuacion = id;
    r.etapa = etapa;
    r.vuelta = vuelta;
    return r;
}

// "id:etapa:vuelta" separated by blanks.
Causa causaDe(const QString &descripcion) {
    Causa c;
    // Skipping empty parts makes an empty description give a case with no rulings, and lets extra
    // blanks pass. The order of the text becomes the order of the list, which the tests rely on
    // when they speak of positions.
    for (const QString &d : descripcion.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList p = d.split(u':');
        // The stage is required, since at(1) needs a second field, but the round may be left out:
        // "2:apelación" gives id 2 in round 1, and "3:instancia:2" gives id 3 in round 2.
        c.resoluciones.append(resolucion(p.at(0).toLongLong(), p.at(1), p.value(2, u"1"_s).toInt()));
    }
    return c;
}

} // namespace

// QTest runs each test once per row of the table filled by the slot with the same name plus _data,
// and once where there is no such slot. The names must match exactly or the table is not used.
class PruebaLogicaDeLaFicha : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void abiertasAlCargar_data();
    void abiertasAlCargar();
    void colorDeLaDecision_data();
    void colorDeLaDecision();
    void unaClavePorResolucion();
    void pasos_data();
    void pasos();
    void ejeDeCasacion_data();
    void ejeDeCasacion();
    void porApartado();
    void mismaPersona_data();
    void mismaPersona();
    void actos_data();
    void actos();
    void votos();
    void rotuloDeLaVuelta();
    void lineaDeCasada_data();
    void lineaDeCasada();
    void nombresDeLaEtapa();
    void columnasDeLaRejilla_data();
    void columnasDeLaRejilla();
    void rejillaLlenaLaUltimaFila();
};

void PruebaLogicaDeLaFicha::abiertasAlCargar_data() {
    QTest::addColumn<QString>("causa");
    QTest::addColumn<QList<int>>("abiertas"); // positions
    QTest::newRow("apelación antes que instancia") << u"1:instancia 2:apelación"_s << QList<int>{1};
    // With a cassation ruling in the round, neither the appeal nor the instance ruling opens.
    QTest::newRow("solo la casación") << u"1:instancia 2:apelación 3:casación"_s << QList<int>{2};
    // The constitutional ruling opens beside the instance one instead of taking its place.
    QTest::newRow("instancia y Corte") << u"1:instancia 2:constitucional"_s << QList<int>{0, 1};
    // The cassation of round 1 would win within its own round, but only round 2 counts here, so
    // positions 2 and 3 open and 0 and 1 stay closed. A stage with no rank of its own, "otra",
    // opens too.
    QTest::newRow("vueltas anteriores cerradas")
        << u"1:instancia:1 2:casación:1 3:instancia:2 4:otra:2"_s << QList<int>{2, 3};
    QTest::newRow("sin resoluciones") << QString() << QList<int>{};
    // Two rulings without an id: only the appeal one opens.
    QTest::newRow("dos sin id") << u"0:instancia 0:apelación"_s << QList<int>{1};
    // Both rulings carry id 5, so this row holds only if the state is kept by a key finer than the
    // id: position 0 opens and position 1 does not.
    QTest::newRow("id repetido") << u"5:casación 5:instancia"_s << QList<int>{0};
}

void PruebaLogicaDeLaFicha::abiertasAlCargar() {
    QFETCH(QString, causa);
    QFETCH(QList<int>, abiertas);
    const Causa c = causaDe(causa);
    // The ficha:: prefix is needed: inside the class, the bare name would find the test slot,
    // which takes no arguments and hides the function under test.
    const QHash<Clave, bool> a = ficha::abiertasAlCargar(c);
    // Two rulings with the same key would leave fewer entries than rulings. The check also backs
    // the loop below, where value() gives false for an absent key and a closed ruling without an
    // entry would pass unnoticed.
    QCOMPARE(a.size(), c.resoluciones.size());
    for (int i = 0; i < c.resoluciones.size(); ++i)
        QCOMPARE(a.value(claveDe(c, i)), abiertas.contains(i));
}

// The decision box is coloured by the demand's result, which the record gives as a code or as a
// sentence: a ruling without merits is never green.
void PruebaLogicaDeLaFicha::colorDeLaDecision_data() {
    QTest::addColumn<std::optional<QString>>("resultado");
    QTest::addColumn<QColor>("color");
    const Colores &c = Colores::claro();
    QTest::newRow("sin resultado") << std::optional<QString>() << c.tenue;
    QTest::newRow("código sin fondo") << std::optional(u"sin-fondo"_s) << c.texto;
    QTest::newRow("frase sin fondo") << std::optional(u"Sin pronunciamiento sobre el fondo"_s) << c.texto;
    QTest::newRow("código que niega") << std::optional(u"niega-demanda"_s) << c.rojo;
    // Accepting only part of the demand is enough for green.
    QTest::newRow("código que acepta") << std::optional(u"acepta-parcial"_s) << c.verde;
}

void PruebaLogicaDeLaFicha::colorDeLaDecision() {
    QFETCH(std::optional<QString>, resultado);
    QFETCH(QColor, color);
    // The function returns a pointer to a member of Colores, not a colour, so its answer does not
    // depend on a palette; the light one is used here only to read the colour it points at.
    QCOMPARE(Colores::claro().*ficha::colorDeLaDecision(resultado), color);
}

void PruebaLogicaDeLaFicha::unaClavePorResolucion() {
    // Rulings without an id, or sharing one, get a key each: toggling one leaves the other alone.
    const Causa c = causaDe(u"0:instancia 0:instancia 7:apelación 7:casación 9:instancia"_s);
    QSet<Clave> claves;
    // A set drops repeats, so five rulings give five keys only when no two are equal.
    for (int i = 0; i < c.resoluciones.size(); ++i)
        claves.insert(claveDe(c, i));
    QCOMPARE(claves.size(), c.resoluciones.size());
    // A ruling whose id is its own is keyed by that id, whatever its position in the list.
    QCOMPARE(claveDe(c, 4), u"id:9"_s);
}

void PruebaLogicaDeLaFicha::pasos_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("hay");
    QTest::addColumn<bool>("anterior");
    QTest::addColumn<bool>("siguiente");
    QTest::addColumn<QString>("posicion");
    QStringList treinta;
    // The ids run from "0" to "29" while the positions shown count from 1, so id "0" is "1 de 30"
    // and id "29" is "30 de 30".
    for (int i = 0; i < 30; ++i)
        treinta << QString::number(i);
    QTest::newRow("sin lista") << u"a"_s << QStringList{} << false << false << false << QString();
    // The id is found, yet with nowhere to go the result is the same as for an empty list or an
    // unknown id: no steps and no position text.
    QTest::newRow("uno solo") << u"a"_s << QStringList{u"a"_s} << false << false << false << QString();
    QTest::newRow("no está") << u"z"_s << QStringList{u"a"_s, u"b"_s} << false << false << false << QString();
    QTest::newRow("primero de 30") << u"0"_s << treinta << true << false << true << u"1 de 30"_s;
    QTest::newRow("último") << u"29"_s << treinta << true << true << false << u"30 de 30"_s;
    QTest::newRow("en medio") << u"b"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << true << true << true
                              << u"2 de 3"_s;
}

void PruebaLogicaDeLaFicha::pasos() {
    QFETCH(QString, id);
    QFETCH(QStringList, ids);
    const Pasos p = pasosPara(id, ids);
    // QTEST compares with the named column of the current row, which is why the four expected
    // values are not fetched above.
    QTEST(p.hay, "hay");
    QTEST(p.anterior, "anterior");
    QTEST(p.siguiente, "siguiente");
    QTEST(p.posicion, "posicion");
}

void PruebaLogicaDeLaFicha::ejeDeCasacion_data() {
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("subtitulo");
    QTest::addColumn<QString>("burbuja"); // empty: none
    QTest::newRow("en plazo") << u"en plazo"_s << u"En plazo de casación"_s << u"En plazo de casación"_s;
    QTest::newRow("sin recurso") << u"sin recurso"_s << u"Sin recurso de casación"_s
                                 << u"No subió a casación"_s;
    QTest::newRow("pendiente") << u"pendiente"_s << u"En la Corte Nacional"_s << u"Casación pendiente"_s;
    // Once cassation has been refused or decided there is still a subtitle, but no bubble.
    QTest::newRow("no admitido") << u"no admitido"_s << u"Recurso no admitido"_s << QString();
    QTest::newRow("resuelta") << u"resuelta"_s << u"Resuelto en la CNJ"_s << QString();
    // A state outside the known ones gives neither text, rather than showing the raw word.
    QTest::newRow("otro") << u"archivada"_s << QString() << QString();
}

void PruebaLogicaDeLaFicha::ejeDeCasacion() {
    QFETCH(QString, estado);
    QTEST(subtituloDeCasacion(estado), "subtitulo");
    // An absent bubble is turned into the empty string that the table uses for "none".
    QTEST(burbujaDeCasacion(estado).value_or(QString()), "burbuja");
    // An absent state gives an empty subtitle, just like an unknown one. This does not depend on
    // the row, so it is repeated with each.
    QCOMPARE(subtituloDeCasacion(std::nullopt), QString());
}

void PruebaLogicaDeLaFicha::porApartado() {
    // P, P, Q, none, Q, Q → [P P] headed P, [Q] alone, [none], [Q Q] headed Q; blanks count as none.
    QList<compendio::Fundamento> f(7);
    const QList<std::optional<QString>> lugares{u"P"_s, u" P "_s, u"Q"_s, std::nullopt,
                                                u"Q"_s, u"Q"_s,   u"  "_s};
    // The list was built with seven default elements, so the locations are assigned by index and
    // must also be seven.
    for (int i = 0; i < f.size(); ++i)
        f[i].ubicacion = lugares.at(i);
    const QList<Apartado> g = ficha::porApartado(f);
    // Only neighbours are joined. The Q at position 2 stays apart from those at 4 and 5 because
    // position 3 has no location and breaks the run, so seven passages make five groups.
    QCOMPARE(g.size(), 5);
    // The indices point into the list that was passed in. The outer parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    QCOMPARE(g.at(0).indices, (QList<int>{0, 1}));
    QCOMPARE(g.at(0).titulo, std::optional<QString>(u"P"_s));
    QCOMPARE(g.at(1).indices, QList<int>{2});
    // A passage alone in its group gets no heading even though it has a location; a heading needs
    // at least two passages under it.
    QCOMPARE(g.at(1).titulo, std::nullopt);
    QCOMPARE(g.at(2).indices, QList<int>{3});
    QCOMPARE(g.at(3).indices, (QList<int>{4, 5}));
    QCOMPARE(g.at(3).titulo, std::optional<QString>(u"Q"_s));
    QCOMPARE(g.at(4).indices, QList<int>{6});
    QVERIFY(ficha::porApartado({}).isEmpty());
}

void PruebaLogicaDeLaFicha::mismaPersona_data() {
    QTest::addColumn<QString>("a"); // "-": absent
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("misma");
    // Accents, case and doubled blanks do not count, and the shorter name matches although the
    // longer one has words it lacks.
    QTest::newRow("dos de tres, sin tildes") << u"Dr. José Luis Terán"_s << u"JOSE  TERAN"_s << true;
    // The same pair with the arguments swapped: the answer must not depend on which name comes
    // first.
    QTest::newRow("al revés") << u"jose teran"_s << u"Dr. José Luis Terán"_s << true;
    // The shared first name is one word of two, too little to take them for the same person.
    QTest::newRow("una palabra de dos no basta") << u"María Pérez"_s << u"María Cevallos"_s << false;
    QTest::newRow("ausente") << u"-"_s << u"María"_s << false;
    QTest::newRow("vacío") << u"   "_s << u"María"_s << false;
}

void PruebaLogicaDeLaFicha::mismaPersona() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    // The dash lets a row say "absent", which a string column cannot hold; blanks pass through
    // unchanged, so an absent name and a blank one are tested separately.
    const auto leer = [](const QString &t) { return t == u"-" ? std::nullopt : std::optional<QString>(t); };
    QTEST(esLaMismaPersona(leer(a), leer(b)), "misma");
}

void PruebaLogicaDeLaFicha::actos_data() {
    QTest::addColumn<int>("cuantos");
    QTest::addColumn<bool>("todos");
    QTest::addColumn<int>("mostrados");
    QTest::addColumn<QString>("enlace");
    QTest::newRow("10") << 10 << false << 10 << QString();
    // One act over the limit: ten are shown and the link counts all eleven, not the one left out.
    // With exactly ten there is no link.
    QTest::newRow("11") << 11 << false << 10 << u"Ver los 11"_s;
    QTest::newRow("11 abiertos") << 11 << true << 11 << u"Ver menos"_s;
}

void PruebaLogicaDeLaFicha::actos() {
    QFETCH(int, cuantos);
    QFETCH(bool, todos);
    QStringList lista;
    for (int i = 1; i <= cuantos; ++i)
        lista << u"Acta %1"_s.arg(i);
    const Actos a = actosImpugnados(lista, todos);
    // The acts are counted by their separator, which works because no "Acta n" contains it. The
    // cast is needed because size() is not an int and QTEST demands the column's exact type.
    QTEST(int(a.texto.split(u" · "_s).size()), "mostrados");
    QTEST(a.enlace.value_or(QString()), "enlace");
}

void PruebaLogicaDeLaFicha::votos() {
    compendio::Lectura l;
    const auto voto = [](int n, const QString &tipo, const QString &juez, std::optional<QString> literal) {
        return compendio::VotoSeparado{n, tipo, juez, literal};
    };
    // Three judges on one dissent with one text; two concurring votes with their own texts.
    l.votosSeparados = {
        voto(1, u"salvado"_s, u"Ana"_s, u"Disiento."_s),    voto(2, u"concurrente"_s, u"Eva"_s, u"Uno."_s),
        voto(1, u"salvado"_s, u"Luis"_s, u" Disiento. "_s), voto(1, u"salvado"_s, u"Rosa"_s, std::nullopt),
        voto(3, u"concurrente"_s, u"Iván"_s, u"Otro."_s),   voto(4, u"Salvado"_s, u"Nadie"_s, {})};
    const QList<Votos> v = votosSeparados(l);
    QCOMPARE(v.size(), 2);
    // The title follows the number of groups, not of judges: three judges on one dissent read as a
    // single vote, while two concurring groups take the plural.
    QCOMPARE(v.at(0).titulo, u"Voto salvado"_s);
    QCOMPARE(v.at(0).grupos.size(), 1);
    QCOMPARE(enLista(v.at(0).grupos.at(0).jueces), u"Ana, Luis y Rosa"_s);
    QCOMPARE(v.at(0).literalComun, std::optional<QString>(u"Disiento."_s));
    // A text shown as the common one is left out of its group, so it does not appear twice. Below,
    // the two concurring texts differ, so there is no common text and each group keeps its own.
    QCOMPARE(v.at(0).grupos.at(0).literal, std::nullopt);
    QCOMPARE(v.at(1).titulo, u"Votos concurrentes"_s);
    QCOMPARE(v.at(1).literalComun, std::nullopt);
    QCOMPARE(v.at(1).grupos.at(0).literal, std::optional<QString>(u"Uno."_s));
    QCOMPARE(v.at(1).grupos.at(1).literal, std::optional<QString>(u"Otro."_s));
    QVERIFY(votosSeparados(std::nullopt).isEmpty());
    // An empty list gives an empty string and a single name stands without comma or "y".
    QCOMPARE(enLista({}), QString());
    QCOMPARE(enLista({u"Ana"_s}), u"Ana"_s);
}

void PruebaLogicaDeLaFicha::rotuloDeLaVuelta() {
    QCOMPARE(ficha::rotuloDeLaVuelta(2, QDateTime(QDate(2017, 9, 21), QTime(12, 0))),
             u"VUELTA 2 · TRAS LA CASACIÓN DEL 21/09/2017"_s);
    // Without a date the heading is the number alone, with no trailing separator.
    QCOMPARE(ficha::rotuloDeLaVuelta(1, std::nullopt), u"VUELTA 1"_s);
    // The heading of vuelta N names the quashing carried by vuelta N − 1.
    Causa c = causaDe(u"1:apelación:1 2:instancia:2"_s);
    // The fields are the date, whether nullity was declared, and the record's own sentence, in
    // that order.
    c.resoluciones[0].casadaPor =
        compendio::CasadaPor{QDateTime(QDate(2017, 9, 21), QTime()), true, std::nullopt};
    // Asking for round 2 finds the date on the ruling of round 1; the ruling of round 2 carries no
    // quashing itself.
    QCOMPARE(c.casacionQueAbrio(2), c.resoluciones[0].casadaPor->fecha);
}

void PruebaLogicaDeLaFicha::lineaDeCasada_data() {
    QTest::addColumn<std::optional<QDateTime>>("fecha");
    QTest::addColumn<std::optional<bool>>("nulidad");
    QTest::addColumn<std::optional<QString>>("es");
    QTest::addColumn<QString>("linea");
    const QDateTime dia(QDate(2017, 9, 21), QTime(12, 0));
    // A nullity of false reads like an absent one: nothing is added to the line.
    QTest::newRow("con fecha") << std::optional(dia) << std::optional(false) << std::optional<QString>()
                               << u"Casada en casación el 21/09/2017"_s;
    QTest::newRow("con nulidad") << std::optional(dia) << std::optional(true) << std::optional<QString>()
                                 << u"Casada en casación el 21/09/2017 · declaró la nulidad"_s;
    QTest::newRow("sin fecha") << std::optional<QDateTime>() << std::optional<bool>()
                               << std::optional<QString>() << u"Casada en casación"_s;
    // Date and nullity are independent parts, so the second appears even when the first is absent.
    QTest::newRow("sin fecha con nulidad")
        << std::optional<QDateTime>() << std::optional(true) << std::optional<QString>()
        << u"Casada en casación · declaró la nulidad"_s;
    // When the record brings its own sentence it replaces the whole line, and the nullity is not
    // appended to it.
    QTest::newRow("su frase") << std::optional<QDateTime>() << std::optional(true)
                              << std::optional(u"Casada por la CNJ"_s) << u"Casada por la CNJ"_s;
}

void PruebaLogicaDeLaFicha::lineaDeCasada() {
    QFETCH(std::optional<QDateTime>, fecha);
    QFETCH(std::optional<bool>, nulidad);
    QFETCH(std::optional<QString>, es);
    QFETCH(QString, linea);
    Resolucion r = resolucion(1, u"apelación"_s);
    // A ruling that was not quashed gives no line at all, which is different from an empty one.
    QCOMPARE(ficha::lineaDeCasada(r), std::nullopt);
    r.casadaPor = compendio::CasadaPor{fecha, nulidad, es};
    QCOMPARE(ficha::lineaDeCasada(r), std::optional(linea));
}

void PruebaLogicaDeLaFicha::nombresDeLaEtapa() {
    Resolucion corte = resolucion(1, u"constitucional"_s);
    QCOMPARE(tituloDelAcordeon(corte), u"Resolución de la Corte Constitucional"_s);
    // The two titles differ on purpose for this stage: the accordion names the Constitutional
    // Court, while the document's title for the same ruling is that of an instance ruling.
    QCOMPARE(tituloDelDocumento(corte), u"Sentencia oficial de instancia"_s);
    QCOMPARE(tituloDelAcordeon(resolucion(1, u"casación"_s)), u"Sentencia de casación"_s);
    // The stage is written with a capital here, and the title is still the one for an instance
    // ruling.
    QCOMPARE(tituloDelAcordeon(resolucion(1, u"Apelación"_s)), u"Sentencia de instancia"_s);
    Resolucion ap = resolucion(1, u"apelación"_s);
    // Date and rapporteur are still unset, so only the court is shown; once set below, each is
    // added after a separator and the hour is dropped.
    QCOMPARE(subtituloDelAcordeon(ap), u"Corte Provincial"_s);
    ap.fecha = QDateTime(QDate(2016, 11, 2), QTime(9, 30));
    ap.ponente = u"Dra. Rosa Loor"_s;
    QCOMPARE(subtituloDelAcordeon(ap), u"Corte Provincial · 02/11/2016 · Ponente: Dra. Rosa Loor"_s);
}

void PruebaLogicaDeLaFicha::columnasDeLaRejilla_data() {
    QTest::addColumn<qreal>("ancho");
    QTest::addColumn<qreal>("minimo");
    QTest::addColumn<qreal>("hueco");
    QTest::addColumn<int>("hijos");
    QTest::addColumn<int>("columnas");
    // Three columns need 3 × 150 + 2 × 11 = 472, which fits in 500; four would need 633.
    QTest::newRow("500/150/11") << 500.0 << 150.0 << 11.0 << 4 << 3;
    QTest::newRow("nunca más que hijos") << 500.0 << 150.0 << 11.0 << 2 << 2;
    // Two columns need 2 × 220 + 10 = 450; three would need 680, so the third child goes to a
    // second row.
    QTest::newRow("tres ejes en 500") << 500.0 << 220.0 << 10.0 << 3 << 2;
    QTest::newRow("al menos una") << 100.0 << 220.0 << 10.0 << 3 << 1;
    // Five columns would fit in 900, but the count is held to the children and then never below
    // one, so an empty grid still gives 1.
    QTest::newRow("sin hijos") << 900.0 << 150.0 << 11.0 << 0 << 1;
}

void PruebaLogicaDeLaFicha::columnasDeLaRejilla() {
    QFETCH(qreal, ancho);
    QFETCH(qreal, minimo);
    QFETCH(qreal, hueco);
    QFETCH(int, hijos);
    QTEST(DisposicionAuto::columnasPara(ancho, {.anchoMinimo = minimo, .hueco = hueco}, hijos), "columnas");
}

void PruebaLogicaDeLaFicha::rejillaLlenaLaUltimaFila() {
    const auto rejilla = [](bool llenar) {
        QList<QWidget *> hijos;
        for (int i = 0; i < 3; ++i) {
            auto *w = new QWidget;
            // Heights of 20, 30 and 40 let the checks below tell which child sets the height of
            // each row.
            w->setFixedHeight(20 + 10 * i);
            w->setMinimumWidth(0);
            w->setMaximumWidth(QWIDGETSIZE_MAX);
            hijos << w;
        }
        auto *r = new RejillaAuto({.anchoMinimo = 220, .hueco = 10, .igualAlto = true, .llenarFilas = llenar},
                                  hijos);
        r->resize(500, r->heightForWidth(500));
        // A widget that is not shown does not lay itself out on resize, so the geometry is set by
        // hand to have item rectangles to read.
        r->disposicion()->setGeometry(QRect(0, 0, 500, r->heightForWidth(500)));
        return std::unique_ptr<RejillaAuto>(r);
    };
    auto llena = rejilla(true);
    // At 500 the grid has two columns of (500 − 10) / 2 = 245, and the third child is alone in its
    // row. With filling on it takes the whole 500; without it, as checked further down, it keeps
    // its 245 and the rest stays empty.
    QCOMPARE(llena->disposicion()->itemAt(2)->geometry().width(), 500);
    QCOMPARE(llena->disposicion()->itemAt(0)->geometry().width(), 245);
    // Equal heights within a row; the height for a width follows the rows.
    QCOMPARE(llena->heightForWidth(500), 30 + 10 + 40);
    auto vacia = rejilla(false);
    QCOMPARE(vacia->disposicion()->itemAt(2)->geometry().width(), 245);
    // At 1000 the three columns need 3 × 220 + 2 × 10 = 680 and fit in one row, so the height is
    // that of the tallest child.
    QCOMPARE(vacia->heightForWidth(1000), 40);
}

QTEST_MAIN(PruebaLogicaDeLaFicha)
#include "prueba_logica_de_la_ficha.moc"
