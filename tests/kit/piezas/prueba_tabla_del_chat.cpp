/*
 * Checks the chat's table from its text rules up to its drawing. The first tests feed plain
 * strings to the free functions that split marks, trim blanks, spot data and outcome columns, and
 * share out widths, the latter with a made-up measure so that results can be reckoned by hand. The
 * later ones build real tables and look at cells, links, pills and scrolling. Where a table has
 * been changed in steps (other rows, another width, another writer), it is mostly compared with a
 * second table made at once in the final state, which serves as the expected result.
 */
#include "piezas/lienzo_con_enlaces.h"
#include "piezas/marcas.h"
#include "piezas/tabla_del_chat.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// "a|b\n1|2" → rows of cells; "" is no rows at all.
QList<QStringList> filas(const QString &t) {
    // Empty cells are kept: "2|" gives two cells, the second empty, and a blank line gives a row
    // with one empty cell, not a row without cells.
    QList<QStringList> r;
    if (t.isEmpty())
        return r;
    for (const QString &l : t.split(u'\n'))
        r.append(l.split(u'|'));
    return r;
}

// Flattens the pieces into one string to compare: a letter for the mark, a colon, the text, with
// bars between pieces. So "ver **art. 5** ya" reads "n:ver |b:art. 5|n: ya", spaces included.
QString describir(const QList<marcas::Pieza> &piezas) {
    QStringList r;
    for (const marcas::Pieza &p : piezas) {
        const char *m = p.marca == marcas::Marca::negrita   ? "b"
                        : p.marca == marcas::Marca::cursiva ? "i"
                        : p.marca == marcas::Marca::codigo  ? "c"
                                                            : "n";
        r.append(QString::fromLatin1(m) + u':' + p.texto);
    }
    return r.join(u'|');
}

// A measure that is easy to reckon with: 10 per character, 8 in the header, 6 in a pill.
qreal medida(const QString &t, tabla::Medida m) {
    // The weights differ so that measuring a cell as the wrong kind changes the result: "Total" is
    // 60 in bold but 50 in plain text, and "No casa" is 42 in a pill but 70 outside it.
    switch (m) {
    case tabla::Medida::cabecera:
        return 8.0 * qreal(t.size());
    case tabla::Medida::pildora:
        return 6.0 * qreal(t.size());
    case tabla::Medida::datoNegrita:
    case tabla::Medida::textoNegrita:
        return 12.0 * qreal(t.size());
    default:
        return 10.0 * qreal(t.size());
    }
}

// One decimal is enough to tell the shares apart and keeps rounding noise in the divisions from
// failing a comparison.
QString anchosComoTexto(const QList<qreal> &anchos) {
    QStringList r;
    for (qreal a : anchos)
        r.append(QString::number(a, 'f', 1));
    return r.join(u' ');
}

} // namespace

