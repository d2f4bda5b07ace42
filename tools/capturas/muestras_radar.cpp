// The radar: the board with its figures and cards, the follow box waiting for confirmation, the
// empty board, a long case file and the alert settings with the e-mail preview; the follow box
// sending, refused and awaiting a new case; boards of 200 and 2,000 cases; and the parts of each
// screen below the fold.
#include "muestras.h"

#include "avisos_page.h"
#include "expediente_page.h"
#include "lectura.h"
#include "piezas/destinos.h"
#include "piezas/detalle.h"
#include "piezas/ir_arriba.h"
#include "piezas/navegacion.h"
#include "piezas_del_radar.h"
#include "proxy/causa.h"
#include "proxy/radar.h"
#include "radar_muestras.h"
#include "radar_page.h"
#include "security/session.h"
#include "servicio.h"
#include "tarjetas_del_radar.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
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

// The window takes each size after the sample is built: the place is set again whenever the
// scrolled height changes. With a piece, it stands 12 under the top (or the list ends there);
// without one, the list goes down by that share of its length.
void bajar(QScrollArea *vista, QWidget *pieza, double parte = 0) {
    QScrollBar *barra = vista->verticalScrollBar();
    QObject::connect(barra, &QScrollBar::rangeChanged, barra,
                     [vista, barra, pieza = QPointer<QWidget>(pieza), parte](int, int maximo) {
                         if (pieza)
                             barra->setValue(pieza->mapTo(vista->widget(), QPoint(0, 0)).y() - 12);
                         else
                             barra->setValue(int(maximo * parte));
                     });
}

// The same, with the card of case `id` standing 12 under the top.
void bajarALaTarjeta(RadarPage *p, const QString &id) {
    QScrollBar *barra = p->lista()->verticalScrollBar();
    QObject::connect(barra, &QScrollBar::rangeChanged, barra, [p, barra, id] {
        const int fila = p->modelo()->filaDe(id);
        if (fila < 0)
            return;
        ListaDelRadar *lista = p->causas();
        const QRect caja = lista->visualRect(p->modelo()->index(fila));
        barra->setValue(lista->viewport()->mapTo(p->lista()->widget(), caja.topLeft()).y() - 12);
    });
}

// The follow box after the user confirmed `numero`: still sending (the service never answers),
// refused, or taken and awaiting the case's first load.
QWidget *alta(const QString &numero, bool colgar) {
    return conServicio([numero, colgar](prueba::ServicioDePrueba &s) -> QWidget * {
        if (colgar)
            s.fallar(u"/api/radar/seguir"_s, prueba::Falla{prueba::Falla::colgar});
        auto *p = new RadarPage(cliente(), refresco(), [](bool) {});
        capturas::esperarA([p] { return p->controlador().tablero() && p->controlador().avisos(); });
        p->campo()->setText(lectura::conFormaDeJuicio(numero));
        p->controlador().proponer(p->campo()->text());
        p->confirmar()->seguir()->pulsar();
        if (colgar)
            capturas::esperarA([p] { return p->controlador().ocupado(); });
        else
            capturas::esperarA([p] {
                const auto &c = p->controlador();
                return !c.ocupado() && !c.cargando() && (c.esperado() || c.aviso());
            });
        // The awaited case's card comes last on the board.
        if (const auto &esperado = p->controlador().esperado())
            bajarALaTarjeta(p, *esperado);
        return p;
    });
}

// The board of a busy office, of `causas` cases: a group chosen, or all of them at a share of the
// way down (at the end, its last card whole).
QWidget *despacho(std::optional<Filtro> grupo, int causas = 200, double parte = 0.5) {
    return conServicio([grupo, causas, parte](prueba::ServicioDePrueba &s) -> QWidget * {
        prueba::llenarElRadar(s, causas);
        auto *p = new RadarPage(cliente(), refresco(), [](bool) {});
        capturas::esperarA([p] { return p->controlador().tablero() && p->controlador().avisos(); });
        if (grupo) {
            p->filtros()->chip(*grupo)->pulsar();
            bajar(p->lista(), p->filtros());
        } else {
            bajar(p->lista(), nullptr, parte);
        }
        return p;
    });
}

