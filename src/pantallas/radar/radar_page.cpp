/*
 * Builds the radar page and keeps it in step with its controller. The constructor makes the
 * widgets and wires them, then draws once and asks for the first read; after that the controller's
 * `cambio` signal runs _redibujar(), which reads the controller's state afresh and pushes it into
 * the widgets. User actions travel the other way: the field, the filters, the cards and the
 * channel switches call the controller, and what they change comes back through that same signal.
 * Tirador turns a drag on the list into refrescar(), which F5 also calls. CuerpoDelTablero
 * measures and places the two columns with one calculation, so the height it reports and the
 * layout it applies agree.
 */
#include "radar_page.h"

#include "comun_del_radar.h"
#include "lectura.h"
#include "marca/iconos.h"
#include "marca/marca.h"
#include "piezas/accesible.h"
#include "piezas/caja.h"
#include "piezas/campo.h"
#include "piezas/destinos.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/enlace_pendiente.h"
#include "piezas/espera.h"
#include "piezas/ir_arriba.h"
#include "piezas/pila.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "piezas/trazos.h"
#include "piezas_del_radar.h"
#include "runtime/reloj.h"
#include "tarjetas_del_radar.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavia::radar {

// The pull-to-refresh spinner: a magenta arc that turns while the board is read.
class Girador : public QWidget {
public:
    explicit Girador(QWidget *padre) : QWidget(padre) {
        setFixedSize(28, 28);
        // The spinner lies over the list's viewport, so a press on it has to fall through to the
        // list beneath, where Tirador is listening.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        _vuelta.setStartValue(0.0);
        _vuelta.setEndValue(360.0);
        _vuelta.setDuration(900);
        // -1 loops until girar(false) stops it; at 900 ms a turn, 10 degrees pass every 25 ms.
        _vuelta.setLoopCount(-1);
        connect(&_vuelta, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _angulo = v.toReal();
            update();
        });
        hide();
    }
    // raise() is repeated on each showing because the scrolling content is a sibling in the same
    // viewport and could otherwise cover the spinner.
    void girar(bool si) {
        if (si) {
            show();
            raise();
            _vuelta.start();
        } else {
            _vuelta.stop();
            hide();
        }
    }
    // Shows the arc at rest, turned by how far the pull has gone, without starting the animation.
    // Tirador passes at most 1, so half a pull gives 150 degrees and a full one 300; if the
    // animation is already running, its next tick overwrites the angle.
    void tirar(qreal fraccion) {
        _angulo = fraccion * 300;
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::de().superficie);
        p.drawEllipse(QRectF(rect()));
        QPen lapiz(marca::magenta(), 2.5);
        lapiz.setCapStyle(Qt::RoundCap);
        p.setPen(lapiz);
        // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock. The
        // minus sign makes a growing angle turn clockwise: at 90 the start is -1440, six o'clock.
        // The span of 270 leaves a quarter open, and the inset of 6 keeps the 2.5 pen well inside
        // the disc.
        p.drawArc(QRectF(rect()).adjusted(6, 6, -6, -6), int(-_angulo * 16), 270 * 16);
    }

private:
    QVariantAnimation _vuelta;
    qreal _angulo = 0;
};

// The board's scrolling content: the main column and the side column in one column capped at 1060
// and centred, side by side (the side one 300 wide, 16 apart, both top-aligned) when the window is
// wide, else the side one 12 under the main one; the side margin left and right, 73 under it all.
// Laid out by hand, not by QLayouts: a layout stops at 524,287 px, and the cards of a board of
// thousands of cases are taller than that.
class CuerpoDelTablero : public QWidget {
public:
    static constexpr int kTope = 1060;
    static constexpr int kLateral = 300;

