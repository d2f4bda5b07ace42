#pragma once

#include "piezas/filas_medidas.h"
#include "proxy/normativa.h"

#include <QAbstractListModel>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace tavia::normativa {

// The rows of the legislation tab: norms of a division or answered consultations. A page appended
// inserts rows; other rows (a new query, the other kind) reset the model.
class ModeloDeNormativa : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol) const override;

    void poner(const QList<NormativaFila> &filas);
    void poner(const QList<ConsultaFila> &filas);
    void agregar(const QList<NormativaFila> &filas);
    void agregar(const QList<ConsultaFila> &filas);

    bool sonConsultas() const { return _sonConsultas; }
    const NormativaFila &norma(int fila) const { return _normas.at(fila); }
    const ConsultaFila &consulta(int fila) const { return _consultas.at(fila); }
    // What a row holds besides itself, for assistive technology: the links Tab reaches in it.
    QString descripcion(int fila) const;

private:
    bool _sonConsultas = false;
    QList<NormativaFila> _normas;
    QList<ConsultaFila> _consultas;
};

// One thing a row does when tapped, or from the keyboard when it holds the focus: the row itself
// (the norm or the consultation), the norm's original PDF, or a norm a consultation cites.
struct PiezaDeFila {
    enum class Clase { fila, pdf, cita };
    Clase clase = Clase::fila;
    QRect caja; // in the row's coordinates
    qreal radio = 8;
    QString etiqueta;
    QString norma; // the cited norm
    std::optional<QString> articulo;
};

// Draws each row as its card; no row is a widget. Heights are kept per row and width, a gap of
// ten above every row but the first.
class DelegadoDeNormativa : public DelegadoConAltos {
    Q_OBJECT
public:
    using DelegadoConAltos::DelegadoConAltos;

    void paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const override;
    // What can be tapped in a row at a width, the row itself first, then in reading order.
    QList<PiezaDeFila> piezas(const QModelIndex &i, int ancho) const;
    void olvidar() override;

protected:
    bool esSuyo(const QAbstractItemModel *modelo) const override;
    int medida(const QModelIndex &i, int ancho) const override;

private:
    // The layout of a row at a width, kept while it is near the screen.
    std::shared_ptr<const void> _maqueta(const QModelIndex &i, int ancho) const;
    mutable MaquetasCercanas _maquetas;
};

// The result list of the legislation tab. A tap runs what is under it; from the keyboard, Tab and
// Shift+Tab go through every row and every link in it, in reading order, with a ring on the piece
// that holds the focus; Enter or Space runs it, and the arrows go from row to row.
class ListaDeNormativa : public FilasMedidas {
    Q_OBJECT
public:
    explicit ListaDeNormativa(QWidget *padre = nullptr);

    ModeloDeNormativa *modelo() const { return _modelo; }
    DelegadoDeNormativa *delegado() const { return _delegado; }
    void setAlPulsar(std::function<void(int fila, const PiezaDeFila &pieza)> f) { _alPulsar = std::move(f); }

    // The pieces of a row as laid out now, in viewport coordinates.
    QList<PiezaDeFila> piezas(int fila) const;
    QList<BlancoDeFila> blancos(int fila) const override;
    // Whether the focus ring shows: focus that came from the keyboard, never from a tap.
    bool conAnillo() const { return porElTeclado() && hasFocus(); }

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void _pulsarBlanco(int fila, int pieza) override;

private:
    ModeloDeNormativa *_modelo = nullptr;
    DelegadoDeNormativa *_delegado = nullptr;
    std::function<void(int, const PiezaDeFila &)> _alPulsar;
};

} // namespace tavia::normativa
