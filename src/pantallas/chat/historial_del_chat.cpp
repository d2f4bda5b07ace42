#include "historial_del_chat.h"
#include "marca/iconos.h"

#include "marca/svg.h"
#include "piezas/disposicion.h"
#include "piezas/ir_arriba.h"
#include "piezas/marcas.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "runtime/errores.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

const QString kClaveDelOrden = u"tavia.chat.orden"_s;
const QString kClaveDelAgrupado = u"tavia.chat.agrupado"_s;

struct Opcion {
    QString nombre;
    QString rotulo;
};

const QList<Opcion> &ordenes() {
    static const QList<Opcion> o{{u"actividad"_s, u"Actividad reciente"_s},
                                 {u"creacion"_s, u"Fecha de creación"_s},
                                 {u"titulo"_s, u"Título"_s}};
    return o;
}
const QList<Opcion> &agrupados() {
    static const QList<Opcion> a{{u"fecha"_s, u"Fecha"_s}, {u"ninguno"_s, u"Sin agrupar"_s}};
    return a;
}

// The order's label as its button shows it.
QString corto(const QString &rotulo) {
    if (rotulo == u"Fecha de creación"_s)
        return u"Creación"_s;
    return rotulo.section(u' ', 0, 0);
}

const QString &mas() {
    static const QString s = iconoDeTrazos(uR"svg(<path d="M12 5v14"/><path d="M5 12h14"/>)svg"_s, u"2.4"_s);
    return s;
}
const QString &chincheta() {
    static const QString s =
        iconoDeTrazos(uR"svg(<path d="M12 17v5"/><path d="M9 10.8V4h6v6.8l3 3.2v2H6v-2z"/>)svg"_s);
    return s;
}
const QString &puntos() {
    static const QString s =
        uR"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="var(--c)"><circle cx="5" cy="12" r="1.8"/>)svg"
        uR"svg(<circle cx="12" cy="12" r="1.8"/><circle cx="19" cy="12" r="1.8"/></svg>)svg"_s;
    return s;
}
const QString &lapiz() {
    static const QString s = iconoDeTrazos(uR"svg(<path d="M4 20h4L19 9l-4-4L4 16z"/>)svg"_s);
    return s;
}
const QString &papelera() {
    static const QString s =
        iconoDeTrazos(uR"svg(<path d="M4 7h16"/><path d="M9 7V4h6v3"/><path d="M6 7l1 13h10l1-13"/>)svg"_s);
    return s;
}
const QString &volver() {
    static const QString s =
        iconoDeTrazos(uR"svg(<path d="M20 5v7a3 3 0 0 1-3 3H5"/><path d="m9 11-4 4 4 4"/>)svg"_s);
    return s;
}
const QString &ordenar() {
    static const QString s =
        iconoDeTrazos(uR"svg(<path d="M4 7h13"/><path d="M4 12h9"/><path d="M4 17h5"/>)svg"_s);
    return s;
}
const QString &capas() {
    static const QString s = iconoDeTrazos(uR"svg(<rect x="4" y="4" width="16" height="6" rx="1.5"/>)svg"
                                           uR"svg(<rect x="4" y="14" width="16" height="6" rx="1.5"/>)svg"_s);
    return s;
}
const QString &chevron() {
    static const QString s = iconoDeTrazos(uR"svg(<path d="m6 9 6 6 6-6"/>)svg"_s);
    return s;
}
const QString &visto() {
    static const QString s = iconoDeTrazos(uR"svg(<path d="M20 6 9 17l-5-5"/>)svg"_s);
    return s;
}

// A box painted with a fill, an optional border and a corner radius.
class Caja : public QWidget {
public:
    Caja(Tinta fondo, std::optional<Tinta> borde, qreal radio, qreal grosor = 1)
        : _fondo(fondo), _borde(borde), _radio(radio), _grosor(grosor) {
        seguirAlTema(this);
    }
    void setFondo(Tinta fondo) {
        _fondo = fondo;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        const qreal m = _borde ? _grosor / 2 : 0;
        p.setPen(_borde ? QPen(_borde->en(c), _grosor) : QPen(Qt::NoPen));
        p.setBrush(_fondo.en(c));
        p.drawRoundedRect(QRectF(rect()).adjusted(m, m, -m, -m), _radio, _radio);
    }

private:
    Tinta _fondo;
    std::optional<Tinta> _borde;
    qreal _radio{};
    qreal _grosor{};
};

// A tap target over a painted box holding `contenido`.
Pulsable *botonEnCaja(QWidget *contenido, Tinta fondo, std::optional<Tinta> borde, qreal radio,
                      std::function<void()> alPulsar, const QString &etiqueta, qreal altoMinimo = 0) {
    auto *caja = new Caja(fondo, borde, radio);
    auto *capa = new QHBoxLayout(caja);
    capa->setContentsMargins(10, 8, 10, 8);
    capa->addWidget(contenido);
    auto *b = new Pulsable(caja, std::move(alPulsar), etiqueta, altoMinimo);
    b->setRadioDelFoco(radio);
    return b;
}

