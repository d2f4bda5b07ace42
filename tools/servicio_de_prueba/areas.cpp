#include "servicio.h"

namespace prueba {

// One line per area; each area keeps its routes and fixtures apart.
void registrarAreas(ServicioDePrueba &s) {
    registrarCuenta(s);
    registrarCausas(s); // before the case-law search: its fixed paths must win over "/api/compendio/{n}"
    registrarRadar(s);
    registrarJurimetria(s);
    registrarCompendio(s);
    registrarNormativa(s);
    registrarDocumentos(s);
    registrarRegistro(s);
    registrarCuentaPerfil(s);
    registrarChat(s);
    registrarNormativaVersiones(s);
}

} // namespace prueba
