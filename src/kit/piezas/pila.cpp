#include "piezas/pila.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>

namespace tavia {

int altoEn(const QWidget *w, int ancho) {
    const int alto = w->hasHeightForWidth() ? w->heightForWidth(ancho) : w->sizeHint().height();
    return qBound(w->minimumHeight(), alto, w->maximumHeight());
}

namespace {

// Hidden on purpose, not only not yet shown: it takes no room.
bool oculto(const QWidget *w) {
    return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

} // namespace

void mostrarSinMedir(QWidget *w) {
    if (!w->testAttribute(Qt::WA_Resized))
        w->setGeometry(0, 0, 0, 0);
    w->show();
}

void ajustarEnSuArea(QWidget *contenido) {
    QWidget *vista = contenido->parentWidget();
    auto *area = vista ? qobject_cast<QScrollArea *>(vista->parentWidget()) : nullptr;
    if (!area || area->widget() != contenido || !area->widgetResizable())
        return;
    // The area gives it the viewport's height when that is more: only a new height is news.
    const int alto = std::max(contenido->heightForWidth(contenido->width()), vista->height());
    if (alto != contenido->height())
        contenido->resize(contenido->width(), alto);
}

PilaSinTope::PilaSinTope(QWidget *padre) : QWidget(padre) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // It paints nothing of its own: a longer column repaints only what it shows anew.
    setAttribute(Qt::WA_StaticContents);
}

void PilaSinTope::agregar(QWidget *w, int hueco) {
    _puestos.append({w, hueco});
    _seguir(w);
}

void PilaSinTope::insertar(QWidget *antesDe, QWidget *w, int hueco) {
    qsizetype i = 0;
    while (i < _puestos.size() && _puestos[i].widget != antesDe)
        ++i;
    _puestos.insert(i, {w, hueco});
    _seguir(w);
    // Tab and the screen reader walk the children in their order: it goes where it stands.
    if (antesDe)
        w->stackUnder(antesDe);
}

void PilaSinTope::_seguir(QWidget *w) {
    const bool escondido = oculto(w);
    w->setParent(this);
    if (!escondido && isVisible())
        mostrarSinMedir(w);
    _disponer(width());
}

void PilaSinTope::setMargenes(const QMargins &margenes) {
    _margenes = margenes;
    _disponer(width());
}

int PilaSinTope::_alto(int ancho) const {
    int y = _margenes.top();
    bool primero = true;
    for (const Puesto &p : _puestos) {
        if (!p.widget || oculto(p.widget))
            continue;
        if (!primero)
            y += p.hueco;
        y += altoEn(p.widget, ancho);
        primero = false;
    }
    return y + _margenes.bottom();
}

int PilaSinTope::heightForWidth(int ancho) const {
    return _alto(std::max(0, ancho - _margenes.left() - _margenes.right()));
}

QSize PilaSinTope::sizeHint() const {
    // Its height follows its width: heightForWidth says it. A hint at another width would lay every
    // child out at that width for nothing, only to be asked again at the real one.
    return {width(), height()};
}

QSize PilaSinTope::minimumSizeHint() const {
    return {_margenes.left() + _margenes.right(), 0};
}

void PilaSinTope::_disponer(int ancho) {
    // Placing a child may make it ask for another layout (a list that takes its new height): that
    // request comes back as an event, after this pass.
    const int dentro = std::max(0, ancho - _margenes.left() - _margenes.right());
    int y = _margenes.top();
    bool primero = true;
    for (const Puesto &p : std::as_const(_puestos)) {
        if (!p.widget || oculto(p.widget))
            continue;
        if (!primero)
            y += p.hueco;
        const int alto = altoEn(p.widget, dentro);
        p.widget->setGeometry(_margenes.left(), y, dentro, alto);
        y += alto;
        primero = false;
    }
}

bool PilaSinTope::event(QEvent *e) {
    // A child gone leaves its room.
    if (e->type() == QEvent::ChildRemoved) {
        _puestos.removeIf([this](const Puesto &p) { return !p.widget || p.widget->parentWidget() != this; });
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    // A child shown, hidden or of another height posts this here, as the column has no QLayout.
    if (e->type() == QEvent::LayoutRequest) {
        _disponer(width());
        updateGeometry();
        ajustarEnSuArea(this);
        return true;
    }
    return QWidget::event(e);
}

void PilaSinTope::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _disponer(width());
}

} // namespace tavia