// A row of an icon and a text.
QWidget *conIcono(const QString &svg, Tinta color, qreal lado, Texto *texto, int entre = 7) {
    auto *w = new QWidget;
    auto *capa = new QHBoxLayout(w);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(entre);
    capa->addWidget(new Svg(svg, {{u"c"_s, color}}, lado), 0, Qt::AlignVCenter);
    capa->addWidget(texto, 1, Qt::AlignVCenter);
    return w;
}

// The entry of the title editor: the cut, on paste and typing alike, keeps whole graphemes, and
// leaving it in any way saves.
class EditorDeTitulo : public QLineEdit {
public:
    std::function<void()> alSalir;

    EditorDeTitulo() {
        setFrame(false);
        connect(this, &QLineEdit::returnPressed, this, [this] {
            if (alSalir)
                alSalir();
        });
        connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (t.size() <= kLargoDelTitulo)
                return;
            const int cursor = cursorPosition();
            const QString cortado = cortarElTitulo(t);
            setText(cortado);
            setCursorPosition(std::min<int>(cursor, int(cortado.size())));
        });
    }

protected:
    void focusOutEvent(QFocusEvent *e) override {
        QLineEdit::focusOutEvent(e);
        if (alSalir)
            alSalir();
    }
};

} // namespace

// The mark before a conversation's title: a filled dot while a turn runs, a ring for an answer not
// yet seen.
class MarcaDeConversacion : public QWidget {
public:
    MarcaDeConversacion() { setFixedSize(9, 9); }
    void poner(QString tipo) {
        _tipo = std::move(tipo);
        setVisible(!_tipo.isEmpty());
        update();
    }
    const QString &tipo() const { return _tipo; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_tipo == u"curso"_s) {
            p.setPen(Qt::NoPen);
            p.setBrush(marca::magenta());
            p.drawEllipse(QRectF(1, 1, 7, 7));
        } else {
            p.setPen(QPen(Colores::de().magenta, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(2, 2, 5, 5));
        }
    }

private:
    QString _tipo;
};

// The round avatar of the foot: the first letter of the name in capitals.
class AvatarDelHistorial : public QWidget {
public:
    AvatarDelHistorial() {
        setFixedSize(32, 32);
        seguirAlTema(this);
    }
    void poner(QString letra) {
        _letra = std::move(letra);
        update();
    }
    const QString &letra() const { return _letra; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        p.setPen(Qt::NoPen);
        p.setBrush(c.acentoTenue);
        p.drawEllipse(QRectF(rect()));
        p.setFont(Letra::manrope(13, {.peso = 700}).fuente);
        p.setPen(c.magenta);
        p.drawText(rect(), Qt::AlignCenter, _letra);
    }

private:
    QString _letra;
};

QString cortarElTitulo(const QString &texto) {
    if (texto.size() <= kLargoDelTitulo)
        return texto;
    QTextBoundaryFinder graficos(QTextBoundaryFinder::Grapheme, texto);
    graficos.setPosition(kLargoDelTitulo);
    if (!graficos.isAtBoundary())
        graficos.toPreviousBoundary();
    return texto.left(std::max<qsizetype>(0, graficos.position()));
}

QList<ChatConversacion> ordenadas(QList<ChatConversacion> lista, OrdenDelHistorial orden) {
    switch (orden) {
    case OrdenDelHistorial::actividad:
        std::stable_sort(
            lista.begin(), lista.end(),
            [](const ChatConversacion &a, const ChatConversacion &b) { return a.actividad > b.actividad; });
        break;
    case OrdenDelHistorial::creacion:
        std::stable_sort(
            lista.begin(), lista.end(),
            [](const ChatConversacion &a, const ChatConversacion &b) { return a.creacion > b.creacion; });
        break;
    case OrdenDelHistorial::titulo:
        // Code by code, no accent folding: "Ética" goes after "Zona".
        std::stable_sort(lista.begin(), lista.end(),
                         [](const ChatConversacion &a, const ChatConversacion &b) {
                             return a.titulo.toLower() < b.titulo.toLower();
                         });
        break;
    }
    return lista;
}

// ---- A row ------------------------------------------------------------------------------------

FilaDeConversacion::FilaDeConversacion(const Chat &api, ChatConversacion c, bool actual, Acciones acciones,
                                       QWidget *padre)
    : QWidget(padre), _api(api), _c(std::move(c)), _actual(actual), _acciones(std::move(acciones)) {
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);

    auto *linea = new QWidget;
    auto *fila = new QHBoxLayout(linea);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(2);
    auto *contenido = new QWidget;
    auto *capa = new QHBoxLayout(contenido);
    capa->setContentsMargins(10, 0, 6, 0);
    capa->setSpacing(7);
    _chincheta = new Svg(chincheta(), {{u"c"_s, &Colores::magenta}}, 12);
    _marca = new MarcaDeConversacion;
    _titulo = new Texto({}, Letra::manrope(13, {.color = &Colores::texto}));
    _titulo->setMaximoDeLineas(1);
    capa->addWidget(_chincheta, 0, Qt::AlignVCenter);
    capa->addWidget(_marca, 0, Qt::AlignVCenter);
    capa->addWidget(_titulo, 1, Qt::AlignVCenter);
    auto *fondo = new Caja(Qt::transparent, std::nullopt, 9);
    auto *capaDelFondo = new QHBoxLayout(fondo);
    capaDelFondo->setContentsMargins(0, 0, 0, 0);
    capaDelFondo->addWidget(contenido);
    _principal = new Pulsable(
        fondo,
        [this] {
            if (_acciones.alAbrir)
                _acciones.alAbrir(_c.id);
        },
        {}, 44);
    _principal->setRadioDelFoco(9);
    _opciones = new Pulsable(
        new Svg(puntos(), {{u"c"_s, &Colores::apagado}}, 16), [this] { _alternarMenu(); }, {}, 44);
    _opciones->setFixedWidth(36);
    _opciones->setRadioDelFoco(8);
    fila->addWidget(_principal, 1);
    fila->addWidget(_opciones);
    columna->addWidget(linea);
    _mostrar();
}

