/*
 * Draws a table of text rows whose first row is the header, sharing the width among the columns
 * and scrolling sideways when they do not fit. The tabla functions classify and measure cells and
 * share out widths. Lienzo turns cells into text documents or pills, keeps unchanged ones between
 * updates and paints; TablaComoLaDelChat wraps it in a strip with a focus ring. Content goes in
 * through poner, and cells are placed once disponer has given a width. Measuring lays the
 * documents out, so the canvas tracks the width they have and restores it before painting.
 */
#include "piezas/tabla_del_chat.h"

#include "piezas/formato.h"
#include "piezas/lienzo_con_enlaces.h"
#include "piezas/marcas.h"
#include "piezas/sin_corte.h"
#include "tema/tema.h"

#include <cmath>
#include <limits>
#include <memory>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace tavia {

// ---- The rules ---------------------------------------------------------------------------------

namespace tabla {

QString textoLimpio(const QString &celda) {
    QString t = celda;
    t.remove(u"**"_s);
    return ecma::recortar(t);
}

bool esDato(const QString &limpio) {
    // The alternatives are shapes of digits, capitals and separators, tried from the start of the
    // text: "2024-05-01" matches the last one and "1/2/24" the one before it, whose two separators
    // need not be the same. Static, so the pattern is built once.
    static const QRegularExpression dato(u"^(\\d{5}-?\\d{4}-?\\d{5}[A-Z]?|\\d{13,17}|\\d{1,4}-\\d{2}-[A-Z]{2}"
                                         u"(?:/\\d{2}[A-Z]?)?|\\d{1,2}[-/·.]\\d{1,2}[-/·.]\\d{2,4}|"
                                         u"\\d{4}-\\d{2}-\\d{2})"_s +
                                         ecma::fin);
    return dato.match(limpio).hasMatch();
}

// An empty cell counts, so a gap does not stop its column from being one of results; _hacer gives
// that cell no pill.
bool esDeResultado(const QString &celda) {
    return textoLimpio(celda).isEmpty() || sentidoDeLaCelda(celda).has_value();
}

// Takes the test as a callable so that Lienzo::poner can pass one that remembers its answers. The
// header row fixes the number of columns and is not tested itself.
template <class F> QList<bool> resultadoDe(const QList<QStringList> &filas, F esResultado) {
    if (filas.isEmpty())
        return {};
    const qsizetype n = filas.first().size();
    // With a header alone, every column is false. Otherwise a column starts true and the first
    // cell that fails the test settles it; a row too short to reach the column does not count
    // against it.
    QList<bool> r(n, filas.size() > 1);
    for (qsizetype f = 1; f < filas.size(); ++f)
        for (qsizetype c = 0; c < n; ++c)
            if (r[c])
                r[c] = c >= filas[f].size() || esResultado(filas[f][c]);
    return r;
}

QList<bool> columnasDeResultado(const QList<QStringList> &filas) {
    return resultadoDe(filas, esDeResultado);
}

// Sizes and weights must agree with what is drawn, in _documento for headers and text and in
// aspectoPara for pills (11, weight 600), or columns are shared out by widths the cells do not
// have.
Estilo estiloDe(Medida m) {
    switch (m) {
    case Medida::cabecera:
        return Letra::mono(9.5, {.em = 0.1, .peso = 700});
    case Medida::pildora:
        return Letra::manrope(11, {.peso = 600});
    case Medida::dato:
        return Letra::mono(12);
    case Medida::datoNegrita:
        return Letra::mono(12, {.peso = 700});
    case Medida::texto:
        return Letra::manrope(13);
    case Medida::textoNegrita:
        return Letra::manrope(13, {.peso = 700});
    }
    return Letra::manrope(13);
}

qreal medirConLasFuentes(const QString &texto, Medida m) {
    // One metrics object per style for the whole run: measuring is done for every cell of every
    // table at every change. The words of a table come again and again (its rows are written one
    // by one while an answer comes), and each measure shapes its text: each is measured once.
    struct Fuente {
        QFontMetricsF metricas;
        QHash<QString, qreal> anchos;
    };
    static QHash<int, Fuente> fuentes;
    // QFontMetricsF has no default constructor, so the entry is looked up and inserted instead of
    // using operator[]. The statics have no lock: calls must come from one thread.
    auto it = fuentes.find(int(m));
    if (it == fuentes.end())
        it = fuentes.insert(int(m), Fuente{QFontMetricsF(estiloDe(m).fuente), {}});
    if (const auto a = it->anchos.constFind(texto); a != it->anchos.cend())
        return *a;
    // Bounded: the texts of a long session are not all kept.
    if (it->anchos.size() >= 4096)
        it->anchos.clear();
    const qreal ancho = it->metricas.horizontalAdvance(texto);
    it->anchos.insert(texto, ancho);
    return ancho;
}

// Gives the two widths repartir works from: minimo, the widest piece between blanks, and unaLinea,
// the whole text on one line. Only text widths are multiplied by escala; a pill's padding is added
// as it is. If "Sala" measures 30, "Segunda" 50 and both together 84, a body text gets 50 and 84
// at scale 1.
Medidas medirCelda(const QString &celda, bool cabecera, bool resultado, qreal escala, const Medidor &medir) {
    static const QRegularExpression marcas(u"\\*\\*|[*_`]"_s);
    static const QRegularExpression causa(u"\\b\\d{13,17}\\b"_s);
    static const QRegularExpression blancos(ecma::s() + u"+"_s);
    const bool negrita = celda.contains(u"**"_s);
    QString t = celda;
    t.remove(marcas);
    // Long digit runs are measured as formato::numeroDeCausa writes them, not as they came. The
    // word boundaries leave a run of 18 digits alone instead of matching part of it.
    if (t.contains(causa)) {
        QString r;
        qsizetype desde = 0;
        for (auto it = causa.globalMatch(t); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            r += QStringView(t).sliced(desde, m.capturedStart() - desde) +
                 formato::numeroDeCausa(m.captured());
            desde = m.capturedEnd();
        }
        t = r + QStringView(t).sliced(desde);
    }
    t = ecma::recortar(t);
    Medida medida;
    qreal extra = 0;
    if (cabecera) {
        medida = Medida::cabecera;
        t = t.toUpper();
    } else if (resultado && !t.isEmpty()) {
        medida = Medida::pildora;
        // Twice the rellenoHorizontal of 9 in aspectoPara.
        extra = 18;
    } else if (esDato(t)) {
        medida = negrita ? Medida::datoNegrita : Medida::dato;
    } else {
        medida = negrita ? Medida::textoNegrita : Medida::texto;
    }
    Medidas r;
    // A pill's text counts as one piece, so both its widths come out equal: a text of 60 at scale
    // 1 gives 78 and 78.
    const QStringList piezas = extra > 0 ? QStringList{t} : t.split(blancos);
    for (const QString &p : piezas)
        if (!p.isEmpty())
            r.minimo = qMax(r.minimo, medir(p, medida) * escala + extra);
    r.unaLinea = medir(t, medida) * escala + extra;
    return r;
}

// The widths returned add up to objetivo, or to more when the minimums alone exceed it. Either sum
// can be wider than disponible, and then the strip scrolls.
QList<qreal> repartir(const QList<Medidas> &columnas, qreal anchoMinimo, qreal disponible) {
    const qsizetype n = columnas.size();
    // A table without columns has nothing to share; the proportional rule below would divide by a
    // sum of no widths.
    if (n == 0)
        return {};
    QList<Medidas> m = columnas;
    qreal smin = 0;
    qreal smax = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // The same side insets that izquierda and derecha give: 10 for an edge column, 20 for an
        // inner one, none for a single column. They must change together. The extra 1 is slack
        // over the measured text.
        const qreal margenes = n < 2 ? 0 : (i == 0 || i == n - 1) ? 10 : 20;
        m[i].minimo = qMax(m[i].minimo + margenes + 1, anchoMinimo);
        // unaLinea must not fall below minimo, or the sharing below would take width away from the
        // column.
        m[i].unaLinea = qMax(m[i].unaLinea + margenes + 1, m[i].minimo);
        smin += m[i].minimo;
        smax += m[i].unaLinea;
    }
    // A narrow view does not squeeze the target below 140 a column, up to 420: at 320 wide, two
    // columns share 320, but three share 420 and overflow.
    const qreal objetivo = qMax(disponible, qMin(140.0 * qreal(n), 420.0));
    QList<qreal> r(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (smin >= objetivo)
            r[i] = m[i].minimo;
        else if (smax <= objetivo)
            r[i] = m[i].unaLinea * objetivo / smax;
        else
            r[i] = m[i].minimo + (objetivo - smin) * (m[i].unaLinea - m[i].minimo) / (smax - smin);
    }
    return r;
}

