#include "piezas/parrafo.h"

#include "piezas/boton_magenta.h"
#include "piezas/sin_corte.h"
#include "piezas/texto.h"
#include "piezas/trazos.h"
#include "tema/tema.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextObjectInterface>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// Marks the runs whose dashed underline the paragraph draws itself: QTextCharFormat's own
// dashed underline follows the font's metrics and vanishes at small sizes.
constexpr int kDiscontinuo = QTextFormat::UserProperty + 1;
// A pill piece stands in the text as one object that names its piece.
constexpr int kBurbuja = QTextFormat::UserObject + 1;
constexpr int kTrozo = QTextFormat::UserProperty + 2;

// Measures and paints the pill pieces of one paragraph, read from the paragraph's own pieces.
class Burbujas : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    Burbujas(const QList<Trozo> &trozos, QObject *padre) : QObject(padre), _trozos(trozos) {}

    // An object stands on the line's baseline: it is measured only down to the pill's own text
    // baseline, and the pill's lower part is drawn below it, as the descenders of a word would be.
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &f) override {
        const std::optional<AspectoDeBurbuja> a = aspecto(f);
        if (!a)
            return {};
        const Estilo e = a->estilo();
        return QSizeF(anchoDe(a->texto, e) + 2 * a->rellenoHorizontal, a->rellenoVertical + e.lineaBase());
    }

    void drawObject(QPainter *p, const QRectF &caja, QTextDocument *, int, const QTextFormat &f) override {
        if (const std::optional<AspectoDeBurbuja> a = aspecto(f)) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            const qreal alto = a->estilo().altoDeLinea() + 2 * a->rellenoVertical;
            pintarBurbuja(*p, QRectF(caja.topLeft(), QSizeF(caja.width(), alto)), *a, Colores::de());
            p->restore();
        }
    }

private:
    std::optional<AspectoDeBurbuja> aspecto(const QTextFormat &f) const {
        const int i = f.intProperty(kTrozo);
        if (i < 0 || i >= _trozos.size() || !_trozos.at(i).burbuja)
            return std::nullopt;
        AspectoDeBurbuja a = *_trozos.at(i).burbuja;
        a.texto = _trozos.at(i).texto;
        return a;
    }

    const QList<Trozo> &_trozos;
};

// A region that assistive technology reads out when it changes.
class DeAviso : public QAccessibleWidget {
public:
    explicit DeAviso(QWidget *w) : QAccessibleWidget(w, QAccessible::AlertMessage) {}
};

std::function<void(const Parrafo *, qreal)> &verMaquetaciones() {
    static std::function<void(const Parrafo *, qreal)> ver;
    return ver;
}

QAccessibleInterface *fabricaDeAvisos(const QString &, QObject *o) {
    auto *w = qobject_cast<QWidget *>(o);
    if (w && w->property("tavia.aviso").toBool())
        return new DeAviso(w);
    return nullptr;
}

} // namespace

BotonDeFormulario::BotonDeFormulario(const QString &texto, qreal radio, bool atenuar, QWidget *padre)
    : QWidget(padre), _atenuar(atenuar) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    _boton = new BotonMagenta(texto, {}, radio, 14, 15, this);
    capa->addWidget(_boton);
    _opacidad = new QGraphicsOpacityEffect(this);
    _opacidad->setOpacity(1.0);
    _opacidad->setEnabled(false);
    setGraphicsEffect(_opacidad);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAlPulsar({});
}

void BotonDeFormulario::setTexto(const QString &texto) {
    _boton->setTexto(texto);
    _boton->setEtiqueta(texto);
}

QString BotonDeFormulario::texto() const {
    return _boton->texto();
}

void BotonDeFormulario::setAlPulsar(std::function<void()> alPulsar) {
    _boton->setAlPulsar(std::move(alPulsar));
    _boton->setEtiqueta(_boton->texto());
    const bool tenue = atenuado();
    _opacidad->setOpacity(tenue ? 0.5 : 1.0);
    _opacidad->setEnabled(tenue);
}

bool BotonDeFormulario::activo() const {
    return _boton->tieneAccion();
}
bool BotonDeFormulario::atenuado() const {
    return _atenuar && !_boton->tieneAccion();
}
void BotonDeFormulario::pulsar() {
    _boton->pulsar();
}

Enlace::Enlace(const QString &texto, const Estilo &estilo, std::function<void()> alPulsar, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), texto, 44, padre) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    _texto = new Texto(texto, estilo, this);
    capa->addWidget(_texto, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    rodearTexto(_texto);
}

void Enlace::setTexto(const QString &texto) {
    _texto->setTexto(texto);
    setEtiqueta(texto);
}

QString Enlace::texto() const {
    return _texto->texto();
}

