#include "chat_page.h"
#include "marca/iconos.h"

#include "acciones_de_la_respuesta.h"
#include "boton_de_dictar.h"
#include "chat_respuesta.h"
#include "historial_del_chat.h"
#include "lista_del_chat.h"
#include "texto_de_tavia.h"

#include "marca/marca.h"
#include "marca/svg.h"
#include "piezas/accesible.h"
#include "piezas/campo.h"
#include "piezas/destinos.h"
#include "piezas/disposicion.h"
#include "piezas/ir_arriba.h"
#include "piezas/marcas.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "runtime/errores.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

constexpr int kEntreBurbujas = 22;

const QString &lateral() {
    static const QString s =
        iconoDeTrazos(uR"svg(<rect x="3" y="4" width="18" height="16" rx="2.5"/><path d="M9 4v16"/>)svg"_s);
    return s;
}

// The default width of the pinned history.
qreal anchoPorDefecto(const QWidget *w) {
    return esAncha(w) ? 250 : 210;
}

// A one-pixel rule across the top or the bottom of a piece.
class ConRaya : public QWidget {
public:
    explicit ConRaya(bool arriba) : _arriba(arriba) { seguirAlTema(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRect(0, _arriba ? 0 : height() - 1, width(), 1), Colores::de().bordeSuave);
    }

private:
    bool _arriba{};
};

// The history's own ground: the bar colour with a rule on its right edge.
class FondoDelLateral : public QWidget {
public:
    FondoDelLateral() { seguirAlTema(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const Colores &c = Colores::de();
        p.fillRect(rect(), c.barra);
        p.fillRect(QRect(width() - 1, 0, 1, height()), c.bordeSuave);
    }
};

// The scrim under the drawer.
class VeloDelCajon : public Pulsable {
public:
    explicit VeloDelCajon(std::function<void()> cerrar)
        : Pulsable(nullptr, std::move(cerrar), u"Cerrar el historial"_s, 44) {
        // A scrim is closed with Esc or by a tap; it is no stop for Tab.
        setFocusPolicy(Qt::NoFocus);
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Colores::de().velo);
    }
};

// A question of the user: white text on the violet bubble, its actions under it, at the right.
class PreguntaDelChat : public QWidget {
public:
    explicit PreguntaDelChat(const QString &texto) : _texto(texto) {
        auto *columna = new QVBoxLayout(this);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(6);
        _burbuja = new Burbuja(texto);
        columna->addWidget(_burbuja, 0, Qt::AlignRight);
        columna->addWidget(
            new AccionesDeLaRespuesta({.texto = texto, .fecha = std::nullopt, .aLaDerecha = true}));
    }
    const QString &texto() const { return _texto; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        const int tope = int(window()->width() * 0.78);
        if (_burbuja->maximumWidth() != tope)
            _burbuja->setMaximumWidth(tope);
    }

private:
    class Burbuja : public QWidget {
    public:
        explicit Burbuja(const QString &texto) {
            auto *capa = new QVBoxLayout(this);
            capa->setContentsMargins(14, 10, 14, 10);
            // The user's own words: plain text.
            capa->addWidget(new Texto(texto, Letra::manrope(14.5, {.color = Tinta(Qt::white)})));
            QSizePolicy p(QSizePolicy::Maximum, QSizePolicy::Preferred);
            p.setHeightForWidth(true);
            setSizePolicy(p);
        }

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r(rect());
            QPainterPath camino;
            const qreal g = 16;
            const qreal c = 5;
            camino.moveTo(r.left() + g, r.top());
            camino.lineTo(r.right() - g, r.top());
            camino.quadTo(r.right(), r.top(), r.right(), r.top() + g);
            camino.lineTo(r.right(), r.bottom() - c);
            camino.quadTo(r.right(), r.bottom(), r.right() - c, r.bottom());
            camino.lineTo(r.left() + g, r.bottom());
            camino.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - g);
            camino.lineTo(r.left(), r.top() + g);
            camino.quadTo(r.left(), r.top(), r.left() + g, r.top());
            p.fillPath(camino, marca::violeta());
        }
    };

    QString _texto;
    Burbuja *_burbuja = nullptr;
};

} // namespace

