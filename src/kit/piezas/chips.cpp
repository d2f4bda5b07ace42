/*
 * Classifies court decision texts and paints the small rounded controls of filter rows, option
 * lists and result labels. A chip measures itself in sizeHint and draws in paintEvent from the
 * same style, padding and icon numbers, so a number changed in one has to change in the other.
 * Pills take another path: aspectoPara turns the data into an AspectoDeBurbuja, ponerAspecto
 * stores it in the widget, and pintarBurbuja draws it, also for callers that have no widget. Theme
 * colours are looked up while painting, not kept in the widgets.
 */
#include "piezas/chips.h"

#include "marca/iconos.h"
#include "piezas/campo.h"
#include "piezas/formato.h"
#include "piezas/trazos.h"
#include "tema/franjas.h"
#include "tema/tema.h"

#include <cmath>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavia {

// ---- Decision texts -------------------------------------------------------------------------

std::optional<QString> sentidoDeLaCelda(const QString &texto) {
    // The patterns are plain ASCII: \b and letters as an ECMAScript pattern without Unicode mode
    // reads them, and \z so that a trailing newline is not taken for the end.
    static const QRegularExpression medio(u"^parcialmente\\b"_s);
    // These two lists must match the whole text, so "casada" is found but "casada con reenvío" is
    // not. The pattern above needs only its first word: "parcialmente con lugar" gives "medio".
    static const QRegularExpression mal(
        u"^(sin lugar|rechazad[ao]|no casad?[ao]|no casa|desechad[ao]|improcedente|inadmitid[ao]|inadmisible)\\z"_s);
    static const QRegularExpression bien(
        u"^(con lugar|aceptad[ao]|casad[ao]|casa|procedente|admitid[ao])\\z"_s);
    // The asterisks go before the trimming, so that spaces inside the bold marks are trimmed as
    // well: "** Con Lugar **" becomes "con lugar" and gives "bien".
    QString t = texto;
    t.remove(u"**"_s);
    t = t.trimmed().toLower();
    if (medio.match(t).hasMatch())
        return u"medio"_s;
    if (mal.match(t).hasMatch())
        return u"mal"_s;
    if (bien.match(t).hasMatch())
        return u"bien"_s;
    // An empty text ends here too: no pattern accepts it.
    return std::nullopt;
}

bool esSinFondo(const QString &texto) {
    return texto.trimmed().toLower() == u"sin pronunciamiento sobre el fondo"_s;
}

bool esResultadoSinFondo(const QString &resultadoOCodigo) {
    return esSinFondo(resultadoOCodigo) || resultadoOCodigo.trimmed().toLower() == u"sin-fondo"_s;
}

// ---- Chips ----------------------------------------------------------------------------------

namespace {

// Padding on each side of a chip's content, across and down. The paint methods place their first
// element at kChipH, so tamanoDeChip and they must go on sharing it.
constexpr qreal kChipH = 11;
constexpr qreal kChipV = 6;

// A chip's box: content width and height plus its padding.
QSize tamanoDeChip(qreal anchoContenido, qreal altoContenido) {
    // Rounded up, because a fraction cut off would clip the content: 50.2 of text needs 50.2 + 22
    // = 72.2 and gets 73.
    return QSize(qCeil(anchoContenido + 2 * kChipH), qCeil(altoContenido + 2 * kChipV));
}

// The radius is half the height, which makes both ends semicircles. The border is drawn after the
// fill, half a pixel inside the box: its 1-wide stroke then covers exactly the outermost pixel,
// where on the box's own edge half of it would be clipped away. Without a border colour only the
// fill is drawn.
void pintarFondoDeChip(QPainter &p, const QRectF &caja, const QColor &relleno, std::optional<QColor> borde) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radio = caja.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(relleno);
    p.drawRoundedRect(caja, radio, radio);
    if (borde) {
        QPen lapiz(*borde, 1);
        p.setPen(lapiz);
        p.setBrush(Qt::NoBrush);
        const QRectF dentro = caja.adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(dentro, dentro.height() / 2, dentro.height() / 2);
    }
}

