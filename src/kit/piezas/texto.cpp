#include "piezas/texto.h"

#include "piezas/accesible.h"
#include "piezas/marcas.h"
#include "piezas/sin_corte.h"
#include "tema/tema.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPoint>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVarLengthArray>

#include <limits>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

const QString kElipsis = u"…"_s;

// What a text measured at widths other than the one it is laid out at, kept beside it until its
// text or style changes: heights by width (x the width, y the height), and the width of a text of
// one line without breaks (-1 until measured, 0 for any other text).
struct Medidas {
    QVarLengthArray<QPoint, 4> alturas;
    qreal natural = -1;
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
    update();
}

void Texto::_cambio() {
    _cache.ancho = -1;
    medidas().remove(this);
    updateGeometry();
    update();
    _informar();
}

void Texto::_informar() {
    // Only a laid-out width says whether the text fits.
    if (width() <= 0)
        return;
    const bool seSale = _maqueta(width()).cortado;
    if (seSale != _seSale) {
        _seSale = seSale;
        Q_EMIT seSaleCambio(_seSale);
    }
}

const Texto::Maqueta &Texto::_maqueta(qreal ancho) const {
    ancho = qMax<qreal>(ancho, 1);
    if (_cache.ancho == ancho && _cache.layout)
        return _cache;
    Maqueta &m = _cache;
    m.ancho = ancho;
    m.layout = std::make_unique<QTextLayout>(paraMaquetar(_texto), _estilo.fuente);
    QTextOption opcion(_alineacion);
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m.layout->setTextOption(opcion);
    const qreal alto = _estilo.altoDeLinea();
    const qreal base = _estilo.lineaBase();
    m.layout->beginLayout();
    int n = 0;
    m.cortado = false;
    while (true) {
        QTextLine linea = m.layout->createLine();
        if (!linea.isValid())
            break;
        if (_maximo > 0 && n == _maximo) {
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
    return m;
}

int Texto::lineas() const {
    return _maqueta(width()).visibles;
}

int Texto::heightForWidth(int w) const {
    // A layout pass asks again and again for the width the text already has: its layout answers.
    if (_cache.layout && _cache.ancho == qMax<qreal>(w, 1))
        return qCeil(_cache.alto);
    // Nor for the few other widths it tries: each would be a whole layout again.
    const int ancho = qMax(w, 1);
    Medidas &m = medidas()[this];
    for (const QPoint &a : m.alturas)
        if (a.x() == ancho)
            return a.y();
    // A one-line text well inside the width takes one line: no layout needed to know it. The margin
    // covers what a last letter may lean out past its advance, which the line breaker counts.
    if (m.natural < 0) {
        const bool unaLinea = !_texto.isEmpty() && !_texto.contains(u'\n') && !_texto.contains(u'\r') &&
                              !_texto.contains(QChar::LineSeparator) &&
                              !_texto.contains(QChar::ParagraphSeparator);
        m.natural = unaLinea ? QFontMetricsF(_estilo.fuente).horizontalAdvance(_texto) : 0;
    }
    if (m.natural > 0 && m.natural + QFontMetricsF(_estilo.fuente).height() <= ancho)
        return qCeil(_estilo.altoDeLinea());
    // Measuring at another width must not disturb the layout being painted.
    Maqueta guardada = std::move(_cache);
    _cache = {};
    const int h = qCeil(_maqueta(w).alto);
    if (guardada.layout)
        _cache = std::move(guardada);
    if (m.alturas.size() == m.alturas.capacity())
        m.alturas.remove(0);
    m.alturas.append(QPoint(ancho, h));
    return h;
}

QSize Texto::sizeHint() const {
    const QFontMetricsF fm(_estilo.fuente);
    qreal ancho = 0;
    for (const QString &linea : _texto.split(u'\n'))
        ancho = qMax(ancho, fm.horizontalAdvance(linea));
    ancho = qCeil(ancho) + 1;
    return QSize(int(ancho), heightForWidth(int(ancho)));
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

void Texto::paintEvent(QPaintEvent *) {
    _maqueta(width());
    Maqueta &m = _cache;
    if (m.cortado && m.visibles > 0 && m.ultima.isNull())
        m.ultima = conElipsis(*m.layout, m.visibles, m.ancho, _texto, _estilo);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(_estilo.colorEn(Colores::de(), palette().color(QPalette::WindowText)));
    p.setFont(_estilo.fuente);
    const int hasta = m.cortado ? m.visibles - 1 : m.visibles;
    for (int i = 0; i < hasta; ++i)
        m.layout->lineAt(i).draw(&p, QPointF(0, 0));
    if (m.cortado && m.visibles > 0) {
        const QTextLine ultima = m.layout->lineAt(m.visibles - 1);
        const QFontMetricsF fm(_estilo.fuente);
        qreal x = 0;
        const qreal ancho = fm.horizontalAdvance(m.ultima);
        if (_alineacion & Qt::AlignHCenter)
            x = (width() - ancho) / 2;
        else if (_alineacion & Qt::AlignRight)
            x = width() - ancho;
        p.drawText(QPointF(x, ultima.y() + ultima.ascent()), m.ultima);
    }
}

} // namespace tavia
