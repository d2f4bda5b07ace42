#pragma once

#include "tema/colores.h"

#include <limits>
#include <optional>
#include <QBrush>
#include <QLayout>
#include <QMarginsF>
#include <QWidget>

class QAbstractScrollArea;
class QPainter;

class QBoxLayout;

namespace tavia {

// The content column: full width on phones; on tablets and desktops capped (560 in portrait,
// 620 in landscape unless a cap is given) and centred at the top. An infinite cap leaves the
// content as wide as the space.
class Columna : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal sinTope = std::numeric_limits<qreal>::infinity();

    explicit Columna(QWidget *hijo, std::optional<qreal> anchoMaximo = std::nullopt,
                     QWidget *padre = nullptr);

    QWidget *hijo() const { return _hijo; }
    // The cap in force at the current window size; none when the content takes the full width.
    std::optional<qreal> tope() const;

private:
    QWidget *_hijo = nullptr;
    std::optional<qreal> _anchoMaximo;
};

// A main part with a side part: side by side on wide windows (the side exactly anchoLateral
// wide, both top-aligned), stacked with 12 between them otherwise.
class ConLateral : public QWidget {
    Q_OBJECT
public:
    ConLateral(QWidget *principal, QWidget *lateral, qreal anchoLateral, qreal separacion,
               bool lateralPrimero = false, QWidget *padre = nullptr);

    bool lado() const { return _lado; } // true: side by side

private:
    void _disponer();

    QWidget *_principal = nullptr;
    QWidget *_lateral = nullptr;
    QWidget *_cajaPrincipal = nullptr;
    QWidget *_cajaLateral = nullptr;
    QBoxLayout *_capa = nullptr;
    qreal _anchoLateral{};
    qreal _separacion{};
    bool _lateralPrimero{};
    bool _lado = false;
    bool _dispuesto = false;
};

// Equal columns: the cells go in rows of `columnas`, each row as tall as its tallest cell with
// every cell stretched to it; a short last row keeps its empty slots. One column or fewer stacks
// the cells.
class DisposicionDeRejilla : public QLayout {
public:
    DisposicionDeRejilla(int columnas, qreal separacion, QWidget *padre = nullptr);
    ~DisposicionDeRejilla() override;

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
    int _columnas{};
    qreal _separacion{};
    QList<QLayoutItem *> _items;
};

class Rejilla : public QWidget {
    Q_OBJECT
public:
    Rejilla(int columnas, const QList<QWidget *> &hijos, qreal separacion, QWidget *padre = nullptr);
    DisposicionDeRejilla *disposicion() const { return _capa; }

private:
    DisposicionDeRejilla *_capa = nullptr;
};

// A full-width box with a coloured stripe down its left edge: square left corners, right corners
// rounded; the content sits after the stripe with its padding.
class ConFranja : public QWidget {
    Q_OBJECT
public:
    ConFranja(Tinta colorDeFranja, qreal anchoDeFranja, Tinta colorDeFondo, std::optional<Tinta> colorDeBorde,
              qreal radio, const QMarginsF &relleno, QWidget *hijo, QWidget *padre = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Tinta _franja;
    qreal _anchoDeFranja{};
    Tinta _fondo;
    std::optional<Tinta> _borde;
    qreal _radio{};
};

// The background of the welcome and sign-in screens: a radial glow near the top right,
// stretched into an ellipse over the box.
QBrush hero(const Colores &colores, const QRectF &caja);
// Paints hero(colores, caja) over the whole of `caja`, every pixel opaque.
void rellenarConHero(QPainter &p, const QRect &caja, const Colores &colores);

// A scroll area that is no Tab stop, so that the first Tab of a page lands on a control the user
// sees; a click on its background still gives it the keys that scroll it.
void sinParadaDelTabulador(QAbstractScrollArea *area);

} // namespace tavia
