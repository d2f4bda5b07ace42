/*
 * Draws one court case as a page with a header, a scrolling body and collapsible rulings.
 * Construction draws a waiting text, then starts two independent requests, for the case and for
 * the favourites. The answers land in members such as _causa, _error and _esFavorita, and
 * _redibujar builds a whole new body from them, wide or narrow by _medidas. Smaller changes go
 * through _ponerAcciones, _ponerAviso and _ponerDocumentos, which touch their own part. The
 * coroutines hold a QPointer to the page and check it after waiting, before they touch a member
 * again.
 */
#include "ficha_page.h"

#include "common/intentar.h"
#include "marca/iconos.h"
#include "piezas/abrir.h"
#include "piezas/accesible.h"
#include "piezas/caja.h"
#include "piezas/chips.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/formato.h"
#include "piezas/ir_arriba.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "piezas/recortado.h"
#include "piezas/rutas.h"
#include "piezas/seleccion.h"
#include "piezas/texto.h"
#include "piezas/trazos.h"
#include "proxy/compendio.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <optional>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia::ficha {

namespace {

// Stands in when the case request brings no answer at all; when there is one, it goes to loQueDijo
// beside the server's own messages.
const QString kNoSePudo = u"No se pudo abrir la causa."_s;
const QString kElCaso = u"el caso"_s;

// One stepping arrow: a chevron, dimmed and inert when there is nowhere to go.
class Paso : public Pulsable {
public:
    // An inactive arrow hands its base an empty function, so a press has nothing to run. The base
    // is built before _anterior, so its arguments read the parameter and not the member.
    Paso(bool anterior, bool activo, std::function<void()> alPulsar)
        : Pulsable(nullptr, activo ? std::move(alPulsar) : std::function<void()>{},
                   anterior ? u"Causa anterior"_s : u"Causa siguiente"_s, 44),
          _anterior(anterior) {
        setFixedSize(36, 44);
        if (!activo) {
            auto *opacidad = new QGraphicsOpacityEffect(this);
            opacidad->setOpacity(0.35);
            setGraphicsEffect(opacidad);
            // Besides taking the arrow out of the tab order, this is the mark that
            // Cabecera::enfocarPaso reads to tell an inert arrow from a live one.
            setFocusPolicy(Qt::NoFocus);
        }
        seguirAlTema(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre before any turn, so that the icon, drawn from -8 to 8 on
        // both axes, rotates in place. Half a turn makes the left chevron serve as the right one.
        p.translate(width() / 2.0, height() / 2.0);
        if (!_anterior)
            p.rotate(180);
        trazos::pintar(p, QRectF(-8, -8, 16, 16), iconoSvg(u"chevron_izquierda"), Colores::de().tinta);
    }

private:
    bool _anterior{};
};

// A chevron that points down when closed and up when open. Built for a ruling just toggled, it
// turns from where the previous one stood, unless the platform asks for less motion.
class Chevron : public QWidget {
public:
    // The angle is 0 when closed and 180 when open. With `girar`, a ruling just opened has fin =
    // 180 and starts at 180 - 180 = 0; one just closed has fin = 0 and starts at 180.
    Chevron(bool abierta, bool girar) : _giro(abierta ? 180 : 0) {
        setObjectName(u"chevron"_s);
        setFixedSize(20, 20);
        seguirAlTema(this, [this] { update(); });
        if (girar && !Tema::instancia().menosMovimiento()) {
            const qreal fin = _giro;
            _giro = 180.0 - fin;
            _animacion.setStartValue(_giro);
            _animacion.setEndValue(fin);
            _animacion.setDuration(150);
            _animacion.setEasingCurve(QEasingCurve::OutCubic);
            QObject::connect(&_animacion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                _giro = v.toReal();
                setProperty("giro", _giro);
                update();
            });
            _animacion.start();
        }
        // Publishes the angle for the chevron that does not turn, whose valueChanged handler is
        // never connected; a turning one updates the same property as it goes.
        setProperty("giro", _giro);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(_giro);
        trazos::pintar(p, QRectF(-8, -8, 16, 16), iconoSvg(u"chevron_abajo"), Colores::de().apagado);
    }

private:
    qreal _giro{};
    QVariantAnimation _animacion;
};

// Keeps a pointer to a member of Colores and not a colour, so each paint looks the value up in the
// palette then in force and a theme change needs no more than update().
class PuntoDeEtapa : public QWidget {
public:
    explicit PuntoDeEtapa(QColor Colores::*color) : _color(color) {
        setFixedSize(8, 8);
        seguirAlTema(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::de().*_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor Colores::*_color = nullptr;
};

// Fills the pressable with the content, edge to edge. The layout makes the pressable the content's
// parent, so the two are destroyed together.
QWidget *dentroDe(Pulsable *p, QWidget *contenido) {
    auto *capa = new QVBoxLayout(p);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(contenido);
    return p;
}

// Turns an empty text into no value, so that a caller can test the optional alone; _abrirSentencia
// uses it so that an answer without words raises no empty notice.
std::optional<QString> siHay(const QString &t) {
    return t.isEmpty() ? std::nullopt : std::optional(t);
}

} // namespace

// ---- Header -----------------------------------------------------------------------------------

Cabecera::Cabecera(const QString &numero, const Pasos &pasos, std::function<void(bool)> irA, QWidget *padre)
    : QWidget(padre), _vuelta(new EnlaceDeVuelta(this)) {
    auto *capa = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the last pixel row, where paintEvent draws the
    // dividing line.
    capa->setContentsMargins(qRound(margenLateral(this)), 0, qRound(margenLateral(this)) - 8, 1);
    capa->setSpacing(10);
    _vuelta->setAlPulsar([this] {
        Navegador *n = Navegador::de(this);
        // Closing acts on the navigator's current page, so the link first checks that this header
        // is inside that page and that another page lies beneath. Without the check, a press while
        // this page is covered or leaving would close a different one.
        if (n && n->paginas() >= 2 && n->rutaActual() && n->rutaActual()->isAncestorOf(this))
            n->cerrar();
    });
    capa->addWidget(_vuelta);
    auto *n = new Texto(numero, Letra::mono(12.5, {.color = &Colores::tinta, .peso = 700}));
    n->setMaximoDeLineas(1);
    n->setObjectName(u"numero"_s);
    capa->addWidget(n, 1, Qt::AlignVCenter);
    // Without a walk to step through, the two arrows are not created, which is why pasoConFoco and
    // enfocarPaso test their pointers for null.
    if (pasos.hay) {
        _anterior = new Paso(true, pasos.anterior, [irA] { irA(true); });
        _posicion = new Texto(pasos.posicion, Letra::mono(10, {.color = &Colores::apagado}));
        _siguiente = new Paso(false, pasos.siguiente, [irA] { irA(false); });
        capa->addWidget(_anterior);
        capa->addWidget(_posicion, 0, Qt::AlignVCenter);
        capa->addWidget(_siguiente);
    }
    _leerEtiqueta();
}

QString Cabecera::etiqueta() const {
    return _etiqueta;
}

// Three answers: true for the previous arrow, false for the next one, nothing when neither has the
// focus. Test has_value before the value, since a plain truth test on the optional is also true
// for the next arrow.
std::optional<bool> Cabecera::pasoConFoco() const {
    if (_anterior && _anterior->hasFocus())
        return true;
    if (_siguiente && _siguiente->hasFocus())
        return false;
    return std::nullopt;
}

void Cabecera::enfocarPaso(bool anterior) {
    // An arrow counts as live when Tab can reach it, because Paso drops its focus policy when it
    // has nowhere to go.
    const auto activo = [](Pulsable *p) { return p && (p->focusPolicy() & Qt::TabFocus); };
    Pulsable *paso = anterior ? _anterior : _siguiente;
    // At an end of the list the wanted arrow is inert, so the other one takes the focus. Stepping
    // forward onto the last case, for example, leaves the keyboard on the previous arrow. If both
    // are inert, the focus is left alone.
    if (!activo(paso))
        paso = anterior ? _siguiente : _anterior;
    if (activo(paso))
        paso->setFocus(Qt::TabFocusReason);
}

bool Cabecera::event(QEvent *e) {
    // The label is looked up starting from this widget, and FichaPage builds the header before
    // placing it in its layout. The constructor's reading can therefore be too early, and it is
    // repeated when the parent changes and when the header is shown.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)
        _leerEtiqueta();
    return QWidget::event(e);
}

void Cabecera::_leerEtiqueta() {
    const QString etiqueta = DeDonde::de(this).value_or(u"Compendio"_s);
    // Skips the work when nothing changed. The second test lets the first call through even if the
    // label found equals the initial value of _etiqueta, since the link has no label of its own
    // yet.
    if (etiqueta == _etiqueta && !_vuelta->etiqueta().isEmpty())
        return;
    _etiqueta = etiqueta;
    // A long label is cut with an ellipsis; assistive technology still reads it whole.
    const QFontMetricsF medida(Letra::manrope(12, {.peso = 600}).fuente);
    _vuelta->setTexto(medida.elidedText(etiqueta, Qt::ElideRight, 110));
    _vuelta->setEtiqueta(etiquetaDeVuelta(etiqueta));
}

void Cabecera::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), Colores::de().bordeSuave);
}

