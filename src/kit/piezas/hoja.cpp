/*
 * Builds the sheet with its grip, title row, close button and content, and puts a picker and a
 * plain explanation on top of it. abrir makes the sheet, lets the caller's function build the
 * content, and then places it over the navigator and gives it the keyboard. In the picker the
 * options go into a model, a filter box may narrow that model, and a list view draws the rows
 * through a delegate. A chosen row goes through cerrar to terminar, and the callback given at
 * opening completes the caller's future.
 */
#include "piezas/hoja.h"
#include "piezas/disposicion.h"

#include "marca/iconos.h"
#include "piezas/chips.h"
#include "piezas/desplazable.h"
#include "piezas/formato.h"
#include "piezas/navegacion.h"
#include "piezas/sin_corte.h"
#include "piezas/texto.h"
#include "piezas/trazos.h"
#include "tema/colores.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QAbstractListModel>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// The 30 × 30 close box, 44 high as a tap target.
class BotonCerrar : public Pulsable {
public:
    BotonCerrar(std::function<void()> alPulsar, QWidget *padre)
        : Pulsable(nullptr, std::move(alPulsar), u"Cerrar"_s, 44, padre) {
        setFixedSize(30, 44);
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centred in the height: (44 - 30) / 2 = 7, so the box spans y 7 to 37 and the 14 × 14
        // cross starts at (8, 15).
        const QRectF caja(0, (height() - 30) / 2.0, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(c.acentoTenue);
        p.drawRoundedRect(caja, 8, 8);
        trazos::pintar(p, QRectF(caja.center() - QPointF(7, 7), QSizeF(14, 14)), iconoSvg(u"cruz_gruesa"),
                       c.texto);
    }
};

} // namespace

// ---- Hoja -------------------------------------------------------------------------------------

Hoja::Hoja(Navegador *navegador, const QString &titulo, AlTerminar alTerminar)
    : CapaDeHoja(navegador, {.tope = 0.70, .topeDeLaVentana = true, .sombra = true, .arrastrable = true},
                 std::move(alTerminar)),
      _titulo(titulo) {
    setAccessibleName(titulo);
    auto *columna = new QVBoxLayout(panel());
    columna->setContentsMargins(18, 14, 18, 26);
    columna->setSpacing(0);
    columna->addWidget(nuevaAsa(2), 0, Qt::AlignHCenter);
    columna->addSpacing(14);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(0);
    auto *rotulo = new Texto(titulo, Letra::manrope(13.5, {.color = &Colores::tinta, .peso = 700}));
    // The title takes all the spare width, which keeps the close button at the right edge.
    rotulo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fila->addWidget(rotulo, 1, Qt::AlignVCenter);
    fila->addWidget(new BotonCerrar([this] { cerrar(); }, panel()));
    columna->addLayout(fila);
    columna->addSpacing(6);
}

// The content is built before the sheet is placed, so the builder gets a sheet that is not on the
// navigator yet. A builder that is empty or returns null leaves a sheet with its title row alone.
Hoja *Hoja::abrir(QWidget *contexto, const Contenido &contenido, const QString &titulo,
                  AlTerminar alTerminar) {
    Navegador *navegador = Navegador::de(contexto);
    if (!navegador) {
        // The callback runs before abrir returns, so callers must have their promise and future
        // ready beforehand, as mostrarHoja and explicarEnHoja do.
        if (alTerminar)
            alTerminar(std::nullopt);
        return nullptr;
    }
    auto *hoja = new Hoja(navegador, titulo, std::move(alTerminar));
    if (contenido) {
        hoja->_contenido = contenido(*hoja);
        // The cast relies on the constructor having given panel() a QVBoxLayout. The stretch of 1
        // hands the content the height left under the title.
        if (hoja->_contenido)
            static_cast<QVBoxLayout *>(hoja->panel()->layout())->addWidget(hoja->_contenido, 1);
    }
    navegador->ponerEncima(hoja);
    hoja->colocar();
    hoja->tomarElTeclado(hoja->_contenido);
    return hoja;
}

Hoja::~Hoja() = default;

void Hoja::cerrar(std::optional<QVariant> valor) {
    terminar(std::move(valor));
}

// ---- The option list --------------------------------------------------------------------------

