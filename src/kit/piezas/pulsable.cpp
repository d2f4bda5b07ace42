#include "piezas/pulsable.h"

#include "piezas/accesible.h"
#include "piezas/texto.h"
#include "tema/tema.h"

#include <QAbstractScrollArea>
#include <QApplication>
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

namespace {

constexpr qreal kGrosor = 2;
constexpr qreal kHueco = 3;

// What `w` shows, in `en`'s coordinates (`en` holds it): the lines of its texts and the other
// pieces beside them, not the room its layout leaves round them.
QRectF loQueMuestra(const QWidget *w, const QWidget *en) {
    const QPointF origen = w->mapTo(en, QPoint());
    if (const auto *t = dynamic_cast<const ConLineas *>(w))
        return t->cajaDeLasLineas().translated(origen);
    QRectF caja;
    bool conPiezas = false;
    for (const QObject *o : w->children()) {
        const auto *h = qobject_cast<const QWidget *>(o);
        if (!h || h->isWindow() || !h->isVisibleTo(w) || qobject_cast<const AnilloDeFoco *>(h))
            continue;
        conPiezas = true;
        caja |= loQueMuestra(h, en);
    }
    return conPiezas ? caja : QRectF(w->rect()).translated(origen);
}

// A scroll area's view clips what it shows: a ring never climbs out of it.
bool esVistaDesplazable(const QWidget *w) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

} // namespace

QRectF anilloDeTexto(const QRectF &lineas) {
    // The stroke lies inside the box: 3 of air at the sides of the letters, and above and below
    // the line's own room for them and one more.
    return lineas.adjusted(-(kHueco + kGrosor), -(kGrosor + 1), kHueco + kGrosor, kGrosor + 1);
}

AnilloDeFoco::AnilloDeFoco(QWidget *duenio, std::function<Forma()> forma)
    : QWidget(duenio), _duenio(duenio), _forma(std::move(forma)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    colocar();
    seguirAlTema(this);
}

AnilloDeFoco::~AnilloDeFoco() {
    for (const QPointer<QWidget> &w : std::as_const(_seguidos))
        if (w)
            w->removeEventFilter(this);
}

void AnilloDeFoco::colocar() {
    QWidget *duenio = _duenio;
    if (!duenio)
        return;
    const QRect zona = _forma().caja.toAlignedRect();
    // Over the owner when the ring fits in it, else over the nearest ancestor that holds it whole.
    QWidget *anfitrion = duenio;
    QPoint desplazamiento; // the owner's corner in the host's coordinates
    while (!anfitrion->rect().contains(zona.translated(desplazamiento)) && !anfitrion->isWindow() &&
           anfitrion->parentWidget() && !esVistaDesplazable(anfitrion)) {
        desplazamiento += anfitrion->pos();
        anfitrion = anfitrion->parentWidget();
    }
    if (parentWidget() != anfitrion) {
        const bool mostrado = !isHidden();
        setParent(anfitrion);
        setVisible(mostrado);
    }
    _zona = zona;
    setGeometry(zona.translated(desplazamiento));
    raise();
    _seguir(anfitrion);
    update();
}

void AnilloDeFoco::_seguir(QWidget *hasta) {
    // The owner's size shapes the ring; its moves, and those of the ancestors under the host, carry it.
    QList<QPointer<QWidget>> seguidos{_duenio};
    if (hasta != _duenio)
        for (QWidget *w = _duenio->parentWidget(); w && w != hasta; w = w->parentWidget())
            seguidos.append(w);
    for (const QPointer<QWidget> &w : std::as_const(_seguidos))
        if (w && !seguidos.contains(w))
            w->removeEventFilter(this);
    for (const QPointer<QWidget> &w : std::as_const(seguidos))
        if (!_seguidos.contains(w))
            w->installEventFilter(this);
    _seguidos = seguidos;
}

bool AnilloDeFoco::eventFilter(QObject *, QEvent *e) {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::ParentChange)
        colocar();
    return false;
}

void AnilloDeFoco::paintEvent(QPaintEvent *) {
    if (!_duenio)
        return;
    const Forma f = _forma();
    // What it goes round moved inside the owner (a text laid out anew): it is placed again.
    if (f.caja.toAlignedRect() != _zona)
        QMetaObject::invokeMethod(this, &AnilloDeFoco::colocar, Qt::QueuedConnection);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-_zona.topLeft());
    p.setPen(QPen(f.interior.value_or(Colores::de().magenta), kGrosor));
    p.setBrush(Qt::NoBrush);
    // Inside a fill of the ring's own colour it keeps off the edge, where it would not show.
    const qreal dentro = kGrosor / 2 + (f.interior ? kHueco : 0);
    const qreal radio = std::max<qreal>(
        0, std::min(f.radio, std::min(f.caja.width(), f.caja.height()) / 2.0) - (f.interior ? kHueco : 0));
    p.drawRoundedRect(f.caja.adjusted(dentro, dentro, -dentro, -dentro), radio, radio);
}

