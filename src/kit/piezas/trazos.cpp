#include "piezas/trazos.h"

using namespace Qt::StringLiterals;

namespace tavia::trazos {

void pintar(QPainter &p, const QRectF &caja, const QString &svg, const QColor &color) {
    QList<std::pair<QString, QColor>> colores;
    colores.append({u"c"_s, color});
    Svg::pintar(p, caja, Svg::rellenar(svg, colores));
}

} // namespace tavia::trazos

#include "tema/letra.h"

#include <QFontMetricsF>

namespace tavia {

qreal anchoDe(const QString &texto, const Estilo &estilo) {
    return QFontMetricsF(estilo.fuente).horizontalAdvance(texto);
}

} // namespace tavia
