#pragma once

#include "piezas/pulsable.h"
#include "tema/letra.h"

namespace tavia {

// The primary button: magenta, full width, ink-coloured bold text. No action makes it inactive;
// a busy form shows its busy text ("Entrando…") through setTexto.
class BotonMagenta : public Pulsable {
    Q_OBJECT
public:
    BotonMagenta(const QString &texto, std::function<void()> alPulsar = {}, qreal radio = 12,
                 qreal relleno = 14, qreal tamanoDeLetra = 15, QWidget *padre = nullptr);

    void setTexto(const QString &texto);
    QString texto() const { return _texto; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _texto;
    qreal _radio{};
    qreal _relleno{};
    Estilo _estilo;
};

} // namespace tavia
