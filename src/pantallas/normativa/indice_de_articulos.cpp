/*
 * Lists a norm's articles in rows of different heights, breaking the text into lines by itself.
 * The model holds the articles and grows page by page; the word measurer keeps each word's width,
 * so trying another list width needs no font work; the delegate keeps measures and heights by row,
 * and the view keeps total heights by list width for the layouts around it. All of this is kept by
 * row number, so replacing the rows has to clear it, while adding rows at the end leaves it valid.
 */
#include "indice_de_articulos.h"

#include "marca/marca.h"
#include "piezas/maqueta.h"
#include "tema/tema.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

namespace {

// An empty heading counts as none: the row then shows how the article begins, or nothing if that
// is missing too.
QString textoDeLaFila(const ArticuloDelIndice &a) {
    if (a.epigrafe && !a.epigrafe->isEmpty())
        return *a.epigrafe;
    return a.inicio.value_or(QString());
}

} // namespace

// ---- Model ----------------------------------------------------------------------------------------

int ModeloDeArticulos::rowCount(const QModelIndex &padre) const {
    // The list is flat: rows hang from the invalid root index, and a row has no children.
    return padre.isValid() ? 0 : int(articulos().size());
}

// Returns a reference, so the empty case needs a list that outlives the call.
const QList<ArticuloDelIndice> &ModeloDeArticulos::articulos() const {
    static const QList<ArticuloDelIndice> ninguno;
    return _articulado ? _articulado->articulos : ninguno;
}

QVariant ModeloDeArticulos::data(const QModelIndex &i, int rol) const {
    if (!i.isValid() || i.row() >= rowCount())
        return {};
    const ArticuloDelIndice &a = articulo(i.row());
    if (rol == Qt::DisplayRole || rol == Qt::AccessibleTextRole) {
        // A citation "Art. 5" with the heading "Objeto" reads "Art. 5. Objeto"; with no text, the
        // citation stands alone.
        QString t = a.comoSeCita();
        const QString texto = textoDeLaFila(a);
        if (!texto.isEmpty())
            t += u". "_s + texto;
        return t;
    }
    // The id names the article while the rows change under a press; one the service gave none
    // (read as 0) is named by nothing, so that no other article is taken for it.
    if (rol == Qt::UserRole)
        return a.id != 0 ? QVariant(a.id) : QVariant();
    return {};
}

void ModeloDeArticulos::setArticulado(std::optional<Articulado> articulado) {
    beginResetModel();
    _articulado = std::move(articulado);
    endResetModel();
}

// The first page is a reset; later ones are insertions, so the view keeps the rows it has already
// measured. With 50 rows and a page of 20, rows 50 to 69 are announced. An empty page would
// announce a range ending before it starts, so it is merged without any notice. `conMas` has to
// add exactly the page's articles at the end, or the announced range would not match.
void ModeloDeArticulos::agregarPagina(const Articulado &pagina) {
    if (!_articulado) {
        setArticulado(pagina);
        return;
    }
    const int n = rowCount();
    if (!pagina.articulos.isEmpty())
        beginInsertRows({}, n, n + int(pagina.articulos.size()) - 1);
    _articulado = std::move(*_articulado).conMas(pagina);
    if (!pagina.articulos.isEmpty())
        endInsertRows();
}

void ModeloDeArticulos::poner(const QList<ArticuloDelIndice> &articulos) {
    Articulado a;
    a.articulos = articulos;
    setArticulado(std::move(a));
}

void ModeloDeArticulos::agregar(const QList<ArticuloDelIndice> &articulos) {
    // The rows alone: what the last page said stays.
    Articulado pagina;
    if (_articulado) {
        pagina.total = _articulado->total;
        pagina.siguiente = _articulado->siguiente;
        pagina.escaneoEs = _articulado->escaneoEs;
        pagina.vacioEs = _articulado->vacioEs;
        pagina.documentoUrl = _articulado->documentoUrl;
    }
    pagina.articulos = articulos;
    agregarPagina(pagina);
}

// ---- Words ----------------------------------------------------------------------------------------

Palabras::Palabras(const QString &texto, const Estilo &estilo, bool conTextos) {
    static const QRegularExpression blancos(u"\\s+"_s);
    const QStringList palabras = texto.simplified().split(blancos, Qt::SkipEmptyParts);
    const QFontMetricsF m(estilo.fuente);
    _blanco = m.horizontalAdvance(u' ') + estilo.espaciado();
    _anchos.reserve(size_t(palabras.size()));
    for (const QString &p : palabras) {
        // The style's letter spacing is added by hand for each character: a word of 5 letters
        // measuring 30, with a spacing of 0.2, counts 31. The running total puts a blank before
        // each word but the first, so 30, 20 and 10 with a blank of 4 make 68.
        _anchos.push_back(float(m.horizontalAdvance(p) + estilo.espaciado() * qreal(p.size())));
        _enUnaLinea += _anchos.back() + (_anchos.size() > 1 ? _blanco : 0);
    }
    // The words themselves are kept only for painting; measuring many rows needs just the widths.
    if (conTextos)
        _palabras = palabras;
}

