#include "rutas_del_programa.h"

#include "articulo_page.h"
#include "avisos_page.h"
#include "chat_page.h"
#include "compendio.h"
#include "consulta_page.h"
#include "cuerpo_del_expediente.h"
#include "expediente_page.h"
#include "ficha_page.h"
#include "inicio.h"
#include "jurimetria_page.h"
#include "lo_que_se_sabe.h"
#include "norma_page.h"
#include "normativa_page.h"
#include "perfil.h"
#include "piezas/rutas.h"
#include "radar_page.h"
#include "redaccion_page.h"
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
    // Every ruling card, wherever it was opened from; the card keeps its own single-case client.
    rutas::instalar<rutas::Ficha>([clientes](const rutas::Ficha &r) -> QWidget * {
        return new ficha::FichaPage(
            r.idCausa,
            std::make_shared<compendio::CompendioCausa>(compendio::OpcionesDeCausa{r.soloRevisadas}), r.ids,
            clientes.compendio);
    });
    rutas::instalar(Destino::perfil, [clientes](const rutas::Raiz &r) -> QWidget * {
        rutas::Principal *principal = r.principal;
        return new PerfilPage(&principal->sesion(), clientes, [principal] { principal->alSalir(); });
    });
    rutas::instalar(Destino::radar, [clientes](const rutas::Raiz &r) -> QWidget * {
        rutas::Principal *principal = r.principal;
        return new radar::RadarPage(clientes.radar, principal->contadorDelRadar(),
                                    [principal](bool hay) { principal->alCambiarSinRevisar(hay); });
    });
    rutas::instalar<rutas::Expediente>([clientes](const rutas::Expediente &r) -> QWidget * {
        return new radar::ExpedientePage(
            r.idJuicio, clientes.radar,
            std::make_shared<compendio::CompendioCausa>(compendio::OpcionesDeCausa{.soloRevisadas = true}));
    });
    rutas::instalar<rutas::Avisos>(
        [clientes](const rutas::Avisos &) -> QWidget * { return new radar::AvisosPage(clientes.radar); });
    rutas::instalar<rutas::CuerpoDelExpediente>([](const rutas::CuerpoDelExpediente &r) -> QWidget * {
        radar::RadarFicha ficha = r.ficha.value_or(radar::RadarFicha{});
        if (ficha.causa.idJuicio.isEmpty())
            ficha.causa.idJuicio = r.idJuicio;
        return new radar::CuerpoDelExpediente(ficha);
    });
    rutas::instalar(Destino::jurimetria, [clientes](const rutas::Raiz &) -> QWidget * {
        return new JurimetriaPage(clientes.jurimetria, clientes.compendio);
    });
    // The similar cases always read the reviewed corpus, whatever the card that opened them reads.
    rutas::instalar<rutas::Similares>([clientes](const rutas::Similares &r) -> QWidget * {
        static const compendio::CompendioCausa revisadas(compendio::OpcionesDeCausa{.soloRevisadas = true});
        return new SimilaresPage(r.idCausa, revisadas, clientes.compendio);
    });
    // Legislation's detail pages, wherever they are opened from.
    rutas::instalar<rutas::Norma>([clientes](const rutas::Norma &r) -> QWidget * {
        return new normativa::NormaPage(r.slug, r.nombre, clientes.normativa);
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
