#include "boton_de_dictar.h"

#include "dictado.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "tema/tema.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavia::chat {

BotonDeDictar::BotonDeDictar(Dictado &dictado, QWidget *padre)
    : Pulsable(nullptr, {}, {}, 0, padre), _dictado(&dictado) {
    setFixedSize(kLado, kLado);
    _pulso.setStartValue(0.0);
    _pulso.setEndValue(1.0);
    _pulso.setDuration(kMsDelPulso);
    _pulso.setLoopCount(-1);
    _pulso.setEasingCurve(QEasingCurve::Linear);
    connect(&_pulso, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&dictado, &Dictado::cambio, this, &BotonDeDictar::_alCambiar);
    setAlPulsar([this] {
        if (!_dictado)
            return;
        if (_dictado->escuchando())
            _dictado->detener();
        else
            _dictado->empezar();
    });
    seguirAlTema(this);
    _alCambiar();
}

qreal BotonDeDictar::opacidadEn(qreal v) {
    return 1.0 - (1.0 - std::abs(2.0 * v - 1.0)) * 0.45;
}

qreal BotonDeDictar::opacidad() const {
    return pulsando() ? opacidadEn(_pulso.currentValue().toReal()) : 1.0;
}

void BotonDeDictar::_alCambiar() {
    const bool escuchando = _dictado && _dictado->escuchando();
    setEtiqueta(escuchando ? u"Detener el dictado"_s : u"Dictar la consulta"_s);
    if (escuchando && isVisible() && !Tema::instancia().menosMovimiento()) {
        if (!pulsando())
            _pulso.start();
    } else {
        _pulso.stop();
        _pulso.setCurrentTime(0);
    }
    update();
}

void BotonDeDictar::showEvent(QShowEvent *e) {
    Pulsable::showEvent(e);
    _alCambiar();
}

void BotonDeDictar::hideEvent(QHideEvent *e) {
    _pulso.stop();
    _pulso.setCurrentTime(0);
    Pulsable::hideEvent(e);
}

void BotonDeDictar::paintEvent(QPaintEvent *) {
    const bool escuchando = _dictado && _dictado->escuchando();
    const Colores &c = Colores::de();
    const QString svg = escuchando ? Svg::rellenar(iconoSvg(u"detener_dictado"), {{u"c"_s, marca::magenta()}})
                                   : Svg::rellenar(iconoSvg(u"microfono"), {{u"c"_s, c.apagado}});
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacidad());
    const QRectF caja((width() - kIcono) / 2.0, (height() - kIcono) / 2.0, kIcono, kIcono);
    Svg::pintar(p, caja, svg);
}

} // namespace tavia::chat
