/*
 * Builds the page where the user sees a preview of the daily Radar e-mail and sets how and when
 * notices arrive. The constructor lays out the fixed parts once, draws them without data and then
 * starts two independent requests, one for the settings and one for the preview. Their replies,
 * and the user's changes, are stored in the page's members, and one redraw pass brings the widgets
 * in line with them. The hour bar, the silenced list and the preview remember what they last drew
 * and are rebuilt only when that differs. Each request holds a guarded pointer to the page,
 * because the page may be gone when the reply arrives.
 */
#include "avisos_page.h"

#include "common/intentar.h"
#include "comun_del_radar.h"
#include "lectura.h"
#include "piezas/accesible.h"
#include "piezas/caja.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/ir_arriba.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "piezas/trazos.h"
#include "piezas_del_radar.h"
#include "runtime/reloj.h"
#include "tema/tema.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::radar {

namespace {

// Used in two cases when the settings are loaded: as the whole message when the call yields no
// value, and as the text handed to `loQueDijo` beside the reply's messages when the reply has no
// data.
const QString kNoSePudieronAbrir = u"No se pudieron abrir los avisos."_s;

Estilo rotuloDeSeccion() {
    return Letra::mono(8.5, {.color = &Colores::apagado, .em = 0.14});
}

// The radar's mark: an ink hub with three spokes and a magenta node at the end of the upper one.
class MarcaDelCorreo : public QWidget {
public:
    // The painting below uses absolute coordinates inside this 17 by 17 square, so the size is
    // fixed; a layout that stretched the widget would not scale the drawing.
    MarcaDelCorreo() { setFixedSize(17, 17); }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centro(8.5, 10);
        p.setPen(QPen(c.tinta, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centro, QPointF(8.5, 3.5));
        p.drawLine(centro, QPointF(14, 14.5));
        p.drawLine(centro, QPointF(3, 14.5));
        // The hub and the node are painted after the spokes so that they cover the line ends. The
        // node's circle, at height 3 with radius 2.6, spans 0.4 to 5.6 and so stays inside the
        // widget.
        p.setPen(Qt::NoPen);
        p.setBrush(c.tinta);
        p.drawEllipse(centro, 2, 2);
        p.setBrush(marca::magenta());
        p.drawEllipse(QPointF(8.5, 3), 2.6, 2.6);
    }
};

// One hour of the hour bar; the chosen one is filled and does not react. It is still a stop of
// Tab, as the chosen button of a group: the keyboard that chose it stays on it.
class Hora : public Pulsable {
public:
    Hora(const QString &hora, bool elegida, std::function<void()> alPulsar)
        : Pulsable(nullptr, elegida ? std::function<void()>() : std::move(alPulsar), hora, 0), _hora(hora),
          _elegida(elegida) {
        setFocusPolicy(Qt::StrongFocus);
        // Every hour gets the same share of the bar, whatever its text's width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setRadioDelFoco(7);
        if (elegida)
            setAccessibleDescription(u"Elegida"_s);
        seguirAlTema(this);
    }
    QSize sizeHint() const override {
        // Always measured with the bold weight, even for an hour that is painted at 500, so the
        // hint does not change with the choice.
        const Estilo e = Letra::manrope(11.5, {.peso = 700});
        return QSize(qCeil(anchoDe(_hora, e) + 16), qCeil(e.altoDeLinea() + 10));
    }
    QSize minimumSizeHint() const override { return QSize(20, sizeHint().height()); }
    bool elegida() const { return _elegida; }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_elegida) {
            p.setPen(Qt::NoPen);
            p.setBrush(marca::magenta());
            p.drawRoundedRect(QRectF(rect()), 7, 7);
        }
        const Estilo e = Letra::manrope(11.5, {.peso = _elegida ? 700 : 500});
        p.setFont(e.fuente);
        p.setPen(_elegida ? marca::tinta() : c.apagado);
        p.drawText(QRectF(rect()), Qt::AlignCenter, _hora);
    }

private:
    QString _hora;
    bool _elegida{};
};

