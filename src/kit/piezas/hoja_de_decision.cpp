/*
 * Asks a question with two buttons on a bottom sheet and hands the answer to the coroutine that
 * asked. preguntar builds the sheet, shows it and waits on a future. Each button calls cerrar,
 * which passes its answer to terminar, and the callback given to the sheet then completes the
 * future. The answer has three states: true from the main button, false from the secondary one,
 * and none when the sheet closes without either. BotonPlano draws those buttons and keeps its
 * measuring and painting in step.
 */
#include "piezas/hoja_de_decision.h"
#include "piezas/disposicion.h"

#include "tema/tema.h"

#include <QFontMetricsF>
#include <QFuture>
#include <QHBoxLayout>
#include <QPainter>
#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// Where a sheet goes: over the destination's page stack when there is one, else over the window.
QWidget *anfitrionDe(QWidget *contexto) {
    // The search begins with the widget itself. It compares class names as text, so renaming
    // Navegador would quietly send sheets to the window. The widget must not be null, which
    // preguntar checks first.
    for (QWidget *w = contexto; w; w = w->parentWidget())
        if (w->inherits("tavia::Navegador"))
            return w;
    return contexto->window();
}

} // namespace

// ---- BotonPlano ------------------------------------------------------------------------------

BotonPlano::BotonPlano(const QString &texto, const Aspecto &aspecto, const Estilo &estilo,
                       std::function<void()> alPulsar, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), texto, 44, padre), _texto(texto), _aspecto(aspecto),
      _estilo(estilo) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setRadioDelFoco(aspecto.radio);
    seguirAlTema(this);
}

// Returned without a parent, as principal is too: the layout it is added to must take it over.
BotonPlano *BotonPlano::secundario(const QString &texto, std::function<void()> alPulsar) {
    return new BotonPlano(texto, Aspecto{Tinta(&Colores::acentoTenue), Tinta(&Colores::borde), 10},
                          Letra::manrope(13, {.color = Tinta(&Colores::tinta), .peso = 600}),
                          std::move(alPulsar));
}

// `relleno` replaces only the fill; the text keeps its colour, so a fill passed here has to
// contrast with it.
BotonPlano *BotonPlano::principal(const QString &texto, std::function<void()> alPulsar,
                                  std::optional<Tinta> relleno) {
    auto *boton = new BotonPlano(texto, Aspecto{relleno.value_or(Tinta(marca::magenta())), std::nullopt, 10},
                                 Letra::manrope(13, {.color = Tinta(marca::tinta()), .peso = 700}),
                                 std::move(alPulsar));
    boton->setAnilloInterior(marca::tinta());
    return boton;
}

void BotonPlano::setTexto(const QString &texto) {
    // The same text again costs no new layout, which matters to callers that set it at every
    // redraw.
    if (texto == _texto)
        return;
    _texto = texto;
    setEtiqueta(texto);
    updateGeometry();
    update();
}

// Only a repaint is needed, since the size comes from the text and the style.
void BotonPlano::setAspecto(const Aspecto &aspecto) {
    _aspecto = aspecto;
    update();
}

QSize BotonPlano::sizeHint() const {
    const QFontMetricsF fm(_estilo.fuente);
    // The 22 across is the margin of 11 on each side that paintEvent leaves: a text 60.3 wide asks
    // for 83. In height, a line of 20 gives 42, raised to 44.
    return QSize(qCeil(fm.horizontalAdvance(_texto) + 22), qMax(44, qCeil(_estilo.altoDeLinea() + 22)));
}

QSize BotonPlano::minimumSizeHint() const {
    // The width may shrink to the two margins alone; paintEvent then cuts the text with an
    // ellipsis.
    return QSize(22, sizeHint().height());
}

void BotonPlano::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    _aspecto.pintar(p, rect(), c);
    p.setFont(_estilo.fuente);
    p.setPen(_estilo.colorEn(c, c.tinta));
    const QRectF dentro = QRectF(rect()).adjusted(11, 0, -11, 0);
    const QFontMetricsF fm(_estilo.fuente);
    p.drawText(dentro, Qt::AlignCenter, fm.elidedText(_texto, Qt::ElideRight, dentro.width()));
}

// ---- HojaDeDecision ----------------------------------------------------------------------------

