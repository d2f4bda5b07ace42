/*
 * Turns the sources cited in a turn into a section of painted cards that open them. Each card
 * first shows what its destination and the turn's labels give, then looks up its data after it is
 * built, through `fichaBuscada` when the labels lack it. A card that turns out to be a sentence
 * reports its case to the section, which keeps these reports, works out with `queSeMuestra` which
 * cards stand and which outcomes they list, and rebuilds its column reusing cards by key. Requests
 * are numbered, so a late answer to an older one is dropped.
 */
#include "lo_leido.h"

#include "lo_que_se_sabe.h"
#include "patrones.h"

#include "piezas/caja.h"
#include "piezas/formato.h"
#include "piezas/pieza_dispuesta.h"
#include "piezas/texto.h"
#include "proxy/causa.h"
#include "proxy/normativa.h"
#include "proxy/normativa_versiones.h"
#include "runtime/errores.h"
#include "tema/franjas.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <algorithm>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMargins>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QtMath>

#include <tuple>

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

constexpr auto kSinCaso = QRegularExpression::CaseInsensitiveOption;

// Folds absent, empty and blank text into one case, none, so that callers can fall back with a
// single test.
std::optional<QString> recortado(const std::optional<QString> &t) {
    if (!t)
        return std::nullopt;
    QString r = ecma::recortar(*t);
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

// The kind of an act of the tax authority (a resolution or a circular), or none for other norms.
std::optional<QString> claseDeActo(const std::optional<ResumenDeNorma> &r) {
    static const QRegularExpression acto(u"^(resoluci[oó]n|circular)$"_s, kSinCaso);
    if (!r)
        return std::nullopt;
    const std::optional<QString> tipo = recortado(r->tipo);
    if (tipo && acto.match(*tipo).hasMatch())
        return tipo;
    return std::nullopt;
}

// Only acts are shortened, at the first spaced long dash: "Circular 5 — Plazos" becomes "Circular
// 5". Any other norm keeps its whole name, dash included.
QString nombreCorto(const QString &nombre, bool esActo) {
    if (!esActo)
        return nombre;
    const qsizetype i = nombre.indexOf(u" — "_s);
    return i < 0 ? nombre : ecma::recortar(QStringView(nombre).left(i));
}

// An act shows where it was published, any other norm whether it is in force. The parenthesis that
// ends the publication is dropped: "R.O. 100 (Suplemento)" gives "R.O. 100". The pattern runs from
// the first opening parenthesis to the last closing one, so "A (x) B (y)" gives "A". Nothing left
// after the cut counts as no detail.
std::optional<QString> detalleDe(const std::optional<ResumenDeNorma> &r) {
    static const QRegularExpression parentesis = reEcma(u"\\s*\\(.*\\)\\s*\\z");
    if (!r)
        return std::nullopt;
    if (!claseDeActo(r))
        return r->vigencia;
    if (!r->publicado)
        return std::nullopt;
    QString t = *r->publicado;
    const QRegularExpressionMatch m = parentesis.match(t);
    if (m.hasMatch())
        t.remove(m.capturedStart(), m.capturedLength());
    return recortado(t);
}

// For an act its full type goes before the short one, the reverse of what `claseDeNorma` prefers
// for the rest.
QString claseDeLaNorma(const std::optional<ResumenDeNorma> &r) {
    if (const auto acto = claseDeActo(r))
        return *acto;
    return r ? claseDeNorma(r->tipo, r->tipoCorto) : claseDeNorma(std::nullopt, std::nullopt);
}

// Filled by position here and in the overload below: the values must keep the order in which
// ResumenDeNorma declares its fields.
ResumenDeNorma resumenDe(const RotuloDeNorma &n) {
    return {n.nombre, n.publicado, n.tipo, n.tipoCorto, n.vigencia};
}

ResumenDeNorma resumenDe(const normativa::NormativaFila &f) {
    return {f.nombre, f.publicado, f.tipo, f.tipoCorto, f.estado ? f.estado->vigencia : std::nullopt};
}

// Without an entity the kind reads "Consulta del SRI"; without an office number the title is the
// one the destination came with.
FichaDeLoLeido fichaDeConsulta(const std::optional<QString> &entidad, const std::optional<QString> &oficio,
                               const DestinoCitado &d) {
    const std::optional<QString> e = recortado(entidad);
    const std::optional<QString> o = recortado(oficio);
    return {.clase = u"Consulta del "_s + e.value_or(u"SRI"_s),
            .titulo = o ? u"Oficio "_s + *o : d.titulo,
            .detalle = u"no vincula"_s};
}

// A detail is given only when the sentence is missing; a case that has one needs no remark.
FichaDeLoLeido fichaDeCausa(const QString &causa, bool tieneSentencia) {
    return {.clase = u"Causa"_s,
            .titulo = formato::numeroDeCausa(causa),
            .detalle = tieneSentencia ? std::nullopt : std::optional<QString>(u"sin sentencia"_s)};
}

// True by norm and number together or by the article's own id. A norm without either is the norm
// itself, so callers must ask this before they look at `norma` alone.
bool esArticulo(const DestinoCitado &d) {
    return (d.norma && d.numero) || d.idArticulo;
}

const Estilo &estiloDePildora() {
    static const Estilo e = Letra::manrope(11, {.peso = 600});
    return e;
}

constexpr qreal kRellenoH = 9;
constexpr qreal kRellenoV = 3;

// A pill of the section: one line of text on the accent's tint, cut with an ellipsis when narrow.
struct PildoraDeLoLeido {
    QString texto;
    std::function<QColor(const Colores &)> color;
    // The text's width once measured, -1 until then. It is mutable so that `sizeHint`, called at
    // each layout and paint, can fill it in; `poner` must reset it or a new text would keep the
    // old width.
    mutable qreal avance = -1;

    void poner(const QString &t, std::function<QColor(const Colores &)> c) {
        texto = t;
        color = std::move(c);
        avance = -1;
    }
    QSize sizeHint() const {
        if (avance < 0)
            avance = QFontMetricsF(estiloDePildora().fuente).horizontalAdvance(texto);
        return QSize(qCeil(avance + 2 * kRellenoH), qCeil(estiloDePildora().altoDeLinea() + 2 * kRellenoV));
    }
    // At its narrowest the pill is 30 wide: 9 of padding on each side and 12 for the text, which
    // is then cut.
    QSize minimumSizeHint() const { return QSize(qCeil(2 * kRellenoH + 12), sizeHint().height()); }

    void pintar(QPainter &p, int ancho) const {
        const Colores &c = Colores::de();
        p.setRenderHint(QPainter::Antialiasing);
        const QSize medida = sizeHint();
        // Never wider than the text needs, even when the layout gives more room; narrower when it
        // gives less, and then the text is elided below.
        const QRectF caja(0, 0, std::min(ancho, medida.width()), medida.height());
        p.setPen(Qt::NoPen);
        p.setBrush(c.acentoTenue);
        enFranjas(p, caja, 12, [&] { p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2); });
        const Estilo &e = estiloDePildora();
        p.setFont(e.fuente);
        p.setPen(color ? color(c) : c.texto);
        const QFontMetricsF fm(e.fuente);
        const QString visible = fm.elidedText(texto, Qt::ElideRight, caja.width() - 2 * kRellenoH);
        p.drawText(QPointF(kRellenoH, kRellenoV + e.lineaBase()), visible);
    }
};

