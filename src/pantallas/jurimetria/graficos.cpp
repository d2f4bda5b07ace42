/*
 * Paints the trend chart, its legend, the bar rows and the heat tables from figures already worked
 * out, and turns taps and keys into an Apertura handed to a callback. The chart and the bar rows
 * lay child Pulsable targets over what they paint, so layout and painting must work from the same
 * boxes. The heat table has no children: it finds the cell under the pointer itself and moves its
 * own cursor with the arrow keys. In the chart and the table, poner takes new data, rebuilds what
 * is derived from it, sets the geometry and asks for a repaint, in that order.
 */
#include "graficos.h"

#include "piezas/accesible.h"
#include "tema/colores.h"
#include "tema/letra.h"
#include "tema/tamano.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace tavia::jurimetria {

namespace {

void escribir(QPainter &p, const Estilo &e, const QColor &color, const QRectF &caja, int alineacion,
              const QString &texto) {
    p.setFont(e.fuente);
    p.setPen(color);
    p.drawText(caja, alineacion, texto);
}

double anchoDe(const Estilo &e, const QString &texto) {
    return QFontMetricsF(e.fuente).horizontalAdvance(texto);
}

// A point `d` along a polyline.
QPointF puntoEn(const QList<QPointF> &linea, double d) {
    // Takes whole segments off `d` until it falls inside one. With lengths 10 and 20 and d = 14,
    // 10 is taken off and the point is 4/20 along the second. The last segment accepts whatever is
    // left, capped at its end, and a segment of no length gives its start instead of dividing by
    // zero.
    for (qsizetype i = 1; i < linea.size(); ++i) {
        const QLineF tramo(linea[i - 1], linea[i]);
        if (d <= tramo.length() || i == linea.size() - 1)
            return tramo.pointAt(tramo.length() > 0 ? std::min(d / tramo.length(), 1.0) : 0);
        d -= tramo.length();
    }
    // Reached only with fewer than two points: a lone point is its own answer.
    return linea.isEmpty() ? QPointF() : linea.first();
}

double largoDe(const QList<QPointF> &linea) {
    double l = 0;
    for (qsizetype i = 1; i < linea.size(); ++i)
        l += QLineF(linea[i - 1], linea[i]).length();
    return l;
}

// Dashes of 2 every 7 from the start of the piece; the last one ends with the piece.
void rayas(QPainter &p, const QList<QPointF> &linea) {
    // A length of 15 gives dashes at 0–2, 7–9 and 14–15. The pen is the caller's. A dash that
    // spans a corner is drawn straight between its two ends.
    const double largo = largoDe(linea);
    for (double d = 0; d < largo; d += 7)
        p.drawLine(puntoEn(linea, d), puntoEn(linea, std::min(d + 2, largo)));
}

// Points right when closed; the quarter turn makes it point down when open. The painter's
// transform, pen and brush are restored, since the callers go on drawing text with them.
void chevron(QPainter &p, const QRectF &caja, bool abierto, const QColor &color) {
    p.save();
    p.translate(caja.center());
    if (abierto)
        p.rotate(90);
    const double s = caja.width() / 2;
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QList<QPointF>{{-s * 0.35, -s * 0.7}, {s * 0.35, 0}, {-s * 0.35, s * 0.7}});
    p.restore();
}

// Built on the first call and then shared, so painting doesn't make a font each time.
const Estilo &mono9() {
    static const Estilo e = Letra::mono(9);
    return e;
}

} // namespace

// ---- Trend ----------------------------------------------------------------------------------

namespace {

// Shared by the painted value and its target, so the focus ring is measured with the very font
// that is drawn.
const Estilo &estiloDelValor() {
    static const Estilo e = Letra::mono(9, {.alto = {}, .color = {}, .em = 0, .peso = 700});
    return e;
}

// A value's target: as wide as the chart gives it, its ring round the value it shows.
class BlancoDelValor : public Pulsable {
public:
    // Only the text's width is worked out here. The position comes later from _colocar, once the
    // chart knows its own width.
    BlancoDelValor(const QString &valor, std::function<void()> alPulsar, const QString &etiqueta,
                   QWidget *padre)
        : Pulsable(nullptr, std::move(alPulsar), etiqueta, 0, padre),
          _ancho(anchoDe(estiloDelValor(), valor)) {
        setRadioDelFoco(4);
    }
    // Round the value; the last year's stands 16 from the chart's edge, and its ring stops there.
    QRectF cajaDelFoco() const override {
        // In a target 44 wide, a text of 20 gives a ring of 28, from 8 to 36. In the last year the
        // target starts 38 from the chart's edge, so a text of 26, whose ring would run from 5 to
        // 39, is stopped at 38.
        const qreal ancho = std::min<qreal>(width(), _ancho + 8);
        const qreal hasta = parentWidget() ? qreal(parentWidget()->width() - x()) : qreal(width());
        const qreal izquierda = (width() - ancho) / 2;
        return QRectF(QPointF(izquierda, 0), QPointF(std::min(izquierda + ancho, hasta), height()));
    }

private:
    qreal _ancho = 0;
};

} // namespace

