#include "piezas/busqueda.h"

#include "marca/iconos.h"
#include "marca/marca.h"
#include "piezas/accesible.h"
#include "piezas/campo.h"
#include "piezas/disposicion.h"
#include "piezas/ir_arriba.h"
#include "piezas/trazos.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace tavia {

// ---- BorrarLaBusqueda -------------------------------------------------------------------------

namespace {

class Cruz : public Pulsable {
public:
    Cruz(std::function<void()> alPulsar, QWidget *padre)
        : Pulsable(nullptr, std::move(alPulsar), u"Borrar la búsqueda"_s, 0, padre) {
        setFixedSize(13 + 2 * 5, 13 + 2 * 5);
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        trazos::pintar(p, QRectF(5, 5, 13, 13), iconoSvg(u"cruz"), Colores::de().apagado);
    }
};

// The search button: magenta box, ink text; dimmed and inert while a search runs.
class BotonDeBuscar : public Pulsable {
public:
    BotonDeBuscar(const QString &texto, QWidget *padre)
        : Pulsable(nullptr, {}, texto, 0, padre), _texto(texto) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setApagado(bool apagado) {
        _apagado = apagado;
        update();
    }
    QSize sizeHint() const override {
        const Estilo e = estilo();
        return QSize(qCeil(anchoDe(_texto, e) + 36), qCeil(e.altoDeLinea() + 18));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    static Estilo estilo() { return Letra::manrope(13, {.color = marca::tinta(), .peso = 700}); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(_apagado ? 0.6 : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(marca::magenta());
        p.drawRoundedRect(QRectF(rect()), 9, 9);
        const Estilo e = estilo();
        p.setFont(e.fuente);
        p.setPen(marca::tinta());
        p.drawText(QPointF(18, (height() - e.altoDeLinea()) / 2 + e.lineaBase()), _texto);
    }

private:
    QString _texto;
    bool _apagado = false;
};

} // namespace

BorrarLaBusqueda::BorrarLaBusqueda(QLineEdit *controlador, std::function<void()> alBorrar, QWidget *padre)
    : QWidget(padre), _controlador(controlador), _boton(new Cruz(std::move(alBorrar), this)) {
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(6, 0, 0, 0);
    fila->setSpacing(0);
    fila->addWidget(_boton);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (controlador)
        connect(controlador, &QLineEdit::textChanged, this, &BorrarLaBusqueda::_seguir);
    _seguir();
}

void BorrarLaBusqueda::_seguir() {
    setVisible(_controlador && !_controlador->text().isEmpty());
}

// ---- CajaDeBusqueda ---------------------------------------------------------------------------

CajaDeBusqueda::CajaDeBusqueda(const OpcionesDeBusqueda &o, QWidget *padre)
    : QWidget(padre), _campo(new EntradaDeCampo(this)), _alBuscar(o.alBuscar) {
    auto *fila = new QHBoxLayout(this);
    // The border's pixel comes on top of the padding.
    fila->setContentsMargins(15, 8, 8, 8);
    fila->setSpacing(0);
    fila->addWidget(new Isotipo(20, Tinta(&Colores::magenta), this), 0, Qt::AlignVCenter);
    fila->addSpacing(12);
    static_cast<EntradaDeCampo *>(_campo)->setFondo(Tinta(&Colores::superficie));
    _campo->setPlaceholderText(o.pista);
    // Named by what it asks for, until the page names it otherwise.
    _campo->setAccessibleName(o.pista);
    _campo->setFont(Letra::manrope(14.5).fuente);
    _campo->setTextMargins(0, 9, 0, 9);
    _campo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fila->addWidget(_campo, 1, Qt::AlignVCenter);
    _borrar = new BorrarLaBusqueda(_campo, o.alBorrar, this);
    fila->addWidget(_borrar, 0, Qt::AlignVCenter);
    fila->addSpacing(6);
    _boton = new BotonDeBuscar(o.textoDelBoton, this);
    fila->addWidget(_boton, 0, Qt::AlignVCenter);
    connect(_campo, &QLineEdit::returnPressed, this, [this] {
        if (_alBuscar)
            _alBuscar();
    });
    if (o.alCambiar)
        connect(_campo, &QLineEdit::textChanged, this, [f = o.alCambiar](const QString &t) { f(t); });
    // Ctrl+F finds on the page that shows the box: only a box on screen takes it.
    auto *buscar = new QShortcut(QKeySequence::Find, this);
    buscar->setContext(Qt::WindowShortcut);
    connect(buscar, &QShortcut::activated, this, [this] {
        accesible::aLaVista(_campo, _campo->rect());
        _campo->setFocus(Qt::ShortcutFocusReason);
        _campo->selectAll();
    });
    seguirAlTema(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _ocupada = !o.ocupada;
    setOcupada(o.ocupada);
}

void CajaDeBusqueda::setOcupada(bool ocupada) {
    if (ocupada == _ocupada)
        return;
    _ocupada = ocupada;
    auto *boton = static_cast<BotonDeBuscar *>(_boton);
    boton->setApagado(ocupada);
    if (ocupada)
        boton->setAlPulsar({});
    else
        boton->setAlPulsar([this] {
            if (_alBuscar)
                _alBuscar();
        });
}

void CajaDeBusqueda::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Colores::de().superficie);
    p.setPen(QPen(marca::magenta(), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ---- ListaConBuscadorFijo ---------------------------------------------------------------------

void alPrincipio(Desplazamiento *controlador) {
    if (!controlador || !controlador->enlazado())
        return;
    controlador->vista()->verticalScrollBar()->setValue(0);
}

namespace {

QWidget *bloque(QWidget *hijo, qreal anchoMaximo) {
    auto *caja = new QWidget;
    auto *capa = new QVBoxLayout(caja);
    capa->setSpacing(0);
    capa->addWidget(new Columna(hijo, anchoMaximo));
    return caja;
}

// The strip behind the pinned search block, painted with the page background.
class Franja : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Colores::de().fondo);
    }
};

// The list's own scroll area: what Tab reaches comes into view as the kit brings it, clear of the
// pinned strip, where Qt's own scroll area would bring it right under the strip again.
class VistaDeLaLista : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool siguiente) override {
        if (!QWidget::focusNextPrevChild(siguiente))
            return false;
        if (QWidget *foco = focusWidget())
            accesible::aLaVista(foco, foco->rect());
        return true;
    }
};

