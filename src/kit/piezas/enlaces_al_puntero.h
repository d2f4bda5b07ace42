#pragma once

#include <QPointF>
#include <QWidget>

namespace tavia {

// A widget whose text holds links that the pointer follows as a browser's do: the pointer turns
// into a hand over a link, and a link is followed when the left button is released over the
// same link it was pressed on. Presses elsewhere go on to the parent as usual.
class EnlacesAlPuntero : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Follows link i as a tap would.
    virtual void pulsarEnlace(int i) = 0;

protected:
    // The link under p, in this widget's coordinates; -1 when none.
    virtual int enlaceEn(const QPointF &p) const = 0;

    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int _apretado = -1;
};

} // namespace tavia
