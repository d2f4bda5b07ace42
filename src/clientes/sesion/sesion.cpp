#include "sesion/sesion.h"

#include "common/excepciones.h"
#include "runtime/directorio_de_ambientes.h"
#include "runtime/errores.h"
#include "security/session.h"
#include "security/session_renewal.h"
#include "sesion/materia_preferida.h"
#include "utilities/ajustes_del_servicio.h"
#include "utilities/http_client_api.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// The renewal outlives no session: once the session is gone it simply fails.
QCoro::Task<bool> renovarCon(QPointer<Sesion> sesion) {
    if (!sesion)
        co_return false;
    co_return co_await sesion->_renovar();
}

svc::AccountResult cuentaDe(const QString &usuario, const QString &clave,
                            std::optional<qint64> organizacion) {
    return svc::AccountResult{usuario, clave, organizacion};
}

// A start that could not reach the directory left no server bound, and every call would fail until
// the next start: a sign-in asks the directory again first, once per press.
QCoro::Task<> enlazarSiFalta() {
    if (svc::HttpClientApi::servidorEnlazado().value_or(QString()).isEmpty())
        co_await svc::DirectorioDeAmbientes::enlazar();
}

bool salioAntes() {
    return QSettings().value(kSesionCerrada, false).toBool();
}

void anotarSalida(bool salio) {
    QSettings ajustes;
    if (salio)
        ajustes.setValue(kSesionCerrada, true);
    else
        ajustes.remove(kSesionCerrada);
}

bool tieneToken(const svc::ResponseModel<svc::SignInResult> &r) {
    return !r.hasErrors() && r.data && r.data->authToken && !r.data->authToken->isEmpty();
}

} // namespace

Sesion::Sesion(svc::AppConfig config, svc::CredentialsService credenciales, QObject *parent)
    : QObject(parent), config(std::move(config)), credenciales(std::move(credenciales)) {}

