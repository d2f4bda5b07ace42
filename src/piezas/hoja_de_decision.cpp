/*
 * Asks a two-button question in a panel at the bottom of a host widget and hands the answer back
 * through a coroutine. preguntar builds the sheet, shows it and waits on a future. The buttons, a
 * click outside the panel, Escape and the back inputs end in cerrar, which settles the promise
 * through _terminar, hides the sheet and schedules its deletion. The answer is true for the
 * principal button, false for the secondary one and empty for a dismissal.
 */
#include "piezas/hoja_de_decision.h"

#include "tema/tema.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

constexpr qreal kRadioArriba = 20;

// The grip at the top of the panel.
class Asa : public QWidget {
public:
    Asa() { setFixedSize(38, 4); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::de(this).borde);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
    }
};

// The panel: surface fill, rounded top corners and a thin magenta line along its top edge.
class Panel : public QWidget {
public:
    Panel() { connect(&Tema::instancia(), &Tema::cambio, this, qOverload<>(&QWidget::update)); }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const qreal k = kRadioArriba;
        QPainterPath forma;
        forma.moveTo(r.bottomLeft());
        forma.lineTo(r.left(), r.top() + k);
        // Qt measures arc angles counter-clockwise from three o'clock, so 180 with a sweep of -90
        // runs clockwise from the left edge up to the top one.
        forma.arcTo(QRectF(r.left(), r.top(), 2 * k, 2 * k), 180, -90);
        forma.lineTo(r.right() - k, r.top());
        forma.arcTo(QRectF(r.right() - 2 * k, r.top(), 2 * k, 2 * k), 90, -90);
        forma.lineTo(r.bottomRight());
        forma.closeSubpath();
        p.fillPath(forma, c.superficie);
        // Half a pixel of inset puts the 1-wide pen wholly inside the top pixel row. The radius
        // shrinks by the same 0.5, to 19.5, so both arcs keep the fill's centre, 20 from each
        // edge.
        const QRectF d = r.adjusted(0.5, 0.5, -0.5, 0);
        const qreal m = k - 0.5;
        QPainterPath linea;
        linea.moveTo(d.left(), d.top() + m);
        linea.arcTo(QRectF(d.left(), d.top(), 2 * m, 2 * m), 180, -90);
        linea.lineTo(d.right() - m, d.top());
        linea.arcTo(QRectF(d.right() - 2 * m, d.top(), 2 * m, 2 * m), 90, -90);
        p.strokePath(linea, QPen(marca::magenta(), 1));
    }
};

// Where a sheet goes: over the destination's page stack when there is one, else over the window.
QWidget *anfitrionDe(QWidget *contexto) {
    // The search starts at the context itself and the nearest match wins. The context must not be
    // null, since the fallback dereferences it.
    for (QWidget *w = contexto; w; w = w->parentWidget())
        if (w->inherits("tavia::Navegador"))
            return w;
    return contexto->window();
}

} // namespace

// ---- BotonPlano ------------------------------------------------------------------------------

BotonPlano::BotonPlano(const QString &texto, const Aspecto &aspecto, const Estilo &estilo,
                       std::function<void()> alPulsar, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), texto, 44, padre), _texto(texto), _aspecto(aspecto), _estilo(estilo) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Tema::instancia(), &Tema::cambio, this, qOverload<>(&QWidget::update));
}

BotonPlano *BotonPlano::secundario(const QString &texto, std::function<void()> alPulsar) {
    return new BotonPlano(texto, Aspecto{Tinta(&Colores::acentoTenue), Tinta(&Colores::borde), 10},
                          Letra::manrope(13, {.color = Tinta(&Colores::tinta), .peso = 600}), std::move(alPulsar));
}

// Without `relleno` the fill is magenta. The text colour stays the same whatever the fill, so a
// custom fill has to contrast with it.
BotonPlano *BotonPlano::principal(const QString &texto, std::function<void()> alPulsar, std::optional<Tinta> relleno) {
    return new BotonPlano(texto, Aspecto{relleno.value_or(Tinta(marca::magenta())), std::nullopt, 10},
                          Letra::manrope(13, {.color = Tinta(marca::tinta()), .peso = 700}), std::move(alPulsar));
}

