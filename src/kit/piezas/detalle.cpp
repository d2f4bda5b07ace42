/*
 * Builds the frame of a detail page, a header with a back link over a scrolling body, and the
 * cards, labels, links and notices that go into it. PantallaDeDetalle only stacks the header and
 * the body. The header takes its back label from the DeDonde marker around it, follows that
 * marker's changes and asks the Navegador to close the page on a tap. The body nests the blocks in
 * a column, the column in a margin widget and that in the scroll area. Text with mixed runs goes
 * through one layout function for measuring and for painting, so both break lines alike.
 */
#include "piezas/detalle.h"

#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/disposicion.h"
#include "piezas/ir_arriba.h"
#include "piezas/navegacion.h"
#include "piezas/seleccion.h"
#include "piezas/sin_corte.h"
#include "piezas/trazos.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

// ---- Back link and header -----------------------------------------------------------------------

namespace {
Estilo estiloDeVuelta() {
    return Letra::manrope(12, {.color = &Colores::texto, .peso = 600});
}
// The chevron's box and the gap after it. sizeHint and paintEvent both add them up, so the text
// starts where the measured width expects it.
constexpr qreal kChevron = 16;
constexpr qreal kTrasElChevron = 4;
} // namespace

QString etiquetaDeVuelta(const QString &lugar) {
    // Spanish joins "a el" into "al": "el radar" gives "Volver al radar", with mid(2) keeping the
    // space, and "la ficha" gives "Volver a la ficha". The test for a space leaves words such as
    // "elenco" whole, and the size test makes reading the third character valid.
    if (lugar.size() > 2 && lugar.startsWith(u"el"_s) && lugar[2].isSpace())
        return u"Volver al"_s + lugar.mid(2);
    return u"Volver a "_s + lugar;
}

// Starts with no action and no text; the header that owns the link supplies both.
EnlaceDeVuelta::EnlaceDeVuelta(QWidget *padre) : Pulsable(nullptr, {}, {}, 44, padre) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The ring goes round the chevron, whose stroke starts a third into its box, and the text.
    rodearTexto([this] {
        const qreal alto = std::max(kChevron, estiloDeVuelta().altoDeLinea());
        // Starts 16 / 3, about 5.3, from the left and is narrower by the same amount, so it ends
        // at the link's right edge.
        return QRectF(kChevron / 3, (height() - alto) / 2, width() - kChevron / 3, alto);
    });
    seguirAlTema(this);
}

// The width is fixed to what sizeHint says and depends on the text, so the layout has to be told
// as well as the painting.
void EnlaceDeVuelta::setTexto(const QString &texto) {
    _texto = texto;
    setEtiqueta(etiquetaDeVuelta(texto));
    updateGeometry();
    update();
}

QSize EnlaceDeVuelta::sizeHint() const {
    const Estilo e = estiloDeVuelta();
    // A text 50 wide gives 16 + 4 + 50 = 70. The height is never under 44, which keeps the link
    // easy to tap although its line is much lower.
    return QSize(qCeil(kChevron + kTrasElChevron + anchoDe(_texto, e)), std::max(44, qCeil(e.altoDeLinea())));
}

void EnlaceDeVuelta::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    trazos::pintar(p, QRectF(0, (height() - kChevron) / 2, kChevron, kChevron),
                   iconoSvg(u"chevron_izquierda"), c.texto);
    const Estilo e = estiloDeVuelta();
    p.setFont(e.fuente);
    p.setPen(e.colorEn(c, c.texto));
    p.drawText(QPointF(kChevron + kTrasElChevron, (height() - e.altoDeLinea()) / 2 + e.lineaBase()), _texto);
}

