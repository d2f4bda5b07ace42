#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

namespace tavia {

// The radar's notice counter beside its destination. Nothing on this platform raises it.
class AvisoDelRadar : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int valor() const { return _valor; }
    void poner(int valor);

Q_SIGNALS:
    void cambio();

private:
    int _valor = 0;
};

AvisoDelRadar &avisoDelRadar();

// Push notifications do not exist on this platform: completes at once and does nothing.
QCoro::Task<> activarLasNotificaciones();

} // namespace tavia
