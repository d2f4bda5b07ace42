#include "indice_de_articulos.h"

#include "marca/marca.h"
#include "tema/tema.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

namespace {

QString textoDeLaFila(const ArticuloDelIndice &a) {
    if (a.epigrafe && !a.epigrafe->isEmpty())
        return *a.epigrafe;
    return a.inicio.value_or(QString());
}

} // namespace

// ---- Model ----------------------------------------------------------------------------------------

int ModeloDeArticulos::rowCount(const QModelIndex &padre) const {
    return padre.isValid() ? 0 : int(_articulos.size());
}

QVariant ModeloDeArticulos::data(const QModelIndex &i, int rol) const {
    if (!i.isValid() || i.row() >= _articulos.size())
        return {};
    const ArticuloDelIndice &a = _articulos[i.row()];
    if (rol == Qt::DisplayRole || rol == Qt::AccessibleTextRole) {
        QString t = a.comoSeCita();
        const QString texto = textoDeLaFila(a);
        if (!texto.isEmpty())
            t += u". "_s + texto;
        return t;
    }
    return {};
}

void ModeloDeArticulos::poner(const QList<ArticuloDelIndice> &articulos) {
    beginResetModel();
    _articulos = articulos;
    endResetModel();
}

void ModeloDeArticulos::agregar(const QList<ArticuloDelIndice> &articulos) {
    if (articulos.isEmpty())
        return;
    beginInsertRows({}, int(_articulos.size()), int(_articulos.size() + articulos.size() - 1));
    _articulos += articulos;
    endInsertRows();
}

// ---- Words ----------------------------------------------------------------------------------------

Palabras::Palabras(const QString &texto, const Estilo &estilo) {
    static const QRegularExpression blancos(u"\\s+"_s);
    _palabras = texto.simplified().split(blancos, Qt::SkipEmptyParts);
    const QFontMetricsF m(estilo.fuente);
    _blanco = m.horizontalAdvance(u' ') + estilo.espaciado();
    _anchos.reserve(size_t(_palabras.size()));
    for (const QString &p : std::as_const(_palabras))
        _anchos.push_back(m.horizontalAdvance(p) + estilo.espaciado() * qreal(p.size()));
}

