#pragma once

// The painted pieces of the statistics page: the trend chart with its legend, one bar row, and
// the heat table. Each paints from data prepared when its answer arrives; painting only reads.

#include "formulas.h"
#include "piezas/pulsable.h"
#include "tema/colores.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavia::jurimetria {

using Abrir = std::function<void(const Apertura &)>;

// The percentages by year, with a tap target on each year's column and on each value. The chart's
// box is kAltoDelGrafico high; the widget starts kSobreElGrafico above it, where the labels of
// values near 100 % stand past the box, so that they are not cut (whoever lays it out takes that
// room from the space above).
class GraficoDeTendencia : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSobreElGrafico = 8;

    explicit GraficoDeTendencia(Abrir abrir, QWidget *padre = nullptr);
    void poner(const Tendencia &t);
    // The targets, columns first, then the values series by series.
    const QList<Pulsable *> &blancos() const { return _blancos; }
    // The chart's box within the widget.
    QRect caja() const { return QRect(0, kSobreElGrafico, width(), int(kAltoDelGrafico)); }

    QSize sizeHint() const override { return {320, int(kAltoDelGrafico) + kSobreElGrafico}; }
    QSize minimumSizeHint() const override { return {0, int(kAltoDelGrafico) + kSobreElGrafico}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _colocar();

    Abrir _abrir;
    Tendencia _t;
    QList<Pulsable *> _blancos;
};

// The legend's samples and labels in one row.
class LeyendaDeTendencia : public QWidget {
    Q_OBJECT
public:
    struct Entrada {
        QColor Colores::*color = nullptr;
        bool discontinua{};
        QString texto;
    };
    explicit LeyendaDeTendencia(QWidget *padre = nullptr);
    void poner(const QList<Entrada> &entradas);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<Entrada> _entradas;
};

// One bar row: lead, name, bar and numbers. The row toggles its children or opens its cases; the
// numbers and the base can be targets of their own.
class FilaDeBarras : public Pulsable {
    Q_OBJECT
public:
    FilaDeBarras(const FilaDeBarra &fila, Abrir abrir, std::function<void()> alternar,
                 QWidget *padre = nullptr);
    const FilaDeBarra &fila() const { return _fila; }
    Pulsable *numeros() const { return _numeros; }
    Pulsable *base() const { return _base; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    struct Partes {
        QRectF lead, nombre, barra, numeros, porciento, cuenta, base;
    };
    Partes _partes() const;
    bool _telefono() const;

    FilaDeBarra _fila;
    Pulsable *_numeros = nullptr;
    Pulsable *_base = nullptr;
};

// A heat table in one widget: rows against senses, each cell tinted by its count. The colours,
// texts and row places are worked out when the table is given; painting draws only the rows in
// view. From the keyboard the arrows move between cells and Enter or Space opens one (or, on a
// row's name, opens or closes its children); the table names the current cell to screen readers.
class TablaDeCalor : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAltoDeFila = 33; // a 30-high cell with 1.5 around it

    TablaDeCalor(Abrir abrir, std::function<void(const QString &clave)> alternar, QWidget *padre = nullptr);
    void poner(const MapaDeCalor &mapa);
    const MapaDeCalor &mapa() const { return _mapa; }
    // The width the first column takes beside a block this wide.
    void setAnchoDisponible(double ancho);
    // Moves the keyboard's cell; column -1 is the rows' names.
    void irA(int fila, int columna);
    int fila() const { return _fila; }
    int columna() const { return _columna; }
    // What Enter does on the current cell.
    void activar();
    QString nombreDelActual() const;
    // Whether the keyboard's ring shows round the current cell: the keyboard put the focus here.
    bool conAnillo() const { return hasFocus() && _focoDelTeclado; }
    // Where the current cell stands, in the table's coordinates.
    QRect cajaDelActual() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    QRectF _caja(int fila, int columna) const;
    void _decir();

    Abrir _abrir;
    std::function<void(const QString &)> _alternar;
    MapaDeCalor _mapa;
    QList<QList<double>> _alfas; // per row and column, worked out once per answer
    // A cell's tinted shape, rasterised once per tint, corner and place on the pixel grid: painting
    // a cell is then a copy instead of filling a rounded outline again.
    QHash<quint64, QImage> _formas;
    const QImage &_forma(const QColor &color, QSizeF enDispositivo, QPointF fase, double radio,
                         double escala);
    double _primera = 140;
    double _altoDeCabecera = 20;
    bool _telefono = false;
    double _anchoDisponible = 600;
    int _fila = 0;
    int _columna = 0;
    bool _focoDelTeclado = false;
};

} // namespace tavia::jurimetria
