#include "piezas/accesible.h"

#include "piezas/boton_magenta.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace tavia::accesible {

namespace {

// What a tap target says on screen, for one given no label of its own: its button text, or the
// texts inside it in reading order.
QString textoVisible(const QWidget *w) {
    if (auto *boton = qobject_cast<const BotonMagenta *>(w))
        return boton->texto();
    QStringList partes;
    for (const Texto *t : w->findChildren<Texto *>())
        if (t->isVisibleTo(w) && !t->texto().trimmed().isEmpty())
            partes.append(t->texto().trimmed());
    return partes.join(u' ');
}

class DePulsable : public QAccessibleWidget {
public:
    explicit DePulsable(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return textoVisible(widget());
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &accion) override {
        if (accion == pressAction())
            if (auto *p = qobject_cast<Pulsable *>(widget()))
                p->pulsar();
    }
};

// Our own text widget reads like a label.
class DeTexto : public QAccessibleWidget {
public:
    explicit DeTexto(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (auto *texto = qobject_cast<Texto *>(widget()))
                return texto->texto();
        return QAccessibleWidget::text(t);
    }
};

class Oculto : public QAccessibleWidget {
public:
    explicit Oculto(QWidget *w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
};

QAccessibleInterface *fabrica(const QString &, QObject *o) {
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return nullptr;
    if (w->property("tavia.oculto").toBool())
        return new Oculto(w);
    if (qobject_cast<Pulsable *>(w))
        return new DePulsable(w);
    if (qobject_cast<Texto *>(w))
        return new DeTexto(w);
    return nullptr;
}

} // namespace

namespace {

// On a widget: the piece laid over its page that Tab reads just before it; on the piece: that it
// is read there, not where it stands in the tree.
const char *const kLeerAntes = "tavia.leerAntes";
const char *const kLeidaAntes = "tavia.leidaAntes";
const char *const kFranjaFija = "tavia.franjaFija";
const char *const kFlotante = "tavia.flotante";
const char *const kPasaA = "tavia.pasaA";
const char *const kPasaAlControl = "tavia.pasaAlControl";

// The tap target the pointer pressed last, until a key or another press comes (see quienAbre).
QPointer<QWidget> &tocado() {
    static QPointer<QWidget> control;
    return control;
}

// Hidden for Tab: hidden by hand, or, unless `porVenir`, not yet shown. A control just made in a
// shown row is shown by Qt a turn of the loop later; `porVenir` counts it already.
bool oculto(const QWidget *h, bool porVenir) {
    return h->isHidden() && (!porVenir || h->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void recoger(const QWidget *w, QList<QWidget *> &r, bool porVenir);

void recogerDesde(QWidget *h, QList<QWidget *> &r, bool porVenir) {
    if ((h->focusPolicy() & Qt::TabFocus) && h->isEnabled() && !h->focusProxy())
        r.append(h);
    recoger(h, r, porVenir);
}

void recoger(const QWidget *w, QList<QWidget *> &r, bool porVenir) {
    for (QObject *o : w->children()) {
        auto *h = qobject_cast<QWidget *>(o);
        if (!h || h->isWindow() || h->property(kLeidaAntes).toBool())
            continue;
        if (const auto antes = h->property(kLeerAntes).value<QPointer<QWidget>>();
            antes && !oculto(antes, porVenir))
            recogerDesde(antes, r, porVenir);
        if (!oculto(h, porVenir))
            recogerDesde(h, r, porVenir);
    }
}

QList<QWidget *> enOrden(QWidget *zona, bool porVenir) {
    QList<QWidget *> r;
    if (zona && zona->isVisible())
        recoger(zona, r, porVenir);
    return r;
}

// After a scroll has brought `caja` into `area`'s view, moves it out from under the pinned strips
// over the view. A strip pinned only past a header may come down as the page goes back: a second
// look finds it where it then stands.
void despejar(QScrollArea *area, QWidget *w, const QRect &caja) {
    QScrollBar *barra = area->verticalScrollBar();
    for (int vez = 0; vez < 3; ++vez) {
        const QRect enLaVista(w->mapTo(area->viewport(), caja.topLeft()), caja.size());
        int tapado = 0;
        for (QObject *o : area->viewport()->children()) {
            auto *franja = qobject_cast<QWidget *>(o);
            if (!franja || franja == area->widget() || !franja->isVisible() ||
                !franja->property(kFranjaFija).toBool())
                continue;
            const QRect g = franja->geometry();
            if (g.intersects(enLaVista) && g.top() <= enLaVista.top())
                tapado = std::max(tapado, g.bottom() + 1 - enLaVista.top());
        }
        if (tapado <= 0)
            return;
        const int antes = barra->value();
        barra->setValue(antes - tapado - 12);
        if (barra->value() == antes)
            return;
    }
}

// After a scroll has brought `caja` into `area`'s view, moves it up from under a button that floats
// over the bottom of the view (flotaSobreLaPagina), a sibling of the area. One still hidden counts
// where it stands: it shows once the page has scrolled far enough, over what was just brought there.
// The top of `caja` is never pushed out of the view for it.
void despejarAbajo(QScrollArea *area, QWidget *w, const QRect &caja) {
    QWidget *marco = area->parentWidget();
    if (!marco)
        return;
    const QRect vista(area->viewport()->mapTo(marco, QPoint()), area->viewport()->size());
    const QRect enElMarco(w->mapTo(marco, caja.topLeft()), caja.size());
    int tapado = 0;
    for (QObject *o : marco->children()) {
        auto *boton = qobject_cast<QWidget *>(o);
        if (!boton || boton == area || !boton->property(kFlotante).toBool())
            continue;
        // What it paints, its shadow aside.
        const auto *pulsable = qobject_cast<const Pulsable *>(boton);
        const QRect g =
            pulsable ? pulsable->cajaDelFoco().toAlignedRect().translated(boton->pos()) : boton->geometry();
        if (vista.contains(g.center()) && g.intersects(enElMarco))
            tapado = std::max(tapado, enElMarco.bottom() + 1 - g.top());
    }
    const int arriba = enElMarco.top() - vista.top();
    if (tapado <= 0 || arriba <= 0)
        return;
    QScrollBar *barra = area->verticalScrollBar();
    barra->setValue(barra->value() + std::min(tapado + 8, arriba));
}

} // namespace

QList<QWidget *> controlesEnOrden(QWidget *zona) {
    return enOrden(zona, false);
}

void leerAntesDe(QWidget *pieza, QWidget *siguiente) {
    pieza->setProperty(kLeidaAntes, true);
    siguiente->setProperty(kLeerAntes, QVariant::fromValue(QPointer<QWidget>(pieza)));
}

void esFranjaFija(QWidget *franja) {
    franja->setProperty(kFranjaFija, true);
}

void flotaSobreLaPagina(QWidget *boton) {
    boton->setProperty(kFlotante, true);
}

bool tabular(QWidget *zona, bool siguiente) {
    const QList<QWidget *> controles = controlesEnOrden(zona);
    if (controles.isEmpty())
        return false;
    const qsizetype n = controles.size();
    qsizetype i = controles.indexOf(QApplication::focusWidget());
    if (i < 0)
        i = siguiente ? n - 1 : 0; // so that the step lands on the first or the last
    QWidget *control = controles[(i + (siguiente ? 1 : n - 1)) % n];
    // Before the focus: a control taller than its area brings its own focused part into view as
    // it takes it.
    aLaVista(control, control->rect());
    control->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

namespace {

// The layouts waiting to run have run: what was just made or shown stands where it will be seen.
void asentar() {
    for (int i = 0; i < 2; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool esCampo(const QWidget *w) {
    return w->testAttribute(Qt::WA_InputMethodEnabled);
}

// Whether `w` shows whole inside `zona` as it stands: cut by none of its ancestors up to `zona`
// (the view of a scroll area among them), so that nothing must scroll to show it.
bool seVeEntero(const QWidget *w, const QWidget *zona) {
    if (!w->isVisible())
        return false;
    for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        if (!a->rect().contains(QRect(w->mapTo(a, QPoint()), w->size())))
            return false;
        if (a == zona)
            break;
    }
    return true;
}

// Waits for a control just made to show, then brings it into view if it has the keyboard.
class AlMostrarse : public QObject {
public:
    explicit AlMostrarse(QWidget *control) : QObject(control) { control->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && o == parent()) {
            o->removeEventFilter(this);
            deleteLater();
            aLaVistaLuego(static_cast<QWidget *>(o));
        }
        return false;
    }
};

// Gives `control` the keyboard, brought into view. A control made just now, which Qt shows a turn
// of the loop later, takes it as it shows (unless the keyboard is given elsewhere meanwhile) and is
// brought into view once its row has placed it.
void entregar(QWidget *control) {
    control->setFocus(Qt::OtherFocusReason);
    if (!control->isVisible()) {
        new AlMostrarse(control);
        return;
    }
    asentar();
    aLaVista(control, control->rect());
    aLaVistaLuego(control);
}

} // namespace

void aLaVistaLuego(QWidget *control) {
    QTimer::singleShot(0, control, [c = QPointer<QWidget>(control)] {
        if (!c || !c->hasFocus() || !c->isVisible())
            return;
        asentar();
        aLaVista(c, c->rect());
    });
}

void darLaFila(QAbstractItemView *lista, int fila) {
    if (!lista->isVisible() || !lista->model() || fila < 0 || fila >= lista->model()->rowCount())
        return;
    asentar();
    const QModelIndex i = lista->model()->index(fila, 0);
    lista->setCurrentIndex(i);
    lista->setFocus(Qt::OtherFocusReason);
    aLaVista(lista->viewport(), lista->visualRect(i));
}

bool darElTeclado(QWidget *zona) {
    const QList<QWidget *> controles = enOrden(zona, true);
    const auto campo = std::find_if(controles.cbegin(), controles.cend(), esCampo);
    QWidget *control = campo != controles.cend() ? *campo : controles.value(0);
    if (!control)
        return false;
    entregar(control);
    return true;
}

namespace {

// The keyboard offered to a page or a sheet that has just appeared, until the user takes it over
// (see recibirElTeclado). It lives on the zone, one at a time.
class Acogida : public QObject {
public:
    Acogida(QWidget *zona, QWidget *primero) : QObject(zona), _zona(zona), _primero(primero), _dado(zona) {
        if (auto otra = zona->property(kAcogida).value<QPointer<QObject>>())
            delete otra.data();
        zona->setProperty(kAcogida, QVariant::fromValue(QPointer<QObject>(this)));
        qApp->installEventFilter(this);
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *ahora) {
            if (_moviendo || ahora == _dado)
                return;
            // The control it gave went (its row was made anew): the next look gives another.
            if (antes == _dado && (!_dado || !_dado->isVisible()) &&
                (!ahora || ahora == _zona || (_zona && _zona->isAncestorOf(ahora)))) {
                _dado = ahora;
                _mirarLuego();
                return;
            }
            _terminar();
        });
    }

    void mirar() {
        _pendiente = false;
        if (_terminada || !_zona || !_zona->isVisible())
            return;
        if (_zona->window()->focusWidget() != _dado) {
            _terminar();
            return;
        }
        asentar();
        QList<QWidget *> controles = _primero ? controlesEnOrden(_primero) : QList<QWidget *>();
        for (QWidget *c : controlesEnOrden(_zona))
            if (!controles.contains(c))
                controles.append(c);
        const auto campo = std::find_if(controles.cbegin(), controles.cend(), [this](const QWidget *c) {
            return esCampo(c) && seVeEntero(c, _zona);
        });
        QWidget *control = campo != controles.cend() ? *campo : nullptr;
        // A control given earlier keeps it until a field comes.
        if (!control && _dado == _zona)
            control = controles.value(0);
        if (control && control != _dado) {
            _moviendo = true;
            entregar(control);
            _moviendo = false;
            _dado = control;
        }
        if (campo != controles.cend())
            _terminar();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            // The user is at work: the keyboard stays where they have it.
            _terminar();
            break;
        case QEvent::Show:
            if (!_terminada && o->isWidgetType() && _zona && _zona->isAncestorOf(static_cast<QWidget *>(o)))
                _mirarLuego();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr const char *kAcogida = "tavia.acogida";

    void _mirarLuego() {
        if (std::exchange(_pendiente, true))
            return;
        QTimer::singleShot(0, this, [this] { mirar(); });
    }

    // Done for good, even before it is deleted (a test's loop may not get to that for a while).
    void _terminar() {
        if (std::exchange(_terminada, true))
            return;
        qApp->removeEventFilter(this);
        QObject::disconnect(qApp, nullptr, this, nullptr);
        deleteLater();
    }

    QPointer<QWidget> _zona;
    QPointer<QWidget> _primero;
    QPointer<QWidget> _dado; // what holds the keyboard as it was given: the zone, then a control
    bool _moviendo = false;
    bool _pendiente = false;
    bool _terminada = false;
};

} // namespace

void recibirElTeclado(QWidget *zona, QWidget *primero) {
    if (!zona)
        return;
    (new Acogida(zona, primero))->mirar();
}

void TecladoDeLosPasos::trasDibujar(QWidget *zona, int paso, bool enviando) {
    const bool acabado = std::exchange(_enviando, enviando) && !enviando;
    if (enviando)
        return;
    const bool otro = std::exchange(_paso, paso) != paso;
    if (zona->isVisible() && (otro || (acabado && !zona->window()->focusWidget())))
        darElTeclado(zona);
}

void aLaVista(QWidget *w, const QRect &caja) {
    for (QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(a);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(w) ||
            caja.height() > area->viewport()->height())
            continue;
        const QPoint centro = w->mapTo(area->widget(), caja.center());
        area->ensureVisible(centro.x(), centro.y(), caja.width() / 2 + 8, caja.height() / 2 + 24);
        despejarAbajo(area, w, caja);
        despejar(area, w, caja);
    }
}

namespace {

// What a control says: its own label, or what a tap target without one shows.
QString nombreDe(const QWidget *w) {
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    return qobject_cast<const Pulsable *>(w) ? textoVisible(w) : QString();
}

// What a control is, to find it again made anew: its object name, which stays whatever its label
// says, or else its label. Qt's own names for the parts it makes do not count.
QString claveDe(const QWidget *w) {
    const QString objeto = w->objectName();
    if (!objeto.isEmpty() && !objeto.startsWith(u"qt_"))
        return u'#' + objeto;
    return nombreDe(w);
}

// The page `w` stands on in its navigator, or its window when it is on none.
QWidget *paginaDe(QWidget *w) {
    for (QWidget *a = w; a; a = a->parentWidget())
        if (qobject_cast<DeDonde *>(a))
            return a;
    return w->window();
}

QList<QWidget *> sinFlotantes(QList<QWidget *> controles) {
    controles.removeIf([](const QWidget *c) { return c->property(kFlotante).toBool(); });
    return controles;
}

} // namespace

namespace {

// On a zone drawn anew whose controls had not shown yet when it ended: where the keyboard was (see
// Sitio), for a redraw that comes before they show.
const char *const kEnEspera = "tavia.focoEnEspera";
// The count of the zone's redraws that have placed the keyboard: a wait outdone by a later one ends.
const char *const kTurno = "tavia.focoTurno";

// Where the control that had the keyboard stood as its zone was drawn anew.
struct Sitio {
    QString nombre;               // what it is (claveDe)
    qsizetype vez = 0;            // how many controls of the zone before it are the same
    qsizetype lugar = -1;         // in the page's reading order
    qsizetype lugarEnLaZona = -1; // among the zone's controls
    bool enLaZona = false;
    Relevo pasaA;
    QPointer<QWidget> irA;
    QPointer<QWidget> primeroDe;

