// Samples of the theme, the brand marks, the layout pieces and the basic controls.
#include "muestras.h"
#include "piezas/para_pruebas.h"

#include "marca/iconos.h"
#include "marca/marca.h"
#include "piezas/boton_magenta.h"
#include "piezas/caja.h"
#include "piezas/campo.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/ir_arriba.h"
#include "piezas/texto.h"
#include "piezas/texto_largo.h"
#include "tema/sombra.h"
#include "tema/tema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// Builds the samples of the theme's colours and lettering, the brand marks, the controls, the
// waiting states and the layout pieces, and registers them by name. Small widgets paint what needs
// its own drawing, reading the current theme on each paint, and the helpers for boxes, rows and
// columns assemble the rest. Most builders return a page of captioned sections; the hero and the
// scrolling list are returned whole. States that depend on time or on layout are reached by
// deferring a call to the event loop or by running it for a moment.
const QString kParrafo =
    u"La Corte Nacional de Justicia casó la sentencia por falta de aplicación del artículo 76 de la "
    "Constitución, al no motivar el tribunal de apelación por qué desechó la prueba pericial aportada por "
    "el actor. Dispuso además el reenvío del proceso para que otro tribunal dicte la resolución que "
    "corresponda, con costas a cargo del demandado."_s;

// A colour tile: the swatch, the role's name and its value.
class Muestrario : public QWidget {
public:
    // The tile keeps which role to show, not its colour, so a change of theme is picked up at the
    // next paint. The height is the 42 px swatch plus 8 above and 8 below.
    Muestrario(QString nombre, QColor Colores::*rol) : _nombre(std::move(nombre)), _rol(rol) {
        setFixedHeight(58);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 10}.pintar(p, rect(), c);
        const QColor color = c.*_rol;
        // The swatch is drawn with the same helper as the tile, over it, so a translucent role
        // lets the tile's surface show through. It ends at x = 50, and the texts start at 60.
        Aspecto{Tinta(color), Tinta(&Colores::bordeSuave), 8}.pintar(p, QRectF(8, 8, 42, 42), c);
        const Estilo n = Letra::manrope(12, {.peso = 700});
        const Estilo v = Letra::mono(10);
        p.setFont(n.fuente);
        p.setPen(c.tinta);
        p.drawText(QPointF(60, 26), _nombre);
        p.setFont(v.fuente);
        p.setPen(c.tenue);
        // `QColor::name()` leaves out the alpha, so a translucent colour gets it added with two
        // decimals: an alpha of 128 out of 255 reads " · 0.50". Opaque colours show just the
        // hexadecimal value.
        const QString valor = color.alpha() == 255 ? color.name().toUpper()
                                                   : color.name().toUpper() + u" · "_s +
                                                         QString::number(color.alphaF(), 'f', 2);
        p.drawText(QPointF(60, 44), valor);
    }

private:
    QString _nombre;
    // Pointer to a member of `Colores`, resolved against the current theme when painting.
    QColor Colores::*_rol;
};

// A card with the theme's shadow, to see the shadow itself.
class TarjetaConSombra : public QWidget {
public:
    TarjetaConSombra() { setFixedHeight(150); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        // Of the 150 px of height, 20 stay free above and 70 below, which leaves a card 60 px high
        // with room for the shadow to spread without being clipped by the widget's edge.
        const QRectF caja = QRectF(rect()).adjusted(30, 20, -30, -70);
        // The shadow goes first, so that the card covers the part that falls under it.
        pintarSombra(p, caja, 12, c.sombra);
        Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 12}.pintar(p, caja, c);
        p.setFont(Letra::manrope(13, {.peso = 600}).fuente);
        p.setPen(c.tinta);
        p.drawText(caja.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   u"Tarjeta con la sombra del tema"_s);
    }
};