HojaDeDecision::HojaDeDecision(QWidget *anfitrion, QWidget *contenido, const QString &secundario,
                               const QString &principal, int separacion, AlTerminar alTerminar)
    : CapaDeHoja(anfitrion, {.tope = kTope, .anchoMaximo = kAnchoMaximo}, std::move(alTerminar)) {
    _dentro = new QWidget;
    auto *columna = new QVBoxLayout(_dentro);
    columna->setContentsMargins(18, 14, 18, 20);
    columna->setSpacing(0);
    columna->addWidget(nuevaAsa(3), 0, Qt::AlignHCenter);
    columna->addSpacing(14);
    // The layout makes `contenido` a child of _dentro, so the sheet owns it from here.
    columna->addWidget(contenido);
    columna->addSpacing(separacion);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(8);
    _secundario = BotonPlano::secundario(secundario, [this] { cerrar(false); });
    _principal = BotonPlano::principal(principal, [this] { cerrar(true); });
    fila->addWidget(_secundario, 1);
    // Equal stretches share the row's width evenly between the buttons, as far as their minimum
    // sizes allow.
    fila->addWidget(_principal, 1);
    columna->addLayout(fila);

    // The whole column scrolls, grip and buttons included, when the screen is too short for it.
    auto *desplazable = new QScrollArea;
    sinParadaDelTabulador(desplazable);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable->viewport()->setAutoFillBackground(false);
    desplazable->setAutoFillBackground(false);
    desplazable->setWidget(_dentro);
    _dentro->setAutoFillBackground(false); // setWidget turned it on
    auto *capa = new QVBoxLayout(panel());
    // The 1 at the top is the same 1 that altoDeseado adds; the two must change together.
    capa->setContentsMargins(0, 1, 0, 0);
    capa->addWidget(desplazable);
}

HojaDeDecision::~HojaDeDecision() = default;

// Pointer and texts come by value, so the coroutine's frame holds its own copies while it waits.
// It takes over `contenido` in every case.
QCoro::Task<std::optional<bool>> HojaDeDecision::preguntar(QPointer<QWidget> contexto, QWidget *contenido,
                                                           QString secundario, QString principal,
                                                           int separacion) {
    if (!contexto || !contexto->isVisible()) {
        // No sheet will adopt the content, so it is deleted here.
        delete contenido;
        co_return std::nullopt;
    }
    auto promesa = std::make_shared<QPromise<std::optional<bool>>>();
    promesa->start();
    QFuture<std::optional<bool>> futuro = promesa->future();
    auto informar = [promesa](std::optional<QVariant> v) {
        // A missing value stays none and is not turned into false, so the asker can tell a
        // dismissal from a refusal.
        promesa->addResult(v ? std::optional<bool>(v->toBool()) : std::nullopt);
        promesa->finish();
    };
    // The sheet is built over the host and not over the asking widget, so that widget's
    // destruction has to be watched for explicitly. The connection below is bound to the sheet as
    // well, and ends with it.
    auto *hoja = new HojaDeDecision(anfitrionDe(contexto), contenido, secundario, principal, separacion,
                                    std::move(informar));
    // The screen it asks for going away takes the sheet with it.
    QObject::connect(contexto.data(), &QObject::destroyed, hoja, [hoja] { hoja->cerrar(std::nullopt); });
    hoja->atenderVolver();
    hoja->show();
    hoja->raise();
    hoja->colocar();
    hoja->tomarElTeclado();
    // Waits without blocking the event loop until the callback above has finished the promise.
    co_return co_await futuro;
}

void HojaDeDecision::cerrar(std::optional<bool> respuesta) {
    // A false answer still travels as a value; only a missing one becomes none.
    terminar(respuesta ? std::optional<QVariant>(*respuesta) : std::nullopt);
}

int HojaDeDecision::altoDeseado(int ancho) const {
    // Applies pending layout changes first, so the height is not computed from old sizes.
    _dentro->layout()->activate();
    // A column that needs 300 at this width gives 301 with the panel's top margin.
    return 1 + (_dentro->hasHeightForWidth() ? _dentro->heightForWidth(ancho)
                                             : _dentro->layout()->totalHeightForWidth(ancho));
}

} // namespace tavia
