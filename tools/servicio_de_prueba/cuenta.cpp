// Directory, settings, clock and the account calls.
#include "servicio.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

// One sentence serves both an unknown user and a wrong password, so the answer does not tell which
// of the two failed.
const QString noCoinciden = u"El usuario o la contraseña no son correctos."_s;
const QString sinVerificar =
    u"Tu correo no está verificado: escribe el código que te enviamos, o pide uno nuevo."_s;

// The live account state, filled from the fixture the first time it is found empty. Callers get a
// reference, so what they write (a new password, the time of a code request) is seen by the calls
// that follow.
boost::json::object &cuenta(ServicioDePrueba &s) {
    auto &e = s.estado(u"cuenta"_s);
    if (e.empty())
        e = ServicioDePrueba::fixture(u"cuenta/usuarios.json"_s).as_object();
    return e;
}

// Finds a user by logon name, ignoring case and the spaces around the name asked for; null when
// there is none. The pointer leads into the live `Usuarios` array, so it must not be kept across a
// change to that array, such as the deletion of an account.
boost::json::object *usuario(ServicioDePrueba &s, const QString &logon) {
    for (auto &u : cuenta(s)["Usuarios"].as_array()) {
        auto &o = u.as_object();
        if (desdeJson(o["LogonName"]).compare(logon.trimmed(), Qt::CaseInsensitive) == 0)
            return &o;
    }
    return nullptr;
}

} // namespace

// The user with that logon name in the fake's live state (password changes are kept there).
boost::json::object *usuarioDePrueba(ServicioDePrueba &s, const QString &logon) {
    return usuario(s, logon);
}

