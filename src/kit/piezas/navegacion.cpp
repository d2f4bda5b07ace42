#include "piezas/navegacion.h"

#include "piezas/accesible.h"
#include "piezas/hoja.h"
#include "runtime/errores.h"
#include "tema/colores.h"
#include "tema/tema.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPromise>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

// ---- DeDonde ----------------------------------------------------------------------------------

DeDonde::DeDonde(QWidget *pagina, std::optional<QString> desde, QWidget *padre)
    : QWidget(padre), _desde(std::move(desde)), _cerrada(std::make_shared<QPromise<void>>()) {
    _cerrada->start();
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    seguirAlTema(this);
    _ponerPagina(pagina);
}

DeDonde::~DeDonde() {
    // Whoever waits on the page learns it is gone, however it went.
    _cerrada->finish();
}

void DeDonde::_ponerPagina(QWidget *pagina) {
    if (_pagina)
        _pagina->deleteLater();
    _pagina = pagina;
    if (pagina) {
        layout()->addWidget(pagina);
        pagina->show();
    }
}

QFuture<void> DeDonde::alCerrarse() const {
    return _cerrada->future();
}

void DeDonde::setDesde(std::optional<QString> desde) {
    if (desde == _desde)
        return;
    _desde = std::move(desde);
    Q_EMIT cambio();
}

DeDonde *DeDonde::marcadorDe(const QWidget *contexto) {
    for (const QWidget *w = contexto; w; w = w->parentWidget())
        if (auto *d = qobject_cast<const DeDonde *>(w); d && d->_desde)
            return const_cast<DeDonde *>(d);
    return nullptr;
}

std::optional<QString> DeDonde::de(const QWidget *contexto) {
    if (DeDonde *d = marcadorDe(contexto))
        return d->_desde;
    return std::nullopt;
}

void DeDonde::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Colores::de().fondo);
}

// ---- The back action ----------------------------------------------------------------------------

namespace {

// Alt+Left and the mouse's back button, for the whole program: the innermost navigator on screen
// that has something to close, starting from where the user is (the focus, or the pointer).
class VueltaAtras : public QObject {
public:
    static void instalar() {
        static VueltaAtras *una = nullptr;
        if (!una && qApp) {
            una = new VueltaAtras(qApp);
            qApp->installEventFilter(una);
        }
    }

protected:
    using QObject::QObject;

    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::KeyPress: {
            // Esc in an open menu closes the menu, not the page under it.
            if (QApplication::activePopupWidget())
                break;
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Left && k->modifiers() == Qt::AltModifier && o->isWidgetType())
                return volver(static_cast<QWidget *>(o), true);
            if (k->key() == Qt::Key_Back && o->isWidgetType())
                return volver(static_cast<QWidget *>(o), true);
            if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && o->isWidgetType())
                return volver(static_cast<QWidget *>(o), true);
            break;
        }
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->button() == Qt::BackButton && o->isWidgetType()) {
                _comido = volver(static_cast<QWidget *>(o), false);
                return _comido;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->button() == Qt::BackButton && _comido) {
                _comido = false;
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

    static bool volver(QWidget *desde, bool tecla) {
        // A key event goes to the focus widget first and then, ignored, up its parents: act once.
        if (tecla && desde && desde->window() != desde && QApplication::focusWidget() &&
            desde != QApplication::focusWidget() && desde->isAncestorOf(QApplication::focusWidget()))
            return false;
        // Within `desde`'s own window: a dialog over a page is not inside it.
        for (QWidget *w = desde; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (auto *n = qobject_cast<Navegador *>(w); n && n->isVisible() && n->puedeCerrar())
                return n->cerrar();
        // Nothing open above `desde`: the visible navigators of its window, innermost first.
        if (!desde)
            return false;
        const QList<Navegador *> todos = desde->window()->findChildren<Navegador *>();
        for (auto it = todos.crbegin(); it != todos.crend(); ++it)
            if ((*it)->isVisible() && (*it)->puedeCerrar())
                return (*it)->cerrar();
        return false;
    }

private:
    bool _comido = false;
};

} // namespace

// ---- Navegador --------------------------------------------------------------------------------

Navegador::Navegador(QWidget *raiz, QWidget *padre) : QWidget(padre) {
    VueltaAtras::instalar();
    auto *ruta = new DeDonde(raiz, std::nullopt, this);
    _pila.append(ruta);
    _mostrar();
}

Navegador *Navegador::de(const QWidget *contexto) {
    for (const QWidget *w = contexto; w; w = w->parentWidget())
        if (auto *n = qobject_cast<const Navegador *>(w))
            return const_cast<Navegador *>(n);
    return nullptr;
}

QFuture<void> Navegador::abrir(QWidget *pagina, std::optional<QString> desde) {
    QWidget *foco = QApplication::focusWidget();
    // Opened by the keyboard or by the pointer (a press leaves the focus where it was, or
    // nowhere), the page on screen takes it; not one opened while a window over this one has it.
    const bool tomar = isVisible() && (!foco || foco->window() == window());
    // The way back returns it to the control that opened the page, by key or by the pointer: on
    // the page under this one, or outside the stack (the bar); one in a sheet or held by the stack
    // itself leaves the one noted before.
    QWidget *origen = accesible::quienAbre();
    if (DeDonde *debajo = rutaActual();
        debajo && origen &&
        (debajo->isAncestorOf(origen) ||
         (tomar && origen != this && !isAncestorOf(origen) && origen->window() == window())))
        debajo->_foco = origen;
    auto *ruta = new DeDonde(pagina, std::move(desde), this);
    _pila.append(ruta);
    if (tomar) {
        // Taken before the page under it hides, which would hand the focus on by itself; held on
        // the page's box (the control under it keeps its ring for the way back) until the page
        // hands it on.
        ruta->setGeometry(rect());
        ruta->show();
        ruta->setFocus(Qt::PopupFocusReason);
    }
    _mostrar();
    if (tomar)
        accesible::recibirElTeclado(ruta);
    Q_EMIT cambio();
    return ruta->alCerrarse();
}