// Minimum and maximum are equal, so only the width can change. The strip above the chart box is
// part of the height, and both _colocar and paintEvent must add it.
GraficoDeTendencia::GraficoDeTendencia(Abrir abrir, QWidget *padre)
    : QWidget(padre), _abrir(std::move(abrir)) {
    setMinimumHeight(int(kAltoDelGrafico) + kSobreElGrafico);
    setMaximumHeight(int(kAltoDelGrafico) + kSobreElGrafico);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The order in which targets are added is a contract with _colocar, which finds them by position:
// first one for each year, then, series by series, one for each year that has a percentage.
void GraficoDeTendencia::poner(const Tendencia &t) {
    _t = t;
    qDeleteAll(_blancos);
    _blancos.clear();
    for (const JurimetriaAnio &a : _t.anios) {
        // The year is captured by value, while the trend is read from _t at the moment of the tap.
        // Both agree because new data replaces all the targets.
        auto *b = new Pulsable(
            nullptr, [this, a] { _abrir(aperturaDelAnio(_t, a)); }, nombreDelAnio(_t, a), 0, this);
        _blancos.append(b);
    }
    // These come after the year columns, so they are stacked above them: a tap on a number opens
    // that value, and a tap elsewhere in the column opens the year.
    for (const Serie &s : _t.series)
        for (const JurimetriaAnio &a : _t.anios)
            if (const auto p = s.cifra(a).porciento)
                _blancos.append(new BlancoDelValor(
                    porciento(*p), [this, s, a] { _abrir(aperturaDelValor(s, a)); },
                    s.nombre + u" en "_s + QString::number(a.anio) + u" · ver las causas"_s, this));
    // A child added to a parent that is already visible stays hidden until it is shown.
    for (Pulsable *b : _blancos)
        b->show();
    // New data needn't change the widget's size, so no resize event can be counted on to place the
    // new targets.
    _colocar();
    update();
}

void GraficoDeTendencia::resizeEvent(QResizeEvent *) {
    _colocar();
}

// Gives each target its place by walking _blancos with one index across both loops. The loops must
// skip exactly what poner skipped, or every later target would land on another value.
void GraficoDeTendencia::_colocar() {
    const int n = int(_t.anios.size());
    const double w0 = width();
    const double paso = pasoDe(n, w0);
    int i = 0;
    const double y0 = kSobreElGrafico;
    for (int j = 0; j < n; ++j, ++i) {
        const double x = xDe(j, n, w0);
        // Centred on its year and kept inside the chart: the first and last years' targets would
        // reach past its edges, where their ring is cut.
        const double ancho = std::min(n == 1 ? std::max(w0 - 16 - 38, 0.0) : paso, 2 * std::min(x, w0 - x));
        // Runs from 10 below the top of the chart box to its foot at 184. With the last year at x
        // = 384 in a width of 400, the target is at most 2 × 16 = 32 wide, from 368 to 400.
        _blancos[i]->setGeometry(QRectF(x - ancho / 2, y0 + 10, ancho, 174).toRect());
    }
    // The same 44 by 14 box in which paintEvent writes the value, plus y0, because the painter is
    // translated and the children are not. A change to one must be made in the other.
    for (const Serie &s : _t.series)
        for (int j = 0; j < n; ++j)
            if (const auto p = s.cifra(_t.anios[j]).porciento)
                _blancos[i++]->setGeometry(
                    QRectF(xDe(j, n, w0) - 22, y0 + enY(*p) + s.dy - 7, 44, 14).toRect());
}

void GraficoDeTendencia::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on, coordinates are those of the chart box, as enY gives them. The values are
    // written last so that they lie over the lines.
    p.translate(0, kSobreElGrafico);
    const double w0 = width();
    const int n = int(_t.anios.size());

    p.setPen(QPen(c.bordeSuave, 1));
    for (int v : {100, 75, 50, 25, 0})
        p.drawLine(QPointF(kIzquierdaDeLaRejilla, enY(v)), QPointF(w0, enY(v)));

    for (const Serie &s : _t.series) {
        const QColor color = s.discontinua ? c.violeta : c.verde;
        p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QList<QPointF> tramo;
        // Ends a run of consecutive years with data. A year without a percentage breaks the line
        // instead of being bridged: 40, 50, none, 60 draws one line between the first two, and 60
        // appears only as a number.
        auto cerrar = [&] {
            if (tramo.size() >= 2) {
                if (s.discontinua)
                    rayas(p, tramo);
                else
                    p.drawPolyline(tramo);
            }
            tramo.clear();
        };
        for (int j = 0; j < n; ++j) {
            if (const auto pc = s.cifra(_t.anios[j]).porciento)
                tramo.append({xDe(j, n, w0), enY(*pc)});
            else
                cerrar();
        }
        // The run that reaches the last year has no gap after it to close it.
        cerrar();
    }

    const Estilo &eje = mono9();
    // Each label is centred on its grid line and ends at 26, leaving 4 before the grid starts at
    // 30.
    for (int v : {100, 75, 50, 25, 0})
        escribir(p, eje, c.apagado, QRectF(0, enY(v) - 7, 26, 14), Qt::AlignRight | Qt::AlignVCenter,
                 QString::number(v) + u'%');

    static const Estilo anio = Letra::mono(9.5);
    const double paso = pasoDe(n, w0);
    for (int j = 0; j < n; ++j) {
        if (!conRotuloDeAnio(j, n, w0))
            continue;
        // At least 40 wide, so a year still fits when the columns are narrower than its text. A
        // single year gets the width that remains after 54 of margins.
        const double ancho = std::max(n == 1 ? w0 - 54 : paso, 40.0);
        escribir(p, anio, c.apagado, QRectF(xDe(j, n, w0) - ancho / 2, 184 - 14, ancho, 14),
                 Qt::AlignHCenter | Qt::AlignBottom, QString::number(_t.anios[j].anio));
    }

    const Estilo &valor = estiloDelValor();
    for (const Serie &s : _t.series) {
        const QColor color = s.discontinua ? c.violeta : c.verde;
        for (int j = 0; j < n; ++j)
            if (const auto pc = s.cifra(_t.anios[j]).porciento)
                escribir(p, valor, color, QRectF(xDe(j, n, w0) - 22, enY(*pc) + s.dy - 7, 44, 14),
                         Qt::AlignCenter, porciento(*pc));
    }
}