void FilaDeConversacion::_ponerEnSuSitio(QWidget *parte, int orden) {
    // The parts stand under the row in a fixed order, whichever was made first.
    auto *columna = static_cast<QVBoxLayout *>(layout());
    const QWidget *antes[] = {_menu, _edicion, _confirmacion};
    int i = 1;
    for (int k = 0; k < orden; ++k)
        if (antes[k])
            ++i;
    columna->insertWidget(i, parte);
    parte->hide();
    // Made later than the row, they would come last in the window's Tab order.
    QList<QWidget *> cadena{_principal, _opciones};
    cadena += QList<QWidget *>(_entradas.cbegin(), _entradas.cend());
    for (QWidget *w : {static_cast<QWidget *>(_editor), static_cast<QWidget *>(_guardar),
                       static_cast<QWidget *>(_eliminar), static_cast<QWidget *>(_cancelar)})
        if (w)
            cadena.append(w);
    for (qsizetype k = 0; k + 1 < cadena.size(); ++k)
        QWidget::setTabOrder(cadena[k], cadena[k + 1]);
}

void FilaDeConversacion::_hacerElMenu() {
    if (_menu)
        return;
    // The menu.
    auto *caja = new Caja(&Colores::superficie, Tinta(&Colores::borde), 10);
    auto *menu = new QVBoxLayout(caja);
    menu->setContentsMargins(4, 4, 4, 4);
    menu->setSpacing(0);
    _textoDeFijar = new Texto({}, Letra::manrope(12.5, {.color = &Colores::texto}));
    const auto entrada = [&](QWidget *c, std::function<void()> f) {
        auto *caja = new QWidget;
        auto *capa = new QHBoxLayout(caja);
        capa->setContentsMargins(8, 0, 8, 0);
        capa->addWidget(c);
        auto *p = new Pulsable(caja, std::move(f), {}, 36);
        p->setRadioDelFoco(7);
        menu->addWidget(p);
        _entradas.append(p);
        return p;
    };
    entrada(conIcono(chincheta(), &Colores::texto, 14, _textoDeFijar), [this] {
        _menuAbierto = false;
        _mostrar();
        _fijar();
    });
    entrada(conIcono(lapiz(), &Colores::texto, 14,
                     new Texto(u"Renombrar"_s, Letra::manrope(12.5, {.color = &Colores::texto}))),
            [this] { _renombrar(); })
        ->setEtiqueta(u"Renombrar"_s);
    entrada(conIcono(papelera(), &Colores::rojo, 14,
                     new Texto(u"Eliminar"_s, Letra::manrope(12.5, {.color = &Colores::rojo}))),
            [this] {
                _menuAbierto = false;
                _confirmando = true;
                _mostrar();
            })
        ->setEtiqueta(u"Eliminar"_s);
    _menu = caja;
    _ponerEnSuSitio(_menu, 0);
}

void FilaDeConversacion::_hacerLaEdicion() {
    if (_edicion)
        return;
    // The title editor.
    _edicion = new Caja(&Colores::superficie, Tinta(marca::magenta()), 9, 1.5);
    auto *edicion = new QHBoxLayout(_edicion);
    edicion->setContentsMargins(10, 3, 4, 3);
    edicion->setSpacing(4);
    auto *editor = new EditorDeTitulo;
    editor->alSalir = [this] { _guardarTitulo(); };
    _editor = editor;
    _editor->setFont(Letra::manrope(13).fuente);
    _editor->setAccessibleName(u"Título de la conversación"_s);
    _guardar = new Pulsable(
        conIcono(volver(), &Colores::magenta, 14,
                 new Texto(u"guardar"_s, Letra::manrope(11.5, {.color = &Colores::magenta, .peso = 700})), 4),
        [this] { _guardarTitulo(); }, u"guardar"_s, 36);
    _guardar->setRadioDelFoco(7);
    edicion->addWidget(_editor, 1);
    edicion->addWidget(_guardar);
    _ponerEnSuSitio(_edicion, 1);
    _editor->setText(_c.titulo);
}