    // Becomes the parent of both columns, so they are destroyed with it and their geometry is in
    // its coordinates.
    CuerpoDelTablero(PilaSinTope *principal, QWidget *lateral) : _principal(principal), _lateral(lateral) {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // With no layout on this widget, the scroll area looks at this flag of the size policy to
        // decide whether to ask heightForWidth(). Overriding hasHeightForWidth() alone would not
        // be enough.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        // It paints nothing of its own: a longer board repaints only what it shows anew.
        setAttribute(Qt::WA_StaticContents);
        principal->setParent(this);
        lateral->setParent(this);
    }
    void setMargen(int margen) {
        _margen = margen;
        _disponer();
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures without moving anything, so it can be asked about widths that are never applied.
    int heightForWidth(int ancho) const override { return _partes(ancho).alto; }
    // Its height follows its width (the scroll area asks heightForWidth); a hint of another width
    // would lay the whole board out at that width for nothing.
    QSize sizeHint() const override { return {kTope, height()}; }

protected:
    bool event(QEvent *e) override {
        // Its two columns have no QLayout over them: a new height of either comes here.
        if (e->type() == QEvent::LayoutRequest) {
            _disponer();
            ajustarEnSuArea(this);
            return true;
        }
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        _disponer();
    }

private:
    struct Partes {
        QRect principal;
        QRect lateral;
        int alto = 0;
    };
    // Works out both columns for a width. For a wide window with `ancho` 1200 and a margin of 16:
    // 1168 is available, the column is capped at 1060 and starts at 16 + 54 = 70; the main part
    // takes 1060 - 300 - 16 = 744 and the side one starts at 830 and ends at 1130, which leaves
    // the same 70 at the right. On a phone the cap does not apply. The max(0, ...) calls keep a
    // very narrow window from producing negative widths.
    Partes _partes(int ancho) const {
        const int disponible = std::max(0, ancho - 2 * _margen);
        const int columna = Tamano::de(this) == Tamano::telefono ? disponible : std::min(disponible, kTope);
        const int x = _margen + (disponible - columna) / 2;
        Partes r;
        if (esAncha(this)) {
            const int anchoPrincipal = std::max(0, columna - kLateral - 16);
            r.principal = QRect(x, 0, anchoPrincipal, altoEn(_principal, anchoPrincipal));
            r.lateral = QRect(x + anchoPrincipal + 16, 0, kLateral, altoEn(_lateral, kLateral));
            r.alto = std::max(r.principal.height(), r.lateral.height());
        } else {
            r.principal = QRect(x, 0, columna, altoEn(_principal, columna));
            // QRect::bottom() is top + height - 1, hence the + 1: a main column 500 high has its
            // bottom at 499, and the side one starts at 512.
            r.lateral = QRect(x, r.principal.bottom() + 1 + 12, columna, altoEn(_lateral, columna));
            r.alto = r.lateral.bottom() + 1;
        }
        r.alto += 73;
        return r;
    }
    // Uses the width the widget has now, so it must run again whenever the width, the margin or
    // the height of a column changes.
    void _disponer() {
        const Partes p = _partes(width());
        _principal->setGeometry(p.principal);
        _lateral->setGeometry(p.lateral);
    }

    PilaSinTope *_principal = nullptr;
    QWidget *_lateral = nullptr;
    int _margen = 0;
};

namespace {

// A drag down on the list while it is at its top pulls the board: past kTirar it re-reads it.
class Tirador : public QObject {
public:
    static constexpr int kTirar = 72;

