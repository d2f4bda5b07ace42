#include "tema/franjas.h"

#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace tavia {

void rellenarEnFranjas(QPainter &p, const QRect &caja, const QBrush &pincel) {
    const QTransform &t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m22() <= 0) {
        p.fillRect(caja, pincel);
        return;
    }
    // On a screen of more than one pixel per point a band covers that many more rows.
    const int filas = qMax(1, qFloor(kFilasPorFranja / t.m22()));
    for (int y = caja.top(); y <= caja.bottom(); y += filas)
        p.fillRect(QRect(caja.left(), y, caja.width(), qMin(filas, caja.bottom() + 1 - y)), pincel);
}

void dibujarEnFranjas(QPainter &p, QPointF donde, const QPixmap &imagen) {
    const QPointF enElDispositivo = p.deviceTransform().map(donde);
    const bool pixelAPixel = p.deviceTransform().type() <= QTransform::TxTranslate &&
                             qFuzzyCompare(imagen.devicePixelRatio(), 1.0) &&
                             enElDispositivo == enElDispositivo.toPoint();
    if (!pixelAPixel) {
        p.drawPixmap(donde, imagen);
        return;
    }
    for (int y = 0; y < imagen.height(); y += kFilasPorFranja) {
        const int alto = qMin(kFilasPorFranja, imagen.height() - y);
        p.drawPixmap(QRectF(donde.x(), donde.y() + y, imagen.width(), alto), imagen,
                     QRectF(0, y, imagen.width(), alto));
    }
}

} // namespace tavia