// Fills each line with as many words as fit and returns pairs of word positions, the second one
// excluded. Widths 30, 20 and 40 with a blank of 4 in a width of 60: 30 + 4 + 20 = 54 fits, 98
// does not, so the lines are {0, 2} and {2, 3}. The first word of a line is taken unchecked, so
// one wider than the column gets its own line and the loop still advances.
QList<std::pair<int, int>> Palabras::lineas(qreal ancho) const {
    QList<std::pair<int, int>> r;
    const int n = int(_anchos.size());
    int i = 0;
    while (i < n) {
        int j = i + 1;
        qreal x = _anchos[size_t(i)];
        while (j < n && x + _blanco + _anchos[size_t(j)] <= ancho) {
            x += _blanco + _anchos[size_t(j)];
            ++j;
        }
        r.append({i, j});
        i = j;
    }
    return r;
}

// Has to break lines by the same rule as `lineas()`: the row's height comes from this count, and
// painting draws what `lineas()` returns. No words give 0 lines.
int Palabras::cuantasLineas(qreal ancho) const {
    const int n = int(_anchos.size());
    // Most rows fit on one line: no need to walk their words.
    if (n > 0 && _enUnaLinea <= ancho)
        return 1;
    int lineas = 0;
    int i = 0;
    while (i < n) {
        qreal x = _anchos[size_t(i)];
        ++i;
        while (i < n && x + _blanco + _anchos[size_t(i)] <= ancho) {
            x += _blanco + _anchos[size_t(i)];
            ++i;
        }
        ++lineas;
    }
    return lineas;
}

// Gives an empty string unless the words were kept at construction.
QString Palabras::linea(std::pair<int, int> l) const {
    return _palabras.mid(l.first, l.second - l.first).join(u' ');
}

// ---- Delegate -------------------------------------------------------------------------------------

DelegadoDeArticulo::DelegadoDeArticulo(QObject *padre)
    : QStyledItemDelegate(padre), _cita(estiloDeCita()), _texto(estiloDeTexto()),
      _fragmento(estiloDeFragmento()), _altoCita(_cita.altoDeLinea()), _altoTexto(_texto.altoDeLinea()),
      _altoFragmento(_fragmento.altoDeLinea()) {}

Estilo DelegadoDeArticulo::estiloDeCita() {
    return Letra::mono(11, {.color = &Colores::magenta, .peso = 700});
}

Estilo DelegadoDeArticulo::estiloDeTexto() {
    return Letra::manrope(12.5, {.alto = 1.4, .color = &Colores::tintaMedia});
}

Estilo DelegadoDeArticulo::estiloDeFragmento() {
    Estilo e = Letra::manrope(11, {.alto = 1.45, .color = &Colores::apagado});
    e.fuente.setItalic(true);
    return e;
}

// Only the heights depend on the width, so the word measures stay; -1 marks a height still to be
// worked out. The early return matters because the view calls this on every paint.
void DelegadoDeArticulo::setAncho(int ancho) {
    if (ancho == _ancho)
        return;
    _ancho = ancho;
    std::fill(_altos.begin(), _altos.end(), -1);
}

void DelegadoDeArticulo::olvidar() {
    _filas.clear();
    _altos.clear();
}

DelegadoDeArticulo::Medidas DelegadoDeArticulo::_medir(const ArticuloDelIndice &a, bool conTextos) const {
    Medidas m;
    const QString cita = a.comoSeCita();
    m.cita = QFontMetricsF(_cita.fuente).horizontalAdvance(cita) + _cita.espaciado() * qreal(cita.size());
    m.texto = Palabras(textoDeLaFila(a), _texto, conTextos);
    // A passage of nothing but blanks is left without words, so it takes no lines and no gap above
    // it.
    if (a.fragmento && !a.fragmento->trimmed().isEmpty())
        m.fragmento = Palabras(*a.fragmento, _fragmento, conTextos);
    return m;
}

// Measures a row the first time it is asked for. The store grows to the model's row count, so rows
// measured before a new page keep their measures. `fila` must be a row of the model, and the
// reference holds only until the store grows again or is cleared.
const DelegadoDeArticulo::Medidas &DelegadoDeArticulo::_medidasDeFila(const ModeloDeArticulos &modelo,
                                                                      int fila) const {
    if (size_t(fila) >= _filas.size())
        _filas.resize(size_t(modelo.rowCount()));
    std::optional<Medidas> &m = _filas[size_t(fila)];
    if (!m)
        m = _medir(modelo.articulo(fila), false);
    return *m;
}

