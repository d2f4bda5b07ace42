#pragma once

#include <functional>
#include <optional>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace tavia {

// The one tap target of the program: the whole box takes the press, the content shrinks to
// 0.98 while pressed (120 ms, linear), and a release inside runs the action. Without an action
// it still shows the press and does nothing. With one it takes focus with Tab, in reading order,
// shows a ring from the theme while the keyboard put it there, and acts on Enter and Space. For
// assistive technology it is a button named by its label. Use it around a content widget, or
// derive from it and paint.
class Pulsable : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kEscalaApretada = 0.98;
    static constexpr int kMsDeEscala = 120;

    explicit Pulsable(QWidget *hijo = nullptr, std::function<void()> alPulsar = {},
                      const QString &etiqueta = {}, qreal altoMinimo = 0, QWidget *padre = nullptr);
    ~Pulsable() override;

    QWidget *hijo() const { return _hijo; }
    void setAlPulsar(std::function<void()> alPulsar);
    bool tieneAccion() const { return bool(_alPulsar); }
    void setEtiqueta(const QString &etiqueta);
    QString etiqueta() const { return accessibleName(); }
    qreal altoMinimo() const { return minimumHeight(); }

    // Where the focus ring goes, in the target's coordinates: its whole box unless what it draws
    // is smaller than that, or reaches its edge (the ring then stands round it, past the box).
    virtual QRectF cajaDelFoco() const { return QRectF(rect()); }
    // The focus ring's corner radius: the target's own, so that the ring follows its shape.
    void setRadioDelFoco(qreal radio);
    qreal radioDelFoco() const { return _radioDelFoco; }
    // For a target filled with the ring's own colour: the ring is drawn in `tinta`, inside the fill.
    void setAnilloInterior(const QColor &tinta);
    std::optional<QColor> anilloInterior() const { return _anilloInterior; }
    // Whether the ring shows: focus that came from the keyboard, never from a press.
    bool conAnillo() const;

    bool apretado() const { return _apretado; }
    qreal escala() const { return _escala; }

    // Runs the action as a tap would (also what assistive technology's "press" does).
    void pulsar();

Q_SIGNALS:
    void pulsado();

protected:
    // Where a press counts as this target's; the whole box unless a piece says otherwise.
    virtual bool tocaEn(const QPointF &p) const { return rect().contains(p.toPoint()); }
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void _apretar(bool apretado);
    void _ponerEscala(qreal escala);

    QWidget *_hijo = nullptr;
    std::function<void()> _alPulsar;
    bool _apretado = false;
    qreal _escala = 1.0;
    QVariantAnimation _animacion;
    class EfectoDeEscala *_efecto = nullptr;
    QPointer<class AnilloDeFoco> _anillo;
    qreal _radioDelFoco = 8;
    std::optional<QColor> _anilloInterior;
    bool _focoDelTeclado = false;
};

} // namespace tavia
