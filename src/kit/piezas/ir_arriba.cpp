#include "piezas/ir_arriba.h"

#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/accesible.h"
#include "tema/sombra.h"
#include "tema/tema.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

const Sombra kSombraDelBoton{QColor(0, 0, 0, qRound(0.28 * 255)), QPointF(0, 3.5), 12.4, 0};
constexpr int kMsDeDesplazamiento = 350;

int margenDeSombra() {
    return qCeil(alcanceDeSombra(kSombraDelBoton));
}

// Scrolls a view to a position over 350 ms, easing out; at once when less motion is asked for.
QPropertyAnimation *desplazar(QAbstractScrollArea *vista, int destino, QObject *dueno) {
    QScrollBar *barra = vista->verticalScrollBar();
    if (Tema::instancia().menosMovimiento()) {
        barra->setValue(destino);
        return nullptr;
    }
    auto *a = new QPropertyAnimation(barra, "value", dueno);
    a->setDuration(kMsDeDesplazamiento);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setStartValue(barra->value());
    a->setEndValue(destino);
    // Any other scroll meanwhile (the wheel, a control the keyboard reached brought into view) is the
    // user's, and the glide yields to it rather than pulling the view away from it.
    QObject::connect(barra, &QScrollBar::valueChanged, a, [a](int valor) {
        if (valor != a->currentValue().toInt())
            a->stop();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

QRectF circuloEn(const QSize &caja) {
    const qreal m = (caja.width() - BotonRedondo::kDiametro) / 2;
    return QRectF(m, m, BotonRedondo::kDiametro, BotonRedondo::kDiametro);
}

// The button's shadow, drawn under it over the page and out of the pointer's way; a sibling that
// stands, shows and stacks where the button does.
class SombraDelBoton : public QWidget {
public:
    explicit SombraDelBoton(QWidget *padre) : QWidget(padre) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setProperty("tavia.oculto", true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pintarSombra(p, circuloEn(size()), BotonRedondo::kDiametro / 2, kSombraDelBoton);
    }
};

} // namespace

BotonRedondo::BotonRedondo(const QString &etiqueta, const QString &icono, std::function<void()> alPulsar,
                           QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), etiqueta, 0, padre), _icono(icono) {
    const int lado = qCeil(kDiametro) + 2 * margenDeSombra();
    setFixedSize(lado, lado);
    rodearCirculo(circulo());
    // The circle and its edge's last pixel: what it paints, and all a press may land on.
    setMask(QRegion(circulo().toAlignedRect().adjusted(-1, -1, 1, 1), QRegion::Ellipse));
    accesible::flotaSobreLaPagina(this);
    setAttribute(Qt::WA_TranslucentBackground);
    seguirAlTema(this);
    _seguirConLaSombra();
}

BotonRedondo::~BotonRedondo() {
    delete _sombra;
}

QRectF BotonRedondo::circulo() const {
    return circuloEn(size());
}

bool BotonRedondo::tocaEn(const QPointF &p) const {
    const QPointF d = p - circulo().center();
    return d.x() * d.x() + d.y() * d.y() <= (kDiametro / 2) * (kDiametro / 2);
}

bool BotonRedondo::event(QEvent *e) {
    switch (e->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        _seguirConLaSombra();
        break;
    default:
        break;
    }
    return Pulsable::event(e);
}

void BotonRedondo::_seguirConLaSombra() {
    QWidget *padre = parentWidget();
    if (!padre) {
        delete _sombra;
        return;
    }
    if (!_sombra)
        _sombra = new SombraDelBoton(padre);
    else if (_sombra->parentWidget() != padre)
        _sombra->setParent(padre);
    _sombra->setGeometry(geometry());
    _sombra->setVisible(isVisibleTo(padre));
    _sombra->stackUnder(this);
}

void BotonRedondo::wheelEvent(QWheelEvent *e) {
    if (_vista)
        QCoreApplication::sendEvent(_vista->viewport(), e);
    else
        e->ignore();
}

void BotonRedondo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colores &c = Colores::de();
    const QRectF caja = circulo();
    p.setPen(QPen(c.borde, 1));
    p.setBrush(c.superficie);
    p.drawEllipse(caja.adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF icono(caja.center() - QPointF(8, 8), QSizeF(16, 16));
    Svg::pintar(p, icono, Svg::rellenar(_icono, {{u"c"_s, c.tintaMedia}}));
}

ConIrArriba::ConIrArriba(QAbstractScrollArea *hijo, qreal margenInferior, QWidget *padre)
    : QWidget(padre), _vista(hijo), _margenInferior(margenInferior) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(hijo);
    _boton = new BotonRedondo(
        u"Volver al inicio"_s, iconoSvg(u"chevron_arriba"), [this] { _subir(); }, this);
    _boton->setVista(hijo);
    _boton->hide();
    // Only the wrapped view's own vertical scrolling counts, never views nested inside it.
    QScrollBar *barra = hijo->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this, &ConIrArriba::_notar);
    connect(barra, &QScrollBar::rangeChanged, this, &ConIrArriba::_notar);
}