void marcarComoAviso(QWidget *w) {
    static bool instalada = false;
    if (!instalada) {
        instalada = true;
        QAccessible::installFactory(fabricaDeAvisos);
    }
    w->setProperty("tavia.aviso", true);
}

void anunciar(QWidget *w) {
    if (!w->isVisible())
        return;
    QAccessibleEvent e(w, QAccessible::Alert);
    QAccessible::updateAccessibility(&e);
}

void soltarElFoco(QWidget *w) {
    QWidget *f = QApplication::focusWidget();
    if (f && (f == w || w->isAncestorOf(f)))
        f->clearFocus();
}

Parrafo::Parrafo(QList<Trozo> trozos, const Estilo &estilo, QWidget *padre)
    : EnlacesAlPuntero(padre), _trozos(std::move(trozos)), _estilo(estilo) {
    _doc.setDocumentMargin(0);
    _doc.setUndoRedoEnabled(false);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _construir();
    seguirAlTema(this, [this] { _construir(); });
    setAccessibleName(texto());
}

Parrafo::~Parrafo() = default;

void Parrafo::setTrozos(QList<Trozo> trozos) {
    _trozos = std::move(trozos);
    _construir();
    setAccessibleName(texto());
    update();
}

void Parrafo::setAlineacion(Qt::Alignment a) {
    _alineacion = a;
    _construir();
    update();
}

