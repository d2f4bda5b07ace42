#pragma once

#include <QPointF>
#include <QRect>

class QBrush;
class QPainter;
class QPixmap;

namespace tavia {

// Qt's raster engine hands a fill of more than about 96 rows to a pool of threads, started the
// first time one is needed. On a start-up page that is painted once, starting them costs several
// times the fill itself: these paint the same pixels in bands low enough to stay on this thread.
inline constexpr int kFilasPorFranja = 90;

void rellenarEnFranjas(QPainter &p, const QRect &caja, const QBrush &pincel);

// The picture at `donde`, in bands when it is drawn pixel for pixel onto whole pixels; scaled or
// between pixels, it is drawn whole, so that smoothing reads across what would be the bands' edges.
void dibujarEnFranjas(QPainter &p, QPointF donde, const QPixmap &imagen);

} // namespace tavia