CabeceraDeDetalle::CabeceraDeDetalle(const QString &titulo, bool tituloMono, const QString &volverA,
                                     QWidget *padre)
    : QWidget(padre), _volverA(volverA), _vuelta(new EnlaceDeVuelta(this)) {
    auto *columna = new QVBoxLayout(this);
    // The bottom line is the border's pixel, under the 11 of padding.
    columna->setContentsMargins(16, 0, 16, 12);
    columna->setSpacing(0);
    // Set after construction because the action needs the header itself, to find the navigator
    // around it.
    _vuelta->setAlPulsar([this] { _volver(); });
    columna->addWidget(_vuelta, 0, Qt::AlignLeft);
    const Estilo estilo = tituloMono ? Letra::mono(11.5, {.color = &Colores::tinta, .peso = 700})
                                     : Letra::manrope(13, {.color = &Colores::tinta, .peso = 600});
    _titulo = new Texto(titulo, estilo, this);
    _titulo->setMaximoDeLineas(2);
    columna->addWidget(_titulo);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    seguirAlTema(this);
    // Gives the link a text from the start. If no marker is around the header yet, this is
    // `volverA`, and event() reads again later.
    _leerEtiqueta();
}

QString CabeceraDeDetalle::etiqueta() const {
    return _vuelta->texto();
}

// Both events are needed. ParentChange reaches only the widget that is itself moved, so when an
// ancestor is put into the box, it is Show that brings the header here.
bool CabeceraDeDetalle::event(QEvent *e) {
    // The page is put into its box after it is built: read the label again when it shows.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)
        _leerEtiqueta();
    return QWidget::event(e);
}

// May run any number of times: it connects only when the marker has changed, and drops the old
// connection first, so an earlier marker can no longer alter this label. The marker's signal leads
// back here, where the marker is then the same and just the text is read again.
void CabeceraDeDetalle::_leerEtiqueta() {
    DeDonde *marcador = DeDonde::marcadorDe(this);
    if (marcador != _marcador) {
        disconnect(_conexion);
        _marcador = marcador;
        if (marcador)
            _conexion = connect(marcador, &DeDonde::cambio, this, &CabeceraDeDetalle::_leerEtiqueta);
    }
    // The marker's place wins over the page's own default: with `desde` at "el radar" and
    // `volverA` at "el compendio", the link reads "el radar". A marker that has no place leaves
    // the default.
    const QString etiqueta = marcador && marcador->desde() ? *marcador->desde() : _volverA;
    // An unchanged text is not set again, which saves a new layout. The second test serves the
    // first call: an empty place would equal the link's empty text and leave it without a label.
    if (etiqueta != _vuelta->texto() || _vuelta->etiqueta().isEmpty())
        _vuelta->setTexto(etiqueta);
}

// Closes only when there is a page underneath to return to and the topmost page is the one that
// holds this header. A header outside a navigator, or in a page covered by another, does nothing,
// so it cannot close a page that is not its own.
void CabeceraDeDetalle::_volver() {
    Navegador *n = Navegador::de(this);
    if (!n || n->paginas() < 2)
        return;
    DeDonde *ruta = n->rutaActual();
    if (ruta && ruta->isAncestorOf(this))
        n->cerrar();
}

void CabeceraDeDetalle::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), Colores::de().bordeSuave);
}

// ---- Body -------------------------------------------------------------------------------------

CuerpoDeDetalle::CuerpoDeDetalle(const QList<QWidget *> &hijos, bool seleccionable,
                                 std::optional<qreal> anchoMaximo, QWidget *padre)
    : QWidget(padre), _vista(new QScrollArea), _seleccionable(seleccionable), _anchoMaximo(anchoMaximo) {
    sinParadaDelTabulador(_vista);
    auto *bloques = new QWidget;
    auto *columna = new QVBoxLayout(bloques);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    for (QWidget *h : hijos)
        columna->addWidget(h);
    // Takes the spare height when the blocks are shorter than the view, so that they stay at the
    // top at their own height.
    columna->addStretch(1);
    if (seleccionable)
        new SeleccionEntreBloques(bloques);

    _margen = new QWidget;
    auto *margen = new QVBoxLayout(_margen);
    margen->setSpacing(0);
    margen->addWidget(new Columna(bloques, anchoMaximo));
    // The margin widget must have its layout by now, since this call sets the margins on it. The
    // watcher below repeats the call, because the side margin can depend on the surroundings.
    _ajustarMargen();
    new VigiaDeVentana(this, [this] { _ajustarMargen(); });

    _vista->setFrameShape(QFrame::NoFrame);
    _vista->setWidgetResizable(true);
    _vista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _vista->viewport()->setAutoFillBackground(false);
    _vista->setWidget(_margen);
    // Has to come after setWidget, which turns the background fill on for the widget it is given.
    _margen->setAutoFillBackground(false);

    _irArriba = new ConIrArriba(_vista, 13, this);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(_irArriba);
}

