#include "inicio.h"

#include "marca/iconos.h"
#include "marca/marca.h"
#include "marca/svg.h"
#include "piezas/caja.h"
#include "piezas/disposicion.h"
#include "piezas/ir_arriba.h"
#include "piezas/sitio.h"
#include "piezas/sombra_de_tarjeta.h"
#include "piezas/texto.h"
#include "sesion/sesion.h"
#include "tema/franjas.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// The ChatGPT mark, whose one colour (the slot "c") is black on light and white on dark.
QString marcaDeChatGpt(const QColor &color) {
    return Svg::rellenar(iconoSvg(u"marca_de_chatgpt"), {{u"c"_s, color}});
}

// The 34 × 34 magenta square with the upward arrow, 44 high as a tap target.
class BotonDePreguntar : public Pulsable {
public:
    BotonDePreguntar(std::function<void()> alPulsar)
        : Pulsable(nullptr, std::move(alPulsar), u"Preguntar a TavIA"_s, 44) {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF cuadro((width() - 34) / 2.0, (height() - 34) / 2.0, 34, 34);
        p.setPen(Qt::NoPen);
        p.setBrush(marca::magenta());
        p.drawRoundedRect(cuadro, 9, 9);
        const QString svg = Svg::rellenar(iconoSvg(u"flecha_arriba"), {{u"c"_s, marca::tinta()}});
        Svg::pintar(p, QRectF(cuadro.center() - QPointF(9, 9), QSizeF(18, 18)), svg);
    }
};

// The question box's card: surface, magenta border, radius 14. Its shadow is painted by the
// scrolling view under it, since a shadow reaches far beyond the card.
class TarjetaDeConsulta : public QWidget {
public:
    explicit TarjetaDeConsulta(QWidget *hijo) {
        auto *capa = new QVBoxLayout(this);
        capa->setContentsMargins(13, 4, 4, 4);
        capa->addWidget(hijo);
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        Aspecto{Tinta(&Colores::superficie), Tinta(marca::magenta()), 14}.pintar(p, rect(), Colores::de());
    }
};

} // namespace

// The question's text field.
class InicioPage::Entrada : public QTextEdit {
public:
    explicit Entrada(std::function<void()> alEnviar, QWidget *padre = nullptr);
    // Height for one to four lines of text.
    void ajustarAlto();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // The magenta caret, and the box a blink repaints around it, in the viewport's coordinates.
    QRectF _cursor() const;
    QRect _cajaDelCursor() const;

    std::function<void()> _alEnviar;
    QTimer *_parpadeo = nullptr;
    bool _cursorVisible = true;
};

// One card: an icon tile, title and subtitle, and an arrow (or the external-link mark).
class InicioPage::Modulo : public Pulsable {
public:
    Modulo(QWidget *icono, const QString &titulo, const QString &bajada, bool fuera,
           std::function<void()> alPulsar);

protected:
    void paintEvent(QPaintEvent *) override;
};

// ---- Avatar ------------------------------------------------------------------------------------

InicioPage::Avatar::Avatar(std::function<void()> alPulsar, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), u"Perfil"_s, 44, padre) {
    setFixedSize(44, 44);
    // The ring hugs the circle, which sits at the right of the tap area.
    rodearCirculo(QRectF(44 - 32, (44 - 32) / 2.0, 32, 32));
    seguirAlTema(this);
}

void InicioPage::Avatar::setInicial(const QString &inicial) {
    _inicial = inicial;
    update();
}

void InicioPage::Avatar::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circulo(width() - 30 - 0.5, (height() - 30) / 2.0, 30, 30);
    p.setPen(QPen(c.borde, 1));
    p.setBrush(c.acentoTenue);
    // A round shape of this size is more spans than the raster engine paints on this thread.
    const QRectF anillo = circulo.adjusted(0.5, 0.5, -0.5, -0.5);
    enFranjas(p, anillo.adjusted(-1, -1, 1, 1), 12, [&] { p.drawEllipse(anillo); });
    const Estilo e = Letra::manrope(12, {.peso = 700});
    p.setFont(e.fuente);
    p.setPen(c.tintaMedia);
    p.drawText(circulo, Qt::AlignCenter, _inicial);
}

// ---- Entrada -----------------------------------------------------------------------------------