QList<qreal> anchosDeLasColumnas(const QList<QStringList> &filas, const QList<bool> &resultado, qreal escala,
                                 qreal anchoMinimo, qreal disponible, const Medidor &medir) {
    if (filas.isEmpty())
        return {};
    // The header decides the number of columns: cells beyond it are ignored, and a short row
    // counts as having empty ones.
    const qsizetype n = filas.first().size();
    QList<Medidas> columnas(n);
    for (qsizetype f = 0; f < filas.size(); ++f)
        for (qsizetype c = 0; c < n; ++c) {
            const QString celda = c < filas[f].size() ? filas[f][c] : QString();
            const Medidas m = medirCelda(celda, f == 0, resultado.value(c), escala, medir);
            columnas[c].minimo = qMax(columnas[c].minimo, m.minimo);
            columnas[c].unaLinea = qMax(columnas[c].unaLinea, m.unaLinea);
        }
    return repartir(columnas, anchoMinimo, disponible);
}

} // namespace tabla

// ---- The pill ------------------------------------------------------------------------------------

AspectoDeBurbuja PildoraDelChat::aspectoPara(const QString &texto) {
    // A text with no sentido, or with one other than "bien" and "mal", equals neither and takes
    // oro.
    const std::optional<QString> sentido = sentidoDeLaCelda(texto);
    const Tinta color = sentido == u"bien"_s  ? Tinta(&Colores::verde)
                        : sentido == u"mal"_s ? Tinta(&Colores::rojo)
                                              : Tinta(&Colores::oro);
    return {.texto = texto,
            .colorDeTexto = color,
            .tamano = 11,
            .colorDeFondo = Tinta(&Colores::acentoTenue),
            .peso = 600,
            .rellenoVertical = 3,
            .rellenoHorizontal = 9};
}

