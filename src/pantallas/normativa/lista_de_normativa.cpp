/*
 * Lays out and paints norms or consultations as cards, and tells which parts of a card can be
 * pressed. The model holds one kind of row at a time. For a row and a width, `maquetar` turns the
 * data into a Maqueta: strokes to paint and the boxes of the pressable pieces. The delegate takes
 * heights, painting and boxes from that same layout, so what is drawn and what is pressed agree.
 * The list moves the boxes to viewport coordinates and hands a press to its callback. Layouts are
 * kept by row number, so a model reset must forget them first; appending rows need not.
 */
#include "lista_de_normativa.h"

#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/caja.h"
#include "piezas/formato.h"
#include "piezas/sin_corte.h"
#include "piezas_de_normativa.h"
#include "tema/colores.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

using namespace formato;

// ---- Model ----------------------------------------------------------------------------------------

int ModeloDeNormativa::rowCount(const QModelIndex &padre) const {
    // The list is flat: a row has no children, so a valid parent counts zero.
    if (padre.isValid())
        return 0;
    return int(_sonConsultas ? _consultas.size() : _normas.size());
}

QVariant ModeloDeNormativa::data(const QModelIndex &i, int rol) const {
    if (!i.isValid() || i.row() >= rowCount())
        return {};
    // The description lays out the whole card to collect its links, so it is built only when this
    // role is asked for.
    if (rol == Qt::AccessibleDescriptionRole)
        return descripcion(i.row());
    if (rol == Qt::UserRole)
        return _sonConsultas ? QVariant(_consultas[i.row()].consulta) : QVariant(_normas[i.row()].norma);
    if (rol != Qt::DisplayRole && rol != Qt::AccessibleTextRole)
        return {};
    if (!_sonConsultas)
        return _normas[i.row()].nombre;
    const ConsultaFila &c = _consultas[i.row()];
    // An absent reference and an empty one both fall back to the letter's number; `*c.referencia`
    // is reached only when there is a value with text in it.
    return c.referencia.value_or(QString()).isEmpty() ? c.oficio.value_or(QString()) : *c.referencia;
}

// The flag and both lists change between begin and end of the reset, because `rowCount` and `data`
// choose their list by the flag. The list not in use is emptied, so rows of the two kinds are
// never held together.
void ModeloDeNormativa::poner(const QList<NormativaFila> &filas) {
    beginResetModel();
    _sonConsultas = false;
    _normas = filas;
    _consultas.clear();
    endResetModel();
}

void ModeloDeNormativa::poner(const QList<ConsultaFila> &filas) {
    beginResetModel();
    _sonConsultas = true;
    _consultas = filas;
    _normas.clear();
    endResetModel();
}

void ModeloDeNormativa::agregar(const QList<NormativaFila> &filas) {
    // A page of the other kind cannot follow the rows held, so it replaces them through a reset.
    // This comes before the empty check: an empty page of the other kind still switches the model
    // and leaves it with no rows.
    if (_sonConsultas) {
        poner(filas);
        return;
    }
    if (filas.isEmpty())
        return;
    // The range is inclusive: with 20 rows held and 5 arriving it is 20 to 24. An empty page would
    // give an end before its start, hence the return above.
    const int desde = int(_normas.size());
    beginInsertRows({}, desde, desde + int(filas.size()) - 1);
    _normas += filas;
    endInsertRows();
}

void ModeloDeNormativa::agregar(const QList<ConsultaFila> &filas) {
    if (!_sonConsultas) {
        poner(filas);
        return;
    }
    if (filas.isEmpty())
        return;
    // Same inclusive range as for the norms; the rows already held keep their numbers, and so
    // their measures stay valid.
    const int desde = int(_consultas.size());
    beginInsertRows({}, desde, desde + int(filas.size()) - 1);
    _consultas += filas;
    endInsertRows();
}

// ---- Layout of one card ---------------------------------------------------------------------------
//
// The cards are laid out as the widgets of the tab's pages lay out the same pieces (a card with
// its border and padding, a column of texts, wrapping rows of tags and links), to the pixel, so
// that a row looks the same as the card the norm page and the other lists show.