QCoro::Task<bool> Sesion::arrancar() {
    svc::HttpClientApi::setIdentidad(u"tavia-app"_s, svc::AjustesDelServicio::leer().clientSecret);
    svc::SessionRenewal::setRenovador([yo = QPointer<Sesion>(this)] { return renovarCon(yo); });

    if (!co_await svc::DirectorioDeAmbientes::enlazar())
        co_return false;

    try {
        const svc::Config ajustes;
        const auto respuesta = co_await ajustes.get();
        if (respuesta.isValid() && respuesta.data)
            config = *respuesta.data;
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }

    // What a sign-out could not delete is not used.
    if (salioAntes() || !co_await credenciales.doCredentialsExist())
        co_return false;

    try {
        const QString usuario = co_await credenciales.userName();
        const QString clave = co_await credenciales.password();
        const auto organizacion = co_await credenciales.organizationId();
        const auto refusal = co_await _entrar(usuario, clave, organizacion);
        co_return !refusal.has_value();
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> Sesion::_entrar(QString usuario, QString clave,
                                                    std::optional<qint64> organizacion) {
    auto cuenta = cuentaDe(usuario, clave, organizacion);
    const svc::Account cuentas;
    const auto r = co_await cuentas.signIn(std::move(cuenta));
    if (tieneToken(r)) {
        auto &s = svc::Session::current();
        s.authToken = r.data->authToken;
        if (r.data->organizationId)
            s.organization.id = *r.data->organizationId;
        s.user.logonName = r.data->logonName;
        s.user.name = r.data->name;
        s.user.email = r.data->email;
        // A new sign-in: a 401 refused under the session before it is not resent under this one.
        svc::Session::nuevaEpoca();
        co_return std::nullopt;
    }
    const auto primero = r.message();
    co_return primero ? primero->text : QString();
}

QCoro::Task<std::optional<QString>> Sesion::entrar(QString usuario, QString clave, qint64 organizacion) {
    co_await enlazarSiFalta();
    const auto resultado = co_await _entrar(usuario, clave, organizacion);
    if (resultado)
        co_return resultado;
    anotarSalida(false);
    _enMemoria.reset();
    std::exception_ptr sinGuardar;
    try {
        co_await credenciales.saveCredentials(organizacion, usuario, clave);
    } catch (...) {
        sinGuardar = std::current_exception();
    }
    // The service accepted the user: a store that cannot keep the data costs only the next start.
    if (sinGuardar) {
        svc::Errores::anotar(sinGuardar);
        _enMemoria = svc::AccountResult{usuario, clave, organizacion};
        _avisoDeDatosSinGuardar = true;
    }
    Q_EMIT cambio();
    co_return resultado;
}

QCoro::Task<std::optional<QList<svc::OrganizationResult>>> Sesion::validar(QString usuario, QString clave) {
    co_await enlazarSiFalta();
    auto cuenta = cuentaDe(usuario, clave, std::nullopt);
    const svc::Account cuentas;
    const auto r = co_await cuentas.validity(std::move(cuenta));
    if (r.hasErrors() || r.data != std::optional<bool>(true))
        co_return std::nullopt;
    co_return co_await cuentas.getOrganizationsByUser(usuario);
}

QCoro::Task<bool> Sesion::esperaVerificar(QString usuario, QString clave) {
    auto cuenta = cuentaDe(usuario, clave, std::nullopt);
    const svc::Account cuentas;
    const auto r = co_await cuentas.signIn(std::move(cuenta));
    for (const auto &m : r.messages)
        if (m.text == correoSinVerificar)
            co_return true;
    co_return false;
}

QCoro::Task<svc::AccountResult> Sesion::_datosDeAcceso() const {
    if (_enMemoria)
        co_return *_enMemoria;
    const QString usuario = co_await credenciales.userName();
    const QString clave = co_await credenciales.password();
    const auto organizacion = co_await credenciales.organizationId();
    co_return cuentaDe(usuario, clave, organizacion);
}

bool Sesion::tomarAvisoDeDatosSinGuardar() {
    return std::exchange(_avisoDeDatosSinGuardar, false);
}

QCoro::Task<bool> Sesion::_renovar() {
    if (!_enMemoria && !co_await credenciales.doCredentialsExist())
        co_return false;
    auto cuenta = co_await _datosDeAcceso();
    const svc::Account cuentas;
    svc::OpcionesDeEntrada comoRenovacion{.renovando = true};
    std::optional<svc::ResponseModel<svc::SignInResult>> r;
    try {
        r = co_await cuentas.signIn(std::move(cuenta), comoRenovacion);
    } catch (const svc::ApiException &e) {
        // A 4xx is the service refusing the stored data; anything else goes to the waiting calls.
        if (e.statusCode() >= 500)
            throw;
        co_return false;
    }
    if (!tieneToken(*r))
        co_return false;
    svc::Session::current().authToken = r->data->authToken;
    co_return true;
}

QCoro::Task<bool> Sesion::salir() {
    // Leaving must not depend on the credential store: a failure there is logged and tried once
    // more, and the session and the user are forgotten all the same. The mark keeps the next start
    // from signing in with whatever stayed behind.
    anotarSalida(true);
    bool borrados = false;
    for (int intento = 0; intento < 2 && !borrados; ++intento) {
        std::exception_ptr fallo;
        try {
            co_await credenciales.deleteCredentials();
            borrados = true;
        } catch (...) {
            fallo = std::current_exception();
        }
        if (fallo)
            svc::Errores::anotar(fallo);
    }
    _enMemoria.reset();
    _avisoDeDatosSinGuardar = false;
    svc::Session::clear();
    olvidarMateriaPreferida();
    Q_EMIT cambio();
    co_return borrados;
}

QCoro::Task<> Sesion::claveCambiada(QString nueva) {
    if (_enMemoria) {
        _enMemoria->password = nueva;
        co_return;
    }
    std::exception_ptr fallo;
    try {
        if (!co_await credenciales.doCredentialsExist())
            co_return;
        const auto organizacion = co_await credenciales.organizationId();
        const QString usuario = co_await credenciales.userName();
        // Kept in memory first: the renewal of this run needs it whatever the store does.
        _enMemoria = cuentaDe(usuario, nueva, organizacion);
        co_await credenciales.saveCredentials(organizacion, usuario, nueva);
        _enMemoria.reset();
        co_return;
    } catch (...) {
        fallo = std::current_exception();
    }
    svc::Errores::anotar(fallo);
    // The old password would fail at the next start: better that it asks.
    try {
        co_await credenciales.deleteCredentials();
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
}

void Sesion::nombreGuardado(const QString &nombre) {
    svc::Session::current().user.name = nombre;
    Q_EMIT cambio();
}

QString Sesion::nombre() const {
    return svc::Session::current().user.name.value_or(QString()).trimmed();
}

QString Sesion::nombreDePila() const {
    static const QRegularExpression blancos(u"\\s+"_s);
    const QString n = nombre();
    if (n.isEmpty())
        return {};
    return n.split(blancos, Qt::SkipEmptyParts).value(0);
}

QString Sesion::inicial() const {
    const QString pila = nombreDePila();
    if (pila.isEmpty())
        return {};
    QTextBoundaryFinder grafemas(QTextBoundaryFinder::Grapheme, pila);
    const qsizetype fin = grafemas.toNextBoundary();
    return pila.left(fin > 0 ? fin : pila.size()).toUpper();
}

QString Sesion::correo() const {
    return svc::Session::current().user.email.value_or(QString()).trimmed();
}

} // namespace tavia