// The outcomes of a card: pills in order, "→" between them, wrapped over as many rows as needed.
struct FilaDeSentidos {
    QStringList sentidos;

    int heightForWidth(int w) const { return qCeil(disponer(w, nullptr)); }

    // Lays the pills and arrows out at width `w`, painting them when given a painter; the height.
    qreal disponer(int w, QPainter *p) const {
        if (sentidos.isEmpty())
            return 0;
        const Colores &c = Colores::de();
        const Estilo &e = estiloDePildora();
        static const Estilo flecha = Letra::manrope(11);
        const QFontMetricsF fm(e.fuente);
        const QFontMetricsF fmFlecha(flecha.fuente);
        const qreal alto = e.altoDeLinea() + 2 * kRellenoV;
        constexpr qreal kEntre = 6;
        constexpr qreal kEntreFilas = 4;
        struct Pieza {
            QString texto;
            bool esFlecha{};
            qreal ancho{};
        };
        QList<Pieza> piezas;
        for (qsizetype i = 0; i < sentidos.size(); ++i) {
            if (i > 0)
                piezas.append({u"→"_s, true, fmFlecha.horizontalAdvance(u"→"_s)});
            // Arrows and pills are separate pieces and wrap on their own, so an arrow may end a
            // row while its pill begins the next.
            piezas.append({sentidos[i], false, fm.horizontalAdvance(sentidos[i]) + 2 * kRellenoH});
        }
        if (p)
            p->setRenderHint(QPainter::Antialiasing);
        qreal x = 0;
        qreal y = 0;
        for (const Pieza &pz : piezas) {
            // A piece that starts a row is never moved on, since it would leave an empty row
            // above; if too wide it is cut to the row when painted. At width 100 with pieces of
            // 60, 10 and 60: the arrow starts at 66 and fits, the next pill would start at 82 and
            // end at 142, so it goes to a second row.
            if (x > 0 && x + pz.ancho > w) {
                x = 0;
                y += alto + kEntreFilas;
            }
            if (p) {
                const qreal ancho = std::min<qreal>(pz.ancho, w);
                if (pz.esFlecha) {
                    p->setFont(flecha.fuente);
                    p->setPen(c.apagado);
                    p->drawText(QRectF(x, y, ancho, alto), Qt::AlignCenter, pz.texto);
                } else {
                    p->setPen(Qt::NoPen);
                    p->setBrush(c.acentoTenue);
                    p->drawRoundedRect(QRectF(x, y, ancho, alto), alto / 2, alto / 2);
                    p->setFont(e.fuente);
                    p->setPen(colorDelSentido(pz.texto, c));
                    p->drawText(QPointF(x + kRellenoH, y + kRellenoV + e.lineaBase()),
                                fm.elidedText(pz.texto, Qt::ElideRight, ancho - 2 * kRellenoH));
                }
            }
            x += pz.ancho + kEntre;
        }
        return y + alto;
    }
};

// The box round a card's parts, and the room between its border and them.
const Aspecto &aspectoDeLaTarjeta() {
    static const Aspecto a{
        .relleno = Tinta(&Colores::superficieAlta), .borde = Tinta(&Colores::borde), .radio = 11};
    return a;
}
constexpr QMargins kDentroDeLaTarjeta(13 + 1, 11 + 1, 13 + 1, 11 + 1);

