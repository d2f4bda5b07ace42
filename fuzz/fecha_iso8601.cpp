// The ISO 8601 reader: any text as a date the service wrote.
#include "common/iso8601.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t largo) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(largo));
    const auto partes = svc::iso8601::partes(texto);
    const auto fecha = svc::iso8601::fecha(texto);
    const auto fechaHora = svc::iso8601::fechaHora(texto);
    // The three read the same text: they agree on whether it is a date, and on the day written.
    if (partes.has_value() != fecha.has_value() || fecha.has_value() != fechaHora.has_value())
        __builtin_trap();
    if (fecha && (!fecha->isValid() || *fecha != partes->fecha))
        __builtin_trap();
    if (fechaHora)
        (void)fechaHora->toMSecsSinceEpoch();
    return 0;
}
