/*
 * Builds the widgets that sum up a case, plus the small layout and text pieces that the sections
 * of a ruling share. The builder functions assemble a tree from the inside out and hand back a
 * root with no parent, which the caller must place in a layout or delete. Missing content travels
 * as a null pointer: `filasDeDatos` returns null when it has no rows, `columna` skips nulls, and
 * `bloque` puts an `Esqueleto` where its content is null. Choices that depend on the window come
 * in through `Medidas`, read once while building, so a change of layout class needs a rebuild.
 */
#include "piezas_de_la_ficha.h"

#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/abrir.h"
#include "piezas/caja.h"
#include "piezas/chips.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/pulsable.h"
#include "piezas/rejilla_auto.h"
#include "piezas/texto.h"
#include "piezas/trazos.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::ficha {

// The flags are independent and measure different things, so they can overlap. The first three
// follow the window's width; `telefono` follows the size class from `Tamano::de`. A window 740
// wide is `ancha` but not yet `tableta`.
Medidas medidasPara(const QWidget *w) {
    const QSizeF v = Tamano::ventanaDe(w);
    Medidas m;
    m.tableta = esTableta(v.width());
    // Strictly wider than 900, unlike the inclusive test for `ancha` below: at exactly 900 this is
    // false.
    m.lateralAlLado = v.width() > 900;
    m.ancha = v.width() >= 700;
    m.telefono = Tamano::de(w) == Tamano::telefono;
    return m;
}

Envoltura::Envoltura(QWidget *padre, int entre, int entreLineas, bool aLosExtremos)
    : QLayout(padre), _entre(entre), _entreLineas(entreLineas), _extremos(aLosExtremos) {
    // `_disponer` works on the raw rectangle and does not subtract contents margins, so these must
    // stay at zero; spacing around the row belongs to the parent.
    setContentsMargins(0, 0, 0, 0);
}

Envoltura::~Envoltura() {
    // `takeAt` returns null once the list is empty, which ends the loop. This deletes the layout
    // items; the widgets they wrap belong to the parent widget.
    while (QLayoutItem *i = takeAt(0))
        delete i;
}

// The layout owns the item from here on. `invalidate` makes the parent ask again for sizes that
// the new item changes.
void Envoltura::addItem(QLayoutItem *item) {
    _items.append(item);
    invalidate();
}

// Ownership passes to the caller. An index out of range must give null and not assert, because the
// usual way to empty a layout, the destructor's included, is to take item 0 until null comes back.
QLayoutItem *Envoltura::takeAt(int i) {
    if (i < 0 || i >= _items.size())
        return nullptr;
    invalidate();
    return _items.takeAt(i);
}

int Envoltura::heightForWidth(int w) const {
    // A dry run of the same wrapping that `setGeometry` applies, so the height promised for a
    // width matches the one later used.
    return _disponer(QRect(0, 0, w, 0), false);
}

// The preferred size is the whole row on one line: widths plus gaps, and the tallest item. The gap
// is left out while `w` is still 0, that is, before the first item with a width.
QSize Envoltura::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem *i : _items) {
        w += i->sizeHint().width() + (w ? _entre : 0);
        h = std::max(h, i->sizeHint().height());
    }
    return {w, h};
}

// Each item's minimum counts for at most 120, so one wide child cannot stop the row from
// narrowing: minimums of 80 and 300 give 120. `_disponer` then cuts an item down to the row's
// width if it has to.
QSize Envoltura::minimumSize() const {
    int w = 0;
    for (QLayoutItem *i : _items)
        w = std::max(w, std::min(i->minimumSize().width(), 120));
    return {w, 0};
}

void Envoltura::setGeometry(const QRect &r) {
    QLayout::setGeometry(r);
    _disponer(r, true);
}

