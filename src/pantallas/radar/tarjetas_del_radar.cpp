/*
 * Lays out, paints and drives the cards of the followed cases. maquetar() turns a case and a width
 * into a Tarjeta: placed texts and shapes plus the rectangles that take taps. The delegate keeps
 * these layouts by row, width and open state, and draws the row's height, the painting and the tap
 * areas from the same one, so the three agree. The model holds the cases and remembers which
 * movements are open; its signals tell the list which layouts to forget, and that must happen
 * before rows are measured again because the stored ones are not compared with the case. Taps and
 * the Delete key meet in accionar(), which opens and closes movements itself and hands the other
 * actions to the page.
 */
#include "tarjetas_del_radar.h"

#include "lectura.h"
#include "marca/iconos.h"
#include "piezas/caja.h"
#include "piezas/formato.h"
#include "piezas/maqueta.h"
#include "piezas/trazos.h"
#include "tema/colores.h"
#include "tema/tema.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavia::radar {

namespace {

// The card's insets, and the gap under each card but the last.
constexpr qreal kIzquierda = 15;
constexpr qreal kArriba = 14;
constexpr qreal kDerecha = 15;
constexpr qreal kAbajo = 13;
constexpr int kEntreTarjetas = 12;
constexpr qreal kTecla = 34;
constexpr qreal kAltoDelPie = 44;
// A longer movement is cut here and gets a link to open it.
constexpr int kLineasDelMovimiento = 4;

// A link of the card's foot: where it takes taps, and its text laid out in it.
struct Enlace {
    QRectF caja;
    Pieza texto;
};

// The width a link of the foot takes for its text.
qreal anchoDelEnlace(const QString &texto, const Estilo &e) {
    // Rounded up so that a fraction of a pixel does not wrap the last word, plus 2 of air: a text
    // 80.3 wide gives 83. enlace() uses one of those pixels to set the text in from the left.
    return std::ceil(anchoDe(texto, e)) + 2;
}

// A link 44 high and `ancho` wide (anchoDelEnlace()) at `x`, its text on one line in the middle.
Enlace enlace(const QString &texto, const Estilo &e, qreal ancho, qreal x, qreal y) {
    return {
        QRectF(x, y, ancho, kAltoDelPie),
        parrafoComoTexto(texto, e, ancho, 0, QPointF(x + 1, y + (kAltoDelPie - e.altoDeLinea()) / 2)).pieza};
}

// A card laid out for one width, with its coordinates measured from the card's own top left
// corner. `piezas` is in painting order. The two links of the foot are kept apart from it because
// paint() draws them separately, one of them dimmed at times. `verMas` is empty when there is
// nothing to open or close.
struct Tarjeta {
    QList<Pieza> piezas;
    qreal alto = 0;
    QRectF silencio;
    Enlace ver;
    Enlace dejar;
    std::optional<QRectF> verMas;
};

// A text of one line, as wide as it is, at `origen`; the width it takes.
qreal linea(const QString &texto, const Estilo &e, QPointF origen, QList<Pieza> &piezas) {
    // The extra pixel keeps rounding from breaking the line in two.
    const qreal ancho = std::ceil(anchoDe(texto, e)) + 1;
    piezas.append(parrafoComoTexto(texto, e, ancho, 0, origen).pieza);
    return ancho;
}

// A paragraph across `ancho`; its height.
qreal parrafoEn(const QString &texto, const Estilo &e, QPointF origen, qreal ancho, QList<Pieza> &piezas) {
    ParrafoCortado p = parrafoComoTexto(texto, e, ancho, 0, origen);
    piezas.append(std::move(p.pieza));
    // Rounded up so that whatever is placed below starts clear of the last line.
    return std::ceil(p.alto);
}

QString juicio(const QString &id) {
    return formato::numeroDeCausa(id);
}

Elemento punto(lectura::ColorDeCausa color) {
    return propia(QSizeF(8, 8), [color](QPainter &p, const QRectF &caja, const Colores &c) {
        p.setRenderHint(QPainter::Antialiasing);
        switch (color) {
        case lectura::ColorDeCausa::movida:
            p.setPen(Qt::NoPen), p.setBrush(marca::magenta());
            break;
        case lectura::ColorDeCausa::quieta:
            p.setPen(Qt::NoPen), p.setBrush(c.oro);
            break;
        case lectura::ColorDeCausa::nueva:
            p.setPen(QPen(c.borde, 2)), p.setBrush(Qt::NoBrush);
            // A pen 2 wide reaches 1 to each side of its line, so the ellipse is drawn 1 further
            // in and the ring fills the same 8 by 8 as the solid dots. It returns here because the
            // common ellipse below would draw a second, larger one.
            p.drawEllipse(caja.adjusted(1, 1, -1, -1));
            return;
        case lectura::ColorDeCausa::normal:
            p.setPen(Qt::NoPen), p.setBrush(c.borde);
            break;
        }
        p.drawEllipse(caja);
    });
}

Elemento textoDeUnaLinea(const QString &texto, const Estilo &e) {
    // Measured once: the width that sizes it is the width it is laid out at.
    const QSizeF tamano(std::ceil(anchoDe(texto, e)) + 1, std::ceil(e.altoDeLinea()));
    // Captured by copy: the function runs later, when the line is placed, and this call's
    // arguments may be gone by then.
    return {tamano, [=](QPointF p, QList<Pieza> &ps) {
                ps.append(parrafoComoTexto(texto, e, tamano.width(), 0, p).pieza);
            }};
}

// The gold "Silenciada" pill: a crossed-out bell and the word, outlined.
Elemento pildoraSilenciada() {
    const Estilo e = Letra::manrope(9.5, {.peso = 600});
    // 8 of inset, 9 of bell, 4 of gap, the word, 8 of inset. The painter below places the word at
    // 8 + 9 + 4 = 21, so the two have to change together.
    const QSizeF tamano(std::ceil(8 + 9 + 4 + anchoDe(u"Silenciada"_s, e) + 8),
                        std::ceil(e.altoDeLinea() + 4));
    return propia(tamano, [e](QPainter &p, const QRectF &caja, const Colores &c) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF borde = caja.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(c.oro, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(borde, borde.height() / 2, borde.height() / 2);
        trazos::pintar(p, QRectF(caja.left() + 8, caja.top() + (caja.height() - 9) / 2, 9, 9),
                       iconoSvg(u"campana_tachada"), c.oro);
        p.setFont(e.fuente);
        p.setPen(c.oro);
        p.drawText(QPointF(caja.left() + 8 + 9 + 4,
                           caja.top() + (caja.height() - e.altoDeLinea()) / 2 + e.lineaBase()),
                   u"Silenciada"_s);
    });
}

// A small outlined mark in capitals ("NUEVA", "SIN REVISAR").
Elemento marcaDelRadar(const QString &texto, Tinta tono) {
    return burbuja(AspectoDeBurbuja{.texto = texto,
                                    .colorDeTexto = tono,
                                    .tamano = 8.5,
                                    .colorDeFondo = std::nullopt,
                                    .colorDeBorde = Tinta(&Colores::borde),
                                    .discontinua = false,
                                    .peso = 400,
                                    .rellenoVertical = 2,
                                    .rellenoHorizontal = 7,
                                    .mono = true,
                                    .em = 0});
}

// A tint of the theme as it shows over `fondo`, made one opaque colour when `fondo` is opaque: an
// opaque fill is written straight into the window, a translucent one is blended, and the toolkit
// hands a blend of more than a few rows to a pool of threads and waits on them.
QColor sobre(const QColor &tinte, const QColor &fondo) {
    // An opaque tint needs no mixing, and over a translucent fill no single colour would be right,
    // so both come back as they are.
    if (tinte.alpha() == 255 || fondo.alpha() != 255)
        return tinte;
    // Each channel is weighted by the tint's alpha: black at 0.1 over white gives 0 * 0.1 + 1 *
    // 0.9 = 0.9, a light grey.
    const qreal a = tinte.alphaF();
    return QColor::fromRgbF(float(tinte.redF() * a + fondo.redF() * (1 - a)),
                            float(tinte.greenF() * a + fondo.greenF() * (1 - a)),
                            float(tinte.blueF() * a + fondo.blueF() * (1 - a)));
}

// The same over the card's own fill, which every piece of the card lies on.
QColor sobreLaTarjeta(const QColor &tinte, const Colores &c) {
    return sobre(tinte, c.superficie);
}

// The box of the latest movement: square on the left, rounded on the right, with its stripe.
Pieza cajaConFranja(const QRectF &caja, Tinta franja) {
    return piezaPropia(caja, [franja](QPainter &p, const QRectF &r, const Colores &c) {
        p.setRenderHint(QPainter::Antialiasing);
        constexpr qreal radio = 7;
        QPainterPath forma;
        forma.moveTo(r.topLeft());
        forma.lineTo(r.right() - radio, r.top());
        // Arc angles start at three o'clock and grow counter-clockwise. This one goes from 90 down
        // to 0, from the top edge to the right one; the second goes on from 0 to -90, down to the
        // bottom edge. Each box is 14 across for a radius of 7.
        forma.arcTo(QRectF(r.right() - 2 * radio, r.top(), 2 * radio, 2 * radio), 90, -90);
        forma.lineTo(r.right(), r.bottom() - radio);
        forma.arcTo(QRectF(r.right() - 2 * radio, r.bottom() - 2 * radio, 2 * radio, 2 * radio), 0, -90);
        forma.lineTo(r.left(), r.bottom());
        forma.closeSubpath();
        p.fillPath(forma, sobreLaTarjeta(c.acentoTenue, c));
        // The stripe lies along the straight left side: the shape needs no clip to hold it.
        p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), franja.en(c));
    });
}