// The brand and its motto over the theme's hero background. The stretches of 1 above and 2 below
// leave a third of the spare height over the brand, so the group sits above the middle.
class Hero : public QWidget {
public:
    Hero() {
        auto *capa = new QVBoxLayout(this);
        capa->addStretch(1);
        capa->addWidget(new Marca(30, 21, 10), 0, Qt::AlignHCenter);
        capa->addSpacing(12);
        auto *lema = new Texto(u"Investigación jurídica del Ecuador"_s,
                               Letra::manrope(14, {.alto = 1.45, .color = &Colores::texto}));
        lema->setAlineacion(Qt::AlignHCenter);
        capa->addWidget(lema, 0, Qt::AlignHCenter);
        capa->addStretch(2);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // Only the background is painted here; Qt draws the child widgets afterwards, on top. The
        // brush is made again from the current size, so it follows a resize.
        p.fillRect(rect(), hero(Colores::de(), rect()));
    }
};

// A text in a bordered box, used as filler for the layout samples. An `alto` of 0 sets no minimum
// and the text decides the height; any other value is a floor, not a fixed height.
QWidget *caja(const QString &texto, QColor Colores::*fondo = &Colores::acentoTenue, int alto = 0) {
    auto *t = new Texto(texto, Letra::manrope(12.5, {.alto = 1.4, .color = &Colores::tintaMedia}));
    auto *c = new Caja(t, Aspecto{Tinta(fondo), Tinta(&Colores::borde), 10}, QMarginsF(12, 10, 12, 10));
    if (alto)
        c->setMinimumHeight(alto);
    return c;
}

// With `estirar` the widgets share the width through equal stretch factors. Without it they keep
// their natural width, and an empty stretch at the end takes what is left, so they stay on the
// left. The row takes ownership of its widgets through the layout.
QWidget *fila(const QList<QWidget *> &hijos, int separacion = 12, bool estirar = false) {
    auto *w = new QWidget;
    auto *f = new QHBoxLayout(w);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(separacion);
    for (QWidget *h : hijos)
        f->addWidget(h, estirar ? 1 : 0, Qt::AlignVCenter);
    if (!estirar)
        f->addStretch(1);
    return w;
}

// Unlike `fila`, it adds no stretch at the end: if the column is given more height than it needs,
// the widgets or the gaps take it.
QWidget *columna(const QList<QWidget *> &hijos, int separacion = 12) {
    auto *w = new QWidget;
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(separacion);
    for (QWidget *h : hijos)
        c->addWidget(h);
    return w;
}

QWidget *colores() {
    // Each name is typed next to its member and nothing ties the two together, so a renamed role
    // has to be changed in both, and a new one is not shown until it is added here. The 26 roles
    // fill 13 rows of two.
    const QList<std::pair<QString, QColor Colores::*>> roles{{u"fondo"_s, &Colores::fondo},
                                                             {u"barra"_s, &Colores::barra},
                                                             {u"superficie"_s, &Colores::superficie},
                                                             {u"superficieAlta"_s, &Colores::superficieAlta},
                                                             {u"hundido"_s, &Colores::hundido},
                                                             {u"tinta"_s, &Colores::tinta},
                                                             {u"tintaMedia"_s, &Colores::tintaMedia},
                                                             {u"texto"_s, &Colores::texto},
                                                             {u"apagado"_s, &Colores::apagado},
                                                             {u"tenue"_s, &Colores::tenue},
                                                             {u"borde"_s, &Colores::borde},
                                                             {u"bordeSuave"_s, &Colores::bordeSuave},
                                                             {u"acentoTenue"_s, &Colores::acentoTenue},
                                                             {u"acentoBorde"_s, &Colores::acentoBorde},
                                                             {u"velo"_s, &Colores::velo},
                                                             {u"heroInicio"_s, &Colores::heroInicio},
                                                             {u"heroFin"_s, &Colores::heroFin},
                                                             {u"oro"_s, &Colores::oro},
                                                             {u"oroClaro"_s, &Colores::oroClaro},
                                                             {u"verde"_s, &Colores::verde},
                                                             {u"rojo"_s, &Colores::rojo},
                                                             {u"violeta"_s, &Colores::violeta},
                                                             {u"magenta"_s, &Colores::magenta},
                                                             {u"azul"_s, &Colores::azul},
                                                             {u"tintaInversa"_s, &Colores::tintaInversa},
                                                             {u"naranja"_s, &Colores::naranja}};
    QList<QWidget *> tiles;
    for (const auto &[n, r] : roles)
        tiles.append(new Muestrario(n, r));
    auto *grid = new Rejilla(2, tiles, 10);
    // The brand colours come from functions and not from the theme. The labels are written by
    // hand, so they must be updated if those functions change their values.
    const QList<std::pair<QString, QColor>> fijos{
        {u"#E85AA6"_s, marca::magenta()}, {u"#16122E"_s, marca::tinta()}, {u"#7C5CDB"_s, marca::violeta()}};
    QList<QWidget *> marcas;
    for (const auto &[n, c] : fijos) {
        // The label is painted on the colour itself: white on the brand's ink, where ink would
        // vanish, and ink on the other two.
        auto *t = new Texto(n, Letra::mono(11, {.color = c == marca::tinta() ? Tinta(QColor(Qt::white))
                                                                             : Tinta(marca::tinta()),
                                                .peso = 700}));
        t->setAlineacion(Qt::AlignHCenter);
        marcas.append(new Caja(t, Aspecto{Tinta(c), std::nullopt, 10}, QMarginsF(8, 14, 8, 14)));
    }
    return capturas::pagina({{u"Colores del tema"_s, grid},
                             {u"Colores de la marca"_s, new Rejilla(3, marcas, 10)},
                             {u"Sombra de tarjeta"_s, new TarjetaConSombra}});
}

