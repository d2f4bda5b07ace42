/*
 * Shows one wording of an article as a page and sets it beside another wording of the same
 * article. RedaccionPage loads the wording by id and draws it, then asks for the article's
 * timeline and its name without making one wait for the other. The timeline feeds the side list,
 * LasRedacciones, and the Comparador, which goes into a slot the page left for it. The coroutines
 * check through a QPointer after each wait that their widget still exists. Page, list and
 * comparator keep their data in members and rebuild their children from it in _pintar, so child
 * pointers last only until the next repaint. NormativaApi is held by reference and must outlive
 * them.
 */
#include "redaccion_page.h"
#include "common/intentar.h"

#include "articulo_page.h"
#include "caja_de_version.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/abrir.h"
#include "piezas/caja.h"
#include "piezas/capas.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/hoja.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "piezas/trazos.h"
#include "piezas_de_normativa.h"
#include "proxy/pdf_del_servidor.h"
#include "tema/tema.h"
#include "texto_con_tablas.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

using namespace formato;

namespace {

const QColor kRosa(0xE8, 0x5A, 0xA6);
const QString kNoSePudoComparar = u"No se pudo comparar en este momento."_s;

// An absent value and one of blanks both come out as an empty string, so callers need a single
// isEmpty() test.
QString recortado(const std::optional<QString> &t) {
    return t.value_or(QString()).trimmed();
}

// A stroked icon from the brand's set in one colour.
class Trazo : public QWidget {
public:
    Trazo(QString svg, Tinta color, qreal lado) : _svg(std::move(svg)), _color(color) {
        setFixedSize(int(lado), int(lado));
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ink is resolved against the current colours on each paint, not stored as a fixed
        // colour, so a repaint after a theme change is enough.
        trazos::pintar(p, QRectF(rect()), _svg, _color.en(Colores::de()));
    }

private:
    QString _svg;
    Tinta _color;
};

Texto *explica(const QString &texto) {
    return new Texto(texto, Letra::manrope(11, {.alto = 1.5, .color = &Colores::apagado}));
}

} // namespace

// ---- Chip and copy ------------------------------------------------------------------------------

ChipDeRedaccion::ChipDeRedaccion(const QString &texto, std::function<void()> alPulsar, bool flecha,
                                 QWidget *padre)
    : QWidget(padre) {
    // Text and optional chevron sit in a row, the row in a rounded box, and the box in the button,
    // so the whole chip takes the press. The focus ring uses the box's radius of 7 to follow its
    // corners.
    auto *dentro = new QWidget;
    auto *fila = new QHBoxLayout(dentro);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(5);
    _texto = new Texto(texto, Letra::manrope(11, {.color = &Colores::texto}));
    _texto->setMaximoDeLineas(1);
    fila->addWidget(_texto, 0, Qt::AlignVCenter);
    if (flecha)
        fila->addWidget(new Trazo(iconoSvg(u"chevron_abajo"), &Colores::texto, 10), 0, Qt::AlignVCenter);
    auto *caja = new Caja(dentro, {.relleno = &Colores::acentoTenue, .borde = &Colores::borde, .radio = 7},
                          QMarginsF(9, 5, 9, 5));
    _boton = new Pulsable(caja, std::move(alPulsar), texto);
    _boton->setRadioDelFoco(7);
    auto *capa = new QHBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(_boton);
    // The stretch takes the spare width, so the chip keeps its own size at the left of a wide
    // column.
    capa->addStretch(1);
}

QString ChipDeRedaccion::texto() const {
    return _texto->texto();
}

// The button carries its own label besides the visible text; both change together, or the label
// would go on naming the old text.
void ChipDeRedaccion::setTexto(const QString &texto) {
    _texto->setTexto(texto);
    _boton->setEtiqueta(texto);
}

Copiar::Copiar(QString texto, QWidget *padre) : QWidget(padre), _texto(std::move(texto)) {
    _chip = new ChipDeRedaccion(
        u"Copiar"_s, [this] { copiar(); }, false);
    columnaEn(this)->addWidget(_chip);
    // The timer is a member: it stops when the chip goes.
    _reinicio.setSingleShot(true);
    _reinicio.setInterval(kMsCopiado);
    connect(&_reinicio, &QTimer::timeout, this, [this] {
        _copiado = false;
        _chip->setTexto(u"Copiar"_s);
    });
}