// The e-mail preview's box: rounded, with its header and footer bands filled inside the corners.
class CajaDelCorreo : public QWidget {
public:
    // Both bands are set by `_redibujarCorreo` and may be null. They must be direct children of
    // this box, since `paintEvent` uses their `geometry()`, which is relative to the parent, as
    // its own coordinates.
    QWidget *cabeza = nullptr;
    QWidget *pie = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath forma;
        // The half-pixel inset puts the 1-pixel border on pixel centres, so the line stays sharp
        // and is not cut off at the widget's edge.
        forma.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(forma, c.superficie);
        // The bands are plain rectangles; the clip is what gives them the box's rounded corners.
        p.setClipPath(forma);
        // The box's layout has a margin of 1, so each band is widened by 1 on both sides to reach
        // the edge. In a box 300 wide, a band from 1 to 299 is filled from 0 to 300 and then
        // trimmed by the clip.
        for (QWidget *banda : {cabeza, pie})
            if (banda)
                p.fillRect(QRectF(banda->geometry()).adjusted(-1, 0, 1, 0), c.hundido);
        // The border goes last and without the clip: drawn earlier the bands would cover part of
        // it, and drawn clipped it would lose the outer half of its width.
        p.setClipping(false);
        p.setPen(QPen(c.borde, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(forma);
    }
};

Caja *tarjetaDeOpciones(QWidget *hijo) {
    return new Tarjeta(hijo, std::nullopt, QMarginsF(15, 14, 15, 14));
}

// Only exactly one is singular: 1 gives "1 movimiento", while 0 and 18 give "0 movimientos" and
// "18 movimientos".
QString movimientosEs(qsizetype n) {
    return n == 1 ? u"1 movimiento"_s : QString::number(n) + u" movimientos"_s;
}

} // namespace

// ---- One option ---------------------------------------------------------------------------------

Opcion::Opcion(const QString &titulo, const QString &explicacion, QWidget *padre) : QWidget(padre) {
    auto *f = filaEn(this, 10);
    auto *textos = new QWidget;
    auto *c = columnaEn(textos, 2);
    _titulo = texto(titulo, Letra::manrope(12.5, {.color = &Colores::tintaMedia}));
    c->addWidget(_titulo);
    c->addWidget(texto(explicacion, Letra::manrope(10.5, {.alto = 1.4, .color = &Colores::apagado})));
    f->addWidget(textos, 1);
    // Starts off and without a callback; `poner` supplies both the value and the action each time
    // the page is redrawn.
    _interruptor = new Interruptor(false, titulo);
    f->addWidget(_interruptor, 0, Qt::AlignVCenter);
}

// An empty `alCambiar` means the option is disabled, so one call sets the value, the action and
// the look.
void Opcion::poner(bool valor, std::function<void(bool)> alCambiar) {
    // Read before the callback is moved into the switch, because a moved-from `std::function` can
    // no longer be relied on to tell whether it held anything.
    const bool activa = bool(alCambiar);
    _interruptor->poner(valor, std::move(alCambiar));
    Estilo e = _titulo->estilo();
    e.color = activa ? Tinta(&Colores::tintaMedia) : Tinta(&Colores::apagado);
    _titulo->setEstilo(e);
    // A disabled option that is off is faded.
    if (!activa && !valor) {
        // `setGraphicsEffect` takes ownership and deletes the effect set before, so repeated
        // redraws do not pile effects up; passing null in the other branch removes the fading.
        auto *efecto = new QGraphicsOpacityEffect(this);
        efecto->setOpacity(0.6);
        setGraphicsEffect(efecto);
    } else {
        setGraphicsEffect(nullptr);
    }
}

// ---- The page -----------------------------------------------------------------------------------

