#include "piezas/disposicion.h"

#include <QAbstractScrollArea>

#include "tema/franjas.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <algorithm>
#include <cmath>
#include <QBoxLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tavia {

namespace {

// One child, as wide as the space up to a cap, centred; the cap comes from the window's class.
class DisposicionDeColumna : public QLayout {
public:
    DisposicionDeColumna(Columna *dueno) : QLayout(dueno), _dueno(dueno) { setContentsMargins(0, 0, 0, 0); }
    ~DisposicionDeColumna() override { delete _item; }

    void addItem(QLayoutItem *item) override {
        delete _item;
        _item = item;
    }
    int count() const override { return _item ? 1 : 0; }
    QLayoutItem *itemAt(int i) const override { return i == 0 ? _item : nullptr; }
    QLayoutItem *takeAt(int i) override {
        if (i != 0 || !_item)
            return nullptr;
        QLayoutItem *r = _item;
        _item = nullptr;
        return r;
    }
    Qt::Orientations expandingDirections() const override {
        return _item ? (_item->expandingDirections() | Qt::Horizontal) : Qt::Horizontal;
    }
    QSize sizeHint() const override {
        if (!_item)
            return {};
        QSize s = _item->sizeHint();
        if (const auto t = _dueno->tope())
            s.setWidth(qMin(s.width(), int(std::floor(*t))));
        return s;
    }
    QSize minimumSize() const override { return _item ? _item->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return _item && _item->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return _item ? _item->heightForWidth(_ancho(w)) : 0; }
    void setGeometry(const QRect &r) override {
        QLayout::setGeometry(r);
        if (!_item)
            return;
        const int w = _ancho(r.width());
        _item->setGeometry(QRect(r.x() + (r.width() - w) / 2, r.y(), w, r.height()));
    }

private:
    int _ancho(int disponible) const {
        const auto t = _dueno->tope();
        return t ? qMin(disponible, int(std::floor(*t))) : disponible;
    }
    Columna *_dueno = nullptr;
    QLayoutItem *_item = nullptr;
};

} // namespace

Columna::Columna(QWidget *hijo, std::optional<qreal> anchoMaximo, QWidget *padre)
    : QWidget(padre), _hijo(hijo), _anchoMaximo(anchoMaximo) {
    auto *capa = new DisposicionDeColumna(this);
    capa->addWidget(hijo);
    setSizePolicy(hijo->sizePolicy());
    new VigiaDeVentana(this, [this, capa] {
        capa->invalidate();
        updateGeometry();
    });
}

std::optional<qreal> Columna::tope() const {
    const Tamano::Clase clase = Tamano::de(this);
    if (clase == Tamano::telefono)
        return std::nullopt;
    const qreal t = _anchoMaximo.value_or(clase == Tamano::ipadVertical ? 560 : 620);
    if (std::isinf(t))
        return std::nullopt;
    return t;
}

ConLateral::ConLateral(QWidget *principal, QWidget *lateral, qreal anchoLateral, qreal separacion,
                       bool lateralPrimero, QWidget *padre)
    : QWidget(padre), _principal(principal), _lateral(lateral), _anchoLateral(anchoLateral),
      _separacion(separacion), _lateralPrimero(lateralPrimero) {
    _cajaLateral = new QWidget(this);
    auto *caja = new QVBoxLayout(_cajaLateral);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(_lateral);
    // Side by side, the main part keeps its own height at the top of a box as tall as the row: an
    // item aligned in its row would be held to the layouts' cap of 524,287 px, and a long text cut
    // there. The side part, short, is aligned at the top of the row.
    _cajaPrincipal = new QWidget(this);
    auto *principalEnCaja = new QVBoxLayout(_cajaPrincipal);
    principalEnCaja->setContentsMargins(0, 0, 0, 0);
    principalEnCaja->setSpacing(0);
    principalEnCaja->addWidget(_principal);
    principalEnCaja->addStretch(1);
    _capa = new QBoxLayout(QBoxLayout::TopToBottom, this);
    _capa->setContentsMargins(0, 0, 0, 0);
    _capa->addWidget(_cajaPrincipal, 1);
    _capa->addWidget(_cajaLateral, 0);
    _disponer();
    new VigiaDeVentana(this, [this] { _disponer(); });
}

