/*
 * Qt Test cases for the code that finds legal citations in a chat answer and turns them into
 * links. Two routes are covered: links that arrive verified with their positions, read by
 * LoComprobado and handed out through a CuentaDeCitas that counts occurrences, and links worked
 * out from the numbers in the text when no such count is given. The helpers at the top build input
 * and flatten the resulting runs into strings, so a whole line can be compared at once. The rule
 * behind much of it is that an occurrence is known by its ordinal in the text, so blocks must be
 * counted in order, even where they show no link.
 */
#include "citas.h"

#include <algorithm>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::chat;

namespace {

// Fields left unset here keep their defaults, so a test adds just those its kind of link needs.
// With no positions the link is tied to no place in the text, which comprobados() uses for its
// "art. 6".
EnlaceComprobado enlace(const QString &cita, const QString &tipo, QList<PosicionDeLaCita> posiciones = {}) {
    EnlaceComprobado e;
    e.cita = cita;
    e.tipo = tipo;
    e.posiciones = std::move(posiciones);
    return e;
}

EnlaceComprobado articulo(const QString &cita, const QString &norma, const QString &numero,
                          QList<PosicionDeLaCita> posiciones = {}) {
    EnlaceComprobado e = enlace(cita, u"articulo"_s, std::move(posiciones));
    e.norma = norma;
    e.numero = numero;
    return e;
}

// Where each occurrence of `cita` starts in `texto`, as positions of links.
QList<PosicionDeLaCita> en(const QString &texto, const QString &cita, QList<int> cuales) {
    QList<PosicionDeLaCita> r;
    QList<qsizetype> todas;
    // Plain substring search, with none of the border or longest-first rules of coincidencias().
    // For "art. 5" it also finds the start of "art. 50" and of "art. 5 del CT", so the indices in
    // `cuales` can differ from the ordinals destinoDe() takes.
    for (qsizetype i = texto.indexOf(cita); i >= 0; i = texto.indexOf(cita, i + 1))
        todas.append(i);
    // Positions are half open: "art. 5" found at 20 gives {20, 26}. An index past the last
    // occurrence does not fail, since value() then yields 0 and the position becomes {0,
    // cita.size()}. Check `cuales` against the text when editing a case.
    for (int k : cuales)
        r.append({todas.value(k), todas.value(k) + cita.size()});
    return r;
}

// Runs as "plain" and "[link→key]".
QString describir(const QList<Corrida> &corridas) {
    QString r;
    for (const Corrida &c : corridas)
        r += c.destino ? u"["_s + c.texto + u"→"_s + c.destino->clave + u']' : c.texto;
    return r;
}

// Same notation for inline pieces, with backticks around those marked as code. The backticks go
// outside the link brackets, so a link inside code would show up in the comparison.
QString describir(const QList<Tramo> &tramos) {
    QString r;
    for (const Tramo &t : tramos) {
        const QString texto = t.destino ? u"["_s + t.texto + u"→"_s + t.destino->clave + u']' : t.texto;
        r += t.marca == tavia::marcas::Marca::codigo ? u'`' + texto + u'`' : texto;
    }
    return r;
}

// The key is taken as given and not built from the number, and `norma` is "ley-x" whatever the key
// says. Tests therefore tell destinations apart by `clave`. Passing false for `conNorma` leaves
// the law unset, as for a source whose law has no identifier.
DestinoCitado conNumero(const QString &clave, const QString &numero, bool conNorma = true) {
    DestinoCitado d;
    d.clave = clave;
    d.clase = u"Norma"_s;
    d.titulo = u"Art. "_s + numero;
    d.numero = numero;
    if (conNorma)
        d.norma = u"ley-x"_s;
    return d;
}

} // namespace