int altoPara(QWidget *w, int ancho) {
    if (QLayout *l = w->layout(); l && l->hasHeightForWidth())
        return l->totalHeightForWidth(ancho);
    return w->sizeHint().height();
}

} // namespace

ListaConBuscadorFijo::ListaConBuscadorFijo(Desplazamiento *controlador, QWidget *cabecera, QWidget *buscador,
                                           QWidget *cuerpo, qreal anchoMaximo, QWidget *padre)
    : QWidget(padre), _vista(new VistaDeLaLista) {
    sinParadaDelTabulador(_vista);
    _contenido = new QWidget;
    auto *columna = new QVBoxLayout(_contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _bloqueDeCabecera = bloque(cabecera, anchoMaximo);
    _hueco = new QWidget;
    _hueco->setFixedHeight(0);
    _bloqueDeCuerpo = bloque(cuerpo, anchoMaximo);
    columna->addWidget(_bloqueDeCabecera);
    columna->addWidget(_hueco);
    columna->addWidget(_bloqueDeCuerpo);
    columna->addStretch(1);

    _vista->setFrameShape(QFrame::NoFrame);
    _vista->setWidgetResizable(true);
    _vista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _vista->viewport()->setAutoFillBackground(false);
    _vista->setWidget(_contenido);
    _contenido->setAutoFillBackground(false);

    // The search block lives over the scrolling content, in a place of its own.
    _franja = new Franja(_vista->viewport());
    auto *capaFranja = new QVBoxLayout(_franja);
    capaFranja->setSpacing(0);
    capaFranja->addWidget(new Columna(buscador, anchoMaximo));
    _franja->raise();
    // Painted over the page, and so after it in the tree: Tab reads the search between the header
    // and the results, as they stand, and brings nothing into view under it.
    accesible::esFranjaFija(_franja);
    accesible::leerAntesDe(_franja, _bloqueDeCuerpo);

    _ajustarMargen();
    new VigiaDeVentana(this, [this] { _ajustarMargen(); });

    _irArriba = new ConIrArriba(_vista, 13, this);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(_irArriba);

    QScrollBar *barra = _vista->verticalScrollBar();
    connect(barra, &QScrollBar::rangeChanged, this, [this] {
        // A clamp after the content changed size is not the user scrolling.
        _ajustandoRango = true;
        QTimer::singleShot(0, this, [this] { _ajustandoRango = false; });
    });
    connect(barra, &QScrollBar::valueChanged, this, [this] {
        _colocar();
        if (_ajustandoRango)
            return;
        // Only a text field lets go: a control that Tab brought into view keeps the keyboard.
        QWidget *foco = QApplication::focusWidget();
        if (foco && isAncestorOf(foco) && foco->testAttribute(Qt::WA_InputMethodEnabled))
            foco->clearFocus();
    });
    _vista->viewport()->installEventFilter(this);
    _contenido->installEventFilter(this);
    _bloqueDeCabecera->installEventFilter(this);
    _franja->installEventFilter(this);
    if (controlador)
        controlador->enlazar(_vista);
}

void ListaConBuscadorFijo::_ajustarMargen() {
    const int lado = qRound(margenLateral(this));
    _bloqueDeCabecera->layout()->setContentsMargins(lado, 4, lado, 11);
    _franja->layout()->setContentsMargins(lado, 0, lado, 12);
    _bloqueDeCuerpo->layout()->setContentsMargins(lado, 0, lado, 73);
    _colocar();
}

bool ListaConBuscadorFijo::fijado() const {
    return _vista->verticalScrollBar()->value() >= _bloqueDeCabecera->height() &&
           _vista->verticalScrollBar()->value() > 0;
}

void ListaConBuscadorFijo::_colocar() {
    const int ancho = _vista->viewport()->width();
    const int alto = altoPara(_franja, ancho);
    if (_hueco->height() != alto)
        _hueco->setFixedHeight(alto);
    const int desplazado = _vista->verticalScrollBar()->value();
    const int y = std::max(0, _bloqueDeCabecera->geometry().bottom() + 1 - desplazado);
    _franja->setGeometry(0, y, ancho, alto);
    _franja->raise();
}

bool ListaConBuscadorFijo::eventFilter(QObject *o, QEvent *e) {
    switch (e->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
        QTimer::singleShot(0, this, [this] { _colocar(); });
        if (o == _vista->viewport() && e->type() == QEvent::Resize)
            _colocar();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(o, e);
}

// ---- FilasDeLista -----------------------------------------------------------------------------

namespace {
const QEvent::Type kDisponerLasFilas = QEvent::Type(QEvent::registerEventType());
} // namespace

FilasDeLista::FilasDeLista(QWidget *padre) : QListView(padre) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

int FilasDeLista::heightForWidth(int) const {
    if (!model())
        return 0;
    const int n = model()->rowCount(rootIndex());
    if (n == 0)
        return 0;
    if (uniformItemSizes())
        return n * (sizeHintForRow(0) + 2 * spacing());
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += sizeHintForRow(i) + 2 * spacing();
    return total;
}

QSize FilasDeLista::sizeHint() const {
    return QSize(QListView::sizeHint().width(), heightForWidth(width()));
}

void FilasDeLista::_medir() {
    const int alto = heightForWidth(width());
    if (alto != height()) {
        setFixedHeight(alto);
        updateGeometry();
    }
}

void FilasDeLista::setModel(QAbstractItemModel *modelo) {
    ++_generacion;
    QListView::setModel(modelo);
}

void FilasDeLista::rowsInserted(const QModelIndex &padre, int desde, int hasta) {
    ++_generacion;
    QListView::rowsInserted(padre, desde, hasta);
    QTimer::singleShot(0, this, [this] { _medir(); });
}

void FilasDeLista::rowsAboutToBeRemoved(const QModelIndex &padre, int desde, int hasta) {
    ++_generacion;
    QListView::rowsAboutToBeRemoved(padre, desde, hasta);
    QTimer::singleShot(0, this, [this] { _medir(); });
}

void FilasDeLista::dataChanged(const QModelIndex &desde, const QModelIndex &hasta,
                               const QList<int> &papeles) {
    QListView::dataChanged(desde, hasta, papeles);
    _disponerAntesDePintar();
}

void FilasDeLista::reset() {
    ++_generacion;
    QListView::reset();
    // Other rows: the keyboard is on none of their buttons.
    _pieza = 0;
    _nombrar();
    _medir();
}

void FilasDeLista::_disponerAntesDePintar() {
    // Qt lays the rows out again after a change of their data on a timer, which fires after the
    // repaint the change asked for. A list repainted whole is laid out by that paint, which then
    // asks for one more. A posted event of normal priority runs before the repaint, which Qt posts
    // at low priority, and a model that changes row by row is still laid out once.
    if (std::exchange(_disposicionPedida, true))
        return;
    QCoreApplication::postEvent(this, new QEvent(kDisponerLasFilas));
}

bool FilasDeLista::event(QEvent *e) {
    if (e->type() != kDisponerLasFilas)
        return QListView::event(e);
    _disposicionPedida = false;
    executeDelayedItemsLayout();
    return true;
}

void FilasDeLista::resizeEvent(QResizeEvent *e) {
    QListView::resizeEvent(e);
    if (!uniformItemSizes())
        _medir();
}

bool FilasDeLista::viewportEvent(QEvent *e) {
    // The rows never scroll by themselves: the wheel goes to the page around them.
    if (e->type() == QEvent::Wheel)
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *pagina = qobject_cast<QAbstractScrollArea *>(w))
                return QCoreApplication::sendEvent(pagina->viewport(), e);
    return QListView::viewportEvent(e);
}

void FilasDeLista::currentChanged(const QModelIndex &actual, const QModelIndex &anterior) {
    QListView::currentChanged(actual, anterior);
    if (!_conSuPieza) {
        // The arrows, a search by the row's first letters or the list itself: the row holds the focus.
        _pieza = 0;
        _nombrar();
    }
    // The page scrolls, not the list: the current row comes into the page's view, unless the
    // pointer made it current, which would move the row away from under it.
    if (actual.isValid() && !_conElPuntero)
        _mostrar(visualRect(actual));
}

void FilasDeLista::_mostrar(const QRect &caja) {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            const QPoint arriba = viewport()->mapTo(area->widget(), caja.topLeft());
            area->ensureVisible(arriba.x(), arriba.y() + caja.height() / 2, 0, caja.height() / 2 + 60);
            break;
        }
}

