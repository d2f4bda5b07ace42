#include "tema/sombra.h"

#include <cmath>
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

QImage sombraDe(QSizeF caja, qreal radio, const Sombra &s, qreal dpr) {
    const qreal sigma = sigmaDe(s.desenfoque) * dpr;
    const int margen = int(std::ceil(sigma * 3));
    const QSizeF cajaPx = (caja + QSizeF(2 * s.extension, 2 * s.extension)) * dpr;
    const int w = int(std::ceil(cajaPx.width())) + 2 * margen;
    const int h = int(std::ceil(cajaPx.height())) + 2 * margen;
    if (w <= 0 || h <= 0 || w > 8000 || h > 8000)
        return {};
    QImage mascara(w, h, QImage::Format_Alpha8);
    mascara.fill(0);
    {
        QPainter p(&mascara);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const qreal r = (radio + s.extension) * dpr;
        p.drawRoundedRect(QRectF(margen, margen, cajaPx.width(), cajaPx.height()), r, r);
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
    const QColor c = s.color;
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

QCache<QString, QImage> &guardadas() {
    static QCache<QString, QImage> cache(kBytesParaSombras);
    return cache;
}

} // namespace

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
    // Every width a card passes through while the window is resized makes a new image, so what is
    // kept is bounded by bytes rather than by count.
    QImage img;
    if (const QImage *guardada = guardadas().object(clave)) {
        img = *guardada;
    } else {
        img = sombraDe(caja.size(), radio, s, dpr);
        const qsizetype bytes = qMax<qsizetype>(img.sizeInBytes(), 1);
        if (bytes <= kBytesParaSombras)
            guardadas().insert(clave, new QImage(img), bytes);
    }
    if (img.isNull())
        return;
    const qreal margen = (img.width() / dpr - caja.width() - 2 * s.extension) / 2;
    p.drawImage(caja.topLeft() + s.desplazamiento - QPointF(margen + s.extension, margen + s.extension), img);
}

qsizetype bytesDeSombrasGuardadas() {
    return guardadas().totalCost();
}

} // namespace tavia