void Navegador::tomarElTeclado() {
    if (DeDonde *ruta = rutaActual(); ruta && isVisible()) {
        ruta->setFocus(Qt::PopupFocusReason);
        accesible::recibirElTeclado(ruta);
    }
}

QFuture<void> Navegador::reemplazar(QWidget *pagina, std::optional<QString> desde) {
    DeDonde *vieja = rutaActual();
    if (!vieja || _pila.size() < 2 || _pila.last() != vieja)
        return abrir(pagina, std::move(desde));
    if (!desde)
        desde = vieja->desde();
    QWidget *foco = QApplication::focusWidget();
    if (foco && vieja->isAncestorOf(foco))
        setFocus(Qt::PopupFocusReason); // held here until the new page takes it
    _pila.removeLast();
    vieja->hide();
    vieja->deleteLater();
    return abrir(pagina, std::move(desde));
}

bool Navegador::cerrar() {
    if (_pila.size() < 2)
        return false;
    if (auto *hoja = qobject_cast<Hoja *>(_pila.last().data())) {
        hoja->cerrar(); // leaves the stack through quitar
        return true;
    }
    QPointer<QWidget> arriba = _pila.takeLast();
    QWidget *foco = QApplication::focusWidget();
    const bool focoArriba = arriba && foco && arriba->isAncestorOf(foco);
    if (auto *ruta = qobject_cast<DeDonde *>(arriba.data()))
        ruta->_cerrada->finish();
    _mostrar();
    if (focoArriba) {
        // Back to the control that had it, before the closed page hides and hands it on by itself.
        if (DeDonde *debajo = rutaActual()) {
            QWidget *antes = debajo->_foco;
            if (antes && antes->isVisible() && (antes->focusPolicy() & Qt::TabFocus)) {
                accesible::devolverElTeclado(antes, accesible::tecladoEnUso());
            } else {
                // That control went meanwhile, or the keyboard rested on the page's box: the page
                // offers its first field or control.
                debajo->setFocus(Qt::PopupFocusReason);
                accesible::darElTeclado(debajo);
            }
        }
    }
    if (arriba) {
        // A sheet completes its own wait when it goes; a page's wait completes with its box.
        arriba->hide();
        arriba->deleteLater();
    }
    Q_EMIT cambio();
    return true;
}

void Navegador::alRaiz() {
    while (_pila.size() > 1)
        cerrar();
}

int Navegador::paginas() const {
    int n = 0;
    for (const auto &e : _pila)
        if (qobject_cast<DeDonde *>(e.data()))
            ++n;
    return n;
}

QWidget *Navegador::raiz() const {
    auto *r = _pila.isEmpty() ? nullptr : qobject_cast<DeDonde *>(_pila.first().data());
    return r ? r->pagina() : nullptr;
}

DeDonde *Navegador::rutaActual() const {
    for (auto it = _pila.crbegin(); it != _pila.crend(); ++it)
        if (auto *r = qobject_cast<DeDonde *>(it->data()))
            return r;
    return nullptr;
}

QWidget *Navegador::actual() const {
    DeDonde *r = rutaActual();
    return r ? r->pagina() : nullptr;
}

void Navegador::ponerEncima(QWidget *capa) {
    capa->setParent(this);
    _pila.append(capa);
    _mostrar();
    Q_EMIT cambio();
}

void Navegador::quitar(QWidget *entrada) {
    const qsizetype i = _pila.indexOf(entrada);
    if (i <= 0)
        return;
    _pila.removeAt(i);
    _mostrar();
    Q_EMIT cambio();
}

void Navegador::_mostrar() {
    _pila.removeAll(QPointer<QWidget>());
    // The top page and the sheets opened over it are shown; everything under that page waits hidden.
    qsizetype ultimaRuta = 0;
    for (qsizetype i = 0; i < _pila.size(); ++i)
        if (qobject_cast<DeDonde *>(_pila[i].data()))
            ultimaRuta = i;
    for (qsizetype i = 0; i < _pila.size(); ++i) {
        QWidget *w = _pila[i];
        w->setGeometry(rect());
        if (i >= ultimaRuta) {
            w->show();
            w->raise();
        } else {
            w->hide();
        }
    }
}

void Navegador::resizeEvent(QResizeEvent *) {
    for (const auto &w : std::as_const(_pila))
        if (w)
            w->setGeometry(rect());
}

QFuture<void> abrir(QWidget *contexto, QWidget *pagina, std::optional<QString> desde) {
    if (Navegador *n = Navegador::de(contexto))
        return n->abrir(pagina, std::move(desde));
    svc::Errores::anotar(u"StateError"_s, u"abrir: no hay navegador sobre la página"_s);
    delete pagina;
    QPromise<void> hecho;
    hecho.start();
    hecho.finish();
    return hecho.future();
}

} // namespace tavia
