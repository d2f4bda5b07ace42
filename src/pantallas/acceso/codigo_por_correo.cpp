#include "codigo_por_correo.h"

#include "common/excepciones.h"
#include "common/intentar.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/boton_magenta.h"
#include "piezas/caja.h"
#include "piezas/campo.h"
#include "piezas/parrafo.h"
#include "piezas/texto.h"
#include "tema/tema.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace codigo {

QString errorDe(const svc::ResponseModel<svc::JsonValor> *sobre, std::exception_ptr fallo) {
    if (fallo) {
        try {
            std::rethrow_exception(fallo);
        } catch (const svc::ApiException &e) {
            if (e.statusCode() == 429)
                return kEsperaUnMinuto;
        } catch (...) {
        }
        return kSinRespuesta;
    }
    QStringList textos;
    if (sobre)
        for (const auto &m : sobre->messages)
            if (!m.text.isEmpty())
                textos.append(m.text);
    return textos.isEmpty() ? kSinRespuesta : textos.join(u' ');
}

// An icon of 14 in a colour, 8 of space and a text element in the same colour; 12 of space below.
class Linea : public QWidget {
public:
    Linea(const QString &icono, Tinta color, Parrafo *texto, QWidget *padre = nullptr)
        : QWidget(padre), _texto(texto) {
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(0, 0, 0, 12);
        fila->setSpacing(8);
        _icono = new Svg(icono, {{u"c"_s, color}}, 14);
        _icono->setObjectName(u"icono"_s);
        auto *columna = new QVBoxLayout;
        columna->setContentsMargins(0, qRound((estilo().altoDeLinea() - 14) / 2), 0, 0);
        columna->addWidget(_icono);
        columna->addStretch(1);
        fila->addLayout(columna);
        fila->addWidget(_texto, 1);
    }
    static Estilo estilo() { return Letra::manrope(12.5, {.alto = 1.5}); }
    void setIcono(const QString &icono) { _icono->setSvg(icono); }
    Parrafo *texto() const { return _texto; }

private:
    Svg *_icono = nullptr;
    Parrafo *_texto = nullptr;
};

// A failure line in the negative colour, read out by assistive technology when it changes.
class Aviso : public QWidget {
public:
    explicit Aviso(QWidget *padre = nullptr) : QWidget(padre) {
        auto *capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        _parrafo = new Parrafo({}, Linea::estilo().conColor(&Colores::rojo));
        _linea = new Linea(iconoSvg(u"exclamacion"), &Colores::rojo, _parrafo);
        capa->addWidget(_linea);
        marcarComoAviso(this);
    }
    void poner(QList<Trozo> trozos, bool vencido) {
        QString nuevo;
        for (const Trozo &t : trozos)
            nuevo += t.texto;
        // A refresh that says the same again is not news.
        if (nuevo == texto() && vencido == _vencido && !isHidden())
            return;
        _parrafo->setTrozos(std::move(trozos));
        _linea->setIcono(iconoSvg(vencido ? u"reloj" : u"exclamacion"));
        _vencido = vencido;
        setAccessibleName(_parrafo->texto());
        anunciar(this);
    }
    QString texto() const { return _parrafo->texto(); }
    bool vencido() const { return _vencido; }

private:
    Parrafo *_parrafo = nullptr;
    Linea *_linea = nullptr;
    bool _vencido = false;
};

} // namespace codigo

