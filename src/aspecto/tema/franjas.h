#pragma once

#include <QPainter>
#include <QPointF>
#include <QRect>

#include <algorithm>
#include <cmath>

class QBrush;
class QImage;
class QPixmap;

namespace tavia {

// Qt's raster engine hands a fill of more than about 96 rows to a pool of threads, started the
// first time one is needed. On a start-up page that is painted once, starting them costs several
// times the fill itself: these paint the same pixels in bands low enough to stay on this thread.
inline constexpr int kFilasPorFranja = 90;

void rellenarEnFranjas(QPainter &p, const QRect &caja, const QBrush &pincel);

// The picture at `donde`, in bands when it is drawn pixel for pixel onto whole pixels; scaled or
// between pixels, it is drawn whole, so that smoothing reads across what would be the bands' edges.
// Under a clip of several rectangles a row each row is that many spans: `filas` keeps a band of such
// rows under the limit.
void dibujarEnFranjas(QPainter &p, QPointF donde, const QPixmap &imagen);
void dibujarEnFranjas(QPainter &p, QPointF donde, const QImage &imagen, int filas = kFilasPorFranja);

// An antialiased shape is several spans a row (one per run of pixels of one coverage), so even a
// small round one crosses that limit. `pintar` paints the shape; it is run once per band of at most
// `filas` device rows under a clip of that band, and a clip only drops whole spans, so the pixels
// are the ones the shape paints in one go. `caja` holds the shape, in the painter's coordinates at
// the call; `pintar` may turn the painter, as long as it restores it.
template <typename Pintar> void enFranjas(QPainter &p, const QRectF &caja, int filas, Pintar pintar) {
    const qreal escala = std::max<qreal>(1, std::abs(p.deviceTransform().m22()));
    const int paso = std::max(1, int(filas / escala));
    const int arriba = int(std::floor(caja.top()));
    const int abajo = int(std::ceil(caja.bottom()));
    if (abajo - arriba <= paso || p.deviceTransform().isRotating()) {
        pintar();
        return;
    }
    const int izquierda = int(std::floor(caja.left())) - 1;
    const int ancho = int(std::ceil(caja.right())) + 1 - izquierda;
    for (int y = arriba; y < abajo; y += paso) {
        p.save();
        p.setClipRect(QRect(izquierda, y, ancho, std::min(paso, abajo - y)), Qt::IntersectClip);
        pintar();
        p.restore();
    }
}

} // namespace tavia
