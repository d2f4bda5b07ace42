// The sections of one ruling and the blocks of its structured reading.
#include "piezas_de_la_ficha.h"

#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/abrir.h"
#include "piezas/caja.h"
#include "piezas/chips.h"
#include "piezas/discontinuo.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/pulsable.h"
#include "piezas/recortado.h"
#include "piezas/rejilla_auto.h"
#include "piezas/texto.h"
#include "piezas/texto_largo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::ficha {

using compendio::Lectura;

namespace {

// Fixed colours, the same in all themes, unlike the `Colores` members used elsewhere. The same two
// values are written out in `eje` and `BotonDeAccion`, so a change here should be carried over
// there.
const QColor kVioleta(0x7C, 0x5C, 0xDB);
const QColor kMagenta(0xE8, 0x5A, 0xA6);

// Marks the paragraph's height as depending on its width, so that layouts ask how tall the text is
// at the width it really gets. Without it, wrapped text could be given the height of another
// width.
Parrafo *parrafo(const QList<Trozo> &trozos, const Estilo &e) {
    auto *p = new Parrafo(trozos, e);
    QSizePolicy s(QSizePolicy::Preferred, QSizePolicy::Preferred);
    s.setHeightForWidth(true);
    p->setSizePolicy(s);
    return p;
}

// A fragment with no style or action of its own, for text that takes the paragraph's style.
Trozo llano(const QString &t) {
    return Trozo{t, {}, {}, false, {}};
}

// A paragraph of the reading; nothing for a blank text.
QWidget *parrafoDe(const std::optional<QString> &texto, bool principal = false) {
    // Trimming serves just to detect blank text; what is shown is the original, spaces included.
    // Null makes the surrounding `bloque` show its placeholder.
    if (recortado(texto).isEmpty())
        return nullptr;
    return parrafo({llano(*texto)},
                   principal ? Letra::manrope(13, {.alto = 1.6, .color = &Colores::tinta, .peso = 500})
                             : Letra::manrope(13, {.alto = 1.6, .color = &Colores::tintaMedia}));
}

// The text decides whether there is anything to show, and the fragments decide how. Blank text
// gives null even when fragments exist; with fragments, they are drawn in place of the text, so
// together they must carry its full wording; without them the text is shown with no links.
QWidget *enlazado(const Donde &d, const std::optional<QString> &texto, const QList<compendio::Tramo> &tramos,
                  bool principal) {
    if (recortado(texto).isEmpty())
        return nullptr;
    if (tramos.isEmpty())
        return parrafoDe(texto, principal);
    QList<Trozo> trozos;
    for (const auto &t : tramos)
        trozos << trozoDe(d, t);
    return parrafo(trozos, principal
                               ? Letra::manrope(13, {.alto = 1.6, .color = &Colores::tinta, .peso = 500})
                               : Letra::manrope(13, {.alto = 1.6, .color = &Colores::tintaMedia}));
}

// Says in words that the ruling lacks something. Use it when the absence is known; passing null to
// `bloque` shows a placeholder, which reads as still to come.
QWidget *noTiene(const QString &texto) {
    auto *t = new Texto(texto, Letra::manrope(12, {.alto = 1.6, .color = &Colores::texto}));
    t->setObjectName(u"noTiene"_s);
    return t;
}

// The link that opens the originating case.
QWidget *numeroQueAbre(const Donde &d, const compendio::JuicioDeOrigen &o) {
    // `numero` and `idJuicio` are dereferenced unchecked, here and below. The caller must have
    // tested both, as `deInstancia` does before it builds the link.
    const QString numero = *o.numero;
    // The number looks like a link but has no action of its own: the button wrapped around the
    // whole paragraph handles the click, including on the text that follows the number.
    QList<Trozo> trozos{Trozo{numero, 600, Tinta(&Colores::magenta), false, {}}};
    if (const auto detras = o.loDeDetras())
        trozos << llano(u" · "_s + *detras);
    auto *p = parrafo(trozos, d.enAcordeon
                                  ? Letra::manrope(12.5, {.alto = 1.5, .color = &Colores::tinta, .peso = 600})
                                  : Letra::manrope(12, {.color = &Colores::tinta, .peso = 600}));
    p->setAlineacion(d.enAcordeon ? Qt::AlignLeft : Qt::AlignRight);
    // Copies are captured because the click comes after this function and its arguments are gone;
    // the guarded pointer turns null if the page is destroyed first.
    QPointer<QWidget> pagina = d.pagina;
    const QString id = *o.idJuicio;
    const QString desde = formato::numeroDeCausa(d.idCausa);
    auto *boton = new Pulsable(
        p,
        [pagina, id, desde] {
            if (pagina)
                abrirFicha(pagina, id, {}, true, desde);
        },
        u"Abrir la causa "_s + numero, 0);
    boton->rodearTexto(p);
    boton->setObjectName(u"juicioDeOrigen"_s);
    return boton;
}

// A titled block of label/value rows.
QWidget *filas(const Donde &d, const QString &titulo, const QList<Fila> &filas_, bool violeta,
               const QHash<QString, QWidget *> &enlaces = {}, bool chips = false) {
    // Stays null if no row has anything to show, and `bloque` then draws its placeholder. Outside
    // an accordion the rows are plain label and value lines; inside, they become a grid of cells
    // or, with `chips`, a wrapping run of small boxes.
    QWidget *contenido = nullptr;
    if (!d.enAcordeon) {
        contenido = filasDeDatos(filas_, false, enlaces);
    } else {
        QList<QWidget *> celdas;
        for (const auto &[rotulo, valor] : filas_) {
            QWidget *enlace = enlaces.value(rotulo);
            if (!enlace && (!valor || valor->isEmpty()))
                continue;
            // Chips write the value as text and do not use the link widget, so a link for such a
            // row ends up deleted below. `value_or` is needed because a row with a link may get
            // this far without a value.
            if (chips) {
                auto *p = parrafo({llano(rotulo + u": "_s),
                                   Trozo{valor.value_or(QString()), 700, Tinta(&Colores::tinta), false, {}}},
                                  Letra::manrope(12.5, {.color = &Colores::tintaMedia}));
                auto *c = new Caja(p, Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::bordeSuave), 7},
                                   QMarginsF(10, 6, 10, 6));
                c->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
                celdas << c;
            } else {
                auto *r =
                    new Texto(rotulo.toUpper(), Letra::mono(9, {.color = &Colores::apagado, .em = 0.07}));
                // Dereferencing `valor` is sound in the second branch: a row with neither link nor
                // value was skipped above.
                QWidget *v =
                    enlace
                        ? enlace
                        : new Texto(*valor, Letra::manrope(
                                                12.5, {.alto = 1.5, .color = &Colores::tinta, .peso = 600}));
                celdas << columna({r, v}, 2);
            }
        }
        if (!celdas.isEmpty())
            contenido = chips ? envuelta(celdas, 8, 8)
                              : static_cast<QWidget *>(new RejillaAuto(
                                    {.anchoMinimo = 190, .hueco = 20, .huecoVertical = 11}, celdas));
    }
    // Links that found no row are not shown anywhere.
    for (QWidget *e : enlaces)
        if (e && !e->parent())
            delete e;
    // By now the links in the map either have a parent, given by the layout that took them, or
    // have been deleted. The caller must not use those pointers again.
    return bloque(d, titulo, contenido, {.violeta = violeta});
}

