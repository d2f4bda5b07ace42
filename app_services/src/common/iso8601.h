#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>

#include <optional>

namespace svc::iso8601 {

// One ISO 8601 text as written: the date, and when present the time and the zone offset.
struct Partes {
    QDate fecha;
    std::optional<QTime> hora;
    std::optional<int> desfaseSegundos; // "Z" is 0; none means local time
};

// Accepts "YYYY-MM-DD", then optionally "T" or a blank and "HH:MM[:SS[.fraction]]" (any fraction
// length), then optionally "Z", "±hh:mm", "±hhmm" or "±hh". Anything else gives none.
std::optional<Partes> partes(QStringView texto);

// The instant, as local time when the text has no zone; a date alone is local midnight.
std::optional<QDateTime> fechaHora(QStringView texto);

// While TZ is unset, glibc looks at the system zone file again on every conversion to local time;
// naming that same file in TZ makes it read it once. Changes nothing when TZ is set or elsewhere.
// Call at start-up, before any other thread runs (it sets an environment variable).
void fijarLaZonaDelSistema();

// The calendar date as written, never shifted by a time zone.
std::optional<QDate> fecha(QStringView texto);

} // namespace svc::iso8601
