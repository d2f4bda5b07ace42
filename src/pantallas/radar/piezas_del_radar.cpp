#include "piezas_del_radar.h"

#include "comun_del_radar.h"
#include "lectura.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/franja_lateral.h"
#include "piezas/texto.h"
#include "piezas/texto_largo.h"
#include "piezas/trazos.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVarLengthArray>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavia::radar {

namespace {

Svg *icono(const QString &nombre, Tinta color, qreal lado, QWidget *padre = nullptr) {
    return new Svg(iconoSvg(nombre), {{u"c"_s, color}}, lado, padre);
}

QString juicio(const QString &id) {
    return formato::numeroDeCausa(id);
}

// A box with a fill, a radius and an optional 1-px border.
Caja *caja(QWidget *hijo, Tinta relleno, std::optional<Tinta> borde, qreal radio, QMarginsF relleno2) {
    return new Caja(hijo, Aspecto{.relleno = relleno, .borde = borde, .radio = radio}, relleno2);
}

} // namespace

EnlaceDeTexto::EnlaceDeTexto(const QString &t, const Estilo &estilo, std::function<void()> alPulsar,
                             qreal altoMinimo, QWidget *padre)
    : Pulsable(nullptr, {}, t, altoMinimo, padre), _texto(t), _estilo(estilo) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rodearTexto([this] {
        const qreal alto = _estilo.altoDeLinea();
        return QRectF(1, (height() - alto) / 2, anchoDe(_texto, _estilo), alto);
    });
    poner(std::move(alPulsar));
    seguirAlTema(this);
}

void EnlaceDeTexto::poner(std::function<void()> alPulsar) {
    setAlPulsar(std::move(alPulsar));
    setFocusPolicy(tieneAccion() ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

QSize EnlaceDeTexto::sizeHint() const {
    return QSize(qCeil(anchoDe(_texto, _estilo)) + 2,
                 std::max(qCeil(altoMinimo()), qCeil(_estilo.altoDeLinea())));
}

void EnlaceDeTexto::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!tieneAccion())
        p.setOpacity(0.5);
    p.setFont(_estilo.fuente);
    p.setPen(_estilo.colorEn(Colores::de(), Colores::de().texto));
    p.drawText(QPointF(1, (height() - _estilo.altoDeLinea()) / 2 + _estilo.lineaBase()), _texto);
}

// ---- Dashed outline ----------------------------------------------------------------------------

void pintarDiscontinuo(QPainter &p, const QRectF &caja, const QColor &tono, qreal radio) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen lapiz(tono, 1);
    lapiz.setDashPattern({3, 3});
    lapiz.setCapStyle(Qt::FlatCap);
    p.setPen(lapiz);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(caja.adjusted(0.5, 0.5, -0.5, -0.5), radio, radio);
    p.restore();
}

CajaDiscontinua::CajaDiscontinua(QWidget *hijo, Tinta tono, qreal radio, const QMarginsF &relleno,
                                 QWidget *padre)
    : Caja(hijo, Aspecto{.relleno = Tinta(&Colores::superficie), .borde = std::nullopt, .radio = radio},
           relleno, padre),
      _tono(tono) {}

void CajaDiscontinua::paintEvent(QPaintEvent *e) {
    Caja::paintEvent(e);
    QPainter p(this);
    pintarDiscontinuo(p, QRectF(rect()), _tono.ahora(), aspecto().radio);
}

// ---- Switch ------------------------------------------------------------------------------------

Interruptor::Interruptor(bool valor, const QString &etiqueta, std::function<void(bool)> alCambiar,
                         QWidget *padre)
    : Pulsable(nullptr, {}, etiqueta, 0, padre), _valor(valor), _posicion(valor ? 1 : 0) {
    setFixedSize(40, 24);
    setRadioDelFoco(12);
    _paso.setDuration(kMs);
    connect(&_paso, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _posicion = v.toReal();
        update();
    });
    poner(valor, std::move(alCambiar));
    seguirAlTema(this);
}

void Interruptor::poner(bool valor, std::function<void(bool)> alCambiar) {
    _alCambiar = std::move(alCambiar);
    if (_alCambiar)
        setAlPulsar([this] {
            if (_alCambiar)
                _alCambiar(!_valor);
        });
    else
        setAlPulsar({});
    const bool estabaActivo = isEnabled();
    if (valor != _valor) {
        _valor = valor;
        _paso.stop();
        _paso.setStartValue(_posicion);
        _paso.setEndValue(valor ? 1.0 : 0.0);
        if (isVisible())
            _paso.start();
        else
            _posicion = valor ? 1 : 0;
        update();
    }
    _accesible();
    if (estabaActivo != isEnabled())
        update();
}

