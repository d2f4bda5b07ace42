#include "rutas_del_programa.h"

#include "articulo_page.h"
#include "chat_page.h"
#include "compendio.h"
#include "consulta_page.h"
#include "inicio.h"
#include "lo_que_se_sabe.h"
#include "norma_page.h"
#include "normativa_page.h"
#include "perfil.h"
#include "piezas/rutas.h"
#include "redaccion_page.h"
#include "sesion/sesion.h"
#include "visor_de_pdf.h"

using namespace Qt::StringLiterals;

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
    rutas::instalar(Destino::normativa, [clientes](const rutas::Raiz &) -> QWidget * {
        return new normativa::NormativaPage(clientes.normativa, u"normas"_s);
    });
    // Every PDF the program shows, wherever it was opened from.
    rutas::instalar<rutas::Pdf>([](const rutas::Pdf &r) -> QWidget * {
        return new normativa::VisorDePdf(r.titulo, r.cargar, r.pagina);
    });
    rutas::instalar(Destino::perfil, [clientes](const rutas::Raiz &r) -> QWidget * {
        rutas::Principal *principal = r.principal;
        return new PerfilPage(&principal->sesion(), clientes, [principal] { principal->alSalir(); });
    });
    // Legislation's detail pages, wherever they are opened from.
    rutas::instalar<rutas::Norma>([clientes](const rutas::Norma &r) -> QWidget * {
        return new normativa::NormaPage(r.slug, std::nullopt, clientes.normativa);
    });
    rutas::instalar<rutas::Articulo>([clientes](const rutas::Articulo &r) -> QWidget * {
        return new normativa::ArticuloPage(r.id, r.slug, r.numero, r.al, clientes.normativa);
    });
    rutas::instalar<rutas::Redaccion>([clientes](const rutas::Redaccion &r) -> QWidget * {
        return new normativa::RedaccionPage(r.id, r.articulo, clientes.normativa);
    });
    rutas::instalar<rutas::Consulta>([clientes](const rutas::Consulta &r) -> QWidget * {
        return new normativa::ConsultaPage(r.id, clientes.normativa);
    });
}

} // namespace tavia
