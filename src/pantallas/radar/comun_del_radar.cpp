/*
 * Builds the small text and row pieces the radar screens share, and a layout whose items flow onto
 * further lines. Asking for a height and placing the items go through one routine, `_disponer`, so
 * the height a parent reserves agrees with where the items land. The layout owns the items handed
 * to it and deletes them when it goes.
 */
#include "comun_del_radar.h"

#include "piezas/texto.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace tavia::radar {

Texto *texto(const QString &t, const Estilo &estilo, QWidget *padre) {
    return new Texto(t, estilo, padre);
}

QHBoxLayout *filaEn(QWidget *w, int separacion) {
    auto *f = new QHBoxLayout(w);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(separacion);
    return f;
}

FilaQueSeParte::FilaQueSeParte(qreal separacion, qreal entreLineas, bool centrar, QWidget *padre)
    : QLayout(padre), _separacion(separacion), _entreLineas(entreLineas), _centrar(centrar) {
    setContentsMargins(0, 0, 0, 0);
}

FilaQueSeParte::~FilaQueSeParte() {
    // The loop ends on the null that takeAt gives once the list is empty. Deleting an item does
    // not delete its widget, which belongs to its parent widget.
    while (QLayoutItem *i = takeAt(0))
        delete i;
}

void FilaQueSeParte::addItem(QLayoutItem *item) {
    _items.append(item);
}

QLayoutItem *FilaQueSeParte::takeAt(int i) {
    return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr;
}

QSize FilaQueSeParte::sizeHint() const {
    int ancho = 0, alto = 0;
    bool primero = true;
    for (QLayoutItem *i : _items) {
        if (i->isEmpty())
            continue;
        const QSize s = i->sizeHint();
        ancho += s.width() + (primero ? 0 : int(_separacion));
        alto = std::max(alto, s.height());
        primero = false;
    }
    return {ancho, alto};
}

QSize FilaQueSeParte::minimumSize() const {
    int ancho = 0, alto = 0;
    for (QLayoutItem *i : _items)
        if (!i->isEmpty()) {
            // One item per line is the narrowest arrangement, so the widest single item sets the
            // minimum. The height is that of one line; the real one depends on the width and comes
            // from heightForWidth.
            ancho = std::max(ancho, i->minimumSize().width());
            alto = std::max(alto, i->sizeHint().height());
        }
    return {ancho, alto};
}

int FilaQueSeParte::heightForWidth(int w) const {
    return _disponer(QRect(0, 0, w, 0), false);
}

void FilaQueSeParte::setGeometry(const QRect &r) {
    QLayout::setGeometry(r);
    _disponer(r, true);
}

int FilaQueSeParte::_disponer(const QRect &r, bool aplicar) const {
    struct Puesto {
        QLayoutItem *item = nullptr;
        QSize tamano;
        int x{};
    };
    QList<QList<Puesto>> lineas(1);
    int x = 0;
    for (QLayoutItem *i : _items) {
        if (i->isEmpty())
            continue;
        QSize s = i->sizeHint();
        if (i->hasHeightForWidth())
            s.setHeight(i->heightForWidth(std::min(s.width(), r.width())));
        s.setWidth(std::min(s.width(), r.width()));
        // With a width of 100, a gap of 9 and items of 40, 45 and 30, the second runs from 49 to
        // 94 and the third would start at 103, so it opens a new line at 0. The first item of a
        // line is never sent on: one wider than the row is cut to the row's width instead.
        if (!lineas.last().isEmpty() && x + s.width() > r.width()) {
            lineas.append(QList<Puesto>());
            x = 0;
        }
        lineas.last().append(Puesto{i, s, x});
        x += s.width() + int(_separacion);
    }
    int y = 0;
    bool primera = true;
    for (const auto &linea : std::as_const(lineas)) {
        if (linea.isEmpty())
            continue;
        if (!primera)
            y += int(_entreLineas);
        int alto = 0;
        for (const auto &p : linea)
            alto = std::max(alto, p.tamano.height());
        if (aplicar)
            for (const auto &p : linea) {
                const int dy = _centrar ? (alto - p.tamano.height()) / 2 : 0;
                p.item->setGeometry(QRect(r.x() + p.x, r.y() + y + dy, p.tamano.width(), p.tamano.height()));
            }
        y += alto;
        primera = false;
    }
    return y;
}

} // namespace tavia::radar
