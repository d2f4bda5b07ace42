#pragma once

#include "piezas/busqueda.h"
#include "proxy/chat.h"

#include <QAbstractListModel>
#include <QHash>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tavia {
class Pulsable;
class Texto;
} // namespace tavia

namespace tavia::chat {

// How the history is sorted and grouped; the names are what the settings store keeps.
enum class OrdenDelHistorial { actividad, creacion, titulo };
enum class AgrupadoDelHistorial { fecha, ninguno };

// The longest title the service takes, in UTF-16 units.
inline constexpr qsizetype kLargoDelTitulo = 200;

// `texto` cut to at most kLargoDelTitulo UTF-16 units, back to the last whole character as the
// user sees it (a grapheme), so that neither half of a surrogate pair nor of a combined sign is
// ever sent alone.
QString cortarElTitulo(const QString &texto);

// The conversations in the chosen order, newest first by time, or by the title in lower case
// compared code by code; equal keys keep the order they came in.
QList<ChatConversacion> ordenadas(QList<ChatConversacion> conversaciones, OrdenDelHistorial orden);

// What a row of the history does, by a tap or by its key.
enum class AccionDeConversacion {
    abrir,     // the title, Enter and Space: opens the conversation
    opciones,  // the three dots: shows or hides the row's menu (the menu key or Shift+F10 shows it)
    fijar,     // the menu's first entry: pins or unpins it
    renombrar, // F2 or the menu: the title editor
    eliminar,  // Supr or the menu: the delete confirmation
};

// The parts of one row that open under it: its menu, its title editor and its delete
// confirmation. A row is painted by the list; these are made for a row the first time one of its
// actions runs, and kept by the conversation's id, so that a menu, an edit or a confirmation in
// progress survives the reloads and re-sorts.
class FilaDeConversacion : public QWidget {
    Q_OBJECT
public:
    struct Acciones {
        std::function<void()> alRefrescar;
        std::function<void(qint64)> alBorrar;
        // Told when a part that held the keyboard closed and nothing of the row takes it.
        std::function<void(qint64)> alDevolverElTeclado;
    };

    // `api` outlives the row.
    FilaDeConversacion(const Chat &api, ChatConversacion conversacion, Acciones acciones,
                       QWidget *padre = nullptr);
    ~FilaDeConversacion() override;

    void poner(ChatConversacion conversacion, Acciones acciones);
    const ChatConversacion &conversacion() const { return _c; }

    bool menuAbierto() const { return _menuAbierto; }
    bool editando() const { return _editando; }
    bool confirmando() const { return _confirmando; }
    // Whether any part shows.
    bool abierta() const { return _menuAbierto || _editando || _confirmando; }
    QString tituloEditado() const;
    // Closes the menu, the title editor (its edit dropped) or the confirmation, whichever is
    // open; false when none is.
    bool cerrarLoAbierto();

    void alternarMenu();
    void fijar();
    void renombrar();
    void confirmarElBorrado();

    // The menu's entries: pin or unpin, rename, delete. The menu, the editor and the confirmation
    // are made when first shown or asked for.
    QList<Pulsable *> entradasDelMenu();
    QLineEdit *editor();
    Pulsable *guardar();
    Pulsable *eliminar();
    Pulsable *cancelar();
    Texto *pregunta();
    // The controls of the parts shown, in the order Tab walks them.
    QList<QWidget *> controles() const;

Q_SIGNALS:
    // A part opened, closed or changed its height.
    void cambio();
    // After `cambio`, when a part that was hidden opened.
    void seAbrio();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void _mostrar();
    void _hacerElMenu();
    void _hacerLaEdicion();
    void _hacerLaConfirmacion();
    // Puts part `orden` (0 the menu, 1 the editor, 2 the confirmation) in its place.
    void _ponerEnSuSitio(QWidget *parte, int orden);
    QCoro::Task<> _fijar();
    QCoro::Task<> _guardarTitulo();
    QCoro::Task<> _borrar();

    const Chat &_api;
    ChatConversacion _c;
    Acciones _acciones;
    bool _menuAbierto = false;
    bool _editando = false;
    bool _confirmando = false;

