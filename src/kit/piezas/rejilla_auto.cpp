/*
 * Lays widgets out in rows whose column count follows the width given. One routine, _disponer,
 * answers both questions a parent asks: heightForWidth runs it to measure without moving anything,
 * and setGeometry runs it again to place the items, so both follow the same arithmetic. Adding or
 * taking an item invalidates the layout, so that sizes are worked out again.
 */
#include "piezas/rejilla_auto.h"

#include <QtMath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tavia {

DisposicionAuto::DisposicionAuto(const OpcionesDeRejillaAuto &opciones, QWidget *padre)
    : QLayout(padre), _o(opciones) {
    setContentsMargins(0, 0, 0, 0);
}

DisposicionAuto::~DisposicionAuto() {
    // QLayout leaves its items to the subclass, so they are deleted here; the widgets they hold
    // belong to their parent widget.
    while (QLayoutItem *i = takeAt(0))
        delete i;
}

int DisposicionAuto::columnasPara(qreal ancho, const OpcionesDeRejillaAuto &o, int hijos) {
    // The extra gap makes up for the one the last column lacks: with a minimum of 150 and a gap of
    // 10, a width of 470 gives 480 / 160 = 3 columns, and 469 gives 2.
    const int caben = int(std::floor((ancho + o.hueco) / (o.anchoMinimo + o.hueco)));
    return std::clamp(caben, 1, std::max(hijos, 1));
}

void DisposicionAuto::addItem(QLayoutItem *item) {
    _items.append(item);
    invalidate();
}

QLayoutItem *DisposicionAuto::takeAt(int i) {
    if (i < 0 || i >= _items.size())
        return nullptr;
    QLayoutItem *item = _items.takeAt(i);
    invalidate();
    return item;
}

QSize DisposicionAuto::sizeHint() const {
    const int ancho = qCeil(_o.anchoMinimo);
    return {ancho, heightForWidth(ancho)};
}

QSize DisposicionAuto::minimumSize() const {
    return {0, 0};
}

int DisposicionAuto::heightForWidth(int w) const {
    return _disponer(QRect(0, 0, w, 0), false);
}

void DisposicionAuto::setGeometry(const QRect &r) {
    QLayout::setGeometry(r);
    _disponer(r, true);
}

int DisposicionAuto::_disponer(const QRect &r, bool aplicar) const {
    // Hidden children take no cell and do not count towards the columns.
    QList<QLayoutItem *> visibles;
    for (QLayoutItem *i : _items)
        if (!i->isEmpty())
            visibles.append(i);
    if (visibles.isEmpty())
        return 0;
    const int columnas = columnasPara(r.width(), _o, int(visibles.size()));
    const qreal vertical = _o.huecoVertical.value_or(_o.hueco);
    qreal y = r.y();
    for (int inicio = 0; inicio < visibles.size(); inicio += columnas) {
        const int enFila = std::min<int>(columnas, int(visibles.size()) - inicio);
        // Five children in three columns at width 470 and gap 10 leave two in the last row: 230
        // wide each when filling, else 150 like those above.
        const int celdas = _o.llenarFilas ? enFila : columnas;
        const qreal ancho = (r.width() - _o.hueco * (celdas - 1)) / celdas;
        int alto = 0;
        QList<int> altos;
        for (int k = 0; k < enFila; ++k) {
            QLayoutItem *i = visibles.at(inicio + k);
            const int w = std::max(0, qFloor(ancho));
            const int h = i->hasHeightForWidth() ? i->heightForWidth(w) : i->sizeHint().height();
            altos.append(h);
            alto = std::max(alto, h);
        }
        // The gap goes before each row but the first, so none is counted below the last.
        if (inicio > 0)
            y += vertical;
        if (aplicar)
            for (int k = 0; k < enFila; ++k) {
                const qreal x = r.x() + k * (ancho + _o.hueco);
                const int h = _o.igualAlto ? alto : altos.at(k);
                visibles.at(inicio + k)->setGeometry(QRect(qRound(x), qRound(y), qFloor(ancho), h));
            }
        y += alto;
    }
    return qCeil(y - r.y());
}

RejillaAuto::RejillaAuto(const OpcionesDeRejillaAuto &opciones, const QList<QWidget *> &hijos, QWidget *padre)
    : QWidget(padre), _capa(new DisposicionAuto(opciones, this)) {
    for (QWidget *h : hijos)
        _capa->addWidget(h);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

} // namespace tavia