void FilaDeConversacion::_hacerLaConfirmacion() {
    if (_confirmacion)
        return;
    // The delete confirmation.
    _confirmacion = new Caja(&Colores::superficie, Tinta(&Colores::rojo), 10);
    auto *confirmacion = new QVBoxLayout(_confirmacion);
    confirmacion->setContentsMargins(12, 10, 12, 10);
    confirmacion->setSpacing(6);
    _pregunta = new Texto({}, Letra::manrope(12.5, {.color = &Colores::tinta, .peso = 700}));
    confirmacion->addWidget(_pregunta);
    confirmacion->addWidget(new Texto(u"Se borra para siempre, con sus respuestas."_s,
                                      Letra::manrope(11.5, {.color = &Colores::apagado})));
    auto *botones = new QHBoxLayout;
    botones->setSpacing(7);
    auto *si = new Texto(u"Eliminar"_s, Letra::manrope(12.5, {.color = Tinta(Qt::white), .peso = 700}));
    si->setAlineacion(Qt::AlignHCenter);
    _eliminar = botonEnCaja(
        si, &Colores::rojo, std::nullopt, 8, [this] { _borrar(); }, u"Eliminar"_s, 36);
    auto *no = new Texto(u"Cancelar"_s, Letra::manrope(12.5, {.color = &Colores::tintaMedia, .peso = 700}));
    no->setAlineacion(Qt::AlignHCenter);
    _cancelar = botonEnCaja(
        no, &Colores::acentoTenue, Tinta(&Colores::borde), 8,
        [this] {
            _confirmando = false;
            _mostrar();
        },
        u"Cancelar"_s, 36);
    botones->addWidget(_eliminar, 1);
    botones->addWidget(_cancelar, 1);
    confirmacion->addLayout(botones);
    _ponerEnSuSitio(_confirmacion, 2);
}

namespace {

bool misma(const ChatConversacion &a, const ChatConversacion &b) {
    return a.id == b.id && a.titulo == b.titulo && a.actividad == b.actividad && a.creacion == b.creacion &&
           a.cuando == b.cuando && a.enCurso == b.enCurso && a.fijada == b.fijada && a.sinLeer == b.sinLeer;
}

} // namespace

void FilaDeConversacion::poner(ChatConversacion c, bool actual, Acciones acciones) {
    _acciones = std::move(acciones);
    // The history is given again at every refresh: a row whose conversation did not change is left
    // as it is drawn.
    if (actual == _actual && misma(c, _c))
        return;
    // An edit in progress keeps what the user typed.
    if (_editor && !_editando && c.titulo != _c.titulo)
        _editor->setText(c.titulo);
    _c = std::move(c);
    _actual = actual;
    _mostrar();
}

QString FilaDeConversacion::tituloEditado() const {
    return _editor ? _editor->text() : _c.titulo;
}

QList<Pulsable *> FilaDeConversacion::entradasDelMenu() {
    _hacerElMenu();
    return _entradas;
}

QLineEdit *FilaDeConversacion::editor() {
    _hacerLaEdicion();
    return _editor;
}

Pulsable *FilaDeConversacion::guardar() {
    _hacerLaEdicion();
    return _guardar;
}

Pulsable *FilaDeConversacion::eliminar() {
    _hacerLaConfirmacion();
    return _eliminar;
}

Pulsable *FilaDeConversacion::cancelar() {
    _hacerLaConfirmacion();
    return _cancelar;
}

Texto *FilaDeConversacion::pregunta() {
    _hacerLaConfirmacion();
    return _pregunta;
}

QString FilaDeConversacion::marca() const {
    return _marca->tipo();
}

void FilaDeConversacion::_mostrar() {
    // Titles come from the service and the user: plain text only.
    _titulo->setTexto(_c.titulo);
    _titulo->setEstilo(
        Letra::manrope(13, {.color = _actual ? Tinta(&Colores::tinta) : Tinta(&Colores::texto)}));
    static_cast<Caja *>(_principal->hijo())
        ->setFondo(_actual ? Tinta(&Colores::acentoTenue) : Tinta(Qt::transparent));
    _principal->setEtiqueta(_c.titulo);
    _chincheta->setVisible(_c.fijada);
    _marca->poner(_c.enCurso ? u"curso"_s : _c.sinLeer ? u"sinLeer"_s : QString());
    _opciones->setEtiqueta(u"Opciones de «"_s + _c.titulo + u"»"_s);
    // The menu, the editor and the confirmation are made the first time they show: most rows
    // never show them.
    if (_menuAbierto)
        _hacerElMenu();
    if (_editando)
        _hacerLaEdicion();
    if (_confirmando)
        _hacerLaConfirmacion();
    if (_menu) {
        _textoDeFijar->setTexto(_c.fijada ? u"Desfijar"_s : u"Fijar"_s);
        _entradas[0]->setEtiqueta(_textoDeFijar->texto());
    }
    if (_confirmacion)
        _pregunta->setTexto(u"¿Eliminar «"_s + _c.titulo + u"»?"_s);
    // What opens shows before what closes is hidden, and the keyboard goes from a part that closes
    // to the one that opens, or back to the options: a hidden part would send it to the page's
    // first control.
    QWidget *const partes[] = {_menu, _edicion, _confirmacion};
    const bool abiertas[] = {_menuAbierto, _editando, _confirmando};
    for (int k = 0; k < 3; ++k)
        if (partes[k] && abiertas[k])
            partes[k]->setVisible(true);
    const QWidget *foco = QApplication::focusWidget();
    for (int k = 0; k < 3; ++k)
        if (partes[k] && !abiertas[k] && foco && partes[k]->isAncestorOf(foco)) {
            QWidget *destino = _editando      ? static_cast<QWidget *>(_editor)
                               : _confirmando ? static_cast<QWidget *>(_cancelar)
                                              : static_cast<QWidget *>(_opciones);
            destino->setFocus(Qt::OtherFocusReason);
        }
    for (int k = 0; k < 3; ++k)
        if (partes[k] && !abiertas[k])
            partes[k]->setVisible(false);
    update();
}

