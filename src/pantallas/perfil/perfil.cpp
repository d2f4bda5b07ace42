/*
 * Builds the account page: one card with who is signed in, another with eight option rows, three
 * of which open a form in place beneath them. Pressing such a row goes through `_abrir`, which
 * drops any open form, makes the new one, and lets `_mostrar` lay the card out again from
 * `_abierta`, `_form` and `_aviso`. A form sends through its own `_envio`, and its answer counts
 * only while that form is still `_form`. A saved form ends in `_guardada`, which leaves a
 * confirmation under the row; deleting the account ends, like signing out, in `_salir` and then
 * `_alSalir`. Rows and fields are found by position, so their order is shared knowledge between
 * methods.
 */
#include "perfil.h"
#include "piezas/aviso_de_fallo.h"

#include "common/intentar.h"
#include "marca/svg.h"
#include "piezas/accesible.h"
#include "piezas/caja.h"
#include "piezas/campo.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/hoja.h"

#include "piezas/hoja_de_decision.h"
#include "piezas/navegacion.h"
#include "piezas/permiso_de_ia.h"
#include "piezas/rutas.h"
#include "piezas/sitio.h"
#include "piezas/texto.h"
#include "proxy/cuenta.h"
#include "sesion/sesion.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"
#include <qcoro/qcorofuture.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// Shown when the profile could not be read. Opening the row again is a real retry, because each
// opening makes a new form and starts a new read.
const QString kSinLeer = u"No pudimos leer tu perfil. Cierra y vuelve a abrir «Editar perfil»."_s;

// One option of the card: its text across the card's width, with the soft line under it.
class FilaDeOpcion : public Pulsable {
public:
    // The colours are kept as `Tinta`, a choice of theme colour, and resolved in `paintEvent`, so
    // a repaint is enough to follow a change of theme. `peligro` only turns the text red.
    FilaDeOpcion(const QString &texto, std::function<void()> alPulsar, bool peligro)
        : Pulsable(nullptr, std::move(alPulsar), texto, 44), _texto(texto),
          _estilo(Letra::manrope(
              14, {.color = peligro ? Tinta(&Colores::rojo) : Tinta(&Colores::tinta), .peso = 600})) {
        setObjectName(u"opcion"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(48);
        seguirAlTema(this);
    }
    // Needed for the last row of the card, whose line depends on whether a form stands under it;
    // `_mostrar` sets it on each layout.
    void setConLinea(bool conLinea) {
        _conLinea = conLinea;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setFont(_estilo.fuente);
        p.setPen(_estilo.colorEn(c, c.tinta));
        p.drawText(QRectF(rect()).adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, _texto);
        if (_conLinea)
            p.fillRect(QRectF(0, height() - 1, width(), 1), c.bordeSuave);
    }

private:
    QString _texto;
    Estilo _estilo;
    bool _conLinea = true;
};

// Runs `alCambiar` whenever `vigilado` changes size.
class AlRedimensionar : public QObject {
public:
    // The watcher is a child of the widget it watches, so both go together and nobody has to keep
    // the pointer. What `alCambiar` captures must live as long as that widget.
    AlRedimensionar(QWidget *vigilado, std::function<void()> alCambiar)
        : QObject(vigilado), _alCambiar(std::move(alCambiar)) {
        vigilado->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Resize)
            _alCambiar();
        // The event is only observed: returning true would keep the widget from handling its own
        // resize.
        return false;
    }

private:
    std::function<void()> _alCambiar;
};

// A block of the card with the soft line under it.
class ConLinea : public QWidget {
public:
    explicit ConLinea(QWidget *hijo, const QMargins &relleno) {
        auto *capa = new QVBoxLayout(this);
        // The extra pixel at the bottom is the line's. With a bottom padding of 12 the margin is
        // 13, so the child never covers the line.
        capa->setContentsMargins(relleno.left(), relleno.top(), relleno.right(), relleno.bottom() + 1);
        capa->addWidget(hijo);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), Colores::de().bordeSuave);
    }
};

// The avatar of the profile card: 50 across with the initial.
class Redondel : public QWidget {
public:
    Redondel() {
        setFixedSize(50, 50);
        seguirAlTema(this);
    }
    // A plain field: whoever changes it must call `update()` too, as `_leerSesion` does, or the
    // old initial stays painted.
    QString inicial;

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.borde, 1));
        p.setBrush(c.acentoTenue);
        // Half a pixel in on each side puts the middle of the 1-pixel border at 0.5 and 49.5, so
        // the whole stroke falls inside the 50 by 50 widget and is not cut at the edges.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setFont(Letra::manrope(19, {.peso = 800}).fuente);
        p.setPen(c.magenta);
        p.drawText(rect(), Qt::AlignCenter, inicial);
    }
};