// ---- Accordion --------------------------------------------------------------------------------

Acordeon::Acordeon(const Resolucion &r, bool abierta, bool tableta, std::function<void()> alAlternar,
                   std::function<void()> alPedirPdf, const QList<QWidget *> &contenido, bool girar,
                   QWidget *padre)
    : QWidget(padre), _abierta(abierta), _bordeAbierto(bordeAbierto(etapaDe(r), Colores::de())),
      _tableta(tableta), _titulo(tituloDelAcordeon(r)) {
    const Etapa etapa = etapaDe(r);
    const QString etiqueta = abierta ? u"Cerrar esta sentencia"_s : u"Abrir esta sentencia"_s;

    // The title is always there; the subtitle and the line about a quashed ruling join it when
    // their functions return something, so the block grows from one to three lines.
    QList<QWidget *> textos{new Texto(_titulo, Letra::manrope(14, {.color = &Colores::tinta, .peso = 700}))};
    if (const QString s = subtituloDelAcordeon(r); !s.isEmpty())
        textos << new Texto(s, Letra::mono(tableta ? 11 : 10, {.color = &Colores::apagado}));
    if (const auto casada = lineaDeCasada(r))
        textos << new Texto(*casada, Letra::manrope(11, {.color = &Colores::violeta, .peso = 600}));
    QWidget *bloqueDeTitulo = columna(textos, 3);

    Pildora *pildora = nullptr;
    // Each stage takes its pill from a different field: the appeal's result, the Court's decision
    // or the claim's result. The four cases each assign it, and a new Etapa value needs its own
    // case, or the null pointer reaches the layouts below.
    switch (etapa) {
    case Etapa::casacion:
        pildora = new Pildora(r.resultadoDelRecurso, {.casacion = true, .tamano = 11});
        break;
    case Etapa::apelacion:
        pildora = new Pildora(r.resultadoDelRecurso, {.apelacion = true, .tamano = 11});
        break;
    case Etapa::constitucional:
        pildora = new Pildora(r.decisionDeLaCorte, {.neutra = true, .tamano = 11});
        break;
    case Etapa::instancia:
        pildora = new Pildora(r.resultadoDeLaDemanda,
                              {.etiqueta = r.rotulos.resultado(r.resultadoDeLaDemanda), .tamano = 11});
        break;
    }

    // The address decides whether the button exists, but is not what gets opened: FichaPage asks
    // the service for the document by the ruling's idActuacion. With no address _documento is not
    // created, so its users test it for null.
    if (r.documentoUrl) {
        const QString palabras = palabrasDe(etapa);
        auto *t = new Texto(u"Sentencia "_s + palabras + u" PDF"_s,
                            Letra::manrope(11.5, {.color = &Colores::magenta, .peso = 600}));
        auto *caja = new Caja(t, Aspecto{std::nullopt, Tinta(&Colores::magenta), 8}, QMarginsF(10, 6, 10, 6));
        _documento = new Pulsable(nullptr, alPedirPdf, u"Sentencia "_s + palabras + u" en PDF"_s, 0);
        dentroDe(_documento, caja);
        _documento->setRadioDelFoco(8);
        _documento->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        _documento->setObjectName(u"documento"_s);
    }

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(14, 12, 14, 12);
    capa->setSpacing(0);
    auto *punto = new PuntoDeEtapa(colorDe(etapa));
    // In the wide form the title, the document button and the chevron are three separate
    // pressables side by side, so that pressing the document does not toggle the ruling. The title
    // and the chevron share one callback.
    if (tableta) {
        auto *fila = new QWidget;
        auto *h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        auto *principal = new QWidget;
        auto *ph = new QHBoxLayout(principal);
        ph->setContentsMargins(0, 0, 0, 0);
        ph->setSpacing(10);
        ph->addWidget(punto, 0, Qt::AlignVCenter);
        ph->addWidget(bloqueDeTitulo, 1);
        ph->addWidget(pildora, 0, Qt::AlignVCenter);
        _alternador = new Pulsable(nullptr, alAlternar, etiqueta, 44);
        dentroDe(_alternador, principal);
        h->addWidget(_alternador, 1);
        if (_documento)
            h->addWidget(_documento, 0, Qt::AlignVCenter);
        auto *chevron = new Pulsable(nullptr, alAlternar, etiqueta, 44);
        chevron->setObjectName(u"chevron"_s);
        dentroDe(chevron, new Chevron(abierta, girar));
        chevron->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        h->addWidget(chevron, 0, Qt::AlignVCenter);
        capa->addWidget(fila);
        if (abierta && !contenido.isEmpty()) {
            capa->addSpacing(12);
            // An empty widget that merely reserves one pixel of height. paintEvent reads its
            // position and draws the line across the full width, past the layout's side margins of
            // 14.
            _linea = new QWidget;
            _linea->setFixedHeight(1);
            capa->addWidget(_linea);
            for (QWidget *w : contenido)
                capa->addWidget(w);
            capa->addSpacing(4);
        }
    } else {
        // In the narrow form the chevron sits inside the title's pressable, and the pill and
        // document go in a row beneath. `contenido` is not placed here: _vueltas passes an empty
        // list and puts the sections after the accordion itself.
        auto *principal = new QWidget;
        auto *ph = new QHBoxLayout(principal);
        ph->setContentsMargins(0, 0, 0, 0);
        ph->setSpacing(10);
        ph->addWidget(punto, 0, Qt::AlignVCenter);
        ph->addWidget(bloqueDeTitulo, 1);
        ph->addWidget(new Chevron(abierta, girar), 0, Qt::AlignVCenter);
        _alternador = new Pulsable(nullptr, alAlternar, etiqueta, 44);
        dentroDe(_alternador, principal);
        capa->addWidget(_alternador);
        capa->addSpacing(8);
        QList<QWidget *> abajo{pildora};
        if (_documento)
            abajo << _documento;
        QWidget *fila = envuelta(abajo, 8, 8);
        // The inset lines the pill up with the title above: 8 for the stage dot plus 10 of spacing
        // makes 18.
        fila->setContentsMargins(18, 0, 0, 0);
        capa->addWidget(fila);
    }
    setObjectName(u"acordeon"_s);
    setAccessibleName(_titulo);
    seguirAlTema(this, [this] { update(); });
}