void Interruptor::_accesible() {
    setAccessibleDescription(_valor ? u"Activado"_s : u"Desactivado"_s);
    setEnabled(bool(_alCambiar));
}

void Interruptor::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pista(0, 0, 40, 24);
    const QColor apagado = c.acentoTenue;
    const QColor encendido = marca::magenta();
    const qreal t = _posicion;
    const auto mezcla = [t](qreal a, qreal b) { return a + (b - a) * t; };
    const QColor fondo = QColor::fromRgbF(
        mezcla(apagado.redF(), encendido.redF()), mezcla(apagado.greenF(), encendido.greenF()),
        mezcla(apagado.blueF(), encendido.blueF()), mezcla(apagado.alphaF(), encendido.alphaF()));
    p.setBrush(fondo);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pista, 12, 12);
    if (t < 1) {
        QColor borde = c.borde;
        borde.setAlphaF(1 - t);
        p.setPen(QPen(borde, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(pista.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    }
    const QColor perilla = t >= 0.5 ? QColor(Qt::white) : c.borde;
    p.setPen(Qt::NoPen);
    p.setBrush(perilla);
    p.drawEllipse(QRectF(3 + t * 16, 3, 18, 18));
}

// ---- Buttons ------------------------------------------------------------------------------------

BotonDelRadar::BotonDelRadar(const QString &t, std::function<void()> alPulsar, OpcionesDeBoton opciones,
                             QWidget *padre)
    : Pulsable(nullptr, {}, t, 44, padre), _opciones(opciones) {
    setSizePolicy(opciones.ajustado ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRadioDelFoco(opciones.compacto ? 9 : 10);
    poner(t, std::move(alPulsar));
}

void BotonDelRadar::poner(const QString &t, std::function<void()> alPulsar) {
    // The board gives its button again on every read: only a new text is laid out again, and only
    // a change is repainted, or each poll would lay out the whole board.
    const bool otroTexto = t != _texto;
    const bool teniaAccion = tieneAccion();
    setAlPulsar(std::move(alPulsar));
    setFocusPolicy(tieneAccion() ? Qt::StrongFocus : Qt::NoFocus);
    if (otroTexto) {
        _texto = t;
        setEtiqueta(t);
        updateGeometry();
    }
    if (otroTexto || teniaAccion != tieneAccion())
        update();
}

QSize BotonDelRadar::sizeHint() const {
    const Estilo e = Letra::manrope(_opciones.compacto ? 12 : 13, {.peso = 700});
    const qreal lado = _opciones.ajustado ? 16 : 11;
    const qreal arriba = _opciones.compacto ? 9 : 11;
    qreal ancho = anchoDe(_texto, e) + 2 * lado;
    if (_opciones.conMas)
        ancho += 13 + 7;
    return QSize(qCeil(ancho), std::max(44, qCeil(e.altoDeLinea() + 2 * arriba)));
}

QSize BotonDelRadar::minimumSizeHint() const {
    return _opciones.ajustado ? sizeHint() : QSize(60, sizeHint().height());
}

void BotonDelRadar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!tieneAccion())
        p.setOpacity(0.5);
    const qreal radio = _opciones.compacto ? 9 : 10;
    p.setPen(Qt::NoPen);
    p.setBrush(marca::magenta());
    p.drawRoundedRect(QRectF(rect()), radio, radio);
    const Estilo e = Letra::manrope(_opciones.compacto ? 12 : 13, {.peso = 700});
    const qreal anchoTexto = std::min<qreal>(anchoDe(_texto, e), width() - 22);
    const qreal anchoTodo = anchoTexto + (_opciones.conMas ? 20 : 0);
    qreal x = (width() - anchoTodo) / 2;
    if (_opciones.conMas) {
        trazos::pintar(p, QRectF(x, (height() - 13) / 2.0, 13, 13), iconoSvg(u"mas"), marca::tinta());
        x += 20;
    }
    p.setFont(e.fuente);
    p.setPen(marca::tinta());
    const QFontMetricsF fm(e.fuente);
    p.drawText(QPointF(x, (height() - e.altoDeLinea()) / 2 + e.lineaBase()),
               fm.elidedText(_texto, Qt::ElideRight, anchoTexto + 1));
}

// ---- Headline figures ---------------------------------------------------------------------------

Indicadores::Indicadores(QWidget *padre) : QWidget(padre) {
    struct Cifra {
        QString rotulo;
        QString pie;
        bool destacada{};
    };
    const Cifra cifras[] = {{u"En seguimiento"_s, u"causas activas"_s, false},
                            {u"Movimientos hoy"_s, u"detectados hoy"_s, true},
                            {u"Sin movimiento"_s, u"más de 90 días"_s, false}};
    for (const Cifra &c : cifras) {
        auto *dentro = new QWidget;
        auto *f = filaEn(dentro, 8);
        auto *izquierda = new QWidget;
        auto *col = columnaEn(izquierda, 2);
        col->addWidget(texto(c.rotulo.toUpper(), Letra::mono(9, {.color = &Colores::apagado, .em = 0.1})));
        col->addWidget(texto(c.pie, Letra::manrope(11, {.color = &Colores::apagado})));
        f->addWidget(izquierda, 1, Qt::AlignVCenter);
        auto *valor = texto(
            u"·"_s, Letra::mono(22, {.color = c.destacada ? Tinta(&Colores::magenta) : Tinta(&Colores::tinta),
                                     .peso = 700}));
        valor->setAlineacion(Qt::AlignRight);
        f->addWidget(valor, 0, Qt::AlignVCenter);
        _valores.append(valor);
        auto *cifra = caja(dentro, Tinta(&Colores::superficie),
                           c.destacada ? Tinta(marca::magenta()) : Tinta(&Colores::borde), 12,
                           QMarginsF(14, 12, 14, 12));
        cifra->setAccessibleName(c.rotulo);
        _cifras.append(cifra);
    }
    columnaEn(this);
    new VigiaDeVentana(this, [this] { _disponer(); });
    _disponer();
}

void Indicadores::_disponer() {
    const qreal ancho = Tamano::ventanaDe(this).width();
    const int columnas = ancho >= 1024 ? 3 : (ancho >= 768 ? 2 : 1);
    if (columnas == _columnas && _rejilla)
        return;
    _columnas = columnas;
    if (_rejilla) {
        for (QWidget *c : std::as_const(_cifras))
            c->setParent(this);
        delete _rejilla;
    }
    _rejilla = new Rejilla(columnas, _cifras, ancho >= 768 ? 14 : 8);
    layout()->addWidget(_rejilla);
}

void Indicadores::poner(const std::optional<RadarTablero> &tablero, bool cargando) {
    const bool sinCifras = cargando || !tablero;
    const int valores[] = {tablero ? tablero->enSeguimiento : 0, tablero ? tablero->seMovieron : 0,
                           tablero ? tablero->quietas : 0};
    for (int i = 0; i < 3; ++i) {
        const QString t = sinCifras ? u"·"_s : QString::number(valores[i]);
        _valores[i]->setTexto(t);
        _cifras[i]->setAccessibleDescription(t);
    }
}

QStringList Indicadores::valores() const {
    QStringList r;
    for (Texto *t : _valores)
        r.append(t->texto());
    return r;
}

// ---- Follow confirmation ------------------------------------------------------------------------

Confirmar::Confirmar(const QString &numero, const std::optional<QString> &altaEs, bool ocupado,
                     std::function<void()> alSeguir, std::function<void()> alDescartar, QWidget *padre)
    : Caja(new QWidget,
           Aspecto{.relleno = Tinta(&Colores::hundido), .borde = Tinta(&Colores::verde), .radio = 11},
           QMarginsF(13, 12, 13, 12), padre) {
    auto *col = columnaEn(hijo(), 6);
    auto *cabeza = new QWidget;
    auto *f = filaEn(cabeza, 6);
    f->addWidget(icono(u"visto"_s, &Colores::verde, 14));
    f->addWidget(texto(u"Número válido · ¿lo añadimos?"_s,
                       Letra::manrope(11.5, {.color = &Colores::verde, .peso = 700})),
                 1);
    col->addWidget(cabeza);
    col->addWidget(texto(formato::numeroDeCausa(lectura::soloDigitos(numero)),
                         Letra::mono(12.5, {.color = &Colores::tinta, .peso = 700})));
    if (altaEs)
        col->addWidget(texto(*altaEs, Letra::manrope(11, {.color = &Colores::apagado})));
    auto *botones = new QWidget;
    auto *fb = filaEn(botones, 7);
    _seguir = new BotonDelRadar(ocupado ? u"Añadiendo…"_s : u"Seguir esta causa"_s,
                                ocupado ? std::function<void()>() : std::move(alSeguir), {.compacto = true});
    _descartar = new BotonPlano(
        u"No es ésta"_s,
        Aspecto{.relleno = Tinta(&Colores::acentoTenue), .borde = Tinta(&Colores::borde), .radio = 9},
        Letra::manrope(12, {.color = &Colores::tinta, .peso = 600}), std::move(alDescartar));
    _descartar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fb->addWidget(_seguir, 1);
    fb->addWidget(_descartar, 1);
    col->addSpacing(4);
    col->addWidget(botones);
}

// ---- Empty board --------------------------------------------------------------------------------

Vacia::Vacia(std::function<void()> alSeguir, QWidget *padre)
    : CajaDiscontinua(new QWidget, &Colores::borde, 12, QMarginsF(18, 16, 18, 18), padre) {
    auto *col = columnaEn(hijo(), 10);
    col->addWidget(
        texto(u"BANDEJA VACÍA · ASÍ SE LLEGA AL RADAR"_s, Letra::mono(8.5, {.color = &Colores::apagado})));
    auto *diana = caja(icono(u"diana"_s, &Colores::magenta, 22), &Colores::acentoTenue, std::nullopt, 13,
                       QMarginsF(11, 11, 11, 11));
    diana->setFixedSize(44, 44);
    col->addWidget(diana, 0, Qt::AlignHCenter);
    auto *titulo = texto(u"No sigues ninguna causa todavía"_s,
                         Letra::manrope(14.5, {.color = &Colores::tinta, .peso = 700}));
    titulo->setAlineacion(Qt::AlignHCenter);
    col->addWidget(titulo);
    const Estilo cuerpo = Letra::manrope(12, {.alto = 1.55, .color = &Colores::apagado});
    auto *explicacion = new TextoConTramos(
        {{u"Añade una por su número de juicio y TavIA la vigilará por ti: te avisa cuando se mueve, sin que "
          u"entres a "
          u"revisar. Sirve para "_s,
          std::nullopt, std::nullopt},
         {u"cualquier materia de la Función Judicial"_s, 700, std::nullopt},
         {u", no sólo tributario. Las causas de la Corte Constitucional no: están en otro portal."_s,
          std::nullopt, std::nullopt}},
        cuerpo);
    col->addWidget(explicacion);
    col->addWidget(new BotonDelRadar(u"Seguir mi primera causa"_s, std::move(alSeguir),
                                     {.compacto = false, .conMas = true, .ajustado = true}),
                   0, Qt::AlignHCenter);
    auto *pie =
        texto(u"Dejar de seguir una causa la saca de tu Radar y deja de avisarte. Lo que TavIA ya detectó en "
              u"ella no se borra."_s,
              Letra::manrope(10, {.alto = 1.5, .color = &Colores::apagado}));
    pie->setAlineacion(Qt::AlignHCenter);
    col->addWidget(pie);
}

// ---- Group chips --------------------------------------------------------------------------------

ChipDeGrupo::ChipDeGrupo(const QString &t, bool elegido, std::function<void()> alPulsar, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), t, 0, padre), _texto(t), _elegido(elegido) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    seguirAlTema(this);
}