// The e-mail toggle's tile: a bell for a silenced case, a crossed-out bell otherwise.
Pieza teclaDeSilencio(const QRectF &caja, bool silenciada) {
    return piezaPropia(caja, [silenciada](QPainter &p, const QRectF &r, const Colores &c) {
        p.setRenderHint(QPainter::Antialiasing);
        // Two steps of mixing: the fill over the card, then the border over that fill, since the
        // fill is what lies behind the border.
        const QColor relleno = sobreLaTarjeta(c.acentoTenue, c);
        Aspecto{.relleno = Tinta(relleno), .borde = Tinta(sobre(c.borde, relleno)), .radio = 9}.pintar(p, r,
                                                                                                       c);
        // The icon is centred: 9.5 + 15 + 9.5 = 34, the side of the tile.
        trazos::pintar(p, QRectF(r.left() + 9.5, r.top() + 9.5, 15, 15),
                       iconoSvg(silenciada ? u"campana" : u"campana_tachada"), silenciada ? c.oro : c.texto);
    });
}

// Works down the card with `y` as the running position, adding pieces to `ps` in the order they
// are to be painted. It paints nothing and depends on its arguments and the theme, which is what
// lets the delegate keep the result until one of them changes. `hoy` matters because the dot, the
// wording of dates and the mark of a movement made today are reckoned from it.
Tarjeta maquetar(const RadarCausa &causa, QDate hoy, bool abierto, qreal ancho) {
    Tarjeta t;
    QList<Pieza> &ps = t.piezas;
    // At a card width of 320 the text column is 290. Below 90 it stays at 60, so the content
    // overruns the card instead of being laid out at no width or a negative one.
    const qreal w = std::max<qreal>(60, ancho - kIzquierda - kDerecha);
    const qreal x = kIzquierda;
    qreal y = kArriba;
    const lectura::CausaSeguida leida = lectura::causaSeguidaDe(causa, hoy);
    const bool movidaHoy = lectura::seMovioHoy(causa, hoy);

    // Dot, number, marks, on lines that wrap.
    QList<Elemento> cabeza{
        punto(leida.color),
        textoDeUnaLinea(juicio(causa.idJuicio), Letra::mono(13, {.color = &Colores::tinta, .peso = 700}))};
    if (causa.silenciadaDesde)
        cabeza.append(pildoraSilenciada());
    if (!causa.ultima)
        cabeza.append(marcaDelRadar(u"NUEVA"_s, &Colores::apagado));
    if (causa.sinRevisar)
        cabeza.append(marcaDelRadar(u"SIN REVISAR"_s, &Colores::magenta));
    y += std::ceil(fluir(cabeza, QPointF(x, y), w, 9, 5, ps));

    // The 5 appears twice on purpose: in the origin, because `y` has not moved yet while the
    // paragraph is laid out, and in the sum that moves it. The optional paragraphs below follow
    // the same pattern, so an absent one takes no room and no gap.
    if (!leida.etiquetas.isEmpty())
        y += 5 + parrafoEn(leida.etiquetas.join(u" · "_s), Letra::mono(9, {.color = &Colores::apagado}),
                           QPointF(x, y + 5), w, ps);

    // The title, and the e-mail toggle at its right.
    y += 6;
    // The title gives up the tile and a gap of 9: of a column of 290 it gets 247, and the tile
    // starts at 15 + 290 - 34 = 271.
    const qreal altoDelTitulo =
        parrafoEn(leida.caratula, Letra::manrope(12.5, {.alto = 1.4, .color = &Colores::tinta}),
                  QPointF(x, y), std::max<qreal>(1, w - 9 - kTecla), ps);
    t.silencio = QRectF(x + w - kTecla, y, kTecla, kTecla);
    ps.append(teclaDeSilencio(t.silencio, bool(causa.silenciadaDesde)));
    // The row is as high as the taller of the two, so a title of one line still leaves the tile
    // its 34.
    y += std::max(altoDelTitulo, kTecla);

    // The movement.
    y += 9;
    const Estilo pequeno = Letra::manrope(10, {.alto = 1.5, .color = &Colores::apagado});
    // A movement that came with the first load is treated like none at all: no box, just the
    // `silencioEs` sentence if there is one. The accessible description in data() uses the same
    // test to decide whether to name «Ver más», so the two should change together.
    if (!causa.ultima || causa.ultima->deLaPrimeraCarga) {
        if (causa.silencioEs)
            y += parrafoEn(*causa.silencioEs, Letra::manrope(11.5, {.alto = 1.5, .color = &Colores::apagado}),
                           QPointF(x, y), w, ps);
    } else {
        const RadarMovimiento &u = *causa.ultima;
        // The box goes under these pieces, but its height is known only once they are laid out.
        // They are gathered here and added to `ps` after the box.
        QList<Pieza> dentro;
        // Past the stripe, 2 wide, and an inset of 11. With a column of 290 the text starts at 28
        // and has 290 - 2 - 11 - 11 = 266.
        const qreal xd = x + 2 + 11;
        const qreal wd = std::max<qreal>(1, w - 2 - 11 - 11);
        qreal yd = y + 9;
        // Its head on a common bottom: what it is at the left, its date at the right.
        const Estilo deLaFecha =
            Letra::mono(9.5, {.color = u.fecha ? Tinta(&Colores::texto) : Tinta(&Colores::apagado)});
        const QString fecha = u.fecha ? formato::fecha(u.fecha)
                                      : u"detectado "_s + lectura::cuandoSeDetecto(u.detectadaEl, hoy);
        // The date is measured first and takes what it needs, up to the full width; the label gets
        // the rest less a gap of 8 and wraps if that is short.
        const qreal anchoDeLaFecha = std::min(wd, std::ceil(anchoDe(fecha, deLaFecha)) + 1);
        const Estilo delRotulo = Letra::mono(
            9, {.color = movidaHoy ? Tinta(&Colores::magenta) : Tinta(&Colores::apagado), .peso = 700});
        ParrafoCortado rotulo =
            parrafoComoTexto(movidaHoy ? u"SE MOVIÓ"_s : u"ÚLTIMO MOVIMIENTO"_s, delRotulo,
                             std::max<qreal>(1, wd - 8 - anchoDeLaFecha), 0, QPointF(xd, yd));
        ParrafoCortado alDia =
            parrafoComoTexto(fecha, deLaFecha, anchoDeLaFecha, 0, QPointF(xd + wd - anchoDeLaFecha, yd));
        const qreal altoDeLaCabeza = std::max(std::ceil(rotulo.alto), std::ceil(alDia.alto));
        // Both were laid out at the top, and the shorter one is now moved down. If the label wraps
        // to 24 and the date is 12 high, the date goes down by 12 and lines up with the label's
        // last line.
        rotulo.pieza.caja.moveTop(yd + altoDeLaCabeza - std::ceil(rotulo.alto));
        alDia.pieza.caja.moveTop(yd + altoDeLaCabeza - std::ceil(alDia.alto));
        dentro.append(rotulo.pieza);
        dentro.append(alDia.pieza);
        yd += altoDeLaCabeza + 4;

        // Falls back from the detail to the type and then to a fixed phrase, so the box is not
        // left without text.
        const QString detalle = u.detalle.value_or(u.tipo.value_or(u"Movimiento en el expediente."_s));
        ParrafoCortado texto =
            parrafoComoTexto(detalle, Letra::manrope(12, {.alto = 1.5, .color = &Colores::tinta}), wd,
                             abierto ? 0 : kLineasDelMovimiento, QPointF(xd, yd));
        // Once open it offers to close again, whatever the width now.
        const bool conEnlace = texto.cortado || abierto;
        dentro.append(texto.pieza);
        yd += std::ceil(texto.alto);
        if (conEnlace) {
            const Estilo e = Letra::manrope(12.5, {.color = &Colores::magenta});
            const QString rotuloDelEnlace = abierto ? u"Ver menos"_s : u"Ver más"_s;
            const qreal anchoDelRotulo = linea(rotuloDelEnlace, e, QPointF(xd, yd + 4), dentro);
            // The tap area begins where the paragraph ends, 4 above the link's text, and goes on 2
            // below it, so it is a little taller than the line.
            t.verMas = QRectF(xd, yd, anchoDelRotulo, 4 + std::ceil(e.altoDeLinea()) + 2);
            yd += t.verMas->height();
        }
        if (u.constanciaEs)
            yd += 4 + parrafoEn(*u.constanciaEs, pequeno, QPointF(xd, yd + 4), wd, dentro);
        yd += 9;
        // Placed now that `yd` is the true bottom, padding included; what is added after it is
        // painted on top.
        ps.append(cajaConFranja(QRectF(x, y, w, yd - y),
                                movidaHoy ? Tinta(marca::magenta()) : Tinta(&Colores::borde)));
        ps += dentro;
        y = yd;
    }

    if (lectura::estaQuieta(causa)) {
        y += 5;
        // Two fonts on one line: the width returned for the words is where the number starts.
        const qreal izquierda = linea(u"Sin movimiento · "_s,
                                      Letra::manrope(11.5, {.color = &Colores::apagado}), QPointF(x, y), ps);
        // Read without a test of its own, so this relies on estaQuieta() being true just for cases
        // that carry `diasQuieta`.
        linea(QString::number(*causa.diasQuieta) + u" días"_s,
              Letra::mono(11.5, {.color = &Colores::apagado}), QPointF(x + izquierda, y), ps);
        y += std::max(std::ceil(Letra::manrope(11.5).altoDeLinea()),
                      std::ceil(Letra::mono(11.5).altoDeLinea()));
    }
    for (const auto &nota : {causa.avisoDelSilencio, causa.vigilanciaEs})
        if (nota)
            y += 5 + parrafoEn(*nota, pequeno, QPointF(x, y + 5), w, ps);
    // This note stands in red, apart from the muted ones above it and the plain one after it.
    if (causa.rondaEs)
        y += 5 + parrafoEn(*causa.rondaEs, Letra::manrope(11, {.alto = 1.45, .color = &Colores::rojo}),
                           QPointF(x, y + 5), w, ps);
    if (causa.cargaEs)
        y += 5 + parrafoEn(*causa.cargaEs, Letra::manrope(11, {.alto = 1.45, .color = &Colores::texto}),
                           QPointF(x, y + 5), w, ps);

    // The foot: the state's pill at the left, the two links at the right.
    y += 11;
    const Estilo deVer = Letra::manrope(12, {.color = &Colores::magenta, .peso = 600});
    const Estilo deDejar = Letra::manrope(11.5, {.color = &Colores::apagado});
    // The foot is placed from right to left: the link to unfollow sits flush with the column's
    // right edge, the other 14 before it, and the pill gets what remains. With a column from 15 to
    // 305 and links 90 and 105 wide, they start at 215 and at 215 - 14 - 105 = 96.
    const qreal anchoDeDejar = anchoDelEnlace(u"Dejar de seguir"_s, deDejar);
    const qreal anchoDeVer = anchoDelEnlace(u"Ver actuaciones →"_s, deVer);
    t.dejar = enlace(u"Dejar de seguir"_s, deDejar, anchoDeDejar, x + w - anchoDeDejar, y);
    t.ver = enlace(u"Ver actuaciones →"_s, deVer, anchoDeVer, t.dejar.caja.left() - 14 - anchoDeVer, y);
    if (causa.estado) {
        // A pill that shrinks when the room is short, its text cut with an ellipsis.
        const Estilo e = Letra::manrope(11, {.color = &Colores::tintaMedia});
        // The text, a spare pixel and 9 of padding at each side.
        const qreal natural = std::ceil(anchoDe(*causa.estado, e)) + 1 + 18;
        // The room up to the first link, and at least the 18 of padding. With that link at 96 and
        // `x` at 15 there are 81: a state whose natural width is 119 gets a pill of 81 and its
        // text is cut to fit 63.
        const qreal libre = std::max<qreal>(18, t.ver.caja.left() - x);
        const qreal anchoDeLaPildora = std::min(natural, libre);
        const qreal alto = std::ceil(e.altoDeLinea()) + 6;
        const QRectF caja(x, y + (kAltoDelPie - alto) / 2, anchoDeLaPildora, alto);
        ps.append(piezaPropia(caja, [](QPainter &p, const QRectF &r, const Colores &c) {
            Aspecto{.relleno = Tinta(sobreLaTarjeta(c.acentoTenue, c)), .borde = std::nullopt, .radio = 11}
                .pintar(p, r, c);
        }));
        const QString visible =
            QFontMetricsF(e.fuente).elidedText(*causa.estado, Qt::ElideRight, anchoDeLaPildora - 18 + 0.5);
        ps.append(parrafoComoTexto(visible, e, std::max<qreal>(1, anchoDeLaPildora - 18), 0,
                                   QPointF(x + 9, caja.top() + 3))
                      .pieza);
    }
    // The foot keeps its height with or without a pill, because the links need it to take taps.
    y += kAltoDelPie;
    t.alto = std::ceil(y + kAbajo);
    return t;
}

