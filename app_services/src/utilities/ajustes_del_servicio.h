#pragma once

#include <QString>

#include <optional>

namespace svc {

// Settings of the HTTP layer. Read from the environment (TAVIA_DIRECTORIO, TAVIA_CODIGO_DE_VALIDACION,
// TAVIA_CLIENT_SECRET, TAVIA_SITIO, TAVIA_ACTUALIZACIONES), else from the group "servicio" of the
// settings store. None of them is ever written in the source or logged.
struct AjustesDelServicio {
    QString directorio;
    QString codigoDeValidacion;
    QString clientSecret;
    QString sitio;
    QString actualizaciones;

    static AjustesDelServicio leer();
};

} // namespace svc
