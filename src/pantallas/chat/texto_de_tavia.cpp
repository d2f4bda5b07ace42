#include "texto_de_tavia.h"

#include "lista_del_chat.h"
#include "lo_que_se_sabe.h"
#include "para_pruebas.h"

#include "common/intentar.h"
#include "piezas/lienzo_con_enlaces.h"
#include "piezas/marcas.h"
#include "piezas/pila.h"
#include "piezas/sin_corte.h"
#include "piezas/tabla_del_chat.h"
#include "tema/tema.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

// How long one turn of the event loop may spend making the blocks of an answer just completed,
// beyond the first block it makes. What a turn makes is painted whole in the turn that follows, at
// about the cost of making it: the share is kept small enough for both to fit a frame.
constexpr qint64 kPlazoPorVuelta = 400'000; // ns
qint64 plazoPorVuelta = kPlazoPorVuelta;    // what tests may set
// A complete text longer than this (in UTF-16 units, a few screens) is made a few blocks per turn
// even when it is made hidden (an answer read again with its conversation), and makes only its
// blocks near the view: making all of them at once would hold up the window for more than a frame,
// and for as long as the text is long.
constexpr qsizetype kLargo = 8 * 1024;
// How much of a long complete text is parsed into blocks at a time, up to the next blank line.
constexpr qsizetype kLeidoPorVuelta = 16 * 1024;
// Blocks per group of blocks (TextoDeTavia::_grupo).
constexpr size_t kPorGrupo = 32;

// ---- The writing cursor: a magenta bar set into the text as an inline object -------------------

constexpr int kCursor = QTextFormat::UserObject + 1;
// Whether a document's cursor shows. A block the cursor leaves while the answer is written keeps it
// as an empty space: taking it out would lay the paragraph out again, and the final text is made
// anew anyway.
constexpr char kCursorVisible[] = "tavia.cursorVisible";

class ObjetoCursor : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return {2 + 8, 17}; }
    void drawObject(QPainter *p, const QRectF &caja, QTextDocument *doc, int, const QTextFormat &) override {
        if (!doc->property(kCursorVisible).toBool())
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(marca::magenta());
        p->drawRoundedRect(QRectF(caja.x() + 2, caja.y(), 8, 17), 1, 1);
        p->restore();
    }
};

ObjetoCursor *objetoCursor() {
    static ObjetoCursor *o = new ObjetoCursor(QCoreApplication::instance());
    return o;
}

// ---- Writing the runs ----------------------------------------------------------------------------

// A run and the token of its link in the block's list of destinations, -1 when it is plain.
struct TramoConFicha {
    Tramo tramo;
    int ficha = -1;
};

QList<TramoConFicha> fichar(QList<Tramo> tramos, QList<DestinoCitado> &destinos) {
    QList<TramoConFicha> r;
    r.reserve(tramos.size());
    // The runs of one paragraph, with the breaks a word too long for any line needs. A run that
    // grows as the answer is written keeps the breaks it had.
    qsizetype sinCorte = 0;
    for (Tramo &t : tramos) {
        t.texto = conCortes(t.texto, &sinCorte);
        int ficha = -1;
        if (t.destino) {
            ficha = int(destinos.size());
            destinos.append(*t.destino);
        }
        r.append({std::move(t), ficha});
    }
    return r;
}

void escribir(QTextCursor &cursor, const QList<TramoConFicha> &tramos, const QTextCharFormat &formato,
              const Estilo &base, const Colores &c) {
    for (const TramoConFicha &t : tramos) {
        QTextCharFormat f = marcas::formatoDe(t.tramo.marca, formato, base, c);
        if (t.ficha >= 0) {
            f.setForeground(c.magenta);
            f.setUnderlineStyle(QTextCharFormat::DashUnderline);
            f.setUnderlineColor(c.magenta);
            f.setAnchor(true);
            f.setAnchorHref(QString::number(t.ficha));
        }
        // A carriage return left by a CRLF line end would make a line of its own.
        QString texto = t.tramo.texto;
        texto.remove(u'\r');
        cursor.insertText(texto, f);
    }
}