MaquetaDeArticulo DelegadoDeArticulo::_maqueta(const Medidas &m, qreal ancho) const {
    MaquetaDeArticulo r;
    const qreal dentro = std::max<qreal>(0, ancho - 2 * kRellenoH);
    r.anchoDeCita = std::max<qreal>(40, std::ceil(m.cita));
    // The citation goes beside the text only if 160 are left for the text after a gap of 10. A
    // citation 52.3 wide takes 53, so from an inner width of 223 they share the line; below that,
    // the text goes under the citation and has the full width.
    r.alLado = dentro >= r.anchoDeCita + 10 + 160;
    const qreal columna = r.alLado ? dentro - r.anchoDeCita - 10 : dentro;
    r.lineasDeTexto = m.texto.cuantasLineas(columna);
    r.lineasDeFragmento = m.fragmento.cuantasLineas(columna);
    qreal altoColumna = r.lineasDeTexto * _altoTexto;
    if (r.lineasDeFragmento > 0)
        altoColumna += 3 + r.lineasDeFragmento * _altoFragmento;
    // Side by side, the taller of the two rules; stacked, the heights add up, with a gap of 2 only
    // if there is text. Two text lines of 17.5 and one passage line of 16 make a column of 35 + 3
    // + 16 = 54.
    const qreal contenido =
        r.alLado ? std::max(_altoCita, altoColumna) : _altoCita + (altoColumna > 0 ? 2 + altoColumna : 0);
    r.alto = int(std::ceil(contenido + 2 * kRellenoV));
    return r;
}

MaquetaDeArticulo DelegadoDeArticulo::maqueta(const ArticuloDelIndice &a, qreal ancho) const {
    return _maqueta(_medir(a, false), ancho);
}

// Heights are stored only for the width given to `setAncho`; at another width the height is worked
// out on each call, though still from the stored measures.
int DelegadoDeArticulo::alto(const ModeloDeArticulos &modelo, int fila, int ancho) const {
    const Medidas &m = _medidasDeFila(modelo, fila);
    if (ancho != _ancho)
        return _maqueta(m, ancho).alto;
    // `_medidasDeFila` above has already grown `_filas` beyond this row, so taking its size makes
    // room for `fila`. Only the new places get -1; known heights stay.
    if (size_t(fila) >= _altos.size())
        _altos.resize(_filas.size(), -1);
    int &alto = _altos[size_t(fila)];
    if (alto < 0)
        alto = _maqueta(m, ancho).alto;
    return alto;
}

QSize DelegadoDeArticulo::sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &i) const {
    const auto *modelo = qobject_cast<const ModeloDeArticulos *>(i.model());
    if (!modelo || i.row() >= modelo->rowCount())
        return {};
    // The width the view has set comes first, so the heights asked for here come from the store;
    // the option's width serves until one is set.
    const int ancho = _ancho > 0 ? _ancho : opcion.rect.width();
    return QSize(ancho, alto(*modelo, i.row(), ancho));
}

// Repeats the geometry of `_maqueta`, with its gaps of 10, 2 and 3. A change to one has to be made
// in the other, or the text will not fit the height reserved for the row.
void DelegadoDeArticulo::paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const {
    const auto *modelo = qobject_cast<const ModeloDeArticulos *>(i.model());
    if (!modelo)
        return;
    const ArticuloDelIndice &a = modelo->articulo(i.row());
    const Colores &c = Colores::de();
    const QRectF fila = opcion.rect;
    // Only the rows on screen are painted: their words are cut again, with their texts.
    const Medidas m = _medir(a, true);
    const MaquetaDeArticulo mq = _maqueta(m, fila.width());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    // `y` is the top of the line, while `drawText` wants the baseline. The extra 1 of width keeps
    // a line that just fits from being cut with "…" over a rounding difference.
    const auto escribir = [&](const QString &t, const Estilo &e, qreal x, qreal y, qreal ancho) {
        QFont f = e.fuente;
        p->setFont(f);
        p->setPen(e.colorEn(c, c.texto));
        p->drawText(QPointF(x, y + e.lineaBase()), QFontMetricsF(f).elidedText(t, Qt::ElideRight, ancho + 1));
    };
    const qreal x0 = fila.left() + kRellenoH;
    const qreal y0 = fila.top() + kRellenoV;
    const Estilo &cita = _cita;
    escribir(a.comoSeCita(), cita, x0, y0, std::max<qreal>(mq.anchoDeCita, fila.width() - 2 * kRellenoH));
    const qreal dentro = fila.width() - 2 * kRellenoH;
    qreal x = x0;
    qreal y = y0;
    qreal columna = dentro;
    if (mq.alLado) {
        x = x0 + mq.anchoDeCita + 10;
        columna = dentro - mq.anchoDeCita - 10;
    } else {
        y += _altoCita + 2;
    }
    const Estilo &texto = _texto;
    for (const auto &l : m.texto.lineas(columna)) {
        escribir(m.texto.linea(l), texto, x, y, columna);
        y += _altoTexto;
    }
    if (mq.lineasDeFragmento > 0) {
        y += 3;
        for (const auto &l : m.fragmento.lineas(columna)) {
            escribir(m.fragmento.linea(l), _fragmento, x, y, columna);
            y += _altoFragmento;
        }
    }
    pintarAnilloDeFoco(*p, opcion, fila, 8);
    p->restore();
}

