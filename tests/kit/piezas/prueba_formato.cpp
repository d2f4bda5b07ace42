/*
 * Fixes, as tables of inputs and expected strings, how the formato functions turn dates, numbers,
 * names, amounts and lists into text for display. A slot ending in _data fills the rows, and Qt
 * Test runs the slot of the same name once per row, where QFETCH reads the columns by name and
 * type, so both slots must agree on them. fechaAusente and caratula have no table and check their
 * cases in line.
 */
#include "piezas/formato.h"

#include <limits>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;

class PruebaFormato : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fecha_data() {
        QTest::addColumn<QDateTime>("valor");
        QTest::addColumn<QString>("esperado");
        // The year is not padded: 987 keeps three digits while day and month get their leading
        // zero.
        QTest::newRow("año de tres cifras") << QDateTime(QDate(987, 1, 1), QTime(0, 0)) << u"01/01/987"_s;
        QTest::newRow("relleno de dia y mes")
            << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << u"05/03/2024"_s;
        // 03:00 UTC is still the 31st in Guayaquil; the UTC day must be kept.
        QTest::newRow("utc no se corre")
            << QDateTime(QDate(2024, 1, 1), QTime(3, 0), Qt::UTC) << u"01/01/2024"_s;
        // Half past eleven at night on the 31st would become 1 January if the value were converted
        // to UTC in a zone behind it, for example 04:30 at UTC-5.
        QTest::newRow("local tarde") << QDateTime(QDate(2023, 12, 31), QTime(23, 30)) << u"31/12/2023"_s;
    }
    void fecha() {
        QFETCH(QDateTime, valor);
        QFETCH(QString, esperado);
        QCOMPARE(formato::fecha(std::optional<QDateTime>(valor)), esperado);
    }
    void fechaAusente() {
        QCOMPARE(formato::fecha(std::optional<QDateTime>()), QString());
        QCOMPARE(formato::fecha(std::optional<QDate>(QDate(2024, 2, 29))), u"29/02/2024"_s);
    }

    void numeroDeCausa_data() {
        QTest::addColumn<QString>("t");
        QTest::addColumn<QString>("esperado");
        // Exactly 14 characters split 5-4-5: 17230, 2019, 00123. The letters row shows that the
        // length decides, not the kind of character, and 13 or 15 characters come back as they
        // went in.
        QTest::newRow("14 digitos") << u"17230201900123"_s << u"17230-2019-00123"_s;
        QTest::newRow("letras") << u"ABCDEFGHIJKLMN"_s << u"ABCDE-FGHI-JKLMN"_s;
        QTest::newRow("13") << u"1723020190012"_s << u"1723020190012"_s;
        QTest::newRow("15") << u"172302019001234"_s << u"172302019001234"_s;
        QTest::newRow("vacio") << QString() << QString();
    }
    void numeroDeCausa() {
        QFETCH(QString, t);
        QFETCH(QString, esperado);
        QCOMPARE(formato::numeroDeCausa(t), esperado);
    }

    void caratula() {
        // The separator appears when both sides hold text; an empty string counts the same as
        // nullopt.
        QCOMPARE(formato::caratula(u""_s, u"Banco"_s), u"Banco"_s);
        QCOMPARE(formato::caratula(u"Pérez"_s, u""_s), u"Pérez"_s);
        QCOMPARE(formato::caratula(std::nullopt, std::nullopt), QString());
        QCOMPARE(formato::caratula(u"Pérez"_s, std::nullopt), u"Pérez"_s);
        QCOMPARE(formato::caratula(u" Pérez"_s, u"Banco "_s), u" Pérez vs. Banco "_s);
    }

    void textos_data() {
        QTest::addColumn<QString>("funcion");
        QTest::addColumn<QString>("t");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sinTildes") << u"sinTildes"_s << u"ÑANDÚ Ü"_s << u"nandu u"_s;
        // Everything is lowercased, yet not all marks are removed: é loses its accent, while À and
        // Ç become à and ç.
        QTest::newRow("sinTildes otras marcas") << u"sinTildes"_s << u"ÀÇé"_s << u"àçe"_s;
        QTest::newRow("sinTildes vacio") << u"sinTildes"_s << u""_s << u""_s;
        QTest::newRow("conMayuscula") << u"conMayuscula"_s << u"ácido"_s << u"Ácido"_s;
        QTest::newRow("conMayuscula resto igual") << u"conMayuscula"_s << u"aBC"_s << u"ABC"_s;
        QTest::newRow("conMayuscula vacio") << u"conMayuscula"_s << u""_s << u""_s;
        QTest::newRow("enFrase") << u"enFrase"_s << u"NIEGA LA DEMANDA"_s << u"Niega la demanda"_s;
        QTest::newRow("enFrase vacio") << u"enFrase"_s << u""_s << u""_s;
        // Two blanks in a row stay two, and the leading blank of the next row stays as well, so
        // splitting into words and rejoining them must not lose any.
        QTest::newRow("enNombre blancos dobles") << u"enNombre"_s << u"JUAN  PÉREZ"_s << u"Juan  Pérez"_s;
        QTest::newRow("enNombre blanco delante") << u"enNombre"_s << u" maría"_s << u" María"_s;
        QTest::newRow("enNombre vacio") << u"enNombre"_s << u""_s << u""_s;
    }
    void textos() {
        QFETCH(QString, funcion);
        QFETCH(QString, t);
        QFETCH(QString, esperado);
        QString r;
        if (funcion == u"sinTildes"_s)
            r = formato::sinTildes(t);
        else if (funcion == u"conMayuscula"_s)
            r = formato::conMayuscula(t);
        else if (funcion == u"enFrase"_s)
            r = formato::enFrase(t);
        else
            r = formato::enNombre(t);
        QCOMPARE(r, esperado);
    }

    void miles_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("0") << qint64(0) << u"0"_s;
        QTest::newRow("999") << qint64(999) << u"999"_s;
        QTest::newRow("1000") << qint64(1000) << u"1.000"_s;
        QTest::newRow("100000") << qint64(100000) << u"100.000"_s;
        QTest::newRow("1234567") << qint64(1234567) << u"1.234.567"_s;
        QTest::newRow("negativo") << qint64(-1234) << u"-1.234"_s;
        QTest::newRow("negativo corto") << qint64(-123) << u"-123"_s;
        // The smallest qint64 has no positive counterpart in the type (its maximum ends in 807),
        // so negating it before grouping would overflow.
        QTest::newRow("minimo") << std::numeric_limits<qint64>::min() << u"-9.223.372.036.854.775.808"_s;
    }
    void miles() {
        QFETCH(qint64, n);
        QFETCH(QString, esperado);
        QCOMPARE(formato::miles(n), esperado);
    }

    void dinero_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("esperado");
        // Amounts group with commas and use a point for the decimals, unlike miles, which groups
        // with points; the minus goes before the dollar sign.
        QTest::newRow("grande") << 1234567.891 << u"$1,234,567.89"_s;
        QTest::newRow("negativo") << -5.0 << u"-$5.00"_s;
        QTest::newRow("cero") << 0.0 << u"$0.00"_s;
        // Negative zero shows no sign, but -0.001 below keeps its own although it rounds to 0.00:
        // the sign follows whether x is less than zero, not the rounded digits.
        QTest::newRow("menos cero") << -0.0 << u"$0.00"_s;
        QTest::newRow("negativo que redondea a cero") << -0.001 << u"-$0.00"_s;
        // The double nearest 0.005 lies slightly above it and rounds up; the one nearest 1.005
        // lies slightly below and rounds down. Rounding works on the stored value, not on the
        // typed decimal.
        QTest::newRow("0.005 guardado por encima") << 0.005 << u"$0.01"_s;
        QTest::newRow("1.005 guardado por debajo") << 1.005 << u"$1.00"_s;
        // 0.125 is stored exactly, a true tie: away from zero gives 0.13, where rounding half to
        // even would give 0.12.
        QTest::newRow("empate exacto lejos de cero") << 0.125 << u"$0.13"_s;
        QTest::newRow("empate exacto negativo") << -0.375 << u"-$0.38"_s;
        QTest::newRow("acarreo") << 999.999 << u"$1,000.00"_s;
        QTest::newRow("negativo con miles") << -1234.5 << u"-$1,234.50"_s;
        QTest::newRow("1e21") << 1e21 << u"$1,000,000,000,000,000,000,000.00"_s;
        QTest::newRow("infinito") << std::numeric_limits<double>::infinity() << u"—"_s;
        QTest::newRow("menos infinito") << -std::numeric_limits<double>::infinity() << u"—"_s;
        QTest::newRow("no es numero") << std::numeric_limits<double>::quiet_NaN() << u"—"_s;
    }
    void dinero() {
        QFETCH(double, x);
        QFETCH(QString, esperado);
        QCOMPARE(formato::dinero(x), esperado);
    }

    void ordenarParaCombo_data() {
        QTest::addColumn<QStringList>("entrada");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("años con blancos") << QStringList{u"2019"_s, u" 2023 "_s, u"2021"_s}
                                          << QStringList{u" 2023 "_s, u"2021"_s, u"2019"_s};
        // A single entry that is not a number turns the whole list to text order, so 10 comes
        // before 9; when every entry is a number, the largest goes first.
        QTest::newRow("mezcla como textos")
            << QStringList{u"9"_s, u"abc"_s, u"10"_s} << QStringList{u"10"_s, u"9"_s, u"abc"_s};
        QTest::newRow("vacia") << QStringList{} << QStringList{};
        QTest::newRow("tildes y mayusculas")
            << QStringList{u"Zamora"_s, u"Ávila"_s, u"avena"_s, u"Ñu"_s, u"nube"_s}
            << QStringList{u"avena"_s, u"Ávila"_s, u"Ñu"_s, u"nube"_s, u"Zamora"_s};
        // Neither large value fits in 64 bits. As numbers, the 21-digit one beats the 20-digit
        // one; compared as text, 9 would beat 1.
        QTest::newRow("mas de 64 bits")
            << QStringList{u"99999999999999999999"_s, u"100000000000000000000"_s, u"7"_s}
            << QStringList{u"100000000000000000000"_s, u"99999999999999999999"_s, u"7"_s};
        QTest::newRow("ceros delante")
            << QStringList{u"007"_s, u"10"_s, u"0"_s} << QStringList{u"10"_s, u"007"_s, u"0"_s};
        QTest::newRow("texto en blanco no es numero")
            << QStringList{u"3"_s, u"  "_s, u"12"_s} << QStringList{u"  "_s, u"12"_s, u"3"_s};
    }
    void ordenarParaCombo() {
        QFETCH(QStringList, entrada);
        QFETCH(QStringList, esperado);
        // Kept to show that sorting works on a copy and leaves the caller's list alone.
        const QStringList antes = entrada;
        const QList<QString> r = formato::ordenarParaCombo(entrada, [](const QString &s) { return s; });
        QCOMPARE(r, esperado);
        QCOMPARE(entrada, antes);
    }
};

QTEST_APPLESS_MAIN(PruebaFormato)
#include "prueba_formato.moc"
