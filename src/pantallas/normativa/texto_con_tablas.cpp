/*
 * Cuts a legal text into typed pieces and shows them as a column of widgets, optionally with the
 * changes of a compared wording marked. piezasDelTexto classifies the lines and records where each
 * piece lies in the source; TextoConTablas::_construir makes one widget per piece and uses those
 * ranges to find the runs that mark it. The ranges are offsets into the joined runs, so text and
 * runs have to be replaced together. TextoMarcado draws one styled text and puts off building its
 * document while a long wrapped text is undrawn, which is why its const size methods fill mutable
 * caches that its own _construir empties.
 */
#include "texto_con_tablas.h"

#include "piezas/caja.h"
#include "piezas/marcas.h"
#include "piezas/sin_corte.h"
#include "piezas/tabla_del_chat.h"
#include "tema/tema.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QtMath>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

namespace {

using ecma::esBlanco;

// ECMAScript's "." stops at these.
bool esTerminador(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

// Lines are split at "\n" alone, so "\r", U+2028 or U+2029 can still sit inside one; such a line
// is then no title, note or table row.
bool sinTerminadores(QStringView v) {
    for (QChar c : v)
        if (esTerminador(c))
            return false;
    return true;
}

// Where the line's non-blank text begins and ends.
std::pair<qsizetype, qsizetype> recorte(QStringView l) {
    // On a line of nothing but blanks a runs up to the end, so the pair is (size, size): still a
    // valid, empty range to slice.
    qsizetype a = 0;
    qsizetype b = l.size();
    while (a < b && esBlanco(l[a]))
        ++a;
    while (b > a && esBlanco(l[b - 1]))
        --b;
    return {a, b};
}

// A whole line between two pairs of asterisks: the inside of the outermost pairs.
std::optional<QStringView> dentroDe(QStringView l, QStringView abre, QStringView cierra) {
    const auto [a, b] = recorte(l);
    // Asks for at least one character inside, which also keeps the two marks from overlapping:
    // "****" has 4 of the 5 needed, "**a**" just enough.
    if (b - a < abre.size() + cierra.size() + 1)
        return std::nullopt;
    if (l.sliced(a, abre.size()) != abre || l.sliced(b - cierra.size(), cierra.size()) != cierra)
        return std::nullopt;
    // Only the outermost marks go: "**a** b **c**" gives "a** b **c".
    const QStringView dentro = l.sliced(a + abre.size(), b - a - abre.size() - cierra.size());
    if (!sinTerminadores(dentro))
        return std::nullopt;
    return dentro;
}

std::optional<QStringView> tituloDe(QStringView l) {
    return dentroDe(l, u"**", u"**");
}

std::optional<QStringView> procedenciaDe(QStringView l) {
    return dentroDe(l, u"_(", u")_");
}

bool esFila(QStringView l) {
    const auto [a, b] = recorte(l);
    // The length test comes first because it keeps l[a] and l[b - 1] in range on a blank line; it
    // also refuses a lone "|", while "||" is a row.
    return b - a >= 2 && l[a] == u'|' && l[b - 1] == u'|' && sinTerminadores(l.sliced(a, b - a));
}

// Cells of three or more dashes with optional colons, the outer bars optional. Scanned once from
// left to right: every choice is decided by the next character.
bool esRaya(QStringView l) {
    // "|---|:---:|" passes: optional bar, a cell, a bar, a cell, and a last bar with nothing after
    // it. A bare "---" passes too, so this alone does not make a table; empiezaTabla also asks for
    // a row above.
    const qsizetype n = l.size();
    qsizetype i = 0;
    const auto blancos = [&] {
        while (i < n && esBlanco(l[i]))
            ++i;
    };
    const auto celda = [&] {
        if (i < n && l[i] == u':')
            ++i;
        qsizetype guiones = 0;
        while (i < n && l[i] == u'-')
            ++i, ++guiones;
        if (guiones < 3)
            return false;
        if (i < n && l[i] == u':')
            ++i;
        blancos();
        return true;
    };
    blancos();
    if (i < n && l[i] == u'|')
        ++i;
    blancos();
    if (!celda())
        return false;
    while (i < n && l[i] == u'|') {
        ++i;
        blancos();
        // The bar just read was the closing one, so no further cell is required.
        if (i == n)
            return true;
        if (!celda())
            return false;
    }
    // Anything left over that is not a bar, such as a letter after the dashes, refuses the line.
    return i == n;
}

// Only the start is looked at, so "```text" counts as a fence and can close a passage as well as
// open one.
bool esValla(QStringView l) {
    const auto a = recorte(l).first;
    return l.sliced(a).startsWith(u"```");
}

// The length of the quote marker (blanks, ">" and at most one blank), or -1.
qsizetype marcaDeCita(QStringView l) {
    // At most one blank after ">" belongs to the marker: "  > a" gives 4, while ">  a" gives 2 and
    // keeps the second blank as text.
    qsizetype i = 0;
    while (i < l.size() && esBlanco(l[i]))
        ++i;
    if (i == l.size() || l[i] != u'>')
        return -1;
    ++i;
    if (i < l.size() && esBlanco(l[i]))
        ++i;
    return i;
}

// A source line with its classification worked out beforehand, because the cut looks ahead to
// later lines. The range leaves out the "\n".
struct Linea {
    Trozo trozo;
    bool blanca = false;
    bool fila = false;
    bool raya = false;
    bool valla = false;
};

} // namespace

QList<Trozo> celdasDe(const Trozo &linea) {
    const QString &l = linea.texto;
    const qsizetype primera = l.indexOf(u'|');
    const qsizetype ultima = l.lastIndexOf(u'|');
    QList<Trozo> r;
    // With fewer than two bars there is no cell. Text before the first bar or after the last is
    // ignored.
    if (primera < 0 || primera == ultima)
        return r;
    qsizetype desde = primera + 1;
    while (true) {
        // Always finds a bar: desde never passes ultima, and the loop ends once the cut reaches
        // it.
        const qsizetype corte = l.indexOf(u'|', desde);
        const QStringView tramo = QStringView(l).sliced(desde, corte - desde);
        const auto [a, b] = recorte(tramo);
        QString texto = tramo.sliced(a, b - a).toString();
        const qsizetype largo = texto.size();
        // The asterisks go after the length is taken, so the range still covers them in the
        // source. For "| **a** | b |" starting at 100, the first cell is "a" at [102, 107) and the
        // second "b" at [110, 111).
        texto.remove(u"**"_s);
        r.append({texto, linea.desde + desde + a, linea.desde + desde + a + largo});
        if (corte >= ultima)
            break;
        desde = corte + 1;
    }
    return r;
}

QList<PiezaDelTexto> piezasDelTexto(const QString &texto) {
    QList<PiezaDelTexto> piezas;
    if (texto.isEmpty())
        return piezas;
    QList<Linea> lineas;
    // A text ending in "\n" gives a last, empty line; "\r" stays in the line's text, as the
    // offsets need.
    for (qsizetype desde = 0;;) {
        const qsizetype fin = texto.indexOf(u'\n', desde);
        const qsizetype hasta = fin < 0 ? texto.size() : fin;
        Linea l;
        l.trozo = {texto.mid(desde, hasta - desde), desde, hasta};
        const QStringView v(l.trozo.texto);
        l.blanca = ecma::enBlanco(v);
        l.fila = esFila(v);
        l.raya = esRaya(v);
        l.valla = esValla(v);
        lineas.append(std::move(l));
        if (fin < 0)
            break;
        desde = fin + 1;
    }
    const qsizetype n = lineas.size();
    // One backward pass: the first non-blank line at or after i, and the first fence after i.
    QList<qsizetype> noBlanca(n + 1, -1);
    QList<qsizetype> vallaSiguiente(n, -1);
    for (qsizetype i = n - 1, valla = -1; i >= 0; --i) {
        // The last line reads the extra entry noBlanca[n], which stays -1, so trailing blank lines
        // have no line to point to.
        noBlanca[i] = lineas[i].blanca ? noBlanca[i + 1] : i;
        vallaSiguiente[i] = valla;
        if (lineas[i].valla)
            valla = i;
    }
    const auto empiezaTabla = [&](qsizetype i) { return lineas[i].fila && i + 1 < n && lineas[i + 1].raya; };
    // Gives -1 for an opening fence with no later one; that line then falls through to the plain
    // run.
    const auto cierreDeValla = [&](qsizetype i) { return lineas[i].valla ? vallaSiguiente[i] : -1; };

    qsizetype corridoDesde = -1; // the pending plain run: lines [corridoDesde, j)
    // Ends the pending run before another piece is added, which keeps the pieces in source order.
    // Blank lines at either end are dropped, those inside stay, and a run of blanks alone gives no
    // piece.
    const auto cerrar = [&](qsizetype hasta) {
        if (corridoDesde < 0)
            return;
        qsizetype a = corridoDesde;
        qsizetype b = hasta;
        corridoDesde = -1;
        while (a < b && lineas[a].blanca)
            ++a;
        while (b > a && lineas[b - 1].blanca)
            --b;
        if (a == b)
            return;
        PiezaDelTexto p;
        p.desde = lineas[a].trozo.desde;
        p.hasta = lineas[b - 1].trozo.hasta;
        p.texto = texto.mid(p.desde, p.hasta - p.desde);
        piezas.append(std::move(p));
    };
    const auto agregar = [&](ClaseDePieza clase, QString t, qsizetype desde, qsizetype hasta) {
        PiezaDelTexto p;
        p.clase = clase;
        p.texto = std::move(t);
        p.desde = desde;
        p.hasta = hasta;
        piezas.append(std::move(p));
    };

    for (qsizetype j = 0; j < n;) {
        const Linea &l = lineas[j];
        const QStringView v(l.trozo.texto);
        // A bold line is a title only when the next non-blank line starts a table or a closed
        // fence. Otherwise it goes on through the tests below and stays plain text, asterisks
        // included.
        if (const auto titulo = tituloDe(v)) {
            const qsizetype k = j + 1 <= n ? noBlanca[j + 1] : -1;
            if (k >= 0 && (empiezaTabla(k) || cierreDeValla(k) >= 0)) {
                cerrar(j);
                // The text is trimmed and without asterisks, but the range is the whole line, so a
                // change is looked up over the line as written.
                agregar(ClaseDePieza::titulo, ecma::recortar(*titulo), l.trozo.desde, l.trozo.hasta);
                ++j;
                continue;
            }
        }
        if (empiezaTabla(j)) {
            cerrar(j);
            PiezaDelTexto p;
            p.clase = ClaseDePieza::tabla;
            p.desde = l.trozo.desde;
            // Starts at the end of the dashes line, which gives no row of cells; a table with a
            // header alone therefore still covers both its lines.
            p.hasta = lineas[j + 1].trozo.hasta;
            p.celdas.append(celdasDe(l.trozo));
            qsizetype k = j + 2;
            // The first line that is not a row ends the table, a blank one included.
            for (; k < n && lineas[k].fila; ++k) {
                p.celdas.append(celdasDe(lineas[k].trozo));
                p.hasta = lineas[k].trozo.hasta;
            }
            piezas.append(std::move(p));
            j = k;
            continue;
        }
        if (const qsizetype c = cierreDeValla(j); c >= 0) {
            cerrar(j);
            // Two fences in a row have no line between them, and the slice below would get a
            // negative length. The piece is empty and sits at the end of the opening line.
            if (c == j + 1)
                agregar(ClaseDePieza::ocr, {}, l.trozo.hasta, l.trozo.hasta);
            else {
                const qsizetype desde = lineas[j + 1].trozo.desde;
                const qsizetype hasta = lineas[c - 1].trozo.hasta;
                agregar(ClaseDePieza::ocr, texto.mid(desde, hasta - desde), desde, hasta);
            }
            j = c + 1;
            continue;
        }
        if (marcaDeCita(v) >= 0) {
            cerrar(j);
            QStringList partes;
            qsizetype k = j;
            // Line j is already known to match, so at least one part is taken and lineas[k - 1]
            // below exists.
            for (qsizetype m; k < n && (m = marcaDeCita(lineas[k].trozo.texto)) >= 0; ++k)
                partes.append(lineas[k].trozo.texto.mid(m));
            // The markers are gone from the text but not from the range, so offsets inside this
            // text do not map back to the source.
            agregar(ClaseDePieza::cita, partes.join(u'\n'), l.trozo.desde, lineas[k - 1].trozo.hasta);
            j = k;
            continue;
        }
        if (const auto procedencia = procedenciaDe(v)) {
            cerrar(j);
            agregar(ClaseDePieza::procedencia, ecma::recortar(*procedencia), l.trozo.desde, l.trozo.hasta);
            ++j;
            continue;
        }
        // Blank lines join the run too; cerrar decides later whether they were inside it or at its
        // edge.
        if (corridoDesde < 0)
            corridoDesde = j;
        ++j;
    }
    // A run still open at the last line would otherwise be lost.
    cerrar(n);
    return piezas;
}

namespace {

// Reduces a run's word to the two marks that are drawn; any other word counts as no mark.
std::optional<QString> marcaDe(const std::optional<QString> &que) {
    if (que && (*que == u"sale" || *que == u"entra"))
        return que;
    return std::nullopt;
}

} // namespace

// With runs "abc" and "defg" and the range [2, 5), the overlaps are [2, 3) and [3, 5), giving "c"
// and "de". Empty runs overlap nothing and are left out.
QList<TramoComparado> tramosEntre(const QList<TramoComparado> &tramos, qsizetype desde, qsizetype hasta) {
    QList<TramoComparado> r;
    qsizetype inicio = 0;
    for (const auto &t : tramos) {
        const qsizetype fin = inicio + t.texto.size();
        const qsizetype a = std::max(inicio, desde);
        const qsizetype b = std::min(fin, hasta);
        if (a < b)
            r.append({marcaDe(t.que), t.texto.mid(a - inicio, b - a)});
        inicio = fin;
        if (inicio >= hasta)
            break;
    }
    return r;
}

// texto must be the concatenation of the runs, since positions counted over them index into it.
int queLePasa(const QList<TramoComparado> &tramos, const QString &texto, qsizetype desde, qsizetype hasta) {
    qsizetype inicio = 0;
    for (int i = 0; i < tramos.size(); ++i) {
        const qsizetype fin = inicio + tramos[i].texto.size();
        const qsizetype a = std::max(inicio, desde);
        const qsizetype b = std::min(fin, hasta);
        // A change that touches only blanks or line breaks here does not mark the piece. When
        // several runs qualify, the earliest wins.
        if (marcaDe(tramos[i].que) && a < b && !ecma::enBlanco(QStringView(texto).sliced(a, b - a)))
            return i;
        inicio = fin;
        if (inicio >= hasta)
            break;
    }
    return -1;
}

namespace {

// The background of a mark, or none.
std::optional<QColor> fondoDe(const std::optional<QString> &que) {
    if (!que)
        return std::nullopt;
    if (*que == u"sale")
        return conOpacidad(QColor(0xE0, 0x5C, 0x6E), 0.18);
    if (*que == u"entra")
        return QColor(0x3F, 0xBF, 0x8F, 0x33);
    return std::nullopt;
}

} // namespace

namespace {

// Longer wrapped texts wait to be drawn before they are built and laid out.
constexpr qsizetype kLargoPerezoso = 16 * 1024;

} // namespace

TextoMarcado::TextoMarcado(QList<TramoComparado> tramos, const Estilo &estilo, bool envolver, QWidget *padre)
    : QWidget(padre), _tramos(std::move(tramos)), _estilo(estilo), _envolver(envolver),
      _doc(std::make_unique<QTextDocument>()) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    qsizetype largo = 0;
    for (const auto &t : _tramos)
        largo += t.texto.size();
    // Exactly 16384 units is not yet long. Without wrapping even a long text is built at once,
    // because its size is read from the document.
    _largo = largo > kLargoPerezoso;
    _perezoso = envolver && _largo;
    int linea = 0;
    for (const auto &t : _tramos)
        for (const QChar c : t.texto) {
            // The count runs on across runs: "ab" followed by "c\nd" gives lines of 3 and 1. "\r"
            // is left out, as it is when drawing.
            if (c == u'\n') {
                _largos.append(linea);
                linea = 0;
            } else if (c != u'\r') {
                ++linea;
            }
        }
    // The last line has no "\n" to close it; this also gives an empty text one line of length 0.
    _largos.append(linea);
    _construir();
    seguirAlTema(this, [this] { _construir(); });
    setAccessibleName(texto());
}