Aspecto aspectoDeTarjeta() {
    return Aspecto{Tinta(&Colores::superficie), Tinta(&Colores::borde), 14};
}

// An empty message counts as no message, so a blank answer from the service still gives the user a
// text to read.
QString textoO(const std::optional<QString> &mensaje, const QString &siNo) {
    return mensaje && !mensaje->isEmpty() ? *mensaje : siNo;
}

// The display name after a saved profile: names and surnames trimmed, the empty ones left out.
QString nombreCompleto(const QString &nombres, const QString &apellidos) {
    // Joining only what is left avoids stray blanks: " Ana " with no surname gives "Ana", and two
    // empty parts give the empty text.
    QStringList partes;
    for (const QString &p : {nombres.trimmed(), apellidos.trimmed()})
        if (!p.isEmpty())
            partes.append(p);
    return partes.join(u' ');
}

// The profile form's field values in their order, the empty text for none.
QStringList valoresDe(const InformacionFiscal &i) {
    // This order is a contract: `_cargarPerfil` writes value i into field i, so it must match the
    // list of fields in `_formularioDe` and the indexes read in `_guardarPerfil`.
    QStringList v;
    for (const auto &campo :
         {i.identificacion, i.nombre1, i.apellido1, i.direccion1, i.telefono1, i.correoElectronico})
        v.append(campo.value_or(QString()));
    return v;
}

// The sign-out sheet's text.
QWidget *contenidoDeSalida() {
    auto *caja = new QWidget;
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    columna->addWidget(
        new Texto(u"¿Cerrar sesión?"_s, Letra::manrope(15, {.color = Tinta(&Colores::tinta), .peso = 700})));
    columna->addWidget(
        new Texto(u"Se olvidará este dispositivo y habrá que volver a entrar con tu correo y tu clave."_s,
                  Letra::manrope(13, {.alto = 1.5, .color = Tinta(&Colores::apagado)})));
    return caja;
}

} // namespace

// ---- Formulario --------------------------------------------------------------------------------

PerfilPage::Formulario::Formulario(QList<Campo *> campos, std::function<void()> alCancelar,
                                   std::function<void()> alEnviar, std::optional<QString> explicacion,
                                   QString texto, QString textoOcupado, bool peligro)
    : _campos(std::move(campos)), _texto(std::move(texto)), _textoOcupado(std::move(textoOcupado)),
      _alEnviar(std::move(alEnviar)),
      _envio(this, {.error = [this](std::optional<QString> error) { _ponerError(std::move(error)); },
                    .pintar = [this] { _principal->setTexto(_envio.ocupado() ? _textoOcupado : _texto); },
                    .aviso = [this] { return _aviso; }}) {
    // The callbacks handed to `_envio` read `_principal` and `_aviso` when they run, not when they
    // are made, so they find the button created below and whichever notice is up at that moment.
    _capa = new QVBoxLayout(this);
    // The bottom margin is 16 plus the pixel where `paintEvent` draws the line.
    _capa->setContentsMargins(16, 10, 16, 17);
    _capa->setSpacing(12);
    if (explicacion)
        _capa->addWidget(
            new Texto(*explicacion, Letra::manrope(12.5, {.alto = 1.5, .color = Tinta(&Colores::texto)})));
    for (Campo *c : std::as_const(_campos))
        _capa->addWidget(c);
    auto *botones = new QHBoxLayout;
    botones->setSpacing(8);
    botones->addStretch(1);
    _cancelar = BotonPlano::secundario(u"Cancelar"_s, std::move(alCancelar));
    _cancelar->setObjectName(u"cancelar"_s);
    _principal = BotonPlano::principal(
        _texto,
        [this] {
            // Calling an empty `std::function` throws, hence the test.
            if (_alEnviar)
                _alEnviar();
        },
        peligro ? std::optional<Tinta>(Tinta(&Colores::rojo)) : std::nullopt);
    _principal->setObjectName(u"principal"_s);
    botones->addWidget(_cancelar);
    botones->addWidget(_principal);
    _capa->addLayout(botones);
    seguirAlTema(this);
}

// Sets readiness and error together. A caller that means to change only one passes the other back,
// as the deletion form does with `form->error()` on each keystroke.
void PerfilPage::Formulario::poner(std::optional<QString> error, bool listo) {
    _listo = listo;
    _ponerError(std::move(error));
}