LeyendaDeTendencia::LeyendaDeTendencia(QWidget *padre) : QWidget(padre) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The entries are painted, not child widgets, so their texts are joined with commas into one name
// for a screen reader. The hint depends on them too, hence updateGeometry.
void LeyendaDeTendencia::poner(const QList<Entrada> &entradas) {
    _entradas = entradas;
    setAccessibleName(
        std::accumulate(entradas.cbegin(), entradas.cend(), QString(), [](QString a, const Entrada &e) {
            return a.isEmpty() ? e.texto : QString(a + u", "_s + e.texto);
        }));
    updateGeometry();
    update();
}

// Adds up the same steps paintEvent takes for each entry: a sample of 18, a gap of 6, the text,
// and 12 before the next one. A text of 40 takes 76. The two must change together.
QSize LeyendaDeTendencia::sizeHint() const {
    static const Estilo e = Letra::manrope(11);
    double w = 0;
    for (const Entrada &x : _entradas)
        w += 18 + 6 + anchoDe(e, x.texto) + 12;
    return {int(std::ceil(w)), int(std::ceil(e.altoDeLinea()))};
}

void LeyendaDeTendencia::paintEvent(QPaintEvent *) {
    static const Estilo e = Letra::manrope(11);
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    const double medio = height() / 2.0;
    for (const Entrada &en : _entradas) {
        // The entry holds which member of Colores to use, not a colour, so the actual colour is
        // looked up at each paint.
        p.setPen(QPen(c.*en.color, 3, Qt::SolidLine, Qt::RoundCap));
        // The rhythm of the chart's own dashes, 2 every 7: 0–2, 7–9 and 14–16 within the 18 of the
        // sample.
        if (en.discontinua)
            for (double d = 0; d < 18; d += 7)
                p.drawLine(QPointF(x + d, medio), QPointF(x + std::min(d + 2, 18.0), medio));
        else
            p.drawLine(QPointF(x, medio), QPointF(x + 18, medio));
        x += 24;
        const double w = anchoDe(e, en.texto);
        // The box is 2 wider than the measured text, as slack for rounding; the next entry is
        // placed by the measured width alone.
        escribir(p, e, c.apagado, QRectF(x, 0, w + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, en.texto);
        x += w + 12;
    }
}

// ---- Bar row --------------------------------------------------------------------------------

namespace {

const Estilo &estiloDelNombre() {
    static const Estilo e = Letra::manrope(12, {.alto = 1.4, .color = {}, .em = 0, .peso = 400});
    return e;
}

const Estilo &mono11() {
    static const Estilo e = Letra::mono(11);
    return e;
}

} // namespace

// The row takes one of three roles. With a key and a toggle, tapping it opens or closes its
// children; otherwise, with something to open, the whole row opens it; with neither, it only gets
// a name that reads out its figures.
FilaDeBarras::FilaDeBarras(const FilaDeBarra &fila, Abrir abrir, std::function<void()> alternar,
                           QWidget *padre)
    : Pulsable(nullptr, {}, {}, 0, padre), _fila(fila) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (_fila.clave && alternar) {
        setAlPulsar(alternar);
        setEtiqueta(_fila.nombre);
        // Tapping the row is already taken by the toggle, so the list of cases needs a target of
        // its own over the numbers.
        if (_fila.abrir)
            _numeros = new Pulsable(
                nullptr, [abrir, a = *_fila.abrir] { abrir(a); }, u"Ver las causas de "_s + _fila.nombre, 0,
                this);
    } else if (_fila.abrir) {
        setAlPulsar([abrir, a = *_fila.abrir] { abrir(a); });
        setEtiqueta(u"Ver las causas de "_s + _fila.nombre);
    } else {
        setAccessibleName(_fila.nombre + u' ' + _fila.porciento + u' ' + _fila.cuenta);
    }
    // Created after the numbers' target, whose box also covers the base, so it lies on top and
    // receives the taps there.
    if (_fila.base && _fila.abrirBase)
        _base = new Pulsable(
            nullptr, [abrir, a = *_fila.abrirBase] { abrir(a); },
            u"Ver las "_s + QString::number(*_fila.base) + u" con fallo de fondo de "_s + _fila.nombre, 0,
            this);
    if (_fila.ayuda)
        setToolTip(*_fila.ayuda);
    setRadioDelFoco(6);
}