TextoMarcado::~TextoMarcado() = default;

QString TextoMarcado::texto() const {
    QString r;
    for (const auto &t : _tramos)
        r += t.texto;
    return r;
}

// Also called when the theme changes, since the colours are fixed in the document's formats. The
// side copy has to go as well, or _ancho could swap the old colours back in. A long text not drawn
// yet only loses its caches.
void TextoMarcado::_construir() {
    _ideal.reset();
    _alturas.clear();
    _otro.reset();
    _lleno = false;
    if (!_perezoso || _visto)
        _llenar();
    updateGeometry();
    update();
}

// Builds on demand but leaves _visto alone, so sizes stay estimated until the first paint. The
// reference is good only until a rebuild replaces _doc.
const QTextDocument &TextoMarcado::documento() const {
    if (!_lleno)
        _llenar();
    return *_doc;
}

int TextoMarcado::_altoEstimado(int ancho) const {
    const QFontMetricsF m(_estilo.fuente);
    const qreal alto = _estilo.alto ? _estilo.altoDeLinea() : m.lineSpacing();
    // Both lower bounds of 1 guard the divisions. At width 600 with characters of 7.5, 80 fit per
    // line; lines of 200, 0 and 80 then take 3, 1 and 1 rows, so 5 rows of 20 make 100.
    const qreal porLinea = std::max(1.0, std::floor(ancho / std::max(1.0, m.averageCharWidth())));
    qint64 lineas = 0;
    for (const int largo : _largos)
        lineas += std::max<qint64>(1, qCeil(largo / porLinea));
    return qCeil(qreal(lineas) * alto);
}