// Text then an icon, centred vertically in the chip's padded box.
void pintarTextoEIcono(QPainter &p, const QRectF &caja, qreal xInicial, const QString &texto, const Estilo &e,
                       const QColor &color) {
    p.setFont(e.fuente);
    p.setPen(color);
    const qreal alto = e.altoDeLinea();
    // drawText takes the baseline at this point, not the top: the line's box is centred first and
    // the baseline offset added after. Only the text is drawn here; the callers place their icon
    // themselves.
    const qreal y = caja.top() + (caja.height() - alto) / 2 + e.lineaBase();
    p.drawText(QPointF(xInicial, y), texto);
}

// The sizing and painting of a chip must ask for the same weight, or the measured width would not
// be that of the drawn text.
Estilo estiloDeChip(int peso = 400) {
    return Letra::manrope(11, {.peso = peso});
}

} // namespace

ChipDesplegable::ChipDesplegable(const QString &texto, std::function<void()> alPulsar, bool sinFlecha,
                                 QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), texto, 0, padre), _texto(texto), _sinFlecha(sinFlecha) {
    // Fixed both ways, so that a row neither stretches nor squeezes the chip and paintEvent can
    // count on the width that sizeHint worked out.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    seguirAlTema(this);
}

QSize ChipDesplegable::sizeHint() const {
    const Estilo e = estiloDeChip();
    qreal ancho = anchoDe(_texto, e);
    // The arrow adds a gap of 4 and a box of 11. A text 60 wide gives 60 + 15 + 22 of padding =
    // 97.
    if (!_sinFlecha)
        ancho += 4 + 11;
    // The taller of text and arrow sets the height, so a small line height cannot cut the arrow.
    return tamanoDeChip(ancho, std::max(e.altoDeLinea(), _sinFlecha ? 0.0 : 11.0));
}

void ChipDesplegable::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    const QRectF caja = rect();
    pintarFondoDeChip(p, caja, c.superficie, c.borde);
    const Estilo e = estiloDeChip();
    pintarTextoEIcono(p, caja, kChipH, _texto, e, c.tintaMedia);
    if (!_sinFlecha) {
        // Follows the sum in sizeHint: after a text 60 wide the arrow starts at 11 + 60 + 4 = 75
        // and ends at 86, which leaves the 11 of padding in a chip 97 wide.
        const qreal x = kChipH + anchoDe(_texto, e) + 4;
        trazos::pintar(p, QRectF(x, (caja.height() - 11) / 2, 11, 11), iconoSvg(u"chevron_abajo"),
                       c.tintaMedia);
    }
}

// The label handed to Pulsable says what a tap does, while the chip shows the bare text: "2024" is
// labelled "Quitar: 2024", or "Cambiar: 2024" when the value can be changed. The same flag picks
// the icon, a cross or an arrow.
ChipPuesto::ChipPuesto(const QString &texto, std::function<void()> alPulsar, bool cambiable, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), (cambiable ? u"Cambiar: "_s : u"Quitar: "_s) + texto, 0, padre),
      _texto(texto), _cambiable(cambiable) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    seguirAlTema(this);
}

QSize ChipPuesto::sizeHint() const {
    // Weight 600, as in paintEvent. The 5 and 10 are the gap and the icon box used there.
    const Estilo e = estiloDeChip(600);
    return tamanoDeChip(anchoDe(_texto, e) + 5 + 10, std::max(e.altoDeLinea(), 10.0));
}

void ChipPuesto::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    const QRectF caja = rect();
    pintarFondoDeChip(p, caja, c.oroClaro, std::nullopt);
    const Estilo e = estiloDeChip(600);
    pintarTextoEIcono(p, caja, kChipH, _texto, e, marca::tinta());
    const qreal x = kChipH + anchoDe(_texto, e) + 5;
    trazos::pintar(p, QRectF(x, (caja.height() - 10) / 2, 10, 10),
                   iconoSvg(_cambiable ? u"chevron_abajo" : u"cruz"), marca::tinta());
}

namespace {
// One constant for sizeHint and paintEvent, so the text measured is the text drawn.
const QString kFavoritos = u"Favoritos"_s;
}