// The history toggle's framed side-panel icon.
class IconoDelLateral : public QWidget {
public:
    IconoDelLateral() {
        setFixedSize(30, 30);
        auto *capa = new QHBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(new Svg(lateral(), {{u"c"_s, &Colores::apagado}}, 16), 0, Qt::AlignCenter);
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Colores::de().borde, 1));
        p.setBrush(Colores::de().superficie);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// The composer's box: its border says whether a question may be asked.
class CajaDelCompositor : public QWidget {
public:
    CajaDelCompositor() { seguirAlTema(this); }
    void setRespondiendo(bool r) {
        if (r == _respondiendo)
            return;
        _respondiendo = r;
        update();
    }
    bool respondiendo() const { return _respondiendo; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        p.setPen(QPen(_respondiendo ? c.borde : marca::magenta(), 1));
        p.setBrush(c.superficie);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
    }

private:
    bool _respondiendo = false;
};

namespace {

// The composer's round button: send, or stop while an answer runs.
class BotonPrincipal : public Pulsable {
public:
    BotonPrincipal() : Pulsable(nullptr, {}, {}, 0) {
        setFixedSize(36, 36);
        rodearCirculo();
        // A tap keeps the focus in the text field; Tab still reaches it.
        setFocusPolicy(Qt::TabFocus);
        seguirAlTema(this);
    }
    void poner(bool detener, bool activo, std::function<void()> accion) {
        // Every event of a turn comes here: the button is painted again only when it changes.
        if (detener != _detener || activo != _activo)
            update();
        _detener = detener;
        _activo = activo;
        setEtiqueta(detener ? u"Detener la respuesta"_s : u"Enviar la consulta"_s);
        setAlPulsar(activo ? std::move(accion) : std::function<void()>{});
        setFocusPolicy(activo ? Qt::TabFocus : Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        const QRectF r(rect());
        if (_detener) {
            p.setOpacity(_activo ? 1 : 0.5);
            p.setPen(Qt::NoPen);
            p.setBrush(c.tinta);
            p.drawEllipse(r);
            p.setBrush(c.fondo);
            p.drawRoundedRect(QRectF(r.center() - QPointF(6.5, 6.5), QSizeF(13, 13)), 3, 3);
            return;
        }
        if (_activo) {
            p.setPen(Qt::NoPen);
            p.setBrush(marca::magenta());
        } else {
            p.setPen(QPen(c.borde, 1));
            p.setBrush(c.acentoTenue);
        }
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        const QColor flecha = _activo ? marca::tinta() : c.apagado;
        p.setPen(QPen(flecha, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF m = r.center();
        p.drawLine(QPointF(m.x(), m.y() + 6.5), QPointF(m.x(), m.y() - 6.5));
        p.drawLine(QPointF(m.x() - 5.5, m.y() - 1), QPointF(m.x(), m.y() - 6.5));
        p.drawLine(QPointF(m.x() + 5.5, m.y() - 1), QPointF(m.x(), m.y() - 6.5));
    }

private:
    bool _detener = false;
    bool _activo = false;
};

// The handle on the pinned history's right edge that sets its width.
class Tirador : public QWidget {
public:
    Tirador(std::function<void(qreal)> mover, std::function<void()> soltar, std::function<void()> restablecer)
        : _mover(std::move(mover)), _soltar(std::move(soltar)), _restablecer(std::move(restablecer)) {
        setFixedWidth(6);
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(u"Ajustar el ancho del historial"_s);
        // Arrows move it by keyboard as a drag would; the keyboard's ring shows it is there.
        setFocusPolicy(Qt::TabFocus);
        rodearAlEnfocar(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!_encima && !_arrastrando && !hasFocus())
            return;
        QPainter p(this);
        p.fillRect(rect(), Colores::de().borde);
    }
    void enterEvent(QEnterEvent *) override {
        _encima = true;
        update();
    }
    void leaveEvent(QEvent *) override {
        _encima = false;
        update();
    }
    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton)
            return;
        _arrastrando = true;
        _x = e->globalPosition().x();
        update();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (!_arrastrando)
            return;
        const qreal x = e->globalPosition().x();
        _mover(x - _x);
        _x = x;
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (!_arrastrando || e->button() != Qt::LeftButton)
            return;
        _arrastrando = false;
        _soltar();
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent *) override {
        _arrastrando = false;
        _restablecer();
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
            _mover(e->key() == Qt::Key_Left ? -10 : 10);
            _soltar();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    std::function<void(qreal)> _mover;
    std::function<void()> _soltar;
    std::function<void()> _restablecer;
    bool _encima = false;
    bool _arrastrando = false;
    qreal _x = 0;
};

} // namespace

// The composer's text as the turn reads and writes it.
class ChatPage::Compositor : public TextoDelCompositor {
public:
    QPointer<QLineEdit> campo;
    QString texto() const override { return campo ? campo->text() : QString(); }
    void poner(const QString &t) override {
        if (!campo)
            return;
        campo->setText(t);
        campo->setCursorPosition(int(t.size()));
    }
};

ChatPage::ChatPage(const Chat &chat, PreguntaDelInicio &pregunta, Contador &vuelta,
                   std::function<void()> alCuenta, QString nombre, plataforma::MotorDeDictado &motor,
                   QWidget *padre)
    : QWidget(padre), _chat(chat), _pregunta(&pregunta), _vuelta(&vuelta), _alCuenta(std::move(alCuenta)),
      _nombre(std::move(nombre)), _compositor(std::make_unique<Compositor>()),
      _permiso(std::make_unique<PermisoDeLaPantalla>(this, chat)) {
    setObjectName(u"ChatPage"_s);

    // ---- The conversation column.
    _conversacion = new QWidget(this);
    auto *columna = new QVBoxLayout(_conversacion);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    // Header.
    auto *cabecera = new ConRaya(false);
    auto *filaDeCabecera = new QHBoxLayout(cabecera);
    filaDeCabecera->setContentsMargins(10, 4, 16, 4);
    filaDeCabecera->setSpacing(8);
    _iconoDelLateral = new IconoDelLateral;
    _alternar = new Pulsable(
        _iconoDelLateral, [this] { _alternarElHistorial(); }, {}, 44);
    _alternar->setRadioDelFoco(8);
    _alternar->setMinimumWidth(44);
    filaDeCabecera->addWidget(_alternar, 0, Qt::AlignVCenter);
    _cabeceraTitulo = new QWidget;
    auto *filaDelTitulo = new QHBoxLayout(_cabeceraTitulo);
    filaDelTitulo->setContentsMargins(0, 0, 0, 0);
    filaDelTitulo->setSpacing(8);
    filaDelTitulo->addWidget(new Isotipo(20), 0, Qt::AlignVCenter);
    _titulo = new Texto({}, Letra::manrope(15, {.color = &Colores::tinta, .peso = 600}));
    _titulo->setMaximoDeLineas(1);
    filaDelTitulo->addWidget(_titulo, 1, Qt::AlignVCenter);
    _cabeceraTitulo->installEventFilter(this);
    _titulo->installEventFilter(this);
    filaDeCabecera->addWidget(_cabeceraTitulo, 1, Qt::AlignVCenter);
    columna->addWidget(cabecera);

    // Bubble list.
    _lista = new ListaDelChat;
    _contenido = _lista->contenido();
    _burbujas = _lista->burbujas();
    _vacio = new Texto(
        u"Pregunta por un criterio, una norma o una sentencia. TavIA responde citando los fallos que lo sostienen."_s,
        Letra::manrope(14, {.color = &Colores::texto}), _contenido);
    _aviso = new Texto(u"TavIA asiste, no sustituye el criterio profesional."_s,
                       Letra::manrope(11.5, {.color = &Colores::apagado}), _contenido);
    // Out of the list until they are needed; never windows of their own.
    _vacio->hide();
    _aviso->hide();
    {
        Estilo e = _aviso->estilo();
        e.fuente.setItalic(true);
        _aviso->setEstilo(e);
    }
    _aviso->setAlineacion(Qt::AlignHCenter);
    sinParadaDelTabulador(_lista);
    // The user took the list: the keys leave the composer.
    connect(_lista, &ListaDelChat::desplazadaPorElUsuario, this, [this] {
        if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco) && foco == _campo)
            _campo->clearFocus();
    });
    columna->addWidget(new ConIrAbajo(_lista, _lista, 10.6, [this] { _lista->deslizarAlFinal(); }), 1);

