#include "marca/marca.h"

#include "tema/franjas.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavia {

const QString Isotipo::kSvg =
    u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" fill=\"none\" stroke=\"var(--tx)\" "
    "stroke-width=\"2.4\" stroke-linecap=\"round\">"
    "<line x1=\"32\" y1=\"32\" x2=\"32\" y2=\"11\"/>"
    "<line x1=\"32\" y1=\"32\" x2=\"51\" y2=\"21\"/>"
    "<line x1=\"32\" y1=\"32\" x2=\"51\" y2=\"43\"/>"
    "<line x1=\"32\" y1=\"32\" x2=\"32\" y2=\"53\"/>"
    "<line x1=\"32\" y1=\"32\" x2=\"13\" y2=\"43\"/>"
    "<line x1=\"32\" y1=\"32\" x2=\"13\" y2=\"21\"/>"
    "<line x1=\"32\" y1=\"11\" x2=\"51\" y2=\"21\"/>"
    "<line x1=\"51\" y1=\"43\" x2=\"32\" y2=\"53\"/>"
    "<line x1=\"13\" y1=\"43\" x2=\"13\" y2=\"21\"/>"
    "<circle cx=\"51\" cy=\"21\" r=\"3.4\" fill=\"var(--tx)\"/>"
    "<circle cx=\"51\" cy=\"43\" r=\"3.4\" fill=\"var(--tx)\"/>"
    "<circle cx=\"32\" cy=\"53\" r=\"3.4\" fill=\"var(--tx)\"/>"
    "<circle cx=\"13\" cy=\"43\" r=\"3.4\" fill=\"var(--tx)\"/>"
    "<circle cx=\"13\" cy=\"21\" r=\"3.4\" fill=\"var(--tx)\"/>"
    "<circle cx=\"32\" cy=\"32\" r=\"4.6\" fill=\"var(--tx)\"/>"
    "<circle cx=\"32\" cy=\"11\" r=\"6\" fill=\"var(--mg)\"/>"
    "</svg>"_s;

Svg::Colorido Isotipo::colorido(std::optional<Tinta> color) {
    return {{u"tx"_s, color.value_or(Tinta(&Colores::tinta))}, {u"mg"_s, Tinta(marca::magenta())}};
}

Isotipo::Isotipo(qreal tamano, std::optional<Tinta> color, QWidget *padre)
    : Svg(kSvg, colorido(color), tamano, padre) {}

void Isotipo::setColor(std::optional<Tinta> color) {
    setColores(colorido(color));
}

IsotipoQueGira::IsotipoQueGira(bool girando, QWidget *padre) : QWidget(padre), _girando(false) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    seguirAlTema(this, [this] { _ajustar(); });
    new VigiaDeVentana(this, [this] {
        setFixedSize(sizeHint());
        update();
    });
    setFixedSize(sizeHint());
    setGirando(girando);
}

int IsotipoQueGira::tamanoDeLaCaja() const {
    return esTableta(this) ? 34 : 18;
}
int IsotipoQueGira::tamanoDelIsotipo() const {
    return esTableta(this) ? 22 : 11;
}
QSize IsotipoQueGira::sizeHint() const {
    return QSize(tamanoDeLaCaja(), tamanoDeLaCaja());
}

void IsotipoQueGira::setGirando(bool girando) {
    if (girando == _girando && (_vuelta || !girando))
        return;
    _girando = girando;
    if (_girando && !_vuelta) {
        _vuelta = new QVariantAnimation(this);
        _vuelta->setStartValue(0.0);
        _vuelta->setEndValue(1.0);
        _vuelta->setDuration(kMsPorVuelta);
        _vuelta->setLoopCount(-1);
        connect(_vuelta, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    _ajustar();
    update();
}

void IsotipoQueGira::_ajustar() {
    if (!_vuelta)
        return;
    const bool mover = _girando && !Tema::instancia().menosMovimiento();
    if (mover && _vuelta->state() != QAbstractAnimation::Running) {
        _vuelta->start();
    } else if (!mover) {
        _vuelta->stop();
        _vuelta->setCurrentTime(0);
    }
}

qreal IsotipoQueGira::giro() const {
    if (!_vuelta || !_girando || Tema::instancia().menosMovimiento() ||
        _vuelta->state() != QAbstractAnimation::Running)
        return 0;
    return _vuelta->currentValue().toReal();
}

void IsotipoQueGira::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colores &c = Colores::de();
    const qreal caja = tamanoDeLaCaja();
    const qreal radio = caja >= 34 ? 10 : 6;
    p.setPen(Qt::NoPen);
    p.setBrush(c.acentoTenue);
    // Repainted at every frame while it turns: its round box is filled on this thread.
    const QRectF fondo(0, 0, caja, caja);
    enFranjas(p, fondo, 12, [&] { p.drawRoundedRect(fondo, radio, radio); });
    const qreal lado = tamanoDelIsotipo();
    p.translate(caja / 2, caja / 2);
    p.rotate(360.0 * giro());
    const QString svg = Svg::rellenar(
        Isotipo::kSvg, Isotipo::colorido(_girando ? std::nullopt : std::optional<Tinta>(&Colores::magenta)),
        c);
    Svg::pintar(p, QRectF(-lado / 2, -lado / 2, lado, lado), svg);
}

Logotipo::Logotipo(qreal tamano, QWidget *padre)
    : QWidget(padre), _estilo(Letra::manrope(tamano, {.em = -0.03, .peso = 700})) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(u"TavIA"_s);
    seguirAlTema(this);
}

QSize Logotipo::sizeHint() const {
    const QFontMetricsF fm(_estilo.fuente);
    return QSize(qCeil(fm.horizontalAdvance(u"TavIA"_s)), qCeil(_estilo.altoDeLinea()));
}

void Logotipo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Colores &c = Colores::de();
    const QFontMetricsF fm(_estilo.fuente);
    p.setFont(_estilo.fuente);
    const qreal base = (height() - _estilo.altoDeLinea()) / 2 + _estilo.lineaBase();
    p.setPen(c.tinta);
    p.drawText(QPointF(0, base), u"Tav"_s);
    p.setPen(c.magenta);
    p.drawText(QPointF(fm.horizontalAdvance(u"Tav"_s), base), u"IA"_s);
}

Marca::Marca(qreal isotipo, qreal texto, qreal separacion, QWidget *padre) : QWidget(padre) {
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(qRound(separacion));
    fila->addWidget(new Isotipo(isotipo), 0, Qt::AlignVCenter);
    fila->addWidget(new Logotipo(texto), 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ConElIsotipo::ConElIsotipo(QWidget *titulo, QWidget *padre) : QWidget(padre) {
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    fila->addWidget(new Isotipo(22), 0, Qt::AlignVCenter);
    fila->addWidget(titulo, 1);
}

LogoDeOtroAsistente::LogoDeOtroAsistente(QString svgClaro, QString svgOscuro, QWidget *padre)
    : Svg(Tema::instancia().oscuro() ? svgOscuro : svgClaro, {}, 44, padre), _claro(std::move(svgClaro)),
      _oscuro(std::move(svgOscuro)) {
    setAccessibleName(u"ChatGPT"_s);
    seguirAlTema(this, [this] { setSvg(Tema::instancia().oscuro() ? _oscuro : _claro); });
}

} // namespace tavia
