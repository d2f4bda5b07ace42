/*
 * Loads one followed case, draws it as a column of blocks, and lets the user silence its e-mail or
 * stop following it. The constructor draws a placeholder, then starts two independent reads, the
 * case file and the Compendio lookup, which may end in either order. The coroutines write their
 * results into the page's fields; all but the lookup then call `_redibujar`, which rebuilds the
 * column from those fields, while the lookup updates just its own card. The sheet's choice leads
 * to `alternarSilencio` or `dejar`. The page may be destroyed during a wait, so each coroutine
 * checks a QPointer before it touches a member again.
 */
#include "expediente_page.h"

#include "common/intentar.h"
#include "comun_del_radar.h"
#include "cuerpo_del_expediente.h"
#include "lectura.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/accesible.h"
#include "piezas/caja.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/hoja.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "piezas/trazos.h"
#include "runtime/errores.h"
#include "runtime/reloj.h"
#include "tema/tema.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::radar {

namespace {

const QString kNoSePudoAbrir = u"No se pudo abrir el expediente en este momento."_s;
const QString kNoSePudoCambiar = u"No se pudo cambiar el correo de esta causa."_s;
const QString kNoSePudoDejar = u"No se pudo dejar de seguir la causa en este momento."_s;
// The follow button's name, whatever it says: it stays when the case is silenced or reactivated.
const QString kSeguimiento = u"seguimiento"_s;

// Looks for the first message that is not blank and returns its text untrimmed: from "  " and
// "Hola " it gives "Hola ". With no messages, or blank ones alone, it gives nullopt, which callers
// take as nothing to tell.
template <typename T> std::optional<QString> primerMensaje(const svc::ResponseModel<T> &r) {
    for (const auto &m : r.messages)
        if (!m.text.trimmed().isEmpty())
            return m.text;
    return std::nullopt;
}

Svg *icono(const QString &nombre, Tinta color, qreal lado) {
    return new Svg(iconoSvg(nombre), {{u"c"_s, color}}, lado);
}

// One option of the follow menu.
Pulsable *opcion(const QString &icon, Tinta tono, const QString &titulo, const QString &explicacion,
                 std::function<void()> alPulsar) {
    auto *w = new QWidget;
    auto *f = filaEn(w, 12);
    f->setContentsMargins(8, 6, 8, 6);
    f->addWidget(icono(icon, tono, 15), 0, Qt::AlignTop);
    auto *textos = new QWidget;
    auto *c = columnaEn(textos, 2);
    c->addWidget(texto(titulo, Letra::manrope(12.5, {.color = &Colores::tinta, .peso = 600})));
    c->addWidget(texto(explicacion, Letra::manrope(11, {.alto = 1.45, .color = &Colores::apagado})));
    f->addWidget(textos, 1);
    // The visible title is handed to the Pulsable as well, so the two stay the same when the
    // silence option changes its wording.
    auto *p = new Pulsable(w, std::move(alPulsar), titulo, 44);
    return p;
}

} // namespace

// `radar` is kept as a reference, so it must outlive the page and the calls it has on their way;
// the Compendio service is shared instead. `_bloques` has to exist before the first `_redibujar`,
// and that draw comes before the reads so the page opens on the placeholder, `_cargando` being
// true from the start.
ExpedientePage::ExpedientePage(QString idJuicio, const Radar &radar,
                               std::shared_ptr<const compendio::CompendioCausa> compendio, QWidget *padre)
    : QWidget(padre), _idJuicio(std::move(idJuicio)), _radar(radar), _compendio(std::move(compendio)) {
    setObjectName(u"ExpedientePage"_s);
    auto *bloques = new QWidget;
    _bloques = columnaEn(bloques, 12);
    // Just the title takes the formatted number; the calls to the services use `_idJuicio` as it
    // was received.
    _pantalla = new PantallaDeDetalle(OpcionesDeDetalle{.titulo = formato::numeroDeCausa(_idJuicio),
                                                        .tituloMono = true,
                                                        .seleccionable = true,
                                                        .anchoMaximo = 1060,
                                                        .volverA = u"Radar"_s},
                                      {bloques});
    columnaEn(this)->addWidget(_pantalla);
    _redibujar();
    _cargar();
    _mirarElCompendio();
}

ExpedientePage::~ExpedientePage() = default;