namespace {

// The gap belongs to the row below it: `hueco` adds it above each row but the first.
constexpr int kEntreFilas = 10;
constexpr int kAltoMinimo = 44;
// Inside the card: its 1-pixel border and its padding.
constexpr int kLado = 14 + 1;
// Also used as the bottom padding when a card's height is closed.
constexpr int kArriba = 13 + 1;

// QTextLayout breaks a line at LineSeparator, not at a newline. The pair "\r\n" is reduced first,
// so that it gives one break and leaves no stray "\r" in the text.
QString paraMaquetar(QString t) {
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\n', QChar::LineSeparator);
    return conCortes(t);
}

// A text laid out at a width with the line height of its style, as Texto lays it out.
struct Letrero {
    // Shared because a QTextLayout cannot be copied, while a Letrero is copied along with the
    // strokes that hold it.
    std::shared_ptr<QTextLayout> layout;
    Estilo estilo;
    // The lines to show. When the text is cut the layout may hold one more, so painting must go by
    // this count and not by the layout's own.
    int lineas = 0;
    int alto = 0;
    bool cortado = false;
    QString ultima; // the last line shown with its ellipsis, when cut
};

// Breaks the text at `ancho`, stacking the lines at the style's line height instead of the font's
// own. `maximo` is the most lines to keep, and 0 sets no limit. Line positions start at 0, so the
// caller moves the painter to the text's box before drawing.
Letrero letrero(const QString &texto, const Estilo &e, qreal ancho, int maximo = 0) {
    Letrero l;
    l.estilo = e;
    ancho = std::max<qreal>(ancho, 1);
    l.layout = std::make_shared<QTextLayout>(paraMaquetar(texto), e.fuente);
    QTextOption opcion(Qt::AlignLeft);
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    l.layout->setTextOption(opcion);
    const qreal alto = e.altoDeLinea();
    const qreal base = e.lineaBase();
    l.layout->beginLayout();
    int n = 0;
    while (true) {
        QTextLine linea = l.layout->createLine();
        if (!linea.isValid())
            break;
        // The limit is tested after a further line was obtained: that line existing is the proof
        // that text is left over, so a text that ends exactly at the limit is not marked as cut.
        if (maximo > 0 && n == maximo) {
            l.cortado = true;
            break;
        }
        linea.setLineWidth(ancho);
        // Puts every baseline at `base` below the top of its own slot, whatever the ascent of the
        // fonts that end up in that line.
        linea.setPosition(QPointF(0, n * alto + base - linea.ascent()));
        ++n;
    }
    l.layout->endLayout();
    l.lineas = n;
    // Rounded up once for the whole block, not per line: three lines of 18.9 give 56.7 and so 57,
    // where rounding each would give 57 only by chance and drift on longer texts.
    l.alto = qCeil(n * alto);
    if (l.cortado && n > 0) {
        // The last line keeps what fits of its own text before "…", cut between letters.
        const QTextLine ultima = l.layout->lineAt(n - 1);
        // The line was broken at a word, so letters of the next word may still fit before the
        // ellipsis. The candidate therefore runs past the line's end: a line of 10 characters
        // offers up to 36. The text is prepared as for the layout, since `textStart` is an index
        // into that prepared text.
        QString linea = paraMaquetar(texto).mid(ultima.textStart()).left(ultima.textLength() * 2 + 16);
        const qsizetype salto = linea.indexOf(QChar::LineSeparator);
        if (salto >= 0)
            linea.truncate(salto);
        const QFontMetricsF fm(e.fuente);
        QTextBoundaryFinder letras(QTextBoundaryFinder::Grapheme, linea);
        letras.toEnd();
        // Tries the longest candidate first and steps back one grapheme at a time, so that an
        // accented letter or a composed symbol is not split. Spaces at the end are dropped before
        // the ellipsis is added and measured.
        for (qsizetype p = letras.position(); p > 0; p = letras.toPreviousBoundary()) {
            QString prueba = linea.left(p);
            while (!prueba.isEmpty() && prueba.back().isSpace())
                prueba.chop(1);
            prueba += u"…"_s;
            if (fm.horizontalAdvance(prueba) <= ancho) {
                l.ultima = prueba;
                break;
            }
        }
        // Not even one letter fits beside the ellipsis, so it stands alone.
        if (l.ultima.isEmpty())
            l.ultima = u"…"_s;
    }
    return l;
}

// The width a text asks for on one line: its longest line, and a pixel for the rounding.
int anchoNatural(const QString &texto, const Estilo &e) {
    const QFontMetricsF fm(e.fuente);
    qreal ancho = 0;
    for (const QString &linea : texto.split(u'\n'))
        ancho = std::max(ancho, fm.horizontalAdvance(linea));
    // An advance of 80.2 asks for 82. Without the spare pixel, a text given exactly its natural
    // width could wrap on a rounding difference.
    return qCeil(ancho) + 1;
}

// Rounds as `letrero` does for a single line, so an item's preferred height equals the height it
// gets when it does not wrap.
int altoDeUnaLinea(const Estilo &e) {
    return qCeil(e.altoDeLinea());
}

// One thing to paint, its box measured from the card's top left corner. `clase` decides which
// other fields count: `aspecto` for a box, `letrero` for a text, `svg` and `colores` for an icon,
// `estado` for a pill.
struct Trazo {
    enum class Clase { caja, texto, svg, pastilla };
    Clase clase = Clase::texto;
    QRect caja;
    Aspecto aspecto;
    Letrero letrero;
    QString svg;
    Svg::Colorido colores;
    std::optional<NormativaEstado> estado;
};

// Strokes are painted in order, so an earlier one lies under a later one. The first piece is the
// whole card and its links follow; other code relies on that position. `alto` leaves out the gap
// between rows.
struct Maqueta {
    QList<Trazo> trazos;
    QList<PiezaDeFila> piezas;
    int alto = 0;
};

// Takes the laid-out text by value so that callers can move it in.
void texto(Maqueta &m, const QRect &caja, Letrero l) {
    Trazo t;
    t.clase = Trazo::Clase::texto;
    t.caja = caja;
    t.letrero = std::move(l);
    m.trazos.append(std::move(t));
}

// A text that takes the column's width, at `y`; returns its height.
int renglon(Maqueta &m, const QString &t, const Estilo &e, int x, int y, int ancho) {
    Letrero l = letrero(t, e, ancho);
    const int alto = l.alto;
    texto(m, QRect(x, y, ancho, alto), std::move(l));
    return alto;
}

// An item of a wrapping row: its size, its height at a narrower width, and how it lays its
// pieces in the box it is given.
struct Elemento {
    QSize tamano;
    std::function<int(int)> altoPara;
    std::function<void(const QRect &, Maqueta &)> colocar;
};

// Places items as FilaQueSalta does; returns the height used.
int saltar(const QList<Elemento> &elementos, const QRect &r, int entre, int entreLineas,
           Qt::Alignment vertical, Maqueta &m) {
    QList<QSize> tamanos;
    tamanos.reserve(elementos.size());
    for (const Elemento &e : elementos)
        tamanos.append(e.tamano);
    const auto altoPara = [&](qsizetype i, int ancho) { return elementos[i].altoPara(ancho); };
    // The boxes come back in the order of the items. Placing them in that order also fixes the
    // order of the links among the card's pieces.
    const Saltos saltos = saltarEnLineas(tamanos, altoPara, r, entre, entreLineas, vertical);
    for (qsizetype i = 0; i < elementos.size(); ++i)
        elementos[i].colocar(saltos.cajas[i], m);
    return saltos.alto;
}

// A text as an item of a wrapping row.
Elemento suelto(const QString &t, const Estilo &e) {
    // The lambdas hold their own copies of the text and style, as they run after this call has
    // returned. The text is laid out again when placed, because the box may be narrower than its
    // natural width.
    return {QSize(anchoNatural(t, e), altoDeUnaLinea(e)), [t, e](int w) { return letrero(t, e, w).alto; },
            [t, e](const QRect &r, Maqueta &m) { texto(m, r, letrero(t, e, r.width())); }};
}

// A text in a painted box with padding, as Caja draws it.
Elemento enCaja(const QString &t, const Estilo &e, const Aspecto &aspecto, const QMargins &relleno) {
    // The padding counts in the size and is taken off the width before wrapping: with margins of
    // 7, 3, 7 and 3, a box 60 wide wraps its text at 46 and adds 6 to its height.
    const int h = relleno.left() + relleno.right();
    const int v = relleno.top() + relleno.bottom();
    return {QSize(anchoNatural(t, e) + h, altoDeUnaLinea(e) + v),
            [t, e, h, v](int w) { return letrero(t, e, w - h).alto + v; },
            [t, e, aspecto, relleno](const QRect &r, Maqueta &m) {
                Trazo caja;
                caja.clase = Trazo::Clase::caja;
                caja.caja = r;
                caja.aspecto = aspecto;
                // The box goes in before its text, or it would be painted over it.
                m.trazos.append(caja);
                const QRect dentro = r.marginsRemoved(relleno);
                texto(m, dentro, letrero(t, e, dentro.width()));
            }};
}

// The card's background can be made only once its height is known, after everything else, so it is
// put at the front of the strokes to lie beneath them.
void tarjeta(Maqueta &m, int ancho, int alto, Tinta borde) {
    Trazo t;
    t.clase = Trazo::Clase::caja;
    t.caja = QRect(0, 0, ancho, alto);
    t.aspecto = Aspecto{.relleno = Tinta(&Colores::superficie), .borde = borde, .radio = 12};
    m.trazos.prepend(t);
}

// Stacks the card's parts from top to bottom, with `y` as the top of the next one. A part with no
// data adds neither stroke nor gap. The card's own background and piece come last, when the height
// is known.
Maqueta deNorma(const NormativaFila &f, int ancho) {
    Maqueta m;
    // A card 360 wide leaves 330 for its contents; the floor of 1 keeps a very narrow view from
    // giving a zero or negative width.
    const int dentro = std::max(1, ancho - 2 * kLado);
    const int x = kLado;
    int y = kArriba;

    // Tags, the trunk mark, the validity pill and the last reform, wrapping.
    QList<Elemento> etiquetas;
    const auto etiqueta = [&](const QString &t, Tinta color) {
        // Upper case is applied to the text itself, so that what is measured is what is drawn.
        etiquetas.append(enCaja(t.toUpper(), Letra::mono(8.5, {.color = color, .peso = 700}),
                                Aspecto{.relleno = Tinta(&Colores::acentoTenue), .radio = 5},
                                QMargins(7, 3, 7, 3)));
    };
    if (f.tipo)
        etiqueta(*f.tipo, f.troncal ? Tinta(&Colores::magenta) : Tinta(&Colores::texto));
    if (f.materia)
        etiqueta(*f.materia, &Colores::texto);
    if (f.troncal)
        etiquetas.append(enCaja(u"Troncal"_s, Letra::manrope(9.5, {.color = &Colores::oro, .peso = 600}),
                                Aspecto{.relleno = Tinta(&Colores::acentoTenue), .radio = 100},
                                QMargins(9, 3, 9, 3)));
    if (f.estado && f.estado->vigencia) {
        const QSize s = tamanoDePastilla(f.estado, false);
        // The pill does not wrap: its height is the same at whatever width is asked.
        etiquetas.append(Elemento{s, [s](int) { return s.height(); },
                                  [estado = f.estado](const QRect &r, Maqueta &mm) {
                                      Trazo t;
                                      t.clase = Trazo::Clase::pastilla;
                                      t.caja = r;
                                      t.estado = estado;
                                      mm.trazos.append(t);
                                  }});
    }
    if (f.ultimaReforma)
        etiquetas.append(
            suelto(u"reforma "_s + fecha(f.ultimaReforma), Letra::mono(9.5, {.color = &Colores::apagado})));
    if (!etiquetas.isEmpty())
        y += saltar(etiquetas, QRect(x, y, dentro, 0), 6, 5, Qt::AlignVCenter, m) + 6;

    y += renglon(m, f.nombre, Letra::manrope(13.5, {.alto = 1.4, .color = &Colores::tinta, .peso = 700}), x,
                 y, dentro);
    QStringList cifras;
    if (f.articulos)
        cifras.append(miles(*f.articulos) + u" artículos"_s);
    if (f.paginas)
        cifras.append(miles(*f.paginas) + u" páginas"_s);
    // The gap of 4 appears twice on purpose: once to place the line, once to move `y` past it. The
    // call still sees the old `y`, since the sum is stored afterwards.
    if (!cifras.isEmpty())
        y += 4 + renglon(m, cifras.join(u" · "_s), Letra::manrope(11, {.color = &Colores::apagado}), x, y + 4,
                         dentro);
    if (f.publicado && !f.publicado->trimmed().isEmpty()) {
        Estilo cursiva = Letra::manrope(11, {.color = &Colores::apagado});
        cursiva.fuente.setItalic(true);
        y += 4 + renglon(m, f.publicado->trimmed(), cursiva, x, y + 4, dentro);
    }
    if (f.deEscaneo) {
        y += 8;
        // The scan warning on its pill at the left, the link to the original PDF at the right.
        const Estilo leyenda = Letra::manrope(9.5, {.color = &Colores::oro, .peso = 600});
        const QString aviso = u"Texto de escaneo · puede tener erratas"_s;
        const int anchoDelAviso = 9 + 5 + anchoNatural(aviso, leyenda);
        const int altoDelAviso = std::max(9, altoDeUnaLinea(leyenda));
        // The 18 and 6 are the pill's padding, 9 at each side and 3 above and below, removed again
        // further down to find its contents.
        QSize pildora(anchoDelAviso + 18, altoDelAviso + 6);
        const Estilo enlace = Letra::manrope(11, {.color = &Colores::magenta, .peso = 600});
        const QString rotulo = u"Abrir el PDF original"_s;
        QSize abrir(anchoNatural(rotulo, enlace), altoDeUnaLinea(enlace));
        // Narrower than both want, a box layout takes the overdraft from the two alike: the
        // warning is cut with an ellipsis and the link wraps.
        if (const int exceso = pildora.width() + 8 + abrir.width() - dentro; exceso > 0) {
            // Shares are counted in 1/256 of a pixel and rounded half up; the link's share carries
            // what the pill's rounding gained or lost, so both add up to the excess. For an excess
            // of 5 each share is 640: the pill gives 3 and the link 2.
            const auto redondo = [](qint64 f) { return int(f % 256 < 128 ? f / 256 : 1 + f / 256); };
            const qint64 porCada = qint64(exceso) * 256 / 2;
            const int deLaPildora = redondo(porCada);
            const int delEnlace = redondo(porCada - qint64(deLaPildora) * 256 + porCada);
            // The pill's width with no text at all: triangle, gap and padding, 32 in total.
            const int minimo = 9 + 5 + 18;
            int anchoDeLaPildora = pildora.width() - deLaPildora;
            int anchoDelEnlace = abrir.width() - delEnlace;
            // The pill stops at 32 and the link gives up the rest. With a pill of 232, a link of
            // 300 and 100 to fill, the excess is 440; half would leave the pill at 12, so it stays
            // at 32 and the link gets 60, which with the gap of 8 makes 100.
            if (anchoDeLaPildora < minimo) {
                anchoDeLaPildora = minimo;
                anchoDelEnlace = std::max(0, abrir.width() - (exceso - (pildora.width() - minimo)));
            } else if (anchoDelEnlace < 0) {
                // The opposite case: the link has nothing left to give. With a pill of 232, a link
                // of 120 and 60 to fill, the excess is 300; the link drops to 0 and the pill to
                // 52.
                anchoDelEnlace = 0;
                anchoDeLaPildora = std::max(minimo, pildora.width() - (exceso - abrir.width()));
            }
            pildora.setWidth(anchoDeLaPildora);
            // Only the link's height is taken again, because it wraps; the warning is held to one
            // line, so the pill keeps its height.
            abrir = QSize(anchoDelEnlace, letrero(rotulo, enlace, anchoDelEnlace).alto);
        }
        const int alto = std::max(pildora.height(), abrir.height());

        const QRect cajaDelAviso(QPoint(x, y + (alto - pildora.height()) / 2), pildora);
        Trazo fondo;
        fondo.clase = Trazo::Clase::caja;
        fondo.caja = cajaDelAviso;
        fondo.aspecto = Aspecto{.relleno = Tinta(&Colores::acentoTenue), .radio = 100};
        m.trazos.append(fondo);
        const QRect contenido = cajaDelAviso.marginsRemoved(QMargins(9, 3, 9, 3));
        Trazo triangulo;
        triangulo.clase = Trazo::Clase::svg;
        triangulo.caja = QRect(contenido.x(), contenido.y() + (contenido.height() - 9) / 2, 9, 9);
        triangulo.svg = iconoSvg(u"triangulo");
        triangulo.colores = {{u"c"_s, &Colores::oro}};
        m.trazos.append(triangulo);
        const int xl = contenido.x() + 9 + 5;
        // `QRect::right()` is the last pixel inside the box, hence the added 1 to get the width up
        // to its edge. The final argument limits the text to one line, ending in an ellipsis if
        // cut.
        texto(m, QRect(xl, contenido.y(), contenido.right() + 1 - xl, contenido.height()),
              letrero(aviso, leyenda, contenido.right() + 1 - xl, 1));

        const QRect cajaDeAbrir(QPoint(x + dentro - abrir.width(), y + (alto - abrir.height()) / 2), abrir);
        texto(m, cajaDeAbrir, letrero(rotulo, enlace, abrir.width()));
        m.piezas.append(PiezaDeFila{PiezaDeFila::Clase::pdf, cajaDeAbrir, 8, rotulo, {}, {}});
        y += alto;
    }
    m.alto = std::max(kAltoMinimo, y + kArriba);
    tarjeta(m, ancho, m.alto, f.deEscaneo ? Tinta(&Colores::oro) : Tinta(&Colores::borde));
    // Put at the front after the link was added, so that the card is piece 0 whether or not there
    // is a link.
    m.piezas.prepend(PiezaDeFila{PiezaDeFila::Clase::fila, QRect(0, 0, ancho, m.alto), 12, f.nombre, {}, {}});
    return m;
}

// Follows the same scheme as `deNorma`: a running `y`, then the height, the background and piece 0
// at the end.
Maqueta deConsulta(const ConsultaFila &f, int ancho) {
    Maqueta m;
    const int dentro = std::max(1, ancho - 2 * kLado);
    const int x = kLado;
    int y = kArriba;

    // The letter's number at the left and its date at the right, on a common bottom line.
    {
        const Estilo oficio = Letra::mono(11, {.color = &Colores::tintaMedia, .peso = 700});
        const Estilo deFecha = Letra::mono(9.5, {.color = &Colores::apagado});
        const QString cuando = f.fecha ? fecha(f.fecha) : QString();
        const int anchoDeFecha = f.fecha ? anchoNatural(cuando, deFecha) : 0;
        // The date keeps its natural width and the number wraps in what is left after a gap of 8.
        const int anchoDelOficio = std::max(1, dentro - (f.fecha ? anchoDeFecha + 8 : 0));
        Letrero l = letrero(f.oficio.value_or(QString()), oficio, anchoDelOficio);
        const int altoDeFecha = f.fecha ? altoDeUnaLinea(deFecha) : 0;
        const int alto = std::max(l.alto, altoDeFecha);
        const int altoDelOficio = l.alto;
        // Each is set down from the bottom of the taller one: if the number wraps to two lines,
        // the date sits level with the second.
        texto(m, QRect(x, y + alto - altoDelOficio, anchoDelOficio, altoDelOficio), std::move(l));
        if (f.fecha)
            texto(m, QRect(x + dentro - anchoDeFecha, y + alto - altoDeFecha, anchoDeFecha, altoDeFecha),
                  letrero(cuando, deFecha, anchoDeFecha));
        y += alto;
    }
    if (f.referencia)
        y += 5 + renglon(m, *f.referencia,
                         Letra::manrope(13.5, {.alto = 1.45, .color = &Colores::tinta, .peso = 600}), x,
                         y + 5, dentro);
    if (f.consultante)
        y += 3 + renglon(m, *f.consultante, Letra::manrope(11.5, {.alto = 1.45, .color = &Colores::apagado}),
                         x, y + 3, dentro);
    y += 6 + renglon(m,
                     f.normasCitadas == 0 ? u"Sin base jurídica enlazada"_s
                                          : QString::number(f.normasCitadas) + u" normas citadas"_s,
                     Letra::manrope(11, {.color = &Colores::apagado}), x, y + 6, dentro);

    // The cited norms, a wrapping row per norm: its name and a link per article, or one link.
    const Estilo deCita = Letra::manrope(13, {.color = &Colores::magenta, .peso = 600});
    const Estilo sinEnlace = Letra::manrope(13, {.color = &Colores::apagado});
    for (const GrupoDeCitas &g : agrupadasPorNorma(f.normas)) {
        y += 7;
        QList<Elemento> fila;
        const auto cita = [&](const ConsultaNorma &c, const QString &t) {
            // A citation without a norm identifier has nothing to open: it is shown in grey and
            // adds no piece, so it can be neither pressed nor reached as a link.
            if (!c.norma) {
                fila.append(suelto(t, sinEnlace));
                return;
            }
            Elemento e = suelto(t, deCita);
            // Only the placing is replaced; size and wrapping stay those of the plain text. The
            // piece is recorded here because its final box is known only when the row has been
            // wrapped.
            e.colocar = [t, deCita, norma = *c.norma, articulo = c.articulo](const QRect &r, Maqueta &mm) {
                texto(mm, r, letrero(t, deCita, r.width()));
                mm.piezas.append(PiezaDeFila{PiezaDeFila::Clase::cita, r, 8, t, norma, articulo});
            };
            fila.append(e);
        };
        if (!g.conArticulo.isEmpty()) {
            fila.append(suelto(g.nombre, Letra::manrope(13, {.color = &Colores::tintaMedia})));
            for (const ConsultaNorma &c : g.conArticulo)
                cita(c, c.comoSeCita().value_or(QString()));
        } else if (!g.normas.isEmpty()) {
            const ConsultaNorma &c = g.normas.first();
            // The name falls back to the raw name, then to the identifier, and last to an empty
            // text.
            QString t = c.nombre.value_or(c.nombreCrudo.value_or(c.norma.value_or(QString())));
            if (const auto como = c.comoSeCita())
                t += u" · "_s + *como;
            cita(c, t);
        }
        y += saltar(fila, QRect(x, y, dentro, 0), 12, 4, Qt::AlignBottom, m);
    }
    m.alto = std::max(kAltoMinimo, y + kArriba);
    tarjeta(m, ancho, m.alto, &Colores::borde);
    // The same choice of label as the model's display text: the reference, or the letter's number
    // when it is missing or empty.
    const QString etiqueta =
        f.referencia.value_or(QString()).isEmpty() ? f.oficio.value_or(QString()) : *f.referencia;
    m.piezas.prepend(PiezaDeFila{PiezaDeFila::Clase::fila, QRect(0, 0, ancho, m.alto), 12, etiqueta, {}, {}});
    return m;
}

Maqueta maquetar(const ModeloDeNormativa &modelo, int fila, int ancho) {
    return modelo.sonConsultas() ? deConsulta(modelo.consulta(fila), ancho)
                                 : deNorma(modelo.norma(fila), ancho);
}

void pintarLetrero(QPainter &p, const QRect &caja, const Letrero &l, const Colores &c) {
    p.save();
    p.translate(caja.topLeft());
    p.setRenderHint(QPainter::TextAntialiasing);
    // The style's colour is resolved while painting, so a kept layout serves any theme.
    p.setPen(l.estilo.colorEn(c, c.texto));
    p.setFont(l.estilo.fuente);
    // In a cut text the last line is left out of the loop, and its shortened version with the
    // ellipsis is drawn on the same baseline instead.
    const int hasta = l.cortado ? l.lineas - 1 : l.lineas;
    for (int i = 0; i < hasta; ++i)
        l.layout->lineAt(i).draw(&p, QPointF(0, 0));
    if (l.cortado && l.lineas > 0) {
        const QTextLine ultima = l.layout->lineAt(l.lineas - 1);
        p.drawText(QPointF(0, ultima.y() + ultima.ascent()), l.ultima);
    }
    p.restore();
}

void pintarMaqueta(QPainter &p, const Maqueta &m, const Colores &c) {
    for (const Trazo &t : m.trazos) {
        switch (t.clase) {
        case Trazo::Clase::caja:
            t.aspecto.pintar(p, t.caja, c);
            break;
        case Trazo::Clase::texto:
            pintarLetrero(p, t.caja, t.letrero, c);
            break;
        case Trazo::Clase::svg:
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            Svg::pintar(p, t.caja, Svg::rellenar(t.svg, t.colores, c));
            p.restore();
            break;
        case Trazo::Clase::pastilla:
            if (t.estado) {
                p.save();
                // The pill is painted from the origin, so the painter is moved to its box first.
                p.translate(t.caja.topLeft());
                pintarPastilla(p, QRect(QPoint(0, 0), t.caja.size()), *t.estado, false, c);
                p.restore();
            }
            break;
        }
    }
}

// The keyboard's ring on a piece, as the tap targets of the program draw it.
void pintarAnillo(QPainter &p, const QRectF &caja, qreal radio, const Colores &c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.magenta, 2));
    p.setBrush(Qt::NoBrush);
    // The radius cannot exceed half the shorter side: a radius of 12 on a box 20 high becomes 10.
    // The box is then drawn in by 1 so that the 2-pixel line stays inside it.
    const qreal r = std::max<qreal>(0, std::min(radio, std::min(caja.width(), caja.height()) / 2.0));
    p.drawRoundedRect(caja.adjusted(1, 1, -1, -1), r, r);
    p.restore();
}