    // Composer.
    auto *compositor = new ConRaya(true);
    auto *capaDelCompositor = new QVBoxLayout(compositor);
    capaDelCompositor->setContentsMargins(0, 0, 0, 0);
    auto *dentro = new QWidget;
    auto *capaDentro = new QVBoxLayout(dentro);
    capaDentro->setContentsMargins(16, 12, 16, 14);
    capaDentro->setSpacing(6);
    _caja = new CajaDelCompositor;
    auto *fila = new QHBoxLayout(_caja);
    fila->setContentsMargins(16, 5, 6, 5);
    fila->setSpacing(11);
    auto *campo = new EntradaDeCampo;
    _campo = campo;
    campo->setFondo(Tinta(&Colores::superficie));
    _campo->setFrame(false);
    _campo->setFont(Letra::manrope(14.5).fuente);
    _campo->setAccessibleName(u"Consulta"_s);
    _campo->setMinimumHeight(36);
    _compositor->campo = _campo;
    _dictado = new Dictado([this](const QString &t) { _compositor->poner(t); },
                           [this] { return _campo->text(); }, motor, this);
    _dictar = new BotonDeDictar(*_dictado);
    _dictar->setFocusPolicy(Qt::TabFocus);
    accesible::pasaA(_dictar, _campo);
    _boton = new BotonPrincipal;
    fila->addWidget(_campo, 1, Qt::AlignVCenter);
    fila->addWidget(_dictar, 0, Qt::AlignVCenter);
    fila->addWidget(_boton, 0, Qt::AlignVCenter);
    capaDentro->addWidget(_caja);
    _nota =
        new Texto(u"Mientras responde no se puede preguntar otra vez aquí. El botón detiene la respuesta."_s,
                  Letra::manrope(11, {.color = &Colores::apagado}));
    capaDentro->addWidget(_nota);
    capaDelCompositor->addWidget(new Columna(dentro, ListaDelChat::kAnchoDeLaColumna));
    columna->addWidget(compositor);

