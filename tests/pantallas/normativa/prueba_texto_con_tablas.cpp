#include "piezas/tabla_del_chat.h"
#include "piezas/texto.h"
#include "texto_con_tablas.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>
#include <QtMath>

using namespace Qt::StringLiterals;
using namespace tavia::normativa;

Q_DECLARE_METATYPE(QList<TramoComparado>)

namespace {

// One piece a line: "x[...]" plain text, "T[..]" title, "X[a,b/1,2]" table, "O[..]" OCR
// passage, "C[..]" quote, "P[..]" provenance; line breaks shown as "|".
QString describir(const QList<PiezaDelTexto> &piezas) {
    const auto ver = [](QString t) {
        t.replace(u'\n', u'|');
        t.replace(u'\r', u"\\r"_s);
        return t;
    };
    QStringList r;
    for (const auto &p : piezas) {
        switch (p.clase) {
        case ClaseDePieza::texto:
            r.append(u"x["_s + ver(p.texto) + u']');
            break;
        case ClaseDePieza::titulo:
            r.append(u"T["_s + ver(p.texto) + u']');
            break;
        case ClaseDePieza::tabla: {
            QStringList filas;
            for (const auto &f : p.celdas) {
                QStringList celdas;
                for (const auto &c : f)
                    celdas.append(c.texto);
                filas.append(celdas.join(u','));
            }
            r.append(u"X["_s + filas.join(u'/') + u']');
            break;
        }
        case ClaseDePieza::ocr:
            r.append(u"O["_s + ver(p.texto) + u']');
            break;
        case ClaseDePieza::cita:
            r.append(u"C["_s + ver(p.texto) + u']');
            break;
        case ClaseDePieza::procedencia:
            r.append(u"P["_s + ver(p.texto) + u']');
            break;
        }
    }
    return r.join(u' ');
}

// Marks as "que:texto" joined by " + ", an unmarked span as its text alone.
QString describir(const QList<TramoComparado> &tramos) {
    QStringList r;
    for (const auto &t : tramos)
        r.append(t.que ? *t.que + u':' + t.texto : t.texto);
    return r.join(u" + "_s);
}

} // namespace