    QVariant guardado() const {
        return QVariantList{
            nombre, vez, lugar, lugarEnLaZona, enLaZona, pasaA.objeto, QVariant::fromValue(pasaA.control)};
    }
    static Sitio leido(const QVariant &v) {
        const QVariantList l = v.toList();
        return {.nombre = l.value(0).toString(),
                .vez = l.value(1).toLongLong(),
                .lugar = l.value(2).toLongLong(),
                .lugarEnLaZona = l.value(3).toLongLong(),
                .enLaZona = l.value(4).toBool(),
                .pasaA = {l.value(5).toString(), l.value(6).value<QPointer<QWidget>>()},
                .irA = {},
                .primeroDe = {}};
    }
};

// The control that now stands at `sitio` (see FocoEnSuSitio); none when there is none. With
// `porVenir`, controls just made count as shown.
QWidget *controlEn(const Sitio &sitio, QWidget *zona, QWidget *pagina, bool porVenir) {
    if (sitio.primeroDe)
        if (const QList<QWidget *> nuevos = sinFlotantes(enOrden(sitio.primeroDe, porVenir));
            !nuevos.isEmpty())
            return nuevos.first();
    const QList<QWidget *> deLaZona = sinFlotantes(enOrden(zona, porVenir));
    if (sitio.irA && deLaZona.contains(sitio.irA))
        return sitio.irA;
    if (!sitio.nombre.isEmpty()) {
        qsizetype vez = sitio.vez;
        for (QWidget *c : deLaZona)
            if (claveDe(c) == sitio.nombre && vez-- == 0)
                return c;
    }
    const QList<QWidget *> deLaPagina = sinFlotantes(enOrden(pagina, porVenir));
    if (!sitio.pasaA.vacio())
        for (QWidget *c : deLaPagina)
            if (sitio.pasaA.es(c))
                return c;
    if (sitio.enLaZona && sitio.lugarEnLaZona >= 0 && !deLaZona.isEmpty())
        return deLaZona[std::min(sitio.lugarEnLaZona, deLaZona.size() - 1)];
    if (sitio.lugar >= 0 && !deLaPagina.isEmpty())
        return deLaPagina[std::min(sitio.lugar, deLaPagina.size() - 1)];
    return nullptr;
}

} // namespace

FocoEnSuSitio::FocoEnSuSitio(QWidget *zona, bool enLaZona) : _enLaZona(enLaZona) {
    QWidget *foco = QApplication::focusWidget();
    if (!zona || !foco)
        return;
    if (foco == zona && zona->property(kEnEspera).isValid()) {
        // Drawn anew before the controls it was waiting for showed: it waits for the same place.
        const Sitio espera = Sitio::leido(zona->property(kEnEspera));
        _nombre = espera.nombre;
        _vez = espera.vez;
        _lugar = espera.lugar;
        _lugarEnLaZona = espera.lugarEnLaZona;
        _enLaZona = espera.enLaZona;
        _pasaA = espera.pasaA;
        _pagina = paginaDe(zona);
        _zona = zona;
        return;
    }
    zona->setProperty(kEnEspera, QVariant());
    if (!zona->isAncestorOf(foco))
        return;
    _pagina = paginaDe(zona);
    _lugar = sinFlotantes(controlesEnOrden(_pagina)).indexOf(foco);
    if (_lugar < 0)
        return;
    _nombre = claveDe(foco);
    _pasaA = aDondePasa(foco);
    const QList<QWidget *> deLaZona = controlesEnOrden(zona);
    for (QWidget *c : deLaZona) {
        if (c == foco)
            break;
        if (!_nombre.isEmpty() && claveDe(c) == _nombre)
            ++_vez;
    }
    _lugarEnLaZona = deLaZona.indexOf(foco);
    _zona = zona;
    zona->setFocus(Qt::OtherFocusReason);
}

FocoEnSuSitio::~FocoEnSuSitio() {
    // Someone else moved the focus meanwhile: it stays where they put it.
    if (!_zona || !_pagina || QApplication::focusWidget() != _zona)
        return;
    const Sitio sitio{.nombre = _nombre,
                      .vez = _vez,
                      .lugar = _lugar,
                      .lugarEnLaZona = _lugarEnLaZona,
                      .enLaZona = _enLaZona,
                      .pasaA = _pasaA,
                      .irA = _irA,
                      .primeroDe = _primeroDe};
    // Rows just added show their controls only once laid out: which of them takes it is known then.
    if (QWidget *control = _primeroDe ? nullptr : controlEn(sitio, _zona, _pagina, true);
        control && control->isVisible()) {
        _zona->setProperty(kEnEspera, QVariant());
        _zona->setProperty(kTurno, _zona->property(kTurno).toInt() + 1);
        entregar(control);
        return;
    }
    // Made just now: which of them shows is known once Qt has shown them and their rows have laid
    // them out (a row may yet hide one, as a text that fits hides its "Ver más"). Meanwhile the
    // zone keeps the keyboard.
    _zona->setProperty(kEnEspera, sitio.guardado());
    // A later redraw that waits too, or ends at once, takes over from this one.
    const int turno = _zona->property(kTurno).toInt() + 1;
    _zona->setProperty(kTurno, turno);
    QTimer::singleShot(0, _zona, [zona = _zona, pagina = _pagina, sitio, turno] {
        if (!zona || !pagina || QApplication::focusWidget() != zona ||
            zona->property(kTurno).toInt() != turno)
            return;
        asentar();
        zona->setProperty(kEnEspera, QVariant());
        if (QWidget *control = controlEn(sitio, zona, pagina, false))
            entregar(control);
    });
}

void devolverElTeclado(QWidget *control, bool conAnillo) {
    control->setFocus(conAnillo ? Qt::OtherFocusReason : Qt::PopupFocusReason);
    // The page under it shows again and may lay itself out anew meanwhile.
    aLaVista(control, control->rect());
    aLaVistaLuego(control);
}

bool tecladoEnUso() {
    const auto *pulsable = qobject_cast<const Pulsable *>(QApplication::focusWidget());
    return !pulsable || pulsable->conAnillo();
}

QWidget *quienAbre() {
    if (QWidget *control = tocado(); control && control->isVisible())
        return control;
    return QApplication::focusWidget();
}

void tocadoPorElPuntero(QWidget *control) {
    tocado() = control;
}

void pasaA(QWidget *control, const QString &objeto) {
    control->setProperty(kPasaA, objeto);
    control->setProperty(kPasaAlControl, QVariant());
}

void pasaA(QWidget *control, QWidget *destino) {
    control->setProperty(kPasaA, QVariant());
    control->setProperty(kPasaAlControl, QVariant::fromValue(QPointer<QWidget>(destino)));
}

Relevo aDondePasa(const QWidget *control) {
    for (const QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (Relevo r{w->property(kPasaA).toString(), w->property(kPasaAlControl).value<QPointer<QWidget>>()};
            !r.vacio())
            return r;
    return {};
}

namespace {

// A control the keyboard is put on comes into view once laid out: the keyboard's place is where the
// user looks. And a key or a press of the pointer forgets the tap target pressed before.
class ALaVistaDelTeclado : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // The user goes on by another way: the tap target pressed last no longer opens what comes.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            tocado() = nullptr;
        if (e->type() == QEvent::FocusIn && o->isWidgetType()) {
            const Qt::FocusReason razon = static_cast<QFocusEvent *>(e)->reason();
            if (razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason ||
                razon == Qt::OtherFocusReason || razon == Qt::ShortcutFocusReason)
                aLaVistaLuego(static_cast<QWidget *>(o));
        }
        return false;
    }
};

} // namespace

void instalar() {
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    QAccessible::installFactory(fabrica);
    qApp->installEventFilter(new ALaVistaDelTeclado(qApp));
}

} // namespace tavia::accesible