void BotonPlano::setTexto(const QString &texto) {
    if (texto == _texto)
        return;
    _texto = texto;
    setEtiqueta(texto);
    // The size hint depends on the text width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void BotonPlano::setAspecto(const Aspecto &aspecto) {
    _aspecto = aspecto;
    update();
}

QSize BotonPlano::sizeHint() const {
    const QFontMetricsF fm(_estilo.fuente);
    return QSize(qCeil(fm.horizontalAdvance(_texto) + 22), qMax(44, qCeil(_estilo.altoDeLinea() + 22)));
}

// The width may shrink well below the text, because paintEvent elides what does not fit; the
// height may not.
QSize BotonPlano::minimumSizeHint() const { return QSize(22, sizeHint().height()); }

void BotonPlano::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    _aspecto.pintar(p, rect(), c);
    p.setFont(_estilo.fuente);
    p.setPen(_estilo.colorEn(c, c.tinta));
    const QRectF dentro = QRectF(rect()).adjusted(11, 0, -11, 0);
    const QFontMetricsF fm(_estilo.fuente);
    p.drawText(dentro, Qt::AlignCenter, fm.elidedText(_texto, Qt::ElideRight, dentro.width()));
}

// ---- HojaDeDecision ----------------------------------------------------------------------------

HojaDeDecision::HojaDeDecision(QWidget *anfitrion, QWidget *contenido, const QString &secundario,
                               const QString &principal, int separacion)
    : QWidget(anfitrion) {
    setFocusPolicy(Qt::StrongFocus);
    // Mouse events that the sheet leaves unhandled stop here instead of reaching the host it
    // covers.
    setAttribute(Qt::WA_NoMousePropagation);
    connect(&Tema::instancia(), &Tema::cambio, this, qOverload<>(&QWidget::update));

    _panel = new Panel;
    _panel->setParent(this);
    auto *dentro = new QWidget;
    auto *columna = new QVBoxLayout(dentro);
    columna->setContentsMargins(18, 14, 18, 20);
    columna->setSpacing(0);
    columna->addWidget(new Asa, 0, Qt::AlignHCenter);
    columna->addSpacing(14);
    // The layout makes `contenido` a descendant of the sheet, so it is destroyed along with it.
    columna->addWidget(contenido);
    columna->addSpacing(separacion);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(8);
    _secundario = BotonPlano::secundario(secundario, [this] { cerrar(false); });
    _principal = BotonPlano::principal(principal, [this] { cerrar(true); });
    fila->addWidget(_secundario, 1);
    fila->addWidget(_principal, 1);
    columna->addLayout(fila);

    auto *desplazable = new QScrollArea;
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport, the scroll area and the inner widget all stay unfilled, so that the panel's
    // own surface and rounded corners show through.
    desplazable->viewport()->setAutoFillBackground(false);
    desplazable->setAutoFillBackground(false);
    desplazable->setWidget(dentro);
    dentro->setAutoFillBackground(false); // setWidget turned it on
    auto *capa = new QVBoxLayout(_panel);
    // The one-pixel top margin keeps the scroll area off the magenta line; _colocar adds the same
    // pixel to the height.
    capa->setContentsMargins(0, 1, 0, 0);
    capa->addWidget(desplazable);

    anfitrion->installEventFilter(this);
    setGeometry(anfitrion->rect());
}

// A host that is destroyed deletes the sheet without going through cerrar. Settling here still
// gives preguntar an empty answer; after a normal close it does nothing.
HojaDeDecision::~HojaDeDecision() { _terminar(std::nullopt); }