std::unique_ptr<QTextDocument> TextoMarcado::_hacerDocumento() const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    QTextOption opcion = doc->defaultTextOption();
    opcion.setWrapMode(_envolver ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc->setDefaultTextOption(opcion);
    doc->setDefaultFont(_estilo.fuente);
    const Colores &c = Colores::de();
    QTextCursor cursor(doc.get());
    QTextBlockFormat bloque;
    if (_estilo.alto)
        bloque.setLineHeight(_estilo.altoDeLinea(), QTextBlockFormat::FixedHeight);
    // Set before any insertion, because the blocks that "\n" starts in insertText inherit the
    // current block's format.
    cursor.setBlockFormat(bloque);
    const QTextCharFormat base = marcas::formato(_estilo, c);
    // Declared outside the loop so that conCortes receives the same counter for every run and it
    // does not restart at a run's border.
    qsizetype sinCorte = 0;
    for (const auto &t : _tramos) {
        QTextCharFormat f = base;
        if (const auto fondo = fondoDe(t.que)) {
            f.setForeground(c.tinta);
            f.setBackground(*fondo);
        }
        // A "\r" kept at a line's end would draw as a box.
        QString limpio = t.texto;
        limpio.remove(u'\r');
        cursor.insertText(_envolver ? conCortes(limpio, &sinCorte) : limpio, f);
    }
    return doc;
}

