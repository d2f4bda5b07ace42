#pragma once

#include "piezas/chips.h"
#include "tema/letra.h"

#include <functional>
#include <optional>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QWidget>

class QScrollArea;
class QTextCursor;

namespace tavia {

class LienzoConEnlaces;

// What a caller lays over a cell's own style; what it leaves empty stays as the cell has it.
struct EstiloDeCelda {
    std::optional<Tinta> color;
    std::optional<QColor> fondo;
    std::optional<int> peso;
    std::optional<bool> cursiva;

    bool operator==(const EstiloDeCelda &) const = default;
};

// One entry per row, header first, each with one entry per cell; a row or a cell beyond the list
// has no style of its own.
using EstilosDeTabla = QList<std::optional<QList<std::optional<EstiloDeCelda>>>>;

// The rules of the tables that answers and norms carry: which columns hold outcomes, how a cell is
// measured, and how the width is shared among the columns. Pure functions over the cell texts.
namespace tabla {

// The cell without its "**", trimmed.
QString textoLimpio(const QString &celda);
// Trial numbers, Constitutional Court numbers and dates, which take the identifier font.
bool esDato(const QString &limpio);
// One flag per column of the header row: every body row's cell in it is empty or an outcome. A
// table without body rows has no such column.
QList<bool> columnasDeResultado(const QList<QStringList> &filas);

// The styles in which cells are measured.
enum class Medida { cabecera, pildora, dato, datoNegrita, texto, textoNegrita };
Estilo estiloDe(Medida m);
// The width of the text laid out on one line in the style of `m`, with the fonts in force.
qreal medirConLasFuentes(const QString &texto, Medida m);
using Medidor = std::function<qreal(const QString &texto, Medida m)>;

// What one cell asks of its column: room for its widest word (a pill as a whole), and room for its
// whole text on one line.
struct Medidas {
    qreal minimo = 0;
    qreal unaLinea = 0;

    bool operator==(const Medidas &) const = default;
};
Medidas medirCelda(const QString &celda, bool cabecera, bool resultado, qreal escala, const Medidor &medir);

// The widths of the columns, given the largest of what each column's cells ask, the smallest width
// of any column and the width offered. No columns, no widths.
QList<qreal> repartir(const QList<Medidas> &columnas, qreal anchoMinimo, qreal disponible);
QList<qreal> anchosDeLasColumnas(const QList<QStringList> &filas, const QList<bool> &resultado, qreal escala,
                                 qreal anchoMinimo, qreal disponible,
                                 const Medidor &medir = medirConLasFuentes);

} // namespace tabla

// The outcome of a result cell as a pill: green when favourable, red when not, gold otherwise.
class PildoraDelChat : public Burbuja {
    Q_OBJECT
public:
    explicit PildoraDelChat(const QString &texto, QWidget *padre = nullptr);
    static AspectoDeBurbuja aspectoPara(const QString &texto);
};

// A table as chat answers draw theirs: header cells in capitals, result columns as pills, trial
// numbers and dates in the identifier font, the columns sized by the chat's rule, in a strip that
// scrolls sideways when the table is wider than its place. Rows come cut into cells, header
// first; the header row sets the number of columns. Without a header row, or with a header row
// of no cells, it draws nothing. Links are off unless a writer makes them.
class TablaComoLaDelChat : public QWidget {
    Q_OBJECT
public:
    // Writes body cell (fila, columna), whose text is `texto`, at the cursor, over the cell's format;
    // `base` is the cell's text style. Links it makes are anchors whose href is the caller's token.
    using Escritor = std::function<void(QTextCursor &cursor, int fila, int columna, const QString &texto,
                                        const QTextCharFormat &formato, const Estilo &base)>;
    struct Opciones {
        qreal anchoMinimo = 124;
        Escritor escribir;      // empty: the text with its marks, never a link
        bool conEnlaces = true; // the writer may make links (false spares looking for them)
        // Every column at least as wide as its header on one line: a table narrower than its
        // place then scrolls sideways with its headers whole instead of wrapping them.
        bool cabeceraEnUnaLinea = false;
    };

    explicit TablaComoLaDelChat(QList<QStringList> filas, EstilosDeTabla estilos = {},
                                QWidget *padre = nullptr);
    TablaComoLaDelChat(QList<QStringList> filas, EstilosDeTabla estilos, Opciones opciones,
                       QWidget *padre = nullptr);
    ~TablaComoLaDelChat() override;

    // New rows: cells whose text, kind and style are unchanged keep what they had made.
    void poner(QList<QStringList> filas, EstilosDeTabla estilos = {});
    // Every cell made again (the writer's links changed).
    void rehacer();
    // Another writer for the same rows, whose runs differ only in the body cells listed (row,
    // column): those are written again by it, and the rest stays as made: the pills, the header,
    // the other cells and the column widths, which follow from the texts alone.
    void cambiarElEscritor(Escritor escribir, bool conEnlaces, const QList<QPair<int, int>> &celdas);

    const QList<QStringList> &filas() const;
    int columnas() const;
    QList<bool> resultado() const;
    // The column widths at the current width.
    QList<qreal> anchos() const;
    QScrollArea *franja() const { return _franja; }
    // Whether the keyboard may stop at the strip when the table is wider than its place: a table
    // shown in place of one not made yet stays out of the keyboard's path until it is.
    void setConParadas(bool conParadas);
    LienzoConEnlaces *lienzo() const;
    // A cell as drawn: its text, or a pill's.
    QString textoDeCelda(int fila, int columna) const;
    bool esPildora(int fila, int columna) const;
    // The format of the first run of a cell's text (a pill's has only its font).
    QTextCharFormat formatoDeCelda(int fila, int columna) const;
    Qt::Alignment alineacionDeCelda(int fila, int columna) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void enlacePulsado(const QString &ancla);
    // The strip started or stopped taking the keyboard, as the table came to fit its place or not:
    // a page that puts the table's stops in the keyboard's path puts them again.
    void paradasCambiadas();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    class Lienzo;
    void _acomodar();
    void _ponerLaParada(bool toma);

    Lienzo *_lienzo = nullptr;
    QScrollArea *_franja = nullptr;
    QWidget *_anillo = nullptr;
    bool _conParadas = true;
};

} // namespace tavia