// Starting a timer that is already running restarts it: a second tap 1.5 s after the first keeps
// "Copiado" until 3.5 s, not 2 s.
void Copiar::copiar() {
    QGuiApplication::clipboard()->setText(_texto);
    _copiado = true;
    _chip->setTexto(u"Copiado"_s);
    _reinicio.start();
}

// ---- Comparator ---------------------------------------------------------------------------------

Comparador::Comparador(LineaDeTiempo linea, Redaccion actual, const NormativaApi &api,
                       std::optional<QString> nombre, QWidget *padre)
    : QWidget(padre), _linea(std::move(linea)), _actual(std::move(actual)), _api(api),
      _nombre(std::move(nombre)) {
    // With no candidates the widget hides and _chip stays null, which is what _pintar tests before
    // drawing. _elegida stays empty too, so comparar() ends without asking the server.
    auto *capa = columnaEn(this);
    const QList<Redaccion> candidatas = this->candidatas();
    if (candidatas.isEmpty()) {
        hide();
        _resultado = new QVBoxLayout;
        capa->addLayout(_resultado);
        return;
    }
    auto *w = new QWidget;
    auto *c = columnaEn(w, 10);
    c->addWidget(
        new Rotulo(u"Comparar con otra redacción"_s,
                   {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = nullptr}));
    _chip = new ChipDeRedaccion(
        u"Cambiar"_s, [this] { cambiar(); }, true);
    _chip->setObjectName(u"comparar-con"_s);
    c->addWidget(_chip);
    c->addWidget(
        explica(u"Lo que un abogado pregunta después: «¿qué cambió exactamente?». Antes había que abrir "
                u"dos pestañas."_s));
    auto *resultado = new QWidget;
    _resultado = columnaEn(resultado, 10);
    c->addWidget(resultado);
    capa->addWidget(new Tarjeta(w, Tinta(kRosa), QMarginsF(16, 14, 16, 14)));
    // The choice must be made before comparar(), which does nothing while _elegida is empty.
    _elegida = preseleccion(candidatas);
    comparar();
}

// Computed afresh from the timeline on each call. The constructor, the picker and the chip's label
// share this one filter, so they agree on what may be chosen.
QList<Redaccion> Comparador::candidatas() const {
    QList<Redaccion> r;
    for (const Redaccion &v : _linea.versiones)
        if (v.hayTexto && v.id != _actual.id)
            r.append(v);
    return r;
}

// An absent hasta marks a wording still in force. With ids 4 (ended), 7 (open) and 9 (ended) the
// result is 7; were 7 ended as well, it would be 9, the last. An empty list gives no choice.
std::optional<qint64> Comparador::preseleccion(const QList<Redaccion> &candidatas) {
    for (const Redaccion &v : candidatas)
        if (!v.hasta)
            return v.id;
    if (candidatas.isEmpty())
        return std::nullopt;
    return candidatas.last().id;
}

// The task is dropped, not awaited: the coroutine carries on by itself and repaints when its
// answer comes.
void Comparador::comparar() {
    _comparar();
}

// Choosing the wording already chosen is not filtered out: it asks the server again, which also
// serves as a retry after a failure.
void Comparador::elegir(qint64 id) {
    _elegida = id;
    comparar();
}

void Comparador::cambiar() {
    _cambiar();
}

// The picker works with strings, so the id goes out through QString::number and is read back below
// with toLongLong.
QCoro::Task<> Comparador::_cambiar() {
    QList<OpcionDeHoja> opciones;
    for (const Redaccion &v : candidatas())
        opciones.append({QString::number(v.id), intervaloDe(v.desde, v.hasta), std::nullopt});
    QPointer<Comparador> yo(this);
    // In timeline order: sorted by their text, day-first dates would come out of time order.
    const std::optional<QString> elegida = co_await elegirEnHoja(this, opciones, u"Comparar con"_s, false);
    // Either the comparator was destroyed while the sheet was open or the sheet gave no choice;
    // the current comparison is left as it was.
    if (!yo || !elegida)
        co_return;
    bool ok = false;
    const qint64 id = elegida->toLongLong(&ok);
    if (ok)
        elegir(id);
}

