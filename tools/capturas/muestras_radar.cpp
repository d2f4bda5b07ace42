// The radar: the board with its figures and cards, the follow box waiting for confirmation, the
// empty board, a long case file and the alert settings with the e-mail preview.
#include "muestras.h"

#include "avisos_page.h"
#include "expediente_page.h"
#include "lectura.h"
#include "piezas/destinos.h"
#include "piezas/navegacion.h"
#include "proxy/causa.h"
#include "proxy/radar.h"
#include "radar_muestras.h"
#include "radar_page.h"
#include "security/session.h"
#include "servicio.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::radar;

namespace {

const Radar &cliente() {
    static const Radar r;
    return r;
}

Contador &refresco() {
    static Contador c;
    return c;
}

QWidget *conServicio(const std::function<QWidget *(prueba::ServicioDePrueba &)> &crear) {
    auto *holder = new QWidget;
    auto &s = capturas::servicioDeMuestra(holder);
    svc::Session::current().authToken = s.emitirToken(u"ana.torres@torresasociados.ec"_s, 0);
    auto *capa = new QVBoxLayout(holder);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(new Navegador(crear(s)));
    return holder;
}

QWidget *tablero(bool vacio, bool conNumero) {
    return conServicio([vacio, conNumero](prueba::ServicioDePrueba &s) -> QWidget * {
        if (vacio)
            prueba::estadoDelRadar(s)["Causas"] = boost::json::array();
        auto *p = new RadarPage(cliente(), refresco(), [](bool) {});
        capturas::esperarA([p] { return p->controlador().tablero() && p->controlador().avisos(); });
        if (conNumero) {
            p->campo()->setText(lectura::conFormaDeJuicio(u"17456202403821"_s));
            p->controlador().proponer(p->campo()->text());
        }
        return p;
    });
}

QWidget *expediente() {
    return conServicio([](prueba::ServicioDePrueba &) -> QWidget * {
        auto *p =
            new ExpedientePage(u"17731202400452"_s, cliente(), std::make_shared<compendio::CompendioCausa>());
        capturas::esperarA([p] { return !p->cargando() && p->enElCompendio().has_value(); });
        return p;
    });
}

QWidget *avisos() {
    return conServicio([](prueba::ServicioDePrueba &) -> QWidget * {
        auto *p = new AvisosPage(cliente());
        capturas::esperarA([p] { return p->avisos() && p->correo(); });
        return p;
    });
}

const capturas::Registrar registrar({
    {u"radar-tablero"_s, [] { return tablero(false, false); }, false},
    {u"radar-seguir"_s, [] { return tablero(false, true); }, false},
    {u"radar-vacio"_s, [] { return tablero(true, false); }, false},
    {u"radar-expediente"_s, expediente, false},
    {u"radar-avisos"_s, avisos, false},
});

} // namespace
