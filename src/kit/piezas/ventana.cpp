#include "piezas/ventana.h"
#include "piezas/para_pruebas.h"

#include "common/excepciones.h"
#include "tema/colores.h"
#include "tema/tema.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {
int &esperaDePrueba() {
    static int ms = 0;
    return ms;
}

constexpr int kAnchoDelBoton = 46;
constexpr int kBordeParaRedimensionar = 6;

// The edges of the window within reach of a point of it; none on a maximised or full-screen one.
Qt::Edges bordesEn(const QWidget *ventana, QPoint p) {
    Qt::Edges bordes;
    if (ventana->isMaximized() || ventana->isFullScreen())
        return bordes;
    const QRect r = ventana->rect();
    if (p.x() <= kBordeParaRedimensionar)
        bordes |= Qt::LeftEdge;
    if (p.x() >= r.width() - kBordeParaRedimensionar)
        bordes |= Qt::RightEdge;
    if (p.y() <= kBordeParaRedimensionar)
        bordes |= Qt::TopEdge;
    if (p.y() >= r.height() - kBordeParaRedimensionar)
        bordes |= Qt::BottomEdge;
    return bordes;
}

QString numero(double x) {
    if (std::isfinite(x) && x == std::floor(x) && std::abs(x) < 1e15)
        return QString::number(x, 'f', 1);
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}
} // namespace

std::optional<QRect> marcoGuardado(const std::optional<QString> &texto) {
    if (!texto || texto->isEmpty())
        return std::nullopt;
    const QStringList partes = texto->split(u',');
    if (partes.size() != 4)
        return std::nullopt;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = partes[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(n[i]))
            return std::nullopt;
    }
    if (n[2] < ventana::kAnchoMinimo || n[3] < ventana::kAltoMinimo)
        return std::nullopt;
    return QRect(static_cast<int>(std::lround(n[0])), static_cast<int>(std::lround(n[1])),
                 static_cast<int>(std::lround(n[2])), static_cast<int>(std::lround(n[3])));
}

QString textoDelMarco(const QRect &m) {
    return numero(m.x()) + u',' + numero(m.y()) + u',' + numero(m.width()) + u',' + numero(m.height());
}

Memoria::Memoria(QWidget *ventana) : QObject(ventana), _ventana(ventana) {
    _temporizador.setSingleShot(true);
    connect(&_temporizador, &QTimer::timeout, this, &Memoria::_escribir);
    ventana->installEventFilter(this);
}

void paraPruebas::fijarEsperaDelMarco(int ms) {
    esperaDePrueba() = ms;
}

bool Memoria::eventFilter(QObject *objeto, QEvent *evento) {
    if (objeto == _ventana && (evento->type() == QEvent::Move || evento->type() == QEvent::Resize))
        _guardar();
    return false;
}

void Memoria::_guardar() {
    _temporizador.start(esperaDePrueba() > 0 ? esperaDePrueba() : ventana::kMsParaGuardar);
}

void Memoria::_escribir() {
    if (!_ventana || _ventana->isMaximized() || _ventana->isMinimized() || _ventana->isFullScreen())
        return;
    QSettings ajustes;
    ajustes.setValue(QString::fromLatin1(ventana::kClave), textoDelMarco(_ventana->geometry()));
}

BarraDeTitulo::BarraDeTitulo(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    seguirAlTema(this);
}

QSize BarraDeTitulo::sizeHint() const {
    return {3 * kAnchoDelBoton, ventana::kAltoDeLaBarra};
}

QRect BarraDeTitulo::_rectDe(Boton b) const {
    const int x = width() - (3 - static_cast<int>(b)) * kAnchoDelBoton;
    return QRect(x, 0, kAnchoDelBoton, ventana::kAltoDeLaBarra);
}

BarraDeTitulo::Boton BarraDeTitulo::_botonEn(QPoint p) const {
    for (Boton b : {minimizar, maximizar, cerrar})
        if (_rectDe(b).contains(p))
            return b;
    return ninguno;
}

