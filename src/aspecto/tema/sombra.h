#pragma once

#include "tema/colores.h"

#include <QRectF>

class QPainter;

namespace tavia {

// Paints the blurred shadow of a rounded box (the box itself is not painted). The blur follows
// the designers' blur radius: a Gaussian of sigma = radius × 0.57735 + 0.5.
void pintarSombra(QPainter &p, const QRectF &caja, qreal radio, const Sombra &s);

// How far a shadow reaches beyond its box on each side.
qreal alcanceDeSombra(const Sombra &s);

} // namespace tavia