QList<BlancoDeFila> FilasDeLista::blancos(int fila) const {
    const QModelIndex i = model() ? model()->index(fila, 0, rootIndex()) : QModelIndex();
    if (!i.isValid())
        return {};
    return {BlancoDeFila{visualRect(i), {}, 8, {}}};
}

int FilasDeLista::blancoEn(int fila, const QPoint &punto) const {
    const QList<BlancoDeFila> todos = blancos(fila);
    for (int k = int(todos.size()) - 1; k >= 0; --k)
        if (todos[k].caja.contains(punto))
            return k;
    return -1;
}

QVariant FilasDeLista::_idDeFila(int fila) const {
    return model() ? model()->index(fila, 0, rootIndex()).data(Qt::UserRole) : QVariant();
}

void FilasDeLista::_pulsarBlanco(int, int) {}

int FilasDeLista::_filaConBlancos(int fila, int paso) const {
    const int n = model() ? model()->rowCount(rootIndex()) : 0;
    for (int k = fila; k >= 0 && k < n; k += paso)
        if (!blancos(k).isEmpty())
            return k;
    return -1;
}

void FilasDeLista::enfocar(int fila, int pieza) {
    const QModelIndex i = model() ? model()->index(fila, 0, rootIndex()) : QModelIndex();
    if (!i.isValid())
        return;
    const QList<BlancoDeFila> todos = blancos(fila);
    {
        const QScopedValueRollback conSuPieza(_conSuPieza, true);
        setCurrentIndex(i);
    }
    _pieza = std::clamp(pieza, 0, int(std::max<qsizetype>(1, todos.size())) - 1);
    _porElTeclado = true;
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // The row, and within it the piece when the row is taller than the page shows.
    _mostrar(visualRect(i));
    if (_pieza > 0 && _pieza < todos.size())
        _mostrar(todos[_pieza].anillo.isEmpty() ? todos[_pieza].caja : todos[_pieza].anillo.toAlignedRect());
    viewport()->update();
    _nombrar();
    QAccessibleEvent evento(this, QAccessible::Focus);
    evento.setChild(fila);
    QAccessible::updateAccessibility(&evento);
}