// A link that cannot be used now is painted at half strength. save() and restore() keep that
// opacity from reaching what is painted next.
void pintarEnlace(QPainter &p, const Enlace &e, bool activo, const Colores &c) {
    p.save();
    if (!activo)
        p.setOpacity(0.5);
    pintarPiezas(p, {e.texto}, c);
    p.restore();
}

} // namespace

// ---- Model ----------------------------------------------------------------------------------------

int ModeloDelRadar::rowCount(const QModelIndex &padre) const {
    // A flat list: a row has no children, so a valid parent answers 0.
    return padre.isValid() ? 0 : int(_causas.size());
}

QVariant ModeloDelRadar::data(const QModelIndex &i, int rol) const {
    if (!i.isValid() || i.row() >= _causas.size())
        return {};
    const RadarCausa &c = _causas[i.row()];
    switch (rol) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        QString texto = juicio(c.idJuicio) + u" · "_s + lectura::causaSeguidaDe(c, _hoy).caratula;
        if (rol == Qt::AccessibleTextRole) {
            if (c.sinRevisar)
                texto += u" · sin revisar"_s;
            if (c.silenciadaDesde)
                texto += u" · silenciada"_s;
        }
        return texto;
    }
    // Spells out for a screen reader what can be done on the card. The words depend on the case's
    // state, so they are built on each request.
    case Qt::AccessibleDescriptionRole: {
        QStringList botones{c.silenciadaDesde ? u"«Reactivar el correo»"_s : u"«Silenciar en el correo»"_s};
        if (c.ultima && !c.ultima->deLaPrimeraCarga)
            botones.append(abierto(i.row()) ? u"«Ver menos»"_s : u"«Ver más»"_s);
        botones.append(u"«Ver actuaciones →»"_s);
        const QString ultimo = u"«Dejar de seguir»"_s;
        return QString(u"Intro abre la causa; Tab pasa por "_s + botones.join(u", "_s) + u" y "_s + ultimo +
                       u"; Supr deja de seguirla."_s);
    }
    case Qt::UserRole:
        return c.idJuicio;
    default:
        return {};
    }
}