namespace {

using codigo::Aviso;
using codigo::Linea;

QString fraseDelFallo(std::exception_ptr fallo) {
    return codigo::errorDe(nullptr, fallo);
}

// The line under the code after a sentence of a code call: the failure (the clock when the code
// expired), or the note when there is none.
codigo::Estado estadoTras(const std::optional<QString> &frase) {
    return frase ? codigo::Estado::deFallo(*frase, *frase == codigo::kVencido) : codigo::Estado::deNormal();
}

QWidget *titulo(const QString &t) {
    auto *w = new Texto(t, Letra::manrope(21, {.color = &Colores::tinta, .em = -0.02, .peso = 800}));
    w->setAccessibleName(t);
    return w;
}

Estilo estiloDeBajada() {
    return Letra::manrope(13, {.alto = 1.55, .color = &Colores::apagado});
}

// The address inside an explanation: bold, in the secondary strong ink.
Trozo fuerte(const QString &t) {
    return Trozo{t, 700, Tinta(&Colores::tintaMedia), false, {}};
}
Trozo llano(const QString &t) {
    return Trozo{t, std::nullopt, std::nullopt, false, {}};
}

Parrafo *bajada(QList<Trozo> trozos) {
    return new Parrafo(std::move(trozos), estiloDeBajada());
}

Estilo estiloDeEnlace() {
    return Letra::manrope(12.5, {.color = &Colores::magenta, .peso = 600});
}

// A left chevron of 13 and the text, muted, left-aligned.
Pulsable *enlaceDeVuelta(const QString &texto, std::function<void()> alPulsar) {
    auto *contenido = new QWidget;
    auto *fila = new QHBoxLayout(contenido);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(5);
    fila->addWidget(new Svg(iconoSvg(u"chevron_izquierda"), {{u"c"_s, Tinta(&Colores::apagado)}}, 13), 0,
                    Qt::AlignVCenter);
    fila->addWidget(new Texto(texto, Letra::manrope(12.5, {.color = &Colores::apagado})), 0,
                    Qt::AlignVCenter);
    auto *p = new Pulsable(contenido, std::move(alPulsar), texto, 44);
    p->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    p->rodearTexto(contenido);
    return p;
}

// "¿No te llegó?" and, 8 apart, the link that asks for another code.
QWidget *filaDePedirOtro(Enlace *enlace) {
    auto *w = new QWidget;
    auto *fila = new QHBoxLayout(w);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    fila->addWidget(new Texto(u"¿No te llegó?"_s, Letra::manrope(12.5, {.color = &Colores::apagado})), 0,
                    Qt::AlignVCenter);
    fila->addWidget(enlace, 0, Qt::AlignVCenter);
    fila->addStretch(1);
    return w;
}

QVBoxLayout *columna(QWidget *w) {
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    return c;
}

void ponerTitulo(QVBoxLayout *c, const QString &t, QWidget *explicacion) {
    QWidget *w = titulo(t);
    w->setObjectName(u"titulo"_s);
    explicacion->setObjectName(u"explicacion"_s);
    c->addWidget(w);
    c->addSpacing(6);
    c->addWidget(explicacion);
    c->addSpacing(20);
}

} // namespace

namespace codigo {

// The six boxes, painted from the entry's text.
class CajaDeCodigo::Fila : public QWidget {
public:
    Fila(CajaDeCodigo *caja) : QWidget(caja), _caja(caja) {
        setFixedHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        seguirAlTema(this);
        setAccessibleName(u"Código de 6 dígitos"_s);
    }

protected:
    void resizeEvent(QResizeEvent *) override { _caja->_entrada->setGeometry(rect()); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        const qreal lado = (width() - 5 * 8.0) / 6;
        const QString codigo = _caja->codigo();
        const Estilo digito = Letra::mono(22, {.peso = 700});
        p.setFont(digito.fuente);
        const bool foco = _caja->_entrada->hasFocus();
        for (int i = 0; i < 6; ++i) {
            const QRectF caja(i * (lado + 8), 0, lado, height());
            p.setPen(Qt::NoPen);
            p.setBrush(c.hundido);
            p.drawRoundedRect(caja, 10, 10);
            QColor borde = c.borde;
            qreal grueso = 1;
            if (_caja->fallido()) {
                borde = c.rojo;
                grueso = 1.5;
            } else if (foco && i == _caja->activa()) {
                borde = marca::violeta();
            }
            p.setPen(QPen(borde, grueso));
            p.setBrush(Qt::NoBrush);
            const qreal m = grueso / 2;
            p.drawRoundedRect(caja.adjusted(m, m, -m, -m), 10 - m, 10 - m);
            if (i < codigo.size()) {
                p.setPen(c.tinta);
                p.drawText(caja, Qt::AlignCenter, codigo.mid(i, 1));
            }
        }
    }

private:
    CajaDeCodigo *_caja = nullptr;
};

namespace {

// The field that does the typing: it draws nothing, shows no cursor and offers no selection.
class EntradaInvisible : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *) override {}
    void mouseDoubleClickEvent(QMouseEvent *) override {}
    void mouseMoveEvent(QMouseEvent *) override {}
    void contextMenuEvent(QContextMenuEvent *) override {}
};

} // namespace

