#pragma once

#include "common/json.h"
#include "common/response_model.h"
#include "utilities/http_client_api.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {

// The signed-in user's billing identity.
struct InformacionFiscal {
    std::optional<QString> identificacion;
    std::optional<QString> nombre1;
    std::optional<QString> apellido1;
    std::optional<QString> direccion1;
    std::optional<QString> telefono1;
    std::optional<QString> correoElectronico;
    bool identificacionFija = false; // read only: the service decides it

    static InformacionFiscal fromJson(const svc::Json &j);
    svc::CuerpoJson toJson() const;
};

// What a writing call of the account page gives back.
struct ResultadoDeCuenta {
    std::optional<QString> mensaje; // every non-empty message text, one per line
    bool ok = false;
};

// The account page's calls. Stateless: a call never touches its client after its first wait, so the
// client may be gone before the answer arrives.
class Cuenta {
public:
    virtual ~Cuenta() = default;

    // Never raises: a failure is logged and reads as none, like an envelope with an error.
    virtual QCoro::Task<std::optional<InformacionFiscal>> leerInformacionFiscal() const;
    virtual QCoro::Task<ResultadoDeCuenta> guardarInformacionFiscal(InformacionFiscal informacion) const;
    virtual QCoro::Task<ResultadoDeCuenta> cambiarClave(QString actual, QString nueva,
                                                        QString confirmacion) const;
    virtual QCoro::Task<ResultadoDeCuenta> eliminar(QString usuario) const;

    // How a writing call's answer becomes its result.
    static ResultadoDeCuenta resultadoDe(const svc::Respuesta &respuesta);

private:
    static QCoro::Task<ResultadoDeCuenta> _enviar(QString ruta, svc::CuerpoJson cuerpo);
};

} // namespace tavia