PildoraDelChat::PildoraDelChat(const QString &texto, QWidget *padre) : Burbuja(padre) {
    ponerAspecto(aspectoPara(texto));
}

// ---- The table -----------------------------------------------------------------------------------

namespace {

enum class Clase { cabecera, pildora, texto };

// Insets of a cell: 10 towards a neighbouring column, 8 above and below in the header, 9 in the body.
qreal izquierda(int c) {
    return c == 0 ? 0 : 10;
}
qreal derecha(int c, int n) {
    return c == n - 1 ? 0 : 10;
}
qreal vertical(int f) {
    return f == 0 ? 8 : 9;
}

void aplicar(QTextCharFormat &f, const std::optional<EstiloDeCelda> &e, const Colores &c) {
    if (!e)
        return;
    if (e->color)
        f.setForeground(e->color->en(c));
    if (e->fondo)
        f.setBackground(*e->fondo);
    if (e->peso)
        f.setFontWeight(*e->peso);
    if (e->cursiva)
        f.setFontItalic(*e->cursiva);
}

// The styles may have fewer rows or cells than the table; places they do not reach have no style.
// Indices must not be negative.
std::optional<EstiloDeCelda> estiloDeLaCelda(const EstilosDeTabla &estilos, int f, int c) {
    if (f >= estilos.size() || !estilos[f] || c >= estilos[f]->size())
        return std::nullopt;
    return estilos[f]->at(c);
}

// The strip: sideways only, and a wheel turned up or down goes on to the page around it.
class Franja : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *e) override {
        // An ignored event goes on to the parent. A turn equal on both axes stays with the strip.
        if (qAbs(e->angleDelta().y()) > qAbs(e->angleDelta().x())) {
            e->ignore();
            return;
        }
        QScrollArea::wheelEvent(e);
    }
};

// The focus ring of the strip, drawn over it while it has the keyboard (arrows scroll it).
class Anillo : public QWidget {
public:
    Anillo(QScrollArea *franja, QWidget *padre) : QWidget(padre), _franja(franja) {
        // The ring covers the table, so the pointer must pass through it to the cells and links
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!_franja->hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(marca::violeta(), 2));
        // The pen is 2 wide and centred on the path, so moving the path in by 1 keeps the whole
        // stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }

private:
    QScrollArea *_franja = nullptr;
};

} // namespace

// Holds the cells and lays them out. An update goes through poner, then _hacer for each cell, then
// disponer, which also sets the widget's size. Const methods fill the measures on demand, hence
// the mutable members; _olvidarLasMedidas drops them together when cells may have changed.
class TablaComoLaDelChat::Lienzo : public LienzoConEnlaces {
public:
    // Once made by _hacer, a cell has either doc or pildora, not both. A pill is also a child of
    // the canvas, but the cells are destroyed before the canvas deletes its children, and a
    // deleted child leaves its parent, so none is deleted twice.
    struct Celda {
        QString texto;
        Clase clase = Clase::texto;
        bool resultado = false;
        std::optional<EstiloDeCelda> estilo;
        tabla::Medidas medidas;
        std::unique_ptr<QTextDocument> doc;
        std::unique_ptr<PildoraDelChat> pildora;
        QSize tamanoDePildora;
        QPointF origen;
    };

    Lienzo(Opciones opciones, QWidget *padre) : LienzoConEnlaces(padre), _opciones(std::move(opciones)) {
        // It grows at its bottom as rows come; disponer repaints what changed.
        setAttribute(Qt::WA_StaticContents);
        // The documents hold colours already taken from Colores, so a change of theme needs them
        // made again, not only repainted.
        seguirAlTema(this, [this] {
            rehacer();
            update();
        });
    }