void Acordeon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colores &c = Colores::de();
    p.setPen(QPen(_abierta ? _bordeAbierto : c.borde, 1));
    p.setBrush(c.superficie);
    // The half-pixel inset centres the one-pixel stroke on the pixel grid; on the bare rectangle
    // half of it would fall outside the widget and be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    if (_linea)
        p.fillRect(QRectF(0, _linea->geometry().top(), width(), 1), c.bordeSuave);
}

// ---- Page -------------------------------------------------------------------------------------

FichaPage::FichaPage(QString idCausa, std::shared_ptr<const compendio::CompendioCausa> api, QStringList ids,
                     const compendio::Compendio &compendio, QWidget *padre)
    : QWidget(padre), _idCausa(std::move(idCausa)), _api(std::move(api)), _ids(std::move(ids)),
      _compendio(compendio) {
    setObjectName(u"FichaPage"_s);
    // Worked out once for the life of the page, since stepping replaces the page instead of
    // changing its case. The callback below keeps its own copy.
    const Pasos pasos = pasosPara(_idCausa, _ids);
    _cabecera = new Cabecera(formato::numeroDeCausa(_idCausa), pasos, [this, pasos](bool anterior) {
        const int i = pasos.indice + (anterior ? -1 : 1);
        // The step can run off either end of the list: from index 0 the previous one gives -1,
        // which is ignored.
        if (i >= 0 && i < _ids.size())
            irA(_ids.at(i));
    });

    auto *contenido = new QWidget;
    _columna = new QVBoxLayout(contenido);
    _columna->setSpacing(12);
    auto *marco = new QWidget;
    auto *m = new QVBoxLayout(marco);
    m->setContentsMargins(0, 0, 0, 0);
    m->addWidget(new Columna(contenido, Columna::sinTope));
    // Takes the spare height when the case is shorter than the window, so that the content stays
    // at the top instead of being spread out.
    m->addStretch(1);
    new SeleccionEntreBloques(contenido);

    _desplazable = new QScrollArea;
    sinParadaDelTabulador(_desplazable);
    _desplazable->setFrameShape(QFrame::NoFrame);
    _desplazable->setWidgetResizable(true);
    _desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _desplazable->viewport()->setAutoFillBackground(false);
    _desplazable->setWidget(marco);
    marco->setAutoFillBackground(false);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(_cabecera);
    capa->addWidget(new ConIrArriba(_desplazable, 13), 1);

    // The margins and the layout class can depend on the window and not just on this widget's
    // size, so the window is watched as well; resizeEvent makes the same comparison.
    new VigiaDeVentana(this, [this] {
        if (medidasPara(this) != _medidas)
            _redibujar();
    });
    // The first drawing comes before the requests, because it fills _medidas, which the body
    // builders dereference. The two requests may answer in either order: a favourites answer that
    // arrives first finds no action row to change, and the later redraw picks up _esFavorita.
    _redibujar();
    _cargar();
    _mirarSiEsFavorita();
}

