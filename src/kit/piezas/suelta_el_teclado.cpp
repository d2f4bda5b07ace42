/*
 * Ends text editing when a press lands elsewhere inside a wrapper widget. The wrapper filters the
 * whole application's events and looks only at mouse presses and touch starts aimed at itself or
 * its descendants. It clears the focus when that sits in a text field inside it and the press does
 * not land in one. The filter returns false on each path, so the press goes on.
 */
#include "piezas/suelta_el_teclado.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavia {

bool esCampoDeTexto(const QWidget *w) {
    // A press on a text edit reaches its viewport, not the edit, so the parents are searched too,
    // up to and including the window.
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
        if (const auto *t = qobject_cast<const QTextEdit *>(w); t && !t->isReadOnly())
            return true;
        if (const auto *t = qobject_cast<const QPlainTextEdit *>(w); t && !t->isReadOnly())
            return true;
        if (const auto *c = qobject_cast<const QComboBox *>(w); c && c->isEditable())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

SueltaElTeclado::SueltaElTeclado(QWidget *contenido, QWidget *parent)
    : QWidget(parent), _contenido(contenido) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(contenido);
    // Presses reach the widget under the pointer, not this frame: watch them application-wide and
    // act only on those inside the frame.
    qApp->installEventFilter(this);
}

SueltaElTeclado::~SueltaElTeclado() {
    qApp->removeEventFilter(this);
}

bool SueltaElTeclado::eventFilter(QObject *objeto, QEvent *evento) {
    if (evento->type() != QEvent::MouseButtonPress && evento->type() != QEvent::TouchBegin)
        return false;
    auto *destino = qobject_cast<QWidget *>(objeto);
    if (!destino || (destino != this && !isAncestorOf(destino)))
        return false;
    QWidget *foco = QApplication::focusWidget();
    if (!foco || !isAncestorOf(foco) || !esCampoDeTexto(foco) || esCampoDeTexto(destino))
        return false;
    foco->clearFocus();
    return false;
}

} // namespace tavia
