#pragma once

#include "piezas/pulsable.h"
#include "tema/colores.h"
#include "tema/letra.h"

#include <functional>
#include <optional>
#include <QLineEdit>
#include <QString>
#include <QWidget>

class QPainter;

namespace tavia {

// ---- Decision texts -------------------------------------------------------------------------

// How a court's decision went for the one who asked: "bien", "medio", "mal", or nothing when
// the text is not one of the known forms.
std::optional<QString> sentidoDeLaCelda(const QString &texto);

// A decision that did not rule on the merits.
bool esSinFondo(const QString &texto);
// The same for a result that may come as its code ("sin-fondo") as well as its sentence.
bool esResultadoSinFondo(const QString &resultadoOCodigo);

// ---- Chips of the filter rows -----------------------------------------------------------------

// A rounded chip that opens a picker.
class ChipDesplegable : public Pulsable {
    Q_OBJECT
public:
    ChipDesplegable(const QString &texto, std::function<void()> alPulsar, bool sinFlecha = false,
                    QWidget *padre = nullptr);
    QString texto() const { return _texto; }
    bool sinFlecha() const { return _sinFlecha; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _texto;
    bool _sinFlecha{};
};

// A filter that is set: a light-gold chip that either changes its value or removes it.
class ChipPuesto : public Pulsable {
    Q_OBJECT
public:
    ChipPuesto(const QString &texto, std::function<void()> alPulsar, bool cambiable = false,
               QWidget *padre = nullptr);
    QString texto() const { return _texto; }
    bool cambiable() const { return _cambiable; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _texto;
    bool _cambiable{};
};

// The favourites switch of a filter row.
class ChipFavoritos : public Pulsable {
    Q_OBJECT
public:
    ChipFavoritos(bool activo, std::function<void()> alPulsar, QWidget *padre = nullptr);
    bool activo() const { return _activo; }
    void setActivo(bool activo);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _activo{};
};

// The round tick of option lists.
class Redondita : public QWidget {
    Q_OBJECT
public:
    explicit Redondita(bool elegida = false, QWidget *padre = nullptr);
    bool elegida() const { return _elegida; }
    void setElegida(bool elegida);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _elegida{};
};

// The small filter field of option lists; reports the whole text on every change. Assistive
// technology reads it by its hint, without the ellipsis.
class CajaDeFiltrar : public QWidget {
    Q_OBJECT
public:
    CajaDeFiltrar(const QString &pista, std::function<void(const QString &)> alCambiar,
                  QWidget *padre = nullptr);
    QLineEdit *campo() const { return _campo; }
    QString pista() const { return _campo->placeholderText(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *_campo = nullptr;
};

// ---- Result pills -----------------------------------------------------------------------------

// How one pill is drawn: the private body that every pill shares.
struct AspectoDeBurbuja {
    QString texto;
    Tinta colorDeTexto = &Colores::texto;
    qreal tamano = 12;
    std::optional<Tinta> colorDeFondo;
    std::optional<Tinta> colorDeBorde;
    bool discontinua = false;
    int peso = 600;
    qreal rellenoVertical = 3;
    // Only the archived badge departs from these.
    qreal rellenoHorizontal = 9;
    bool mono = false;
    qreal em = 0;

    Estilo estilo() const;
};

// Paints a pill filling `caja`; the pill widgets and the rows of painted lists share it.
void pintarBurbuja(QPainter &p, const QRectF &caja, const AspectoDeBurbuja &a, const Colores &c);

// A painted pill; the three kinds below only choose its look.
class Burbuja : public QWidget {
    Q_OBJECT
public:
    const AspectoDeBurbuja &aspecto() const { return _aspecto; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    explicit Burbuja(QWidget *padre) : QWidget(padre) {}
    void ponerAspecto(AspectoDeBurbuja a);
    void paintEvent(QPaintEvent *) override;

private:
    AspectoDeBurbuja _aspecto;
};

struct OpcionesDePildora {
    std::optional<QString> etiqueta; // shown instead of the decision text when not blank
    // The result's code, when the record gives one beside its text: it, not the text, says whether
    // the decision went against the claim or did not rule on the merits.
    std::optional<QString> codigo;
    bool casacion = false;
    bool apelacion = false;
    bool neutra = false;
    qreal tamano = 12;
};

// How a court decided.
class Pildora : public Burbuja {
    Q_OBJECT
public:
    explicit Pildora(const std::optional<QString> &resultado, const OpcionesDePildora &opciones = {},
                     QWidget *padre = nullptr);

    // The look for the given fields, worked out without a widget.
    static AspectoDeBurbuja aspectoPara(const std::optional<QString> &resultado,
                                        const OpcionesDePildora &opciones);
};

// A decision without a ruling on the merits.
class BurbujaGris : public Burbuja {
    Q_OBJECT
public:
    explicit BurbujaGris(const QString &texto, qreal tamano = 12, QWidget *padre = nullptr);
    static AspectoDeBurbuja aspectoPara(const QString &texto, qreal tamano);
};

// The "ARCHIVADO" badge of an archived case.
class Archivado : public Burbuja {
    Q_OBJECT
public:
    explicit Archivado(QWidget *padre = nullptr);
};

} // namespace tavia