FichaPage::~FichaPage() = default;

void FichaPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Only a crossed layout class rebuilds the body; every other size is the layouts' own work.
    if (medidasPara(this) != _medidas)
        _redibujar();
}

bool FichaPage::abierta(int posicion) const {
    // A ruling absent from the map counts as closed, and so does any ruling while the case has not
    // arrived.
    return _causa && _abiertas.value(claveDe(*_causa, posicion), false);
}

QList<Acordeon *> FichaPage::acordeones() const {
    return _cuerpo ? _cuerpo->findChildren<Acordeon *>() : QList<Acordeon *>{};
}

QCoro::Task<> FichaPage::_cargar() {
    QPointer<FichaPage> yo(this);
    // The coroutine's own share keeps the proxy alive while the request runs, even if the page is
    // destroyed in the meantime.
    const std::shared_ptr<const compendio::CompendioCausa> api = _api;
    const QString id = _idCausa;
    // Counts the page's own waits. It is raised before each one and lowered after it, once the
    // page is known to be alive.
    ++_enVuelo;
    svc::Intento<svc::ResponseModel<Causa>> r = co_await svc::intentar(api->causa(id));
    if (!yo)
        co_return;
    --_enVuelo;
    // Three outcomes: no answer at all, an answer with errors or without data, and a case. The
    // first two set _error and the last sets _causa, so a single load never sets both.
    if (!r.valor) {
        _error = kNoSePudo;
    } else if (r.valor->hasErrors() || !r.valor->data) {
        _error = loQueDijo(r.valor->messages, kNoSePudo);
    } else {
        // Which rulings start open is read from the answer first, because the next line moves the
        // data out of it.
        _abiertas = abiertasAlCargar(*r.valor->data);
        _causa = std::move(*r.valor->data);
    }
    _redibujar();
}

