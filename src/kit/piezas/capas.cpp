#include "piezas/capas.h"

#include <QVBoxLayout>

namespace tavia {

QVBoxLayout *columnaEn(QWidget *w, int separacion) {
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(separacion);
    return c;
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