// Row height, piece boxes and painting all add this same offset; changing it in one place alone
// would shift the drawing away from what is pressed.
int hueco(int fila) {
    return fila > 0 ? kEntreFilas : 0;
}

} // namespace

QString ModeloDeNormativa::descripcion(int fila) const {
    // The same pieces the card lays out, at a width where nothing wraps.
    const QList<PiezaDeFila> piezas = maquetar(*this, fila, 100000).piezas;
    QStringList enlaces;
    // Starts at 1 to skip the card itself, whose text the model already gives as the row's name.
    for (qsizetype k = 1; k < piezas.size(); ++k)
        enlaces.append(piezas[k].etiqueta);
    return enlaces.isEmpty() ? QString() : u"Enlaces: "_s + enlaces.join(u", "_s);
}

// ---- Delegate -------------------------------------------------------------------------------------

bool DelegadoDeNormativa::esSuyo(const QAbstractItemModel *modelo) const {
    // Checked before the index's model is cast statically to ModeloDeNormativa.
    return qobject_cast<const ModeloDeNormativa *>(modelo) != nullptr;
}

// Both stores go together: the heights kept by the base class and the layouts kept here describe
// the same rows.
void DelegadoDeNormativa::olvidar() {
    DelegadoConAltos::olvidar();
    _maquetas.olvidar();
}