namespace {

// Whether a focus given for `razon` comes from the keyboard (the ring shows) or from the pointer (it
// does not); neither when the window or a popup gave it back, and it shows as it did.
std::optional<bool> delTeclado(Qt::FocusReason razon) {
    switch (razon) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    case Qt::MouseFocusReason:
        return false;
    default:
        return std::nullopt;
    }
}

// The ring of a control that is no tap target, shown and hidden by its focus (see rodearAlEnfocar).
class AnilloAlEnfocar : public QObject {
public:
    AnilloAlEnfocar(QWidget *control, std::function<QRectF()> caja)
        : QObject(control), _caja(std::move(caja)) {
        control->installEventFilter(this);
    }
    ~AnilloAlEnfocar() override {
        // A ring drawn over an ancestor is not the control's to delete with it.
        if (_anillo && _anillo->parent() != parent())
            delete _anillo;
    }
    AnilloAlEnfocar(const AnilloAlEnfocar &) = delete;
    AnilloAlEnfocar &operator=(const AnilloAlEnfocar &) = delete;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o != parent())
            return false;
        auto *control = static_cast<QWidget *>(o);
        if (e->type() == QEvent::FocusIn) {
            if (const auto teclado = delTeclado(static_cast<QFocusEvent *>(e)->reason()))
                _delTeclado = *teclado;
            if (_delTeclado) {
                if (!_anillo)
                    _anillo = new AnilloDeFoco(control, [this, control] {
                        const QRectF caja = _caja ? _caja() : QRectF();
                        return AnilloDeFoco::Forma{caja.isEmpty() ? QRectF(control->rect()) : caja, 8, {}};
                    });
                else
                    _anillo->colocar();
                _anillo->show();
            }
        } else if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason razon = static_cast<QFocusEvent *>(e)->reason();
            if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason)
                _delTeclado = false;
            if (_anillo)
                _anillo->hide();
        }
        return false;
    }

private:
    std::function<QRectF()> _caja;
    QPointer<AnilloDeFoco> _anillo;
    bool _delTeclado = false;
};

} // namespace

void rodearAlEnfocar(QWidget *control, std::function<QRectF()> caja) {
    new AnilloAlEnfocar(control, std::move(caja));
}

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

QRectF Pulsable::cajaDelFoco() const {
    if (_lineas)
        return anilloDeTexto(_lineas());
    if (_circulo && !_circulo->isEmpty())
        return *_circulo;
    return QRectF(rect());
}

qreal Pulsable::radioDelFoco() const {
    if (_lineas)
        return kRadioDelAnilloDeTexto;
    if (_circulo) {
        const QRectF c = cajaDelFoco();
        return std::min(c.width(), c.height()) / 2;
    }
    return _radioDelFoco;
}

void Pulsable::rodearTexto(QWidget *contenido) {
    QPointer<QWidget> c(contenido);
    rodearTexto([this, c] { return c ? loQueMuestra(c, this) : QRectF(rect()); });
}

void Pulsable::rodearTexto(std::function<QRectF()> lineas) {
    _lineas = std::move(lineas);
    if (_anillo)
        _anillo->colocar();
}

void Pulsable::rodearCirculo(const QRectF &circulo) {
    _circulo = circulo;
    if (_anillo)
        _anillo->colocar();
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
    if (const auto teclado = delTeclado(e->reason()))
        _focoDelTeclado = *teclado;
    if (_focoDelTeclado) {
        if (!_anillo)
            _anillo = new AnilloDeFoco(this, [this] {
                return AnilloDeFoco::Forma{cajaDelFoco(), radioDelFoco(), _anilloInterior};
            });
        else
            _anillo->colocar();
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

void Pulsable::_soltarElAnillo() {
    _focoDelTeclado = false;
    if (_anillo)
        _anillo->hide();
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
    // The pointer is in use now: the ring the keyboard left on a target goes (the focus stays,
    // as a press never takes it).
    if (auto *foco = qobject_cast<Pulsable *>(QApplication::focusWidget()))
        foco->_soltarElAnillo();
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
    if (toque) {
        // What it opens gives the keyboard back here, as to a target pressed by key.
        accesible::tocadoPorElPuntero(this);
        pulsar();
    }
}

void Pulsable::hideEvent(QHideEvent *e) {
    _animacion.stop();
    _apretado = false;
    _ponerEscala(1.0);
    QWidget::hideEvent(e);
}

} // namespace tavia
