#include "marcado.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::chat;

namespace {

// Blocks in one line each: P[..] paragraph, T[..] heading, L[..] bullet list, N[3:..] numbered
// list, C[..] quote, X[a,b/1,2] table; lines and items joined by "|", a carriage return shown as
// "\r" and a no-break space as "~".
QString describir(const QList<Trozo> &ts) {
    const auto ver = [](QString t) {
        t.replace(u'\r', u"\\r"_s);
        t.replace(QChar(0xA0), u'~');
        return t;
    };
    QStringList r;
    for (const Trozo &t : ts) {
        switch (t.clase) {
        case Clase::parrafo:
            r.append(u"P["_s + ver(t.lineas.join(u'|')) + u']');
            break;
        case Clase::titulo:
            r.append(u"T["_s + ver(t.lineas.join(u'|')) + u']');
            break;
        case Clase::lista: {
            QStringList items;
            for (qsizetype i = 0; i < t.lineas.size(); ++i)
                items.append(t.numerada ? t.numeros.value(i) + u':' + ver(t.lineas[i]) : ver(t.lineas[i]));
            r.append((t.numerada ? u"N["_s : u"L["_s) + items.join(u'|') + u']');
            break;
        }
        case Clase::cita:
            r.append(u"C["_s + ver(t.lineas.join(u'|')) + u']');
            break;
        case Clase::tabla: {
            QStringList filas;
            for (const QStringList &f : t.filas)
                filas.append(ver(f.join(u',')));
            r.append(u"X["_s + filas.join(u'/') + u']');
            break;
        }
        }
    }
    return r.join(u' ');
}

} // namespace

