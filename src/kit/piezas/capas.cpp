/*
 * Builds margin-free columns on a widget, plain or of the kind that overflows instead of
 * squeezing, and empties a layout so it can be refilled.
 */
#include "piezas/capas.h"

#include <QVBoxLayout>

namespace tavia {

namespace {

QVBoxLayout *sinMargenes(QVBoxLayout *c, int separacion) {
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(separacion);
    return c;
}

} // namespace

QVBoxLayout *columnaEn(QWidget *w, int separacion) {
    return sinMargenes(new QVBoxLayout(w), separacion);
}

void ColumnaQueNoAprieta::setGeometry(const QRect &r) {
    // With 100 of height given and 140 needed at this width, the rows are laid out in 140 and the
    // last 40 fall below the edge.
    const int minimo = hasHeightForWidth() ? minimumHeightForWidth(r.width()) : minimumSize().height();
    QVBoxLayout::setGeometry(minimo > r.height() ? QRect(r.topLeft(), QSize(r.width(), minimo)) : r);
}

QVBoxLayout *columnaQueNoAprietaEn(QWidget *w, int separacion) {
    return sinMargenes(new ColumnaQueNoAprieta(w), separacion);
}

void vaciarCapa(QLayout *capa) {
    while (QLayoutItem *item = capa->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace tavia
