#include "piezas/accesible.h"

#include "piezas/boton_magenta.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QScrollArea>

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

void recoger(const QWidget *w, QList<QWidget *> &r) {
    for (QObject *o : w->children()) {
        auto *h = qobject_cast<QWidget *>(o);
        if (!h || h->isWindow() || h->isHidden())
            continue;
        if ((h->focusPolicy() & Qt::TabFocus) && h->isEnabled() && !h->focusProxy())
            r.append(h);
        recoger(h, r);
    }
}

} // namespace

QList<QWidget *> controlesEnOrden(QWidget *zona) {
    QList<QWidget *> r;
    if (zona && zona->isVisible())
        recoger(zona, r);
    return r;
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

void aLaVista(QWidget *w, const QRect &caja) {
    for (QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(a);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(w) ||
            caja.height() > area->viewport()->height())
            continue;
        const QPoint centro = w->mapTo(area->widget(), caja.center());
        area->ensureVisible(centro.x(), centro.y(), caja.width() / 2 + 8, caja.height() / 2 + 24);
    }
}

void instalar() {
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    QAccessible::installFactory(fabrica);
}

} // namespace tavia::accesible