    void poner(QList<QStringList> filas, EstilosDeTabla estilos, bool todo) {
        _filas = std::move(filas);
        _estilos = std::move(estilos);
        // The same cells are read again at every row that comes: each text is read once.
        _resultado = tabla::resultadoDe(_filas, [this](const QString &celda) {
            auto it = _esResultado.constFind(celda);
            if (it == _esResultado.cend())
                it = _esResultado.insert(celda, tabla::esDeResultado(celda));
            return *it;
        });
        const int n = columnas();
        if (todo || (!_celdas.empty() && _celdas.front().size() != size_t(n))) {
            _celdas.clear();
            _cambiada = 0;
        }
        // A row being written comes and goes as its bars do: the cells of rows that went are kept
        // aside, hidden, for when they come back.
        if (_vivas > size_t(_filas.size()))
            _cambiada = qMin(_cambiada, int(_filas.size()));
        // Pills are child widgets and would stay on screen after their row went; documents just
        // stop being painted.
        for (size_t f = size_t(_filas.size()); f < _celdas.size(); ++f)
            for (Celda &celda : _celdas[f])
                if (celda.pildora)
                    celda.pildora->hide();
        if (_celdas.size() < size_t(_filas.size()))
            _celdas.resize(size_t(_filas.size()));
        _vivas = size_t(_filas.size());
        const Colores &c = Colores::de();
        for (int f = 0; f < _filas.size(); ++f) {
            _celdas[size_t(f)].resize(size_t(n));
            for (int col = 0; col < n; ++col)
                _hacer(_celdas[size_t(f)][size_t(col)], f, col, c);
        }
        // Taken anew from the live rows, so a column can narrow when the row that held it wide
        // goes. With cabeceraEnUnaLinea, the header's full line counts as its minimum.
        _columnas.clear();
        _columnas.resize(n);
        for (size_t f = 0; f < _vivas; ++f)
            for (int col = 0; col < n; ++col) {
                const auto &fila = _celdas[f];
                const tabla::Medidas &m = fila[size_t(col)].medidas;
                _columnas[col].minimo = qMax(_columnas[col].minimo,
                                             f == 0 && _opciones.cabeceraEnUnaLinea ? m.unaLinea : m.minimo);
                _columnas[col].unaLinea = qMax(_columnas[col].unaLinea, fila[size_t(col)].medidas.unaLinea);
            }
        _olvidarLasMedidas();
        if (_dispuesto >= 0)
            disponer(_dispuesto);
        if (_opciones.conEnlaces && _opciones.escribir)
            enlacesCambiaron();
    }

    void rehacer() { poner(_filas, _estilos, true); }

    void cambiarElEscritor(Escritor escribir, bool conEnlaces, const QList<QPair<int, int>> &celdas) {
        _opciones.escribir = std::move(escribir);
        // The old value is kept so that the base class is told also when the links have just gone.
        const bool teniaEnlaces = std::exchange(_opciones.conEnlaces, conEnlaces);
        const Colores &c = Colores::de();
        // The header and the pills do not go through the writer, so they are passed over, as are
        // places outside the table.
        for (const auto &[f, col] : celdas) {
            if (f <= 0 || size_t(f) >= _vivas || col < 0 || col >= columnas())
                continue;
            Celda &celda = _celdas[size_t(f)][size_t(col)];
            if (!celda.doc)
                continue;
            celda.doc = _documento(celda, f, col, c);
            _cambiada = qMin(_cambiada, f);
        }
        // The texts, and so the widths, are those measured: only the heights are measured again.
        if (_cambiada < int(_vivas)) {
            _olvidarLasMedidas();
            if (_dispuesto >= 0)
                disponer(_dispuesto);
        }
        if ((conEnlaces && _opciones.escribir) || teniaEnlaces)
            enlacesCambiaron();
    }

    int columnas() const { return _filas.isEmpty() ? 0 : int(_filas.first().size()); }

    // Column widths, row heights and the whole size at the width offered.
    struct Medida {
        qreal disponible = -1;
        QList<qreal> anchos;
        QList<qreal> altos;
        qreal alto = 0;
        qreal ancho() const {
            qreal s = 0;
            for (qreal a : anchos)
                s += a;
            return s;
        }
    };
    // The height and the width of the table at a width. A layout pass asks at a few widths besides
    // the one the table is drawn at: what it measured there is kept, since measuring again would lay
    // every cell out again.
    std::pair<qreal, qreal> altoYAncho(qreal disponible) const {
        if (_medida.disponible == disponible)
            return {_medida.alto, _medida.ancho()};
        for (const auto &[d, altoYAncho] : _otrasMedidas)
            if (d == disponible)
                return altoYAncho;
        const Medida &m = medir(disponible);
        // Dropping the oldest answer when the array is full keeps it within its four inline
        // places.
        if (_otrasMedidas.size() == _otrasMedidas.capacity())
            _otrasMedidas.remove(0);
        _otrasMedidas.append({disponible, {m.alto, m.ancho()}});
        return {m.alto, m.ancho()};
    }

    // The measure at a width. The cells are placed and painted by the measure of the width they
    // were placed at; a layout may ask ahead at another width (while the window is resized), and
    // that answer is kept apart: the cells are laid out again at their own width before they are
    // painted or their links are looked at.
    const Medida &medir(qreal disponible) const {
        if (_medida.disponible == disponible)
            return _medida;
        if (_consulta.disponible == disponible)
            return _consulta;
        // Before the first placing, an answer goes into _medida, where disponer finds it ready if
        // given that width. Afterwards other widths go to _consulta, which holds just one. The
        // reference returned is to a cache that a later call at another width may overwrite.
        Medida &m = _dispuesto < 0 || disponible == _dispuesto ? _medida : _consulta;
        _calcular(m, disponible);
        return m;
    }

