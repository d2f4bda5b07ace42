#include "principal.h"

#include "piezas/zona_seleccionable.h"

#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/accesible.h"
#include "piezas/aviso_del_radar.h"
#include "piezas/enlace_pendiente.h"
#include "piezas/hoja.h"
#include "piezas/seleccion.h"
#include "piezas/texto.h"
#include "proxy/radar.h"
#include "runtime/errores.h"
#include "sesion/sesion.h"
#include "tema/colores.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

bool esDestino(Destino d) {
    return int(d) >= 0 && int(d) < int(kDestinos.size());
}
size_t indice(Destino d) {
    return size_t(d);
}

// ---- The bar's entries ------------------------------------------------------------------------

struct Entrada {
    Destino destino{};
    QString icono; // the name of its icon file
};

const QList<Entrada> &entradas() {
    static const QList<Entrada> todas{
        {Destino::inicio, u"casa"_s},
        {Destino::chat, u"burbuja_de_la_barra"_s},
        {Destino::compendio, u"lupa_de_la_barra"_s},
        {Destino::normativa, u"libro_de_la_barra"_s},
        {Destino::radar, u"diana_de_la_barra"_s},
        {Destino::jurimetria, u"grafico_de_la_barra"_s},
    };
    return todas;
}

const Entrada &entradaDe(Destino d) {
    for (const Entrada &e : entradas())
        if (e.destino == d)
            return e;
    return entradas().first();
}

constexpr qreal kIcono = 21;
constexpr qreal kEntreIconoYTexto = 3;
constexpr qreal kRellenoH = 2;
constexpr qreal kRellenoV = 6;
constexpr qreal kAltoMinimo = 48;
constexpr qreal kPunto = 11;
constexpr qreal kAnilloDelPunto = 2;

Estilo estiloDeLaEtiqueta() {
    return Letra::manrope(9);
}

// ---- Root pages not built yet -----------------------------------------------------------------

// A destination's slot in the main page's stack.
class Ranura : public QWidget {
public:
    explicit Ranura(Navegador *pila) {
        auto *capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(pila);
    }
};

} // namespace

// ---- Bottom bar -------------------------------------------------------------------------------

EntradaDeLaBarra::EntradaDeLaBarra(Destino destino, std::function<void()> alPulsar, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), nombreDe(destino), kAltoMinimo, padre), _destino(destino) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    seguirAlTema(this);
}

void EntradaDeLaBarra::setElegida(bool elegida) {
    if (elegida == _elegida)
        return;
    _elegida = elegida;
    update();
}

void EntradaDeLaBarra::setPunto(bool punto) {
    if (punto == _punto)
        return;
    _punto = punto;
    // The dot is only drawn: a screen reader hears it here.
    setAccessibleDescription(punto ? u"Hay novedades sin revisar"_s : QString());
    update();
}

QSize EntradaDeLaBarra::sizeHint() const {
    const qreal alto =
        kRellenoV + kIcono + kEntreIconoYTexto + estiloDeLaEtiqueta().altoDeLinea() + kRellenoV;
    return QSize(qCeil(kIcono + 2 * kRellenoH), qMax(qCeil(alto), qCeil(kAltoMinimo)));
}

QSize EntradaDeLaBarra::minimumSizeHint() const {
    return sizeHint();
}

QRectF EntradaDeLaBarra::cajaDelIcono() const {
    // Icon and label sit together in the middle of the entry.
    const qreal contenido = kIcono + kEntreIconoYTexto + estiloDeLaEtiqueta().altoDeLinea();
    const qreal arriba = qMax(kRellenoV, (height() - contenido) / 2);
    return QRectF((width() - kIcono) / 2, arriba, kIcono, kIcono);
}

QRectF EntradaDeLaBarra::cajaDelPunto() const {
    const QRectF icono = cajaDelIcono();
    return QRectF(icono.right() + 5 - kPunto, icono.top() - 4, kPunto, kPunto);
}

