#include "marca/svg.h"

#include "tema/tema.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// Parsing is the dear part; icons repeat, so keep the few renderers in use. A renderer holds fonts and
// pens of the GUI, so the cache goes with the application, before it tears the GUI down; a later
// application starts a new one.
using Renderizadores = std::unordered_map<QString, std::unique_ptr<QSvgRenderer>>;
std::unique_ptr<Renderizadores> cacheDeRenderizadores;

Renderizadores &renderizadores() {
    if (!cacheDeRenderizadores) {
        cacheDeRenderizadores = std::make_unique<Renderizadores>();
        qAddPostRoutine([] { cacheDeRenderizadores.reset(); });
    }
    return *cacheDeRenderizadores;
}

} // namespace

Svg::Svg(QString svg, Colorido colores, qreal ancho, qreal altura, QWidget *padre)
    : QWidget(padre), _svg(std::move(svg)), _colores(std::move(colores)), _tamano(ancho, altura) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(qCeil(ancho), qCeil(altura));
    seguirAlTema(this, [this] { _pintado = QImage(); });
}

void Svg::setSvg(QString svg) {
    _svg = std::move(svg);
    _pintado = QImage();
    update();
}

void Svg::setColores(Colorido colores) {
    _colores = std::move(colores);
    _pintado = QImage();
    update();
}

QSize Svg::sizeHint() const {
    return QSize(qCeil(_tamano.width()), qCeil(_tamano.height()));
}

QString Svg::opacidad(const QColor &c) {
    QString t = QString::number(c.alpha() / 255.0, 'g', QLocale::FloatingPointShortest);
    if (!t.contains(u'.') && !t.contains(u'e'))
        t += u".0"_s;
    return t;
}

QString Svg::rellenar(QString svg, const QList<std::pair<QString, QColor>> &colores) {
    for (const auto &[nombre, color] : colores) {
        const QString hex = u"#%1"_s.arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toLower();
        const QString op = opacidad(color);
        for (const QString &atributo : {u"stroke"_s, u"fill"_s}) {
            const QString hueco = atributo + u"=\"var(--"_s + nombre + u")\""_s;
            const QString lleno =
                atributo + u"=\""_s + hex + u"\" "_s + atributo + u"-opacity=\""_s + op + u'"';
            svg.replace(hueco, lleno);
        }
    }
    return svg;
}

QString Svg::rellenar(const QString &svg, const Colorido &colores, const Colores &tema) {
    QList<std::pair<QString, QColor>> resueltos;
    resueltos.reserve(colores.size());
    for (const auto &[nombre, tinta] : colores)
        resueltos.append({nombre, tinta.en(tema)});
    return rellenar(svg, resueltos);
}

void Svg::pintar(QPainter &p, const QRectF &caja, const QString &svgRelleno) {
    auto &cache = renderizadores();
    QSvgRenderer *r = nullptr;
    if (const auto hallado = cache.find(svgRelleno); hallado != cache.end()) {
        r = hallado->second.get();
    } else {
        if (cache.size() > 256)
            cache.clear();
        r = cache.emplace(svgRelleno, std::make_unique<QSvgRenderer>(svgRelleno.toUtf8()))
                .first->second.get();
    }
    if (!r->isValid())
        return;
    QSizeF natural = r->viewBoxF().size();
    if (natural.isEmpty())
        natural = r->defaultSize();
    if (natural.isEmpty())
        return;
    const QSizeF ajustado = natural.scaled(caja.size(), Qt::KeepAspectRatio);
    const QRectF destino(caja.center() - QPointF(ajustado.width() / 2, ajustado.height() / 2), ajustado);
    r->render(&p, destino);
}

void Svg::paintEvent(QPaintEvent *) {
    const qreal dpr = devicePixelRatioF();
    if (_pintado.isNull() || _pintado.devicePixelRatio() != dpr || _pintado.size() != size() * dpr) {
        QImage imagen(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        imagen.setDevicePixelRatio(dpr);
        imagen.fill(Qt::transparent);
        QPainter p(&imagen);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF caja(QPointF((width() - _tamano.width()) / 2, (height() - _tamano.height()) / 2),
                          _tamano);
        pintar(p, caja, rellenar(_svg, _colores, Colores::de()));
        p.end();
        _pintado = std::move(imagen);
    }
    QPainter(this).drawImage(QPointF(), _pintado);
}

} // namespace tavia
