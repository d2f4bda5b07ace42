// The reader of radar links: any text as a link, parsed strictly (as the single instance does)
// and tolerantly.
#include "piezas/enlace_pendiente.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t largo) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(largo));
    for (const auto modo : {QUrl::StrictMode, QUrl::TolerantMode}) {
        const auto enlace = tavia::EnlaceDelRadar::de(QUrl(texto, modo));
        if (enlace && enlace->idJuicio &&
            (enlace->idJuicio->isEmpty() || *enlace->idJuicio == u".." || *enlace->idJuicio == u"."))
            __builtin_trap(); // a trial number goes into a request path: it must name one resource
    }
    return 0;
}