void ConIrArriba::_notar() {
    if (!_vista)
        return;
    _visto = true;
    auto debe = [this] {
        return _vista && _vista->verticalScrollBar()->value() > _vista->viewport()->height() / 2.0;
    };
    if (debe() == _visible || _revisionPendiente)
        return;
    // Checked once the current burst of scrolling has been handled, and only changes repaint.
    _revisionPendiente = true;
    QTimer::singleShot(0, this, [this, debe] {
        _revisionPendiente = false;
        const bool v = debe();
        if (v == _visible)
            return;
        _visible = v;
        _colocar();
        _boton->setVisible(_visible);
        _boton->raise();
    });
}

void ConIrArriba::_colocar() {
    const QRectF c = _boton->circulo();
    _boton->move(qRound((width() - _boton->width()) / 2.0), qRound(height() - _margenInferior - c.bottom()));
}

void ConIrArriba::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _colocar();
    _notar();
}

void ConIrArriba::_subir() {
    if (!_vista || !_visto || _vista->verticalScrollBar()->value() == 0)
        return;
    if (_animacion)
        _animacion->stop();
    _animacion = desplazar(_vista, 0, this);
}

ConIrAbajo::ConIrAbajo(QAbstractScrollArea *controlador, QWidget *hijo, qreal margenInferior,
                       std::function<void()> alPulsar, QWidget *padre)
    : QWidget(padre), _controlador(controlador), _margenInferior(margenInferior),
      _alPulsar(std::move(alPulsar)) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(hijo);
    _boton = new BotonRedondo(
        u"Ir al final"_s, iconoSvg(u"chevron_abajo"), [this] { _bajar(); }, this);
    _boton->setVista(controlador);
    _boton->hide();
    if (controlador) {
        QScrollBar *barra = controlador->verticalScrollBar();
        connect(barra, &QScrollBar::valueChanged, this, &ConIrAbajo::_pedirMedida);
        connect(barra, &QScrollBar::rangeChanged, this, &ConIrAbajo::_pedirMedida);
    }
    _pedirMedida();
}

void ConIrAbajo::_pedirMedida() {
    if (_midiendo)
        return; // one measurement per turn of the event loop, however many notices arrive
    _midiendo = true;
    QTimer::singleShot(0, this, &ConIrAbajo::_medir);
}

void ConIrAbajo::_medir() {
    _midiendo = false;
    if (!_controlador)
        return;
    const QScrollBar *barra = _controlador->verticalScrollBar();
    const bool v = barra->maximum() - barra->value() > kUmbral;
    if (v == _visible)
        return;
    _visible = v;
    _colocar();
    _boton->setVisible(_visible);
    _boton->raise();
}

void ConIrAbajo::_colocar() {
    const QRectF c = _boton->circulo();
    _boton->move(qRound((width() - _boton->width()) / 2.0), qRound(height() - _margenInferior - c.bottom()));
}

void ConIrAbajo::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _colocar();
}

void ConIrAbajo::_bajar() {
    if (_alPulsar) {
        _alPulsar();
        return;
    }
    if (!_controlador)
        return;
    if (_animacion)
        _animacion->stop();
    _animacion = desplazar(_controlador, _controlador->verticalScrollBar()->maximum(), this);
}

} // namespace tavia