int DelegadoDeNormativa::medida(const QModelIndex &i, int ancho) const {
    return std::static_pointer_cast<const Maqueta>(_maqueta(i, ancho))->alto + hueco(i.row());
}

// The layout travels as a pointer to void because Maqueta is local to this source; every caller
// must cast it back to exactly that type. Row and width identify it, so new data under the same
// row number is noticed only after `olvidar`.
std::shared_ptr<const void> DelegadoDeNormativa::_maqueta(const QModelIndex &i, int ancho) const {
    const auto *m = static_cast<const ModeloDeNormativa *>(i.model());
    return _maquetas.de<Maqueta>(i.row(), ancho, 0, [&] { return maquetar(*m, i.row(), ancho); });
}

QList<PiezaDeFila> DelegadoDeNormativa::piezas(const QModelIndex &i, int ancho) const {
    if (!i.isValid() || !esSuyo(i.model()))
        return {};
    // Works on a copy, so that moving the boxes below the gap does not alter the layout kept.
    QList<PiezaDeFila> r = std::static_pointer_cast<const Maqueta>(_maqueta(i, ancho))->piezas;
    for (PiezaDeFila &p : r)
        p.caja.translate(0, hueco(i.row()));
    return r;
}

void DelegadoDeNormativa::paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const {
    if (!esSuyo(i.model()))
        return;
    const Colores &c = Colores::de();
    // Holding the shared pointer keeps the layout alive for as long as the reference below is in
    // use.
    const auto guardada = std::static_pointer_cast<const Maqueta>(_maqueta(i, opcion.rect.width()));
    const Maqueta &maqueta = *guardada;
    const QPoint origen = opcion.rect.topLeft() + QPoint(0, hueco(i.row()));
    p->save();
    p->translate(origen);
    pintarMaqueta(*p, maqueta, c);
    p->restore();
    const auto *lista = qobject_cast<const ListaDeNormativa *>(opcion.widget);
    // The ring goes only on the current row's active piece. The painter has been restored by now,
    // so the piece's box is moved by `origen` explicitly.
    if (lista && lista->conAnillo() && lista->currentIndex() == i) {
        const int k = lista->pieza();
        if (k >= 0 && k < maqueta.piezas.size()) {
            const PiezaDeFila &pieza = maqueta.piezas[k];
            pintarAnillo(*p, QRectF(pieza.caja.translated(origen)), pieza.radio, c);
        }
    }
}