void ChipDeGrupo::setElegido(bool elegido) {
    if (elegido == _elegido)
        return;
    _elegido = elegido;
    setAccessibleDescription(elegido ? u"Elegido"_s : QString());
    update();
}

QSize ChipDeGrupo::sizeHint() const {
    const Estilo e = Letra::manrope(11.5, {.peso = 700});
    return QSize(qCeil(anchoDe(_texto, e) + 28), qCeil(e.altoDeLinea() + 14));
}

void ChipDeGrupo::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF caja = QRectF(rect());
    setRadioDelFoco(caja.height() / 2);
    if (_elegido) {
        p.setPen(Qt::NoPen);
        p.setBrush(marca::magenta());
        p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
    } else {
        p.setPen(QPen(c.borde, 1));
        p.setBrush(c.acentoTenue);
        const QRectF d = caja.adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(d, d.height() / 2, d.height() / 2);
    }
    const Estilo e = Letra::manrope(11.5, {.peso = _elegido ? 700 : 400});
    p.setFont(e.fuente);
    p.setPen(_elegido ? marca::tinta() : c.tintaMedia);
    p.drawText(caja, Qt::AlignCenter, _texto);
}

Filtros::Filtros(std::function<void(Filtro)> alElegir, QWidget *padre) : QWidget(padre) {
    auto *fila = new QWidget;
    auto *f = filaEn(fila, 7);
    for (Filtro g : {Filtro::todas, Filtro::movieron, Filtro::nuevas, Filtro::quietas}) {
        auto *chip = new ChipDeGrupo(etiquetaDe(g), g == Filtro::todas, [alElegir, g] { alElegir(g); });
        f->addWidget(chip);
        _chips.append(chip);
    }
    f->addStretch(1);
    auto *area = new FranjaLateral(fila);
    area->setFixedHeight(fila->sizeHint().height());
    columnaEn(this)->addWidget(area);
    // A chip that takes the focus out of view is scrolled to.
    for (ChipDeGrupo *chip : std::as_const(_chips))
        connect(chip, &Pulsable::pulsado, area, [area, chip] { area->ensureWidgetVisible(chip, 8, 0); });
}

