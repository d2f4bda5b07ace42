#pragma once

#include "tema/colores.h"

#include <QRectF>
#include <QWidget>

class QPainter;

namespace tavia {

// The outline of a rounded rectangle as a 1-px stroke in dashes 4 long starting every 7, counted
// from the start of the outline: an empty slot rather than a box.
void pintarDiscontinuo(QPainter &p, const QRectF &caja, const QColor &color, qreal radio = 13);

// The dashed outline laid over the whole area of the widget it decorates (it becomes that
// widget's child, follows its size and lets every press through).
class Discontinuo : public QWidget {
    Q_OBJECT
public:
    Discontinuo(QWidget *decorada, Tinta color, qreal radio = 13);

    Tinta color() const { return _color; }
    // Repaints only when the colour really changes.
    void setColor(Tinta color);

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Tinta _color;
    qreal _radio{};
};

} // namespace tavia
