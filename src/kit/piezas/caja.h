#pragma once

#include "tema/colores.h"

#include <optional>
#include <QMarginsF>
#include <QWidget>

class QPainter;

namespace tavia {

// How a box is painted: fill, 1-pixel border and corner radius, all from the theme.
struct Aspecto {
    std::optional<Tinta> relleno;
    std::optional<Tinta> borde;
    qreal radio = 0;

    // Paints the box in `caja`; the border is drawn inside it.
    void pintar(QPainter &p, const QRectF &caja, const Colores &c) const;
};

// A painted box around one content widget, with padding inside its border (the border's pixel
// comes on top of the padding, as the design measures it). Made without one, it holds its contents
// in its own column (layout(), a QVBoxLayout with no spacing): a box of many parts needs no widget
// of its own between them.
class Caja : public QWidget {
    Q_OBJECT
public:
    Caja(QWidget *hijo, const Aspecto &aspecto, const QMarginsF &relleno, QWidget *padre = nullptr);

    void setAspecto(const Aspecto &aspecto);
    const Aspecto &aspecto() const { return _aspecto; }
    QWidget *hijo() const { return _hijo; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *_hijo = nullptr;
    Aspecto _aspecto;
};

QMargins redondear(const QMarginsF &m);

} // namespace tavia