void PerfilPage::Formulario::_ponerError(std::optional<QString> error) {
    // The same error, or none twice, leaves the notice widget alone. Without this, each keystroke
    // in the deletion form would destroy and rebuild a notice that has not changed.
    if (error == _error)
        return;
    _error = std::move(error);
    // Deleted at once rather than later, so the old notice is out of the layout before the new one
    // goes in at the top, and two are never seen together.
    delete _aviso;
    _aviso = nullptr;
    if (_error) {
        _aviso = new AvisoDeFallo(*_error);
        _aviso->setObjectName(u"aviso"_s);
        _capa->insertWidget(0, _aviso);
    }
}

void PerfilPage::Formulario::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), Colores::de().bordeSuave);
}

// ---- PerfilPage --------------------------------------------------------------------------------

PerfilPage::PerfilPage(Sesion *sesion, Clientes clientes, std::function<void()> alSalir, QWidget *padre)
    : QWidget(padre), _sesion(sesion), _clientes(clientes), _alSalir(std::move(alSalir)) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    // The fixed header.
    auto *cabecera = new QWidget;
    auto *columnaDeCabecera = new QVBoxLayout(cabecera);
    columnaDeCabecera->setContentsMargins(0, 14, 0, 14);
    columnaDeCabecera->setSpacing(2);
    columnaDeCabecera->addWidget(
        new Texto(u"Mi cuenta"_s, Letra::manrope(20, {.color = Tinta(&Colores::tinta), .peso = 800})));
    columnaDeCabecera->addWidget(
        new Texto(u"Perfil."_s, Letra::manrope(12, {.color = Tinta(&Colores::apagado)})));
    auto *margenDeCabecera = new QWidget;
    auto *m1 = new QVBoxLayout(margenDeCabecera);
    // The header and the list are each wrapped in a `Columna` with the same 1000, so that their
    // edges can line up; `margenes` below does the rest.
    m1->addWidget(new Columna(cabecera, 1000));
    capa->addWidget(margenDeCabecera);

    // Who is signed in.
    auto *quien = new QWidget;
    auto *filaDeQuien = new QHBoxLayout(quien);
    filaDeQuien->setContentsMargins(0, 0, 0, 0);
    filaDeQuien->setSpacing(14);
    _inicial = new Redondel;
    filaDeQuien->addWidget(_inicial, 0, Qt::AlignVCenter);
    auto *nombres = new QVBoxLayout;
    nombres->setSpacing(2);
    _nombre = new Texto({}, Letra::manrope(16, {.color = Tinta(&Colores::tinta), .peso = 700}));
    _correo = new Texto({}, Letra::manrope(13, {.color = Tinta(&Colores::apagado)}));
    _nombre->setObjectName(u"nombre"_s);
    _correo->setObjectName(u"correo"_s);
    nombres->addWidget(_nombre);
    nombres->addWidget(_correo);
    filaDeQuien->addLayout(nombres, 1);
    filaDeQuien->setAlignment(nombres, Qt::AlignVCenter);
    auto *tarjetaDeQuien = new Caja(quien, aspectoDeTarjeta(), QMarginsF(16, 16, 16, 16));

    // The options.
    auto abrirSitio = [](QString ruta) { return [ruta] { abrirEnElSitio(ruta); }; };
    // Positions matter: `_filaDe` finds the rows with forms at 0, 1 and 7, and `_mostrar` lays out
    // 0 and 1 by hand and then 2 to 7 in a loop. A row added or moved here has to be followed in
    // both.
    _filas = {
        new FilaDeOpcion(
            u"Editar perfil"_s, [this] { _abrir(Fila::perfil); }, false),
        new FilaDeOpcion(
            u"Cambiar contraseña"_s, [this] { _abrir(Fila::clave); }, false),
        new FilaDeOpcion(
            u"Notificaciones"_s, [this] { _abrirAvisos(); }, false),
        new FilaDeOpcion(
            u"Permiso para la IA"_s, [this] { revisarPermisoDeIa(this, _clientes.chat); }, false),
        new FilaDeOpcion(u"Términos"_s, abrirSitio(u"legales/terminos"_s), false),
        new FilaDeOpcion(u"Política de Privacidad"_s, abrirSitio(u"legales/privacidad"_s), false),
        new FilaDeOpcion(
            u"Cerrar sesión"_s, [this] { _cerrar(); }, false),
        new FilaDeOpcion(
            u"Eliminar mi cuenta"_s, [this] { _abrir(Fila::baja); }, true),
    };
    auto *opciones = new QWidget;
    _capaDeOpciones = new QVBoxLayout(opciones);
    _capaDeOpciones->setContentsMargins(0, 0, 0, 0);
    _capaDeOpciones->setSpacing(0);
    auto *tarjetaDeOpciones = new Caja(opciones, aspectoDeTarjeta(), QMarginsF(0, 4, 0, 4));

    auto *lista = new QWidget;
    auto *columna = new QVBoxLayout(lista);
    columna->setContentsMargins(0, 0, 0, 24);
    columna->setSpacing(12);
    columna->addWidget(tarjetaDeQuien);
    columna->addWidget(tarjetaDeOpciones);
    columna->addStretch(1);
    auto *margenDeLista = new QWidget;
    auto *m2 = new QVBoxLayout(margenDeLista);
    m2->setContentsMargins(0, 0, 0, 0);
    m2->addWidget(new Columna(lista, 1000));
    auto *vista = new QScrollArea;
    sinParadaDelTabulador(vista);
    vista->setFrameShape(QFrame::NoFrame);
    vista->setWidgetResizable(true);
    vista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vista->viewport()->setAutoFillBackground(false);
    vista->setWidget(margenDeLista);
    // Turned off after `setWidget`, not before, since that call would switch it on again and the
    // list would paint its own background over the page's.
    margenDeLista->setAutoFillBackground(false); // setWidget turned it on
    capa->addWidget(vista, 1);

    // The header keeps to the list's column, also while the list's scroll bar takes its room: what
    // the bar takes is what the view's width lacks from the list's, known once the view has been
    // laid out again (the range changes before the bar shows or hides).
    auto margenes = [this, m1, m2, vista] {
        const int lado = qRound(margenLateral(this));
        // For a view 900 wide whose viewport is 886, the bar takes 14; with side margins of 20 the
        // header gets 20 on the left and 34 on the right, and the list 20 on both. With no bar the
        // difference is 0.
        const int barraAncho = std::max(0, vista->width() - vista->viewport()->width());
        m1->setContentsMargins(lado, 0, lado + barraAncho, 0);
        m2->setContentsMargins(lado, 0, lado, 0);
    };
    new VigiaDeVentana(this, margenes);
    new AlRedimensionar(vista->viewport(), margenes);
    // The first margins are set here, without waiting for either watcher to report a change.
    margenes();

    _leerSesion();
    // The page is the connection's receiver, so the signal stops reaching `_leerSesion` once the
    // page is gone.
    if (_sesion)
        connect(_sesion, &Sesion::cambio, this, &PerfilPage::_leerSesion);
    // The rows were made without a parent; this first call is what puts them in the card.
    _mostrar();
}

