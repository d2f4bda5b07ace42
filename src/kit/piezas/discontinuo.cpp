/*
 * Flattens a rounded outline into straight segments and strokes 4-long dashes along it, then
 * offers that drawing as an overlay widget. The overlay is a child of the widget it decorates and
 * watches that parent's resize events to keep covering it. Painting resolves the colour afresh
 * each time, so a theme change needs only a repaint.
 */
#include "piezas/discontinuo.h"

#include "tema/tema.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavia {

void pintarDiscontinuo(QPainter &p, const QRectF &caja, const QColor &color, qreal radio) {
    // Walked by hand rather than with a dashed pen, so the dashes start at each contour's start
    // and keep their length whatever the pen's cap or the device's scale.
    QPainterPath borde;
    // Half a pixel inwards, the 1-wide stroke stays wholly inside the box instead of being half
    // cut off at the widget's edge.
    const QRectF r = caja.adjusted(0.5, 0.5, -0.5, -0.5);
    borde.addRoundedRect(r, radio, radio);
    constexpr qreal kDash = 4, kPaso = 7;
    QPainterPath trazos;
    const QList<QPolygonF> contornos = borde.toSubpathPolygons();
    for (const QPolygonF &contorno : contornos) {
        qreal recorrido = 0; // along this contour
        for (int i = 0; i + 1 < contorno.size(); ++i) {
            const QPointF a = contorno.at(i), b = contorno.at(i + 1);
            const QLineF tramo(a, b);
            const qreal largo = tramo.length();
            if (largo <= 0)
                continue;
            // Every dash [k·7, k·7 + 4) that overlaps this segment.
            qreal inicio = std::floor(recorrido / kPaso) * kPaso;
            for (; inicio < recorrido + largo; inicio += kPaso) {
                // Clips the dash to this segment, in lengths from its start: with recorrido 10,
                // the dash from 7 to 11 leaves 0 to 1 here.
                const qreal desde = std::max(inicio, recorrido) - recorrido;
                const qreal hasta = std::min(inicio + kDash, recorrido + largo) - recorrido;
                // The dash ended before this segment began: at recorrido 12, the one from 7 ends
                // at 11.
                if (hasta <= desde)
                    continue;
                trazos.moveTo(tramo.pointAt(desde / largo));
                trazos.lineTo(tramo.pointAt(hasta / largo));
            }
            recorrido += largo;
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    QPen pluma(color, 1);
    pluma.setCapStyle(Qt::FlatCap);
    p.setPen(pluma);
    p.drawPath(trazos);
    p.restore();
}

Discontinuo::Discontinuo(QWidget *decorada, Tinta color, qreal radio)
    : QWidget(decorada), _color(color), _radio(radio) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(decorada->rect());
    decorada->installEventFilter(this);
    raise();
    seguirAlTema(this, [this] { update(); });
}

bool Discontinuo::eventFilter(QObject *o, QEvent *e) {
    if (o == parent() && e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Siblings added since the last raise would otherwise cover the outline.
        raise();
    }
    return QWidget::eventFilter(o, e);
}

void Discontinuo::setColor(Tinta color) {
    if (color.ahora() == _color.ahora() && color == _color)
        return;
    _color = color;
    update();
}

void Discontinuo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    pintarDiscontinuo(p, QRectF(rect()), _color.ahora(), _radio);
}

} // namespace tavia
