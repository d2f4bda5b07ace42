#include "piezas/accesible.h"

#include "piezas/pulsable.h"
#include "piezas/texto.h"

#include <QAccessibleWidget>

using namespace Qt::StringLiterals;

namespace tavia::accesible {

namespace {

class DePulsable : public QAccessibleWidget {
public:
    explicit DePulsable(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}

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

void instalar() {
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    QAccessible::installFactory(fabrica);
}

} // namespace tavia::accesible