void PerfilPage::_leerSesion() {
    // Works without a session too, leaving the texts empty. The cast holds because the constructor
    // makes `_inicial` a `Redondel`. The mail's line is hidden when empty so that the name is
    // centred alone beside the avatar.
    static_cast<Redondel *>(_inicial)->inicial = _sesion ? _sesion->inicial() : QString();
    _inicial->update();
    _nombre->setTexto(_sesion ? _sesion->nombre() : QString());
    const QString correo = _sesion ? _sesion->correo() : QString();
    _correo->setTexto(correo);
    _correo->setVisible(!correo.isEmpty());
}

Pulsable *PerfilPage::_filaDe(Fila f) const {
    // The indexes follow the order of `_filas` in the constructor.
    switch (f) {
    case Fila::perfil:
        return _filas.at(0);
    case Fila::clave:
        return _filas.at(1);
    case Fila::baja:
        return _filas.at(7);
    }
    return nullptr;
}

// Takes the open form away, if there is one; `f` is the row that receives the keyboard, not
// necessarily the one that opened the form.
void PerfilPage::_quitarElFormulario(Fila f) {
    if (!_form)
        return;
    // Hidden with the keyboard, the form would send it to whatever Qt finds next.
    if (_form->isAncestorOf(QApplication::focusWidget()))
        _filaDe(f)->setFocus(Qt::OtherFocusReason);
    // Hidden now and deleted later, because this can be running inside a click on the form's own
    // "Cancelar" or in the handler of its answer, where deleting it outright would destroy an
    // object still in use.
    _form->hide();
    _form->deleteLater();
    // Clearing the pointer is also what makes a late answer be ignored: the handlers compare their
    // form with `_form`.
    _form = nullptr;
}