// With no categories the block shows its placeholder, since null is passed. The radius of 100 is
// larger than half a badge's height, which gives fully rounded ends.
QWidget *categorias(const Donde &d, const Resolucion &r) {
    QList<QWidget *> pildoras;
    for (const QString &c : r.categorias)
        pildoras << insignia(c, Letra::manrope(11, {.color = &Colores::oro, .peso = 600}),
                             Tinta(&Colores::acentoTenue), std::nullopt, 100, QMarginsF(9, 4, 9, 4));
    return bloque(d, u"Categorías"_s, pildoras.isEmpty() ? nullptr : envuelta(pildoras, 6, 6));
}

// One line per party, with its role in bold. Returns null without parties, so the block falls back
// to its placeholder.
QWidget *partes(const Resolucion &r) {
    QList<QWidget *> lineas;
    for (const compendio::Parte &p : r.partesSinRepetir()) {
        QList<Trozo> t{llano(p.nombres + u" · "_s),
                       Trozo{(p.esActor ? r.rotulos.parteActora : r.rotulos.parteDemandada).toLower(),
                             700,
                             Tinta(&Colores::tinta),
                             false,
                             {}}};
        // The capacity is added just for parties whose origin is `fallo`. With a representative
        // the line goes on as " · por su", the capacity and the name; without one, the capacity
        // stands alone after the dot.
        if (p.origen == u"fallo" && p.enCalidadDe) {
            if (p.representadoPor)
                t << llano(u" · por su "_s + *p.enCalidadDe + u" "_s + *p.representadoPor);
            else
                t << llano(u" · "_s + *p.enCalidadDe);
        }
        lineas << parrafo(t, Letra::manrope(13, {.alto = 1.6, .color = &Colores::tintaMedia}));
    }
    return lineas.isEmpty() ? nullptr : columna(lineas);
}

// The impugned acts: the first ten and a link to the rest.
class ActosImpugnados : public QWidget {
public:
    // Both texts start empty and `_poner` fills them, on construction and after each click, so
    // text, link and accessible label have a single place where they change.
    explicit ActosImpugnados(QStringList actos) : _actos(std::move(actos)) {
        auto *capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(4);
        _texto = new Texto({}, Letra::manrope(13, {.alto = 1.6, .color = &Colores::tintaMedia}));
        capa->addWidget(_texto);
        _enlace = new Texto({}, Letra::manrope(12.5, {.color = &Colores::magenta, .peso = 600}));
        // The same link expands and collapses the list; `_poner` fetches the wording that fits the
        // new state.
        _boton = new Pulsable(_enlace, [this] {
            _todos = !_todos;
            _poner();
        });
        _boton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        _boton->rodearTexto(_enlace);
        capa->addWidget(_boton, 0, Qt::AlignLeft);
        setObjectName(u"actosImpugnados"_s);
        // Must come last: it uses the three widgets, and the button has to be in the layout
        // already, because `setVisible(true)` on a widget without a parent would open it as a
        // window.
        _poner();
    }
    Pulsable *boton() const { return _boton; }

private:
    void _poner() {
        const Actos a = actosImpugnados(_actos, _todos);
        _texto->setTexto(a.texto);
        // `actosImpugnados` decides both the text and whether a link is needed. With no link
        // wording the button is hidden and its texts are emptied, so nothing stale stays behind.
        _boton->setVisible(a.enlace.has_value());
        _enlace->setTexto(a.enlace.value_or(QString()));
        _boton->setEtiqueta(a.enlace.value_or(QString()));
    }
    QStringList _actos;
    bool _todos = false;
    Texto *_texto = nullptr;
    Texto *_enlace = nullptr;
    Pulsable *_boton = nullptr;
};

// Three outcomes: the list if there are acts, a sentence if the ruling is known to have none, and
// otherwise null, which `bloque` shows as a placeholder. The sentence depends on whether the
// section has its default label, since it speaks of impugned acts.
QWidget *actos(const Donde &d, const Resolucion &r, bool naranja) {
    QWidget *contenido = nullptr;
    if (!r.actosImpugnados.isEmpty())
        contenido = new ActosImpugnados(r.actosImpugnados);
    else if (r.noTiene(u"actosImpugnados"_s))
        contenido = noTiene(r.rotulos.objetoPorDefecto ? u"Esta sentencia no señala actos impugnados."_s
                                                       : u"No consta en esta sentencia."_s);
    return bloque(d, r.rotulos.objeto, contenido, {.naranja = naranja});
}

