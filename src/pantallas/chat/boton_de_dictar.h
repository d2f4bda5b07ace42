#pragma once

#include "piezas/pulsable.h"

#include <QPointer>
#include <QVariantAnimation>

namespace tavia::chat {

class Dictado;

// The control beside the composer that starts and stops dictation. While it listens it shows a
// stop icon in the brand magenta that pulses (unless the desktop asks for less motion); otherwise
// a microphone.
class BotonDeDictar : public Pulsable {
    Q_OBJECT
public:
    static constexpr int kLado = 34;
    static constexpr int kIcono = 18;
    static constexpr int kMsDelPulso = 1400;

    explicit BotonDeDictar(Dictado &dictado, QWidget *padre = nullptr);

    bool pulsando() const { return _pulso.state() == QAbstractAnimation::Running; }
    // The icon's opacity now: 1 at rest.
    qreal opacidad() const;
    // The icon's opacity at the point `v` (0 to 1) of one pulse: 1 at both ends, 0.55 halfway.
    static qreal opacidadEn(qreal v);

    QSize sizeHint() const override { return {kLado, kLado}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void _alCambiar();

    QPointer<Dictado> _dictado;
    QVariantAnimation _pulso;
};

} // namespace tavia::chat
