/*
 * Shows a date as elapsed time, recomputed by `_rehacer` at construction, on each timer tick and
 * whenever the date changes.
 */
#include "hace.h"

#include "piezas/formato.h"
#include "runtime/reloj.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavia::chat {

Hace::Hace(QDateTime fecha, QWidget *padre)
    : Texto({}, Letra::mono(11, {.color = &Colores::apagado}), padre), _fecha(std::move(fecha)) {
    setMaximoDeLineas(1);
    _reloj.setInterval(kMsEntreCambios);
    connect(&_reloj, &QTimer::timeout, this, &Hace::_rehacer);
    _reloj.start();
    // Fills the label now; the first tick comes a whole interval later.
    _rehacer();
}

void Hace::setFecha(QDateTime fecha) {
    _fecha = std::move(fecha);
    _rehacer();
}

void Hace::_rehacer() {
    setTexto(texto(_fecha, svc::Reloj::ahora()));
}

QString Hace::texto(const QDateTime &fecha, const QDateTime &ahora) {
    // Divisions drop the remainder: 119 s gives 1 minute, 7199 s gives 1 hour.
    const qint64 s = std::max<qint64>(0, fecha.msecsTo(ahora) / 1000);
    const qint64 m = s / 60;
    const qint64 h = s / 3600;
    if (m < 1)
        return u"hace un momento"_s;
    if (m < 60)
        return u"hace "_s + QString::number(m) + (m == 1 ? u" minuto"_s : u" minutos"_s);
    if (h <= 23)
        return u"hace "_s + QString::number(h) + (h == 1 ? u" hora"_s : u" horas"_s);
    // Counts elapsed hours, 24 to 47, not calendar days.
    if (h <= 47)
        return u"ayer"_s;
    return formato::fecha(std::optional<QDateTime>(fecha));
}

} // namespace tavia::chat