    QWidget *_menu = nullptr;
    QList<Pulsable *> _entradas;
    Texto *_textoDeFijar = nullptr;
    QWidget *_edicion = nullptr;
    QLineEdit *_editor = nullptr;
    Pulsable *_guardar = nullptr;
    QWidget *_confirmacion = nullptr;
    Texto *_pregunta = nullptr;
    Pulsable *_eliminar = nullptr;
    Pulsable *_cancelar = nullptr;
};

// One line of the list: a group's header or a conversation.
struct EntradaDelHistorial {
    bool encabezado = false;
    // A header: its label, whether the pin goes before it and the space above it.
    QString rotulo;
    bool conChincheta = false;
    int espacio = 0;
    // A conversation, and whether it is the open one.
    ChatConversacion conversacion;
    bool actual = false;
};

// The lines of the history in the order drawn.
class ModeloDelHistorial : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol) const override;
    Qt::ItemFlags flags(const QModelIndex &i) const override;

    // A new list. The same lines in the same order only tell the rows that changed; anything else
    // resets the list.
    void poner(QList<EntradaDelHistorial> entradas);
    const EntradaDelHistorial &entrada(int fila) const { return _entradas.at(fila); }
    const QList<EntradaDelHistorial> &entradas() const { return _entradas; }
    // The row of a conversation; -1 when the list does not hold it.
    int filaDe(qint64 id) const { return _filas.value(id, -1); }

private:
    QList<EntradaDelHistorial> _entradas;
    QHash<qint64, int> _filas;
};

// The list of conversations: painted rows, one Tab stop, from whose row Tab goes on to the row's
// options. The arrows go from conversation to conversation, Enter or Space opens one or presses
// its options, the menu key or Shift+F10 shows its menu, F2 renames it and Delete asks to delete
// it; each row tells its keys to assistive technology. The parts a row opens stand under it as
// widgets.
class ListaDelHistorial : public FilasDeLista {
    Q_OBJECT
public:
    static constexpr int kAltoDeFila = 44;
    static constexpr int kAnchoDeOpciones = 36;

    explicit ListaDelHistorial(ModeloDelHistorial *modelo, QWidget *padre = nullptr);

    ModeloDelHistorial *modelo() const { return _modelo; }
    // The open parts of a conversation's row, if it has any made.
    void setPartes(std::function<FilaDeConversacion *(qint64)> partes) { _partes = std::move(partes); }
    void setAlAccionar(std::function<void(AccionDeConversacion, qint64)> f) { _alAccionar = std::move(f); }

    // Does what the action does on a conversation, as its tap or key would.
    void accionar(qint64 id, AccionDeConversacion accion);
    // The action a tap at `punto` (viewport coordinates) runs, and on which conversation.
    std::optional<std::pair<qint64, AccionDeConversacion>> accionEn(const QPoint &punto) const;
    // The height of a row at the list's width, with the parts open under it.
    int altoDeFila(int fila) const;
    // Lays the rows out again after parts of a row opened or closed, and puts the parts in place.
    void recolocar();
    // Puts the keyboard on a conversation's row.
    void enfocar(qint64 id);
    using FilasDeLista::enfocar;

    int heightForWidth(int ancho) const override;
    // A conversation's line, then its options; nothing for a group's header.
    QList<BlancoDeFila> blancos(int fila) const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) override;
    void updateGeometries() override;
    void reset() override;
    void _pulsarBlanco(int fila, int pieza) override;

private:
    // Shows the menu of a conversation (left open when it is), and from the keyboard puts the
    // keyboard on its first entry.
    void _mostrarElMenu(qint64 id, bool conElTeclado);
    void _colocarLasPartes();
    // The nearest conversation from `fila` on in the direction `paso` (+1 or -1); -1 when none.
    int _conversacionDesde(int fila, int paso) const;

    ModeloDelHistorial *_modelo = nullptr;
    std::function<FilaDeConversacion *(qint64)> _partes;
    std::function<void(AccionDeConversacion, qint64)> _alAccionar;
    // The list's height and the viewport width it was worked out at; -1 when not known.
    mutable int _altoGuardado = -1;
    mutable int _anchoGuardado = -1;
    // How many rows have parts open under them: most often none, and every row is as high.
    int _abiertas = 0;
    // The conversation the keyboard was on before a reset, to find it again.
    qint64 _actualAntes = 0;
    int _filaAntes = -1;
};