// Runs up to the wait at once, so the placeholder is already drawn when the caller gets control
// back. The rest runs when the answer arrives.
QCoro::Task<> Comparador::_comparar() {
    if (!_elegida)
        co_return;
    // Numbers the requests so that only the latest may paint. If request 1 is still out when the
    // user picks another wording, request 2 raises _pedido to 2, and the late answer to 1 is
    // dropped because 1 is not 2.
    const int pedido = ++_pedido;
    // Both are cleared before painting: with neither a comparison nor a message, _pintar shows the
    // placeholder instead of the previous pair under the new label.
    _comparacion.reset();
    _mensaje.reset();
    _pintar();
    QPointer<Comparador> yo(this);
    const NormativaApi &api = _api;
    const qint64 esta = _actual.id;
    const qint64 otra = *_elegida;
    // This wording first: the server marks the pair the same way whichever is older.
    const auto r = co_await svc::intentar(api.comparar(esta, otra));
    if (!yo || pedido != _pedido)
        co_return;
    if (!r.valor) {
        _mensaje = kNoSePudoComparar;
    } else {
        // Comparison and message may both be present; _pintar then shows the comparison and leaves
        // the message aside. Of several messages the first one with text is kept.
        _comparacion = r.valor->data;
        for (const svc::Message &m : r.valor->messages)
            if (!m.text.isEmpty()) {
                _mensaje = m.text;
                break;
            }
        // An answer with neither a comparison nor a word is not loading any more.
        if (!_comparacion && !_mensaje)
            _mensaje = kNoSePudoComparar;
    }
    _pintar();
}

// Measures the whole window, not this widget, which may fill just part of it. A width of exactly
// 768 already counts as wide.
bool Comparador::_ventanaAncha() const {
    return window()->width() >= kAnchoDeLado;
}

void Comparador::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Repaints only when the width crosses the limit: from 800 to 780 nothing happens, from 800 to
    // 760 the columns are stacked. With no columns shown _alLado is empty and there is nothing to
    // rearrange. The repaint stores the new value, so the resizes it causes do not repaint again.
    if (_alLado && *_alLado != _ventanaAncha())
        _pintar();
}