void FilasDeLista::_nombrar() {
    const QModelIndex i = currentIndex();
    const QList<BlancoDeFila> todos = i.isValid() && _pieza > 0 ? blancos(i.row()) : QList<BlancoDeFila>{};
    if (_pieza > 0 && _pieza < todos.size()) {
        if (!std::exchange(_nombrado, true))
            _nombrePropio = accessibleName();
        setAccessibleName(todos[_pieza].etiqueta);
    } else if (std::exchange(_nombrado, false)) {
        setAccessibleName(_nombrePropio);
    }
}

bool FilasDeLista::pulsar(int fila, int pieza) {
    if (pieza < 0 || pieza >= blancos(fila).size())
        return false;
    _pulsarBlanco(fila, pieza);
    return true;
}

void FilasDeLista::tocar(const QPoint &punto) {
    const QModelIndex i = indexAt(punto);
    if (!i.isValid())
        return;
    if (const int k = blancoEn(i.row(), punto); k >= 0)
        _pulsarBlanco(i.row(), k);
}

void FilasDeLista::mousePressEvent(QMouseEvent *e) {
    _porElTeclado = false;
    const QScopedValueRollback conElPuntero(_conElPuntero, true);
    if (e->button() != Qt::LeftButton) {
        _pulsada.reset();
        QListView::mousePressEvent(e);
        viewport()->update();
        return;
    }
    // The view's own press would follow the pointer with the current row while the button is held;
    // the press is kept here, and the row it fell on becomes the keyboard's place. The row itself,
    // not the button pressed: a sentence typed next must not press that button again at its first
    // blank.
    const QPoint punto = e->position().toPoint();
    const QModelIndex i = indexAt(punto);
    const int k = i.isValid() ? blancoEn(i.row(), punto) : -1;
    _pulsada.reset();
    if (k >= 0) {
        _pulsada = Pulsacion{i.row(), k, _idDeFila(i.row()), _generacion};
        setCurrentIndex(i);
        _pieza = 0;
        _nombrar();
    }
    viewport()->update();
    e->accept();
}