// Null for an empty list, so that `pruebas` can decide what to put in its place.
QWidget *pruebasDeUnLado(const QString &titulo, const QList<compendio::Prueba> &lista, const Donde &d) {
    if (lista.isEmpty())
        return nullptr;
    QList<QWidget *> filas_{new Texto(titulo, Letra::manrope(12, {.color = &Colores::tinta, .peso = 700}))};
    for (const compendio::Prueba &p : lista) {
        QList<Trozo> t{llano(u"•  "_s + p.prueba)};
        // Whoever produced or requested the item is left open here; the trimmed text goes in a
        // small bubble after the evidence, and a blank one adds neither the bubble nor the space
        // before it.
        if (const QString practicada = recortado(p.practicada); !practicada.isEmpty())
            t << llano(u" "_s)
              << Trozo{.texto = practicada,
                       .burbuja = AspectoDeBurbuja{.colorDeTexto = &Colores::apagado,
                                                   .tamano = 10,
                                                   .colorDeBorde = Tinta(&Colores::borde),
                                                   .peso = 400,
                                                   .rellenoVertical = 1,
                                                   .rellenoHorizontal = 7,
                                                   .mono = true}};
        if (p.motivo)
            t << llano(u" — "_s + *p.motivo);
        filas_ << parrafo(t, Letra::manrope(12.5, {.alto = 1.55, .color = &Colores::tintaMedia}));
    }
    QWidget *col = columna(filas_, 3);
    // On tablets the side gets a box of its own; elsewhere a bottom margin of 8 separates it from
    // what follows.
    if (d.medidas.tableta)
        return new Caja(col, Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::bordeSuave), 10},
                        QMarginsF(15, 14, 15, 14));
    return columna({col}, 0, QMargins(0, 0, 0, 8));
}

QWidget *pruebas(const Donde &d, const Resolucion &r, bool naranja) {
    // True without a reading or when both lists are empty. The other branch therefore can
    // dereference `r.lectura` and knows that at least one side has evidence.
    const bool sinListas =
        !r.lectura || (r.lectura->pruebasActor.isEmpty() && r.lectura->pruebasDemandado.isEmpty());
    QWidget *contenido = nullptr;
    if (sinListas) {
        // Without this confirmation `contenido` stays null and the placeholder appears.
        if (r.noTiene(u"lectura.pruebas"_s))
            contenido = noTiene(u"Esta sentencia no enumera pruebas."_s);
    } else {
        QWidget *actor = pruebasDeUnLado(r.rotulos.posturaActora, r.lectura->pruebasActor, d);
        QWidget *demandado = pruebasDeUnLado(r.rotulos.posturaDemandada, r.lectura->pruebasDemandado, d);
        if (d.medidas.ancha) {
            auto *fila = new QWidget;
            auto *capa = new QHBoxLayout(fila);
            capa->setContentsMargins(0, 0, 0, 0);
            capa->setSpacing(d.medidas.tableta ? 11 : 18);
            // An empty widget holds the place of a side without evidence, so the other keeps its
            // half and does not jump to the wrong column.
            capa->addWidget(actor ? actor : new QWidget, 1, Qt::AlignTop);
            capa->addWidget(demandado ? demandado : new QWidget, 1, Qt::AlignTop);
            contenido = fila;
        } else {
            contenido = columna({actor, demandado});
        }
    }
    QWidget *b = bloque(d, u"Pruebas"_s, contenido, {.naranja = naranja});
    b->setObjectName(u"pruebas"_s);
    return b;
}

// ----- Reading blocks -----

QWidget *laReglaQueDecidio(const Donde &d, const Resolucion &r) {
    const std::optional<Lectura> &l = r.lectura;
    QList<QWidget *> partes_;
    // The criterion and the norm are handled apart, so either can be shown while the other is
    // missing.
    if (l && l->criterioClave)
        partes_ << parrafo({llano(*l->criterioClave)},
                           Letra::manrope(13, {.alto = 1.7, .color = &Colores::tinta, .peso = 500}));
    else
        partes_ << new Esqueleto(2);
    // A one-pixel divider: a box with nothing inside, fixed to a height of 1.
    auto *linea = new Caja(new QWidget, Aspecto{Tinta(&Colores::bordeSuave), std::nullopt, 0}, {});
    linea->setFixedHeight(1);
    auto *col = new QWidget;
    auto *capa = new QVBoxLayout(col);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(partes_.first());
    capa->addSpacing(12);
    capa->addWidget(linea);
    capa->addSpacing(11);
    capa->addWidget(new Texto(u"Norma decisiva"_s, Letra::manrope(11, {.color = &Colores::apagado})));
    capa->addSpacing(7);
    const std::optional<compendio::Norma> norma = l ? l->normaDecisiva : std::nullopt;
    // A norm can exist and still yield no label. It is then treated like a missing norm, since
    // there would be nothing to write on the chip.
    const std::optional<QString> etiqueta = norma ? etiquetaDeNorma(*norma) : std::nullopt;
    if (etiqueta) {
        auto *fila = new QWidget;
        auto *f = new QHBoxLayout(fila);
        f->setContentsMargins(0, 0, 0, 0);
        f->setSpacing(6);
        f->addWidget(new Texto(*etiqueta, Letra::manrope(12, {.color = &Colores::magenta, .peso = 600})));
        // The arrow appears under the same condition as the button below, so a chip that looks
        // like a link is one.
        if (norma->slug)
            f->addWidget(new Svg(iconoSvg(u"flecha_derecha"), {{u"c"_s, Tinta(&Colores::magenta)}}, 12));
        auto *chip = new Caja(fila, Aspecto{Tinta(&Colores::acentoTenue), Tinta(&Colores::borde), 9},
                              QMarginsF(12, 8, 12, 8));
        // `pieza` is whatever ends up in the column: the bare chip, or the button that wraps it
        // when the norm can be opened. Size policy, name and placement are then set once for both.
        QWidget *pieza = chip;
        if (norma->slug) {
            QPointer<QWidget> pagina = d.pagina;
            // The action keeps its own copy of the norm, because `norma` is local and the click
            // comes later.
            const compendio::Norma n = *norma;
            auto *boton = new Pulsable(
                chip,
                [pagina, n] {
                    if (pagina)
                        abrirNormaCitada(pagina, u"el caso"_s, *n.slug, n.articulo, n.aFecha);
                },
                *etiqueta, 0);
            boton->setRadioDelFoco(9);
            pieza = boton;
        }
        pieza->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        pieza->setObjectName(u"normaDecisiva"_s);
        capa->addWidget(pieza, 0, Qt::AlignLeft);
    } else if (r.noTiene(u"lectura.normaDecisiva"_s)) {
        capa->addWidget(noTiene(u"Esta sentencia no señala una norma decisiva."_s));
    }
    capa->addSpacing(9);
    capa->addWidget(new Texto(
        u"Una sola: la que decidió el pleito. Las demás normas del fallo van enlazadas en su párrafo."_s,
        Letra::manrope(11.5, {.alto = 1.5, .color = &Colores::apagado})));
    // Boxed even inside an accordion, and with a magenta border, so that this block stands out
    // from its neighbours.
    return bloque(d, u"La regla que decidió"_s, col, {.borde = Tinta(kMagenta), .siempreEnCaja = true});
}

