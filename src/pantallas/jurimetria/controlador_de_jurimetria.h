#pragma once

#include "proxy/compendio.h"
#include "proxy/jurimetria.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia::jurimetria {

// The state of the statistics page and every request it makes; the page only draws it. Only the
// latest observatory request's answer is applied, and nothing after the controller is gone.
class ControladorDeJurimetria : public QObject {
    Q_OBJECT
public:
    static inline const QString kNoSePudo =
        QStringLiteral("No se pudo consultar la jurimetría en este momento.");

    ControladorDeJurimetria(const Jurimetria &jurimetria, const compendio::Compendio &compendio,
                            QObject *padre = nullptr);
    ~ControladorDeJurimetria() override;

    // Starts listening to the preferred subject, asks the observatory once the subject is known,
    // and loads the favourite ids.
    void arrancar();
    void consultar();
    // Applies a new query and asks again; `arriba` also takes the page back to its top.
    void cambiar(const JurimetriaFiltro &nuevo, bool arriba = true);
    // The search box: the text, trimmed, over the filters in force.
    void buscar(const QString &texto);
    void cambiarFiltros(const compendio::FiltrosPuestos &puestos);
    void alternarFavoritas();
    // "Limpiar": keeps the text; every filter off, the subject back to the preferred one.
    void limpiar();

    const JurimetriaFiltro &filtro() const { return _filtro; }
    QString materiaEnCurso() const;
    JurimetriaFiltro filtroEnCurso() const;
    // The request of the cases behind a figure with these extra keys.
    FiltroDeLaCifra filtroDeLaCifra(const svc::CuerpoJson &extras) const;

    bool cargando() const { return _cargando; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<JurimetriaObservatorio> &resultado() const { return _resultado; }
    const std::optional<QSet<QString>> &favoritas() const { return _favoritas; }
    const QList<compendio::Categoria> &categorias() const { return _categorias; }
    const compendio::Facetas &facetas() const { return _facetas; }

Q_SIGNALS:
    void cambio();
    // Only the subject's facets and categories, or the favourite ids, changed: what the filter row
    // offers, not the figures.
    void cambioDeLaFila();
    void alPrincipio();

private:
    QCoro::Task<> _esperarLaMateria();
    QCoro::Task<> _pedir(quint64 numero, JurimetriaFiltro filtro);
    QCoro::Task<> _pedirFavoritas();
    void _pedirLoDeLaMateria();
    QCoro::Task<> _pedirFacetas(QString materia);
    QCoro::Task<> _pedirCategorias(QString materia);
    void _otraMateriaElegida();

    const Jurimetria &_jurimetria;
    const compendio::Compendio &_compendio;
    JurimetriaFiltro _filtro;
    std::optional<QSet<QString>> _favoritas;
    std::optional<JurimetriaObservatorio> _resultado;
    QList<compendio::Categoria> _categorias;
    compendio::Facetas _facetas;
    bool _cargando = true;
    std::optional<QString> _error;
    quint64 _generacion = 0;
    std::optional<QString> _materiaPedida;
    bool _arrancado = false;
};

} // namespace tavia::jurimetria