void Parrafo::_construir() {
    const Colores &c = Colores::de();
    const QColor base = _estilo.colorEn(c, c.texto);
    const qreal ancho = _doc.textWidth();
    _alturas.olvidar();
    _lineas.clear();
    _ideal.reset();
    _maquetado = false;
    _renglonesHechos.reset();
    _sinRenglones = false;
    _doc.clear();
    _doc.setDefaultFont(_estilo.fuente);
    QTextCursor cursor(&_doc);
    QTextBlockFormat bloque;
    bloque.setAlignment(_alineacion);
    if (_estilo.alto)
        bloque.setLineHeight(_estilo.altoDeLinea(), QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(bloque);
    int enlace = 0;
    qsizetype sinCorte = 0;
    for (qsizetype i = 0; i < _trozos.size(); ++i) {
        const Trozo &t = _trozos.at(i);
        if (t.burbuja) {
            if (!_burbujas) {
                _burbujas = new Burbujas(_trozos, this);
                _doc.documentLayout()->registerHandler(kBurbuja, _burbujas);
            }
            QTextCharFormat f;
            f.setObjectType(kBurbuja);
            f.setProperty(kTrozo, int(i));
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
            continue;
        }
        QTextCharFormat f;
        f.setFont(_estilo.fuente);
        f.setForeground(t.color ? t.color->en(c) : base);
        if (t.peso)
            f.setFontWeight(*t.peso);
        f.setFontUnderline(t.subrayado);
        f.setFontItalic(t.cursiva);
        if (t.discontinuo)
            f.setProperty(kDiscontinuo, true);
        if (t.alPulsar) {
            f.setAnchor(true);
            f.setAnchorHref(QString::number(enlace++));
        }
        cursor.insertText(conCortes(t.texto, &sinCorte), f);
    }
    if (ancho > 0)
        _doc.setTextWidth(ancho);
    updateGeometry();
}

QString Parrafo::texto() const {
    QString r = sinCortes(_doc.toPlainText());
    if (!_burbujas)
        return r;
    qsizetype desde = 0;
    for (const Trozo &t : _trozos) {
        if (!t.burbuja)
            continue;
        const qsizetype i = r.indexOf(QChar::ObjectReplacementCharacter, desde);
        if (i < 0)
            break;
        r.replace(i, 1, t.texto);
        desde = i + t.texto.size();
    }
    return r;
}

QStringList Parrafo::enlaces() const {
    QStringList r;
    for (const Trozo &t : _trozos)
        if (t.alPulsar)
            r.append(t.texto);
    return r;
}

void Parrafo::pulsarEnlace(int i) {
    int n = 0;
    for (const Trozo &t : _trozos) {
        if (!t.alPulsar)
            continue;
        if (n++ == i) {
            auto accion = t.alPulsar; // may delete this paragraph
            accion();
            return;
        }
    }
}

void Parrafo::_alAncho(qreal ancho) const {
    // The document lays itself out again whenever it is given a width, even the one it has.
    if (_doc.textWidth() != ancho) {
        _doc.setTextWidth(ancho);
        _maquetado = false;
    }
    if (!std::exchange(_maquetado, true)) {
        if (ancho > 0)
            _guardarLineas(int(ancho));
        if (const auto &ver = tavia::verMaquetaciones())
            ver(this, ancho);
    }
}

void Parrafo::_guardarLineas(int ancho) const {
    // Lines are filled word by word while the next word fits. Down to the widest line, every line
    // still takes the words it took, and the word that did not fit after it fits even less: the
    // lines break where they break here. A line counts as wide as its last letter's ink, which may
    // reach past its advance as far as the furthest any letter of its fonts does.
    const int alto = qCeil(_doc.size().height());
    qreal masAncha = 0;
    for (QTextBlock b = _doc.begin(); b.isValid(); b = b.next())
        if (const QTextLayout *capa = b.layout())
            for (int i = 0; i < capa->lineCount(); ++i)
                masAncha = qMax(masAncha, capa->lineAt(i).naturalTextWidth());
    qreal saliente = 0;
    for (const Trozo &t : _trozos) {
        QFont f = _estilo.fuente;
        if (t.peso)
            f.setWeight(QFont::Weight(*t.peso));
        f.setItalic(t.cursiva);
        saliente = qMax(saliente, -QFontMetricsF(f).minRightBearing());
    }
    const Lineas l{qMin(ancho, qCeil(masAncha + saliente) + 1), ancho, alto};
    if (_lineas.size() == _lineas.capacity())
        _lineas.remove(0);
    _lineas.append(l);
}

void Parrafo::_alAnchoParaPintar() const {
    // Left-aligned lines stand where they stand at any width that breaks them the same, so the
    // document as it is laid out now is drawn and hit as it would be at the widget's own width.
    const int w = width();
    if (_maquetado && (_alineacion & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
        layoutDirection() == Qt::LeftToRight) {
        const qreal ancho = _doc.textWidth();
        if (ancho < 0 && _ideal && w >= _ideal->width())
            return;
        if (ancho > 0)
            for (const Lineas &l : _lineas)
                if (l.hasta == int(ancho) && w >= l.desde && w <= l.hasta)
                    return;
    }
    _alAncho(w);
}

int Parrafo::heightForWidth(int w) const {
    // Each parent's size hint asks for the height at its own natural width, the paragraph's
    // unwrapped width plus its margins: there every line is whole, so the height is the unwrapped
    // one, with no layout at a width the paragraph is never shown at.
    const QSize natural = sizeHint();
    if (w >= natural.width())
        return natural.height();
    // A scroll area tries its width less each pixel of its bar, and a layout a few pixels either
    // way: a width that breaks the lines as a layout already did has that layout's height.
    for (const Lineas &l : _lineas)
        if (w >= l.desde && w <= l.hasta)
            return l.alto;
    // A width not asked for since the text changed: the text shaped apart broken there, so that
    // the document is laid out only where it is drawn, or where nothing else tells its height.
    return _alturas.de(w, [this](int ancho) {
        if (ancho > 0 && !(_maquetado && _doc.textWidth() == ancho) && _renglones())
            return _altoEnRenglones(ancho);
        _alAncho(ancho);
        return qCeil(_doc.size().height());
    });
}

namespace {

// The text option the document lays its one block out with.
QTextOption opcionDelBloque(const QTextDocument &doc) {
    QTextOption o = doc.defaultTextOption();
    const QTextBlock b = doc.begin();
    o.setTextDirection(b.textDirection());
    if (b.blockFormat().hasProperty(QTextFormat::BlockAlignment))
        o.setAlignment(b.blockFormat().alignment());
    return o;
}

// A length in the 1/64 px units the document lays text out in, cut as it cuts them.
qint64 enFijo(qreal x) {
    return qint64(x * 64);
}

} // namespace

QTextLayout *Parrafo::_renglones() const {
    if (_renglonesHechos || _sinRenglones)
        return _renglonesHechos.get();
    // One block of runs in a fixed line height: the document breaks its lines as a layout of the
    // same runs breaks them, and stacks each at that height. Pills, tabs and several blocks are
    // left to the document.
    const QTextBlock b = _doc.begin();
    const QString texto = b.text();
    if (!_estilo.alto || _doc.blockCount() != 1 || texto.isEmpty() || texto.contains(u'\t') ||
        texto.contains(QChar::ObjectReplacementCharacter)) {
        _sinRenglones = true;
        return nullptr;
    }
    auto capa = std::make_unique<QTextLayout>(texto, _doc.defaultFont());
    QList<QTextLayout::FormatRange> formatos;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        formatos.append({f.position() - b.position(), f.length(), f.charFormat()});
    }
    capa->setFormats(formatos);
    capa->setCacheEnabled(true);
    // Left open: each width clears the lines and breaks the text, shaped once, again.
    capa->beginLayout();
    // Unwrapped first, while the layout's widest line is its own: the width the document gives
    // as its ideal one, trailing spaces and all.
    QTextOption opcion = opcionDelBloque(_doc);
    opcion.setWrapMode(QTextOption::ManualWrap);
    capa->setTextOption(opcion);
    for (QTextLine l = capa->createLine(); l.isValid(); l = capa->createLine()) {
        l.setLeadingIncluded(true);
        l.setLineWidth(std::numeric_limits<int>::max() / 128);
    }
    _anchoEntero = qCeil(capa->maximumWidth());
    _renglonesHechos = std::move(capa);
    return _renglonesHechos.get();
}

int Parrafo::_altoDeLineas(qint64 lineas) const {
    return qCeil(qreal(lineas * enFijo(_estilo.altoDeLinea())) / 64);
}

int Parrafo::_altoEnRenglones(int ancho) const {
    QTextLayout &capa = *_renglonesHechos;
    QTextOption opcion = opcionDelBloque(_doc);
    const bool palabraOCualquiera = opcion.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    capa.setTextOption(opcion);
    capa.clearLayout();
    qint64 lineas = 0;
    for (QTextLine l = capa.createLine(); l.isValid(); l = capa.createLine(), ++lineas) {
        l.setLeadingIncluded(true);
        l.setLineWidth(ancho);
        // As the document does: a line that does not fit even broken anywhere keeps what it took,
        // and the lines after it break between words only.
        if (enFijo(l.naturalTextWidth()) > qint64(ancho) * 64) {
            if (palabraOCualquiera) {
                opcion.setWrapMode(QTextOption::WrapAnywhere);
                capa.setTextOption(opcion);
            }
            l.setLineWidth(qMax<qreal>(l.naturalTextWidth(), ancho));
            if (palabraOCualquiera) {
                opcion.setWrapMode(QTextOption::WordWrap);
                capa.setTextOption(opcion);
            }
        }
    }
    return _altoDeLineas(lineas);
}

std::optional<QSize> Parrafo::_enteroSinMaquetar() const {
    // One line in a fixed line height: as wide as the text shaped apart unwrapped, as tall as its
    // height. Several lines are read from the document, whose ideal width leaves out a trailing
    // space before a break.
    if (_doc.begin().text().contains(QChar::LineSeparator) || !_renglones())
        return std::nullopt;
    return QSize(_anchoEntero, _altoDeLineas(1));
}

QSize Parrafo::sizeHint() const {
    if (!_ideal)
        _ideal = _enteroSinMaquetar();
    if (!_ideal) {
        _alAncho(-1);
        _ideal = QSize(qCeil(_doc.idealWidth()), qCeil(_doc.size().height()));
    }
    return *_ideal;
}

QRectF Parrafo::cajaDeLasLineas() const {
    _alAnchoParaPintar();
    QRectF caja;
    for (QTextBlock b = _doc.begin(); b.isValid(); b = b.next())
        if (const QTextLayout *capa = b.layout())
            caja |=
                cajaDeLineas(*capa, capa->lineCount(), _doc.documentLayout()->blockBoundingRect(b).topLeft());
    return caja;
}

QSize Parrafo::minimumSizeHint() const {
    return QSize(0, qCeil(_estilo.altoDeLinea()));
}

void Parrafo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    _alAnchoParaPintar();
    _doc.drawContents(&p);
    _pintarDiscontinuos(p);
}

