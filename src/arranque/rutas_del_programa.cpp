#include "rutas_del_programa.h"

#include "chat_page.h"
#include "compendio.h"
#include "inicio.h"
#include "lo_que_se_sabe.h"
#include "perfil.h"
#include "piezas/rutas.h"
#include "sesion/sesion.h"

namespace tavia {

void instalarLasRutas(Clientes clientes) {
    // The answers' citation cache outlives every page, so it takes the run's legislation client.
    chat::LoQueSeSabe::usar(clientes.normativa);
    // The main page outlives its root pages (they are its children), so they may hold it.
    rutas::instalar(Destino::inicio, [](const rutas::Raiz &r) -> QWidget * {
        rutas::Principal *principal = r.principal;
        return new InicioPage(
            &principal->sesion(), [principal](Destino a) { principal->ir(a); },
            [principal](QString t) { principal->preguntarDesdeElInicio(t); });
    });
    rutas::instalar(Destino::chat, [clientes](const rutas::Raiz &r) -> QWidget * {
        rutas::Principal *principal = r.principal;
        return new chat::ChatPage(
            clientes.chat, principal->pregunta(), principal->contadorDelChat(),
            [principal] { principal->ir(Destino::perfil); }, principal->sesion().nombre());
    });
    rutas::instalar(Destino::compendio, [clientes](const rutas::Raiz &) -> QWidget * {
        return new CompendioPage(clientes.compendio, clientes.jurimetria);
    });
    rutas::instalar(Destino::perfil, [clientes](const rutas::Raiz &r) -> QWidget * {
        rutas::Principal *principal = r.principal;
        return new PerfilPage(&principal->sesion(), clientes, [principal] { principal->alSalir(); });
    });
}

} // namespace tavia
