#pragma once

#include "piezas/pulsable.h"

#include <functional>
#include <QPointer>
#include <QPropertyAnimation>

#include <QAbstractScrollArea>

namespace tavia {

// The round floating button of the scroll helpers: a 39-pixel circle on the card surface with
// a soft shadow and a chevron. Only the circle takes the pointer: a press beside it, on its shadow
// or in the corners of its box, goes to what the page shows there. The shadow is a widget of its
// own under it, which lets every press through.
class BotonRedondo : public Pulsable {
    Q_OBJECT
public:
    static constexpr qreal kDiametro = 39;

    BotonRedondo(const QString &etiqueta, const QString &icono, std::function<void()> alPulsar,
                 QWidget *padre = nullptr);
    ~BotonRedondo() override;
    // The circle inside the widget (the rest is room for the shadow).
    QRectF circulo() const;
    // Wheel turns over the circle go to this view.
    void setVista(QAbstractScrollArea *vista) { _vista = vista; }
    QWidget *sombra() const { return _sombra; }

protected:
    bool tocaEn(const QPointF &p) const override;
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void _seguirConLaSombra();

    QString _icono;
    QPointer<QAbstractScrollArea> _vista;
    QPointer<QWidget> _sombra;
};

// Wraps a scrolling view; once the view has scrolled more than half its height, a round
// "Volver al inicio" button shows near the bottom, and a tap brings the view back to the top.
class ConIrArriba : public QWidget {
    Q_OBJECT
public:
    ConIrArriba(QAbstractScrollArea *hijo, qreal margenInferior = 0, QWidget *padre = nullptr);

    bool botonVisible() const { return _visible; }
    BotonRedondo *boton() const { return _boton; }
    QAbstractScrollArea *vista() const { return _vista; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void _notar();
    void _colocar();
    void _subir();

    QPointer<QAbstractScrollArea> _vista;
    BotonRedondo *_boton = nullptr;
    qreal _margenInferior{};
    bool _visible = false;
    bool _visto = false;
    bool _revisionPendiente = false;
    QPointer<QPropertyAnimation> _animacion;
};

// Wraps a view and shows a round "Ir al final" button while more than 48 pixels remain below in
// the view `controlador`; a tap runs `alPulsar`, or else scrolls that view to its end.
class ConIrAbajo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kUmbral = 48;

    ConIrAbajo(QAbstractScrollArea *controlador, QWidget *hijo, qreal margenInferior = 0,
               std::function<void()> alPulsar = {}, QWidget *padre = nullptr);

    bool botonVisible() const { return _visible; }
    BotonRedondo *boton() const { return _boton; }
    bool midiendo() const { return _midiendo; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void _pedirMedida();
    void _medir();
    void _colocar();
    void _bajar();

    QPointer<QAbstractScrollArea> _controlador;
    BotonRedondo *_boton = nullptr;
    qreal _margenInferior{};
    std::function<void()> _alPulsar;
    bool _visible = false;
    bool _midiendo = false;
    QPointer<QPropertyAnimation> _animacion;
};

} // namespace tavia
