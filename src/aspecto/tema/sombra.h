#pragma once

#include "tema/colores.h"

#include <QImage>
#include <QRectF>
#include <QtGlobal>

class QPainter;

namespace tavia {

// Paints the blurred shadow of a rounded box (the box itself is not painted). The blur follows
// the designers' blur radius: a Gaussian of sigma = radius × 0.57735 + 0.5.
void pintarSombra(QPainter &p, const QRectF &caja, qreal radio, const Sombra &s);

// How far a shadow reaches beyond its box on each side.
qreal alcanceDeSombra(const Sombra &s);

// Blurred shadows are kept for reuse up to this many bytes in all, the least recently painted
// going first; a shadow bigger than that on its own is painted and dropped.
inline constexpr qsizetype kBytesParaSombras = 8 * 1024 * 1024;
// What the kept shadows take now.
qsizetype bytesDeSombrasGuardadas();

// The shadow as one blur of the whole box, with no part of it reused: what `pintarSombra` draws,
// for tests to hold it to.
QImage sombraSinAtajos(QSizeF caja, qreal radio, const Sombra &s, qreal dpr = 1);

} // namespace tavia