// One side's card of the arguments.
class TarjetaDeLado : public QWidget {
public:
    TarjetaDeLado(QWidget *contenido, Tinta barra) : _barra(barra) {
        auto *capa = new QVBoxLayout(this);
        // The top margin includes the bar of 3 painted there, which leaves 12 of clear space, the
        // same as on the other sides.
        capa->setContentsMargins(12, 15, 12, 12);
        capa->addWidget(contenido);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        // The outline has square top corners, where the coloured bar sits, and bottom corners
        // rounded by 10 with curves whose control points are the corners themselves.
        // `drawRoundedRect` would round all four.
        QPainterPath forma;
        const QRectF r(rect());
        forma.moveTo(r.topLeft());
        forma.lineTo(r.topRight());
        forma.lineTo(r.right(), r.bottom() - 10);
        forma.quadTo(r.bottomRight(), QPointF(r.right() - 10, r.bottom()));
        forma.lineTo(r.left() + 10, r.bottom());
        forma.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - 10));
        forma.closeSubpath();
        p.fillPath(forma, c.hundido);
        // Painted after the background so that the bar covers its top edge.
        p.fillRect(QRectF(0, 0, width(), 3), _barra.en(c));
    }

private:
    Tinta _barra;
};

// The left card takes `argumentosActor` and the right one `argumentosDemandado`, whatever the
// labels say, so `izquierda` must name the claimant's side.
QWidget *argumentos(const Donde &d, const QString &titulo, const Resolucion &r, const QString &izquierda,
                    const QString &derecha, bool casacion) {
    const std::optional<Lectura> &l = r.lectura;
    QWidget *contenido = nullptr;
    // One side with arguments is enough to draw both cards. With neither, `contenido` stays null
    // and the block shows its placeholder.
    if (l && (l->argumentosActor || l->argumentosDemandado)) {
        const QList<compendio::Parte> partes_ = r.partesSinRepetir();
        // Gives the first party found on that side; further ones are not named in the caption.
        auto nombreDe = [&partes_](bool actor) -> std::optional<QString> {
            for (const auto &p : partes_)
                if (p.esActor == actor)
                    return p.nombres;
            return std::nullopt;
        };
        auto lado = [&](const QString &rotulo, bool actor, const std::optional<compendio::ArgumentoParte> &a,
                        Tinta barra, QColor Colores::*caption) {
            QString t = rotulo;
            if (const auto n = nombreDe(actor))
                t += u" · "_s + *n;
            auto *col = new QWidget;
            auto *capa = new QVBoxLayout(col);
            capa->setContentsMargins(0, 0, 0, 0);
            capa->setSpacing(0);
            capa->addWidget(
                new Texto(t.toUpper(), Letra::mono(9, {.color = caption, .em = 0.08, .peso = 700})));
            capa->addSpacing(6);
            // A side without arguments still gets its card, with just the caption, so that the two
            // remain facing each other.
            if (a) {
                for (const QString &p : a->puntos) {
                    capa->addWidget(parrafo(
                        {llano(p)}, Letra::manrope(12.5, {.alto = 1.55, .color = &Colores::tintaMedia})));
                    capa->addSpacing(4);
                }
                if (!a->normativa.isEmpty()) {
                    QList<Trozo> trozos;
                    for (int i = 0; i < a->normativa.size(); ++i) {
                        if (i)
                            trozos << llano(u" · "_s);
                        const auto &n = a->normativa.at(i);
                        // Wrapped as a `Tramo` so that `trozoDe` applies the same rule as in
                        // running text: a link with a slug, plain text without one.
                        trozos << trozoDe(d, compendio::Tramo{n.etiqueta, n.slug, n.articulo, n.aFecha});
                    }
                    capa->addWidget(
                        parrafo(trozos, Letra::manrope(11.5, {.alto = 1.5, .color = &Colores::texto})));
                }
            }
            // When the card is made taller than its text, the stretch takes the surplus and the
            // text stays at the top.
            capa->addStretch(1);
            return new TarjetaDeLado(col, barra);
        };
        const Tinta violeta(kVioleta), oro(&Colores::oro);
        // The colours swap sides in cassation: gold on the left and violet on the right, the
        // reverse of the other stages. Bar and caption must be changed together.
        QWidget *izq = lado(izquierda, true, l->argumentosActor, casacion ? oro : violeta,
                            casacion ? &Colores::oro : &Colores::violeta);
        QWidget *der = lado(derecha, false, l->argumentosDemandado, casacion ? violeta : oro,
                            casacion ? &Colores::violeta : &Colores::oro);
        // The sides stand next to each other from the `ancha` width on, and one above the other
        // below it.
        contenido = new Rejilla(d.medidas.ancha ? 2 : 1, {izq, der}, 10);
    }
    QWidget *b = bloque(d, titulo, contenido, {.violeta = casacion});
    b->setObjectName(u"argumentos"_s);
    return b;
}

