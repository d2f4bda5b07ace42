#pragma once

#include "piezas/busqueda.h"
#include "proxy/normativa.h"
#include "tema/letra.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace tavia::normativa {

// The articles of a norm's index, or of a search inside it.
class ModeloDeArticulos : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol = Qt::DisplayRole) const override;

    void poner(const QList<ArticuloDelIndice> &articulos);
    // Appends the articles after those held: a later page of the same list.
    void agregar(const QList<ArticuloDelIndice> &articulos);
    const QList<ArticuloDelIndice> &articulos() const { return _articulos; }
    const ArticuloDelIndice &articulo(int fila) const { return _articulos[fila]; }

private:
    QList<ArticuloDelIndice> _articulos;
};

// A text cut into words with their advances, so that wrapping it at any width is arithmetic.
class Palabras {
public:
    Palabras() = default;
    Palabras(const QString &texto, const Estilo &estilo);
    // The lines the text takes at `ancho`, as [first word, end) pairs; a word wider than the
    // width stands alone on its line.
    QList<std::pair<int, int>> lineas(qreal ancho) const;
    int cuantasLineas(qreal ancho) const;
    QString linea(std::pair<int, int> l) const;
    bool vacio() const { return _palabras.isEmpty(); }

private:
    QStringList _palabras;
    std::vector<qreal> _anchos;
    qreal _blanco = 0;
};

// How one article row lays out at a width: the citation beside the text when the row has room
// for it and 160 more, else above it.
struct MaquetaDeArticulo {
    bool alLado = true;
    qreal anchoDeCita = 40;
    int lineasDeTexto = 0;
    int lineasDeFragmento = 0;
    int alto = 0;
};

// Paints the article rows: "Art. 12" in magenta mono, its epigraph (or its first words) and,
// in a search, the passage that matched, in italics. The measures of each row are kept per
// width, so that a resize of a long index costs arithmetic, not text layout.
class DelegadoDeArticulo : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRellenoH = 10;
    static constexpr qreal kRellenoV = 9;

    explicit DelegadoDeArticulo(QObject *padre = nullptr);

    MaquetaDeArticulo maqueta(const ArticuloDelIndice &a, qreal ancho) const;
    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &i) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const override;
    // The view's width, against which every row is measured.
    void setAncho(int ancho);
    // Forgets what was measured (new styles, new rows in place of old ones).
    void olvidar();
    // The height of one row at a width, from what is kept for the view's width when it is that one.
    int alto(const ArticuloDelIndice &a, int ancho) const;

    static Estilo estiloDeCita();
    static Estilo estiloDeTexto();
    static Estilo estiloDeFragmento();

private:
    struct Medidas {
        qreal cita = 0;
        Palabras texto;
        Palabras fragmento;
    };
    const Medidas &_medidas(const ArticuloDelIndice &a) const;
    // What a row's measures depend on: its citation, its text and its passage. Not its id, which
    // a row may lack or share with another (two passages of one article in a search).
    static QString _clave(const ArticuloDelIndice &a);

    int _ancho = 0;
    mutable QHash<QString, Medidas> _porTexto;
    mutable QHash<QString, int> _altos; // at _ancho
};

// The rows of an index: one Tab stop, arrows move between rows, Enter or a click opens one.
class IndiceDeArticulos : public FilasDeLista {
    Q_OBJECT
public:
    explicit IndiceDeArticulos(QWidget *padre = nullptr);

    DelegadoDeArticulo *delegado() const { return _delegado; }
    void setAlAbrir(std::function<void(const ArticuloDelIndice &)> alAbrir) { _alAbrir = std::move(alAbrir); }
    void abrir(int fila);
    void setModel(QAbstractItemModel *modelo) override;
    // The rows' total height at a width, summed once per width and list of rows.
    int heightForWidth(int w) const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    DelegadoDeArticulo *_delegado = nullptr;
    std::function<void(const ArticuloDelIndice &)> _alAbrir;
    struct Alto {
        const QAbstractItemModel *modelo = nullptr;
        int ancho = -1;
        int filas = -1;
        int generacion = -1;
        int total = 0;
    };
    mutable Alto _alto;
    int _generacion = 0;
};

} // namespace tavia::normativa
