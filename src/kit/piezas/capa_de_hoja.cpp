#include "piezas/capa_de_hoja.h"

#include "piezas/accesible.h"
#include "piezas/navegacion.h"
#include "tema/colores.h"
#include "tema/sombra.h"
#include "tema/tema.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavia {

namespace {

constexpr qreal kRadioArriba = 20;
constexpr qreal kVelocidadDeCierre = 700; // px/s downwards closes whatever the distance

class Asa : public QWidget {
public:
    explicit Asa(qreal radio) : _radio(radio) { setFixedSize(38, 4); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::de().borde);
        p.drawRoundedRect(QRectF(rect()), _radio, _radio);
    }

private:
    qreal _radio{};
};

// Surface fill, rounded top corners and the magenta line along the top edge.
class Panel : public QWidget {
public:
    explicit Panel(QWidget *padre) : QWidget(padre) { seguirAlTema(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath forma;
        forma.moveTo(r.bottomLeft());
        forma.lineTo(r.left(), r.top() + kRadioArriba);
        forma.arcTo(QRectF(r.left(), r.top(), 2 * kRadioArriba, 2 * kRadioArriba), 180, -90);
        forma.lineTo(r.right() - kRadioArriba, r.top());
        forma.arcTo(QRectF(r.right() - 2 * kRadioArriba, r.top(), 2 * kRadioArriba, 2 * kRadioArriba), 90,
                    -90);
        forma.lineTo(r.bottomRight());
        forma.closeSubpath();
        p.fillPath(forma, c.superficie);
        // Only the top edge carries the line, inside the panel.
        const QRectF d = r.adjusted(0.5, 0.5, -0.5, 0);
        const qreal k = kRadioArriba - 0.5;
        QPainterPath linea;
        linea.moveTo(d.left(), d.top() + k);
        linea.arcTo(QRectF(d.left(), d.top(), 2 * k, 2 * k), 180, -90);
        linea.lineTo(d.right() - k, d.top());
        linea.arcTo(QRectF(d.right() - 2 * k, d.top(), 2 * k, 2 * k), 90, -90);
        p.strokePath(linea, QPen(marca::magenta(), 1));
    }
};

} // namespace

CapaDeHoja::CapaDeHoja(QWidget *anfitrion, const Forma &forma, AlTerminar alTerminar)
    : QWidget(anfitrion), _forma(forma), _alTerminar(std::move(alTerminar)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    seguirAlTema(this);
    _panel = new Panel(this);
    _panel->installEventFilter(this);
    // The veil covers the host whatever size it takes.
    anfitrion->installEventFilter(this);
    setGeometry(anfitrion->rect());
}

CapaDeHoja::~CapaDeHoja() {
    _informar(std::nullopt);
}

void CapaDeHoja::_informar(std::optional<QVariant> valor) {
    if (_terminada)
        return;
    _terminada = true;
    if (auto f = std::move(_alTerminar))
        f(std::move(valor));
}

void CapaDeHoja::terminar(std::optional<QVariant> valor) {
    if (_terminada)
        return;
    // Before the value goes out: what it changes on the page (a row drawn anew) keeps the
    // keyboard where the user is.
    _devolverElTeclado();
    _informar(std::move(valor));
    if (Navegador *n = qobject_cast<Navegador *>(parentWidget()))
        n->quitar(this);
    hide();
    deleteLater();
}

void CapaDeHoja::tomarElTeclado(QWidget *contenido) {
    // Back, as the sheet goes, to the control that opened it, by key or by the pointer.
    _antes = accesible::quienAbre();
    // Held on the sheet until its first field or choice takes it: the control under it keeps
    // its ring for the way back.
    setFocus(Qt::PopupFocusReason);
    accesible::recibirElTeclado(this, contenido);
}

void CapaDeHoja::_devolverElTeclado() {
    QWidget *foco = QApplication::focusWidget();
    if (foco && foco != this && !isAncestorOf(foco))
        return; // it is elsewhere already
    if (_antes && _antes->isVisible() && (_antes->focusPolicy() & Qt::TabFocus) && _antes != this &&
        !isAncestorOf(_antes)) {
        accesible::devolverElTeclado(_antes, accesible::tecladoEnUso());
        return;
    }
    // The control that opened the sheet went meanwhile: the page under it offers the keyboard.
    QWidget *debajo = parentWidget();
    if (auto *n = qobject_cast<Navegador *>(debajo); n && n->rutaActual())
        debajo = n->rutaActual();
    if (debajo && debajo->isVisible()) {
        debajo->setFocus(Qt::PopupFocusReason);
        accesible::darElTeclado(debajo);
    }
}