// The conversation history: a new conversation, the order and grouping (remembered on this
// device), the pinned conversations, the rest by the age of their last activity, the note on
// automatic deletion and, at the foot, the user's name that opens the account. The list comes from
// the chat screen, which reloads it when asked; the panel only pins, renames and deletes.
class HistorialDelChat : public QWidget {
    Q_OBJECT
public:
    struct Configuracion {
        QList<ChatConversacion> conversaciones;
        std::optional<qint64> actual;
        std::function<void(qint64)> alAbrir;
        std::function<void()> alNueva;
        std::function<void()> alRefrescar;
        // Told the id of a conversation the service deleted.
        std::function<void(qint64)> alBorrar;
        QString nombre;
        std::function<void()> alCuenta;
    };

    // `api` outlives the panel.
    HistorialDelChat(const Chat &api, Configuracion configuracion, QWidget *padre = nullptr);
    ~HistorialDelChat() override;

    void poner(Configuracion configuracion);

    OrdenDelHistorial orden() const { return _orden; }
    AgrupadoDelHistorial agrupado() const { return _agrupado; }
    void elegir(OrdenDelHistorial orden);
    void elegir(AgrupadoDelHistorial agrupado);

    // The list as drawn, top to bottom: a header as "# " and its label, a row as its title.
    QStringList lista() const;
    // The space above each header, in the order of `lista`.
    QList<int> espaciosDeLosEncabezados() const;
    // Whether the list holds a conversation.
    bool contiene(qint64 id) const;
    // The parts that open under a conversation's row, made when first asked for; none when the
    // list does not hold the conversation.
    FilaDeConversacion *fila(qint64 id);
    // Runs an action on a conversation's row, as its tap or key does.
    void accionar(qint64 id, AccionDeConversacion accion);
    // The mark before a conversation's title: "curso" (a turn running), "sinLeer" or "".
    QString marca(qint64 id) const;
    ListaDelHistorial *conversaciones() const { return _conversaciones; }
    QScrollArea *desplazable() const { return _desplazable; }
    Pulsable *nueva() const { return _nueva; }
    Pulsable *botonDeOrden() const { return _botonDeOrden; }
    Pulsable *botonDeAgrupado() const { return _botonDeAgrupado; }
    // The labels the two buttons show: the order's short label and the grouping's.
    Texto *rotuloDeOrden() const { return _rotuloDeOrden; }
    Texto *rotuloDeAgrupado() const { return _rotuloDeAgrupado; }
    // The options of the open menu, in order; empty when none is open.
    QList<Pulsable *> opcionesDelMenu() const;
    // Closes the open menu of the panel or of a row; false when none is open.
    bool cerrarLoAbierto();
    Pulsable *cuenta() const { return _cuenta; }
    QString inicial() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void _recordar();
    void _rehacer();
    void _abrirMenu(int cual);
    void _sinRepetidas();
    void _mostrarControles();
    // Tab goes from the list to the controls of the rows' open parts, in the rows' order.
    void _encadenar();
    // Scrolls the panel so that a row and what just opened under it are in view.
    void _aLaVista(const FilaDeConversacion *f);
    FilaDeConversacion::Acciones _acciones();

    const Chat &_api;
    Configuracion _config;
    OrdenDelHistorial _orden = OrdenDelHistorial::actividad;
    AgrupadoDelHistorial _agrupado = AgrupadoDelHistorial::fecha;
    int _menu = 0;       // 0 none, 1 order, 2 grouping
    int _ultimoMenu = 1; // the last one opened

    QScrollArea *_desplazable = nullptr;
    Pulsable *_nueva = nullptr;
    Pulsable *_botonDeOrden = nullptr;
    Pulsable *_botonDeAgrupado = nullptr;
    Texto *_rotuloDeOrden = nullptr;
    Texto *_rotuloDeAgrupado = nullptr;
    QWidget *_opciones = nullptr;
    QVBoxLayout *_capaDeOpciones = nullptr;
    QList<Pulsable *> _entradas;
    ModeloDelHistorial *_modelo = nullptr;
    ListaDelHistorial *_conversaciones = nullptr;
    std::map<qint64, FilaDeConversacion *> _filas;
    Pulsable *_cuenta = nullptr;
    class AvatarDelHistorial *_avatar = nullptr;
    Texto *_nombre = nullptr;
};

} // namespace tavia::chat
