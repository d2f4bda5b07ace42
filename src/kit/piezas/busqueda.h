#pragma once

#include "piezas/pulsable.h"

#include <functional>
#include <limits>
#include <optional>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

namespace tavia {

class ConIrArriba;

// The clear cross of a search field: takes no space while the field is empty.
class BorrarLaBusqueda : public QWidget {
    Q_OBJECT
public:
    BorrarLaBusqueda(QLineEdit *controlador, std::function<void()> alBorrar, QWidget *padre = nullptr);
    Pulsable *boton() const { return _boton; }

private:
    void _seguir();
    QPointer<QLineEdit> _controlador;
    Pulsable *_boton = nullptr;
};

struct OpcionesDeBusqueda {
    QString pista;
    std::function<void()> alBuscar;
    std::function<void()> alBorrar;
    QString textoDelBoton;
    bool ocupada = false;
    std::function<void(const QString &)> alCambiar;
};

// The large search field: the brand mark, the field, the clear cross and the magenta button.
// While a search runs the button is dimmed and inert; the keyboard's search key still searches.
class CajaDeBusqueda : public QWidget {
    Q_OBJECT
public:
    explicit CajaDeBusqueda(const OpcionesDeBusqueda &opciones, QWidget *padre = nullptr);

    // The field; its text belongs to the caller.
    QLineEdit *controlador() const { return _campo; }
    void setOcupada(bool ocupada);
    bool ocupada() const { return _ocupada; }
    Pulsable *boton() const { return _boton; }
    BorrarLaBusqueda *borrar() const { return _borrar; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLineEdit *_campo = nullptr;
    BorrarLaBusqueda *_borrar = nullptr;
    Pulsable *_boton = nullptr;
    std::function<void()> _alBuscar;
    bool _ocupada = false;
};

// The scroll position of a ListaConBuscadorFijo, owned by the screen that shows the list, so
// the screen can bring it back to the top.
class Desplazamiento : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QAbstractScrollArea *vista() const { return _vista; }
    bool enlazado() const { return bool(_vista); }
    void enlazar(QAbstractScrollArea *vista) { _vista = vista; }

private:
    QPointer<QAbstractScrollArea> _vista;
};

// Jumps the list of `controlador` to its top at once; nothing when it is not on any view yet.
void alPrincipio(Desplazamiento *controlador);

// The page of a search screen: a header that scrolls away, the search block that then stays
// pinned at the top, and the results under it. A scroll by the user takes the keyboard focus
// off the field. The search block is one widget for the page's whole life, so its text is
// never lost while the results change under it.
class ListaConBuscadorFijo : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal sinTope = std::numeric_limits<qreal>::infinity();

    ListaConBuscadorFijo(Desplazamiento *controlador, QWidget *cabecera, QWidget *buscador, QWidget *cuerpo,
                         qreal anchoMaximo = sinTope, QWidget *padre = nullptr);

    QScrollArea *vista() const { return _vista; }
    ConIrArriba *irArriba() const { return _irArriba; }
    // The strip that holds the search block.
    QWidget *franja() const { return _franja; }
    // Whether the header has left and the search block is held at the top.
    bool fijado() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void _colocar();
    void _ajustarMargen();

    QScrollArea *_vista = nullptr;
    ConIrArriba *_irArriba = nullptr;
    QWidget *_contenido = nullptr;
    QWidget *_bloqueDeCabecera = nullptr;
    QWidget *_hueco = nullptr;
    QWidget *_bloqueDeCuerpo = nullptr;
    QWidget *_franja = nullptr;
    bool _ajustandoRango = false;
};

// One thing a row does when pressed, in the list's viewport: the row itself, or one of the row's
// own buttons (a star, a bell, a link), with the box that takes its presses, the box its ring goes
// round (empty: the same) and what assistive technology calls it.
struct BlancoDeFila {
    QRect caja;
    QRectF anillo;
    qreal radio = 8;
    QString etiqueta;
};

