// The account page's calls: billing identity, password change and account deletion.
#include "servicio.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace prueba {

// Defined in cuenta.cpp and declared here by hand; if the parameters there change, this line must
// follow or the program will not link.
boost::json::object *usuarioDePrueba(ServicioDePrueba &s, const QString &logon);

namespace {

// Billing records live in a state area of their own, apart from the users, keyed by logon name in
// lower case. Every lookup must lower the name first or it will miss the record.
boost::json::object &fiscal(ServicioDePrueba &s) {
    auto &e = s.estado(u"cuenta_perfil"_s);
    if (e.empty())
        e = ServicioDePrueba::fixture(u"cuenta_perfil/informacion_fiscal.json"_s).as_object();
    return e["PorUsuario"].as_object();
}

// A missing field reads as empty text, so the checks treat it like one left blank.
QString leer(const boost::json::object &cuerpo, const char *clave) {
    return cuerpo.contains(clave) ? desdeJson(cuerpo.at(clave)) : QString();
}

Respuesta hecho(const QString &texto) {
    boost::json::array m;
    m.push_back(mensaje(texto, 4));
    return Respuesta::sobre(true, m);
}

// A refusal here is a normal envelope holding false and the sentence, the counterpart of `hecho`.
Respuesta negado(const QString &texto) {
    boost::json::array m;
    m.push_back(mensaje(texto, 1));
    return Respuesta::sobre(false, m);
}

} // namespace

void registrarCuentaPerfil(ServicioDePrueba &s) {
    s.ruta(Base::api, "GET", u"/api/cliente/InformacionFiscal"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        // Looked up without creating an entry; a user who has saved nothing gets null.
        const auto *datos = fiscal(s).if_contains(sesion.usuario.toLower().toStdString());
        return Respuesta::sobre(datos ? *datos : boost::json::value(nullptr));
    });

    s.ruta(Base::api, "POST", u"/api/cliente/InformacionFiscal"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const auto cuerpo = p.json();
        // Ten digits, or ten plus three more: lengths 10 and 13 pass, 11 and 12 do not. Only the
        // shape is checked, not a check digit.
        static const QRegularExpression cedulaORuc(u"^\\d{10}(\\d{3})?$"_s);
        const QString identificacion = leer(cuerpo, "identificacion").trimmed();
        if (!cedulaORuc.match(identificacion).hasMatch())
            return negado(u"La cédula debe tener 10 dígitos y el RUC 13."_s);
        if (leer(cuerpo, "nombre1").trimmed().isEmpty())
            return negado(u"Escribe los nombres o la razón social."_s);
        if (!leer(cuerpo, "correoElectronico").contains(u'@'))
            return negado(u"Escribe un correo válido para recibir las facturas."_s);
        auto &todos = fiscal(s);
        const std::string clave = sesion.usuario.toLower().toStdString();
        const auto *antes = todos.if_contains(clave);
        // Once a record is marked fixed, its identification must equal the stored one, while the
        // other fields may still change. `antes` points into the live records, so it is read
        // before the new record is written.
        const bool fija = antes && antes->as_object().at("IdentificacionFija").as_bool();
        if (fija && desdeJson(antes->as_object().at("Identificacion")) != identificacion)
            return negado(u"Tu identificación ya no puede cambiar: ya emitimos facturas con ella."_s);
        boost::json::object nuevo;
        // Pairs each stored key with the name the client sends. Only these six are copied from the
        // body, and one that is missing or not text is stored as null.
        const std::pair<const char *, const char *> claves[] = {
            {"Identificacion", "identificacion"}, {"Nombre1", "nombre1"},
            {"Apellido1", "apellido1"},           {"Direccion1", "direccion1"},
            {"Telefono1", "telefono1"},           {"CorreoElectronico", "correoElectronico"}};
        for (const auto &[guardada, enviada] : claves) {
            const auto *v = cuerpo.if_contains(enviada);
            nuevo[guardada] = v && v->is_string() ? *v : boost::json::value(nullptr);
        }
        // The mark is carried over from the old record, never taken from the body. The new record
        // replaces the old one whole, and the next save reads this key as required.
        nuevo["IdentificacionFija"] = fija;
        todos[clave] = std::move(nuevo);
        return hecho(u"Guardamos tus datos de facturación."_s);
    });

    s.ruta(Base::api, "POST", u"/api/auth/password"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const auto cuerpo = p.json();
        // Gives the live user, so the new password is the one SignIn compares from then on.
        auto *u = usuarioDePrueba(s, sesion.usuario);
        if (!u)
            return negado(u"No encontramos tu cuenta."_s);
        if (desdeJson((*u)["Password"]) != leer(cuerpo, "currentPassword"))
            return negado(u"La contraseña actual no es correcta."_s);
        const QString nueva = leer(cuerpo, "newPassword");
        if (nueva != leer(cuerpo, "confirmNewPassword"))
            return negado(u"Las contraseñas nuevas no coinciden."_s);
        if (nueva.size() < 8)
            return negado(u"La contraseña nueva debe tener al menos 8 caracteres."_s);
        (*u)["Password"] = texto(nueva);
        return hecho(u"Tu contraseña cambió."_s);
    });

    s.ruta(Base::api, "POST", u"/api/tavia/cuenta/Eliminar"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const QString usuario = leer(p.json(), "usuario").trimmed();
        // The body must repeat the session's own user name, in any case, before anything is
        // deleted.
        if (usuario.compare(sesion.usuario, Qt::CaseInsensitive) != 0)
            return negado(u"Solo puedes eliminar tu propia cuenta."_s);
        usuarioDePrueba(s, usuario); // loads the account area
        // Reads the area directly, which works only once it is loaded; on an empty one `Usuarios`
        // would be null and not an array.
        auto &usuarios = s.estado(u"cuenta"_s)["Usuarios"].as_array();
        for (auto it = usuarios.begin(); it != usuarios.end(); ++it)
            if (desdeJson(it->as_object()["LogonName"]).compare(usuario, Qt::CaseInsensitive) == 0) {
                // Erasing invalidates the iterator, so the loop must stop right after it.
                usuarios.erase(it);
                break;
            }
        // The billing data sits in the other area and needs its own removal; with no record saved,
        // this does nothing.
        fiscal(s).erase(usuario.toLower().toStdString());
        return hecho(u"Eliminamos tu cuenta y tus datos. Te enviamos una confirmación por correo."_s);
    });
}

} // namespace prueba