void EntradaDeLaBarra::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colores &c = Colores::de();
    const QColor color = _elegida ? c.magenta : c.apagado;
    const QRectF caja = cajaDelIcono();
    Svg::pintar(p, caja, Svg::rellenar(iconoSvg(entradaDe(_destino).icono), {{u"c"_s, color}}));

    const Estilo estilo = estiloDeLaEtiqueta();
    p.setFont(estilo.fuente);
    p.setPen(color);
    const QRectF linea(kRellenoH, caja.bottom() + kEntreIconoYTexto, width() - 2 * kRellenoH,
                       estilo.altoDeLinea());
    const QString etiqueta =
        QFontMetricsF(estilo.fuente).elidedText(nombreDe(_destino), Qt::ElideRight, linea.width());
    p.drawText(linea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, etiqueta);

    if (_punto) {
        const QRectF punto = cajaDelPunto();
        p.setPen(Qt::NoPen);
        p.setBrush(c.barra);
        p.drawEllipse(punto);
        p.setBrush(marca::magenta());
        p.drawEllipse(punto.adjusted(kAnilloDelPunto, kAnilloDelPunto, -kAnilloDelPunto, -kAnilloDelPunto));
    }
}

BarraInferior::BarraInferior(Destino puesto, std::function<void(Destino)> alElegir, bool punto,
                             QWidget *padre)
    : QWidget(padre), _puesto(puesto), _punto(punto), _fila(new QWidget(this)) {
    auto *fila = new QHBoxLayout(_fila);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    for (const Entrada &e : entradas()) {
        const Destino d = e.destino;
        auto *entrada = new EntradaDeLaBarra(
            d, [alElegir, d] { alElegir(d); }, _fila);
        entrada->setElegida(d == _puesto);
        entrada->setPunto(d == Destino::radar && _punto);
        fila->addWidget(entrada, 1);
        _entradas.append(entrada);
    }
    // The top line, then 4 above the entries; no system inset below on this platform.
    const int alto = 1 + 4 + _entradas.first()->sizeHint().height();
    setFixedHeight(alto);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    seguirAlTema(this);
}

void BarraInferior::setPuesto(Destino puesto) {
    _puesto = puesto;
    for (EntradaDeLaBarra *e : std::as_const(_entradas))
        e->setElegida(e->destino() == puesto);
}

void BarraInferior::setPunto(bool punto) {
    _punto = punto;
    if (EntradaDeLaBarra *e = entrada(Destino::radar))
        e->setPunto(punto);
}

EntradaDeLaBarra *BarraInferior::entrada(Destino d) const {
    for (EntradaDeLaBarra *e : _entradas)
        if (e->destino() == d)
            return e;
    return nullptr;
}

void BarraInferior::resizeEvent(QResizeEvent *) {
    _colocar();
}

void BarraInferior::_colocar() {
    // Padding 6 at the sides and 4 at the top under the 1-pixel line; the row is centred and
    // never wider than kAnchoMaximo.
    const qreal libre = width() - 12.0;
    const qreal ancho = qMin(libre, kAnchoMaximo);
    const int x = qRound(6 + (libre - ancho) / 2);
    _fila->setGeometry(x, 5, qRound(ancho), height() - 5);
}

void BarraInferior::keyPressEvent(QKeyEvent *e) {
    // Left and right walk the entries, as along any row of tabs; the ends wrap.
    const int paso = e->key() == Qt::Key_Right ? 1 : e->key() == Qt::Key_Left ? -1 : 0;
    const qsizetype actual = _entradas.indexOf(qobject_cast<EntradaDeLaBarra *>(focusWidget()));
    if (paso == 0 || e->modifiers() != Qt::NoModifier || actual < 0 || _entradas.isEmpty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    const qsizetype n = _entradas.size();
    _entradas[(actual + paso + n) % n]->setFocus(Qt::TabFocusReason);
    e->accept();
}

void BarraInferior::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const Colores &c = Colores::de();
    p.fillRect(rect(), c.barra);
    p.fillRect(QRect(0, 0, width(), 1), c.bordeSuave);
}

// ---- Main page --------------------------------------------------------------------------------

