/*
 * Sends the requests for e-mailed codes and hands back the service's envelope. The two
 * password-reset calls fill a record and go through svc::Account, while the two e-mail
 * verification calls build a small JSON body and share one sessionless POST helper.
 */
#include "proxy/codigos.h"

#include "endpoints/account.h"
#include "utilities/http_client_api.h"

using namespace Qt::StringLiterals;
using svc::HttpClientApi;

namespace tavia {

namespace {

svc::CuerpoJson soloCorreo(const QString &email) {
    svc::CuerpoJson c;
    c.poner("Email", email);
    return c;
}

// The verification expects "Codigo"; the password reset's own record sends "Code".
svc::CuerpoJson correoYCodigo(const QString &email, const QString &codigo) {
    svc::CuerpoJson c;
    c.poner("Email", email).poner("Codigo", codigo);
    return c;
}

// The path and body are taken by value, so the coroutine frame owns them while the POST is
// pending. The raw reader leaves the envelope's data undecoded for the caller.
QCoro::Task<svc::ResponseModel<svc::JsonValor>> enviar(QString ruta, svc::CuerpoJson cuerpo) {
    svc::OpcionesPost opciones{.body = std::move(cuerpo), .withSession = false};
    const auto r = co_await HttpClientApi::post(ruta, std::move(opciones));
    co_return svc::ResponseModel<svc::JsonValor>::fromJson(HttpClientApi::readObject(r),
                                                           svc::lectores::crudo);
}

} // namespace

QCoro::Task<svc::ResponseModel<svc::JsonValor>> Codigos::pedirCodigoDeRecuperacion(QString email) const {
    svc::ResetPassword peticion;
    peticion.email = email;
    // This local lives in the coroutine frame, and awaiting here, instead of returning the inner
    // task, keeps it alive until the answer arrives.
    const svc::Account cuentas;
    co_return co_await cuentas.requestPasswordRecovery(std::move(peticion));
}

QCoro::Task<svc::ResponseModel<svc::JsonValor>>
Codigos::cambiarLaContrasena(QString email, QString codigo, QString nueva, QString confirmacion) const {
    // The new password and its confirmation are both sent as given; they are not compared here.
    svc::RecoveryPassword peticion;
    peticion.email = email;
    peticion.code = codigo;
    peticion.password = nueva;
    peticion.confirmPassword = confirmacion;
    const svc::Account cuentas;
    co_return co_await cuentas.executePasswordRecoveryByCode(std::move(peticion));
}

QCoro::Task<svc::ResponseModel<svc::JsonValor>> Codigos::pedirCodigoDeVerificacion(QString email) const {
    svc::CuerpoJson cuerpo = soloCorreo(email);
    co_return co_await enviar(u"/api/account/email-verification/request"_s, std::move(cuerpo));
}

QCoro::Task<svc::ResponseModel<svc::JsonValor>> Codigos::verificarElCorreo(QString email,
                                                                           QString codigo) const {
    svc::CuerpoJson cuerpo = correoYCodigo(email, codigo);
    co_return co_await enviar(u"/api/account/email-verification/execute"_s, std::move(cuerpo));
}

} // namespace tavia