CajaDeCodigo::CajaDeCodigo(std::function<void()> alCompletar, QWidget *padre)
    : QWidget(padre), _alCompletar(std::move(alCompletar)) {
    auto *c = columna(this);
    c->addWidget(new Texto(u"Código"_s, Letra::manrope(12, {.color = &Colores::texto, .peso = 600})));
    c->addSpacing(6);
    _fila = new Fila(this);
    c->addWidget(_fila);
    _entrada = new EntradaInvisible(_fila);
    _entrada->setObjectName(u"entradaDelCodigo"_s);
    _entrada->setFrame(false);
    _entrada->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    _entrada->setAccessibleName(u"Código de 6 dígitos"_s);
    _entrada->setContextMenuPolicy(Qt::NoContextMenu);
    _entrada->setProperty("tavia.autorrelleno", u"oneTimeCode"_s);
    _entrada->setAttribute(Qt::WA_InputMethodEnabled);
    connect(_entrada, &QLineEdit::textChanged, this, &CajaDeCodigo::_filtrar);
    connect(_entrada, &QLineEdit::returnPressed, this, [this] {
        if (_alCompletar)
            _alCompletar();
    });
    // The marked box follows the focus.
    connect(qApp, &QApplication::focusChanged, _fila, [this](QWidget *antes, QWidget *ahora) {
        if (antes == _entrada || ahora == _entrada)
            _fila->update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CajaDeCodigo::_filtrar(const QString &texto) {
    QString digitos;
    for (const QChar ch : texto)
        if (ch >= u'0' && ch <= u'9' && digitos.size() < 6)
            digitos.append(ch);
    if (digitos != texto) {
        _entrada->setText(digitos); // comes back here with the clean text
        return;
    }
    _fila->update();
    Q_EMIT cambio(digitos);
}

void CajaDeCodigo::setFallido(bool fallido) {
    _fallido = fallido;
    _fila->update();
}

int CajaDeCodigo::activa() const {
    return qMin<int>(int(codigo().size()), 5);
}

LineaDelCodigo::LineaDelCodigo(QWidget *padre) : QWidget(padre) {
    auto *c = columna(this);
    _nota = new Texto(
        u"Vale una hora y sirve una sola vez. Si no te llega, revisa también la carpeta de correo no deseado."_s,
        Letra::manrope(12, {.alto = 1.5, .color = &Colores::apagado}));
    auto *notaConEspacio = new QWidget;
    auto *n = columna(notaConEspacio);
    n->setContentsMargins(0, 0, 0, 12);
    n->addWidget(_nota);
    _nota->setParent(notaConEspacio);
    _nota->setObjectName(u"nota"_s);
    c->addWidget(notaConEspacio);
    _reenviado = new Linea(iconoSvg(u"visto"), &Colores::verde,
                           new Parrafo({llano(u"Te enviamos un código nuevo. El anterior ya no sirve."_s)},
                                       Linea::estilo().conColor(&Colores::verde)));
    _reenviado->setObjectName(u"reenviado"_s);
    c->addWidget(_reenviado);
    _aviso = new Aviso;
    _aviso->setObjectName(u"fallo"_s);
    c->addWidget(_aviso);
    poner(Estado::deNormal());
}

void LineaDelCodigo::poner(const Estado &e) {
    _nota->parentWidget()->setVisible(e.tipo == Estado::normal);
    _reenviado->setVisible(e.tipo == Estado::reenviado);
    if (e.tipo == Estado::fallo)
        _aviso->poner({llano(e.texto)}, e.vencido);
    _aviso->setVisible(e.tipo == Estado::fallo);
}

} // namespace codigo

// ---------------------------------------------------------------------------------------------------------------

RecuperarContrasena::RecuperarContrasena(const QString &correo, std::function<void()> alVolver,
                                         std::function<void()> alCrearCuenta,
                                         std::function<void(const QString &)> alCambiada,
                                         const Codigos &codigos, QWidget *padre)
    : QWidget(padre), _alVolver(std::move(alVolver)), _alCrearCuenta(std::move(alCrearCuenta)),
      _alCambiada(std::move(alCambiada)), _codigos(codigos),
      _envioDelCorreo(this, {.error =
                                 [this](std::optional<QString> frase) {
                                     // A missing account has its own notice under the address.
                                     _sinCuenta = frase == codigo::kSinCuenta;
                                     _estado = frase && !_sinCuenta ? codigo::Estado::deFallo(*frase)
                                                                    : codigo::Estado::deNormal();
                                 },
                             .pintar = [this] { _refrescar(); },
                             .aviso = [this] { return _avisoALaVista(); }}),
      _envioDeLaClave(this, {.error = [this](std::optional<QString> frase) { _estado = estadoTras(frase); },
                             .pintar = [this] { _refrescar(); },
                             .aviso = [this] { return _avisoALaVista(); }}) {
    auto *c = columna(this);

    // Stage 1: the address.
    _etapa1 = new QWidget;
    _etapa1->setObjectName(u"etapaDelCorreo"_s);
    auto *c1 = columna(_etapa1);
    _volver = enlaceDeVuelta(u"Iniciar sesión"_s, [this] {
        if (_alVolver)
            _alVolver();
    });
    _volver->setObjectName(u"volver"_s);
    c1->addWidget(_volver, 0, Qt::AlignLeft);
    c1->addSpacing(6);
    ponerTitulo(c1, u"Recupera tu contraseña"_s,
                bajada({llano(u"Escribe el correo de tu cuenta y te enviaremos un código de 6 dígitos."_s)}));
    _correo = new Campo(u"Correo"_s, OpcionesDeCampo{.pista = u"nombre@estudiojuridico.ec"_s,
                                                     .autorrelleno = {u"email"_s},
                                                     .teclado = Qt::ImhEmailCharactersOnly,
                                                     .accion = Qt::EnterKeyDone,
                                                     .alEnviar = [this] { _pedir(false); }});
    // Only an address is carried over from the sign-in form; a user name is not one.
    _correo->setTexto(correo.contains(u'@') ? correo.trimmed() : QString());
    _correo->setObjectName(u"correo"_s);
    c1->addWidget(_correo);
    c1->addSpacing(10);
    _avisoSinCuenta = new Aviso;
    _avisoSinCuenta->setObjectName(u"avisoSinCuenta"_s);
    c1->addWidget(_avisoSinCuenta);
    _avisoEtapa1 = new Aviso;
    _avisoEtapa1->setObjectName(u"avisoDelCorreo"_s);
    c1->addWidget(_avisoEtapa1);
    c1->addSpacing(8);
    _enviar = new BotonDeFormulario(u"Enviar código"_s, 11, true);
    _enviar->setObjectName(u"enviar"_s);
    c1->addWidget(_enviar);
    c->addWidget(_etapa1);

    // Stage 2: the code and the new password.
    _etapa2 = new QWidget;
    _etapa2->setObjectName(u"etapaDelCodigo"_s);
    auto *c2 = columna(_etapa2);
    _cambiarCorreo = enlaceDeVuelta(u"Cambiar el correo"_s, [this] {
        _etapa = 1;
        _estado = codigo::Estado::deNormal();
        _refrescar();
    });
    _cambiarCorreo->setObjectName(u"cambiarCorreo"_s);
    c2->addWidget(_cambiarCorreo, 0, Qt::AlignLeft);
    c2->addSpacing(6);
    _bajada2 = bajada({});
    ponerTitulo(c2, u"Escribe el código"_s, _bajada2);
    _caja = new codigo::CajaDeCodigo();
    c2->addWidget(_caja);
    c2->addSpacing(10);
    _linea = new codigo::LineaDelCodigo;
    c2->addWidget(_linea);
    c2->addSpacing(4);
    _nueva = new Campo(u"Contraseña nueva"_s, OpcionesDeCampo{.esClave = true,
                                                              .autorrelleno = {u"newPassword"_s},
                                                              .accion = Qt::EnterKeyNext,
                                                              .largoMaximo = 20});
    _nueva->setObjectName(u"claveNueva"_s);
    c2->addWidget(_nueva);
    c2->addSpacing(6);
    c2->addWidget(new Texto(u"De 8 a 20 caracteres."_s, Letra::manrope(11.5, {.color = &Colores::apagado})));
    c2->addSpacing(14);
    _confirmacion =
        new Campo(u"Confirma la contraseña"_s, OpcionesDeCampo{.esClave = true,
                                                               .autorrelleno = {u"newPassword"_s},
                                                               .accion = Qt::EnterKeyDone,
                                                               .alEnviar = [this] { _guardarClave(); },
                                                               .largoMaximo = 20});
    _confirmacion->setObjectName(u"confirmacion"_s);
    c2->addWidget(_confirmacion);
    c2->addSpacing(20);
    _guardar = new BotonDeFormulario(u"Guardar contraseña"_s, 11, true);
    _guardar->setObjectName(u"guardar"_s);
    c2->addWidget(_guardar);
    c2->addSpacing(8);
    _pedirOtro = new Enlace(u"Pedir otro código"_s, estiloDeEnlace(), {});
    _pedirOtro->setObjectName(u"pedirOtro"_s);
    c2->addWidget(filaDePedirOtro(_pedirOtro));
    c->addWidget(_etapa2);
    c->addStretch(1);

    QObject::connect(_nueva->controlador(), &QLineEdit::returnPressed, _confirmacion->controlador(),
                     qOverload<>(&QWidget::setFocus));
    connect(_caja, &codigo::CajaDeCodigo::cambio, this, [this] { _refrescar(); });
    _refrescar();
}

QWidget *RecuperarContrasena::_avisoALaVista() const {
    if (_etapa == 2)
        return _linea;
    return _sinCuenta ? _avisoSinCuenta : _avisoEtapa1;
}

void RecuperarContrasena::_refrescar() {
    _etapa1->setVisible(_etapa == 1);
    _etapa2->setVisible(_etapa == 2);

    // Stage 1.
    _correo->setConError(_sinCuenta);
    if (_sinCuenta) {
        QList<Trozo> t{llano(u"No hay ninguna cuenta con este correo. Revísalo"_s)};
        if (_alCrearCuenta) {
            t.append(llano(u" o "_s));
            t.append(Trozo{u"crea una cuenta"_s, 700, Tinta(&Colores::rojo), true, [this] {
                               if (auto accion = _alCrearCuenta)
                                   accion();
                           }});
        }
        t.append(llano(u"."_s));
        _avisoSinCuenta->poner(t, false);
    }
    _avisoSinCuenta->setVisible(_sinCuenta);
    if (_estado.esFallo())
        _avisoEtapa1->poner({llano(_estado.texto)}, false);
    _avisoEtapa1->setVisible(_estado.esFallo());
    _envioDelCorreo.ponerBoton(_enviar, u"Enviando…"_s, u"Enviar código"_s, true, [this] { _pedir(false); });

    // Stage 2.
    const QString correo = _correo->texto().trimmed();
    _bajada2->setTrozos({llano(u"Lo enviamos a "_s), fuerte(correo), llano(u"."_s)});
    _caja->setFallido(_estado.esFallo());
    _linea->poner(_estado);
    _envioDeLaClave.ponerBoton(_guardar, u"Guardando…"_s, u"Guardar contraseña"_s,
                               _caja->codigo().size() == 6, [this] { _guardarClave(); });
    _envioDelCorreo.ponerBoton(_pedirOtro, u"Enviando código…"_s, u"Pedir otro código"_s, true,
                               [this] { _pedir(true); });
    _teclado.trasDibujar(this, _etapa, enviando() || guardando());
}

QCoro::Task<> RecuperarContrasena::_pedir(bool reenvio) {
    const Codigos *codigos = &_codigos;
    const QString correo = _correo->texto().trimmed();
    return _envioDelCorreo.enviar(
        true,
        [this, codigos, correo] {
            soltarElFoco(this);
            return codigos->pedirCodigoDeRecuperacion(correo);
        },
        [this, reenvio](const svc::ResponseModel<svc::JsonValor> &respuesta) -> std::optional<QString> {
            if (respuesta.hasErrors())
                return codigo::errorDe(&respuesta);
            _etapa = 2;
            _caja->vaciar();
            _estado = reenvio ? codigo::Estado::deReenviado() : codigo::Estado::deNormal();
            return std::nullopt;
        },
        fraseDelFallo);
}

QCoro::Task<> RecuperarContrasena::_guardarClave() {
    const Codigos *codigos = &_codigos;
    const QString correo = _correo->texto().trimmed();
    return _envioDeLaClave.enviar(
        _caja->codigo().size() == 6,
        [this, codigos, correo] {
            soltarElFoco(this);
            return codigos->cambiarLaContrasena(correo, _caja->codigo(), _nueva->texto(),
                                                _confirmacion->texto());
        },
        [this, correo](const svc::ResponseModel<svc::JsonValor> &respuesta) -> std::optional<QString> {
            if (respuesta.hasErrors())
                return codigo::errorDe(&respuesta);
            if (auto accion = _alCambiada)
                accion(correo); // the page leaves this step and removes this piece later
            return std::nullopt;
        },
        fraseDelFallo);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// The notice of an account that exists but was never verified: sunken, gold border, radius 11.
QWidget *avisoDeCuentaSinVerificar() {
    auto *contenido = new QWidget;
    auto *fila = new QHBoxLayout(contenido);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    const Estilo estilo = Letra::manrope(13, {.alto = 1.5, .color = &Colores::tintaMedia});
    auto *icono = new Svg(iconoSvg(u"triangulo"), {{u"c"_s, Tinta(&Colores::oro)}}, 16);
    auto *ic = new QVBoxLayout;
    ic->setContentsMargins(0, qRound((estilo.altoDeLinea() - 16) / 2), 0, 0);
    ic->addWidget(icono);
    ic->addStretch(1);
    fila->addLayout(ic);
    fila->addWidget(
        new Parrafo({llano(u"Tu cuenta existe, pero "_s),
                     Trozo{u"aún no has verificado el correo"_s, 700, Tinta(&Colores::tinta), false, {}},
                     llano(u"."_s)},
                    estilo),
        1);
    return new Caja(contenido, Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::oro), 11},
                    QMarginsF(14, 12, 14, 12));
}

// The envelope on an accent-tinted tile, 46 × 46.
QWidget *sobreEnSuBaldosa() {
    auto *icono = new Svg(iconoSvg(u"sobre"), {{u"c"_s, Tinta(&Colores::magenta)}}, 22);
    auto *caja =
        new Caja(icono, Aspecto{Tinta(&Colores::acentoTenue), std::nullopt, 13}, QMarginsF(12, 12, 12, 12));
    caja->setFixedSize(46, 46);
    return caja;
}

} // namespace