// Picks the lightest signal that tells the truth. The same cases in the same order on the same day
// give one dataChanged for each row that differs: of A, B with B altered, just row 1 is told. Any
// other case, order, number of cases or day resets the model, so going from A, B to B, A is a
// reset.
void ModeloDelRadar::poner(const QList<RadarCausa> &causas, QDate hoy, bool puedeDejar) {
    // The day is part of the test because the cards are laid out from it and the stored layouts
    // are not looked up by day; a reset makes the list drop them.
    bool mismas = causas.size() == _causas.size() && hoy == _hoy;
    for (qsizetype k = 0; mismas && k < causas.size(); ++k)
        mismas = causas[k].idJuicio == _causas[k].idJuicio;
    if (!mismas) {
        beginResetModel();
        _causas = causas;
        _hoy = hoy;
        _puedeDejar = puedeDejar;
        // A movement left open stays open while its case is on the board.
        if (!_abiertos.isEmpty()) {
            // Only the numbers still present are carried over, so the set does not keep cases that
            // have left, and one that comes back later starts closed.
            QSet<QString> quedan;
            for (const RadarCausa &c : causas)
                if (_abiertos.contains(c.idJuicio))
                    quedan.insert(c.idJuicio);
            _abiertos = quedan;
        }
        endResetModel();
        return;
    }
    // A poll that brings the same board tells nothing: each row only compares its case.
    for (qsizetype k = 0; k < causas.size(); ++k)
        if (causas[k] != _causas[k]) {
            // Stored before the signal goes out, because those who hear it read the model at once.
            _causas[k] = causas[k];
            Q_EMIT dataChanged(index(int(k)), index(int(k)));
        }
    // This changes how strongly a link is painted, not a height, so it travels with a role of its
    // own and _alCambiar() repaints without measuring the rows again.
    if (puedeDejar != _puedeDejar) {
        _puedeDejar = puedeDejar;
        if (!_causas.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(_causas.size()) - 1), {kRolDelDibujo});
    }
}

