#pragma once

// What a widget draws as text, line by line: its texts as the layout hands them to the painter.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

namespace pruebas {

class Dibujo : public QPaintDevice {
public:
    explicit Dibujo(QSize tamano) : _tamano(tamano) {}

    QPaintEngine *paintEngine() const override { return &_motor; }
    const QStringList &textos() const { return _motor.textos; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return _tamano.width();
        case PdmHeight:
            return _tamano.height();
        case PdmWidthMM:
            return _tamano.width() * 254 / 960;
        case PdmHeightMM:
            return _tamano.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Motor : public QPaintEngine {
    public:
        Motor() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &t) override { textos.append(t.text()); }
        Type type() const override { return QPaintEngine::User; }

        QStringList textos;
    };

    QSize _tamano;
    mutable Motor _motor;
};

// The texts `w` draws, whole, in the order it draws them.
inline QStringList textosDibujados(QWidget &w) {
    Dibujo d(w.size());
    w.render(&d);
    return d.textos();
}

} // namespace pruebas
