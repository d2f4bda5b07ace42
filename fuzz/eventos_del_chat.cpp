// The chat's reader of turn events: the first line of the input is the Content-Type header (or
// none when it is empty), the rest is the body. Only a body that its charset cannot decode may fail.
#include "common/excepciones.h"
#include "proxy/chat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t largo) {
    const QByteArray entrada(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(largo));
    const qsizetype corte = entrada.indexOf('\n');
    const QByteArray tipo = corte < 0 ? QByteArray() : entrada.left(corte);
    const QByteArray cuerpo = corte < 0 ? entrada : entrada.mid(corte + 1);
    const std::optional<QByteArray> cabecera = tipo.isEmpty() ? std::nullopt : std::optional(tipo);
    try {
        QList<tavia::chat::ChatMensaje> mensajes(1);
        for (const auto &e : tavia::chat::leerEventos(cuerpo, cabecera))
            mensajes.first() = mensajes.first().conEvento(e);
    } catch (const svc::FormatException &) {
    }
    return 0;
}