// Answers -1 for a case that is not shown, which the list uses after a reset to know that its card
// is gone.
int ModeloDelRadar::filaDe(const QString &idJuicio) const {
    for (qsizetype k = 0; k < _causas.size(); ++k)
        if (_causas[k].idJuicio == idJuicio)
            return int(k);
    return -1;
}

QStringList ModeloDelRadar::ids() const {
    QStringList r;
    r.reserve(_causas.size());
    for (const RadarCausa &c : _causas)
        r.append(c.idJuicio);
    return r;
}

// A row out of range counts as closed. Open movements are kept by case number, not by row, so they
// follow their case when the order changes.
bool ModeloDelRadar::abierto(int fila) const {
    return fila >= 0 && fila < _causas.size() && _abiertos.contains(_causas[fila].idJuicio);
}

void ModeloDelRadar::alternar(int fila) {
    if (fila < 0 || fila >= _causas.size())
        return;
    const QString &id = _causas[fila].idJuicio;
    // remove() tells whether the number was there: if it was, the movement is now closed, and if
    // not, it is opened. The signal names no role, so the card is measured again with its new
    // height.
    if (!_abiertos.remove(id))
        _abiertos.insert(id);
    Q_EMIT dataChanged(index(fila), index(fila));
}

// ---- Delegate -------------------------------------------------------------------------------------

