#include "endpoints/account.h"

#include "common/excepciones.h"
#include "utilities/ajustes_del_servicio.h"
#include "utilities/http_client_api.h"

using namespace Qt::StringLiterals;

namespace svc {

CuerpoJson AccountResult::toJson() const {
    CuerpoJson c;
    c.poner("LogonName", logonName).poner("Password", password).poner("OrganizationId", organizationId);
    return c;
}

SignInResult SignInResult::fromJson(const Json &j) {
    SignInResult r;
    r.organizationId = j.entero(u"OrganizationId");
    r.organizationName = j.texto(u"OrganizationName");
    (void)j.entero(u"UserId");
    r.authToken = j.texto(u"AuthToken");
    r.name = j.texto(u"Name");
    r.logonName = j.texto(u"LogonName");
    r.email = j.texto(u"Email");
    (void)j.logico(u"IsValid");
    r.picture = j.bytes(u"Picture");
    (void)j.bytes(u"OrganizationPicture");
    (void)j.bytes(u"OrganizationPicture2");
    (void)j.logico(u"OrganizationUseElectronicDocument");
    return r;
}

OrganizationResult OrganizationResult::fromJson(const Json &j) {
    return {j.enteroO(u"OrganizationId"), j.textoO(u"Name")};
}

CuerpoJson ResetPassword::toJson() const {
    CuerpoJson c;
    c.poner("Email", email);
    return c;
}

CuerpoJson RecoveryPassword::toJson() const {
    CuerpoJson c;
    c.poner("Email", email)
        .poner("Code", code)
        .poner("Password", password)
        .poner("ConfirmPassword", confirmPassword);
    return c;
}

ApplicationClientResult ApplicationClientResult::fromJson(const Json &j) {
    ApplicationClientResult r;
    r.clientName = j.texto(u"ClientName");
    r.server = j.texto(u"Server");
    r.defaultCulture = j.texto(u"DefaultCulture");
    (void)j.texto(u"ClientId");
    return r;
}

QCoro::Task<ResponseModel<SignInResult>> Account::signIn(AccountResult cuenta,
                                                         OpcionesDeEntrada opciones) const {
    OpcionesPost envio{.body = cuenta.toJson(), .renovando = opciones.renovando};
    const auto r = co_await HttpClientApi::post(u"/api/account/SignIn"_s, std::move(envio));
    co_return ResponseModel<SignInResult>::fromJson(HttpClientApi::readObject(r));
}

QCoro::Task<ResponseModel<bool>> Account::validity(AccountResult cuenta) const {
    OpcionesPost opciones{.body = cuenta.toJson()};
    const auto r = co_await HttpClientApi::post(u"/api/account/Validity"_s, std::move(opciones));
    co_return ResponseModel<bool>::fromJson(HttpClientApi::readObject(r), lectores::logico);
}

QCoro::Task<QList<OrganizationResult>> Account::getOrganizationsByUser(QString logonName) const {
    // GCC 12 miscompiles braced temporaries inside coroutines (rejected, or destroyed twice):
    // lists are built by append and option structs are named locals, moved into the call.
    Query query;
    query.append({u"LogonName"_s, logonName});
    OpcionesGet opciones{.query = std::move(query), .withClient = false};
    const auto r = co_await HttpClientApi::get(u"/api/account/GetOrganizationsByUser"_s, std::move(opciones));
    QList<OrganizationResult> lista;
    for (const auto &e : HttpClientApi::readValue(r).comoLista())
        lista.append(OrganizationResult::fromJson(e.comoObjeto()));
    co_return lista;
}

QCoro::Task<ResponseModel<JsonValor>> Account::requestPasswordRecovery(ResetPassword peticion) const {
    OpcionesPost opciones{.body = peticion.toJson()};
    const auto r =
        co_await HttpClientApi::post(u"/api/account/RequestPasswordRecovery"_s, std::move(opciones));
    co_return ResponseModel<JsonValor>::fromJson(HttpClientApi::readObject(r), lectores::crudo);
}

QCoro::Task<ResponseModel<JsonValor>>
Account::executePasswordRecoveryByCode(RecoveryPassword peticion) const {
    OpcionesPost opciones{.body = peticion.toJson()};
    const auto r =
        co_await HttpClientApi::post(u"/api/account/ExecutePasswordRecoveryByCode"_s, std::move(opciones));
    co_return ResponseModel<JsonValor>::fromJson(HttpClientApi::readObject(r), lectores::crudo);
}

QCoro::Task<ApplicationClientResult> Account::getHttpServer() const {
    const AjustesDelServicio ajustes = AjustesDelServicio::leer();
    if (ajustes.directorio.isEmpty() || !HttpClientApi::esServidorSeguro(QUrl(ajustes.directorio)))
        throw StateError(u"El directorio de servidores no está configurado o no es https."_s);
    // Without the secret every call of the server would be refused: as good as no directory.
    if (ajustes.clientSecret.isEmpty())
        throw StateError(u"Falta el secreto del cliente: no se pide el servidor al directorio."_s);
    Query query;
    query.append({u"applicationid"_s, u"ERP"_s});
    query.append({u"validationCode"_s, ajustes.codigoDeValidacion});
    OpcionesGet opciones{.query = std::move(query), .server = ajustes.directorio, .withClient = false};
    const auto r = co_await HttpClientApi::get(u"/api/application/getclient"_s, std::move(opciones));
    co_return ApplicationClientResult::fromJson(HttpClientApi::readObject(r));
}

} // namespace svc
