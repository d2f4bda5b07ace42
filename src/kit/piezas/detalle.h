#pragma once

#include "common/response_model.h"
#include "piezas/caja.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "tema/colores.h"

#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QTextLayout>
#include <QWidget>

namespace tavia {

class DeDonde;
class ConIrArriba;

// What a back link says to assistive technology: "Volver a " and the place, joined as Spanish
// joins them. "a el" contracts to "al" before the article ("Volver al artículo"), never before a
// name that begins with a capital "El", which keeps its article whole ("Volver a El Oro").
QString etiquetaDeVuelta(const QString &lugar);

// The back link of a detail page: a left chevron and the label; "Volver a …" for assistive
// technology. A tap closes the page when it is not its destination's root.
class EnlaceDeVuelta : public Pulsable {
    Q_OBJECT
public:
    explicit EnlaceDeVuelta(QWidget *padre = nullptr);
    void setTexto(const QString &texto);
    QString texto() const { return _texto; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _texto;
};

// The header of a detail page: the back link, then the title (two lines at most).
class CabeceraDeDetalle : public QWidget {
    Q_OBJECT
public:
    CabeceraDeDetalle(const QString &titulo, bool tituloMono, const QString &volverA,
                      QWidget *padre = nullptr);

    // The label now shown: the one the page was opened with, else volverA.
    QString etiqueta() const;
    EnlaceDeVuelta *vuelta() const { return _vuelta; }
    Texto *titulo() const { return _titulo; }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _leerEtiqueta();
    void _volver();

    QString _volverA;
    EnlaceDeVuelta *_vuelta = nullptr;
    Texto *_titulo = nullptr;
    QPointer<DeDonde> _marcador;
    QMetaObject::Connection _conexion;
};

// The scrolling body of a detail page: the blocks 12 apart in the content column, with the
// "Volver al inicio" button over it.
class CuerpoDeDetalle : public QWidget {
    Q_OBJECT
public:
    CuerpoDeDetalle(const QList<QWidget *> &hijos, bool seleccionable = false,
                    std::optional<qreal> anchoMaximo = std::nullopt, QWidget *padre = nullptr);

    QScrollArea *vista() const { return _vista; }
    ConIrArriba *irArriba() const { return _irArriba; }
    bool seleccionable() const { return _seleccionable; }
    // The side padding in force at the current window size.
    int margenDeLado() const;

private:
    void _ajustarMargen();

    QScrollArea *_vista = nullptr;
    ConIrArriba *_irArriba = nullptr;
    QWidget *_margen = nullptr;
    bool _seleccionable{};
    std::optional<qreal> _anchoMaximo;
};

struct OpcionesDeDetalle {
    QString titulo;
    bool tituloMono = false;
    bool seleccionable = false;
    std::optional<qreal> anchoMaximo;
    QString volverA; // the back label when the page was opened without one
};

// The frame of every detail page: header, then the body filling the rest.
class PantallaDeDetalle : public QWidget {
    Q_OBJECT
public:
    PantallaDeDetalle(const OpcionesDeDetalle &opciones, const QList<QWidget *> &hijos,
                      QWidget *padre = nullptr);

    CabeceraDeDetalle *cabecera() const { return _cabecera; }
    CuerpoDeDetalle *cuerpo() const { return _cuerpo; }

private:
    CabeceraDeDetalle *_cabecera = nullptr;
    CuerpoDeDetalle *_cuerpo = nullptr;
};

// The standard card: surface fill, 1-pixel border (Colores.borde unless given), radius 12.
class Tarjeta : public Caja {
    Q_OBJECT
public:
    Tarjeta(QWidget *hijo, std::optional<Tinta> colorDeBorde = std::nullopt, const QMarginsF &relleno = {},
            QWidget *padre = nullptr);
};

// A section label in small upper-case mono, optionally followed by a value or an element.
class Rotulo : public QWidget {
    Q_OBJECT
public:
    struct Opciones {
        std::optional<Tinta> color; // Colores.magenta when absent
        bool negrita = false;
        std::optional<QString> valor;
        QWidget *elemento = nullptr; // shown instead of valor
    };
    explicit Rotulo(const QString &texto, const Opciones &opciones, QWidget *padre = nullptr);
    explicit Rotulo(const QString &texto, QWidget *padre = nullptr) : Rotulo(texto, Opciones{}, padre) {}

    Texto *etiqueta() const { return _etiqueta; }
    Texto *valor() const { return _valor; }

private:
    Texto *_etiqueta = nullptr;
    Texto *_valor = nullptr;
    QWidget *_derecha = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;
};

// A centred magenta link, at least 44 high.
class EnlaceCentrado : public Pulsable {
    Q_OBJECT
public:
    EnlaceCentrado(const QString &texto, std::function<void()> alPulsar, qreal tamano = 12.5,
                   qreal rellenoVertical = 8, QWidget *padre = nullptr);
    // Its text and its accessible name.
    void setTexto(const QString &texto);

private:
    Texto *_texto = nullptr;
};

// The sentence a detail page shows when its data could not be loaded.
class TextoDeFallo : public Texto {
    Q_OBJECT
public:
    explicit TextoDeFallo(const QString &texto, QWidget *padre = nullptr);
};

// One run of a body text with its own weight or colour on top of the body's style.
struct Tramo {
    QString texto;
    std::optional<int> peso;
    std::optional<Tinta> color;
};

// A paragraph of runs in one base style, wrapped at the width, never read as markup.
class TextoConTramos : public QWidget, public ConLineas {
    Q_OBJECT
public:
    TextoConTramos(const QList<Tramo> &tramos, const Estilo &estilo, QWidget *padre = nullptr);
    QString texto() const;
    QRectF cajaDeLasLineas() const override;
    const QList<Tramo> &tramos() const { return _tramos; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::unique_ptr<QTextLayout> _maqueta(qreal ancho, const Colores &c) const;
    QList<Tramo> _tramos;
    Estilo _estilo;
    // Its text never changes: the heights measured at a few widths and its width on one line (-1
    // until measured) are kept, as layouts ask again and again.
    mutable AltosPorAncho _altos;
    mutable qreal _natural = -1;
};

// The warning triangle, an optional gold title and the body.
class ContenidoDeAviso : public QWidget {
    Q_OBJECT
public:
    ContenidoDeAviso(const std::optional<QString> &titulo, const QList<Tramo> &texto,
                     QWidget *padre = nullptr);
    ContenidoDeAviso(const std::optional<QString> &titulo, const QString &texto, QWidget *padre = nullptr)
        : ContenidoDeAviso(titulo, QList<Tramo>{Tramo{texto, std::nullopt, std::nullopt}}, padre) {}
};

// The gold notice card, with an optional button under its content.
class AvisoDorado : public Tarjeta {
    Q_OBJECT
public:
    AvisoDorado(const std::optional<QString> &titulo, const QList<Tramo> &texto, QWidget *boton = nullptr,
                QWidget *padre = nullptr);
    AvisoDorado(const std::optional<QString> &titulo, const QString &texto, QWidget *boton = nullptr,
                QWidget *padre = nullptr)
        : AvisoDorado(titulo, QList<Tramo>{Tramo{texto, std::nullopt, std::nullopt}}, boton, padre) {}
};

// The texts of the server's messages in order, empty ones dropped, joined by one blank;
// `porDefecto` when nothing is left.
QString loQueDijo(const QList<svc::Message> &mensajes, const QString &porDefecto);

} // namespace tavia
