#include "acceso.h"
#include "piezas/aviso_de_fallo.h"

#include "codigo_por_correo.h"
#include "marca/iconos.h"
#include "marca/marca.h"
#include "marca/svg.h"
#include "piezas/abrir.h"
#include "piezas/boton_magenta.h"
#include "piezas/caja.h"
#include "piezas/campo.h"
#include "piezas/disposicion.h"

#include "piezas/parrafo.h"
#include "piezas/sombra_de_tarjeta.h"
#include "piezas/texto.h"
#include "proxy/registro.h"
#include "sesion/sesion.h"
#include "tema/tamano.h"
#include "tema/tema.h"
#include "utilities/ajustes_del_servicio.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

const QString kNoCoinciden = u"El usuario o la contraseña no son correctos."_s;
const QString kSinAcceso = u"Su cuenta no tiene acceso. Consulte con quien le dio de alta."_s;
const QString kFalloDeEntrada = u"No pudimos iniciar sesión. Vuelva a intentarlo."_s;
const QString kRechazoSinTexto = u"No pudimos iniciar sesión. Revise sus datos."_s;
const QString kAltaRechazada = u"No pudimos crear la cuenta. Vuelva a intentarlo."_s;
const QString kAltaFallida = u"No pudimos crear la cuenta. Vuelva a intentarlo en unos minutos."_s;
const QString kEjemplo = u"nombre@estudiojuridico.ec"_s;

QVBoxLayout *columna(QWidget *w, int espacio = 0) {
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(espacio);
    return c;
}

// A title block: the title and, 6 below, the subtitle when given; 22 of space after the block.
QWidget *tituloDeFormulario(const QString &titulo, const QString &bajada = {}) {
    auto *w = new QWidget;
    auto *c = columna(w);
    auto *t = new Texto(titulo, Letra::manrope(21, {.color = &Colores::tinta, .em = -0.02, .peso = 800}));
    t->setAccessibleName(titulo);
    c->addWidget(t);
    if (!bajada.isEmpty()) {
        c->addSpacing(6);
        c->addWidget(new Texto(bajada, Letra::manrope(13, {.alto = 1.55, .color = &Colores::apagado})));
    }
    c->addSpacing(22);
    return w;
}

// A banner with the 16 of space that follows it, hidden while there is nothing to say.
QWidget *conEspacioDebajo(QWidget *w, int espacio) {
    auto *caja = new QWidget;
    auto *c = columna(caja);
    c->addWidget(w);
    c->addSpacing(espacio);
    return caja;
}

Estilo estiloDeEnlace() {
    return Letra::manrope(12.5, {.color = &Colores::magenta, .peso = 600});
}

// The legal pages live on the service's public site, whose address is a setting.
void abrirPaginaLegal(const QString &ruta) {
    QString sitio = svc::AjustesDelServicio::leer().sitio;
    if (!sitio.endsWith(u'/'))
        sitio += u'/';
    abrirFuera(sitio + ruta);
}

// The card: surface, border, radius 18, padding 32. Its shadow is painted by the scrolling view
// below it.
class Tarjeta : public QWidget {
public:
    explicit Tarjeta(QWidget *padre = nullptr) : QWidget(padre) { seguirAlTema(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 18}.pintar(p, rect(), Colores::de());
    }
};

class Casilla : public Pulsable {
public:
    Casilla(std::function<void()> alPulsar)
        : Pulsable(nullptr, std::move(alPulsar), u"Aceptar los términos"_s, 0) {
        setFixedSize(20, 20);
        seguirAlTema(this);
    }
    void setMarcada(bool marcada) {
        _marcada = marcada;
        setEtiqueta(marcada ? u"No aceptar los términos"_s : u"Aceptar los términos"_s);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const Colores &c = Colores::de();
        if (_marcada) {
            Aspecto{Tinta(marca::magenta()), std::nullopt, 5}.pintar(p, rect(), c);
            Svg::pintar(p, QRectF(rect()).adjusted(3, 3, -3, -3),
                        Svg::rellenar(iconoSvg(u"visto"), {{u"c"_s, marca::tinta()}}));
        } else {
            Aspecto{std::nullopt, Tinta(&Colores::borde), 5}.pintar(p, rect(), c);
        }
    }

private:
    bool _marcada = false;
};

} // namespace