    // The list is its QObject parent, so whoever creates it need not keep or delete it. It filters
    // the viewport, which also receives the mouse events that the widgets within it ignore.
    Tirador(QScrollArea *lista, Girador *girador, std::function<void()> alSoltar)
        : QObject(lista), _lista(lista), _girador(girador), _alSoltar(std::move(alSoltar)) {
        lista->viewport()->installEventFilter(this);
    }

protected:
    // Watches without consuming: the false at the end lets the event go on to the list in each
    // case. A pull lasts from a left press with the list at its top, which fills `_desde`, to the
    // release, which empties it; moves and releases outside a pull do nothing.
    bool eventFilter(QObject *, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            // Each press starts afresh, so a pull that lost its release does not leak into the
            // next one, and a press further down the list leaves `_desde` empty.
            _desde.reset();
            if (m->button() == Qt::LeftButton &&
                _lista->verticalScrollBar()->value() == _lista->verticalScrollBar()->minimum())
                _desde = m->position().y();
            break;
        }
        case QEvent::MouseMove:
            if (_desde) {
                const qreal tirado = static_cast<QMouseEvent *>(e)->position().y() - *_desde;
                // The first 8 px count as a tap, not a pull. From there the fraction grows with
                // the drag: 36 px gives 0.5, and from 72 on it stays at 1.
                if (tirado > 8)
                    _girador->tirar(std::min(1.0, tirado / kTirar));
            }
            break;
        case QEvent::MouseButtonRelease:
            if (_desde) {
                const qreal tirado = static_cast<QMouseEvent *>(e)->position().y() - *_desde;
                // The distance has been taken by now; the pull is closed before the callback runs,
                // whatever that sets off.
                _desde.reset();
                // At 72 px or more the spinner is left to the callback, which sets it turning; a
                // shorter pull is abandoned and hides it here.
                if (tirado >= kTirar)
                    _alSoltar();
                else
                    _girador->girar(false);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QScrollArea *_lista = nullptr;
    Girador *_girador = nullptr;
    std::function<void()> _alSoltar;
    // Where the press that opened the pull landed, in the viewport's vertical coordinate; empty
    // when no pull is under way.
    std::optional<qreal> _desde;
};

// The "Avisos" button of the header.
class BotonAvisos : public Pulsable {
public:
    BotonAvisos(std::function<void()> alPulsar, QWidget *padre)
        : Pulsable(nullptr, std::move(alPulsar), u"Avisos"_s, 44, padre) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setRadioDelFoco(9);
        seguirAlTema(this);
    }
    // Adds up what paintEvent() sets side by side: 10 of inset, the 13 of the bell, 6 of gap, the
    // word, 10 of inset. The word is painted at 10 + 13 + 6 = 29 from the left, so a change to one
    // of these numbers has to be made in both places.
    QSize sizeHint() const override {
        return QSize(qCeil(10 + 13 + 6 + anchoDe(u"Avisos"_s, estilo()) + 10), 44);
    }
    QRectF cajaDelFoco() const override { return caja(); }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Aspecto{.relleno = Tinta(&Colores::superficie), .borde = Tinta(&Colores::borde), .radio = 9}.pintar(
            p, caja(), c);
        const QRectF k = caja();
        trazos::pintar(p, QRectF(k.left() + 10, k.center().y() - 6.5, 13, 13), iconoSvg(u"campana"),
                       c.tintaMedia);
        const Estilo e = estilo();
        p.setFont(e.fuente);
        p.setPen(c.tintaMedia);
        p.drawText(QPointF(k.left() + 29, k.top() + (k.height() - e.altoDeLinea()) / 2 + e.lineaBase()),
                   u"Avisos"_s);
    }

private:
    static Estilo estilo() { return Letra::manrope(11.5, {.peso = 600}); }
    // The visible box is 30 high inside a button 44 high that takes the taps: 7 above it and 44 -
    // 7 - 30 = 7 below.
    QRectF caja() const { return QRectF(0, 7, width(), 30); }
};

} // namespace

