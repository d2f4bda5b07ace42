#include "plataforma/splash_nativo.h"

#include "tema/colores.h"
#include "tema/franjas.h"
#include "tema/tema.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>
#include <QScreen>
#include <QSplashScreen>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

namespace {

// A picture the build made from a PNG (tools/splash/pixeles_de_la_marca.cpp): its width and height
// as two 32-bit numbers, then its rows of premultiplied ARGB32 pixels. It is shown straight from
// the program's image; a null image when the resource is missing or not of that form.
QImage enPixeles(const QString &archivo) {
    const QResource recurso(archivo);
    std::array<quint32, 2> medidas{};
    if (!recurso.isValid() || recurso.compressionAlgorithm() != QResource::NoCompression ||
        recurso.size() < qint64(sizeof medidas))
        return {};
    std::memcpy(medidas.data(), recurso.data(), sizeof medidas);
    const quint64 ancho = medidas[0], alto = medidas[1];
    const quint64 bytes = quint64(recurso.size()) - sizeof medidas;
    if (ancho == 0 || alto == 0 || bytes % 4 != 0 || ancho * alto != bytes / 4)
        return {};
    const uchar *pixeles = recurso.data() + sizeof medidas;
    const QImage imagen(pixeles, int(ancho), int(alto), int(ancho * 4), QImage::Format_ARGB32_Premultiplied);
    // The toolkit reads the pixels as 32-bit words: at an address unfit for that, a copy is shown.
    return reinterpret_cast<quintptr>(pixeles) % alignof(quint32) == 0 ? imagen : imagen.copy();
}

} // namespace

QPixmap marcaDeArranque(bool oscuro) {
    // Not the PNG itself: decoding it and converting it for the screen cost more than the rest of
    // the splash's drawing, before the first window shows.
    const QString archivo = oscuro ? u":/marca/splash-oscuro.argb"_s : u":/marca/splash-claro.argb"_s;
    // Kept as QPixmap(archivo) keeps it: the start-up page repaints it.
    QPixmap marca;
    if (QPixmapCache::find(archivo, &marca))
        return marca;
    marca = QPixmap::fromImage(enPixeles(archivo));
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
    if (_mostrada)
        return;
    _mostrada = std::make_unique<QObject>();
    QMetaObject::invokeMethod(
        _mostrada.get(), [this] { _hacerLaVentana(); }, Qt::QueuedConnection);
}

void SplashDeQt::_hacerLaVentana() {
    const bool oscuro = Tema::instancia().oscuro();
    _pantalla = std::make_unique<PantallaDeArranque>(
        marcaDeArranque(oscuro), oscuro ? Colores::oscuro().fondo : Colores::claro().fondo);
    _pantalla->show();
}

void SplashDeQt::quitar() {
    _mostrada.reset();
    if (_pantalla)
        _pantalla->close();
    _pantalla.reset();
}

bool SplashDeQt::visible() const {
    return _mostrada && (!_pantalla || _pantalla->isVisible());
}

} // namespace tavia::plataforma