QCoro::Task<> ExpedientePage::_cargar() {
    // The service and the number are taken into locals, which live in the coroutine's own frame,
    // so the second call does not go through the page's members.
    QPointer<ExpedientePage> yo(this);
    const Radar &radar = _radar;
    const QString id = _idJuicio;
    auto r = co_await svc::intentar(radar.causa(id));
    if (!yo)
        co_return;
    // An answer may arrive without data. `_ficha` then stays empty and `_redibujar` shows the
    // answer's message in place of the file, or the fixed text if it brought none.
    if (r.valor) {
        _ficha = r.valor->data;
        _aviso = primerMensaje(*r.valor);
        _cargando = false;
        // The file is drawn before the case is marked as seen, so the reader does not wait for the
        // second call. Marking needs the id of the latest movement; a case without one is not
        // marked.
        _redibujar();
        if (_ficha && _ficha->causa.ultima && _ficha->causa.ultima->id) {
            auto visto = co_await svc::intentar(radar.revisado(id, *_ficha->causa.ultima->id));
            if (!yo)
                co_return;
            // The file is already on screen and `_ficha` is kept, so this failure adds a notice
            // among the blocks rather than taking the file away.
            if (visto.fallo) {
                _aviso = kNoSePudoAbrir;
                _redibujar();
            }
        }
    } else {
        _aviso = kNoSePudoAbrir;
        _cargando = false;
        _redibujar();
    }
}

QCoro::Task<> ExpedientePage::_mirarElCompendio() {
    QPointer<ExpedientePage> yo(this);
    // This copy of the shared pointer keeps the service alive until the lookup ends, even if the
    // page goes first.
    std::shared_ptr<const compendio::CompendioCausa> compendio = _compendio;
    bool esta = false;
    try {
        const auto r = co_await compendio->causa(_idJuicio);
        // Both conditions are needed: an answer without data, or data flagged `sinResoluciones`,
        // counts as no ruling card.
        esta = r.data && !r.data->sinResoluciones;
    } catch (...) {
        // Not knowing reads as not there: the card says the case is still in progress.
        esta = false;
    }
    if (!yo)
        co_return;
    // The result is stored even when the card has not been made yet. If the lookup ends before the
    // case file, `_redibujar` later builds the card from this field; if it ends after, `poner`
    // updates the existing card with no redraw.
    _enElCompendio = esta;
    if (_tarjetaDelCompendio)
        _tarjetaDelCompendio->poner(esta);
    Q_EMIT cambio();
}

// Shows the change at once and undoes it if the service fails or refuses. Without a file, or with
// a change still on its way, it returns having done nothing.
QCoro::Task<> ExpedientePage::alternarSilencio() {
    if (!_ficha || _silenciando)
        co_return;
    QPointer<ExpedientePage> yo(this);
    // A full copy taken before the change, so that undoing it puts back the exact earlier date of
    // silence, which the new state no longer holds.
    const RadarFicha anterior = *_ficha;
    // The direction comes from the file, not from the button pressed. A case with
    // `silenciadaDesde` set gives false, so the date is cleared and `reactivar` is called; one
    // without it gets today at midnight and `silenciar`.
    const bool silenciar = !anterior.causa.silenciadaDesde;
    RadarFicha copia = anterior;
    copia.causa = anterior.causa.conSilencio(
        silenciar ? std::optional(QDateTime(svc::Reloj::hoy(), QTime(0, 0))) : std::nullopt);
    _ficha = copia;
    _silenciando = true;
    _redibujar();
    const Radar &radar = _radar;
    const QString id = _idJuicio;
    // The call is made apart from the wait: GCC 12 mishandles a conditional inside a co_await.
    std::optional<QCoro::Task<svc::ResponseModel<RadarAvisos>>> llamada;
    if (silenciar)
        llamada.emplace(radar.silenciar(id));
    else
        llamada.emplace(radar.reactivar(id));
    auto r = co_await svc::intentar(std::move(*llamada));
    if (!yo)
        co_return;
    // Cleared on success and failure alike, and before the redraw; left true, each later toggle
    // would return at the guard above.
    _silenciando = false;
    // No value means the call itself failed, so a fixed text is shown; a value with errors brings
    // the service's own words. On success the provisional copy stays as the page's file, since
    // nothing is read back from the answer.
    if (!r.valor) {
        _ficha = anterior;
        _aviso = kNoSePudoCambiar;
    } else if (r.valor->hasErrors()) {
        _ficha = anterior;
        _aviso = r.valor->textos();
    }
    _redibujar();
}