void TextoMarcado::_llenar() const {
    _lleno = true;
    // Built anew (its colours follow the theme), at the width it was drawn at.
    const qreal ancho = _doc->textWidth();
    _doc = _hacerDocumento();
    _doc->setTextWidth(_envolver ? ancho : -1);
}

void TextoMarcado::_ancho(qreal ancho) const {
    // Setting the same width again would lay the whole document out again.
    if (_doc->textWidth() == ancho)
        return;
    // The width measured last on the side copy: its layout is the one to draw.
    if (_otro && _otro->textWidth() == ancho) {
        // A swap keeps the earlier layout as the side copy, so returning to that width costs no
        // new layout either. Both were built from the same runs and theme, because _construir
        // drops the copy.
        std::swap(_doc, _otro);
        return;
    }
    _doc->setTextWidth(ancho);
}

int TextoMarcado::heightForWidth(int w) const {
    // Nor is a long text laid out at a width its longest line fits in, which a layout asks for its
    // own natural size: there each line is one.
    if (estimado() || (_largo && _envolver && w >= sizeHint().width()))
        return _altoEstimado(w);
    if (!_lleno)
        _llenar();
    if (!_envolver)
        return qCeil(_doc->size().height());
    // The document drawn answers for its own width, and takes the first width it is given.
    if (_doc->textWidth() == w || _doc->textWidth() < 0) {
        _ancho(w);
        return qCeil(_doc->size().height());
    }
    for (const QPoint &a : std::as_const(_alturas))
        if (a.x() == w)
            return a.y();
    // Any other width is laid out on a copy, so the layout drawn stays; the copy keeps it, for
    // when the text is drawn at that width.
    if (!_otro)
        _otro = _hacerDocumento();
    _otro->setTextWidth(w);
    const int alto = qCeil(_otro->size().height());
    // A long text keeps only the height: two layouts of it would hold its memory twice.
    if (_largo)
        _otro.reset();
    // Room for four widths (x is the width, y the height); a fifth pushes out the oldest, so the
    // array never grows beyond its inline storage.
    if (_alturas.size() == _alturas.capacity())
        _alturas.remove(0);
    _alturas.append(QPoint(w, alto));
    return alto;
}