void ponerCursor(QTextCursor &cursor, const QTextCharFormat &formato) {
    // Once per document: each registration connects the handler to the layout again.
    QAbstractTextDocumentLayout *capa = cursor.document()->documentLayout();
    if (!capa->handlerForObject(kCursor))
        capa->registerHandler(kCursor, objetoCursor());
    cursor.document()->setProperty(kCursorVisible, true);
    QTextCharFormat f = formato;
    f.setObjectType(kCursor);
    f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    f.setAnchor(false);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

// What a document was written with, so that a text that only grew can be written on in place.
struct Escrito {
    QList<TramoConFicha> tramos;
    bool cursor = false; // the cursor's object is in the document, shown or not
    QTextCharFormat formato;
    Estilo estilo;
    // Where the growing paragraph was cut into blocks of its own (dondeCortar), as positions in
    // the text written, ascending: the document holds one block break more at each.
    QList<qsizetype> cortes;
};

qsizetype largoEnElDocumento(const Tramo &t) {
    return t.texto.size() - t.texto.count(u'\r');
}

bool mismoTramo(const TramoConFicha &a, const TramoConFicha &b) {
    return a.ficha == b.ficha && a.tramo == b.tramo;
}

// A document being written is laid out again at every step and painted in between: its blocks keep
// their shaped text, which painting and finding a line in it would otherwise shape again.
void guardarLasFormas(QTextBlock desde) {
    for (QTextBlock b = desde; b.isValid(); b = b.next())
        b.layout()->setCacheEnabled(true);
}

// A paragraph that grows is laid out whole again at every word written on it, although its lines
// above the last never move again: a line ends where the next word did not fit, and text that
// follows cannot change that. So the lines above the last are cut off into a block of their own
// where a line starts after a space, and each step lays out the last line only. Blocks without
// margins and with a fixed line height stack exactly as the lines of one paragraph do, and each
// line breaks as it did in the whole paragraph; only text all left to right is cut, so that no
// line is ordered otherwise. The cuts go when the width changes (juntar) and with the document
// once the answer is complete.
// Gives where the last block's last line starts, in the document as it is laid out, when that is
// a place to cut; -1 when it is not. The cut is made by the next step, inside its own edit: cut on
// its own, it would lay out both halves again, and then the step after would lay the last line out
// once more with the words it adds.
int dondeCortar(QTextDocument *doc) {
    const QTextBlock ultimo = doc->lastBlock();
    if (doc->textWidth() <= 0)
        return -1;
    doc->documentLayout()->blockBoundingRect(ultimo); // lays it out
    const QTextLayout *capa = ultimo.layout();
    if (!capa || capa->lineCount() < 2)
        return -1;
    const int inicio = capa->lineAt(capa->lineCount() - 1).textStart();
    const QString texto = ultimo.text();
    if (inicio <= 0 || inicio > texto.size() || texto.at(inicio - 1) != u' ' || !deIzquierdaADerecha(texto))
        return -1;
    return ultimo.position() + inicio;
}

// Joins again the blocks a paragraph was cut into (dondeCortar).
void juntar(QTextDocument *doc, Escrito &escrito) {
    if (escrito.cortes.isEmpty())
        return;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (qsizetype i = escrito.cortes.size() - 1; i >= 0; --i) {
        cursor.setPosition(int(escrito.cortes[i] + i));
        cursor.deleteChar();
    }
    cursor.endEditBlock();
    escrito.cortes.clear();
}

// Where a change of the document from `posicion` on can show, in the document as it is laid out
// before the change: the line where the word holding `posicion` starts, from that word's left edge
// on. Left-to-right text ahead of that word stands where it stood; the word itself may go down to
// the next line as it grows, never up, and what follows the line is all below it. Text that is not
// all left to right gives the whole line.
QRectF dondeCambia(QTextDocument *doc, qsizetype posicion) {
    constexpr qreal kTodo = std::numeric_limits<int>::max() / 2;
    if (doc->textWidth() <= 0)
        return QRectF(0, 0, kTodo, kTodo);
    QTextBlock b = doc->findBlock(int(posicion));
    if (!b.isValid())
        b = doc->lastBlock();
    const QRectF caja = doc->documentLayout()->blockBoundingRect(b); // lays it out
    const QTextLayout *capa = b.layout();
    if (!capa || capa->lineCount() == 0)
        return QRectF(0, caja.top(), kTodo, kTodo);
    const QString texto = b.text();
    qsizetype palabra = std::clamp<qsizetype>(posicion - b.position(), 0, texto.size());
    while (palabra > 0 && !texto.at(palabra - 1).isSpace())
        --palabra;
    const QTextLine linea = capa->lineForTextPosition(int(palabra));
    if (!linea.isValid())
        return QRectF(0, caja.top(), kTodo, kTodo);
    const qreal x = deIzquierdaADerecha(texto) ? linea.cursorToX(int(palabra)) : 0;
    // A line of fixed height stands at the bottom of its band, and taller text fills it higher up:
    // the band starts where the line above ends.
    const int i = linea.lineNumber();
    const qreal arriba = i > 0 ? capa->lineAt(i - 1).y() + capa->lineAt(i - 1).height() : 0;
    return QRectF(x, caja.top() + arriba, kTodo, linea.y() + linea.height() - arriba);
}

// Writes `tramos` over what the document holds, keeping the runs they share with what it held: the
// layout then redoes only the paragraph where the first change is. Gives where that change can
// show (dondeCambia).
QRectF reescribir(QTextDocument *doc, Escrito &escrito, const QList<TramoConFicha> &tramos, bool conCursor,
                  const Colores &c) {
    const QList<TramoConFicha> &viejos = escrito.tramos;
    qsizetype k = 0;
    qsizetype desde = 0;
    while (k < viejos.size() && k < tramos.size() && mismoTramo(viejos[k], tramos[k]))
        desde += largoEnElDocumento(viejos[k++].tramo);
    // The same text with the cursor shown or hidden: its object stays where it is.
    if (k == viejos.size() && k == tramos.size() && (escrito.cursor || !conCursor)) {
        const QRectF donde = dondeCambia(doc, desde + escrito.cortes.size());
        doc->setProperty(kCursorVisible, conCursor);
        return donde;
    }
    QString cola;
    qsizetype siguiente = k;
    // The usual step of a reveal: the last run only grew.
    if (k + 1 == viejos.size() && k < tramos.size() && viejos[k].ficha < 0 && tramos[k].ficha < 0 &&
        viejos[k].tramo.marca == tramos[k].tramo.marca &&
        tramos[k].tramo.texto.startsWith(viejos[k].tramo.texto)) {
        desde += largoEnElDocumento(viejos[k].tramo);
        cola = tramos[k].tramo.texto.sliced(viejos[k].tramo.texto.size());
        siguiente = k + 1;
    }
    // A cut at or past the change goes with what follows it.
    while (!escrito.cortes.isEmpty() && escrito.cortes.last() >= desde)
        escrito.cortes.removeLast();
    desde += escrito.cortes.size();
    const QRectF donde = dondeCambia(doc, desde);
    // Where the last step's text wrapped: the lines above it stay as they are if the change comes
    // after their end.
    const int corte = dondeCortar(doc);
    QTextCursor cursor(doc);
    // One change for the layout, not one per run.
    cursor.beginEditBlock();
    int rehecho = int(desde);
    if (corte >= 0 && corte < desde) {
        cursor.setPosition(corte);
        cursor.insertBlock();
        escrito.cortes.append(corte - escrito.cortes.size());
        ++desde;
        rehecho = corte - 1;
    }
    cursor.setPosition(int(desde));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (!cola.isEmpty()) {
        cola.remove(u'\r');
        cursor.insertText(cola, marcas::formatoDe(tramos[k].tramo.marca, escrito.formato, escrito.estilo, c));
    }
    escribir(cursor, tramos.sliced(siguiente), escrito.formato, escrito.estilo, c);
    if (conCursor)
        ponerCursor(cursor, escrito.formato);
    guardarLasFormas(doc->findBlock(rehecho));
    cursor.endEditBlock();
    doc->setProperty(kCursorVisible, conCursor);
    escrito.tramos = tramos;
    escrito.cursor = conCursor;
    return donde;
}

bool cursorVisible(const QTextDocument *doc, const Escrito &escrito) {
    return escrito.cursor && doc->property(kCursorVisible).toBool();
}

std::unique_ptr<QTextDocument> documento(const Estilo &base) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(base.fuente);
    QTextCursor cursor(doc.get());
    QTextBlockFormat bloque;
    if (base.alto)
        bloque.setLineHeight(base.altoDeLinea(), QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(bloque);
    return doc;
}

// A document written with `tramos` in `estilo`, laid out first at the width it will take, once all its
// text is in: a layout made earlier would be made again at every run written and once more at the
// right width.
std::pair<std::unique_ptr<QTextDocument>, Escrito> hojaDe(QList<TramoConFicha> tramos, const Estilo &estilo,
                                                          bool conCursor, qreal ancho, bool cursiva,
                                                          bool escribiendo, const Colores &col) {
    std::unique_ptr<QTextDocument> doc = documento(estilo);
    if (escribiendo)
        guardarLasFormas(doc->begin());
    // Without a width yet, a document laid out as it is written would be laid out on one line for
    // nothing: an empty page holds its layout back until a width is given.
    if (ancho > 0)
        doc->setTextWidth(ancho);
    else
        doc->setPageSize(QSizeF(0, 0));
    QTextCursor cursor(doc.get());
    Escrito escrito{.tramos = std::move(tramos),
                    .cursor = conCursor,
                    .formato = marcas::formato(estilo, col),
                    .estilo = estilo};
    if (cursiva)
        escrito.formato.setFontItalic(true);
    // The cursor's handler needs the layout. Made on the empty document, and the text written in
    // one edit, the layout is made once, when the edit ends: made by the handler after the text,
    // it would lay all of it out, and the cursor would lay its paragraph out again.
    if (conCursor)
        doc->documentLayout();
    cursor.beginEditBlock();
    escribir(cursor, escrito.tramos, escrito.formato, estilo, col);
    if (conCursor)
        ponerCursor(cursor, escrito.formato);
    if (escribiendo)
        guardarLasFormas(doc->begin().next());
    cursor.endEditBlock();
    return {std::move(doc), std::move(escrito)};
}

Estilo estiloDelParrafo() {
    return Letra::manrope(15, {.alto = 1.75, .color = &Colores::tintaMedia});
}
Estilo estiloDelTitulo() {
    return Letra::manrope(14, {.alto = 1.5, .color = &Colores::tinta, .peso = 700});
}
Estilo estiloDelMarcador() {
    return Letra::mono(13, {.alto = 1.9, .color = &Colores::magenta, .peso = 700});
}
Estilo estiloDelItem() {
    return Letra::manrope(14.5, {.alto = 1.7, .color = &Colores::tintaMedia, .em = 0, .peso = 400});
}
Estilo estiloDeLaCita() {
    return Letra::manrope(14, {.alto = 1.7, .color = &Colores::tinta, .em = 0, .peso = 400});
}

qreal anchoDelMarcador(const QString &texto) {
    static const QFontMetricsF metricas(estiloDelMarcador().fuente);
    return metricas.horizontalAdvance(texto);
}

// The markers of a list's items: a number and a full stop, or a bullet.
QStringList marcadoresDe(const Trozo &t) {
    QStringList r;
    for (qsizetype i = 0; i < t.lineas.size(); ++i)
        r.append(t.numerada ? t.numeros.value(i) + u'.' : u"•"_s);
    return r;
}

int espacioDebajo(Clase c) {
    switch (c) {
    case Clase::parrafo:
        return 14;
    case Clase::titulo:
        return 10;
    default:
        return 16;
    }
}

// ---- A block of text: a paragraph, a heading, a list or a quote ------------------------------------

class BloqueDeTexto final : public LienzoConEnlaces {
    static constexpr int kSobrante = 8;

public:
    enum class Forma { texto, lista, cita };

    // `maquetados` counts the layouts of its documents at a width.
    BloqueDeTexto(Forma forma, int *maquetados) : _forma(forma), _maquetados(maquetados) {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        // A block that grows at its bottom repaints the lines written (reescribir), not the rest.
        setAttribute(Qt::WA_StaticContents);
    }

    void anadir(std::unique_ptr<QTextDocument> doc, std::optional<QString> marcador = std::nullopt,
                std::optional<Escrito> escrito = std::nullopt) {
        Pieza p;
        p.escrito = std::move(escrito);
        if (marcador)
            p.anchoDelMarcador = anchoDelMarcador(*marcador);
        p.doc = std::move(doc);
        p.marcador = std::move(marcador);
        _piezas.push_back(std::move(p));
    }

    // Empty again, to be filled as a block of the given form.
    void vaciar(Forma forma) {
        _forma = forma;
        _piezas.clear();
        _olvidarLasMedidas();
    }

    // `conEnlaces`: the documents may hold links (never while the answer is written).
    void terminar(bool conEnlaces) {
        _olvidarLasMedidas();
        if (conEnlaces || _teniaEnlaces)
            enlacesCambiaron();
        _teniaEnlaces = conEnlaces;
        setAccessibleDescription(texto());
    }

    // Writes on the block in place while it grows: piece i takes tramos[i], the cursor goes after the
    // last, and items past the ones it has are added. False when it cannot be (a piece lost, a marker
    // changed, a piece written before links existed): then the block is made anew.
    bool reescribir(const QList<QList<TramoConFicha>> &tramos, const QStringList &marcadores,
                    bool conCursor) {
        if (_forma == Forma::cita || tramos.size() < qsizetype(_piezas.size()) ||
            (_forma == Forma::texto && tramos.size() != 1))
            return false;
        for (size_t i = 0; i < _piezas.size(); ++i) {
            const Pieza &p = _piezas[i];
            if (!p.escrito || p.marcador.value_or(QString()) != marcadores.value(qsizetype(i)))
                return false;
        }
        const Colores &c = Colores::de();
        const qsizetype ultimo = tramos.size() - 1;
        // What the change can touch: the rest of the line where it starts, and all below it.
        std::optional<QRectF> cambio;
        const auto anotar = [&cambio](const QRectF &r) {
            if (!cambio || r.top() < cambio->top())
                cambio = r;
        };
        for (size_t i = 0; i < _piezas.size(); ++i) {
            Pieza &p = _piezas[i];
            const bool cursor = conCursor && qsizetype(i) == ultimo;
            const QList<TramoConFicha> &t = tramos[qsizetype(i)];
            if (cursorVisible(p.doc.get(), *p.escrito) == cursor && t.size() == p.escrito->tramos.size() &&
                std::equal(t.cbegin(), t.cend(), p.escrito->tramos.cbegin(), mismoTramo))
                continue;
            anotar(tavia::chat::reescribir(p.doc.get(), *p.escrito, t, cursor, c).translated(p.enDoc));
        }
        for (qsizetype i = qsizetype(_piezas.size()); i < tramos.size(); ++i) {
            const QString marcador = marcadores.value(i);
            const qreal ancho = qMax<qreal>(0, width() - anchoDelMarcador(marcador) - 12);
            auto [doc, escrito] =
                hojaDe(tramos[i], estiloDelItem(), conCursor && i == ultimo, ancho, false, true, c);
            anadir(std::move(doc), marcador, std::move(escrito));
            anotar(QRectF(0, _alto, width(), 0));
        }
        _olvidarLasMedidas();
        if (cambio) {
            // A glyph may reach a little left of where its word starts.
            const int x = qMax(0, qFloor(cambio->left()) - kSobrante);
            const int y = qFloor(cambio->top());
            const int abajo = qCeil(cambio->bottom());
            const int alto = qMax(height(), qCeil(_medir(width())));
            QRegion r(QRect(x, y, width() - x, abajo - y));
            r += QRect(0, abajo, width(), qMax(0, alto - abajo));
            update(r);
        }
        if (QAccessible::isActive())
            setAccessibleDescription(texto());
        return true;
    }

    QString texto() const {
        QStringList r;
        for (const Pieza &p : _piezas) {
            QString t = p.doc->toPlainText();
            if (p.escrito)
                for (qsizetype i = p.escrito->cortes.size() - 1; i >= 0; --i)
                    t.remove(p.escrito->cortes[i] + i, 1);
            r.append((p.marcador ? *p.marcador + u' ' : QString()) +
                     sinCortes(t.remove(QChar::ObjectReplacementCharacter)));
        }
        return r.join(u'\n');
    }

    // Each width a layout asks for is laid out once until the text changes.
    int heightForWidth(int w) const override {
        return _altos.de(w, [this](int ancho) { return qCeil(_medir(ancho)); });
    }
    QSize sizeHint() const override { return QSize(width(), heightForWidth(width())); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    QList<Puesto> documentos() const override {
        QList<Puesto> r;
        for (const Pieza &p : _piezas)
            r.append({p.doc.get(), p.enDoc});
        return r;
    }

    void maquetar() const override { _medir(width()); }

    void resizeEvent(QResizeEvent *e) override {
        // Another width wraps every line anew.
        if (e->oldSize().width() != width())
            update();
        LienzoConEnlaces::resizeEvent(e);
    }

    void paintEvent(QPaintEvent *e) override {
        _medir(width());
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (_forma == Forma::cita)
            p.fillRect(QRectF(0, 0, 3, height()), marca::magenta());
        for (const Pieza &pieza : _piezas) {
            const QRectF caja(pieza.enDoc, pieza.doc->size());
            if (pieza.marcador) {
                // On the baseline of the item's first line.
                const QTextBlock primero = pieza.doc->begin();
                const QTextLine linea = primero.layout() ? primero.layout()->lineAt(0) : QTextLine();
                const qreal base = linea.isValid()
                                       ? pieza.doc->documentLayout()->blockBoundingRect(primero).top() +
                                             linea.y() + linea.ascent()
                                       : estiloDelMarcador().lineaBase();
                p.setFont(estiloDelMarcador().fuente);
                p.setPen(Colores::de().magenta);
                p.drawText(QPointF(pieza.enMarcador.x(), pieza.enDoc.y() + base), *pieza.marcador);
            }
            // Rect by rect: a step repaints the end of a line and the lines below it, and a glyph
            // outside a plain rectangle is passed over at once, where a region of several is
            // looked through line by line for each glyph of every line drawn.
            for (const QRect &r : e->region()) {
                if (!caja.intersects(r))
                    continue;
                p.save();
                p.translate(pieza.enDoc);
                pieza.doc->drawContents(&p, QRectF(r).translated(-pieza.enDoc));
                p.restore();
            }
        }
    }

private:
    struct Pieza {
        std::optional<QString> marcador;
        std::unique_ptr<QTextDocument> doc;
        std::optional<Escrito> escrito;
        qreal anchoDelMarcador = 0;
        QPointF enMarcador;
        QPointF enDoc;
    };

    void anchar(Pieza &p, qreal ancho) const {
        if (p.doc->textWidth() == ancho)
            return;
        // The cuts stood at line starts of the old width.
        if (p.escrito)
            juntar(p.doc.get(), *p.escrito);
        p.doc->setTextWidth(ancho);
        ++*_maquetados;
    }

    // Lays the documents out at width w; laid out once per width.
    qreal _medir(int w) const {
        if (w == _ancho)
            return _alto;
        _ancho = w;
        qreal y = 0;
        switch (_forma) {
        case Forma::texto:
            for (Pieza &p : _piezas) {
                anchar(p, w);
                p.enDoc = QPointF(0, y);
                y += p.doc->size().height();
            }
            break;
        case Forma::lista:
            for (size_t i = 0; i < _piezas.size(); ++i) {
                Pieza &p = _piezas[i];
                const qreal x = p.anchoDelMarcador + 12;
                anchar(p, qMax<qreal>(0, w - x));
                p.enMarcador = QPointF(0, y);
                p.enDoc = QPointF(x, y);
                const qreal alto =
                    qMax(p.doc->size().height(), p.marcador ? estiloDelMarcador().altoDeLinea() : 0.0);
                y += alto + (i + 1 < _piezas.size() ? 10 : 0);
            }
            break;
        case Forma::cita:
            y = 3;
            for (size_t i = 0; i < _piezas.size(); ++i) {
                Pieza &p = _piezas[i];
                anchar(p, qMax(0, w - 19));
                p.enDoc = QPointF(19, y);
                y += p.doc->size().height() + (i + 1 < _piezas.size() ? 6 : 0);
            }
            y += 3;
            break;
        }
        _alto = y;
        return _alto;
    }

    void _olvidarLasMedidas() {
        _ancho = -1;
        _altos.olvidar();
    }

    Forma _forma{};
    int *_maquetados = nullptr;
    bool _teniaEnlaces = false;
    // Mutable: laying out at a width changes where the pieces stand, not what they hold.
    mutable std::vector<Pieza> _piezas;
    mutable int _ancho = -1;
    mutable qreal _alto = 0;
    mutable AltosPorAncho _altos;
};

// A block's height at width w before it was ever measured: lines of the paragraph's letters, on
// average, at that width.
int altoEstimado(const Trozo &trozo, int w) {
    static const qreal letra = QFontMetricsF(estiloDelParrafo().fuente).averageCharWidth();
    static const qreal linea = estiloDelParrafo().altoDeLinea();
    if (trozo.clase == Clase::tabla)
        return int(trozo.filas.size() * linea * 2);
    qreal lineas = 0;
    for (const QString &l : trozo.lineas)
        lineas += std::ceil(qreal(l.size()) * letra / qMax(w - 40, 1));
    return int(qMax<qreal>(1, lineas) * linea);
}

bool tomaElTeclado(const QWidget *w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Puts `w` right after `antes` in the keyboard's path; a widget the keyboard never stops at needs no
// place in it. Qt moves only between widgets that take the keyboard: `antes` (the answer's head
// mark, which takes none) is let take it for the move.
// Before it moves anything, Qt looks back from `w` for the nearest widget that takes any focus, to
// see whether the order already holds. Behind a block of a long answer stand the widgets of the
// answer as it was written, thousands of them, none taking any: the widget right behind `w` is let
// take a click for the move, so that the look ends there. Then `w` is moved even where nothing but
// such widgets stood between: they come after it, and the keyboard meets the same stops in the same
// order. Of them only a table's strip may later take the keyboard, and its table then puts its stops
// again (TablaComoLaDelChat::paradasCambiadas). It may be inside `antes`, as a table's pills stay
// where the table's cells were written when the table moves: Qt, looking for the last stop inside
// `antes`, may then put `w` right after it, which is where `w` already stands. Not when `w` is inside
// `antes` too (a table's cells, after its strip), where Qt would find `w` itself as that last stop;
// nor a widget inside `w`, or one that hands its focus to another.
void ponerTrasDe(QWidget *antes, QWidget *w) {
    if (!tomaElTeclado(w) || antes->nextInFocusChain() == w)
        return;
    QWidget *detras = w->previousInFocusChain();
    if (detras == antes || detras->focusPolicy() != Qt::NoFocus || detras->isWindow() ||
        detras->focusProxy() || w->isAncestorOf(detras) ||
        (antes->isAncestorOf(detras) && antes->isAncestorOf(w)))
        detras = nullptr;
    const Qt::FocusPolicy a = antes->focusPolicy();
    if (a == Qt::NoFocus)
        antes->setFocusPolicy(Qt::TabFocus);
    if (detras)
        detras->setFocusPolicy(Qt::ClickFocus);
    QWidget::setTabOrder(antes, w);
    if (detras)
        detras->setFocusPolicy(Qt::NoFocus);
    antes->setFocusPolicy(a);
}

// Where the keyboard meets a run of blocks not made yet: it draws nothing and hands the keyboard on as
// soon as it gets it.
class Suplente final : public QWidget {
public:
    Suplente(QWidget *padre, std::function<void(QWidget *, Qt::FocusReason)> alEntrar)
        : QWidget(padre), _alEntrar(std::move(alEntrar)) {
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Hands the keyboard on along its path, as Tab or Shift+Tab would.
    void pasar(bool siguiente) { focusNextPrevChild(siguiente); }

protected:
    void focusInEvent(QFocusEvent *e) override {
        QWidget::focusInEvent(e);
        _alEntrar(this, e->reason());
    }

private:
    std::function<void(QWidget *, Qt::FocusReason)> _alEntrar;
};

} // namespace

void paraPruebas::fijarPlazoPorVuelta(std::chrono::nanoseconds plazo) {
    plazoPorVuelta = plazo.count() > 0 ? plazo.count() : kPlazoPorVuelta;
}

// ---- The answer ------------------------------------------------------------------------------------

struct TextoDeTavia::Contexto {
    bool escribiendo = false;
    QList<DestinoCitado> destinos;
    std::optional<LoComprobado> comprobado;
};

struct TextoDeTavia::Preparado {
    quint64 generacion = 0;
    Contexto contexto;
    QList<Trozo> trozos;
    QList<Vistas> inicios; // one per block
    // How far a long text was worked through (TextoDeTavia::_preparar): the characters parsed into
    // blocks, the blocks counted, and the count so far.
    qsizetype leido = 0;
    qsizetype contados = 0;
    std::optional<CuentaDeCitas> cuenta;
    bool listo = false;
};

// What the cells of a table show, worked out before the table draws them: the counter runs over
// the cells in the order of the answer, which is not the order a table draws in.
struct CeldasDeLaTabla {
    QHash<QPair<int, int>, QList<TramoConFicha>> celdas;
    // Written while the answer was: each cell from its own text as it came, nothing linked.
    bool escribiendo = false;

    QList<TramoConFicha> de(int f, int c, const QString &texto) const {
        if (!escribiendo)
            return celdas.value({f, c});
        QList<DestinoCitado> ninguno;
        return fichar(tramosEnLinea(texto, true, {}, nullptr), ninguno);
    }
};

struct TextoDeTavia::Bloque {
    Trozo trozo;
    Vistas inicio;
    bool cursor = false;
    quint64 generacion = 0;
    QWidget *w = nullptr;
    TablaComoLaDelChat *tabla = nullptr;
    LienzoConEnlaces *lienzo = nullptr;
    // Where it was last placed and how tall, at the width the answer was placed at; -1 never.
    int y = -1;
    int alto = -1;
    // The last height measured of it, or of the block it replaced with the same text, and at which
    // width: what a long answer's blocks out of view are estimated from. `exacto`: measured of this
    // block's own widget, so at that width it is its height.
    int altoMedido = -1;
    int anchoMedido = -1;
    bool exacto = false;
    // Its height estimated from its text, and at which width, while it was never measured: each step
    // that measures a block of a long answer places every block below it anew.
    mutable int altoEstimado = -1;
    mutable int anchoEstimado = -1;
    std::shared_ptr<const CeldasDeLaTabla> celdas; // a table's
    // The destinations of the block's links: a link's anchor is its index here.
    std::shared_ptr<QList<DestinoCitado>> destinos = std::make_shared<QList<DestinoCitado>>();
    // Not made yet (TextoDeTavia::_aplazable): `w`, when there is one, is what the block drew before
    // (the same text, as it was written), shown until the block is made; the first block of a run of
    // them holds the run's stand-in in the keyboard's path.
    bool aplazado = false;
    QWidget *suplente = nullptr;
    // Made while the answer was written: it links nothing.
    bool escrito = false;

    ~Bloque() {
        if (w) {
            // Not at once: the block may be going because of a tap on one of its own links.
            w->hide();
            w->deleteLater();
        }
        if (suplente) {
            suplente->setFocusPolicy(Qt::NoFocus);
            suplente->deleteLater();
        }
    }
};

// Tells when a screen reader is turned on.
class AlEncenderUnLector final : public QAccessible::ActivationObserver {
public:
    explicit AlEncenderUnLector(std::function<void()> alEncender) : _alEncender(std::move(alEncender)) {
        QAccessible::installActivationObserver(this);
    }
    ~AlEncenderUnLector() override { QAccessible::removeActivationObserver(this); }
    AlEncenderUnLector(const AlEncenderUnLector &) = delete;
    AlEncenderUnLector &operator=(const AlEncenderUnLector &) = delete;

    void accessibilityActiveChanged(bool activo) override {
        if (activo)
            _alEncender();
    }

private:
    std::function<void()> _alEncender;
};

TextoDeTavia::TextoDeTavia(Configuracion configuracion, QWidget *padre)
    : QWidget(padre), _config(std::move(configuracion)) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The answer paints nothing of its own and grows at its bottom: growing must not repaint the
    // blocks above.
    setAttribute(Qt::WA_StaticContents);
    // Made before any block: where the answer's blocks start in the keyboard's path.
    _cabeza = new QWidget(this);
    _cabeza->setFocusPolicy(Qt::NoFocus);
    _cabeza->setGeometry(0, 0, 0, 0);
    _alAbrir = [this](const DestinoCitado &d) { abrirDestino(this, d); };
    // A long answer made only the blocks near the view, as no reader read the rest: a screen reader
    // turned on later finds all of it, as if it had been on when the answer came. After the turn
    // that tells it, not inside the reader's own call.
    _alEncenderUnLector = std::make_unique<AlEncenderUnLector>([this] {
        QMetaObject::invokeMethod(
            this, [this] { _hacerTodo(); }, Qt::QueuedConnection);
    });
    _construir();
    seguirAlTema(this, [this] { _rehacerTodo(); });
    _comprobarLosCitados();
}

TextoDeTavia::~TextoDeTavia() = default;

void TextoDeTavia::setAlAbrir(std::function<void(const DestinoCitado &)> alAbrir) {
    _alAbrir = std::move(alAbrir);
}

void TextoDeTavia::poner(Configuracion configuracion) {
    const Configuracion antes = std::exchange(_config, std::move(configuracion));
    const Configuracion &c = _config;
    // While the answer is written nothing is linked, so only the writing state matters; once it is
    // complete every link depends on the whole text, the links and the destinations.
    const bool todo = antes.escribiendo != c.escribiendo ||
                      (!c.escribiendo && (antes.texto != c.texto || antes.enlaces != c.enlaces ||
                                          antes.destinos != c.destinos || antes.norma != c.norma));
    if (todo)
        ++_generacion;
    _construir();
    if (antes.escribiendo != c.escribiendo || antes.norma != c.norma || antes.texto != c.texto)
        _comprobarLosCitados();
}

void TextoDeTavia::_rehacerTodo() {
    ++_generacion;
    _construir();
}

bool TextoDeTavia::_preparar(bool porPartes, const QElapsedTimer &plazo) {
    const Configuracion &c = _config;
    if (!_preparado || _preparado->generacion != _generacion) {
        auto p = std::make_unique<Preparado>();
        p->generacion = _generacion;
        p->contexto.destinos =
            c.norma ? conLosDeLaNorma(c.destinos, *c.norma, c.texto, LoQueSeSabe::existe) : c.destinos;
        if (c.enlaces)
            p->contexto.comprobado.emplace(c.texto, *c.enlaces, LoComprobado::PorPartes{});
        _preparado = std::move(p);
    }
    Preparado &p = *_preparado;
    if (p.listo)
        return true;
    // A long text is worked through a part per turn of the event loop, so that reading it does not
    // hold up the window for as long as it is long.
    const bool partes = porPartes && c.texto.size() > kLargo;
    const auto agotado = [&] { return partes && plazo.nsecsElapsed() > plazoPorVuelta; };
    // Where its verified citations lead, numbered over the whole text.
    if (p.contexto.comprobado && !p.contexto.comprobado->leer(agotado))
        return false;
    // Its blocks, up to a blank line at a time: a text parsed again only past its last blank line
    // (TrozosQueCrecen) is parsed once in all, and what was parsed as it was written is not again.
    if (p.leido == 0)
        p.leido = _trozos.hechoDe(c.texto);
    while (p.leido < c.texto.size()) {
        qsizetype hasta = c.texto.size();
        if (partes)
            if (const qsizetype blanco = c.texto.indexOf(u"\n\n"_s, p.leido + kLeidoPorVuelta); blanco >= 0)
                hasta = blanco + 2;
        p.trozos = _trozos.trozos(hasta < c.texto.size() ? c.texto.first(hasta) : c.texto);
        p.leido = hasta;
        if (p.leido < c.texto.size() && agotado())
            return false;
    }
    if (p.trozos.isEmpty())
        p.trozos = _trozos.trozos(c.texto);
    // How many occurrences of each verified citation come before each block.
    if (p.contexto.comprobado) {
        if (!p.cuenta)
            p.cuenta.emplace(p.contexto.comprobado->cuenta());
        for (; p.contados < p.trozos.size(); ++p.contados) {
            if (agotado())
                return false;
            p.inicios.append(p.cuenta->vistas());
            contar(p.trozos[p.contados], *p.cuenta);
        }
    } else {
        p.inicios.resize(p.trozos.size());
    }
    p.listo = true;
    ++_pasadas;
    return true;
}

void TextoDeTavia::_seguirDespues() {
    if (_seguira)
        return;
    _seguira = true;
    QTimer::singleShot(0, this, [this] {
        _seguira = false;
        if (!_pendiente)
            return;
        const int antes = _altoDispuesto;
        _construir(true);
        if (_altoDispuesto != antes)
            _asentarLaLista();
    });
}

void TextoDeTavia::_construir(bool seguir) {
    const Configuracion &c = _config;
    // A complete text is worked out whole once per generation, however many turns of the event loop
    // its blocks take to be made; a text being written links nothing, and needs none of it.
    Contexto mientras{.escribiendo = true, .destinos = {}, .comprobado = std::nullopt};
    const Contexto *contexto = &mientras;
    QList<Trozo> ts;
    // While the text is written, `ts` holds its blocks from `base` on: those before are the blocks
    // its start had closed at the last step (_trozos.cerrados()).
    qsizetype base = 0;
    const QList<Vistas> *inicios = nullptr;
    // A shown answer that stops being written makes every block anew, with its links: in one go
    // that holds up the window for many frames' worth. The blocks are made a few per turn of the
    // event loop instead, each one shown as it was written until its turn comes; what they draw in
    // the end is the same.
    // A long text is made so from the start, shown or not: its first blocks show at once, and the
    // rest follow at its end.
    const bool porPartes = !c.escribiendo && (isVisible() || c.texto.size() > kLargo);
    QElapsedTimer plazo;
    plazo.start();
    if (c.escribiendo) {
        _preparado.reset();
        // The next part of a step reads what the step read: the text is the same.
        if (!seguir) {
            qsizetype cerrados = 0;
            QList<Trozo> leidos = _trozos.trozosDesde(_sinMarcaAbierta(c.texto), cerrados);
            _escritos = {std::move(leidos), cerrados};
        }
        ts = _escritos.trozos;
        base = _escritos.base;
    } else {
        if (!_preparar(porPartes, plazo)) {
            // The blocks there are stay as they were written until the whole text is read.
            _pendiente = true;
            _desde = 0;
            _seguirDespues();
            return;
        }
        contexto = &_preparado->contexto;
        ts = _preparado->trozos;
        inicios = &_preparado->inicios;
    }
    const bool soloElCursor = base == 0 && ts.isEmpty() && c.cursor;
    if (soloElCursor)
        ts.append(Trozo{.clase = Clase::parrafo});
    static const Vistas ninguna;
    const auto inicioDe = [&](qsizetype i) -> const Vistas & {
        return inicios && i < inicios->size() ? inicios->at(i) : ninguna;
    };

    const size_t n = size_t(base + ts.size());
    const QList<Trozo> &cerrados = _trozos.cerrados();
    const auto trozoDe = [&](size_t i) -> const Trozo & {
        return i < size_t(base) ? cerrados[qsizetype(i)] : std::as_const(ts)[qsizetype(i) - base];
    };
    std::vector<std::unique_ptr<Bloque>> nuevos;
    nuevos.reserve(n);
    // The blocks a pending build already made are current: the next part starts where it stopped.
    size_t i0 = 0;
    if (seguir && _bloques.size() <= n)
        for (; i0 < std::min(_desde, _bloques.size()); ++i0)
            nuevos.push_back(std::move(_bloques[i0]));
    // So are the blocks of a text being written that it had closed at the last step, made then from
    // the same blocks of text: a step costs what it writes, not a look at every block above it. The
    // last block, which may hold the cursor, is looked at.
    if (!seguir)
        for (; i0 < size_t(base) && i0 + 1 < n && i0 < _bloques.size() &&
               _bloques[i0]->generacion == _generacion && !_bloques[i0]->cursor;
             ++i0)
            nuevos.push_back(std::move(_bloques[i0]));
    // The blocks that changed, [primero, hasta), and the blocks made anew.
    size_t primero = n;
    size_t hasta = 0;
    const auto cambia = [&](size_t i) {
        primero = std::min(primero, i);
        hasta = std::max(hasta, i + 1);
    };
    std::vector<size_t> hechos;
    size_t aplazados = 0;
    _pendiente = false;
    _desde = n;
    _aMedias = false;
    // A long complete answer makes only the blocks near the view: where each block stands is
    // estimated as they go, from the heights known of them. Only its first part makes any: until
    // the last block is in place, the answer ends where the parts have come to, and a page that
    // follows its end would bring each part's last blocks into view, to be made one part after
    // another down the whole answer. The blocks near the view once all are in place are made then;
    // in a list that follows its end, even the first part's, since that end is not known till then.
    const bool aplazar = !c.escribiendo && _aplazable();
    const QRect zona = aplazar && i0 == 0 && !_listaAlFinal() ? _zona() : QRect();
    const int anchoEstimado = _ancho() > 0 ? _ancho() : 600;
    int yEstimada = 0;
    for (size_t i = i0; i < n; ++i) {
        const Trozo &trozo = trozoDe(i);
        const Vistas &inicio = inicioDe(qsizetype(i));
        const bool cursor = c.cursor && i + 1 == n;
        std::unique_ptr<Bloque> viejo = i < _bloques.size() ? std::move(_bloques[i]) : nullptr;
        if (!zona.isEmpty() && i > i0)
            yEstimada +=
                _altoSabido(*nuevos.back(), anchoEstimado) + espacioDebajo(nuevos.back()->trozo.clase);
        const bool vigente = viejo && viejo->generacion == _generacion;
        if (vigente && viejo->cursor == cursor && viejo->trozo == trozo && viejo->inicio == inicio) {
            nuevos.push_back(std::move(viejo));
            continue;
        }
        // A paragraph, heading or list that grows while it is written is written on in place.
        const bool enSuSitio =
            trozo.clase == Clase::parrafo || trozo.clase == Clase::titulo || trozo.clase == Clase::lista;
        if (vigente && contexto->escribiendo && enSuSitio && viejo->trozo.clase == trozo.clase &&
            !viejo->tabla) {
            QList<QList<TramoConFicha>> escritos;
            QList<DestinoCitado> sinDestinos;
            const QStringList textos =
                trozo.clase == Clase::lista ? trozo.lineas : QStringList{trozo.lineas.join(u'\n')};
            for (const QString &t : textos)
                escritos.append(fichar(tramosEnLinea(t, true, {}, nullptr), sinDestinos));
            const QStringList marcadores = trozo.clase == Clase::lista ? marcadoresDe(trozo) : QStringList();
            if (static_cast<BloqueDeTexto *>(viejo->lienzo)->reescribir(escritos, marcadores, cursor)) {
                viejo->trozo = trozo;
                viejo->anchoEstimado = -1;
                viejo->cursor = cursor;
                ++_hechos;
                cambia(i);
                nuevos.push_back(std::move(viejo));
                continue;
            }
        }
        // A table that grows while it is written keeps the cells it already made.
        if (vigente && viejo->tabla && trozo.clase == Clase::tabla && contexto->escribiendo) {
            viejo->tabla->poner(trozo.filas);
            viejo->trozo = trozo;
            viejo->anchoEstimado = -1;
            viejo->cursor = cursor;
            ++_hechos;
            cambia(i);
            nuevos.push_back(std::move(viejo));
            continue;
        }
        // So is what a step of a text being written brings beyond a block or two: a big piece of
        // an answer holds as many blocks as a short answer.
        if ((porPartes || c.escribiendo) && hechos.size() + aplazados > 0 && (!viejo || viejo->w) &&
            plazo.nsecsElapsed() > plazoPorVuelta) {
            if (!_pendiente)
                _desde = i;
            _pendiente = true;
            _aMedias = true;
            // The rest is made in the next turns; the blocks there were stay until then, moved over
            // without a look at each, so that a part costs what it makes and not the whole answer.
            if (viejo)
                nuevos.push_back(std::move(viejo));
            for (size_t j = i + 1; j < std::min(n, _bloques.size()); ++j)
                nuevos.push_back(std::move(_bloques[j]));
            break;
        }
        if (aplazar) {
            const int alto = viejo && viejo->trozo == trozo ? _altoSabido(*viejo, anchoEstimado)
                                                            : altoEstimado(trozo, anchoEstimado);
            if (zona.isEmpty() || yEstimada + alto <= zona.top() || yEstimada > zona.bottom()) {
                nuevos.push_back(_aplazar(trozo, inicio, cursor, std::move(viejo)));
                ++aplazados;
                cambia(i);
                continue;
            }
        }
        nuevos.push_back(_hacer(i, trozo, *contexto, inicio, cursor, viejo.get()));
        // Laid out here, where the turn's share counts it, rather than all at once when placed.
        if (porPartes || c.escribiendo)
            if (const int ancho = _ancho(); ancho > 0)
                (void)nuevos.back()->w->heightForWidth(ancho);
        hechos.push_back(i);
        cambia(i);
    }
    if (_pendiente)
        _seguirDespues();
    // A block that went keeps its widget aside for the next one to come: while a table row is
    // written, the text after the table comes and goes at every bar.
    for (size_t i = nuevos.size(); i < _bloques.size(); ++i)
        if (_bloques[i] && _bloques[i]->w && !_bloques[i]->tabla && (!_sobrante || !_sobrante->w)) {
            _bloques[i]->w->hide();
            _sobrante = std::move(_bloques[i]);
        }
    if (_sobrante && !_sobrante->w)
        _sobrante.reset();
    const bool otrosBloques = _bloques.size() != nuevos.size();
    primero = std::min(primero, std::min(_bloques.size(), nuevos.size()));
    _bloques = std::move(nuevos);
    if (primero < _bloques.size() || otrosBloques) {
        // Most steps of a reveal, and the parts of a completed answer made anew, leave the height as
        // it was: the page around need not lay out again.
        const int antes = width() > 0 && _anchoDispuesto == width() ? _altoDispuesto : -1;
        _altos.olvidar();
        _disponer(primero, otrosBloques ? _bloques.size() : hasta);
        if (width() <= 0 || _altoDispuesto != antes)
            updateGeometry();
        for (const size_t i : hechos)
            mostrarSinMedir(_bloques[i]->w);
        for (const size_t i : hechos)
            _ordenarElFoco(i);
        // Blocks that came or went move the runs of waiting blocks; without any (a text being
        // written has none) there is nothing to thread, and looking would cost every block.
        if (aplazados > 0 || (otrosBloques && std::any_of(_bloques.begin(), _bloques.end(),
                                                          [](const std::unique_ptr<Bloque> &b) {
                                                              return b->aplazado || b->suplente;
                                                          })))
            _faltanSuplentes = true;
    }
    // The stand-ins once the whole answer is through: each part would look over all its blocks.
    if (!_pendiente && _faltanSuplentes)
        _ponerSuplentes();
    // The waiting blocks that came near the view meanwhile: a part left for the next turn goes on
    // with them, and a new build asks for them once it has been placed.
    if (aplazar && !_pendiente) {
        if (seguir)
            _medirLaZonaEn(plazo);
        else
            _pedirMedicion();
    }
}

std::unique_ptr<TextoDeTavia::Bloque> TextoDeTavia::_hacer(size_t indice, const Trozo &trozo,
                                                           const Contexto &contexto, const Vistas &inicio,
                                                           bool cursor, Bloque *viejo) {
    ++_hechos;
    auto b = std::make_unique<Bloque>();
    // The same text made again (its links came) is as tall as it was: a good estimate until measured.
    if (viejo && viejo->trozo == trozo) {
        b->altoMedido = viejo->altoMedido;
        b->anchoMedido = viejo->anchoMedido;
    }
    // The widget of the block this one replaces, when it draws text too: made again inside, it
    // spares making and painting a widget of its own.
    bool reciclado = false;
    Bloque *tablaVieja = viejo && viejo->tabla ? viejo : nullptr;
    if ((!viejo || viejo->tabla) && _sobrante)
        viejo = _sobrante.get();
    const auto bloqueDeTexto = [&](BloqueDeTexto::Forma forma) {
        if (viejo && viejo->w && !viejo->tabla) {
            auto *w = static_cast<BloqueDeTexto *>(viejo->lienzo);
            viejo->w = nullptr;
            viejo->lienzo = nullptr;
            w->vaciar(forma);
            reciclado = true;
            return w;
        }
        return new BloqueDeTexto(forma, &_maquetados);
    };
    b->trozo = trozo;
    b->inicio = inicio;
    b->cursor = cursor;
    b->generacion = _generacion;
    b->escrito = contexto.escribiendo;
    const Colores &col = Colores::de();
    // A long answer's block is laid out when it is measured, near the view, not as it is written.
    const int ancho = _perezosa() ? 0 : _ancho();
    std::optional<CuentaDeCitas> cuenta;
    if (contexto.comprobado)
        cuenta.emplace(contexto.comprobado->cuenta(inicio));
    CuentaDeCitas *pc = cuenta ? &*cuenta : nullptr;
    QList<DestinoCitado> &destinos = *b->destinos;
    const auto tramos = [&](const QString &texto, bool enlazable = true) {
        return fichar(tramosEnLinea(texto, contexto.escribiendo, contexto.destinos, pc, enlazable), destinos);
    };
    // One document of text in `estilo`, with the cursor after it when asked.
    const auto hoja = [&](const QString &texto, const Estilo &estilo, bool conCursor, qreal ancho,
                          bool cursiva = false) {
        return hojaDe(tramos(texto), estilo, conCursor, ancho, cursiva, contexto.escribiendo, col);
    };
    const auto documentoDe = [&](auto hecha) { return std::move(hecha.first); };

    switch (trozo.clase) {
    case Clase::parrafo:
    case Clase::titulo: {
        auto *w = bloqueDeTexto(BloqueDeTexto::Forma::texto);
        const bool titulo = trozo.clase == Clase::titulo;
        auto [doc, escrito] =
            hoja(trozo.lineas.join(u'\n'), titulo ? estiloDelTitulo() : estiloDelParrafo(), cursor, ancho);
        w->anadir(std::move(doc), std::nullopt, std::move(escrito));
        w->terminar(!contexto.escribiendo);
        b->w = b->lienzo = w;
        break;
    }
    case Clase::lista: {
        auto *w = bloqueDeTexto(BloqueDeTexto::Forma::lista);
        const QStringList marcadores = marcadoresDe(trozo);
        for (qsizetype i = 0; i < trozo.lineas.size(); ++i) {
            const qreal delItem = qMax<qreal>(0, ancho - anchoDelMarcador(marcadores[i]) - 12);
            auto [doc, escrito] =
                hoja(trozo.lineas[i], estiloDelItem(), cursor && i + 1 == trozo.lineas.size(), delItem);
            w->anadir(std::move(doc), marcadores[i], std::move(escrito));
        }
        w->terminar(!contexto.escribiendo);
        b->w = b->lienzo = w;
        break;
    }
    case Clase::cita: {
        auto *w = bloqueDeTexto(BloqueDeTexto::Forma::cita);
        const QList<Trozo> dentro = trozos(trozo.lineas);
        for (qsizetype i = 0; i < dentro.size(); ++i) {
            const bool ultimo = i + 1 == dentro.size();
            if (dentro[i].clase == Clase::tabla) {
                // Drawn as an empty text; its citations still count.
                for (const TextoDelTrozo &t : textosDelTrozo(dentro[i]))
                    tramos(t.texto, false);
                w->anadir(documentoDe(hoja(QString(), estiloDeLaCita(), cursor && ultimo, ancho - 19, true)));
            } else {
                w->anadir(documentoDe(hoja(dentro[i].lineas.join(u'\n'), estiloDeLaCita(), cursor && ultimo,
                                           ancho - 19, true)));
            }
        }
        if (dentro.isEmpty() && cursor)
            w->anadir(documentoDe(hoja(QString(), estiloDeLaCita(), true, ancho - 19, true)));
        w->terminar(!contexto.escribiendo);
        b->w = b->lienzo = w;
        break;
    }
    case Clase::tabla: {
        // The cells in the order of the answer: header and pills are counted but never linked.
        auto celdas = std::make_shared<CeldasDeLaTabla>();
        celdas->escribiendo = contexto.escribiendo;
        const qsizetype n = trozo.filas.isEmpty() ? 0 : trozo.filas.first().size();
        const QList<bool> resultado = tabla::columnasDeResultado(trozo.filas);
        for (qsizetype f = 0; f < trozo.filas.size(); ++f)
            for (qsizetype c = 0; c < trozo.filas[f].size(); ++c) {
                const QString &celda = trozo.filas[f][c];
                const bool pildora = c < n && resultado[c] && !tabla::textoLimpio(celda).isEmpty();
                const bool dibujada = f > 0 && c < n && !pildora;
                QList<TramoConFicha> t = tramos(celda, dibujada);
                if (dibujada)
                    celdas->celdas.insert({int(f), int(c)}, std::move(t));
            }
        TablaComoLaDelChat::Opciones opciones;
        opciones.anchoMinimo = 0;
        opciones.conEnlaces = !contexto.escribiendo;
        // While the answer is written the table grows in place and nothing is linked: each cell is
        // written from its own text, whenever it comes.
        opciones.escribir = [celdas](QTextCursor &cursor, int f, int c, const QString &texto,
                                     const QTextCharFormat &formato, const Estilo &base) {
            escribir(cursor, celdas->de(f, c, texto), formato, base, Colores::de());
            if (celdas->escribiendo)
                guardarLasFormas(cursor.document()->begin());
        };
        b->celdas = celdas;
        // The same rows (the answer just completed, or its links changed): the table stays, pills
        // and all, and only the cells whose runs changed are written again.
        if (tablaVieja && tablaVieja->celdas && tablaVieja->trozo.filas == trozo.filas) {
            QList<QPair<int, int>> cambiadas;
            for (auto it = celdas->celdas.cbegin(); it != celdas->celdas.cend(); ++it) {
                const auto [f, c] = it.key();
                const QList<TramoConFicha> antes = tablaVieja->celdas->de(f, c, trozo.filas[f][c]);
                if (antes.size() != it->size() ||
                    !std::equal(antes.cbegin(), antes.cend(), it->cbegin(), mismoTramo))
                    cambiadas.append(it.key());
            }
            TablaComoLaDelChat *t = std::exchange(tablaVieja->tabla, nullptr);
            tablaVieja->w = nullptr;
            tablaVieja->lienzo = nullptr;
            t->setConParadas(true);
            t->cambiarElEscritor(opciones.escribir, opciones.conEnlaces, cambiadas);
            b->w = t;
            b->tabla = t;
            b->lienzo = t->lienzo();
            return b;
        }
        auto *t = new TablaComoLaDelChat(trozo.filas, {}, opciones);
        b->w = t;
        b->tabla = t;
        b->lienzo = t->lienzo();
        connect(t, &TablaComoLaDelChat::enlacePulsado, this,
                [this, t](const QString &ancla) { _alPulsar(t, ancla); });
        // The strip takes the keyboard once the table no longer fits, after the table's stops were
        // put in the keyboard's path, and where it stood then, which need not be where the table is
        // read: its stops are put again after the stop before it. A table still being made (its
        // block not in place yet) is put in the path once it is.
        connect(t, &TablaComoLaDelChat::paradasCambiadas, this, [this, t] {
            if (!tomaElTeclado(t->franja()))
                return;
            const auto it =
                std::find_if(_bloques.begin(), _bloques.end(),
                             [t](const std::unique_ptr<Bloque> &b) { return b->tabla == t && !b->aplazado; });
            if (it != _bloques.end())
                _ordenarElFoco(size_t(it - _bloques.begin()));
        });
        break;
    }
    }
    if (reciclado) {
        b->w->update();
        return b;
    }
    if (auto *texto = qobject_cast<LienzoConEnlaces *>(b->w); texto && !b->tabla)
        connect(texto, &LienzoConEnlaces::enlacePulsado, this,
                [this, w = b->w](const QString &ancla) { _alPulsar(w, ancla); });
    // Shown once in place (_construir): shown first, it would mark where it was born for painting.
    // Into the group it goes to: a widget among thousands of siblings is moved, shown and painted
    // at the cost of looking through them all.
    b->w->setParent(_grupo(indice));
    // Until its group comes near the view it is not placed: shown unplaced, it would be laid out
    // at a size of its own.
    if (_perezosa())
        b->w->setGeometry(QRect());
    // The keys may reach a block whose group was left unplaced (eventFilter).
    b->lienzo->installEventFilter(this);
    return b;
}

bool TextoDeTavia::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::FocusIn || !_perezosa() || _anchoDispuesto <= 0)
        return QWidget::eventFilter(o, e);
    // Tab or a search went to a block far from the view: it is measured and placed before its page
    // brings it into view, so that the page goes where it really stands.
    const auto it = std::find_if(_bloques.begin(), _bloques.end(),
                                 [o](const std::unique_ptr<Bloque> &b) { return b->lienzo == o; });
    if (it == _bloques.end())
        return QWidget::eventFilter(o, e);
    const size_t i = size_t(it - _bloques.begin());
    Bloque &b = **it;
    if (b.aplazado)
        return QWidget::eventFilter(o, e);
    if (!(b.exacto && b.anchoMedido == _anchoDispuesto)) {
        b.altoMedido = b.w->heightForWidth(_anchoDispuesto);
        b.anchoMedido = _anchoDispuesto;
        b.exacto = true;
        const int antes = _altoDispuesto;
        _disponer(i, i + 1);
        if (_altoDispuesto != antes)
            updateGeometry();
    }
    if (const size_t g = i / kPorGrupo; g < _gruposAlDia.size())
        _colocar(g, 0, 0);
    return QWidget::eventFilter(o, e);
}