// The controller is created in the initialiser list, as a child of the page, because the callbacks
// built in the body reach it through `_c`. The drawing and the reads come at the end, since
// _redibujar() uses nearly every widget without testing its pointer.
RadarPage::RadarPage(const Radar &radar, Contador &refresco, std::function<void(bool)> alCambiarSinRevisar,
                     QWidget *padre)
    : QWidget(padre), _c(new ControladorDelTablero(radar, this)) {
    setObjectName(u"RadarPage"_s);
    // Set before the first read is asked for below, so that the first answer is heard too.
    _c->alCambiarSinRevisar = std::move(alCambiarSinRevisar);

    // Header.
    auto *cabecera = new QWidget;
    auto *cc = columnaEn(cabecera, 6);
    auto *fila = new QWidget;
    auto *ff = filaEn(fila, 8);
    ff->addWidget(new ConElIsotipo(texto(u"Radar de Expedientes"_s,
                                         Letra::manrope(19, {.color = &Colores::tinta, .peso = 800}))),
                  1, Qt::AlignVCenter);
    ff->addWidget(new BotonAvisos([this] { _abrirAvisos(); }, nullptr), 0, Qt::AlignVCenter);
    cc->addWidget(fila);
    cc->addWidget(
        texto(u"TavIA vigila tus causas y te avisa cuando se mueven. Tú no entras a revisar: te avisan."_s,
              Letra::manrope(12, {.alto = 1.5, .color = &Colores::apagado})));
    auto *margenDeCabecera = new QWidget;
    auto *mc = columnaEn(margenDeCabecera);
    mc->addWidget(new Columna(cabecera, 1060));

    // Main column.
    _principal = new PilaSinTope;
    _indicadores = new Indicadores;
    _principal->agregar(_indicadores);

    auto *alta = new QWidget;
    auto *ca = columnaEn(alta, 8);
    ca->addWidget(new Rotulo(u"Seguir una causa"_s, Rotulo::Opciones{.negrita = true}));
    ca->addWidget(texto(u"cualquier materia de la Función Judicial · no entra al Compendio"_s,
                        Letra::mono(9, {.color = &Colores::apagado})));
    ca->addWidget(new TextoConTramos(
        {{u"Por su número de juicio, 14 dígitos, "_s, std::nullopt, std::nullopt},
         {u"como está en el expediente"_s, 700, std::nullopt},
         {u": con guiones o sin ellos. No se busca por nombre: el portal pide el número."_s, std::nullopt,
          std::nullopt}},
        Letra::manrope(12, {.alto = 1.55, .color = &Colores::texto})));
    auto *dentroDelCampo = new QWidget;
    auto *fc = filaEn(dentroDelCampo, 8);
    auto *campo = new EntradaDeCampo;
    _campo = campo;
    campo->setObjectName(u"numeroDeJuicio"_s);
    campo->setFondo(Tinta(&Colores::hundido));
    campo->setFont(Letra::mono(13).fuente);
    campo->setPlaceholderText(u"17456-2024-03821"_s);
    // Steers the input method only; what is typed or pasted gets its form in _alEditar().
    campo->setInputMethodHints(Qt::ImhDigitsOnly);
    campo->setAccessibleName(u"Número de juicio"_s);
    fc->addWidget(campo, 1);
    _contador = texto(u"0 / 14"_s, Letra::mono(10.5, {.color = &Colores::apagado}));
    fc->addWidget(_contador, 0, Qt::AlignVCenter);
    ca->addWidget(
        new Caja(dentroDelCampo,
                 Aspecto{.relleno = Tinta(&Colores::hundido), .borde = Tinta(&Colores::borde), .radio = 10},
                 QMarginsF(12, 8, 12, 8)));
    _seguir =
        new BotonDelRadar(u"Seguir una causa"_s, {}, {.compacto = false, .conMas = true, .ajustado = false});
    ca->addWidget(_seguir);
    // A lasting, empty slot: _redibujarAlta() puts the confirmation step in it and takes it out
    // again without touching the rest of the box.
    auto *cajaConfirmar = new QWidget;
    _cajaConfirmar = columnaEn(cajaConfirmar);
    ca->addWidget(cajaConfirmar);
    _aviso = texto({}, Letra::manrope(12, {.alto = 1.5, .color = &Colores::tintaMedia}));
    _aviso->hide();
    ca->addWidget(_aviso);
    _principal->agregar(
        new Caja(
            alta,
            Aspecto{.relleno = Tinta(&Colores::superficie), .borde = Tinta(&Colores::borde), .radio = 12},
            QMarginsF(16, 15, 16, 15)),
        12);

    auto *avisos = new QWidget;
    _avisos = columnaEn(avisos, 12);
    _principal->agregar(avisos, 12);
    _error = new TextoDeFallo({});
    _error->hide();
    _principal->agregar(_error, 12);
    // Besides its own message it is the reference that _redibujar() hands to insertar() to place
    // the waiting skeleton, so it has to stay in `_principal`.
    _vacia = new Vacia([this] { _irAlAlta(); });
    _vacia->hide();
    _principal->agregar(_vacia, 12);
    _filtros = new Filtros([this](Filtro f) { _c->elegir(f); });
    _filtros->hide();
    _principal->agregar(_filtros, 12);
    _modelo = new ModeloDelRadar(this);
    _causas = new ListaDelRadar(_modelo);
    _causas->setAlAccionar([this](AccionDeTarjeta accion, const RadarCausa &causa) {
        switch (accion) {
        case AccionDeTarjeta::abrir:
            _abrirElExpediente(causa.idJuicio);
            break;
        case AccionDeTarjeta::silenciar:
            _c->alternarSilencio(causa);
            break;
        case AccionDeTarjeta::dejar:
            _c->dejar(causa.idJuicio);
            break;
        // The list opens and closes a movement by itself in accionar() and does not pass this
        // action on; the case is here to complete the switch.
        case AccionDeTarjeta::verMas:
            break;
        }
    });
    _causas->hide();
    _principal->agregar(_causas, 12);
    _ningunaEnElGrupo =
        texto(u"Ninguna causa en este grupo."_s, Letra::manrope(12.5, {.color = &Colores::apagado}));
    _ningunaEnElGrupo->hide();
    _principal->agregar(_ningunaEnElGrupo, 12);
    _comoSeRecoge = texto({}, Letra::manrope(10.5, {.alto = 1.5, .color = &Colores::apagado}));
    _comoSeRecoge->hide();
    _principal->agregar(_comoSeRecoge, 12);

    // Side column.
    auto *lateral = new QWidget;
    auto *cl = columnaEn(lateral, 12);
    // Each switch sends its own value and leaves the other one empty, so a tap on one channel says
    // nothing about the other.
    _canales = new ComoTeAvisamos([this](bool v) { _c->cambiarAviso(v, std::nullopt); },
                                  [this](bool v) { _c->cambiarAviso(std::nullopt, v); });
    cl->addWidget(_canales);
    _ultimos = new UltimosAvisos;
    cl->addWidget(_ultimos);
    cl->addStretch(1);

    // The scrolling list.
    _contenido = new CuerpoDelTablero(_principal, lateral);
    _lista = new QScrollArea;
    _lista->setObjectName(u"tablero"_s);
    _lista->setWidget(_contenido);
    // Makes the area give the body the viewport's width and ask it for the height that goes with
    // it; the body would otherwise keep a size of its own and not follow the window.
    _lista->setWidgetResizable(true);
    _lista->setFrameShape(QFrame::NoFrame);
    _lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _lista->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns this property on for the widget it receives.
    _contenido->setAutoFillBackground(false);
    sinParadaDelTabulador(_lista);
    auto *irArriba = new ConIrArriba(_lista, 13);
    // A child of the viewport, not of the body, so it stays in place while the board scrolls.
    _girador = new Girador(_lista->viewport());
    new Tirador(_lista, _girador, [this] { refrescar(); });

    auto *capa = columnaEn(this);
    capa->addWidget(margenDeCabecera);
    capa->addWidget(irArriba, 1);
    // Gives the header and the body the same side margin, so their columns line up, and centres
    // the spinner: in a viewport 400 wide it goes to (400 - 28) / 2 = 186. It runs once below for
    // the first layout and is then left to the window watcher.
    const auto margenes = [this, margenDeCabecera] {
        const int m = int(margenLateral(this));
        margenDeCabecera->layout()->setContentsMargins(m, 4, m, 12);
        _contenido->setMargen(m);
        _girador->move((_lista->viewport()->width() - _girador->width()) / 2, 8);
    };
    new VigiaDeVentana(this, margenes);
    margenes();

    // The follow field and its button.
    connect(campo, &QLineEdit::textEdited, this, &RadarPage::_alEditar);
    connect(campo, &QLineEdit::returnPressed, this, &RadarPage::_pedirSeguir);
    // clear() sends no textEdited, so the counter and the button are brought up to date by hand.
    connect(_c, &ControladorDelTablero::seguida, this, [this] {
        _campo->clear();
        _redibujarAlta();
    });
    connect(_c, &ControladorDelTablero::cambio, this, &RadarPage::_redibujar);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 counts while the focus is in this page or in something within it, not anywhere in the
    // window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &RadarPage::refrescar);

    // The outside counter re-reads the channel switches as well as the board; a pull or F5
    // re-reads just the board.
    connect(&refresco, &Contador::cambio, this, [this] {
        _c->consultar();
        _c->leerAvisos();
    });
    connect(&enlacePendiente(), &EnlacePendiente::cambio, this, &RadarPage::_alEnlace);

    _redibujar();
    _c->consultar();
    // A link set before this page existed has already sent its signal, so it is looked up once,
    // when control is back in the event loop and the constructor has finished.
    QTimer::singleShot(0, this, &RadarPage::_alEnlace);
    _c->leerAvisos();
    seguirAlTema(this);
}

