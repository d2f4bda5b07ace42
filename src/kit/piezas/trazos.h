#pragma once

#include "marca/svg.h"
#include "tema/letra.h"

#include <QPainter>
#include <QString>

namespace tavia::trazos {

// Paints an icon (see iconoSvg) in `caja` with its slot "c" filled with `color`.
void pintar(QPainter &p, const QRectF &caja, const QString &svg, const QColor &color);

} // namespace tavia::trazos

namespace tavia {
// Width of a text in a style, in logical pixels.
qreal anchoDe(const QString &texto, const Estilo &estilo);
} // namespace tavia
