#pragma once

#include "piezas/chips.h"
#include "tema/colores.h"
#include "tema/letra.h"

#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStyleOptionViewItem>
#include <QTextLayout>

class QPainter;

namespace tavia {

// The layout of a painted row of a list: its pieces, placed in the row's coordinates, worked out
// once for a width and painted as often as the row is. The delegates of the long lists build their
// rows with these, so that no row is a widget.

// One painted piece of a row.
struct Pieza {
    enum class Clase {
        texto,
        parrafo,
        etiqueta,
        burbuja,
        divisor,
        anillo,
        estrella,
        franja,
        categoria,
        borde,
        propia
    };
    Clase clase = Clase::texto;
    QRectF caja;
    QString texto;
    Estilo estilo;
    QColor Colores::*color = &Colores::texto;
    AspectoDeBurbuja aspecto;
    qreal fraccion = 0;
    std::optional<bool> favorita;
    std::shared_ptr<QTextLayout> layout;
    // A paragraph cut to its first lines: how many of the layout's lines are drawn, `texto` (with
    // its ellipsis) standing for the last one; 0 draws every line.
    int lineas = 0;
    // What a piece of the `propia` class draws in its box.
    std::function<void(QPainter &, const QRectF &, const Colores &)> dibujo;
};

// An item of a wrapping group: its size and how to lay its pieces at a place.
struct Elemento {
    QSizeF tamano;
    std::function<void(QPointF, QList<Pieza> &)> colocar;
};

// Places items left to right, `hueco` apart, in runs `entreRenglones` apart, each item centred
// in its run's height. Returns the height used.
qreal fluir(const QList<Elemento> &elementos, QPointF origen, qreal ancho, qreal hueco, qreal entreRenglones,
            QList<Pieza> &piezas);
qreal alturaDeFlujo(const QList<Elemento> &elementos, qreal ancho, qreal hueco, qreal entreRenglones);

// A text on one line, cut with an ellipsis at `anchoMaximo`.
Elemento textoSuelto(const QString &texto, const Estilo &estilo, QColor Colores::*color, qreal anchoMaximo);
Estilo estiloDeEtiqueta(qreal tamano);
// A tag: capitals on an accent-tinted box.
Elemento etiqueta(const QString &texto, QColor Colores::*color, qreal tamano, qreal anchoMaximo);
Elemento burbuja(const AspectoDeBurbuja &a);
// A nested wrapping group as one item: its natural width, wrapped when the room is smaller.
Elemento grupo(const QList<Elemento> &hijos, qreal hueco, qreal entreRenglones, qreal anchoMaximo);
// A piece drawn by `dibujo` in `caja`.
Pieza piezaPropia(const QRectF &caja,
                  std::function<void(QPainter &, const QRectF &, const Colores &)> dibujo);
// An item drawn by `dibujo` in a box of `tamano`.
Elemento propia(QSizeF tamano, std::function<void(QPainter &, const QRectF &, const Colores &)> dibujo);

std::shared_ptr<QTextLayout> parrafo(const QString &texto, const Estilo &estilo,
                                     const QList<QTextLayout::FormatRange> &formatos, qreal ancho,
                                     qreal &alto);

// A paragraph laid out as the kit's Texto lays it out (each line on its style's baseline) at
// `ancho`, cut to `maximo` lines with an ellipsis ending the last (0: no cut), at `origen`.
struct ParrafoCortado {
    Pieza pieza;
    qreal alto = 0;
    bool cortado = false;
};
ParrafoCortado parrafoComoTexto(const QString &texto, const Estilo &estilo, qreal ancho, int maximo,
                                QPointF origen);
// Forgets the paragraphs laid out so far (they are kept across rows and lists): for tests and
// benches that measure a first layout.
void olvidarLosParrafos();

// A text on one line at the top left of `caja`, cut with an ellipsis at its width.
void pintarTexto(QPainter &p, const QRectF &caja, const QString &texto, const Estilo &e, const QColor &color);
void pintarPiezas(QPainter &p, const QList<Pieza> &piezas, const Colores &c);
// The keyboard's place in a list drawn by a delegate: a ring from the theme just inside `caja`, the
// current row's, while the list itself holds the focus.
void pintarAnilloDeFoco(QPainter &p, const QStyleOptionViewItem &opcion, const QRectF &caja, qreal radio);

} // namespace tavia