// Only the notice changes, whatever the outcome: the file stays on screen and the page stays open.
QCoro::Task<> ExpedientePage::dejar() {
    QPointer<ExpedientePage> yo(this);
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.dejar(_idJuicio));
    if (!yo)
        co_return;
    // A refusal must not read as done: the case would still be followed.
    if (!r.valor)
        _aviso = kNoSePudoDejar;
    else if (r.valor->hasErrors())
        _aviso = loQueDijo(r.valor->messages, kNoSePudoDejar);
    else
        _aviso = u"Ya no sigues esta causa. Sus movimientos dejan de consultarse."_s;
    _redibujar();
}

void ExpedientePage::menu() {
    // Read once as the sheet opens and captured by value, so the option's wording is that of the
    // state at that moment.
    const bool silenciada = _ficha && _ficha->causa.silenciadaDesde;
    QPointer<ExpedientePage> yo(this);
    // The options do not act on the page themselves. Each closes the sheet with a key, "silencio"
    // or "dejar", and the last callback turns that key into the step. The two places must use the
    // same keys, because an unknown one is ignored.
    Hoja::abrir(
        this,
        [silenciada](Hoja &hoja) -> QWidget * {
            auto *w = new QWidget;
            auto *c = columnaEn(w);
            c->addWidget(opcion(
                u"campana_tachada"_s, &Colores::oro,
                silenciada ? u"Reactivar el correo"_s : u"Silenciar en el correo"_s,
                silenciada ? u"Vuelve a entrar al correo diario. Conserva la fecha de la primera vez "
                             u"que se silenció."_s
                           : u"Deja de entrar al correo diario. Sigue en el Radar con sus movimientos."_s,
                [&hoja] { hoja.cerrar(u"silencio"_s); }));
            auto *linea = new Caja(
                new QWidget, Aspecto{.relleno = Tinta(&Colores::bordeSuave), .borde = {}, .radio = 0}, {});
            linea->setFixedHeight(1);
            c->addSpacing(4);
            // The 8 pixel side margins match those inside each option, so the line starts and ends
            // level with their content.
            auto *conMargen = new QWidget;
            auto *fm = filaEn(conMargen);
            fm->setContentsMargins(8, 0, 8, 0);
            fm->addWidget(linea);
            c->addWidget(conMargen);
            c->addSpacing(4);
            c->addWidget(
                opcion(u"cruz"_s, &Colores::rojo, u"Dejar de seguir"_s,
                       u"Deja de estar en tu Radar y de avisarte. Lo que TavIA ya detectó en la causa no se "
                       u"borra."_s,
                       [&hoja] { hoja.cerrar(u"dejar"_s); }));
            c->addSpacing(10);
            auto *pie = texto(
                u"Una saca la causa del correo, la otra del Radar. Se deshace desde aquí o desde Avisos."_s,
                Letra::manrope(10.5, {.alto = 1.5, .color = &Colores::apagado}));
            auto *pieConLinea =
                new Caja(pie, Aspecto{.relleno = std::nullopt, .borde = std::nullopt, .radio = 0},
                         QMarginsF(8, 10, 8, 0));
            c->addWidget(pieConLinea);
            return w;
        },
        u"Seguimiento"_s,
        [yo](std::optional<QVariant> v) {
            // The page may have gone while the sheet was open, and a sheet closed without a choice
            // brings no value; in both cases nothing is done.
            if (!yo || !v)
                return;
            const QString eleccion = v->toString();
            if (eleccion == u"silencio")
                yo->alternarSilencio();
            else if (eleccion == u"dejar")
                yo->dejar();
        });
}