bool FilaDeBarras::_telefono() const {
    return Tamano::de(this) == Tamano::telefono;
}

// On a phone the bar goes under the name, 5 below it and 6 high: a line of 17 makes a row of 28.
// Elsewhere everything shares the one line.
QSize FilaDeBarras::sizeHint() const {
    const double linea = std::ceil(estiloDelNombre().altoDeLinea());
    return {200, int(_telefono() ? linea + 5 + 6 : linea)};
}

// The only place where the row's geometry is worked out; resizeEvent and paintEvent both call it,
// which keeps the targets over the painted text. Widths are measured from the actual strings, and
// the numbers are set against the right edge.
FilaDeBarras::Partes FilaDeBarras::_partes() const {
    Partes r;
    // A child row starts 26 further in but still ends at the widget's right edge, since the same
    // amount is taken off its width.
    const double sangria = _fila.hija ? 26 : 0;
    const double ancho = width() - sangria;
    const double linea = std::ceil(estiloDelNombre().altoDeLinea());
    const double wp = anchoDe(mono11(), _fila.porciento);
    const double wc = anchoDe(mono11(), _fila.cuenta);
    const QString base = _fila.base ? QString(u"/"_s + QString::number(*_fila.base)) : QString();
    const double wb = base.isEmpty() ? 0 : anchoDe(mono11(), base);
    const double wn = wp + 10 + wc + wb;
    // Space for the chevron. A row without one can ask for the same space through dejarSitio, so
    // that its name lines up with those that have it.
    const double lead = (_fila.abierta || _fila.dejarSitio) ? 15 : 0;
    double x = sangria;
    r.lead = QRectF(x, (linea - 10) / 2, 10, 10);
    x += lead;
    if (_telefono()) {
        r.nombre = QRectF(x, 0, std::max(sangria + ancho - x - 8 - wn, 0.0), linea);
        r.numeros = QRectF(sangria + ancho - wn, 0, wn, linea);
        r.barra = QRectF(sangria, linea + 5, ancho, 6);
    } else {
        // In a row 600 wide with a lead of 15 and numbers taking 100, the name gets 0.4 × 600 =
        // 240, from 15 to 255; the bar starts at 267 and ends at 488, 12 short of the numbers at
        // 500. In a row too narrow for all this the bar shrinks to nothing, never to a negative
        // width.
        const double wNombre = std::min(0.4 * ancho, 270.0);
        r.nombre = QRectF(x, 0, wNombre, linea);
        r.numeros = QRectF(sangria + ancho - wn, 0, wn, linea);
        const double x0 = x + wNombre + 12;
        r.barra = QRectF(x0, (linea - 6) / 2, std::max(r.numeros.left() - 12 - x0, 0.0), 6);
    }
    r.porciento = QRectF(r.numeros.left(), r.numeros.top(), wp, linea);
    r.cuenta = QRectF(r.porciento.right() + 10, r.numeros.top(), wc, linea);
    r.base = QRectF(r.cuenta.right(), r.numeros.top(), wb, linea);
    return r;
}