    // Places every cell for the width offered; the widget's size is the table's.
    void disponer(qreal disponible) {
        _dispuesto = disponible;
        if (_medida.disponible != disponible) {
            // When a layout has already asked about this width, its answer is taken over instead
            // of measuring again.
            if (_consulta.disponible == disponible)
                _medida = std::exchange(_consulta, Medida{});
            else
                _calcular(_medida, disponible);
        }
        maquetar();
        const Medida &m = _medida;
        const int n = columnas();
        // The rows above the first one made or moved since they were placed keep their pills where
        // they stand.
        size_t quietas = 0;
        // Counts the rows from the top with unchanged cells, heights and column widths. Their
        // pills cannot have moved; the first row that differs ends the count, since it may shift
        // those below.
        if (m.anchos == _anchosPintados)
            while (quietas < _vivas && int(quietas) < _cambiada && quietas < size_t(_altosPintados.size()) &&
                   m.altos[qsizetype(quietas)] == _altosPintados[qsizetype(quietas)])
                ++quietas;
        qreal y = 0;
        for (size_t f = 0; f < _vivas; ++f) {
            qreal x = 0;
            for (int c = 0; c < n; ++c) {
                Celda &celda = _celdas[f][size_t(c)];
                celda.origen = QPointF(x + izquierda(c), y + vertical(int(f)));
                if (celda.pildora && f >= quietas) {
                    const QSize s = celda.tamanoDePildora;
                    // A pill stands against the right inset, halfway down the row: one 22 high in
                    // a row of 40 starts 9 below the row's top.
                    const qreal derechaDeLaCelda = x + m.anchos[c] - derecha(c, n);
                    celda.pildora->setGeometry(qRound(derechaDeLaCelda - s.width()),
                                               qRound(y + (m.altos[qsizetype(f)] - s.height()) / 2),
                                               s.width(), s.height());
                    celda.pildora->show();
                }
                x += m.anchos[c];
            }
            y += m.altos[qsizetype(f)];
        }
        // Sums of shared widths carry floating-point noise: 400.000001 would round up to 401 and
        // make the strip scroll by a pixel. Taking 0.01 off first gives 400.
        setFixedSize(qMax(0, qCeil(m.ancho() - 0.01)), qCeil(m.alto));
        // Rows added under rows that kept their cells and widths: only the new ones are painted.
        qreal arriba = 0;
        bool iguales = m.anchos == _anchosPintados;
        for (int f = 0; iguales && f < _cambiada && f < m.altos.size(); ++f) {
            iguales = f < _altosPintados.size() && m.altos[f] == _altosPintados[f];
            arriba += m.altos[f];
        }
        if (iguales && _cambiada < int(_vivas))
            update(QRect(0, qFloor(arriba), width(), height()));
        else if (!iguales)
            update();
        _anchosPintados = m.anchos;
        _altosPintados = m.altos;
        // No row is pending now; the next change lowers this, through qMin, to the first row it
        // touches.
        _cambiada = std::numeric_limits<int>::max();
    }

    qreal dispuesto() const { return _dispuesto; }

    const Celda *celda(int f, int c) const {
        // Rows kept aside past _vivas are refused like any place outside the table.
        if (f < 0 || size_t(f) >= _vivas || c < 0 || c >= columnas())
            return nullptr;
        return &_celdas[size_t(f)][size_t(c)];
    }
    const QList<QStringList> &filas() const { return _filas; }
    const QList<bool> &resultado() const { return _resultado; }
    const Opciones &opciones() const { return _opciones; }

protected:
    void maquetar() const override {
        // Lays the documents out again only when the last measuring left them at another width
        // than the one they are placed at.
        if (_anchoDeLasCeldas == _medida.disponible)
            return;
        _anchoDeLasCeldas = _medida.disponible;
        const int n = columnas();
        for (size_t f = 0; f < _vivas; ++f)
            for (int c = 0; c < n; ++c)
                if (const auto &doc = _celdas[f][size_t(c)].doc)
                    ponerAncho(*doc, _medida.anchos.value(c), c, n);
    }

    QList<Puesto> documentos() const override {
        // Pills have no document and are left out. The cells still own the documents, so a pointer
        // ends when its cell is made again.
        QList<Puesto> r;
        for (size_t f = 0; f < _vivas; ++f)
            for (const Celda &c : _celdas[f])
                if (c.doc)
                    r.append({c.doc.get(), c.origen});
        return r;
    }

    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (_dispuesto < 0)
            return;
        maquetar();
        const Colores &c = Colores::de();
        const Medida &m = _medida;
        const qreal ancho = m.ancho();
        qreal y = 0;
        for (size_t f = 0; f < _vivas && f < size_t(m.altos.size()); ++f) {
            const qreal alto = m.altos[qsizetype(f)];
            if (QRectF(0, y, width(), alto).intersects(e->rect()))
                for (const Celda &celda : _celdas[f])
                    if (celda.doc) {
                        p.save();
                        p.translate(celda.origen);
                        celda.doc->drawContents(&p);
                        p.restore();
                    }
            // The line lies in the row's last pixel, within its height, so it takes no space of
            // its own. The last row has none.
            if (f + 1 < _vivas)
                p.fillRect(QRectF(0, y + alto - 1, ancho, 1), f == 0 ? c.borde : c.bordeSuave);
            y += alto;
        }
    }

