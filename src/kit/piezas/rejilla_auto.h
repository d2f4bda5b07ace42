#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

namespace tavia {

// How an auto grid lays out its children: as many columns as fit at the given minimum width
// (never more than there are children), rows in order.
struct OpcionesDeRejillaAuto {
    qreal anchoMinimo = 150;
    qreal hueco = 10;
    std::optional<qreal> huecoVertical; // none: the same as `hueco`
    bool igualAlto = false;             // every cell of a row as tall as its tallest child
    bool llenarFilas = false;           // a short last row spreads its cells over the full width
};

// A grid whose number of columns follows the width it is given, with height-for-width.
class DisposicionAuto : public QLayout {
public:
    explicit DisposicionAuto(const OpcionesDeRejillaAuto &opciones, QWidget *padre = nullptr);
    ~DisposicionAuto() override;

    // The whole part of (width + gap) / (minimum + gap), between 1 and the number of children.
    static int columnasPara(qreal ancho, const OpcionesDeRejillaAuto &o, int hijos);
    int columnas() const { return columnasPara(geometry().width(), _o, count()); }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int i) const override { return _items.value(i); }
    QLayoutItem *takeAt(int i) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    void setGeometry(const QRect &r) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int _disponer(const QRect &r, bool aplicar) const;

    OpcionesDeRejillaAuto _o;
    QList<QLayoutItem *> _items;
};

class RejillaAuto : public QWidget {
    Q_OBJECT
public:
    RejillaAuto(const OpcionesDeRejillaAuto &opciones, const QList<QWidget *> &hijos,
                QWidget *padre = nullptr);
    DisposicionAuto *disposicion() const { return _capa; }

private:
    DisposicionAuto *_capa = nullptr;
};

} // namespace tavia