    // ---- The history, as a column or a drawer, and the drawer's scrim.
    _velo = new VeloDelCajon([this] {
        _cajon = false;
        _disponer();
    });
    _velo->setParent(this);
    _lateral = new FondoDelLateral;
    _lateral->setParent(this);
    auto *capaDelLateral = new QHBoxLayout(_lateral);
    capaDelLateral->setContentsMargins(0, 0, 1, 0);
    _turno = new TurnoDelChat(_chat, *_permiso, *_dictado, *_compositor, this);
    _historial = new HistorialDelChat(_chat, {});
    // A new conversation, or one opened from the list, hands the keyboard to the question field.
    accesible::pasaA(_historial->nueva(), _campo);
    accesible::pasaA(_historial->conversaciones(), _campo);
    capaDelLateral->addWidget(_historial);
    _tirador = new Tirador([this](qreal dx) { arrastrarElTirador(dx); }, [this] { soltarElTirador(); },
                           [this] { restablecerElAncho(); });
    _tirador->setParent(_lateral);
    auto *sombra = new QGraphicsDropShadowEffect(_lateral);
    sombra->setColor(QColor(0, 0, 0, 0x8C));
    sombra->setBlurRadius(40);
    sombra->setOffset(0, 0);
    sombra->setEnabled(false);
    _lateral->setGraphicsEffect(sombra);
    // Reading order: the history, when it stands beside the conversation, comes first.
    _conversacion->raise();
    _velo->raise();

