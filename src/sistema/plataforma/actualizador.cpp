#include "plataforma/actualizador.h"

#include "common/excepciones.h"
#include "runtime/errores.h"
#include "utilities/http_client_api.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

const QStringList &Actualizador::argumentosDeGancho() {
    static const QStringList ganchos{u"--actualizador-instalado"_s, u"--actualizador-actualizado"_s,
                                     u"--actualizador-obsoleto"_s, u"--actualizador-desinstalar"_s};
    return ganchos;
}

void ActualizadorDeLinux::iniciar(const QString &canal) {
    const QUrl url(canal);
    if (canal.isEmpty() || !svc::HttpClientApi::esServidorSeguro(url))
        throw svc::StateError(u"El canal de actualizaciones no está configurado o no es https."_s);
}

QCoro::Task<bool> ActualizadorDeLinux::hayActualizacion() {
    co_return false;
}

QCoro::Task<> ActualizadorDeLinux::descargar(std::function<void(int)>) {
    co_return;
}

void ActualizadorDeLinux::aplicarAlSalir() {}

bool prepararElActualizador(const QStringList &argumentos, Actualizador &actualizador, const QString &canal) {
    try {
        actualizador.iniciar(canal);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
        return true;
    }
    for (const auto &a : argumentos)
        if (Actualizador::argumentosDeGancho().contains(a))
            return false;
    return true;
}

QCoro::Task<> buscarActualizacion(Actualizador &actualizador) {
    try {
        if (!co_await actualizador.hayActualizacion())
            co_return;
        co_await actualizador.descargar([](int) {});
        actualizador.aplicarAlSalir();
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
}

} // namespace tavia::plataforma