void PerfilPage::_darElTecladoAlFormulario() {
    // Unless the user has taken the keyboard meanwhile to another control of the page.
    const QWidget *foco = QApplication::focusWidget();
    // The form may take the keyboard when nobody has it, when it is outside this page, or when it
    // is still on the row that opened the form. Someone who moved on to "Notificaciones" while the
    // profile was loading keeps their place.
    if (_form && _abierta && (!foco || !isAncestorOf(foco) || foco == _filaDe(*_abierta)))
        accesible::darElTeclado(_form);
}

// Works as a switch. With nothing open it opens `f`; with `f` open it closes it; with another open
// it swaps them. In all three cases an earlier confirmation goes away.
void PerfilPage::_abrir(Fila f) {
    _aviso.reset();
    // The keyboard of a form that closes goes back to the row pressed: the one that opened it, or
    // the one whose form takes its place.
    _quitarElFormulario(f);
    if (_abierta == f) {
        _abierta.reset();
    } else {
        _abierta = f;
    }
    if (_abierta) {
        // `_formularioDe` only builds; the form becomes the current one here, and `_mostrar` then
        // places and shows it. The keyboard is given after that, once the form is visible.
        _form = _formularioDe(*_abierta);
        // Its buttons and fields go with it: the keyboard then goes back to the row that opened it.
        accesible::pasaA(_form, _filaDe(*_abierta));
    }
    _mostrar();
    // The profile's fields take typing once they are filled in.
    if (_abierta && *_abierta != Fila::perfil)
        _darElTecladoAlFormulario();
}

// The end of a successful save. `_mostrar` comes last because it draws from the three values
// settled before it: no form, no open row, and a text tied to row `f`.
void PerfilPage::_guardada(Fila f, const QString &texto) {
    _quitarElFormulario(f);
    _abierta.reset();
    _aviso = std::make_pair(f, texto);
    _mostrar();
}

void PerfilPage::_mostrar() {
    // Empties the layout and fills it again in order. `takeAt` hands over the layout item but not
    // its widget, so deleting the item leaves the rows and the current form alive to be added
    // again. What is neither of these, such as an old confirmation, is deleted.
    while (QLayoutItem *item = _capaDeOpciones->takeAt(0)) {
        if (item->widget() && !_filas.contains(item->widget()) && item->widget() != _form.data())
            item->widget()->deleteLater();
        delete item;
    }
    auto confirmacion = [this](Fila f) {
        if (!_aviso || _aviso->first != f)
            return;
        auto *t = new Texto(_aviso->second,
                            Letra::manrope(13, {.alto = 1.4, .color = Tinta(&Colores::verde), .peso = 600}));
        // Only the profile and the password have a confirmation, so anything other than `perfil`
        // is the password here.
        t->setObjectName(f == Fila::perfil ? u"confirmacionDePerfil"_s : u"confirmacionDeClave"_s);
        _textoDeAviso = t;
        _capaDeOpciones->addWidget(new ConLinea(t, QMargins(16, 2, 16, 12)));
    };
    auto formulario = [this](Fila f) {
        if (_form && _abierta == f) {
            _capaDeOpciones->addWidget(_form);
            _form->show();
        }
    };
    _capaDeOpciones->addWidget(_filas.at(0));
    formulario(Fila::perfil);
    confirmacion(Fila::perfil);
    _capaDeOpciones->addWidget(_filas.at(1));
    formulario(Fila::clave);
    confirmacion(Fila::clave);
    for (int i = 2; i < 8; ++i)
        _capaDeOpciones->addWidget(_filas.at(i));
    // The last row normally ends the card and needs no line; with the deletion form open beneath
    // it, the line separates the two.
    static_cast<FilaDeOpcion *>(_filas.at(7))->setConLinea(_abierta == Fila::baja);
    formulario(Fila::baja);
    // A screen reader walks the card's children in the order they were made; a form made later
    // than the rows under it is put back where it is seen.
    for (int i = 0; i < _capaDeOpciones->count(); ++i)
        if (QWidget *w = _capaDeOpciones->itemAt(i)->widget())
            w->raise();
}