void TextoDeTavia::_alPulsar(QWidget *w, const QString &ancla) {
    for (const auto &b : _bloques) {
        if (b->w != w)
            continue;
        bool ok = false;
        const int i = ancla.toInt(&ok);
        if (!ok || i < 0 || i >= b->destinos->size())
            return;
        const DestinoCitado destino = b->destinos->at(i); // opening may rebuild this answer
        if (_alAbrir)
            _alAbrir(destino);
        return;
    }
}

int TextoDeTavia::heightForWidth(int w) const {
    if (w == _anchoDispuesto)
        return _altoDispuesto;
    // Asked before any layout placed it: a layout asks for its items' hints before it gives them
    // their widths, at the size Qt makes up for a new widget or at the natural width of the widest
    // part beside it, and laid out there, every block would be laid out once more for a width the
    // answer never takes. Guessed there; the width it is given lays it out, and its layouts are then
    // told its own height. A text on its own, with no layout around it, is measured where asked.
    if (!testAttribute(Qt::WA_Resized) && (w == width() || parentWidget())) {
        _adivinado = true;
        return _estimar(w);
    }
    // A layout asks a long answer's height at widths it will not take (a scroll area with and without
    // its bar): laid out there, every block would be laid out once more for nothing. What it is told
    // is scaled from the height it has; at the width it is then given, it is laid out and tells its
    // own.
    if (_config.texto.size() > kLargo)
        return _estimar(w);
    return _altos.de(w, [this](int ancho) { return _sumar(ancho); });
}