InicioPage::Entrada::Entrada(std::function<void()> alEnviar, QWidget *padre)
    : QTextEdit(padre), _alEnviar(std::move(alEnviar)) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setCursorWidth(0); // a magenta caret is drawn instead
    setPlaceholderText(u"Nueva consulta a TavIA…"_s);
    setInputMethodHints(Qt::ImhMultiLine);
    setAccessibleName(u"Nueva consulta a TavIA…"_s);
    setFont(Letra::manrope(14).fuente);
    document()->setDocumentMargin(2);
    // The field paints the card's fill under its text itself: a field that covers all it shows
    // repaints alone when its caret blinks, not the page and the card under it.
    viewport()->setAutoFillBackground(true);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto ponerPaleta = [this] {
        const Colores &c = Colores::de();
        QPalette pal = palette();
        pal.setColor(QPalette::Text, c.tinta);
        pal.setColor(QPalette::PlaceholderText, c.apagado);
        pal.setColor(QPalette::Base, c.superficie);
        pal.setColor(QPalette::Highlight, conOpacidad(marca::magenta(), 0.28));
        pal.setColor(QPalette::HighlightedText, c.tinta);
        setPalette(pal);
    };
    ponerPaleta();
    seguirAlTema(this, ponerPaleta);
    // Qt blinks its own (invisible) caret at half the flash time: the same period lets both blinks
    // share the program's wake-up.
    _parpadeo = new QTimer(this);
    _parpadeo->setObjectName(u"parpadeo"_s);
    const int ms = QGuiApplication::styleHints()->cursorFlashTime();
    _parpadeo->setInterval(ms > 0 ? ms / 2 : 530);
    connect(_parpadeo, &QTimer::timeout, this, [this] {
        _cursorVisible = !_cursorVisible;
        viewport()->update(_cajaDelCursor());
    });
    connect(this, &QTextEdit::textChanged, this, &Entrada::ajustarAlto);
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        _cursorVisible = true;
        viewport()->update();
    });
    ajustarAlto();
}

void InicioPage::Entrada::ajustarAlto() {
    const qreal linea = QFontMetricsF(font()).lineSpacing();
    const qreal margen = 2 * document()->documentMargin();
    if (viewport()->width() > 0)
        document()->setTextWidth(viewport()->width());
    const qreal deseado = document()->size().height();
    const int alto = qCeil(qBound(linea + margen, deseado, 4 * linea + margen));
    if (height() != alto)
        setFixedHeight(alto);
}

void InicioPage::Entrada::keyPressEvent(QKeyEvent *e) {
    const bool intro = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (intro && !(e->modifiers() & Qt::ShiftModifier)) {
        if (_alEnviar)
            _alEnviar();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

QRectF InicioPage::Entrada::_cursor() const {
    const QRect r = cursorRect();
    return QRectF(r.left(), r.top(), 2, r.height());
}

QRect InicioPage::Entrada::_cajaDelCursor() const {
    return _cursor().toAlignedRect().adjusted(-1, -1, 1, 1);
}

void InicioPage::Entrada::paintEvent(QPaintEvent *e) {
    QTextEdit::paintEvent(e);
    if (!hasFocus() || !_cursorVisible)
        return;
    QPainter p(viewport());
    p.fillRect(_cursor(), marca::magenta());
}

void InicioPage::Entrada::focusInEvent(QFocusEvent *e) {
    QTextEdit::focusInEvent(e);
    _cursorVisible = true;
    if (QGuiApplication::styleHints()->cursorFlashTime() > 0)
        _parpadeo->start();
    viewport()->update(_cajaDelCursor());
}

void InicioPage::Entrada::focusOutEvent(QFocusEvent *e) {
    QTextEdit::focusOutEvent(e);
    _parpadeo->stop();
    viewport()->update(_cajaDelCursor());
}

// ---- Modulo ------------------------------------------------------------------------------------

namespace {

QWidget *contenidoDelModulo(QWidget *icono, const QString &titulo, const QString &bajada, bool fuera) {
    auto *fila = new QWidget;
    auto *capa = new QHBoxLayout(fila);
    capa->setContentsMargins(19, 19, 19, 19); // the padding and the border
    capa->setSpacing(0);
    auto *baldosa = new Caja(icono, Aspecto{Tinta(&Colores::acentoTenue), std::nullopt, 11}, QMarginsF());
    baldosa->setFixedSize(44, 44);
    static_cast<QVBoxLayout *>(baldosa->layout())->setAlignment(icono, Qt::AlignCenter);
    capa->addWidget(baldosa, 0, Qt::AlignVCenter);
    capa->addSpacing(14);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(0);
    textos->addStretch(1);
    textos->addWidget(new Texto(titulo, Letra::manrope(16, {.color = Tinta(&Colores::tinta), .peso = 700})));
    textos->addSpacing(2);
    textos->addWidget(
        new Texto(bajada, Letra::manrope(12, {.alto = 1.35, .color = Tinta(&Colores::apagado)})));
    textos->addStretch(1);
    capa->addLayout(textos, 1);
    capa->addSpacing(14);
    auto *marcaFinal =
        fuera ? new Svg(iconoSvg(u"flecha_hacia_fuera"), {{u"c"_s, Tinta(&Colores::magenta)}}, 17)
              : new Svg(iconoSvg(u"flecha_derecha"), {{u"c"_s, Tinta(&Colores::magenta)}}, 18);
    marcaFinal->setFixedSize(fuera ? 17 : 18, fuera ? 17 : 18);
    marcaFinal->setObjectName(u"flecha"_s);
    capa->addWidget(marcaFinal, 0, Qt::AlignVCenter);
    return fila;
}

} // namespace

InicioPage::Modulo::Modulo(QWidget *icono, const QString &titulo, const QString &bajada, bool fuera,
                           std::function<void()> alPulsar)
    : Pulsable(contenidoDelModulo(icono, titulo, bajada, fuera), std::move(alPulsar), titulo, 44) {
    setObjectName(u"modulo"_s);
    seguirAlTema(this);
}

void InicioPage::Modulo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 14}.pintar(p, rect(), Colores::de());
}

