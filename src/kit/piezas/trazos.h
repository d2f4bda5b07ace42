#pragma once

#include "marca/svg.h"
#include "tema/letra.h"

#include <QPainter>
#include <QString>

namespace tavia::trazos {

// Paints an icon (see iconoSvg) in `caja` with its slot "c" filled with `color`.
void pintar(QPainter &p, const QRectF &caja, const QString &svg, const QColor &color);

} // namespace tavia::trazos

class QWidget;

namespace tavia {
// Repaints a painted piece on every step of a theme change.
void seguirAlTema(QWidget *w);
// Width of a text in a style, in logical pixels.
qreal anchoDe(const QString &texto, const Estilo &estilo);
} // namespace tavia
