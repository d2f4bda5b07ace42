// A word longer than any line, from the service, is laid out with a break within reach of every
// line: the layout's work stays proportional to the text instead of growing with the square of the
// word. Asserted on what is laid out (the breaks in it), never on time.
#include "lo_dibujado.h"

#include "piezas/detalle.h"
#include "piezas/fila_de_causa.h"
#include "piezas/parrafo.h"
#include "piezas/sin_corte.h"
#include "piezas/texto.h"
#include "tema/tema.h"

#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

constexpr QChar kEspacioSinAncho(0x200B);
// How far past the limit a break may wait so as not to split a letter from its marks.
constexpr qsizetype kHolgura = 32;

// The most letters in a row with nowhere to break, across the texts in order.
qsizetype corridaMasLarga(const QStringList &textos) {
    qsizetype mas = 0, n = 0;
    for (const QString &t : textos)
        for (const QChar c : t) {
            n = c == kEspacioSinAncho || c == u' ' || c == u'\n' || c == QChar::LineSeparator ? 0 : n + 1;
            mas = std::max(mas, n);
        }
    return mas;
}

QString palabra(qsizetype largo) {
    QString r;
    r.reserve(largo);
    for (qsizetype i = 0; i < largo; ++i)
        r.append(QChar(char16_t(u'a' + i % 26)));
    return r;
}

} // namespace

class PruebaSinCorte : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { instalarAspecto(*qApp); }
    void cortes_data();
    void cortes();
    void corridaEnVariosTrozos();
    void formatosSiguenASusLetras();
    void creceSinMoverLosCortes();
    void piezasDelKit_data();
    void piezasDelKit();
};

void PruebaSinCorte::cortes_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("cortes"); // breaks expected; -1: some, however many
    QTest::newRow("vacio") << QString() << 0;
    QTest::newRow("palabra corta") << u"prescripción"_s << 0;
    QTest::newRow("justo el limite") << palabra(kLetrasSinCorte) << 0;
    QTest::newRow("una letra mas") << palabra(kLetrasSinCorte + 1) << 1;
    QTest::newRow("frase larga con blancos") << u"el despido intempestivo "_s.repeated(400) << 0;
    QTest::newRow("palabra de un mega") << palabra(1 << 20) << int((1 << 20) / kLetrasSinCorte - 1);
    QTest::newRow("un mega tras un blanco") << u"Sentencia: "_s + palabra(1 << 20) << -1;
    // A no-break space glues words together: no break there, so the run goes on.
    QTest::newRow("unidas por espacios duros") << u"art.\u00a0"_s.repeated(100) << -1;
    // Letters outside the basic plane are two code units that no break may separate.
    QTest::newRow("fuera del plano basico") << u"\U0001D49C"_s.repeated(400) << -1;
    // A mark belongs to the letter before it: the break waits for the next letter.
    QTest::newRow("letras con tilde") << u"n\u0303"_s.repeated(400) << -1;
    QTest::newRow("una letra con mil marcas") << u"a"_s + QString(1000, QChar(0x0301)) << -1;
}

void PruebaSinCorte::cortes() {
    QFETCH(QString, texto);
    QFETCH(int, cortes);
    QList<qsizetype> donde;
    const QString cortado = conCortes(texto, nullptr, &donde);
    QCOMPARE(cortado.size(), texto.size() + donde.size());
    if (cortes >= 0)
        QCOMPARE(donde.size(), cortes);
    else
        QVERIFY(!donde.isEmpty());
    QVERIFY(corridaMasLarga({cortado}) <= kLetrasSinCorte + kHolgura);
    // Nothing else changes: the text without its breaks is the text, and each break sits where said.
    QCOMPARE(sinCortes(cortado), texto);
    for (qsizetype k = 0; k < donde.size(); ++k)
        QCOMPARE(cortado.at(donde[k] + k), kEspacioSinAncho);
    for (qsizetype i = 0; i < cortado.size(); ++i) {
        if (cortado.at(i) != kEspacioSinAncho || i + 1 == cortado.size())
            continue;
        const QChar siguiente = cortado.at(i + 1);
        QVERIFY2(!siguiente.isLowSurrogate(), "a break inside a letter's two code units");
        if (texto.startsWith(u"n\u0303"))
            QVERIFY2(siguiente.category() != QChar::Mark_NonSpacing, "a break between a letter and its mark");
    }
}

