#include "servicio.h"

namespace prueba {

// One line per area; each area keeps its routes and fixtures apart.
void registrarAreas(ServicioDePrueba &s) {
    registrarCuenta(s);
    registrarRadar(s);
    registrarJurimetria(s);
    registrarCompendio(s);
}

} // namespace prueba