QWidget *tarjetaDePunto(const Donde &d, const compendio::Fundamento &f, int indice, bool casacion,
                        bool conLugar) {
    // The ground's parts go straight into its box's own column, with no widget of their own
    // between: a long reading holds hundreds of grounds, and every widget between is shown, laid
    // out, and laid out again for its parent, as the card opens.
    auto *caja = new Caja(nullptr, Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::bordeSuave), 10},
                          QMarginsF(12, 12, 12, 12));
    // Relies on a `Caja` built without content having a box layout. If it had another kind, the
    // cast would give null and the next use of `capa` would crash.
    auto *capa = qobject_cast<QBoxLayout *>(caja->layout());
    // Grounds are numbered from 1 with at least two digits: index 0 gives "01", 9 gives "10" and
    // 99 gives "100".
    const QString numero = QString::number(indice + 1).rightJustified(2, u'0');
    const QString recortada = recortado(f.ubicacion);
    const std::optional<QString> lugar = recortada.isEmpty() ? std::nullopt : std::optional(recortada);
    // In cassation the label and the title are two texts side by side, so a long title wraps
    // without running under the label. Otherwise number and title form a single text.
    if (casacion) {
        auto *h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(9);
        // Added to the box before it is filled, so the widgets put into it get the box as their
        // parent at once.
        capa->addLayout(h);
        // Where the place is known and wanted it replaces the number; under a group title
        // `conLugar` is false and the number is used.
        auto *etiqueta = new Texto(conLugar && lugar ? *lugar : numero,
                                   Letra::mono(10, {.color = &Colores::violeta, .peso = 700}));
        etiqueta->setObjectName(u"etiquetaDelPunto"_s);
        // Lowers the label by 2 to line its smaller type up with the title's first line.
        etiqueta->setContentsMargins(0, 2, 0, 0);
        h->addWidget(etiqueta, 0, Qt::AlignTop);
        h->addWidget(new Texto(f.objeto, Letra::manrope(12.5, {.color = &Colores::tinta, .peso = 700})), 1);
    } else {
        capa->addWidget(new Texto(numero + u" · "_s + f.objeto,
                                  Letra::manrope(12.5, {.color = &Colores::tinta, .peso = 700})));
    }
    capa->addSpacing(5);
    QList<Trozo> trozos;
    // The fragments, when present, replace the plain text, so that the norms cited in it become
    // links.
    if (!f.tramos.isEmpty())
        for (const auto &t : f.tramos)
            trozos << trozoDe(d, t);
    else
        trozos << llano(f.texto);
    capa->addWidget(parrafo(trozos, Letra::manrope(12, {.alto = 1.55, .color = &Colores::tintaMedia})));
    // In cassation the place has already been used as the label above, so it is not repeated under
    // the quote.
    const bool muestraLugar = !casacion && conLugar && lugar;
    if (f.literal || muestraLugar) {
        capa->addSpacing(8);
        QList<QWidget *> cita;
        if (f.literal)
            cita << parrafo({Trozo{*f.literal, {}, {}, false, {}, false, true}},
                            Letra::manrope(12, {.alto = 1.5, .color = &Colores::tinta}));
        if (muestraLugar)
            cita << new Texto(u"— "_s + *lugar, Letra::manrope(11, {.color = &Colores::apagado}));
        // A quote alone stands in its stripe with no column of its own: see above.
        QWidget *contenido = cita.size() == 1 ? cita.first() : columna(cita, 4);
        auto *franja = new ConFranja(Tinta(kMagenta), 2, Tinta(Qt::transparent), std::nullopt, 0,
                                     QMarginsF(13, 1, 0, 1), contenido);
        capa->addWidget(franja);
    }
    return caja;
}

// Cards pile up in `pendientes` and `volcar` turns them into rows. It runs before each group title
// and once at the end, so a row does not mix cards from both sides of a title.
QWidget *fundamento(const Donde &d, const QString &titulo, const Resolucion &r, bool casacion,
                    bool apelacion) {
    const QList<compendio::Fundamento> lista =
        r.lectura ? r.lectura->fundamento : QList<compendio::Fundamento>{};
    QWidget *contenido = nullptr;
    if (!lista.isEmpty()) {
        auto *col = new QWidget;
        auto *capa = new QVBoxLayout(col);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(0);
        QList<QWidget *> pendientes;
        bool trasTitulo = false;
        bool vacia = true;
        // Writes out the waiting cards and empties the list; with none waiting it adds nothing. It
        // changes `vacia` and `trasTitulo` by reference, the two flags that decide the gap before
        // the next row.
        auto volcar = [&] {
            const int porFila = d.medidas.ancha ? 2 : 1;
            // Takes one or two cards per step. Five cards at two per row start rows at 0, 2 and 4,
            // and the last row is completed with an empty widget so that its card keeps half the
            // width.
            for (int i = 0; i < pendientes.size(); i += porFila) {
                // Nothing goes above the first element. The first row after a title gets 7 and so
                // sits closer to it than the 11 or 10 between rows.
                if (!vacia)
                    capa->addSpacing(trasTitulo ? 7 : d.medidas.ancha ? 11 : 10);
                trasTitulo = false;
                if (porFila == 1) {
                    capa->addWidget(pendientes.at(i));
                } else {
                    // A row is a box inside the column, not a widget: see tarjetaDePunto.
                    auto *h = new QHBoxLayout;
                    h->setContentsMargins(0, 0, 0, 0);
                    h->setSpacing(11);
                    // The row is added to the column before its cards, which are thereby parented
                    // to `col` as they come in.
                    capa->addLayout(h);
                    h->addWidget(pendientes.at(i), 1, Qt::AlignTop);
                    h->addWidget(i + 1 < pendientes.size() ? pendientes.at(i + 1) : new QWidget, 1,
                                 Qt::AlignTop);
                }
                vacia = false;
            }
            pendientes.clear();
            trasTitulo = false;
        };
        for (const Apartado &g : porApartado(lista)) {
            if (g.titulo) {
                // The cards of the previous group must be placed before this title is added, or
                // they would appear under it.
                volcar();
                if (!vacia)
                    capa->addSpacing(12);
                auto *t = new Texto(
                    *g.titulo, Letra::manrope(12, {.alto = 1.45,
                                                   .color = casacion ? &Colores::violeta : &Colores::magenta,
                                                   .peso = 600}));
                t->setObjectName(u"apartado"_s);
                capa->addWidget(t);
                vacia = false;
                trasTitulo = true;
            }
            const bool titulo_ = trasTitulo;
            // The indices refer to the full list, so the numbering runs on across groups: if the
            // first holds 0 and 1, the next one's first card is "03". The place is requested just
            // in groups without a title.
            for (int i : g.indices)
                pendientes << tarjetaDePunto(d, lista.at(i), i, casacion, !g.titulo.has_value());
            trasTitulo = titulo_;
        }
        // Places the cards of the last group, which no later title would flush.
        volcar();
        contenido = col;
    }
    QWidget *b =
        bloque(d, titulo, contenido,
               {.violeta = casacion,
                .naranja = apelacion,
                .subtitulo = casacion ? u"Por puntos y con su apartado, igual que en instancia. Aquí está el "
                                        u"razonamiento de la Corte Nacional."_s
                                      : u"Análisis por objeto de controversia."_s});
    b->setObjectName(u"fundamento"_s);
    return b;
}

