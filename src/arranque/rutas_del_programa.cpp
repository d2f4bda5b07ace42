#include "rutas_del_programa.h"

#include "chat_page.h"
#include "compendio.h"
#include "inicio.h"
#include "jurimetria_page.h"
#include "lo_que_se_sabe.h"
#include "normativa_page.h"
#include "perfil.h"
#include "piezas/rutas.h"
#include "sesion/sesion.h"
#include "similares_page.h"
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
    rutas::instalar(Destino::jurimetria, [clientes](const rutas::Raiz &) -> QWidget * {
        return new JurimetriaPage(clientes.jurimetria, clientes.compendio);
    });
    // The similar cases always read the reviewed corpus, whatever the card that opened them reads.
    rutas::instalar<rutas::Similares>([clientes](const rutas::Similares &r) -> QWidget * {
        static const compendio::CompendioCausa revisadas(compendio::OpcionesDeCausa{.soloRevisadas = true});
        return new SimilaresPage(r.idCausa, revisadas, clientes.compendio);
    });
}

} // namespace tavia