// Draws from the members alone and never asks the server, so a resize can call it freely. It ends
// in one of three ways: a message, the placeholder, or the two columns.
void Comparador::_pintar() {
    if (!_chip)
        return;
    // This label stays if the chosen id matches none of the candidates.
    QString textoDelChip = u"Cambiar"_s;
    for (const Redaccion &v : candidatas())
        if (_elegida && v.id == *_elegida)
            textoDelChip = intervaloDe(v.desde, v.hasta);
    _chip->setTexto(textoDelChip);
    vaciarCapa(_resultado);
    // These describe the columns just removed. They are filled again only if this pass gets as far
    // as drawing columns.
    _alLado.reset();
    _columnas.clear();
    _pulsables.clear();
    if (_mensaje && !_comparacion) {
        _resultado->addWidget(
            new Texto(*_mensaje, Letra::manrope(11.5, {.alto = 1.55, .color = &Colores::texto})));
        return;
    }
    // Works out which side is the wording being read. If that is id 7, the pair 7 and 9 makes the
    // older side this one, while 5 and 7 makes the newer side this one. With 5 and 9 neither fits,
    // and a message replaces the columns.
    std::optional<Comparada> esta;
    std::optional<Comparada> otra;
    if (_comparacion) {
        const auto &vieja = _comparacion->vieja;
        const auto &nueva = _comparacion->nueva;
        if (vieja && vieja->id == _actual.id) {
            esta = vieja;
            otra = nueva;
        } else if (!nueva || nueva->id == 0 || nueva->id == _actual.id) {
            // Otherwise this one is the newer, also when the sides came without their ids.
            esta = nueva;
            otra = vieja;
        } else if (vieja) {
            // Two other wordings: columns labelled for this one would be wrong.
            _resultado->addWidget(
                new Texto(kNoSePudoComparar, Letra::manrope(11.5, {.alto = 1.55, .color = &Colores::texto})));
            return;
        }
    }
    if (!esta || !otra) {
        // Waiting for the comparison, or one that came with a side missing.
        if (_comparacion)
            _resultado->addWidget(
                new Texto(kNoSePudoComparar, Letra::manrope(11.5, {.alto = 1.55, .color = &Colores::texto})));
        else
            _resultado->addWidget(new Esqueleto(4));
        return;
    }
    // Builds one column and also records it in _columnas, and in _pulsables when it can be
    // pressed. The order of the calls is therefore the order of those lists.
    const auto columna = [&](const Comparada &lado, bool estaLado) -> QWidget * {
        auto *w = new QWidget;
        auto *c = columnaEn(w, 5);
        c->addWidget(
            new Texto(intervaloDe(lado.desde, lado.hasta), Letra::mono(10, {.color = &Colores::apagado})));
        QString rotulo = estaLado ? u"esta redacción"_s : u"la otra"_s;
        if (lado.estadoCorto && !lado.estadoCorto->isEmpty())
            rotulo += u" · "_s + *lado.estadoCorto;
        c->addWidget(
            new Texto(rotulo.toUpper(),
                      Letra::mono(8.5, {.color = estaLado ? Tinta(&Colores::verde) : Tinta(&Colores::magenta),
                                        .em = 0.08})));
        c->addWidget(new TextoConTablas(lado.tramos,
                                        Letra::manrope(12, {.alto = 1.75, .color = &Colores::tintaMedia})));
        // Side by side the shorter column is stretched to its neighbour's height: the room goes
        // under its text, not between its lines.
        c->addStretch(1);
        _columnas.append(lado.id);
        // The wording being read returns here, before the button part: its column opens nothing,
        // since its page is already open.
        if (estaLado)
            return hundida(w, QMarginsF(12, 11, 12, 11), Tinta(&Colores::bordeSuave));
        // A side without its id is the wording it was compared with.
        const qint64 id = lado.id != 0 ? lado.id : _elegida.value_or(0);
        const std::optional<QString> nombre = _nombre;
        // The box is created with an empty action and given the real one afterwards, because that
        // action needs a pointer to the button itself. The cast relies on hundida returning a
        // Pulsable when it receives an action.
        auto *p = static_cast<Pulsable *>(hundida(
            w, QMarginsF(12, 11, 12, 11), Tinta(kRosa), std::nullopt, [] {},
            u"Abrir la otra redacción, "_s + intervaloDe(lado.desde, lado.hasta)));
        QPointer<Pulsable> yo(p);
        p->setAlPulsar([yo, id, nombre] {
            if (yo)
                abrirRedaccion(yo, id, nombre, std::nullopt, true);
        });
        _pulsables.append(p);
        return p;
    };
    const bool ancha = _ventanaAncha();
    // Remembers the arrangement drawn, for resizeEvent to compare with the window's width.
    _alLado = ancha;
    // Two separate statements, this wording first, so that _columnas starts with its id and it
    // stands on top when stacked.
    auto *primera = columna(*esta, true);
    auto *segunda = columna(*otra, false);
    _resultado->addWidget(new Rejilla(ancha ? 2 : 1, {primera, segunda}, ancha ? 13 : 9));
    if (_comparacion->conclusionEs && !_comparacion->conclusionEs->isEmpty())
        _resultado->addWidget(
            new ConFranja(Tinta(kRosa), 2, &Colores::hundido, std::nullopt, 8, QMarginsF(12, 10, 12, 10),
                          new Texto(*_comparacion->conclusionEs,
                                    Letra::manrope(12, {.alto = 1.55, .color = &Colores::tinta}))));
    _resultado->addWidget(
        explica(u"Se marca lo que sale y lo que entra, no se reescribe ninguna de las dos. En "
                u"pantalla estrecha las columnas se apilan, primero la que estás leyendo."_s));
}

// ---- Side list ----------------------------------------------------------------------------------

LasRedacciones::LasRedacciones(qint64 actual, std::optional<QString> nombre,
                               std::function<void()> alReintentar, QWidget *padre)
    : QWidget(padre), _actual(actual), _nombre(std::move(nombre)), _alReintentar(std::move(alReintentar)) {
    auto *dentro = new QWidget;
    _capa = columnaEn(dentro, 8);
    columnaEn(this)->addWidget(new Tarjeta(dentro, std::nullopt, QMarginsF(14, 14, 14, 14)));
    _pintar();
}

// Clears an earlier failure. An empty timeline puts the list back to its placeholder.
void LasRedacciones::setLinea(const std::optional<LineaDeTiempo> &linea) {
    _linea = linea;
    _fallida = false;
    _pintar();
}

// The notice shows only while there is no timeline; a list that already has one goes on being
// drawn.
void LasRedacciones::setFallida() {
    _fallida = true;
    _pintar();
}

void LasRedacciones::alternar() {
    _abierta = !_abierta;
    _pintar();
}