bool FilaDeConversacion::cerrarLoAbierto() {
    if (!_menuAbierto && !_confirmando && !_editando)
        return false;
    // Closed before the editor lets go of the keyboard, which would save what it holds.
    if (_editando && _editor)
        _editor->setText(_c.titulo);
    _menuAbierto = false;
    _confirmando = false;
    _editando = false;
    _mostrar();
    return true;
}

void FilaDeConversacion::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && cerrarLoAbierto())
        return;
    QWidget::keyPressEvent(e);
}

void FilaDeConversacion::_alternarMenu() {
    _menuAbierto = !_menuAbierto;
    _confirmando = false;
    _mostrar();
}

void FilaDeConversacion::_renombrar() {
    _menuAbierto = false;
    _editando = true;
    _mostrar();
    QTimer::singleShot(0, _editor, [e = QPointer<QLineEdit>(_editor)] {
        if (e && e->isVisible()) {
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
        }
    });
}

QCoro::Task<> FilaDeConversacion::_fijar() {
    QPointer<FilaDeConversacion> yo(this);
    const Chat &api = _api;
    const qint64 id = _c.id;
    const bool fijada = !_c.fijada;
    const auto refrescar = _acciones.alRefrescar;
    co_await api.cambiar(id, std::nullopt, fijada);
    if (refrescar)
        refrescar();
}

QCoro::Task<> FilaDeConversacion::_guardarTitulo() {
    if (!_editando)
        co_return;
    _editando = false;
    const QString titulo = cortarElTitulo(ecma::recortar(_editor->text()));
    const QString anterior = _c.titulo;
    _mostrar();
    if (titulo.isEmpty() || titulo == anterior) {
        _editor->setText(anterior);
        co_return;
    }
    QPointer<FilaDeConversacion> yo(this);
    const Chat &api = _api;
    const auto refrescar = _acciones.alRefrescar;
    const bool hecho = co_await api.cambiar(_c.id, titulo);
    if (yo && !hecho && !yo->_editando)
        yo->_editor->setText(yo->_c.titulo);
    if (refrescar)
        refrescar();
}

QCoro::Task<> FilaDeConversacion::_borrar() {
    // Hidden before the request goes, so that it cannot be confirmed twice.
    _confirmando = false;
    _mostrar();
    const Chat &api = _api;
    const qint64 id = _c.id;
    const Acciones acciones = _acciones;
    const bool hecho = co_await api.borrar(id);
    if (hecho && acciones.alBorrar)
        acciones.alBorrar(id);
    else if (!hecho && acciones.alRefrescar)
        acciones.alRefrescar();
}

// ---- The panel --------------------------------------------------------------------------------