PerfilPage::Formulario *PerfilPage::_formularioDe(Fila f) {
    // `_abrir` is a switch, so cancelling is pressing the open row again. The test matters: were
    // `f` no longer the open one, the same call would open it instead of closing it.
    const auto cancelar = [this, f] {
        if (_abierta == f)
            _abrir(f);
    };
    switch (f) {
    case Fila::perfil: {
        // Each new form starts as not loaded, whatever an earlier one achieved, so a save cannot
        // rest on a profile read for a form already closed.
        _cargado = false;
        _fija = false;
        auto campo = [](const QString &nombre, const QString &titulo, int largo, QStringList autorrelleno,
                        Qt::InputMethodHints teclado, Qt::EnterKeyType accion,
                        std::function<void()> alEnviar = {}) {
            OpcionesDeCampo o;
            o.pista = u"Cargando…"_s;
            o.autorrelleno = std::move(autorrelleno);
            o.teclado = teclado;
            o.accion = accion;
            o.alEnviar = std::move(alEnviar);
            o.largoMaximo = largo;
            // The fields start inactive, showing "Cargando…", and `_cargarPerfil` activates them
            // with their values, so nothing typed is overwritten when the answer arrives.
            o.activo = false;
            auto *c = new Campo(titulo, o);
            c->setObjectName(nombre);
            return c;
        };
        QList<Campo *> campos{
            campo(u"identificacion"_s, u"Cédula o RUC"_s, 13, {}, Qt::ImhNone, Qt::EnterKeyNext),
            campo(u"nombres"_s, u"Nombres o razón social"_s, 100, {u"givenName"_s}, Qt::ImhNone,
                  Qt::EnterKeyNext),
            campo(u"apellidos"_s, u"Apellidos"_s, 100, {u"familyName"_s}, Qt::ImhNone, Qt::EnterKeyNext),
            campo(u"direccion"_s, u"Dirección"_s, 250, {u"fullStreetAddress"_s}, Qt::ImhNone,
                  Qt::EnterKeyNext),
            campo(u"telefono"_s, u"Teléfono"_s, 20, {u"telephoneNumber"_s}, Qt::ImhDialableCharactersOnly,
                  Qt::EnterKeyNext),
            campo(u"correoDeFacturas"_s, u"Correo para las facturas"_s, 500, {u"email"_s},
                  Qt::ImhEmailCharactersOnly, Qt::EnterKeyDone, [this] { _guardarPerfil(); }),
        };
        auto *form = new Formulario(
            campos, cancelar, [this] { _guardarPerfil(); }, std::nullopt, u"Guardar"_s, u"Guardando…"_s,
            false);
        form->setObjectName(u"formularioDePerfil"_s);
        form->poner(std::nullopt, false);
        // The task is not awaited: the form is returned and shown while the read goes on. `_abrir`
        // stores the form in `_form` after this returns, and the read compares against that
        // pointer when it resumes.
        _cargarPerfil(form);
        return form;
    }
    case Fila::clave: {
        auto campo = [](const QString &nombre, const QString &titulo, const QString &autorrelleno,
                        Qt::EnterKeyType accion, std::function<void()> alEnviar = {}) {
            OpcionesDeCampo o;
            o.esClave = true;
            o.autorrelleno = QStringList{autorrelleno};
            o.accion = accion;
            o.alEnviar = std::move(alEnviar);
            auto *c = new Campo(titulo, o);
            c->setObjectName(nombre);
            return c;
        };
        QList<Campo *> campos{
            campo(u"claveActual"_s, u"Contraseña actual"_s, u"password"_s, Qt::EnterKeyNext),
            campo(u"claveNueva"_s, u"Nueva contraseña"_s, u"newPassword"_s, Qt::EnterKeyNext),
            campo(u"claveRepetida"_s, u"Repite la nueva"_s, u"newPassword"_s, Qt::EnterKeyDone,
                  [this] { _cambiarClave(); }),
        };
        auto *form = new Formulario(
            campos, cancelar, [this] { _cambiarClave(); }, std::nullopt, u"Guardar"_s, u"Guardando…"_s,
            false);
        form->setObjectName(u"formularioDeClave"_s);
        // Ready from the start, since there is nothing to read first.
        form->poner(std::nullopt, true);
        return form;
    }
    case Fila::baja: {
        OpcionesDeCampo o;
        o.teclado = Qt::ImhEmailCharactersOnly;
        o.accion = Qt::EnterKeyDone;
        o.alEnviar = [this] { _eliminar(); };
        const QString correo = _sesion ? _sesion->correo() : QString();
        auto *campo = new Campo(u"Para confirmar, escribe tu correo: "_s + correo, o);
        campo->setObjectName(u"correoDeConfirmacion"_s);
        auto *form = new Formulario(
            {campo}, cancelar, [this] { _eliminar(); },
            u"Se borrarán tu cuenta, tus favoritas, las causas que sigues y tus conversaciones "
            "del chat. No se puede deshacer."_s,
            u"Eliminar"_s, u"Eliminando…"_s, true);
        form->setObjectName(u"formularioDeBaja"_s);
        // Gives false at this point: `_form` is still null, as `_abrir` removed the previous form
        // and has not stored this one. The form thus starts not ready, and each change of the text
        // evaluates it again.
        form->poner(std::nullopt, _coincide());
        // The form is the connection's context, so the lambda cannot run with a `form` already
        // destroyed.
        connect(campo->controlador(), &QLineEdit::textChanged, form,
                [this, form] { form->poner(form->error(), _coincide()); });
        return form;
    }
    }
    return nullptr;
}