bool DelegadoDelRadar::esSuyo(const QAbstractItemModel *modelo) const {
    // _maqueta() casts the model without a check, so caja(), anillo() and altoDeLaTarjeta() ask
    // here first.
    return qobject_cast<const ModeloDelRadar *>(modelo) != nullptr;
}

// There are two stores, the base class's and the layouts kept here. Dropping just one would leave
// a height and a drawing that do not match; the same goes for olvidarFila().
void DelegadoDelRadar::olvidar() {
    DelegadoConAltos::olvidar();
    _maquetas.olvidar();
}

void DelegadoDelRadar::olvidarFila(int fila) {
    DelegadoConAltos::olvidarFila(fila);
    _maquetas.olvidarFila(fila);
}

// Returns an untyped pointer because Tarjeta is private to this source file; the callers cast it
// back to the type that was stored. Ownership is shared, so a layout in use outlives its removal
// from the store. The row, the width and the open state are the whole key: a row whose case
// changes must be forgotten by hand.
std::shared_ptr<const void> DelegadoDelRadar::_maqueta(const QModelIndex &i, int ancho) const {
    const auto *m = static_cast<const ModeloDelRadar *>(i.model());
    const bool abierto = m->abierto(i.row());
    return _maquetas.de<Tarjeta>(i.row(), ancho, abierto,
                                 [&] { return maquetar(m->causa(i.row()), m->hoy(), abierto, ancho); });
}

// The gap belongs to the row above it: a card of 180 makes a row of 192, but the last row stays at
// 180.
int DelegadoDelRadar::medida(const QModelIndex &i, int ancho) const {
    const auto t = std::static_pointer_cast<const Tarjeta>(_maqueta(i, ancho));
    const bool ultima = i.row() == i.model()->rowCount() - 1;
    return int(t->alto) + (ultima ? 0 : kEntreTarjetas);
}

// The rectangles are relative to the row, so callers have to add its position. For `abrir` this is
// the link in the foot; the card as a whole, which opens the case too, is added by _piezas().
std::optional<QRectF> DelegadoDelRadar::caja(const QModelIndex &i, int ancho, AccionDeTarjeta accion) const {
    if (!esSuyo(i.model()))
        return std::nullopt;
    const auto t = std::static_pointer_cast<const Tarjeta>(_maqueta(i, ancho));
    switch (accion) {
    case AccionDeTarjeta::abrir:
        return t->ver.caja;
    case AccionDeTarjeta::silenciar:
        return t->silencio;
    case AccionDeTarjeta::dejar:
        return t->dejar.caja;
    case AccionDeTarjeta::verMas:
        return t->verMas;
    }
    return std::nullopt;
}