bool ofreceElAlta(const svc::AppConfig &config) {
    return config.allowUserRegister && config.userRegisterType == u"USER";
}

// ---------------------------------------------------------------------------------------------------------------

// The tab switch between signing in and creating an account.
class AccesoPage::Pestanas : public QWidget {
public:
    Pestanas(std::function<void(bool)> alCambiar, QWidget *padre = nullptr);
    void setCrear(bool crear);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _crear = false;
    Pulsable *_entrarTab = nullptr;
    Pulsable *_crearTab = nullptr;
};

// The terms box and its sentence with the two legal pages.
class AccesoPage::Terminos : public QWidget {
public:
    Terminos(std::function<void(bool)> alCambiar, QWidget *padre = nullptr);
    void setAceptados(bool aceptados);

private:
    bool _aceptados = false;
    Pulsable *_casilla = nullptr;
    Parrafo *_frase = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------

AccesoPage::Pestanas::Pestanas(std::function<void(bool)> alCambiar, QWidget *padre) : QWidget(padre) {
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(5, 5, 5, 5); // 4 of padding plus the border's pixel
    fila->setSpacing(4);
    auto pestana = [&](const QString &nombre, const QString &texto, bool crear) {
        auto *t = new Texto(texto, Letra::manrope(13.5));
        t->setAlineacion(Qt::AlignHCenter);
        auto *p = new Pulsable(
            t, [alCambiar, crear] { alCambiar(crear); }, texto, 44);
        p->layout()->setContentsMargins(8, 0, 8, 0);
        static_cast<QBoxLayout *>(p->layout())->setAlignment(t, Qt::AlignVCenter);
        p->setAutoFillBackground(false);
        p->setObjectName(nombre);
        fila->addWidget(p, 1);
        return p;
    };
    _entrarTab = pestana(u"pestanaEntrar"_s, u"Iniciar sesión"_s, false);
    _crearTab = pestana(u"pestanaCrear"_s, u"Crear cuenta"_s, true);
    setCrear(false);
    seguirAlTema(this);
}

void AccesoPage::Pestanas::setCrear(bool crear) {
    _crear = crear;
    for (Pulsable *p : {_entrarTab, _crearTab}) {
        const bool elegida = (p == _crearTab) == crear;
        static_cast<Texto *>(p->hijo())->setEstilo(
            Letra::manrope(13.5, {.color = elegida ? Tinta(&Colores::tinta) : Tinta(&Colores::apagado),
                                  .peso = elegida ? 600 : 500}));
        p->setAccessibleDescription(elegida ? u"Seleccionada"_s : QString());
    }
    update();
}

void AccesoPage::Pestanas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const Colores &c = Colores::de();
    Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::borde), 10}.pintar(p, rect(), c);
    const Pulsable *elegida = _crear ? _crearTab : _entrarTab;
    Aspecto{Tinta(&Colores::acentoBorde), std::nullopt, 7}.pintar(p, QRectF(elegida->geometry()), c);
}

// ---------------------------------------------------------------------------------------------------------------