void FilaDeBarras::resizeEvent(QResizeEvent *e) {
    Pulsable::resizeEvent(e);
    const Partes r = _partes();
    // Boxes are rounded outwards to whole pixels so the targets don't cut off any of the text. The
    // base's is also 2 taller at top and bottom.
    if (_numeros)
        _numeros->setGeometry(r.numeros.united(r.porciento).toAlignedRect());
    if (_base)
        _base->setGeometry(r.base.adjusted(0, -2, 0, 2).toAlignedRect());
}

void FilaDeBarras::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Partes r = _partes();
    // The guide runs past both edges, where the widget clips it, so it fills the full height
    // without a visible end.
    if (_fila.hija) {
        p.setPen(QPen(c.bordeSuave, 1));
        p.drawLine(QPointF(12.5, -6), QPointF(12.5, height() + 6));
    }
    if (_fila.abierta)
        chevron(p, r.lead, *_fila.abierta, c.apagado);
    const Estilo &nombre = estiloDelNombre();
    p.setFont(nombre.fuente);
    p.setPen(_fila.hija ? c.texto : c.tintaMedia);
    p.drawText(r.nombre, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nombre.fuente).elidedText(_fila.nombre, Qt::ElideRight, r.nombre.width()));

    p.setPen(Qt::NoPen);
    p.setBrush(c.acentoTenue);
    p.drawRoundedRect(r.barra, 5, 5);
    // Zero leaves just the track, and a fraction above 1 fills it without running over the
    // numbers.
    if (_fila.fraccion > 0) {
        QColor lleno = _fila.hija ? c.violeta : marca::violeta();
        if (_fila.hija)
            lleno.setAlphaF(0.55f);
        p.setBrush(lleno);
        p.drawRoundedRect(
            QRectF(r.barra.topLeft(), QSizeF(r.barra.width() * std::clamp(_fila.fraccion, 0.0, 1.0), 6)), 5,
            5);
    }

    escribir(p, mono11(), _fila.hija ? c.apagado : c.texto, r.porciento, Qt::AlignLeft | Qt::AlignVCenter,
             _fila.porciento);
    escribir(p, mono11(), c.apagado, r.cuenta, Qt::AlignLeft | Qt::AlignVCenter, _fila.cuenta);
    if (_fila.base)
        escribir(p, mono11(), c.apagado, r.base, Qt::AlignLeft | Qt::AlignVCenter,
                 u"/"_s + QString::number(*_fila.base));
    // Dots under the text mark what can be opened. They sit just below the baseline, placed from
    // the font's ascent; the count gets them only when the row asks for it.
    if (_fila.abrir) {
        QPen punteada(c.bordeSuave, 1, Qt::DotLine);
        p.setPen(punteada);
        const double y = r.numeros.center().y() + QFontMetricsF(mono11().fuente).ascent() / 2 + 2;
        p.drawLine(QPointF(r.porciento.left(), y), QPointF(r.porciento.right(), y));
        if (_fila.subrayarCuenta)
            p.drawLine(QPointF(r.cuenta.left(), y), QPointF(r.cuenta.right(), y));
        if (_fila.base)
            p.drawLine(QPointF(r.base.left(), y), QPointF(r.base.right(), y));
    }
}

// ---- Heat table -----------------------------------------------------------------------------

namespace {

const Estilo &estiloDeCabecera() {
    static const Estilo e = Letra::mono(8.5, {.alto = {}, .color = {}, .em = 0.08, .peso = 400});
    return e;
}

const Estilo &estiloDeCuenta() {
    static const Estilo e = Letra::mono(10.5, {.alto = {}, .color = {}, .em = 0, .peso = 700});
    return e;
}

const Estilo &estiloDeNombreDeFila() {
    static const Estilo e = Letra::manrope(11);
    return e;
}

} // namespace

