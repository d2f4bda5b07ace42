#include "tema/estilo.h"

#include "tema/colores.h"
#include "tema/franjas.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

constexpr int kGrosor = 10;      // width of a scroll bar
constexpr int kMargen = 2;       // room around its thumb
constexpr int kLargoMinimo = 28; // shortest thumb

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
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    const qreal radio = qMin(barra.width(), barra.height()) / 2.0;
    // A thumb is taller than the rows the raster engine fills on this thread: the list's bar is
    // painted again at every line a reveal adds, and handing each fill to the pool costs more
    // than the fill.
    const QRectF caja(barra);
    enFranjas(*p, caja, 24, [&] { p->drawRoundedRect(caja, radio, radio); });
    p->restore();
}

} // namespace tavia
