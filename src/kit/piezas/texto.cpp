#include "piezas/texto.h"

#include "piezas/accesible.h"
#include "piezas/marcas.h"
#include "piezas/sin_corte.h"
#include "tema/tema.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPaintEvent>
#include <QPoint>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

const QString kElipsis = u"…"_s;

// Longer texts without a cut wait to be drawn before they are laid out.
constexpr qsizetype kLargoPerezoso = 16 * 1024;

// What a text measured at widths other than the one it is laid out at, kept beside it until its
// text or style changes: heights by width (x the width, y the height), the width of a text of
// one line without breaks (-1 until measured, 0 for any other text), the width of its longest
// line (-1 until measured) and, for a long text, the length of each of its lines.
struct Medidas {
    QVarLengthArray<QPoint, 4> alturas;
    qreal natural = -1;
    qreal masLarga = -1;
    std::vector<int> largos;
};

// Never destroyed: a text may go after the program's statics.
QHash<const QObject *, Medidas> &medidas() {
    static auto *m = new QHash<const QObject *, Medidas>;
    return *m;
}

QString paraMaquetar(QString t) {
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\n', QChar::LineSeparator);
    return conCortes(t);
}

// The last of the `n` lines shown of `capa`, laid out from `texto` at `ancho` with more lines than
// shown, as drawn: it keeps what fits of its own text before "…".
QString conElipsis(const QTextLayout &capa, int n, qreal ancho, const QString &texto, const Estilo &estilo) {
    const QTextLine ultima = capa.lineAt(n - 1);
    const QString resto = paraMaquetar(texto).mid(ultima.textStart());
    // Not the word-wrapped line: the ellipsis goes where the letters stop fitting.
    QString linea = resto.left(ultima.textLength() * 2 + 16);
    const qsizetype salto = linea.indexOf(QChar::LineSeparator);
    if (salto >= 0)
        linea.truncate(salto);
    const QFontMetricsF fm(estilo.fuente);
    QTextBoundaryFinder letras(QTextBoundaryFinder::Grapheme, linea);
    QList<qsizetype> cortes;
    letras.toEnd();
    for (qsizetype p = letras.position(); p > 0; p = letras.toPreviousBoundary())
        cortes.append(p);
    // Measuring each shorter text from the end shapes the line anew at every letter. One layout
    // of the line tells where each letter ends: the cuts that, with the ellipsis after them, end
    // past the width by more than what joining them can change (a kerning, a rounding) are
    // passed over unmeasured.
    QTextLayout enUnaLinea(linea, estilo.fuente);
    QTextLine donde;
    if (deIzquierdaADerecha(linea)) {
        enUnaLinea.beginLayout();
        donde = enUnaLinea.createLine();
        if (donde.isValid())
            donde.setLineWidth(std::numeric_limits<int>::max() / 256);
        enUnaLinea.endLayout();
    }
    const qreal elipsis = fm.horizontalAdvance(kElipsis);
    const qreal holgura = fm.height() / 4;
    QString elegida;
    for (qsizetype corte : cortes) {
        if (donde.isValid()) {
            qsizetype fin = corte;
            while (fin > 0 && linea.at(fin - 1).isSpace())
                --fin;
            if (donde.cursorToX(int(fin)) + elipsis > ancho + holgura)
                continue;
        }
        QString prueba = linea.left(corte);
        while (!prueba.isEmpty() && prueba.back().isSpace())
            prueba.chop(1);
        prueba += kElipsis;
        if (fm.horizontalAdvance(prueba) <= ancho) {
            elegida = prueba;
            break;
        }
    }
    return elegida.isEmpty() ? kElipsis : elegida;
}

// The advance of a text of one line without breaks; 0 for any other text (empty, or of several).
qreal anchoDeUnaLinea(const QString &texto, const QFont &fuente) {
    const bool unaLinea = !texto.isEmpty() && !texto.contains(u'\n') && !texto.contains(u'\r') &&
                          !texto.contains(QChar::LineSeparator) && !texto.contains(QChar::ParagraphSeparator);
    return unaLinea ? QFontMetricsF(fuente).horizontalAdvance(texto) : 0;
}

// Whether a text of one line `natural` wide takes one line at `ancho`, with no layout to know it. The
// margin covers what a last letter may lean out past its advance, which the line breaker counts.
bool cabeEnUnaLinea(qreal natural, const QFont &fuente, int ancho) {
    return natural > 0 && natural + QFontMetricsF(fuente).height() <= ancho;
}

