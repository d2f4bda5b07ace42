#include "piezas/formulario.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace tavia {

EnvioDeFormulario::EnvioDeFormulario(QWidget *dueno, Vista vista) : _dueno(dueno), _vista(std::move(vista)) {}

namespace {

void traerALaVista(QWidget *aviso) {
    QScrollArea *area = nullptr;
    for (QWidget *w = aviso->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    if (!area)
        return;
    // The banner has just been shown: where it sits is known once the pending layouts have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect enVista = area->viewport()->rect();
    const QRect caja(aviso->mapTo(area->viewport(), QPoint(0, 0)), aviso->size());
    if (!enVista.contains(caja))
        area->ensureWidgetVisible(aviso);
}

} // namespace

void EnvioDeFormulario::_traerALaVista() const {
    QWidget *aviso = _vista.aviso ? _vista.aviso() : nullptr;
    if (!aviso)
        return;
    if (aviso->isVisible()) {
        traerALaVista(aviso);
        return;
    }
    // A banner just put into a shown form appears on the loop's next turn, as Qt shows a widget
    // added to a layout: it is brought into view then.
    QTimer::singleShot(0, aviso, [aviso = QPointer<QWidget>(aviso)] {
        if (aviso && aviso->isVisible())
            traerALaVista(aviso);
    });
}

} // namespace tavia