bool PerfilPage::_coincide() const {
    const QString correo = _sesion ? _sesion->correo() : QString();
    // Without the test for an empty mail, an empty field would equal the empty mail of a missing
    // session and count as confirmed.
    if (correo.isEmpty() || !_form || _abierta != Fila::baja)
        return false;
    // Capitals do not count, nor do blanks around what was typed; everything else must be equal.
    return _form->campos().value(0)->texto().trimmed().toLower() == correo.toLower();
}

QCoro::Task<> PerfilPage::_cargarPerfil(QPointer<Formulario> form) {
    const Cuenta &cuenta = _clientes.cuenta;
    const std::optional<InformacionFiscal> leida = co_await cuenta.leerInformacionFiscal();
    // The order of the two tests matters. If the page was destroyed during the wait, its form went
    // with it and `form` is null, so `_form`, a member of that page, is not touched. The second
    // test drops the answer for a form that was closed or replaced.
    if (!form || form != _form)
        co_return;
    const QList<Campo *> campos = form->campos();
    for (Campo *c : campos)
        c->controlador()->setPlaceholderText(QString());
    if (!leida) {
        // The fields stay inactive and `_cargado` stays false: empty fields after a failed read
        // must not be saved over the real profile.
        form->poner(kSinLeer, false);
        co_return;
    }
    const QStringList valores = valoresDe(*leida);
    for (int i = 0; i < 6; ++i) {
        campos.at(i)->setTexto(valores.at(i));
        // Only the identification can stay locked: with `identificacionFija` true, field 0 is
        // inactive and 1 to 5 take typing.
        campos.at(i)->setActivo(i == 0 ? !leida->identificacionFija : true);
    }
    _fija = leida->identificacionFija;
    _cargado = true;
    form->poner(form->error(), true);
    // Left until now because the fields were inactive when the form opened.
    _darElTecladoAlFormulario();
}

void PerfilPage::_guardarPerfil() {
    QPointer<Formulario> form = _form;
    // Both the button and Enter in the last field lead here, so the state is checked here and not
    // in either of them.
    if (!form || _abierta != Fila::perfil)
        return;
    const QList<Campo *> campos = form->campos();
    InformacionFiscal informacion;
    informacion.identificacion = campos.at(0)->texto();
    informacion.nombre1 = campos.at(1)->texto();
    informacion.apellido1 = campos.at(2)->texto();
    informacion.direccion1 = campos.at(3)->texto();
    informacion.telefono1 = campos.at(4)->texto();
    informacion.correoElectronico = campos.at(5)->texto();
    informacion.identificacionFija = false;
    const Cuenta *cuenta = &_clientes.cuenta;
    // `informacion` is captured by value, so what is sent is what the fields held at this moment.
    // `_cargado` is true only once `_cargarPerfil` has filled them. The handler returns the error
    // to show, or none.
    form->envio().enviar(
        _cargado, [cuenta, informacion] { return cuenta->guardarInformacionFiscal(informacion); },
        [this, form, campos](const ResultadoDeCuenta &r) -> std::optional<QString> {
            if (form != _form) // closed meanwhile
                return std::nullopt;
            if (!r.ok)
                return textoO(r.mensaje, u"No pudimos guardar tu perfil. Vuelva a intentarlo."_s);
            if (_sesion)
                _sesion->nombreGuardado(nombreCompleto(campos.at(1)->texto(), campos.at(2)->texto()));
            _guardada(Fila::perfil, textoO(r.mensaje, u"Perfil guardado."_s));
            return std::nullopt;
        },
        u"No pudimos guardar tu perfil. Vuelva a intentarlo en unos minutos."_s);
}