namespace {

// Space above and below a row's content; altoDeFila adds it and paint takes it off again.
constexpr qreal kRellenoFila = 11;
constexpr qreal kAltoMinimoFila = 44;
constexpr qreal kDesdeElTexto = 18 + 12; // tick and gap before the label

Estilo estiloDeOpcion() {
    return Letra::manrope(13.5, {.alto = 1.35, .color = &Colores::tintaMedia});
}

// The label's lines at a width, with the style's line height.
qreal altoDelTexto(const QString &texto, qreal ancho) {
    // Text, font, wrap mode and width here must match those in PintorDeOpcion::paint, or the
    // height reserved for a row would not fit the lines drawn in it.
    const Estilo e = estiloDeOpcion();
    QTextLayout capa(conCortes(texto), e.fuente);
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(o);
    capa.beginLayout();
    int lineas = 0;
    for (QTextLine l = capa.createLine(); l.isValid(); l = capa.createLine()) {
        // A row narrower than the label's offset of 30 would give a negative width: 20 - 30 = -10
        // becomes 1.
        l.setLineWidth(std::max<qreal>(1, ancho));
        ++lineas;
    }
    capa.endLayout();
    // At least one line is counted, so an empty label still gets a line's height.
    return std::max(1, lineas) * e.altoDeLinea();
}

// Content is at least the 18 of the tick, plus 11 above, 11 below and 1 more. A content of 18
// gives 41, raised to the minimum of 44; one of 40 gives 63.
qreal altoDeFila(const QString &texto, qreal anchoDeFila) {
    const qreal contenido = std::max<qreal>(18, altoDelTexto(texto, anchoDeFila - kDesdeElTexto));
    return std::max(kAltoMinimoFila, 2 * kRellenoFila + contenido + 1);
}

// Keeps every option in _todas and, in _visibles, the positions of those that pass the filter. A
// row number is a position in _visibles, never directly in _todas. _todas does not change after
// construction, so the stored positions stay valid.
class ModeloDeOpciones : public QAbstractListModel {
public:
    ModeloDeOpciones(QList<OpcionDeHoja> opciones, QObject *padre)
        : QAbstractListModel(padre), _todas(std::move(opciones)) {
        // An empty filter lets every option in; without this call the list would start with no
        // rows.
        filtrar({});
    }
    // The list is flat: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(_visibles.size()); }
    QVariant data(const QModelIndex &i, int rol) const override {
        if (!i.isValid() || i.row() >= _visibles.size())
            return {};
        const OpcionDeHoja &o = _todas[_visibles[i.row()]];
        switch (rol) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return o.texto;
        // The value the sheet closes with; the picker reads it through this role.
        case Qt::UserRole:
            return o.valor;
        default:
            return {};
        }
    }
    void filtrar(const QString &filtro) {
        // Both the filter and the labels go through sinTildes, so accents do not matter on either
        // side. The match may fall anywhere in the label, and a filter of blanks counts as empty.
        const QString f = formato::sinTildes(filtro.trimmed());
        // A full reset, not row removals: it also invalidates persistent indexes, so a row held as
        // pressed in the list is forgotten when the filter changes.
        beginResetModel();
        _visibles.clear();
        for (qsizetype i = 0; i < _todas.size(); ++i)
            if (f.isEmpty() || formato::sinTildes(_todas[i].texto).contains(f))
                _visibles.append(int(i));
        endResetModel();
    }
    QStringList textosVisibles() const {
        QStringList r;
        for (int i : _visibles)
            r.append(_todas[i].texto);
        return r;
    }

private:
    QList<OpcionDeHoja> _todas;
    QList<int> _visibles;
};

