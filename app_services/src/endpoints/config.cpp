#include "endpoints/config.h"

#include "utilities/http_client_api.h"

using namespace Qt::StringLiterals;

namespace svc {

AppConfig AppConfig::fromJson(const Json &j) {
    AppConfig c;
    c.allowUserRegister = j.logico(u"AllowUserRegister");
    c.userRegisterType = j.texto(u"UserRegisterType").value_or(u"COMPANY"_s);
    c.allowRecoveryMailAccount = j.logico(u"AllowRecoveryMailAccount");
    (void)j.texto(u"ApplicationId");
    (void)j.texto(u"DefaultCulture");
    (void)j.texto(u"Brand");
    (void)j.texto(u"BrandName");
    return c;
}

QCoro::Task<ResponseModel<AppConfig>> Config::get() const {
    OpcionesGet opciones{.withClient = false};
    const auto r = co_await HttpClientApi::get(u"/api/config"_s, std::move(opciones));
    co_return ResponseModel<AppConfig>::fromJson(HttpClientApi::readObject(r));
}

} // namespace svc
