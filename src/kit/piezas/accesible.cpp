#include "piezas/accesible.h"

#include "piezas/boton_magenta.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"

#include <QAccessibleWidget>
#include <QApplication>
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

bool darElTeclado(QWidget *zona) {
    const QList<QWidget *> controles = enOrden(zona, true);
    const auto campo = std::find_if(controles.cbegin(), controles.cend(), [](const QWidget *w) {
        return w->testAttribute(Qt::WA_InputMethodEnabled);
    });
    QWidget *control = campo != controles.cend() ? *campo : controles.value(0);
    if (!control)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    if (control->isVisible()) {
        aLaVista(control, control->rect());
    } else {
        // Just made: Qt shows it a turn of the loop later, and it has its place once laid out.
        QTimer::singleShot(0, control, [control] {
            if (!control->hasFocus() || !control->isVisible())
                return;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            aLaVista(control, control->rect());
        });
    }
    return true;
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

FocoEnSuSitio::FocoEnSuSitio(QWidget *zona) {
    QWidget *foco = QApplication::focusWidget();
    if (!zona || !foco || !zona->isAncestorOf(foco))
        return;
    _pagina = paginaDe(zona);
    _lugar = sinFlotantes(controlesEnOrden(_pagina)).indexOf(foco);
    if (_lugar < 0)
        return;
    _nombre = nombreDe(foco);
    for (QWidget *c : controlesEnOrden(zona)) {
        if (c == foco)
            break;
        if (!_nombre.isEmpty() && nombreDe(c) == _nombre)
            ++_vez;
    }
    _zona = zona;
    zona->setFocus(Qt::OtherFocusReason);
}

FocoEnSuSitio::~FocoEnSuSitio() {
    // Someone else moved the focus meanwhile: it stays where they put it.
    if (!_zona || !_pagina || QApplication::focusWidget() != _zona)
        return;
    QWidget *control = nullptr;
    if (!_nombre.isEmpty()) {
        qsizetype vez = _vez;
        for (QWidget *c : enOrden(_zona, true))
            if (nombreDe(c) == _nombre && vez-- == 0) {
                control = c;
                break;
            }
    }
    if (!control) {
        const QList<QWidget *> controles = sinFlotantes(enOrden(_pagina, true));
        if (controles.isEmpty())
            return;
        control = controles[std::min(_lugar, controles.size() - 1)];
    }
    // One made just now is placed by its row a moment later, where the old one stood.
    if (control->isVisible())
        aLaVista(control, control->rect());
    control->setFocus(Qt::OtherFocusReason);
}

void instalar() {
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    QAccessible::installFactory(fabrica);
}

} // namespace tavia::accesible