// Without a timeline it draws a retry notice or a placeholder, depending on _fallida; with one,
// the two groups of wordings.
void LasRedacciones::_pintar() {
    // Read before the layout is emptied, since the link that holds the focus goes with it. The new
    // link takes the focus at the end, so a keyboard user can toggle the list repeatedly without
    // losing the place.
    const bool conFoco = _enlace && _enlace->hasFocus();
    vaciarCapa(_capa);
    _enlace = nullptr;
    _reintentar = nullptr;
    const Rotulo::Opciones apagado{
        .color = Tinta(&Colores::apagado), .negrita = false, .valor = std::nullopt, .elemento = nullptr};
    if (!_linea) {
        _capa->addWidget(new Rotulo(u"Las redacciones"_s, apagado));
        if (_fallida)
            // A request that has ended without data is not loading any more.
            _capa->addWidget(avisoConReintento(
                [this] {
                    // Goes back to the placeholder before asking, so the notice does not stay up
                    // while the new request is on its way.
                    _fallida = false;
                    _pintar();
                    if (_alReintentar)
                        _alReintentar();
                },
                &_reintentar));
        else
            _capa->addWidget(new Esqueleto(4));
        return;
    }
    // The split keeps timeline order within each group. The heading counts both groups together,
    // and the figure beside it only those with text.
    QList<Redaccion> conTexto;
    QList<Redaccion> sinTexto;
    for (const Redaccion &v : _linea->versiones)
        (v.hayTexto ? conTexto : sinTexto).append(v);
    Rotulo::Opciones opciones = apagado;
    opciones.elemento = new Texto(QString::number(conTexto.size()) + u" con texto"_s,
                                  Letra::mono(9.5, {.color = &Colores::oro}));
    _capa->addWidget(
        new Rotulo(u"Las "_s + QString::number(_linea->versiones.size()) + u" redacciones"_s, opciones));
    for (const Redaccion &v : conTexto) {
        const bool esta = v.id == _actual;
        auto *dentro = new QWidget;
        auto *d = columnaEn(dentro, 2);
        d->addWidget(
            new Texto(primeraFechaDe(v.desde),
                      Letra::mono(10.5, {.color = esta ? Tinta(&Colores::tinta) : Tinta(&Colores::tintaMedia),
                                         .peso = 700})));
        // The wording being read is magenta whatever its state; the others are green when they can
        // be cited and gold when not.
        Tinta color = esta ? Tinta(&Colores::magenta)
                           : (v.sePuedeCitar ? Tinta(&Colores::verde) : Tinta(&Colores::oro));
        const QString rotulo = esta ? u"la que estás leyendo"_s : v.estadoCorto.value_or(QString());
        if (!rotulo.isEmpty())
            d->addWidget(new Texto(rotulo.toUpper(), Letra::mono(8.5, {.color = color, .em = 0.06})));
        if (esta) {
            // The entry being read is a plain box without an action, so the list cannot open the
            // page it already belongs to.
            _capa->addWidget(hundida(dentro, QMarginsF(12, 9, 12, 9), Tinta(kRosa)));
            continue;
        }
        const Tinta borde = v.sePuedeCitar ? Tinta(&Colores::bordeSuave) : Tinta(&Colores::oro);
        const qint64 id = v.id;
        const std::optional<QString> nombre = _nombre;
        auto *p = static_cast<Pulsable *>(hundida(
            dentro, QMarginsF(12, 9, 12, 9), borde, std::nullopt, [] {},
            u"Redacción desde el "_s + primeraFechaDe(v.desde)));
        p->setObjectName(u"redaccion-"_s + QString::number(id));
        QPointer<Pulsable> yo(p);
        p->setAlPulsar([yo, id, nombre] {
            if (yo)
                abrirRedaccion(yo, id, nombre, std::nullopt, true);
        });
        _capa->addWidget(p);
    }
    // With five wordings without text, two show at first and the link reads "Ver las 5", the size
    // of the whole group, not the three still hidden. With one or two there is no link. The
    // explicit type is needed because 2 is an int and size() a qsizetype.
    const qsizetype visibles = _abierta ? sinTexto.size() : std::min<qsizetype>(2, sinTexto.size());
    for (qsizetype i = 0; i < visibles; ++i) {
        const Redaccion &v = sinTexto[i];
        auto *dentro = new QWidget;
        auto *d = columnaEn(dentro, 2);
        d->addWidget(new Texto(primeraFechaDe(v.desde), Letra::mono(10.5, {.color = &Colores::apagado})));
        if (v.estadoCorto && !v.estadoCorto->isEmpty())
            d->addWidget(new Texto(v.estadoCorto->toUpper(),
                                   Letra::mono(8.5, {.color = &Colores::apagado, .em = 0.06})));
        auto *caja = new CajaDeVersion(dentro,
                                       {.relleno = Tinta(Qt::transparent),
                                        .borde = Tinta(&Colores::borde),
                                        .punteado = true,
                                        .franja = false},
                                       QMarginsF(12, 9, 12, 9));
        auto *opacidad = new QGraphicsOpacityEffect(caja);
        opacidad->setOpacity(0.72);
        // The widget takes ownership of the effect, so both go together when the list is
        // repainted.
        caja->setGraphicsEffect(opacidad);
        _capa->addWidget(caja);
    }
    if (sinTexto.size() > 2) {
        _enlace = new EnlaceCentrado(
            _abierta ? u"Ver menos"_s : u"Ver las "_s + QString::number(sinTexto.size()),
            [this] { alternar(); }, 11.5);
        _capa->addWidget(_enlace);
        if (conFoco)
            _enlace->setFocus(Qt::TabFocusReason);
    }
}