QSize TextoMarcado::sizeHint() const {
    if (!_ideal) {
        const QFontMetricsF m(_estilo.fuente);
        qreal ancho = 0;
        if (_largo) {
            // A long text is not shaped to know its longest line.
            const int mas = _largos.isEmpty() ? 0 : *std::max_element(_largos.cbegin(), _largos.cend());
            ancho = mas * m.averageCharWidth();
        } else {
            for (const QString &linea : texto().split(u'\n'))
                ancho = std::max(ancho, m.horizontalAdvance(linea));
        }
        // One pixel more than the rounded width, so that the longest line does not wrap for a
        // fraction: 200.3 gives 202.
        const int w = qCeil(ancho) + 1;
        if (!_envolver) {
            if (!_lleno)
                _llenar();
            _ideal = QSize(qCeil(_doc->idealWidth()), qCeil(_doc->size().height()));
        } else {
            // A long text must not go through heightForWidth here: that method asks sizeHint for
            // the width, and with _ideal still unset the two would call each other without end.
            _ideal = QSize(w, estimado() || _largo ? _altoEstimado(w) : heightForWidth(w));
        }
    }
    return *_ideal;
}

QSize TextoMarcado::minimumSizeHint() const {
    if (!_envolver)
        return sizeHint();
    return QSize(0, qCeil(_estilo.altoDeLinea()));
}