// Builds its own heading and frame and does not use `bloque`, since an explanatory line on the
// verdicts goes between the heading and the list.
QWidget *causales(const Donde &d, const QList<compendio::Causal> &lista) {
    auto *col = new QWidget;
    auto *capa = new QVBoxLayout(col);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(new Texto(u"CAUSALES ANALIZADAS"_s,
                              Letra::mono(9, {.color = &Colores::violeta, .em = 0.1, .peso = 700})));
    capa->addSpacing(4);
    // A template for the two highlighted words: copied, then given its text, so that both share
    // one style.
    const Trozo fuerte{{}, 700, Tinta(&Colores::texto), false, {}};
    Trozo inadmitida = fuerte, noAnalizada = fuerte;
    inadmitida.texto = u"inadmitida"_s;
    noAnalizada.texto = u"no analizada"_s;
    capa->addWidget(parrafo({llano(u"Cuatro veredictos: acogida · rechazada · "_s), inadmitida,
                             llano(u" (no pasó la admisión) · "_s), noAnalizada,
                             llano(u" (otra ya decidió). Los dos últimos no son un rechazo."_s)},
                            Letra::manrope(11, {.alto = 1.5, .color = &Colores::apagado})));
    capa->addSpacing(11);
    // The heading and the explanation stay, and the placeholder stands in for the list.
    if (lista.isEmpty())
        capa->addWidget(new Esqueleto(2));
    for (int i = 0; i < lista.size(); ++i) {
        const compendio::Causal &c = lista.at(i);
        // The heading joins the label with the title, or with `causal` if there is no title.
        // Joining a list avoids a stray separator when a part is missing.
        QStringList t;
        if (c.rotulo)
            t << *c.rotulo;
        if (c.titulo)
            t << *c.titulo;
        else if (c.causal)
            t << *c.causal;
        QList<QWidget *> cabecera{
            new Texto(t.join(u" · "_s), Letra::manrope(12.5, {.color = &Colores::tinta, .peso = 700}))};
        if (c.veredictoRotulo) {
            // The colour is chosen from `veredicto` in lower case, while the text shown is
            // `veredictoRotulo`. Without the latter there is no tag at all.
            const QString v = c.veredicto.value_or(QString()).toLower();
            QWidget *tag;
            // The two verdicts on the merits get a filled tag, green or red. The rest, a missing
            // or unknown value included, get a grey outlined one, so they do not look like a
            // rejection.
            if (v == u"acogida" || v == u"rechazada")
                tag =
                    insignia(*c.veredictoRotulo,
                             Letra::manrope(10, {.color = v == u"acogida" ? &Colores::verde : &Colores::rojo,
                                                 .peso = 600}),
                             Tinta(&Colores::acentoTenue), std::nullopt, 100, QMarginsF(9, 3, 9, 3));
            else
                tag = insignia(
                    *c.veredictoRotulo,
                    Letra::manrope(10, {.color = v == u"no analizada"
                                                     ? Tinta(conOpacidad(Colores::de().apagado, 0.85))
                                                     : Tinta(&Colores::apagado),
                                        .peso = 600}),
                    std::nullopt, Tinta(&Colores::borde), 100, QMarginsF(9, 3, 9, 3));
            tag->setObjectName(u"veredicto"_s);
            cabecera << tag;
        }
        // With the last argument true the title goes to the left end and the verdict to the right.
        // If they do not fit on one line, the verdict drops below, aligned left.
        QList<QWidget *> partes_{envuelta(cabecera, 8, 5, true)};
        if (c.razon)
            partes_ << parrafo({llano(*c.razon)},
                               Letra::manrope(12, {.alto = 1.55, .color = &Colores::tintaMedia}));
        if (i)
            capa->addSpacing(10);
        capa->addWidget(new Caja(columna(partes_, 5),
                                 Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::bordeSuave), 10},
                                 QMarginsF(12, 12, 12, 12)));
    }
    QWidget *r = col;
    // Follows the same frame as `bloque`: a box outside the accordion, and a top margin of 14
    // without a box inside it.
    if (!d.enAcordeon)
        r = new Caja(col, Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 13},
                     QMarginsF(15, 15, 15, 15));
    else
        r = columna({col}, 0, QMargins(0, 14, 0, 0));
    r->setObjectName(u"causales"_s);
    return r;
}