// ---- The page -----------------------------------------------------------------------------------

RedaccionPage::RedaccionPage(qint64 id, std::optional<QString> nombre, const NormativaApi &api,
                             QWidget *padre)
    : QWidget(padre), _id(id), _nombre(std::move(nombre)), _api(api) {
    auto *cuerpo = new QWidget;
    _cuerpo = columnaEn(cuerpo, 12);
    _pantalla = new PantallaDeDetalle({.titulo = QString(),
                                       .tituloMono = false,
                                       .seleccionable = true,
                                       .anchoMaximo = 1180,
                                       .volverA = u"Normativa"_s},
                                      {cuerpo});
    columnaEn(this)->addWidget(_pantalla);
    // _cargando starts as true, so this first pass draws the placeholder. The screen and _cuerpo
    // must exist by now, because _pintar writes to both.
    _pintar();
    _cargar();
}

RedaccionPage::~RedaccionPage() = default;

// Empty until a wording with a number has loaded. Number 12 with no label from the service and the
// heading "Objeto" gives "Art. 12 · Objeto". A heading that came but is blank still takes
// precedence over _nombre, leaving just the label.
QString RedaccionPage::nombreDelArticulo() const {
    if (!_redaccion || !_redaccion->numero)
        return {};
    const QString rotulo = _etiqueta ? *_etiqueta : u"Art. "_s + *_redaccion->numero;
    const QString nombre = (_epigrafe ? *_epigrafe : _nombre.value_or(QString())).trimmed();
    return nombre.isEmpty() ? rotulo : rotulo + u" · "_s + nombre;
}

QCoro::Task<> RedaccionPage::_cargar() {
    QPointer<RedaccionPage> yo(this);
    const NormativaApi &api = _api;
    const qint64 id = _id;
    const auto r = co_await svc::intentar(api.version(id));
    if (!yo)
        co_return;
    // Separates a call that failed from an answer that brought no wording; in the second case the
    // service's own messages are used, with "No consta." as the fallback.
    if (!r.valor)
        _error = u"No se pudo abrir esta redacción en este momento."_s;
    else if (!r.valor->data)
        _error = loQueDijo(r.valor->messages, u"No consta."_s);
    else
        _redaccion = *r.valor->data;
    // An answer without its id (read as 0) is still the wording asked for.
    if (_redaccion && _redaccion->id == 0)
        _redaccion->id = _id;
    _cargando = false;
    _pintar();
    // Both requests dereference norma and numero, so neither may start without them. They start
    // after _pintar because their answers go into the list and labels it creates.
    if (_redaccion && _redaccion->norma && _redaccion->numero) {
        _pedirLaLinea();
        _pedirElArticulo();
    }
}