// ---- List -----------------------------------------------------------------------------------------

ListaDeNormativa::ListaDeNormativa(QWidget *padre)
    : FilasMedidas(new DelegadoDeNormativa, padre), _modelo(new ModeloDeNormativa(this)),
      _delegado(static_cast<DelegadoDeNormativa *>(itemDelegate())) {
    // The base class is built first with the delegate, which is why `_delegado` can be read back
    // from the view in the initialiser list.
    setModel(_modelo);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, moves arrive only with a button held, and the cursor could not change on
    // hover.
    setMouseTracking(true);
    setTabPorLasFilas(true);
    setAccessibleName(u"Resultados"_s);
    setAccessibleDescription(u"Tab pasa por cada fila y cada enlace; Intro o Espacio lo abre."_s);
    seguirAlTema(this, [this] {
        // The layouts keep the colours' roles, not the colours: a new theme only repaints.
        viewport()->update();
    });
    // Other rows under the same numbers: what was measured of the old ones no longer holds.
    connect(_modelo, &QAbstractItemModel::modelAboutToBeReset, _delegado, &DelegadoDeNormativa::olvidar);
}

// The delegate gives boxes from the row's corner; adding the row's visual position makes them
// viewport coordinates. They are true only for the present scroll position, so they are computed
// on each call.
QList<PiezaDeFila> ListaDeNormativa::piezas(int fila) const {
    const QModelIndex i = _modelo->index(fila);
    const QRect caja = visualRect(i);
    QList<PiezaDeFila> r = _delegado->piezas(i, caja.width());
    for (PiezaDeFila &p : r)
        p.caja.translate(caja.topLeft());
    return r;
}

