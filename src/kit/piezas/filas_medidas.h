#pragma once

#include "piezas/busqueda.h"

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

namespace tavia {

// A delegate of painted rows whose heights are kept per row and width.
//
// A long list is not laid out row by row before it shows: a row not yet measured at a width takes
// the height of the first row measured there, and the list measures the rows as they come into
// view (FilasMedidas). A short list is measured whole, as that costs little.
class DelegadoConAltos : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lists longer than this estimate the rows out of view.
    static constexpr int kFilasMedidasEnteras = 60;
    bool estima(const QAbstractItemModel *modelo) const;
    // The height of a row at a width as the view knows it (measured, or estimated).
    int alto(const QModelIndex &i, int ancho) const;
    // Measures a row that was only estimated; returns how much taller than its estimate it is.
    int medir(const QModelIndex &i, int ancho) const;
    // The heights of the first `filas` rows under `raiz` at a width, added up: alto() of each.
    int altoDeLasFilas(const QAbstractItemModel *modelo, const QModelIndex &raiz, int filas, int ancho) const;
    // Forgets what was measured: the rows are other ones.
    virtual void olvidar();
    // Forgets what was measured of one row, at every width: it draws something else now.
    virtual void olvidarFila(int fila);

    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &i) const override;

protected:
    // Whether the rows of `modelo` are the ones this delegate draws.
    virtual bool esSuyo(const QAbstractItemModel *modelo) const = 0;
    // The height of a row at a width, worked out afresh.
    virtual int medida(const QModelIndex &i, int ancho) const = 0;

private:
    int _medida(const QModelIndex &i, int ancho) const;

    // What was measured at one width, so that a long list's height is the estimate times its rows
    // plus what its measured rows differ by, without asking every row.
    struct Medidas {
        qint64 suma = 0;
        int filas = 0;
        int ultimaFila = -1; // the highest row measured
    };

    mutable QHash<quint64, int> _altos;
    mutable QHash<int, int> _estimados;   // width -> height of a row not yet measured there
    mutable QHash<int, Medidas> _medidas; // width -> the rows measured there
};

// The layouts of a delegate's rows near the screen, each kept by its row, its width and a few bits
// of what else changes how the row is drawn (`variante`, 0 to 3): a row painted again is not laid
// out again, and a scroll through a whole list does not grow what is kept. The layouts' type is the
// delegate's own, unknown here.
class MaquetasCercanas {
public:
    template <typename Maqueta, typename Hacer>
    std::shared_ptr<const Maqueta> de(int fila, int ancho, quint32 variante, Hacer &&hacer) {
        const quint64 k = clave(fila, ancho, variante);
        if (const auto it = _maquetas.constFind(k); it != _maquetas.cend())
            return std::static_pointer_cast<const Maqueta>(*it);
        if (_maquetas.size() > kCercanas)
            _maquetas.clear();
        auto nueva = std::make_shared<const Maqueta>(hacer());
        _maquetas.insert(k, nueva);
        return nueva;
    }
    void olvidar() { _maquetas.clear(); }
    void olvidarFila(int fila);

private:
    // About the rows of two screens at every width a list takes while it is resized.
    static constexpr qsizetype kCercanas = 120;
    static quint64 clave(int fila, int ancho, quint32 variante) {
        return (quint64(quint32(fila)) << 32) | (quint32(ancho) << 2) | (variante & 3);
    }

    QHash<quint64, std::shared_ptr<const void>> _maquetas;
};

// The rows of a DelegadoConAltos in the body of a ListaConBuscadorFijo: the rows that come into
// view, by a scroll of the page or otherwise, are measured, and when a row cut by the top of the
// page turns out taller or shorter than estimated the page follows, so what the user is reading
// stays where it was.
class FilasMedidas : public FilasDeLista {
    Q_OBJECT
public:
    explicit FilasMedidas(DelegadoConAltos *delegado, QWidget *padre = nullptr);
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void rowsInserted(const QModelIndex &padre, int desde, int hasta) override;
    void reset() override;
    void resizeEvent(QResizeEvent *e) override;
    // The width the rows take, as the delegate takes it when the view asks without a rectangle.
    int _anchoDeFilas() const;
    // Measures the rows in `zona` (viewport coordinates) that were only estimated and lays the rows
    // out again when one differs; returns how much the rows that start above `zona` grew.
    int _medirZona(const QRect &zona);

private:
    void _alDesplazar();
    // The enclosing page that scrolls the rows, if any.
    QAbstractScrollArea *_paginaDeArriba() const;
    // The part of the rows (viewport coordinates) that the user can see at the current geometry.
    QRect _zonaALaVista() const;
    // Measures the rows estimated that fall in `zona`, placing them by the heights the delegate
    // knows, before the view lays them out.
    void _medirAntesDeDisponer(const QRect &zona);

    DelegadoConAltos *_delegadoConAltos = nullptr;
    QPointer<QAbstractScrollArea> _pagina;
    QMetaObject::Connection _desplazamiento;
    bool _corrigiendo = false;
};

} // namespace tavia