std::optional<QRectF> DelegadoDelRadar::anillo(const QModelIndex &i, int ancho,
                                               AccionDeTarjeta accion) const {
    if (!esSuyo(i.model()))
        return std::nullopt;
    const auto t = std::static_pointer_cast<const Tarjeta>(_maqueta(i, ancho));
    // Clear of what the control paints: the tile's border, a link's text.
    switch (accion) {
    // The ring goes round the text and not round the tap area, which is 44 high and would make it
    // far taller than the words.
    case AccionDeTarjeta::abrir:
        return t->ver.texto.caja.adjusted(-5, -4, 5, 4);
    case AccionDeTarjeta::silenciar:
        return t->silencio.adjusted(-3, -3, 3, 3);
    case AccionDeTarjeta::dejar:
        return t->dejar.texto.caja.adjusted(-5, -4, 5, 4);
    case AccionDeTarjeta::verMas:
        if (t->verMas)
            return t->verMas->adjusted(-5, -1, 5, 1);
        return std::nullopt;
    }
    return std::nullopt;
}

int DelegadoDelRadar::altoDeLaTarjeta(const QModelIndex &i, int ancho) const {
    return esSuyo(i.model()) ? int(std::static_pointer_cast<const Tarjeta>(_maqueta(i, ancho))->alto) : 0;
}

bool DelegadoDelRadar::conVerMas(const QModelIndex &i, int ancho) const {
    return caja(i, ancho, AccionDeTarjeta::verMas).has_value();
}

void DelegadoDelRadar::paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const {
    const auto *m = qobject_cast<const ModeloDelRadar *>(i.model());
    if (!m)
        return;
    const Colores &c = Colores::de();
    const auto guardada = std::static_pointer_cast<const Tarjeta>(_maqueta(i, opcion.rect.width()));
    const Tarjeta &t = *guardada;
    const RadarCausa &causa = m->causa(i.row());
    // The height comes from the layout and not from the row, whose rectangle also holds the gap
    // under the card.
    const QRectF tarjeta(opcion.rect.left(), opcion.rect.top(), opcion.rect.width(), t.alto);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    Aspecto{.relleno = Tinta(&Colores::superficie),
            .borde = causa.sinRevisar ? Tinta(marca::magenta()) : Tinta(&Colores::borde),
            .radio = 13}
        .pintar(*p, tarjeta, c);
    // The layout counts from the card's corner, so the origin is moved there; restore() puts it
    // back before the focus ring, which takes its position in the view.
    p->translate(tarjeta.topLeft());
    pintarPiezas(*p, t.piezas, c);
    pintarEnlace(*p, t.ver, true, c);
    // Dimmed while the model says that cases cannot be unfollowed; accionar() refuses the action
    // by the same flag.
    pintarEnlace(*p, t.dejar, m->puedeDejar(), c);
    p->restore();
    // The keyboard's place on the board: a ring from the theme around the current card.
    pintarAnilloDeFoco(*p, opcion, tarjeta, 13);
}

// ---- List -----------------------------------------------------------------------------------------