QCoro::Task<> FichaPage::_mirarSiEsFavorita() {
    QPointer<FichaPage> yo(this);
    const compendio::Compendio &compendio = _compendio;
    ++_enVuelo;
    const svc::Intento<std::optional<QStringList>> favoritas = co_await svc::intentar(compendio.favoritos());
    if (!yo)
        co_return;
    --_enVuelo;
    // A failed read or an empty answer leaves _esFavorita without a value, which _alternarFavorita
    // takes as a reason to do nothing.
    if (favoritas.valor && *favoritas.valor) {
        _esFavorita = (*favoritas.valor)->contains(_idCausa);
        _ponerAcciones();
    }
}

void FichaPage::alternarFavorita() {
    _alternarFavorita();
}

QCoro::Task<> FichaPage::_alternarFavorita() {
    // The second test asks whether the state is known, not whether it is true: a known false goes
    // on and a missing value stops. As the state is first known when the initial read ends, that
    // read cannot later overwrite a toggle's answer.
    if (_cambiandoFavorita || !_esFavorita)
        co_return;
    _cambiandoFavorita = true;
    _ponerAcciones();
    QPointer<FichaPage> yo(this);
    const compendio::Compendio &compendio = _compendio;
    const QString id = _idCausa;
    ++_enVuelo;
    const svc::Intento<std::optional<bool>> ahora = co_await svc::intentar(compendio.alternarFavorito(id));
    if (!yo)
        co_return;
    --_enVuelo;
    // The new state is what the service answered, not the old one inverted here. One star unwraps
    // the attempt, the other the service's own optional. After a failure the star stays as it was.
    if (ahora.valor && *ahora.valor)
        _esFavorita = **ahora.valor;
    _cambiandoFavorita = false;
    _ponerAcciones();
}

void FichaPage::resumen() {
    // The fetch captures the proxy and the id by value and not the page, so it does not depend on
    // the page being alive when it runs.
    const std::shared_ptr<const compendio::CompendioCausa> api = _api;
    const QString id = _idCausa;
    verPdf(
        this, kElCaso, [api, id]() -> QCoro::Task<std::optional<PdfDelServidor>> { return api->informe(id); },
        u"Informe · "_s + formato::numeroDeCausa(id));
}

void FichaPage::abrirSentencia(int posicion) {
    if (_causa && posicion >= 0 && posicion < _causa->resoluciones.size())
        _abrirSentencia(_causa->resoluciones.at(posicion));
}

// The ruling is taken by value, so it lives in the coroutine's frame and does not hang on _causa
// or the page across the waits.
QCoro::Task<> FichaPage::_abrirSentencia(Resolucion r) {
    if (_pidiendoPdf)
        co_return;
    _pidiendoPdf = true;
    _aviso.reset();
    _ponerAviso();
    _ponerDocumentos();
    QPointer<FichaPage> yo(this);
    const std::shared_ptr<const compendio::CompendioCausa> api = _api;
    ++_enVuelo;
    const svc::Intento<svc::ResponseModel<QString>> respuesta =
        co_await svc::intentar(api->documento(r.idActuacion));
    // Every local lives at the coroutine's own scope: GCC 12 destroys block-scoped locals that span
    // a co_await twice.
    std::optional<QString> ruta;
    if (respuesta.valor && !recortado(respuesta.valor->data).isEmpty())
        ruta = respuesta.valor->data;
    QFuture<void> visor;
    // A failed lookup was logged on the way and shows no notice.
    if (yo && respuesta.valor && !ruta) {
        // The fallback text is empty here, so a message is shown only if the service sent one;
        // otherwise siHay leaves the notice unset.
        _aviso = siHay(loQueDijo(respuesta.valor->messages, {}));
        _ponerAviso();
    } else if (yo && ruta) {
        // The public site's document: joined to the site's base without session or identity, so
        // that no address from the service can move the request to another host.
        visor = verPdf(
            this, kElCaso,
            [camino = *ruta]() -> QCoro::Task<std::optional<PdfDelServidor>> {
                return PdfDelServidor::delSitio(camino);
            },
            tituloDelDocumento(r));
    }
    if (visor.isValid())
        co_await visor;
    if (!yo)
        co_return;
    --_enVuelo;
    _pidiendoPdf = false;
    _ponerDocumentos();
}

