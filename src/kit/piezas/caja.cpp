#include "piezas/caja.h"

#include "tema/tema.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavia {

QMargins redondear(const QMarginsF &m) {
    return QMargins(qRound(m.left()), qRound(m.top()), qRound(m.right()), qRound(m.bottom()));
}

void Aspecto::pintar(QPainter &p, const QRectF &caja, const Colores &c) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (relleno) {
        p.setPen(Qt::NoPen);
        p.setBrush(relleno->en(c));
        p.drawRoundedRect(caja, radio, radio);
    }
    if (borde) {
        p.setPen(QPen(borde->en(c), 1));
        p.setBrush(Qt::NoBrush);
        const QRectF dentro = caja.adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal r = qMax<qreal>(0, radio - 0.5);
        p.drawRoundedRect(dentro, r, r);
    }
    p.restore();
}

Caja::Caja(QWidget *hijo, const Aspecto &aspecto, const QMarginsF &relleno, QWidget *padre)
    : QWidget(padre), _hijo(hijo), _aspecto(aspecto) {
    auto *capa = new QVBoxLayout(this);
    const qreal b = aspecto.borde ? 1 : 0;
    capa->setContentsMargins(redondear(relleno + QMarginsF(b, b, b, b)));
    capa->setSpacing(0);
    if (_hijo)
        capa->addWidget(_hijo);
    seguirAlTema(this);
}

void Caja::setAspecto(const Aspecto &aspecto) {
    _aspecto = aspecto;
    update();
}

void Caja::paintEvent(QPaintEvent *) {
    QPainter p(this);
    _aspecto.pintar(p, rect(), Colores::de());
}

} // namespace tavia