TablaDeCalor::TablaDeCalor(Abrir abrir, std::function<void(const QString &)> alternar, QWidget *padre)
    : QWidget(padre), _abrir(std::move(abrir)), _alternar(std::move(alternar)) {
    // A click does not take the focus; Tab does. The pointer can therefore use the table without
    // bringing up the keyboard's ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The opacity of each cell is worked out once here rather than at every paint. The stored shapes
// belong to the previous data and are dropped.
void TablaDeCalor::poner(const MapaDeCalor &mapa) {
    _mapa = mapa;
    _alfas.clear();
    _formas.clear();
    for (const auto &f : _mapa.filas) {
        QList<double> fila;
        for (const auto &celda : f.celdas)
            fila.append(alfaDeCelda(celda.cuantas, _mapa.maximo));
        _alfas.append(fila);
    }
    // The header is as tall as its tallest title when wrapped to 74, the column less 4, plus 5 of
    // gap. paintEvent must wrap to the same width, or a title could need more lines than were
    // measured.
    const QFontMetricsF fm(estiloDeCabecera().fuente);
    _altoDeCabecera = 0;
    for (const QString &col : _mapa.columnas)
        _altoDeCabecera = std::max(
            _altoDeCabecera,
            fm.boundingRect(QRectF(0, 0, kAnchoDeColumna - 4, 1000), Qt::TextWordWrap, col).height());
    _altoDeCabecera += 5;
    // The cursor survives a change of data but is brought back inside it: on row 9 of ten, it
    // moves to row 5 when six remain. Column -1 is the row's name. An empty table leaves row 0, so
    // readers of _fila check it against the number of rows.
    _fila = std::clamp(_fila, 0, std::max(int(_mapa.filas.size()) - 1, 0));
    _columna = std::clamp(_columna, -1, std::max(int(_mapa.sentidos.size()) - 1, -1));
    // The size depends on the rows and the header just replaced, so the last known width is
    // applied again.
    setAnchoDisponible(_anchoDisponible);
    _decir();
}

// `ancho` is the room the block offers, not the table's width. The first column must be set before
// sizeHint is read, because the fixed size is built from it.
void TablaDeCalor::setAnchoDisponible(double ancho) {
    _anchoDisponible = ancho;
    _telefono = Tamano::de(this) == Tamano::telefono;
    _primera = anchoDeLaPrimeraColumna(_telefono, ancho);
    updateGeometry();
    setFixedSize(sizeHint());
    update();
}

QSize TablaDeCalor::sizeHint() const {
    return {int(std::ceil(_primera + kAnchoDeColumna * _mapa.sentidos.size())),
            int(std::ceil(_altoDeCabecera + kAltoDeFila * _mapa.filas.size()))};
}

// Every cell's place comes from here: shapes, names, ring and scrolling. mouseReleaseEvent does
// the inverse sum, so a change here must be carried over there.
QRectF TablaDeCalor::_caja(int fila, int columna) const {
    const double y = _altoDeCabecera + fila * kAltoDeFila;
    if (columna < 0)
        return QRectF(0, y, _primera, kAltoDeFila);
    return QRectF(_primera + columna * kAnchoDeColumna, y, kAnchoDeColumna, kAltoDeFila);
}

void TablaDeCalor::paintEvent(QPaintEvent *e) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    if (e->rect().top() < _altoDeCabecera)
        for (qsizetype s = 0; s < _mapa.columnas.size(); ++s)
            escribir(p, estiloDeCabecera(), c.apagado,
                     QRectF(_primera + s * kAnchoDeColumna + 2, 0, kAnchoDeColumna - 4, _altoDeCabecera - 5),
                     Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, _mapa.columnas[s]);

    // Only the rows in the part being painted.
    const int desde = std::max(0, int((e->rect().top() - _altoDeCabecera) / kAltoDeFila));
    // One past the last row to paint. With a header of 40 and rows of, say, 30, a strip from 110
    // to 159 gives 70/30 = 2 and 119/30 + 1 = 4, so rows 2 and 3 are drawn.
    const int hasta =
        std::min(int(_mapa.filas.size()), int((e->rect().bottom() - _altoDeCabecera) / kAltoDeFila) + 1);
    const QFontMetricsF fmNombre(estiloDeNombreDeFila().fuente);
    QColor magenta = marca::magenta();
    // The tinted shapes first, copied in device pixels when the painter only moves; then the names
    // and counts over them.
    const QTransform enDispositivo = p.deviceTransform();
    // A stored image can only be reused without rotation or shear and with the same scale both
    // ways; any other transform goes to the branch that draws the shapes directly.
    if (enDispositivo.type() <= QTransform::TxScale && enDispositivo.m11() == enDispositivo.m22()) {
        const double escala = enDispositivo.m11();
        const QTransform alReves = enDispositivo.inverted();
        for (int i = desde; i < hasta; ++i) {
            const auto &f = _mapa.filas[i];
            for (qsizetype s = 0; s < f.celdas.size(); ++s) {
                // The shape is placed on a whole device pixel and the remaining fraction is drawn
                // into the image, so copying it needs no resampling. At a scale of 1.5, a left
                // edge at 151.5 falls on 227.25: the corner is 227 and the phase 0.25.
                const QRectF caja = enDispositivo.mapRect(_caja(i, int(s)).adjusted(1.5, 1.5, -1.5, -1.5));
                const QPointF esquina(std::floor(caja.left()), std::floor(caja.top()));
                magenta.setAlphaF(float(_alfas[i][s]));
                p.drawImage(alReves.map(esquina), _forma(magenta, caja.size(), caja.topLeft() - esquina,
                                                         (f.hija ? 4 : 6) * escala, escala));
            }
        }
    } else {
        for (int i = desde; i < hasta; ++i) {
            const auto &f = _mapa.filas[i];
            for (qsizetype s = 0; s < f.celdas.size(); ++s) {
                magenta.setAlphaF(float(_alfas[i][s]));
                p.setPen(Qt::NoPen);
                p.setBrush(magenta);
                const double radio = f.hija ? 4 : 6;
                p.drawRoundedRect(_caja(i, int(s)).adjusted(1.5, 1.5, -1.5, -1.5), radio, radio);
            }
        }
    }
    for (int i = desde; i < hasta; ++i) {
        const auto &f = _mapa.filas[i];
        QRectF nombre = _caja(i, -1).adjusted(f.hija ? 14 : 0, 0, -8, 0);
        // Top-level names start 13 in, whether or not they have a chevron, so they line up; child
        // rows start at 14 through their indent alone.
        if (f.abierta) {
            chevron(p, QRectF(nombre.left(), nombre.center().y() - 4.5, 9, 9), *f.abierta, c.apagado);
            nombre.setLeft(nombre.left() + 13);
        } else if (!f.hija) {
            nombre.setLeft(nombre.left() + 13);
        }
        p.setFont(estiloDeNombreDeFila().fuente);
        p.setPen(f.hija ? c.apagado : c.texto);
        p.drawText(nombre, Qt::AlignLeft | Qt::AlignVCenter,
                   fmNombre.elidedText(f.nombre, Qt::ElideRight, nombre.width()));
        for (qsizetype s = 0; s < f.celdas.size(); ++s) {
            const QRectF caja = _caja(i, int(s)).adjusted(1.5, 1.5, -1.5, -1.5);
            // A zero is left blank, with only the tinted shape.
            if (f.celdas[s].cuantas > 0)
                escribir(p, estiloDeCuenta(), c.tintaInversa, caja, Qt::AlignCenter,
                         QString::number(f.celdas[s].cuantas));
        }
    }
    // The ring is for the keyboard only. The row is checked because the cursor stays at 0 when
    // there are no rows.
    if (hasFocus() && _focoDelTeclado && _fila < _mapa.filas.size()) {
        p.setPen(QPen(c.magenta, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(_caja(_fila, _columna).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

// Returns the rounded shape for one opacity, phase, radius and scale, drawing it only the first
// time. The key leaves out the hue, so every caller must use the same base colour. The reference
// points into the store: use it before the next call or poner, which may replace it.
const QImage &TablaDeCalor::_forma(const QColor &color, QSizeF enDispositivo, QPointF fase, double radio,
                                   double escala) {
    // The cells of one table share their size; a place between pixels is kept to a 64th.
    const auto clave = quint64(color.rgba64().alpha()) | quint64(std::lround(fase.x() * 64)) << 16 |
                       quint64(std::lround(fase.y() * 64)) << 24 | quint64(std::lround(radio * 4)) << 32 |
                       quint64(std::lround(escala * 8)) << 40;
    // The size isn't in the key, so it is compared on a match, and an image of another size is
    // drawn again and takes its place.
    auto it = _formas.find(clave);
    if (it != _formas.end() && it->size() == QSize(int(std::ceil(enDispositivo.width() + fase.x())),
                                                   int(std::ceil(enDispositivo.height() + fase.y()))))
        return *it;
    // Room for the shape and its shift: 112.5 wide with a phase of 0.25 needs 113 pixels.
    QImage forma(int(std::ceil(enDispositivo.width() + fase.x())),
                 int(std::ceil(enDispositivo.height() + fase.y())), QImage::Format_ARGB32_Premultiplied);
    forma.fill(Qt::transparent);
    QPainter p(&forma);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(fase, enDispositivo), radio, radio);
    p.end();
    // Set after painting, because the shape was drawn in device pixels; set earlier, the scale
    // would be applied twice. It makes drawImage show the image at its logical size.
    forma.setDevicePixelRatio(escala);
    return *_formas.insert(clave, forma);
}

// Out-of-range positions are clamped, so the arrows stop at the edges instead of wrapping round.
// An empty table returns first, as clamping to a last row of -1 would be invalid.
void TablaDeCalor::irA(int fila, int columna) {
    if (_mapa.filas.isEmpty())
        return;
    _fila = std::clamp(fila, 0, int(_mapa.filas.size()) - 1);
    _columna = std::clamp(columna, -1, int(_mapa.sentidos.size()) - 1);
    _decir();
    update();
    // The keyboard's cell is where the user looks, in a table taller than the page's view.
    if (hasFocus())
        accesible::aLaVista(this, cajaDelActual());
}

QRect TablaDeCalor::cajaDelActual() const {
    return _caja(_fila, _columna).toAlignedRect();
}

QString TablaDeCalor::nombreDelActual() const {
    if (_fila >= _mapa.filas.size())
        return {};
    const auto &f = _mapa.filas[_fila];
    if (_columna < 0)
        return f.abierta ? QString(f.nombre + (*f.abierta ? u" · abierta"_s : u" · cerrada"_s)) : f.nombre;
    // value gives an empty cell when the column is out of range. A cell with nothing to open is
    // named from its row and its column's raw sense, with a count of 0.
    const auto &celda = f.celdas.value(_columna);
    if (celda.apertura)
        return celda.etiqueta;
    return f.nombre + u" · "_s + _mapa.sentidos.value(_columna) + u" · 0"_s;
}

// The cells are not widgets, so moving between them does not move the focus. The table takes the
// current cell's name instead, and the event tells a screen reader of the change.
void TablaDeCalor::_decir() {
    setAccessibleName(nombreDelActual());
    if (hasFocus()) {
        QAccessibleEvent ev(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&ev);
    }
}

// Acts on the cursor's cell, for keyboard and pointer alike. A name only responds if its row can
// be expanded, and a cell only if it has something to open.
void TablaDeCalor::activar() {
    if (_fila >= _mapa.filas.size())
        return;
    const auto &f = _mapa.filas[_fila];
    if (_columna < 0) {
        if (f.abierta && _alternar)
            _alternar(f.clave);
        return;
    }
    const std::optional<Apertura> a = f.celdas.value(_columna).apertura;
    if (a)
        _abrir(*a);
}

void TablaDeCalor::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Left:
        irA(_fila, _columna - 1);
        break;
    case Qt::Key_Right:
        irA(_fila, _columna + 1);
        break;
    case Qt::Key_Up:
        irA(_fila - 1, _columna);
        break;
    case Qt::Key_Down:
        irA(_fila + 1, _columna);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activar();
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Arrows are accepted even at an edge where the cursor can't move, so they are not passed on
    // to the parent.
    e->accept();
}

void TablaDeCalor::mouseReleaseEvent(QMouseEvent *e) {
    const QPointF p = e->position();
    if (p.y() < _altoDeCabecera)
        return;
    // The inverse of _caja: with a first column of 150, x = 320 gives 170/78, column 2. Points
    // over the header or past the last row or column are ignored.
    const int fila = int((p.y() - _altoDeCabecera) / kAltoDeFila);
    const int columna = p.x() < _primera ? -1 : int((p.x() - _primera) / kAnchoDeColumna);
    if (fila >= _mapa.filas.size() || columna >= _mapa.sentidos.size())
        return;
    // The cursor has to move before activar, which reads it. From then on the arrows continue from
    // the tapped cell.
    _fila = fila;
    _columna = columna;
    _decir();
    update();
    activar();
}

void TablaDeCalor::focusInEvent(QFocusEvent *e) {
    // Focus given from code with Qt's default reason counts as the keyboard's. Returning from
    // another window does not, so the ring stays hidden then.
    _focoDelTeclado = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                      e->reason() == Qt::ShortcutFocusReason || e->reason() == Qt::OtherFocusReason;
    _decir();
    update();
    QWidget::focusInEvent(e);
}

void TablaDeCalor::focusOutEvent(QFocusEvent *e) {
    // Takes the ring off. The flag can stay as it is, since painting checks the focus too and the
    // next focusInEvent sets it again.
    update();
    QWidget::focusOutEvent(e);
}

} // namespace tavia::jurimetria
