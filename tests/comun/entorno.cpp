#include "entorno.h"

#include "runtime/errores.h"
#include "runtime/reloj.h"
#include "security/session.h"
#include "security/session_renewal.h"
#include "utilities/ajustes_del_servicio.h"
#include "utilities/http_client_api.h"
#include "utilities/request_timeout.h"

#include <QTest>

namespace pruebas {

void Entorno::reiniciarEstadoGlobal() {
    svc::HttpClientApi::_reiniciarParaPruebas();
    svc::SessionRenewal::_reiniciarParaPruebas();
    svc::Session::_reiniciarParaPruebas();
    svc::Reloj::_reiniciarParaPruebas();
    svc::RequestTimeout::_fijarParaPruebas(0);
    svc::AjustesDelServicio::_fijarParaPruebas(std::nullopt);
}

Entorno::Entorno(bool enlazar) : _servicio(std::make_unique<prueba::ServicioDePrueba>()) {
    reiniciarEstadoGlobal();
    if (!_servicio->escuchar())
        qFatal("El servicio de prueba no pudo escuchar");
    svc::AjustesDelServicio a;
    a.directorio = _servicio->baseDirectorio();
    a.codigoDeValidacion = _servicio->codigoDeValidacion();
    a.clientSecret = _servicio->clientSecret();
    a.sitio = _servicio->baseSitio();
    a.actualizaciones = _servicio->baseSitio() + QStringLiteral("/actualizaciones");
    svc::AjustesDelServicio::_fijarParaPruebas(a);
    svc::HttpClientApi::setIdentidad(QStringLiteral("tavia-app"), a.clientSecret);
    if (enlazar)
        svc::HttpClientApi::enlazar(_servicio->baseApi());
}

Entorno::~Entorno() { reiniciarEstadoGlobal(); }

void Entorno::iniciarSesion(const QString &usuario) {
    const QString token = _servicio->emitirToken(usuario, 0);
    svc::Session::current().authToken = token;
    svc::Session::current().user.logonName = usuario;
}

} // namespace pruebas