ListaDelRadar::ListaDelRadar(ModeloDelRadar *modelo, QWidget *padre)
    : FilasMedidas(new DelegadoDelRadar, padre), _modelo(modelo),
      _delegado(static_cast<DelegadoDelRadar *>(itemDelegate())) {
    setModel(_modelo);
    setObjectName(u"causasDelRadar"_s);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setAccessibleName(u"Causas en seguimiento"_s);
    setAccessibleDescription(
        u"Las flechas van de causa en causa; Intro o Espacio abre la causa; Tab pasa por "
        u"su campana del correo, «Ver más», «Ver actuaciones →» y «Dejar de seguir»; "
        u"Supr deja de seguirla."_s);
    // A new theme can bring other fonts and so other heights: the layouts are dropped first, then
    // the rows are laid out and painted again.
    seguirAlTema(this, [this] {
        _delegado->olvidar();
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    connect(_modelo, &QAbstractItemModel::dataChanged, this, &ListaDelRadar::_alCambiar);
    // Other cases under the same rows: what was measured of the old ones no longer holds.
    connect(_modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        _delegado->olvidar();
        // Only the keyboard's own place is kept: a current card restored without it would scroll
        // the board to where the user no longer is.
        const QModelIndex i = hasFocus() ? currentIndex() : QModelIndex();
        // Kept as a number and a row, since an index does not survive the reset. -1 says there is
        // no place to restore.
        _actualAntes = i.isValid() ? _modelo->causa(i.row()).idJuicio : QString();
        _filaAntes = i.isValid() ? i.row() : -1;
    });
    connect(_modelo, &QAbstractItemModel::modelReset, this, [this] {
        // The keyboard stays on its case, or on the card now where it was.
        if (_filaAntes < 0 || _modelo->rowCount() == 0)
            return;
        // Looks for the same case first, wherever it is now. If it has gone, the old row is used,
        // held within the list: from row 5 with 4 cases left it goes to min(5, 3) = 3.
        int fila = _modelo->filaDe(_actualAntes);
        if (fila < 0)
            fila = std::min(_filaAntes, _modelo->rowCount() - 1);
        setCurrentIndex(_modelo->index(fila));
    });
}

void ListaDelRadar::_alCambiar(const QModelIndex &desde, const QModelIndex &hasta, const QList<int> &roles) {
    // A dataChanged without roles means that anything may have changed, so every signal except the
    // one for the drawing alone has its rows measured again.
    if (roles != QList<int>{ModeloDelRadar::kRolDelDibujo}) {
        // A card that changed may have another height: it is measured again, and the rows after it move.
        for (int fila = desde.row(); fila <= hasta.row(); ++fila)
            _delegado->olvidarFila(fila);
        doItemsLayout();
        _medir();
    }
    viewport()->update();
}

// Lists the places of a row that take taps, in view coordinates: the whole card first, with no
// label, then its controls in the order Tab follows. accionEn() and _pulsarBlanco() use a position
// in this list to find the action, so blancos() has to keep the same order and leave nothing out.
QList<std::pair<AccionDeTarjeta, BlancoDeFila>> ListaDelRadar::_piezas(int fila) const {
    const QModelIndex i = _modelo->index(fila);
    if (!i.isValid())
        return {};
    const QRect caja = visualRect(i);
    const int ancho = caja.width();
    const QPointF origen = caja.topLeft();
    // The card without the gap under it, which is no card.
    QList<std::pair<AccionDeTarjeta, BlancoDeFila>> r{
        {AccionDeTarjeta::abrir,
         {QRect(caja.left(), caja.top(), ancho, _delegado->altoDeLaTarjeta(i, ancho)), {}, 13, {}}}};
    const bool silenciada = bool(_modelo->causa(fila).silenciadaDesde);
    const std::pair<AccionDeTarjeta, QString> controles[] = {
        {AccionDeTarjeta::silenciar, silenciada ? u"Reactivar el correo"_s : u"Silenciar en el correo"_s},
        {AccionDeTarjeta::verMas, _modelo->abierto(fila) ? u"Ver menos"_s : u"Ver más"_s},
        {AccionDeTarjeta::abrir, u"Ver actuaciones →"_s},
        {AccionDeTarjeta::dejar, u"Dejar de seguir"_s}};
    // A control the card does not have, such as «Ver más» on a short movement, is left out, so the
    // positions after it move up by one.
    for (const auto &[accion, etiqueta] : controles) {
        const auto donde = _delegado->caja(i, ancho, accion);
        if (!donde)
            continue;
        const QRectF anillo = _delegado->anillo(i, ancho, accion).value_or(*donde);
        // The tile has corners of 9 and its ring stands 3 further out, hence the radius of 12 that
        // keeps both curves parallel; the links get 6.
        r.append({accion,
                  {donde->translated(origen).toAlignedRect(), anillo.translated(origen),
                   accion == AccionDeTarjeta::silenciar ? 12.0 : 6.0, etiqueta}});
    }
    return r;
}

QList<BlancoDeFila> ListaDelRadar::blancos(int fila) const {
    QList<BlancoDeFila> r;
    for (auto &[accion, blanco] : _piezas(fila))
        r.append(std::move(blanco));
    return r;
}

std::optional<std::pair<int, AccionDeTarjeta>> ListaDelRadar::accionEn(const QPoint &punto) const {
    const QModelIndex i = indexAt(punto);
    if (!i.isValid())
        return std::nullopt;
    const int k = blancoEn(i.row(), punto);
    if (k < 0)
        return std::nullopt;
    // The position comes from the targets of this same row, so it is looked up in a list built the
    // same way.
    return std::pair(i.row(), _piezas(i.row()).at(k).first);
}

// The list is built anew at the tap and may be shorter than when the position was taken, so the
// position is checked against it.
void ListaDelRadar::_pulsarBlanco(int fila, int pieza) {
    const auto piezas = _piezas(fila);
    if (pieza >= 0 && pieza < piezas.size())
        accionar(fila, piezas[pieza].first);
}

// The common way in for taps and for the Delete key, so the conditions on an action are tested
// here and not in each caller.
void ListaDelRadar::accionar(int fila, AccionDeTarjeta accion) {
    if (fila < 0 || fila >= _modelo->rowCount())
        return;
    // The dimmed link still takes taps, and Delete does not look at it at all, so the refusal has
    // to be here.
    if (accion == AccionDeTarjeta::dejar && !_modelo->puedeDejar())
        return;
    if (accion == AccionDeTarjeta::verMas) {
        // Whether there is anything to open depends on the width the text is laid out at, so the
        // layout is asked at the rows' present width. A movement that fits in its four lines is
        // left as it is.
        if (_delegado->conVerMas(_modelo->index(fila), _anchoDeFilas()))
            _modelo->alternar(fila);
        return;
    }
    // A copy: the action may change the board, and this row with it.
    const RadarCausa causa = _modelo->causa(fila);
    if (_alAccionar)
        _alAccionar(accion, causa);
}

void ListaDelRadar::keyPressEvent(QKeyEvent *e) {
    // No letter: a sentence typed on the board would unfollow and silence its cases.
    const QModelIndex i = currentIndex();
    // Goes through accionar(), so the key is refused under the same conditions as the link. Any
    // other key, or Delete with a modifier, is left to the base class.
    if (i.isValid() && e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        accionar(i.row(), AccionDeTarjeta::dejar);
        return;
    }
    FilasMedidas::keyPressEvent(e);
}

} // namespace tavia::radar
