/*
 * Sorts a window size into three screen classes, and answers width thresholds and side margins.
 * The functions taking a widget read the size of its top-level window and pass it on to the ones
 * taking plain values. The event filter keeps track of which window a widget is in, and runs a
 * callback when that window is resized or replaced.
 */
#include "tema/tamano.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace tavia {

Tamano::Clase Tamano::de(QSizeF v) {
    // The shorter side decides, so a phone held sideways at 844 × 390 stays telefono. A null
    // widget arrives as the invalid size -1 × -1 and lands here too.
    if (qMin(v.width(), v.height()) < 600)
        return telefono;
    return v.width() > v.height() ? ipadHorizontal : ipadVertical;
}

QSizeF Tamano::ventanaDe(const QWidget *w) {
    return w ? QSizeF(w->window()->size()) : QSizeF();
}

Tamano::Clase Tamano::de(const QWidget *w) {
    return de(ventanaDe(w));
}

QString Tamano::texto(Clase c) {
    switch (c) {
    case telefono:
        return u"Tamano.telefono"_s;
    case ipadVertical:
        return u"Tamano.ipadVertical"_s;
    case ipadHorizontal:
        return u"Tamano.ipadHorizontal"_s;
    }
    return {};
}

bool esTableta(qreal ancho) {
    return ancho >= 768;
}
bool esTableta(const QWidget *w) {
    return esTableta(Tamano::ventanaDe(w).width());
}
bool esAncha(qreal ancho) {
    return ancho >= 1024;
}
bool esAncha(const QWidget *w) {
    return esAncha(Tamano::ventanaDe(w).width());
}
qreal margenLateral(Tamano::Clase c) {
    return c == Tamano::telefono ? 16 : 26;
}
qreal margenLateral(const QWidget *w) {
    return margenLateral(Tamano::de(w));
}

} // namespace tavia

#include <QEvent>

namespace tavia {

VigiaDeVentana::VigiaDeVentana(QWidget *w, std::function<void()> alCambiar)
    : QObject(w), _w(w), _alCambiar(std::move(alCambiar)) {
    _w->installEventFilter(this);
    _seguir();
}

bool VigiaDeVentana::_seguir() {
    QWidget *v = _w->window();
    if (v == _ventana)
        return false;
    // When the widget is its own window both roles share one filter, so it must stay: removing it
    // would also end the watch for ParentChange and Show.
    if (_ventana && _ventana != _w)
        _ventana->removeEventFilter(this);
    _ventana = v;
    if (_ventana != _w)
        _ventana->installEventFilter(this);
    return true;
}

bool VigiaDeVentana::eventFilter(QObject *o, QEvent *e) {
    if (o == _w && e->type() == QEvent::ParentChange) {
        _seguir();
        _alCambiar();
    } else if (o == _w && e->type() == QEvent::Show) {
        // A piece is often built inside a part that is put in the window only later: no event
        // tells the piece when an ancestor moves, but it is shown in the window it ends up in.
        if (_seguir())
            _alCambiar();
    } else if (o == _ventana && e->type() == QEvent::Resize) {
        _alCambiar();
    }
    return false;
}

} // namespace tavia
