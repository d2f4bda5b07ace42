// The JSON reader under the response envelope: any bytes as a service answer, read the way the
// clients read records. A wrong kind or bad text may only end in the reader's own exceptions.
#include "common/excepciones.h"
#include "common/json.h"
#include "common/response_model.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Registro {
    static Registro fromJson(const svc::Json &j) {
        (void)j.texto(u"Nombre");
        (void)j.entero(u"Id");
        (void)j.real(u"Monto");
        (void)j.logico(u"Vigente");
        (void)j.bytes(u"Archivo");
        for (const auto &fila : j.lista(u"Filas"))
            (void)fila.enteroO(u"Id");
        if (const auto o = j.objeto(u"Cabecera"))
            (void)o->textoO(u"Titulo");
        return {};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t largo) {
    const QByteArray cuerpo(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(largo));
    try {
        const svc::Json j = svc::Json::decode(cuerpo);
        const auto sobre = svc::ResponseModel<Registro>::fromJson(j);
        (void)sobre.hasErrors();
        (void)sobre.textos();
        (void)svc::ResponseModel<bool>::fromJson(j, svc::lectores::logico);
        (void)svc::ResponseModel<svc::JsonValor>::fromJson(j, svc::lectores::crudo);
    } catch (const svc::Error &) {
    }
    return 0;
}
