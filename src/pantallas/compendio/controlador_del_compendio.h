#pragma once

#include "consulta_del_compendio.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia::compendio {

// The state of the case-law search screen and every request it makes; the page only draws it.
// Answers that are not the latest list request's, or that arrive after it is gone, are dropped.
class ControladorDelCompendio : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTope = 30;

    ControladorDelCompendio(const Compendio &compendio, const jurimetria::Jurimetria &jurimetria,
                            QObject *padre = nullptr);
    ~ControladorDelCompendio() override;

    // Starts listening to the preferred subject and asks the first page, the categories, what
    // applies to the subject and the favourites.
    void arrancar();

    // The search box's button: its text, trimmed, is searched from the first page.
    void buscar(const QString &texto);
    void cambiarOrden(const QString &orden);
    // Every change of filters: the filter row, "Limpiar", another subject.
    void cambiarFiltros(const FiltrosPuestos &nuevos);
    // "Limpiar": the ten filters cleared, the subject back to the preferred one.
    void limpiar();
    void alternarSoloFavoritas();
    // The star of a row; a tap while that case's own toggle is in flight is ignored.
    void alternarFavorita(const QString &idCausa);
    // The favourites again, once started: another page (a ruling card) may have changed them.
    void releerFavoritas();
    // "Cargar 30 causas más": only while the rows held answer the query in force.
    void cargarMas();
    // The wait's "Reintentar": the first page again.
    void reintentar();

    const EstadoDeLaLista &lista() const { return _lista; }
    const FiltrosPuestos &filtros() const { return _filtros; }
    const QString &orden() const { return _orden; }
    bool ocupada() const { return _ocupada; }
    bool soloFavoritas() const { return _soloFavoritas; }
    const QList<Categoria> &categorias() const { return _categorias; }
    const std::optional<jurimetria::JurimetriaObservatorio> &observatorio() const { return _observatorio; }
    const std::optional<QSet<QString>> &favoritas() const { return _favoritas; }
    // True or false once the favourites are known; none before.
    std::optional<bool> esFavorita(const QString &idCausa) const;
    bool alternandose(const QString &idCausa) const { return _enVuelo.contains(idCausa); }
    // The favourites chip is on and the user has none.
    bool sinNingunaFavorita() const;
    bool hayMas() const;
    // The query now in force: committed text, filters, order and the favourites chip.
    Consulta consultaEnPantalla() const;
    // The filters in force as the no-results block names them.
    QStringList textosDeLoPuesto() const;
    QString nombreDeCategoria(const QString &valor) const;

Q_SIGNALS:
    // Anything shown changed.
    void cambio();
    // The list now holds other rows (a first page, or none).
    void filasNuevas();
    // `cuantas` rows were added at the end, from row `desde`.
    void filasAgregadas(int desde, int cuantas);
    // A case's star changed (or the favourites became known: empty id).
    void favoritaCambio(const QString &idCausa);
    // The list should jump to its top.
    void alPrincipio();

private:
    void _lanzar(qint64 desde, std::optional<FiltrosPuestos> filtros = std::nullopt,
                 std::optional<QString> orden = std::nullopt, std::optional<QString> texto = std::nullopt);
    QCoro::Task<> _pedir(quint64 numero, qint64 desde, Consulta consulta,
                         std::optional<QStringList> soloEstas);
    QCoro::Task<> _esperarLaMateria();
    QCoro::Task<> _pedirCategorias(QString materia);
    QCoro::Task<> _pedirLoDeLaMateria(QString materia);
    QCoro::Task<> _pedirFavoritas();
    QCoro::Task<> _alternar(QString idCausa);
    void _otraMateriaElegida();
    void _empezarCon(const QString &materia);
    void _ponerLista(EstadoDeLaLista nueva);

    const Compendio &_compendio;
    const jurimetria::Jurimetria &_jurimetria;
    QString _orden = QStringLiteral("reciente");
    FiltrosPuestos _filtros;
    std::optional<jurimetria::JurimetriaObservatorio> _observatorio;
    std::optional<QString> _materiaPedida;
    EstadoDeLaLista _lista;
    QList<Categoria> _categorias;
    bool _ocupada = false;
    std::optional<QSet<QString>> _favoritas;
    bool _soloFavoritas = false;
    quint64 _pedidos = 0;
    // Raised by each read of the favourites and each toggle's answer: a read that was asked before
    // a later one, or before a toggle answered, is stale.
    quint64 _versionDeFavoritas = 0;
    QSet<QString> _enVuelo;
    bool _arrancado = false;
};

} // namespace tavia::compendio
