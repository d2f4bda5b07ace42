#pragma once

#include "piezas/busqueda.h"
#include "piezas/chips.h"
#include "piezas/filas_medidas.h"
#include "proxy/compendio.h"

#include <functional>
#include <memory>
#include <optional>
#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

namespace tavia {

// ---- What a case row shows, worked out without drawing ------------------------------------------

// The ruling the row speaks of: the one where the searched text was found, else the last.
std::optional<compendio::CausaResolucion> resolucionDeReferencia(const compendio::CausaFila &causa);

// The stage tag: its text and its colour role.
struct EtiquetaDeEtapa {
    QString texto;
    QColor Colores::*color = nullptr;
};
std::optional<EtiquetaDeEtapa> etiquetaDeEtapa(const compendio::CausaFila &causa);

// The grey bubble of a cassation state that says something on its own; none for the others.
std::optional<QString> textoDeCasacion(const std::optional<QString> &estado);

// The affinity as printed ("88") and as the ring fills it (0.88, never outside 0 to 1).
QString porcentajeDeAfinidad(double afinidad);
qreal fraccionDelAnillo(double afinidad);

// One piece of the results strip: a pill, the grey cassation bubble, or the line between rounds.
struct CapsulaDeFila {
    enum class Clase { pildora, gris, divisor };
    Clase clase = Clase::pildora;
    AspectoDeBurbuja aspecto;
};
QList<CapsulaDeFila> capsulasDe(const compendio::CausaFila &causa, const compendio::Rotulos &rotulos);

// ---- The list ----------------------------------------------------------------------------------

// The cases of a result list. A page appended inserts rows; a star that changes repaints its row.
class ModeloDeCausas : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol) const override;

    void poner(const QList<compendio::CausaFila> &filas, const QMap<QString, compendio::Rotulos> &rotulos);
    void agregar(const QList<compendio::CausaFila> &filas, const QMap<QString, compendio::Rotulos> &rotulos);
    // The favourites known (none: not loaded); only the rows whose star changes repaint.
    void ponerFavoritas(const std::optional<QSet<QString>> &favoritas);
    void setConEstrella(bool con) { _conEstrella = con; }
    bool conEstrella() const { return _conEstrella; }

    const compendio::CausaFila &causa(int fila) const { return _filas.at(fila); }
    const compendio::Rotulos &rotulos(int fila) const;
    std::optional<bool> favorita(int fila) const;
    QStringList ids() const;

private:
    QList<compendio::CausaFila> _filas;
    QMap<QString, compendio::Rotulos> _rotulos;
    std::optional<QSet<QString>> _favoritas;
    bool _conEstrella = false;
};

// Draws each case as its card; no row is a widget. Heights are kept per row and width, and a long
// list measures its rows as they come into view (DelegadoConAltos).
class DelegadoDeCausa : public DelegadoConAltos {
    Q_OBJECT
public:
    using DelegadoConAltos::DelegadoConAltos;

    // Phone layout: no entity tag and no star, the categories in a line above the case line.
    void setTelefono(bool telefono);
    bool telefono() const { return _telefono; }

    void paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const override;
    // Where the star of a row sits, in the row's coordinates; none without a star.
    std::optional<QRectF> cajaDeLaEstrella(const QModelIndex &i, int ancho) const;
    // Forgets what was measured: the rows are other ones.
    void olvidar() override;

protected:
    bool esSuyo(const QAbstractItemModel *modelo) const override;
    int medida(const QModelIndex &i, int ancho) const override;

private:
    // The layout of a row at a width, kept while it is near the screen.
    std::shared_ptr<const void> _maqueta(const QModelIndex &i, int ancho) const;

    bool _telefono = false;
    mutable MaquetasCercanas _maquetas;
};

// The result list of cases: the rows, the tap that opens a ruling card (`alAbrir`) and the star
// (`alAlternar`). From the keyboard, Enter or Space opens the current case, and Tab goes on from
// the case to its star.
class ListaDeCausas : public FilasMedidas {
    Q_OBJECT
public:
    ListaDeCausas(ModeloDeCausas *modelo, QWidget *padre = nullptr);

    ModeloDeCausas *modelo() const { return _modelo; }
    DelegadoDeCausa *delegado() const { return _delegado; }
    void setAlAbrir(std::function<void(int fila)> f) { _alAbrir = std::move(f); }
    void setAlAlternar(std::function<void(const QString &id)> f) { _alAlternar = std::move(f); }
    int heightForWidth(int ancho) const override;
    // The card, then its star where it has one.
    QList<BlancoDeFila> blancos(int fila) const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void _pulsarBlanco(int fila, int pieza) override;

private:
    void _medirClase();

    ModeloDeCausas *_modelo = nullptr;
    DelegadoDeCausa *_delegado = nullptr;
    std::function<void(int)> _alAbrir;
    std::function<void(const QString &)> _alAlternar;
};

} // namespace tavia