int TextoDeTavia::_estimar(int w) const {
    w = qMax(w, 1);
    if (_anchoDispuesto > 0)
        return int(qMin<qint64>(QWIDGETSIZE_MAX, qint64(_altoDispuesto) * _anchoDispuesto / w));
    // Never placed yet: lines of the paragraph's letters, on average, at that width.
    static const qreal letra = QFontMetricsF(estiloDelParrafo().fuente).averageCharWidth();
    const qreal lineas = std::ceil(qreal(_config.texto.size()) * letra / w);
    return int(qMin<qreal>(QWIDGETSIZE_MAX, lineas * estiloDelParrafo().altoDeLinea()));
}

int TextoDeTavia::_ancho() const {
    return testAttribute(Qt::WA_Resized) ? width() : 0;
}

int TextoDeTavia::_sumar(int w) const {
    int alto = 0;
    for (size_t i = 0; i < _bloques.size(); ++i) {
        const Bloque &b = *_bloques[i];
        alto += b.aplazado || !b.w ? _altoSabido(b, w) : b.w->heightForWidth(w);
        if (i + 1 < _bloques.size())
            alto += espacioDebajo(_bloques[i]->trozo.clase);
    }
    return alto;
}

QSize TextoDeTavia::sizeHint() const {
    const int w = width() > 0 ? width() : 600;
    return QSize(w, heightForWidth(w));
}