// Measures and paints one row. It holds no state of its own: the list answers, through the two
// functions below, which row is pressed and which has the ring. sizeHint and paint must agree on
// the width the label wraps at.
class PintorDeOpcion : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::function<bool(const QModelIndex &)> apretada;
    // The row the keyboard stands on, ringed as every tap target is.
    std::function<bool(const QModelIndex &)> conAnillo;

    // Labels wrap to the width of the viewport, so that is what a row's height is computed from.
    // The option's own rectangle serves only when it carries no item view.
    static qreal anchoDe(const QStyleOptionViewItem &o) {
        if (const auto *v = qobject_cast<const QAbstractItemView *>(o.widget))
            return v->viewport()->width();
        return o.rect.width();
    }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        const qreal ancho = anchoDe(o);
        return QSize(int(ancho), qCeil(altoDeFila(i.data().toString(), ancho)));
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        const Colores &c = Colores::de();
        const QRectF r = o.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(QRectF(r.left(), r.bottom() + 1 - 1, r.width(), 1), c.bordeSuave);
        // A pressed row shrinks a little, as every tap target does.
        if (apretada && apretada(i)) {
            // Scales about the row's centre: the origin moves there, shrinks and moves back. A row
            // 44 high is drawn 43.12 high, and the restore below keeps the ring out of the
            // scaling.
            p->translate(r.center());
            p->scale(0.98, 0.98);
            p->translate(-r.center());
        }
        const QString texto = i.data().toString();
        const Estilo e = estiloDeOpcion();
        const qreal altoTexto = altoDelTexto(texto, r.width() - kDesdeElTexto);
        const qreal altoContenido = std::max<qreal>(18, altoTexto);
        // The height left for the content, which is centred in it. In a row of the minimum 44 that
        // is 44 - 1 - 22 = 21, so a content of 18 starts 11 + 1.5 = 12.5 below the row's top.
        const qreal hueco = r.height() - 1 - 2 * kRellenoFila;
        const qreal arriba = r.top() + kRellenoFila + (hueco - altoContenido) / 2;
        // The unticked round tick.
        p->setPen(QPen(c.borde, 1.5));
        p->setBrush(Qt::NoBrush);
        // The inset of 0.75 is half the pen's width, so the stroke stays inside the 18 × 18
        // square: 16.5 + 1.5 = 18.
        p->drawEllipse(QRectF(r.left() + 0.75, arriba + (altoContenido - 18) / 2 + 0.75, 16.5, 16.5));
        // The label, line by line at the style's line height.
        QTextLayout capa(conCortes(texto), e.fuente);
        QTextOption to;
        to.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        capa.setTextOption(to);
        capa.beginLayout();
        qreal y = arriba + (altoContenido - altoTexto) / 2;
        for (QTextLine l = capa.createLine(); l.isValid(); l = capa.createLine()) {
            l.setLineWidth(std::max<qreal>(1, r.width() - kDesdeElTexto));
            // Qt draws a line's baseline at its position plus its ascent, so the ascent is taken
            // off to put the baseline where the style wants it.
            l.setPosition(QPointF(0, y + e.lineaBase() - l.ascent()));
            y += e.altoDeLinea();
        }
        capa.endLayout();
        p->setPen(e.colorEn(c, c.tintaMedia));
        // The lines already carry their absolute y, so only the horizontal offset is added here.
        capa.draw(p, QPointF(r.left() + kDesdeElTexto, 0));
        p->restore();
        if (conAnillo && conAnillo(i)) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(c.magenta, 2));
            p->setBrush(Qt::NoBrush);
            // Round the label, clear of the tick, which sits at the row's very edge.
            p->drawRoundedRect(QRectF(r.left() + 22, r.top() + 2, r.width() - 23, r.height() - 4), 8, 8);
            p->restore();
        }
    }
};

// The rows of a picker: painted from a model, so only the rows on screen cost anything.
class ListaDeOpciones : public QListView {
public:
    ListaDeOpciones(ModeloDeOpciones *modelo, QWidget *padre) : QListView(padre), _modelo(modelo) {
        setModel(modelo);
        auto *pintor = new PintorDeOpcion(this);
        // Both functions capture the list, which is the delegate's parent and so outlives it in
        // use.
        pintor->apretada = [this](const QModelIndex &i) { return _apretada.isValid() && _apretada == i; };
        pintor->conAnillo = [this](const QModelIndex &i) {
            return _focoDelTeclado && hasFocus() && i == currentIndex();
        };
        setItemDelegate(pintor);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Rows differ in height, so scrolling by whole rows would jump unevenly.
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Lays the rows out again on a resize, since a new width can change how many lines a label
        // takes.
        setResizeMode(QListView::Adjust);
        // Nothing stays selected: a choice is the clicked or activated signal, and the sheet
        // closes on it.
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setMouseTracking(false);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Filtering changes the sum of the row heights, so the layout must ask for it again.
        connect(modelo, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    }
    bool hasHeightForWidth() const override { return true; }
    // Adds up every visible option's height with altoDeFila, the function the delegate uses too,
    // so each call measures all the labels.
    int heightForWidth(int w) const override {
        qreal total = 0;
        for (int i = 0; i < _modelo->rowCount(); ++i)
            total += altoDeFila(_modelo->index(i).data().toString(), w);
        return qCeil(total);
    }
    QSize sizeHint() const override { return QSize(320, heightForWidth(width() > 0 ? width() : 320)); }
    // Lets the layout make the list shorter than its rows, which then scroll.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void focusInEvent(QFocusEvent *e) override {
        // One Tab stop for the whole list: it lands on the first row, and the arrows walk the rest.
        _focoDelTeclado = e->reason() != Qt::MouseFocusReason;
        if (_focoDelTeclado && !currentIndex().isValid() && _modelo->rowCount() > 0)
            setCurrentIndex(_modelo->index(0));
        QListView::focusInEvent(e);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent *e) override {
        QListView::focusOutEvent(e);
        viewport()->update();
    }
    void keyPressEvent(QKeyEvent *e) override {
        // Space chooses the row as Enter does, as on any button.
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
            // A held key chooses once; its repeats are still accepted, so they do not reach
            // QListView.
            if (!e->isAutoRepeat())
                Q_EMIT activated(currentIndex());
            e->accept();
            return;
        }
        // Moving with these keys brings the ring back after a click had hidden it.
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_Home ||
            e->key() == Qt::Key_End || e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)
            _focoDelTeclado = true;
        QListView::keyPressEvent(e);
        viewport()->update();
    }
    void mousePressEvent(QMouseEvent *e) override {
        _focoDelTeclado = false;
        // Only the left button presses a row; a point below the last row gives an invalid index,
        // so nothing looks pressed.
        _apretada = e->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(e->position().toPoint()))
                                                  : QPersistentModelIndex();
        viewport()->update();
        QListView::mousePressEvent(e);
    }
    // Sliding off the row ends its pressed look, and coming back does not restore it.
    void mouseMoveEvent(QMouseEvent *e) override {
        if (_apretada.isValid() && indexAt(e->position().toPoint()) != _apretada) {
            _apretada = QPersistentModelIndex();
            viewport()->update();
        }
        QListView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        // Cleared before the base class runs, because that may emit clicked, which closes the
        // sheet.
        _apretada = QPersistentModelIndex();
        viewport()->update();
        QListView::mouseReleaseEvent(e);
    }

