/*
 * Lets the user select text across several Texto blocks of one area, as if they were a single
 * document. An event filter on the area turns presses, drags and keys into two ends, _ancla and
 * _foco, each a block index and a letter index. Painting and copying both put those ends in order
 * and walk the blocks between them. Blocks are looked up and sorted anew on each use, so a stored
 * index holds only while the visible blocks and their order stay the same. Letters count in the
 * text as paraMaquetar returns it, not in the raw text.
 */
#include "piezas/seleccion.h"

#include "piezas/sin_corte.h"
#include "piezas/texto.h"
#include "tema/colores.h"

#include <algorithm>
#include <memory>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// As Texto lays its text out, so that positions in the layout are positions in this text.
QString paraMaquetar(QString t) {
    // Windows line ends become one character first, so that no stray carriage return takes up a
    // letter position. QTextLayout breaks lines at the line separator, not at a plain newline.
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\n', QChar::LineSeparator);
    return conCortes(t);
}

// The lines of a text piece as it draws them: its font, its width, its line height.
std::unique_ptr<QTextLayout> maqueta(const Texto *t) {
    auto capa = std::make_unique<QTextLayout>(paraMaquetar(t->texto()), t->estilo().fuente);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa->setTextOption(opcion);
    const qreal alto = t->estilo().altoDeLinea();
    const qreal base = t->estilo().lineaBase();
    capa->beginLayout();
    int n = 0;
    for (QTextLine l = capa->createLine(); l.isValid(); l = capa->createLine()) {
        if (t->maximoDeLineas() > 0 && n == t->maximoDeLineas())
            break;
        // A block not laid out yet may have no width; one pixel keeps the line width positive.
        l.setLineWidth(std::max(1, t->width()));
        l.setPosition(QPointF(0, n * alto + base - l.ascent()));
        ++n;
    }
    capa->endLayout();
    return capa;
}

// The scroll area that shows the point `p` of `zona`: the nearest one around what lies there, which
// may be inside the zone (a page wrapped whole) or around it (a page's scrolled body).
QAbstractScrollArea *vistaEn(QWidget *zona, QPoint p) {
    QWidget *w = zona->childAt(p);
    // Over bare ground childAt finds nothing, so the search starts at the zone itself; it goes on
    // through the zone's ancestors.
    for (QWidget *x = w ? w : zona; x; x = x->parentWidget())
        if (auto *a = qobject_cast<QAbstractScrollArea *>(x))
            return a;
    return nullptr;
}

int largoVisible(const QTextLayout &capa) {
    if (capa.lineCount() == 0)
        return 0;
    const QTextLine u = capa.lineAt(capa.lineCount() - 1);
    return u.textStart() + u.textLength();
}

} // namespace

// Paints the selection over the area, above its blocks, without taking any input.
class CapaDeSeleccion : public QWidget {
public:
    CapaDeSeleccion(SeleccionEntreBloques *dueno, QWidget *zona) : QWidget(zona), _dueno(dueno) {
        // The layer covers the whole area, so without this it would take every press meant for the
        // pieces below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Dragging upwards leaves the focus before the anchor, hence the ordering. A negative
        // block means that nothing is selected.
        auto [desde, hasta] = std::minmax(_dueno->_ancla, _dueno->_foco);
        if (desde.bloque < 0 || desde == hasta)
            return;
        QPainter p(this);
        const QColor color = conOpacidad(marca::violeta(), 0.30);
        const QList<Texto *> bloques = _dueno->_bloques();
        for (int i = desde.bloque; i <= hasta.bloque && i < bloques.size(); ++i) {
            const Texto *t = bloques[i];
            const auto capa = maqueta(t);
            // Only the outer blocks are cut: from {0, 7} to {2, 4}, block 0 is painted from letter
            // 7, block 1 whole and block 2 up to letter 4.
            const int a = i == desde.bloque ? desde.letra : 0;
            const int b = i == hasta.bloque ? hasta.letra : largoVisible(*capa);
            const qreal alto = t->estilo().altoDeLinea();
            const QPoint origen = t->mapTo(parentWidget(), QPoint(0, 0));
            for (int k = 0; k < capa->lineCount(); ++k) {
                const QTextLine l = capa->lineAt(k);
                // The part of the selection on this line: letters 5 to 12 over a line that starts
                // at 10 and holds 8 give 10 to 12.
                const int ini = std::max(a, l.textStart());
                const int fin = std::min(b, l.textStart() + l.textLength());
                if (ini >= fin)
                    continue;
                const qreal x1 = l.cursorToX(ini);
                const qreal x2 = l.cursorToX(fin);
                // In right-to-left text the later letter lies further left, so the edges are put
                // in order. The band is a full line height tall, so that neighbouring lines join
                // without a gap.
                p.fillRect(
                    QRectF(origen.x() + std::min(x1, x2), origen.y() + k * alto, std::abs(x2 - x1), alto),
                    color);
            }
        }
    }

private:
    SeleccionEntreBloques *_dueno = nullptr;
};

