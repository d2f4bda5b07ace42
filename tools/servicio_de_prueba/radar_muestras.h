#pragma once

// Generated radar records: a board of many followed cases (the benchmark's) and a long run of
// movements for one case file. Written around `hoy`, in the same shape as the radar fixture.

#include <boost/json.hpp>

#include <QDate>

namespace prueba {

class ServicioDePrueba;

// The radar's state on the fake, made from the fixture on first use.
boost::json::object &estadoDelRadar(ServicioDePrueba &s);

// `n` followed cases in the fixture's shape: a few moved today, some with unseen movements, some
// silenced, some quiet for months, one still loading; each in one of the usual subjects.
boost::json::array causasDeMuestra(int n, QDate hoy);
// `n` movements of one case, newest first, the oldest ones from its first load.
boost::json::array movimientosDeMuestra(int n, QDate hoy);

} // namespace prueba
