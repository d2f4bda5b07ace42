/*
 * Paints a rounded magenta button with one centred line of bold text, using the same font and
 * padding for the size hints and the painting, so the two must change together.
 */
#include "piezas/boton_magenta.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tavia {

BotonMagenta::BotonMagenta(const QString &texto, std::function<void()> alPulsar, qreal radio, qreal relleno,
                           qreal tamanoDeLetra, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), {}, 44, padre), _texto(texto), _radio(radio), _relleno(relleno),
      _estilo(Letra::manrope(tamanoDeLetra, {.color = marca::tinta(), .peso = 700})) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRadioDelFoco(radio);
    setAnilloInterior(marca::tinta());
}

void BotonMagenta::setTexto(const QString &texto) {
    if (texto == _texto)
        return;
    _texto = texto;
    // The hint's width depends on the text, so the layout has to ask again; a repaint alone would
    // keep the old size.
    updateGeometry();
    update();
}

QSize BotonMagenta::sizeHint() const {
    const QFontMetricsF fm(_estilo.fuente);
    // With a padding of 14, text 100 wide asks for 128, and the height stays 44 until the line
    // exceeds 16.
    return QSize(qCeil(fm.horizontalAdvance(_texto) + 2 * _relleno),
                 qMax(44, qCeil(_estilo.altoDeLinea() + 2 * _relleno)));
}

QSize BotonMagenta::minimumSizeHint() const {
    // Leaves the text out, so a narrow layout can shrink the button and paintEvent elides what no
    // longer fits.
    return QSize(qCeil(2 * _relleno), sizeHint().height());
}

void BotonMagenta::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(marca::magenta());
    p.drawRoundedRect(QRectF(rect()), _radio, _radio);
    p.setFont(_estilo.fuente);
    p.setPen(marca::tinta());
    const QRectF dentro = QRectF(rect()).adjusted(_relleno, 0, -_relleno, 0);
    const QFontMetricsF fm(_estilo.fuente);
    p.drawText(dentro, Qt::AlignCenter, fm.elidedText(_texto, Qt::ElideRight, dentro.width()));
}

} // namespace tavia