// A run cut into pieces (a bold word inside a long one, a link) is counted whole.
void PruebaSinCorte::corridaEnVariosTrozos() {
    QStringList trozos;
    qsizetype sinCorte = 0;
    for (int i = 0; i < 40; ++i)
        trozos.append(conCortes(palabra(100), &sinCorte));
    QVERIFY(corridaMasLarga(trozos) <= kLetrasSinCorte);
    QCOMPARE(sinCortes(trozos.join(QString())), palabra(100).repeated(40));
    // A blank ends the run: what follows it starts counting anew.
    sinCorte = kLetrasSinCorte - 1;
    QCOMPARE(conCortes(u"ab cd"_s, &sinCorte), u"a\u200Bb cd"_s);
    QCOMPARE(sinCorte, 2);
}

void PruebaSinCorte::formatosSiguenASusLetras() {
    const QString texto = u"Por qué aparece: "_s + palabra(1000);
    QList<qsizetype> donde;
    const QString cortado = conCortes(texto, nullptr, &donde);
    QList<QTextLayout::FormatRange> formatos(3);
    formatos[0].start = 0;
    formatos[0].length = 17;
    formatos[1].start = 300;
    formatos[1].length = 600;
    formatos[2].start = 17 + kLetrasSinCorte;
    formatos[2].length = 1;
    const auto movidos = trasLosCortes(formatos, donde);
    for (int i = 0; i < formatos.size(); ++i)
        QCOMPARE(sinCortes(cortado.mid(movidos[i].start, movidos[i].length)),
                 texto.mid(formatos[i].start, formatos[i].length));
}

// An answer grows as it is written: the text laid out so far keeps its breaks, so that it can be
// written on in place.
void PruebaSinCorte::creceSinMoverLosCortes() {
    const QString todo = palabra(3000) + u" y sigue"_s;
    for (const qsizetype parte : {qsizetype(10), kLetrasSinCorte, kLetrasSinCorte + 1, qsizetype(1500)})
        QVERIFY(conCortes(todo).startsWith(conCortes(todo.left(parte))));
}

// What the kit's text pieces lay out, as drawn: a long word reaches the layout with its breaks.
void PruebaSinCorte::piezasDelKit_data() {
    QTest::addColumn<QString>("pieza");
    for (const char *p : {"texto", "texto con tramos", "parrafo", "fila de causa"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void PruebaSinCorte::piezasDelKit() {
    QFETCH(QString, pieza);
    const QString larga = palabra(5000);
    const Estilo estilo = Letra::manrope(14);
    QStringList dibujado;
    if (pieza == u"fila de causa") {
        compendio::CausaFila c;
        c.causa = u"17731201801234"_s;
        c.actor = larga;
        c.porQueAparece = larga;
        ModeloDeCausas modelo;
        modelo.poner({c}, {});
        DelegadoDeCausa delegado;
        QStyleOptionViewItem o;
        o.rect = QRect(0, 0, 700, 0);
        o.rect.setHeight(delegado.sizeHint(o, modelo.index(0)).height());
        pruebas::Dibujo d(o.rect.size());
        {
            QPainter p(&d);
            delegado.paint(&p, o, modelo.index(0));
        }
        dibujado = d.textos();
    } else {
        std::unique_ptr<QWidget> w;
        if (pieza == u"texto")
            w = std::make_unique<Texto>(u"Demandado: "_s + larga, estilo);
        else if (pieza == u"texto con tramos")
            w = std::make_unique<TextoConTramos>(
                QList<Tramo>{{u"Actor: "_s, 700, {}}, {larga.left(2500), {}, {}}, {larga.mid(2500), 700, {}}},
                estilo);
        else
            w = std::make_unique<Parrafo>(QList<Trozo>{{.texto = larga.left(100)}, {.texto = larga.mid(100)}},
                                          estilo);
        w->resize(400, w->heightForWidth(400));
        dibujado = pruebas::textosDibujados(*w);
    }
    QVERIFY(!dibujado.isEmpty());
    QVERIFY2(dibujado.join(QString()).contains(larga.left(100)), "the word is not drawn");
    QVERIFY(corridaMasLarga(dibujado) <= kLetrasSinCorte + kHolgura);
}

QTEST_MAIN(PruebaSinCorte)
#include "prueba_sin_corte.moc"