// Without a maximum width the sides are a plain 16. With one, margenLateral works them out for
// this widget, and the result is rounded because layout margins are whole numbers.
int CuerpoDeDetalle::margenDeLado() const {
    return _anchoMaximo ? qRound(margenLateral(this)) : 16;
}

void CuerpoDeDetalle::_ajustarMargen() {
    const int lado = margenDeLado();
    // Only the sides vary; top and bottom stay at 14 and 73.
    _margen->layout()->setContentsMargins(lado, 14, lado, 73);
}

// ---- Frame ------------------------------------------------------------------------------------

PantallaDeDetalle::PantallaDeDetalle(const OpcionesDeDetalle &o, const QList<QWidget *> &hijos,
                                     QWidget *padre)
    : QWidget(padre), _cabecera(new CabeceraDeDetalle(o.titulo, o.tituloMono, o.volverA, this)),
      _cuerpo(new CuerpoDeDetalle(hijos, o.seleccionable, o.anchoMaximo, this)) {
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(_cabecera);
    // The stretch gives the body the height that the header leaves, so only the body scrolls.
    columna->addWidget(_cuerpo, 1);
}

// ---- Blocks -----------------------------------------------------------------------------------

Tarjeta::Tarjeta(QWidget *hijo, std::optional<Tinta> colorDeBorde, const QMarginsF &relleno, QWidget *padre)
    : Caja(hijo,
           Aspecto{.relleno = Tinta(&Colores::superficie),
                   .borde = colorDeBorde.value_or(Tinta(&Colores::borde)),
                   .radio = 12},
           relleno, padre) {}

Rotulo::Rotulo(const QString &texto, const Opciones &o, QWidget *padre) : QWidget(padre) {
    const Estilo estilo = Letra::mono(
        9, {.color = o.color.value_or(Tinta(&Colores::magenta)), .em = 0.1, .peso = o.negrita ? 700 : 400});
    _etiqueta = new Texto(texto.toUpper(), estilo, this);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addWidget(_etiqueta, 0, Qt::AlignVCenter);
    // With nothing to go on the right, the label stands alone and _derecha stays unset, which
    // resizeEvent tests for.
    if (!o.elemento && !o.valor) {
        fila->addStretch(1);
        return;
    }
    fila->addSpacing(8);
    // A widget given by the caller wins over a value text if both are set. Adding it to the row
    // makes this label its parent.
    if (o.elemento) {
        _derecha = o.elemento;
    } else {
        _valor = new Texto(*o.valor, Letra::mono(11, {.color = &Colores::tinta, .peso = 700}), this);
        _derecha = _valor;
    }
    fila->addWidget(_derecha, 0, Qt::AlignVCenter);
    fila->addStretch(1);
}

void Rotulo::resizeEvent(QResizeEvent *e) {
    // Label and value share the width: each takes what it needs, up to half.
    if (_derecha) {
        // At a width of 208 each side may take up to (208 - 8) / 2 = 100, the 8 being the space
        // between them. Below a width of 8 the limit stays at 0, as a maximum width may not be
        // negative.
        const int mitad = std::max(0, (width() - 8) / 2);
        _etiqueta->setMaximumWidth(mitad);
        _derecha->setMaximumWidth(mitad);
    }
    QWidget::resizeEvent(e);
}