void TextoMarcado::paintEvent(QPaintEvent *e) {
    if (!_lleno)
        _llenar();
    if (_envolver)
        _ancho(width());
    if (estimado()) {
        // Drawn for the first time: from now on its height is the real one.
        _visto = true;
        _ideal.reset();
        // The layout is disturbed only when the estimate was wrong.
        if (qCeil(_doc->size().height()) != height())
            updateGeometry();
    }
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    _doc->drawContents(&p, e->rect());
}

namespace {

struct Espacio {
    int antes = 0;
    int despues = 0;
};

Espacio espacioDe(ClaseDePieza c) {
    switch (c) {
    case ClaseDePieza::texto:
        return {0, 0};
    case ClaseDePieza::titulo:
        return {16, 0};
    case ClaseDePieza::tabla:
    case ClaseDePieza::ocr:
    case ClaseDePieza::cita:
        return {12, 5};
    case ClaseDePieza::procedencia:
        return {0, 14};
    }
    return {};
}

// The OCR passage: a tinted box whose text keeps its lines and scrolls sideways.
QWidget *cajaDeOcr(TextoMarcado *texto) {
    auto *franja = new QScrollArea;
    franja->setFrameShape(QFrame::NoFrame);
    franja->setWidget(texto);
    // The box shows through: the area would otherwise paint the text's background.
    texto->setAutoFillBackground(false);
    franja->setWidgetResizable(false);
    franja->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    franja->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    franja->setAutoFillBackground(false);
    franja->viewport()->setAutoFillBackground(false);
    franja->setFocusPolicy(Qt::NoFocus);
    franja->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int alto = texto->sizeHint().height();
    // The area does not resize its widget, so the text gets its natural size here. Its height is
    // fixed from now on, hence no vertical bar.
    texto->resize(texto->sizeHint());
    // Room for the bar under a passage wider than the box, only when it shows.
    auto ajustar = [franja, alto] {
        const QScrollBar *barra = franja->horizontalScrollBar();
        // The maximum is above 0 only while the text is wider than the viewport, and it changes as
        // the box is resized, so the height is set again on every rangeChanged.
        franja->setFixedHeight(alto + (barra->maximum() > 0 ? barra->sizeHint().height() : 0));
    };
    QObject::connect(franja->horizontalScrollBar(), &QScrollBar::rangeChanged, franja, ajustar);
    ajustar();
    return new Caja(franja, {.relleno = &Colores::acentoTenue, .borde = &Colores::borde, .radio = 8},
                    QMarginsF(12.5, 10.5, 12.5, 10.5));
}

// A quote: the text beside a 2-px rule down its left edge.
class ConRaya : public QWidget {
public:
    explicit ConRaya(QWidget *hijo) {
        auto *fila = new QHBoxLayout(this);
        // The rule takes 2 of the 14 pixels, leaving 12 between it and the text.
        fila->setContentsMargins(14, 0, 0, 0);
        fila->addWidget(hijo);
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, 2, height()), Colores::de().borde);
    }
};

} // namespace

