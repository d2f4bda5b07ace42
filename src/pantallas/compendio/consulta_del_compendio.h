#pragma once

#include "common/response_model.h"
#include "proxy/compendio.h"

#include <QString>

#include <optional>

namespace tavia::compendio {

// What one list request asks for. The rows on screen are tagged with the query they answer, so a
// further page is only ever asked of that same query.
struct Consulta {
    QString texto;
    FiltrosPuestos filtros;
    QString orden = QStringLiteral("reciente");
    bool soloFavoritas = false;

    bool operator==(const Consulta &) const = default;
};

// The list of the search screen between answers.
struct EstadoDeLaLista {
    std::optional<CausasResultado> resultado;
    // The query whose pages `resultado` holds; none with no result.
    std::optional<Consulta> consultaDelResultado;
    std::optional<QString> error;
    // The text of the last request that succeeded: later requests reuse it.
    QString textoFirme;
};

inline const QString kNoSePudoConsultar = QStringLiteral("No se pudo consultar el compendio.");

// The service answered the request for `consulta` from `desde`. A page from 0 replaces the list,
// a later one is appended; a refusal shows its messages and, for a first page, empties the list.
EstadoDeLaLista conRespuesta(EstadoDeLaLista estado, qint64 desde, const Consulta &consulta,
                             const svc::ResponseModel<CausasResultado> &respuesta);
// The call itself failed: the rows stay, under the fixed sentence.
EstadoDeLaLista conFallo(EstadoDeLaLista estado);
// Whether "Cargar 30 causas más" may run: the rows held answer the query in force and go on.
bool puedeCargarMas(const EstadoDeLaLista &estado, const Consulta &enPantalla);

} // namespace tavia::compendio