EnlaceCentrado::EnlaceCentrado(const QString &texto, std::function<void()> alPulsar, qreal tamano,
                               qreal rellenoVertical, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), texto, 44, padre) {
    auto *capa = new QVBoxLayout(this);
    const int v = qRound(rellenoVertical);
    capa->setContentsMargins(0, v, 0, v);
    _texto = new Texto(texto, Letra::manrope(tamano, {.color = &Colores::magenta, .peso = 600}), this);
    _texto->setAlineacion(Qt::AlignHCenter);
    // The text covers much of the link; without this the mouse events over it would go to the
    // child instead of the link.
    _texto->setAttribute(Qt::WA_TransparentForMouseEvents);
    capa->addWidget(_texto, 0, Qt::AlignVCenter);
    rodearTexto(_texto);
}

// The visible text and the label are held apart, so both are set here to keep them saying the
// same.
void EnlaceCentrado::setTexto(const QString &texto) {
    _texto->setTexto(texto);
    setEtiqueta(texto);
}

TextoDeFallo::TextoDeFallo(const QString &texto, QWidget *padre)
    : Texto(texto, Letra::manrope(12.5, {.alto = 1.5, .color = &Colores::rojo}), padre) {}

TextoConTramos::TextoConTramos(const QList<Tramo> &tramos, const Estilo &estilo, QWidget *padre)
    : QWidget(padre), _tramos(tramos), _estilo(estilo) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth, without which a wrapped text would get the height of its
    // size hint at every width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAccessibleName(texto());
    seguirAlTema(this);
}

QString TextoConTramos::texto() const {
    QString t;
    for (const Tramo &tr : _tramos)
        t += tr.texto;
    return t;
}

// Lays the runs out as one text, so a line can go on from one run into the next, and gives each
// its font and colour by its range of characters. The caller owns the result, which is built anew
// on each call with the colours passed in.
std::unique_ptr<QTextLayout> TextoConTramos::_maqueta(qreal ancho, const Colores &c) const {
    // Each run with the breaks a word too long for any line needs, counted across runs.
    QStringList partes;
    qsizetype sinCorte = 0;
    for (const Tramo &tr : _tramos)
        partes.append(conCortes(tr.texto, &sinCorte));
    QString t = partes.join(QString());
    // QTextLayout breaks lines at the separator, not at a newline. One character replaces one, so
    // the lengths counted from `partes` below stay right.
    t.replace(u'\n', QChar::LineSeparator);
    auto capa = std::make_unique<QTextLayout>(t, _estilo.fuente);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa->setTextOption(opcion);
    QList<QTextLayout::FormatRange> formatos;
    int inicio = 0;
    for (qsizetype i = 0; i < _tramos.size(); ++i) {
        const Tramo &tr = _tramos[i];
        QTextLayout::FormatRange f;
        f.start = inicio;
        // The length is that of the prepared text, since added break characters count in the
        // layout. Runs of 5 and 7 characters give the ranges 0 to 5 and 5 to 12; with the lengths
        // of the bare runs, later formats would slip to the left.
        f.length = int(partes[i].size());
        QFont fuente = _estilo.fuente;
        if (tr.peso)
            fuente.setWeight(QFont::Weight(*tr.peso));
        f.format.setFont(fuente);
        f.format.setForeground(tr.color ? tr.color->en(c) : _estilo.colorEn(c, c.texto));
        formatos.append(f);
        inicio += f.length;
    }
    capa->setFormats(formatos);
    const qreal alto = _estilo.altoDeLinea();
    const qreal base = _estilo.lineaBase();
    capa->beginLayout();
    int n = 0;
    for (QTextLine l = capa->createLine(); l.isValid(); l = capa->createLine()) {
        l.setLineWidth(std::max<qreal>(1, ancho));
        // Places the line by its baseline, so that runs with another ascent do not shift the
        // spacing. With a line height of 20, a baseline at 15 and an ascent of 12, the second line
        // sits at 20 + 15 - 12 = 23 and its baseline at 35.
        l.setPosition(QPointF(0, n * alto + base - l.ascent()));
        ++n;
    }
    capa->endLayout();
    return capa;
}

