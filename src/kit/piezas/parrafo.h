#pragma once

#include "piezas/chips.h"
#include "piezas/enlaces_al_puntero.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "tema/letra.h"

#include <functional>
#include <memory>
#include <optional>
#include <QTextDocument>
#include <QWidget>

class QGraphicsOpacityEffect;
class QTextLayout;

namespace tavia {

class Texto;

// One piece of a paragraph: its own weight, colour and underline, and an action when it is a link.
struct Trozo {
    QString texto;
    std::optional<int> peso;
    std::optional<Tinta> color;
    bool subrayado = false;
    std::function<void()> alPulsar;
    bool discontinuo = false; // a dashed underline in the piece's colour, drawn by the paragraph
    bool cursiva = false;
    // Drawn as a pill of this look holding the piece's text, inside the line (its own text is
    // ignored); the paragraph's text still reads the piece's text there.
    std::optional<AspectoDeBurbuja> burbuja;
};

// A paragraph of pieces in one style, wrapped as one text, whose link pieces can be tapped. Built
// through QTextCursor from plain pieces: nothing in it is read as markup.
class Parrafo : public EnlacesAlPuntero, public ConLineas {
    Q_OBJECT
public:
    Parrafo(QList<Trozo> trozos, const Estilo &estilo, QWidget *padre = nullptr);
    ~Parrafo() override;

    QString texto() const;
    void setTrozos(QList<Trozo> trozos);
    void setAlineacion(Qt::Alignment a);
    // The link pieces' texts, in order, and a tap on one of them (assistive technology and tests).
    QStringList enlaces() const;
    void pulsarEnlace(int i) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QRectF cajaDeLasLineas() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    int enlaceEn(const QPointF &p) const override;

private:
    void _construir();
    void _pintarDiscontinuos(QPainter &p);
    void _alAncho(qreal ancho) const;
    void _guardarLineas(int ancho) const;
    void _alAnchoParaPintar() const;
    std::optional<QSize> _enteroSinMaquetar() const;
    QTextLayout *_renglones() const;
    int _altoEnRenglones(int ancho) const;
    int _altoDeLineas(qint64 lineas) const;

    QList<Trozo> _trozos;
    Estilo _estilo;
    Qt::Alignment _alineacion = Qt::AlignLeft;
    mutable QTextDocument _doc;
    // Since the text last changed: heights by width narrower than the text unwrapped, and the
    // size of the text unwrapped, which is its height at any width as wide or wider.
    mutable AltosPorAncho _alturas;
    mutable std::optional<QSize> _ideal;
    // The widths from `desde` to `hasta` break the lines as the layout at `hasta` did.
    struct Lineas {
        int desde = 0;
        int hasta = 0;
        int alto = 0;
    };
    mutable QVarLengthArray<Lineas, 4> _lineas;
    mutable bool _maquetado = false; // laid out at the document's width since its text changed
    // The text shaped once, apart from the document, whose lines are broken again for each width
    // a height is asked at; made at the first such question, none where it cannot stand for the
    // document's own layout.
    mutable std::unique_ptr<QTextLayout> _renglonesHechos;
    mutable bool _sinRenglones = false;
    mutable int _anchoEntero = 0; // the shaped text's width unwrapped
    QObject *_burbujas = nullptr; // draws the pill pieces, made for the first one
};

class BotonMagenta;

// The primary button of the signed-out forms, drawn at half opacity while it has no action when
// `atenuar` is set.
class BotonDeFormulario : public QWidget {
    Q_OBJECT
public:
    BotonDeFormulario(const QString &texto, qreal radio, bool atenuar, QWidget *padre = nullptr);

    void setTexto(const QString &texto);
    QString texto() const;
    void setAlPulsar(std::function<void()> alPulsar);
    bool activo() const;
    // Whether it is drawn dimmed now.
    bool atenuado() const;
    BotonMagenta *boton() const { return _boton; }
    void pulsar();

private:
    BotonMagenta *_boton = nullptr;
    QGraphicsOpacityEffect *_opacidad = nullptr;
    bool _atenuar{};
};

// A text that can be tapped: the text in its style, at least 44 high, labelled with the text.
class Enlace : public Pulsable {
    Q_OBJECT
public:
    Enlace(const QString &texto, const Estilo &estilo, std::function<void()> alPulsar,
           QWidget *padre = nullptr);
    void setTexto(const QString &texto);
    QString texto() const;

private:
    Texto *_texto = nullptr;
};

// Marks a widget as a live region for assistive technology, and tells it that the region has
// something new to say.
void marcarComoAviso(QWidget *w);
void anunciar(QWidget *w);

// Drops the keyboard focus when it sits inside `w`.
void soltarElFoco(QWidget *w);

namespace paraPruebas {
// Calls `ver(parrafo, ancho)` each time a paragraph lays its document out at a width (-1:
// unwrapped), as it is drawn; an empty function stops it.
void verMaquetaciones(std::function<void(const Parrafo *, qreal)> ver);
} // namespace paraPruebas

} // namespace tavia
