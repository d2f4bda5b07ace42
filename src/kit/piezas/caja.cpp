#include "piezas/caja.h"

#include "tema/tema.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tavia {

QMargins redondear(const QMarginsF &m) {
    return QMargins(qRound(m.left()), qRound(m.top()), qRound(m.right()), qRound(m.bottom()));
}

namespace {

// Whether `caja` lies on whole device pixels: then every row between the rounded ends of a box is
// covered whole.
bool enPixelesEnteros(const QPainter &p, const QRectF &caja) {
    const QTransform &t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    const QRectF d = caja.translated(t.dx(), t.dy());
    return d == QRectF(d.toRect());
}

} // namespace

void Aspecto::pintar(QPainter &p, const QRectF &caja, const Colores &c) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A box drawn as one antialiased shape costs more than what it holds, and past about 96 spans
    // (a box of 44 rows with rounded corners is more) it hands its fill to a pool of threads and
    // waits for them, which on a busy machine is most of a resize step: only its rounded ends are
    // drawn as that shape, the rows between them as plain rectangles of the same pixels.
    const qreal extremo = std::ceil(radio) + 1;
    const bool porPartes = caja.height() > 2 * extremo && enPixelesEnteros(p, caja);
    const auto enLosExtremos = [&](const auto &dibujar) {
        for (const QRectF &banda : {QRectF(caja.left(), caja.top(), caja.width(), extremo),
                                    QRectF(caja.left(), caja.bottom() - extremo, caja.width(), extremo)}) {
            p.save();
            p.setClipRect(banda, Qt::IntersectClip);
            dibujar();
            p.restore();
        }
    };
    const QRectF medio = caja.adjusted(0, extremo, 0, -extremo);
    if (relleno) {
        p.setPen(Qt::NoPen);
        p.setBrush(relleno->en(c));
        if (porPartes) {
            enLosExtremos([&] { p.drawRoundedRect(caja, radio, radio); });
            p.fillRect(medio, relleno->en(c));
        } else {
            p.drawRoundedRect(caja, radio, radio);
        }
    }
    if (borde) {
        p.setPen(QPen(borde->en(c), 1));
        p.setBrush(Qt::NoBrush);
        const QRectF dentro = caja.adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal r = qMax<qreal>(0, radio - 0.5);
        if (porPartes) {
            // A line one pixel wide on the middle of a column covers that column whole.
            enLosExtremos([&] { p.drawRoundedRect(dentro, r, r); });
            p.fillRect(QRectF(medio.left(), medio.top(), 1, medio.height()), borde->en(c));
            p.fillRect(QRectF(medio.right() - 1, medio.top(), 1, medio.height()), borde->en(c));
        } else {
            p.drawRoundedRect(dentro, r, r);
        }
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