void FichaPage::irA(const QString &idCausa) {
    // Stepped from the keyboard, the keyboard stays on the step, in the card that comes; meanwhile
    // it waits on the stack, so that this card's going sends it nowhere else.
    const std::optional<bool> paso = _cabecera->pasoConFoco();
    Navegador *pila = Navegador::de(this);
    if (paso && pila)
        pila->setFocus(Qt::OtherFocusReason);
    // In place of this card, with the label it was opened with: one back leaves the whole walk.
    QWidget *nueva = rutas::pagina(rutas::Ficha{idCausa, _ids, _api->soloRevisadas});
    rutas::abrirPagina(this, nueva, rutas::Como{.modo = rutas::Como::Modo::reemplazar});
    // The page may be on its way out once it has been replaced, so from here on the code uses
    // locals alone: `nueva` and the focus read at the start.
    if (auto *ficha = qobject_cast<FichaPage *>(nueva); ficha && paso)
        ficha->cabecera()->enfocarPaso(*paso);
}

void FichaPage::_similares() {
    rutas::abrir(this, rutas::Similares{_idCausa}, rutas::Como{.desde = u"La causa"_s});
}

void FichaPage::alternar(int posicion) {
    if (!_causa || posicion < 0 || posicion >= _causa->resoluciones.size())
        return;
    const Clave k = claveDe(*_causa, posicion);
    _abiertas.insert(k, !_abiertas.value(k, false));
    // Marks the one accordion whose chevron should turn in the coming rebuild. It is cleared
    // afterwards, so that a later rebuild, such as one for a resize, draws that chevron already at
    // rest.
    _recienAlternada = k;
    {
        // The toggled ruling keeps the keyboard across the rebuild, on the part of it pressed (its
        // title or its chevron), found by name whichever way it now reads.
        std::optional<accesible::FocoEnSuSitio> foco;
        if (_cuerpo)
            foco.emplace(_cuerpo->parentWidget());
        _redibujar();
    }
    _recienAlternada.reset();
}

// Builds a new row and makes it the current _acciones, so a body must call it once at most. While
// a toggle is in flight the star gets an empty function, which _ponerAcciones later detects
// through tieneAccion.
QWidget *FichaPage::_acciones_() {
    QPointer<FichaPage> yo(this);
    _acciones = new Acciones(
        _esFavorita,
        _cambiandoFavorita ? std::function<void()>{} : [yo] { if (yo) yo->alternarFavorita(); },
        [yo] { if (yo) yo->resumen(); }, [yo] { if (yo) yo->_similares(); });
    return _acciones;
}

QList<QWidget *> FichaPage::_secciones(const Resolucion &r, bool enAcordeon) {
    const Donde d{this, *_medidas, enAcordeon, _idCausa};
    // Cassation rulings have sections of their own; the other three stages share deInstancia.
    return etapaDe(r) == Etapa::casacion ? deCasacion(r, d) : deInstancia(r, d);
}

// Lists the rulings grouped by round. With `conContenido` the sections go inside their accordion;
// without it they follow as siblings. For rounds {0, 1} and {2} with only 1 open, the narrow list
// is: label, accordion 0, accordion 1, the sections of 1, label, accordion 2. A single round gets
// no label.
QList<QWidget *> FichaPage::_vueltas(bool conContenido) {
    QList<QWidget *> items;
    const Causa &c = *_causa;
    const QList<VueltaConPosiciones> vueltas = porVueltaConPosiciones(c);
    for (const VueltaConPosiciones &v : vueltas) {
        if (vueltas.size() >= 2) {
            auto *t = new Texto(rotuloDeLaVuelta(v.vuelta, c.casacionQueAbrio(v.vuelta)),
                                Letra::mono(9.5, {.color = &Colores::apagado, .em = 0.08, .peso = 700}));
            t->setObjectName(u"rotuloDeLaVuelta"_s);
            items << t;
        }
        // The position is the index in the case's whole list of rulings and not in its round, as
        // alternar and abrirSentencia expect.
        for (const int i : v.posiciones) {
            const Resolucion &r = c.resoluciones.at(i);
            const bool abierta = _abiertas.value(claveDe(c, i), false);
            QList<QWidget *> contenido;
            if (abierta) {
                if (r.escaneo == u"sí")
                    contenido << avisoDeEscaneo(conContenido);
                contenido << _secciones(r, conContenido);
            }
            QPointer<FichaPage> yo(this);
            std::function<void()> pdf;
            // A rebuild during a lookup must not bring the buttons back to life, so they are
            // created without an action; _ponerDocumentos restores it when the lookup ends.
            if (!_pidiendoPdf)
                pdf = [yo, i] {
                    if (yo)
                        yo->abrirSentencia(i);
                };
            auto *acordeon = new Acordeon(
                r, abierta, conContenido,
                [yo, i] {
                    if (yo)
                        yo->alternar(i);
                },
                pdf, conContenido ? contenido : QList<QWidget *>{}, _recienAlternada == claveDe(c, i));
            // _ponerDocumentos reads this back to learn which ruling a button belongs to.
            acordeon->setProperty("posicion", i);
            // Named by its ruling, whether it opens or closes it: drawn anew, it is the same control.
            acordeon->alternador()->setObjectName(u"alternar-"_s + QString::number(i));
            items << acordeon;
            if (!conContenido)
                items << contenido;
        }
    }
    return items;
}