void Parrafo::_pintarDiscontinuos(QPainter &p) {
    constexpr qreal kTrazo = 3, kHueco = 2;
    for (QTextBlock b = _doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *maqueta = b.layout();
        const QPointF origen = _doc.documentLayout()->blockBoundingRect(b).topLeft();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || !f.charFormat().boolProperty(kDiscontinuo))
                continue;
            const int desde = f.position() - b.position();
            const int hasta = desde + f.length();
            p.setPen(QPen(f.charFormat().foreground().color(), 1));
            for (int l = 0; l < maqueta->lineCount(); ++l) {
                const QTextLine linea = maqueta->lineAt(l);
                const int a = std::max(desde, linea.textStart());
                const int z = std::min(hasta, linea.textStart() + linea.textLength());
                if (z <= a)
                    continue;
                const qreal x0 = origen.x() + linea.cursorToX(a);
                const qreal x1 = origen.x() + linea.cursorToX(z);
                const qreal y = std::floor(origen.y() + linea.y() + linea.ascent() + 2) + 0.5;
                for (qreal x = std::min(x0, x1); x < std::max(x0, x1); x += kTrazo + kHueco)
                    p.drawLine(QPointF(x, y), QPointF(std::min(x + kTrazo, std::max(x0, x1)), y));
            }
        }
    }
}

int Parrafo::enlaceEn(const QPointF &p) const {
    _alAnchoParaPintar();
    const QString ancla = _doc.documentLayout()->anchorAt(p);
    bool ok = false;
    const int i = ancla.toInt(&ok);
    return ok ? i : -1;
}

namespace paraPruebas {
void verMaquetaciones(std::function<void(const Parrafo *, qreal)> ver) {
    tavia::verMaquetaciones() = std::move(ver);
}
} // namespace paraPruebas

} // namespace tavia

#include "parrafo.moc"