AccesoPage::Terminos::Terminos(std::function<void(bool)> alCambiar, QWidget *padre) : QWidget(padre) {
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    const Estilo estilo = Letra::manrope(12.5, {.alto = 1.5, .color = &Colores::texto});
    auto *casilla = new Casilla([this, alCambiar] {
        if (alCambiar)
            alCambiar(!_aceptados);
    });
    _casilla = casilla;
    _casilla->setObjectName(u"casilla"_s);
    auto *ic = new QVBoxLayout;
    ic->setContentsMargins(0, qMax(0, qRound((estilo.altoDeLinea() - 20) / 2)), 0, 0);
    ic->addWidget(_casilla);
    ic->addStretch(1);
    fila->addLayout(ic);
    const Tinta acento(&Colores::magenta);
    _frase = new Parrafo(
        {Trozo{u"Acepto los "_s, {}, {}, false, {}},
         Trozo{u"Términos"_s, 600, acento, false, [] { abrirPaginaLegal(u"legales/terminos"_s); }},
         Trozo{u" y la "_s, {}, {}, false, {}},
         Trozo{u"Política de Privacidad"_s, 600, acento, false,
               [] { abrirPaginaLegal(u"legales/privacidad"_s); }},
         Trozo{u" de TavIA."_s, {}, {}, false, {}}},
        estilo);
    _frase->setObjectName(u"frase"_s);
    fila->addWidget(_frase, 1);
}

void AccesoPage::Terminos::setAceptados(bool aceptados) {
    _aceptados = aceptados;
    static_cast<Casilla *>(_casilla)->setMarcada(aceptados);
}

// ---------------------------------------------------------------------------------------------------------------

AccesoPage::Alta::Alta(const Registro &registro, AlCrear alCrear, QWidget *padre)
    : QWidget(padre), _registro(registro), _alCrear(std::move(alCrear)),
      _envio(this, {.error = [this](std::optional<QString> error) { _error = std::move(error); },
                    .pintar = [this] { _refrescar(); },
                    .aviso = [this] { return _aviso; }}) {
    auto *c = columna(this);
    c->addWidget(tituloDeFormulario(u"Crea tu cuenta gratis"_s));
    _aviso = new AvisoDeFallo;
    _aviso->setObjectName(u"aviso"_s);
    c->addWidget(conEspacioDebajo(_aviso, 16));
    _nombre = new Campo(u"Nombre completo"_s, OpcionesDeCampo{.autorrelleno = {u"name"_s},
                                                              .teclado = Qt::ImhNoPredictiveText,
                                                              .accion = Qt::EnterKeyNext});
    _nombre->setObjectName(u"nombre"_s);
    c->addWidget(_nombre);
    c->addSpacing(14);
    _email = new Campo(u"Correo"_s, OpcionesDeCampo{.pista = kEjemplo,
                                                    .autorrelleno = {u"email"_s},
                                                    .teclado = Qt::ImhEmailCharactersOnly,
                                                    .accion = Qt::EnterKeyNext});
    _email->setObjectName(u"correo"_s);
    c->addWidget(_email);
    c->addSpacing(14);
    _contrasena = new Campo(u"Contraseña"_s, OpcionesDeCampo{.pista = u"De 8 a 20 caracteres"_s,
                                                             .esClave = true,
                                                             .autorrelleno = {u"newPassword"_s},
                                                             .accion = Qt::EnterKeyDone,
                                                             .alEnviar = [this] { _crearCuenta(); }});
    _contrasena->setObjectName(u"clave"_s);
    c->addWidget(_contrasena);
    c->addSpacing(18);
    _terminos = new Terminos([this](bool aceptados) {
        _acepta = aceptados;
        _refrescar();
    });
    c->addWidget(_terminos);
    c->addSpacing(22);
    _boton = new BotonDeFormulario(u"Crear cuenta gratis"_s, 12, true);
    _boton->setObjectName(u"crear"_s);
    c->addWidget(_boton);
    connect(_nombre->controlador(), &QLineEdit::returnPressed, _email->controlador(),
            qOverload<>(&QWidget::setFocus));
    connect(_email->controlador(), &QLineEdit::returnPressed, _contrasena->controlador(),
            qOverload<>(&QWidget::setFocus));
    _refrescar();
}

