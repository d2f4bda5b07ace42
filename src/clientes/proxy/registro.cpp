/*
 * Creates an account with a single POST and reads the reply into a ResultadoDelRegistro. crear has
 * cuerpo build the whole body before its only wait, then hands leer to the envelope parser as the
 * reader for the data part.
 */
#include "proxy/registro.h"

using namespace Qt::StringLiterals;
using svc::HttpClientApi;

namespace tavia {

std::optional<ResultadoDelRegistro> ResultadoDelRegistro::leer(const svc::JsonValor &data) {
    if (!data.esObjeto())
        return std::nullopt;
    const svc::Json j = data.comoObjeto();
    // The user name is the one required value: without it the object gives no result, even if
    // PorVerificar is present.
    const auto usuario = j.texto(u"Usuario");
    if (!usuario)
        return std::nullopt;
    return ResultadoDelRegistro{j.logico(u"PorVerificar"), *usuario};
}

svc::CuerpoJson Registro::cuerpo(bool aceptaTerminos, const QString &contrasena, const QString &email,
                                 const QString &nombre) {
    svc::CuerpoJson c;
    c.poner("Nombre", nombre).poner("Email", email).poner("Contrasena", contrasena);
    // VerificarCorreo is fixed at true and is not a choice of the caller, unlike the acceptance of
    // the terms.
    c.poner("AceptaTerminos", aceptaTerminos).poner("VerificarCorreo", true);
    return c;
}

QCoro::Task<svc::ResponseModel<ResultadoDelRegistro>> Registro::crear(bool aceptaTerminos, QString contrasena,
                                                                      QString email, QString nombre) const {
    svc::OpcionesPost opciones{.body = cuerpo(aceptaTerminos, contrasena, email, nombre),
                               .withSession = false};
    const auto r = co_await HttpClientApi::post(u"/api/usuario/Registro"_s, std::move(opciones));
    co_return svc::ResponseModel<ResultadoDelRegistro>::fromJson(HttpClientApi::readObject(r),
                                                                 ResultadoDelRegistro::leer);
}

} // namespace tavia