// The member starts as the opposite of `activo`, so that the setActivo call in the body sees a
// change and sets the first label. Started equal, it would return early and leave the label empty.
ChipFavoritos::ChipFavoritos(bool activo, std::function<void()> alPulsar, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), {}, 0, padre), _activo(!activo) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    seguirAlTema(this);
    setActivo(activo);
}

// Changes the look and the label but does not run the tap action, so a caller can set the state
// without setting off its own handler. The size stays valid: both stars fill the same box of 12
// and the text is the same.
void ChipFavoritos::setActivo(bool activo) {
    if (activo == _activo)
        return;
    _activo = activo;
    setEtiqueta(activo ? u"Quitar el filtro de favoritos"_s : u"Ver sólo las favoritas"_s);
    update();
}

QSize ChipFavoritos::sizeHint() const {
    const Estilo e = estiloDeChip();
    return tamanoDeChip(12 + 6 + anchoDe(kFavoritos, e), std::max(e.altoDeLinea(), 12.0));
}

void ChipFavoritos::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    const QRectF caja = rect();
    const QColor tinta = _activo ? c.oro : c.texto;
    pintarFondoDeChip(p, caja, _activo ? c.acentoTenue : c.superficie, _activo ? c.oro : c.borde);
    trazos::pintar(p, QRectF(kChipH, (caja.height() - 12) / 2, 12, 12),
                   iconoSvg(_activo ? u"estrella_llena" : u"estrella"), tinta);
    pintarTextoEIcono(p, caja, kChipH + 12 + 6, kFavoritos, estiloDeChip(), tinta);
}

// ---- Redondita --------------------------------------------------------------------------------

Redondita::Redondita(bool elegida, QWidget *padre) : QWidget(padre), _elegida(elegida) {
    // The circles in paintEvent are given in absolute coordinates for this size and do not scale
    // with it.
    setFixedSize(18, 18);
    seguirAlTema(this);
}

void Redondita::setElegida(bool elegida) {
    if (elegida == _elegida)
        return;
    _elegida = elegida;
    update();
}

void Redondita::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor borde = _elegida ? marca::magenta() : Colores::de().borde;
    p.setPen(QPen(borde, 1.5));
    p.setBrush(Qt::NoBrush);
    // The pen is 1.5 wide and centred on the outline, so the circle is inset by 0.75. Its outer
    // edge then runs from 0.75 - 0.75 = 0 to 17.25 + 0.75 = 18, the widget's full size, with
    // nothing clipped.
    p.drawEllipse(QRectF(0.75, 0.75, 16.5, 16.5));
    if (_elegida) {
        p.setPen(Qt::NoPen);
        p.setBrush(marca::magenta());
        // The dot is centred: 5 + 8 + 5 = 18.
        p.drawEllipse(QRectF(5, 5, 8, 8));
    }
}

// ---- CajaDeFiltrar ----------------------------------------------------------------------------