    // ---- Set-up.
    connect(_campo, &QLineEdit::textChanged, this, &ChatPage::_mostrarElCompositor);
    connect(_campo, &QLineEdit::returnPressed, this, [this] { _turno->enviar(); });
    connect(_dictado, &Dictado::cambio, this, &ChatPage::_mostrarElCompositor);
    connect(_turno, &TurnoDelChat::cambio, this, &ChatPage::_redibujar);
    connect(_turno, &TurnoDelChat::alFinal, _lista, &ListaDelChat::alFinal);
    connect(_turno, &TurnoDelChat::bajar, _lista, &ListaDelChat::bajar);
    connect(_turno, &TurnoDelChat::cerrarHistorial, this, [this] {
        if (_cajon) {
            // The drawer closes as the chat turns to another conversation (one opened, a new one, or
            // a new one in place of the one deleted): a keyboard that was in it goes to the field
            // where that conversation goes on, or to the toggle while the field takes none.
            const QWidget *foco = QApplication::focusWidget();
            const bool enElCajon = foco && _lateral->isAncestorOf(foco);
            _cajon = false;
            _disponer();
            if (enElCajon)
                _alCampo();
        }
    });
    _esc =
        new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    _esc->setEnabled(false);
    connect(_esc, &QShortcut::activated, this, [this] {
        // A menu open in the drawer closes first.
        if (_historial->cerrarLoAbierto())
            return;
        if (_cajon && !dosColumnas()) {
            _cajon = false;
            _disponer();
            _alternar->setFocus(Qt::OtherFocusReason);
        }
    });
    _turno->refrescarHistorial();
    _recordarElLateral();
    connect(_pregunta.data(), &PreguntaDelInicio::cambio, this, &ChatPage::_deFuera);
    connect(_vuelta.data(), &Contador::cambio, this, [this] { _turno->refrescarHistorial(); });
    QTimer::singleShot(0, this, &ChatPage::_deFuera);
    seguirAlTema(this);
    _redibujar();
}

ChatPage::~ChatPage() {
    // The turn goes first: every follow in flight stops before the composer and the gate it uses.
    delete _turno;
    _turno = nullptr;
    // Dictation writes into the composer through this page: it goes while both are still here.
    delete _dictado;
    _dictado = nullptr;
}

bool ChatPage::pegado() const {
    return _lista->pegado();
}

bool ChatPage::dosColumnas() const {
    return window()->width() >= kAnchoDeDosColumnas;
}

int ChatPage::anchoDelHistorial() const {
    if (dosColumnas())
        return int(std::lround(_ancho.value_or(anchoPorDefecto(this))));
    return int(std::min(window()->width() * 0.86, 320.0));
}

void ChatPage::_recordarElLateral() {
    QSettings ajustes;
    const QVariant ancho = ajustes.value(kClaveDelAncho);
    const bool plegado = ajustes.value(kClaveDelPlegado, false).toBool();
    if (ajustes.status() != QSettings::NoError) {
        svc::Errores::anotar(u"StateError"_s, u"No se pudo leer la disposición del chat."_s);
        return;
    }
    _fijo = !plegado;
    bool esNumero = false;
    const double a = ancho.toDouble(&esNumero);
    _ancho = esNumero && a >= kLateralMinimo && a <= kLateralMaximo ? std::optional<qreal>(a) : std::nullopt;
    _disponer();
}

void ChatPage::_guardarElAncho() {
    QSettings ajustes;
    if (_ancho)
        ajustes.setValue(kClaveDelAncho, qint64(std::lround(*_ancho)));
    else
        ajustes.remove(kClaveDelAncho);
    ajustes.sync();
    if (ajustes.status() != QSettings::NoError)
        svc::Errores::anotar(u"StateError"_s, u"No se pudo guardar el ancho del historial."_s);
}

void ChatPage::arrastrarElTirador(qreal dx) {
    const qreal actual = _lateral->width();
    _ancho = std::clamp(actual + dx, kLateralMinimo, kLateralMaximo);
    _disponer();
}

void ChatPage::soltarElTirador() {
    _guardarElAncho();
}

void ChatPage::restablecerElAncho() {
    _ancho.reset();
    _guardarElAncho();
    _disponer();
}

void ChatPage::fijar(bool fijo) {
    _fijo = fijo;
    _disponer();
    QSettings ajustes;
    if (fijo)
        ajustes.remove(kClaveDelPlegado);
    else
        ajustes.setValue(kClaveDelPlegado, true);
    ajustes.sync();
    if (ajustes.status() != QSettings::NoError)
        svc::Errores::anotar(u"StateError"_s, u"No se pudo guardar la disposición del chat."_s);
}