// Two passes: first the items are dealt into lines, then the lines are stacked from `r.y()`. With
// `aplicar` false nothing is moved and only the height is worked out. Keeping both uses in one
// function stops measuring and placing from drifting apart.
int Envoltura::_disponer(const QRect &r, bool aplicar) const {
    struct Linea {
        QList<std::pair<QLayoutItem *, QSize>> items;
        int alto = 0, ancho = 0;
    };
    QList<Linea> lineas(1);
    for (QLayoutItem *i : _items) {
        // Hidden widgets report themselves as empty; skipping them keeps them from leaving a
        // double gap.
        if (i->isEmpty())
            continue;
        QSize s = i->sizeHint();
        // An item wider than the row is narrowed to it, and its height asked for again, since text
        // that wraps grows taller. This also keeps a line's `ancho` from exceeding `r.width()`.
        if (s.width() > r.width()) {
            s.setWidth(r.width());
            if (i->hasHeightForWidth())
                s.setHeight(i->heightForWidth(r.width()));
        }
        Linea &l = lineas.last();
        // The gap counts towards the fit. With 200 available, a gap of 8 and items of 90, 70 and
        // 60, the first two take 168; the third would make 236, so it opens a new line. A line's
        // first item is accepted without this test.
        if (!l.items.isEmpty() && l.ancho + _entre + s.width() > r.width())
            lineas.append(Linea{});
        // Fetched again because the append above may have reallocated the list, which leaves `l`
        // dangling.
        Linea &m = lineas.last();
        m.ancho += (m.items.isEmpty() ? 0 : _entre) + s.width();
        m.alto = std::max(m.alto, s.height());
        m.items.append({i, s});
    }
    int y = r.y();
    bool primera = true;
    for (const Linea &l : lineas) {
        // This happens just when there was nothing to lay out: the list starts with one line, and
        // later lines get an item as soon as they are added. The height is then 0.
        if (l.items.isEmpty())
            continue;
        if (!primera)
            y += _entreLineas;
        primera = false;
        int x = r.x();
        int entre = _entre;
        // The free width is shared among the gaps. `l.ancho` already includes the normal gaps, so
        // three items taking 240 of 300 with a gap of 8 end up 8 + 60 / 2 = 38 apart. A lone item
        // has no gap to widen and stays at the left.
        if (_extremos && l.items.size() > 1)
            entre = _entre + (r.width() - l.ancho) / int(l.items.size() - 1);
        if (aplicar)
            for (const auto &[i, s] : l.items) {
                // Items shorter than the line are centred vertically in it.
                i->setGeometry(QRect(x, y + (l.alto - s.height()) / 2, s.width(), s.height()));
                x += s.width() + entre;
            }
        y += l.alto;
    }
    return y - r.y();
}

// Unlike `columna`, this does not skip nulls, so the list must hold real widgets. An empty list
// gives an empty row.
QWidget *envuelta(const QList<QWidget *> &hijos, int entre, int entreLineas, bool aLosExtremos) {
    auto *w = new QWidget;
    auto *capa = new Envoltura(w, entre, entreLineas, aLosExtremos);
    for (QWidget *h : hijos)
        capa->addWidget(h);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Declares that the height follows the width, in line with the layout inside.
    p.setHeightForWidth(true);
    w->setSizePolicy(p);
    return w;
}

// Null entries are skipped, which lets callers pass the result of a builder that had nothing to
// show without testing it first.
QWidget *columna(const QList<QWidget *> &hijos, int entre, const QMargins &margenes) {
    auto *w = new QWidget;
    auto *capa = new QVBoxLayout(w);
    capa->setContentsMargins(margenes);
    capa->setSpacing(entre);
    for (QWidget *h : hijos)
        if (h)
            capa->addWidget(h);
    return w;
}

// Mind the two similar names: `relleno` is the fill colour and `relleno_` is the padding between
// the text and the edge.
QWidget *insignia(const QString &texto, const Estilo &estilo, std::optional<Tinta> relleno,
                  std::optional<Tinta> borde, qreal radio, QMarginsF relleno_) {
    // A badge is one line: one longer than the row ends with "…" (assistive technology reads it
    // whole).
    auto *t = new Texto(texto, estilo);
    t->setMaximoDeLineas(1);
    auto *c = new Caja(t, Aspecto{relleno, borde, radio}, relleno_);
    // Maximum keeps the badge from stretching beyond its text when the row has room to spare, yet
    // still lets it shrink.
    c->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return c;
}