class PruebaTextoConTablas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gramatica_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::newRow("vacío") << QString() << QString();
        QTest::newRow("título ante tabla, blancos que no cuentan")
            << u"\n\nIntro\n\n**Tarifas**\n\n| A | B |\n|---|:---:|\n| 1 | **2** |\n\nFin\n\n"_s
            << u"x[Intro] T[Tarifas] X[A,B/1,2] x[Fin]"_s;
        QTest::newRow("negrita ante una frase es texto")
            << u"**Nota**\nSigue el texto"_s << u"x[**Nota**|Sigue el texto]"_s;
        QTest::newRow("negrita al final es texto") << u"Algo\n\n**Nota**\n"_s << u"x[Algo||**Nota**]"_s;
        QTest::newRow("negrita ante valla sin cierre")
            << u"**Nota**\n```\nresto"_s << u"x[**Nota**|```|resto]"_s;
        QTest::newRow("título con negritas dentro")
            << u"**Uno** y **dos**\n```ocr\nlínea\n```"_s << u"T[Uno** y **dos] O[línea]"_s;
        QTest::newRow("fila sin raya es texto") << u"| a | b |\nmás"_s << u"x[| a | b ||más]"_s;
        QTest::newRow("raya sin barras") << u"| a | b |\n--- | ---"_s << u"X[a,b]"_s;
        QTest::newRow("una línea en blanco corta la tabla")
            << u"| a |\n|---|\n| 1 |\n\n| b |\n|---|\n| c |\nd"_s << u"X[a/1] X[b/c] x[d]"_s;
        QTest::newRow("fila suelta tras tabla") << u"| a |\n|---|\n\n| b |"_s << u"X[a] x[| b |]"_s;
        QTest::newRow("valla vacía") << u"antes\n```\n```\ndespués"_s << u"x[antes] O[] x[después]"_s;
        QTest::newRow("valla sin cierre") << u"```py\nx = 1"_s << u"x[```py|x = 1]"_s;
        QTest::newRow("citas con y sin blanco")
            << u"> uno\n>dos\n>> tres\nfin"_s << u"C[uno|dos|> tres] x[fin]"_s;
        QTest::newRow("procedencia") << u"Texto\n_( Reformado por la Ley 2019-12 )_\n_()_"_s
                                     << u"x[Texto] P[Reformado por la Ley 2019-12] x[_()_]"_s;
        QTest::newRow("fin de línea \\r\\n")
            << u"**T**\r\n| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\n"_s << u"T[T] X[a,b/1,2]"_s;
        QTest::newRow("celdas vacías y barra única") << u"|| x |\n|---|---|\n|\n"_s << u"X[,x] x[|]"_s;
        // A backtracking matcher spends the square of the blanks on each of these lines.
        const QString blancos(200000, u' ');
        const QString largas = u"| a |\n|"_s + blancos + u"-x\n**"_s + blancos + u"*\n"_s + blancos + u"x"_s;
        QTest::newRow("líneas de blancos larguísimas")
            << largas << u"x["_s + QString(largas).replace(u'\n', u'|') + u']';
    }
    void gramatica() {
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        QCOMPARE(describir(piezasDelTexto(texto)), piezas);
    }

    // Ranges point into the source: a cell's covers its asterisks; an empty block sits at the end
    // of its opening fence; a quote runs from its first line's start to its last line's end.
    void rangos() {
        const QString texto = u"| **Tasa** | 12 % |\n|---|---|\n```\n```\n> a\n> b"_s;
        const auto piezas = piezasDelTexto(texto);
        QCOMPARE(piezas.size(), 3);
        const Trozo tasa = piezas[0].celdas[0][0];
        QCOMPARE(tasa.texto, u"Tasa"_s);
        QCOMPARE(texto.mid(tasa.desde, tasa.hasta - tasa.desde), u"**Tasa**"_s);
        const Trozo doce = piezas[0].celdas[0][1];
        QCOMPARE(texto.mid(doce.desde, doce.hasta - doce.desde), u"12 %"_s);
        QCOMPARE(piezas[0].hasta, texto.indexOf(u"\n```"_s));
        QCOMPARE(piezas[1].desde, texto.indexOf(u"```"_s) + 3);
        QCOMPARE(piezas[1].hasta, piezas[1].desde);
        QCOMPARE(texto.mid(piezas[2].desde, piezas[2].hasta - piezas[2].desde), u"> a\n> b"_s);
    }

    // The marks of a compared wording, as the view draws them: "spans" are the plain pieces'
    // runs, "enteros" what marks each other piece whole and every table cell (row by row).
    void marcas_data() {
        QTest::addColumn<QList<TramoComparado>>("tramos");
        QTest::addColumn<QString>("spans");
        QTest::addColumn<QString>("enteros");
        const auto T = [](std::optional<QString> que, QString texto) { return TramoComparado{que, texto}; };
        const std::optional<QString> no;
        QTest::newRow("una palabra que entra")
            << QList{T(no, u"El plazo es de "_s), T(u"entra"_s, u"diez"_s), T(no, u" días."_s)}
            << u"El plazo es de  + entra:diez +  días."_s << QString();
        QTest::newRow("título y celda por el primer cambio no blanco")
            << QList{T(no, u"**Tarifa"_s),
                     T(u"entra"_s, u" "_s),
                     T(u"sale"_s, u"vieja"_s),
                     T(u"entra"_s, u"nueva"_s),
                     T(no, u"**\n| Tipo | Valor |\n|---|---|\n| IVA | "_s),
                     T(u"sale"_s, u"12%"_s),
                     T(u"entra"_s, u"15%"_s),
                     T(no, u" |"_s)}
            << QString() << u"T=sale X=-,-/-,sale"_s;
        QTest::newRow("un cambio de solo blancos no marca")
            << QList{T(no, u"**Tarifa**\n| a |\n|---|\n| b"_s), T(u"sale"_s, u"  "_s), T(no, u"c |"_s)}
            << QString() << u"T=- X=-/-"_s;
        QTest::newRow("carácter de dos unidades antes del cambio")
            << QList{T(no, u"𝔸 Artículo "_s), T(u"entra"_s, u"nuevo"_s),
                     T(no, u"\n\n| 𝔸 | 𝔹 |\n|---|---|\n| 𝔸𝔸 | "_s), T(u"sale"_s, u"x"_s), T(no, u" |"_s)}
            << u"𝔸 Artículo  + entra:nuevo"_s << u"X=-,-/-,sale"_s;
        QTest::newRow("otra palabra no marca")
            << QList{T(no, u"a "_s), T(u"cambia"_s, u"b"_s), T(no, u"\n> c"_s), T(u"cambia"_s, u"d"_s)}
            << u"a  + b"_s << u"C=-"_s;
    }
    void marcas() {
        QFETCH(QList<TramoComparado>, tramos);
        QFETCH(QString, spans);
        QFETCH(QString, enteros);
        TextoConTablas vista(tramos, tavia::Letra::manrope(13));
        QStringList plano;
        QStringList otros;
        for (int i = 0; i < vista.piezas().size(); ++i) {
            const PiezaDelTexto &p = vista.piezas()[i];
            QWidget *w = vista.vistaDe(i);
            QVERIFY(w);
            if (p.clase == ClaseDePieza::texto) {
                auto *t = qobject_cast<TextoMarcado *>(w);
                QVERIFY(t);
                plano.append(describir(t->tramos()));
            } else if (p.clase == ClaseDePieza::tabla) {
                auto *tabla = qobject_cast<tavia::TablaComoLaDelChat *>(w);
                QVERIFY(tabla);
                QStringList filas;
                for (int f = 0; f < p.celdas.size(); ++f) {
                    QStringList celdas;
                    for (int c = 0; c < p.celdas[f].size(); ++c) {
                        const QColor fondo = tabla->formatoDeCelda(f, c).background().color();
                        const bool marcada = tabla->formatoDeCelda(f, c).background().style() != Qt::NoBrush;
                        celdas.append(!marcada                      ? u"-"_s
                                      : fondo.red() > fondo.green() ? u"sale"_s
                                                                    : u"entra"_s);
                    }
                    filas.append(celdas.join(u','));
                }
                otros.append(u"X="_s + filas.join(u'/'));
            } else {
                auto *t = w->findChild<TextoMarcado *>();
                if (!t)
                    t = qobject_cast<TextoMarcado *>(w);
                QVERIFY(t);
                QCOMPARE(t->tramos().size(), 1);
                const auto que = t->tramos()[0].que;
                const QString letra = p.clase == ClaseDePieza::titulo ? u"T"_s
                                      : p.clase == ClaseDePieza::cita ? u"C"_s
                                                                      : u"?"_s;
                otros.append(letra + u'=' + que.value_or(u"-"_s));
            }
        }
        QCOMPARE(plano.join(u" / "_s), spans);
        QCOMPARE(otros.join(u' '), enteros);
    }

    // The gap between two pieces is the larger of the upper one's space after and the lower
    // one's space before; blank lines between them add nothing.
    void separaciones() {
        TextoConTablas vista(u"Primero\n\n\n**Cuadro**\n| a | b |\n|---|---|\n\n_(Reformado)_\n> cita"_s,
                             TextoConTablas::Parrafo{});
        vista.resize(600, 800);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        QCOMPARE(vista.piezas().size(), 5);
        const auto hueco = [&](int i) {
            return vista.vistaDe(i)->geometry().top() - vista.vistaDe(i - 1)->geometry().bottom() - 1;
        };
        QCOMPARE(hueco(1), 16); // plain text, then a title
        QCOMPARE(hueco(2), 12); // title, then its table
        QCOMPARE(hueco(3), 5);  // table, then a provenance note
        QCOMPARE(hueco(4), 14); // provenance, then a quote
        QCOMPARE(qobject_cast<TextoMarcado *>(vista.vistaDe(3))->texto(), u"(Reformado)"_s);
    }

    // A table wider than its column scrolls sideways; there a header of several words keeps to one
    // line, as tall as a header of one word, so no empty band opens under its neighbours.
    void cabeceraEnUnaLinea_data() {
        QTest::addColumn<QString>("cabecera");
        QTest::addColumn<int>("ancho");
        QTest::newRow("tres palabras, columna estrecha") << u"Tipo de contribuyente"_s << 170;
        QTest::newRow("en negrita") << u"**Base imponible desde**"_s << 170;
        QTest::newRow("larga, columna de teléfono")
            << u"Fracción excedente hasta el límite superior"_s << 300;
    }

    void cabeceraEnUnaLinea() {
        QFETCH(QString, cabecera);
        QFETCH(int, ancho);
        const auto alto = [ancho](const QString &primera) {
            TextoConTablas vista(u"| "_s + primera +
                                     u" | Tarifa | Año |\n|---|---|---|\n| Sociedades | 25 % | 2024 |\n"_s,
                                 TextoConTablas::Parrafo{});
            auto *tabla = qobject_cast<tavia::TablaComoLaDelChat *>(vista.vistaDe(0));
            return tabla ? tabla->heightForWidth(ancho) : -1;
        };
        const int deUnaPalabra = alto(u"Tipo"_s);
        QVERIFY(deUnaPalabra > 0);
        QCOMPARE(alto(cabecera), deUnaPalabra);
    }

    // A long norm shows its first screen before the rest is laid out: a long plain piece below
    // the screen has an estimated height, and takes its real one once it is scrolled into view;
    // drawn by the view itself or, as the article page draws it, by the kit's text.
    void largoAlMostrarse_data() {
        QTest::addColumn<bool>("conTexto");
        QTest::newRow("sus propias piezas") << false;
        QTest::newRow("párrafos del kit") << true;
    }
    void largoAlMostrarse() {
        QFETCH(bool, conTexto);
        QString corrido;
        for (int i = 1; i <= 300; ++i)
            corrido += u"Art. %1.- El sujeto pasivo deberá llevar los registros contables que exija la ley y "
                       u"conservar los comprobantes durante el plazo de prescripción.\n\n"_s.arg(i);
        const auto parrafo = [](const QString &t) -> QWidget * {
            return new tavia::Texto(t, tavia::Letra::manrope(13, {.alto = 1.8}));
        };
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *vista =
            new TextoConTablas(corrido + u"**Cuadro**\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"_s + corrido,
                               conTexto ? TextoConTablas::Parrafo(parrafo) : TextoConTablas::Parrafo{});
        area.setWidget(vista);
        area.resize(600, 500);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QWidget *primera = vista->vistaDe(0);
        QWidget *ultima = vista->vistaDe(int(vista->piezas().size()) - 1);
        QVERIFY(primera && ultima && primera != ultima);
        const auto estimado = [](QWidget *w) {
            if (auto *t = qobject_cast<tavia::Texto *>(w))
                return t->estimado();
            return qobject_cast<TextoMarcado *>(w)->estimado();
        };
        const auto exacto = [](QWidget *w) {
            if (auto *t = qobject_cast<TextoMarcado *>(w))
                return qCeil(t->documento().size().height());
            // The kit's text laid out at its width, as it draws: one line height a line.
            auto *t = qobject_cast<tavia::Texto *>(w);
            return qCeil(t->lineas() * t->estilo().altoDeLinea());
        };
        QCOMPARE(bool(qobject_cast<tavia::Texto *>(primera)), conTexto);
        QTRY_VERIFY(!estimado(primera));
        QVERIFY(estimado(ultima));
        QTRY_COMPARE(primera->height(), exacto(primera));
        area.ensureWidgetVisible(ultima, 0, 0);
        QTRY_VERIFY(!estimado(ultima));
        QTRY_COMPARE(ultima->height(), exacto(ultima));
    }

    // Measured at other widths, a piece keeps the layout it is drawn with, and tells the height it
    // would have at each of them.
    void otrasMedidasNoTocanLoDibujado() {
        const tavia::Estilo estilo = tavia::Letra::manrope(13, {.alto = 1.8});
        const QString texto =
            u"El sujeto pasivo deberá llevar los registros contables que exija la ley, "
            u"conservar los comprobantes durante el plazo de prescripción.\nArt. 2.- Otro."_s;
        TextoMarcado t({{std::nullopt, texto}}, estilo);
        t.resize(400, t.heightForWidth(400));
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        t.repaint();
        const QTextDocument *dibujado = &t.documento();
        QCOMPARE(dibujado->textWidth(), 400.0);
        for (const int ancho : {250, 600, 250, 90}) {
            TextoMarcado referencia({{std::nullopt, texto}}, estilo);
            QCOMPARE(t.heightForWidth(ancho), referencia.heightForWidth(ancho));
        }
        (void)t.sizeHint();
        QCOMPARE(&t.documento(), dibujado);
        QCOMPARE(t.documento().textWidth(), 400.0);
        // Drawn at a width measured before, it is as tall as it told.
        t.resize(250, t.heightForWidth(250));
        t.repaint();
        QCOMPARE(t.documento().textWidth(), 250.0);
        QCOMPARE(qCeil(t.documento().size().height()), t.heightForWidth(250));
    }
};

QTEST_MAIN(PruebaTextoConTablas)
#include "prueba_texto_con_tablas.moc"
