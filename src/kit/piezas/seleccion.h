#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tavia {

class Texto;

// Makes the text pieces (Texto) inside a widget one selectable area: a drag selects from one
// block into the next, Ctrl+C copies, Ctrl+A selects all, and the context menu offers both.
// Presses taken by tap targets and fields stay theirs.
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
    friend class CapaDeSeleccion;

    QWidget *_zona = nullptr;
    QWidget *_capa = nullptr;
    Punto _ancla;
    Punto _foco;
    bool _arrastrando = false;
};

} // namespace tavia
