#include "piezas/sombra_de_tarjeta.h"

#include "tema/colores.h"
#include "tema/sombra.h"
#include "tema/tema.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace tavia {

namespace {

// The nearest scrolling view the card scrolls in: painted there, the shadow reaches under the
// view's scroll bars too. Without one, the card's parent.
QWidget *lienzoPara(QWidget *tarjeta) {
    for (QWidget *w = tarjeta->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *vista = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        if (vista && vista->viewport() == w)
            return vista;
    }
    return tarjeta->parentWidget();
}

} // namespace

SombraDeTarjeta::SombraDeTarjeta(QWidget *tarjeta, qreal radio)
    : QObject(tarjeta), _tarjeta(tarjeta), _radio(radio) {
    // A change of theme changes the shadow's colour, and the canvas may not follow the theme.
    connect(&Tema::instancia(), &Tema::cambio, this, [this] {
        if (_lienzo)
            _lienzo->update(_alcance);
    });
    _seguir();
}

SombraDeTarjeta::~SombraDeTarjeta() {
    // The card goes with it: the canvas forgets the shadow too.
    if (_lienzo)
        _lienzo->update(_alcance);
}

QRect SombraDeTarjeta::_alcanceAhora() const {
    if (!_lienzo || !_tarjeta->isVisibleTo(_lienzo) || _tarjeta->size().isEmpty())
        return {};
    // One pixel more for the rounding of a fractional device pixel ratio.
    const int a = int(std::ceil(alcanceDeSombra(Colores::de().sombra))) + 1;
    return QRect(_tarjeta->mapTo(_lienzo, QPoint(0, 0)), _tarjeta->size()).adjusted(-a, -a, a, a);
}

void SombraDeTarjeta::_seguir() {
    // Everything from the card up to its window: a change of parent anywhere may bring it into a
    // scrolling view, and a move anywhere below the canvas moves the shadow.
    QList<QPointer<QWidget>> cadena;
    for (QWidget *w = _tarjeta; w; w = w->isWindow() ? nullptr : w->parentWidget())
        cadena.append(w);
    for (const QPointer<QWidget> &w : std::as_const(_cadena))
        if (w && !cadena.contains(w))
            w->removeEventFilter(this);
    for (const QPointer<QWidget> &w : std::as_const(cadena))
        if (!_cadena.contains(w))
            w->installEventFilter(this);
    _cadena = cadena;

    QWidget *lienzo = lienzoPara(_tarjeta);
    if (lienzo != _lienzo) {
        if (_lienzo)
            _lienzo->update(_alcance);
        _lienzo = lienzo;
        _alcance = {};
    }
    const QRect alcance = _alcanceAhora();
    if (alcance == _alcance)
        return;
    if (_lienzo)
        _lienzo->update(_alcance.united(alcance));
    _alcance = alcance;
}

bool SombraDeTarjeta::eventFilter(QObject *objeto, QEvent *evento) {
    switch (evento->type()) {
    case QEvent::Paint:
        if (objeto == _lienzo && !_alcance.isEmpty() &&
            static_cast<QPaintEvent *>(evento)->rect().intersects(_alcance)) {
            QPainter p(_lienzo);
            p.setRenderHint(QPainter::Antialiasing);
            pintarSombra(p, QRectF(_tarjeta->mapTo(_lienzo, QPoint(0, 0)), _tarjeta->size()), _radio,
                         Colores::de().sombra);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        _seguir();
        break;
    default:
        break;
    }
    return false;
}

} // namespace tavia