AvisosPage::AvisosPage(const Radar &radar, QWidget *padre) : QWidget(padre), _radar(radar) {
    setObjectName(u"AvisosPage"_s);
    QList<QWidget *> bloques;

    auto *cabeza = new QWidget;
    auto *cc = columnaEn(cabeza, 5);
    cc->addWidget(texto(u"Un correo al día, y sólo si hubo algo"_s,
                        Letra::manrope(17, {.alto = 1.3, .color = &Colores::tinta, .peso = 800})));
    cc->addWidget(
        texto(u"El Radar sirve para no entrar a revisar. Si manda un correo por cada movimiento, el abogado "
              u"lo desactiva la primera semana y el módulo deja de existir."_s,
              Letra::manrope(11.5, {.alto = 1.6, .color = &Colores::apagado})));
    bloques.append(cabeza);
    // Kept in the layout but hidden while there is no error; `_redibujar` sets its text and
    // visibility from `_error`.
    _textoDeError = new TextoDeFallo({});
    _textoDeError->hide();
    bloques.append(_textoDeError);
    bloques.append(texto(u"ASÍ LLEGA"_s, rotuloDeSeccion()));

    // An empty holder: `_redibujarCorreo` replaces its single child whenever the mail or the hour
    // changes, while the holder keeps its place in the page.
    _vistaPrevia = new QWidget;
    _capaDelCorreo = columnaEn(_vistaPrevia);
    bloques.append(_vistaPrevia);

    bloques.append(texto(u"EL DÍA QUE NO HUBO NADA"_s, rotuloDeSeccion()));
    auto *nada = new QWidget;
    auto *cn = columnaEn(nada, 5);
    cn->addWidget(
        texto(u"No se envía correo"_s, Letra::manrope(12.5, {.color = &Colores::tinta, .peso = 700})));
    cn->addWidget(texto(
        u"Un correo diario que casi siempre dice «nada nuevo» enseña a no abrirlo, y el día que sí trae "
        u"algo tampoco se abre. El silencio es la señal de que no pasó nada."_s,
        Letra::manrope(11.5, {.alto = 1.65, .color = &Colores::texto})));
    bloques.append(new CajaDiscontinua(nada, &Colores::borde, 12, QMarginsF(15, 14, 15, 14)));

    // The option cards.
    struct Tarjeta2 {
        QString titulo;
        int esqueleto{};
        QList<std::pair<QString, QString>> opciones;
    };
    // The order of the options matters. They are appended to `_opciones` as they come, giving
    // indices 0 to 3: notifications, daily mail, movements, resolutions. `_redibujar` pairs them
    // by index with its own two arrays, so adding or moving an option here means changing those as
    // well.
    const Tarjeta2 tarjetas[] = {
        {u"Cómo te avisamos"_s,
         2,
         {{u"Notificaciones"_s, u"En el teléfono, tras cada revisión del Radar"_s},
          {u"Correo diario"_s, u"Uno al día, a tu hora"_s}}},
        {u"Qué me avisan"_s,
         3,
         {{u"Movimiento en mis causas"_s, u"Lo único que el Radar sabe hacer hoy"_s},
          {u"Resolución en una causa seguida"_s, u"Aparte: es el movimiento que cambia todo"_s}}},
    };
    for (const Tarjeta2 &t : tarjetas) {
        auto *w = new QWidget;
        auto *c = columnaEn(w);
        c->addWidget(new Rotulo(t.titulo, Rotulo::Opciones{.color = Tinta(&Colores::apagado)}));
        c->addSpacing(12);
        // The placeholder and the options sit in the same card and `_redibujar` shows one or the
        // other; the number is what `Esqueleto` is built with for this card.
        auto *esqueleto = new Esqueleto(t.esqueleto);
        _esqueletos.append(esqueleto);
        c->addWidget(esqueleto);
        bool primera = true;
        for (const auto &[titulo, explicacion] : t.opciones) {
            if (!primera)
                c->addSpacing(12);
            primera = false;
            auto *o = new Opcion(titulo, explicacion);
            _opciones.append(o);
            c->addWidget(o);
        }
        auto *tarjeta = tarjetaDeOpciones(w);
        // Keeps the first card only, the one about channels, which is where `irALosCanales`
        // scrolls to.
        if (!_comoTeAvisamos)
            _comoTeAvisamos = tarjeta;
        bloques.append(tarjeta);
    }

    auto *hora = new QWidget;
    auto *ch = columnaEn(hora);
    ch->addWidget(new Rotulo(u"A qué hora"_s, Rotulo::Opciones{.color = Tinta(&Colores::apagado)}));
    ch->addSpacing(5);
    ch->addWidget(texto(
        u"Antes de empezar el día, no durante. Un aviso a media mañana interrumpe; a las siete, organiza."_s,
        Letra::manrope(10.5, {.alto = 1.5, .color = &Colores::apagado})));
    ch->addSpacing(11);
    // The placeholder and the bar share this spot: `_redibujarHoras` shows the placeholder while
    // there are no settings and the bar once there are.
    _esqueletoDeHoras = new Esqueleto(1);
    ch->addWidget(_esqueletoDeHoras);
    auto *horas = new QWidget;
    _capaDeHoras = filaEn(horas, 4);
    _barraDeHoras = new Caja(
        horas, Aspecto{.relleno = Tinta(&Colores::hundido), .borde = Tinta(&Colores::borde), .radio = 10},
        QMarginsF(3, 3, 3, 3));
    ch->addWidget(_barraDeHoras);
    bloques.append(tarjetaDeOpciones(hora));

    // Filled entirely by `_redibujarSilenciadas`, heading included, because the heading carries
    // the number of cases.
    _silenciadas = new QWidget;
    _capaDeSilenciadas = columnaEn(_silenciadas);
    bloques.append(tarjetaDeOpciones(_silenciadas));

    bloques.append(new Tarjeta(
        new TextoConTramos({{u"Un solo correo por cuenta, nunca uno por causa. Dieciocho causas que "
                             u"se mueven el mismo día son "_s,
                             std::nullopt, std::nullopt},
                            {u"un correo con dieciocho líneas"_s, 700, Tinta(&Colores::tintaMedia)},
                            {u", no dieciocho correos."_s, std::nullopt, std::nullopt}},
                           Letra::manrope(11, {.alto = 1.55, .color = &Colores::apagado})),
        std::nullopt, QMarginsF(15, 13, 15, 13)));

    _pantalla = new PantallaDeDetalle(
        OpcionesDeDetalle{
            .titulo = u"Avisos"_s, .seleccionable = true, .anchoMaximo = 1060, .volverA = u"Radar"_s},
        bloques);
    columnaEn(this)->addWidget(_pantalla);
    // Needs every widget above to exist, since it touches all of them. It runs before the requests
    // so that the page starts with its placeholders in place.
    _redibujar();
    // Neither task is awaited and the two replies may come in either order; each one stores its
    // part and redraws.
    _cargar();
    traerCorreo();
}