QWidget *letras() {
    QList<QWidget *> l;
    // Captures the list by reference, which is sound because it is called only within this
    // function.
    auto agregar = [&l](const QString &t, const Estilo &e) { l.append(new Texto(t, e)); };
    agregar(u"Manrope 22 · 700 · −0.03 em"_s,
            Letra::manrope(22, {.color = &Colores::tinta, .em = -0.03, .peso = 700}));
    agregar(u"Manrope 15 · 700 · Título de sección"_s,
            Letra::manrope(15, {.color = &Colores::tinta, .peso = 700}));
    agregar(u"Manrope 13.5 · 600 · Opción de la hoja"_s,
            Letra::manrope(13.5, {.color = &Colores::tintaMedia, .peso = 600}));
    // The letter pairs fi, fl and ffi are in the text so that a ligature, if one were applied,
    // could be seen.
    agregar(u"Manrope 12.5 · texto de cuerpo, fi fl ffi sin ligaduras"_s,
            Letra::manrope(12.5, {.color = &Colores::texto}));
    agregar(u"Manrope 11.5 · apagado"_s, Letra::manrope(11.5, {.color = &Colores::apagado}));
    agregar(u"SPACE MONO 10 · 0.08 EM · 17230-2019-00123"_s,
            Letra::mono(10, {.color = &Colores::tenue, .em = 0.08}));
    agregar(u"Space Mono 11.5 · 700 · $1,234,567.89 · 1.234.567"_s,
            Letra::mono(11.5, {.color = &Colores::tinta, .peso = 700}));
    auto *parrafo = new Texto(kParrafo, Letra::manrope(13, {.alto = 1.45, .color = &Colores::texto}));
    // The same text and style as `parrafo`, so that the limit of two lines is the only difference
    // between the two.
    auto *cortado = new Texto(kParrafo, Letra::manrope(13, {.alto = 1.45, .color = &Colores::texto}));
    cortado->setMaximoDeLineas(2);
    QList<QWidget *> formatos;
    // The inputs exercise the formatters' less plain cases: a case number without separators, a
    // negative amount, a name in capitals with a double space and a phrase all in capitals. The
    // list holds its strings until the loop ends, so the reference is valid on each turn.
    for (const QString &t : {formato::fecha(std::optional<QDate>(QDate(2024, 3, 5))),
                             formato::numeroDeCausa(u"17230201900123"_s),
                             formato::caratula(u"Pérez Andrade María"_s, u"Banco del Pacífico S.A."_s),
                             formato::miles(1234567), formato::dinero(-1234.5),
                             formato::enNombre(u"JUAN  PÉREZ"_s), formato::enFrase(u"NIEGA LA DEMANDA"_s)})
        formatos.append(new Texto(t, Letra::mono(11, {.color = &Colores::tintaMedia})));
    return capturas::pagina({{u"Estilos de letra"_s, columna(l, 8)},
                             {u"Párrafo con alto de línea 1.45"_s, parrafo},
                             {u"Cortado a 2 líneas"_s, cortado},
                             {u"Formatos"_s, columna(formatos, 4)}});
}