void Filtros::poner(Filtro elegido) {
    for (int i = 0; i < _chips.size(); ++i)
        _chips[i]->setElegido(i == int(elegido));
}

// ---- Alert channels -----------------------------------------------------------------------------

namespace {

QWidget *filaDeCanal(const QString &icon, const QString &titulo, const QString &explicacion,
                     Interruptor *interruptor) {
    auto *fila = new QWidget;
    auto *f = filaEn(fila, 10);
    f->addWidget(icono(icon, &Colores::texto, 14), 0, Qt::AlignTop);
    auto *textos = new QWidget;
    auto *c = columnaEn(textos, 2);
    c->addWidget(texto(titulo, Letra::manrope(12.5, {.color = &Colores::tintaMedia})));
    c->addWidget(texto(explicacion, Letra::manrope(10.5, {.alto = 1.4, .color = &Colores::apagado})));
    f->addWidget(textos, 1);
    f->addWidget(interruptor, 0, Qt::AlignVCenter);
    return fila;
}

} // namespace

ComoTeAvisamos::ComoTeAvisamos(std::function<void(bool)> alCambiarCorreo,
                               std::function<void(bool)> alCambiarTelefono, QWidget *padre)
    : Tarjeta(new QWidget, std::nullopt, QMarginsF(15, 14, 15, 14), padre),
      _alCorreo(std::move(alCambiarCorreo)), _alTelefono(std::move(alCambiarTelefono)) {
    auto *col = columnaEn(hijo(), 12);
    col->addWidget(new Rotulo(u"Cómo te avisamos"_s, Rotulo::Opciones{.color = Tinta(&Colores::apagado)}));
    _telefono = new Interruptor(false, u"Notificaciones"_s);
    _correo = new Interruptor(false, u"Correo diario"_s);
    col->addWidget(filaDeCanal(u"campana"_s, u"Notificaciones"_s,
                               u"En el teléfono, tras cada revisión del Radar"_s, _telefono));
    col->addWidget(filaDeCanal(u"sobre"_s, u"Correo diario"_s, u"Uno al día, a tu hora"_s, _correo));
    col->addWidget(
        new TextoConTramos({{u"Un solo correo al día"_s, 700, std::nullopt},
                            {u" con todo lo que se movió, y en el teléfono "_s, std::nullopt, std::nullopt},
                            {u"sólo cuando hay algo nuevo"_s, 700, std::nullopt},
                            {u". Nunca uno por movimiento."_s, std::nullopt, std::nullopt}},
                           Letra::manrope(11, {.alto = 1.5, .color = &Colores::apagado})));
}

