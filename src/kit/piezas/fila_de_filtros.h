#pragma once

#include "piezas/hoja.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"

#include <functional>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace tavia {

// What the statistics of a subject say about filtering it.
struct LoQueAplica {
    QList<OpcionDeHoja> apelacion;                 // appeal results
    QStringList noAplican;                         // filter keys that mean nothing for the subject
    std::optional<QList<OpcionDeHoja>> resultados; // demand results; none: the row's defaults
};
LoQueAplica loQueAplicaALaMateria(const std::optional<jurimetria::JurimetriaObservatorio> &observatorio);

// One of the value lists of `Facetas`: the filter a value belongs to.
using ListaDeFacetas = QList<compendio::Faceta> compendio::Facetas::*;

// Keeps the labels these facets give for the rest of the run, so that a filter in force keeps its
// name when a later answer's facets no longer list its value (a search with no results, favourites
// only). A screen that shows a filter row hands over the facets of every answer it gets.
void recordarEtiquetas(const compendio::Facetas &facetas);
// The label of a filter's value: from the facet of `facetas` that lists it, else as an earlier
// answer of this run named it, else the value itself. `corto` takes the short label when there is
// one.
QString etiquetaDelFiltro(const compendio::Facetas &facetas, ListaDeFacetas lista, const QString &valor,
                          bool corto = false);

// The demand results a filter row offers when the caller gives none.
const QList<OpcionDeHoja> &resultadosPorDefecto();
// The same plus the ruling without a decision on the merits: what the case-law search offers.
const QList<OpcionDeHoja> &resultadosDeLaBusqueda();
const QList<OpcionDeHoja> &resultadosDeCasacion();

// Everything a filter row is drawn from.
struct DatosDeLaFila {
    compendio::FiltrosPuestos filtros;
    compendio::Facetas facetas;
    QList<compendio::Categoria> categorias;
    std::function<QString(const QString &)> nombreDeCategoria;
    // The favourites chip: on or off; none leaves it out.
    std::optional<bool> favoritos;
    bool soloFavoritas = false;
    QStringList noAplican;
    std::optional<QList<OpcionDeHoja>> resultados;
    QList<OpcionDeHoja> apelacion;
};

// One chip of the row and what a tap on it does.
struct ChipDeFiltro {
    enum class Clase { puesto, favoritos, desplegable, limpiar };
    enum class Accion { nada, enviar, elegir, elegirMateria, elegirCategoria, explicar, limpiar, favoritos };

    Clase clase = Clase::desplegable;
    QString texto;
    QString filtro; // the name of the filter it shows or sets ("Año"); none for favourites, "Limpiar"
    bool cambiable = false;
    Accion accion = Accion::nada;
    compendio::FiltrosPuestos alEnviar; // enviar: the filters sent
    QList<OpcionDeHoja> opciones;       // elegir, elegirMateria
    bool ordenar = true;
    QString explicacion; // explicar
    // elegir, elegirMateria, elegirCategoria: the filters a chosen value sends; none sends nothing.
    std::function<std::optional<compendio::FiltrosPuestos>(const QString &)> alElegir;
};

// The chips of a filter row, in their order: the filters in force, those that can be set, and
// "Limpiar".
QList<ChipDeFiltro> chipsDeLaFila(const DatosDeLaFila &datos);

// The horizontal row of filter chips. It holds no filters of its own: every change goes out as a
// complete new set through `alCambiar`.
class FilaDeFiltros : public QWidget {
    Q_OBJECT
public:
    using AlCambiar = std::function<void(const compendio::FiltrosPuestos &)>;

    FilaDeFiltros(AlCambiar alCambiar, std::function<void()> alLimpiar,
                  std::function<void()> alFavoritos = {}, QWidget *padre = nullptr);

    // Redraws the chips for these data; unchanged data keep the chips (and the focus) as they are.
    void poner(const DatosDeLaFila &datos);
    const QList<ChipDeFiltro> &chips() const { return _chips; }
    // The chip widgets, in order.
    QList<QWidget *> botones() const;
    // Runs a chip's tap (what a tap or Enter on it does).
    void pulsar(int indice);

private:
    void _abrir(const ChipDeFiltro &chip);

    AlCambiar _alCambiar;
    std::function<void()> _alLimpiar;
    std::function<void()> _alFavoritos;
    DatosDeLaFila _datos;
    QList<ChipDeFiltro> _chips;
    QScrollArea *_vista = nullptr;
    QWidget *_tira = nullptr;
    QHBoxLayout *_fila = nullptr;
    // The filter just chosen in a sheet: the redraw that puts it hands the keyboard to its chip.
    QString _elegido;
};

} // namespace tavia