void ExpedientePage::_redibujar() {
    // The body and the Compendio card live as long as the page: the body keeps how many
    // movements it shows.
    if (_cuerpo)
        _bloques->removeWidget(_cuerpo);
    // Both kept widgets must leave the layout before the loop below, which disposes of each widget
    // it still finds there. They remain children of the same parent and are added again further
    // down; `_ficha` is not emptied once set, so a later draw reaches that point.
    if (_tarjetaDelCompendio)
        _bloques->removeWidget(_tarjetaDelCompendio);
    // A button pressed by keyboard leaves it on the same button made anew; "Reactivar el correo",
    // which goes with its card, leaves it on the follow button above it, which now says
    // «Siguiendo».
    const accesible::FocoEnSuSitio foco(_bloques->parentWidget());
    // A button of the page may be what changed it: what it replaces goes once that tap has ended.
    while (QLayoutItem *i = _bloques->takeAt(0)) {
        if (QWidget *w = i->widget()) {
            // `deleteLater` acts once control is back in the event loop. Hiding the widget now
            // keeps it from showing out of place beside its replacement until then.
            w->hide();
            w->deleteLater();
        }
        // `takeAt` hands over the layout item, which is separate from the widget it held, so it is
        // freed here on its own.
        delete i;
    }
    // The old button is on its way out, and the placeholder and failure branches make no other, so
    // `botonDeSeguimiento` gives null until a file is drawn.
    _boton = nullptr;

    if (_cargando) {
        _bloques->addWidget(new Esqueleto(6));
    } else if (!_ficha) {
        _bloques->addWidget(new TextoDeFallo(_aviso.value_or(kNoSePudoAbrir)));
    } else {
        // Taken once per draw so that the labels and the date of silence are worked out against
        // the same day.
        const QDate hoy = svc::Reloj::hoy();
        const RadarCausa &causa = _ficha->causa;
        const lectura::CausaSeguida leida = lectura::causaSeguidaDe(causa, hoy);
        const bool silenciada = bool(causa.silenciadaDesde);

        auto *cabeza = new QWidget;
        auto *cc = columnaEn(cabeza);
        // With no labels and no state the row is left out together with its 9 pixel gap, so the
        // title moves up to the top.
        if (!leida.etiquetas.isEmpty() || causa.estado) {
            auto *chips = new QWidget;
            auto *fc = new FilaQueSeParte(8, 6, true, chips);
            for (const QString &e : leida.etiquetas) {
                auto *chip =
                    new Caja(texto(e, Letra::mono(9.5, {.color = &Colores::tintaMedia, .peso = 700})),
                             Aspecto{.relleno = Tinta(&Colores::acentoTenue), .borde = {}, .radio = 5},
                             QMarginsF(7, 3, 7, 3));
                fc->addWidget(chip);
            }
            if (causa.estado)
                fc->addWidget(new Caja(
                    texto(*causa.estado, Letra::manrope(11, {.color = &Colores::tintaMedia, .peso = 600})),
                    Aspecto{.relleno = Tinta(&Colores::acentoTenue), .borde = {}, .radio = 11},
                    QMarginsF(10, 3, 10, 3)));
            cc->addWidget(chips);
            cc->addSpacing(9);
        }
        cc->addWidget(
            texto(leida.caratula,
                  Letra::manrope(20, {.alto = 1.25, .color = &Colores::tinta, .em = -0.03, .peso = 800})));
        cc->addSpacing(8);
        cc->addWidget(
            new TextoConTramos({{u"Lo que hay de esta causa es "_s, std::nullopt, std::nullopt},
                                {u"su recorrido"_s, 700, std::nullopt},
                                {u": cada actuación del portal, en orden, con lo que toca vigilar."_s,
                                 std::nullopt, std::nullopt}},
                               Letra::manrope(13.5, {.alto = 1.6, .color = &Colores::apagado})));
        cc->addSpacing(12);
        auto *dentro = new QWidget;
        auto *fb = filaEn(dentro, 6);
        fb->addWidget(icono(silenciada ? u"campana_tachada"_s : u"campana"_s,
                            silenciada ? Tinta(&Colores::oro) : Tinta(&Colores::tintaMedia), 14));
        fb->addWidget(texto(
            silenciada ? u"Silenciada"_s : u"Siguiendo"_s,
            Letra::manrope(12, {.color = silenciada ? Tinta(&Colores::oro) : Tinta(&Colores::tintaMedia),
                                .peso = 600})));
        fb->addWidget(icono(u"chevron_abajo"_s, &Colores::apagado, 12));
        auto *caja = new Caja(
            dentro,
            Aspecto{.relleno = Tinta(&Colores::acentoTenue), .borde = Tinta(&Colores::borde), .radio = 9},
            QMarginsF(11, 12, 11, 12));
        _boton = new Pulsable(
            caja, [this] { menu(); }, silenciada ? u"Silenciada"_s : u"Siguiendo"_s, 44);
        _boton->setObjectName(kSeguimiento);
        _boton->setRadioDelFoco(9);
        auto *filaDelBoton = new QWidget;
        filaEn(filaDelBoton)->addWidget(_boton, 0, Qt::AlignLeft);
        cc->addWidget(filaDelBoton);
        _bloques->addWidget(cabeza);

        // `silenciada` is also what allows `silenciadaDesde` to be dereferenced inside this block.
        if (silenciada) {
            auto *w = new QWidget;
            auto *c = columnaEn(w);
            auto *linea = new QWidget;
            auto *fl = filaEn(linea, 8);
            fl->addWidget(icono(u"campana_tachada"_s, &Colores::oro, 15), 0, Qt::AlignTop);
            auto *textos = new QWidget;
            auto *ct = columnaEn(textos, 3);
            ct->addWidget(texto(u"Silenciada desde "_s + lectura::desdeCuando(*causa.silenciadaDesde, hoy) +
                                    u" · no entra al correo"_s,
                                Letra::manrope(12.5, {.color = &Colores::oro, .peso = 700})));
            ct->addWidget(
                new TextoConTramos({{u"Sigue en el Radar con sus movimientos y su «sin revisar». "_s,
                                     std::nullopt, std::nullopt},
                                    {u"Silenciar no es dejar de seguir."_s, 700, std::nullopt}},
                                   Letra::manrope(12, {.alto = 1.5, .color = &Colores::texto})));
            fl->addWidget(textos, 1);
            c->addWidget(linea);
            c->addSpacing(10);
            auto *rotuloReactivar =
                texto(u"Reactivar el correo"_s, Letra::manrope(12.5, {.color = &Colores::oro, .peso = 600}));
            rotuloReactivar->setAlineacion(Qt::AlignHCenter);
            // This card is drawn only for a silenced case, so the toggle here means reactivating.
            // It also appears while the silencing call is still on its way, and a press during
            // that time is ignored by the guard in `alternarSilencio`.
            auto *reactivar = new Pulsable(
                new Caja(rotuloReactivar,
                         Aspecto{.relleno = Tinta(&Colores::acentoTenue),
                                 .borde = Tinta(&Colores::oro),
                                 .radio = 9},
                         QMarginsF(12, 12, 12, 12)),
                [this] { alternarSilencio(); }, u"Reactivar el correo"_s, 44);
            reactivar->setRadioDelFoco(9);
            accesible::pasaA(reactivar, kSeguimiento);
            c->addWidget(reactivar);
            _bloques->addWidget(new Tarjeta(w, Tinta(&Colores::oro), QMarginsF(15, 14, 15, 14)));
        }
        if (_aviso)
            _bloques->addWidget(
                texto(*_aviso, Letra::manrope(12.5, {.alto = 1.5, .color = &Colores::tintaMedia})));

        // `_enElCompendio` is still empty if the lookup has not ended; the card accepts that and
        // gets its answer later through `poner`.
        if (!_tarjetaDelCompendio)
            _tarjetaDelCompendio = new TarjetaDelCompendio(_enElCompendio, _idJuicio);
        _bloques->addWidget(_tarjetaDelCompendio);
        if (!_cuerpo)
            _cuerpo = new CuerpoDelExpediente(*_ficha);
        else
            _cuerpo->poner(*_ficha);
        _bloques->addWidget(_cuerpo);

        // Without `diasQuieta` the row is passed with no value. The threshold itself counts as
        // quiet: if `kDiasDeQuieta` were 60, 59 would give "59 días" and 60 would give "60 días ·
        // quieta".
        std::optional<QString> silencio;
        if (causa.diasQuieta) {
            silencio = QString::number(*causa.diasQuieta) + u" días"_s;
            if (*causa.diasQuieta >= lectura::kDiasDeQuieta)
                *silencio += u" · quieta"_s;
        }
        QStringList notas;
        if (causa.vigilanciaEs)
            notas.append(*causa.vigilanciaEs);
        _bloques->addWidget(new TarjetaDeDatos(
            u"Ritmo"_s,
            {{u"Actuaciones"_s, QString::number(causa.cuantasActuaciones)},
             {u"En seguimiento desde"_s,
              causa.seSigueDesde ? std::optional(formato::fecha(causa.seSigueDesde)) : std::nullopt},
             {u"Silencio"_s, silencio}},
            causa.avisoDelSilencio, notas));
    }
    // The Compendio card and the body, kept from an earlier draw, come first among the page's
    // children: Tab and the keyboard's place follow the children, so they are put in the order
    // the page shows them.
    for (int i = 0; i < _bloques->count(); ++i)
        if (QWidget *w = _bloques->itemAt(i)->widget())
            w->raise();
    // Sent at the end of each draw, once the fields and the widgets agree. The first one goes out
    // from inside the constructor, before the opener can connect, so the opener has to read the
    // initial state through the accessors.
    Q_EMIT cambio();
}

} // namespace tavia::radar