void BarraDeTitulo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colores &c = Colores::de();
    const bool maximizada = window()->isMaximized();
    for (Boton b : {minimizar, maximizar, cerrar}) {
        const QRect r = _rectDe(b);
        QColor trazo = c.texto;
        if (b == _sobre) {
            if (b == cerrar) {
                p.fillRect(r, QColor(0xE8, 0x11, 0x23));
                trazo = Qt::white;
            } else {
                p.fillRect(r, conOpacidad(c.texto, _apretado == b ? 0.16 : 0.08));
            }
        }
        QPen lapiz(trazo, 1.0);
        lapiz.setCosmetic(true);
        p.setPen(lapiz);
        p.setBrush(Qt::NoBrush);
        const QPointF m = QRectF(r).center();
        switch (b) {
        case minimizar:
            p.drawLine(QPointF(m.x() - 5, m.y()), QPointF(m.x() + 5, m.y()));
            break;
        case maximizar:
            if (maximizada) {
                p.drawRect(QRectF(m.x() - 5, m.y() - 3, 8, 8));
                p.drawPolyline(QPolygonF({QPointF(m.x() - 3, m.y() - 3), QPointF(m.x() - 3, m.y() - 5),
                                          QPointF(m.x() + 5, m.y() - 5), QPointF(m.x() + 5, m.y() + 3),
                                          QPointF(m.x() + 3, m.y() + 3)}));
            } else {
                p.drawRect(QRectF(m.x() - 5, m.y() - 5, 10, 10));
            }
            break;
        case cerrar:
            p.drawLine(QPointF(m.x() - 5, m.y() - 5), QPointF(m.x() + 5, m.y() + 5));
            p.drawLine(QPointF(m.x() + 5, m.y() - 5), QPointF(m.x() - 5, m.y() + 5));
            break;
        case ninguno:
            break;
        }
    }
}

bool BarraDeTitulo::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *h = static_cast<QHelpEvent *>(e);
        const Boton b = _botonEn(h->pos());
        if (b == ninguno)
            return true;
    }
    return QWidget::event(e);
}

void BarraDeTitulo::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    _arrastre.reset();
    _apretado = _botonEn(e->position().toPoint());
    if (_apretado == ninguno) {
        // The window's edge runs along the bar: there the press is the frame's, to resize.
        if (bordesEn(window(), mapTo(window(), e->position().toPoint()))) {
            e->ignore();
            return;
        }
        _arrastre = Arrastre{e->globalPosition().toPoint(), window()->pos()};
        return;
    }
    update();
}

void BarraDeTitulo::mouseReleaseEvent(QMouseEvent *e) {
    _arrastre.reset();
    const Boton b = _botonEn(e->position().toPoint());
    const Boton apretado = _apretado;
    _apretado = ninguno;
    update();
    if (b == ninguno || b != apretado)
        return;
    QWidget *w = window();
    switch (b) {
    case minimizar:
        w->showMinimized();
        break;
    case maximizar:
        w->isMaximized() ? w->showNormal() : w->showMaximized();
        break;
    case cerrar:
        w->close();
        break;
    case ninguno:
        break;
    }
}

void BarraDeTitulo::mouseDoubleClickEvent(QMouseEvent *e) {
    _arrastre.reset();
    if (e->button() == Qt::LeftButton && _botonEn(e->position().toPoint()) == ninguno) {
        QWidget *w = window();
        w->isMaximized() ? w->showNormal() : w->showMaximized();
    }
}

void BarraDeTitulo::mouseMoveEvent(QMouseEvent *e) {
    if (_arrastre && (e->buttons() & Qt::LeftButton)) {
        const QPoint puntero = e->globalPosition().toPoint();
        if (!_arrastre->aMano) {
            // Handing the pointer to the window manager at the press would swallow the second
            // click of a double-click: it waits until this is plainly a drag.
            if ((puntero - _arrastre->desde).manhattanLength() < QApplication::startDragDistance())
                return;
            QWindow *h = window()->windowHandle();
            if (h && h->startSystemMove()) {
                _arrastre.reset();
                return;
            }
            _arrastre->aMano = true;
        }
        QWidget *w = window();
        if (!w->isMaximized() && !w->isFullScreen())
            w->move(_arrastre->ventana + puntero - _arrastre->desde);
        return;
    }
    const Boton b = _botonEn(e->position().toPoint());
    if (b != _sobre) {
        _sobre = b;
        update();
    }
}