// Each slot with a matching `_data` slot runs once per row, and QFETCH must use the column's exact
// name and type. Several slots share their name with the function they test, so inside the class
// those calls need the full `tavia::chat::` or they would find the slot instead.
class PruebaCitas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coincidencias_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("citas");
        QTest::addColumn<QString>("halladas");
        const QStringList art5{u"art. 5"_s};
        QTest::newRow("sola") << u"el art. 5 dice"_s << art5 << u"art. 5@3"_s;
        // A match needs a border on both sides. Here the character after "art. 5" is another 5, so
        // the text cites a different article and nothing may be found.
        QTest::newRow("dentro de art. 55") << u"el art. 55 dice"_s << art5 << QString();
        QTest::newRow("tras una letra") << u"xart. 5"_s << art5 << QString();
        QTest::newRow("entre paréntesis") << u"(art. 5)"_s << art5 << u"art. 5@1"_s;
        QTest::newRow("tras una letra con tilde") << u"éart. 5"_s << art5 << QString();
        // At index 0 both citations fit and the longer one takes the place. The search goes on
        // after it, so the next "art. 5" is reported at 16 and the one inside the longer citation
        // is not reported at all.
        QTest::newRow("la más larga gana")
            << u"art. 5 del CT y art. 5"_s << QStringList{u"art. 5 del CT"_s, u"art. 5"_s}
            << u"art. 5 del CT@0 art. 5@16"_s;
        // No "aa" in "aaaa" has a border on both sides: those at 0, 1 and 2 all touch another
        // letter. The next row separates them with a hyphen and a blank, and all three are found.
        QTest::newRow("sin solaparse") << u"aaaa"_s << QStringList{u"aa"_s} << QString();
        QTest::newRow("sin solaparse, con bordes")
            << u"aa-aa aa"_s << QStringList{u"aa"_s} << u"aa@0 aa@3 aa@6"_s;
        // An empty string is found by indexOf at every index, so an empty citation has to be
        // discarded or it would match everywhere or never advance.
        QTest::newRow("cita vacía") << u"texto"_s << QStringList{QString()} << QString();
    }
    void coincidencias() {
        QFETCH(QString, texto);
        QFETCH(QStringList, citas);
        QFETCH(QString, halladas);
        QStringList r;
        for (const Coincidencia &c : tavia::chat::coincidencias(texto, citas))
            r.append(c.cita + u'@' + QString::number(c.inicio));
        QCOMPARE(r.join(u' '), halladas);
    }

    void destinoDeEnlace_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("conCampos");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("causa") << u"causa"_s << true << u"causa:17731201801234"_s << u"17731-2018-01234"_s;
        QTest::newRow("artículo") << u"articulo"_s << true << u"art:ley-x:5"_s << u"Art. 5"_s;
        // A law has no number to build a title from, so the title falls back to the citation's own
        // text, "la cita".
        QTest::newRow("norma") << u"norma"_s << true << u"norma:ley-x"_s << u"la cita"_s;
        QTest::newRow("consulta") << u"consulta"_s << true << u"sri:917"_s << u"Consulta 917"_s;
        QTest::newRow("otro tipo") << u"sentencia"_s << true << QString() << QString();
        QTest::newRow("causa sin número") << u"causa"_s << false << QString() << QString();
        QTest::newRow("artículo sin número") << u"articulo"_s << false << QString() << QString();
        QTest::newRow("consulta sin id") << u"consulta"_s << false << QString() << QString();
    }
    // `norma` is set in every row, so the rows without fields show that an article needs its
    // number as well. A missing destination is compared as an empty key and title.
    void destinoDeEnlace() {
        QFETCH(QString, tipo);
        QFETCH(bool, conCampos);
        QFETCH(QString, clave);
        QFETCH(QString, titulo);
        EnlaceComprobado e = enlace(u"la cita"_s, tipo);
        e.norma = u"ley-x"_s;
        if (conCampos) {
            e.numero = u"5"_s;
            e.causa = u"17731-2018-01234"_s;
            e.idConsulta = 917;
        }
        const std::optional<DestinoCitado> d = tavia::chat::destinoDeEnlace(e);
        QCOMPARE(d ? d->clave : QString(), clave);
        QCOMPARE(d ? d->titulo : QString(), titulo);
    }

    void destinosDeNumeros_data() {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("titulo");
        // Just 14 digits are grouped as 5-4-5 for the title, while the key holds bare digits. The
        // next row has 9 digits once its blank and hyphen go, and stays ungrouped. A number with
        // letters keeps its hyphens, loses its blanks and is put in capitals.
        QTest::newRow("causa de 14 cifras")
            << u"17731-2018-01234"_s << u"causa:17731201801234"_s << u"17731-2018-01234"_s;
        QTest::newRow("otra longitud") << u"1773 12018"_s << u"causa:177312018"_s << u"177312018"_s;
        QTest::newRow("con letras") << u"0012 - 21 - ep"_s << u"causa:0012-21-EP"_s << u"0012-21-EP"_s;
    }
    void destinosDeNumeros() {
        QFETCH(QString, numero);
        QFETCH(QString, clave);
        QFETCH(QString, titulo);
        const DestinoCitado d = destinoDeCausa(numero);
        QCOMPARE(d.clave, clave);
        QCOMPARE(d.titulo, titulo);
        QCOMPARE(d.clase, u"Causa"_s);
        // mid(6) drops the "causa:" prefix, so the stored number must be the same normal form that
        // the key carries.
        QCOMPARE(d.causa, std::optional<QString>(clave.mid(6)));
    }

    void causaDeLaCorte_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("normal");
        // The first group is padded to four digits and the year after the slash is dropped, so
        // "12-21-EP/22" and "0012-21-EP" come to one form. Outer blanks, the non-breaking one
        // included, are ignored, but the rest of the text must match whole and in capitals.
        QTest::newRow("con año") << u"12-21-EP/22"_s << u"0012-21-EP"_s;
        QTest::newRow("con blancos") << u" 1234-21-EP \u00A0"_s << u"1234-21-EP"_s;
        QTest::newRow("letras pequeñas") << u"12-21-ep"_s << QString();
        QTest::newRow("con algo más") << u"caso 12-21-EP"_s << QString();
        QTest::newRow("salto al final") << u"12-21-EP/22x"_s << QString();
    }
    void causaDeLaCorte() {
        QFETCH(QString, texto);
        QFETCH(QString, normal);
        QCOMPARE(tavia::chat::causaDeLaCorte(texto).value_or(QString()), normal);
    }

    void loComprobado() {
        const QString texto = u"El art. 5 manda; el art. 5 prohíbe; el art. 5 del CT calla; el art. 5."_s;
        const QString cita = u"art. 5"_s;
        QList<EnlaceComprobado> enlaces;
        // Only the second occurrence of "art. 5" is verified, and the one followed by "del CT". The
        // link of "art. 5" given where "art. 5 del CT" starts leads nowhere: that is an occurrence of
        // the longer citation, and no occurrence of "art. 5" takes its number.
        enlaces.append(articulo(cita, u"ley-x"_s, u"5"_s, en(texto, cita, {1, 2})));
        enlaces.append(articulo(u"art. 5 del CT"_s, u"ct"_s, u"5"_s, en(texto, u"art. 5 del CT"_s, {0})));
        // Ignored: an unknown kind, a position past the end, one that is not the citation.
        enlaces.append(enlace(u"manda"_s, u"otro"_s, en(texto, u"manda"_s, {0})));
        // The text is 70 characters long, so {60, 200} runs past its end. The next link's {0, 7}
        // is within the text but covers "El art.", not "prohíbe". Both must be rejected without
        // reading out of range.
        enlaces.append(articulo(u"calla"_s, u"ct"_s, u"9"_s, {{60, 200}}));
        enlaces.append(articulo(u"prohíbe"_s, u"ct"_s, u"8"_s, {{0, 7}}));
        const LoComprobado c(texto, enlaces);
        // Longest first, which lets a longer citation win over one it contains. A citation whose
        // positions are all invalid stays in the list and merely leads nowhere, while "manda" is
        // absent because its kind yields no destination.
        QCOMPARE(c.citas(), (QStringList{u"art. 5 del CT"_s, u"prohíbe"_s, u"art. 5"_s, u"calla"_s}));
        QVERIFY(!c.destinoDe(cita, 0));
        QCOMPARE(c.destinoDe(cita, 1)->clave, u"art:ley-x:5"_s);
        // Ordinal 2 is the last "art. 5", at 63, and not the one at 39 that begins "art. 5 del
        // CT". Were the longer citation to take a number, the link given at 39 would land here.
        QVERIFY(!c.destinoDe(cita, 2));
        QCOMPARE(c.destinoDe(u"art. 5 del CT"_s, 0)->clave, u"art:ct:5"_s);
        QVERIFY(!c.destinoDe(u"calla"_s, 0));
        QVERIFY(!c.destinoDe(u"prohíbe"_s, 0));
        QVERIFY(!c.destinoDe(u"manda"_s, 0));

        CuentaDeCitas cuenta = c.cuenta();
        QCOMPARE(
            describir(cuenta.partir(texto)),
            u"El art. 5 manda; el [art. 5→art:ley-x:5] prohíbe; el [art. 5 del CT→art:ct:5] calla; el art. 5."_s);
        // partir() advances the count as it goes: the "art. 5" at 3, 20 and 63 are counted, linked
        // or not. These totals are what a following block would start from.
        QCOMPARE(cuenta.vistas().value(cita), 3);
    }

    // Read a step at a time (a long answer's, a part per turn of the event loop), the links lead
    // exactly where they do read at once, and nowhere until the whole text is read.
    void leidoPorPartes_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<EnlaceComprobado>>("enlaces");
        const QString texto = u"El art. 5 manda; el art. 5 prohíbe; el art. 5 del CT calla; el art. 5."_s;
        QTest::newRow("solapadas y posiciones que no valen")
            << texto
            << QList<EnlaceComprobado>{
                   articulo(u"art. 5"_s, u"ley-x"_s, u"5"_s, en(texto, u"art. 5"_s, {1, 2})),
                   articulo(u"art. 5 del CT"_s, u"ct"_s, u"5"_s, en(texto, u"art. 5 del CT"_s, {0})),
                   articulo(u"calla"_s, u"ct"_s, u"9"_s, {{60, 200}}),
                   articulo(u"prohíbe"_s, u"ct"_s, u"8"_s, {{0, 7}})};
        QString largo;
        for (int i = 0; i < 200; ++i)
            largo +=
                u"## Punto %1\n\nSegún el art. 5 y el art. 50, la causa 17731201801234 sigue.\n\n"_s.arg(i);
        QList<int> pares;
        QList<int> nones;
        // Each paragraph holds "art. 5" twice for en(): the real one at even indices and the start
        // of "art. 50" at odd ones. The "ley-b" positions thus fall on the longer number and must
        // give no link, however the reading is split.
        for (int k = 0; k < 200; ++k)
            (k % 2 ? nones : pares).append(k);
        QTest::newRow("largo")
            << largo
            << QList<EnlaceComprobado>{
                   articulo(u"art. 5"_s, u"ley-a"_s, u"5"_s, en(largo, u"art. 5"_s, pares)),
                   articulo(u"art. 5"_s, u"ley-b"_s, u"5"_s, en(largo, u"art. 5"_s, nones)),
                   articulo(u"art. 50"_s, u"ley-a"_s, u"50"_s, en(largo, u"art. 50"_s, nones))};
    }
    void leidoPorPartes() {
        QFETCH(QString, texto);
        QFETCH(QList<EnlaceComprobado>, enlaces);
        const LoComprobado entero(texto, enlaces);
        LoComprobado partes(texto, enlaces, LoComprobado::PorPartes{});
        QCOMPARE(partes.citas(), entero.citas());
        int vueltas = 0;
        // The callback answers true every time, and leer() then returns false several times before
        // it finishes. Between calls nothing may be linked, since a half-read text could give an
        // ordinal a wrong destination.
        while (!partes.leer([] { return true; })) {
            ++vueltas;
            QVERIFY(!partes.leido());
            for (const QString &cita : partes.citas())
                QVERIFY(!partes.destinoDe(cita, 0));
        }
        QVERIFY(partes.leido());
        QVERIFY(vueltas > 3);
        int enlazadas = 0;
        for (const QString &cita : entero.citas())
            for (int k = 0; k < 250; ++k) {
                const std::optional<DestinoCitado> a = entero.destinoDe(cita, k);
                const std::optional<DestinoCitado> b = partes.destinoDe(cita, k);
                QCOMPARE(b.has_value(), a.has_value());
                if (a) {
                    QCOMPARE(b->clave, a->clave);
                    ++enlazadas;
                }
            }
        // Guards against a comparison that passes because both sides are empty. The short row
        // gives exactly two links: the second "art. 5" and "art. 5 del CT".
        QVERIFY(enlazadas > 1);
    }

    // A citation that occurs tens of thousands of times: each occurrence finds its own link.
    void unaCitaMilesDeVeces() {
        const QString cita = u"art. 7"_s;
        // Even occurrences lead to one law, odd ones to another.
        const auto enlacesDe = [&](int n) {
            QList<PosicionDeLaCita> pares;
            QList<PosicionDeLaCita> nones;
            // "art. 7; " is 8 characters and the citation 6, so occurrence k spans 8k to 8k + 6.
            // The separator used in `textoDe` must keep that length or every position goes wrong.
            for (int k = 0; k < n; ++k)
                (k % 2 ? nones : pares).append({qint64(k) * 8, qint64(k) * 8 + 6});
            return QList<EnlaceComprobado>{articulo(cita, u"ley-a"_s, u"7"_s, pares),
                                           articulo(cita, u"ley-b"_s, u"7"_s, nones)};
        };
        const auto textoDe = [&](int n) { return QString(cita + u"; "_s).repeated(n); };

        const int n = 4000;
        const LoComprobado c(textoDe(n), enlacesDe(n));
        CuentaDeCitas cuenta = c.cuenta();
        const QList<Corrida> corridas = cuenta.partir(textoDe(n));
        QCOMPARE(corridas.size(), 2 * n); // each link, then its "; "
        // Occurrence k is run 2k, because a separator follows each link. With n = 4000 this looks
        // at occurrence 3998, which is even and so "ley-a"; the next line looks at 3999, which is
        // "ley-b".
        QCOMPARE(corridas.at(2 * (n - 2)).destino->clave, u"art:ley-a:7"_s);
        QCOMPARE(corridas.at(2 * (n - 1)).destino->clave, u"art:ley-b:7"_s);
        // Thousands of positions come down to one destination per key.
        QCOMPARE(destinosDeLoComprobado(enlacesDe(n)).size(), 2);

        // Every occurrence of a long answer finds its own link; how long that takes against a plain
        // copy is measured by bench_citas.
        const int muchas = 8 * n;
        const LoComprobado grande(textoDe(muchas), enlacesDe(muchas));
        for (int k = 0; k < muchas; ++k)
            QCOMPARE(grande.destinoDe(cita, k)->clave, k % 2 ? u"art:ley-b:7"_s : u"art:ley-a:7"_s);
        QVERIFY(!grande.destinoDe(cita, muchas));
    }

    // An empty verified list is not the same as having none. Passing a count turns off the linking
    // by number, so neither the article offered among the destinations nor the 14-digit case
    // becomes a link.
    void listaVaciaNoEnlazaNada() {
        const LoComprobado c(u"el art. 5 y la causa 17731201801234"_s, {});
        QVERIFY(c.citas().isEmpty());
        CuentaDeCitas cuenta = c.cuenta();
        QCOMPARE(describir(tramosEnLinea(u"el art. 5 y la causa 17731201801234"_s, false,
                                         {conNumero(u"art:ley-x:5"_s, u"5"_s)}, &cuenta)),
                 u"el art. 5 y la causa 17731201801234"_s);
    }

    void causaComprobadaEnGrupos() {
        const QString texto = u"la causa 17731201801234 dice"_s;
        EnlaceComprobado e = enlace(u"17731201801234"_s, u"causa"_s, en(texto, u"17731201801234"_s, {0}));
        e.causa = u"17731201801234"_s;
        const LoComprobado c(texto, {e});
        CuentaDeCitas cuenta = c.cuenta();
        // The position refers to the bare digits as they stand in the text, while the run shows
        // them grouped. Matching has to be done before the text is regrouped.
        QCOMPARE(describir(cuenta.partir(texto)), u"la causa [17731-2018-01234→causa:17731201801234] dice"_s);
    }

    // The service numbers occurrences over its own text. Those the drawing shows without a link
    // (in code, in a table's header or pill, past the header's cells, in a table inside a quote)
    // must still be counted, or every later link lands one occurrence off.
    void lasOcurrenciasSinEnlaceCuentan_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("cita");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("enlazada");
        QTest::newRow("código") << u"Ver `Casa` y luego Casa."_s << u"Casa"_s << 1
                                << u"Ver `Casa` y luego [Casa→art:ley-x:5]."_s;
        QTest::newRow("cabecera") << u"| Casa | B |\n|---|---|\n| x | y |\n\nLa Casa."_s << u"Casa"_s << 1
                                  << u"La [Casa→art:ley-x:5]."_s;
        QTest::newRow("píldora") << u"| A | Resultado |\n|---|---|\n| x | Casa |\n\nLa Casa."_s << u"Casa"_s
                                 << 1 << u"La [Casa→art:ley-x:5]."_s;
        QTest::newRow("celda de más")
            << u"| A |\n|---|\n| x | Casa |\n\nLa Casa."_s << u"Casa"_s << 1 << u"La [Casa→art:ley-x:5]."_s;
        QTest::newRow("tabla en una cita")
            << u"> | Casa |\n> |---|\n\nLa Casa."_s << u"Casa"_s << 1 << u"La [Casa→art:ley-x:5]."_s;
    }
    void lasOcurrenciasSinEnlaceCuentan() {
        QFETCH(QString, texto);
        QFETCH(QString, cita);
        QFETCH(int, k);
        QFETCH(QString, enlazada);
        // The link is given for ordinal 1, the second "Casa". If the first, unlinked one were
        // missed, the drawing would ask for ordinal 0 and the expected link would vanish.
        const LoComprobado c(texto, {articulo(cita, u"ley-x"_s, u"5"_s, en(texto, cita, {k}))});
        QVERIFY(c.destinoDe(cita, k));
        // The blocks in order: each starts from the counts the ones before it reached.
        CuentaDeCitas total = c.cuenta();
        const QList<Trozo> ts = trozos(texto.split(u'\n'));
        // The last block is left out because drawing it does its own counting. In the "código" row
        // it is the sole block, so this loop does nothing and the occurrence in code is counted by
        // tramosEnLinea() itself.
        for (const Trozo &t : ts.first(ts.size() - 1))
            contar(t, total);
        CuentaDeCitas ultimo = c.cuenta(total.vistas());
        QCOMPARE(describir(tramosEnLinea(ts.last().lineas.join(u'\n'), false, {}, &ultimo)), enlazada);
    }

    void loQueSeEnlaza() {
        // The header row and the cell under "Resultado", drawn as a pill, are left out of what can
        // be linked. The last row is shorter than the header and must still be read without
        // reaching for its missing cell.
        Trozo t{.clase = Clase::tabla,
                .filas = {{u"Causa"_s, u"Resultado"_s}, {u"art. 5"_s, u"Casa"_s}, {u"art. 6"_s}}};
        QCOMPARE(tavia::chat::loQueSeEnlaza(t), (QStringList{u"art. 5"_s, u"art. 6"_s}));
        // Adjacent lines of a quote form one text, joined by a line break. The blank line
        // separates the next block, whose list dash is not part of the text.
        Trozo cita{.clase = Clase::cita, .lineas = {u"uno"_s, u"dos"_s, QString(), u"- tres"_s}};
        QCOMPARE(tavia::chat::loQueSeEnlaza(cita), (QStringList{u"uno\ndos"_s, u"tres"_s}));
    }

    void sinComprobar_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("corridas");
        // Each number of the enumeration is resolved by itself: 7 has no destination and stays
        // plain without stopping 9 from being linked.
        QTest::newRow("cinco, siete y nueve")
            << u"Los Arts. 5, 7 y 9 rigen."_s << u"Los Arts. [5→art:ley-x:5], 7 y [9→art:ley-x:9] rigen."_s;
        QTest::newRow("cinco A") << u"el art. 5A"_s << u"el art. [5A→art:ley-x:5a]"_s;
        // Two destinations carry the number 12, under different keys, so the text alone cannot
        // decide and no link is made. Article 30 stays plain too, as its destination has no law
        // set.
        QTest::newRow("dos con el mismo número") << u"Artículo 12 y ya"_s << u"Artículo 12 y ya"_s;
        QTest::newRow("sin adonde") << u"artículos 30"_s << u"artículos 30"_s;
        QTest::newRow("corte constitucional")
            << u"caso 12-21-EP/22."_s << u"caso [12-21-EP/22→causa:0012-21-EP]."_s;
        QTest::newRow("causa de catorce")
            << u"juicio 17731201801234"_s << u"juicio [17731-2018-01234→causa:17731201801234]"_s;
        QTest::newRow("causa de trece")
            << u"juicio 1773120180123"_s << u"juicio [1773120180123→causa:1773120180123]"_s;
        QTest::newRow("causa conocida")
            << u"juicio 09332201900077"_s << u"juicio [09332-2019-00077→causa:09332201900077]"_s;
        QTest::newRow("número suelto") << u"son 5 días"_s << u"son 5 días"_s;
    }
    void sinComprobar() {
        QFETCH(QString, texto);
        QFETCH(QString, corridas);
        DestinoCitado causa = destinoDeCausa(u"09332201900077"_s);
        // A title unlike the number shows that the run's text comes from the number in the answer,
        // grouped as usual, and not from the known destination's title.
        causa.titulo = u"la conocida"_s;
        const QList<DestinoCitado> destinos{conNumero(u"art:ley-x:5"_s, u"5"_s),
                                            conNumero(u"art:ley-x:9"_s, u"9"_s),
                                            conNumero(u"art:ley-x:5a"_s, u"5a"_s),
                                            conNumero(u"art:ley-x:12"_s, u"12"_s),
                                            conNumero(u"art:ley-y:12"_s, u"12"_s),
                                            conNumero(u"fuente:Ley Z:30"_s, u"30"_s, false),
                                            causa};
        QCOMPARE(describir(enlazarSinComprobar(texto, destinos)), corridas);
    }

    // The `true` argument marks text still being written and suppresses every link. With `false`
    // and no count, the same destination links the number, but not the one inside code.
    void mientrasSeEscribeNadaEsEnlace() {
        const QList<DestinoCitado> destinos{conNumero(u"art:ley-x:5"_s, u"5"_s)};
        QCOMPARE(describir(tramosEnLinea(u"el art. 5 y la causa 17731201801234"_s, true, destinos, nullptr)),
                 u"el art. 5 y la causa 17731201801234"_s);
        QCOMPARE(describir(tramosEnLinea(u"el art. 5 y `art. 5`"_s, false, destinos, nullptr)),
                 u"el art. [5→art:ley-x:5] y `art. 5`"_s);
    }

    // "e innumerado" ends the enumeration after 12-A, since no number follows the conjunction. The
    // pieces of an enumeration keep their separators, so joined together they give back the
    // original text.
    void numeros() {
        QCOMPARE(numerosCitados(u"Arts. 5, 7 y 9; art. 12-A e innumerado; Artículo 3.1 e 4"_s),
                 (QStringList{u"5"_s, u"7"_s, u"9"_s, u"12-A"_s, u"3.1"_s, u"4"_s}));
        QCOMPARE(trozosDeLaEnumeracion(u"5, 7 y 9"_s),
                 (QStringList{u"5"_s, u", "_s, u"7"_s, u" y "_s, u"9"_s}));
    }

    void articulosDeLaNorma() {
        const QString texto = u"Según el art. 5, el art. 7, el art. 9 y otra vez el art. 5."_s;
        const QList<DestinoCitado> destinos{conNumero(u"art:ley-x:9"_s, u"9"_s)};
        QHash<QString, bool> sabido{{u"ley-x|7"_s, false}};
        // Three answers are possible: true, false, or nullopt when nobody has asked yet. The
        // lambda holds `sabido` by reference, so the insertion further down is seen by the later
        // calls.
        const Existe existe = [&](const QString &norma, const QString &numero) -> std::optional<bool> {
            const auto it = sabido.constFind(norma + u'|' + numero);
            return it == sabido.cend() ? std::nullopt : std::optional<bool>(*it);
        };
        // Only 5 needs asking, and once although it is cited twice: 7 is already known not to
        // exist and 9 already has a destination.
        QCOMPARE(numerosPorComprobar(texto, destinos, u"ley-x"_s, existe), QStringList{u"5"_s});
        // While the answer for 5 is unknown nothing is added, so a link never appears before its
        // article is known to exist. Once it is true, the article is appended after the
        // destinations already there.
        QCOMPARE(conLosDeLaNorma(destinos, u"ley-x"_s, texto, existe), destinos);
        sabido.insert(u"ley-x|5"_s, true);
        QVERIFY(numerosPorComprobar(texto, destinos, u"ley-x"_s, existe).isEmpty());
        const QList<DestinoCitado> con = conLosDeLaNorma(destinos, u"ley-x"_s, texto, existe);
        QCOMPARE(con.size(), 2);
        QCOMPARE(con.last(), destinoDeArticulo(u"ley-x"_s, u"5"_s));
    }

    void comprobados() {
        QList<EnlaceComprobado> enlaces{
            articulo(u"art. 5"_s, u"ley-x"_s, u"5"_s, {{40, 46}}), enlace(u"Ley X"_s, u"norma"_s, {{10, 15}}),
            enlace(u"Ley Y"_s, u"norma"_s, {{30, 35}}), enlace(u"sin nada"_s, u"consulta"_s, {{0, 8}}),
            articulo(u"art. 6"_s, u"ley-y"_s, u"6"_s)};
        enlaces[1].norma = u"ley-x"_s;
        enlaces[2].norma = u"ley-z"_s;
        QStringList claves;
        for (const DestinoCitado &d : destinosDeLoComprobado(enlaces))
            claves.append(d.clave);
        // Order follows position in the text, not in the list: "ley-z" at 30 comes before the
        // article at 40, and the link without positions goes last. "norma:ley-x" gives way to the
        // article of that same law, and the query without an id yields no destination.
        QCOMPARE(claves, (QStringList{u"norma:ley-z"_s, u"art:ley-x:5"_s, u"art:ley-y:6"_s}));

        DestinoCitado deLasFuentes = conNumero(u"fuente:Ley X:5"_s, u"5"_s);
        deLasFuentes.nombreDeNorma = u"Ley X"_s;
        // The keys differ, "fuente:Ley X:5" against "art:ley-x:5", so the match rests on law and
        // number. Changing the number to 7 breaks it, and the law's name alone, once `norma` is
        // reset, is not enough.
        QVERIFY(estaComprobado(deLasFuentes, enlaces));
        deLasFuentes.numero = u"7"_s;
        QVERIFY(!estaComprobado(deLasFuentes, enlaces));
        deLasFuentes.norma.reset();
        QVERIFY(!estaComprobado(deLasFuentes, enlaces));
        QVERIFY(estaComprobado(conNumero(u"art:otra:1"_s, u"1"_s), enlaces));
        QVERIFY(!estaComprobado(destinoDeCausa(u"17731201801234"_s), enlaces));
    }
};

// Supplies main(), which runs the private slots. The generated .moc has to be included after the
// class because a Q_OBJECT class declared in a .cpp has no header for moc's output to build on.
QTEST_MAIN(PruebaCitas)
#include "prueba_citas.moc"
