/*
 * Wraps one child widget in a rounded frame whose look is fixed at construction. The layout
 * reserves room for the stripe, and painting goes fill, stripe, outline, so the outline stays on
 * top of both.
 */
#include "caja_de_version.h"

#include "piezas/caja.h"
#include "tema/tema.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavia::normativa {

CajaDeVersion::CajaDeVersion(QWidget *hijo, const Aspecto &aspecto, const QMarginsF &relleno, QWidget *padre)
    : QWidget(padre), _aspecto(aspecto) {
    auto *capa = new QVBoxLayout(this);
    // With the stripe, the left margin grows by its 3 pixels: a padding of 12 becomes 15, so the
    // child does not cover the green.
    capa->setContentsMargins(redondear(relleno + QMarginsF(_aspecto.franja ? 3 : 0, 0, 0, 0)));
    capa->addWidget(hijo);
    seguirAlTema(this);
}

void CajaDeVersion::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1-wide pen centred on this path stays within the widget instead of
    // losing its outer half.
    const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath forma;
    forma.addRoundedRect(caja, 10, 10);
    p.fillPath(forma, _aspecto.relleno.en(c));
    if (_aspecto.franja) {
        p.save();
        p.setClipPath(forma);
        p.fillRect(QRectF(0, 0, 3, height()), c.verde);
        p.restore();
    }
    QPen pluma(_aspecto.borde.en(c), 1);
    if (_aspecto.punteado) {
        // Dashes of 3 every 6, measured in pen widths.
        pluma.setDashPattern({3, 3});
        // Qt's default square cap adds half a pen width to both ends of a dash, which would turn 3
        // on and 3 off into 4 on and 2 off.
        pluma.setCapStyle(Qt::FlatCap);
    }
    p.setPen(pluma);
    p.setBrush(Qt::NoBrush);
    p.drawPath(forma);
}

} // namespace tavia::normativa
