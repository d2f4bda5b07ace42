#include "runtime/directorio_de_ambientes.h"

#include "runtime/errores.h"
#include "runtime/reloj.h"
#include "utilities/http_client_api.h"

using namespace Qt::StringLiterals;

namespace svc {

QCoro::Task<std::optional<ApplicationClientResult>> DirectorioDeAmbientes::resolver() {
    std::optional<ApplicationClientResult> r;
    const Account cuentas;
    try {
        r = co_await cuentas.getHttpServer();
    } catch (const std::exception &e) {
        Errores::anotar(e);
        co_return std::nullopt;
    }
    if (!r->server || r->server->isEmpty()) {
        Errores::anotar(u"StateError"_s, u"El directorio no nombró ningún servidor."_s);
        co_return std::nullopt;
    }
    co_return r;
}

QCoro::Task<bool> DirectorioDeAmbientes::enlazar() {
    const auto r = co_await resolver();
    if (!r)
        co_return false;
    if (!HttpClientApi::enlazar(*r->server)) {
        Errores::anotar(u"StateError"_s,
                        u"El directorio nombró un servidor que no es https; no se enlaza."_s);
        co_return false;
    }
    co_await Reloj::sincronizar();
    co_return true;
}

} // namespace svc
