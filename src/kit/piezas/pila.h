#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

namespace tavia {

// A column of widgets for the content of a scroll area that holds a long list: each child as wide
// as the column, one under another, a gap above each one that follows a shown child; a hidden
// child takes no room. It is laid out by hand, not by a QLayout, whose height stops at 524,287 px:
// a list of thousands of rows inside it keeps its full height. It follows its children as they
// are shown, hidden or change their height, and, as the widget of a QScrollArea, tells the area
// its new height at once.
class PilaSinTope : public QWidget {
    Q_OBJECT
public:
    explicit PilaSinTope(QWidget *padre = nullptr);

    // Puts `w` last, `hueco` under the shown child above it.
    void agregar(QWidget *w, int hueco = 0);
    // Puts `w` just before `antesDe`, which is in the column.
    void insertar(QWidget *antesDe, QWidget *w, int hueco = 0);
    void setMargenes(const QMargins &margenes);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    struct Puesto {
        QPointer<QWidget> widget;
        int hueco = 0;
    };
    void _disponer(int ancho);
    int _alto(int ancho) const;
    void _seguir(QWidget *w);

    QList<Puesto> _puestos;
    QMargins _margenes;
};

// The height of `w` at `ancho`, as a layout would give it: its height for that width, else its
// size hint's, within its minimum and maximum.
int altoEn(const QWidget *w, int ancho);

// Shows `w`, a child its parent places by hand, without a QLayout. One never placed is given an
// empty place first: shown without one, Qt would size it from its hint at the width it was made with
// (100 px), laying all its text out there for nothing before its parent places it at its own.
void mostrarSinMedir(QWidget *w);

// Gives `contenido`, the widget of a QScrollArea that resizes it, its height for its width at once,
// so that the area's range follows it within the same frame; nothing elsewhere.
void ajustarEnSuArea(QWidget *contenido);

} // namespace tavia
