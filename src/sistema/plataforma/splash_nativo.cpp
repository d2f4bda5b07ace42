#include "plataforma/splash_nativo.h"

#include "tema/colores.h"
#include "tema/tema.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

SplashDeQt::SplashDeQt() = default;
SplashDeQt::~SplashDeQt() = default;

void SplashDeQt::mostrar() {
    const bool oscuro = Tema::instancia().oscuro();
    const QPixmap marca(oscuro ? u":/marca/splash-oscuro.png"_s : u":/marca/splash-claro.png"_s);
    const qreal dpr =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    QPixmap lienzo(QSize(420, 260) * dpr);
    lienzo.setDevicePixelRatio(dpr);
    lienzo.fill(oscuro ? Colores::oscuro().fondo : Colores::claro().fondo);
    {
        QPainter p(&lienzo);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF tamano = marca.deviceIndependentSize();
        p.drawPixmap(QPointF((420 - tamano.width()) / 2, (260 - tamano.height()) / 2), marca);
    }
    _pantalla = std::make_unique<QSplashScreen>(lienzo);
    _pantalla->show();
}

void SplashDeQt::quitar() {
    if (_pantalla)
        _pantalla->close();
    _pantalla.reset();
}

bool SplashDeQt::visible() const {
    return _pantalla && _pantalla->isVisible();
}

} // namespace tavia::plataforma