QSize TextoDeTavia::minimumSizeHint() const {
    return QSize(0, 0);
}

void TextoDeTavia::resizeEvent(QResizeEvent *e) {
    // A new height alone moves no block: the blocks were placed as they were made.
    if (e->oldSize().width() != width() || _anchoDispuesto != _ancho())
        _disponer();
    // Layouts keep what they were told: a hint guessed at a made-up width (a layout would later ask
    // the height there again and lay every block out for it), or a long answer's height guessed at
    // this width. What the answer has now goes back to them.
    if (_anchoDispuesto > 0 &&
        (std::exchange(_adivinado, false) || (_config.texto.size() > kLargo && _altoDispuesto != height())))
        updateGeometry();
}

QWidget *TextoDeTavia::_grupo(size_t i) {
    const size_t g = i / kPorGrupo;
    while (_grupos.size() <= g) {
        auto *grupo = new QWidget(this);
        grupo->setAttribute(Qt::WA_StaticContents);
        // Opaque, in the page's own colour under the answer: Qt looks for what a moved or resized
        // widget covers through every widget below a see-through one, which in a long answer is
        // thousands of blocks at each step; an opaque group is taken as its own rectangle.
        grupo->setAutoFillBackground(true);
        grupo->show();
        _grupos.push_back(grupo);
    }
    return _grupos[g];
}