TextoConTablas::TextoConTablas(const QString &texto, Parrafo parrafo, QWidget *padre)
    : QWidget(padre), _texto(texto), _parrafo(std::move(parrafo)),
      _estilo(Letra::manrope(13.5, {.alto = 1.6, .color = &Colores::texto})) {
    // The layout must exist before _construir, which casts layout() to this type without a check.
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _construir();
}

TextoConTablas::TextoConTablas(const QList<TramoComparado> &tramos, const Estilo &estilo, QWidget *padre)
    : QWidget(padre), _tramos(tramos), _estilo(estilo) {
    for (const auto &t : tramos)
        _texto += t.texto;
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _construir();
}

void TextoConTablas::setTexto(const QString &texto) {
    // The same text still needs a rebuild when runs are set, because their marks have to
    // disappear.
    if (texto == _texto && !_tramos)
        return;
    _texto = texto;
    _tramos.reset();
    _construir();
}

void TextoConTablas::setTramos(const QList<TramoComparado> &tramos) {
    _tramos = tramos;
    _texto.clear();
    for (const auto &t : tramos)
        _texto += t.texto;
    _construir();
}

// Gives null outside the range. The pointers last only until the next _construir, which deletes
// the widgets.
QWidget *TextoConTablas::vistaDe(int i) const {
    return i >= 0 && i < _vistas.size() ? _vistas[i] : nullptr;
}