void FilasDeLista::mouseDoubleClickEvent(QMouseEvent *e) {
    // A second click soon after the first is one more click, as on every tap target.
    if (e->button() == Qt::LeftButton)
        mousePressEvent(e);
    else
        QListView::mouseDoubleClickEvent(e);
}

void FilasDeLista::mouseMoveEvent(QMouseEvent *e) {
    if (_pulsada && (e->buttons() & Qt::LeftButton)) {
        e->accept();
        return;
    }
    const QScopedValueRollback conElPuntero(_conElPuntero, true);
    QListView::mouseMoveEvent(e);
}

void FilasDeLista::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        const QScopedValueRollback conElPuntero(_conElPuntero, true);
        QListView::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    const std::optional<Pulsacion> pulsada = std::exchange(_pulsada, std::nullopt);
    if (!pulsada)
        return;
    const QPoint punto = e->position().toPoint();
    const QModelIndex i = indexAt(punto);
    if (!i.isValid() || blancoEn(i.row(), punto) != pulsada->pieza)
        return;
    // The same record: the same row while the rows stand as they were, else the row whose id is
    // the one pressed; a record without an id is lost with the rows it was among.
    const bool misma = pulsada->generacion == _generacion
                           ? i.row() == pulsada->fila
                           : pulsada->id.isValid() && _idDeFila(i.row()) == pulsada->id;
    if (misma)
        _pulsarBlanco(i.row(), pulsada->pieza);
}