void ComoTeAvisamos::poner(const std::optional<RadarAvisos> &avisos) {
    _telefono->poner(avisos && avisos->telefono, avisos ? _alTelefono : std::function<void(bool)>());
    _correo->poner(avisos && avisos->correo, avisos ? _alCorreo : std::function<void(bool)>());
}

// ---- Latest alerts ------------------------------------------------------------------------------

namespace {

// The date a case's key is the ISO-8601 text of: its latest movement's date, else when it was
// detected; none without a movement or a valid date (an empty key).
const QDateTime *fechaDeLaClave(const RadarCausa &c) {
    if (!c.ultima)
        return nullptr;
    const auto &d = c.ultima->fecha ? c.ultima->fecha : c.ultima->detectadaEl;
    return d && d->isValid() ? &*d : nullptr;
}

QString claveDe(const RadarCausa &c) {
    const QDateTime *d = fechaDeLaClave(c);
    return d ? d->toString(Qt::ISODateWithMs) : QString();
}

// A key compared as text without writing it for every case of a long board: the text is the date
// and time it holds in fixed-width digits, then its zone, so the date and time order it as the text
// does, and only equal ones are told apart by the zone's text.
struct ClaveDeAviso {
    qint64 reloj = 0;
    const QDateTime *fecha = nullptr;
    const RadarCausa *causa = nullptr;
};

bool posterior(const ClaveDeAviso &a, const ClaveDeAviso &b) {
    if (a.reloj != b.reloj)
        return a.reloj > b.reloj;
    return a.fecha->toString(Qt::ISODateWithMs) > b.fecha->toString(Qt::ISODateWithMs);
}

} // namespace

