#include "plataforma/splash_nativo.h"

#include "tema/colores.h"
#include "tema/franjas.h"
#include "tema/tema.h"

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

namespace {

constexpr QSize kTamano(420, 260);

// Paints the picture itself over the page background: no canvas as large as the window is made,
// filled and kept while the splash shows.
class PantallaDeArranque : public QSplashScreen {
public:
    PantallaDeArranque(QPixmap marca, QColor fondo) : _marca(std::move(marca)), _fondo(fondo) {
        resize(kTamano);
        if (const QScreen *pantalla = screen())
            move(pantalla->geometry().center() - QRect(QPoint(), kTamano).center());
    }

protected:
    void drawContents(QPainter *p) override {
        p->fillRect(rect(), _fondo);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF tamano = _marca.deviceIndependentSize();
        dibujarEnFranjas(*p, QPointF((width() - tamano.width()) / 2, (height() - tamano.height()) / 2),
                         _marca);
    }

private:
    QPixmap _marca;
    QColor _fondo;
};

} // namespace

SplashDeQt::SplashDeQt() = default;
SplashDeQt::~SplashDeQt() = default;

void SplashDeQt::mostrar() {
    const bool oscuro = Tema::instancia().oscuro();
    _pantalla = std::make_unique<PantallaDeArranque>(
        marcaDeArranque(oscuro), oscuro ? Colores::oscuro().fondo : Colores::claro().fondo);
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
