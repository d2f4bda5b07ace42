#pragma once

#include "tema/letra.h"

#include <memory>
#include <QPoint>
#include <QRectF>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QWidget>

class QPainter;

namespace tavia {

// A widget that shows its text in lines says where they stand, in its coordinates: each from where
// its alignment puts it to its end (a text link's ring goes round them).
class ConLineas {
public:
    virtual ~ConLineas() = default;
    virtual QRectF cajaDeLasLineas() const = 0;
};

// The box the first `lineas` lines of `capa` take, moved by `origen`.
QRectF cajaDeLineas(const QTextLayout &capa, int lineas, QPointF origen = {});

// The heights a wrapped text gave for the last few widths it was asked for. A layout pass asks again
// and again for the same few widths, and each measure lays the text out: the owner keeps them
// until its text changes.
class AltosPorAncho {
public:
    // The height at `ancho`, measured by `medir(ancho)` when it is not kept.
    template <typename Medir> int de(int ancho, Medir &&medir) {
        for (const QPoint &a : _altos)
            if (a.x() == ancho)
                return a.y();
        const int alto = medir(ancho);
        if (_altos.size() == _altos.capacity())
            _altos.remove(0);
        _altos.append(QPoint(ancho, alto));
        return alto;
    }
    void olvidar() { _altos.clear(); }

private:
    QVarLengthArray<QPoint, 4> _altos; // x the width, y the height
};

namespace lineas {
// A text laid out in lines at one width, as Texto lays it out and draws it.
struct MaquetaDeLineas {
    qreal ancho = -1;
    std::unique_ptr<QTextLayout> layout;
    int visibles = 0;     // lines shown
    bool cortado = false; // more lines than shown
    QString ultima;       // the last line with its ellipsis, when cut
    qreal alto = 0;
};
// Lays `texto` out at `ancho` into `m`, at most `maximo` lines (0: all).
void maquetar(MaquetaDeLineas &m, const QString &texto, const Estilo &estilo, Qt::Alignment alineacion,
              int maximo, qreal ancho);
// Draws lines [desde, hasta) of `m` at `origen`, and the last shown line with its ellipsis when cut;
// `ancho` is the width the text is aligned in.
void pintarLineas(QPainter &p, MaquetaDeLineas &m, const QString &texto, const Estilo &estilo,
                  Qt::Alignment alineacion, QPointF origen, qreal ancho, int desde, int hasta);
} // namespace lineas

// Plain text in one of our styles, where QLabel falls short: fractional sizes with our line
// height, a cut after a number of lines with an ellipsis, and a report of whether the text
// needed more lines than it was given (for "Ver más"). The text is never read as markup.
// A long text without a cut (a norm's text) is not laid out until it is first drawn: until then
// its height is estimated from its lines' lengths, and a paint draws only the lines it covers.
class Texto : public QWidget, public ConLineas {
    Q_OBJECT
public:
    explicit Texto(const QString &texto = {}, const Estilo &estilo = Letra::manrope(14),
                   QWidget *padre = nullptr);

    void setTexto(const QString &texto);
    QString texto() const { return _texto; }
    void setEstilo(const Estilo &estilo);
    const Estilo &estilo() const { return _estilo; }
    // 0: as many lines as the text needs.
    void setMaximoDeLineas(int n);
    int maximoDeLineas() const { return _maximo; }
    void setAlineacion(Qt::Alignment a);

    // Whether the text needed more than maximoDeLineas lines at the current width.
    bool seSale() const { return _seSale; }
    // Lines drawn at the current width (after the cut).
    int lineas() const;
    // The lines drawn at the current width.
    QRectF cajaDeLasLineas() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    // Whether its height is still the estimate of a long text not yet drawn.
    bool estimado() const;

Q_SIGNALS:
    void seSaleCambio(bool seSale);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    using Maqueta = lineas::MaquetaDeLineas;
    const Maqueta &_maqueta(qreal ancho) const;
    int _altoEstimado(int ancho) const;
    void _cambio();
    void _informar();

    QString _texto;
    Estilo _estilo;
    int _maximo = 0;
    Qt::Alignment _alineacion = Qt::AlignLeft;
    bool _seSale = false;
    bool _visto = false; // drawn since its text last changed
    mutable Maqueta _cache;
    // The last layout made for a width other than the one drawn: taken when the text is drawn at
    // that width, so that each width is laid out once.
    mutable Maqueta _otra;
};

// A text of a few lines as Texto measures, lays out and draws it, for a widget that paints several
// texts itself instead of holding a widget for each. Not for long texts: it never estimates.
class LineasDeTexto {
public:
    explicit LineasDeTexto(const Estilo &estilo = Letra::manrope(14), int maximoDeLineas = 0);

    void setTexto(const QString &texto);
    const QString &texto() const { return _texto; }
    void setEstilo(const Estilo &estilo);
    const Estilo &estilo() const { return _estilo; }

    // What Texto answers with the same text, style and cut.
    QSize sizeHint() const;
    QSize minimumSizeHint() const;
    int heightForWidth(int w) const;
    // Laid out at the box's width and drawn from its top left; `color` where the style has none.
    void pintar(QPainter &p, const QRect &caja, const QColor &color) const;

private:
    void _olvidar();

    QString _texto;
    Estilo _estilo;
    int _maximo = 0;
    mutable lineas::MaquetaDeLineas _maqueta;
    mutable AltosPorAncho _altos;
    mutable qreal _natural = -1;
    mutable int _masLarga = -1;
};

} // namespace tavia