HistorialDelChat::HistorialDelChat(const Chat &api, Configuracion c, QWidget *padre)
    : QWidget(padre), _api(api), _config(std::move(c)) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    auto *contenido = new QWidget;
    _columna = new QVBoxLayout(contenido);
    _columna->setContentsMargins(12, 14, 12, 57);
    _columna->setSpacing(0);

    auto *nueva =
        new Texto(u"Nueva consulta"_s, Letra::manrope(13.5, {.color = Tinta(marca::tinta()), .peso = 700}));
    nueva->setMaximoDeLineas(1);
    auto *centro = new QWidget;
    auto *capaCentro = new QHBoxLayout(centro);
    capaCentro->setContentsMargins(0, 0, 0, 0);
    capaCentro->setSpacing(7);
    capaCentro->addStretch(1);
    capaCentro->addWidget(new Svg(mas(), {{u"c"_s, Tinta(marca::tinta())}}, 14), 0, Qt::AlignVCenter);
    capaCentro->addWidget(nueva, 0, Qt::AlignVCenter);
    capaCentro->addStretch(1);
    _nueva = botonEnCaja(
        centro, Tinta(marca::magenta()), std::nullopt, 10,
        [this] {
            if (_config.alNueva)
                _config.alNueva();
        },
        u"Nueva consulta"_s, 40);
    _nueva->setAnilloInterior(marca::tinta());
    _columna->addWidget(_nueva);
    _columna->addSpacing(16);

    auto *controles = new QHBoxLayout;
    controles->setSpacing(6);
    const auto control = [&](const QString &svg, Texto *&rotulo, const QString &titulo, int cual) {
        rotulo = new Texto({}, Letra::manrope(11, {.color = &Colores::texto}));
        rotulo->setMaximoDeLineas(1);
        auto *w = new QWidget;
        auto *fila = new QHBoxLayout(w);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(5);
        fila->addWidget(new Svg(svg, {{u"c"_s, &Colores::apagado}}, 13), 0, Qt::AlignVCenter);
        fila->addWidget(rotulo, 1, Qt::AlignVCenter);
        fila->addWidget(new Svg(chevron(), {{u"c"_s, &Colores::apagado}}, 12), 0, Qt::AlignVCenter);
        Pulsable *b = botonEnCaja(
            w, &Colores::superficie, Tinta(&Colores::borde), 8, [this, cual] { _abrirMenu(cual); }, titulo,
            34);
        controles->addWidget(b, 1);
        return b;
    };
    _botonDeOrden = control(ordenar(), _rotuloDeOrden, u"Ordenar por"_s, 1);
    _botonDeAgrupado = control(capas(), _rotuloDeAgrupado, u"Agrupar por"_s, 2);
    _columna->addLayout(controles);

    _opciones = new QWidget;
    auto *envoltura = new QVBoxLayout(_opciones);
    envoltura->setContentsMargins(0, 12, 0, 10);
    auto *caja = new Caja(&Colores::superficie, Tinta(&Colores::borde), 10);
    _capaDeOpciones = new QVBoxLayout(caja);
    _capaDeOpciones->setContentsMargins(4, 4, 4, 4);
    _capaDeOpciones->setSpacing(0);
    envoltura->addWidget(caja);
    _opciones->hide();
    _columna->addWidget(_opciones);

    _lista = new QWidget;
    _capaDeLista = new QVBoxLayout(_lista);
    _capaDeLista->setContentsMargins(0, 0, 0, 0);
    _capaDeLista->setSpacing(0);
    _columna->addWidget(_lista);
    _columna->addSpacing(14);
    auto *nota = new Texto(u"Una conversación sin actividad se borra sola a los 30 días."_s,
                           Letra::manrope(10.5, {.alto = 1.5, .color = &Colores::apagado}));
    _columna->addWidget(nota);
    _columna->addStretch(1);

    _desplazable = new QScrollArea;
    _desplazable->setWidget(contenido);
    _desplazable->setWidgetResizable(true);
    _desplazable->setFrameShape(QFrame::NoFrame);
    _desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _desplazable->viewport()->setAutoFillBackground(false);
    contenido->setAutoFillBackground(false);
    sinParadaDelTabulador(_desplazable);
    capa->addWidget(new ConIrArriba(_desplazable, 10.6), 1);

    // The foot, under its line.
    auto *pie = new Caja(Qt::transparent, std::nullopt, 0);
    auto *capaDelPie = new QVBoxLayout(pie);
    capaDelPie->setContentsMargins(0, 0, 0, 0);
    capaDelPie->setSpacing(0);
    auto *raya = new Caja(&Colores::bordeSuave, std::nullopt, 0);
    raya->setFixedHeight(1);
    capaDelPie->addWidget(raya);
    auto *persona = new QWidget;
    auto *capaDePersona = new QHBoxLayout(persona);
    capaDePersona->setContentsMargins(14, 10, 14, 10);
    capaDePersona->setSpacing(10);
    _avatar = new AvatarDelHistorial;
    _nombre = new Texto({}, Letra::manrope(13, {.color = &Colores::tinta, .peso = 600}));
    _nombre->setMaximoDeLineas(1);
    capaDePersona->addWidget(_avatar, 0, Qt::AlignVCenter);
    capaDePersona->addWidget(_nombre, 1, Qt::AlignVCenter);
    _cuenta = new Pulsable(
        persona,
        [this] {
            if (_config.alCuenta)
                _config.alCuenta();
        },
        u"Mi cuenta"_s, 44);
    capaDelPie->addWidget(_cuenta);
    capa->addWidget(pie);

    _recordar();
    _mostrarControles();
    _sinRepetidas();
    _rehacer();
}

void HistorialDelChat::poner(Configuracion c) {
    _config = std::move(c);
    _sinRepetidas();
    _rehacer();
}

void HistorialDelChat::_sinRepetidas() {
    // Rows are kept by conversation: a list that names one twice (ids missing in the service's
    // answer) would leave a row without its owner, drawn over the others.
    QSet<qint64> vistas;
    _config.conversaciones.removeIf([&](const ChatConversacion &c) {
        const bool repetida = vistas.contains(c.id);
        vistas.insert(c.id);
        return repetida;
    });
}

void HistorialDelChat::_recordar() {
    QSettings ajustes;
    const QString orden = ajustes.value(kClaveDelOrden).toString();
    const QString agrupado = ajustes.value(kClaveDelAgrupado).toString();
    if (ajustes.status() != QSettings::NoError) {
        svc::Errores::anotar(u"StateError"_s, u"No se pudieron leer las preferencias del historial."_s);
        return;
    }
    for (qsizetype i = 0; i < ordenes().size(); ++i)
        if (ordenes()[i].nombre == orden)
            _orden = OrdenDelHistorial(i);
    for (qsizetype i = 0; i < agrupados().size(); ++i)
        if (agrupados()[i].nombre == agrupado)
            _agrupado = AgrupadoDelHistorial(i);
}

void HistorialDelChat::elegir(OrdenDelHistorial orden) {
    _orden = orden;
    _menu = 0;
    QSettings ajustes;
    ajustes.setValue(kClaveDelOrden, ordenes()[int(orden)].nombre);
    ajustes.sync();
    if (ajustes.status() != QSettings::NoError)
        svc::Errores::anotar(u"StateError"_s, u"No se pudo guardar el orden del historial."_s);
    _mostrarControles();
    _rehacer();
}