QCoro::Task<std::optional<bool>> HojaDeDecision::preguntar(QPointer<QWidget> contexto, QWidget *contenido,
                                                           QString secundario, QString principal, int separacion) {
    // `contenido` belongs to this call from the start, so it is deleted here when there is no
    // visible context to ask over.
    if (!contexto || !contexto->isVisible()) {
        delete contenido;
        co_return std::nullopt;
    }
    auto *hoja = new HojaDeDecision(anfitrionDe(contexto), contenido, secundario, principal, separacion);
    hoja->_promesa = std::make_shared<QPromise<std::optional<bool>>>();
    hoja->_promesa->start();
    // The future is held locally because the sheet, and the promise it keeps, can be gone by the
    // time the wait ends.
    QFuture<std::optional<bool>> futuro = hoja->_promesa->future();
    // The screen it asks for going away takes the sheet with it.
    QObject::connect(contexto.data(), &QObject::destroyed, hoja, [hoja] { hoja->cerrar(std::nullopt); });
    // Read before the sheet takes the focus, and held weakly because that widget may be destroyed
    // while the question is open.
    QPointer<QWidget> antes = QApplication::focusWidget();
    // The back action closes the sheet rather than the page under it.
    qApp->installEventFilter(hoja);
    hoja->show();
    hoja->raise();
    hoja->_colocar();
    hoja->setFocus(Qt::PopupFocusReason);
    // From here on `hoja` must not be touched: it is already closed and may have been deleted.
    const std::optional<bool> respuesta = co_await futuro;
    if (antes && antes->isVisible())
        antes->setFocus(Qt::PopupFocusReason);
    co_return respuesta;
}

void HojaDeDecision::_terminar(std::optional<bool> respuesta) {
    if (_terminada)
        return;
    // Set before the promise finishes, so the first answer wins: after cerrar(true), the empty
    // answer from the destructor is dropped.
    _terminada = true;
    if (_promesa) {
        _promesa->addResult(respuesta);
        _promesa->finish();
    }
}

void HojaDeDecision::cerrar(std::optional<bool> respuesta) {
    if (_terminada)
        return;
    _terminar(respuesta);
    hide();
    // Deletion is deferred because cerrar runs from inside handlers of the sheet and its buttons,
    // which are still on the stack.
    deleteLater();
}

void HojaDeDecision::_colocar() {
    QWidget *anfitrion = parentWidget();
    if (!anfitrion)
        return;
    setGeometry(anfitrion->rect());
    const int ancho = qMin(width(), kAnchoMaximo);
    // The cast relies on the constructor putting the scroll area first in the panel's layout.
    auto *desplazable = static_cast<QScrollArea *>(_panel->layout()->itemAt(0)->widget());
    QWidget *dentro = desplazable->widget();
    // Brings the layout up to date before it is measured, so the height reflects the current
    // content.
    dentro->layout()->activate();
    const int deseado = 1 + (dentro->hasHeightForWidth() ? dentro->heightForWidth(ancho)
                                                         : dentro->layout()->totalHeightForWidth(ancho));
    // Content taller than the cap scrolls inside the panel. In a sheet 800 by 600, a panel 480
    // wide and 300 high is placed at x 160, y 300: centred and resting on the bottom edge.
    const int alto = qMin(deseado, int(kTope * height()));
    _panel->setGeometry((width() - ancho) / 2, height() - alto, ancho, alto);
    update();
}

bool HojaDeDecision::eventFilter(QObject *o, QEvent *e) {
    if (o == parentWidget() && e->type() == QEvent::Resize)
        _colocar();
    // The filter on the application sees events for objects of every kind and window. The type
    // check makes the cast valid, and the window check leaves other windows' back inputs alone.
    if (!_terminada && isVisible() && o->isWidgetType() && static_cast<QWidget *>(o)->window() == window()) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if ((k->key() == Qt::Key_Left && k->modifiers() == Qt::AltModifier) || k->key() == Qt::Key_Back) {
                cerrar(std::nullopt);
                return true;
            }
        }
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::BackButton) {
            cerrar(std::nullopt);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void HojaDeDecision::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Colores::de(this).velo);
}

void HojaDeDecision::mousePressEvent(QMouseEvent *e) {
    // Presses that the panel's widgets ignore also bubble up to here, so the position decides
    // whether the click began outside.
    _apretadoFuera = e->button() == Qt::LeftButton && !_panel->geometry().contains(e->position().toPoint());
    e->accept();
}

void HojaDeDecision::mouseReleaseEvent(QMouseEvent *e) {
    const bool fuera = !_panel->geometry().contains(e->position().toPoint());
    // Both press and release must fall outside the panel, so a drag that starts in it and ends on
    // the veil does not dismiss the question.
    if (_apretadoFuera && fuera && e->button() == Qt::LeftButton)
        cerrar(std::nullopt);
    _apretadoFuera = false;
    e->accept();
}

void HojaDeDecision::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        cerrar(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace tavia