QList<std::pair<int, int>> Palabras::lineas(qreal ancho) const {
    QList<std::pair<int, int>> r;
    const int n = int(_palabras.size());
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

int Palabras::cuantasLineas(qreal ancho) const {
    const int n = int(_palabras.size());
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

QString Palabras::linea(std::pair<int, int> l) const {
    return _palabras.mid(l.first, l.second - l.first).join(u' ');
}

// ---- Delegate -------------------------------------------------------------------------------------

DelegadoDeArticulo::DelegadoDeArticulo(QObject *padre) : QStyledItemDelegate(padre) {}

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

void DelegadoDeArticulo::setAncho(int ancho) {
    if (ancho == _ancho)
        return;
    _ancho = ancho;
    _altos.clear();
}

void DelegadoDeArticulo::olvidar() {
    _porTexto.clear();
    _altos.clear();
}

QString DelegadoDeArticulo::_clave(const ArticuloDelIndice &a) {
    const QChar campo(0x1F);
    return a.comoSeCita() + campo + textoDeLaFila(a) + campo + a.fragmento.value_or(QString());
}

const DelegadoDeArticulo::Medidas &DelegadoDeArticulo::_medidas(const ArticuloDelIndice &a) const {
    const QString clave = _clave(a);
    auto it = _porTexto.find(clave);
    if (it != _porTexto.end())
        return *it;
    Medidas m;
    const Estilo cita = estiloDeCita();
    m.cita = QFontMetricsF(cita.fuente).horizontalAdvance(a.comoSeCita()) +
             cita.espaciado() * qreal(a.comoSeCita().size());
    m.texto = Palabras(textoDeLaFila(a), estiloDeTexto());
    if (a.fragmento && !a.fragmento->trimmed().isEmpty())
        m.fragmento = Palabras(*a.fragmento, estiloDeFragmento());
    return *_porTexto.insert(clave, std::move(m));
}

MaquetaDeArticulo DelegadoDeArticulo::maqueta(const ArticuloDelIndice &a, qreal ancho) const {
    const Medidas &m = _medidas(a);
    MaquetaDeArticulo r;
    const qreal dentro = std::max<qreal>(0, ancho - 2 * kRellenoH);
    r.anchoDeCita = std::max<qreal>(40, std::ceil(m.cita));
    r.alLado = dentro >= r.anchoDeCita + 10 + 160;
    const qreal columna = r.alLado ? dentro - r.anchoDeCita - 10 : dentro;
    r.lineasDeTexto = m.texto.cuantasLineas(columna);
    r.lineasDeFragmento = m.fragmento.cuantasLineas(columna);
    const qreal altoCita = estiloDeCita().altoDeLinea();
    qreal altoColumna = r.lineasDeTexto * estiloDeTexto().altoDeLinea();
    if (r.lineasDeFragmento > 0)
        altoColumna += 3 + r.lineasDeFragmento * estiloDeFragmento().altoDeLinea();
    const qreal contenido =
        r.alLado ? std::max(altoCita, altoColumna) : altoCita + (altoColumna > 0 ? 2 + altoColumna : 0);
    r.alto = int(std::ceil(contenido + 2 * kRellenoV));
    return r;
}

int DelegadoDeArticulo::alto(const ArticuloDelIndice &a, int ancho) const {
    if (ancho != _ancho)
        return maqueta(a, ancho).alto;
    const QString clave = _clave(a);
    auto it = _altos.find(clave);
    if (it == _altos.end())
        it = _altos.insert(clave, maqueta(a, ancho).alto);
    return *it;
}

QSize DelegadoDeArticulo::sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &i) const {
    const auto *modelo = qobject_cast<const ModeloDeArticulos *>(i.model());
    if (!modelo || i.row() >= modelo->rowCount())
        return {};
    const ArticuloDelIndice &a = modelo->articulo(i.row());
    const int ancho = _ancho > 0 ? _ancho : opcion.rect.width();
    return QSize(ancho, alto(a, ancho));
}

void DelegadoDeArticulo::paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const {
    const auto *modelo = qobject_cast<const ModeloDeArticulos *>(i.model());
    if (!modelo)
        return;
    const ArticuloDelIndice &a = modelo->articulo(i.row());
    const Colores &c = Colores::de();
    const QRectF fila = opcion.rect;
    const MaquetaDeArticulo mq = maqueta(a, fila.width());
    const Medidas &m = _medidas(a);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const auto escribir = [&](const QString &t, const Estilo &e, qreal x, qreal y, qreal ancho) {
        QFont f = e.fuente;
        p->setFont(f);
        p->setPen(e.colorEn(c, c.texto));
        p->drawText(QPointF(x, y + e.lineaBase()), QFontMetricsF(f).elidedText(t, Qt::ElideRight, ancho + 1));
    };
    const qreal x0 = fila.left() + kRellenoH;
    const qreal y0 = fila.top() + kRellenoV;
    const Estilo cita = estiloDeCita();
    escribir(a.comoSeCita(), cita, x0, y0, std::max<qreal>(mq.anchoDeCita, fila.width() - 2 * kRellenoH));
    const qreal dentro = fila.width() - 2 * kRellenoH;
    qreal x = x0;
    qreal y = y0;
    qreal columna = dentro;
    if (mq.alLado) {
        x = x0 + mq.anchoDeCita + 10;
        columna = dentro - mq.anchoDeCita - 10;
    } else {
        y += cita.altoDeLinea() + 2;
    }
    const Estilo texto = estiloDeTexto();
    for (const auto &l : m.texto.lineas(columna)) {
        escribir(m.texto.linea(l), texto, x, y, columna);
        y += texto.altoDeLinea();
    }
    if (mq.lineasDeFragmento > 0) {
        y += 3;
        const Estilo fragmento = estiloDeFragmento();
        for (const auto &l : m.fragmento.lineas(columna)) {
            escribir(m.fragmento.linea(l), fragmento, x, y, columna);
            y += fragmento.altoDeLinea();
        }
    }
    if ((opcion.state & QStyle::State_HasFocus) && opcion.widget && opcion.widget->hasFocus()) {
        p->setPen(QPen(marca::magenta(), 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(fila.adjusted(1, 1, -1, -1), 8, 8);
    }
    p->restore();
}

// ---- View -----------------------------------------------------------------------------------------

IndiceDeArticulos::IndiceDeArticulos(QWidget *padre)
    : FilasDeLista(padre), _delegado(new DelegadoDeArticulo(this)) {
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setItemDelegate(_delegado);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setAccessibleName(u"Artículos"_s);
    setAccessibleDescription(u"Intro abre el artículo."_s);
    seguirAlTema(this, [this] { viewport()->update(); });
}

void IndiceDeArticulos::setModel(QAbstractItemModel *modelo) {
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    // Measures are kept by article, and another list (the index, a search's results) holds the
    // same articles with other passages.
    _delegado->olvidar();
    FilasDeLista::setModel(modelo);
    ++_generacion;
    // Other rows under the same count: the total measured for them no longer holds.
    if (modelo)
        connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
            _delegado->olvidar();
            ++_generacion;
        });
}

int IndiceDeArticulos::heightForWidth(int w) const {
    const auto *m = qobject_cast<const ModeloDeArticulos *>(model());
    if (!m)
        return 0;
    const int filas = m->rowCount();
    if (_alto.modelo == m && _alto.ancho == w && _alto.filas == filas && _alto.generacion == _generacion)
        return _alto.total;
    int total = 0;
    for (const ArticuloDelIndice &a : m->articulos())
        total += _delegado->alto(a, w) + 2 * spacing();
    _alto = {m, w, filas, _generacion, total};
    return total;
}

void IndiceDeArticulos::abrir(int fila) {
    const auto *m = qobject_cast<const ModeloDeArticulos *>(model());
    if (!m || fila < 0 || fila >= m->rowCount() || !_alAbrir)
        return;
    // The action may replace this list's model: it gets its own copy of the row.
    const ArticuloDelIndice a = m->articulo(fila);
    _alAbrir(a);
}

void IndiceDeArticulos::resizeEvent(QResizeEvent *e) {
    _delegado->setAncho(viewport()->width());
    FilasDeLista::resizeEvent(e);
}

void IndiceDeArticulos::paintEvent(QPaintEvent *e) {
    _delegado->setAncho(viewport()->width());
    FilasDeLista::paintEvent(e);
}

void IndiceDeArticulos::focusInEvent(QFocusEvent *e) {
    FilasDeLista::focusInEvent(e);
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
}

void IndiceDeArticulos::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid()) {
            FilasDeLista::mouseReleaseEvent(e);
            abrir(i.row());
            return;
        }
    }
    FilasDeLista::mouseReleaseEvent(e);
}

void IndiceDeArticulos::keyPressEvent(QKeyEvent *e) {
    const QModelIndex i = currentIndex();
    if (i.isValid() &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        abrir(i.row());
        return;
    }
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    FilasDeLista::keyPressEvent(e);
}

} // namespace tavia::normativa
