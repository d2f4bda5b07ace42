#include "plataforma/anuncio.h"

// Set by the build for this one file (cmake/Actualizaciones.cmake), never read from anywhere at
// run time.
#ifndef TAVIA_CLAVE_DE_ACTUALIZACIONES
#error "Falta TAVIA_CLAVE_DE_ACTUALIZACIONES"
#endif

namespace tavia::plataforma {

QByteArray claveDeActualizaciones() {
    return QByteArray::fromHex(TAVIA_CLAVE_DE_ACTUALIZACIONES);
}

} // namespace tavia::plataforma