RadarPage::~RadarPage() = default;

QStringList RadarPage::causasVisibles() const {
    return _modelo->ids();
}

// `_refrescando` drops further requests, such as a held F5, until the read ends. The flag and the
// spinner are released whatever the read brought, and its result is not looked at here because the
// board arrives through `cambio`. The page is the context of the callback, so it does not run once
// the page is gone.
void RadarPage::refrescar() {
    if (_refrescando)
        return;
    _refrescando = true;
    _girador->girar(true);
    QCoro::connect(_c->consultar(), this, [this](const std::optional<RadarTablero> &) {
        _refrescando = false;
        _girador->girar(false);
    });
}

// Can run on every signal, even when nothing differs: the parts that are costly or would lose the
// focus compare before they rebuild.
void RadarPage::_redibujar() {
    const std::optional<RadarTablero> &t = _c->tablero();
    _indicadores->poner(t, _c->cargando());
    _redibujarAlta();

    const QStringList avisos = t ? t->avisos : QStringList();
    if (avisos != _avisosMostrados) {
        _avisosMostrados = avisos;
        // takeAt() hands over the layout item but leaves its widget alive under the same parent,
        // so both have to be deleted.
        while (QLayoutItem *i = _avisos->takeAt(0)) {
            delete i->widget();
            delete i;
        }
        for (const QString &a : avisos)
            _avisos->addWidget(new AvisoDorado(std::nullopt, a));
    }
    _avisos->parentWidget()->setVisible(!avisos.isEmpty());

    const QString error = _c->error().value_or(QString());
    _error->setTexto(error);
    _error->setVisible(!error.isEmpty());

    // Only a read with no board to show brings up the skeleton. Once a board is held, later reads
    // leave it in view.
    if (_c->cargando() && !t) {
        if (!_espera) {
            _espera = new EsperaConTope([this] { _c->consultar(); }, new Esqueleto(4));
            _principal->insertar(_vacia, _espera, 12);
        }
    } else if (_espera) {
        // `_espera` is a QPointer and becomes null by itself here, so the next wait builds a new
        // one.
        delete _espera;
    }
    // Until a read has answered, neither the empty message nor the filters show: having no board
    // is not the same as having a board without cases.
    _vacia->setVisible(t && t->causas.isEmpty());
    _filtros->setVisible(t && !t->causas.isEmpty());
    _filtros->poner(_c->filtro());
    _redibujarCausas();

    _comoSeRecoge->setVisible(t && t->comoSeRecoge);
    if (t && t->comoSeRecoge)
        _comoSeRecoge->setTexto(*t->comoSeRecoge);

    _canales->poner(_c->avisos());
    _ultimos->poner(t ? t->causas : QList<RadarCausa>(), svc::Reloj::hoy());
}