AvisosPage::~AvisosPage() = default;

// Returns the hour widgets in the order of the row. The pointers are good only until
// `_redibujarHoras` next rebuilds the row, which schedules the old widgets for deletion.
QList<QWidget *> AvisosPage::horas() const {
    QList<QWidget *> r;
    for (int i = 0; i < _capaDeHoras->count(); ++i)
        if (QWidget *w = _capaDeHoras->itemAt(i)->widget())
            r.append(w);
    return r;
}

QCoro::Task<> AvisosPage::_cargar() {
    // The page can be destroyed while the reply is pending. The pointer then becomes null, and
    // after the wait it is checked before any member is touched. The other tasks follow the same
    // rule.
    QPointer<AvisosPage> yo(this);
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.avisos());
    if (!yo)
        co_return;
    if (!r.valor) {
        _error = kNoSePudieronAbrir;
    } else {
        // The page's own controls have no action until `_avisos` has a value, so this first reply
        // does not overwrite a choice made through them.
        _avisos = r.valor->data;
        if (!_avisos)
            _error = loQueDijo(r.valor->messages, kNoSePudieronAbrir);
    }
    // Cleared on failure too; otherwise the option placeholders would stay for good. After a
    // failure the options appear disabled, off and faded, under the error text.
    _cargando = false;
    _redibujar();
}

QCoro::Task<> AvisosPage::traerCorreo() {
    QPointer<AvisosPage> yo(this);
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.asiLlega());
    // A failed call leaves the preview as it was and shows no error.
    if (!yo || !r.valor)
        co_return;
    // A reply with errors, unlike a failed call, drops the stored mail, and the preview goes back
    // to its placeholder.
    _correo = r.valor->hasErrors() ? std::nullopt : r.valor->data;
    _redibujar();
}

// Shows the new settings at once and saves them afterwards. `nuevos` is taken by value because the
// task outlives the control that started it. `cambiaLaHora` asks for a fresh preview after the
// save; turning the daily mail on or off passes true as well.
QCoro::Task<> AvisosPage::cambiar(RadarAvisos nuevos, bool cambiaLaHora) {
    QPointer<AvisosPage> yo(this);
    // Numbers the changes so that only the reply to the latest one counts. With two quick changes,
    // 1 and 2, reply 1 finds `_cambios` at 2 and is dropped; without this it would put back
    // settings that lack the second change.
    const quint64 numero = ++_cambios;
    _avisos = nuevos;
    _error.reset();
    _redibujar();
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.guardarAvisos(nuevos));
    if (!yo || numero != _cambios)
        co_return;
    if (!r.valor) {
        _error = u"No se pudieron guardar los avisos."_s;
        _redibujar();
        co_return;
    }
    // The settings in the reply replace the ones shown in advance, so the page ends up with what
    // the service returned.
    if (!r.valor->hasErrors() && r.valor->data)
        _avisos = r.valor->data;
    else
        _error = r.valor->textos();
    _redibujar();
    // Comes after the save has answered, so that the preview is not requested while the new hour
    // is still on its way.
    if (cambiaLaHora)
        traerCorreo();
}