void TextoDeTavia::_disponer(size_t desde, size_t hasta) {
    const int w = _ancho();
    if (w <= 0) {
        _anchoDispuesto = -1;
        return;
    }
    if (w != _anchoDispuesto) {
        desde = 0, hasta = _bloques.size();
        std::fill(_gruposAlDia.begin(), _gruposAlDia.end(), false);
    }
    _anchoDispuesto = w;
    desde = std::min(desde, _bloques.size());
    // A long answer lays out only the blocks near the view; the others take an estimated height,
    // and their widgets are placed when their group comes near the view (_medirLaZona).
    const bool perezosa = _perezosa();
    const QRect zona = perezosa ? _zona() : QRect();
    const auto cerca = [&](int y, int h) { return y + h > zona.top() && y <= zona.bottom(); };
    if (_gruposAlDia.size() < _grupos.size())
        _gruposAlDia.resize(_grupos.size(), false);
    int y = 0;
    if (desde > 0) {
        const Bloque &b = *_bloques[desde - 1];
        y = b.y + b.alto + espacioDebajo(b.trozo.clase);
    }
    size_t i = desde;
    for (; i < _bloques.size(); ++i) {
        Bloque &b = *_bloques[i];
        int h = perezosa || b.aplazado ? _altoSabido(b, w) : 0;
        if (!b.aplazado && (!perezosa || (!(b.exacto && b.anchoMedido == w) && cerca(y, h)))) {
            h = b.w->heightForWidth(w);
            b.altoMedido = h;
            b.anchoMedido = w;
            b.exacto = true;
        }
        // Past the blocks that changed, a group whose first block stands where it stood leaves every
        // block below it where it was.
        if (i >= hasta && i % kPorGrupo == 0 && b.y == y && b.alto == h)
            break;
        b.y = y;
        b.alto = h;
        y += h + (i + 1 < _bloques.size() ? espacioDebajo(b.trozo.clase) : 0);
    }
    // The groups of the blocks placed span them; the ones past the last block are left empty.
    const size_t ultimo = std::min(_bloques.size(), i);
    for (size_t g = desde / kPorGrupo; g < _grupos.size() && g * kPorGrupo <= ultimo; ++g) {
        QRect caja;
        if (const size_t primero = g * kPorGrupo; primero < _bloques.size()) {
            const Bloque &a = *_bloques[primero];
            const Bloque &z = *_bloques[std::min(_bloques.size(), primero + kPorGrupo) - 1];
            caja = QRect(0, a.y, w, z.y + z.alto - a.y);
        }
        if (_grupos[g]->geometry() != caja)
            _grupos[g]->setGeometry(caja);
        // A group far from the view keeps its blocks where they were until it comes near: placing
        // thousands of widgets no one sees would cost a long answer's resize its length.
        if (!perezosa || cerca(caja.y(), caja.height()))
            _colocar(g, std::max(desde, g * kPorGrupo), std::min(ultimo, (g + 1) * kPorGrupo));
        else
            _gruposAlDia[g] = false;
    }
    for (size_t g = (_bloques.size() + kPorGrupo - 1) / kPorGrupo; g < _grupos.size(); ++g)
        if (!_grupos[g]->geometry().isEmpty())
            _grupos[g]->setGeometry(QRect());
    _altoDispuesto = _bloques.empty() ? 0 : _bloques.back()->y + _bloques.back()->alto;
}