// Rows of a long result list for the body of a ListaConBuscadorFijo: a list view laid out at
// its full height that leaves the scrolling to the page. Rows are painted by its delegate, so
// only those on screen cost anything and none is a widget.
//
// A row and its own buttons act as tap targets do: a click runs what it was pressed on, and only
// when released on that same piece of that same record, found again by its id when the rows
// changed meanwhile; the pointer never moves the view. From the keyboard, Tab goes through the
// current row's buttons (through every row's, where the list asks), Enter or Space presses the one
// the keyboard is on and the arrows go from row to row.
class FilasDeLista : public QListView {
    Q_OBJECT
public:
    explicit FilasDeLista(QWidget *padre = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    void setModel(QAbstractItemModel *modelo) override;

    // What can be pressed in a row as laid out now, the row itself first; none for a row that takes
    // no press (a group's header). By default the row alone.
    virtual QList<BlancoDeFila> blancos(int fila) const;
    // The piece of row `fila` under `punto` (viewport coordinates), a button before the row that
    // holds it; -1 on none.
    virtual int blancoEn(int fila, const QPoint &punto) const;
    // The piece of the current row the keyboard is on: 0 the row itself, then its buttons.
    int pieza() const { return _pieza; }
    // Whether the keyboard's place was last set by a key rather than by the pointer.
    bool porElTeclado() const { return _porElTeclado; }
    // Puts the keyboard on piece `pieza` of row `fila` and brings it into the page's view, as Tab does.
    void enfocar(int fila, int pieza);
    // Runs piece `pieza` of row `fila`, as its click does; false when the row has no such piece.
    bool pulsar(int fila, int pieza);
    // What a click at `punto` (viewport coordinates) runs.
    void tocar(const QPoint &punto);

protected:
    void rowsInserted(const QModelIndex &padre, int desde, int hasta) override;
    void rowsAboutToBeRemoved(const QModelIndex &padre, int desde, int hasta) override;
    void dataChanged(const QModelIndex &desde, const QModelIndex &hasta,
                     const QList<int> &papeles = QList<int>()) override;
    void reset() override;
    void currentChanged(const QModelIndex &actual, const QModelIndex &anterior) override;
    void resizeEvent(QResizeEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool focusNextPrevChild(bool siguiente) override;
    void hideEvent(QHideEvent *e) override;
    // Takes the height of all the rows.
    void _medir();
    // What pressing piece `pieza` of row `fila` does.
    virtual void _pulsarBlanco(int fila, int pieza);
    // Whether Tab goes on from a row's last button to the next row, so that every row is on the
    // keyboard's path, instead of leaving the list.
    void setTabPorLasFilas(bool por) { _tabPorLasFilas = por; }

private:
    // Lays the rows out once the model's change is through and before the change is painted.
    void _disponerAntesDePintar();
    // Brings `caja` (viewport coordinates) into the page's view, with some room around it.
    void _mostrar(const QRect &caja);
    // The nearest row from `fila` on in the direction `paso` that takes presses; -1 when none.
    int _filaConBlancos(int fila, int paso) const;
    // Assistive technology names the list by the piece the keyboard is on.
    void _nombrar();
    // What names a row's record while the rows change under a press: its Qt::UserRole, which each
    // list's model gives.
    QVariant _idDeFila(int fila) const;

    // A press of the pointer on a piece, kept until its release.
    struct Pulsacion {
        int fila = -1;
        int pieza = -1;
        QVariant id;
        int generacion = 0;
    };
    std::optional<Pulsacion> _pulsada;
    // Rises whenever the rows change under their numbers.
    int _generacion = 0;
    int _pieza = 0;
    bool _porElTeclado = false;
    bool _tabPorLasFilas = false;
    // The current row is being set with its piece, or by the pointer, which never moves the view.
    bool _conSuPieza = false;
    bool _conElPuntero = false;
    QString _nombrePropio;
    bool _nombrado = false;
    bool _disposicionPedida = false;
};

} // namespace tavia
