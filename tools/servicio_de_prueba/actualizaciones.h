#pragma once

#include "servicio.h"

#include <QByteArray>
#include <QString>

namespace prueba {

// Update feeds on the public site's port, for the updater's tests: each channel "/actualizaciones/<canal>"
// announces one package, served at "/paquetes/<canal>.tar.gz", signed with a test key.
enum class VarianteDeActualizacion {
    buena,          // signed, with the package's true size and SHA-256
    firmaMala,      // the signature of other values
    hashMalo,       // signed, but the SHA-256 is another package's
    direccionAjena, // signed, with a package address that is neither https nor loopback
    cortada,        // signed and true, but the package is cut off halfway
    detenida,       // signed and true, but the package stops halfway and the connection stays open
    redirigida,     // signed and true, but the package's address redirects to another origin
};

// The Ed25519 signature of `mensaje` with the private key in the PEM file `clavePrivada`.
QByteArray firmar(const QByteArray &mensaje, const QString &clavePrivada);

// Publishes `paquete` as version `version` on the channel `canal`.
void publicarActualizacion(ServicioDePrueba &s, const QString &canal, const QString &version,
                           const QByteArray &paquete, const QString &clavePrivada,
                           VarianteDeActualizacion variante = VarianteDeActualizacion::buena);

} // namespace prueba