private:
    static void ponerAncho(QTextDocument &doc, qreal anchoDeLaColumna, int c, int n) {
        const qreal ancho = qMax<qreal>(0, anchoDeLaColumna - izquierda(c) - derecha(c, n));
        // Setting a width can make the document lay itself out again, so an equal one is not set.
        if (doc.textWidth() != ancho)
            doc.setTextWidth(ancho);
    }

    // Column widths and row heights at a width: the cells are laid out at it to be measured.
    void _calcular(Medida &m, qreal disponible) const {
        m.disponible = disponible;
        m.anchos = tabla::repartir(_columnas, _opciones.anchoMinimo, disponible);
        m.altos.clear();
        m.alto = 0;
        // Measuring moves the documents to this width, whichever cache is being filled; recording
        // it lets maquetar notice and put them back.
        _anchoDeLasCeldas = disponible;
        const int n = columnas();
        for (size_t f = 0; f < _vivas; ++f) {
            qreal alto = 0;
            for (int c = 0; c < n; ++c) {
                const Celda &celda = _celdas[f][size_t(c)];
                if (celda.doc) {
                    ponerAncho(*celda.doc, m.anchos[c], c, n);
                    alto = qMax(alto, celda.doc->size().height());
                } else if (celda.pildora) {
                    alto = qMax<qreal>(alto, celda.tamanoDePildora.height());
                }
            }
            // The tallest cell plus both vertical insets: a body text 38 high beside a pill of 22
            // gives 38 + 18 = 56.
            alto += 2 * vertical(int(f));
            m.altos.append(alto);
            m.alto += alto;
        }
    }

    void _olvidarLasMedidas() {
        _medida = Medida{};
        _consulta = Medida{};
        _otrasMedidas.clear();
        // Documents just made have no width set, so the recorded one must not make maquetar skip
        // them.
        _anchoDeLasCeldas = -1;
    }

    void _hacer(Celda &celda, int f, int col, const Colores &c) {
        const QString texto = col < _filas[f].size() ? _filas[f][col] : QString();
        const bool resultado = _resultado.value(col);
        const std::optional<EstiloDeCelda> estilo = estiloDeLaCelda(_estilos, f, col);
        // The kind follows from the row, the text and the column: every cell is looked at again at
        // each row that comes, and most are as they were.
        const bool hecha = celda.doc || celda.pildora;
        // The result flag is compared besides the text, since a new row can turn its column from
        // results into text and so change the cells above it.
        if (hecha && celda.texto == texto && celda.resultado == resultado && celda.estilo == estilo)
            return;
        const QString limpio = tabla::textoLimpio(texto);
        const Clase clase = f == 0                           ? Clase::cabecera
                            : resultado && !limpio.isEmpty() ? Clase::pildora
                                                             : Clase::texto;
        // disponer needs the topmost row touched, since a change there can shift each row below.
        _cambiada = qMin(_cambiada, f);
        celda.texto = texto;
        celda.clase = clase;
        celda.resultado = resultado;
        celda.estilo = estilo;
        // Measured from the raw text, because medirCelda looks for the bold marks that limpio no
        // longer has.
        celda.medidas = tabla::medirCelda(texto, f == 0, resultado, 1.0, tabla::medirConLasFuentes);
        celda.doc.reset();
        celda.pildora.reset();
        if (clase == Clase::pildora) {
            // Shown once in place (disponer).
            celda.pildora = std::make_unique<PildoraDelChat>(limpio, this);
            celda.pildora->hide();
            celda.tamanoDePildora = celda.pildora->sizeHint();
            return;
        }
        celda.doc = _documento(celda, f, col, c);
    }

    // The document of a header or body cell as its text, kind and style ask.
    std::unique_ptr<QTextDocument> _documento(const Celda &celda, int f, int col, const Colores &c) const {
        const QString &texto = celda.texto;
        const bool resultado = celda.resultado;
        const std::optional<EstiloDeCelda> &estilo = celda.estilo;
        const QString limpio = tabla::textoLimpio(texto);
        auto doc = std::make_unique<QTextDocument>();
        // Qt's default margin would add to sizes that the cell insets already account for.
        doc->setDocumentMargin(0);
        doc->setUndoRedoEnabled(false);
        QTextCursor cursor(doc.get());
        QTextBlockFormat bloque;
        if (celda.clase == Clase::cabecera) {
            const Estilo e = tabla::estiloDe(tabla::Medida::cabecera).conColor(&Colores::apagado);
            doc->setDefaultFont(e.fuente);
            QTextCharFormat formato = marcas::formato(e, c);
            // Applied after the base format, so the cell's own colour, weight or background wins.
            aplicar(formato, estilo, c);
            bloque.setAlignment(resultado ? Qt::AlignRight : Qt::AlignLeft);
            cursor.setBlockFormat(bloque);
            // A header of 600 letters with nowhere to break gets breaks before positions 256 and
            // 512, counted from 0; textoDeCelda takes them out again.
            cursor.insertText(conCortes(limpio.toUpper()), formato);
        } else {
            const Tinta color = col == 0 ? Tinta(&Colores::tintaMedia) : Tinta(&Colores::texto);
            const Estilo base = tabla::esDato(limpio) ? Letra::mono(12, {.alto = 1.45, .color = color})
                                                      : Letra::manrope(13, {.alto = 1.45, .color = color});
            doc->setDefaultFont(base.fuente);
            // A fixed height keeps the lines equal even where a run in another font would be
            // taller.
            bloque.setLineHeight(base.altoDeLinea(), QTextBlockFormat::FixedHeight);
            cursor.setBlockFormat(bloque);
            QTextCharFormat formato = marcas::formato(base, c);
            aplicar(formato, estilo, c);
            // The writer gets the raw text, bold marks included, and a cursor whose block format
            // is already set.
            if (_opciones.escribir)
                _opciones.escribir(cursor, f, col, texto, formato, base);
            else
                marcas::escribir(cursor, texto, formato, base, c);
        }
        return doc;
    }

    Opciones _opciones;
    QList<QStringList> _filas;
    EstilosDeTabla _estilos;
    QList<bool> _resultado;
    std::vector<std::vector<Celda>> _celdas;
    size_t _vivas = 0; // the rows shown: the cells past them are kept aside
    // The widest minimum and widest line of each column, without the insets, which repartir adds.
    QList<tabla::Medidas> _columnas;
    mutable Medida _medida;               // at the width the cells are placed at
    mutable Medida _consulta;             // at the last other width a layout asked about
    mutable qreal _anchoDeLasCeldas = -1; // the width the cells' texts are laid out at
    mutable QVarLengthArray<std::pair<qreal, std::pair<qreal, qreal>>, 4> _otrasMedidas;
    qreal _dispuesto = -1;
    // What was last painted, and the first row whose cells were made since.
    QHash<QString, bool> _esResultado;
    QList<qreal> _anchosPintados;
    QList<qreal> _altosPintados;
    int _cambiada = 0;
};