// The widest of the text's lines, shaped.
qreal lineaMasAncha(const QString &texto, const QFont &fuente) {
    const QFontMetricsF fm(fuente);
    qreal ancho = 0;
    for (const QString &linea : texto.split(u'\n'))
        ancho = qMax(ancho, fm.horizontalAdvance(linea));
    return ancho;
}

// ... where a text of one line is shaped once for this and for its one line's width, `natural`
// (-1 until known), which the heights ask for next.
qreal lineaMasAncha(const QString &texto, const QFont &fuente, qreal &natural) {
    if (natural < 0)
        natural = anchoDeUnaLinea(texto, fuente);
    return natural > 0 ? natural : lineaMasAncha(texto, fuente);
}

} // namespace

Texto::Texto(const QString &texto, const Estilo &estilo, QWidget *padre)
    : QWidget(padre), _texto(texto), _estilo(estilo) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setFont(_estilo.fuente);
    accesible::instalar();
    seguirAlTema(this);
    connect(this, &QObject::destroyed, [](QObject *o) { medidas().remove(o); });
}

void Texto::setTexto(const QString &texto) {
    if (texto == _texto)
        return;
    _texto = texto;
    _cambio();
}

void Texto::setEstilo(const Estilo &estilo) {
    _estilo = estilo;
    setFont(_estilo.fuente);
    _cambio();
}

void Texto::setMaximoDeLineas(int n) {
    if (n == _maximo)
        return;
    _maximo = qMax(0, n);
    _cambio();
}

void Texto::setAlineacion(Qt::Alignment a) {
    _alineacion = a;
    _cache.ancho = -1;
    _otra = {};
    update();
}

void Texto::_cambio() {
    _cache.ancho = -1;
    _otra = {};
    _visto = false;
    medidas().remove(this);
    updateGeometry();
    update();
    _informar();
}

void Texto::_informar() {
    // Only a laid-out width says whether the text fits; without a cut it always does.
    if (width() <= 0 || (_maximo == 0 && !_seSale))
        return;
    const bool seSale = _maqueta(width()).cortado;
    if (seSale != _seSale) {
        _seSale = seSale;
        Q_EMIT seSaleCambio(_seSale);
    }
}

namespace lineas {

void maquetar(MaquetaDeLineas &m, const QString &texto, const Estilo &estilo, Qt::Alignment alineacion,
              int maximo, qreal ancho) {
    m.ancho = ancho;
    m.layout = std::make_unique<QTextLayout>(paraMaquetar(texto), estilo.fuente);
    QTextOption opcion(alineacion);
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m.layout->setTextOption(opcion);
    const qreal alto = estilo.altoDeLinea();
    const qreal base = estilo.lineaBase();
    m.layout->beginLayout();
    int n = 0;
    m.cortado = false;
    while (true) {
        QTextLine linea = m.layout->createLine();
        if (!linea.isValid())
            break;
        if (maximo > 0 && n == maximo) {
            m.cortado = true;
            break;
        }
        linea.setLineWidth(ancho);
        linea.setPosition(QPointF(0, n * alto + base - linea.ascent()));
        ++n;
    }
    m.layout->endLayout();
    m.visibles = n;
    m.alto = n * alto;
    // Worked out when painted, not for every width measured.
    m.ultima.clear();
}

void pintarLineas(QPainter &p, MaquetaDeLineas &m, const QString &texto, const Estilo &estilo,
                  Qt::Alignment alineacion, QPointF origen, qreal ancho, int desde, int hasta) {
    if (m.cortado && m.visibles > 0 && m.ultima.isNull())
        m.ultima = conElipsis(*m.layout, m.visibles, m.ancho, texto, estilo);
    p.setFont(estilo.fuente);
    for (int i = desde; i < hasta; ++i)
        m.layout->lineAt(i).draw(&p, origen);
    if (m.cortado && m.visibles > 0) {
        const QTextLine ultima = m.layout->lineAt(m.visibles - 1);
        const QFontMetricsF fm(estilo.fuente);
        qreal x = 0;
        const qreal largo = fm.horizontalAdvance(m.ultima);
        if (alineacion & Qt::AlignHCenter)
            x = (ancho - largo) / 2;
        else if (alineacion & Qt::AlignRight)
            x = ancho - largo;
        p.drawText(origen + QPointF(x, ultima.y() + ultima.ascent()), m.ultima);
    }
}

} // namespace lineas

