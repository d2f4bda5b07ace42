#include "piezas/campo.h"

#include "piezas/caja.h"
#include "piezas/texto.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

class EstiloSinCursor : public QProxyStyle {
public:
    int pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const override {
        if (m == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(m, o, w);
    }
    int styleHint(StyleHint h, const QStyleOption *o, const QWidget *w, QStyleHintReturn *r) const override {
        if (h == SH_LineEdit_PasswordCharacter)
            return 0x2022; // •
        if (h == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(h, o, w, r);
    }
};

// The box of the field, whose border follows the field's state.
class CajaDeCampo : public QWidget {
public:
    CajaDeCampo(Campo *campo, QWidget *padre) : QWidget(padre), _campo(campo) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        Aspecto{Tinta(&Colores::hundido), Tinta(_campo->colorDelBorde()), 10}.pintar(p, rect(),
                                                                                     Colores::de());
    }

private:
    Campo *_campo = nullptr;
};

} // namespace

QString pistaQueCabe(const QString &pista, const QFontMetrics &fm, int ancho) {
    if (fm.horizontalAdvance(pista) <= ancho)
        return pista;
    const QString puntos = u"…"_s;
    for (qsizetype i = pista.lastIndexOf(u' '); i > 0; i = pista.lastIndexOf(u' ', i - 1)) {
        QString corta = pista.left(i);
        // "tema, norma…" rather than "tema,…".
        while (!corta.isEmpty() && (corta.back().isSpace() || QStringView(u",;:").contains(corta.back())))
            corta.chop(1);
        if (!corta.isEmpty() && fm.horizontalAdvance(corta + puntos) <= ancho)
            return corta + puntos;
    }
    return fm.elidedText(pista, Qt::ElideRight, ancho);
}

EntradaDeCampo::EntradaDeCampo(QWidget *padre) : QLineEdit(padre) {
    setMaxLength(std::numeric_limits<int>::max());
    auto *estilo = new EstiloSinCursor;
    estilo->setParent(this);
    setStyle(estilo);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    _ponerPaleta();
    seguirAlTema(this, [this] { _ponerPaleta(); });
    const int ms = QGuiApplication::styleHints()->cursorFlashTime();
    _parpadeo.setInterval(ms > 0 ? ms / 2 : 530);
    connect(&_parpadeo, &QTimer::timeout, this, [this] {
        _cursorVisible = !_cursorVisible;
        // The caret alone: the rest of the field is as it was.
        update(cajaDelCursor());
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, &EntradaDeCampo::_despertar);
    connect(this, &QLineEdit::textChanged, this, &EntradaDeCampo::_despertar);
}

void EntradaDeCampo::setFondo(std::optional<Tinta> fondo) {
    _fondo = std::move(fondo);
    _ponerPaleta();
}

void EntradaDeCampo::_ponerPaleta() {
    // The box paints the fill, or the field paints the box's; an inactive field keeps its ink (it
    // only stops taking input). Built fresh, so every other role keeps following the
    // application's palette.
    QPalette p;
    p.setColor(QPalette::Base, _fondo ? _fondo->ahora() : QColor(Qt::transparent));
    p.setColor(QPalette::Disabled, QPalette::Text, Colores::de().tinta);
    setPalette(p);
    setAutoFillBackground(_fondo.has_value());
}

QRectF EntradaDeCampo::_cursor() const {
    // 2 wide, as tall as the font, centred on Qt's own caret.
    const QRect r = cursorRect();
    const qreal alto = QFontMetricsF(font()).height();
    return QRectF(r.center().x() - 0.5, r.center().y() - alto / 2, 2, alto);
}

QRect EntradaDeCampo::cajaDelCursor() const {
    return _cursor().toAlignedRect().adjusted(-1, -1, 1, 1);
}

void EntradaDeCampo::inputMethodEvent(QInputMethodEvent *e) {
    _componiendo = !e->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(e);
}

void EntradaDeCampo::_pintarPista(QPainter &p) {
    // Where and how QLineEdit lays its hint: the contents less the text margins and two pixels on
    // each side, one line centred.
    QStyleOptionFrame opcion;
    initStyleOption(&opcion);
    const QRect r =
        style()->subElementRect(QStyle::SE_LineEditContents, &opcion, this).marginsRemoved(textMargins());
    const QFontMetrics fm = fontMetrics();
    const QString pista = placeholderText();
    const int alto = qMax(fm.boundingRect(pista).height(), fm.height());
    const QRect linea(r.x() + 2, r.y() + (r.height() - alto + 1) / 2, r.width() - 4, alto);
    p.save();
    p.setClipRect(r);
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(linea, int(QStyle::visualAlignment(layoutDirection(), alignment())),
               pistaQueCabe(pista, fm, linea.width()));
    p.restore();
}

void EntradaDeCampo::_despertar() {
    _cursorVisible = true;
    if (hasFocus() && QGuiApplication::styleHints()->cursorFlashTime() > 0)
        _parpadeo.start();
    update();
}

void EntradaDeCampo::focusInEvent(QFocusEvent *e) {
    QLineEdit::focusInEvent(e);
    _despertar();
}

void EntradaDeCampo::focusOutEvent(QFocusEvent *e) {
    QLineEdit::focusOutEvent(e);
    _parpadeo.stop();
    update();
}

void EntradaDeCampo::paintEvent(QPaintEvent *e) {
    // Qt cuts a long hint mid-word, so its own is drawn invisible and _pintarPista draws ours. The
    // colour is changed in place for this one paint: setPalette would send a change of palette,
    // and with it another paint, without end; and the palette keeps the hint's colour for anyone
    // who reads it.
    const QPalette paleta = palette();
    auto &propia = const_cast<QPalette &>(palette());
    propia.setColor(propia.currentColorGroup(), QPalette::PlaceholderText, Qt::transparent);
    QLineEdit::paintEvent(e);
    propia = paleta;
    QPainter p(this);
    // Qt's own rule for showing the hint.
    if (text().isEmpty() && !_componiendo && !placeholderText().isEmpty() &&
        !((alignment() & Qt::AlignHCenter) && hasFocus()))
        _pintarPista(p);
    if (!hasFocus() || !_cursorVisible || isReadOnly() || hasSelectedText())
        return;
    p.fillRect(_cursor(), Colores::de().magenta);
}

OjoDeClave::OjoDeClave(std::function<void()> alPulsar, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), u"Mostrar la contraseña"_s, 0, padre) {
    setFixedSize(44, 44);
    seguirAlTema(this);
}