void RadarPage::_redibujarAlta() {
    const QString digitos = lectura::soloDigitos(_campo->text());
    _contador->setTexto(QString::number(digitos.size()) + u" / 14"_s);
    const bool valido = digitos.size() == 14 && !_c->ocupado();
    // The button gets an action only with exactly 14 digits and no operation under way; otherwise
    // it gets an empty function.
    _seguir->poner(u"Seguir una causa"_s,
                   valido ? std::function<void()>([this] { _pedirSeguir(); }) : std::function<void()>());

    const std::optional<QString> &pendiente = _c->pendiente();
    const std::optional<QString> altaEs = _c->tablero() ? _c->tablero()->altaEs : std::nullopt;
    // One string for all that the confirmation box shows: the number, the `altaEs` text and
    // whether the controller is busy. While it stays the same the box is left alone, with its
    // focus; when the busy state flips, the last character goes from 0 to 1 and the box is
    // rebuilt. QChar(1) keeps the number and the text from running together. With nothing pending
    // the string is empty and the box goes.
    const QString clave =
        pendiente ? *pendiente + QChar(1) + altaEs.value_or(QString()) + (_c->ocupado() ? u"1"_s : u"0"_s)
                  : QString();
    if (clave != _confirmado) {
        _confirmado = clave;
        // Both are read before the old box is hidden, because hiding it takes the focus away from
        // the button inside.
        const bool teniaFoco = _confirmar && _confirmar->isAncestorOf(QApplication::focusWidget());
        const bool habia = _confirmar != nullptr;
        // Its own button may be what changed the state: it goes once that tap has ended.
        if (_confirmar) {
            _confirmar->hide();
            _cajaConfirmar->removeWidget(_confirmar);
            _confirmar->deleteLater();
        }
        _confirmar = nullptr;
        if (pendiente) {
            // The number is read from the controller at the tap. The box stands only while one is
            // pending, which is what the dereference relies on.
            _confirmar = new Confirmar(
                *pendiente, altaEs, _c->ocupado(), [this] { _c->seguir(*_c->pendiente()); },
                [this] { _c->descartar(); });
            _cajaConfirmar->addWidget(_confirmar);
            // A box that replaces another takes the focus only if the old one had it; otherwise
            // the keyboard stays where the user left it.
            if (teniaFoco)
                _confirmar->descartar()->setFocus(Qt::OtherFocusReason);
            else if (!habia)
                // The step that appears takes the keyboard from the field or button that asked for
                // it, on its first choice.
                accesible::darElTeclado(_cajaConfirmar->parentWidget());
        } else if (teniaFoco) {
            // The step is gone and it held the keyboard, so the focus returns to the field instead
            // of being lost.
            _campo->setFocus(Qt::OtherFocusReason);
        }
    }
    const QString aviso = _c->aviso().value_or(QString());
    _aviso->setTexto(aviso);
    _aviso->setVisible(!aviso.isEmpty());
}