QList<QWidget *> FichaPage::_cuerpoAngosto() {
    const Causa &c = *_causa;
    QList<QWidget *> items;
    if (hayMarcas(c))
        items << marcas(c);
    const QString caratula = formato::caratula(c.actor, c.demandado);
    auto *titulo = new Texto(caratula.isEmpty() ? u"Sin carátula"_s : caratula,
                             Letra::manrope(19, {.alto = 1.25, .color = &Colores::tinta, .peso = 800}));
    titulo->setObjectName(u"caratula"_s);
    items << columna(
        {titulo, new Texto(formato::numeroDeCausa(c.causa), Letra::mono(12, {.color = &Colores::apagado}))},
        4);
    items << datosClave(c);
    // A case that has only the Court's ruling leaves this block out.
    if (!c.soloDeLaCorte())
        items << ejes(c, *_medidas);
    if (!c.cronologia.isEmpty())
        items << cronologia(c, *_medidas);
    items << _acciones_();
    for (const QString &a : c.avisos)
        items << ficha::aviso(a);
    items << _vueltas(false);
    return items;
}

QList<QWidget *> FichaPage::_cuerpoAncho() {
    const Causa &c = *_causa;
    QList<QWidget *> items;
    QList<QWidget *> lado;
    if (!c.cronologia.isEmpty())
        lado << cronologia(c, *_medidas);
    lado << _acciones_();
    QWidget *lateral = columna(lado, 12);
    QWidget *cabecera = cabeceraDeLaCausa(c, *_medidas);
    // The timeline and actions are built once and then placed: beside the header at a fixed width
    // of 280, with the header taking the rest, or beneath it when there is no room.
    if (_medidas->lateralAlLado) {
        auto *fila = new QWidget;
        auto *h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        h->addWidget(cabecera, 1, Qt::AlignTop);
        lateral->setFixedWidth(280);
        h->addWidget(lateral, 0, Qt::AlignTop);
        fila->setObjectName(u"alLado"_s);
        items << fila;
    } else {
        items << cabecera << lateral;
    }
    for (const QString &a : c.avisos)
        items << ficha::aviso(a);
    items << _vueltas(true);
    return items;
}

// Needs both _causa and its expediente, which _redibujar checks before calling. This body has no
// action row, so _acciones stays null and _ponerAcciones leaves it alone.
QList<QWidget *> FichaPage::_sinSentencia() {
    const Causa &c = *_causa;
    const compendio::ExpedienteDeLaCausa &e = *c.expediente;
    QList<QWidget *> items;
    QStringList vistas;
    QList<QWidget *> insignias;
    for (const auto &t : {c.entidad, e.materia, e.tipoAccion}) {
        // Badges are compared trimmed and in capitals, so "Civil" and " CIVIL" give one badge, not
        // two; blank values give none.
        const QString v = recortado(t).toUpper();
        if (v.isEmpty() || vistas.contains(v))
            continue;
        vistas << v;
        insignias << insignia(v, Letra::mono(11, {.color = &Colores::magenta, .peso = 700}),
                              Tinta(&Colores::acentoTenue), std::nullopt, 6);
    }
    insignias << insignia(u"Sin sentencia"_s, Letra::mono(11, {.color = &Colores::magenta, .peso = 700}),
                          Tinta(&Colores::acentoTenue), std::nullopt, 100);
    items << envuelta(insignias, 9, 7);
    const QString caratula = formato::caratula(c.actor, c.demandado);
    auto *titulo = new Texto(caratula.isEmpty() ? u"Sin carátula"_s : caratula,
                             Letra::manrope(19, {.alto = 1.25, .color = &Colores::tinta, .peso = 800}));
    titulo->setObjectName(u"caratula"_s);
    items << titulo;
    items << new Parrafo(
        {Trozo{u"Esta causa "_s, {}, {}, false, {}}, Trozo{u"aún no tiene sentencia"_s, 700, {}, false, {}},
         Trozo{u". Lo que hay es su recorrido: cada actuación del portal, en orden."_s, {}, {}, false, {}}},
        Letra::manrope(13, {.alto = 1.55, .color = &Colores::tintaMedia}));
    for (const QString &a : c.avisos)
        items << ficha::aviso(a);
    items << new Caja(
        columna(
            {new Texto(u"Esta causa está en trámite"_s,
                       Letra::manrope(13, {.color = &Colores::tinta, .peso = 700})),
             new Texto(u"La ficha del Compendio nace de la sentencia, con su síntesis, su fundamento y su "
                       u"resultado."_s,
                       Letra::manrope(12.5, {.alto = 1.5, .color = &Colores::texto}))},
            4),
        Aspecto{Tinta(&Colores::hundido), std::nullopt, 12}, QMarginsF(14, 12, 14, 12));
    QWidget *expediente = rutas::pieza(rutas::CuerpoDelExpediente{c.causa, e.comoFichaDelRadar(c.causa)});
    expediente->setObjectName(u"cuerpoDelExpediente"_s);
    items << expediente;
    return items;
}