private:
    ModeloDeOpciones *_modelo = nullptr;
    // Persistent, so that a model reset makes it invalid instead of pointing at another row.
    QPersistentModelIndex _apretada;
    bool _focoDelTeclado = false;
};

} // namespace

QFuture<std::optional<QString>> elegirEnHoja(QWidget *contexto, const QList<OpcionDeHoja> &opciones,
                                             const QString &titulo, bool ordenar) {
    const QList<OpcionDeHoja> lista =
        ordenar ? formato::ordenarParaCombo(opciones, [](const OpcionDeHoja &o) { return o.texto; })
                : opciones;
    // Ten options show no filter box; eleven do.
    const bool conFiltro = opciones.size() > 10;
    return mostrarHoja<QString>(
        contexto,
        [lista, conFiltro, titulo](Hoja &hoja) -> QWidget * {
            auto *caja = new QWidget;
            caja->setObjectName(u"opciones"_s);
            auto *columna = new QVBoxLayout(caja);
            columna->setContentsMargins(0, 0, 0, 0);
            columna->setSpacing(0);
            // A child of the content widget, like the list and the filter box, so the bare pointer
            // the filter's lambda holds lasts as long as the box.
            auto *modelo = new ModeloDeOpciones(lista, caja);
            if (conFiltro) {
                columna->addWidget(new CajaDeFiltrar(u"Filtrar "_s + titulo.toLower() + u"…"_s,
                                                     [modelo](const QString &t) { modelo->filtrar(t); }));
                columna->addSpacing(8);
            }
            auto *filas = new ListaDeOpciones(modelo, caja);
            columna->addWidget(filas, 1);
            // The handlers are tied to the content, so the sheet is watched separately and a
            // choice arriving without it is dropped.
            QPointer<Hoja> h(&hoja);
            const auto elegir = [h](const QModelIndex &i) {
                if (h && i.isValid())
                    h->cerrar(i.data(Qt::UserRole));
            };
            QObject::connect(filas, &QAbstractItemView::clicked, caja, elegir);
            // Mouse and keyboard choices share one handler. Should one gesture emit both signals,
            // the second call to cerrar has no effect.
            QObject::connect(filas, &QAbstractItemView::activated, caja, elegir);
            return caja;
        },
        titulo);
}

QFuture<void> explicarEnHoja(QWidget *contexto, const QString &texto, const QString &titulo) {
    // Shared because std::function needs a copyable callback and QPromise can only be moved.
    auto promesa = std::make_shared<QPromise<void>>();
    promesa->start();
    // Taken before abrir, which may finish the promise at once when there is no navigator.
    QFuture<void> futuro = promesa->future();
    Hoja::abrir(
        contexto,
        [texto](Hoja &) -> QWidget * {
            auto *caja = new QWidget;
            auto *capa = new QVBoxLayout(caja);
            capa->setContentsMargins(4, 12, 4, 6);
            capa->addWidget(new Texto(texto, Letra::manrope(13, {.alto = 1.45, .color = &Colores::texto})));
            return new Desplazable(caja);
        },
        titulo, [promesa](std::optional<QVariant>) { promesa->finish(); });
    return futuro;
}

} // namespace tavia
