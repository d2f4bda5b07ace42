#include "lista_del_chat.h"

#include "piezas/disposicion.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace tavia::chat {

namespace {

constexpr int kCercaDelFinal = 48;
constexpr int kMsDeDesplazamiento = 350;

const QEvent::Type kBajada = QEvent::Type(QEvent::registerEventType());

// The list's scroll bar. While the list follows its end, a new line changes the bar's range at
// once and its value a moment later (bajar): painted for the range alone, the bar would be painted
// twice for each line, the first time for a picture that goes with the next paint. While the list
// follows, a change of range waits for the value to be painted with it.
class BarraDeLaLista : public QScrollBar {
public:
    explicit BarraDeLaLista(std::function<bool()> sigue)
        : QScrollBar(Qt::Vertical), _sigue(std::move(sigue)) {}

    // The value was brought to the new end, or left where it was: the bar shows what it holds.
    void alcanzar() {
        if (std::exchange(_pendiente, false))
            update();
    }

protected:
    void sliderChange(SliderChange cambio) override {
        if (cambio == SliderRangeChange && _sigue()) {
            _pendiente = true;
            return;
        }
        if (cambio == SliderValueChange)
            _pendiente = false;
        QScrollBar::sliderChange(cambio);
    }

private:
    std::function<bool()> _sigue;
    bool _pendiente = false;
};

} // namespace

ListaDelChat::ListaDelChat(QWidget *padre) : QScrollArea(padre) {
    _contenido = new QWidget;
    _burbujas = new QVBoxLayout(_contenido);
    _burbujas->setContentsMargins(16, 20, 16, 24);
    _burbujas->setSpacing(0);
    auto *cuerpo = new QWidget;
    // An answer grows the list at its bottom many times a second while the list follows its end.
    // An opaque list is scrolled by moving its pixels, and static contents grow by painting only
    // the new strip; otherwise every new line would paint the whole visible list again.
    cuerpo->setAutoFillBackground(true);
    auto *capaDelCuerpo = new QVBoxLayout(cuerpo);
    capaDelCuerpo->setContentsMargins(0, 0, 0, 0);
    auto *columna = new Columna(_contenido, kAnchoDeLaColumna);
    for (QWidget *w : {cuerpo, static_cast<QWidget *>(columna), _contenido})
        w->setAttribute(Qt::WA_StaticContents);
    capaDelCuerpo->addWidget(columna);
    capaDelCuerpo->addStretch(1);
    setVerticalScrollBar(new BarraDeLaLista([this] { return _pegado; }));
    setWidget(cuerpo);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    QScrollBar *barra = verticalScrollBar();
    connect(barra, &QScrollBar::actionTriggered, this, [this] {
        QScrollBar *b = verticalScrollBar();
        // The action has moved the slider already, not yet the value: the list follows its end
        // again only when brought near it.
        _pegado = b->sliderPosition() >= b->maximum() - kCercaDelFinal;
        Q_EMIT desplazadaPorElUsuario();
    });
    connect(barra, &QScrollBar::rangeChanged, this, &ListaDelChat::bajar);
    // Moved away from its end by something other than the list itself (the keyboard bringing a link
    // of a long answer into view): the user reads there, and the list no longer takes the view back
    // to its end each time what it shows grows or shrinks.
    connect(barra, &QScrollBar::valueChanged, this, [this](int valor) {
        if (_pegado && !_bajando && !_deslizamiento &&
            valor < verticalScrollBar()->maximum() - kCercaDelFinal)
            _pegado = false;
    });
}

void ListaDelChat::prever(int alto) {
    // Qt lays the contents out at the width without the bar, and only then, finding that they
    // overflow, shows the bar and lays them out again at the width it leaves: a long conversation
    // opened where a short one stood would be laid out twice. Twice the view's height leaves room for
    // a rough estimate: contents that tall overflow at either width.
    if (_barraPrevista || verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded ||
        verticalScrollBar()->isVisibleTo(this) || alto < 2 * maximumViewportSize().height())
        return;
    _barraPrevista = true;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Had the estimate been wrong, the bar goes again before anything is painted.
    QTimer::singleShot(0, this, &ListaDelChat::_soltarLaBarra);
}

void ListaDelChat::_soltarLaBarra() {
    if (std::exchange(_barraPrevista, false))
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ListaDelChat::bajar() {
    // The contents laid out with the bar taken ahead have a range: the bar stays as they need it.
    if (_barraPrevista && verticalScrollBar()->maximum() > 0)
        _soltarLaBarra();
    // A new end a whole view or more away (a conversation opened, a long answer put in at once)
    // shares no pixels with what is on screen: painted first at the old place, it would be painted
    // twice, and the user would see the wrong stretch of the conversation for a frame.
    const QScrollBar *barra = verticalScrollBar();
    if (_pegado && barra->maximum() - barra->value() >= viewport()->height()) {
        _irAlFinal();
        return;
    }
    if (_bajadaPendiente)
        return;
    _bajadaPendiente = true;
    // Queued behind the repaint of what the frame changed (which Qt posts at low priority too):
    // scrolling a list whose changes are not yet painted repaints all of it, scrolling one that is
    // painted only moves its pixels and paints the new strip at the bottom.
    QCoreApplication::postEvent(this, new QEvent(kBajada), Qt::LowEventPriority);
}

bool ListaDelChat::event(QEvent *e) {
    if (e->type() != kBajada)
        return QScrollArea::event(e);
    _bajadaPendiente = false;
    _irAlFinal();
    return true;
}

void ListaDelChat::_irAlFinal() {
    auto *barra = static_cast<BarraDeLaLista *>(verticalScrollBar());
    if (_pegado) {
        const QScopedValueRollback bajando(_bajando, true);
        barra->setValue(barra->maximum());
    }
    barra->alcanzar();
}

void ListaDelChat::alFinal() {
    _pegado = true;
    bajar();
}

void ListaDelChat::deslizarAlFinal() {
    _pegado = true;
    _deslizamiento = _animarA(verticalScrollBar()->maximum());
}

void ListaDelChat::subir() {
    _pegado = false;
    _animarA(0);
}

QPropertyAnimation *ListaDelChat::_animarA(int valor) {
    auto *a = new QPropertyAnimation(verticalScrollBar(), "value", this);
    a->setDuration(kMsDeDesplazamiento);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setEndValue(valor);
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

} // namespace tavia::chat
