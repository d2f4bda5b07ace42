#pragma once

#include "tema/colores.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class QPainter;

namespace tavia {

// An icon drawn from SVG text whose colours are written as slots: stroke="var(--c)" or
// fill="var(--c)". The slots are filled from the theme each time it paints.
class Svg : public QWidget {
    Q_OBJECT
public:
    using Colorido = QList<std::pair<QString, Tinta>>;

    Svg(QString svg, Colorido colores, qreal ancho, qreal altura, QWidget *padre = nullptr);
    Svg(QString svg, Colorido colores, qreal lado, QWidget *padre = nullptr)
        : Svg(svg, colores, lado, lado, padre) {}

    void setSvg(QString svg);
    void setColores(Colorido colores);
    QString svg() const { return _svg; }

    QSize sizeHint() const override;

    // The SVG text with each named slot filled, in the map's order: the colour as #rrggbb in
    // lower case and, right after it, its opacity as a stroke-opacity or fill-opacity attribute.
    static QString rellenar(QString svg, const QList<std::pair<QString, QColor>> &colores);
    static QString rellenar(const QString &svg, const Colorido &colores, const Colores &tema);
    // The opacity as written into the SVG: alpha / 255 in its shortest exact form, "1.0" for 1.
    static QString opacidad(const QColor &c);
    // Draws SVG text scaled to fit the box, keeping its proportions, centred.
    static void pintar(QPainter &p, const QRectF &caja, const QString &svgRelleno);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _svg;
    Colorido _colores;
    QSizeF _tamano;
    // The icon as last drawn, kept until its text, its colours, the theme, its size or the screen's
    // pixel ratio change: an icon beside a growing answer is painted again at every line.
    QImage _pintado;
};

} // namespace tavia