void BarraDeTitulo::leaveEvent(QEvent *) {
    _sobre = ninguno;
    update();
}

ConVentana::ConVentana(QWidget *contenido, QWidget *parent) : QWidget(parent) {
    _barra = new BarraDeTitulo(this);
    setMouseTracking(true);
    if (contenido)
        ponerContenido(contenido);
    qApp->installEventFilter(this);
    seguirAlTema(this);
}

void ConVentana::ponerContenido(QWidget *contenido) {
    if (_contenido == contenido)
        return;
    if (_contenido)
        _contenido->deleteLater();
    _contenido = contenido;
    if (_contenido) {
        _contenido->setParent(this);
        _contenido->setGeometry(0, ventana::kAltoDeLaBarra, width(),
                                std::max(0, height() - ventana::kAltoDeLaBarra));
        _contenido->show();
    }
    _barra->raise();
}

void ConVentana::resizeEvent(QResizeEvent *) {
    if (_contenido)
        _contenido->setGeometry(0, ventana::kAltoDeLaBarra, width(),
                                std::max(0, height() - ventana::kAltoDeLaBarra));
    _barra->setGeometry(0, 0, width(), ventana::kAltoDeLaBarra);
    _barra->raise();
}

void ConVentana::paintEvent(QPaintEvent *) {
    // The strip behind the title bar takes the page background, so the bar reads as part of it.
    QPainter p(this);
    p.fillRect(rect(), Colores::de().fondo);
}

void ConVentana::mousePressEvent(QMouseEvent *e) {
    // Only what no child took comes here.
    const QPoint puntero = e->globalPosition().toPoint();
    const Qt::Edges bordes = bordesEn(window(), window()->mapFromGlobal(puntero));
    if (e->button() != Qt::LeftButton || !bordes) {
        e->ignore();
        return;
    }
    QWindow *h = window()->windowHandle();
    if (h && h->startSystemResize(bordes))
        return;
    _redimension = Redimension{bordes, puntero, window()->geometry()};
}

void ConVentana::_redimensionar(QPoint puntero) {
    const Redimension &r = *_redimension;
    const QPoint d = puntero - r.desde;
    QWidget *w = window();
    const QSize menor = w->minimumSize(), mayor = w->maximumSize();
    QRect m = r.marco;
    if (r.bordes & Qt::LeftEdge)
        m.setLeft(r.marco.right() + 1 - std::clamp(r.marco.width() - d.x(), menor.width(), mayor.width()));
    if (r.bordes & Qt::RightEdge)
        m.setWidth(std::clamp(r.marco.width() + d.x(), menor.width(), mayor.width()));
    if (r.bordes & Qt::TopEdge)
        m.setTop(r.marco.bottom() + 1 - std::clamp(r.marco.height() - d.y(), menor.height(), mayor.height()));
    if (r.bordes & Qt::BottomEdge)
        m.setHeight(std::clamp(r.marco.height() + d.y(), menor.height(), mayor.height()));
    w->setGeometry(m);
}

namespace {
// Whether the widget under the pointer, or one it sits in, would take a press: buttons, sliders
// and what shows a pointer of its own. Only the pointer's shape rests on this guess; the press
// itself goes where Qt delivers it, and resizes only if nothing takes it.
bool tomaLaPulsacion(QWidget *bajo, const QWidget *marco, QPoint enVentana) {
    for (QWidget *w = bajo; w && w != marco && !w->isWindow(); w = w->parentWidget()) {
        if (auto *barra = qobject_cast<BarraDeTitulo *>(w))
            return barra->hayBotonEn(barra->mapFrom(barra->window(), enVentana));
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSlider *>(w) ||
            w->testAttribute(Qt::WA_SetCursor))
            return true;
    }
    return false;
}
} // namespace