void ChatPage::_alternarElHistorial() {
    const bool visible = dosColumnas() ? _fijo : _cajon;
    if (!visible)
        _turno->refrescarHistorial();
    if (dosColumnas()) {
        fijar(!_fijo);
    } else {
        _cajon = !_cajon;
        _disponer();
        // The drawer takes the keys while it is open.
        if (_cajon)
            _historial->nueva()->setFocus(Qt::OtherFocusReason);
    }
}

void ChatPage::_deFuera() {
    if (!_pregunta)
        return;
    const std::optional<QString> texto = _pregunta->valor();
    if (!texto)
        return;
    _pregunta->poner(std::nullopt);
    _turno->nueva();
    if (!texto->isEmpty())
        _turno->enviar(*texto, true);
}

void ChatPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _disponer();
}

void ChatPage::_disponer() {
    const int w = width();
    const int h = height();
    const bool ancha = dosColumnas();
    const int lado = anchoDelHistorial();
    auto *sombra = static_cast<QGraphicsDropShadowEffect *>(_lateral->graphicsEffect());
    if (ancha) {
        _velo->hide();
        sombra->setEnabled(false);
        if (_fijo) {
            _lateral->setGeometry(0, 0, lado, h);
            _lateral->show();
            _tirador->setGeometry(lado - 6, 0, 6, h);
            _tirador->show();
            _conversacion->setGeometry(lado, 0, w - lado, h);
        } else {
            _lateral->hide();
            _conversacion->setGeometry(0, 0, w, h);
        }
        // Beside the conversation the history comes first in reading order.
        _conversacion->raise();
    } else {
        _tirador->hide();
        _conversacion->setGeometry(0, 0, w, h);
        if (_cajon) {
            _velo->setGeometry(0, 0, w, h);
            _velo->show();
            _velo->raise();
            _lateral->setGeometry(0, 0, lado, h);
            _lateral->show();
            _lateral->raise();
            sombra->setEnabled(true);
        } else {
            _velo->hide();
            _lateral->hide();
        }
    }
    const bool visible = ancha ? _fijo : _cajon;
    // Esc is the drawer's only while it is open; otherwise it goes on to whoever wants it.
    _esc->setEnabled(!ancha && _cajon);
    _alternar->setEtiqueta(visible ? u"Ocultar las conversaciones"_s : u"Mostrar las conversaciones"_s);
}

bool ChatPage::_bloqueada() const {
    return std::any_of(_turno->mensajes().cbegin(), _turno->mensajes().cend(),
                       [](const ChatMensaje &m) { return m.estado == EstadoDelTurno::acceso; });
}

QString ChatPage::titulo() const {
    return _titulo->texto();
}

bool ChatPage::conVacio() const {
    return _vacio->isVisibleTo(this);
}

bool ChatPage::conAviso() const {
    return _aviso->isVisibleTo(this);
}

bool ChatPage::conNota() const {
    return _nota->isVisibleTo(this);
}

ChatRespuesta *ChatPage::respuesta(const QString &id) const {
    const auto it = _vistas.find(id);
    return it == _vistas.end() ? nullptr : qobject_cast<ChatRespuesta *>(it->second);
}