void HistorialDelChat::elegir(AgrupadoDelHistorial agrupado) {
    _agrupado = agrupado;
    _menu = 0;
    QSettings ajustes;
    ajustes.setValue(kClaveDelAgrupado, agrupados()[int(agrupado)].nombre);
    ajustes.sync();
    if (ajustes.status() != QSettings::NoError)
        svc::Errores::anotar(u"StateError"_s, u"No se pudo guardar la agrupación del historial."_s);
    _mostrarControles();
    _rehacer();
}

void HistorialDelChat::_abrirMenu(int cual) {
    _menu = _menu == cual ? 0 : cual;
    _ultimoMenu = cual;
    _mostrarControles();
}

bool HistorialDelChat::cerrarLoAbierto() {
    if (_menu) {
        _menu = 0;
        _mostrarControles();
        return true;
    }
    for (auto &[id, f] : _filas)
        if (f->cerrarLoAbierto())
            return true;
    return false;
}

void HistorialDelChat::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && cerrarLoAbierto())
        return;
    QWidget::keyPressEvent(e);
}

QList<Pulsable *> HistorialDelChat::opcionesDelMenu() const {
    return _menu ? _entradas : QList<Pulsable *>{};
}

void HistorialDelChat::_mostrarControles() {
    _rotuloDeOrden->setTexto(corto(ordenes()[int(_orden)].rotulo));
    _rotuloDeAgrupado->setTexto(agrupados()[int(_agrupado)].rotulo);
    // The entries are made anew: one that has the keyboard hands it back to the control that
    // opened the menu.
    if (const QWidget *f = QApplication::focusWidget(); f && _opciones->isAncestorOf(f))
        (_ultimoMenu == 2 ? _botonDeAgrupado : _botonDeOrden)->setFocus(Qt::OtherFocusReason);
    while (QLayoutItem *i = _capaDeOpciones->takeAt(0)) {
        if (i->widget())
            i->widget()->deleteLater();
        delete i;
    }
    _entradas.clear();
    if (_menu) {
        const QList<Opcion> &opciones = _menu == 1 ? ordenes() : agrupados();
        const int elegida = _menu == 1 ? int(_orden) : int(_agrupado);
        for (qsizetype i = 0; i < opciones.size(); ++i) {
            const bool es = i == elegida;
            auto *w = new QWidget;
            auto *fila = new QHBoxLayout(w);
            fila->setContentsMargins(8, 0, 8, 0);
            fila->setSpacing(6);
            if (es)
                fila->addWidget(new Svg(visto(), {{u"c"_s, &Colores::magenta}}, 13), 0, Qt::AlignVCenter);
            else
                fila->addSpacing(19);
            auto *t = new Texto(
                opciones[i].rotulo,
                Letra::manrope(12.5, {.color = es ? Tinta(&Colores::tinta) : Tinta(&Colores::texto)}));
            t->setMaximoDeLineas(1);
            fila->addWidget(t, 1, Qt::AlignVCenter);
            const int valor = int(i);
            auto *p = new Pulsable(
                w,
                [this, valor] {
                    if (_menu == 1)
                        elegir(OrdenDelHistorial(valor));
                    else
                        elegir(AgrupadoDelHistorial(valor));
                },
                opciones[i].rotulo, 34);
            p->setRadioDelFoco(7);
            _capaDeOpciones->addWidget(p);
            _entradas.append(p);
        }
    }
    _opciones->setVisible(_menu != 0);
}