// ---- InicioPage --------------------------------------------------------------------------------

InicioPage::InicioPage(Sesion *sesion, std::function<void(Destino)> alIr,
                       std::function<void(QString)> alPreguntar, QWidget *padre)
    : QWidget(padre), _sesion(sesion), _alIr(std::move(alIr)), _alPreguntar(std::move(alPreguntar)) {
    auto ir = [this](Destino d) {
        return [this, d] {
            if (_alIr)
                _alIr(d);
        };
    };

    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(18, 1, 18, 18);
    columna->setSpacing(0);

    // Brand and avatar.
    auto *arriba = new QHBoxLayout;
    arriba->setSpacing(0);
    arriba->addWidget(new Marca(26, 18, 10), 0, Qt::AlignVCenter);
    arriba->addStretch(1);
    _avatar = new Avatar(ir(Destino::perfil));
    _avatar->setObjectName(u"avatar"_s);
    arriba->addWidget(_avatar, 0, Qt::AlignVCenter);
    columna->addLayout(arriba);

    // The greeting, only with a first name.
    _saludoCaja = new QWidget;
    auto *capaDelSaludo = new QVBoxLayout(_saludoCaja);
    capaDelSaludo->setContentsMargins(0, 13, 0, 4);
    _saludo = new Texto({}, Letra::manrope(13, {.color = Tinta(&Colores::apagado)}));
    _saludo->setObjectName(u"saludo"_s);
    capaDelSaludo->addWidget(_saludo);
    columna->addWidget(_saludoCaja);

    columna->addWidget(
        new Texto(u"¿Qué necesitas resolver hoy?"_s,
                  Letra::manrope(23, {.color = Tinta(&Colores::tinta), .em = -0.03, .peso = 800})));
    columna->addSpacing(18);

    // The question box.
    auto *caja = new QWidget;
    auto *fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    // The hub of the isotype: a centre node with three spokes, and the top node in magenta.
    auto *cubo = new Svg(iconoSvg(u"cubo"),
                         {{u"c"_s, Tinta(&Colores::magenta)}, {u"m"_s, Tinta(marca::magenta())}}, 19);
    cubo->setFixedSize(19, 19);
    fila->addWidget(cubo, 0, Qt::AlignVCenter);
    _entrada = new Entrada([this] { _preguntarAhora(); });
    _entrada->setObjectName(u"consulta"_s);
    fila->addWidget(_entrada, 1, Qt::AlignVCenter);
    auto *preguntar = new BotonDePreguntar([this] { _preguntarAhora(); });
    preguntar->setObjectName(u"preguntar"_s);
    fila->addWidget(preguntar, 0, Qt::AlignBottom);
    auto *tarjeta = new TarjetaDeConsulta(caja);
    new SombraDeTarjeta(tarjeta, 14);
    columna->addWidget(tarjeta);
    columna->addSpacing(18);

    // The cards.
    const auto deClaude = [] { abrirEnElSitio(u"tavia-claude?desde=app"_s); };
    const auto deChatGpt = [] { abrirEnElSitio(u"tavia-chatgpt?desde=app"_s); };
    auto icono = [](QStringView nombre, Tinta color) {
        auto *s = new Svg(iconoSvg(nombre), {{u"c"_s, color}}, 22);
        s->setFixedSize(22, 22);
        return s;
    };
    // The two outside assistants' marks, drawn for this program. Both sit in a 44 box at their own
    // size of 22, so that they read at the weight of the area icons.
    auto *claude = new Svg(iconoSvg(u"marca_de_claude"), {}, 44);
    claude->setFixedSize(44, 44);
    auto *chatGpt = new LogoDeOtroAsistente(marcaDeChatGpt(Qt::black), marcaDeChatGpt(Qt::white));
    chatGpt->setFixedSize(44, 44);
    _modulos = {
        new Modulo(icono(u"burbuja", &Colores::magenta), u"Asistente Legal IA"_s,
                   u"Pregúntale a TavIA sobre sentencias y normativa."_s, false, ir(Destino::chat)),
        new Modulo(icono(u"lupa", &Colores::magenta), u"Compendio"_s,
                   u"Busca y explora la jurisprudencia del Ecuador."_s, false, ir(Destino::compendio)),
        new Modulo(icono(u"libro", &Colores::violeta), u"Normativa"_s,
                   u"Normas con su articulado, convenios, resoluciones y consultas."_s, false,
                   ir(Destino::normativa)),
        new Modulo(icono(u"diana", &Colores::magenta), u"Radar"_s,
                   u"Tus causas vigiladas: te avisa cuando se mueven."_s, false, ir(Destino::radar)),
        new Modulo(icono(u"grafico", &Colores::magenta), u"Jurimetría"_s, u"Tendencias y casos análogos."_s,
                   false, ir(Destino::jurimetria)),
        new Modulo(claude, u"TavIA en Claude"_s, u"Pregúntale a Claude con la jurisprudencia de TavIA."_s,
                   true, deClaude),
        new Modulo(chatGpt, u"TavIA en ChatGPT"_s, u"Pregúntale a ChatGPT con la jurisprudencia de TavIA."_s,
                   true, deChatGpt),
    };
    _accesos = new QWidget;
    _capaDeAccesos = new QVBoxLayout(_accesos);
    _capaDeAccesos->setContentsMargins(0, 0, 0, 0);
    _capaDeAccesos->setSpacing(0);
    columna->addWidget(_accesos);
    columna->addStretch(1);

    auto *vista = new QScrollArea;
    sinParadaDelTabulador(vista);
    vista->setFrameShape(QFrame::NoFrame);
    vista->setWidgetResizable(true);
    vista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vista->viewport()->setAutoFillBackground(false);
    vista->setWidget(new Columna(contenido, 1000));
    vista->widget()->setAutoFillBackground(false);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(new ConIrAbajo(vista, vista, 13));

    _leerSesion();
    if (_sesion)
        connect(_sesion, &Sesion::cambio, this, &InicioPage::_leerSesion);
    new VigiaDeVentana(this, [this] { _disponer(); });
    _disponer();
}