void ConVentana::_ponerCursor(QPoint enVentana) {
    // Asked of the window rather than of the event's receiver, which changes as an ignored move
    // goes up to the parents.
    QWidget *bajo = window()->childAt(enVentana);
    const Qt::Edges bordes =
        tomaLaPulsacion(bajo, this, enVentana) ? Qt::Edges() : bordesEn(window(), enVentana);
    Qt::CursorShape forma = Qt::ArrowCursor;
    if (bordes == (Qt::LeftEdge | Qt::TopEdge) || bordes == (Qt::RightEdge | Qt::BottomEdge))
        forma = Qt::SizeFDiagCursor;
    else if (bordes == (Qt::RightEdge | Qt::TopEdge) || bordes == (Qt::LeftEdge | Qt::BottomEdge))
        forma = Qt::SizeBDiagCursor;
    else if (bordes & (Qt::LeftEdge | Qt::RightEdge))
        forma = Qt::SizeHorCursor;
    else if (bordes & (Qt::TopEdge | Qt::BottomEdge))
        forma = Qt::SizeVerCursor;
    if (bordes)
        window()->setCursor(forma);
    else if (window()->testAttribute(Qt::WA_SetCursor))
        window()->unsetCursor();
}

bool ConVentana::eventFilter(QObject *objeto, QEvent *evento) {
    const QEvent::Type tipo = evento->type();
    if (tipo != QEvent::MouseMove && tipo != QEvent::MouseButtonRelease)
        return false;
    auto *w = qobject_cast<QWidget *>(objeto);
    if (!w || w->window() != window())
        return false;
    auto *m = static_cast<QMouseEvent *>(evento);
    const QPoint puntero = m->globalPosition().toPoint();
    if (_redimension) {
        // The pointer stays with the widget it was pressed on, which may be any child.
        if (tipo == QEvent::MouseMove && (m->buttons() & Qt::LeftButton)) {
            _redimensionar(puntero);
            return true;
        }
        _redimension.reset();
        return tipo == QEvent::MouseButtonRelease;
    }
    if (tipo == QEvent::MouseMove && m->buttons() == Qt::NoButton)
        _ponerCursor(window()->mapFromGlobal(puntero));
    return false;
}

void prepararLaVentana(QWidget &w, QSettings &ajustes) {
    if (ajustes.status() != QSettings::NoError)
        throw svc::StateError(u"No se pudo leer la configuración del usuario."_s);
    const QVariant guardado = ajustes.value(QString::fromLatin1(ventana::kClave));
    std::optional<QRect> marco =
        marcoGuardado(guardado.isValid() ? std::optional<QString>(guardado.toString()) : std::nullopt);
    // A frame saved on a screen that is gone opens centred rather than out of sight.
    if (marco) {
        bool seVe = false;
        for (const QScreen *s : QGuiApplication::screens())
            if (s->availableGeometry().intersects(*marco))
                seVe = true;
        if (!seVe)
            marco.reset();
    }
    w.setWindowFlag(Qt::FramelessWindowHint, true);
    w.setWindowFlag(Qt::Window, true);
    if (w.isFullScreen() || w.isMaximized() || w.isMinimized())
        w.showNormal();
    w.setMinimumSize(ventana::kAnchoMinimo, ventana::kAltoMinimo);
    w.setWindowTitle(u"TavIA"_s);
    if (marco) {
        w.setGeometry(*marco);
    } else {
        w.resize(ventana::kTamanoInicial);
        if (const QScreen *s = QGuiApplication::primaryScreen()) {
            QRect r(QPoint(), ventana::kTamanoInicial);
            r.moveCenter(s->availableGeometry().center());
            w.move(r.topLeft());
        }
    }
    w.show();
    w.activateWindow();
    new Memoria(&w);
}

} // namespace tavia