const Texto::Maqueta &Texto::_maqueta(qreal ancho) const {
    ancho = qMax<qreal>(ancho, 1);
    if (_cache.ancho == ancho && _cache.layout)
        return _cache;
    if (_otra.ancho == ancho && _otra.layout) {
        std::swap(_cache, _otra);
        return _cache;
    }
    lineas::maquetar(_cache, _texto, _estilo, _alineacion, _maximo, ancho);
    return _cache;
}

int Texto::lineas() const {
    return _maqueta(width()).visibles;
}

QRectF cajaDeLineas(const QTextLayout &capa, int lineas, QPointF origen) {
    QRectF caja;
    for (int i = 0; i < std::min(lineas, capa.lineCount()); ++i)
        caja |= capa.lineAt(i).naturalTextRect();
    return caja.translated(origen);
}

QRectF Texto::cajaDeLasLineas() const {
    const Maqueta &m = _maqueta(width());
    return cajaDeLineas(*m.layout, m.visibles);
}

bool Texto::estimado() const {
    return _maximo == 0 && !_visto && _texto.size() > kLargoPerezoso;
}

int Texto::_altoEstimado(int ancho) const {
    Medidas &m = medidas()[this];
    if (m.largos.empty()) {
        int linea = 0;
        for (const QChar c : _texto) {
            if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                m.largos.push_back(linea);
                linea = 0;
            } else if (c != u'\r') {
                ++linea;
            }
        }
        m.largos.push_back(linea);
    }
    const QFontMetricsF fm(_estilo.fuente);
    const qreal porLinea = std::max(1.0, std::floor(ancho / std::max(1.0, fm.averageCharWidth())));
    qint64 lineas = 0;
    for (const int largo : m.largos)
        lineas += std::max<qint64>(1, qCeil(largo / porLinea));
    return qCeil(qreal(lineas) * _estilo.altoDeLinea());
}

int Texto::heightForWidth(int w) const {
    // A long text not yet drawn is not laid out to be measured; nor at a width as wide as its
    // longest line, which a layout asks for its own natural size and where each line is one.
    if (estimado() || (_maximo == 0 && _texto.size() > kLargoPerezoso && w >= sizeHint().width()))
        return _altoEstimado(qMax(w, 1));
    // A layout pass asks again and again for the width the text already has: its layout answers.
    if (_cache.layout && _cache.ancho == qMax<qreal>(w, 1))
        return qCeil(_cache.alto);
    // Nor for the few other widths it tries: each would be a whole layout again.
    const int ancho = qMax(w, 1);
    Medidas &m = medidas()[this];
    for (const QPoint &a : m.alturas)
        if (a.x() == ancho)
            return a.y();
    // A one-line text well inside the width takes one line: no layout needed to know it.
    if (m.natural < 0)
        m.natural = anchoDeUnaLinea(_texto, _estilo.fuente);
    if (cabeEnUnaLinea(m.natural, _estilo.fuente, ancho))
        return qCeil(_estilo.altoDeLinea());
    // Measuring at another width must not disturb the layout being painted: the new layout is
    // kept aside, for when the text is drawn at that width (a long text's only its height: two
    // layouts of a whole norm would hold its memory twice).
    Maqueta guardada = std::move(_cache);
    _cache = {};
    const int h = qCeil(_maqueta(w).alto);
    if (guardada.layout) {
        _otra = _texto.size() > kLargoPerezoso ? Maqueta{} : std::move(_cache);
        _cache = std::move(guardada);
    }
    if (m.alturas.size() == m.alturas.capacity())
        m.alturas.remove(0);
    m.alturas.append(QPoint(ancho, h));
    return h;
}

QSize Texto::sizeHint() const {
    const QFontMetricsF fm(_estilo.fuente);
    Medidas &m = medidas()[this];
    if (m.masLarga < 0) {
        qreal ancho = 0;
        if (_texto.size() > kLargoPerezoso) {
            // A long text is not shaped line by line to know its longest one.
            qsizetype mas = 0;
            for (qsizetype desde = 0; desde <= _texto.size();) {
                qsizetype fin = _texto.indexOf(u'\n', desde);
                if (fin < 0)
                    fin = _texto.size();
                mas = std::max(mas, fin - desde);
                desde = fin + 1;
            }
            ancho = qreal(mas) * fm.averageCharWidth();
        } else {
            ancho = lineaMasAncha(_texto, _estilo.fuente, m.natural);
        }
        m.masLarga = qCeil(ancho) + 1;
    }
    const int ancho = int(m.masLarga);
    return QSize(ancho, _texto.size() > kLargoPerezoso && _maximo == 0 ? _altoEstimado(ancho)
                                                                       : heightForWidth(ancho));
}

