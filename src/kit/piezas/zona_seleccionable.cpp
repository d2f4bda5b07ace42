#include "piezas/zona_seleccionable.h"

#include "piezas/pulsable.h"
#include "piezas/seleccion.h"

#include <QChildEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tavia {

ZonaSeleccionable::ZonaSeleccionable(QWidget *hijo, QWidget *padre) : QWidget(padre) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(hijo);
    new SeleccionEntreBloques(this);
    _seguir(this);
}

bool ZonaSeleccionable::en(const QWidget *w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<const ZonaSeleccionable *>(w))
            return true;
    return false;
}

void ZonaSeleccionable::_seguir(QObject *o) {
    if (!o->isWidgetType())
        return;
    o->installEventFilter(this);
    if (auto *l = qobject_cast<QLabel *>(o)) {
        // A label inside a tap target would swallow the press that belongs to the target.
        bool enUnBoton = false;
        for (QWidget *p = l->parentWidget(); p && p != this; p = p->parentWidget())
            enUnBoton = enUnBoton || qobject_cast<Pulsable *>(p);
        if (!enUnBoton)
            l->setTextInteractionFlags(l->textInteractionFlags() | Qt::TextSelectableByMouse);
    }
    for (QObject *h : o->children())
        _seguir(h);
}

bool ZonaSeleccionable::eventFilter(QObject *o, QEvent *e) {
    // A child is complete (its own class known) once it is polished, which comes before it shows.
    if (e->type() == QEvent::ChildPolished)
        _seguir(static_cast<QChildEvent *>(e)->child());
    return QWidget::eventFilter(o, e);
}

} // namespace tavia
