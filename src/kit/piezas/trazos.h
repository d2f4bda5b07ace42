#pragma once

#include "marca/svg.h"
#include "tema/letra.h"

#include <QPainter>
#include <QString>

// The line icons of the kit's pieces, as 24-unit SVG texts whose stroke is the slot "c".
namespace tavia::trazos {

QString icono(const QString &caminos, qreal grosor = 2, bool relleno = false);

extern const QString cruz;          // close, remove, clear
extern const QString chevronAbajo;
extern const QString chevronIzquierda;
extern const QString estrella;
extern const QString estrellaLlena;
extern const QString aviso;

// Paints an icon in `caja` with its slot filled with `color`.
void pintar(QPainter &p, const QRectF &caja, const QString &svg, const QColor &color);

} // namespace tavia::trazos

namespace tavia {
// Width of a text in a style, in logical pixels.
qreal anchoDe(const QString &texto, const Estilo &estilo);
} // namespace tavia