Trozo trozoDe(const Donde &d, const compendio::Tramo &t) {
    // Without a slug there is nothing to open, so the fragment is plain text with no action.
    if (!t.slug)
        return Trozo{t.texto, {}, {}, false, {}};
    // The action may run long after this call, so it holds its own copy of the fragment and a
    // guarded pointer to the page. If the page has been destroyed by then, the pointer is null and
    // the click does nothing. `*t.slug` was checked above.
    QPointer<QWidget> pagina = d.pagina;
    return Trozo{t.texto,
                 600,
                 Tinta(&Colores::magenta),
                 false,
                 [pagina, t] {
                     if (pagina)
                         abrirNormaCitada(pagina, u"el caso"_s, *t.slug, t.articulo, t.aFecha);
                 },
                 true};
}

// Frames a section: upper-case heading, optional subtitle, then the content. It returns the
// outermost widget, so names that callers set afterwards land on the whole section, top margin
// included.
QWidget *bloque(const Donde &d, const QString &titulo, QWidget *contenido, const OpcionesDeBloque &o) {
    // If both flags are set, `violeta` wins over `naranja`; with neither the heading is magenta. A
    // pointer to member is kept, not a colour, so the value is looked up in the current theme.
    QColor Colores::*color = o.violeta   ? &Colores::violeta
                             : o.naranja ? &Colores::naranja
                                         : &Colores::magenta;
    auto *encabezado = new Texto(titulo.toUpper(), Letra::mono(9, {.color = color, .em = 0.1, .peso = 700}));
    QList<QWidget *> partes{encabezado};
    auto *cuerpo = new QWidget;
    auto *capa = new QVBoxLayout(cuerpo);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(encabezado);
    if (o.subtitulo) {
        capa->addSpacing(4);
        capa->addWidget(
            new Texto(*o.subtitulo, Letra::manrope(11, {.alto = 1.5, .color = &Colores::apagado})));
        capa->addSpacing(11);
    } else {
        capa->addSpacing(d.enAcordeon ? 7 : 9);
    }
    // Null means the content is not there yet, and the placeholder takes its room. A caller that
    // knows the ruling lacks something must pass a widget that says so, as `noTiene` does in the
    // sections.
    capa->addWidget(contenido ? contenido : new Esqueleto(2));
    // Inside an accordion the section goes without its own box unless `siempreEnCaja` asks for
    // one.
    const bool enCaja = !d.enAcordeon || o.siempreEnCaja;
    QWidget *r = cuerpo;
    if (enCaja)
        r = new Caja(cuerpo,
                     Aspecto{Tinta(&Colores::superficie), o.borde.value_or(Tinta(&Colores::borde)), 13},
                     QMarginsF(15, 15, 15, 15));
    // Accordion sections bring their own 14 of space above; outside one, the spacing is left to
    // whoever stacks them.
    if (d.enAcordeon)
        return columna({r}, 0, QMargins(0, 14, 0, 0));
    return r;
}

namespace {

QWidget *triangulo() {
    auto *svg = new Svg(iconoSvg(u"triangulo"), {{u"c"_s, Tinta(&Colores::rojo)}}, 16);
    // The triangle is decoration: the notice around it carries the whole message as its accessible
    // name.
    svg->setAccessibleName({});
    return svg;
}

} // namespace

QWidget *aviso(const QString &texto) {
    auto *fila = new QWidget;
    auto *capa = new QHBoxLayout(fila);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(10);
    // Aligned to the top so that the triangle stays beside the first line when the message wraps.
    capa->addWidget(triangulo(), 0, Qt::AlignTop);
    auto *t = new Texto(texto, Letra::manrope(13, {.color = &Colores::tinta}));
    capa->addWidget(t, 1);
    auto *c = new Caja(fila, Aspecto{Tinta(&Colores::acentoTenue), Tinta(&Colores::rojo), 10},
                       QMarginsF(12, 10, 12, 10));
    c->setObjectName(u"aviso"_s);
    c->setAccessibleName(texto);
    marcarComoAviso(c);
    return c;
}

