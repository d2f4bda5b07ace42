#pragma once

#include "piezas/busqueda.h"
#include "proxy/normativa.h"
#include "tema/letra.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tavia::normativa {

// The articles of a norm's index, or of a search inside it, with what the last page of it said (its
// total, its next page, its sentences). The list is held here only: a page appended to it is
// appended, never copied with the rows before it.
class ModeloDeArticulos : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol = Qt::DisplayRole) const override;

    // A new list, or none.
    void setArticulado(std::optional<Articulado> articulado);
    // A later page of the same list: its rows after those held, the rest from it.
    void agregarPagina(const Articulado &pagina);
    const std::optional<Articulado> &articulado() const { return _articulado; }

    void poner(const QList<ArticuloDelIndice> &articulos);
    // Appends the articles after those held: a later page of the same list.
    void agregar(const QList<ArticuloDelIndice> &articulos);
    const QList<ArticuloDelIndice> &articulos() const;
    const ArticuloDelIndice &articulo(int fila) const { return _articulado->articulos[fila]; }

private:
    std::optional<Articulado> _articulado;
};

// A text cut into words with their advances, so that wrapping it at any width is arithmetic.
class Palabras {
public:
    Palabras() = default;
    // `conTextos` false keeps the advances alone: enough to count lines, not to draw them.
    Palabras(const QString &texto, const Estilo &estilo, bool conTextos = true);
    // The lines the text takes at `ancho`, as [first word, end) pairs; a word wider than the
    // width stands alone on its line.
    QList<std::pair<int, int>> lineas(qreal ancho) const;
    int cuantasLineas(qreal ancho) const;
    QString linea(std::pair<int, int> l) const;
    bool vacio() const { return _anchos.empty(); }

private:
    QStringList _palabras;
    std::vector<float> _anchos;
    qreal _blanco = 0;
    qreal _enUnaLinea = 0; // the whole text's advance on one line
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
// in a search, the passage that matched, in italics. The advances of each row's words are taken
// once, when the row is first measured, and its height is kept for the view's width: a page of
// rows costs the rows it adds, and a resize of a long index costs arithmetic, not text layout.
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
    // Forgets what was measured (another list, new rows in place of old ones).
    void olvidar();
    // The height of row `fila` of `modelo` at a width; kept when it is the view's width.
    int alto(const ModeloDeArticulos &modelo, int fila, int ancho) const;

    static Estilo estiloDeCita();
    static Estilo estiloDeTexto();
    static Estilo estiloDeFragmento();

private:
    struct Medidas {
        qreal cita = 0;
        Palabras texto;
        Palabras fragmento;
    };
    Medidas _medir(const ArticuloDelIndice &a, bool conTextos) const;
    MaquetaDeArticulo _maqueta(const Medidas &m, qreal ancho) const;
    const Medidas &_medidasDeFila(const ModeloDeArticulos &modelo, int fila) const;

    int _ancho = 0;
    // The styles and their line heights, made once.
    Estilo _cita;
    Estilo _texto;
    Estilo _fragmento;
    qreal _altoCita = 0;
    qreal _altoTexto = 0;
    qreal _altoFragmento = 0;
    // By row of the list shown: its measures once taken, and its height at _ancho (-1 unknown).
    mutable std::vector<std::optional<Medidas>> _filas;
    mutable std::vector<int> _altos;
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
    // The rows' total height at a width: summed once per width, and for a page appended only
    // over the page's rows.
    int heightForWidth(int w) const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void _pulsarBlanco(int fila, int pieza) override;

private:
    DelegadoDeArticulo *_delegado = nullptr;
    std::function<void(const ArticuloDelIndice &)> _alAbrir;
    // The rows' total height at a width, for the first `filas` rows: rows appended since add
    // their own heights to it.
    struct Alto {
        const QAbstractItemModel *modelo = nullptr;
        int ancho = -1;
        int filas = -1;
        int generacion = -1;
        qint64 total = 0;
    };
    mutable std::array<Alto, 4> _altos{};
    mutable int _siguienteAlto = 0;
    int _generacion = 0;
};

} // namespace tavia::normativa