PrincipalPage::PrincipalPage(Sesion &sesion, Clientes clientes, Destino destinoInicial,
                             std::function<void()> alSalir, QWidget *padre)
    : QWidget(padre), _sesion(sesion), _clientes(clientes), _destinoInicial(destinoInicial),
      _alSalir(std::move(alSalir)), _puesto(destinoInicial), _pregunta(new PreguntaDelInicio(this)),
      _contadorDelChat(new Contador(this)), _contadorDelRadar(new Contador(this)),
      _ranuras(new QStackedWidget(this)) {
    // The main page hears of every radar link before any board does: a board built below takes
    // the link out of the slot as it lands, and the radar tab must be in front by then.
    connect(&enlacePendiente(), &EnlacePendiente::cambio, this, &PrincipalPage::_alEnlace);
    // A pending radar link opens the page on the radar; the board takes the link itself.
    _abiertos.insert(_destinoInicial);
    if (enlacePendiente().valor()) {
        _puesto = Destino::radar;
        _abiertos.insert(Destino::radar);
    }

    for (size_t i = 0; i < kDestinos.size(); ++i)
        _ranuras->addWidget(new QWidget);
    for (Destino d : kDestinos)
        if (_abiertos.contains(d))
            _abrir(d);
    _ranuras->setCurrentIndex(int(indice(_puesto)));

    _barra = new BarraInferior(
        _puesto, [this](Destino d) { _ir(d); }, _radarSinRevisar, this);
    _barra->setObjectName(u"barra"_s);

    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(_ranuras, 1);
    columna->addWidget(_barra);
    seguirAlTema(this);
}

PrincipalPage::~PrincipalPage() = default;

// Tab and Shift+Tab go round the page on top, in reading order, and then the bar, which is one stop
// (its chosen entry; the arrows walk the rest), never into hidden pages.
bool PrincipalPage::focusNextPrevChild(bool siguiente) {
    QWidget *foco = QApplication::focusWidget();
    QWidget *ranura = _ranuras->currentWidget();
    QWidget *ventana = window();
    QList<QWidget *> orden = accesible::controlesEnOrden(ranura);
    // On the account page, which has no entry of its own, the bar's stop is its first entry.
    EntradaDeLaBarra *elegida = _barra->entrada(_puesto);
    if (!elegida)
        elegida = _barra->entrada(Destino::inicio);
    if (elegida && elegida->isVisibleTo(ventana))
        orden.append(elegida);
    qsizetype i = orden.indexOf(foco);
    if (i < 0 && foco && _barra->isAncestorOf(foco))
        i = orden.size() - 1;
    if (i < 0 && foco && ranura && ranura->isAncestorOf(foco) && !orden.isEmpty()) {
        // The focus rests on a page's box (it has just been pushed, or a control has gone): Tab
        // goes on from the first control inside it, Shift+Tab to the bar.
        QWidget *destino = siguiente ? orden.first() : orden.last();
        if (siguiente)
            for (QWidget *w : std::as_const(orden))
                if (foco->isAncestorOf(w)) {
                    destino = w;
                    break;
                }
        accesible::aLaVista(destino, destino->rect());
        destino->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (i < 0 || orden.isEmpty())
        return QWidget::focusNextPrevChild(siguiente);
    const qsizetype n = orden.size();
    // Brought into view as it takes the keyboard: from the page's header into a body scrolled
    // away, no scroll area on the way would do it.
    QWidget *destino = orden[(i + (siguiente ? 1 : -1) + n) % n];
    accesible::aLaVista(destino, destino->rect());
    destino->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PrincipalPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!_preparada) {
        _preparada = true;
        _preparar();
    }
}

void PrincipalPage::_preparar() {
    connect(&avisoDelRadar(), &AvisoDelRadar::cambio, this, &PrincipalPage::_alAvisoDelRadar);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &PrincipalPage::_alEstadoDeLaAplicacion);
    activarLasNotificaciones();
    mirarElRadar();
    // Just signed in on the home page, typing goes to its first field: the question.
    if (_puesto == Destino::inicio)
        accesible::darElTeclado(_ranuras->currentWidget());
    // Signed in for this run only: the user hears it once, over the first page.
    if (_sesion.tomarAvisoDeDatosSinGuardar())
        explicarEnHoja(_pila(_puesto), kDatosSinGuardar, kTituloDeLosDatos);
}