QWidget *avisoDeEscaneo(bool enAcordeon) {
    auto *t =
        new Texto(u"Esta resolución es un documento escaneado: lo que TavIA leyó de ella puede tener errores "
                  u"de lectura. El PDF es el original."_s,
                  Letra::manrope(13, {.color = &Colores::tinta}));
    auto *f = new ConFranja(Tinta(&Colores::oro), 2, Tinta(&Colores::acentoTenue), Tinta(&Colores::borde), 10,
                            QMarginsF(12, 10, 12, 10), t);
    f->setObjectName(u"avisoDeEscaneo"_s);
    // The margin goes on a wrapper, so the object name stays on the striped box inside and not on
    // the widget returned.
    if (enAcordeon)
        return columna({f}, 0, QMargins(0, 14, 0, 0));
    return f;
}

QWidget *filasDeDatos(const QList<Fila> &filas, bool conHueco, const QHash<QString, QWidget *> &enlaces) {
    QList<QWidget *> hechas;
    for (const auto &[rotulo, valor] : filas) {
        const bool vacia = !valor || valor->isEmpty();
        // A row without a value survives if gaps were asked for or if a link stands in for its
        // value.
        if (vacia && !conHueco && !enlaces.contains(rotulo))
            continue;
        auto *fila = new QWidget;
        auto *capa = new QHBoxLayout(fila);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(10);
        capa->addWidget(new Texto(rotulo, Letra::manrope(12, {.color = &Colores::apagado})), 0, Qt::AlignTop);
        // The link takes precedence over the text. Adding it to the layout gives it a parent,
        // which is how `filas` later tells the links that were used from the ones that were not.
        if (QWidget *enlace = enlaces.value(rotulo)) {
            capa->addWidget(enlace, 1, Qt::AlignRight | Qt::AlignTop);
        } else {
            auto *v = vacia ? new Texto(u"—"_s, Letra::manrope(12, {.color = &Colores::tenue, .peso = 600}))
                            : new Texto(*valor, Letra::manrope(12, {.color = &Colores::tinta, .peso = 600}));
            v->setAlineacion(Qt::AlignRight);
            capa->addWidget(v, 1);
        }
        hechas.append(fila);
    }
    // Null, not an empty column, so that a `bloque` around it shows its placeholder.
    if (hechas.isEmpty())
        return nullptr;
    return columna(hechas, 9);
}

// Shows up to three badges: the entity, the first category and the archived mark. With none of
// them the result is an empty row, which is why `cabeceraDeLaCausa` asks `hayMarcas` first.
QWidget *marcas(const Causa &c) {
    QList<QWidget *> hijos;
    if (const QString e = entidadDeLasMarcas(c); !e.isEmpty())
        hijos << insignia(e, Letra::mono(11, {.color = &Colores::magenta, .peso = 700}),
                          Tinta(&Colores::acentoTenue), std::nullopt, 6);
    if (!c.categorias.isEmpty())
        hijos << insignia(c.categorias.first().toUpper(),
                          Letra::manrope(11, {.color = &Colores::violeta, .peso = 700}),
                          Tinta(&Colores::acentoTenue), Tinta(&Colores::borde), 6);
    if (c.archivada)
        hijos << new Archivado;
    auto *w = envuelta(hijos, 9, 7);
    w->setObjectName(u"marcas"_s);
    return w;
}