void ConLateral::_disponer() {
    const bool lado = esAncha(this);
    if (_dispuesto && lado == _lado)
        return;
    _dispuesto = true;
    _lado = lado;
    if (_lado) {
        _capa->setDirection(QBoxLayout::LeftToRight);
        _capa->setSpacing(qRound(_separacion));
        _capa->setAlignment(_cajaLateral, Qt::AlignTop);
        _cajaLateral->setFixedWidth(qRound(_anchoLateral));
    } else {
        _capa->setDirection(_lateralPrimero ? QBoxLayout::BottomToTop : QBoxLayout::TopToBottom);
        _capa->setSpacing(12);
        _capa->setAlignment(_cajaLateral, Qt::Alignment());
        _cajaLateral->setMinimumWidth(0);
        _cajaLateral->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    _capa->invalidate();
    updateGeometry();
}

DisposicionDeRejilla::DisposicionDeRejilla(int columnas, qreal separacion, QWidget *padre)
    : QLayout(padre), _columnas(columnas), _separacion(separacion) {
    setContentsMargins(0, 0, 0, 0);
}

DisposicionDeRejilla::~DisposicionDeRejilla() {
    qDeleteAll(_items);
}

void DisposicionDeRejilla::addItem(QLayoutItem *item) {
    _items.append(item);
}

QLayoutItem *DisposicionDeRejilla::takeAt(int i) {
    if (i < 0 || i >= _items.size())
        return nullptr;
    return _items.takeAt(i);
}

namespace {

int altoDe(QLayoutItem *item, int ancho) {
    if (item->isEmpty())
        return 0;
    const int h = item->hasHeightForWidth() ? item->heightForWidth(ancho) : item->sizeHint().height();
    return qMax(h, item->minimumSize().height());
}

} // namespace

int DisposicionDeRejilla::_disponer(const QRect &r, bool aplicar) const {
    const int gap = qRound(_separacion);
    int y = r.y();
    if (_columnas <= 1) {
        bool primero = true;
        for (QLayoutItem *item : _items) {
            if (!primero)
                y += gap;
            primero = false;
            const int h = altoDe(item, r.width());
            if (aplicar)
                item->setGeometry(QRect(r.x(), y, r.width(), h));
            y += h;
        }
        return y - r.y();
    }
    const qreal paso = (r.width() + _separacion) / _columnas; // slot plus its gap
    auto x0 = [&](int c) { return r.x() + qRound(c * paso); };
    auto ancho = [&](int c) { return qRound((c + 1) * paso - _separacion) - qRound(c * paso); };
    for (qsizetype inicio = 0; inicio < _items.size(); inicio += _columnas) {
        if (inicio > 0)
            y += gap;
        int alto = 0;
        for (int c = 0; c < _columnas && inicio + c < _items.size(); ++c)
            alto = qMax(alto, altoDe(_items[inicio + c], ancho(c)));
        if (aplicar)
            for (int c = 0; c < _columnas && inicio + c < _items.size(); ++c)
                _items[inicio + c]->setGeometry(QRect(x0(c), y, ancho(c), alto));
        y += alto;
    }
    return y - r.y();
}

QSize DisposicionDeRejilla::sizeHint() const {
    int ancho = 0;
    for (QLayoutItem *item : _items)
        ancho = qMax(ancho, item->sizeHint().width());
    const int n = qMax(1, _columnas);
    const int w = n * ancho + (n - 1) * qRound(_separacion);
    return QSize(w, heightForWidth(w));
}

QSize DisposicionDeRejilla::minimumSize() const {
    int ancho = 0;
    for (QLayoutItem *item : _items)
        ancho = qMax(ancho, item->minimumSize().width());
    const int n = qMax(1, _columnas);
    return QSize(n * ancho + (n - 1) * qRound(_separacion), 0);
}

int DisposicionDeRejilla::heightForWidth(int w) const {
    return _disponer(QRect(0, 0, w, 0), false);
}

void DisposicionDeRejilla::setGeometry(const QRect &r) {
    QLayout::setGeometry(r);
    _disponer(r, true);
}

Rejilla::Rejilla(int columnas, const QList<QWidget *> &hijos, qreal separacion, QWidget *padre)
    : QWidget(padre) {
    _capa = new DisposicionDeRejilla(columnas, separacion, this);
    for (QWidget *h : hijos)
        _capa->addWidget(h);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

ConFranja::ConFranja(Tinta colorDeFranja, qreal anchoDeFranja, Tinta colorDeFondo,
                     std::optional<Tinta> colorDeBorde, qreal radio, const QMarginsF &relleno, QWidget *hijo,
                     QWidget *padre)
    : QWidget(padre), _franja(colorDeFranja), _anchoDeFranja(anchoDeFranja), _fondo(colorDeFondo),
      _borde(colorDeBorde), _radio(radio) {
    auto *capa = new QVBoxLayout(this);
    const qreal b = _borde ? 1 : 0;
    capa->setContentsMargins(qRound(b + _anchoDeFranja + relleno.left()), qRound(b + relleno.top()),
                             qRound(b + relleno.right()), qRound(b + relleno.bottom()));
    capa->addWidget(hijo);
    seguirAlTema(this);
}

void ConFranja::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colores &c = Colores::de();
    auto forma = [this](const QRectF &r, qreal radio) {
        // Square on the left, rounded on the right.
        QPainterPath camino;
        const qreal d = 2 * radio;
        camino.moveTo(r.topLeft());
        camino.lineTo(r.right() - radio, r.top());
        camino.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
        camino.lineTo(r.right(), r.bottom() - radio);
        camino.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
        camino.lineTo(r.left(), r.bottom());
        camino.closeSubpath();
        return camino;
    };
    const QPainterPath exterior = forma(rect(), _radio);
    p.fillPath(exterior, _fondo.en(c));
    p.save();
    p.setClipPath(exterior);
    const qreal b = _borde ? 1 : 0;
    p.fillRect(QRectF(b, b, _anchoDeFranja, height() - 2 * b), _franja.en(c));
    p.restore();
    if (_borde) {
        p.setPen(QPen(_borde->en(c), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(forma(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), qMax<qreal>(0, _radio - 0.5)));
    }
}

namespace {

// The glow of hero(): a circle of radius 1 about its centre, stretched to these radii, whose colour
// changes from its centre out to the stop kParadaFinal and is heroFin beyond it.
struct Brillo {
    QPointF centro;
    qreal radioX = 0;
    qreal radioY = 0;
};

constexpr qreal kParadaFinal = 0.58;

Brillo brilloDe(const QRectF &caja) {
    const qreal w = caja.width(), h = caja.height();
    return {QPointF(caja.left() + 0.82 * w, caja.top() + 0.08 * h), 1.15 * w, 1.2 * h};
}

} // namespace

QBrush hero(const Colores &colores, const QRectF &caja) {
    const qreal w = caja.width(), h = caja.height();
    const qreal s = qMax<qreal>(1, qMin(w, h));
    const Brillo brillo = brilloDe(caja);
    const QPointF centro = brillo.centro;
    QRadialGradient g(centro, s);
    g.setColorAt(0, colores.heroInicio);
    g.setColorAt(kParadaFinal, colores.heroFin);
    g.setColorAt(1, colores.heroFin);
    QBrush b(g);
    QTransform t;
    t.translate(centro.x(), centro.y());
    t.scale(brillo.radioX / s, brillo.radioY / s);
    t.translate(-centro.x(), -centro.y());
    b.setTransform(t);
    return b;
}

namespace {

// The image a painter fills over `caja`, when the pixels it fills there can be read back and copied
// as they are: 32-bit pixels painted one for one at whole-pixel offsets, opaque over whatever lies
// below, and every pixel of the box inside the image and under no clip. Null otherwise.
const QImage *imagenParaCopiar(QPainter &p, const QRect &caja, const QBrush &pincel) {
    const QPaintEngine *motor = p.paintEngine();
    const QTransform &t = p.deviceTransform();
    if (!motor || motor->type() != QPaintEngine::Raster || !motor->paintDevice() ||
        motor->paintDevice()->devType() != QInternal::Image || t.type() > QTransform::TxTranslate ||
        t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()) || p.hasClipping() || p.opacity() < 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || !pincel.isOpaque())
        return nullptr;
    const auto *imagen = static_cast<const QImage *>(motor->paintDevice());
    const QRect enLaImagen = caja.translated(qRound(t.dx()), qRound(t.dy()));
    const QRegion recorte = motor->systemClip();
    if (imagen->depth() != 32 || !imagen->rect().contains(enLaImagen) ||
        (!recorte.isEmpty() && !QRegion(enLaImagen).subtracted(recorte).isEmpty()))
        return nullptr;
    return imagen;
}

} // namespace

void rellenarConHero(QPainter &p, const QRect &caja, const Colores &colores) {
    const QBrush gradiente = hero(colores, caja);
    const QTransform &t = p.deviceTransform();
    if (caja.isEmpty() || t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) {
        rellenarEnFranjas(p, caja, gradiente);
        return;
    }
    // Reading the gradient's colour at each pixel costs many times a plain fill, and over much of the
    // page it reads heroFin: each band of rows is drawn from the gradient only across the ellipse
    // where the colour still changes (with room for the rounding of its table), and filled with
    // heroFin on either side. The raster engine steps the colour along a span from where the span
    // starts, so a pixel may come out one step from what a fill of the whole box gives it.
    const Brillo brillo = brilloDe(caja);
    constexpr qreal kHastaDondeCambia = kParadaFinal + 0.02;
    const qreal rx = kHastaDondeCambia * brillo.radioX, ry = kHastaDondeCambia * brillo.radioY;
    const QColor fin = colores.heroFin;
    const int filas = qMax(1, qFloor(qMin<qreal>(16, kFilasPorFranja / t.m22())));
    const int izquierda = caja.left(), derecha = caja.right() + 1;

    // The ellipse is symmetric about its centre's row and column: where the filled pixels can be read
    // back, each pixel right of the centre is a copy of its mirror on the left, and each row above
    // the centre a copy of its mirror below, so the gradient is read for each pair once. Column x
    // mirrors to ejeX - 1 - x and row y to ejeY - 1 - y, about the pixel edge or centre nearest the
    // glow's centre: its colour changes by a fraction of a step from one pixel to the next, so a
    // mirror half a pixel off the true centre changes a colour by a step at most.
    const QImage *imagen = imagenParaCopiar(p, caja, gradiente);
    const int ejeX = qRound(2 * brillo.centro.x()), ejeY = qRound(2 * brillo.centro.y());
    const bool espejoX = imagen && ejeX - derecha >= izquierda;
    const int columnaMedia = qFloor((ejeX + 1) / 2.0); // the first column copied from its mirror
    const int filaMedia = std::clamp(qFloor(ejeY / 2.0), caja.top(), caja.bottom() + 1); // the first below
    const int copiadasDesde =
        imagen ? std::clamp(ejeY - 1 - caja.bottom(), caja.top(), filaMedia) : filaMedia;
    const QPoint origen = imagen ? QPoint(qRound(t.dx()), qRound(t.dy())) : QPoint();
    // The engine paints into this very buffer whether or not the image shares it; a non-const
    // access would detach the image from it.
    const auto fila = [&](int y) {
        return reinterpret_cast<QRgb *>(const_cast<uchar *>(imagen->constScanLine(y + origen.y()))) +
               origen.x();
    };

    const auto pintarFilas = [&](int arriba, int abajo) {
        for (int y = arriba; y < abajo; y += filas) {
            const int alto = qMin(filas, abajo - y);
            // The ellipse reaches furthest in these rows at the one nearest its centre.
            const qreal dy = std::clamp<qreal>(brillo.centro.y(), y, y + alto) - brillo.centro.y();
            int desde = izquierda, hasta = izquierda;
            if (std::abs(dy) < ry) {
                const qreal a = rx * std::sqrt(1 - (dy / ry) * (dy / ry));
                hasta = std::clamp(qCeil(brillo.centro.x() + a) + 1, izquierda, derecha);
                desde = std::clamp(qFloor(brillo.centro.x() - a) - 1, izquierda, hasta);
            }
            int leidasHasta = hasta;
            if (espejoX) {
                leidasHasta = std::clamp(columnaMedia, desde, hasta);
                desde = std::clamp(ejeX - hasta, izquierda, desde);
            }
            if (desde > izquierda)
                p.fillRect(QRect(izquierda, y, desde - izquierda, alto), fin);
            if (leidasHasta > desde)
                p.fillRect(QRect(desde, y, leidasHasta - desde, alto), gradiente);
            if (derecha > hasta)
                p.fillRect(QRect(hasta, y, derecha - hasta, alto), fin);
            for (int f = y; leidasHasta < hasta && f < y + alto; ++f) {
                QRgb *pixeles = fila(f);
                std::reverse_copy(pixeles + ejeX - hasta, pixeles + ejeX - leidasHasta,
                                  pixeles + leidasHasta);
            }
        }
    };
    pintarFilas(caja.top(), copiadasDesde);
    pintarFilas(filaMedia, caja.bottom() + 1);
    for (int y = copiadasDesde; y < filaMedia; ++y)
        std::copy(fila(ejeY - 1 - y) + izquierda, fila(ejeY - 1 - y) + derecha, fila(y) + izquierda);
}

void sinParadaDelTabulador(QAbstractScrollArea *area) {
    area->setFocusPolicy(Qt::ClickFocus);
}

} // namespace tavia
