#include "historial_del_chat.h"
#include "marca/iconos.h"

#include "marca/svg.h"
#include "piezas/accesible.h"
#include "piezas/disposicion.h"
#include "piezas/ir_arriba.h"
#include "piezas/maqueta.h"
#include "piezas/marcas.h"
#include "piezas/pila.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "runtime/errores.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

const QString kClaveDelOrden = u"tavia.chat.orden"_s;
const QString kClaveDelAgrupado = u"tavia.chat.agrupado"_s;
// The empty room under the list's last entry, where the go-to-top button stands.
constexpr int kLibreAbajo = 57;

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
    void keyPressEvent(QKeyEvent *e) override {
        QLineEdit::keyPressEvent(e);
        // Enter saves and is done: QLineEdit lets it go on, and the list under the row would open
        // the conversation.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            e->accept();
    }
    void focusOutEvent(QFocusEvent *e) override {
        QLineEdit::focusOutEvent(e);
        if (alSalir)
            alSalir();
    }
};

} // namespace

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

namespace {

// Sorts `cuales`, places in `lista`, in the order chosen: the places move, not the conversations.
void ordenar(const QList<ChatConversacion> &lista, QList<qsizetype> &cuales, OrdenDelHistorial orden) {
    switch (orden) {
    case OrdenDelHistorial::actividad:
        // Compared as dates, not turned into numbers first: a local time becomes one through the
        // system's time zone rules, at a cost per conversation.
        std::stable_sort(cuales.begin(), cuales.end(),
                         [&](qsizetype a, qsizetype b) { return lista[a].actividad > lista[b].actividad; });
        break;
    case OrdenDelHistorial::creacion:
        std::stable_sort(cuales.begin(), cuales.end(),
                         [&](qsizetype a, qsizetype b) { return lista[a].creacion > lista[b].creacion; });
        break;
    case OrdenDelHistorial::titulo: {
        // Each title is put in lower case once, not at every comparison. Code by code, no accent
        // folding: "Ética" goes after "Zona".
        std::vector<QString> claves(size_t(lista.size()));
        for (const qsizetype k : std::as_const(cuales))
            claves[size_t(k)] = lista[k].titulo.toLower();
        std::stable_sort(cuales.begin(), cuales.end(),
                         [&](qsizetype a, qsizetype b) { return claves[size_t(a)] < claves[size_t(b)]; });
        break;
    }
    }
}

} // namespace

QList<ChatConversacion> ordenadas(QList<ChatConversacion> lista, OrdenDelHistorial orden) {
    QList<qsizetype> cuales(lista.size());
    std::iota(cuales.begin(), cuales.end(), 0);
    ordenar(lista, cuales, orden);
    QList<ChatConversacion> r;
    r.reserve(lista.size());
    for (const qsizetype k : std::as_const(cuales))
        r.append(lista[k]);
    return r;
}

// ---- The parts of a row -----------------------------------------------------------------------

FilaDeConversacion::FilaDeConversacion(const Chat &api, ChatConversacion c, Acciones acciones, QWidget *padre)
    : QWidget(padre), _api(api), _c(std::move(c)), _acciones(std::move(acciones)) {
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    hide();
}

FilaDeConversacion::~FilaDeConversacion() {
    // The editor losing the keyboard as the row goes is not the user leaving it: nothing is saved,
    // and nothing of the row, half gone, is called.
    if (_editor)
        static_cast<EditorDeTitulo *>(_editor)->alSalir = nullptr;
}

void FilaDeConversacion::_ponerEnSuSitio(QWidget *parte, int orden) {
    // The parts stand in a fixed order, whichever was made first.
    auto *columna = static_cast<QVBoxLayout *>(layout());
    const QWidget *antes[] = {_menu, _edicion, _confirmacion};
    int i = 0;
    for (int k = 0; k < orden; ++k)
        if (antes[k])
            ++i;
    columna->insertWidget(i, parte);
    parte->hide();
}

QList<QWidget *> FilaDeConversacion::controles() const {
    QList<QWidget *> r;
    if (_menuAbierto)
        r += QList<QWidget *>(_entradas.cbegin(), _entradas.cend());
    if (_editando && _editor)
        r += {_editor, _guardar};
    if (_confirmando && _eliminar)
        r += {_eliminar, _cancelar};
    return r;
}

void FilaDeConversacion::_hacerElMenu() {
    if (_menu)
        return;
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
    entrada(conIcono(chincheta(), &Colores::texto, 14, _textoDeFijar), [this] { fijar(); });
    entrada(conIcono(lapiz(), &Colores::texto, 14,
                     new Texto(u"Renombrar"_s, Letra::manrope(12.5, {.color = &Colores::texto}))),
            [this] { renombrar(); })
        ->setEtiqueta(u"Renombrar"_s);
    entrada(conIcono(papelera(), &Colores::rojo, 14,
                     new Texto(u"Eliminar"_s, Letra::manrope(12.5, {.color = &Colores::rojo}))),
            [this] { confirmarElBorrado(); })
        ->setEtiqueta(u"Eliminar"_s);
    _menu = caja;
    _ponerEnSuSitio(_menu, 0);
}

