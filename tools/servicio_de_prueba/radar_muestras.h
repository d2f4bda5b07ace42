#pragma once

// Generated radar records: a board of many followed cases (the benchmark's) and a long run of
// movements for one case file. Written around `hoy`, in the same shape as the radar fixture.

#include "servicio.h"

#include <boost/json.hpp>

#include <QDate>
#include <QString>

namespace prueba {

// One user's radar on the fake, made from the fixture on first use; by default the sample user's.
boost::json::object &estadoDelRadar(ServicioDePrueba &s, const QString &usuario = usuarioDeMuestra);
// Makes a user's radar follow `total` cases: the fixture's own first, then generated ones, so that
// a board as long as a busy office's can be read, scrolled and filtered. Their case files, the
// silenced list and the day's e-mail follow. Fewer than the cases followed leaves it as it is.
void llenarElRadar(ServicioDePrueba &s, int total, const QString &usuario = usuarioDeMuestra);
// The board's data as a read of the board answers it (which brings loading cases closer to their
// first load).
boost::json::value leerElTablero(ServicioDePrueba &s, const QString &usuario = usuarioDeMuestra);

// `n` followed cases in the fixture's shape: a few moved today, some with unseen movements, some
// silenced, some quiet for months, one still loading; each in one of the usual subjects.
boost::json::array causasDeMuestra(int n, QDate hoy);
// `n` movements of one case, newest first, the oldest ones from its first load.
boost::json::array movimientosDeMuestra(int n, QDate hoy);
// The case file of a case in the board's shape: a few of its movements ending at its last one,
// and its one court.
boost::json::object fichaDeMuestra(const boost::json::object &causa);

} // namespace prueba
