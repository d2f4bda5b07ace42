#pragma once

#include <boost/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>

namespace prueba {

// A court of the corpus, as the search's `Judicatura` facet names it.
struct TribunalDePrueba {
    const char *codigo;
    const char *nombre;
    const char *corto;
    const char *etapa;
};

// Every case the search serves: the hand-written ones of the fixture first, then a corpus built
// the same way on every run (same ids, same order), large enough to page through. Each row also
// carries the keys the search filters by and the screens never read: `Judicatura`, `Ponente`,
// `ResultadoDeLaApelacion`, `EsSentencia` and `CodigosDeCategoria`.
const boost::json::array &causasDelCompendio();

// The categories of every subject, with `Cuantas` counted over the corpus.
const boost::json::object &categoriasDelCompendio();

// The display names the facets give to tribunals and rapporteurs.
const TribunalDePrueba *tribunalDePrueba(const QString &codigo);
QString nombreDelPonente(const QString &codigo);
QString nombreDeLaMateria(const QString &materia);
// The subjects the corpus serves, in their order.
QStringList materiasDelCompendio();

// Whether a case of the corpus answers a case-search body: the one rule of the search, which the
// statistics also count by, so a figure and the cases behind it agree.
bool casaConLaBusqueda(const boost::json::object &fila, const boost::json::object &cuerpo);
// Years from a case's first ruling to its last; none when it has a single date.
std::optional<double> duracionEnAnios(const boost::json::object &fila);

} // namespace prueba