void PerfilPage::_cambiarClave() {
    QPointer<Formulario> form = _form;
    if (!form || _abierta != Fila::clave)
        return;
    const QList<Campo *> campos = form->campos();
    const QString actual = campos.at(0)->texto();
    const QString nueva = campos.at(1)->texto();
    const QString repetida = campos.at(2)->texto();
    const Cuenta *cuenta = &_clientes.cuenta;
    // The new password and its repetition are not compared here: all three texts go to
    // `cambiarClave`, and its answer decides what the form shows.
    form->envio().enviar(
        true, [cuenta, actual, nueva, repetida] { return cuenta->cambiarClave(actual, nueva, repetida); },
        [this, form, nueva](ResultadoDeCuenta r) -> QCoro::Task<std::optional<QString>> {
            if (form != _form)
                co_return std::nullopt;
            if (!r.ok)
                co_return textoO(r.mensaje, u"No pudimos cambiar la contraseña. Vuelva a intentarlo."_s);
            // The service has the new password: that is what the user is told. A failure to keep it on
            // this device is logged, and the next start asks for the password.
            if (_sesion)
                co_await svc::intentar(_sesion->claveCambiada(nueva));
            // Checked again because keeping the password is a second wait, during which the form
            // may have been closed. The test for null is needed on its own: a destroyed form and
            // an empty `_form` compare equal.
            if (form && form == _form)
                _guardada(Fila::clave, textoO(r.mensaje, u"Contraseña cambiada."_s));
            co_return std::nullopt;
        },
        u"No pudimos cambiar la contraseña. Vuelva a intentarlo en unos minutos."_s);
}

void PerfilPage::_eliminar() {
    QPointer<Formulario> form = _form;
    if (!form || _abierta != Fila::baja)
        return;
    const QString usuario = form->campos().value(0)->texto().trimmed();
    const Cuenta *cuenta = &_clientes.cuenta;
    // `_coincide` is asked again at the moment of sending, since Enter in the field gets here
    // whatever the text is.
    form->envio().enviar(
        _coincide(), [cuenta, usuario] { return cuenta->eliminar(usuario); },
        [this, form](ResultadoDeCuenta r) -> QCoro::Task<std::optional<QString>> {
            if (form != _form)
                co_return std::nullopt;
            if (!r.ok)
                co_return textoO(r.mensaje, u"No pudimos eliminar tu cuenta. Vuelva a intentarlo."_s);
            // Signing out waits, and the page may be gone by the time it ends, so `_alSalir` is
            // reached only through this guard. The form is not closed first: leaving the page is
            // the outcome.
            QPointer<PerfilPage> yo = this;
            co_await _salir();
            if (yo && _alSalir)
                _alSalir();
            co_return std::nullopt;
        },
        u"No pudimos eliminar tu cuenta. Vuelva a intentarlo en unos minutos."_s);
}

QCoro::Task<> PerfilPage::_cerrar() {
    QPointer<PerfilPage> yo = this;
    QPointer<QWidget> contexto = this;
    QWidget *contenido = contenidoDeSalida();
    QString segundo = u"Seguir dentro"_s;
    QString principal = u"Cerrar sesión"_s;
    const std::optional<bool> salir =
        co_await HojaDeDecision::preguntar(contexto, contenido, std::move(segundo), std::move(principal), 18);
    // Only an explicit yes signs out; a no and no answer at all both leave the session as it was.
    // The page may also have gone while the sheet was up.
    if (salir != std::optional<bool>(true) || !yo)
        co_return;
    co_await _salir();
    if (yo && _alSalir)
        _alSalir();
}

// Shared by `_cerrar` and `_eliminar`. Without a session it returns at once, and the callers still
// go on to `_alSalir`.
QCoro::Task<> PerfilPage::_salir() {
    QPointer<PerfilPage> yo = this;
    if (!_sesion)
        co_return;
    // `valor` is empty when the attempt gave no result, and `value_or(false)` treats that like a
    // false: either way the user is told. That explanation is awaited, so the callers leave the
    // page only after it.
    const svc::Intento<bool> borrados = co_await svc::intentar(_sesion->salir());
    // Signed out all the same; the user should know that this computer may still hold the data.
    if (yo && !borrados.valor.value_or(false))
        co_await explicarEnHoja(this, u"No pudimos borrar tus datos de acceso de este equipo."_s,
                                kTituloDeLosDatos);
}

void PerfilPage::_abrirAvisos() {
    // Goes through the routes and not through `_abrir`, so an open form or a confirmation is left
    // as it is here.
    rutas::abrir(this, rutas::Avisos{}, {.desde = u"Mi cuenta"_s});
}

} // namespace tavia