void ChatPage::_redibujar() {
    // Header title: the history row's, else the one loaded with the conversation.
    QString titulo = _turno->tituloCargado();
    if (const auto id = _turno->idConversacion())
        for (const ChatConversacion &c : _turno->conversaciones())
            if (c.id == *id) {
                titulo = c.titulo;
                break;
            }
    _titulo->setTexto(titulo.isEmpty() ? u"Consulta a TavIA"_s : titulo);

    // Every event of a turn comes here: the history is given again only when its rows or the open
    // conversation changed (the turn's list is shared with the panel's copy until it is changed).
    const QList<ChatConversacion> &filas = _turno->conversaciones();
    if (_historialPuesto && filas.constData() == _filasPuestas.constData() &&
        filas.size() == _filasPuestas.size() && _turno->idConversacion() == _actualPuesta) {
        _rehacerLaLista();
        _mostrarElCompositor();
        return;
    }
    _historialPuesto = true;
    _filasPuestas = filas;
    _actualPuesta = _turno->idConversacion();
    // A row calls these once its request has returned, and the page may be gone by then (signed
    // out meanwhile).
    const QPointer<ChatPage> yo(this);
    const auto alBorrar = [yo](qint64 id) {
        if (!yo)
            return;
        if (yo->_turno->idConversacion() == id)
            yo->_turno->nueva();
        yo->_turno->refrescarHistorial();
    };
    _historial->poner({.conversaciones = _turno->conversaciones(),
                       .actual = _turno->idConversacion(),
                       .alAbrir =
                           [this](qint64 id) {
                               _turno->abrir(id);
                               // The conversation opened is where the user goes on typing: left on
                               // the history, a question typed to it would be taken as its keys.
                               _alCampo();
                           },
                       .alNueva =
                           [this] {
                               _turno->nueva();
                               // A new conversation starts with its question: the keyboard waits
                               // where it is typed, beside the history as in the drawer.
                               if (_campo->isEnabled())
                                   _campo->setFocus(Qt::OtherFocusReason);
                           },
                       .alRefrescar =
                           [yo] {
                               if (yo)
                                   yo->_turno->refrescarHistorial();
                           },
                       .alBorrar = alBorrar,
                       .nombre = _nombre,
                       .alCuenta = _alCuenta});
    _rehacerLaLista();
    _mostrarElCompositor();
}

void ChatPage::_rehacerLaLista() {
    const QList<ChatMensaje> &mensajes = _turno->mensajes();
    const bool respondiendo = _turno->respondiendo();
    std::map<QString, QWidget *> vivas;
    QList<QWidget *> orden;
    bool hayRespuesta = false;
    for (qsizetype k = 0; k < mensajes.size(); ++k) {
        const ChatMensaje &m = mensajes[k];
        // Bubbles are kept by id: one named twice (ids missing in the service's answer) gets a key
        // of its own, or the first would be left without its owner, drawn over the others.
        const QString clave = vivas.count(m.id) ? m.id + u'#' + QString::number(k) : m.id;
        QWidget *w = nullptr;
        auto it = _vistas.find(clave);
        if (m.quien == ChatQuien::abogado) {
            auto *p = it != _vistas.end() ? dynamic_cast<PreguntaDelChat *>(it->second) : nullptr;
            if (p && p->texto() != m.texto)
                p = nullptr;
            w = p ? p : new PreguntaDelChat(m.texto);
        } else {
            hayRespuesta = true;
            const QString pregunta = _turno->preguntaDe(m.id);
            // The link goes while the question is asked again: the keyboard waits in the field.
            const auto otraVez = [this, pregunta] {
                _campo->setFocus(Qt::OtherFocusReason);
                _turno->enviar(pregunta);
            };
            ChatRespuesta::Configuracion c{.mensaje = m,
                                           .idConversacion = _turno->idConversacion(),
                                           .sinConexion = _turno->sinConexion(),
                                           .alReintentar = respondiendo ? std::function<void()>{} : otraVez,
                                           .alVolverAPreguntar =
                                               respondiendo ? std::function<void()>{} : otraVez,
                                           .alAbrirElInforme = {}};
            if (const auto conversacion = _turno->idConversacion(); conversacion && m.idConversacionTurno)
                c.alAbrirElInforme = [this, id = m.id,
                                      conversacion = *conversacion](std::optional<qint64> paginas) {
                    for (const ChatMensaje &x : _turno->mensajes())
                        if (x.id == id) {
                            verInforme(this, _chat, conversacion, x, paginas);
                            return;
                        }
                };
            auto *r = it != _vistas.end() ? qobject_cast<ChatRespuesta *>(it->second) : nullptr;
            if (r)
                r->poner(std::move(c));
            else
                r = new ChatRespuesta(_chat, std::move(c));
            w = r;
        }
        if (it != _vistas.end() && it->second != w) {
            it->second->deleteLater();
            _vistas.erase(it);
        } else if (it != _vistas.end()) {
            _vistas.erase(it);
        }
        vivas[clave] = w;
        orden.append(w);
    }
    for (auto &[id, w] : _vistas)
        w->deleteLater();
    _vistas = std::move(vivas);

    // Only a change of the bubbles' order lays the list out again.
    QList<QWidget *> antes;
    for (int i = 0; i < _burbujas->count(); ++i)
        if (QWidget *w = _burbujas->itemAt(i)->widget())
            antes.append(w);
    QList<QWidget *> ahora;
    const bool vacio = mensajes.isEmpty() && !respondiendo;
    if (vacio)
        ahora.append(_vacio);
    ahora.append(orden);
    if (hayRespuesta)
        ahora.append(_aviso);
    if (antes != ahora) {
        while (QLayoutItem *i = _burbujas->takeAt(0))
            delete i;
        int alto = 0;
        for (QWidget *w : ahora)
            if (auto *r = qobject_cast<ChatRespuesta *>(w))
                alto += r->texto()->altoAproximado(int(ListaDelChat::kAnchoDeLaColumna));
        _lista->prever(alto);
        _vacio->setVisible(vacio);
        _aviso->setVisible(hayRespuesta);
        // A bubble never placed lays itself out as it is shown, at the size Qt makes up for it, and
        // again a moment later at its row's width: it takes that width first.
        const QMargins margenes = _burbujas->contentsMargins();
        const int fila = _contenido->width() - margenes.left() - margenes.right();
        for (qsizetype i = 0; i < ahora.size(); ++i) {
            if (i > 0)
                _burbujas->addSpacing(kEntreBurbujas);
            _burbujas->addWidget(ahora[i]);
            if (fila > 0 && !ahora[i]->testAttribute(Qt::WA_Resized))
                ahora[i]->resize(fila, ahora[i]->height());
            ahora[i]->show();
        }
    }
}