QWidget *datosClave(const Causa &c) {
    // The short court name is preferred and the full one is the fallback.
    QList<Fila> filas{{u"Tribunal"_s, c.tribunalCorto ? c.tribunalCorto : c.tribunal},
                      {u"Primera resolución"_s, formato::fecha(c.fechaPrimera)}};
    // The amount belongs to the ruling of first instance, so it is left out of cases that have
    // just the Court's rulings, and also where the case's labels hide it.
    if (!c.soloDeLaCorte() && !c.rotulos.oculta(u"cuantia"_s))
        filas.append({c.rotulos.cuantia, cuantiaDe(c.laDeInstancia())});
    // Gaps are kept here: a missing court or date shows as a dash. With at least two rows, the
    // result cannot be null.
    QList<QWidget *> partes{filasDeDatos(filas, true)};
    if (!c.soloDeLaCorte()) {
        auto *fila = new QWidget;
        auto *capa = new QHBoxLayout(fila);
        // `columna(partes)` stacks with no spacing, so this top margin of 9 repeats the gap that
        // `filasDeDatos` leaves between its rows, and the decision reads as one more row.
        capa->setContentsMargins(0, 9, 0, 0);
        capa->addWidget(new Texto(c.rotulos.decision, Letra::manrope(12, {.color = &Colores::apagado})));
        auto *decision =
            new Texto(textoDeLaDecision(c),
                      Letra::manrope(12, {.color = colorDeLaDecision(c.resultadoDeLaDemanda), .peso = 700}));
        decision->setAlineacion(Qt::AlignRight);
        decision->setObjectName(u"decision"_s);
        capa->addWidget(decision, 1);
        partes << fila;
    }
    auto *caja = new Caja(columna(partes), Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 13},
                          QMarginsF(15, 14, 15, 14));
    caja->setObjectName(u"datosClave"_s);
    return caja;
}

namespace {

// One axis of the dispute: title and subtitle on the left, outcome pill on the right. The stripe
// tells the stage: violet for `casacion`, orange for `apelacion`, green when both are false.
QWidget *eje(const QString &titulo, const QString &subtitulo, QWidget *pildora, bool casacion,
             bool apelacion) {
    auto *dentro = new QWidget;
    auto *capa = new QHBoxLayout(dentro);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(10);
    QList<QWidget *> textos{
        new Texto(titulo.toUpper(), Letra::mono(9, {.color = &Colores::apagado, .em = 0.08}))};
    if (!subtitulo.isEmpty())
        textos << new Texto(subtitulo, Letra::manrope(12, {.color = &Colores::texto}));
    capa->addWidget(columna(textos, 3), 1);
    capa->addWidget(pildora, 0, Qt::AlignVCenter);
    const Tinta franja = casacion    ? Tinta(QColor(0x7C, 0x5C, 0xDB))
                         : apelacion ? Tinta(&Colores::naranja)
                                     : Tinta(&Colores::verde);
    auto *f = new ConFranja(franja, 3, Tinta(&Colores::hundido), Tinta(&Colores::bordeSuave), 9,
                            QMarginsF(12, 10, 12, 10), dentro);
    f->setObjectName(u"eje"_s);
    // Uses the title as given, not the upper-case form drawn on screen.
    f->setAccessibleName(titulo + (subtitulo.isEmpty() ? QString() : u": "_s + subtitulo));
    return f;
}

} // namespace

// The first axis and the cassation one are shown in all cases, with words for what has not
// happened; the appeal appears just when there is one, which shifts the numbering.
QWidget *ejes(const Causa &c, const Medidas &m) {
    QList<QWidget *> hijos;
    const bool hayApelacion = !c.deApelacion().isEmpty();
    const bool hayCasacion = !c.deCasacion().isEmpty();
    hijos << eje(c.rotulos.eje1,
                 c.deInstancia().isEmpty() ? u"Sin sentencia de instancia"_s : u"Resuelta en instancia"_s,
                 new Pildora(c.resultadoDeLaDemanda,
                             {.etiqueta = c.rotulos.resultado(c.resultadoDeLaDemanda), .tamano = 12}),
                 false, false);
    if (hayApelacion)
        hijos << eje(u"Eje 2 · la apelación"_s, u"Resuelta en la Corte Provincial"_s,
                     new Pildora(c.resultadoDeLaApelacion, {.apelacion = true, .tamano = 12}), false, true);
    // The outcome comes first. Without a cassation ruling, a grey bubble tells the state if that
    // state has one, and otherwise a pill with no result fills the place.
    QWidget *derecha = nullptr;
    if (hayCasacion)
        derecha = new Pildora(c.resultadoDelRecurso, {.casacion = true, .tamano = 12});
    else if (const auto b = burbujaDeCasacion(c.estadoDeCasacion))
        derecha = new BurbujaGris(*b, 12);
    else
        derecha = new Pildora(std::nullopt, {.casacion = true, .tamano = 12});
    // Cassation is axis 3 after an appeal and axis 2 without one.
    hijos << eje(hayApelacion ? u"Eje 3 · la casación"_s : u"Eje 2 · el recurso"_s,
                 hayCasacion ? u"Resuelto en la CNJ"_s : subtituloDeCasacion(c.estadoDeCasacion), derecha,
                 true, false);
    QWidget *w = m.tableta
                     ? static_cast<QWidget *>(new RejillaAuto(
                           {.anchoMinimo = 220, .hueco = 10, .igualAlto = true, .llenarFilas = true}, hijos))
                     : columna(hijos, 10);
    w->setObjectName(u"ejes"_s);
    return w;
}