void AccesoPage::Alta::_refrescar() {
    _terminos->setAceptados(_acepta);
    if (_error)
        _aviso->setMensaje(*_error);
    _aviso->parentWidget()->setVisible(_error.has_value());
    _envio.ponerBoton(_boton, u"Creando la cuenta…"_s, u"Crear cuenta gratis"_s, _acepta,
                      [this] { _crearCuenta(); });
    _teclado.trasDibujar(this, 0, _envio.ocupado());
}

QCoro::Task<> AccesoPage::Alta::_crearCuenta() {
    const QString clave = _contrasena->texto();
    const QString correo = _email->texto().trimmed();
    const QString nombre = _nombre->texto().trimmed();
    const Registro *registro = &_registro;
    return _envio.enviar(
        _acepta,
        [this, registro, clave, correo, nombre] {
            soltarElFoco(this);
            return registro->crear(true, clave, correo, nombre);
        },
        [this, clave,
         correo](const svc::ResponseModel<ResultadoDelRegistro> &respuesta) -> std::optional<QString> {
            if (respuesta.hasErrors() || !respuesta.data || respuesta.data->usuario.isEmpty()) {
                QStringList textos;
                for (const auto &m : respuesta.messages)
                    if (!m.text.isEmpty())
                        textos.append(m.text);
                return textos.isEmpty() ? kAltaRechazada : textos.join(u' ');
            }
            const ResultadoDelRegistro creada = *respuesta.data;
            if (auto accion = _alCrear)
                accion(creada.usuario, clave, correo, creada.porVerificar);
            return std::nullopt;
        },
        kAltaFallida);
}

// ---------------------------------------------------------------------------------------------------------------