void TextoConTablas::_construir() {
    auto *columna = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = columna->takeAt(0)) {
        // Spacing items have no widget, and deleting the null pointer does nothing.
        delete item->widget();
        delete item;
    }
    _vistas.clear();
    _piezas = piezasDelTexto(_texto);

    // One mark for a whole piece or cell, from the first run that changes it. It serves the pieces
    // not cut run by run, several of which show a text that differs from the source.
    const auto entero = [this](const Trozo &t) -> std::optional<QString> {
        if (!_tramos)
            return std::nullopt;
        const int i = queLePasa(*_tramos, _texto, t.desde, t.hasta);
        return i < 0 ? std::nullopt : (*_tramos)[i].que;
    };
    const auto uno = [&](const QString &texto, const Trozo &t) {
        return QList<TramoComparado>{{entero(t), texto}};
    };

    int despues = 0;
    for (qsizetype i = 0; i < _piezas.size(); ++i) {
        const PiezaDelTexto &p = _piezas[i];
        QWidget *vista = nullptr;
        switch (p.clase) {
        case ClaseDePieza::texto:
            // Only plain pieces are marked character by character. The paragraph function is used
            // without runs alone, and if it returns null the body style below steps in.
            if (_tramos)
                vista = new TextoMarcado(tramosEntre(*_tramos, p.desde, p.hasta), _estilo);
            else if (_parrafo)
                vista = _parrafo(p.texto);
            if (!vista)
                vista = new TextoMarcado({{std::nullopt, p.texto}}, _estilo);
            break;
        case ClaseDePieza::titulo:
            vista = new TextoMarcado(
                uno(p.texto, p), Letra::manrope(11.5, {.alto = 1.5, .color = &Colores::tinta, .peso = 700}));
            break;
        case ClaseDePieza::tabla: {
            QList<QStringList> filas;
            EstilosDeTabla estilos;
            for (const auto &fila : p.celdas) {
                QStringList textos;
                QList<std::optional<EstiloDeCelda>> deLaFila;
                for (const Trozo &celda : fila) {
                    textos.append(celda.texto);
                    std::optional<EstiloDeCelda> e;
                    if (const auto fondo = fondoDe(entero(celda)))
                        e = EstiloDeCelda{
                            .color = &Colores::tinta, .fondo = *fondo, .peso = {}, .cursiva = {}};
                    deLaFila.append(e);
                }
                filas.append(textos);
                estilos.append(deLaFila);
            }
            // Without runs every entry is empty, so the table gets no styles at all.
            if (!_tramos)
                estilos.clear();
            // A narrow column (one side of a comparison) scrolls the table sideways; a header
            // wrapped there to two or three lines would leave an empty band under the others.
            TablaComoLaDelChat::Opciones opciones;
            opciones.cabeceraEnUnaLinea = true;
            vista = new TablaComoLaDelChat(filas, estilos, opciones);
            break;
        }
        case ClaseDePieza::ocr:
            vista = cajaDeOcr(new TextoMarcado(
                uno(p.texto, p), Letra::mono(10.6, {.alto = 1.6, .color = &Colores::texto}), false));
            break;
        case ClaseDePieza::cita:
            vista = new ConRaya(new TextoMarcado(uno(p.texto, p), [] {
                Estilo e = Letra::manrope(11.9, {.alto = 1.7, .color = &Colores::texto});
                e.fuente.setItalic(true);
                return e;
            }()));
            break;
        case ClaseDePieza::procedencia: {
            Estilo e = Letra::manrope(10.6, {.alto = 1.6, .color = &Colores::apagado});
            e.fuente.setItalic(true);
            // Puts back the parentheses that procedenciaDe removed along with the underscores.
            vista = new TextoMarcado(uno(u"("_s + p.texto + u")"_s, p), e);
            break;
        }
        }
        const Espacio espacio = espacioDe(p.clase);
        // Neighbouring gaps do not add up, the larger one counts: a title after a table gets
        // max(5, 16) = 16, a note after a table max(5, 0) = 5. Nothing is added above the first
        // piece or below the last.
        if (i > 0)
            columna->addSpacing(std::max(despues, espacio.antes));
        despues = espacio.despues;
        columna->addWidget(vista);
        // One view per piece in the same order, which lets vistaDe(i) match piezas()[i].
        _vistas.append(vista);
    }
    updateGeometry();
}

} // namespace tavia::normativa