TablaComoLaDelChat::TablaComoLaDelChat(QList<QStringList> filas, EstilosDeTabla estilos, QWidget *padre)
    : TablaComoLaDelChat(std::move(filas), std::move(estilos), Opciones{}, padre) {}

TablaComoLaDelChat::TablaComoLaDelChat(QList<QStringList> filas, EstilosDeTabla estilos, Opciones opciones,
                                       QWidget *padre)
    : QWidget(padre) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Narrower columns wrap and make the table taller, so layouts have to ask heightForWidth.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    _franja = new Franja(this);
    _franja->setFrameShape(QFrame::NoFrame);
    _franja->setWidgetResizable(false);
    _franja->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _franja->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _franja->setFocusPolicy(Qt::NoFocus);
    _franja->setObjectName(u"franjaDeLaTabla"_s);
    _franja->setAccessibleName(u"Tabla desplazable con las flechas"_s);
    _franja->setAutoFillBackground(false);
    _franja->viewport()->setAutoFillBackground(false);
    // The table grows at its bottom while an answer is written: the rows above stay as painted (the
    // canvas repaints what changed).
    setAttribute(Qt::WA_StaticContents);
    _franja->setAttribute(Qt::WA_StaticContents);
    _franja->viewport()->setAttribute(Qt::WA_StaticContents);
    _franja->installEventFilter(this);
    // Made without a parent because setWidget takes ownership of it.
    _lienzo = new Lienzo(std::move(opciones), nullptr);
    _franja->setWidget(_lienzo);
    // setWidget turns this on, so it has to be turned off after that call.
    _lienzo->setAutoFillBackground(false);
    _anillo = new Anillo(_franja, this);
    _anillo->hide();
    connect(_lienzo, &LienzoConEnlaces::enlacePulsado, this, &TablaComoLaDelChat::enlacePulsado);
    // Focus on a link scrolls the strip until the link's box and 8 to each side are in view: a box
    // 100 wide asks for 50 + 8 = 58 around its centre.
    connect(_lienzo, &LienzoConEnlaces::focoEnEnlace, this, [this](const QRectF &caja) {
        _franja->ensureVisible(qRound(caja.center().x()), qRound(caja.center().y()),
                               qRound(caja.width() / 2) + 8, 0);
    });
    // The canvas has no width yet, so this only makes and measures the cells; _acomodar places
    // them later.
    _lienzo->poner(std::move(filas), std::move(estilos), true);
}

TablaComoLaDelChat::~TablaComoLaDelChat() = default;

void TablaComoLaDelChat::poner(QList<QStringList> filas, EstilosDeTabla estilos) {
    _lienzo->poner(std::move(filas), std::move(estilos), false);
    // The canvas has already placed itself at its old width. The layout around the table must
    // learn that the height may differ, and _acomodar checks again whether the table overflows.
    updateGeometry();
    _acomodar();
}

