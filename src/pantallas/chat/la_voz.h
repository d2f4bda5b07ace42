#pragma once

#include "plataforma/motor_de_voz.h"

#include <optional>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tavia::chat {

// Reading messages aloud, one at a time for the whole program. `leyendo` holds the text, as stored,
// of the message being read (what each action row compares with its own text), and `cambio` tells
// every change. Each reading has its own identifier ("v1", "v2", …); the end the voice reports for
// a reading that is no longer the current one changes nothing. A failing voice never reaches the
// user: the failure is logged and the reading is over.
class LaVoz : public QObject {
    Q_OBJECT
public:
    static LaVoz &instancia();

    static const std::optional<QString> &leyendo();
    // Reads the message aloud as plain text, in Ecuadorian Spanish, cutting any other reading.
    // Never raises.
    static QCoro::Task<> leer(QString texto);
    // Stops any reading. Never raises.
    static QCoro::Task<> callar();

Q_SIGNALS:
    void cambio();

private:
    LaVoz() = default;
    void _poner(std::optional<QString> leyendo);
    void _alTerminar(const QString &id);

    friend void usarLaVoz(plataforma::MotorDeVoz &motor);
    friend void reiniciarLaVoz();

    plataforma::MotorDeVoz *_motor = nullptr; // the system's when none was given
    std::optional<QString> _leyendo;
    quint64 _lecturas = 0;
    std::optional<QString> _actual;
    bool _conAviso = false; // whether the voice's end callback is installed
};

// Tests only: the voice that LaVoz speaks through, and forgetting its state (the counter excepted,
// which never goes back within a run).
void usarLaVoz(plataforma::MotorDeVoz &motor);
void reiniciarLaVoz();

} // namespace tavia::chat