QWidget *marcas() {
    // The flag is what tells the still mark from the spinning one; both are put side by side
    // below.
    auto *giraQuieto = new IsotipoQueGira(false);
    auto *gira = new IsotipoQueGira(true);
    auto *titulo = new Texto(u"Compendio de jurisprudencia"_s,
                             Letra::manrope(18, {.color = &Colores::tinta, .em = -0.02, .peso = 800}));
    // `var(--c)` is a gap that `Svg` fills with the colour given under the key "c", so one drawing
    // serves for several colours. The key in the list and the name in the drawing must match.
    const QString lupa =
        u"<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"var(--c)\" stroke-width=\"2\" "
        u"stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\"><circle cx=\"11\" cy=\"11\" r=\"7\"/><path d=\"m20 20-3.5-3.5\"/></svg>"_s;
    // Has two gaps, "c" for the outline and "f" for the fill. With gold in both the star is solid;
    // with a fully transparent "f" only its outline remains.
    const QString estrella =
        u"<svg viewBox=\"0 0 24 24\" fill=\"var(--f)\" stroke=\"var(--c)\" stroke-width=\"2\" "
        u"stroke-linejoin=\"round\">"
        "<path d=\"m12 3 2.8 5.7 6.2.9-4.5 4.4 1.1 6.2L12 17.3 6.4 20.2l1.1-6.2L3 9.6l6.2-.9z\"/></svg>"_s;
    // The numbers in the captions repeat the arguments of the pieces beside them by hand, so the
    // two must be changed together.
    return capturas::pagina({
        {u"Marca 26 · 18 · 10 (inicio)"_s, fila({new Marca(26, 18, 10)})},
        {u"Marca 30 · 21 · 10 (bienvenida)"_s, fila({new Marca(30, 21, 10)})},
        {u"Marca 30 · 22 · 11 (acceso)"_s, fila({new Marca(30, 22, 11)})},
        {u"Isotipo 64 · 40 · 22 · 11, y en magenta"_s,
         fila({new Isotipo(64), new Isotipo(40), new Isotipo(22), new Isotipo(11),
               new Isotipo(40, Tinta(&Colores::magenta))})},
        {u"Isotipo que gira: quieto y girando"_s, fila({giraQuieto, gira})},
        {u"Logotipo 28"_s, fila({new Logotipo(28)})},
        {u"Con el isotipo"_s, new ConElIsotipo(titulo)},
        {u"Svg con huecos de color"_s,
         fila({new Svg(lupa, {{u"c"_s, &Colores::tintaMedia}}, 24),
               new Svg(lupa, {{u"c"_s, &Colores::magenta}}, 24),
               new Svg(estrella, {{u"c"_s, &Colores::oro}, {u"f"_s, &Colores::oro}}, 24),
               new Svg(estrella, {{u"c"_s, &Colores::oro}, {u"f"_s, QColor(0, 0, 0, 0)}}, 24),
               new Svg(iconoSvg(u"chevron_arriba"), {{u"c"_s, &Colores::tintaMedia}}, 16)})},
    });
}

