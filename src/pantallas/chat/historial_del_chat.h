#pragma once

#include "proxy/chat.h"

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

// One conversation of the history: its title opens it, its menu pins, renames or deletes it.
// Rows are kept by the conversation's id, so a menu, an edit or a confirmation in progress
// survives the reloads.
class FilaDeConversacion : public QWidget {
    Q_OBJECT
public:
    struct Acciones {
        std::function<void(qint64)> alAbrir;
        std::function<void()> alRefrescar;
        std::function<void(qint64)> alBorrar;
    };

    // `api` outlives the row.
    FilaDeConversacion(const Chat &api, ChatConversacion conversacion, bool actual, Acciones acciones,
                       QWidget *padre = nullptr);

    void poner(ChatConversacion conversacion, bool actual, Acciones acciones);
    const ChatConversacion &conversacion() const { return _c; }

    bool menuAbierto() const { return _menuAbierto; }
    bool editando() const { return _editando; }
    bool confirmando() const { return _confirmando; }
    QString tituloEditado() const;
    // Closes the menu, the title editor (its edit dropped) or the confirmation, whichever is
    // open; false when none is.
    bool cerrarLoAbierto();
    // The mark before the title: "curso" (a turn running), "sinLeer" or "".
    QString marca() const;

    Pulsable *principal() const { return _principal; }
    Pulsable *opciones() const { return _opciones; }
    // The menu's entries: pin or unpin, rename, delete. The menu, the editor and the confirmation
    // are made when first shown or asked for.
    QList<Pulsable *> entradasDelMenu();
    QLineEdit *editor();
    Pulsable *guardar();
    Pulsable *eliminar();
    Pulsable *cancelar();
    Texto *pregunta();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void _mostrar();
    void _hacerElMenu();
    void _hacerLaEdicion();
    void _hacerLaConfirmacion();
    // Puts part `orden` (0 the menu, 1 the editor, 2 the confirmation) under the row.
    void _ponerEnSuSitio(QWidget *parte, int orden);
    void _alternarMenu();
    void _renombrar();
    QCoro::Task<> _fijar();
    QCoro::Task<> _guardarTitulo();
    QCoro::Task<> _borrar();

    const Chat &_api;
    ChatConversacion _c;
    bool _actual = false;
    Acciones _acciones;
    bool _menuAbierto = false;
    bool _editando = false;
    bool _confirmando = false;

    Pulsable *_principal = nullptr;
    class MarcaDeConversacion *_marca = nullptr;
    QWidget *_chincheta = nullptr;
    Texto *_titulo = nullptr;
    Pulsable *_opciones = nullptr;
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

    void poner(Configuracion configuracion);

    OrdenDelHistorial orden() const { return _orden; }
    AgrupadoDelHistorial agrupado() const { return _agrupado; }
    void elegir(OrdenDelHistorial orden);
    void elegir(AgrupadoDelHistorial agrupado);

    // The list as drawn, top to bottom: a header as "# " and its label, a row as its title.
    QStringList lista() const;
    // The space above each header, in the order of `lista`.
    QList<int> espaciosDeLosEncabezados() const;
    FilaDeConversacion *fila(qint64 id) const;
    Pulsable *nueva() const { return _nueva; }
    Pulsable *botonDeOrden() const { return _botonDeOrden; }
    Pulsable *botonDeAgrupado() const { return _botonDeAgrupado; }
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

    const Chat &_api;
    Configuracion _config;
    OrdenDelHistorial _orden = OrdenDelHistorial::actividad;
    AgrupadoDelHistorial _agrupado = AgrupadoDelHistorial::fecha;
    int _menu = 0;       // 0 none, 1 order, 2 grouping
    int _ultimoMenu = 1; // the last one opened

    QScrollArea *_desplazable = nullptr;
    QVBoxLayout *_columna = nullptr;
    Pulsable *_nueva = nullptr;
    Pulsable *_botonDeOrden = nullptr;
    Pulsable *_botonDeAgrupado = nullptr;
    Texto *_rotuloDeOrden = nullptr;
    Texto *_rotuloDeAgrupado = nullptr;
    QWidget *_opciones = nullptr;
    QVBoxLayout *_capaDeOpciones = nullptr;
    QList<Pulsable *> _entradas;
    QWidget *_lista = nullptr;
    QVBoxLayout *_capaDeLista = nullptr;
    QStringList _dibujada;
    // The headers and row ids the list holds, in order.
    QStringList _forma;
    QList<int> _espacios;
    std::map<qint64, FilaDeConversacion *> _filas;
    Pulsable *_cuenta = nullptr;
    class AvatarDelHistorial *_avatar = nullptr;
    Texto *_nombre = nullptr;
};

} // namespace tavia::chat