void RadarPage::_redibujarCausas() {
    const std::optional<RadarTablero> &t = _c->tablero();
    QList<RadarCausa> causas = t && !t->causas.isEmpty() ? _c->causasDelFiltro() : QList<RadarCausa>();
    // A case the service lists twice is one card; the list as read is kept when none is.
    QSet<QString> vistas;
    vistas.reserve(causas.size());
    // A set that does not grow on an insert already held the number. For A, B, A the third insert
    // leaves the size at 2 and the search stops there.
    const bool conRepetidas = std::any_of(causas.cbegin(), causas.cend(), [&vistas](const RadarCausa &c) {
        const qsizetype antes = vistas.size();
        vistas.insert(c.idJuicio);
        return vistas.size() == antes;
    });
    if (conRepetidas) {
        // The search left numbers in the set; without emptying it, the second pass would drop the
        // first card of a case too. Of A, B, A it keeps A, B, in their order.
        vistas.clear();
        causas.removeIf([&vistas](const RadarCausa &c) {
            const bool repetida = vistas.contains(c.idJuicio);
            vistas.insert(c.idJuicio);
            return repetida;
        });
    }
    _modelo->poner(causas, svc::Reloj::hoy(), !_c->ocupado());
    _causas->setVisible(!causas.isEmpty());
    // Tells an empty group from an empty board: this line needs cases on the board but none in the
    // chosen filter, while `_vacia` covers a board with none.
    _ningunaEnElGrupo->setVisible(t && !t->causas.isEmpty() && causas.isEmpty());
}