CajaDeFiltrar::CajaDeFiltrar(const QString &pista, std::function<void(const QString &)> alCambiar,
                             QWidget *padre)
    : QWidget(padre), _campo(new EntradaDeCampo(this)) {
    auto *capa = new QHBoxLayout(this);
    capa->setContentsMargins(12, 11, 12, 11);
    capa->addWidget(_campo);
    // The member is declared as a plain QLineEdit; the cast holds because the initialiser above
    // creates an EntradaDeCampo. The field gets the same sunken colour that paintEvent fills the
    // box with.
    static_cast<EntradaDeCampo *>(_campo)->setFondo(Tinta(&Colores::hundido));
    _campo->setPlaceholderText(pista);
    // A hint is no name to assistive technology: the field is named by what it does, as the hint
    // says it ("Filtrar categoría…" → "Filtrar categoría").
    QString nombre = pista.trimmed();
    // Only the single ellipsis character is dropped; three separate full stops would stay in the
    // name. The trim after it removes a space left before the ellipsis.
    if (nombre.endsWith(u'…'))
        nombre.chop(1);
    _campo->setAccessibleName(nombre.trimmed());
    _campo->setFont(Letra::manrope(13.5).fuente);
    _campo->setTextMargins(0, 0, 0, 0);
    _campo->installEventFilter(this);
    seguirAlTema(this);
    // Calling an empty std::function throws, so nothing is connected without a callback.
    // textChanged also fires when code sets the text, not just when someone types.
    if (alCambiar)
        connect(_campo, &QLineEdit::textChanged, this,
                [f = std::move(alCambiar)](const QString &t) { f(t); });
    // Focus asked for on the box goes to the field, so callers need not reach for campo() to start
    // typing.
    setFocusProxy(_campo);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The box paints the frame, but the focus that colours it belongs to the field. Without this
// repaint the frame would keep its old colour as the keyboard comes and goes. The event itself is
// passed on and still reaches the field.
bool CajaDeFiltrar::eventFilter(QObject *o, QEvent *e) {
    if (o == _campo && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(o, e);
}

void CajaDeFiltrar::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c.hundido);
    p.setPen(QPen(_campo->hasFocus() ? marca::magenta() : c.borde, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- Pills ----------------------------------------------------------------------------------

Estilo AspectoDeBurbuja::estilo() const {
    const Letra::Opciones o{.em = em, .peso = peso};
    return mono ? Letra::mono(tamano, o) : Letra::manrope(tamano, o);
}

// The look is stored first, since sizeHint and paintEvent read nothing else. updateGeometry then
// has the layout ask for the size again, as a new text may be wider, and update redraws even when
// the size stays the same.
void Burbuja::ponerAspecto(AspectoDeBurbuja a) {
    _aspecto = std::move(a);
    setAccessibleName(_aspecto.texto);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    seguirAlTema(this);
    updateGeometry();
    update();
}

QSize Burbuja::sizeHint() const {
    const Estilo e = _aspecto.estilo();
    return QSize(qCeil(anchoDe(_aspecto.texto, e) + 2 * _aspecto.rellenoHorizontal),
                 qCeil(e.altoDeLinea() + 2 * _aspecto.rellenoVertical));
}

// The caller turns antialiasing on, as Burbuja::paintEvent does, and must expect the painter back
// with another pen, brush and font, since nothing is saved or restored. A dashed pill has no fill,
// even if its look carries a background colour.
void pintarBurbuja(QPainter &p, const QRectF &caja, const AspectoDeBurbuja &a, const Colores &c) {
    if (a.discontinua) {
        // Dashes 3 long every 6, from the start of the outline.
        QPen lapiz(a.colorDeBorde ? a.colorDeBorde->en(c) : c.borde, 1);
        // Dash lengths count in pen widths, here 1. The flat cap keeps them exact: QPen's default
        // square cap would add half a width at both ends, making dashes of 4 and gaps of 2.
        lapiz.setDashPattern({3, 3});
        lapiz.setCapStyle(Qt::FlatCap);
        p.setPen(lapiz);
        p.setBrush(Qt::NoBrush);
        const QRectF dentro = caja.adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(dentro, dentro.height() / 2, dentro.height() / 2);
    } else {
        const qreal radio = caja.height() / 2;
        // Fill and border are each optional, and the fill comes first so that the border stays
        // visible on top of it.
        if (a.colorDeFondo) {
            p.setPen(Qt::NoPen);
            p.setBrush(a.colorDeFondo->en(c));
            enFranjas(p, caja, 12, [&] { p.drawRoundedRect(caja, radio, radio); });
        }
        if (a.colorDeBorde) {
            p.setPen(QPen(a.colorDeBorde->en(c), 1));
            p.setBrush(Qt::NoBrush);
            const QRectF dentro = caja.adjusted(0.5, 0.5, -0.5, -0.5);
            p.drawRoundedRect(dentro, dentro.height() / 2, dentro.height() / 2);
        }
    }
    const Estilo e = a.estilo();
    p.setFont(e.fuente);
    p.setPen(a.colorDeTexto.en(c));
    // Placed from the top left by the padding, not centred: in a box larger than sizeHint the
    // spare room falls to the right and below.
    p.drawText(caja.topLeft() + QPointF(a.rellenoHorizontal, a.rellenoVertical + e.lineaBase()), a.texto);
}

void Burbuja::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    pintarBurbuja(p, rect(), _aspecto, Colores::de());
}

// Static, so that Pildora can give a result without a ruling this same look. The colours are
// pointers to members of Colores, resolved only while painting, so a stored look follows a change
// of theme.
AspectoDeBurbuja BurbujaGris::aspectoPara(const QString &texto, qreal tamano) {
    return {.texto = texto,
            .colorDeTexto = &Colores::texto,
            .tamano = tamano,
            .colorDeFondo = Tinta(&Colores::bordeSuave),
            .peso = 600,
            .rellenoVertical = 3};
}

BurbujaGris::BurbujaGris(const QString &texto, qreal tamano, QWidget *padre) : Burbuja(padre) {
    ponerAspecto(aspectoPara(texto, tamano));
}

// The cases are tried in order and the first that holds decides: no result, appeal, cassation,
// neutral, no ruling on the merits, and last the green or red pill. An appeal is therefore orange
// even when its code says that the claim was lost.
AspectoDeBurbuja Pildora::aspectoPara(const std::optional<QString> &resultado, const OpcionesDePildora &o) {
    const QString decision = resultado.value_or(QString());
    const bool conEtiqueta = o.etiqueta && !o.etiqueta->trimmed().isEmpty();
    const QString mostrado = conEtiqueta ? *o.etiqueta : decision;
    // The decision is tested, not the label: a missing result shows "No consta" even when a label
    // came with it.
    if (decision.isEmpty())
        return {.texto = u"No consta"_s,
                .colorDeTexto = &Colores::tenue,
                .tamano = o.tamano,
                .colorDeBorde = Tinta(&Colores::borde),
                .discontinua = true,
                .peso = 500,
                .rellenoVertical = 3};
    const auto contorno = [&](const QString &texto, Tinta color) {
        return AspectoDeBurbuja{.texto = texto,
                                .colorDeTexto = color,
                                .tamano = o.tamano,
                                .colorDeBorde = Tinta(&Colores::borde),
                                .peso = 600,
                                .rellenoVertical = 2};
    };
    if (o.apelacion)
        return contorno(formato::conMayuscula(mostrado), &Colores::naranja);
    if (o.casacion)
        return contorno(formato::conMayuscula(mostrado), &Colores::violeta);
    // The neutral pill shows the decision as it came, without the label and without a capital
    // added.
    if (o.neutra)
        return contorno(decision, &Colores::tintaMedia);
    // A label such as "Se confirma el acto" may mean a win or a loss: the code says which.
    const QString codigo = o.codigo.value_or(QString()).trimmed();
    // The text "Se confirma el acto" with the code "niega" comes out red. With a blank code the
    // decision text itself is tested by the two checks below.
    const QString clave = codigo.isEmpty() ? decision : codigo;
    if (esResultadoSinFondo(clave))
        return BurbujaGris::aspectoPara(formato::conMayuscula(mostrado), o.tamano);
    // A prefix test, so longer forms that begin with "niega" count as well. Whatever reaches this
    // point without that beginning is shown green.
    const bool niega = clave.trimmed().toLower().startsWith(u"niega"_s);
    return {.texto = formato::conMayuscula(mostrado),
            .colorDeTexto = niega ? Tinta(&Colores::rojo) : Tinta(&Colores::verde),
            .tamano = o.tamano,
            .colorDeFondo = Tinta(&Colores::acentoTenue),
            .peso = 600,
            .rellenoVertical = 3};
}

Pildora::Pildora(const std::optional<QString> &resultado, const OpcionesDePildora &opciones, QWidget *padre)
    : Burbuja(padre) {
    ponerAspecto(aspectoPara(resultado, opciones));
}

Archivado::Archivado(QWidget *padre) : Burbuja(padre) {
    // The look is fixed, so no static aspectoPara is offered as the other two kinds do.
    ponerAspecto({.texto = u"ARCHIVADO"_s,
                  .colorDeTexto = &Colores::texto,
                  .tamano = 10,
                  .colorDeFondo = Tinta(&Colores::bordeSuave),
                  .peso = 700,
                  .rellenoVertical = 3,
                  .rellenoHorizontal = 10,
                  .mono = true,
                  .em = 0.08});
}

} // namespace tavia