UltimosAvisos::UltimosAvisos(QWidget *padre)
    : Tarjeta(new QWidget, std::nullopt, QMarginsF(15, 14, 15, 14), padre) {
    auto *col = columnaEn(hijo(), 12);
    col->addWidget(new Rotulo(u"Últimos avisos"_s, Rotulo::Opciones{.color = Tinta(&Colores::apagado)}));
    auto *filas = new QWidget;
    _filas = columnaEn(filas, 10);
    col->addWidget(filas);
    _mostrado = {u"-"_s};
    poner({}, QDate());
}

QList<RadarCausa> UltimosAvisos::losUltimos(const QList<RadarCausa> &causas) {
    // The four greatest in one pass; among equal keys the one listed first stays first.
    QVarLengthArray<ClaveDeAviso, 5> primeros;
    for (const auto &c : causas) {
        const QDateTime *d = fechaDeLaClave(c);
        if (!d)
            continue;
        const ClaveDeAviso k{d->date().toJulianDay() * 86400000 + d->time().msecsSinceStartOfDay(), d, &c};
        qsizetype i = primeros.size();
        while (i > 0 && posterior(k, primeros[i - 1]))
            --i;
        if (i < 4) {
            primeros.insert(i, k);
            if (primeros.size() > 4)
                primeros.removeLast();
        }
    }
    QList<RadarCausa> r;
    for (const ClaveDeAviso &k : primeros)
        r.append(*k.causa);
    return r;
}

void UltimosAvisos::poner(const QList<RadarCausa> &causas, QDate hoy) {
    const QList<RadarCausa> ultimos = losUltimos(causas);
    QStringList clave;
    for (const auto &c : ultimos)
        clave.append(c.idJuicio + claveDe(c) + c.ultima->tipo.value_or(QString()) + hoy.toString());
    if (clave == _mostrado)
        return;
    _mostrado = clave;
    while (QLayoutItem *i = _filas->takeAt(0)) {
        delete i->widget();
        delete i;
    }
    if (ultimos.isEmpty()) {
        _filas->addWidget(new Esqueleto(3));
        return;
    }
    for (const auto &c : ultimos) {
        auto *fila = new QWidget;
        auto *col = columnaEn(fila, 2);
        auto *linea = new QWidget;
        auto *fl = new FilaQueSeParte(0, 2, false, linea);
        fl->addWidget(texto(c.ultima->tipo.value_or(u"Movimiento"_s) + u" en "_s,
                            Letra::manrope(12, {.alto = 1.4, .color = &Colores::tintaMedia})));
        fl->addWidget(
            texto(juicio(c.idJuicio), Letra::mono(11.5, {.alto = 1.45, .color = &Colores::tintaMedia})));
        col->addWidget(linea);
        const QString cuando = c.ultima->fecha ? formato::fecha(c.ultima->fecha)
                                               : lectura::cuandoSeDetecto(c.ultima->detectadaEl, hoy);
        col->addWidget(texto(cuando, Letra::mono(10, {.color = &Colores::apagado})));
        _filas->addWidget(fila);
    }
}

} // namespace tavia::radar
