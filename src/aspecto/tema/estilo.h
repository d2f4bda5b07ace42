#pragma once

#include <QProxyStyle>

namespace tavia {

// Fusion, which draws every control from the palette, with thin rounded scroll bars without
// arrows in place of its boxed ones.
class EstiloTavia : public QProxyStyle {
    Q_OBJECT
public:
    EstiloTavia();

    int pixelMetric(PixelMetric m, const QStyleOption *o = nullptr,
                    const QWidget *w = nullptr) const override;
    int styleHint(StyleHint h, const QStyleOption *o = nullptr, const QWidget *w = nullptr,
                  QStyleHintReturn *r = nullptr) const override;
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex *o, SubControl sc,
                         const QWidget *w = nullptr) const override;
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *o, QPainter *p,
                            const QWidget *w = nullptr) const override;
};

} // namespace tavia