class PruebaTablaDelChat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test, so that the tables are all made with reduced motion and
    // the look already set. The cast is needed because instance() returns the base class, while
    // QTEST_MAIN has created a QApplication.
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }

    void marcas_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::newRow("negrita") << u"ver **art. 5** ya"_s << u"n:ver |b:art. 5|n: ya"_s;
        QTest::newRow("cursivas") << u"*una* y _otra_"_s << u"i:una|n: y |i:otra"_s;
        QTest::newRow("codigo") << u"el `art. 9`"_s << u"n:el |c:art. 9"_s;
        QTest::newRow("sin pareja") << u"a * b y c ` d"_s << u"n:a * b y c ` d"_s;
        // An opening star followed by a blank opens nothing, even though a closing one comes
        // later.
        QTest::newRow("estrella y blanco") << u"* no es cursiva*"_s << u"n:* no es cursiva*"_s;
        QTest::newRow("no se anidan") << u"**a _b_ c**"_s << u"b:a _b_ c"_s;
        // A star inside keeps the double stars from pairing as bold. The first one is left as
        // text, the second pairs with the star before b, giving "a " in italics, and what remains
        // has no opening star that a letter follows and another closes.
        QTest::newRow("negrita con estrella dentro") << u"**a *b* c**"_s << u"n:*|i:a |n:b* c**"_s;
        QTest::newRow("guion bajo dentro de palabra") << u"a_b_c"_s << u"n:a|i:b|n:c"_s;
        // Three backticks are no fence here: two stay as text, and the third pairs with the first
        // of the closing three, so the code runs across line ends and keeps them.
        QTest::newRow("codigo entre renglones") << u"```\nw\n```"_s << u"n:``|c:\nw\n|n:``"_s;
        QTest::newRow("espacio duro tras la estrella") << u"*\u00A0no*"_s << u"n:*\u00A0no*"_s;
    }
    void marcas() {
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        QCOMPARE(describir(marcas::partir(texto)), piezas);
    }

    // ECMAScript's set of blanks is not Qt's: QString::trimmed() would leave U+FEFF in place and
    // strip U+0085, the opposite of what the rows for those two characters expect. A change to
    // Qt's own trimming would fail here.
    void blancosDeEcmascript_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("recortado");
        QTest::addColumn<bool>("enBlanco");
        QTest::newRow("retorno") << u"a\r"_s << u"a"_s << false;
        QTest::newRow("espacio duro") << u"\u00A0a b\u00A0"_s << u"a b"_s << false;
        QTest::newRow("marca de orden") << u"\uFEFFa"_s << u"a"_s << false;
        QTest::newRow("solo blancos") << u" \t\u00A0\u2028\r"_s << QString() << true;
        QTest::newRow("siguiente línea no es blanco") << u"\u0085"_s << u"\u0085"_s << false;
    }
    void blancosDeEcmascript() {
        QFETCH(QString, texto);
        QFETCH(QString, recortado);
        QFETCH(bool, enBlanco);
        QCOMPARE(ecma::recortar(texto), recortado);
        QCOMPARE(ecma::enBlanco(texto), enBlanco);
    }

    // Text that a line may be cut anywhere in and keep its letters where they stood: no letter,
    // number or embedding written right to left, astral characters read whole.
    void deIzquierdaADerecha_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("vacío") << QString() << true;
        QTest::newRow("español con signos y cifras") << u"Art. 188 — «despido» (30/06/2021) ¿sí?"_s << true;
        QTest::newRow("hebreo") << u"la cita \u05E9\u05DC\u05D5\u05DD"_s << false;
        QTest::newRow("árabe") << u"\u0633\u0644\u0627\u0645"_s << false;
        QTest::newRow("cifras arábigas orientales") << u"causa \u0661\u0662\u0663"_s << false;
        QTest::newRow("incrustación") << u"a\u202Bb"_s << false;
        // This isolate takes its direction from the text inside it, which here runs left to right;
        // the answer is still no, since the control character alone is enough to refuse.
        QTest::newRow("aislamiento por el primero fuerte") << u"a\u2068b\u2069"_s << false;
        QTest::newRow("fuera del plano básico") << u"\U0001D400 \U0001F600"_s << true;
        // A surrogate half on its own does not tell the direction. Only the whole code point shows
        // that this letter runs right to left, while those of the row above do not.
        QTest::newRow("escritura antigua de derecha a izquierda") << u"\U00010800"_s << false;
    }
    void deIzquierdaADerecha() {
        QFETCH(QString, texto);
        QFETCH(bool, esperado);
        QCOMPARE(tavia::deIzquierdaADerecha(texto), esperado);
    }

    // A column counts as outcomes when there is at least one row below the header and its cells,
    // marks taken off, are outcomes or empty. One other text, such as "Ya veremos", rules the
    // whole column out.
    void columnasDeResultado_data() {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QList<bool>>("resultado");
        QTest::newRow("casa, vacío, no casa")
            << u"Causa|Resultado\n1|Casa\n2|\n3|**No casa**"_s << QList<bool>{false, true};
        QTest::newRow("mezclada") << u"Causa|Resultado\n1|Casa\n2|Ya veremos"_s << QList<bool>{false, false};
        QTest::newRow("solo cabecera") << u"Causa|Resultado"_s << QList<bool>{false, false};
        // The row has no third cell. A missing cell counts as an empty one, so nothing speaks
        // against column C and it comes out true, while "1" and "x" rule out the other two.
        QTest::newRow("fila corta") << u"A|B|C\n1|x"_s << QList<bool>{false, false, true};
        QTest::newRow("sin filas") << QString() << QList<bool>{};
    }
    void columnasDeResultado() {
        QFETCH(QString, tabla);
        QFETCH(QList<bool>, resultado);
        QCOMPARE(tabla::columnasDeResultado(filas(tabla)), resultado);
    }

    void esDato_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("dato");
        QTest::newRow("causa agrupada") << u"17731-2018-01234"_s << true;
        QTest::newRow("causa en cifras") << u"17731201801234"_s << true;
        QTest::newRow("corte constitucional") << u"1234-21-EP/22"_s << true;
        QTest::newRow("fecha") << u"30/06/2021"_s << true;
        QTest::newRow("fecha iso") << u"2021-06-30"_s << true;
        // The whole cell must be the datum; a number with words around it is ordinary text.
        QTest::newRow("con palabras") << u"causa 17731201801234"_s << false;
        // A regular expression closed with a plain $ would accept this, because $ also matches
        // just before a final line feed. The match has to reach the very end.
        QTest::newRow("salto final") << u"2021-06-30\n"_s << false;
    }
    void esDato() {
        QFETCH(QString, texto);
        QFETCH(bool, dato);
        QCOMPARE(tabla::esDato(texto), dato);
    }

    // The expected widths follow from medida(). A column adds 1 to its text, and 10 more on each
    // side where it meets another column: 20 letters give 211 at either end of the table and 221
    // in the middle. The space shared out is at least 140 per column, however little is available,
    // which is why two columns add up to 280 in a space of 100 or 200.
    void anchos_data() {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<qreal>("anchoMinimo");
        QTest::addColumn<qreal>("disponible");
        QTest::addColumn<QString>("anchos");
        // One column: as wide as the space, and at least 140, unless a word needs more.
        QTest::newRow("una columna en su sitio") << u"X\nuno dos"_s << 0.0 << 300.0 << u"300.0"_s;
        // The word needs only 31, and 100 are available, so the floor of 140 decides.
        QTest::newRow("una columna en poco sitio") << u"X\nuno"_s << 0.0 << 100.0 << u"140.0"_s;
        // 23 letters at 10 each, plus 1, outgrow both the space and the floor of 140.
        QTest::newRow("una palabra larga") << u"X\nanticonstitucionalmente"_s << 0.0 << 100.0 << u"231.0"_s;
        // Three short columns fill 600 in proportion to their one-line widths (31, 51, 21).
        QTest::newRow("tres cortas") << u"A|B|C\nab|abc|a"_s << 0.0 << 600.0 << u"180.6 297.1 122.3"_s;
        // Their minimums (a word each) outgrow the space: no sharing, the strip scrolls.
        QTest::newRow("muchas largas")
            << u"A|B|C\naaaaaaaaaaaaaaaaaaaa|bbbbbbbbbbbbbbbbbbbb|cccccccccccccccccccc"_s << 0.0 << 420.0
            << u"211.0 221.0 211.0"_s;
        // Between: each column gets its minimum plus a share of what is left.
        QTest::newRow("entre medias")
            << u"A|B\naaaa bbbb cccc dddd eeee ffff|b"_s << 0.0 << 100.0 << u"259.0 21.0"_s;
        // Both texts would need 21, so the minimum of 124 raises them alike, and the 280 to fill
        // split evenly.
        QTest::newRow("mínimo de columna") << u"A|B\na|b"_s << 124.0 << 200.0 << u"140.0 140.0"_s;
        // A 14-digit trial number is measured in its grouped form, with its two dashes.
        QTest::newRow("número de causa") << u"Causa\n17731201801234"_s << 0.0 << 100.0 << u"161.0"_s;
        // Without its stars the word is 5 letters at 12, so 61 in all, and the floor of 140 wins.
        // The row below has 15 letters: 180 and 1 make 181, above the floor.
        QTest::newRow("negrita") << u"X\n**Total**"_s << 0.0 << 10.0 << u"140.0"_s;
        QTest::newRow("negrita larga") << u"X\n**Indemnizaciones**"_s << 0.0 << 10.0 << u"181.0"_s;
        // A pill is measured whole, with its insets.
        QTest::newRow("píldora") << u"X|R\na|No casa"_s << 0.0 << 100.0 << u"63.9 216.1"_s;
        // Words are cut at ECMAScript blanks, a no-break space among them.
        QTest::newRow("espacio duro")
            << u"X\naaaaaaaaaaaaaa\u00A0bbbbbbbbbbbbbb"_s << 0.0 << 10.0 << u"141.0"_s;
        // No rows means no columns, so the list is empty and its text is the empty string.
        QTest::newRow("sin filas") << QString() << 0.0 << 300.0 << QString();
    }
    void anchos() {
        QFETCH(QString, tabla);
        QFETCH(qreal, anchoMinimo);
        QFETCH(qreal, disponible);
        QFETCH(QString, anchos);
        const QList<QStringList> f = filas(tabla);
        // The outcome columns are worked out from the same rows, as the widths depend on them: in
        // the pill's row, R counts as an outcome column and "No casa" is measured as a pill, 6 per
        // character plus insets, instead of as text at 10.
        const QList<qreal> r = tabla::anchosDeLasColumnas(f, tabla::columnasDeResultado(f), 1.0, anchoMinimo,
                                                          disponible, medida);
        QCOMPARE(anchosComoTexto(r), anchos);
    }

    // Three ways of having no columns: nothing to share, a header row without cells, and no rows
    // at all. Sharing in proportion divides by a sum of widths, which here would be zero, so an
    // empty list has to come back first.
    void sinColumnasNoHayAnchos() {
        QVERIFY(tabla::repartir({}, 124, 300).isEmpty());
        QVERIFY(tabla::anchosDeLasColumnas({QStringList{}}, {}, 1.0, 0, 0, medida).isEmpty());
        QVERIFY(tabla::anchosDeLasColumnas({}, {}, 1.0, 0, 300, medida).isEmpty());
    }

    // The rows are uneven on purpose: the second has an empty date and a fifth cell beyond the
    // header, the third has only its first cell. Row 0 is the header throughout, so (1, 0) is the
    // first row of data.
    void dibujaLaTablaComoElChat() {
        TablaComoLaDelChat t(filas(u"Causa|Fecha|Resultado|Nota\n17731201801234|30/06/2021|Casa|**Firme**\n"
                                   u"09332-2019-00077||No casa|ver art. 5|sobra\n12-21-EP/22"_s));
        t.resize(700, 10);
        t.show();
        QCOMPARE(t.columnas(), 4);
        // The header is shown in capitals although the rows carry "Causa".
        QCOMPARE(t.textoDeCelda(0, 0), u"CAUSA"_s);
        // The outcome column goes to the right, header included. The mask drops the vertical
        // flags, which are not what is being checked.
        QCOMPARE(t.alineacionDeCelda(0, 2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(t.alineacionDeCelda(0, 0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QVERIFY(t.esPildora(1, 2));
        QCOMPARE(t.textoDeCelda(2, 2), u"No casa"_s);
        // The third row has one cell: the rest are empty, and an empty result cell has no pill.
        QVERIFY(!t.esPildora(3, 2));
        QCOMPARE(t.textoDeCelda(3, 1), QString());
        QCOMPARE(t.textoDeCelda(2, 4), QString()); // beyond the header: not drawn
        // Cells that esDato() accepts are set in the monospaced family: a trial number, a date and
        // a constitutional court number. "ver art. 5" further down is plain text and stays in
        // Manrope.
        QCOMPARE(t.formatoDeCelda(1, 0).font().families().value(0), Letra::kMono);
        QCOMPARE(t.formatoDeCelda(1, 1).font().families().value(0), Letra::kMono);
        QCOMPARE(t.formatoDeCelda(3, 0).font().families().value(0), Letra::kMono);
        QCOMPARE(t.formatoDeCelda(2, 3).font().families().value(0), Letra::kManrope);
        // The stars are gone from the text and survive as the bold weight of its format.
        QCOMPARE(t.textoDeCelda(1, 3), u"Firme"_s);
        QCOMPARE(t.formatoDeCelda(1, 3).font().weight(), QFont::Bold);
        // Without a writer nothing is ever a link.
        QVERIFY(t.lienzo()->enlaces().isEmpty());
        QVERIFY(t.lienzo()->focusPolicy() == Qt::NoFocus);
        for (qreal a : t.anchos())
            QVERIFY(a >= 124);
    }

    void sinCabeceraNoDibujaNada_data() {
        QTest::addColumn<QString>("tabla");
        QTest::newRow("sin filas") << QString();
        QTest::newRow("cabecera vacía") << u"\n1|2"_s;
    }
    void sinCabeceraNoDibujaNada() {
        QFETCH(QString, tabla);
        QList<QStringList> f = filas(tabla);
        // The header line of the second row of data reaches this point as one empty cell, which
        // would still be a column. Clearing it leaves a header with no cells, while a row with two
        // cells stands below it.
        if (!f.isEmpty())
            f.first().clear();
        TablaComoLaDelChat t(f);
        t.resize(400, 100);
        t.show();
        QCOMPARE(t.columnas(), 0);
        QCOMPARE(t.heightForWidth(400), 0);
        QVERIFY(t.anchos().isEmpty());
        // Nothing is compared: the grab forces a paint, so that drawing a table without columns or
        // rows is exercised as well.
        t.grab();
    }

    void laFranjaSeDesplazaDeLado() {
        QWidget pagina;
        // The page is the table's parent and deletes it, so the table must not be deleted here nor
        // outlive the page.
        auto *tabla = new TablaComoLaDelChat(
            filas(u"A|B|C|D\nuna-palabra-muy-larga|otra-palabra-muy-larga|y-otra-mas-larga-aun|fin"_s), {},
            &pagina);
        TablaComoLaDelChat &t = *tabla;
        t.resize(300, t.heightForWidth(300));
        pagina.resize(320, 400);
        pagina.show();
        QApplication::setActiveWindow(&pagina);
        // Words are cut at blanks, not at hyphens, so each of the long cells is a single word that
        // cannot be narrowed. Their minimums together exceed 300, and the strip has something to
        // scroll.
        QVERIFY(t.lienzo()->width() > 300);
        QVERIFY(t.heightForWidth(300) > t.lienzo()->height()); // room for the scroll bar
        QCOMPARE(t.franja()->focusPolicy(), Qt::TabFocus);
        // A wheel turned up or down goes on to the page.
        QWheelEvent rueda(QPointF(10, 10), t.franja()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // An accepted wheel event would stop at the strip, and a page could not be scrolled with
        // the pointer over a wide table. The sideways bar must not take the vertical turn as its
        // own either.
        QApplication::sendEvent(t.franja()->viewport(), &rueda);
        QVERIFY(!rueda.isAccepted());
        QCOMPARE(t.franja()->horizontalScrollBar()->value(), 0);
        // The keyboard scrolls it sideways.
        t.franja()->setFocus();
        // This needs the canvas to be wider than the strip, as checked above; with nothing to
        // scroll the bar would stay at 0.
        QTest::keyClick(t.franja(), Qt::Key_Right);
        QVERIFY(t.franja()->horizontalScrollBar()->value() > 0);
    }

    // One style is given, for row 1, column 0. The cell beside it and the row below have none, and
    // must keep the table's own colours: a style neither spreads along its row nor down its
    // column.
    void unEstiloPorCelda() {
        EstilosDeTabla estilos{
            std::nullopt, QList<std::optional<EstiloDeCelda>>{
                              EstiloDeCelda{.color = Tinta(&Colores::tinta), .fondo = QColor(0xE05C6E)}}};
        TablaComoLaDelChat t(filas(u"A|B\nsale|queda\nx|y"_s), estilos);
        const QTextCharFormat marcada = t.formatoDeCelda(1, 0);
        QCOMPARE(marcada.foreground().color(), Colores::de().tinta);
        QCOMPARE(marcada.background().color(), QColor(0xE05C6E));
        QCOMPARE(marcada.font().families().value(0), Letra::kManrope);
        const QTextCharFormat libre = t.formatoDeCelda(1, 1);
        QCOMPARE(libre.foreground().color(), Colores::de().texto);
        // The property has to be absent, not merely transparent, so that an unstyled cell carries
        // no background of its own.
        QVERIFY(!libre.hasProperty(QTextFormat::BackgroundBrush));
        QCOMPARE(t.formatoDeCelda(2, 0).foreground().color(), Colores::de().tintaMedia);
    }

    void unEscritorHaceEnlaces() {
        TablaComoLaDelChat::Opciones o;
        o.anchoMinimo = 0;
        // The writer must insert the text itself, as the table leaves the cell to it. It looks
        // only at the column, yet the header's "B" does not turn up among the links below.
        o.escribir = [](QTextCursor &cursor, int, int columna, const QString &texto,
                        const QTextCharFormat &formato, const Estilo &) {
            QTextCharFormat f = formato;
            if (columna == 1) {
                f.setAnchor(true);
                f.setAnchorHref(u"7"_s);
            }
            cursor.insertText(texto, f);
        };
        TablaComoLaDelChat t(filas(u"A|B\nuno|art. 5"_s), {}, o);
        t.resize(400, 100);
        t.show();
        QApplication::setActiveWindow(&t);
        // enlaces() gives the text shown, whereas the signal carries the address put in the
        // format: "art. 5" is listed here, and pressing it reports "7".
        QCOMPARE(t.lienzo()->enlaces(), QStringList{u"art. 5"_s});
        QStringList pulsados;
        connect(&t, &TablaComoLaDelChat::enlacePulsado, this, [&](const QString &a) { pulsados.append(a); });
        // Focus arriving by Tab lands on the first link, so Return has one to press without any
        // arrow or further Tab.
        t.lienzo()->setFocus(Qt::TabFocusReason);
        QCOMPARE(t.lienzo()->enlaceConFoco(), 0);
        QTest::keyClick(t.lienzo(), Qt::Key_Return);
        QCOMPARE(pulsados, QStringList{u"7"_s});
    }

    // Another writer for the same rows writes again only the cells it is given: the rest, the pills
    // and the widths stay as they were made, and the table draws what one made with it at once draws.
    void otroEscritorReescribeSoloLasCeldasDadas() {
        const QList<QStringList> f = filas(u"Causa|Nota|Resultado\n1773|uno|Casa\n1774|dos|No casa"_s);
        // Links the first column's cells; the second writer also the second row's note.
        const auto enlazar = [](bool nota) {
            // The flag is captured by value: the table keeps the writer and calls it after
            // enlazar() has returned.
            return [nota](QTextCursor &cursor, int fila, int columna, const QString &texto,
                          const QTextCharFormat &formato, const Estilo &) {
                QTextCharFormat fm = formato;
                if (columna == 0 || (nota && fila == 2 && columna == 1)) {
                    fm.setAnchor(true);
                    fm.setAnchorHref(texto);
                }
                cursor.insertText(texto, fm);
            };
        };
        TablaComoLaDelChat::Opciones sinEnlaces;
        sinEnlaces.conEnlaces = false;
        TablaComoLaDelChat t(f, {}, sinEnlaces);
        t.resize(500, 100);
        t.show();
        QApplication::setActiveWindow(&t);
        // The pointers themselves are kept, so the comparison after the change of writer fails if
        // a pill was deleted and made again, even one that looks the same.
        const QList<PildoraDelChat *> pildoras = t.findChildren<PildoraDelChat *>();
        const QList<qreal> anchos = t.anchos();
        QCOMPARE(pildoras.size(), 2);
        QVERIFY(t.lienzo()->enlaces().isEmpty());

        // (2, 1) is not given: its note stays as first written, without a link.
        t.cambiarElEscritor(enlazar(true), true, {{1, 0}, {2, 0}});
        QCOMPARE(t.lienzo()->enlaces(), (QStringList{u"1773"_s, u"1774"_s}));
        QCOMPARE(t.findChildren<PildoraDelChat *>(), pildoras);
        QCOMPARE(t.anchos(), anchos);
        // With links to walk, the canvas takes the focus by Tab; once they are gone it must refuse
        // it again, or Tab would stop on a canvas with nothing to press.
        QCOMPARE(t.lienzo()->focusPolicy(), Qt::TabFocus);

        TablaComoLaDelChat::Opciones conEnlaces;
        // Made with the writer that does not link the note: that matches the other table, where
        // the note was never rewritten. With the flag set, the two images would differ.
        conEnlaces.escribir = enlazar(false);
        TablaComoLaDelChat entera(f, {}, conEnlaces);
        entera.resize(t.size());
        entera.show();
        QCOMPARE(t.heightForWidth(500), entera.heightForWidth(500));
        QCOMPARE(t.grab().toImage(), entera.grab().toImage());

        // Back to a writer without links: none is left to walk.
        t.cambiarElEscritor({}, false, {{1, 0}, {2, 0}});
        QVERIFY(t.lienzo()->enlaces().isEmpty());
        QCOMPARE(t.lienzo()->focusPolicy(), Qt::NoFocus);
    }

    void crecerConservaLasCeldas() {
        TablaComoLaDelChat t(filas(u"A|B\n1|2"_s));
        t.resize(400, 100);
        t.show();
        // Kept from before the table grows, to show that adding a row leaves the format of the
        // cells above alone.
        const QFont antes = t.formatoDeCelda(1, 0).font();
        t.poner(filas(u"A|B\n1|2\n3|4"_s));
        QCOMPARE(t.textoDeCelda(2, 1), u"4"_s);
        QCOMPARE(t.formatoDeCelda(1, 0).font(), antes);
        QVERIFY(t.heightForWidth(400) > 0);
        // A row being written comes and goes, and comes back changed.
        t.poner(filas(u"A|B\n1|2"_s));
        // The cell of the row that went must read as empty, not as its old "4".
        QCOMPARE(t.filas().size(), 2);
        QCOMPARE(t.textoDeCelda(2, 0), QString());
        // The row returns with other text, so nothing remembered from its first appearance may be
        // shown. "Casa" does not make B an outcome column, because the "2" above it is no outcome.
        t.poner(filas(u"A|B\n1|2\n5|Casa"_s));
        QCOMPARE(t.textoDeCelda(2, 0), u"5"_s);
        QCOMPARE(t.textoDeCelda(2, 1), u"Casa"_s);
        QCOMPARE(t.heightForWidth(400), TablaComoLaDelChat(filas(u"A|B\n1|2\n5|Casa"_s)).heightForWidth(400));
    }

    // Pills stand where a table made at once puts them, row after row as an answer writes them: a
    // wider outcome that widens its column, a row that comes and goes, and another width.
    // A layout asks a table's height at other widths than the one it stands at (ahead of a resize,
    // or for a size hint): whatever was asked, the table is drawn, its pills placed and its links
    // found as a table placed at its own width.
    void seDibujaAlAnchoEnQueEsta_data() {
        QTest::addColumn<int>("primero");
        QTest::addColumn<int>("luego");
        QTest::addColumn<int>("preguntado");
        QTest::newRow("estrechada, preguntada por el ancho de antes") << 640 << 330 << 640;
        QTest::newRow("estrechada, preguntada por otro") << 640 << 330 << 900;
        QTest::newRow("ensanchada, preguntada por el de antes") << 330 << 640 << 330;
        QTest::newRow("preguntada antes de estrecharla") << 640 << 330 << 330;
    }
    void seDibujaAlAnchoEnQueEsta() {
        QFETCH(int, primero);
        QFETCH(int, luego);
        QFETCH(int, preguntado);
        const QList<QStringList> f = filas(u"Causa|Sala|Resultado\n17731-2018-01334|Sala Especializada de lo "
                                           u"Civil y Mercantil|No casa\n17731-2018-01335|Tribunal de "
                                           u"Garantías Penales|Parcialmente aceptada"_s);
        // Takes the canvas as drawn and, for each pill, its text and height on the canvas. The
        // pills are listed as well so that a misplaced one is named in the failure instead of
        // being just a different image.
        const auto foto = [](const TablaComoLaDelChat &t) {
            QStringList pildoras;
            for (const PildoraDelChat *p : t.findChildren<PildoraDelChat *>())
                pildoras.append(p->aspecto().texto + u' ' + QString::number(p->y()));
            return std::make_pair(t.lienzo()->grab().toImage(), pildoras);
        };
        TablaComoLaDelChat t(f, {}, {.anchoMinimo = 0});
        t.resize(primero, t.heightForWidth(primero));
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        // Only the last row of data comes in here: the height at 330 is asked while the table
        // still stands at 640, so the answer is worked out ahead of the resize that will need it.
        if (preguntado == luego)
            (void)t.heightForWidth(preguntado);
        // After this the table stands at the new width, and the question that follows may leave
        // the measure of another one behind. In the first row that is 640 on a table 330 wide.
        t.resize(luego, t.heightForWidth(luego));
        (void)t.heightForWidth(preguntado);
        // The reference has stood at no other width and been asked about none.
        TablaComoLaDelChat puesta(f, {}, {.anchoMinimo = 0});
        puesta.resize(luego, puesta.heightForWidth(luego));
        puesta.show();
        QVERIFY(QTest::qWaitForWindowExposed(&puesta));
        const auto [imagen, pildoras] = foto(t);
        const auto [esperada, esperadas] = foto(puesta);
        QCOMPARE(t.lienzo()->size(), puesta.lienzo()->size());
        QCOMPARE(pildoras, esperadas);
        QVERIFY(imagen == esperada);
    }

    // Compares text, position and size of the pills after each step with those of a table made at
    // once from the same rows.
    void lasPildorasSiguenALasFilas() {
        const auto pildoras = [](const TablaComoLaDelChat &t) {
            QStringList r;
            // isVisibleTo() skips pills that are hidden themselves, so one kept aside for a row
            // that has gone does not count.
            for (const PildoraDelChat *p : t.findChildren<PildoraDelChat *>())
                if (p->isVisibleTo(&t)) {
                    const QRect g = p->geometry();
                    r.append(u"%1 %2,%3 %4x%5"_s.arg(p->aspecto().texto)
                                 .arg(g.x())
                                 .arg(g.y())
                                 .arg(g.width())
                                 .arg(g.height()));
                }
            // Children come in the order they were made, which may differ between a table grown in
            // steps and one made at once. Sorting leaves that order out of the comparison.
            r.sort();
            return r;
        };
        // The visible pills number 1, 2, 3, 2 and 3: the third step brings a wider outcome and a
        // longer first column, the fourth takes that row away, and the fifth puts a different one
        // in its place.
        const QStringList pasos{
            u"Causa|Resultado\n1|Casa"_s, u"Causa|Resultado\n1|Casa\n2|No casa"_s,
            u"Causa|Resultado\n1|Casa\n2|No casa\n3 con un texto largo|Parcialmente aceptada"_s,
            u"Causa|Resultado\n1|Casa\n2|No casa"_s, u"Causa|Resultado\n1|Casa\n2|No casa\n4|Rechazada"_s};
        TablaComoLaDelChat t(filas(pasos.first()));
        t.resize(300, 100);
        t.show();
        for (const QString &paso : pasos) {
            t.poner(filas(paso));
            // Going to 520 and back to 300 catches positions left over from the wider layout,
            // which a single resize would not show.
            for (const int ancho : {300, 520, 300}) {
                t.resize(ancho, 100);
                TablaComoLaDelChat entera(filas(paso));
                entera.resize(ancho, 100);
                entera.show();
                QCOMPARE(pildoras(t), pildoras(entera));
            }
        }
    }
};

// Creates the QApplication that widgets need before any test runs. The moc file is included after
// it because the class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_MAIN(PruebaTablaDelChat)
#include "prueba_tabla_del_chat.moc"