void ChatPage::_alCampo() {
    if (_campo->isEnabled()) {
        _campo->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *w = _lista->nextInFocusChain(); w && w != _lista; w = w->nextInFocusChain())
        if (_lista->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    _alternar->setFocus(Qt::OtherFocusReason);
}

void ChatPage::_mostrarElCompositor() {
    const bool respondiendo = _turno->respondiendo();
    const bool bloqueada = _bloqueada();
    const bool puedeEnviar = !bloqueada && !_turno->abriendo() && !ecma::enBlanco(_campo->text());
    const bool puedeDetener = _turno->enCurso().has_value() && !_turno->deteniendo();
    _campo->setEnabled(!bloqueada);
    _campo->setPlaceholderText(_turno->mensajes().isEmpty()
                                   ? u"Pregunta sobre la ley y la jurisprudencia del Ecuador…"_s
                                   : QString());
    // The dictation button, gone while it held the keyboard, hands it to the field, as the send
    // button below does.
    const bool dictar = _dictado->puedeDictar() && !respondiendo && !bloqueada;
    if (!dictar && _dictar->hasFocus() && _campo->isEnabled())
        _campo->setFocus(Qt::OtherFocusReason);
    _dictar->setVisible(dictar);
    auto *boton = static_cast<BotonPrincipal *>(_boton);
    if (respondiendo)
        boton->poner(true, puedeDetener, [this] { _turno->detener(); });
    else
        boton->poner(false, puedeEnviar, [this] { _turno->enviar(); });
    // A button that stops taking the keyboard while it holds it hands it to the field: left
    // there, the next Tab would start again at the page's first control.
    if (boton->hasFocus() && boton->focusPolicy() == Qt::NoFocus && _campo->isEnabled())
        _campo->setFocus(Qt::OtherFocusReason);
    _caja->setRespondiendo(respondiendo);
    _nota->setVisible(respondiendo);
}

bool ChatPage::event(QEvent *e) {
    // Once the page is up, with the loop idle.
    if (e->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] { ChatRespuesta::prepararse(_chat); });
    return QWidget::event(e);
}

bool ChatPage::eventFilter(QObject *o, QEvent *e) {
    if ((o == _cabeceraTitulo || o == _titulo) && e->type() == QEvent::MouseButtonDblClick) {
        _lista->subir();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace tavia::chat
