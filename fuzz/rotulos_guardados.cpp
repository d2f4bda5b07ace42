// The chat's reader of what the service stored with a turn (its links and their labels): the input
// is the text of the stored "enlaces" reference. Every kind is checked, so nothing may throw.
#include "common/json.h"
#include "proxy/chat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t largo) {
    svc::CuerpoJson referencia;
    referencia.poner("IdConversacionTurno", qint64(1)).poner("Tipo", u"enlaces");
    referencia.poner("Contenido",
                     QString::fromUtf8(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(largo)));
    const QList<svc::Json> referencias{svc::Json::decode(referencia.utf8())};
    if (const auto rotulos = tavia::chat::rotulosDe(referencias, 1))
        for (const auto &a : rotulos->articulos)
            (void)a.comoSeCita();
    (void)tavia::chat::enlacesDe(referencias, 1);
    return 0;
}
