#include "runtime/reloj.h"

#include "common/iso8601.h"
#include "common/para_pruebas.h"
#include "common/response_model.h"
#include "runtime/errores.h"
#include "utilities/http_client_api.h"

using namespace Qt::StringLiterals;

namespace svc {

namespace {
struct Estado {
    qint64 desfaseMs = 0;
    std::optional<QString> ultimo;
    std::function<QDateTime()> ahoraLocal;
};

Estado &estado() {
    static Estado e;
    return e;
}

QDateTime ahoraLocal() {
    const auto &f = estado().ahoraLocal;
    return f ? f() : QDateTime::currentDateTime();
}
} // namespace

QCoro::Task<> Reloj::sincronizar() {
    const auto servidor = HttpClientApi::servidorEnlazado();
    if (!servidor || servidor->isEmpty() || estado().ultimo == servidor)
        co_return;
    try {
        OpcionesGet opciones{.withClient = false};
        const auto r = co_await HttpClientApi::get(u"/api/general/GetDateTime"_s, std::move(opciones));
        const auto sobre = ResponseModel<QDateTime>::fromJson(
            HttpClientApi::readObject(r), [](const JsonValor &v) -> std::optional<QDateTime> {
                if (!v.esTexto())
                    return std::nullopt;
                return iso8601::fechaHora(v.comoTexto());
            });
        if (sobre.hasErrors())
            co_return;
        if (!sobre.data) {
            Errores::anotar(u"FormatException"_s, u"La hora del servidor no es una fecha."_s);
            co_return;
        }
        const QDateTime local = ahoraLocal();
        estado().desfaseMs = local.msecsTo(*sobre.data);
        estado().ultimo = servidor;
    } catch (const std::exception &e) {
        Errores::anotar(e);
    }
}

QDateTime Reloj::ahora() {
    return ahoraLocal().addMSecs(estado().desfaseMs);
}

QDate Reloj::hoy() {
    return ahora().toLocalTime().date();
}

qint64 Reloj::desfaseMs() {
    return estado().desfaseMs;
}
std::optional<QString> Reloj::ultimoServidorSincronizado() {
    return estado().ultimo;
}

void paraPruebas::fijarAhora(std::function<QDateTime()> ahora) {
    estado().ahoraLocal = std::move(ahora);
}

void paraPruebas::reiniciarReloj() {
    estado() = Estado{};
}

} // namespace svc
