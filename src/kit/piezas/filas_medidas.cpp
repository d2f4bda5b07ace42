#include "piezas/filas_medidas.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace tavia {

namespace {

quint64 claveDeAlto(int fila, int ancho) {
    return (quint64(quint32(fila)) << 32) | quint32(ancho);
}

} // namespace

// ---- Delegate -------------------------------------------------------------------------------------

void DelegadoConAltos::olvidar() {
    _altos.clear();
    _estimados.clear();
    _medidas.clear();
}

void DelegadoConAltos::olvidarFila(int fila) {
    for (auto it = _altos.begin(); it != _altos.end();) {
        if (int(it.key() >> 32) != fila) {
            ++it;
            continue;
        }
        // The highest row measured stays as it was: a bound, not an exact count.
        Medidas &m = _medidas[int(quint32(it.key()))];
        m.suma -= *it;
        --m.filas;
        it = _altos.erase(it);
    }
}

bool DelegadoConAltos::estima(const QAbstractItemModel *modelo) const {
    return modelo && modelo->rowCount() > kFilasMedidasEnteras;
}

int DelegadoConAltos::_medida(const QModelIndex &i, int ancho) const {
    const int alto = medida(i, ancho);
    const quint64 clave = claveDeAlto(i.row(), ancho);
    Medidas &m = _medidas[ancho];
    if (const auto it = _altos.find(clave); it != _altos.end()) {
        m.suma += alto - std::exchange(*it, alto);
        return alto;
    }
    _altos.insert(clave, alto);
    m.suma += alto;
    ++m.filas;
    m.ultimaFila = std::max(m.ultimaFila, i.row());
    return alto;
}

int DelegadoConAltos::alto(const QModelIndex &i, int ancho) const {
    if (const auto it = _altos.constFind(claveDeAlto(i.row(), ancho)); it != _altos.cend())
        return *it;
    if (!estima(i.model()))
        return _medida(i, ancho);
    if (const auto it = _estimados.constFind(ancho); it != _estimados.cend())
        return *it;
    const int alto = _medida(i, ancho);
    _estimados.insert(ancho, alto);
    return alto;
}

int DelegadoConAltos::medir(const QModelIndex &i, int ancho) const {
    if (!esSuyo(i.model()) || _altos.contains(claveDeAlto(i.row(), ancho)))
        return 0;
    const int antes = alto(i, ancho);
    if (_altos.contains(claveDeAlto(i.row(), ancho)))
        return 0; // it was the first one at this width: its height is the estimate
    return _medida(i, ancho) - antes;
}

int DelegadoConAltos::altoDeLasFilas(const QAbstractItemModel *modelo, const QModelIndex &raiz, int filas,
                                     int ancho) const {
    if (filas <= 0)
        return 0;
    const auto porFila = [&] {
        int total = 0;
        for (int i = 0; i < filas; ++i)
            total += alto(modelo->index(i, 0, raiz), ancho);
        return total;
    };
    if (raiz.isValid() || !estima(modelo))
        return porFila();
    // Every row not measured at this width takes the estimate: once the estimate is known, the sum
    // needs only the rows measured, as long as all of them are among the first `filas`.
    (void)alto(modelo->index(0, 0, raiz), ancho);
    const auto estimado = _estimados.constFind(ancho);
    const auto medidas = _medidas.constFind(ancho);
    if (estimado == _estimados.cend() || medidas == _medidas.cend() || medidas->ultimaFila >= filas)
        return porFila();
    return int(qint64(filas - medidas->filas) * *estimado + medidas->suma);
}

QSize DelegadoConAltos::sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &i) const {
    // A view asks for sizes without a rectangle: the rows take its whole width.
    int ancho = opcion.rect.width();
    if (ancho <= 0)
        if (const auto *vista = qobject_cast<const QAbstractItemView *>(opcion.widget))
            ancho = vista->viewport()->width();
    if (ancho <= 0)
        ancho = 600;
    if (!esSuyo(i.model()))
        return QSize(ancho, 44);
    return QSize(ancho, alto(i, ancho));
}

// ---- List -----------------------------------------------------------------------------------------

FilasMedidas::FilasMedidas(DelegadoConAltos *delegado, QWidget *padre)
    : FilasDeLista(padre), _delegadoConAltos(delegado) {
    delegado->setParent(this);
    setUniformItemSizes(false);
    // The rows' heights follow the width: resizeEvent lays them out again when it changes. The
    // view's own adjusting would do it after a new height instead, at its next paint, which then
    // paints the window once more.
    setResizeMode(QListView::Fixed);
    setItemDelegate(delegado);
}

int FilasMedidas::_anchoDeFilas() const {
    const int ancho = viewport()->width();
    return ancho > 0 ? ancho : 600;
}

int FilasMedidas::heightForWidth(int) const {
    // The sum the base class takes, without building an item option per row.
    if (!model())
        return 0;
    // Until a layout gives the list its place, its width is a default one: a row measured at it
    // would be measured for nothing.
    if (!testAttribute(Qt::WA_Resized))
        return height();
    const int n = model()->rowCount(rootIndex());
    return _delegadoConAltos->altoDeLasFilas(model(), rootIndex(), n, _anchoDeFilas()) + n * 2 * spacing();
}