// Also run by the list's retry button, so it may be called more than once. It needs a loaded
// wording with norma and numero.
QCoro::Task<> RedaccionPage::_pedirLaLinea() {
    QPointer<RedaccionPage> yo(this);
    const NormativaApi &api = _api;
    const QString slug = *_redaccion->norma;
    const QString numero = *_redaccion->numero;
    const auto r = co_await svc::intentar(api.versiones(slug, numero, std::nullopt));
    if (!yo)
        co_return;
    if (!r.valor || !r.valor->data) {
        // Ended without data: the list says so and offers to ask again, instead of waiting forever.
        if (_lista && !_linea)
            _lista->setFallida();
        co_return;
    }
    // Kept in the page as well as handed to the list, because the comparator is built from it.
    _linea = r.valor->data;
    if (_lista)
        _lista->setLinea(_linea);
    _ponerElComparador();
}

QCoro::Task<> RedaccionPage::_pedirElArticulo() {
    QPointer<RedaccionPage> yo(this);
    const NormativaApi &api = _api;
    const QString slug = *_redaccion->norma;
    const QString numero = *_redaccion->numero;
    const auto r = co_await svc::intentar(api.articulo(slug, numero, std::nullopt));
    // A failure here is not shown: the title simply stays as built from the number and the name
    // the page was opened with.
    if (!yo || !r.valor)
        co_return;
    const std::optional<Articulo> &articulo = r.valor->data;
    _etiqueta = articulo ? articulo->etiqueta : std::nullopt;
    _epigrafe = articulo ? articulo->epigrafe : std::nullopt;
    // Changes just the two labels instead of repainting, so the list stays expanded and the
    // comparison on screen is kept. The second label exists only when the wording has text.
    _pantalla->cabecera()->titulo()->setTexto(nombreDelArticulo());
    if (_rotuloDelTexto)
        _rotuloDelTexto->etiqueta()->setTexto(nombreDelArticulo().toUpper());
}

void RedaccionPage::_verElRegistro(const QString &direccion) {
    // The gazette's address comes from the service: fetched without session or identity, and
    // only when it is an address the program may ask at all.
    verPdf(
        this, u"la redacción"_s,
        [direccion]() -> QCoro::Task<std::optional<PdfDelServidor>> {
            // The lambda is not a coroutine itself: it returns the task it is given, so no
            // suspended frame of its own depends on its captures.
            return PdfDelServidor::deDireccion(direccion);
        },
        u"Registro Oficial"_s);
}

// Needs _redaccion to be loaded. Returns null when there is no state, note or source to show, and
// the caller then adds no card. It also sets _registro when there is a source to open.
QWidget *RedaccionPage::_estado() {
    const Redaccion &r = *_redaccion;
    const QString estado = recortado(r.estadoCorto);
    QStringList notas;
    // The reason is added only for a wording that has text.
    if (r.hayTexto && !recortado(r.porque).isEmpty())
        notas.append(recortado(r.porque));
    const QString donde =
        recortado(dondeSePublico(r.edicion, r.publicadaEn, r.registro, {.pagina = r.pagina}));
    if (!donde.isEmpty())
        notas.append(donde);
    const QString fuente = recortado(r.fuente);
    if (estado.isEmpty() && notas.isEmpty() && fuente.isEmpty())
        return nullptr;
    const Tinta color = r.sePuedeCitar ? Tinta(&Colores::verde) : Tinta(&Colores::oro);
    auto *w = new QWidget;
    auto *c = columnaEn(w, 11);
    auto *fila = new QWidget;
    auto *f = new QHBoxLayout(fila);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(9);
    if (r.sePuedeCitar)
        f->addWidget(new Trazo(iconoSvg(u"visto"), color, 14), 0, Qt::AlignTop);
    else
        f->addWidget(new Svg(iconoSvg(u"triangulo"), {{u"c"_s, color}}, 14), 0, Qt::AlignTop);
    auto *columna = new QWidget;
    auto *cc = columnaEn(columna, 2);
    if (!estado.isEmpty())
        cc->addWidget(new Texto(conMayuscula(estado), Letra::manrope(11.5, {.color = color, .peso = 700})));
    if (!notas.isEmpty()) {
        Estilo cursiva = Letra::manrope(11.5, {.alto = 1.5, .color = &Colores::tintaMedia});
        cursiva.fuente.setItalic(true);
        cc->addWidget(new Texto(conMayuscula(notas.join(u" · "_s)), cursiva));
    }
    f->addWidget(columna, 1);
    c->addWidget(fila);
    if (!fuente.isEmpty()) {
        // The source is captured by value because the local string is gone by the time the button
        // is pressed.
        _registro =
            new BotonDeTarjeta(u"Abrir el Registro Oficial"_s, [this, fuente] { _verElRegistro(fuente); });
        _registro->setObjectName(u"registro-oficial"_s);
        c->addWidget(_registro);
    }
    return new Tarjeta(w, color, QMarginsF(14, 12, 14, 12));
}

