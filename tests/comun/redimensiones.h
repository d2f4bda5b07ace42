#pragma once

// The resizes the widgets watched get: what a change lays out again beyond what it changed.

#include <QEvent>
#include <QHash>
#include <QWidget>

namespace pruebas {

class Redimensiones : public QObject {
public:
    void vigilar(QWidget *w) {
        w->installEventFilter(this);
        _de.insert(w, 0);
    }
    // The widgets watched that were resized since they were first watched.
    QList<const QObject *> redimensionados() const {
        QList<const QObject *> r;
        for (auto it = _de.cbegin(); it != _de.cend(); ++it)
            if (it.value() > 0)
                r.append(it.key());
        return r;
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Resize)
            ++_de[o];
        return false;
    }

private:
    QHash<const QObject *, int> _de;
};

} // namespace pruebas