void PrincipalPage::_ir(Destino d) {
    if (!esDestino(d))
        return;
    const bool otro = d != _puesto;
    // Sent from a page (a card, a question, a link in it) rather than from the bar, which keeps
    // the focus: the page it goes to takes it, or the page it leaves would take it into hiding.
    QWidget *foco = QApplication::focusWidget();
    const bool desdeLaPagina =
        otro && isVisible() && (!foco || _ranuras->currentWidget()->isAncestorOf(foco));
    if (otro && d == Destino::chat && _abiertos.contains(Destino::chat))
        _contadorDelChat->subir();
    if (!otro)
        if (Navegador *p = _pila(d))
            p->alRaiz();
    if (otro && d == Destino::radar && _abiertos.contains(Destino::radar))
        _contadorDelRadar->subir();
    _puesto = d;
    if (!_abiertos.contains(d)) {
        _abiertos.insert(d);
        _abrir(d);
    }
    _redibujar();
    if (desdeLaPagina)
        if (Navegador *p = _pila(d))
            p->tomarElTeclado();
}

void PrincipalPage::_preguntarDesdeElInicio(const QString &texto) {
    if (Navegador *p = _pila(Destino::chat))
        p->alRaiz();
    _pregunta->poner(texto);
    _ir(Destino::chat);
}

QCoro::Task<> PrincipalPage::mirarElRadar() {
    QPointer<PrincipalPage> yo(this);
    bool hay = false;
    const radar::Radar &cliente = _clientes.radar;
    try {
        hay = co_await cliente.haySinRevisar();
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
        co_return;
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
        co_return;
    }
    if (!yo)
        co_return;
    yo->_radarSinRevisar = hay;
    yo->_redibujar();
}

void PrincipalPage::_alCambiarSinRevisar(bool hay) {
    if (hay == _radarSinRevisar)
        return;
    _radarSinRevisar = hay;
    _redibujar();
}

void PrincipalPage::_alEnlace() {
    if (!enlacePendiente().valor())
        return;
    if (Navegador *p = _pila(Destino::radar))
        p->alRaiz();
    if (_puesto != Destino::radar)
        _ir(Destino::radar);
}

void PrincipalPage::_alAvisoDelRadar() {
    if (_abiertos.contains(Destino::radar))
        _contadorDelRadar->subir();
    else
        mirarElRadar();
}

void PrincipalPage::_alEstadoDeLaAplicacion(Qt::ApplicationState estado) {
    if (estado != Qt::ApplicationActive)
        return;
    if (_abiertos.contains(Destino::radar))
        _contadorDelRadar->subir();
    else
        mirarElRadar();
    if (_puesto == Destino::chat)
        _contadorDelChat->subir();
}

void PrincipalPage::_abrir(Destino d) {
    const size_t i = indice(d);
    if (_pilas[i])
        return;
    QWidget *raiz = _raiz(d);
    if (d == Destino::chat || d == Destino::normativa || d == Destino::radar)
        raiz = new ZonaSeleccionable(raiz);
    auto *pila = new Navegador(raiz);
    pila->setObjectName(texto(d));
    _pilas[i] = pila;
    QWidget *vacia = _ranuras->widget(int(i));
    _ranuras->insertWidget(int(i), new Ranura(pila));
    _ranuras->removeWidget(vacia);
    vacia->deleteLater();
}

Navegador *PrincipalPage::_pila(Destino d) const {
    return esDestino(d) ? _pilas[indice(d)] : nullptr;
}

void PrincipalPage::_redibujar() {
    _ranuras->setCurrentIndex(int(indice(_puesto)));
    _barra->setPuesto(_puesto);
    _barra->setPunto(_radarSinRevisar);
}

void PrincipalPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Colores::de().fondo);
}

// Each destination's first page, built the first time the destination is opened.
QWidget *PrincipalPage::_raiz(Destino d) {
    return rutas::pagina(rutas::Raiz{d, this});
}

void PrincipalPage::alSalir() {
    if (_alSalir)
        _alSalir();
}

} // namespace tavia
