/*
 * Keeps one number shared by the whole application and signals when it really changes; the holder
 * is made on first use and belongs to the application object.
 */
#include "piezas/aviso_del_radar.h"
#include "piezas/para_pruebas.h"

#include <QCoreApplication>

namespace tavia {

void AvisoDelRadar::poner(int valor) {
    if (valor == _valor)
        return;
    _valor = valor;
    Q_EMIT cambio();
}

AvisoDelRadar &avisoDelRadar() {
    static AvisoDelRadar *a = new AvisoDelRadar(QCoreApplication::instance());
    return *a;
}

void paraPruebas::reiniciarAvisoDelRadar() {
    auto &a = avisoDelRadar();
    // Resets to 0 without telling the listeners.
    const QSignalBlocker mudo(&a);
    a.poner(0);
}

QCoro::Task<> activarLasNotificaciones() {
    co_return;
}

} // namespace tavia