// The piece keeps a reference to `t`, not a copy, so the text must live at least as long as the
// piece. The texts of PartesDeLaTarjeta do: they are declared before the layout that owns the
// pieces and so are destroyed after it.
PiezaDispuesta *piezaDeTexto(const LineasDeTexto &t, QSizePolicy politica, Qt::Alignment alineacion = {}) {
    return new PiezaDispuesta({.sizeHint = [&t] { return t.sizeHint(); },
                               .minimumSizeHint = [&t] { return t.minimumSizeHint(); },
                               .heightForWidth = [&t](int w) { return t.heightForWidth(w); },
                               .politica = politica},
                              alineacion);
}

} // namespace

// What a card shows, and the layout that places it: the same boxes as a card of child widgets
// (the kind's pill, "Ver →", the title, the detail line and the outcomes) would have.
struct PartesDeLaTarjeta {
    PildoraDeLoLeido clase;
    LineasDeTexto ver{Letra::manrope(12, {.color = &Colores::magenta, .peso = 600}), 1};
    LineasDeTexto titulo{Letra::mono(13, {.color = &Colores::tinta})};
    LineasDeTexto detalle{Letra::mono(10, {.color = &Colores::apagado})};
    FilaDeSentidos resultados;

    // A layout set on no widget: nothing places it or asks its size by itself, so the card
    // forwards its size hints to it and gives it its geometry in `_colocar`. The pieces below
    // belong to it and are valid only until the next `disponer`. Null until the first one.
    std::unique_ptr<QVBoxLayout> capa;
    PiezaDispuesta *piezaDeClase = nullptr;
    PiezaDispuesta *piezaDeVer = nullptr;
    PiezaDispuesta *piezaDelTitulo = nullptr;
    PiezaDispuesta *piezaDelDetalle = nullptr;
    PiezaDispuesta *piezaDeResultados = nullptr;
    bool colocada = false;
    bool redimensionada = false;
    // What the layout was made for: a wide window, a detail line, outcomes.
    std::optional<std::tuple<bool, bool, bool>> dispuesta;

    // Side by side on a wide window (the pill, the texts, "Ver →"); the pill and "Ver →" above the
    // texts otherwise. The detail line and the outcomes only when shown.
    void disponer(bool ancha, bool conDetalle, bool conResultados) {
        // Kept so that the card lays out again only when this shape changes; new texts within the
        // same shape need just an invalidation.
        dispuesta = std::tuple(ancha, conDetalle, conResultados);
        const QSizePolicy preferida(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The functions given to the pieces capture `this`, so the object must stay at one address
        // while its layout lives; the card holds it behind a pointer.
        piezaDeClase = new PiezaDispuesta({.sizeHint = [this] { return clase.sizeHint(); },
                                           .minimumSizeHint = [this] { return clase.minimumSizeHint(); }},
                                          Qt::AlignVCenter);
        piezaDeVer =
            piezaDeTexto(ver, QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred), Qt::AlignVCenter);
        piezaDelTitulo = piezaDeTexto(titulo, preferida);
        piezaDelDetalle = conDetalle ? piezaDeTexto(detalle, preferida) : nullptr;
        piezaDeResultados =
            !conResultados ? nullptr
                           : new PiezaDispuesta(
                                 {.sizeHint = [this] { return QSize(200, resultados.heightForWidth(200)); },
                                  .minimumSizeHint =
                                      [this] {
                                          // Outcomes wrap, so their least height depends on the
                                          // width: the one last given to the piece is used, or
                                          // 200, the width of its size hint, before it has been
                                          // placed.
                                          const int ancho = piezaDeResultados->caja().width();
                                          return QSize(0, resultados.heightForWidth(ancho > 0 ? ancho : 200));
                                      },
                                  .heightForWidth = [this](int w) { return resultados.heightForWidth(w); }});
        auto *texto = new QVBoxLayout;
        texto->setContentsMargins(0, 0, 0, 0);
        texto->setSpacing(2);
        // The detail and the outcomes are null when not shown; left out altogether, they take no
        // spacing either.
        for (PiezaDispuesta *pieza : {piezaDelTitulo, piezaDelDetalle, piezaDeResultados})
            if (pieza)
                texto->addItem(pieza);
        // Replacing the layout destroys the former one with its pieces. The pointers above already
        // name the new pieces, so none is left pointing at a destroyed one.
        capa = std::make_unique<QVBoxLayout>();
        capa->setContentsMargins(kDentroDeLaTarjeta);
        capa->setSpacing(0);
        auto *fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(13);
        if (ancha) {
            fila->addItem(piezaDeClase);
            // The stretch gives the texts all the width that the pill and "Ver →" leave.
            fila->addLayout(texto, 1);
            fila->addItem(piezaDeVer);
            capa->addLayout(fila);
        } else {
            auto *columna = new QVBoxLayout;
            columna->setContentsMargins(0, 0, 0, 0);
            columna->setSpacing(8);
            fila->addItem(piezaDeClase);
            // Pushes "Ver →" to the far edge of the row, away from the pill.
            fila->addStretch(1);
            fila->addItem(piezaDeVer);
            columna->addLayout(fila);
            columna->addLayout(texto);
            capa->addLayout(columna);
        }
        colocada = false;
    }
};

