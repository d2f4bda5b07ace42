#pragma once

#include "piezas/pulsable.h"

#include <functional>
#include <limits>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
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

// Rows of a long result list for the body of a ListaConBuscadorFijo: a list view laid out at
// its full height that leaves the scrolling to the page. Rows are painted by its delegate, so
// only those on screen cost anything and none is a widget.
class FilasDeLista : public QListView {
    Q_OBJECT
public:
    explicit FilasDeLista(QWidget *padre = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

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
    // Takes the height of all the rows.
    void _medir();

private:
    // Lays the rows out once the model's change is through and before the change is painted.
    void _disponerAntesDePintar();

    bool _disposicionPedida = false;
};

} // namespace tavia
