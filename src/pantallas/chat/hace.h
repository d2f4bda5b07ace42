#pragma once

#include "piezas/texto.h"

#include <QDateTime>
#include <QTimer>

namespace tavia::chat {

// How long ago something came, by the server's clock ("hace 5 minutos", "ayer", or the date),
// kept current every 30 s while shown.
class Hace : public Texto {
    Q_OBJECT
public:
    explicit Hace(QDateTime fecha, QWidget *padre = nullptr);

    void setFecha(QDateTime fecha);
    const QDateTime &fecha() const { return _fecha; }

    // The text for `fecha` seen at `ahora`: under a minute (or in the future) "hace un momento",
    // then minutes, hours up to 23, "ayer" up to two days, and the date after.
    static QString texto(const QDateTime &fecha, const QDateTime &ahora);

    static constexpr int kMsEntreCambios = 30'000;

private:
    void _rehacer();

    QDateTime _fecha;
    QTimer _reloj;
};

} // namespace tavia::chat