QWidget *jurisprudencia(const Donde &d, const Resolucion &r, bool casacion) {
    // Three states to keep apart: no list means it is not known yet, an empty list means the
    // ruling cites nothing, and a list with items is shown. Collapsing the first two would claim
    // an absence that is not known.
    const std::optional<QList<compendio::Cita>> lista = r.lectura ? r.lectura->jurisprudencia : std::nullopt;
    auto *col = new QWidget;
    auto *capa = new QVBoxLayout(col);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    auto *cabecera = new QWidget;
    auto *h = new QHBoxLayout(cabecera);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new Texto(u"JURISPRUDENCIA CITADA"_s,
                           Letra::mono(9, {.color = &Colores::apagado, .em = 0.1, .peso = 700})),
                 1, Qt::AlignBottom);
    // The count appears whenever there is a list, so an empty one shows 0; while it is unknown
    // there is no number.
    if (lista) {
        auto *n = new Texto(QString::number(lista->size()),
                            Letra::mono(10.5, {.color = &Colores::apagado, .peso = 700}));
        n->setObjectName(u"cuantasCitas"_s);
        h->addWidget(n, 0, Qt::AlignBottom);
    }
    capa->addWidget(cabecera);
    capa->addSpacing(5);
    if (!lista) {
        capa->addWidget(new Esqueleto(1));
    } else if (!lista->isEmpty()) {
        for (const compendio::Cita &c : *lista) {
            QList<Trozo> t{llano(c.cita)};
            if (c.motivo)
                t << Trozo{u" — "_s + *c.motivo, {}, Tinta(&Colores::apagado), false, {}, false, true};
            capa->addWidget(parrafo(t, Letra::manrope(12, {.alto = 1.55, .color = &Colores::tintaMedia})));
            capa->addSpacing(6);
        }
    } else {
        // Shown for a list known to be empty. The remark in grey changes with the stage, because
        // in cassation deciding without precedent says more.
        auto *p = parrafo(
            {llano(u"Esta sentencia no cita ningún fallo anterior. "_s),
             Trozo{casacion ? u"Que no cite es un dato: en casación, resolver sin precedente dice algo del "
                              u"criterio."_s
                            : u"Que no cite es un dato."_s,
                   {},
                   Tinta(&Colores::apagado),
                   false,
                   {}}},
            Letra::manrope(12, {.alto = 1.6, .color = &Colores::texto}));
        p->setObjectName(u"sinCitas"_s);
        capa->addWidget(p);
    }
    const bool vacia = lista && lista->isEmpty();
    auto *caja = new Caja(col,
                          Aspecto{Tinta(&Colores::superficie),
                                  vacia ? std::nullopt : std::optional(Tinta(&Colores::borde)), 13},
                          QMarginsF(15, 14, 15, 14));
    if (vacia)
        new Discontinuo(caja, Tinta(&Colores::borde), 13);
    // The name goes on the box itself; inside an accordion the widget returned is the wrapper
    // around it.
    caja->setObjectName(u"jurisprudencia"_s);
    if (d.enAcordeon)
        return columna({caja}, 0, QMargins(0, 14, 0, 0));
    return caja;
}

QWidget *resolucion(const Donde &d, const std::optional<QString> &resultado, bool constitucional,
                    const std::optional<QString> &decisionDeLaCorte, const std::optional<QString> &etiqueta,
                    const std::optional<QString> &texto, bool casacion, bool apelacion) {
    QWidget *contenido = nullptr;
    // Constitutional rulings get no pill: the decision opens the paragraph in bold, followed by
    // the text. If both are missing the content is null and the placeholder appears.
    if (constitucional) {
        QList<Trozo> t;
        if (const QString decision = recortado(decisionDeLaCorte); !decision.isEmpty())
            t << Trozo{formato::conMayuscula(decision) + u". "_s, 700, Tinta(&Colores::tinta), false, {}};
        if (texto)
            t << llano(*texto);
        if (!t.isEmpty())
            contenido = parrafo(t, Letra::manrope(12.5, {.alto = 1.55, .color = &Colores::tintaMedia}));
    } else {
        QList<QWidget *> partes_;
        // Built even when `resultado` is empty, so outside constitutional rulings the block has
        // content and shows no placeholder.
        auto *pildora = new Pildora(
            resultado, {.etiqueta = etiqueta, .casacion = casacion, .apelacion = apelacion, .tamano = 15});
        auto *fila = new QWidget;
        auto *h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(pildora);
        // The stretch takes the rest of the row and leaves the pill at its own width on the left.
        h->addStretch(1);
        partes_ << fila;
        if (texto)
            partes_ << parrafo({llano(*texto)},
                               Letra::manrope(12.5, {.alto = 1.55, .color = &Colores::tintaMedia}));
        contenido = columna(partes_, 10);
    }
    // Here `apelacion` is tested before `casacion`, while `bloque` picks the heading colour the
    // other way round. The callers do not set both, so border and heading agree.
    const Tinta borde = apelacion  ? Tinta(&Colores::naranja)
                        : casacion ? Tinta(&Colores::borde)
                                   : Tinta(kMagenta);
    QWidget *b =
        bloque(d, u"Resolución"_s, contenido, {.violeta = casacion, .naranja = apelacion, .borde = borde});
    b->setObjectName(u"resolucion"_s);
    return b;
}

// Yields one block per entry of `votosSeparados`, and an empty list without any, so the section
// disappears and leaves no placeholder.
QList<QWidget *> votos(const Donde &d, const std::optional<Lectura> &l, bool ap, bool casacion) {
    QList<QWidget *> bloques;
    for (const Votos &v : votosSeparados(l)) {
        auto *col = new QWidget;
        auto *capa = new QVBoxLayout(col);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(0);
        const Estilo cita = Letra::manrope(12.5, {.alto = 1.6, .color = &Colores::texto});
        for (int i = 0; i < v.grupos.size(); ++i) {
            if (i)
                capa->addSpacing(10);
            auto *n = new Texto(enLista(v.grupos.at(i).jueces),
                                Letra::manrope(13, {.alto = 1.45, .color = &Colores::tinta, .peso = 700}));
            n->setObjectName(u"jueces"_s);
            capa->addWidget(n);
            // A quote belonging to one group of judges goes right under their names; a group
            // without one shows just the names.
            if (v.grupos.at(i).literal) {
                capa->addSpacing(4);
                capa->addWidget(new TextoLargo(u"«"_s + *v.grupos.at(i).literal + u"»"_s, cita, 10));
            }
        }
        // A text shared by the groups is written once, after the last of them, and not under each
        // name.
        if (v.literalComun) {
            capa->addSpacing(10);
            capa->addWidget(new TextoLargo(u"«"_s + *v.literalComun + u"»"_s, cita, 10));
        }
        QWidget *b = bloque(d, v.titulo, col, {.violeta = casacion, .naranja = ap});
        b->setObjectName(u"votos"_s);
        b->setAccessibleName(v.titulo);
        bloques << b;
    }
    return bloques;
}

} // namespace

