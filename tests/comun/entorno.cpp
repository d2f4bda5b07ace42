#include "entorno.h"

#include "common/para_pruebas.h"
#include "runtime/errores.h"
#include "security/session.h"
#include "utilities/ajustes_del_servicio.h"
#include "utilities/http_client_api.h"
#include "utilities/request_timeout.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace pruebas {

namespace {

// The settings store of a test run lives in a folder of its own, never in the user's.
void ajustesDePrueba() {
    static QTemporaryDir carpeta;
    static bool puesta = false;
    if (!puesta) {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, carpeta.path());
        puesta = true;
    }
    // A sign-out recorded by an earlier test must not keep this one's start from signing in.
    QSettings().remove(QStringLiteral("tavia.sesion.cerrada"));
}

} // namespace

void Entorno::reiniciarEstadoGlobal() {
    ajustesDePrueba();
    svc::paraPruebas::reiniciarHttp();
    svc::paraPruebas::reiniciarRenovacion();
    svc::paraPruebas::reiniciarSesion();
    svc::paraPruebas::reiniciarReloj();
    svc::paraPruebas::fijarTopeDeLasLlamadas(0);
    svc::paraPruebas::fijarAjustes(std::nullopt);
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
    svc::paraPruebas::fijarAjustes(a);
    svc::HttpClientApi::setIdentidad(QStringLiteral("tavia-app"), a.clientSecret);
    if (enlazar)
        svc::HttpClientApi::enlazar(_servicio->baseApi());
}

Entorno::~Entorno() {
    // A request a test started and did not wait for (a page closed while it loaded) ends here, while
    // the fake service can still answer it; otherwise its coroutine may still be waiting at exit.
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 5000);
    // The connections kept open to this fake go with it, while the network's thread still runs: one
    // left in the cache is torn down only as the program exits, and now and then part of it is
    // never freed then.
    svc::HttpClientApi::client().clearConnectionCache();
    reiniciarEstadoGlobal();
}

void Entorno::iniciarSesion(const QString &usuario) {
    const QString token = _servicio->emitirToken(usuario, 0);
    svc::Session::current().authToken = token;
    svc::Session::current().user.logonName = usuario;
}

} // namespace pruebas
