#include "piezas/enlaces_al_puntero.h"

#include <QMouseEvent>
#include <utility>

namespace tavia {

void EnlacesAlPuntero::mouseMoveEvent(QMouseEvent *e) {
    if (enlaceEn(e->position()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(e);
}

void EnlacesAlPuntero::mousePressEvent(QMouseEvent *e) {
    _apretado = e->button() == Qt::LeftButton ? enlaceEn(e->position()) : -1;
    if (_apretado < 0)
        QWidget::mousePressEvent(e);
}

void EnlacesAlPuntero::mouseReleaseEvent(QMouseEvent *e) {
    const int i = enlaceEn(e->position());
    const int antes = std::exchange(_apretado, -1);
    if (e->button() == Qt::LeftButton && i >= 0 && i == antes)
        pulsarEnlace(i);
    else
        QWidget::mouseReleaseEvent(e);
}

} // namespace tavia
