#pragma once

#include <functional>
#include <QLayoutItem>
#include <QRect>
#include <QSize>
#include <QSizePolicy>
#include <QWidget>

namespace tavia {

// A part of a widget that paints its parts itself, for Qt's box layouts to place as they would
// place a child widget of the same hints, policy and alignment (the rules of QWidgetItem). A
// widget that draws a few texts and shapes in a box then lays them out exactly as child widgets
// would stand, without a widget (its making, showing, events and paint) for each.
class PiezaDispuesta : public QLayoutItem {
public:
    struct Medidas {
        std::function<QSize()> sizeHint;
        std::function<QSize()> minimumSizeHint;
        // Empty: the height does not follow the width.
        std::function<int(int)> heightForWidth;
        QSizePolicy politica{QSizePolicy::Preferred, QSizePolicy::Preferred};
    };

    explicit PiezaDispuesta(Medidas medidas, Qt::Alignment alineacion = {});

    // As QWidget::setMaximumWidth: the layout is to be told (invalidarDisposicion).
    void setMaximumWidth(int ancho) { _maximo.setWidth(ancho); }
    // Where the layout put it, in the widget's coordinates, as a child widget's geometry.
    QRect caja() const { return _caja; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    // A part not shown is left out of the layout, as Qt's layouts pass over a hidden widget.
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;
    void setGeometry(const QRect &r) override;
    QRect geometry() const override { return _caja; }

private:
    QSize _sugerido() const; // the hint grown to the least hint and held to the maximum

    Medidas _medidas;
    QSize _maximo{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    QRect _caja;
};

// Marks `item` and every item under it as changed, as Qt does to a widget's layouts before it
// lays them out again: a layout that no widget holds is never told by one.
void invalidarDisposicion(QLayoutItem *item);

} // namespace tavia
