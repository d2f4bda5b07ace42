#include "tema/letra.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QResource>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// Sizes are logical pixels; QFont wants points for fractional sizes.
qreal puntosPorPixel() {
    qreal dpi = 96.0;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *pantalla = QGuiApplication::primaryScreen())
            dpi = pantalla->logicalDotsPerInchY();
    return 72.0 / (dpi > 0 ? dpi : 96.0);
}

// Qt turns ligatures off for any text with letter spacing; the smallest spacing it stores
// (1/64 px) is the way to ask for that without moving letters visibly.
constexpr qreal kEspaciadoSinLigaduras = 1.0 / 64.0;

Estilo construir(const QString &familia, qreal tamano, const Letra::Opciones &o, bool sinLigaduras) {
    Estilo e;
    e.tamano = tamano;
    e.alto = o.alto;
    e.color = o.color;
    e.em = o.em;
    e.peso = o.peso;
    e.fuente.setFamilies({familia});
    e.fuente.setPointSizeF(tamano * puntosPorPixel());
    e.fuente.setWeight(QFont::Weight(o.peso));
    e.fuente.setKerning(true);
    e.fuente.setHintingPreference(QFont::PreferNoHinting);
    qreal espaciado = o.em * tamano;
    if (sinLigaduras && espaciado == 0)
        espaciado = kEspaciadoSinLigaduras;
    e.fuente.setLetterSpacing(QFont::AbsoluteSpacing, espaciado);
    return e;
}

} // namespace

qreal Estilo::altoDeLinea() const {
    const QFontMetricsF m(fuente);
    return alto ? *alto * tamano : m.ascent() + m.descent();
}

qreal Estilo::lineaBase() const {
    const QFontMetricsF m(fuente);
    const qreal natural = m.ascent() + m.descent();
    if (!alto || natural <= 0)
        return m.ascent();
    return m.ascent() * (*alto * tamano) / natural;
}

Estilo Letra::manrope(qreal tamano, const Opciones &o) {
    return construir(kManrope, tamano, o, true);
}

Estilo Letra::mono(qreal tamano, const Opciones &o) {
    return construir(kMono, tamano, o, false);
}

void Letra::cargarFuentes() {
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    // The suffix is checked here: a name filter would compile a regular expression to match it.
    QDirIterator it(u":/fonts"_s, QDir::Files);
    while (it.hasNext()) {
        const QString archivo = it.next();
        if (!archivo.endsWith(u".ttf"_s))
            continue;
        // A font stored uncompressed is read in place, from the program's image: no copy of it is
        // made, and only the parts the font database reads are brought into memory.
        const QResource recurso(archivo);
        if (recurso.isValid() && recurso.compressionAlgorithm() == QResource::NoCompression)
            QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                reinterpret_cast<const char *>(recurso.data()), static_cast<qsizetype>(recurso.size())));
        else
            QFontDatabase::addApplicationFont(archivo);
    }
}

} // namespace tavia