void OjoDeClave::setTachado(bool tachado) {
    _tachado = tachado;
    setEtiqueta(tachado ? u"Ocultar la contraseña"_s : u"Mostrar la contraseña"_s);
    update();
}

void OjoDeClave::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 16 × 16 icon at the right edge, drawn on a 24-unit grid.
    const qreal lado = 16;
    p.translate(width() - lado, (height() - lado) / 2);
    p.scale(lado / 24, lado / 24);
    QPen pluma(Colores::de().tenue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pluma);
    p.setBrush(Qt::NoBrush);
    QPainterPath ojo(QPointF(2, 12));
    ojo.cubicTo(QPointF(2, 12), QPointF(5, 5), QPointF(12, 5));
    ojo.cubicTo(QPointF(19, 5), QPointF(22, 12), QPointF(22, 12));
    ojo.cubicTo(QPointF(22, 12), QPointF(19, 19), QPointF(12, 19));
    ojo.cubicTo(QPointF(5, 19), QPointF(2, 12), QPointF(2, 12));
    ojo.closeSubpath();
    p.drawPath(ojo);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    if (_tachado)
        p.drawLine(QPointF(3, 21), QPointF(21, 3));
}

Campo::Campo(const QString &titulo, const OpcionesDeCampo &opciones, QWidget *padre)
    : QWidget(padre), _opciones(opciones) {
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    _titulo = new Texto(titulo, Letra::manrope(12, {.color = &Colores::texto, .peso = 600}), this);
    columna->addWidget(_titulo);

    _caja = new CajaDeCampo(this, this);
    auto *fila = new QHBoxLayout(_caja);
    fila->setContentsMargins(15, 1, 15, 1); // 14 of padding plus the border's pixel
    fila->setSpacing(0);
    _entrada = new EntradaDeCampo(_caja);
    _entrada->setFondo(Tinta(&Colores::hundido));
    _entrada->setFont(Letra::manrope(14).fuente);
    _entrada->setTextMargins(0, 13, 0, 13);
    _entrada->setPlaceholderText(opciones.pista);
    _entrada->setAccessibleName(titulo);
    _entrada->setInputMethodHints(
        opciones.teclado | (opciones.esClave ? Qt::ImhSensitiveData | Qt::ImhNoPredictiveText : Qt::ImhNone));
    if (opciones.largoMaximo)
        _entrada->setMaxLength(*opciones.largoMaximo);
    fila->addWidget(_entrada, 1);
    if (opciones.esClave) {
        _entrada->setEchoMode(QLineEdit::Password);
        _ojo = new OjoDeClave([this] { _ponerVisible(!_visible); }, _caja);
        fila->addWidget(_ojo, 0, Qt::AlignVCenter);
    }
    columna->addWidget(_caja);
    if (opciones.alEnviar)
        connect(_entrada, &QLineEdit::returnPressed, this, [this] {
            if (_opciones.alEnviar)
                _opciones.alEnviar();
        });
    // The border follows the focus.
    connect(qApp, &QApplication::focusChanged, _caja, [this](QWidget *antes, QWidget *ahora) {
        if (antes == _entrada || ahora == _entrada)
            _caja->update();
    });
    seguirAlTema(_caja);
    setActivo(opciones.activo);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Campo::setTexto(const QString &t) {
    _entrada->setText(t);
    _entrada->setCursorPosition(0);
}

QColor Campo::colorDelBorde() const {
    const Colores &c = Colores::de();
    if (_opciones.conError)
        return c.rojo;
    if (_entrada->hasFocus())
        return marca::violeta();
    return c.borde;
}

void Campo::setConError(bool conError) {
    _opciones.conError = conError;
    _caja->update();
}

void Campo::setActivo(bool activo) {
    _opciones.activo = activo;
    _entrada->setEnabled(activo);
}

void Campo::_ponerVisible(bool visible) {
    _visible = visible;
    _entrada->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    if (_ojo)
        _ojo->setTachado(visible);
}

} // namespace tavia