// One target per piece in the same order, so that a target's number is also the index of its piece
// when it is pressed or ringed.
QList<BlancoDeFila> ListaDeNormativa::blancos(int fila) const {
    QList<BlancoDeFila> r;
    const QList<PiezaDeFila> todas = piezas(fila);
    r.reserve(todas.size());
    // Assistive technology hears a row by the list's name, and a link by the name its button had.
    for (qsizetype k = 0; k < todas.size(); ++k)
        r.append({todas[k].caja, {}, todas[k].radio, k == 0 ? QString() : todas[k].etiqueta});
    return r;
}

void ListaDeNormativa::_pulsarBlanco(int fila, int pieza) {
    const QList<PiezaDeFila> todas = piezas(fila);
    // A number outside the pieces is ignored, and so is a press while no callback is set.
    if (pieza >= 0 && pieza < todas.size() && _alPulsar)
        _alPulsar(fila, todas[pieza]);
}

void ListaDeNormativa::mouseMoveEvent(QMouseEvent *e) {
    // The hand over what a tap opens, as over every tap target of the program.
    const QPoint punto = e->position().toPoint();
    const QModelIndex i = indexAt(punto);
    // A valid row is not enough: its height includes the gap above the card, where nothing can be
    // pressed.
    if (i.isValid() && blancoEn(i.row(), punto) >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    FilasMedidas::mouseMoveEvent(e);
}

} // namespace tavia::normativa