QSize Texto::minimumSizeHint() const {
    return QSize(0, qCeil(_estilo.altoDeLinea()));
}

void Texto::resizeEvent(QResizeEvent *) {
    _informar();
}

void Texto::changeEvent(QEvent *e) {
    if (e->type() == QEvent::FontChange && font() != _estilo.fuente)
        setFont(_estilo.fuente);
    QWidget::changeEvent(e);
}

void Texto::paintEvent(QPaintEvent *e) {
    _maqueta(width());
    Maqueta &m = _cache;
    if (!std::exchange(_visto, true) && _texto.size() > kLargoPerezoso && qCeil(m.alto) != height())
        // Drawn for the first time: from now on its height is the real one.
        updateGeometry();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(_estilo.colorEn(Colores::de(), palette().color(QPalette::WindowText)));
    const int hasta = m.cortado ? m.visibles - 1 : m.visibles;
    // Lines stand one line height apart: only those the paint covers are drawn.
    const qreal alto = _estilo.altoDeLinea();
    const int desde = std::clamp(int(std::floor(e->rect().top() / alto)) - 1, 0, hasta);
    const int fin = std::clamp(int(std::ceil((e->rect().bottom() + 1) / alto)) + 1, desde, hasta);
    lineas::pintarLineas(p, m, _texto, _estilo, _alineacion, QPointF(0, 0), width(), desde, fin);
}

// ---- LineasDeTexto ------------------------------------------------------------------------------

LineasDeTexto::LineasDeTexto(const Estilo &estilo, int maximoDeLineas)
    : _estilo(estilo), _maximo(qMax(0, maximoDeLineas)) {}

void LineasDeTexto::setTexto(const QString &texto) {
    if (texto == _texto)
        return;
    _texto = texto;
    _olvidar();
}

void LineasDeTexto::setEstilo(const Estilo &estilo) {
    _estilo = estilo;
    _olvidar();
}

void LineasDeTexto::_olvidar() {
    _maqueta = {};
    _altos.olvidar();
    _natural = -1;
    _masLarga = -1;
}

QSize LineasDeTexto::sizeHint() const {
    if (_masLarga < 0)
        _masLarga = qCeil(lineaMasAncha(_texto, _estilo.fuente, _natural)) + 1;
    return QSize(_masLarga, heightForWidth(_masLarga));
}

QSize LineasDeTexto::minimumSizeHint() const {
    return QSize(0, qCeil(_estilo.altoDeLinea()));
}

int LineasDeTexto::heightForWidth(int w) const {
    const int ancho = qMax(w, 1);
    if (_maqueta.layout && _maqueta.ancho == ancho)
        return qCeil(_maqueta.alto);
    return _altos.de(ancho, [&](int a) {
        // As Texto: a text of one line well inside the width takes one line, unmeasured.
        if (_natural < 0)
            _natural = anchoDeUnaLinea(_texto, _estilo.fuente);
        if (cabeEnUnaLinea(_natural, _estilo.fuente, a))
            return qCeil(_estilo.altoDeLinea());
        lineas::maquetar(_maqueta, _texto, _estilo, Qt::AlignLeft, _maximo, a);
        return qCeil(_maqueta.alto);
    });
}

void LineasDeTexto::pintar(QPainter &p, const QRect &caja, const QColor &color) const {
    const qreal ancho = qMax(caja.width(), 1);
    if (!_maqueta.layout || _maqueta.ancho != ancho)
        lineas::maquetar(_maqueta, _texto, _estilo, Qt::AlignLeft, _maximo, ancho);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(_estilo.colorEn(Colores::de(), color));
    const int hasta = _maqueta.cortado ? _maqueta.visibles - 1 : _maqueta.visibles;
    lineas::pintarLineas(p, _maqueta, _texto, _estilo, Qt::AlignLeft, caja.topLeft(), caja.width(), 0, hasta);
}

} // namespace tavia
