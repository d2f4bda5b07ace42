#include "tema/estilo.h"

#include "tema/colores.h"
#include "tema/franjas.h"

#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

constexpr int kGrosor = 10;      // width of a scroll bar
constexpr int kMargen = 2;       // room around its thumb
constexpr int kLargoMinimo = 28; // shortest thumb

// A disc as wide as a thumb, in its colour, at the screen's pixel ratio: the thumb's two round ends
// are its halves. Kept for the last thickness, colour and ratio asked, which are those of every
// thumb on screen but the one under the pointer.
const QImage &disco(int grosor, const QColor &color, qreal dpr) {
    struct Guardado {
        int grosor = -1;
        QRgb color{};
        qreal dpr = 0;
        QImage imagen;
    };
    static Guardado guardados[2];
    static int siguiente = 0;
    for (const Guardado &g : guardados)
        if (g.grosor == grosor && g.color == color.rgba() && g.dpr == dpr)
            return g.imagen;
    Guardado &g = guardados[siguiente];
    siguiente = (siguiente + 1) % 2;
    g = {grosor, color.rgba(), dpr, QImage(QSize(grosor, grosor) * dpr, QImage::Format_ARGB32_Premultiplied)};
    g.imagen.setDevicePixelRatio(dpr);
    g.imagen.fill(Qt::transparent);
    QPainter p(&g.imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, grosor, grosor));
    return g.imagen;
}

// A thumb: its straight part a plain fill between two round ends drawn from one small picture. A
// thumb drawn whole as a rounded shape is hundreds of antialiased rows, and the chat's list paints
// its bar at every line an answer adds.
void pintarPulgar(QPainter &p, const QRect &barra, const QColor &color, bool horizontal) {
    const int grosor = horizontal ? barra.height() : barra.width();
    const int largo = horizontal ? barra.width() : barra.height();
    const qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    if (largo <= grosor || p.transform().type() > QTransform::TxTranslate) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const qreal radio = grosor / 2.0;
        p.drawRoundedRect(QRectF(barra), radio, radio);
        return;
    }
    const QImage &d = disco(grosor, color, dpr);
    // The first end takes the disc's first half, the last end the rest (the middle row when the
    // thickness is odd).
    const int primera = grosor / 2;
    const int ultima = grosor - primera;
    const auto fuente = [dpr, grosor](int desde, int cuanto, bool enX) {
        return enX ? QRectF(desde * dpr, 0, cuanto * dpr, grosor * dpr)
                   : QRectF(0, desde * dpr, grosor * dpr, cuanto * dpr);
    };
    if (horizontal) {
        p.drawImage(QRectF(barra.left(), barra.top(), primera, grosor), d, fuente(0, primera, true));
        rellenarEnFranjas(p, QRect(barra.left() + primera, barra.top(), largo - grosor, grosor), color);
        p.drawImage(QRectF(barra.right() + 1 - ultima, barra.top(), ultima, grosor), d,
                    fuente(primera, ultima, true));
    } else {
        p.drawImage(QRectF(barra.left(), barra.top(), grosor, primera), d, fuente(0, primera, false));
        // In bands: a fill of more rows is handed to the raster engine's threads, which costs more
        // than the fill.
        rellenarEnFranjas(p, QRect(barra.left(), barra.top() + primera, grosor, largo - grosor), color);
        p.drawImage(QRectF(barra.left(), barra.bottom() + 1 - ultima, grosor, ultima), d,
                    fuente(primera, ultima, false));
    }
}

} // namespace

EstiloTavia::EstiloTavia() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

int EstiloTavia::pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const {
    if (m == PM_ScrollBarExtent)
        return kGrosor;
    if (m == PM_ScrollBarSliderMin)
        return kLargoMinimo;
    return QProxyStyle::pixelMetric(m, o, w);
}

int EstiloTavia::styleHint(StyleHint h, const QStyleOption *o, const QWidget *w, QStyleHintReturn *r) const {
    if (h == SH_ScrollBar_ContextMenu)
        return 0;
    if (h == SH_ScrollBar_LeftClickAbsolutePosition)
        return 1;
    return QProxyStyle::styleHint(h, o, w, r);
}

QRect EstiloTavia::subControlRect(ComplexControl cc, const QStyleOptionComplex *o, SubControl sc,
                                  const QWidget *w) const {
    const auto *sb = qstyleoption_cast<const QStyleOptionSlider *>(o);
    if (cc != CC_ScrollBar || !sb)
        return QProxyStyle::subControlRect(cc, o, sc, w);
    const QRect r = sb->rect;
    const bool horizontal = sb->orientation == Qt::Horizontal;
    const int largo = horizontal ? r.width() : r.height();
    const int rango = sb->maximum - sb->minimum;
    int barra = rango > 0 ? int(qint64(largo) * sb->pageStep / (rango + sb->pageStep)) : largo;
    barra = qBound(qMin(kLargoMinimo, largo), barra, largo);
    const int pos =
        sliderPositionFromValue(sb->minimum, sb->maximum, sb->sliderPosition, largo - barra, sb->upsideDown);
    auto tramo = [&](int desde, int cuanto) {
        return horizontal ? QRect(r.x() + desde, r.y(), cuanto, r.height())
                          : QRect(r.x(), r.y() + desde, r.width(), cuanto);
    };
    switch (sc) {
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine:
        return {};
    case SC_ScrollBarGroove:
        return r;
    case SC_ScrollBarSlider:
        return tramo(pos, barra);
    case SC_ScrollBarSubPage:
        return tramo(0, pos);
    case SC_ScrollBarAddPage:
        return tramo(pos + barra, largo - pos - barra);
    default:
        return QProxyStyle::subControlRect(cc, o, sc, w);
    }
}

void EstiloTavia::drawComplexControl(ComplexControl cc, const QStyleOptionComplex *o, QPainter *p,
                                     const QWidget *w) const {
    const auto *sb = qstyleoption_cast<const QStyleOptionSlider *>(o);
    if (cc != CC_ScrollBar || !sb) {
        QProxyStyle::drawComplexControl(cc, o, p, w);
        return;
    }
    if (sb->maximum <= sb->minimum)
        return;
    const QRect barra =
        subControlRect(cc, o, SC_ScrollBarSlider, w).adjusted(kMargen, kMargen, -kMargen, -kMargen);
    if (barra.isEmpty())
        return;
    // The palette's Dark role carries the faint ink of the theme.
    QColor color = sb->palette.color(QPalette::Dark);
    const bool activa =
        (sb->activeSubControls & SC_ScrollBarSlider) && (sb->state & (State_MouseOver | State_Sunken));
    color.setAlphaF(activa ? 0.75f : 0.4f);
    p->save();
    pintarPulgar(*p, barra, color, sb->orientation == Qt::Horizontal);
    p->restore();
}

} // namespace tavia
