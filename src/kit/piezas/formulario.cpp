#include "piezas/formulario.h"

#include <QCoreApplication>
#include <QScrollArea>

namespace tavia {

EnvioDeFormulario::EnvioDeFormulario(QWidget *dueno, Vista vista) : _dueno(dueno), _vista(std::move(vista)) {}

void EnvioDeFormulario::_traerALaVista() const {
    QWidget *aviso = _vista.aviso ? _vista.aviso() : nullptr;
    if (!aviso || !aviso->isVisible())
        return;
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

} // namespace tavia
