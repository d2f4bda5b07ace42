#pragma once

#include <boost/json.hpp>

namespace prueba {

// The cases that show every form of the ruling card, by id, and one very large case
// (kCausaGrande) for the benchmark: many rulings, each with a long reading.
const boost::json::object &causasDeLasFichas();

inline constexpr const char *kCausaGrande = "17281201599999";

} // namespace prueba