QString claseDeNorma(const std::optional<QString> &tipo, const std::optional<QString> &tipoCorto) {
    if (const auto t = recortado(tipoCorto))
        return *t;
    if (const auto t = recortado(tipo))
        return *t;
    return u"Norma"_s;
}

// The order of the tests decides, because the words overlap. "Parcial" goes first, so "acepta
// parcialmente" is gold and not green. Rejections go before acceptances, since "improcedente"
// contains "proceden" and "no casa" contains "casa". The text is lowered first as the patterns are
// in lower case, and an outcome that matches nothing is gold.
QColor colorDelSentido(const QString &sentido, const Colores &c) {
    static const QRegularExpression rechazo(
        u"(rechaz|niega|neg[oó]|sin lugar|no casa|desech|inadmi|improceden|abandono|archiv)"_s);
    // The word boundary keeps "fracasa" from counting as "casa".
    static const QRegularExpression acogida(u"(acept|con lugar|\\bcasa|admite|proceden)"_s);
    const QString t = sentido.toLower();
    if (t.contains(u"parcial"_s))
        return c.oro;
    if (rechazo.match(t).hasMatch())
        return c.rojo;
    if (acogida.match(t).hasMatch())
        return c.verde;
    return c.oro;
}

// The name is the article's own, else the summary's, else the slug, so the title always has
// something before the dot. With the name "Código Tributario", number "12" and no citation the
// title is "Código Tributario · Art. 12".
FichaDeLoLeido fichaDeArticulo(const std::optional<QString> &cita, const std::optional<QString> &nombre,
                               const QString &slug, const QString &numero,
                               const std::optional<ResumenDeNorma> &resumen) {
    const std::optional<QString> acto = claseDeActo(resumen);
    QString elNombre = slug;
    if (const auto n = recortado(nombre))
        elNombre = *n;
    else if (resumen && !resumen->nombre.isEmpty())
        elNombre = resumen->nombre;
    QString laCita = cita.value_or(u"Art. "_s + numero);
    // For an article whose number begins with "innumerado" the citation received is set aside and
    // rebuilt from the number.
    if (numero.startsWith(u"innumerado"_s))
        laCita = u"Art. "_s + numero;
    return {.clase = claseDeLaNorma(resumen),
            .titulo = nombreCorto(elNombre, acto.has_value()) + u" · "_s + laCita,
            .detalle = detalleDe(resumen)};
}

FichaDeLoLeido fichaDeNorma(const ResumenDeNorma &resumen) {
    return {.clase = claseDeLaNorma(resumen),
            .titulo = nombreCorto(resumen.nombre, claseDeActo(resumen).has_value()),
            .detalle = detalleDe(resumen)};
}

// The title is the case number and, when known, the parties. An actor and an authority give "Pérez
// vs. SRI", where the entity goes before the institution; lacking either, the caption is made from
// the first actor and the first party who is not one. The case, date and outcome are also kept
// apart from the title: `causa` is what makes the card report to the section, which groups by it
// and sorts by `fecha`.
FichaDeLoLeido fichaDeSentencia(const QString &causa, const QList<ParteDeLaSentencia> &partes,
                                const std::optional<QString> &entidad,
                                const std::optional<QString> &institucion,
                                const std::optional<QString> &fecha, const std::optional<QString> &sentido) {
    std::optional<QString> actor;
    std::optional<QString> otro;
    for (const ParteDeLaSentencia &p : partes) {
        if (p.esActor && !actor)
            actor = p.nombres;
        else if (!p.esActor && !otro)
            otro = p.nombres;
    }
    const std::optional<QString> autoridad = entidad ? entidad : institucion;
    const QString lasPartes =
        actor && autoridad ? *actor + u" vs. "_s + *autoridad : formato::caratula(actor, otro);
    QString titulo = formato::numeroDeCausa(causa);
    if (!lasPartes.isEmpty())
        titulo += u" · "_s + lasPartes;
    return {.clase = u"Sentencia"_s, .titulo = titulo, .sentido = sentido, .causa = causa, .fecha = fecha};
}

// Answers from the labels alone, without waiting. None means that they do not hold this
// destination, and the card then goes on to `fichaBuscada`. Both functions try the kinds in the
// same order, article, norm, consultation, sentence and case, so a destination with several fields
// set is read alike by either.
std::optional<FichaDeLoLeido> fichaDeLosRotulos(const DestinoCitado &d, const RotulosDelTurno &r) {
    if (esArticulo(d)) {
        std::optional<RotuloDeArticulo> rotulo;
        if (d.norma && d.numero)
            for (const RotuloDeArticulo &a : r.articulos)
                if (a.norma.norma == *d.norma && a.numero == *d.numero) {
                    rotulo = a;
                    break;
                }
        // The id is tried only when norm and number found nothing.
        if (!rotulo && d.idArticulo)
            for (const RotuloDeArticulo &a : r.articulosPorId)
                if (a.idPedido == d.idArticulo) {
                    rotulo = a;
                    break;
                }
        if (!rotulo)
            return std::nullopt;
        // The number cited goes before the label's own, which serves destinations that carry only
        // an id.
        return fichaDeArticulo(rotulo->comoSeCita(), rotulo->norma.nombre, rotulo->norma.norma,
                               d.numero.value_or(rotulo->numero), resumenDe(rotulo->norma));
    }
    if (d.norma) {
        for (const RotuloDeNorma &n : r.normas)
            if (n.norma == *d.norma)
                return fichaDeNorma(resumenDe(n));
        return std::nullopt;
    }
    if (d.idConsulta) {
        for (const RotuloDeConsulta &c : r.consultas)
            if (c.id == *d.idConsulta)
                return fichaDeConsulta(c.entidad, c.oficio, d);
        return std::nullopt;
    }
    if (d.idActuacion) {
        for (const RotuloDeSentencia &s : r.sentencias)
            if (s.idActuacion == *d.idActuacion)
                return fichaDeSentencia(s.causa, s.partes, s.entidad, s.institucion, s.fecha, s.sentido);
        return std::nullopt;
    }
    if (d.causa) {
        for (const RotuloDeCausa &c : r.causas)
            if (c.causa == *d.causa)
                return fichaDeCausa(*d.causa, c.tieneSentencia);
    }
    return std::nullopt;
}

