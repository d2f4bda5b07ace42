#pragma once

// How many times a widget is painted for a change, counted once everything the change set going is
// through.

#include "esperar.h"

#include <functional>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

namespace pruebas {

// Counts the paints `w` gets while it lives.
class Pinturas : public QObject {
public:
    explicit Pinturas(QWidget *w) { w->installEventFilter(this); }
    int n = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        n += e->type() == QEvent::Paint;
        return false;
    }
};

// Runs the event loop until two passes of it in a row paint `w` no more: the posted events and the
// timers due at once that a change set going are then through, however busy the machine.
inline void hastaQueNoSePinte(QWidget *w) {
    Pinturas p(w);
    for (int quietas = 0, pasadas = 0; quietas < 2 && pasadas < 1000; ++pasadas) {
        const int antes = p.n;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quietas = p.n == antes ? quietas + 1 : 0;
    }
}

// How many times `w`, at rest, is painted for `cambio`; 0 when it never is.
inline int pinturasDe(QWidget *w, const std::function<void()> &cambio) {
    hastaQueNoSePinte(w);
    Pinturas p(w);
    cambio();
    if (!QTest::qWaitFor([&] { return p.n > 0; }, kEspera))
        return 0;
    hastaQueNoSePinte(w);
    return p.n;
}

} // namespace pruebas