namespace {

// Links an event to its ruling by `idActuacion` and takes the colour of that ruling's stage.
// Events that are not rulings, have no id or match none get the neutral border colour.
QColor Colores::*colorDelHito(const Causa &c, const compendio::Hito &h) {
    if (h.esResolucion && h.idActuacion)
        for (const Resolucion &r : c.resoluciones)
            if (r.idActuacion == *h.idActuacion)
                return colorDe(etapaDe(r));
    return &Colores::borde;
}

// A dot, and on tablets the vertical line it hangs on.
class Punto : public QWidget {
public:
    Punto(QColor Colores::*color, bool conLinea, bool primero, bool ultimo)
        : _color(color), _linea(conLinea), _primero(primero), _ultimo(ultimo) {
        // The extra width with a line gives it room on both sides; without one the widget is as
        // wide as the dot, whose radius is 3.5.
        setFixedWidth(conLinea ? 15 : 7);
        setMinimumHeight(7);
        seguirAlTema(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        const qreal cx = width() / 2.0;
        if (_linea) {
            p.setPen(QPen(c.bordeSuave, 1));
            // The line starts at the first dot's centre and stops at the last one's, at height 7,
            // while rows in between draw it from edge to edge. With a single event both ends fall
            // on the same point.
            p.drawLine(QPointF(cx, _primero ? 7 : 0), QPointF(cx, _ultimo ? 7 : height()));
        }
        p.setPen(Qt::NoPen);
        // The dot is painted after the line to cover it, and its colour is read from the theme on
        // each paint, so `update` is enough after a theme change.
        p.setBrush(c.*_color);
        p.drawEllipse(QPointF(cx, 7), 3.5, 3.5);
    }

private:
    QColor Colores::*_color = nullptr;
    bool _linea{}, _primero{}, _ultimo{};
};

} // namespace

QWidget *cronologia(const Causa &c, const Medidas &m) {
    QList<QWidget *> filas;
    filas << new Texto(u"CRONOLOGÍA"_s,
                       m.tableta ? Letra::mono(9, {.color = &Colores::magenta, .em = 0.1, .peso = 700})
                                 : Letra::mono(9, {.color = &Colores::apagado, .em = 0.1}));
    for (int i = 0; i < c.cronologia.size(); ++i) {
        const compendio::Hito &h = c.cronologia.at(i);
        auto *fila = new QWidget;
        auto *capa = new QHBoxLayout(fila);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(m.tableta ? 8 : 10);
        auto *fecha = new Texto(formato::fecha(h.fecha), Letra::mono(11, {.color = &Colores::apagado}));
        auto *que = new Texto(h.que, Letra::manrope(12.5, {.alto = 1.45, .color = &Colores::tinta}));
        // No alignment is given, so the mark stretches to the row's full height and its line spans
        // the row.
        capa->addWidget(new Punto(colorDelHito(c, h), m.tableta, i == 0, i == c.cronologia.size() - 1));
        if (m.tableta) {
            capa->addWidget(columna({fecha, que}, 2, QMargins(0, 0, 0, 10)), 1);
        } else {
            // A fixed width for the date keeps the descriptions aligned from row to row, since
            // each row is a layout of its own.
            fecha->setFixedWidth(74);
            capa->addWidget(fecha, 0, Qt::AlignTop);
            capa->addWidget(que, 1);
        }
        filas << fila;
    }
    auto *caja =
        new Caja(columna(filas, m.tableta ? 8 : 9),
                 Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 13}, QMarginsF(15, 14, 15, 14));
    caja->setObjectName(u"cronologia"_s);
    return caja;
}

