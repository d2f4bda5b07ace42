/*
 * Wraps one child in a scroll area and passes the child's own height and size on to the layout
 * around it.
 */
#include "piezas/desplazable.h"

#include "piezas/disposicion.h"

namespace tavia {

Desplazable::Desplazable(QWidget *hijo, QWidget *padre) : QScrollArea(padre) {
    sinParadaDelTabulador(this);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setWidget(hijo);
    hijo->setAutoFillBackground(false); // setWidget turned it on
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int Desplazable::heightForWidth(int w) const {
    QWidget *h = widget();
    if (!h)
        return 0;
    // A child whose height does not depend on its width answers with its size hint, since
    // heightForWidth would give -1 for it.
    return h->hasHeightForWidth() ? h->heightForWidth(w) : h->sizeHint().height();
}

QSize Desplazable::sizeHint() const {
    QWidget *h = widget();
    return h ? h->sizeHint() : QSize();
}

} // namespace tavia