void TextoDeTavia::_colocar(size_t g, size_t desde, size_t hasta) {
    if (!_gruposAlDia[g])
        desde = g * kPorGrupo, hasta = std::min(_bloques.size(), (g + 1) * kPorGrupo);
    _gruposAlDia[g] = true;
    QWidget *grupo = _grupos[g];
    const int w = _anchoDispuesto;
    for (size_t i = desde; i < hasta; ++i) {
        Bloque &b = *_bloques[i];
        if (!b.w)
            continue;
        if (b.w->parentWidget() != grupo) {
            const bool visible = !b.w->isHidden();
            b.w->setParent(grupo);
            b.w->setVisible(visible);
        }
        // Each step of a reveal comes here with all the blocks above the last where they were. A
        // block never placed is placed even where it stands: shown unplaced, it would take its
        // own size.
        const QRect donde(0, b.y - _bloques[g * kPorGrupo]->y, w, b.alto);
        if (b.w->geometry() != donde || !b.w->testAttribute(Qt::WA_Resized))
            b.w->setGeometry(donde);
    }
}

int TextoDeTavia::_altoSabido(const Bloque &b, int w) const {
    if (b.anchoMedido == w)
        return b.altoMedido;
    if (b.anchoMedido > 0)
        return int(qMin<qint64>(QWIDGETSIZE_MAX / 4, qint64(b.altoMedido) * b.anchoMedido / qMax(w, 1)));
    if (b.anchoEstimado != w) {
        b.altoEstimado = altoEstimado(b.trozo, w);
        b.anchoEstimado = w;
        ++_estimados;
    }
    return b.altoEstimado;
}

bool TextoDeTavia::_perezosa() const {
    return !_config.escribiendo && _config.texto.size() > kLargo;
}

QRect TextoDeTavia::_vista() const {
    if (!isVisible())
        return {};
    const QAbstractScrollArea *pagina = _pagina ? _pagina.data() : _paginaDeArriba();
    if (!pagina)
        return QRect(mapFrom(window(), QPoint(0, 0)), window()->size());
    QRect vista(mapFrom(pagina->viewport(), QPoint(0, 0)), pagina->viewport()->size());
    // The chat's list, while it follows its end, goes there only once what changed is painted: the
    // blocks where it stands until then would be made for nothing. Its end is what lies below the
    // answer as the list was last laid out, under the answer's own height as it is now.
    const ListaDelChat *lista = _listaAlFinal();
    if (const QWidget *contenido = lista ? lista->widget() : nullptr) {
        const int debajo = contenido->height() - mapTo(contenido, QPoint(0, height())).y();
        const int arriba = -mapTo(contenido, QPoint(0, 0)).y();
        vista.moveTop(qMax(arriba, qMax(0, _altoDispuesto) + debajo - vista.height()));
    }
    return vista;
}

const ListaDelChat *TextoDeTavia::_listaAlFinal() const {
    const auto *lista = qobject_cast<const ListaDelChat *>(_pagina ? _pagina.data() : _paginaDeArriba());
    return lista && lista->pegado() ? lista : nullptr;
}

QRect TextoDeTavia::_zona() const {
    const QRect vista = _vista();
    // A screen above and below: a step of the keys or the wheel finds its blocks measured.
    return vista.adjusted(0, -vista.height(), 0, vista.height());
}

QAbstractScrollArea *TextoDeTavia::_paginaDeArriba() const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *pagina = qobject_cast<QAbstractScrollArea *>(w))
            return pagina;
    return nullptr;
}

void TextoDeTavia::_medirLaZona() {
    QElapsedTimer plazo;
    plazo.start();
    _medirLaZonaEn(plazo);
}

void TextoDeTavia::_medirLaZonaEn(const QElapsedTimer &plazo) {
    if (_corrigiendo || _aMedias || !_perezosa() || _anchoDispuesto <= 0 || _anchoDispuesto != _ancho() ||
        _bloques.empty())
        return;
    const QRect zona = _zona();
    if (zona.isEmpty())
        return;
    const int w = _anchoDispuesto;
    const auto porEncima = [](int arriba) {
        return [arriba](const std::unique_ptr<Bloque> &b) { return b->y + b->alto <= arriba; };
    };
    const size_t n = _bloques.size();
    size_t primero = size_t(std::partition_point(_bloques.begin(), _bloques.end(), porEncima(zona.top())) -
                            _bloques.begin());
    size_t fin = primero;
    bool falta = false;
    for (; fin < n && _bloques[fin]->y <= zona.bottom(); ++fin)
        if (!(_bloques[fin]->exacto && _bloques[fin]->anchoMedido == w)) {
            if (!falta)
                primero = fin;
            falta = true;
        }
    if (!falta) {
        // The blocks are measured, but their group may not have been placed since.
        for (size_t g = primero / kPorGrupo; g < _gruposAlDia.size() && g * kPorGrupo < fin; ++g)
            if (!_gruposAlDia[g])
                _colocar(g, 0, 0);
        return;
    }
    // What the user is reading: the block at the top of the view, and how far into it.
    const int arriba = zona.top() + zona.height() / 3;
    const size_t k =
        size_t(std::partition_point(_bloques.begin(), _bloques.end(), porEncima(arriba)) - _bloques.begin());
    const int dentro = k < n ? arriba - _bloques[k]->y : 0;
    // The waiting blocks there are made, those in the view first; what the turn's share leaves is
    // made in the turns that follow.
    std::vector<size_t> hechos;
    bool quedan = false;
    if (_preparado && _preparado->listo && _preparado->generacion == _generacion) {
        const QRect vista = _vista();
        for (int pasada = 0; pasada < 2 && !quedan; ++pasada)
            for (size_t i = primero; i < fin; ++i) {
                const Bloque &b = *_bloques[i];
                if (!b.aplazado || b.generacion != _generacion ||
                    (b.y + b.alto > vista.top() && b.y <= vista.bottom()) != (pasada == 0))
                    continue;
                if (!hechos.empty() && plazo.nsecsElapsed() > plazoPorVuelta) {
                    quedan = true;
                    break;
                }
                _hacerEn(i);
                // Laid out and put in the keyboard's path here, where the turn's share counts them,
                // rather than all at once below.
                (void)_bloques[i]->w->heightForWidth(w);
                _ordenarElFoco(i);
                _suplenteTrasHacer(i);
                hechos.push_back(i);
            }
    }
    const int antes = _altoDispuesto;
    _disponer(primero, fin);
    if (_altoDispuesto != antes)
        updateGeometry();
    _mostrarLosHechos(hechos, true);
    if (quedan) {
        _pendiente = true;
        _seguirDespues();
    }
    const int movido = k < n && arriba > 0 ? _bloques[k]->y + dentro - arriba : 0;
    QAbstractScrollArea *pagina = _paginaDeArriba();
    // A list that follows its end keeps its end in view, whatever grew above it.
    if (_listaAlFinal()) {
        if (_altoDispuesto != antes)
            _asentarLaLista();
        return;
    }
    if (movido == 0 || !pagina)
        return;
    // A block measured above the one read grew or shrank: the page follows, so what the user is
    // reading stays where it was.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QScopedValueRollback corrigiendo(_corrigiendo, true);
    QScrollBar *barra = pagina->verticalScrollBar();
    barra->setValue(barra->value() + movido);
}

void TextoDeTavia::_asentarLaLista() {
    // The parts of a completed answer, and a long answer's blocks measured near the view, come after
    // the list was laid out and painted. A new height reaches the list one level of widgets per turn
    // of the event loop, and the window paints between turns: a list that follows its end would
    // show, for a frame, what is below the answer moved by what the answer grew, and then go back to
    // its end. The layouts are run up to the list now, so that it stands at its end before anything
    // is painted.
    const ListaDelChat *lista = _listaAlFinal();
    if (!lista || _corrigiendo)
        return;
    const QScopedValueRollback corrigiendo(_corrigiendo, true);
    // One level a pass: as many passes as widgets stand between the answer and the list.
    int niveles = 1;
    for (const QWidget *w = this; w && w != lista; w = w->parentWidget())
        ++niveles;
    for (int i = 0; i < niveles; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TextoDeTavia::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    QAbstractScrollArea *pagina = _paginaDeArriba();
    if (pagina != _pagina) {
        disconnect(_desplazamiento);
        _pagina = pagina;
        if (pagina)
            _desplazamiento = connect(pagina->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                      &TextoDeTavia::_medirLaZona);
    }
    _medirLaZona();
}

void TextoDeTavia::paintEvent(QPaintEvent *) {
    // Blocks that came into view other than by a scroll of the page (the page's column moved).
    if (_anchoDispuesto > 0)
        _pedirMedicion();
}

void TextoDeTavia::_pedirMedicion() {
    if (!_perezosa() || _medicionPedida)
        return;
    _medicionPedida = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _medicionPedida = false;
            _medirLaZona();
        },
        Qt::QueuedConnection);
}

bool TextoDeTavia::_aplazable() const {
    return _perezosa() && !QAccessible::isActive();
}

std::unique_ptr<TextoDeTavia::Bloque> TextoDeTavia::_aplazar(const Trozo &trozo, const Vistas &inicio,
                                                             bool cursor, std::unique_ptr<Bloque> viejo) {
    auto b = std::make_unique<Bloque>();
    b->trozo = trozo;
    b->inicio = inicio;
    b->cursor = cursor;
    b->generacion = _generacion;
    b->aplazado = true;
    if (viejo) {
        b->suplente = std::exchange(viejo->suplente, nullptr);
        if (viejo->trozo == trozo) {
            b->altoMedido = viejo->altoMedido;
            b->anchoMedido = viejo->anchoMedido;
            b->y = viejo->y;
            b->alto = viejo->alto;
            // The same text as it was written, with no links: it is shown until the block is made,
            // which makes it again inside. A table made anew would cost a whole turn's share: the
            // block made keeps it, pills and all, and writes only its linked cells again. Until then
            // its strip takes no stop of the keyboard's, as no waiting block does.
            if (viejo->w && viejo->escrito) {
                b->w = std::exchange(viejo->w, nullptr);
                b->lienzo = std::exchange(viejo->lienzo, nullptr);
                b->tabla = std::exchange(viejo->tabla, nullptr);
                b->celdas = viejo->celdas;
                b->escrito = true;
                if (b->tabla)
                    b->tabla->setConParadas(false);
            }
        }
    }
    return b;
}

void TextoDeTavia::_hacerEn(size_t i) {
    Bloque &viejo = *_bloques[i];
    std::unique_ptr<Bloque> b =
        _hacer(i, viejo.trozo, _preparado->contexto, viejo.inicio, viejo.cursor, &viejo);
    b->y = viejo.y;
    b->alto = viejo.alto;
    b->suplente = std::exchange(viejo.suplente, nullptr);
    _bloques[i] = std::move(b);
}

