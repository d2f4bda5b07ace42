#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace tavia {

// A card's shadow in the theme's colours. It is painted on the scrolling view the card scrolls in
// (else on the card's parent), under everything in it, so neither the narrower widgets between
// the two nor the view's scroll bar cut it; and every move, resize, show or hide of the card or
// of anything between repaints where the shadow was and where it goes, so no piece of an old one
// stays behind. The view and what lies between it and the card must paint no background of their
// own, or they cover the shadow. Lives as long as the card.
class SombraDeTarjeta : public QObject {
    Q_OBJECT
public:
    SombraDeTarjeta(QWidget *tarjeta, qreal radio);
    ~SombraDeTarjeta() override;

    // Where the shadow is painted now, and what it covers there (empty while the card is hidden).
    QWidget *lienzo() const { return _lienzo; }
    QRect alcance() const { return _alcance; }

    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void _seguir();
    QRect _alcanceAhora() const;

    QWidget *_tarjeta = nullptr;
    qreal _radio{};
    QPointer<QWidget> _lienzo;
    QList<QPointer<QWidget>> _cadena; // the card and every widget above it
    QRect _alcance;
};

} // namespace tavia