void FilaDeConversacion::_hacerLaEdicion() {
    if (_edicion)
        return;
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
    _guardar->rodearTexto(_guardar->hijo());
    edicion->addWidget(_editor, 1);
    edicion->addWidget(_guardar);
    _ponerEnSuSitio(_edicion, 1);
    _editor->setText(_c.titulo);
}

void FilaDeConversacion::_hacerLaConfirmacion() {
    if (_confirmacion)
        return;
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

void FilaDeConversacion::poner(ChatConversacion c, Acciones acciones) {
    _acciones = std::move(acciones);
    // An edit in progress keeps what the user typed.
    if (_editor && !_editando && c.titulo != _c.titulo)
        _editor->setText(c.titulo);
    const bool otra = c.titulo != _c.titulo || c.fijada != _c.fijada;
    _c = std::move(c);
    if (otra && (_menu || _confirmacion))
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

void FilaDeConversacion::_mostrar() {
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
    // Titles come from the service and the user: plain text only.
    if (_confirmacion)
        _pregunta->setTexto(u"¿Eliminar «"_s + _c.titulo + u"»?"_s);
    // What opens shows before what closes is hidden, and the keyboard goes from a part that closes
    // to the one that opens, or back to the row: a hidden part would send it to the page's first
    // control.
    QWidget *const partes[] = {_menu, _edicion, _confirmacion};
    const bool abiertas[] = {_menuAbierto, _editando, _confirmando};
    bool seAbre = false;
    for (int k = 0; k < 3; ++k)
        if (partes[k] && abiertas[k]) {
            seAbre = seAbre || partes[k]->isHidden();
            partes[k]->setVisible(true);
        }
    const QWidget *foco = QApplication::focusWidget();
    bool devolver = false;
    for (int k = 0; k < 3; ++k)
        if (partes[k] && !abiertas[k] && foco && partes[k]->isAncestorOf(foco)) {
            if (_editando)
                _editor->setFocus(Qt::OtherFocusReason);
            else if (_confirmando)
                _cancelar->setFocus(Qt::OtherFocusReason);
            else
                devolver = true;
        }
    if (devolver && _acciones.alDevolverElTeclado)
        _acciones.alDevolverElTeclado(_c.id);
    for (int k = 0; k < 3; ++k)
        if (partes[k] && !abiertas[k])
            partes[k]->setVisible(false);
    Q_EMIT cambio();
    if (seAbre)
        Q_EMIT seAbrio();
}

bool FilaDeConversacion::cerrarLoAbierto() {
    if (!abierta())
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
    // In the menu the arrows go from entry to entry and round from the last to the first, as in
    // every menu; left to climb, they would reach the list under it.
    const bool sola = e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier;
    if (_menuAbierto && sola && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up)) {
        const auto k = _entradas.indexOf(qobject_cast<Pulsable *>(QApplication::focusWidget()));
        if (k >= 0) {
            const qsizetype n = _entradas.size();
            _entradas[(k + (e->key() == Qt::Key_Down ? 1 : n - 1)) % n]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void FilaDeConversacion::alternarMenu() {
    _menuAbierto = !_menuAbierto;
    _confirmando = false;
    _mostrar();
}

void FilaDeConversacion::fijar() {
    _menuAbierto = false;
    _mostrar();
    _fijar();
}

void FilaDeConversacion::renombrar() {
    _menuAbierto = false;
    _editando = true;
    _mostrar();
    // Once the row has its new height and the editor its place.
    QTimer::singleShot(0, _editor, [e = QPointer<QLineEdit>(_editor)] {
        if (e && e->isVisible()) {
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
        }
    });
}

void FilaDeConversacion::confirmarElBorrado() {
    _menuAbierto = false;
    _confirmando = true;
    _mostrar();
}

QCoro::Task<> FilaDeConversacion::_fijar() {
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

// ---- The model --------------------------------------------------------------------------------

namespace {

bool misma(const ChatConversacion &a, const ChatConversacion &b) {
    return a.id == b.id && a.titulo == b.titulo && a.actividad == b.actividad && a.creacion == b.creacion &&
           a.cuando == b.cuando && a.enCurso == b.enCurso && a.fijada == b.fijada && a.sinLeer == b.sinLeer;
}

bool mismoLugar(const EntradaDelHistorial &a, const EntradaDelHistorial &b) {
    if (a.encabezado != b.encabezado)
        return false;
    return a.encabezado ? a.rotulo == b.rotulo && a.espacio == b.espacio
                        : a.conversacion.id == b.conversacion.id;
}

QString marcaDe(const ChatConversacion &c) {
    return c.enCurso ? u"curso"_s : c.sinLeer ? u"sinLeer"_s : QString();
}

} // namespace

int ModeloDelHistorial::rowCount(const QModelIndex &padre) const {
    return padre.isValid() ? 0 : int(_entradas.size());
}

Qt::ItemFlags ModeloDelHistorial::flags(const QModelIndex &i) const {
    if (!i.isValid() || i.row() >= _entradas.size() || _entradas[i.row()].encabezado)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

QVariant ModeloDelHistorial::data(const QModelIndex &i, int rol) const {
    if (!i.isValid() || i.row() >= _entradas.size())
        return {};
    const EntradaDelHistorial &e = _entradas[i.row()];
    if (e.encabezado) {
        if (rol == Qt::DisplayRole || rol == Qt::AccessibleTextRole)
            return e.rotulo;
        return {};
    }
    const ChatConversacion &c = e.conversacion;
    switch (rol) {
    case Qt::DisplayRole:
        return c.titulo;
    case Qt::AccessibleTextRole: {
        QString texto = c.titulo;
        if (c.fijada)
            texto += u" · fijada"_s;
        if (c.enCurso)
            texto += u" · respondiendo"_s;
        else if (c.sinLeer)
            texto += u" · respuesta sin ver"_s;
        if (e.actual)
            texto += u" · abierta"_s;
        return texto;
    }
    case Qt::AccessibleDescriptionRole:
        return u"Intro la abre; Tab lleva a sus opciones, que la tecla de menú o Mayús+F10 muestran; F2 la "
               u"renombra; Supr la elimina."_s;
    case Qt::UserRole:
        return c.id;
    default:
        return {};
    }
}

void ModeloDelHistorial::poner(QList<EntradaDelHistorial> entradas) {
    bool mismas = entradas.size() == _entradas.size();
    for (qsizetype k = 0; mismas && k < entradas.size(); ++k)
        mismas = mismoLugar(entradas[k], _entradas[k]);
    if (!mismas) {
        beginResetModel();
        _entradas = std::move(entradas);
        _filas.clear();
        _filas.reserve(_entradas.size());
        for (qsizetype k = 0; k < _entradas.size(); ++k)
            if (!_entradas[k].encabezado)
                _filas.insert(_entradas[k].conversacion.id, int(k));
        endResetModel();
        return;
    }
    // A refresh that brings the same list tells nothing: each row only compares its conversation.
    for (qsizetype k = 0; k < entradas.size(); ++k) {
        EntradaDelHistorial &antes = _entradas[k];
        if (antes.encabezado ||
            (antes.actual == entradas[k].actual && misma(antes.conversacion, entradas[k].conversacion)))
            continue;
        antes = std::move(entradas[k]);
        Q_EMIT dataChanged(index(int(k)), index(int(k)));
    }
}

// ---- The list ---------------------------------------------------------------------------------

namespace {

const Estilo &estiloDelTitulo() {
    static const Estilo e = Letra::manrope(13);
    return e;
}

const Estilo &estiloDelEncabezado() {
    static const Estilo e = Letra::mono(10, {.em = 0.14});
    return e;
}

// An icon of the list, drawn once per colour, size and pixel ratio.
void pintarIcono(QPainter &p, const QRectF &caja, const QString &svg, const QColor &color) {
    static QHash<QString, QImage> hechos;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1;
    const QString clave = QString::number(qHash(svg)) + u'/' + color.name(QColor::HexArgb) + u'/' +
                          QString::number(caja.width()) + u'/' + QString::number(ratio);
    auto it = hechos.find(clave);
    if (it == hechos.end()) {
        QImage imagen((caja.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        imagen.setDevicePixelRatio(ratio);
        imagen.fill(Qt::transparent);
        QPainter q(&imagen);
        Svg::pintar(q, QRectF(QPointF(), caja.size()), Svg::rellenar(svg, {{u"c"_s, color}}));
        q.end();
        it = hechos.insert(clave, imagen);
    }
    p.drawImage(caja.topLeft(), *it);
}

int altoDelEncabezado(int espacio) {
    return espacio + int(std::ceil(estiloDelEncabezado().altoDeLinea())) + 6;
}

// Draws each line of the history: a header, or a conversation's main line with its options.
class DelegadoDelHistorial : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &i) const override {
        const auto *lista = qobject_cast<const ListaDelHistorial *>(opcion.widget);
        return {opcion.rect.width(), lista ? lista->altoDeFila(i.row()) : ListaDelHistorial::kAltoDeFila};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const override {
        const auto *m = qobject_cast<const ModeloDelHistorial *>(i.model());
        if (!m)
            return;
        const Colores &c = Colores::de();
        const EntradaDelHistorial &e = m->entrada(i.row());
        const QRectF r(opcion.rect);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (e.encabezado) {
            qreal x = r.left() + 4;
            const qreal linea = estiloDelEncabezado().altoDeLinea();
            const qreal y = r.top() + e.espacio;
            if (e.conChincheta) {
                pintarIcono(*p, QRectF(x, y + (linea - 10) / 2, 10, 10), chincheta(), c.apagado);
                x += 15;
            }
            pintarTexto(*p, QRectF(x, y, r.right() - x, linea), e.rotulo.toUpper(), estiloDelEncabezado(),
                        c.apagado);
            p->restore();
            return;
        }
        const ChatConversacion &cv = e.conversacion;
        const QRectF linea(r.left(), r.top(), r.width(), ListaDelHistorial::kAltoDeFila);
        const QRectF principal = linea.adjusted(0, 0, -(ListaDelHistorial::kAnchoDeOpciones + 2), 0);
        if (e.actual) {
            p->setPen(Qt::NoPen);
            p->setBrush(c.acentoTenue);
            p->drawRoundedRect(principal, 9, 9);
        }
        qreal x = principal.left() + 10;
        const qreal medio = linea.center().y();
        if (cv.fijada) {
            pintarIcono(*p, QRectF(x, medio - 6, 12, 12), chincheta(), c.magenta);
            x += 12 + 7;
        }
        if (cv.enCurso) {
            p->setPen(Qt::NoPen);
            p->setBrush(marca::magenta());
            p->drawEllipse(QRectF(x + 1, medio - 3.5, 7, 7));
            x += 9 + 7;
        } else if (cv.sinLeer) {
            p->setPen(QPen(c.magenta, 2));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(QRectF(x + 2, medio - 2.5, 5, 5));
            x += 9 + 7;
        }
        const qreal alto = estiloDelTitulo().altoDeLinea();
        // Titles come from the service and the user: plain text, one line.
        pintarTexto(*p, QRectF(x, medio - alto / 2, std::max<qreal>(0, principal.right() - 6 - x), alto),
                    cv.titulo, estiloDelTitulo(), e.actual ? c.tinta : c.texto);
        // The options: three dots.
        const qreal centro = linea.right() - ListaDelHistorial::kAnchoDeOpciones / 2.0;
        pintarIcono(*p, QRectF(centro - 8, medio - 8, 16, 16), puntos(), c.apagado);
        // The keyboard's place in the list: a ring from the theme around the current row's line.
        pintarAnilloDeFoco(*p, opcion, principal, 9);
        p->restore();
    }
};

} // namespace

ListaDelHistorial::ListaDelHistorial(ModeloDelHistorial *modelo, QWidget *padre)
    : FilasDeLista(padre), _modelo(modelo) {
    setUniformItemSizes(false);
    setItemDelegate(new DelegadoDelHistorial(this));
    setModel(_modelo);
    setObjectName(u"conversacionesDelHistorial"_s);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    viewport()->setCursor(Qt::PointingHandCursor);
    setAccessibleName(u"Conversaciones"_s);
    setAccessibleDescription(
        u"Las flechas van de conversación en conversación; Intro o Espacio abre la conversación; Tab "
        u"lleva a sus opciones, que la tecla de menú o Mayús+F10 muestran; F2 la renombra y Supr la "
        u"elimina."_s);
    seguirAlTema(this, [this] { viewport()->update(); });
    connect(_modelo, &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); });
    connect(_modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Only the keyboard's own place is kept: a current row restored without it would scroll
        // the panel to where the user no longer is.
        const QModelIndex i = hasFocus() ? currentIndex() : QModelIndex();
        _actualAntes = i.isValid() ? i.data(Qt::UserRole).toLongLong() : 0;
        _filaAntes = i.isValid() ? i.row() : -1;
    });
    connect(_modelo, &QAbstractItemModel::modelReset, this, [this] {
        // The keyboard stays on its conversation, or goes to the one now in its place, or above.
        if (_filaAntes < 0 || _modelo->rowCount() == 0)
            return;
        int fila = _modelo->filaDe(_actualAntes);
        if (fila < 0) {
            const int desde = std::min(_filaAntes, _modelo->rowCount() - 1);
            fila = _conversacionDesde(desde, 1);
            if (fila < 0)
                fila = _conversacionDesde(desde, -1);
        }
        if (fila >= 0)
            setCurrentIndex(_modelo->index(fila));
    });
}

int ListaDelHistorial::altoDeFila(int fila) const {
    if (fila < 0 || fila >= _modelo->rowCount())
        return 0;
    const EntradaDelHistorial &e = _modelo->entrada(fila);
    if (e.encabezado)
        return altoDelEncabezado(e.espacio);
    if (_abiertas == 0)
        return kAltoDeFila;
    FilaDeConversacion *partes = _partes ? _partes(e.conversacion.id) : nullptr;
    if (!partes || !partes->abierta())
        return kAltoDeFila;
    return kAltoDeFila + 4 + altoEn(partes, viewport()->width());
}

int ListaDelHistorial::heightForWidth(int) const {
    // Worked out from the lines, not asked of the view row by row, and kept until the lines or
    // the parts open under them change: the column around the list asks it at every layout pass.
    const int ancho = viewport()->width();
    if (_altoGuardado >= 0 && _anchoGuardado == ancho)
        return _altoGuardado;
    int alto = 0;
    for (int k = 0, n = _modelo->rowCount(); k < n; ++k)
        alto += altoDeFila(k);
    _altoGuardado = alto;
    _anchoGuardado = ancho;
    return alto;
}

void ListaDelHistorial::reset() {
    _altoGuardado = -1;
    FilasDeLista::reset();
}

int ListaDelHistorial::_conversacionDesde(int fila, int paso) const {
    for (int k = fila; k >= 0 && k < _modelo->rowCount(); k += paso)
        if (!_modelo->entrada(k).encabezado)
            return k;
    return -1;
}

QModelIndex ListaDelHistorial::moveCursor(CursorAction accion, Qt::KeyboardModifiers) {
    const int n = _modelo->rowCount();
    if (n == 0)
        return {};
    const int actual = currentIndex().isValid() ? currentIndex().row() : -1;
    // A page is what the panel shows of the list.
    int pagina = 10;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            pagina = std::max(1, area->viewport()->height() / kAltoDeFila - 1);
            break;
        }
    int fila = -1;
    switch (accion) {
    case MoveUp:
    case MovePrevious:
        fila = _conversacionDesde(actual - 1, -1);
        break;
    case MoveDown:
    case MoveNext:
        fila = _conversacionDesde(actual + 1, 1);
        break;
    case MoveHome:
        fila = _conversacionDesde(0, 1);
        break;
    case MoveEnd:
        fila = _conversacionDesde(n - 1, -1);
        break;
    case MovePageUp:
        fila = _conversacionDesde(std::max(0, actual - pagina), -1);
        if (fila < 0)
            fila = _conversacionDesde(0, 1);
        break;
    case MovePageDown:
        fila = _conversacionDesde(std::min(n - 1, actual + pagina), 1);
        if (fila < 0)
            fila = _conversacionDesde(n - 1, -1);
        break;
    default:
        break;
    }
    return fila >= 0 ? _modelo->index(fila) : currentIndex();
}

QList<BlancoDeFila> ListaDelHistorial::blancos(int fila) const {
    const QModelIndex i = _modelo->index(fila);
    if (!i.isValid() || _modelo->entrada(fila).encabezado)
        return {};
    // The line only: under it stand its open parts, which take their own taps.
    const QRect caja = visualRect(i);
    const QRect linea(caja.left(), caja.top(), caja.width(), kAltoDeFila);
    const QRect opciones(linea.right() + 1 - kAnchoDeOpciones, linea.top(), kAnchoDeOpciones, kAltoDeFila);
    return {{linea.adjusted(0, 0, -(kAnchoDeOpciones + 2), 0), {}, 9, {}},
            {opciones, {}, 9, u"Opciones de «"_s + _modelo->entrada(fila).conversacion.titulo + u"»"_s}};
}

std::optional<std::pair<qint64, AccionDeConversacion>>
ListaDelHistorial::accionEn(const QPoint &punto) const {
    const QModelIndex i = indexAt(punto);
    if (!i.isValid())
        return std::nullopt;
    const int k = blancoEn(i.row(), punto);
    if (k < 0)
        return std::nullopt;
    return std::pair(_modelo->entrada(i.row()).conversacion.id,
                     k == 0 ? AccionDeConversacion::abrir : AccionDeConversacion::opciones);
}

void ListaDelHistorial::_pulsarBlanco(int fila, int pieza) {
    if (fila < 0 || fila >= _modelo->rowCount() || _modelo->entrada(fila).encabezado)
        return;
    const qint64 id = _modelo->entrada(fila).conversacion.id;
    if (pieza == 0) {
        accionar(id, AccionDeConversacion::abrir);
        return;
    }
    // The three dots hide the menu they showed.
    if (FilaDeConversacion *f = _partes ? _partes(id) : nullptr; f && f->menuAbierto()) {
        accionar(id, AccionDeConversacion::opciones);
        return;
    }
    _mostrarElMenu(id, porElTeclado() && hasFocus());
}

void ListaDelHistorial::_mostrarElMenu(qint64 id, bool conElTeclado) {
    FilaDeConversacion *f = _partes ? _partes(id) : nullptr;
    if (!f || !f->menuAbierto())
        accionar(id, AccionDeConversacion::opciones);
    // A menu opened from the keyboard takes it, as the confirmation does: left on the list, the
    // arrows would walk the conversations under the open menu.
    f = _partes ? _partes(id) : nullptr;
    if (conElTeclado && f && f->menuAbierto())
        f->entradasDelMenu().constFirst()->setFocus(Qt::OtherFocusReason);
}

void ListaDelHistorial::accionar(qint64 id, AccionDeConversacion accion) {
    if (_modelo->filaDe(id) < 0)
        return;
    if (_alAccionar)
        _alAccionar(accion, id);
}

void ListaDelHistorial::enfocar(qint64 id) {
    const int fila = _modelo->filaDe(id);
    if (fila >= 0)
        enfocar(fila, 0);
}

void ListaDelHistorial::keyPressEvent(QKeyEvent *e) {
    // A key that a control under a row let go comes up through the viewport: it was not pressed on
    // the list, and runs none of its rows' actions.
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    const QModelIndex i = currentIndex();
    if (i.isValid() && !_modelo->entrada(i.row()).encabezado) {
        // Only keys nobody types in a sentence: a letter changes nothing.
        const qint64 id = _modelo->entrada(i.row()).conversacion.id;
        const bool sola = e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier;
        if ((sola && e->key() == Qt::Key_Menu) ||
            (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
            _mostrarElMenu(id, true);
            return;
        }
        // Before the view's own F2, which would try to edit the row in place.
        if (sola && e->key() == Qt::Key_F2) {
            accionar(id, AccionDeConversacion::renombrar);
            return;
        }
        if (sola && e->key() == Qt::Key_Delete) {
            accionar(id, AccionDeConversacion::eliminar);
            return;
        }
    }
    // Esc goes to the panel, which closes what is open.
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    FilasDeLista::keyPressEvent(e);
}

void ListaDelHistorial::contextMenuEvent(QContextMenuEvent *e) {
    // The menu key (which the system sends as this before the key itself) and a right-click show the
    // row's own menu; elsewhere the event goes on to what shows a menu around the list.
    const QModelIndex i = e->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(e->pos());
    if (!i.isValid() || _modelo->entrada(i.row()).encabezado) {
        e->ignore();
        return;
    }
    _mostrarElMenu(_modelo->entrada(i.row()).conversacion.id,
                   e->reason() == QContextMenuEvent::Keyboard && hasFocus());
    e->accept();
}

void ListaDelHistorial::updateGeometries() {
    FilasDeLista::updateGeometries();
    _colocarLasPartes();
}

void ListaDelHistorial::recolocar() {
    _abiertas = 0;
    for (const QObject *o : viewport()->children())
        if (const auto *partes = qobject_cast<const FilaDeConversacion *>(o); partes && partes->abierta())
            ++_abiertas;
    _altoGuardado = -1;
    doItemsLayout();
    _medir();
    _colocarLasPartes();
    viewport()->update();
}

void ListaDelHistorial::_colocarLasPartes() {
    if (!_partes)
        return;
    for (QObject *o : viewport()->children()) {
        auto *partes = qobject_cast<FilaDeConversacion *>(o);
        if (!partes)
            continue;
        const int fila = _modelo->filaDe(partes->conversacion().id);
        if (fila < 0 || !partes->abierta()) {
            partes->hide();
            continue;
        }
        const QRect caja = visualRect(_modelo->index(fila));
        const int ancho = viewport()->width();
        partes->setGeometry(0, caja.top() + kAltoDeFila + 4, ancho, altoEn(partes, ancho));
        partes->show();
    }
}

// ---- The panel --------------------------------------------------------------------------------

HistorialDelChat::HistorialDelChat(const Chat &api, Configuracion c, QWidget *padre)
    : QWidget(padre), _api(api), _config(std::move(c)) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    // Laid out by hand, not by a QLayout: a layout stops at 524,287 px, and the rows of a long
    // history are taller than that.
    auto *contenido = new PilaSinTope;
    contenido->setMargenes(QMargins(12, 14, 12, kLibreAbajo));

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
    contenido->agregar(_nueva);

    auto *filaDeControles = new QWidget;
    auto *controles = new QHBoxLayout(filaDeControles);
    controles->setContentsMargins(0, 0, 0, 0);
    controles->setSpacing(6);
    const auto control = [&](const QString &svg, Texto *&rotulo, const QString &titulo, int cual) {
        rotulo = new Texto({}, Letra::manrope(11, {.color = &Colores::texto}));
        rotulo->setMaximoDeLineas(1);
        // Tight around the label: at the column's default width, two of these side by side hold
        // "Sin agrupar" and "Actividad" whole.
        auto *w = new QWidget;
        auto *fila = new QHBoxLayout(w);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(0);
        fila->addWidget(new Svg(svg, {{u"c"_s, &Colores::apagado}}, 12), 0, Qt::AlignVCenter);
        fila->addSpacing(4);
        fila->addWidget(rotulo, 1, Qt::AlignVCenter);
        fila->addSpacing(3);
        fila->addWidget(new Svg(chevron(), {{u"c"_s, &Colores::apagado}}, 9), 0, Qt::AlignVCenter);
        Pulsable *b = botonEnCaja(
            w, &Colores::superficie, Tinta(&Colores::borde), 8, [this, cual] { _abrirMenu(cual); }, titulo,
            34);
        static_cast<QHBoxLayout *>(b->hijo()->layout())->setContentsMargins(7, 8, 5, 8);
        controles->addWidget(b, 1);
        return b;
    };
    _botonDeOrden = control(ordenar(), _rotuloDeOrden, u"Ordenar por"_s, 1);
    _botonDeAgrupado = control(capas(), _rotuloDeAgrupado, u"Agrupar por"_s, 2);
    contenido->agregar(filaDeControles, 16);

    _opciones = new QWidget;
    auto *envoltura = new QVBoxLayout(_opciones);
    envoltura->setContentsMargins(0, 12, 0, 10);
    auto *caja = new Caja(&Colores::superficie, Tinta(&Colores::borde), 10);
    _capaDeOpciones = new QVBoxLayout(caja);
    _capaDeOpciones->setContentsMargins(4, 4, 4, 4);
    _capaDeOpciones->setSpacing(0);
    envoltura->addWidget(caja);
    _opciones->hide();
    contenido->agregar(_opciones);

    _modelo = new ModeloDelHistorial(this);
    _conversaciones = new ListaDelHistorial(_modelo);
    _conversaciones->setPartes([this](qint64 id) -> FilaDeConversacion * {
        const auto it = _filas.find(id);
        return it == _filas.end() ? nullptr : it->second;
    });
    _conversaciones->setAlAccionar([this](AccionDeConversacion accion, qint64 id) {
        if (accion == AccionDeConversacion::abrir) {
            if (_config.alAbrir)
                _config.alAbrir(id);
            return;
        }
        FilaDeConversacion *f = fila(id);
        if (!f)
            return;
        switch (accion) {
        case AccionDeConversacion::opciones:
            f->alternarMenu();
            break;
        case AccionDeConversacion::fijar:
            f->fijar();
            break;
        case AccionDeConversacion::renombrar:
            f->renombrar();
            break;
        case AccionDeConversacion::eliminar:
            f->confirmarElBorrado();
            // The keyboard goes to the safe answer, as from the menu.
            if (_conversaciones->hasFocus())
                f->cancelar()->setFocus(Qt::OtherFocusReason);
            break;
        case AccionDeConversacion::abrir:
            break;
        }
    });
    contenido->agregar(_conversaciones);
    auto *nota = new Texto(u"Una conversación sin actividad se borra sola a los 30 días."_s,
                           Letra::manrope(10.5, {.alto = 1.5, .color = &Colores::apagado}));
    contenido->agregar(nota, 14);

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

HistorialDelChat::~HistorialDelChat() {
    // The rows go while the panel they call back is whole: a window that closes first takes the
    // keyboard from what it holds.
    for (auto &[id, f] : _filas)
        delete f;
    _filas.clear();
}

void HistorialDelChat::poner(Configuracion c) {
    _config = std::move(c);
    _sinRepetidas();
    _rehacer();
}

void HistorialDelChat::_sinRepetidas() {
    // Rows are kept by conversation: a list that names one twice (ids missing in the service's
    // answer) would show it twice with one set of parts.
    QSet<qint64> vistas;
    vistas.reserve(_config.conversaciones.size());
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
    // The row the keyboard is in first, then any other.
    const QWidget *foco = QApplication::focusWidget();
    for (auto &[id, f] : _filas)
        if (foco && f->isAncestorOf(foco) && f->cerrarLoAbierto())
            return true;
    if (foco == _conversaciones && _conversaciones->currentIndex().isValid()) {
        const qint64 id = _conversaciones->currentIndex().data(Qt::UserRole).toLongLong();
        if (const auto it = _filas.find(id); it != _filas.end() && it->second->cerrarLoAbierto())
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
    accesible::pasaA(_opciones, _ultimoMenu == 2 ? _botonDeAgrupado : _botonDeOrden);
    while (QLayoutItem *i = _capaDeOpciones->takeAt(0)) {
        // Hidden at once: until it is deleted, the old menu's entry must not be reached, nor act
        // on the menu shown now.
        if (i->widget()) {
            i->widget()->hide();
            i->widget()->deleteLater();
        }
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

FilaDeConversacion::Acciones HistorialDelChat::_acciones() {
    return {.alRefrescar = _config.alRefrescar,
            .alBorrar = _config.alBorrar,
            .alDevolverElTeclado = [this](qint64 id) { _conversaciones->enfocar(id); }};
}

bool HistorialDelChat::contiene(qint64 id) const {
    return _modelo->filaDe(id) >= 0;
}

FilaDeConversacion *HistorialDelChat::fila(qint64 id) {
    const int k = _modelo->filaDe(id);
    if (k < 0)
        return nullptr;
    if (const auto it = _filas.find(id); it != _filas.end())
        return it->second;
    auto *f = new FilaDeConversacion(_api, _modelo->entrada(k).conversacion, _acciones(),
                                     _conversaciones->viewport());
    // What the row opens (its menu, the title's editor, the confirmation) gives the keyboard back
    // to the row in the list as it closes.
    accesible::pasaA(f, _conversaciones);
    connect(f, &FilaDeConversacion::cambio, this, [this] {
        _conversaciones->recolocar();
        _encadenar();
    });
    connect(f, &FilaDeConversacion::seAbrio, this, [this, f] { _aLaVista(f); });
    _filas[id] = f;
    return f;
}

void HistorialDelChat::_aLaVista(const FilaDeConversacion *f) {
    const int k = _modelo->filaDe(f->conversacion().id);
    if (k < 0)
        return;
    // The list has just taken its new height: the column and the area follow it now, not on the
    // loop's next turn, or the area could not yet scroll as far as the parts go.
    QCoreApplication::sendPostedEvents(_desplazable->widget(), QEvent::LayoutRequest);
    // The row's line and what opened under it, clear of the go-to-top button in the room under the
    // list; when that is more than the area shows, the row without the room, else the parts alone.
    const QRect fila = _conversaciones->visualRect(_modelo->index(k));
    const int alto = _desplazable->viewport()->height();
    QRect caja = fila.adjusted(0, 0, 0, kLibreAbajo);
    if (caja.height() > alto)
        caja = fila;
    if (caja.height() > alto)
        caja = f->geometry();
    accesible::aLaVista(_conversaciones->viewport(), caja);
}

void HistorialDelChat::accionar(qint64 id, AccionDeConversacion accion) {
    _conversaciones->accionar(id, accion);
}

QString HistorialDelChat::marca(qint64 id) const {
    const int k = _modelo->filaDe(id);
    return k < 0 ? QString() : marcaDe(_modelo->entrada(k).conversacion);
}

void HistorialDelChat::_encadenar() {
    // Made later than the list, the parts' controls would come last in the window's Tab order.
    QWidget *antes = _conversaciones;
    for (const EntradaDelHistorial &e : _modelo->entradas()) {
        if (e.encabezado)
            continue;
        const auto it = _filas.find(e.conversacion.id);
        if (it == _filas.end() || !it->second->abierta())
            continue;
        for (QWidget *w : it->second->controles()) {
            QWidget::setTabOrder(antes, w);
            antes = w;
        }
    }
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

    // What the list holds, top to bottom: the headers and the conversations.
    const QList<ChatConversacion> &todas = _config.conversaciones;
    QList<qsizetype> fijadas;
    QList<qsizetype> otras;
    otras.reserve(todas.size());
    for (qsizetype k = 0; k < todas.size(); ++k)
        (todas[k].fijada ? fijadas : otras).append(k);
    ordenar(todas, fijadas, _orden);
    ordenar(todas, otras, _orden);
    QList<EntradaDelHistorial> entradas;
    entradas.reserve(_config.conversaciones.size() + 4);
    const auto encabezado = [&](const QString &rotulo, bool conChincheta) {
        entradas.append({.encabezado = true,
                         .rotulo = rotulo,
                         .conChincheta = conChincheta,
                         .espacio = entradas.isEmpty() ? 8 : 12});
    };
    const auto conversacion = [&](qsizetype k) {
        entradas.append({.conversacion = todas[k], .actual = _config.actual == todas[k].id});
    };
    if (!fijadas.isEmpty()) {
        encabezado(u"Fijadas"_s, true);
        for (const qsizetype k : std::as_const(fijadas))
            conversacion(k);
    }
    if (_agrupado == AgrupadoDelHistorial::ninguno) {
        for (const qsizetype k : std::as_const(otras))
            conversacion(k);
    } else {
        const std::pair<ChatCuando, QString> grupos[] = {{ChatCuando::hoy, u"Hoy"_s},
                                                         {ChatCuando::semana, u"Esta semana"_s},
                                                         {ChatCuando::antes, u"Anteriores"_s}};
        for (const auto &[cuando, rotulo] : grupos) {
            bool hay = false;
            for (const qsizetype k : std::as_const(otras))
                if (todas[k].cuando == cuando) {
                    if (!hay)
                        encabezado(rotulo, false);
                    hay = true;
                    conversacion(k);
                }
        }
    }
    _modelo->poner(std::move(entradas));

    // The parts of conversations that left the list go with their menus and edits; the others
    // follow their conversation.
    const FilaDeConversacion::Acciones acciones = _acciones();
    bool habiaAbiertas = false;
    for (auto it = _filas.begin(); it != _filas.end();) {
        const int k = _modelo->filaDe(it->first);
        habiaAbiertas = habiaAbiertas || it->second->abierta();
        if (k < 0) {
            FilaDeConversacion *f = it->second;
            // A part that goes with the keyboard hands it to the list, on the row now in its place.
            if (const QWidget *foco = QApplication::focusWidget(); foco && f->isAncestorOf(foco))
                _conversaciones->setFocus(Qt::OtherFocusReason);
            f->hide();
            f->deleteLater();
            it = _filas.erase(it);
            continue;
        }
        it->second->poner(_modelo->entrada(k).conversacion, acciones);
        ++it;
    }
    if (habiaAbiertas) {
        _conversaciones->recolocar();
        _encadenar();
    }
    // With its last conversation gone the list is empty and has no height: the keyboard goes to
    // the panel's first control rather than stay where nothing shows.
    if (_modelo->rowCount() == 0 && _conversaciones->hasFocus())
        _nueva->setFocus(Qt::OtherFocusReason);
}

QStringList HistorialDelChat::lista() const {
    QStringList r;
    r.reserve(_modelo->rowCount());
    for (const EntradaDelHistorial &e : _modelo->entradas())
        r.append(e.encabezado ? u"# "_s + e.rotulo : e.conversacion.titulo);
    return r;
}

QList<int> HistorialDelChat::espaciosDeLosEncabezados() const {
    QList<int> r;
    for (const EntradaDelHistorial &e : _modelo->entradas())
        if (e.encabezado)
            r.append(e.espacio);
    return r;
}

QString HistorialDelChat::inicial() const {
    return _avatar->letra();
}

} // namespace tavia::chat
