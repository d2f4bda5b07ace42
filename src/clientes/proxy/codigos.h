#pragma once

#include "common/json.h"
#include "common/response_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tavia {

// The six-digit codes sent by e-mail: password reset and e-mail verification. None of these calls
// belongs to a session, so a 401 comes back as it is, with no re-login. "Data" is kept unchanged.
// Stateless: a call never touches its client after its first wait.
class Codigos {
public:
    virtual ~Codigos() = default;

    virtual QCoro::Task<svc::ResponseModel<svc::JsonValor>> pedirCodigoDeRecuperacion(QString email) const;
    virtual QCoro::Task<svc::ResponseModel<svc::JsonValor>>
    cambiarLaContrasena(QString email, QString codigo, QString nueva, QString confirmacion) const;
    virtual QCoro::Task<svc::ResponseModel<svc::JsonValor>> pedirCodigoDeVerificacion(QString email) const;
    virtual QCoro::Task<svc::ResponseModel<svc::JsonValor>> verificarElCorreo(QString email,
                                                                              QString codigo) const;
};

} // namespace tavia