AccesoPage::AccesoPage(Sesion &sesion, Clientes clientes, bool crear, std::function<void()> alEntrar,
                       std::function<void()> alVolver, QWidget *padre)
    : QWidget(padre), _sesion(sesion), _clientes(clientes), _alEntrar(std::move(alEntrar)),
      _alVolver(std::move(alVolver)),
      _envio(this, {.error = [this](std::optional<QString> error) { _error = std::move(error); },
                    .pintar = [this] { _reconstruir(); },
                    .aviso = [this]() -> QWidget * {
                        return _eleccion ? static_cast<QWidget *>(_avisoDeEleccion) : _avisoDeEntrada;
                    }}) {
    _crear = _conAlta() && crear;
    seguirAlTema(this);

    auto *area = new QScrollArea(this);
    sinParadaDelTabulador(area);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(area);

    // The scrolling content, transparent over the hero.
    auto *lienzo = new QWidget;
    auto *l = columna(lienzo);
    auto *contenido = new QWidget;
    auto *c = columna(contenido);
    c->addWidget(new Marca(30, 22, 11), 0, Qt::AlignHCenter);
    c->addSpacing(26);

    _tarjeta = new Tarjeta;
    new SombraDeTarjeta(_tarjeta, 18);
    auto *t = columna(_tarjeta);
    t->setContentsMargins(33, 33, 33, 33); // 32 of padding plus the border's pixel
    _pestanas = new Pestanas([this](bool crear) {
        _crear = crear;
        _reconstruir();
    });
    _pestanas->setObjectName(u"pestanas"_s);
    t->addWidget(conEspacioDebajo(_pestanas, 24));
    _cuerpo = new QWidget;
    t->addWidget(_cuerpo);
    columna(_cuerpo);
    c->addWidget(_tarjeta);
    c->addSpacing(14);

    auto *volverTexto =
        new Texto(u"← Volver al inicio"_s, Letra::manrope(13, {.color = &Colores::apagado, .peso = 600}));
    _volverAlInicio = new Pulsable(
        volverTexto,
        [this] {
            if (auto accion = _alVolver)
                accion();
        },
        u"Volver al inicio"_s, 44);
    _volverAlInicio->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    _volverAlInicio->rodearTexto(volverTexto);
    _volverAlInicio->setObjectName(u"volverAlInicio"_s);
    c->addWidget(_volverAlInicio, 0, Qt::AlignHCenter);

    l->addStretch(1);
    l->addWidget(new Columna(contenido, 440.0));
    l->addStretch(1);
    auto margenes = [lienzo, l] {
        const int lado = qRound(margenLateral(lienzo));
        l->setContentsMargins(lado, 36, lado, 28);
    };
    new VigiaDeVentana(lienzo, margenes);
    margenes();
    area->setWidget(lienzo);
    lienzo->setAutoFillBackground(false); // setWidget turned it on: the hero shows through

    // The sign-in form lives as long as the page: its fields keep what was typed.
    _formulario = new QWidget;
    _formulario->setObjectName(u"entrada"_s);
    auto *f = columna(_formulario);
    f->addWidget(
        tituloDeFormulario(u"Bienvenido de vuelta"_s, u"Retoma tus consultas, favoritos y alertas."_s));
    _avisoDeEntrada = new AvisoDeFallo;
    _avisoDeEntrada->setObjectName(u"aviso"_s);
    f->addWidget(conEspacioDebajo(_avisoDeEntrada, 16));
    _usuario = new Campo(u"Correo o usuario"_s, OpcionesDeCampo{.pista = kEjemplo + u" o su usuario"_s,
                                                                .autorrelleno = {u"username"_s},
                                                                .accion = Qt::EnterKeyNext});
    _usuario->setObjectName(u"usuario"_s);
    f->addWidget(_usuario);
    f->addSpacing(14);
    _clave = new Campo(u"Contraseña"_s, OpcionesDeCampo{.esClave = true,
                                                        .autorrelleno = {u"password"_s},
                                                        .accion = Qt::EnterKeyDone,
                                                        .alEnviar = [this] { _entrar(); }});
    _clave->setObjectName(u"clave"_s);
    f->addWidget(_clave);
    connect(_usuario->controlador(), &QLineEdit::returnPressed, _clave->controlador(),
            qOverload<>(&QWidget::setFocus));
    if (_sesion.config.allowRecoveryMailAccount) {
        _olvido = new Enlace(u"¿Olvidaste tu contraseña?"_s, estiloDeEnlace(), [this] {
            _error.reset();
            _paso = Paso::recuperar;
            _reconstruir();
        });
        _olvido->setObjectName(u"olvido"_s);
        f->addSpacing(4);
        f->addWidget(_olvido, 0, Qt::AlignRight);
        f->addSpacing(10);
    } else {
        f->addSpacing(24);
    }
    _entrarBoton = new BotonDeFormulario(u"Iniciar sesión"_s, 12, false);
    _entrarBoton->setObjectName(u"entrar"_s);
    f->addWidget(_entrarBoton);
    _cuerpo->layout()->addWidget(_formulario);

    _reconstruir();
}

bool AccesoPage::_conAlta() const {
    return ofreceElAlta(_sesion.config);
}

void AccesoPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    rellenarConHero(p, rect(), Colores::de());
}

void AccesoPage::_construirEleccion() {
    if (_eleccion)
        _eleccion->deleteLater();
    _botonesDeEmpresa.clear();
    auto *w = new QWidget;
    w->setObjectName(u"eleccion"_s);
    auto *c = columna(w);
    c->addWidget(tituloDeFormulario(u"Elige la empresa"_s,
                                    u"Tu usuario tiene acceso a varias. ¿Con cuál quieres entrar?"_s));
    _avisoDeEleccion = new AvisoDeFallo;
    _avisoDeEleccion->setObjectName(u"aviso"_s);
    c->addWidget(conEspacioDebajo(_avisoDeEleccion, 16));
    for (const svc::OrganizationResult &o : *_empresas) {
        auto *nombre = new Texto(o.name, Letra::manrope(14, {.color = &Colores::tinta, .peso = 600}));
        nombre->setAlineacion(Qt::AlignHCenter);
        auto *caja = new Caja(nombre, Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::borde), 11},
                              QMarginsF(14, 14, 14, 14));
        const qint64 id = o.organizationId;
        auto *boton = new Pulsable(
            caja, [this, id] { _elegir(id); }, o.name, 44);
        boton->setObjectName(u"empresa"_s);
        c->addWidget(boton);
        c->addSpacing(10);
        _botonesDeEmpresa.append(boton);
    }
    c->addSpacing(4);
    _otroUsuario = new Enlace(u"← Entrar con otro usuario"_s, estiloDeEnlace(), [this] {
        if (_envio.ocupado())
            return;
        _empresas.reset();
        _error.reset();
        _reconstruir();
    });
    _otroUsuario->setObjectName(u"otroUsuario"_s);
    c->addWidget(_otroUsuario, 0, Qt::AlignLeft);
    _eleccion = w;
    _cuerpo->layout()->addWidget(w);
}