namespace {

// One label and value cell. An empty value becomes a dash, whatever the other arguments; `color`
// has an effect just when `mono` is false, where it also makes the text bolder.
QWidget *cajon(const QString &rotulo, const QString &valor, bool mono,
               std::optional<QColor Colores::*> color) {
    auto *r = new Texto(rotulo.toUpper(), Letra::mono(9, {.color = &Colores::apagado, .em = 0.08}));
    Texto *v;
    if (valor.isEmpty())
        v = new Texto(u"—"_s, Letra::manrope(12.5, {.color = &Colores::tenue, .peso = 600}));
    else if (mono)
        v = new Texto(valor, Letra::mono(12.5, {.color = &Colores::tinta, .peso = 700}));
    else
        v = new Texto(valor, Letra::manrope(12.5, {.color = color ? Tinta(*color) : Tinta(&Colores::tinta),
                                                   .peso = color ? 700 : 600}));
    return new Caja(columna({r, v}, 4), Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::bordeSuave), 9},
                    QMarginsF(11, 9, 11, 9));
}

} // namespace

QWidget *cabeceraDeLaCausa(const Causa &c, const Medidas &m) {
    QList<QWidget *> partes;
    if (hayMarcas(c))
        partes << marcas(c);
    const QString caratula = formato::caratula(c.actor, c.demandado);
    auto *titulo = new Texto(caratula.isEmpty() ? u"Sin carátula"_s : caratula,
                             Letra::manrope(24, {.alto = 1.25, .color = &Colores::tinta, .peso = 700}));
    titulo->setObjectName(u"caratula"_s);
    partes << titulo;
    partes << new Texto(formato::numeroDeCausa(c.causa), Letra::mono(13, {.color = &Colores::apagado}));
    QList<QWidget *> cajones{
        cajon(u"Tribunal"_s, c.tribunalCorto.value_or(c.tribunal.value_or(QString())), false, std::nullopt),
        cajon(u"Primera resolución"_s, formato::fecha(c.fechaPrimera), true, std::nullopt)};
    if (!c.soloDeLaCorte() && !c.rotulos.oculta(u"cuantia"_s))
        cajones << cajon(c.rotulos.cuantia, cuantiaDe(c.laDeInstancia()), true, std::nullopt);
    if (!c.soloDeLaCorte())
        cajones << cajon(c.rotulos.decision, c.resultadoDeLaDemanda ? textoDeLaDecision(c) : QString(), false,
                         colorDeLaDecision(c.resultadoDeLaDemanda));
    partes << new RejillaAuto({.anchoMinimo = 150, .hueco = 11, .igualAlto = true}, cajones);
    auto *col = new QWidget;
    auto *capa = new QVBoxLayout(col);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(10);
    for (QWidget *p : partes)
        capa->addWidget(p);
    if (!c.soloDeLaCorte()) {
        // Adds 3 to the normal spacing to set the axes apart from the cells.
        capa->addSpacing(3);
        capa->addWidget(ejes(c, m));
    }
    auto *caja = new Caja(col, Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 13},
                          QMarginsF(18, 16, 18, 16));
    caja->setObjectName(u"cabeceraDeLaCausa"_s);
    return caja;
}

