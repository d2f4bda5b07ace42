#pragma once

#include "common/response_model.h"
#include "utilities/http_client_api.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {

// What the service says of a new account.
struct ResultadoDelRegistro {
    bool porVerificar = false; // the e-mail address must be verified before signing in
    QString usuario;           // the user name the service gave the account

    // None unless "Data" is an object with a "Usuario"; a value of the wrong kind is a TypeError.
    static std::optional<ResultadoDelRegistro> leer(const svc::JsonValor &data);
};

// Creates accounts. Sent with the application identity and never with a session. Stateless: a
// call never touches its client after its first wait.
class Registro {
public:
    virtual ~Registro() = default;

    virtual QCoro::Task<svc::ResponseModel<ResultadoDelRegistro>>
    crear(bool aceptaTerminos, QString contrasena, QString email, QString nombre) const;

    static svc::CuerpoJson cuerpo(bool aceptaTerminos, const QString &contrasena, const QString &email,
                                  const QString &nombre);
};

} // namespace tavia