void TextoDeTavia::_despuesDeHacer(const std::vector<size_t> &hechos, bool medir) {
    if (hechos.empty())
        return;
    const auto [menor, mayor] = std::minmax_element(hechos.begin(), hechos.end());
    const int w = _anchoDispuesto;
    if (w > 0 && medir)
        for (const size_t i : hechos) {
            Bloque &b = *_bloques[i];
            b.altoMedido = b.w->heightForWidth(w);
            b.anchoMedido = w;
            b.exacto = true;
        }
    const int antes = _altoDispuesto;
    _disponer(*menor, *mayor + 1);
    if (_altoDispuesto != antes)
        updateGeometry();
    if (w > 0 && medir)
        for (size_t g = *menor / kPorGrupo; g <= *mayor / kPorGrupo && g < _gruposAlDia.size(); ++g)
            _colocar(g, 0, 0);
    _mostrarLosHechos(hechos);
}

void TextoDeTavia::_mostrarLosHechos(const std::vector<size_t> &hechos, bool ordenados) {
    for (const size_t i : hechos)
        mostrarSinMedir(_bloques[i]->w);
    // Blocks put in the keyboard's path as each was made are in place. Otherwise from the top down,
    // whatever order they were made in (those in the view first): a block's stops follow the stop
    // before it, which must already stand in its place, not at the end of the window's chain where a
    // block made in the same turn starts.
    if (ordenados)
        return;
    std::vector<size_t> enOrden = hechos;
    std::sort(enOrden.begin(), enOrden.end());
    for (const size_t i : enOrden) {
        _ordenarElFoco(i);
        _suplenteTrasHacer(i);
    }
}

void TextoDeTavia::_hacerTodo(bool medir) {
    if (!_preparado || !_preparado->listo || _preparado->generacion != _generacion)
        return;
    std::vector<size_t> hechos;
    for (size_t i = 0; i < _bloques.size(); ++i)
        if (_bloques[i]->aplazado && _bloques[i]->generacion == _generacion) {
            _hacerEn(i);
            hechos.push_back(i);
        }
    // Read, not shown: they keep the heights they were estimated at until they come near the view.
    _despuesDeHacer(hechos, medir);
}

void TextoDeTavia::_ponerSuplentes() {
    _faltanSuplentes = false;
    const auto empiezaUnaRacha = [this](size_t i) {
        return _bloques[i]->aplazado && (i == 0 || !_bloques[i - 1]->aplazado);
    };
    std::vector<QWidget *> libres;
    for (size_t i = 0; i < _bloques.size(); ++i)
        if (_bloques[i]->suplente && !empiezaUnaRacha(i))
            libres.push_back(std::exchange(_bloques[i]->suplente, nullptr));
    QWidget *antes = _cabeza;
    for (size_t i = 0; i < _bloques.size(); ++i) {
        Bloque &b = *_bloques[i];
        if (!b.aplazado) {
            if (const QList<QWidget *> p = _paradas(b); !p.isEmpty())
                antes = p.last();
            continue;
        }
        if (!empiezaUnaRacha(i))
            continue;
        if (!b.suplente) {
            if (!libres.empty()) {
                b.suplente = libres.back();
                libres.pop_back();
            } else {
                b.suplente = _nuevoSuplente();
            }
        }
        ponerTrasDe(antes, b.suplente);
        // Where the run starts, for a page that brings the keyboard's widget into view.
        b.suplente->setGeometry(0, qMax(0, b.y), 0, 0);
        antes = b.suplente;
    }
    for (QWidget *s : libres) {
        s->setFocusPolicy(Qt::NoFocus);
        s->deleteLater();
    }
}

QWidget *TextoDeTavia::_nuevoSuplente() {
    auto *s = new Suplente(this, [this](QWidget *x, Qt::FocusReason r) { _alEntrarEnSuplente(x, r); });
    s->show();
    return s;
}

void TextoDeTavia::_suplenteTrasHacer(size_t i) {
    // The run block i stood in is cut in two: the part above keeps its stand-in where it is, and the
    // part below, if any, gets one after block i's stops (the one block i held, if it began the run).
    QWidget *s = std::exchange(_bloques[i]->suplente, nullptr);
    if (i + 1 < _bloques.size() && _bloques[i + 1]->aplazado && !_bloques[i + 1]->suplente) {
        Bloque &debajo = *_bloques[i + 1];
        debajo.suplente = s ? std::exchange(s, nullptr) : _nuevoSuplente();
        ponerTrasDe(_paradaAntesDe(i + 1), debajo.suplente);
        debajo.suplente->setGeometry(0, qMax(0, debajo.y), 0, 0);
    }
    if (s) {
        s->setFocusPolicy(Qt::NoFocus);
        s->deleteLater();
    }
}

QWidget *TextoDeTavia::_paradaAntesDe(size_t i) const {
    for (size_t j = i; j-- > 0;) {
        const Bloque &b = *_bloques[j];
        if (b.aplazado) {
            if (b.suplente)
                return b.suplente;
            continue;
        }
        if (const QList<QWidget *> p = _paradas(b); !p.isEmpty())
            return p.last();
    }
    return _cabeza;
}

QList<QWidget *> TextoDeTavia::_paradas(const Bloque &b) {
    QList<QWidget *> r;
    for (QWidget *w : b.tabla ? QList<QWidget *>{b.tabla->franja(), b.lienzo} : QList<QWidget *>{b.lienzo})
        if (tomaElTeclado(w))
            r.append(w);
    return r;
}

void TextoDeTavia::_alEntrarEnSuplente(QWidget *suplente, Qt::FocusReason razon) {
    const bool atras = razon == Qt::BacktabFocusReason;
    const auto it =
        std::find_if(_bloques.begin(), _bloques.end(),
                     [suplente](const std::unique_ptr<Bloque> &b) { return b->suplente == suplente; });
    const bool listo = _preparado && _preparado->listo && _preparado->generacion == _generacion;
    if (it == _bloques.end() || !listo) {
        static_cast<Suplente *>(suplente)->pasar(!atras);
        return;
    }
    size_t a = size_t(it - _bloques.begin());
    size_t z = a;
    while (z < _bloques.size() && _bloques[z]->aplazado)
        ++z;
    // Made one by one from the side the keyboard came in, so that Tab costs the blocks it passes.
    QWidget *destino = nullptr;
    for (size_t k = 0; k < z - a && !destino; ++k) {
        const size_t i = atras ? z - 1 - k : a + k;
        _hacerEn(i);
        _despuesDeHacer({i}, true);
        QList<QWidget *> paradas = _paradas(*_bloques[i]);
        if (atras)
            std::reverse(paradas.begin(), paradas.end());
        for (QWidget *p : paradas)
            if (p->isVisibleTo(this)) {
                destino = p;
                break;
            }
    }
    if (destino) {
        destino->setFocus(razon);
        return;
    }
    // None of them takes the keyboard: it goes on past them, from the stand-in, which now stands
    // on that side of them.
    static_cast<Suplente *>(suplente)->pasar(!atras);
}

bool TextoDeTavia::_faltaEnLaVista() const {
    if (!_perezosa() || _anchoDispuesto <= 0)
        return false;
    const QRect vista = _vista();
    if (vista.isEmpty())
        return false;
    auto it = std::partition_point(_bloques.begin(), _bloques.end(), [&](const std::unique_ptr<Bloque> &b) {
        return b->y + b->alto <= vista.top();
    });
    for (; it != _bloques.end() && (*it)->y <= vista.bottom(); ++it)
        if ((*it)->aplazado)
            return true;
    return false;
}

bool TextoDeTavia::pendiente() const {
    return _pendiente || _faltaEnLaVista();
}

bool TextoDeTavia::hecho(int i) const {
    return i >= 0 && size_t(i) < _bloques.size() && !_bloques[size_t(i)]->aplazado;
}

void TextoDeTavia::_ordenarElFoco(size_t i) {
    // A block made anew joins the end of the window's focus chain; Tab must still read the answer
    // in order, from where the answer stands. The blocks around it are in order already. A block
    // the keyboard never stops at (none while the answer is written) needs no look back.
    const QList<QWidget *> paradas = _paradas(*_bloques[i]);
    if (paradas.isEmpty())
        return;
    QWidget *antes = _paradaAntesDe(i);
    for (QWidget *w : paradas) {
        ponerTrasDe(antes, w);
        antes = w;
    }
}

QCoro::Task<> TextoDeTavia::_comprobarLosCitados() {
    const Configuracion c = _config;
    if (c.escribiendo || !c.norma || c.enlaces)
        co_return;
    const QStringList numeros = numerosPorComprobar(c.texto, c.destinos, *c.norma, LoQueSeSabe::existe);
    if (numeros.isEmpty())
        co_return;
    const QPointer<TextoDeTavia> yo(this);
    (void)co_await svc::intentar(LoQueSeSabe::comprobar(*c.norma, numeros));
    if (yo)
        yo->_rehacerTodo();
}

int TextoDeTavia::bloques() const {
    return int(_bloques.size());
}

QWidget *TextoDeTavia::bloque(int i) const {
    return hecho(i) ? _bloques[size_t(i)]->w : nullptr;
}

QString TextoDeTavia::textoDelBloque(int i) const {
    if (i < 0 || size_t(i) >= _bloques.size())
        return {};
    const_cast<TextoDeTavia *>(this)->_hacerTodo();
    const Bloque &b = *_bloques[size_t(i)];
    if (b.tabla) {
        QStringList filas;
        for (int f = 0; f < b.tabla->filas().size(); ++f) {
            QStringList celdas;
            for (int c = 0; c < b.tabla->columnas(); ++c)
                celdas.append(b.tabla->textoDeCelda(f, c));
            filas.append(celdas.join(u" | "_s));
        }
        return filas.join(u'\n');
    }
    return static_cast<const BloqueDeTexto *>(b.lienzo)->texto();
}

QStringList TextoDeTavia::enlaces() const {
    const_cast<TextoDeTavia *>(this)->_hacerTodo();
    QStringList r;
    for (const auto &b : _bloques)
        r += b->lienzo->enlaces();
    return r;
}

QList<DestinoCitado> TextoDeTavia::destinosDeLosEnlaces() const {
    const_cast<TextoDeTavia *>(this)->_hacerTodo();
    QList<DestinoCitado> r;
    for (const auto &b : _bloques)
        for (const QString &ancla : b->lienzo->anclas())
            r.append(b->destinos->value(ancla.toInt()));
    return r;
}

void TextoDeTavia::pulsarEnlace(int i) {
    _hacerTodo();
    for (const auto &b : _bloques) {
        const int n = int(b->lienzo->enlaces().size());
        if (i < n) {
            b->lienzo->pulsarEnlace(i);
            return;
        }
        i -= n;
    }
}

} // namespace tavia::chat

#include "texto_de_tavia.moc"