namespace {

// One action button: its content scaled to fit, dimmed and inert without an action.
class BotonDeAccion : public Pulsable {
public:
    BotonDeAccion(const QString &texto, const QString &etiqueta, std::function<void()> alPulsar,
                  bool principal, std::optional<std::pair<QString, Tinta>> icono)
        : Pulsable(nullptr, alPulsar, etiqueta, 44), _principal(principal), _texto(texto), _icono(icono) {
        // An empty callback marks the action as unavailable: the button is drawn at half opacity
        // and cannot take the focus.
        if (!alPulsar) {
            auto *opacidad = new QGraphicsOpacityEffect(this);
            opacidad->setOpacity(0.5);
            setGraphicsEffect(opacidad);
            setFocusPolicy(Qt::NoFocus);
        }
        setRadioDelFoco(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        seguirAlTema(this, [this] { update(); });
    }
    QSize sizeHint() const override { return {100, 44}; }
    // The button may get far narrower than its text because painting scales the content. The 40
    // also keeps the free width in `paintEvent` positive: 40 - 16 = 24.
    QSize minimumSizeHint() const override { return {40, 44}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        // Moved in by half a pixel so that the one-pixel outline falls inside the widget and stays
        // crisp.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (_principal) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xE8, 0x5A, 0xA6));
        } else {
            p.setPen(QPen(c.borde, 1));
            p.setBrush(c.superficie);
        }
        p.drawRoundedRect(r, 10, 10);
        const Estilo e = Letra::manrope(12.5, {.peso = 700});
        const qreal anchoTexto = anchoDe(_texto, e);
        // The icon is 14 wide and is followed by a gap of 6.
        const qreal anchoIcono = _icono ? 20 : 0;
        const qreal total = anchoTexto + anchoIcono;
        const qreal libre = width() - 16;
        // Content is shrunk to fit but not enlarged. In a button 100 wide there are 84 free, so
        // content of 120 is drawn at 0.7 of its size, and content of 60 at full size.
        const qreal escala = total > libre && total > 0 ? libre / total : 1.0;
        // With the origin at the centre, scaling keeps the content centred and drawing can start
        // at `-total / 2`.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(escala, escala);
        qreal x = -total / 2;
        if (_icono) {
            trazos::pintar(p, QRectF(x, -7, 14, 14), iconoSvg(_icono->first), _icono->second.en(c));
            x += anchoIcono;
        }
        p.setFont(e.fuente);
        p.setPen(_principal ? QColor(0x16, 0x12, 0x2E) : c.tinta);
        p.drawText(QRectF(x, -height() / 2.0, anchoTexto + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   _texto);
    }

private:
    bool _principal{};
    QString _texto;
    std::optional<std::pair<QString, Tinta>> _icono;
};

} // namespace

Acciones::Acciones(std::optional<bool> esFavorita, std::function<void()> alFavorita,
                   std::function<void()> alResumen, std::function<void()> alSimilares, QWidget *padre)
    : QWidget(padre) {
    auto *capa = new QHBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(8);
    // An unknown state is drawn as not favourite, but the button then receives an empty callback
    // below and is inert, so nobody toggles a state that is not known.
    const bool es = esFavorita.value_or(false);
    _favorito = new BotonDeAccion(u"Favorito"_s, es ? u"Quitar de favoritos"_s : u"Marcar como favorita"_s,
                                  esFavorita ? alFavorita : std::function<void()>{}, false,
                                  std::pair{es ? u"estrella_llena"_s : u"estrella"_s,
                                            es ? Tinta(&Colores::oro) : Tinta(&Colores::texto)});
    _resumen = new BotonDeAccion(u"Resumen PDF"_s, u"Resumen PDF"_s, alResumen, false, std::nullopt);
    // Named as what it is, whichever way it reads.
    _favorito->setObjectName(u"favorito"_s);
    _similares = new BotonDeAccion(u"Similares"_s, u"Similares"_s, alSimilares, true, std::nullopt);
    // Equal stretch gives the three buttons the same share of the row.
    for (auto *b : {_favorito, _resumen, _similares})
        capa->addWidget(b, 1);
    setObjectName(u"acciones"_s);
}

} // namespace tavia::ficha
