#include "piezas/pulsable.h"

#include "piezas/accesible.h"
#include "tema/tema.h"

#include <QFocusEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavia {

// Draws the widget (children included) scaled about its centre; switched off at scale 1 so a
// resting tap target costs nothing.
class EfectoDeEscala : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    qreal escala = 1.0;

protected:
    void draw(QPainter *p) override {
        QPoint desplazamiento;
        const QPixmap imagen = sourcePixmap(Qt::LogicalCoordinates, &desplazamiento, QGraphicsEffect::NoPad);
        if (imagen.isNull())
            return;
        const QRectF caja = sourceBoundingRect(Qt::LogicalCoordinates);
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->translate(caja.center());
        p->scale(escala, escala);
        p->translate(-caja.center());
        p->drawPixmap(desplazamiento, imagen);
        p->restore();
    }
};

// The focus ring, drawn over the target and its content; presses go through it. A ring that
// reaches past the target's box (a link whose text runs to its edge) is drawn over the target's
// parent, following the target wherever its layout puts it.
class AnilloDeFoco : public QWidget {
public:
    explicit AnilloDeFoco(Pulsable *duenio) : QWidget(duenio), _duenio(duenio) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        duenio->installEventFilter(this);
        _colocar();
        seguirAlTema(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == _duenio &&
            (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::ParentChange))
            _colocar();
        return false;
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-_origen);
        const std::optional<QColor> interior = _duenio->anilloInterior();
        p.setPen(QPen(interior.value_or(Colores::de().magenta), kGrosor));
        p.setBrush(Qt::NoBrush);
        // Inside a fill of the ring's own colour it keeps off the edge, where it would not show.
        const qreal dentro = kGrosor / 2 + (interior ? kHueco : 0);
        const QRectF caja = _duenio->cajaDelFoco();
        const qreal radio = std::max<qreal>(
            0, std::min(_duenio->radioDelFoco(), std::min(caja.width(), caja.height()) / 2.0) -
                   (interior ? kHueco : 0));
        p.drawRoundedRect(caja.adjusted(dentro, dentro, -dentro, -dentro), radio, radio);
    }

private:
    void _colocar() {
        const QRect zona = _duenio->cajaDelFoco().toAlignedRect() | _duenio->rect();
        QWidget *padre =
            zona == _duenio->rect() || !_duenio->parentWidget() ? _duenio : _duenio->parentWidget();
        if (parentWidget() != padre) {
            const bool visible = isVisible();
            setParent(padre);
            setVisible(visible);
        }
        _origen = padre == _duenio ? QPoint() : zona.topLeft();
        setGeometry(padre == _duenio ? zona : zona.translated(_duenio->pos()));
        if (padre != _duenio)
            raise();
    }

    static constexpr qreal kGrosor = 2;
    static constexpr qreal kHueco = 3;
    Pulsable *_duenio = nullptr;
    QPoint _origen; // where the ring's widget starts, in the target's coordinates
};

Pulsable::Pulsable(QWidget *hijo, std::function<void()> alPulsar, const QString &etiqueta, qreal altoMinimo,
                   QWidget *padre)
    : QWidget(padre), _hijo(hijo) {
    accesible::instalar();
    setAccessibleName(etiqueta);
    setMinimumHeight(qCeil(altoMinimo));
    if (_hijo) {
        auto *capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(0);
        capa->addWidget(_hijo);
    }
    setAlPulsar(std::move(alPulsar));
    _animacion.setDuration(kMsDeEscala);
    _animacion.setEasingCurve(QEasingCurve::Linear);
    connect(&_animacion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { _ponerEscala(v.toReal()); });
}

Pulsable::~Pulsable() {
    // A ring drawn over the parent is not this target's to delete with it.
    if (_anillo && _anillo->parent() != this)
        delete _anillo;
}

void Pulsable::setAlPulsar(std::function<void()> alPulsar) {
    _alPulsar = std::move(alPulsar);
    // Tab only: a press must not take the focus away from a field being typed in.
    setFocusPolicy(_alPulsar ? Qt::TabFocus : Qt::NoFocus);
    if (_alPulsar)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Pulsable::setRadioDelFoco(qreal radio) {
    _radioDelFoco = radio;
    if (_anillo)
        _anillo->update();
}

void Pulsable::setAnilloInterior(const QColor &tinta) {
    _anilloInterior = tinta;
    if (_anillo)
        _anillo->update();
}

bool Pulsable::conAnillo() const {
    return _focoDelTeclado && hasFocus();
}

void Pulsable::focusInEvent(QFocusEvent *e) {
    switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        _focoDelTeclado = true;
        break;
    case Qt::MouseFocusReason:
        _focoDelTeclado = false;
        break;
    default: // the window or a popup gave it back: it shows as it did
        break;
    }
    if (_focoDelTeclado) {
        if (!_anillo)
            _anillo = new AnilloDeFoco(this);
        _anillo->raise();
        _anillo->show();
    }
    QWidget::focusInEvent(e);
}

void Pulsable::focusOutEvent(QFocusEvent *e) {
    if (_anillo)
        _anillo->hide();
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        _focoDelTeclado = false;
    QWidget::focusOutEvent(e);
}

void Pulsable::keyPressEvent(QKeyEvent *e) {
    const int tecla = e->key();
    const bool activa = tecla == Qt::Key_Space || tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (activa && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && tieneAccion()) {
        e->accept();
        if (!e->isAutoRepeat())
            pulsar();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Pulsable::setEtiqueta(const QString &etiqueta) {
    setAccessibleName(etiqueta);
}

void Pulsable::pulsar() {
    if (_alPulsar) {
        // The action may delete this widget: copy it first.
        auto accion = _alPulsar;
        Q_EMIT pulsado();
        accion();
    }
}

void Pulsable::_ponerEscala(qreal escala) {
    _escala = escala;
    if (!_efecto) {
        if (escala == 1.0)
            return;
        _efecto = new EfectoDeEscala(this);
        setGraphicsEffect(_efecto);
    }
    _efecto->escala = escala;
    _efecto->setEnabled(escala != 1.0);
    _efecto->update();
}

void Pulsable::_apretar(bool apretado) {
    if (apretado == _apretado)
        return;
    _apretado = apretado;
    const qreal destino = apretado ? kEscalaApretada : 1.0;
    _animacion.stop();
    if (Tema::instancia().menosMovimiento() || !isVisible()) {
        _ponerEscala(destino);
        return;
    }
    _animacion.setStartValue(_escala);
    _animacion.setEndValue(destino);
    _animacion.start();
}

void Pulsable::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !tocaEn(e->position())) {
        QWidget::mousePressEvent(e);
        return;
    }
    _apretar(true);
    e->accept();
}

void Pulsable::mouseMoveEvent(QMouseEvent *e) {
    if (_apretado && !tocaEn(e->position()))
        _apretar(false); // dragged off: the press is cancelled
    e->accept();
}

void Pulsable::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    const bool toque = _apretado && tocaEn(e->position());
    _apretar(false);
    e->accept();
    if (toque)
        pulsar();
}

void Pulsable::hideEvent(QHideEvent *e) {
    _animacion.stop();
    _apretado = false;
    _ponerEscala(1.0);
    QWidget::hideEvent(e);
}

} // namespace tavia