// The handlers keep a reference to the service, so it must outlive its routes.
void registrarCuenta(ServicioDePrueba &s) {
    // Both the application id and the validation code must match exactly, case included. The
    // answer's `Server` tells the client the base address for its later API calls.
    s.ruta(Base::directorio, "GET", u"/api/application/getclient"_s, [&s](const Peticion &p) {
        if (p.enConsulta(u"applicationid"_s) != u"ERP" ||
            p.enConsulta(u"validationCode"_s) != s.codigoDeValidacion())
            return Respuesta::json(boost::json::object{{"Message", "Código de validación incorrecto."}}, 403);
        boost::json::object o;
        o["ClientName"] = "Servicio de prueba TavIA";
        o["Server"] = texto(s.baseApi());
        o["DefaultCulture"] = "es-EC";
        o["ClientId"] = "ERP";
        return Respuesta::json(o);
    });

    s.ruta(Base::api, "GET", u"/api/config"_s,
           [&s](const Peticion &) { return Respuesta::sobre(cuenta(s)["Configuracion"]); });

    s.ruta(Base::api, "GET", u"/api/general/GetDateTime"_s, [&s](const Peticion &) {
        auto &e = cuenta(s);
        // Tests may fix the server's time; otherwise it is the local time, written without zone.
        if (const auto *fija = e.if_contains("HoraDelServidor"); fija && fija->is_string())
            return Respuesta::sobre(*fija);
        return Respuesta::sobre(texto(QDateTime::currentDateTime().toString(u"yyyy-MM-dd'T'HH:mm:ss"_s)));
    });

    // An unknown logon name gets an empty list, the same answer as a user without organizations,
    // and not a refusal.
    s.ruta(Base::api, "GET", u"/api/account/GetOrganizationsByUser"_s, [&s](const Peticion &p) {
        boost::json::array lista;
        if (auto *u = usuario(s, p.enConsulta(u"LogonName"_s)))
            lista = (*u)["Organizaciones"].as_array();
        return Respuesta::json(lista);
    });

    // Checks the pair for SignIn and Validity: returns the refusal's sentence, or nothing and the
    // user in `salida`. On refusal `salida` is left untouched. The handlers capture this lambda by
    // value because the local one ends with registrarCuenta.
    auto validarUsuario = [&s](const Peticion &p, boost::json::object **salida) -> std::optional<QString> {
        const auto cuerpo = p.json();
        // A missing field is read as empty text, so it ends in the same refusal as a wrong pair.
        const QString logon = cuerpo.contains("LogonName") ? desdeJson(cuerpo.at("LogonName")) : QString();
        const QString clave = cuerpo.contains("Password") ? desdeJson(cuerpo.at("Password")) : QString();
        auto *u = usuario(s, logon);
        if (!u || desdeJson((*u)["Password"]) != clave)
            return noCoinciden;
        *salida = u;
        return std::nullopt;
    };

    s.ruta(Base::api, "POST", u"/api/account/SignIn"_s, [&s, validarUsuario](const Peticion &p) {
        if (auto r = s.exigirIdentidad(p))
            return *r;
        boost::json::object *u = nullptr;
        if (auto error = validarUsuario(p, &u))
            return Respuesta::rechazo(*error);
        // Tested after the pair, so only someone who gave the right password learns that the
        // address is still unverified.
        if (!(*u)["Verificado"].as_bool())
            return Respuesta::rechazo(sinVerificar);
        const auto cuerpo = p.json();
        const auto &orgs = (*u)["Organizaciones"].as_array();
        // The first organization is the default, so a user who signs in needs at least one.
        const boost::json::object *org = &orgs.at(0).as_object();
        // Only an integer id chooses an organization; a missing, null or text one keeps the
        // default. With organizations 3 and 7, asking for 7 gives 7, while asking for 9 is
        // refused.
        if (const auto *pedida = cuerpo.if_contains("OrganizationId"); pedida && pedida->is_int64()) {
            // Cleared before the search; otherwise an id that is not in the list would quietly
            // sign the user in to the first organization.
            org = nullptr;
            for (const auto &o : orgs)
                if (o.as_object().at("OrganizationId").as_int64() == pedida->as_int64())
                    org = &o.as_object();
            if (!org)
                return Respuesta::rechazo(u"No perteneces a esa empresa."_s);
        }
        boost::json::object d;
        d["OrganizationId"] = org->at("OrganizationId");
        d["OrganizationName"] = org->at("Name");
        d["UserId"] = (*u)["UserId"];
        // The token is issued for the logon name as stored, not as typed, together with the chosen
        // organization.
        d["AuthToken"] =
            texto(s.emitirToken(desdeJson((*u)["LogonName"]), org->at("OrganizationId").as_int64()));
        d["Name"] = (*u)["Name"];
        d["LogonName"] = (*u)["LogonName"];
        d["Email"] = (*u)["Email"];
        d["IsValid"] = true;
        d["Picture"] = nullptr;
        d["OrganizationPicture"] = nullptr;
        d["OrganizationPicture2"] = "";
        d["OrganizationUseElectronicDocument"] = false;
        boost::json::array m;
        m.push_back(mensaje(u"Bienvenido."_s, 4));
        return Respuesta::sobre(d, m);
    });

    // Makes the same checks as SignIn but issues no token, and a failed one comes back as a false
    // value with its message instead of through `rechazo`.
    s.ruta(Base::api, "POST", u"/api/account/Validity"_s, [&s, validarUsuario](const Peticion &p) {
        if (auto r = s.exigirIdentidad(p))
            return *r;
        boost::json::object *u = nullptr;
        if (auto error = validarUsuario(p, &u)) {
            boost::json::array m;
            m.push_back(mensaje(*error, 1));
            return Respuesta::sobre(false, m);
        }
        // The pair is refused while the e-mail address waits for its code, as the service does.
        if (!(*u)["Verificado"].as_bool()) {
            boost::json::array m;
            m.push_back(mensaje(sinVerificar, 1));
            return Respuesta::sobre(false, m);
        }
        return Respuesta::sobre(true);
    });

    s.ruta(Base::api, "POST", u"/api/account/RequestPasswordRecovery"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirIdentidad(p))
            return *r;
        const auto cuerpo = p.json();
        const QString correo = cuerpo.contains("Email") ? desdeJson(cuerpo.at("Email")) : QString();
        // The address is looked up as a logon name; the user's `Email` field plays no part.
        if (!usuario(s, correo))
            return Respuesta::rechazo(u"No hay ninguna cuenta con este correo."_s);
        // A second request for the same address within a minute is refused as the service does.
        auto &pedidos = cuenta(s)["PedidosDeCodigo"];
        // On the first request the key does not exist yet and the lookup has just created it as
        // null, so it is made an object before use.
        if (!pedidos.is_object())
            pedidos = boost::json::object{};
        const qint64 ahora = QDateTime::currentSecsSinceEpoch();
        const std::string clave = correo.toLower().toStdString();
        // A request at second 1000 blocks another at 1059 (59 seconds) but not at 1060. A refused
        // one does not store its time, so insisting does not lengthen the wait.
        if (const auto *antes = pedidos.as_object().if_contains(clave);
            antes && ahora - antes->as_int64() < 60)
            return Respuesta::rechazo(u"Espera un minuto antes de volver a intentarlo."_s, 429);
        pedidos.as_object()[clave] = ahora;
        boost::json::array m;
        m.push_back(mensaje(u"Te enviamos un código de seis dígitos a tu correo."_s, 4));
        return Respuesta::sobre(true, m);
    });

    // The checks run from user to code to password, and the first that fails gives the answer. The
    // password changes only after all of them pass.
    s.ruta(Base::api, "POST", u"/api/account/ExecutePasswordRecoveryByCode"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirIdentidad(p))
            return *r;
        const auto cuerpo = p.json();
        auto leer = [&cuerpo](const char *k) {
            return cuerpo.contains(k) ? desdeJson(cuerpo.at(k)) : QString();
        };
        auto *u = usuario(s, leer("Email"));
        if (!u)
            return Respuesta::rechazo(u"No hay ninguna cuenta con este correo."_s);
        const QString codigo = leer("Code");
        // Compared before the valid code: an expired code also differs from that one and would
        // otherwise get the general "not correct" answer.
        if (codigo == desdeJson(cuenta(s)["CodigoVencido"]))
            return Respuesta::rechazo(u"Este código venció: valía una hora. Pide uno nuevo."_s);
        if (codigo != desdeJson(cuenta(s)["CodigoValido"]))
            return Respuesta::rechazo(u"El código no es correcto."_s);
        if (leer("Password") != leer("ConfirmPassword"))
            return Respuesta::rechazo(u"Las contraseñas no coinciden."_s);
        // Seven characters are refused and eight accepted. A body with neither password passes the
        // comparison above, as two empty texts are equal, and is stopped here.
        if (leer("Password").size() < 8)
            return Respuesta::rechazo(u"La contraseña debe tener al menos 8 caracteres."_s);
        (*u)["Password"] = texto(leer("Password"));
        boost::json::array m;
        m.push_back(mensaje(u"Listo: tu contraseña cambió."_s, 4));
        return Respuesta::sobre(true, m);
    });
}

} // namespace prueba
