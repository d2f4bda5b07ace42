#pragma once

#include "proxy/normativa_versiones.h"
#include "tema/letra.h"

#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTextDocument>
#include <QVarLengthArray>
#include <QWidget>

namespace tavia::normativa {

// A stretch of the source text and where it lies in it (UTF-16 code units, end exclusive).
struct Trozo {
    QString texto;
    qsizetype desde = 0;
    qsizetype hasta = 0;

    bool operator==(const Trozo &) const = default;
};

enum class ClaseDePieza { texto, titulo, tabla, ocr, cita, procedencia };

// One piece of a legal text. Only a table has cells: one row per table line, header first.
struct PiezaDelTexto : Trozo {
    ClaseDePieza clase = ClaseDePieza::texto;
    QList<QList<Trozo>> celdas;

    bool operator==(const PiezaDelTexto &) const = default;
};

// The text cut into its pieces, in order and without overlap. One pass over the lines: the next
// fence and the next non-blank line are known for every line before the cut starts, and each line
// is classified by hand-written scanners, so a long line of blanks costs as much as its length.
QList<PiezaDelTexto> piezasDelTexto(const QString &texto);

// The cells of one table line.
QList<Trozo> celdasDe(const Trozo &linea);

// The stretch [desde, hasta) of the drawn text cut at the runs' borders, each part with the run's
// mark ("sale", "entra" or none: any other word is unchanged).
QList<TramoComparado> tramosEntre(const QList<TramoComparado> &tramos, qsizetype desde, qsizetype hasta);

// Which run marks a whole piece or cell spanning [desde, hasta): the first leaving or entering run
// that overlaps it with non-blank text there; -1 when none.
int queLePasa(const QList<TramoComparado> &tramos, const QString &texto, qsizetype desde, qsizetype hasta);

// Text in one style with marked spans, drawn from a read-only document built with character
// formats (nothing in it is read as markup). Without wrapping it is as wide as its longest line.
// A long wrapped text is neither built nor laid out until it is first drawn: until then its height
// is estimated from its length, so a long norm shows its first screen without laying out the rest.
class TextoMarcado : public QWidget {
    Q_OBJECT
public:
    TextoMarcado(QList<TramoComparado> tramos, const Estilo &estilo, bool envolver = true,
                 QWidget *padre = nullptr);
    ~TextoMarcado() override;

    const QList<TramoComparado> &tramos() const { return _tramos; }
    QString texto() const;
    const QTextDocument &documento() const;
    // Whether its height is still the estimate of a long text not yet drawn.
    bool estimado() const { return _perezoso && !_visto; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _envolver; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _construir();
    std::unique_ptr<QTextDocument> _hacerDocumento() const;
    void _llenar() const;
    void _ancho(qreal ancho) const;
    int _altoEstimado(int ancho) const;

    QList<TramoComparado> _tramos;
    Estilo _estilo;
    bool _envolver{};
    bool _largo = false;
    bool _perezoso = false;
    bool _visto = false;
    QList<int> _largos; // of each line, for the estimate and the natural width of a long text
    mutable bool _lleno = false;
    mutable std::optional<QSize> _ideal;
    // The document drawn, laid out at the width it is drawn at; a copy laid out at the last other
    // width a layout asked about; and the heights of the few other widths asked.
    mutable std::unique_ptr<QTextDocument> _doc;
    mutable std::unique_ptr<QTextDocument> _otro;
    mutable QVarLengthArray<QPoint, 4> _alturas;
};

// A legal text as a column of pieces: plain runs, titles, tables drawn as the chat draws them,
// OCR passages in a box, quotes and provenance notes. Given runs, the changes are marked over the
// characters they touch. The text is cut once per change of text, not on every paint.
class TextoConTablas : public QWidget {
    Q_OBJECT
public:
    using Parrafo = std::function<QWidget *(const QString &texto)>;

    // A text whose plain pieces `parrafo` draws (or the body style when it gives nothing).
    TextoConTablas(const QString &texto, Parrafo parrafo, QWidget *padre = nullptr);
    // A compared wording: the concatenation of the runs, plain pieces in `estilo`.
    TextoConTablas(const QList<TramoComparado> &tramos, const Estilo &estilo, QWidget *padre = nullptr);

    void setTexto(const QString &texto);
    void setTramos(const QList<TramoComparado> &tramos);

    const QList<PiezaDelTexto> &piezas() const { return _piezas; }
    // The widget that draws piece i.
    QWidget *vistaDe(int i) const;
    QString texto() const { return _texto; }

private:
    void _construir();

    QString _texto;
    std::optional<QList<TramoComparado>> _tramos;
    Parrafo _parrafo;
    Estilo _estilo;
    QList<PiezaDelTexto> _piezas;
    QList<QWidget *> _vistas;
};

} // namespace tavia::normativa