QRectF TextoConTramos::cajaDeLasLineas() const {
    const auto capa = _maqueta(width(), Colores::de());
    return cajaDeLineas(*capa, capa->lineCount());
}

int TextoConTramos::heightForWidth(int w) const {
    return _altos.de(w, [this](int ancho) {
        // Counts lines by the style's line height, the step used to place them: 3 lines of 17.5
        // make 52.5, rounded up to 53 so that the last is not cut.
        return qCeil(_maqueta(ancho, Colores::de())->lineCount() * _estilo.altoDeLinea());
    });
}

QSize TextoConTramos::sizeHint() const {
    // A negative value means not measured yet. The runs are never changed after construction here,
    // so the width is measured once.
    if (_natural < 0)
        _natural = anchoDe(texto(), _estilo);
    // Rounded up, plus one pixel of slack so that rounding inside the layout does not push the
    // last word onto another line.
    const int ancho = qCeil(_natural) + 1;
    return QSize(ancho, heightForWidth(ancho));
}

void TextoConTramos::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Takes the theme's colours at this moment, so a repaint is enough after a change of theme.
    _maqueta(width(), Colores::de())->draw(&p, QPointF(0, 0));
}

ContenidoDeAviso::ContenidoDeAviso(const std::optional<QString> &titulo, const QList<Tramo> &texto,
                                   QWidget *padre)
    : QWidget(padre) {
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    auto *icono = new QWidget(this);
    auto *capaIcono = new QVBoxLayout(icono);
    // Lowers the icon by 2 against the first line of text, since both are aligned to the top of
    // the row.
    capaIcono->setContentsMargins(0, 2, 0, 0);
    Svg::Colorido oro;
    oro.append({u"c"_s, Tinta(&Colores::oro)});
    capaIcono->addWidget(new Svg(iconoSvg(u"triangulo"), oro, 14, icono));
    fila->addWidget(icono, 0, Qt::AlignTop);
    fila->addSpacing(9);
    auto *columna = new QVBoxLayout;
    columna->setSpacing(0);
    if (titulo) {
        columna->addWidget(
            new Texto(*titulo, Letra::manrope(11.5, {.color = &Colores::oro, .peso = 700}), this));
        columna->addSpacing(3);
    }
    columna->addWidget(
        new TextoConTramos(texto, Letra::manrope(11.5, {.alto = 1.55, .color = &Colores::tintaMedia}), this));
    // The text column gets the width left by the icon, and its runs wrap within it.
    fila->addLayout(columna, 1);
}

namespace {
// A function and not part of AvisoDorado's constructor body, because the base card needs its child
// before that body runs. The widgets are made without a parent and adopted as they are added;
// without a button the gap above it is left out too.
QWidget *cuerpoDeAviso(const std::optional<QString> &titulo, const QList<Tramo> &texto, QWidget *boton) {
    auto *caja = new QWidget;
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(new ContenidoDeAviso(titulo, texto));
    if (boton) {
        columna->addSpacing(11);
        columna->addWidget(boton);
    }
    return caja;
}
} // namespace

// With a button the card has one pixel more padding on every side, 14 and 13 instead of 13 and 12.
AvisoDorado::AvisoDorado(const std::optional<QString> &titulo, const QList<Tramo> &texto, QWidget *boton,
                         QWidget *padre)
    : Tarjeta(cuerpoDeAviso(titulo, texto, boton), Tinta(&Colores::oro),
              boton ? QMarginsF(14, 13, 14, 13) : QMarginsF(13, 12, 13, 12), padre) {}

// Empty texts are skipped before joining, so they leave no double spaces: "A", "" and "B" give "A
// B". The default is returned when there are no messages or none has text.
QString loQueDijo(const QList<svc::Message> &mensajes, const QString &porDefecto) {
    QStringList textos;
    for (const svc::Message &m : mensajes)
        if (!m.text.isEmpty())
            textos.append(m.text);
    const QString r = textos.join(u' ');
    return r.isEmpty() ? porDefecto : r;
}

} // namespace tavia
