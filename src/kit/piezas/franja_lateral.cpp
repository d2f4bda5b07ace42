#include "piezas/franja_lateral.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace tavia {

FranjaLateral::FranjaLateral(QWidget *fila, QWidget *padre) : QScrollArea(padre) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    // Sized here, not by the area: the area would squeeze the row to its chips' smallest widths
    // before scrolling it, cutting the last ones.
    setWidgetResizable(false);
    setWidget(fila);
    // The row lies on whatever is behind it: the scroll area would paint the style's window grey.
    fila->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row's chips change (a filter row redrawn): the strip takes the new height.
    fila->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ahora) {
        if (ahora && widget() && widget()->isAncestorOf(ahora))
            ensureWidgetVisible(ahora, 8, 0);
    });
}

QSize FranjaLateral::sizeHint() const {
    const QWidget *fila = widget();
    return fila ? fila->sizeHint() : QSize();
}

QSize FranjaLateral::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void FranjaLateral::wheelEvent(QWheelEvent *e) {
    const QPoint angulo = e->angleDelta();
    if (qAbs(angulo.y()) <= qAbs(angulo.x())) {
        QScrollArea::wheelEvent(e);
        return;
    }
    // Up and down move the row left and right; at its end the wheel is the page's.
    QScrollBar *barra = horizontalScrollBar();
    int pasos = e->pixelDelta().isNull()
                    ? angulo.y() * QApplication::wheelScrollLines() * barra->singleStep() / 120
                    : e->pixelDelta().y();
    if (e->inverted())
        pasos = -pasos;
    const int valor = qBound(barra->minimum(), barra->value() - pasos, barra->maximum());
    if (valor == barra->value()) {
        e->ignore();
        return;
    }
    barra->setValue(valor);
    e->accept();
}

void FranjaLateral::resizeEvent(QResizeEvent *e) {
    QScrollArea::resizeEvent(e);
    _ajustar();
}

bool FranjaLateral::eventFilter(QObject *o, QEvent *e) {
    // A layout never laid out asks nothing of it when chips come: their coming is watched too.
    if (o == widget() && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::ChildAdded ||
                          e->type() == QEvent::ChildRemoved)) {
        updateGeometry();
        if (e->type() == QEvent::LayoutRequest)
            _ajustar();
    }
    return QScrollArea::eventFilter(o, e);
}

void FranjaLateral::_ajustar() {
    // As wide as its chips want, or as the strip when they want less (the row's stretch takes the
    // rest); as high as the strip.
    if (QWidget *fila = widget())
        fila->resize(qMax(viewport()->width(), fila->sizeHint().width()), viewport()->height());
}

} // namespace tavia