void FilasDeLista::hideEvent(QHideEvent *e) {
    _pulsada.reset();
    QListView::hideEvent(e);
}

void FilasDeLista::keyPressEvent(QKeyEvent *e) {
    const QModelIndex i = currentIndex();
    const bool sola = e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier;
    _porElTeclado = true;
    if (i.isValid() && sola &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        viewport()->update();
        pulsar(i.row(), _pieza);
        return;
    }
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    // The arrows, Home, End and the page keys move between rows; a letter only looks for a row
    // that starts with it. No letter acts on a row: a sentence typed on the list changes nothing.
    QListView::keyPressEvent(e);
    viewport()->update();
}

void FilasDeLista::focusInEvent(QFocusEvent *e) {
    // The view's own makes the first row current on any focus but the pointer's, and the page would
    // scroll to it; here only Tab and Shift+Tab bring the keyboard to a row, and the pointer's
    // press puts it on the row pressed.
    QAbstractScrollArea::focusInEvent(e);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->update();
    const bool adelante = e->reason() == Qt::TabFocusReason;
    if (!adelante && e->reason() != Qt::BacktabFocusReason)
        return;
    const int n = model() ? model()->rowCount(rootIndex()) : 0;
    if (n == 0)
        return;
    int fila = -1;
    if (_tabPorLasFilas)
        fila = adelante ? _filaConBlancos(0, 1) : _filaConBlancos(n - 1, -1);
    else if (currentIndex().isValid() && !blancos(currentIndex().row()).isEmpty())
        fila = currentIndex().row();
    else
        fila = _filaConBlancos(0, 1);
    if (fila < 0)
        return;
    // Tab comes in at the row, Shift+Tab at its last button, as they would reach the buttons of a row
    // made of widgets.
    enfocar(fila, adelante ? 0 : int(blancos(fila).size()) - 1);
}

bool FilasDeLista::focusNextPrevChild(bool siguiente) {
    const QModelIndex i = currentIndex();
    if (hasFocus() && i.isValid()) {
        const int n = int(blancos(i.row()).size());
        if (siguiente && _pieza + 1 < n) {
            enfocar(i.row(), _pieza + 1);
            return true;
        }
        if (!siguiente && _pieza > 0) {
            enfocar(i.row(), _pieza - 1);
            return true;
        }
        if (_tabPorLasFilas) {
            if (const int fila = _filaConBlancos(i.row() + (siguiente ? 1 : -1), siguiente ? 1 : -1);
                fila >= 0) {
                enfocar(fila, siguiente ? 0 : int(blancos(fila).size()) - 1);
                return true;
            }
        }
    }
    // Past the first or the last piece the keyboard leaves the list.
    return QListView::focusNextPrevChild(siguiente);
}

} // namespace tavia