SeleccionEntreBloques::SeleccionEntreBloques(QWidget *zona) : QObject(zona), _zona(zona) {
    _capa = new CapaDeSeleccion(this, zona);
    _capa->setGeometry(zona->rect());
    _capa->raise();
    // Installed only once the layer exists: creating it sends the area a ChildAdded event, whose
    // handler uses _capa.
    zona->installEventFilter(this);
    zona->setFocusPolicy(Qt::ClickFocus);
    zona->setContextMenuPolicy(Qt::DefaultContextMenu);
}

QList<Texto *> SeleccionEntreBloques::_bloques() const {
    QList<Texto *> r;
    for (Texto *t : _zona->findChildren<Texto *>())
        if (t->isVisibleTo(_zona))
            r.append(t);
    // Reading order: top to bottom, then left to right.
    std::stable_sort(r.begin(), r.end(), [this](Texto *a, Texto *b) {
        const QPoint pa = a->mapTo(_zona, QPoint(0, 0));
        const QPoint pb = b->mapTo(_zona, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return r;
}

SeleccionEntreBloques::Punto SeleccionEntreBloques::_punto(const QPoint &enZona) const {
    const QList<Texto *> bloques = _bloques();
    // With blocks at heights 0 to 19 and 30 to 49, a point at 25 gives the start of the second,
    // and one at 60 falls through to the end of the last.
    for (int i = 0; i < bloques.size(); ++i) {
        const Texto *t = bloques[i];
        const QRect caja(t->mapTo(_zona, QPoint(0, 0)), t->size());
        if (enZona.y() < caja.top())
            return {i, 0}; // above this block (or in the gap before it): its start
        if (enZona.y() > caja.bottom())
            continue;
        // Within the block's band: the letter boundary nearest to the point on that line.
        const auto capa = maqueta(t);
        if (capa->lineCount() == 0)
            return {i, 0};
        const QPoint local = enZona - caja.topLeft();
        const int k = std::clamp(int(local.y() / t->estilo().altoDeLinea()), 0, capa->lineCount() - 1);
        return {i, capa->lineAt(k).xToCursor(local.x(), QTextLine::CursorBetweenCharacters)};
    }
    if (bloques.isEmpty())
        return {};
    const int u = int(bloques.size()) - 1;
    return {u, largoVisible(*maqueta(bloques[u]))};
}

QString SeleccionEntreBloques::seleccion() const {
    auto [desde, hasta] = std::minmax(_ancla, _foco);
    if (desde.bloque < 0 || desde == hasta)
        return {};
    const QList<Texto *> bloques = _bloques();
    QStringList partes;
    for (int i = desde.bloque; i <= hasta.bloque && i < bloques.size(); ++i) {
        const QString texto = paraMaquetar(bloques[i]->texto());
        const int a = i == desde.bloque ? desde.letra : 0;
        const int b = i == hasta.bloque ? hasta.letra : int(texto.size());
        // The breaks added for layout are taken out and line separators become newlines again, so
        // the copy reads like the source text. The length stops at 0 in case a block's text has
        // become shorter than the stored letter.
        partes.append(sinCortes(texto.mid(a, std::max(0, b - a))).replace(QChar::LineSeparator, u'\n'));
    }
    return partes.join(u'\n');
}

void SeleccionEntreBloques::seleccionarTodo() {
    const QList<Texto *> bloques = _bloques();
    if (bloques.isEmpty())
        return;
    _ancla = {0, 0};
    // The end is the size of the laid-out text, the same measure seleccion cuts by. A single empty
    // block leaves both ends equal, which counts as nothing selected.
    _foco = {int(bloques.size()) - 1, int(paraMaquetar(bloques.last()->texto()).size())};
    _capa->update();
}

void SeleccionEntreBloques::copiar() const {
    const QString t = seleccion();
    // With nothing selected, the clipboard keeps what it had.
    if (!t.isEmpty())
        QGuiApplication::clipboard()->setText(t);
}

void SeleccionEntreBloques::limpiar() {
    _ancla = _foco = {};
    _capa->update();
}

bool SeleccionEntreBloques::_desplazar(const QKeyEvent *k) const {
    // The view is chosen by the last left press; without one the key is left for others to handle.
    if (!_vista)
        return false;
    QScrollBar::SliderAction accion = QScrollBar::SliderNoAction;
    if (k->matches(QKeySequence::MoveToNextPage))
        accion = QScrollBar::SliderPageStepAdd;
    else if (k->matches(QKeySequence::MoveToPreviousPage))
        accion = QScrollBar::SliderPageStepSub;
    else if (k->matches(QKeySequence::MoveToStartOfDocument))
        accion = QScrollBar::SliderToMinimum;
    else if (k->matches(QKeySequence::MoveToEndOfDocument))
        accion = QScrollBar::SliderToMaximum;
    else if (k->matches(QKeySequence::MoveToNextLine))
        accion = QScrollBar::SliderSingleStepAdd;
    else if (k->matches(QKeySequence::MoveToPreviousLine))
        accion = QScrollBar::SliderSingleStepSub;
    else
        return false;
    // The bar applies its own steps and range, so a key at either end moves nothing but is still
    // taken.
    _vista->verticalScrollBar()->triggerAction(accion);
    return true;
}

void SeleccionEntreBloques::_menu(const QPoint &global) {
    QMenu menu;
    QAction *copiar = menu.addAction(u"Copiar"_s);
    copiar->setEnabled(!seleccion().isEmpty());
    QAction *todo = menu.addAction(u"Seleccionar todo"_s);
    // Blocks until the menu closes and returns null when it is dismissed, which matches neither
    // action.
    QAction *elegida = menu.exec(global);
    if (elegida == copiar)
        this->copiar();
    else if (elegida == todo)
        seleccionarTodo();
}

bool SeleccionEntreBloques::eventFilter(QObject *o, QEvent *e) {
    if (o != _zona)
        return QObject::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::Resize:
        _capa->setGeometry(_zona->rect());
        break;
    case QEvent::ChildAdded:
    case QEvent::LayoutRequest:
        // A new child is stacked above its siblings and would cover the selection, so the layer
        // goes back on top.
        _capa->raise();
        break;
    case QEvent::MouseButtonPress: {
        // Only presses no piece took reach the area itself.
        auto *m = static_cast<QMouseEvent *>(e);
        // Other buttons leave the selection alone, so that a right click can still copy it from
        // the menu.
        if (m->button() != Qt::LeftButton)
            break;
        _zona->setFocus(Qt::MouseFocusReason);
        // Remembered now, because a later key press does not say which view the user was pointing
        // at.
        _vista = vistaEn(_zona, m->position().toPoint());
        // Both ends start together, so a press drops the earlier selection and a click without a
        // drag selects nothing.
        _ancla = _foco = _punto(m->position().toPoint());
        _arrastrando = true;
        _capa->update();
        return true;
    }
    case QEvent::MouseMove: {
        if (!_arrastrando)
            break;
        // The area keeps receiving moves while the button is down, even from outside it; _punto
        // turns those above or below the text into its start or end.
        _foco = _punto(static_cast<QMouseEvent *>(e)->position().toPoint());
        _capa->update();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (_arrastrando) {
            // Ends the drag but keeps both ends, which copying and painting go on using.
            _arrastrando = false;
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->matches(QKeySequence::Copy)) {
            copiar();
            return true;
        }
        if (k->matches(QKeySequence::SelectAll)) {
            seleccionarTodo();
            return true;
        }
        // The area holds the keyboard after a press, and what it shows may lie in a view inside it:
        // the keys that move a view would otherwise go to the area's parents, never to that view.
        if (_zona->hasFocus() && _desplazar(k))
            return true;
        break;
    }
    case QEvent::ContextMenu:
        _menu(static_cast<QContextMenuEvent *>(e)->globalPos());
        return true;
    default:
        break;
    }
    return QObject::eventFilter(o, e);
}

} // namespace tavia