int FilasMedidas::_medirZona(const QRect &zona) {
    if (zona.isEmpty() || !_delegadoConAltos->estima(model()))
        return 0;
    int arriba = 0;
    // A row measured taller pushes the next ones down, out of the zone; one measured shorter
    // pulls more in, which are measured in the next round.
    for (int vuelta = 0; vuelta < 16; ++vuelta) {
        bool cambio = false;
        QModelIndex i = indexAt(QPoint(viewport()->width() / 2, zona.top()));
        for (; i.isValid(); i = i.siblingAtRow(i.row() + 1)) {
            const QRect fila = visualRect(i);
            if (fila.top() > zona.bottom())
                break;
            if (const int d = _delegadoConAltos->medir(i, fila.width()); d != 0) {
                cambio = true;
                if (fila.top() < zona.top())
                    arriba += d;
            }
        }
        if (!cambio)
            break;
        doItemsLayout();
        _medir();
    }
    return arriba;
}

QAbstractScrollArea *FilasMedidas::_paginaDeArriba() const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *pagina = qobject_cast<QAbstractScrollArea *>(w))
            return pagina;
    return nullptr;
}

QRect FilasMedidas::_zonaALaVista() const {
    QRect zona = viewport()->rect();
    if (QAbstractScrollArea *pagina = _paginaDeArriba())
        zona &= QRect(viewport()->mapFrom(pagina->viewport(), QPoint(0, 0)), pagina->viewport()->size());
    else
        zona &= QRect(viewport()->mapFrom(window(), QPoint(0, 0)), window()->size());
    return zona;
}

void FilasMedidas::_medirAntesDeDisponer(const QRect &zona) {
    if (zona.isEmpty() || !_delegadoConAltos->estima(model()))
        return;
    const int ancho = _anchoDeFilas();
    const int n = model()->rowCount(rootIndex());
    // Top down, so that a row measured moves the ones after it to where the layout will put them.
    int y = 0;
    for (int fila = 0; fila < n && y <= zona.bottom(); ++fila) {
        const QModelIndex i = model()->index(fila, 0, rootIndex());
        int alto = _delegadoConAltos->alto(i, ancho);
        if (y + alto > zona.top())
            alto += _delegadoConAltos->medir(i, ancho);
        y += alto + 2 * spacing();
    }
}

void FilasMedidas::_alDesplazar() {
    if (_corrigiendo || !_pagina || !isVisible())
        return;
    QRect zona = viewport()->rect();
    zona &= QRect(viewport()->mapFrom(_pagina->viewport(), QPoint(0, 0)), _pagina->viewport()->size());
    const int arriba = _medirZona(zona);
    if (arriba == 0)
        return;
    // The row cut by the top of the page grew or shrank: the page follows, so what the user is
    // reading stays where it was.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QScopedValueRollback corrigiendo(_corrigiendo, true);
    QScrollBar *barra = _pagina->verticalScrollBar();
    barra->setValue(barra->value() + arriba);
}

void FilasMedidas::showEvent(QShowEvent *e) {
    FilasDeLista::showEvent(e);
    QAbstractScrollArea *pagina = _paginaDeArriba();
    if (pagina == _pagina)
        return;
    disconnect(_desplazamiento);
    _pagina = pagina;
    if (pagina)
        _desplazamiento = connect(pagina->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                  &FilasMedidas::_alDesplazar);
}

void FilasMedidas::rowsInserted(const QModelIndex &padre, int desde, int hasta) {
    FilasDeLista::rowsInserted(padre, desde, hasta);
    // The rows are laid out and the list takes its new height before the window paints: left to
    // the view's own later turn, the rows that came would paint the window twice, once as it was
    // and once with them.
    doItemsLayout();
    _medir();
}

void FilasMedidas::reset() {
    FilasDeLista::reset();
    // Other rows in a list already in place: the ones that come into view are measured before the
    // list takes its height and lays them out, so that their first paint does not lay them out
    // again and paint the window once more.
    if (!isVisible() || !testAttribute(Qt::WA_Resized))
        return;
    _medirAntesDeDisponer(_zonaALaVista());
    doItemsLayout();
    _medir();
}

void FilasMedidas::resizeEvent(QResizeEvent *e) {
    // Only the width moves the rows. The rows that will be in view are measured before the list
    // takes its height and lays them out, so the first paint at this width finds them measured and
    // does not lay them out again, change the list's height and paint the window once more.
    const bool otroAncho = e->size().width() != e->oldSize().width();
    if (otroAncho)
        _medirAntesDeDisponer(_zonaALaVista());
    FilasDeLista::resizeEvent(e);
    if (otroAncho)
        doItemsLayout();
}

void FilasMedidas::paintEvent(QPaintEvent *e) {
    // Rows that come into view other than by a scroll of the page (the first frame, a new width).
    _medirZona(e->rect());
    FilasDeLista::paintEvent(e);
}

void MaquetasCercanas::olvidarFila(int fila) {
    _maquetas.removeIf([fila](QHash<quint64, std::shared_ptr<const void>>::iterator it) {
        return int(it.key() >> 32) == fila;
    });
}

} // namespace tavia