// The destination is taken by value because the coroutine reads it again after its waits, when the
// caller's may be gone. None means nothing was found, and the card keeps what it shows.
QCoro::Task<std::optional<FichaDeLoLeido>> fichaBuscada(DestinoCitado d) {
    if (esArticulo(d)) {
        std::optional<normativa::Articulo> a;
        if (d.norma && d.numero)
            a = co_await LoQueSeSabe::articulo(*d.norma, *d.numero);
        else
            a = co_await LoQueSeSabe::articuloPorId(*d.idArticulo);
        if (!a)
            co_return std::nullopt;
        // The norm only adds the kind, the detail and a name to fall back on. If it is not found
        // the article still gets its card, with the kind "Norma" and no detail.
        const std::optional<normativa::NormativaNorma> n = co_await LoQueSeSabe::norma(a->norma);
        std::optional<ResumenDeNorma> resumen;
        if (n)
            resumen = resumenDe(n->fila);
        co_return fichaDeArticulo(a->comoSeCita(), a->nombre, a->norma, d.numero.value_or(a->numero),
                                  resumen);
    }
    if (d.norma) {
        const std::optional<normativa::NormativaNorma> n = co_await LoQueSeSabe::norma(*d.norma);
        if (!n)
            co_return std::nullopt;
        co_return fichaDeNorma(resumenDe(n->fila));
    }
    if (d.idConsulta) {
        const std::optional<normativa::ConsultaFicha> c = co_await LoQueSeSabe::consulta(*d.idConsulta);
        if (!c)
            co_return std::nullopt;
        co_return fichaDeConsulta(c->fila.entidad, c->fila.oficio, d);
    }
    if (d.idActuacion) {
        const std::optional<compendio::FichaDeResolucion> f = co_await LoQueSeSabe::ficha(*d.idActuacion);
        if (!f)
            co_return std::nullopt;
        QList<ParteDeLaSentencia> partes;
        for (const compendio::Parte &p : f->partes)
            partes.append({p.esActor, p.nombres});
        co_return fichaDeSentencia(f->causa, partes, f->entidad, f->institucion, f->fecha, f->sentido);
    }
    if (d.causa) {
        // Three answers: none is not known, and yields no card data; false is known to have no
        // sentence, and is shown as such.
        const std::optional<bool> tiene = co_await LoQueSeSabe::tieneFicha(*d.causa);
        if (!tiene)
            co_return std::nullopt;
        co_return fichaDeCausa(*d.causa, *tiene);
    }
    co_return std::nullopt;
}

// Sentences of one case share a card: the first cited stands for them, the others are hidden, and
// it lists their outcomes by date. Cited A (2021, "acepta") and then B (2019, "rechaza") of the
// same case, only A shows, with "rechaza → acepta". Since `suyas` fills as the cards learn their
// data, the result can change from call to call for the same destinations.
LoQueSeMuestra queSeMuestra(const QList<DestinoCitado> &destinos, const QHash<QString, SuCausa> &suyas) {
    QList<DestinoCitado> abribles;
    for (const DestinoCitado &d : destinos)
        if (d.tieneAdonde())
            abribles.append(d);
    QSet<QString> conocidas;
    for (const SuCausa &s : suyas)
        conocidas.insert(s.causa);
    // Groups by case, in the order of their first member.
    QHash<QString, QList<std::pair<QString, SuCausa>>> grupos;
    for (const DestinoCitado &d : abribles)
        if (const auto it = suyas.constFind(d.clave); it != suyas.cend())
            grupos[it->causa].append({d.clave, *it});
    LoQueSeMuestra r;
    QSet<QString> ocultas;
    // The hash gives the groups in no fixed order, which does no harm: what comes out of the loop
    // is looked up by key, and the order of the cards comes from `abribles` below.
    for (auto it = grupos.cbegin(); it != grupos.cend(); ++it) {
        if (it->size() < 2)
            continue;
        QList<std::pair<QString, SuCausa>> miembros = *it;
        // Hidden before the sort, while the first member is still the first cited. The sort works
        // on a copy, so `it->first()` below still names the card that stays.
        for (qsizetype i = 1; i < miembros.size(); ++i)
            ocultas.insert(miembros[i].first);
        // Dates are compared as text. A missing one counts as empty and goes first, and equal
        // dates keep the order of citation.
        std::stable_sort(miembros.begin(), miembros.end(), [](const auto &a, const auto &b) {
            return a.second.fecha.value_or(QString()) < b.second.fecha.value_or(QString());
        });
        QStringList sentidos;
        // Members without an outcome are skipped, so the list may hold fewer than two; the card
        // then shows its own outcome instead.
        for (const auto &[clave, suya] : miembros)
            if (suya.sentido)
                sentidos.append(*suya.sentido);
        r.sentidos.insert(it->first().first, sentidos);
    }
    for (const DestinoCitado &d : abribles) {
        if (ocultas.contains(d.clave))
            continue;
        // The plain card of a case is dropped once one sentence of that case is known, even a
        // single one that formed no group.
        if (d.clave.startsWith(u"causa:"_s) && d.causa && conocidas.contains(*d.causa))
            continue;
        r.destinos.append(d);
    }
    return r;
}

