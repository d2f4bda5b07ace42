#include "piezas/trazos.h"

using namespace Qt::StringLiterals;

namespace tavia::trazos {

QString icono(const QString &caminos, qreal grosor, bool relleno) {
    return u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\""_s +
           (relleno ? u"var(--c)"_s : u"none"_s) + u"\" stroke=\"var(--c)\" stroke-width=\""_s +
           QString::number(grosor) + u"\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"_s + caminos +
           u"</svg>"_s;
}

namespace {
QString camino(const QString &d) { return u"<path d=\""_s + d + u"\"/>"_s; }
const QString kEstrella = u"m12 2 3.09 6.26L22 9.27l-5 4.87 1.18 6.88L12 17.77l-6.18 3.25L7 14.14 2 9.27l6.91-1.01z"_s;
} // namespace

const QString cruz = icono(camino(u"M18 6 6 18M6 6l12 12"_s));
const QString chevronAbajo = icono(camino(u"m6 9 6 6 6-6"_s));
const QString chevronIzquierda = icono(camino(u"m15 18-6-6 6-6"_s));
const QString estrella = icono(camino(kEstrella));
const QString estrellaLlena = icono(camino(kEstrella), 2, true);
const QString aviso = icono(camino(u"M10.3 3.3a2 2 0 0 1 3.4 0l8 13.4a2 2 0 0 1-1.7 3H4a2 2 0 0 1-1.7-3Z"_s) +
                            camino(u"M12 9v4M12 17h.01"_s));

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