void InicioPage::_leerSesion() {
    const QString pila = _sesion ? _sesion->nombreDePila() : QString();
    _saludo->setTexto(u"Hola, "_s + pila);
    _saludoCaja->setVisible(!pila.isEmpty());
    _avatar->setInicial(_sesion ? _sesion->inicial() : QString());
}

void InicioPage::_disponer() {
    const bool rejilla = esTableta(this);
    if (_dispuesto && rejilla == _enRejilla)
        return;
    _dispuesto = true;
    _enRejilla = rejilla;
    // Take the cards out of the old arrangement before it goes.
    for (Modulo *m : std::as_const(_modulos))
        m->setParent(_accesos);
    while (QLayoutItem *item = _capaDeAccesos->takeAt(0))
        delete item;
    delete _rejilla;
    _rejilla = nullptr;
    if (rejilla) {
        _capaDeAccesos->addWidget(_modulos.first());
        _capaDeAccesos->addSpacing(16);
        QList<QWidget *> resto;
        for (qsizetype i = 1; i < _modulos.size(); ++i)
            resto.append(_modulos.at(i));
        _rejilla = new Rejilla(2, resto, 16);
        _capaDeAccesos->addWidget(_rejilla);
    } else {
        for (qsizetype i = 0; i < _modulos.size(); ++i) {
            if (i > 0)
                _capaDeAccesos->addSpacing(11);
            _capaDeAccesos->addWidget(_modulos.at(i));
        }
    }
    for (Modulo *m : std::as_const(_modulos))
        m->show();
}

void InicioPage::_preguntarAhora() {
    const QString texto = _entrada->toPlainText().trimmed();
    _entrada->clearFocus();
    _entrada->clear();
    if (_alPreguntar)
        _alPreguntar(texto);
}

} // namespace tavia