void CapaDeHoja::atenderVolver() {
    qApp->installEventFilter(this);
}

QWidget *CapaDeHoja::nuevaAsa(qreal radio) {
    return new Asa(radio);
}

int CapaDeHoja::altoMaximo() const {
    if (!_forma.topeDeLaVentana)
        return int(_forma.tope * height());
    const QWidget *ventana = window();
    return int(_forma.tope * (ventana ? ventana->height() : height()));
}

int CapaDeHoja::altoDeseado(int ancho) const {
    QLayout *capa = _panel->layout();
    if (!capa)
        return 0;
    capa->activate();
    return capa->hasHeightForWidth() ? capa->totalHeightForWidth(ancho) : capa->totalSizeHint().height();
}

void CapaDeHoja::colocar() {
    const int ancho = _forma.anchoMaximo > 0 ? std::min(width(), _forma.anchoMaximo) : width();
    const int alto = std::min(altoDeseado(ancho), std::min(altoMaximo(), height()));
    _panel->setGeometry((width() - ancho) / 2, height() - alto + int(_bajada), ancho, alto);
    update();
}

void CapaDeHoja::resizeEvent(QResizeEvent *) {
    colocar();
}

void CapaDeHoja::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Colores::de().velo);
    if (_forma.sombra) {
        // The panel's shadow falls upwards: black at 0.40, 18 up, blurred 50.
        static const Sombra sombra{QColor(0, 0, 0, 102), QPointF(0, -18), 50, 0};
        pintarSombra(p, _panel->geometry(), kRadioArriba, sombra);
    }
}

void CapaDeHoja::mousePressEvent(QMouseEvent *e) {
    _apretadoFuera = e->button() == Qt::LeftButton && !_panel->geometry().contains(e->position().toPoint());
    e->accept();
}

void CapaDeHoja::mouseReleaseEvent(QMouseEvent *e) {
    const bool fuera = !_panel->geometry().contains(e->position().toPoint());
    if (_apretadoFuera && fuera && e->button() == Qt::LeftButton)
        terminar(std::nullopt);
    _apretadoFuera = false;
    e->accept();
}

void CapaDeHoja::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        terminar(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool CapaDeHoja::focusNextPrevChild(bool siguiente) {
    accesible::tabular(this, siguiente);
    return true;
}

bool CapaDeHoja::eventFilter(QObject *o, QEvent *e) {
    if (o == _panel) {
        if (_forma.arrastrable && _arrastrar(e))
            return true;
        if (e->type() == QEvent::LayoutRequest)
            colocar();
    }
    if (o == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (_esVolver(o, e)) {
        terminar(std::nullopt);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

bool CapaDeHoja::_esVolver(QObject *o, QEvent *e) const {
    if (_terminada || !isVisible() || !o->isWidgetType() || static_cast<QWidget *>(o)->window() != window())
        return false;
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Esc too: the page under the sheet listens for it as well, and the sheet is what is on top.
        return (k->key() == Qt::Key_Left && k->modifiers() == Qt::AltModifier) || k->key() == Qt::Key_Back ||
               (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier);
    }
    return e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::BackButton;
}

bool CapaDeHoja::_arrastrar(QEvent *e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() != Qt::LeftButton)
            return false;
        _arrastrando = true;
        _inicioY = m->globalPosition().y();
        _bajada = 0;
        _msInicio = QDateTime::currentMSecsSinceEpoch();
        return true;
    }
    case QEvent::MouseMove: {
        if (!_arrastrando)
            return false;
        auto *m = static_cast<QMouseEvent *>(e);
        _bajada = std::max<qreal>(0, m->globalPosition().y() - _inicioY);
        colocar();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_arrastrando)
            return false;
        auto *m = static_cast<QMouseEvent *>(e);
        _arrastrando = false;
        const qreal bajada = std::max<qreal>(0, m->globalPosition().y() - _inicioY);
        const qreal ms = std::max<qint64>(1, QDateTime::currentMSecsSinceEpoch() - _msInicio);
        const bool rapido = bajada > 8 && bajada / ms * 1000 > kVelocidadDeCierre;
        if (bajada > _panel->height() / 2.0 || rapido) {
            terminar(std::nullopt);
        } else {
            _bajada = 0;
            colocar();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace tavia