void AccesoPage::_reconstruir() {
    const bool conAlta = _conAlta();
    if (!conAlta)
        _crear = false;
    _pestanas->parentWidget()->setVisible(conAlta && !_paso);
    _pestanas->setCrear(_crear);

    enum { entrada, eleccion, alta, recuperar, verificar } muestra;
    if (_paso == Paso::recuperar)
        muestra = recuperar;
    else if (_paso)
        muestra = verificar;
    else if (_crear)
        muestra = alta;
    else if (!_empresas)
        muestra = entrada;
    else
        muestra = eleccion;

    // What is not shown goes, so that it starts anew when it comes back.
    auto quitar = [](auto &puntero) {
        if (puntero) {
            puntero->hide();
            puntero->deleteLater();
            puntero = nullptr;
        }
    };
    if (muestra != recuperar)
        quitar(_recuperacion);
    if (muestra != verificar)
        quitar(_verificacion);
    if (muestra != alta)
        quitar(_alta);
    if (muestra != eleccion) {
        quitar(_eleccion);
        _botonesDeEmpresa.clear();
        _avisoDeEleccion = nullptr;
        _otroUsuario = nullptr;
    }
    _formulario->setVisible(muestra == entrada);

    switch (muestra) {
    case entrada:
        if (_error)
            _avisoDeEntrada->setMensaje(*_error);
        _avisoDeEntrada->parentWidget()->setVisible(_error.has_value());
        _envio.ponerBoton(_entrarBoton, u"Entrando…"_s, u"Iniciar sesión"_s, true, [this] { _entrar(); });
        break;
    case eleccion:
        if (!_eleccion)
            _construirEleccion();
        if (_error)
            _avisoDeEleccion->setMensaje(*_error);
        _avisoDeEleccion->parentWidget()->setVisible(_error.has_value());
        for (int i = 0; i < _botonesDeEmpresa.size(); ++i) {
            const qint64 id = _empresas->at(i).organizationId;
            if (_envio.ocupado())
                _botonesDeEmpresa[i]->setAlPulsar({});
            else
                _botonesDeEmpresa[i]->setAlPulsar([this, id] { _elegir(id); });
        }
        if (_envio.ocupado())
            _otroUsuario->setAlPulsar({});
        else
            _otroUsuario->setAlPulsar([this] {
                _empresas.reset();
                _error.reset();
                _reconstruir();
            });
        break;
    case alta:
        if (!_alta) {
            _alta = new Alta(_clientes.registro, [this](const QString &u, const QString &c, const QString &e,
                                                        bool v) { _creada(u, c, e, v); });
            _alta->setObjectName(u"alta"_s);
            _cuerpo->layout()->addWidget(_alta);
        }
        break;
    case recuperar:
        if (!_recuperacion) {
            std::function<void()> crearCuenta;
            if (conAlta)
                crearCuenta = [this] {
                    _paso.reset();
                    _crear = true;
                    _reconstruir();
                };
            _recuperacion = new RecuperarContrasena(
                _usuario->texto().trimmed(),
                [this] {
                    _paso.reset();
                    _reconstruir();
                },
                crearCuenta,
                [this](const QString &correo) {
                    _usuario->setTexto(correo);
                    _clave->setTexto(QString());
                    _error.reset();
                    _paso.reset();
                    _reconstruir();
                },
                _clientes.codigos);
            _recuperacion->setObjectName(u"recuperacion"_s);
            _cuerpo->layout()->addWidget(_recuperacion);
        }
        break;
    case verificar:
        if (!_verificacion) {
            _verificacion = new VerificarCorreo(
                _correoPorVerificar, _paso == Paso::sinVerificar, [this] { return _verificado(); },
                [this] {
                    _paso.reset();
                    _crear = true;
                    _reconstruir();
                },
                [this] {
                    _paso.reset();
                    _reconstruir();
                },
                _clientes.codigos);
            _verificacion->setObjectName(u"verificacion"_s);
            _cuerpo->layout()->addWidget(_verificacion);
        }
        break;
    }
    _teclado.trasDibujar(_cuerpo, muestra, _envio.ocupado());
}