// The order in which sections are added is the order on the card. The reading may be missing
// altogether: most blocks are still added and show a placeholder, so the card keeps its outline.
// It serves first instance, appeal and constitutional rulings, told apart by `etapaDe`.
QList<QWidget *> deInstancia(const Resolucion &r, const Donde &d) {
    const bool ap = etapaDe(r) == Etapa::apelacion;
    const std::optional<Lectura> &l = r.lectura;
    QList<QWidget *> s;
    QList<Fila> datos = filasDeLaResolucion(r);
    QHash<QString, QWidget *> enlaces;
    // These tests are what `numeroQueAbre` requires, since it dereferences both fields. The key
    // must be spelled exactly like the row's label, which is how `filas` finds where the link
    // goes.
    if (r.juicioDeOrigen && r.juicioDeOrigen->idJuicio && r.juicioDeOrigen->numero &&
        !r.juicioDeOrigen->numero->isEmpty())
        enlaces.insert(u"Juicio de origen"_s, numeroQueAbre(d, *r.juicioDeOrigen));
    // Looks at the text values and not at the links. With no value in any row the section is left
    // out, where `filas` would have drawn a placeholder.
    const bool hayDatos = std::any_of(datos.begin(), datos.end(),
                                      [](const Fila &f) { return f.second && !f.second->isEmpty(); });
    // `filas` takes charge of the link widgets, placing or deleting them. When it is not called
    // they have no parent and must be deleted here.
    if (hayDatos)
        s << filas(d, u"Datos de la resolución"_s, datos, false, enlaces);
    else
        qDeleteAll(enlaces);
    s << categorias(d, r);
    s << laReglaQueDecidio(d, r);
    s << bloque(d, u"Síntesis"_s, parrafoDe(l ? l->sintesis : std::nullopt), {.naranja = ap});
    s << bloque(d, u"Partes"_s, partes(r), {.naranja = ap});
    // The labels of the ruling can hide this section; otherwise it is added even without acts.
    if (!r.rotulos.oculta(u"objeto"_s))
        s << actos(d, r, ap);
    s << bloque(d, u"Antecedentes"_s, parrafoDe(l ? l->antecedentes : std::nullopt), {.naranja = ap});
    s << bloque(
        d, u"Objeto de la controversia"_s,
        enlazado(d, l ? l->objeto : std::nullopt, l ? l->objetoTramos : QList<compendio::Tramo>{}, true),
        {.naranja = ap});
    s << argumentos(d, u"Argumentos · enfrentados"_s, r, r.rotulos.parteActora, r.rotulos.parteDemandada,
                    false);
    s << pruebas(d, r, ap);
    s << bloque(d, ap ? u"Criterios de la Sala"_s : u"Criterios del Tribunal"_s,
                parrafoDe(l ? l->criterios : std::nullopt), {.naranja = ap});
    s << fundamento(d, u"Fundamento · por objeto de controversia"_s, r, false, ap);
    s << jurisprudencia(d, r, false);
    // An appeal reports the outcome of the appeal and passes no label of its own; the other stages
    // report the outcome of the claim, with the wording that the ruling's labels give it.
    s << resolucion(d, ap ? r.resultadoDelRecurso : r.resultadoDeLaDemanda,
                    etapaDe(r) == Etapa::constitucional, r.decisionDeLaCorte,
                    ap ? std::nullopt : r.rotulos.resultado(r.resultadoDeLaDemanda),
                    l ? l->resolucion : std::nullopt, false, ap);
    // Appends the whole list of blocks, which may be empty.
    s << votos(d, l, ap, false);
    return s;
}

// The cassation counterpart of `deInstancia`: violet headings, plus the blocks on the appeal
// itself and on its grounds. It builds no link to an originating case.
QList<QWidget *> deCasacion(const Resolucion &r, const Donde &d) {
    const std::optional<Lectura> &l = r.lectura;
    QList<QWidget *> s;
    const QList<Fila> datos = filasDeCasacion(r);
    // The data section is left out when no row has a value, whereas the one on the appeal below is
    // added regardless and shows a placeholder if it is empty.
    if (std::any_of(datos.begin(), datos.end(),
                    [](const Fila &f) { return f.second && !f.second->isEmpty(); }))
        s << filas(d, u"Datos de la resolución"_s, datos, true);
    s << categorias(d, r);
    // The last argument asks for chips, which has an effect just inside an accordion; elsewhere
    // these are ordinary rows.
    s << filas(d, u"El recurso"_s, filasDelRecurso(r), true, {}, true);
    s << laReglaQueDecidio(d, r);
    s << bloque(d, u"Síntesis"_s, parrafoDe(l ? l->sintesis : std::nullopt), {.violeta = true});
    s << bloque(d, u"Partes"_s, partes(r), {.violeta = true});
    s << bloque(
        d, u"Objeto del recurso"_s,
        enlazado(d, l ? l->objeto : std::nullopt, l ? l->objetoTramos : QList<compendio::Tramo>{}, false),
        {.violeta = true});
    // The side labels depend on the ruling and come as a pair, left one first, in the order that
    // `argumentos` expects.
    const auto [izquierda, derecha] = ladosDeLasPosturas(r);
    s << argumentos(d, u"Posturas de las partes"_s, r, izquierda, derecha, true);
    s << causales(d, r.causalesAnalizadas);
    s << fundamento(d, u"Fundamento de la Sala"_s, r, true, false);
    s << bloque(d, u"Criterios de la Sala"_s, parrafoDe(l ? l->criterios : std::nullopt), {.violeta = true});
    s << jurisprudencia(d, r, true);
    // No label is passed, so the pill works from the result and the cassation flag.
    s << resolucion(d, r.resultadoDelRecurso, false, std::nullopt, std::nullopt,
                    l ? l->resolucion : std::nullopt, true, false);
    s << votos(d, l, false, true);
    return s;
}

} // namespace tavia::ficha
