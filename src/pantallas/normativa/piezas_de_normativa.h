#pragma once

#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "proxy/normativa.h"
#include "tema/colores.h"
#include "tema/letra.h"

#include <QFuture>
#include <QLayout>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavia {
class Caja;
class Texto;
} // namespace tavia

class QPainter;

namespace tavia::normativa {

// Where items of sizes `tamanos` fall, placed left to right `entre` apart and wrapped at the width
// of `r` onto lines `entreLineas` apart, each aligned in its line as `vertical` says. An item wider
// than `r` takes its width and the height `altoPara(indice, ancho)` gives. The boxes come in the
// items' order, with the height used.
struct Saltos {
    QList<QRect> cajas;
    int alto = 0;
};
Saltos saltarEnLineas(QList<QSize> tamanos, const std::function<int(qsizetype, int)> &altoPara,
                      const QRect &r, int entre, int entreLineas, Qt::Alignment vertical);

// A row that wraps its items onto more lines when narrow; an item wider than the row takes the
// row's width and the height it needs there.
class FilaQueSalta : public QLayout {
public:
    FilaQueSalta(QWidget *padre, int entre, int entreLineas, Qt::Alignment vertical = Qt::AlignVCenter);
    ~FilaQueSalta() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int i) const override;
    QLayoutItem *takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &r) override;

private:
    int _disponer(const QRect &r, bool colocar) const;

    QList<QLayoutItem *> _items;
    int _entre{};
    int _entreLineas{};
    Qt::Alignment _vertical;
};

// The validity pill of a norm: a green dot on a tinted pill while it applies, a red cross on a
// bordered one when it was repealed or struck down; nothing without a validity code.
class PastillaDeVigencia : public QWidget {
    Q_OBJECT
public:
    explicit PastillaDeVigencia(const std::optional<NormativaEstado> &estado, bool grande = false,
                                QWidget *padre = nullptr);
    bool vacia() const { return !_estado || !_estado->vigencia; }
    bool noRige() const { return _estado && _estado->noRige(); }
    QString texto() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<NormativaEstado> _estado;
    bool _grande{};
};

// The validity pill's size and drawing, for a list that paints its rows; nothing without a
// validity code.
QSize tamanoDePastilla(const std::optional<NormativaEstado> &estado, bool grande);
void pintarPastilla(QPainter &p, const QRect &caja, const NormativaEstado &estado, bool grande,
                    const Colores &c);

// A disclaimer: tinted box with a red (or gold) rule down its left edge.
class Descargo : public QWidget {
    Q_OBJECT
public:
    explicit Descargo(const QString &texto, bool oro = false, QWidget *padre = nullptr);
    QString texto() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Texto *_texto = nullptr;
    bool _oro{};
};

// A text cut into its non-blank lines, each drawn as one paragraph, 10 apart.
class Parrafos : public QWidget {
    Q_OBJECT
public:
    Parrafos(const QString &texto, const Estilo &estilo, QWidget *padre = nullptr);
    static QStringList partir(const QString &texto);
};

// A sunken box around its content; with an action the whole box is a tap target.
QWidget *hundida(QWidget *contenido, const QMarginsF &relleno, std::optional<Tinta> borde = std::nullopt,
                 std::optional<Tinta> relleno_ = std::nullopt, std::function<void()> alPulsar = {},
                 const QString &etiqueta = {});

// The secondary button of the legislation pages.
class BotonDeTarjeta : public Pulsable {
    Q_OBJECT
public:
    BotonDeTarjeta(const QString &texto, std::function<void()> alPulsar,
                   std::optional<Tinta> borde = std::nullopt, QWidget *padre = nullptr);
};

// The body of a detail page: the main items and, when there are side items, a side column of 290
// at the right on wide windows or under the main one on narrow ones.
QWidget *alLado(const QList<QWidget *> &lado, const QList<QWidget *> &principal);

// The norms a consultation cites, one group per norm in the order of first citation.
struct GrupoDeCitas {
    QString clave;
    QList<ConsultaNorma> conArticulo;
    QString nombre;
    QList<ConsultaNorma> normas;
};
QList<GrupoDeCitas> agrupadasPorNorma(const QList<ConsultaNorma> &citas);

// The cited norms, grouped: a group with article citations shows the norm's name and one link
// per article; otherwise one link in full. A citation without its norm's slug is plain text.
class CitasAgrupadas : public QWidget {
    Q_OBJECT
public:
    CitasAgrupadas(const QList<ConsultaNorma> &citas, std::optional<GrupoDeCitas> grupo,
                   const QString &deDonde, QWidget *padre = nullptr);
    // The texts shown, links and plain, in reading order.
    QStringList textos() const;
    QList<Pulsable *> enlaces() const { return _enlaces; }

private:
    void _grupo(QVBoxLayout *columna, const GrupoDeCitas &g);

    QString _deDonde;
    QStringList _textos;
    QList<Pulsable *> _enlaces;
};

// Opens one wording of an article: pushed over the current page, or in its place (keeping the
// page's back label) with `reemplazar`.
QFuture<void> abrirRedaccion(QWidget *contexto, qint64 id,
                             const std::optional<QString> &articulo = std::nullopt,
                             const std::optional<QString> &desde = std::nullopt, bool reemplazar = false);
// Puts an article page in the place of the current one, keeping its back label.
QFuture<void> sustituir(QWidget *contexto, const rutas::Articulo &articulo);

} // namespace tavia::normativa
