#include "tema/sombra.h"

#include "tema/franjas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace tavia {

namespace {

qreal sigmaDe(qreal desenfoque) {
    return desenfoque > 0 ? desenfoque * 0.57735 + 0.5 : 0;
}

// Three box blurs in a row come within a few percent of a Gaussian.
std::vector<int> cajasParaGauss(qreal sigma, int n = 3) {
    const qreal ideal = std::sqrt((12 * sigma * sigma / n) + 1);
    int bajo = int(std::floor(ideal));
    if (bajo % 2 == 0)
        --bajo;
    const int alto = bajo + 2;
    const qreal m = (12 * sigma * sigma - n * bajo * bajo - 4 * n * bajo - 3 * n) / (-4 * bajo - 4);
    const int cuantos = int(std::round(m));
    std::vector<int> r;
    for (int i = 0; i < n; ++i)
        r.push_back(i < cuantos ? bajo : alto);
    return r;
}

void cajaHorizontal(const std::vector<float> &de, std::vector<float> &a, int w, int h, int radio) {
    const float k = 1.0f / float(2 * radio + 1);
    for (int y = 0; y < h; ++y) {
        const float *fila = &de[size_t(y) * size_t(w)];
        float *salida = &a[size_t(y) * size_t(w)];
        float suma = 0;
        for (int x = -radio; x <= radio; ++x)
            suma += (x >= 0 && x < w) ? fila[x] : 0.0f;
        for (int x = 0; x < w; ++x) {
            salida[x] = suma * k;
            const int entra = x + radio + 1, sale = x - radio;
            suma += (entra < w ? fila[entra] : 0.0f) - (sale >= 0 ? fila[sale] : 0.0f);
        }
    }
}

void cajaVertical(const std::vector<float> &de, std::vector<float> &a, int w, int h, int radio) {
    const float k = 1.0f / float(2 * radio + 1);
    for (int x = 0; x < w; ++x) {
        float suma = 0;
        for (int y = -radio; y <= radio; ++y)
            suma += (y >= 0 && y < h) ? de[size_t(y) * size_t(w) + size_t(x)] : 0.0f;
        for (int y = 0; y < h; ++y) {
            a[size_t(y) * size_t(w) + size_t(x)] = suma * k;
            const int entra = y + radio + 1, sale = y - radio;
            suma += (entra < h ? de[size_t(entra) * size_t(w) + size_t(x)] : 0.0f) -
                    (sale >= 0 ? de[size_t(sale) * size_t(w) + size_t(x)] : 0.0f);
        }
    }
}

// The blurred shadow of a box of `cajaPx` device pixels with corners of `radioPx`, on an image with
// `margen` pixels of room on each side.
QImage desenfocar(QSizeF cajaPx, qreal radioPx, qreal sigma, int margen, const QColor &c, qreal dpr) {
    const int w = int(std::ceil(cajaPx.width())) + 2 * margen;
    const int h = int(std::ceil(cajaPx.height())) + 2 * margen;
    QImage mascara(w, h, QImage::Format_Alpha8);
    mascara.fill(0);
    {
        QPainter p(&mascara);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margen, margen, cajaPx.width(), cajaPx.height()), radioPx, radioPx);
    }
    std::vector<float> a(size_t(w) * size_t(h)), b(a.size());
    for (int y = 0; y < h; ++y) {
        const uchar *fila = mascara.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[size_t(y) * size_t(w) + size_t(x)] = fila[x] / 255.0f;
    }
    if (sigma > 0)
        for (int caja : cajasParaGauss(sigma)) {
            const int r = (caja - 1) / 2;
            cajaHorizontal(a, b, w, h, r);
            cajaVertical(b, a, w, h, r);
        }
    QImage r(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *fila = reinterpret_cast<QRgb *>(r.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float f = qBound(0.0f, a[size_t(y) * size_t(w) + size_t(x)], 1.0f) * float(c.alphaF());
            fila[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), int(std::lround(f * 255))));
        }
    }
    r.setDevicePixelRatio(dpr);
    return r;
}

// How far in from a box's edge its shadow still differs from that of a straight edge: the rounded
// corner, a pixel of antialiasing, and the reach of the three box blurs, with a pixel to spare.
int bandaDe(qreal radioPx, qreal sigma) {
    int alcance = 0;
    if (sigma > 0)
        for (int caja : cajasParaGauss(sigma))
            alcance += (caja - 1) / 2;
    return int(std::ceil(radioPx)) + alcance + 2;
}

// Along a side longer than two bands, every line of the shadow between the bands is the same: the
// shadow of a long box is that of a short one with the middle line repeated. So only the short one
// is blurred, and a window resized through many widths blurs it once. Returns the short side's
// length, with the same fraction of a pixel, and how many lines it lacks.
qreal recortar(qreal largo, int banda, int &faltan) {
    faltan = std::max(0, int(std::ceil(largo)) - (2 * banda + 1));
    return largo - faltan;
}