// ---- The card ----------------------------------------------------------------------------------

TarjetaDeLoLeido::TarjetaDeLoLeido(DestinoCitado destino, std::optional<RotulosDelTurno> rotulos,
                                   AlSaber alSaber, std::optional<QStringList> sentidos, QWidget *padre)
    : Pulsable(nullptr, {}, {}, 44, padre), _destino(std::move(destino)), _rotulos(std::move(rotulos)),
      _alSaber(std::move(alSaber)), _sentidos(std::move(sentidos)),
      _partes(std::make_unique<PartesDeLaTarjeta>()) {
    setRadioDelFoco(11);
    seguirAlTema(this);
    _partes->ver.setTexto(u"Ver →"_s);
    setAlPulsar([this] { abrirDestino(this, _destino); });
    _vigia = new VigiaDeVentana(this, [this] { _disponer(); });
    // The labels are read at once so that the first drawing already has the full data when they
    // hold it. `_mostrar` must run in the constructor: it makes the layout that the size hints and
    // the painting use without checking.
    if (_rotulos)
        _ficha = fichaDeLosRotulos(_destino, *_rotulos);
    _mostrar();
    _buscar();
}

// Defaulted here because destroying the parts needs their complete type, which this file defines.
TarjetaDeLoLeido::~TarjetaDeLoLeido() = default;

void TarjetaDeLoLeido::poner(DestinoCitado destino, std::optional<RotulosDelTurno> rotulos,
                             std::optional<QStringList> sentidos) {
    // New outcomes alone only redraw the card; a search is repeated for another norm, number or
    // set of labels. Until it answers, the card keeps showing the data it had.
    const bool otraVez =
        destino.norma != _destino.norma || destino.numero != _destino.numero || rotulos != _rotulos;
    _destino = std::move(destino);
    _rotulos = std::move(rotulos);
    _sentidos = std::move(sentidos);
    _mostrar();
    if (otraVez)
        _buscar();
}

void TarjetaDeLoLeido::_buscar() {
    // Each search takes a new number, which makes the answers to earlier ones void in `_saber`.
    // Nothing is reported from within this call: a report makes the section rebuild itself, and
    // the section calls this while it is in the middle of a rebuild.
    const quint64 pedido = ++_pedido;
    try {
        if (_rotulos) {
            if (const std::optional<FichaDeLoLeido> ficha = fichaDeLosRotulos(_destino, *_rotulos)) {
                // Even data at hand arrives after the card was built and drawn. The timer goes with
                // the card, so a card closed before it fires leaves nothing waiting.
                QTimer::singleShot(0, this, [this, pedido, f = *ficha] { _saber(pedido, f); });
                return;
            }
        }
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
        return;
    }
    // So does a lookup that may ask the service: a section's cards are built in one go, and each
    // request would hold it up. A card put again meanwhile looks up what it shows then.
    QTimer::singleShot(0, this, [this, pedido] {
        // The task is not awaited: it runs on by itself and logs its own failures.
        if (_pedido == pedido)
            _buscarLuego(pedido);
    });
}

