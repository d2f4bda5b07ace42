#include "tema/franjas.h"

#include <QImage>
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

namespace {

void dibujar(QPainter &p, QPointF donde, const QPixmap &imagen) {
    p.drawPixmap(donde, imagen);
}
void dibujar(QPainter &p, QPointF donde, const QImage &imagen) {
    p.drawImage(donde, imagen);
}
void dibujar(QPainter &p, const QRectF &destino, const QPixmap &imagen, const QRectF &parte) {
    p.drawPixmap(destino, imagen, parte);
}
void dibujar(QPainter &p, const QRectF &destino, const QImage &imagen, const QRectF &parte) {
    p.drawImage(destino, imagen, parte);
}

template <typename Imagen> void enFranjasDe(QPainter &p, QPointF donde, const Imagen &imagen, int filas) {
    const QPointF enElDispositivo = p.deviceTransform().map(donde);
    const bool pixelAPixel = p.deviceTransform().type() <= QTransform::TxTranslate &&
                             qFuzzyCompare(imagen.devicePixelRatio(), 1.0) &&
                             enElDispositivo == enElDispositivo.toPoint();
    if (!pixelAPixel) {
        dibujar(p, donde, imagen);
        return;
    }
    for (int y = 0; y < imagen.height(); y += filas) {
        const int alto = qMin(filas, imagen.height() - y);
        dibujar(p, QRectF(donde.x(), donde.y() + y, imagen.width(), alto), imagen,
                QRectF(0, y, imagen.width(), alto));
    }
}

} // namespace

void dibujarEnFranjas(QPainter &p, QPointF donde, const QPixmap &imagen) {
    enFranjasDe(p, donde, imagen, kFilasPorFranja);
}

void dibujarEnFranjas(QPainter &p, QPointF donde, const QImage &imagen, int filas) {
    enFranjasDe(p, donde, imagen, filas);
}

} // namespace tavia
