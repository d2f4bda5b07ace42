#pragma once

#include <boost/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace prueba {

// A court of the corpus, as the search's `Judicatura` facet names it.
struct TribunalDePrueba {
    const char *codigo;
    const char *nombre;
    const char *corto;
    const char *etapa;
};

// Every case the search serves, as its row: the written cases of causas/causas.json that carry a
// "_Fila" first (told from their own record), then a corpus built the same way on every run (same
// ids, same order), large enough to page through. Each row also carries the keys the search
// filters by and the screens never read: `Judicatura`, `Ponente`, `ResultadoDeLaApelacion`,
// `EsSentencia` and `CodigosDeCategoria`.
const boost::json::array &causasDelCompendio();

// The whole record of a case: a written one (listed or not), or a generated one, made from its row
// when first asked for. It keeps the fake's own "_" keys. None when the corpus has no such case.
const boost::json::object *causaDelCorpus(const QString &id);

// A ruling of the corpus and its case.
struct ResolucionDelCorpus {
    const boost::json::object *causa = nullptr;
    const boost::json::object *resolucion = nullptr;
};
std::optional<ResolucionDelCorpus> resolucionDelCorpus(qint64 idActuacion);
// The outcome a ruling's short card states.
QString sentidoDeLaResolucion(const boost::json::object &resolucion);
// Whether the service has reviewed a ruling; one not yet reviewed is only given when asked for.
bool revisada(qint64 idActuacion);
// The cases of the corpus like one case along an axis ("todo", "argumentos", "criterio",
// "jurisprudencia"), most alike first, at most `tope`: the answer's {Es, Similares}, or the
// sentence of a refusal.
std::variant<boost::json::object, QString> similaresDe(const QString &id, const QString &eje, qsizetype tope);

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