void HistorialDelChat::_rehacer() {
    // The foot's initial: the first grapheme of the name, in capitals.
    const QString nombre = _config.nombre.trimmed();
    QString letra = u"?"_s;
    if (!nombre.isEmpty()) {
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, nombre);
        const qsizetype fin = f.toNextBoundary();
        letra = nombre.left(fin > 0 ? fin : 1).toUpper();
    }
    if (_avatar->letra() != letra)
        _avatar->poner(letra);
    if (_nombre->texto() != _config.nombre)
        _nombre->setTexto(_config.nombre);

    // What the list will hold, top to bottom: the headers, and the rows by id.
    QList<ChatConversacion> fijadas;
    QList<ChatConversacion> otras;
    for (const ChatConversacion &c : std::as_const(_config.conversaciones))
        (c.fijada ? fijadas : otras).append(c);
    fijadas = ordenadas(fijadas, _orden);
    otras = ordenadas(otras, _orden);
    const std::pair<ChatCuando, QString> grupos[] = {{ChatCuando::hoy, u"Hoy"_s},
                                                     {ChatCuando::semana, u"Esta semana"_s},
                                                     {ChatCuando::antes, u"Anteriores"_s}};
    QList<std::variant<std::pair<QString, bool>, ChatConversacion>> plan;
    if (!fijadas.isEmpty()) {
        plan.append(std::pair(u"Fijadas"_s, true));
        for (const ChatConversacion &c : std::as_const(fijadas))
            plan.append(c);
    }
    if (_agrupado == AgrupadoDelHistorial::ninguno) {
        for (const ChatConversacion &c : std::as_const(otras))
            plan.append(c);
    } else {
        for (const auto &[cuando, rotulo] : grupos) {
            bool hay = false;
            for (const ChatConversacion &c : std::as_const(otras))
                if (c.cuando == cuando) {
                    if (!hay)
                        plan.append(std::pair(rotulo, false));
                    hay = true;
                    plan.append(c);
                }
        }
    }
    QStringList forma;
    for (const auto &p : plan)
        forma.append(std::holds_alternative<ChatConversacion>(p)
                         ? QString::number(std::get<ChatConversacion>(p).id)
                         : u"# "_s + std::get<std::pair<QString, bool>>(p).first);
    const FilaDeConversacion::Acciones acciones{_config.alAbrir, _config.alRefrescar, _config.alBorrar};
    // The same headers and rows in the same order: only the rows are given their conversation, and
    // a row that did not change is left as it is drawn.
    if (forma == _forma && _capaDeLista->count() == plan.size()) {
        _dibujada.clear();
        for (const auto &p : plan) {
            if (const auto *c = std::get_if<ChatConversacion>(&p)) {
                _filas.at(c->id)->poner(*c, _config.actual == c->id, acciones);
                _dibujada.append(c->titulo);
            } else {
                _dibujada.append(u"# "_s + std::get<std::pair<QString, bool>>(p).first);
            }
        }
        return;
    }
    _forma = forma;

    // Where the keyboard is in the list, should its row go.
    int lugarDelFoco = -1;
    FilaDeConversacion *conElFoco = nullptr;
    if (const QWidget *foco = QApplication::focusWidget())
        for (int k = 0; k < _capaDeLista->count(); ++k)
            if (auto *f = qobject_cast<FilaDeConversacion *>(_capaDeLista->itemAt(k)->widget());
                f && f->isAncestorOf(foco)) {
                lugarDelFoco = k;
                conElFoco = f;
            }

    while (QLayoutItem *i = _capaDeLista->takeAt(0)) {
        if (i->widget() && !qobject_cast<FilaDeConversacion *>(i->widget()))
            i->widget()->deleteLater();
        delete i;
    }
    // Rows of conversations that left the list go with their menus and edits.
    std::map<qint64, FilaDeConversacion *> vivas;
    const auto fila = [&](const ChatConversacion &c) {
        FilaDeConversacion *f = nullptr;
        if (auto it = _filas.find(c.id); it != _filas.end()) {
            f = it->second;
            f->poner(c, _config.actual == c.id, acciones);
            _filas.erase(it);
        } else {
            f = new FilaDeConversacion(_api, c, _config.actual == c.id, acciones);
        }
        vivas[c.id] = f;
        _capaDeLista->addWidget(f);
        _dibujada.append(c.titulo);
    };
    _dibujada.clear();
    _espacios.clear();
    const auto encabezado = [&](const QString &rotulo, bool conChincheta) {
        const int espacio = _espacios.isEmpty() ? 8 : 12;
        _espacios.append(espacio);
        auto *w = new QWidget;
        auto *capa = new QHBoxLayout(w);
        capa->setContentsMargins(4, espacio, 0, 6);
        capa->setSpacing(5);
        if (conChincheta)
            capa->addWidget(new Svg(chincheta(), {{u"c"_s, &Colores::apagado}}, 10), 0, Qt::AlignVCenter);
        capa->addWidget(
            new Texto(rotulo.toUpper(), Letra::mono(10, {.color = &Colores::apagado, .em = 0.14})), 1,
            Qt::AlignVCenter);
        _capaDeLista->addWidget(w);
        _dibujada.append(u"# "_s + rotulo);
    };

    for (const auto &p : plan) {
        if (const auto *c = std::get_if<ChatConversacion>(&p))
            fila(*c);
        else
            encabezado(std::get<std::pair<QString, bool>>(p).first,
                       std::get<std::pair<QString, bool>>(p).second);
    }
    // The keyboard walks the main page's controls in the order of their widgets: it follows the
    // list as it is drawn, not as its rows were made.
    for (int k = 0; k < _capaDeLista->count(); ++k)
        if (QWidget *w = _capaDeLista->itemAt(k)->widget())
            w->raise();
    // A row that goes with the keyboard hands it to the row now in its place, or the one above.
    const bool seVa = conElFoco && std::none_of(vivas.cbegin(), vivas.cend(),
                                                [&](const auto &v) { return v.second == conElFoco; });
    if (seVa) {
        FilaDeConversacion *otra = nullptr;
        for (int k = lugarDelFoco; !otra && k < _capaDeLista->count(); ++k)
            otra = qobject_cast<FilaDeConversacion *>(_capaDeLista->itemAt(k)->widget());
        for (int k = std::min(lugarDelFoco, _capaDeLista->count()) - 1; !otra && k >= 0; --k)
            otra = qobject_cast<FilaDeConversacion *>(_capaDeLista->itemAt(k)->widget());
        if (otra)
            otra->principal()->setFocus(Qt::OtherFocusReason);
    }
    for (auto &[id, f] : _filas)
        f->deleteLater();
    _filas = std::move(vivas);
}

QStringList HistorialDelChat::lista() const {
    return _dibujada;
}

QList<int> HistorialDelChat::espaciosDeLosEncabezados() const {
    return _espacios;
}

FilaDeConversacion *HistorialDelChat::fila(qint64 id) const {
    const auto it = _filas.find(id);
    return it == _filas.end() ? nullptr : it->second;
}

QString HistorialDelChat::inicial() const {
    return _avatar->letra();
}

} // namespace tavia::chat
