#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractScrollArea;
class QKeyEvent;

namespace tavia {

class Texto;

// Makes the text pieces (Texto) inside a widget one selectable area: a drag selects from one
// block into the next, Ctrl+C copies, Ctrl+A selects all, and the context menu offers both.
// Presses taken by tap targets and fields stay theirs. A press on the area takes the keyboard, and
// the keys that move a view (Page Up and Down, the arrows, Ctrl+Home and Ctrl+End) then move the
// scroll area that shows where it was pressed, whether that area holds the zone or lies inside it.
class SeleccionEntreBloques : public QObject {
    Q_OBJECT
public:
    explicit SeleccionEntreBloques(QWidget *zona);

    QString seleccion() const;
    void seleccionarTodo();
    void copiar() const;
    void limpiar();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Punto {
        int bloque = -1; // index into the ordered texts
        int letra = 0;
        bool operator<(const Punto &b) const {
            return bloque != b.bloque ? bloque < b.bloque : letra < b.letra;
        }
        bool operator==(const Punto &) const = default;
    };
    QList<Texto *> _bloques() const;
    Punto _punto(const QPoint &enZona) const;
    void _menu(const QPoint &global);
    bool _desplazar(const QKeyEvent *k) const;
    friend class CapaDeSeleccion;

    QWidget *_zona = nullptr;
    QWidget *_capa = nullptr;
    // The scroll area that shows where the area was last pressed.
    QPointer<QAbstractScrollArea> _vista;
    Punto _ancla;
    Punto _foco;
    bool _arrastrando = false;
};

} // namespace tavia