// Unlike `cambiar`, it does not alter the list in advance: the case stays until the reply brings
// the new settings. The id is taken by value because the link whose lambda holds it may be
// replaced during the wait.
QCoro::Task<> AvisosPage::reactivar(QString idJuicio) {
    QPointer<AvisosPage> yo(this);
    _error.reset();
    _redibujar();
    const Radar &radar = _radar;
    auto r = co_await svc::intentar(radar.reactivar(idJuicio));
    if (!yo)
        co_return;
    if (!r.valor) {
        _error = u"No se pudo reactivar la causa."_s;
        _redibujar();
        co_return;
    }
    if (!r.valor->hasErrors() && r.valor->data)
        _avisos = r.valor->data;
    else
        _error = r.valor->textos();
    _redibujar();
    // A silenced case is left out of the mail, so the preview may change once one is reactivated.
    traerCorreo();
}

void AvisosPage::irALosCanales() {
    QScrollArea *vista = _pantalla->cuerpo()->vista();
    // Position inside the scrolled content, hence independent of the current scroll. `mapTo`
    // requires the card to be a descendant of that content widget.
    const int y = _comoTeAvisamos->mapTo(vista->widget(), QPoint(0, 0)).y();
    auto *animacion = new QPropertyAnimation(vista->verticalScrollBar(), "value", this);
    animacion->setDuration(300);
    animacion->setEasingCurve(QEasingCurve::InOutCubic);
    // Leaves 12 pixels above the card but never aims past the end of the scroll range. With a
    // maximum of 400, a card at 300 gives 288 and one at 500 gives 400. No start value is set, so
    // the movement begins at the bar's current position.
    animacion->setEndValue(std::min(y - 12, vista->verticalScrollBar()->maximum()));
    animacion->start(QAbstractAnimation::DeleteWhenStopped);
}

// The single place where state reaches the widgets: callers change the members first and then call
// this. It is cheap to repeat, because the three partial redraws at the end return early when
// their data is the same.
void AvisosPage::_redibujar() {
    const QString error = _error.value_or(QString());
    _textoDeError->setTexto(error);
    _textoDeError->setVisible(!error.isEmpty());

    // True only while the first load is pending. Later requests keep the known settings on screen.
    const bool esqueleto = _cargando && !_avisos;
    for (Esqueleto *e : std::as_const(_esqueletos))
        e->setVisible(esqueleto);
    using Cambios = RadarAvisos::Cambios;
    // One entry per option, in the order in which the constructor filled `_opciones`. Each makes a
    // change that sets just its own field, and `con` applies it to the current settings.
    const std::function<Cambios(bool)> cambios[] = {
        [](bool v) { return Cambios{.telefono = v}; },
        [](bool v) { return Cambios{.correo = v}; },
        [](bool v) { return Cambios{.movimientos = v}; },
        [](bool v) { return Cambios{.resoluciones = v}; },
    };
    const bool valores[] = {_avisos && _avisos->telefono, _avisos && _avisos->correo,
                            _avisos && _avisos->movimientos, _avisos && _avisos->resoluciones};
    for (int i = 0; i < 4; ++i) {
        _opciones[i]->setVisible(!esqueleto);
        // Stays empty without settings, which `Opcion::poner` takes as disabled.
        std::function<void(bool)> accion;
        if (_avisos)
            accion = [this, i, f = cambios[i]](bool v) {
                // Reads `_avisos` when the switch is pressed instead of capturing it, so a second
                // change builds on the first. Index 1 is the daily mail, the one option here whose
                // change also refreshes the preview.
                if (_avisos)
                    cambiar(_avisos->con(f(v)), i == 1);
            };
        _opciones[i]->poner(valores[i], accion);
    }
    _redibujarHoras();
    _redibujarSilenciadas();
    _redibujarCorreo();
    // Emitted after every part has been updated, so whoever listens finds the widgets already
    // matching the state.
    Q_EMIT cambio();
}