VerificarCorreo::VerificarCorreo(const QString &correo, bool cuentaExistente,
                                 std::function<QCoro::Task<>()> alVerificado,
                                 std::function<void()> alCorregir, std::function<void()> alVolver,
                                 const Codigos &codigos, QWidget *padre)
    : QWidget(padre), _correo(correo), _cuentaExistente(cuentaExistente),
      _alVerificado(std::move(alVerificado)), _codigos(codigos),
      _envioDelCodigo(this, {.error = [this](std::optional<QString> frase) { _estado = estadoTras(frase); },
                             .pintar = [this] { _refrescar(); },
                             .aviso = [this] { return _linea; }}),
      // While another code is asked for, the line keeps what it says.
      _pedidoDeOtro(this, {.error =
                               [this](std::optional<QString> frase) {
                                   if (frase)
                                       _estado = codigo::Estado::deFallo(*frase);
                               },
                           .pintar = [this] { _refrescar(); },
                           .aviso = [this] { return _linea; }}) {
    auto *c = columna(this);
    if (_cuentaExistente) {
        _volver = enlaceDeVuelta(u"Iniciar sesión"_s, [alVolver = std::move(alVolver)] {
            if (alVolver)
                alVolver();
        });
        _volver->setObjectName(u"volver"_s);
        c->addWidget(_volver, 0, Qt::AlignLeft);
        c->addSpacing(6);
        c->addWidget(avisoDeCuentaSinVerificar());
        c->addSpacing(20);
        ponerTitulo(c, u"Falta un paso para entrar"_s,
                    bajada({llano(u"Escribe el código que enviamos a "_s), fuerte(_correo),
                            llano(u". Si ya no lo tienes o venció, pide uno nuevo."_s)}));
    } else {
        c->addWidget(sobreEnSuBaldosa(), 0, Qt::AlignLeft);
        c->addSpacing(18);
        ponerTitulo(c, u"Verifica tu correo"_s,
                    bajada({llano(u"Enviamos un código a "_s), fuerte(_correo),
                            llano(u". Escríbelo para activar tu cuenta."_s)}));
    }
    _caja = new codigo::CajaDeCodigo([this] { _verificar(); });
    c->addWidget(_caja);
    c->addSpacing(10);
    _linea = new codigo::LineaDelCodigo;
    c->addWidget(_linea);
    c->addSpacing(8);
    _boton = new BotonDeFormulario(u"Verificar y entrar"_s, 11, true);
    _boton->setObjectName(u"verificar"_s);
    c->addWidget(_boton);
    c->addSpacing(8);
    _pedirOtro = new Enlace(u"Pedir otro código"_s, estiloDeEnlace(), {});
    _pedirOtro->setObjectName(u"pedirOtro"_s);
    c->addWidget(filaDePedirOtro(_pedirOtro));
    if (!_cuentaExistente) {
        auto *fila = new QWidget;
        auto *f = new QHBoxLayout(fila);
        f->setContentsMargins(0, 0, 0, 0);
        f->setSpacing(0);
        f->addWidget(new Texto(u"¿No es tu correo? "_s, Letra::manrope(12.5, {.color = &Colores::apagado})),
                     0, Qt::AlignVCenter);
        _corregir = new Enlace(u"Corregirlo"_s, estiloDeEnlace(), [alCorregir = std::move(alCorregir)] {
            if (alCorregir)
                alCorregir();
        });
        _corregir->setObjectName(u"corregir"_s);
        f->addWidget(_corregir, 0, Qt::AlignVCenter);
        f->addStretch(1);
        c->addWidget(fila);
    }
    c->addStretch(1);
    connect(_caja, &codigo::CajaDeCodigo::cambio, this, [this] { _refrescar(); });
    _refrescar();
}