QCoro::Task<> AccesoPage::_verificado() {
    _paso.reset();
    _reconstruir();
    co_await _entrar();
}

void AccesoPage::_creada(const QString &, const QString &clave, const QString &correo, bool porVerificar) {
    // The new account signs in with its address: the user name the service gave is not needed.
    _usuario->setTexto(correo);
    _clave->setTexto(clave);
    _crear = false;
    if (porVerificar) {
        _correoPorVerificar = correo;
        _paso = Paso::verificar;
    }
    _reconstruir();
    if (!porVerificar)
        _entrar();
}

QCoro::Task<> AccesoPage::_entrar() {
    const QString usuario = _usuario->texto().trimmed();
    const QString clave = _clave->texto();
    return _envio.enviar(
        true,
        [this, usuario, clave] {
            soltarElFoco(this);
            return _sesion.validar(usuario, clave);
        },
        [this, &sesion = _sesion, usuario, clave](
            std::optional<QList<svc::OrganizationResult>> empresas) -> QCoro::Task<std::optional<QString>> {
            QPointer<AccesoPage> yo(this);
            if (!empresas) {
                const bool porVerificar = co_await sesion.esperaVerificar(usuario, clave);
                if (!yo)
                    co_return std::nullopt;
                if (!porVerificar)
                    co_return kNoCoinciden;
                _correoPorVerificar = usuario;
                _paso = Paso::sinVerificar;
                co_return std::nullopt;
            }
            if (empresas->isEmpty())
                co_return kSinAcceso;
            if (empresas->size() > 1) {
                _empresas = *empresas;
                if (_eleccion)
                    _eleccion->deleteLater();
                _eleccion = nullptr;
                co_return std::nullopt;
            }
            const std::optional<QString> rechazo = co_await _entrarEn(empresas->first().organizationId);
            if (!yo)
                co_return std::nullopt;
            co_return _entrado(rechazo);
        },
        kFalloDeEntrada);
}

QCoro::Task<std::optional<QString>> AccesoPage::_entrarEn(qint64 organizacion) {
    return _sesion.entrar(_usuario->texto().trimmed(), _clave->texto(), organizacion);
}

// What signing in to a company came to: none once in, else the refusal's sentence.
std::optional<QString> AccesoPage::_entrado(const std::optional<QString> &rechazo) {
    if (rechazo)
        return rechazo->isEmpty() ? kRechazoSinTexto : *rechazo;
    if (auto accion = _alEntrar)
        accion();
    return std::nullopt;
}

QCoro::Task<> AccesoPage::_elegir(qint64 organizacion) {
    return _envio.enviar(
        true, [this, organizacion] { return _entrarEn(organizacion); },
        [this](const std::optional<QString> &rechazo) { return _entrado(rechazo); }, kFalloDeEntrada);
}

} // namespace tavia