// ---- View -----------------------------------------------------------------------------------------

IndiceDeArticulos::IndiceDeArticulos(QWidget *padre)
    : FilasDeLista(padre), _delegado(new DelegadoDeArticulo(this)) {
    // With uniform sizes Qt would take one row's height for the whole list.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setItemDelegate(_delegado);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setAccessibleName(u"Artículos"_s);
    setAccessibleDescription(u"Intro abre el artículo."_s);
    // Colours are looked up while painting, so a change of theme needs only a repaint here.
    seguirAlTema(this, [this] { viewport()->update(); });
}

void IndiceDeArticulos::setModel(QAbstractItemModel *modelo) {
    // Done before the base class swaps the model, while `model()` still gives the old one;
    // otherwise the old model's resets would keep clearing this list's measures.
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    // Measures are kept by article, and another list (the index, a search's results) holds the
    // same articles with other passages.
    _delegado->olvidar();
    FilasDeLista::setModel(modelo);
    // Marks the stored totals as stale. Comparing the model's pointer alone would not do, since a
    // new model can be created at the address of a deleted one.
    ++_generacion;
    // Other rows under the same count: the total measured for them no longer holds.
    if (modelo)
        connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
            _delegado->olvidar();
            ++_generacion;
        });
}

// The list's full height at a given width, so that a layout can show it whole. If the stored sum
// covers 50 rows and the model now has 70, only rows 50 to 69 are added.
int IndiceDeArticulos::heightForWidth(int w) const {
    const auto *m = qobject_cast<const ModeloDeArticulos *>(model());
    if (!m)
        return 0;
    const int filas = m->rowCount();
    // The layouts around ask at a few widths besides the list's own: each keeps its sum. The same
    // rows at the same width, maybe with a page more: only the new rows are measured.
    Alto *alto = nullptr;
    for (Alto &a : _altos)
        if (a.modelo == m && a.ancho == w && a.generacion == _generacion && a.filas <= filas)
            alto = &a;
    if (!alto) {
        // No stored sum fits, so the places are reused in turn, the oldest filled first.
        alto = &_altos[size_t(_siguienteAlto)];
        _siguienteAlto = (_siguienteAlto + 1) % int(_altos.size());
        *alto = {m, w, 0, _generacion, 0};
    }
    // Each row counts the list's spacing twice, above and below it.
    for (int i = alto->filas; i < filas; ++i)
        alto->total += _delegado->alto(*m, i, w) + 2 * spacing();
    alto->filas = filas;
    return int(std::min<qint64>(alto->total, std::numeric_limits<int>::max()));
}

// Does nothing for a row out of range or when no action has been set, so callers need not check
// first.
void IndiceDeArticulos::abrir(int fila) {
    const auto *m = qobject_cast<const ModeloDeArticulos *>(model());
    if (!m || fila < 0 || fila >= m->rowCount() || !_alAbrir)
        return;
    // The action may replace this list's model: it gets its own copy of the row.
    const ArticuloDelIndice a = m->articulo(fila);
    _alAbrir(a);
}

void IndiceDeArticulos::resizeEvent(QResizeEvent *e) {
    // Set before the base class handles the resize, because laying out the rows asks `sizeHint`
    // for heights at this width.
    _delegado->setAncho(viewport()->width());
    FilasDeLista::resizeEvent(e);
}

void IndiceDeArticulos::paintEvent(QPaintEvent *e) {
    // Makes sure the rows are painted for the viewport's present width; when it has not changed,
    // this costs one comparison.
    _delegado->setAncho(viewport()->width());
    FilasDeLista::paintEvent(e);
}

void IndiceDeArticulos::_pulsarBlanco(int fila, int) {
    abrir(fila);
}

} // namespace tavia::normativa