void TablaComoLaDelChat::cambiarElEscritor(Escritor escribir, bool conEnlaces,
                                           const QList<QPair<int, int>> &celdas) {
    _lienzo->cambiarElEscritor(std::move(escribir), conEnlaces, celdas);
    updateGeometry();
    _acomodar();
}

void TablaComoLaDelChat::rehacer() {
    _lienzo->rehacer();
    updateGeometry();
    _acomodar();
}

const QList<QStringList> &TablaComoLaDelChat::filas() const {
    return _lienzo->filas();
}

int TablaComoLaDelChat::columnas() const {
    return _lienzo->columnas();
}

QList<bool> TablaComoLaDelChat::resultado() const {
    return _lienzo->resultado();
}

QList<qreal> TablaComoLaDelChat::anchos() const {
    return _lienzo->medir(width()).anchos;
}

LienzoConEnlaces *TablaComoLaDelChat::lienzo() const {
    return _lienzo;
}

QString TablaComoLaDelChat::textoDeCelda(int fila, int columna) const {
    const Lienzo::Celda *c = _lienzo->celda(fila, columna);
    if (!c)
        return {};
    if (c->pildora)
        return c->pildora->aspecto().texto;
    return c->doc ? sinCortes(c->doc->toPlainText()) : QString();
}

bool TablaComoLaDelChat::esPildora(int fila, int columna) const {
    const Lienzo::Celda *c = _lienzo->celda(fila, columna);
    return c && c->pildora;
}

QTextCharFormat TablaComoLaDelChat::formatoDeCelda(int fila, int columna) const {
    const Lienzo::Celda *c = _lienzo->celda(fila, columna);
    QTextCharFormat f;
    if (!c)
        return f;
    if (c->pildora) {
        f.setFont(c->pildora->aspecto().estilo().fuente);
        return f;
    }
    if (!c->doc)
        return f;
    const QTextBlock primero = c->doc->begin();
    // An empty block has no fragment to read a format from, so the document's default font
    // answers.
    if (primero.begin().atEnd()) {
        f.setFont(c->doc->defaultFont());
        return f;
    }
    return primero.begin().fragment().charFormat();
}

Qt::Alignment TablaComoLaDelChat::alineacionDeCelda(int fila, int columna) const {
    const Lienzo::Celda *c = _lienzo->celda(fila, columna);
    // Pills stand at the right; a place outside the table gets the same answer.
    if (!c || !c->doc)
        return Qt::AlignRight;
    return c->doc->begin().blockFormat().alignment();
}

int TablaComoLaDelChat::heightForWidth(int w) const {
    if (columnas() == 0)
        return 0;
    const auto [alto, ancho] = _lienzo->altoYAncho(w);
    // A table wider than w scrolls, and its bar takes height below the rows: at 320, three columns
    // take at least 420, so the bar is added. The 0.01 is the tolerance disponer uses for the
    // canvas width, so both agree on what overflows.
    const int barra = ancho > w + 0.01 ? _franja->horizontalScrollBar()->sizeHint().height() : 0;
    return qCeil(alto) + barra;
}

QSize TablaComoLaDelChat::sizeHint() const {
    const int w = qMax(width(), 320);
    return QSize(w, heightForWidth(w));
}

QSize TablaComoLaDelChat::minimumSizeHint() const {
    // Lets a layout make the table narrower than its columns; the strip scrolls to the rest.
    return QSize(0, 0);
}

void TablaComoLaDelChat::resizeEvent(QResizeEvent *) {
    _acomodar();
}

void TablaComoLaDelChat::_acomodar() {
    if (width() <= 0)
        return;
    // After poner the canvas is already placed at its last width, so it is placed again only for a
    // new one.
    if (_lienzo->dispuesto() != width())
        _lienzo->disponer(width());
    _franja->setGeometry(rect());
    _anillo->setGeometry(rect());
    // Only a table that overflows gives the arrows something to scroll, so only then may the strip
    // be a tab stop.
    const bool seSale = _lienzo->width() > width();
    _ponerLaParada(seSale && _conParadas);
}

void TablaComoLaDelChat::_ponerLaParada(bool toma) {
    const Qt::FocusPolicy nueva = toma ? Qt::TabFocus : Qt::NoFocus;
    // Resizes come through here too; the signal goes out only when the stop really appears or
    // goes.
    if (_franja->focusPolicy() == nueva)
        return;
    _franja->setFocusPolicy(nueva);
    Q_EMIT paradasCambiadas();
}

void TablaComoLaDelChat::setConParadas(bool conParadas) {
    _conParadas = conParadas;
    if (!conParadas)
        _ponerLaParada(false);
    else
        _acomodar();
}

bool TablaComoLaDelChat::eventFilter(QObject *o, QEvent *e) {
    // The ring lies over the whole table: shown only while it has something to draw, so that
    // placing it never asks for the table under it to be painted again.
    if (o == _franja && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        _anillo->setVisible(e->type() == QEvent::FocusIn);
        _anillo->raise();
    }
    return QWidget::eventFilter(o, e);
}

} // namespace tavia