void RadarPage::_alEditar(const QString &texto) {
    const QString forma = lectura::conFormaDeJuicio(texto);
    // Written back only when the form differs, since setText() also clears the field's undo
    // history.
    if (forma != texto)
        _campo->setText(forma);
    _campo->setCursorPosition(int(forma.size()));
    _campo->deselect();
    // A number waiting for confirmation no longer matches the field once the field is edited.
    _c->descartar();
    _redibujarAlta();
}

// Return in the field gets here even when the button has no action, so the same conditions are
// tested again. It only proposes the number; following it waits for the confirmation step.
void RadarPage::_pedirSeguir() {
    if (_c->ocupado() || lectura::soloDigitos(_campo->text()).size() != 14)
        return;
    _c->proponer(_campo->text());
}

void RadarPage::_alEnlace() {
    const std::optional<EnlaceDelRadar> enlace = enlacePendiente().valor();
    if (!enlace)
        return;
    // Taken before it is acted on, so that of several calls waiting to run just the first one
    // handles the link.
    enlacePendiente().poner(std::nullopt);
    // After the next frame, so that the main page has brought the radar forward first.
    QTimer::singleShot(0, this, [this, e = *enlace] {
        // A refresh can go along with either destination; when a link names both a case and the
        // alerts, the case wins.
        if (e.refrescar)
            _c->consultar();
        if (e.idJuicio)
            _abrirElExpediente(*e.idJuicio);
        else if (e.avisos)
            _abrirAvisos();
    });
}

// The board is read again once the visit to the case has finished, since what was seen there can
// change its card. The watcher is connected before it gets its future, so that one already
// finished is not missed, and it is deleted after its single use.
void RadarPage::_abrirElExpediente(const QString &idJuicio) {
    auto *vigia = new QFutureWatcher<void>(this);
    connect(vigia, &QFutureWatcher<void>::finished, this, [this, vigia] {
        vigia->deleteLater();
        _c->consultar();
    });
    vigia->setFuture(rutas::abrir(this, rutas::Expediente{idJuicio}, {.desde = u"Radar"_s}));
}

void RadarPage::_abrirAvisos() {
    // What the user saves there must reach the board's switches before they post again.
    auto *vigia = new QFutureWatcher<void>(this);
    connect(vigia, &QFutureWatcher<void>::finished, this, [this, vigia] {
        vigia->deleteLater();
        _c->leerAvisos();
    });
    vigia->setFuture(rutas::abrir(this, rutas::Avisos{}, {.desde = u"Radar"_s}));
}

void RadarPage::_irAlAlta() {
    // With no start value the animation sets out from wherever the bar is, and it deletes itself
    // when it stops.
    auto *animacion = new QPropertyAnimation(_lista->verticalScrollBar(), "value", this);
    animacion->setDuration(250);
    animacion->setEasingCurve(QEasingCurve::OutCubic);
    animacion->setEndValue(_lista->verticalScrollBar()->minimum());
    animacion->start(QAbstractAnimation::DeleteWhenStopped);
    _campo->setFocus(Qt::OtherFocusReason);
}

} // namespace tavia::radar