QCoro::Task<> TarjetaDeLoLeido::_buscarLuego(quint64 pedido) {
    // The card may be destroyed while the service answers; the guarded pointer is then null and
    // the answer is dropped.
    const QPointer<TarjetaDeLoLeido> yo(this);
    const DestinoCitado destino = _destino;
    try {
        const std::optional<FichaDeLoLeido> ficha = co_await fichaBuscada(destino);
        if (yo && ficha)
            yo->_saber(pedido, *ficha);
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
}

// The single entry for data found, from the labels or the service.
void TarjetaDeLoLeido::_saber(quint64 pedido, const FichaDeLoLeido &ficha) {
    if (_pedido != pedido)
        return;
    _ficha = ficha;
    _mostrar();
    // Only sentences carry a case. This goes last because the section may answer by calling
    // `poner` on this same card or by discarding it; it discards with `deleteLater`, so the card
    // is still there when the call returns.
    if (ficha.causa && _alSaber)
        _alSaber({*ficha.causa, ficha.fecha, ficha.sentido});
}

QString TarjetaDeLoLeido::clase() const {
    return _ficha && !_ficha->clase.isEmpty() ? _ficha->clase : _destino.clase;
}

QString TarjetaDeLoLeido::titulo() const {
    return _ficha && !_ficha->titulo.isEmpty() ? _ficha->titulo : _destino.titulo;
}

// Shown only on a wide window, and never for a card that has an outcome of its own.
std::optional<QString> TarjetaDeLoLeido::detalleVisible() const {
    if (!esTableta(this) || !_ficha || !_ficha->detalle || _ficha->sentido)
        return std::nullopt;
    return _ficha->detalle;
}

// The list given by the section counts from two outcomes on; otherwise the card shows its own, if
// it has one.
QStringList TarjetaDeLoLeido::sentidosVisibles() const {
    if (_sentidos && _sentidos->size() >= 2)
        return *_sentidos;
    if (_ficha && _ficha->sentido)
        return {*_ficha->sentido};
    return {};
}

void TarjetaDeLoLeido::_mostrar() {
    const QString laClase = clase();
    // The kind is captured by value because the pill keeps this function and calls it at each
    // paint, which also lets the colour follow the theme.
    _partes->clase.poner(laClase, [laClase](const Colores &c) {
        if (laClase == u"Sentencia")
            return c.magenta;
        if (laClase == u"Causa" || laClase.startsWith(u"Consulta"_s))
            return c.oro;
        return c.violeta;
    });
    _partes->titulo.setTexto(titulo());
    setEtiqueta(u"Ver "_s + titulo());
    _partes->detalle.setEstilo(
        Letra::mono(10, {.color = laClase.startsWith(u"Consulta"_s) ? &Colores::oro : &Colores::apagado}));
    _disponer();
}

// Run for new data and when the window watcher calls, as the width of the window decides both the
// arrangement and whether the detail shows. The layout is rebuilt only when its shape differs; the
// first time there is none, so it is always made.
void TarjetaDeLoLeido::_disponer() {
    PartesDeLaTarjeta &t = *_partes;
    const std::optional<QString> detalle = detalleVisible();
    t.detalle.setTexto(detalle.value_or(QString()));
    t.resultados.sentidos = sentidosVisibles();
    _ancha = esTableta(this);
    const auto forma = std::tuple(_ancha, detalle.has_value(), !t.resultados.sentidos.isEmpty());
    if (t.dispuesta != forma)
        t.disponer(_ancha, detalle.has_value(), !t.resultados.sentidos.isEmpty());
    // What a reader of the screen hears besides the card's name: what the card shows beside it.
    QStringList descripcion{t.clase.texto};
    if (detalle)
        descripcion.append(*detalle);
    descripcion.append(t.resultados.sentidos);
    setAccessibleDescription(descripcion.join(u" · "_s));
    // Must follow the rebuild, since a new pill piece comes without its width limit.
    _topeDeLaClase();
    _cambio();
}

void TarjetaDeLoLeido::_topeDeLaClase() {
    // The kind pill takes at most 45 % of the card's inner width beside the text.
    const int dentro = width() - kDentroDeLaTarjeta.left() - kDentroDeLaTarjeta.right();
    // A card 428 wide has 400 inside, so the pill gets at most 180. Before the first resize the
    // width is not yet one a layout gave, and in the narrow arrangement the pill has a row without
    // texts: no limit then.
    _partes->piezaDeClase->setMaximumWidth(
        _ancha && _partes->redimensionada && dentro > 0 ? int(dentro * 0.45) : QWIDGETSIZE_MAX);
}

// The layout caches its sizes, so it is invalidated before `updateGeometry` makes the parent ask
// for them again.
void TarjetaDeLoLeido::_cambio() {
    invalidarDisposicion(_partes->capa.get());
    _partes->colocada = false;
    updateGeometry();
    update();
}

// Places the parts only when about to paint, so several changes in a row cost one placement.
void TarjetaDeLoLeido::_colocar() const {
    if (_partes->colocada && _partes->capa->geometry() == rect())
        return;
    _partes->capa->setGeometry(rect());
    _partes->colocada = true;
}

// The height is worked out at the preferred width because the texts wrap: a height from any other
// width would not match it.
QSize TarjetaDeLoLeido::sizeHint() const {
    // As a box whose layout holds the parts: its width, and the height at that width.
    const QVBoxLayout &capa = *_partes->capa;
    const int ancho = capa.sizeHint().expandedTo(capa.minimumSize()).width();
    return QSize(ancho, capa.heightForWidth(ancho));
}

QSize TarjetaDeLoLeido::minimumSizeHint() const {
    return _partes->capa->minimumSize();
}

int TarjetaDeLoLeido::heightForWidth(int w) const {
    return _partes->capa->heightForWidth(w);
}

void TarjetaDeLoLeido::resizeEvent(QResizeEvent *e) {
    Pulsable::resizeEvent(e);
    _partes->redimensionada = true;
    // A new size is asked of the parent only if the pill's limit really changed; asking at each
    // resize would start another layout pass every time.
    const QSize antes = _partes->piezaDeClase->maximumSize();
    _topeDeLaClase();
    if (_partes->piezaDeClase->maximumSize() != antes)
        _cambio();
    _partes->colocada = false;
}

void TarjetaDeLoLeido::paintEvent(QPaintEvent *) {
    _colocar();
    const PartesDeLaTarjeta &t = *_partes;
    QPainter p(this);
    p.save();
    aspectoDeLaTarjeta().pintar(p, QRectF(rect()), Colores::de());
    p.restore();
    // Each part as a widget in its place would paint it: from the painter's first state, clipped
    // to its box.
    const auto parte = [&](const PiezaDispuesta *pieza, const auto &pintar) {
        // A part that is not shown has no piece, and one squeezed to nothing has nothing to paint.
        if (!pieza || pieza->caja().isEmpty())
            return;
        const QRect caja = pieza->caja();
        p.save();
        p.translate(caja.topLeft());
        p.setClipRect(QRect(QPoint(0, 0), caja.size()), Qt::IntersectClip);
        pintar(caja.size());
        p.restore();
    };
    const QColor tinta = palette().color(QPalette::WindowText);
    parte(t.piezaDeClase, [&](QSize s) { t.clase.pintar(p, s.width()); });
    parte(t.piezaDeVer, [&](QSize s) { t.ver.pintar(p, QRect(QPoint(0, 0), s), tinta); });
    parte(t.piezaDelTitulo, [&](QSize s) { t.titulo.pintar(p, QRect(QPoint(0, 0), s), tinta); });
    parte(t.piezaDelDetalle, [&](QSize s) { t.detalle.pintar(p, QRect(QPoint(0, 0), s), tinta); });
    // The same walk that measured the outcomes, now with a painter, at the width of the piece.
    parte(t.piezaDeResultados, [&](QSize s) { t.resultados.disponer(s.width(), &p); });
}

// ---- The section -------------------------------------------------------------------------------

LoLeido::LoLeido(QList<DestinoCitado> destinos, std::optional<RotulosDelTurno> rotulos, QWidget *padre)
    : QWidget(padre) {
    _columna = new QVBoxLayout(this);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(9);
    // The title with the gap of 22 above it and of 11 below (9 of them the column's).
    _cabeza = new QWidget(this);
    auto *cabeza = new QVBoxLayout(_cabeza);
    cabeza->setContentsMargins(0, 22, 0, 11 - 9);
    _encabezado = new Texto(u"FUNDAMENTOS · LO QUE TAVIA LEYÓ"_s,
                            Letra::mono(10, {.color = &Colores::apagado, .em = 0.12}));
    cabeza->addWidget(_encabezado);
    _columna->addWidget(_cabeza);
    poner(std::move(destinos), std::move(rotulos));
}

void LoLeido::poner(QList<DestinoCitado> destinos, std::optional<RotulosDelTurno> rotulos) {
    _destinos = std::move(destinos);
    _rotulos = std::move(rotulos);
    _rehacer();
}

// Read from the column, so they come in the order drawn; the cast leaves out the heading. The list
// is a separate one, which lets `_rehacer` take cards out of the column while it walks it.
QList<TarjetaDeLoLeido *> LoLeido::tarjetas() const {
    QList<TarjetaDeLoLeido *> r;
    for (int i = 0; i < _columna->count(); ++i)
        if (auto *t = qobject_cast<TarjetaDeLoLeido *>(_columna->itemAt(i)->widget()))
            r.append(t);
    return r;
}

// Only the first report for a key counts; a repeated one does not rebuild the section. The entry
// outlives its card: a sentence hidden behind another loses its card, yet its outcome must stay in
// the list of the one that stands.
void LoLeido::_alSaber(const QString &clave, const SuCausa &suya) {
    if (_suyas.contains(clave))
        return;
    _suyas.insert(clave, suya);
    _rehacer();
}

void LoLeido::_rehacer() {
    const LoQueSeMuestra m = queSeMuestra(_destinos, _suyas);
    // Cards leave the column and come back in the new order; those no longer shown go.
    for (TarjetaDeLoLeido *t : tarjetas())
        _columna->removeWidget(t);
    // Cards still wanted move from `_tarjetas` to this map, so what is left in `_tarjetas` after
    // the loop is just what has to go.
    std::map<QString, TarjetaDeLoLeido *> siguen;
    QWidget *antes = nullptr;
    for (const DestinoCitado &d : m.destinos) {
        const auto sentidos =
            m.sentidos.contains(d.clave) ? std::optional(m.sentidos[d.clave]) : std::nullopt;
        TarjetaDeLoLeido *t = nullptr;
        if (const auto it = _tarjetas.find(d.clave); it != _tarjetas.end()) {
            t = it->second;
            _tarjetas.erase(it);
            t->poner(d, _rotulos, sentidos);
        } else {
            // The callback outlives this loop, so it takes its own copy of the key and a guarded
            // pointer to the section.
            const QString clave = d.clave;
            const QPointer<LoLeido> yo(this);
            t = new TarjetaDeLoLeido(
                d, _rotulos,
                [yo, clave](const SuCausa &s) {
                    if (yo)
                        yo->_alSaber(clave, s);
                },
                sentidos, this);
        }
        siguen.emplace(d.clave, t);
        _columna->addWidget(t);
        t->show();
        // Chained again at each rebuild so that Tab follows the order drawn, also for reused cards
        // that changed place.
        if (antes)
            QWidget::setTabOrder(antes, t);
        antes = t;
    }
    for (auto &[clave, t] : _tarjetas) {
        t->hide();
        // Not deleted at once: this rebuild may have been started by the report of that very card,
        // whose code is still running.
        t->deleteLater();
    }
    _tarjetas = std::move(siguen);
    // Without cards the section is nothing: no title, no gap.
    _cabeza->setVisible(!m.destinos.isEmpty());
}

} // namespace tavia::chat