void VerificarCorreo::_refrescar() {
    _caja->setFallido(_estado.esFallo());
    _linea->poner(_estado);
    _envioDelCodigo.ponerBoton(_boton, u"Verificando…"_s, u"Verificar y entrar"_s,
                               _caja->codigo().size() == 6, [this] { _verificar(); });
    _pedidoDeOtro.ponerBoton(_pedirOtro, u"Enviando código…"_s, u"Pedir otro código"_s, true,
                             [this] { _pedirOtroCodigo(); });
    // Asking for another code leaves the keyboard where it is.
    _teclado.trasDibujar(this, 0, verificando());
}

QCoro::Task<> VerificarCorreo::_verificar() {
    const Codigos *codigos = &_codigos;
    return _envioDelCodigo.enviar(
        _caja->codigo().size() == 6,
        [this, codigos] {
            soltarElFoco(this);
            return codigos->verificarElCorreo(_correo, _caja->codigo());
        },
        [this](const svc::ResponseModel<svc::JsonValor> &respuesta) -> QCoro::Task<std::optional<QString>> {
            if (respuesta.hasErrors())
                co_return codigo::errorDe(&respuesta);
            // The page signs in from here; this piece is usually gone once that is done. How that
            // went is the page's to show.
            if (const auto alVerificado = _alVerificado)
                co_await svc::intentar(alVerificado());
            co_return std::nullopt;
        },
        fraseDelFallo);
}

QCoro::Task<> VerificarCorreo::_pedirOtroCodigo() {
    const Codigos *codigos = &_codigos;
    return _pedidoDeOtro.enviar(
        true, [this, codigos] { return codigos->pedirCodigoDeVerificacion(_correo); },
        [this](const svc::ResponseModel<svc::JsonValor> &respuesta) -> std::optional<QString> {
            _caja->vaciar();
            if (respuesta.hasErrors())
                return codigo::errorDe(&respuesta);
            _estado = codigo::Estado::deReenviado();
            return std::nullopt;
        },
        fraseDelFallo);
}

} // namespace tavia