void FichaPage::_ponerAviso() {
    if (_avisoArriba) {
        // deleteLater waits for the event loop, so the old notice is hidden at once; otherwise it
        // would still be on screen beside its replacement.
        _avisoArriba->hide();
        _avisoArriba->deleteLater();
        _avisoArriba = nullptr;
    }
    if (!_aviso)
        return;
    _avisoArriba = ficha::aviso(*_aviso);
    // The notice sits in the page's column above the body and not inside it, so it can come and go
    // without a rebuild.
    _columna->insertWidget(0, _avisoArriba);
    anunciar(_avisoArriba);
}

void FichaPage::_ponerAcciones() {
    // Only the action row changes: the rest of the card, and where the keyboard is, stay.
    QWidget *viejo = _acciones;
    // There is no row to replace while the case loads, after a failed load or on a case without a
    // ruling. The state is already stored, and a later drawing reads it.
    if (!viejo || !viejo->parentWidget() || !viejo->parentWidget()->layout())
        return;
    QWidget *foco = QApplication::focusWidget();
    // Must be read before the swap, since hiding the old row makes it lose the focus.
    const bool conFoco = foco && (foco == viejo || viejo->isAncestorOf(foco));
    QWidget *nuevo = _acciones_();
    // replaceWidget hands back the old layout item, which is the caller's to delete. The item does
    // not own the widget, so the old row is disposed of separately below.
    delete viejo->parentWidget()->layout()->replaceWidget(viejo, nuevo);
    viejo->hide();
    viejo->deleteLater();
    if (conFoco)
        (_acciones->favorito()->tieneAccion() ? _acciones->favorito() : _acciones->resumen())
            ->setFocus(Qt::TabFocusReason);
}

void FichaPage::_ponerDocumentos() {
    for (Acordeon *a : acordeones()) {
        if (!a->documento())
            continue;
        const int i = a->property("posicion").toInt();
        QPointer<FichaPage> yo(this);
        // While a lookup runs, or its viewer is shown, the buttons stay but do nothing.
        a->documento()->setAlPulsar(_pidiendoPdf ? std::function<void()>{} : [yo, i] {
            if (yo)
                yo->abrirSentencia(i);
        });
    }
}

void FichaPage::_redibujar() {
    // Comes first, because the body builders read these measures and the resize checks compare
    // against them.
    _medidas = medidasPara(this);
    ++_construcciones;
    const int lado = qRound(margenLateral(this));
    // The foot gets 57 more than the other sides: a margin of 16 gives 73 at the bottom.
    _columna->setContentsMargins(lado, lado, lado, lado + 57);
    // The body is replaced whole; what it held keeps no state of its own worth keeping.
    if (_cuerpo) {
        _cuerpo->hide();
        _cuerpo->deleteLater();
    }
    // The old row is going away with its body. Clearing the pointer keeps _ponerAcciones from
    // changing a row about to be deleted when the new body has none.
    _acciones = nullptr;
    _ponerAviso();
    QList<QWidget *> items;
    if (!_causa && !_error) {
        auto *t = new Texto(u"Abriendo la causa…"_s, Letra::manrope(12.5, {.color = &Colores::apagado}));
        t->setObjectName(u"abriendo"_s);
        items << t;
    }
    if (_error)
        items << ficha::aviso(*_error);
    if (_causa) {
        // Both conditions are needed: a case without rulings that brings no expediente falls
        // through to the ordinary bodies.
        if (_causa->sinResoluciones && _causa->expediente)
            items << _sinSentencia();
        else if (_medidas->tableta)
            items << _cuerpoAncho();
        else
            items << _cuerpoAngosto();
    }
    // Built even when nothing but the waiting text or an error is in it, so that alternar and
    // acordeones find a body after the first drawing.
    _cuerpo = columna(items, 12);
    _columna->addWidget(_cuerpo);
}

} // namespace tavia::ficha