void AvisosPage::_redibujarHoras() {
    _esqueletoDeHoras->setVisible(!_avisos);
    _barraDeHoras->setVisible(bool(_avisos));
    const QStringList horas = _avisos ? _avisos->horas : QStringList();
    const QString elegida = _avisos ? _avisos->hora : QString();
    // The last silenced case reactivated by keyboard leaves it on the hour chosen.
    accesible::pasaA(_silenciadas, u"hora-"_s + elegida);
    // The hours plus the chosen one form the key of what is drawn: 07:00 and 08:00 with 07:00
    // chosen gives 07:00, 08:00, 07:00. Choosing 08:00 changes only the last entry, which is
    // enough to rebuild. The keyboard hand-over above must precede this check, because
    // reactivating a case can leave the key unchanged and return here.
    QStringList clave = horas;
    clave.append(elegida);
    if (clave == _horasMostradas)
        return;
    _horasMostradas = clave;
    // The hour chosen by keyboard keeps the keyboard on the new row.
    const accesible::FocoEnSuSitio foco(_capaDeHoras->parentWidget());
    // `takeAt` hands the layout item to the caller, so it is deleted here. The widget is hidden at
    // once but deleted later, because this may be running inside the press of that very hour, and
    // destroying it now would pull it from under its own handler.
    while (QLayoutItem *i = _capaDeHoras->takeAt(0)) {
        if (QWidget *w = i->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete i;
    }
    for (const QString &h : horas) {
        // The row is rebuilt instead of updated because an `Hora` takes its chosen state, and with
        // it whether it reacts, only in its constructor.
        auto *hora = new Hora(h, h == elegida, [this, h] {
            if (_avisos)
                cambiar(_avisos->con({.hora = h}), true);
        });
        // Must match the name built for `accesible::pasaA` above, which refers to the chosen hour
        // by it.
        hora->setObjectName(u"hora-"_s + h);
        _capaDeHoras->addWidget(hora, 1);
    }
}

void AvisosPage::_redibujarSilenciadas() {
    const QList<RadarSilenciada> lista = _avisos ? _avisos->silenciadas : QList<RadarSilenciada>();
    // The optional tells "never drawn" from "drawn with no cases", so the first pass draws the
    // heading and the explanation even when the list is empty.
    if (_silenciadasMostradas && *_silenciadasMostradas == lista)
        return;
    _silenciadasMostradas = lista;
    // "Reactivar" pressed by keyboard leaves it on the next case's; the last case's, on the hour
    // chosen, in the card just above the list (see _redibujarHoras).
    const accesible::FocoEnSuSitio foco(_silenciadas);
    while (QLayoutItem *i = _capaDeSilenciadas->takeAt(0)) {
        if (QWidget *w = i->widget()) {
            // Deletion is deferred for the same reason as in the hour row: the "Reactivar" link
            // being pressed may be among these widgets.
            w->hide();
            w->deleteLater();
        }
        delete i;
    }
    _capaDeSilenciadas->addWidget(new Rotulo(u"Silenciadas · "_s + QString::number(lista.size()),
                                             Rotulo::Opciones{.color = Tinta(&Colores::apagado)}));
    _capaDeSilenciadas->addSpacing(5);
    _capaDeSilenciadas->addWidget(new TextoConTramos(
        {{u"Una causa muy movida puede tapar a las demás. Silenciarla "_s, std::nullopt, std::nullopt},
         {u"no es dejar de seguirla"_s, 700, Tinta(&Colores::texto)},
         {u": se sigue viendo en la bandeja, sólo no entra al correo."_s, std::nullopt, std::nullopt}},
        Letra::manrope(10.5, {.alto = 1.5, .color = &Colores::apagado})));
    // Read once so that every row measures its date against the same day.
    const QDate hoy = svc::Reloj::hoy();
    for (const RadarSilenciada &s : lista) {
        _capaDeSilenciadas->addSpacing(11);
        auto *fila = new QWidget;
        auto *f = filaEn(fila, 8);
        auto *izquierda = new QWidget;
        auto *ci = columnaEn(izquierda, 2);
        ci->addWidget(texto(formato::numeroDeCausa(s.idJuicio),
                            Letra::mono(10.5, {.color = &Colores::tintaMedia, .peso = 700})));
        if (s.silenciadaDesde)
            ci->addWidget(texto(u"Silenciada desde "_s + lectura::desdeCuando(*s.silenciadaDesde, hoy),
                                Letra::manrope(10.5, {.color = &Colores::apagado})));
        f->addWidget(izquierda, 1);
        // The lambda needs its own copy, since `s` refers to an element of a list that ends with
        // this method.
        const QString id = s.idJuicio;
        auto *reactivar =
            new EnlaceDeTexto(u"Reactivar"_s, Letra::manrope(11, {.color = &Colores::magenta, .peso = 600}),
                              [this, id] { this->reactivar(id); });
        // The local variable hides the method of the same name, which is why the lambda above
        // calls it through `this`.
        reactivar->setObjectName(u"reactivar"_s);
        f->addWidget(reactivar, 0, Qt::AlignVCenter);
        _capaDeSilenciadas->addWidget(new Caja(
            fila,
            Aspecto{.relleno = Tinta(&Colores::hundido), .borde = Tinta(&Colores::bordeSuave), .radio = 10},
            QMarginsF(12, 10, 12, 10)));
    }
}

void AvisosPage::_redibujarCorreo() {
    const std::optional<QString> hora = _avisos ? std::optional(_avisos->hora) : std::nullopt;
    // `_correoMostrado` wraps an optional in another: the outer one says whether anything has been
    // drawn, the inner one whether there was a mail. That way the first pass draws the placeholder
    // although `_correo` is still empty. The hour is compared too, because the header shows it and
    // it changes before the new mail arrives.
    if (_correoMostrado && *_correoMostrado == _correo && _horaMostrada == hora)
        return;
    _correoMostrado = _correo;
    _horaMostrada = hora;
    const accesible::FocoEnSuSitio foco(_vistaPrevia);
    while (QLayoutItem *i = _capaDelCorreo->takeAt(0)) {
        if (QWidget *w = i->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete i;
    }
    auto *correo = new CajaDelCorreo;
    auto *col = columnaEn(correo);
    // Room for the border that `CajaDelCorreo` paints; its `paintEvent` counts on this same 1 when
    // it widens the bands.
    col->setContentsMargins(1, 1, 1, 1);

    // Header band.
    auto *cabeza = new QWidget;
    auto *cc = columnaEn(cabeza);
    auto *fila = new QWidget;
    auto *ff = filaEn(fila, 8);
    ff->addWidget(new MarcaDelCorreo, 0, Qt::AlignVCenter);
    ff->addWidget(texto(u"TavIA · Radar"_s, Letra::manrope(11.5, {.color = &Colores::tinta, .peso = 700})), 1,
                  Qt::AlignVCenter);
    if (hora && !hora->isEmpty())
        ff->addWidget(texto(u"hoy · "_s + *hora, Letra::mono(9.5, {.color = &Colores::apagado})), 0,
                      Qt::AlignVCenter);
    cc->addWidget(fila);
    cc->addSpacing(6);
    // Without a mail there is a placeholder; with one, the subject is used, or the news text when
    // there is no subject, or an empty line when both are missing.
    if (!_correo)
        cc->addWidget(new Esqueleto(1));
    else
        cc->addWidget(texto(_correo->asuntoEs.value_or(_correo->novedadesEs.value_or(QString())),
                            Letra::manrope(13.5, {.alto = 1.4, .color = &Colores::tinta, .peso = 700})));
    cc->addSpacing(4);
    cc->addWidget(texto(u"El asunto lleva la cifra: se decide si abrirlo sin abrirlo."_s,
                        Letra::manrope(10.5, {.alto = 1.45, .color = &Colores::apagado})));
    // The wrapper gets an empty `Aspecto`, and the band's fill comes from `CajaDelCorreo`, which
    // needs this pointer to know where to paint.
    correo->cabeza = new Caja(cabeza, Aspecto{}, QMarginsF(14, 13, 14, 13));
    col->addWidget(correo->cabeza);
    auto *linea1 =
        new Caja(new QWidget, Aspecto{.relleno = Tinta(&Colores::bordeSuave), .borde = {}, .radio = 0}, {});
    linea1->setFixedHeight(1);
    col->addWidget(linea1);

    // The cases.
    auto *medio = new QWidget;
    auto *cm = columnaEn(medio);
    if (_correo)
        for (const RadarNovedadCausa &c : _correo->causas) {
            auto *bloque = new QWidget;
            auto *cb = columnaEn(bloque);
            auto *arriba = new QWidget;
            auto *fa = filaEn(arriba, 8);
            fa->addWidget(texto(formato::numeroDeCausa(c.idJuicio),
                                Letra::mono(10.5, {.color = &Colores::tinta, .peso = 700})),
                          1, Qt::AlignBaseline);
            fa->addWidget(
                texto(movimientosEs(c.movimientos.size()), Letra::mono(9, {.color = &Colores::apagado})), 0,
                Qt::AlignBaseline);
            cb->addWidget(arriba);
            if (const auto caratula = lectura::caratulaDe(c.partes)) {
                cb->addSpacing(4);
                cb->addWidget(
                    texto(*caratula, Letra::manrope(11, {.alto = 1.45, .color = &Colores::apagado})));
            }
            cb->addSpacing(6);
            for (const RadarMovimiento &m : c.movimientos) {
                // Each line is built in pieces so that only the date takes the muted colour. With
                // a date it reads "· date · type"; without one, "· type", with no stray separator.
                QList<Tramo> tramos{{u"· "_s, std::nullopt, std::nullopt}};
                if (m.fecha) {
                    tramos.append({formato::fecha(m.fecha), std::nullopt, Tinta(&Colores::apagado)});
                    tramos.append({u" · "_s, std::nullopt, std::nullopt});
                }
                tramos.append({m.tipo.value_or(QString()), std::nullopt, std::nullopt});
                cb->addWidget(new TextoConTramos(
                    tramos, Letra::manrope(11.5, {.alto = 1.55, .color = &Colores::tintaMedia})));
            }
            // Copied for the lambda, which lives as long as the card and so longer than the loop's
            // reference.
            const QString id = c.idJuicio;
            auto *caja = new Caja(bloque,
                                  Aspecto{.relleno = Tinta(&Colores::hundido),
                                          .borde = Tinta(&Colores::bordeSuave),
                                          .radio = 10},
                                  QMarginsF(12, 11, 12, 11));
            // The whole card is one pressable element that opens the case's file, passing "Avisos"
            // as the place it was opened from.
            auto *p = new Pulsable(
                caja, [this, id] { rutas::abrir(this, rutas::Expediente{id}, {.desde = u"Avisos"_s}); },
                u"Abrir "_s + formato::numeroDeCausa(id), 0);
            // Same radius as the card's own box, so the focus outline follows its corners.
            p->setRadioDelFoco(10);
            cm->addWidget(p);
            cm->addSpacing(9);
        }
    cm->addWidget(texto(
        u"Cada línea es el tipo tal como lo nombra el portal. No se traduce ni se resume: «providencia» "
        u"significa algo distinto según lo que diga dentro, y el correo no lo sabe."_s,
        Letra::manrope(10.5, {.alto = 1.5, .color = &Colores::apagado})));
    col->addWidget(new Caja(medio, Aspecto{}, QMarginsF(14, 13, 14, 13)));

    auto *linea2 =
        new Caja(new QWidget, Aspecto{.relleno = Tinta(&Colores::bordeSuave), .borde = {}, .radio = 0}, {});
    linea2->setFixedHeight(1);
    col->addWidget(linea2);
    auto *pie = new QWidget;
    auto *cp = columnaEn(pie);
    if (_correo && _correo->pieEs) {
        cp->addWidget(
            texto(*_correo->pieEs, Letra::manrope(10.5, {.alto = 1.55, .color = &Colores::apagado})));
        cp->addSpacing(9);
    }
    auto *enlaces = new QWidget;
    auto *fe = new FilaQueSeParte(16, 6, true, enlaces);
    fe->addWidget(new EnlaceDeTexto(
        u"Ver en el Radar"_s, Letra::manrope(11.5, {.color = &Colores::magenta, .peso = 700}),
        [this] {
            // Goes through the navigator's `cerrar` instead of opening another page, and does
            // nothing when the page is not inside a navigator.
            if (Navegador *n = Navegador::de(this))
                n->cerrar();
        },
        0));
    fe->addWidget(new EnlaceDeTexto(
        u"Cambiar qué me avisan"_s, Letra::manrope(11.5, {.color = &Colores::texto}),
        [this] { irALosCanales(); }, 0));
    cp->addWidget(enlaces);
    correo->pie = new Caja(pie, Aspecto{}, QMarginsF(14, 12, 14, 12));
    col->addWidget(correo->pie);
    _capaDelCorreo->addWidget(correo);
}

} // namespace tavia::radar
