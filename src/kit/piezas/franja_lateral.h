#pragma once

#include <QScrollArea>

namespace tavia {

// A row of chips wider than its place, that scrolls sideways: no bars and no Tab stop of its own
// (the keyboard goes to the chips, and a chip it reaches beyond the edge comes into view). A mouse
// wheel turned up or down over it scrolls it sideways until its end, and then the page around it,
// so that a mouse without a sideways wheel reaches every chip. The row is as high as its content.
class FranjaLateral : public QScrollArea {
    Q_OBJECT
public:
    explicit FranjaLateral(QWidget *fila, QWidget *padre = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void _ajustar();
};

} // namespace tavia
