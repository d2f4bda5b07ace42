#pragma once

#include <functional>
#include <optional>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace tavia {

// The keyboard's focus ring, one for the whole program: a 2-pixel stroke in the theme's magenta
// round `forma().caja` (in the owner's coordinates) with corners of `forma().radio`, drawn by a
// widget of its own over the owner and its content; presses go through it. A ring that reaches
// past the owner's box (a text link whose text runs to its edge) is drawn over the nearest
// ancestor with room for it, following the owner wherever its layout puts it. The owner shows and
// hides it; it deletes it when it goes, since the ring may not be its child.
class AnilloDeFoco : public QWidget {
    Q_OBJECT
public:
    struct Forma {
        QRectF caja;
        qreal radio = 8;
        // For an owner filled with the ring's own colour: the ring is drawn in this, inside the fill.
        std::optional<QColor> interior;
    };

    AnilloDeFoco(QWidget *duenio, std::function<Forma()> forma);
    ~AnilloDeFoco() override;
    // Places it again: the owner calls it when what it goes round moved inside the owner.
    void colocar();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _seguir(QWidget *hasta);

    QPointer<QWidget> _duenio;
    std::function<Forma()> _forma;
    // The owner and its ancestors up to the widget the ring is drawn over: their moves move it.
    QList<QPointer<QWidget>> _seguidos;
    QRect _zona; // where the ring's widget stands, in the owner's coordinates
};

// Shows the program's focus ring round `control`, one that is no tap target (a document's view, a
// handle), while the keyboard put the focus there, as a tap target does; `caja` says where, in its
// coordinates (its whole box when empty).
void rodearAlEnfocar(QWidget *control, std::function<QRectF()> caja = {});

// Where a text link's ring goes: round the box its lines take, a little clear of the letters.
QRectF anilloDeTexto(const QRectF &lineas);
inline constexpr qreal kRadioDelAnilloDeTexto = 6;

// The one tap target of the program: the whole box takes the press, the content shrinks to
// 0.98 while pressed (120 ms, linear), and a release inside runs the action. Without an action
// it still shows the press and does nothing. With one it takes focus with Tab, in reading order,
// shows a ring from the theme while the keyboard put it there (until the pointer presses a tap
// target), and acts on Enter and Space. For assistive technology it is a button named by its
// label. Use it around a content widget, or derive from it and paint.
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
    virtual QRectF cajaDelFoco() const;
    // The focus ring's corner radius: the target's own, so that the ring follows its shape.
    void setRadioDelFoco(qreal radio);
    qreal radioDelFoco() const;
    // A text link: its ring goes round its text, a little clear of the letters, however tall the
    // target is to be easy to hit. `contenido` shows the text: a Texto, or a piece holding Textos
    // and an icon beside them, round which the ring goes too.
    void rodearTexto(QWidget *contenido);
    // The same for a link that paints its text itself: `lineas` says where its lines stand, in the
    // target's coordinates.
    void rodearTexto(std::function<QRectF()> lineas);
    // A round button: the ring is the circle in `circulo` (the target's coordinates), or in the
    // whole box when none is given.
    void rodearCirculo(const QRectF &circulo = {});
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
    void _soltarElAnillo();
    void _ponerEscala(qreal escala);

    QWidget *_hijo = nullptr;
    std::function<void()> _alPulsar;
    bool _apretado = false;
    qreal _escala = 1.0;
    QVariantAnimation _animacion;
    class EfectoDeEscala *_efecto = nullptr;
    QPointer<AnilloDeFoco> _anillo;
    qreal _radioDelFoco = 8;
    std::function<QRectF()> _lineas; // set for a text link
    std::optional<QRectF> _circulo;  // set for a round button (empty: the whole box)
    std::optional<QColor> _anilloInterior;
    bool _focoDelTeclado = false;
};

} // namespace tavia