void RedaccionPage::_pintar() {
    _pantalla->cabecera()->titulo()->setTexto(nombreDelArticulo());
    vaciarCapa(_cuerpo);
    // The widgets behind these pointers have just been removed. Those not created again in this
    // pass must read as null, since the later answers test them before use.
    _registro = nullptr;
    _rotuloDelTexto = nullptr;
    _ranuraDelComparador = nullptr;
    _lista = nullptr;
    if (_cargando) {
        _cuerpo->addWidget(new Esqueleto(6));
        return;
    }
    if (!_redaccion) {
        _cuerpo->addWidget(new TextoDeFallo(_error.value_or(u"No consta."_s)));
        return;
    }
    const Redaccion &r = *_redaccion;
    auto *cabeza = new QWidget;
    auto *h = columnaEn(cabeza, 4);
    if (r.vigenciaCorta && !r.vigenciaCorta->isEmpty())
        h->addWidget(
            new Texto(r.vigenciaCorta->toUpper(), Letra::mono(9, {.color = &Colores::apagado, .em = 0.14})));
    h->addWidget(
        new Texto(intervaloDe(r.desde, r.hasta),
                  Letra::mono(19, {.alto = 1.2, .color = &Colores::tinta, .em = -0.01, .peso = 700})));
    if (r.vigenciaEs && !r.vigenciaEs->isEmpty())
        h->addWidget(
            new Texto(*r.vigenciaEs, Letra::manrope(11.5, {.alto = 1.55, .color = &Colores::apagado})));
    _cuerpo->addWidget(cabeza);
    if (QWidget *estado = _estado())
        _cuerpo->addWidget(estado);

    QList<QWidget *> principal;
    // The last fragment mentions the link above only when the source is not blank, the same test
    // _estado uses to create that button.
    if (r.deEscaneo)
        principal.append(new AvisoDorado(
            std::nullopt,
            QList<Tramo>{Tramo{u"El texto lo reconoció una máquina y "_s, std::nullopt, std::nullopt},
                         Tramo{u"puede tener erratas"_s, 700, Tinta(&Colores::tinta)},
                         Tramo{recortado(r.fuente).isEmpty()
                                   ? u"."_s
                                   : u". El original está en el enlace de arriba."_s,
                               std::nullopt, std::nullopt}}));
    const QString texto = r.texto.value_or(QString());
    // Trimming serves only to detect a blank text; what is shown and copied is the text as it
    // came, outer spaces included.
    if (!texto.trimmed().isEmpty()) {
        auto *w = new QWidget;
        auto *c = columnaEn(w, 12);
        _rotuloDelTexto = new Rotulo(
            nombreDelArticulo(),
            {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = new Copiar(texto)});
        c->addWidget(_rotuloDelTexto);
        c->addWidget(new TextoConTablas(texto, [](const QString &t) -> QWidget * {
            return new Parrafos(t, Letra::manrope(13, {.alto = 1.85, .color = &Colores::tintaMedia}));
        }));
        principal.append(new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 16)));
        // An empty slot that holds the comparator's place under the text until the timeline
        // arrives. A wording without text gets no slot, and so no comparator.
        _ranuraDelComparador = new QWidget;
        columnaEn(_ranuraDelComparador);
        principal.append(_ranuraDelComparador);
    }
    // The id passed is never the 0 of an answer without one, as _cargar has replaced it, so the
    // list can tell which entry is being read.
    _lista = new LasRedacciones(r.id, _nombre, [this] { _pedirLaLinea(); });
    _cuerpo->addWidget(alLado({_lista}, principal));
    if (_linea)
        _lista->setLinea(_linea);
    _ponerElComparador();
}

// Called after painting and after the timeline arrives; whichever call first finds both slot and
// timeline builds the comparator. The test on _comparador keeps a later timeline from adding a
// second one.
void RedaccionPage::_ponerElComparador() {
    if (!_ranuraDelComparador || !_linea || _comparador)
        return;
    _comparador = new Comparador(*_linea, *_redaccion, _api, _nombre);
    _ranuraDelComparador->layout()->addWidget(_comparador);
}

} // namespace tavia::normativa
