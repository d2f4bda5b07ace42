#include "tavia_app.h"

#include "piezas/accesible.h"
#include "plataforma/splash_nativo.h"
#include "runtime/errores.h"
#include "security/session_renewal.h"
#include "tema/colores.h"
#include "tema/franjas.h"
#include "tema/tema.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

Arrancando::Arrancando(QWidget *parent) : QWidget(parent) {
    seguirAlTema(this);
}

void Arrancando::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Colores::de().fondo);
    const QPixmap marca = plataforma::marcaDeArranque(Tema::instancia().oscuro());
    if (marca.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF t = marca.deviceIndependentSize();
    dibujarEnFranjas(p, QPointF((width() - t.width()) / 2, (height() - t.height()) / 2), marca);
}

TaviaApp::TaviaApp(DependenciasDeLaRaiz dependencias, QWidget *parent)
    : QWidget(parent), _d(std::move(dependencias)), _pila(new QStackedWidget(this)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(_pila);
    _pila->addWidget(new Arrancando(_pila));
}

TaviaApp::~TaviaApp() {
    // The failure action points at this root: it must not outlive it.
    svc::SessionRenewal::setAlFallarLaRenovacion({});
}

void TaviaApp::iniciar(const QUrl &rutaInicial) {
    atender(rutaInicial);
    QPointer<TaviaApp> yo(this);
    svc::SessionRenewal::setAlFallarLaRenovacion([yo, limpiar = _d.limpiarSesion]() -> QCoro::Task<> {
        if (limpiar)
            limpiar();
        if (yo)
            yo->mostrarBienvenida();
        co_return;
    });
    auto arranque = [](QPointer<TaviaApp> raiz,
                       std::function<QCoro::Task<bool>()> arrancar) -> QCoro::Task<> {
        bool dentro = false;
        std::exception_ptr error;
        try {
            dentro = co_await arrancar();
        } catch (...) {
            error = std::current_exception();
        }
        // A failure of the credential store while checking for stored data ends on the welcome
        // page rather than on a splash that never goes.
        if (error)
            svc::Errores::anotar(error);
        if (!raiz)
            co_return;
        if (dentro)
            raiz->mostrarPrincipal();
        else
            raiz->mostrarBienvenida();
        if (raiz->_d.splash)
            raiz->_d.splash->quitar();
    };
    arranque(yo, _d.arrancar);
}

bool TaviaApp::atender(const QUrl &ruta) {
    if (_d.atender && ruta.isValid() && !ruta.isEmpty())
        _d.atender(ruta);
    return true;
}

void TaviaApp::empujar(QWidget *pagina) {
    _pila->addWidget(pagina);
    _pila->setCurrentWidget(pagina);
    Q_EMIT paginaCambiada();
}

void TaviaApp::volver() {
    if (_pila->count() <= 1)
        return;
    QWidget *arriba = _pila->widget(_pila->count() - 1);
    QWidget *debajo = _pila->widget(_pila->count() - 2);
    const QPointer<QWidget> antes = debajo->focusWidget();
    _pila->removeWidget(arriba);
    arriba->deleteLater();
    _pila->setCurrentIndex(_pila->count() - 1);
    // The keyboard goes back to the control that opened the page, not to the first one under it.
    if (antes && antes->isVisible() && antes->isEnabled())
        antes->setFocus(Qt::OtherFocusReason);
    else
        accesible::darElTeclado(debajo);
    Q_EMIT paginaCambiada();
}

void TaviaApp::keyPressEvent(QKeyEvent *e) {
    const bool atras = (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) ||
                       (e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier) ||
                       e->key() == Qt::Key_Back;
    if (atras && _pila->count() > 1) {
        e->accept();
        volver();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TaviaApp::focusNextPrevChild(bool siguiente) {
    if (accesible::tabular(_pila->currentWidget(), siguiente))
        return true;
    return QWidget::focusNextPrevChild(siguiente);
}

void TaviaApp::reemplazarTodo(QWidget *pagina) {
    while (_pila->count() > 0) {
        QWidget *w = _pila->widget(0);
        _pila->removeWidget(w);
        w->deleteLater();
    }
    _pila->addWidget(pagina);
    _pila->setCurrentWidget(pagina);
    Q_EMIT paginaCambiada();
}

QWidget *TaviaApp::paginaActual() const {
    return _pila->currentWidget();
}
int TaviaApp::profundidad() const {
    return _pila->count();
}

// The signed-out pages hand the keyboard to their first field or choice as they appear; the main
// page places it itself.
void TaviaApp::mostrarBienvenida() {
    if (!_d.bienvenida)
        return;
    reemplazarTodo(_d.bienvenida(*this));
    accesible::darElTeclado(paginaActual());
}

void TaviaApp::mostrarAcceso(bool crear) {
    if (!_d.acceso)
        return;
    empujar(_d.acceso(*this, crear));
    accesible::darElTeclado(paginaActual());
}

void TaviaApp::mostrarPrincipal() {
    if (_d.principal)
        reemplazarTodo(_d.principal(*this));
}

} // namespace tavia