QWidget *controles() {
    auto *boton = new BotonMagenta(u"Iniciar sesión"_s, [] {});
    // Gets an empty action, where `boton` gets one that does nothing when called; that and the
    // label set the busy sample apart, along with its own sizes.
    auto *ocupado = new BotonMagenta(u"Entrando…"_s, {}, 11, 15);
    auto *correo =
        new Campo(u"Correo electrónico"_s, {.pista = u"nombre@estudio.ec"_s, .autorrelleno = {u"email"_s}});
    auto *lleno = new Campo(u"Usuario"_s);
    lleno->setTexto(u"mperez"_s);
    // The focus is requested from the event loop, once this function has returned and the field
    // has its place in the page. The field's editor is also the timer's context, so the call is
    // dropped if it is destroyed first.
    QTimer::singleShot(0, lleno->controlador(), [e = lleno->controlador()] { e->setFocus(); });
    auto *clave = new Campo(u"Contraseña"_s, {.esClave = true});
    clave->setTexto(u"secreto123"_s);
    auto *claveVista = new Campo(u"Contraseña visible"_s, {.esClave = true});
    claveVista->setTexto(u"secreto123"_s);
    // Presses the field's own eye button, as a user would, so the password is shown through the
    // control's normal path. `clave` holds the same text without the press, for comparison.
    claveVista->ojo()->pulsar();
    auto *conError = new Campo(u"Código"_s, {.pista = u"6 dígitos"_s, .largoMaximo = 6, .conError = true});
    auto *inactivo = new Campo(u"Organización"_s, {.activo = false});
    inactivo->setTexto(u"Estudio Jurídico Andrade"_s);
    auto *largo = new TextoLargo(kParrafo, Letra::manrope(13, {.alto = 1.45, .color = &Colores::texto}), 3);
    // Starts like `largo`, with the same text and the limit of three lines, and is then toggled to
    // show the open state.
    auto *abierto = new TextoLargo(kParrafo, Letra::manrope(13, {.alto = 1.45, .color = &Colores::texto}), 3);
    abierto->alternar();
    // Fits within the three lines, the case in which there is nothing to expand.
    auto *corto = new TextoLargo(u"Un texto que cabe en sus líneas no ofrece «Ver más»."_s,
                                 Letra::manrope(13, {.alto = 1.45, .color = &Colores::texto}), 3);
    auto *franjaVerde = new ConFranja(&Colores::verde, 2, &Colores::superficie, Tinta(&Colores::borde), 10,
                                      QMarginsF(12, 10, 12, 10),
                                      new Texto(u"Acepta la demanda · Primera instancia"_s,
                                                Letra::manrope(13, {.color = &Colores::tinta, .peso = 600})));
    // Takes a fixed brand colour for its stripe and no border, while `franjaVerde` uses a theme
    // role and a border, so both ways of giving a colour are covered.
    auto *franjaVioleta = new ConFranja(
        marca::violeta(), 2, &Colores::acentoTenue, std::nullopt, 8, QMarginsF(12, 10, 12, 10),
        new Texto(u"Casación · resuelta"_s, Letra::manrope(13, {.color = &Colores::violeta, .peso = 600})));
    return capturas::pagina(
        {{u"Botón magenta"_s, columna({boton, ocupado})},
         {u"Campos"_s, columna({correo, lleno, clave, claveVista, conError, inactivo}, 14)},
         {u"Texto largo: cerrado, abierto y corto"_s, columna({largo, abierto, corto}, 14)},
         {u"Con franja"_s, columna({franjaVerde, franjaVioleta}, 10)}});
}

QWidget *esperas() {
    auto *esperando = new EsperaConTope([] {}, new Esqueleto(3));
    // The cap is shared by all waits, so the order counts: `esperando` is built before it is
    // changed, `vencida` while it is 1 ms, and it is set to 0 straight after so that the short cap
    // does not reach waits built later.
    paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds(1));
    auto *vencida = new EsperaConTope([] {}, new Esqueleto(3));
    paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds(0));
    QElapsedTimer reloj;
    reloj.start();
    // The wait expires through the event loop, so events are processed here until it does. The
    // one-second bound keeps the sample from hanging if it never expires. The caption speaks of 15
    // s, but only about a millisecond has to pass.
    while (!vencida->vencida() && reloj.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return capturas::pagina({{u"Esqueleto de 1 línea"_s, new Esqueleto(1)},
                             {u"Esqueleto de 4 líneas"_s, new Esqueleto(4)},
                             {u"Esperando"_s, esperando},
                             {u"Pasados 15 s"_s, vencida}});
}

