#include "plataforma/splash_nativo.h"

#include "tema/colores.h"
#include "tema/tema.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QSplashScreen>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

QPixmap marcaDeArranque(bool oscuro) {
    // Read as the PNG it is: left to guess the format, the toolkit loads every image plugin to ask
    // each whether it reads it, before the first window shows.
    const QString archivo = oscuro ? u":/marca/splash-oscuro.png"_s : u":/marca/splash-claro.png"_s;
    // Kept as QPixmap(archivo) keeps it: the start-up page repaints it.
    QPixmap marca;
    if (QPixmapCache::find(archivo, &marca))
        return marca;
    QImageReader lector(archivo, "png");
    lector.setAutoDetectImageFormat(false);
    marca = QPixmap::fromImage(lector.read());
    QPixmapCache::insert(archivo, marca);
    return marca;
}

SplashDeQt::SplashDeQt() = default;
SplashDeQt::~SplashDeQt() = default;

void SplashDeQt::mostrar() {
    const bool oscuro = Tema::instancia().oscuro();
    const QPixmap marca = marcaDeArranque(oscuro);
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
