// Sign-up and e-mail verification with a six-digit code. A new account waits unverified in the
// account area's users until its code is redeemed.
#include "servicio.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace prueba {

// Gives the stored account itself, or null when there is none: the handlers test for null first,
// and what they write through the pointer is the lasting change.
boost::json::object *usuarioDePrueba(ServicioDePrueba &s, const QString &logon);

namespace {

// A missing key reads as empty text, so absent and blank fields meet the same refusals in the
// handlers.
QString leer(const boost::json::object &cuerpo, const char *clave) {
    return cuerpo.contains(clave) ? desdeJson(cuerpo.at(clave)) : QString();
}

// The codes of the fixture: one that works, one that has expired.
QString codigo(ServicioDePrueba &s, const char *cual) {
    usuarioDePrueba(s, {}); // loads the account area
    return desdeJson(s.estado(u"cuenta"_s)[cual]);
}

bool esCorreo(const QString &correo) {
    // Requires one @, no spaces and a final dot followed by at least two letters: a domain ending
    // in .ec passes, one ending in .e does not. Being static, the pattern is built once.
    static const QRegularExpression patron(u"^[^@\\s]+@[^@\\s]+\\.[a-z]{2,}$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return patron.match(correo).hasMatch();
}

} // namespace

// Adds three POST routes that share the account area: sign-up, asking for a code and redeeming it.
// No mail is sent, since the codes are fixed in the fixture. The handlers hold `s` by reference,
// so it must outlive them.
void registrarRegistro(ServicioDePrueba &s) {
    s.ruta(Base::api, "POST", u"/api/usuario/Registro"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirIdentidad(p))
            return *r;
        const auto cuerpo = p.json();
        const QString nombre = leer(cuerpo, "Nombre").trimmed();
        const QString correo = leer(cuerpo, "Email").trimmed();
        // Not trimmed, unlike name and address: spaces belong to the password and count towards
        // its length.
        const QString clave = leer(cuerpo, "Contrasena");
        const auto *acepta = cuerpo.if_contains("AceptaTerminos");
        // Only a JSON true is accepted; the text "true" or the number 1 is refused like a missing
        // key.
        if (!acepta || !acepta->is_bool() || !acepta->as_bool())
            return Respuesta::rechazo(u"Debes aceptar los términos y condiciones para crear la cuenta."_s);
        if (nombre.isEmpty())
            return Respuesta::rechazo(u"Escribe tu nombre completo."_s);
        if (!esCorreo(correo))
            return Respuesta::rechazo(u"El correo electrónico no es válido."_s);
        if (clave.size() < 8)
            return Respuesta::rechazo(u"La contraseña debe tener al menos 8 caracteres."_s);
        if (usuarioDePrueba(s, correo))
            return Respuesta::rechazo(u"Ya existe una cuenta con este correo."_s);
        // The duplicate check above has also loaded the account area, so the list is there to be
        // taken as an array.
        auto &usuarios = s.estado(u"cuenta"_s)["Usuarios"].as_array();
        boost::json::object u;
        u["LogonName"] = texto(correo.toLower());
        u["Password"] = texto(clave);
        // Derived from the list's size before the new account is added: with 3 accounts, the user
        // gets 2003 and the organisation 603. Numbers stay distinct only while accounts are never
        // removed.
        u["UserId"] = static_cast<std::int64_t>(2000 + usuarios.size());
        u["Name"] = texto(nombre);
        u["Email"] = texto(correo.toLower());
        const auto *verificar = cuerpo.if_contains("VerificarCorreo");
        // Waiting for verification must be asked for with a JSON true; otherwise the account is
        // born verified.
        const bool porVerificar = verificar && verificar->is_bool() && verificar->as_bool();
        u["Verificado"] = !porVerificar;
        boost::json::array organizaciones;
        organizaciones.push_back(boost::json::object{
            {"OrganizationId", 600 + static_cast<std::int64_t>(usuarios.size())}, {"Name", texto(nombre)}});
        u["Organizaciones"] = std::move(organizaciones);
        usuarios.push_back(std::move(u));
        boost::json::object d;
        d["Usuario"] = texto(correo.toLower());
        d["PorVerificar"] = porVerificar;
        boost::json::array m;
        m.push_back(mensaje(porVerificar
                                ? u"Creamos tu cuenta. Te enviamos un código para verificar tu correo."_s
                                : u"Creamos tu cuenta."_s,
                            4));
        return Respuesta::sobre(d, m);
    });

    s.ruta(Base::api, "POST", u"/api/account/email-verification/request"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirIdentidad(p))
            return *r;
        const QString correo = leer(p.json(), "Email").trimmed();
        auto *u = usuarioDePrueba(s, correo);
        if (!u)
            return Respuesta::rechazo(u"No hay ninguna cuenta con este correo."_s);
        // Needs a boolean Verificado on the account, which sign-up always writes.
        if ((*u)["Verificado"].as_bool())
            return Respuesta::rechazo(u"Este correo ya está verificado: ya puedes ingresar."_s);
        // A second request for the same address within a minute is refused.
        auto &pedidos = s.estado(u"registro"_s)["Pedidos"];
        if (!pedidos.is_object())
            pedidos = boost::json::object{};
        const qint64 ahora = QDateTime::currentSecsSinceEpoch();
        // Lower case, so that the same address typed with other capitals shares one waiting time.
        const std::string clave = correo.toLower().toStdString();
        // After 59 seconds the request is still refused, with 429; after 60 it passes.
        if (const auto *antes = pedidos.as_object().if_contains(clave);
            antes && ahora - antes->as_int64() < 60)
            return Respuesta::rechazo(u"Espera un minuto antes de volver a intentarlo."_s, 429);
        // Written only once the request is accepted, so refused attempts do not lengthen the wait.
        pedidos.as_object()[clave] = ahora;
        boost::json::array m;
        m.push_back(mensaje(u"Te enviamos un código de seis dígitos a tu correo."_s, 4));
        return Respuesta::sobre(true, m);
    });

    s.ruta(Base::api, "POST", u"/api/account/email-verification/execute"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirIdentidad(p))
            return *r;
        const auto cuerpo = p.json();
        auto *u = usuarioDePrueba(s, leer(cuerpo, "Email").trimmed());
        if (!u)
            return Respuesta::rechazo(u"No hay ninguna cuenta con este correo."_s);
        const QString dado = leer(cuerpo, "Codigo").trimmed();
        // Tested before the valid code so that an expired one gets its own message; the next check
        // would call it merely incorrect.
        if (dado == codigo(s, "CodigoVencido"))
            return Respuesta::rechazo(u"Este código venció: valía una hora. Pide uno nuevo."_s);
        if (dado != codigo(s, "CodigoValido"))
            return Respuesta::rechazo(u"El código no es correcto."_s);
        (*u)["Verificado"] = true;
        boost::json::array m;
        m.push_back(mensaje(u"Listo: tu correo quedó verificado."_s, 4));
        return Respuesta::sobre(true, m);
    });
}

} // namespace prueba