// `base` with its line `medio` repeated `faltanX` more times across and its row `medio` `faltanY`
// more times down.
QImage ampliar(const QImage &base, int medio, int faltanX, int faltanY) {
    if (faltanX == 0 && faltanY == 0)
        return base;
    const int w = base.width() + faltanX, h = base.height() + faltanY;
    QImage r(w, h, base.format());
    r.setDevicePixelRatio(base.devicePixelRatio());
    const size_t izquierda = size_t(std::min(medio + 1, base.width()));
    const size_t derecha = size_t(base.width()) - izquierda;
    for (int y = 0; y < h; ++y) {
        auto *a = reinterpret_cast<QRgb *>(r.scanLine(y));
        if (y > medio && y <= medio + faltanY) {
            std::memcpy(a, r.constScanLine(y - 1), size_t(w) * sizeof(QRgb));
            continue;
        }
        const auto *de = reinterpret_cast<const QRgb *>(base.constScanLine(y > medio ? y - faltanY : y));
        std::memcpy(a, de, izquierda * sizeof(QRgb));
        std::fill(a + izquierda, a + izquierda + faltanX, de[izquierda - 1]);
        std::memcpy(a + izquierda + faltanX, de + izquierda, derecha * sizeof(QRgb));
    }
    return r;
}

// Shadows are kept at two stages: the blurred short shadows, whatever the widths a window goes
// through, and the last shadows built at full size, so that a page repainting its cards copies no
// pixel. Each gets half the budget.
QCache<QString, QImage> &cortas() {
    static QCache<QString, QImage> cache(kBytesParaSombras / 2);
    return cache;
}

QCache<QString, QImage> &guardadas() {
    static QCache<QString, QImage> cache(kBytesParaSombras / 2);
    return cache;
}

void guardar(QCache<QString, QImage> &cache, const QString &clave, const QImage &img) {
    const qsizetype bytes = qMax<qsizetype>(img.sizeInBytes(), 1);
    if (bytes <= cache.maxCost())
        cache.insert(clave, new QImage(img), bytes);
}

QImage sombraDe(QSizeF caja, qreal radio, const Sombra &s, qreal dpr) {
    const qreal sigma = sigmaDe(s.desenfoque) * dpr;
    const int margen = int(std::ceil(sigma * 3));
    const QSizeF cajaPx = (caja + QSizeF(2 * s.extension, 2 * s.extension)) * dpr;
    const int w = int(std::ceil(cajaPx.width())) + 2 * margen;
    const int h = int(std::ceil(cajaPx.height())) + 2 * margen;
    if (w <= 0 || h <= 0 || w > 8000 || h > 8000)
        return {};
    const qreal radioPx = (radio + s.extension) * dpr;
    const int banda = bandaDe(radioPx, sigma);
    int faltanX = 0, faltanY = 0;
    const QSizeF corta(recortar(cajaPx.width(), banda, faltanX), recortar(cajaPx.height(), banda, faltanY));
    const QString clave = QString::asprintf("%.3f/%.3f/%.3f/%.3f/%08x/%.2f", corta.width(), corta.height(),
                                            radioPx, sigma, s.color.rgba(), dpr);
    QImage base;
    if (const QImage *guardada = cortas().object(clave)) {
        base = *guardada;
    } else {
        base = desenfocar(corta, radioPx, sigma, margen, s.color, dpr);
        guardar(cortas(), clave, base);
    }
    return ampliar(base, margen + banda, faltanX, faltanY);
}

} // namespace

QImage sombraSinAtajos(QSizeF caja, qreal radio, const Sombra &s, qreal dpr) {
    const qreal sigma = sigmaDe(s.desenfoque) * dpr;
    return desenfocar((caja + QSizeF(2 * s.extension, 2 * s.extension)) * dpr, (radio + s.extension) * dpr,
                      sigma, int(std::ceil(sigma * 3)), s.color, dpr);
}

qreal alcanceDeSombra(const Sombra &s) {
    return std::ceil(sigmaDe(s.desenfoque) * 3) + s.extension +
           qMax(std::abs(s.desplazamiento.x()), std::abs(s.desplazamiento.y()));
}

void pintarSombra(QPainter &p, const QRectF &caja, qreal radio, const Sombra &s) {
    if (s.color.alpha() == 0 || caja.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QString clave = QString::asprintf("%.2f/%.2f/%.2f/%.2f/%.2f/%08x/%.2f", caja.width(), caja.height(),
                                            radio, s.desenfoque, s.extension, s.color.rgba(), dpr);
    QImage img;
    if (const QImage *guardada = guardadas().object(clave)) {
        img = *guardada;
    } else {
        img = sombraDe(caja.size(), radio, s, dpr);
        guardar(guardadas(), clave, img);
    }
    if (img.isNull())
        return;
    const qreal margen = (img.width() / dpr - caja.width() - 2 * s.extension) / 2;
    // A card's shadow is painted on the page under the card, where the region being painted is
    // split round the children that paint themselves whole (two rectangles a row beside a text
    // field): bands low enough for a few rectangles a row.
    constexpr int kFilasDeSombra = 30;
    dibujarEnFranjas(p,
                     caja.topLeft() + s.desplazamiento - QPointF(margen + s.extension, margen + s.extension),
                     img, kFilasDeSombra);
}

qsizetype bytesDeSombrasGuardadas() {
    return cortas().totalCost() + guardadas().totalCost();
}

} // namespace tavia