// The board's end: where its data come from, the alert channels and the service's last notices.
QWidget *tableroAbajo() {
    return conServicio([](prueba::ServicioDePrueba &) -> QWidget * {
        auto *p = new RadarPage(cliente(), refresco(), [](bool) {});
        capturas::esperarA([p] { return p->controlador().tablero() && p->controlador().avisos(); });
        bajar(p->lista(), nullptr, 1);
        return p;
    });
}

// The long case file further down: half way, and at its end (route, data and parties).
QWidget *expedienteAbajo(double parte) {
    return conServicio([parte](prueba::ServicioDePrueba &) -> QWidget * {
        auto *p =
            new ExpedientePage(u"17731202400452"_s, cliente(), std::make_shared<compendio::CompendioCausa>());
        capturas::esperarA([p] { return !p->cargando() && p->enElCompendio().has_value(); });
        bajar(p->pantalla()->cuerpo()->vista(), nullptr, parte);
        return p;
    });
}

// The alert settings from the silenced cases down, and from the e-mail preview down.
QWidget *avisosAbajo(bool correo) {
    return conServicio([correo](prueba::ServicioDePrueba &) -> QWidget * {
        auto *p = new AvisosPage(cliente());
        capturas::esperarA([p] { return p->avisos() && p->correo(); });
        bajar(p->pantalla()->cuerpo()->vista(), correo ? p->vistaPrevia() : p->silenciadas());
        return p;
    });
}

// The silenced cases with the keyboard on "Reactivar", or on the round button the page shows
// that far down.
QWidget *avisosConFoco(bool boton) {
    return conServicio([boton](prueba::ServicioDePrueba &) -> QWidget * {
        auto *p = new AvisosPage(cliente());
        capturas::esperarA([p] { return p->avisos() && p->correo(); });
        bajar(p->pantalla()->cuerpo()->vista(), p->silenciadas());
        return capturas::conFoco(p, [p, boton]() -> QWidget * {
            if (boton)
                return p->pantalla()->cuerpo()->irArriba()->boton();
            return p->silenciadas()->findChild<EnlaceDeTexto *>();
        });
    });
}

const capturas::Registrar registrar({
    {u"radar-tablero"_s, [] { return tablero(false, false); }, false},
    {u"radar-seguir"_s, [] { return tablero(false, true); }, false},
    {u"radar-vacio"_s, [] { return tablero(true, false); }, false},
    {u"radar-expediente"_s, expediente, false},
    {u"radar-avisos"_s, avisos, false},
    {u"radar-seguir-enviando"_s, [] { return alta(u"17456202403821"_s, true); }, false},
    {u"radar-seguir-rechazada"_s, [] { return alta(u"09332203100999"_s, false); }, false},
    {u"radar-seguir-esperando"_s, [] { return alta(u"17456202403821"_s, false); }, false},
    {u"radar-tablero-abajo"_s, tableroAbajo, false},
    {u"radar-despacho"_s, [] { return despacho(std::nullopt); }, false},
    {u"radar-despacho-quietas"_s, [] { return despacho(Filtro::quietas); }, false},
    {u"radar-despacho-2000"_s, [] { return despacho(std::nullopt, 2000, 0.5); }, false},
    {u"radar-despacho-2000-final"_s, [] { return despacho(std::nullopt, 2000, 1); }, false},
    {u"radar-expediente-medio"_s, [] { return expedienteAbajo(0.5); }, false},
    {u"radar-expediente-final"_s, [] { return expedienteAbajo(1); }, false},
    {u"radar-avisos-silenciadas"_s, [] { return avisosAbajo(false); }, false},
    {u"radar-avisos-correo"_s, [] { return avisosAbajo(true); }, false},
    {u"foco-reactivar"_s, [] { return avisosConFoco(false); }, false},
    {u"foco-ir-arriba-de-avisos"_s, [] { return avisosConFoco(true); }, false},
});

} // namespace
