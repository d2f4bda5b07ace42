/*
 * Reads and changes the signed-in user's account through the service. The three writing calls each
 * build a small JSON body and hand it to `_enviar`, which posts it with the session and lets
 * `resultadoDe` turn the answer into a yes or no plus a text for the user. Reading the billing
 * data goes its own way: it swallows failures, while the writing calls let an exception reach
 * whoever awaits them.
 */
#include "proxy/cuenta.h"

#include "runtime/errores.h"

#include <QStringList>

#include <exception>

using namespace Qt::StringLiterals;
using svc::HttpClientApi;
using svc::Json;

namespace tavia {

// The answer's keys start with a capital while `toJson` writes them with a small first letter, so
// a renamed field has to be changed in both spellings.
InformacionFiscal InformacionFiscal::fromJson(const Json &j) {
    InformacionFiscal i;
    i.identificacion = j.texto(u"Identificacion");
    i.nombre1 = j.texto(u"Nombre1");
    i.apellido1 = j.texto(u"Apellido1");
    i.direccion1 = j.texto(u"Direccion1");
    i.telefono1 = j.texto(u"Telefono1");
    i.correoElectronico = j.texto(u"CorreoElectronico");
    i.identificacionFija = j.logico(u"IdentificacionFija");
    return i;
}

// `identificacionFija` is left out on purpose of the body, since a client cannot set it.
svc::CuerpoJson InformacionFiscal::toJson() const {
    svc::CuerpoJson c;
    c.poner("identificacion", identificacion);
    c.poner("nombre1", nombre1);
    c.poner("apellido1", apellido1);
    c.poner("direccion1", direccion1);
    c.poner("telefono1", telefono1);
    c.poner("correoElectronico", correoElectronico);
    return c;
}

ResultadoDeCuenta Cuenta::resultadoDe(const svc::Respuesta &respuesta) {
    // Only a JSON boolean counts: the text "true" or the number 1 is not a yes.
    const auto sobre = svc::ResponseModel<bool>::fromJson(HttpClientApi::readObject(respuesta),
                                                          [](const svc::JsonValor &v) -> std::optional<bool> {
                                                              if (!v.esLogico())
                                                                  return std::nullopt;
                                                              return v.comoLogico();
                                                          });
    // Texts are gathered whether or not the call succeeded, so `mensaje` can be filled while `ok`
    // is true.
    QStringList textos;
    for (const auto &m : sobre.messages)
        if (!m.text.isEmpty())
            textos.append(m.text);
    ResultadoDeCuenta r;
    if (!textos.isEmpty())
        r.mensaje = textos.join(u'\n');
    // Both conditions are needed: data `true` beside an error gives false, and so does an
    // error-free envelope whose data is missing or is the text "true", because an empty optional
    // never equals `true`.
    r.ok = !sobre.hasErrors() && sobre.data == true;
    return r;
}

// Being static and taking its arguments by value, this coroutine holds all it needs in its own
// frame, so it can resume after the client is gone.
QCoro::Task<ResultadoDeCuenta> Cuenta::_enviar(QString ruta, svc::CuerpoJson cuerpo) {
    svc::OpcionesPost opciones{.body = std::move(cuerpo), .withSession = true};
    const auto r = co_await HttpClientApi::post(ruta, std::move(opciones));
    co_return resultadoDe(r);
}

QCoro::Task<std::optional<InformacionFiscal>> Cuenta::leerInformacionFiscal() const {
    try {
        svc::OpcionesGet opciones{.withSession = true};
        const auto r = co_await HttpClientApi::get(u"/api/cliente/InformacionFiscal"_s, std::move(opciones));
        const auto sobre = svc::ResponseModel<InformacionFiscal>::fromJson(HttpClientApi::readObject(r));
        // An envelope with an error yields none even if it also carries data.
        if (sobre.hasErrors())
            co_return std::nullopt;
        co_return sobre.data;
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    co_return std::nullopt;
}

QCoro::Task<ResultadoDeCuenta> Cuenta::guardarInformacionFiscal(InformacionFiscal informacion) const {
    svc::CuerpoJson cuerpo = informacion.toJson();
    co_return co_await _enviar(u"/api/cliente/InformacionFiscal"_s, std::move(cuerpo));
}

namespace {

svc::CuerpoJson cuerpoDeClave(const QString &actual, const QString &nueva, const QString &confirmacion) {
    svc::CuerpoJson c;
    c.poner("currentPassword", actual).poner("newPassword", nueva).poner("confirmNewPassword", confirmacion);
    return c;
}

svc::CuerpoJson cuerpoDeBaja(const QString &usuario) {
    svc::CuerpoJson c;
    c.poner("usuario", usuario);
    return c;
}

} // namespace

// The new password and its confirmation are both sent as given; they are not compared here.
QCoro::Task<ResultadoDeCuenta> Cuenta::cambiarClave(QString actual, QString nueva,
                                                    QString confirmacion) const {
    svc::CuerpoJson cuerpo = cuerpoDeClave(actual, nueva, confirmacion);
    co_return co_await _enviar(u"/api/auth/password"_s, std::move(cuerpo));
}

QCoro::Task<ResultadoDeCuenta> Cuenta::eliminar(QString usuario) const {
    svc::CuerpoJson cuerpo = cuerpoDeBaja(usuario);
    co_return co_await _enviar(u"/api/tavia/cuenta/Eliminar"_s, std::move(cuerpo));
}

} // namespace tavia