QWidget *disposicion() {
    // The main box has a minimum height of 160 and the side one of 90, so that the sample also
    // shows how columns of unequal height are aligned.
    auto *principal = caja(u"Contenido principal: ocupa el ancho que queda."_s, &Colores::superficie, 160);
    auto *lateral = caja(u"Lateral de 300 a la derecha en ventanas anchas; debajo, a 12, en las demás."_s,
                         &Colores::acentoTenue, 90);
    // Seven cells in three columns make rows of 3, 3 and 1, which shows an incomplete last row.
    // The second cell's longer text makes the first row taller, and its neighbours show how they
    // take that height.
    QList<QWidget *> celdas;
    for (int i = 1; i <= 7; ++i)
        celdas.append(caja(i == 2
                               ? u"Celda 2 con un texto más largo que las demás para ver la fila estirada."_s
                               : u"Celda %1"_s.arg(i)));
    // The grid with a single column, where each cell has a row to itself.
    QList<QWidget *> una;
    for (int i = 1; i <= 3; ++i)
        una.append(caja(u"Fila %1"_s.arg(i)));
    return capturas::pagina(
        {{u"Columna (tope por clase de pantalla)"_s,
          caja(u"Columna: ancho completo en teléfono; 560 en vertical, 620 en horizontal."_s)},
         {u"Con lateral (300, separación 20)"_s, new ConLateral(principal, lateral, 300, 20)},
         {u"Rejilla de 3 columnas con 7 celdas"_s, new Rejilla(3, celdas, 10)},
         {u"Rejilla de 1 columna"_s, new Rejilla(1, una, 8)}});
}

// A long list that starts scrolled down, so both round buttons show.
QWidget *desplazamiento() {
    auto *lista = new QWidget;
    auto *c = new QVBoxLayout(lista);
    // Sixty rows give the list enough height to scroll. The dates start one day after the base:
    // row 1 is 2 January 2024 and row 60 is 1 March, as that February has 29 days.
    for (int i = 1; i <= 60; ++i)
        c->addWidget(new Texto(u"Movimiento %1 · %2"_s.arg(i).arg(
                                   formato::fecha(std::optional<QDate>(QDate(2024, 1, 1).addDays(i)))),
                               Letra::manrope(13, {.color = &Colores::tintaMedia})));
    auto *vista = new QScrollArea;
    vista->setFrameShape(QFrame::NoFrame);
    vista->setWidgetResizable(true);
    vista->setWidget(lista);
    // The two wrappers are nested: the button to go up encloses the scroll area, and the button to
    // go down encloses that result while still following the same scroll area. The outer one is
    // returned and owns the rest.
    auto *arriba = new ConIrArriba(vista, 24);
    auto *abajo = new ConIrAbajo(vista, arriba, 80);
    // The scroll bar has no useful maximum until the list is laid out, so the position is set from
    // the event loop. Stopping 100 px short of the end leaves room to scroll both ways, which both
    // buttons need; in a window tall enough to leave less than 100, Qt clamps the value to the
    // top.
    QTimer::singleShot(0, vista, [vista] {
        vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->maximum() - 100);
    });
    return abajo;
}

// The names identify the samples, so each must be unique. The hero needs the cast because a
// lambda's return type is deduced from its body, and it would otherwise be `Hero *`. The two
// samples returned whole, without `capturas::pagina`, pass false as the last flag.
capturas::Registrar registrar({
    {u"piezas-colores"_s, colores},
    {u"piezas-letras"_s, letras},
    {u"piezas-marca"_s, marcas},
    {u"piezas-controles"_s, controles},
    {u"piezas-esperas"_s, esperas},
    {u"piezas-disposicion"_s, disposicion},
    {u"piezas-hero"_s, [] { return static_cast<QWidget *>(new Hero); }, false},
    {u"piezas-desplazamiento"_s, desplazamiento, false},
});

} // namespace