class PruebaMarcado : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bloques_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("bloques");
        QTest::newRow("vacío") << QString() << QString();
        QTest::newRow("dos renglones, un párrafo") << u"uno\ndos"_s << u"P[uno|dos]"_s;
        QTest::newRow("renglón en blanco") << u"uno\n\ndos"_s << u"P[uno] P[dos]"_s;
        QTest::newRow("raya") << u"uno\n---\ndos"_s << u"P[uno] P[dos]"_s;
        QTest::newRow("raya de asteriscos") << u"uno\n  *****  \ndos"_s << u"P[uno] P[dos]"_s;
        QTest::newRow("título de un numeral") << u"# Hola"_s << u"T[Hola]"_s;
        QTest::newRow("título de tres") << u"### Hola"_s << u"T[Hola]"_s;
        QTest::newRow("título de seis") << u"###### Hola"_s << u"T[Hola]"_s;
        QTest::newRow("siete numerales") << u"####### Hola"_s << u"P[####### Hola]"_s;
        QTest::newRow("numeral pegado") << u"#Hola"_s << u"P[#Hola]"_s;
        QTest::newRow("título sin negritas") << u"## Sobre el **despido**"_s << u"T[Sobre el despido]"_s;
        QTest::newRow("cita de dos renglones") << u"> uno\n> dos"_s << u"C[uno|dos]"_s;
        QTest::newRow("dos citas") << u"> uno\n\n> dos"_s << u"C[uno] C[dos]"_s;
        QTest::newRow("tabla") << u"| a | b |\n|:---|---:|\n| 1 | 2 |"_s << u"X[a,b/1,2]"_s;
        QTest::newRow("fila sin raya") << u"| a | b |\n| 1 | 2 |"_s << u"P[| a | b ||| 1 | 2 |]"_s;
        QTest::newRow("renglón en blanco acaba la tabla")
            << u"| a | b |\n|---|---|\n| 1 | 2 |\n\n| 3 | 4 |"_s << u"X[a,b/1,2] P[| 3 | 4 |]"_s;
        QTest::newRow("raya sin barras") << u"a | b\n--- | ---\n"_s << u"P[a | b|--- | ---]"_s;
        QTest::newRow("párrafo antes de la tabla") << u"Tabla:\n|a|b|\n|---|---|"_s << u"P[Tabla:] X[a,b]"_s;
        QTest::newRow("viñetas") << u"- uno\n* dos\n• tres\n+ cuatro"_s << u"L[uno|dos|tres|cuatro]"_s;
        QTest::newRow("números con paréntesis") << u"3) uno\n4) dos"_s << u"N[3:uno|4:dos]"_s;
        QTest::newRow("viñeta tras un número") << u"1. uno\n- dos"_s << u"N[1:uno - dos]"_s;
        QTest::newRow("renglón que sigue") << u"- uno\n   y más"_s << u"L[uno y más]"_s;
        QTest::newRow("título acaba la lista") << u"- uno\n## Dos"_s << u"L[uno] T[Dos]"_s;
        QTest::newRow("cita acaba la lista") << u"- uno\n> dos"_s << u"L[uno] C[dos]"_s;
        QTest::newRow("comillas invertidas") << u"```\ncódigo\n```"_s << u"P[```|código|```]"_s;
        QTest::newRow("fuentes") << u"## Fuentes:\n- Código del Trabajo, art. 188"_s
                                 << u"T[Fuentes:] L[Código del Trabajo, art. 188]"_s;
        // Lines cut at "\n" keep the "\r" of a CRLF end: ECMAScript's \s takes it, so the patterns
        // match as they would on LF ends; untrimmed texts keep it.
        QTest::newRow("crlf")
            << u"# Título\r\n\r\nUno\r\n---\r\n| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\n- x\r\n"_s
            << u"T[Título\\r] P[Uno\\r] X[a,b/1,2] L[x\\r]"_s;
        // ECMAScript's "." does not take a carriage return, so a row cut by one is no row.
        QTest::newRow("retorno dentro de una fila")
            << u"| a \r b |\n|---|---|"_s << u"P[| a \\r b |||---|---|]"_s;
        // A no-break space is a blank to ECMAScript's \s.
        QTest::newRow("espacio duro en el título") << u"#\u00A0Título"_s << u"T[Título]"_s;
        QTest::newRow("renglón de espacios duros") << u"uno\n\u00A0\u00A0\ndos"_s << u"P[uno] P[dos]"_s;
        QTest::newRow("espacio duro tras la viñeta") << u"-\u00A0uno"_s << u"L[uno]"_s;
        QTest::newRow("espacio duro en la cita") << u">\u00A0uno"_s << u"C[uno]"_s;
        QTest::newRow("celdas con espacio duro") << u"|\u00A0a\u00A0|b|\n|---|---|"_s << u"X[a,b]"_s;
    }
    void bloques() {
        QFETCH(QString, texto);
        QFETCH(QString, bloques);
        QCOMPARE(describir(trozos(texto.split(u'\n'))), bloques);
    }

    // A text written a character at a time, parsed at every step by one parser that keeps the
    // blocks a blank line closed, gives at every step the blocks of the whole text parsed at once.
    void aMedidaQueCrece_data() { bloques_data(); }
    void aMedidaQueCrece() {
        QFETCH(QString, texto);
        const QString largo = texto + u"\n\n"_s + texto + u"\n\n\n| x |\n|---|\n| 1 |\n\n- a\n\n"_s + texto;
        TrozosQueCrecen parser;
        // The same from where the blocks closed at the last step end, those kept as they were.
        TrozosQueCrecen desdeLoCerrado;
        for (qsizetype n = 0; n <= largo.size(); ++n) {
            const QString parte = largo.left(n);
            const QList<Trozo> todos = trozos(parte.split(u'\n'));
            QCOMPARE(describir(parser.trozos(parte)), describir(todos));
            const QList<Trozo> antes = desdeLoCerrado.cerrados();
            qsizetype desde = -1;
            const QList<Trozo> resto = desdeLoCerrado.trozosDesde(parte, desde);
            QCOMPARE(desde, antes.size());
            QCOMPARE(describir(desdeLoCerrado.cerrados().first(desde)), describir(antes));
            QCOMPARE(describir(antes + resto), describir(todos));
        }
    }

    // A text that is not the last one with more at its end (a stop, a retry, an open bold mark
    // closed) is parsed whole, not on top of what the parser kept.
    void textoQueNoCrece_data() {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("ahora");
        QTest::newRow("más corto") << u"uno\n\ndos\n\ntres"_s << u"uno\n\nd"_s;
        QTest::newRow("otro comienzo") << u"uno\n\ndos\n\n"_s << u"| a |\n|---|\n\ndos"_s;
        QTest::newRow("cambio antes del blanco") << u"- uno\n\ndos\n\n"_s << u"- unos\n\ndos\n\n"_s;
        QTest::newRow("vacío") << u"uno\n\ndos"_s << QString();
    }
    void textoQueNoCrece() {
        QFETCH(QString, antes);
        QFETCH(QString, ahora);
        TrozosQueCrecen parser;
        parser.trozos(antes);
        QCOMPARE(describir(parser.trozos(ahora)), describir(trozos(ahora.split(u'\n'))));
        TrozosQueCrecen desdeLoCerrado;
        qsizetype desde = -1;
        desdeLoCerrado.trozosDesde(antes, desde);
        const QList<Trozo> r = desdeLoCerrado.trozosDesde(ahora, desde);
        QCOMPARE(desde, 0);
        QCOMPARE(describir(r), describir(trozos(ahora.split(u'\n'))));
    }

    void celdas_data() {
        QTest::addColumn<QString>("fila");
        QTest::addColumn<QStringList>("celdas");
        QTest::newRow("normal") << u"| a | b |"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("vacías") << u"||"_s << QStringList{QString()};
        QTest::newRow("con blancos fuera") << u"  | a |b| \r"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("celda vacía en medio") << u"|a||c|"_s << QStringList{u"a"_s, QString(), u"c"_s};
    }
    void celdas() {
        QFETCH(QString, fila);
        QFETCH(QStringList, celdas);
        QCOMPARE(celdasDeLaFila(fila), celdas);
    }

    void marcaAbierta_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("sin");
        QTest::newRow("abierta") << u"según el **art"_s << u"según el art"_s;
        QTest::newRow("cerrada") << u"según el **art. 5** y"_s << u"según el **art. 5** y"_s;
        QTest::newRow("la última de tres") << u"**a** y **b"_s << u"**a** y b"_s;
        QTest::newRow("tres asteriscos") << u"***"_s << u"*"_s;
        QTest::newRow("ninguna") << u"texto"_s << u"texto"_s;
        QTest::newRow("cuatro asteriscos") << u"a****"_s << u"a****"_s;
    }
    // Also as the text is written letter by letter, looked through only where it grew, and anew for
    // a text that does not start with the last one.
    void marcaAbierta() {
        QFETCH(QString, texto);
        QFETCH(QString, sin);
        QCOMPARE(sinMarcaAbierta(texto), sin);
        SinMarcaQueCrece creciente;
        for (qsizetype n = 0; n <= texto.size(); ++n)
            QCOMPARE(creciente(texto.first(n)), sinMarcaAbierta(texto.first(n)));
        QCOMPARE(creciente(u"otro **texto"_s), u"otro texto"_s);
        QCOMPARE(creciente(u"otro **texto**"_s), u"otro **texto**"_s);
    }
};

QTEST_MAIN(PruebaMarcado)
#include "prueba_marcado.moc"
