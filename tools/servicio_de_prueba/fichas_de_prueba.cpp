#include "fichas_de_prueba.h"

#include "servicio.h"

#include <string>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

// The three-vueltas case grown to 1–2 MB: every ruling repeated over more vueltas, each reading
// with many more grounds, so that opening it costs what a long real case costs.
boost::json::object causaGrande(const boost::json::object &modelo) {
    boost::json::object c = modelo;
    c["Causa"] = kCausaGrande;
    boost::json::array resoluciones;
    const auto &base = modelo.at("Resoluciones").as_array();
    std::int64_t id = 990000;
    for (int vuelta = 1; vuelta <= 11; ++vuelta)
        for (const auto &r : base) {
            boost::json::object x = r.as_object();
            x["IdActuacion"] = ++id;
            x["Vuelta"] = vuelta;
            auto &lectura = x["Lectura"].as_object();
            boost::json::array fundamentos;
            const auto &originales = lectura.at("Fundamento").as_array();
            for (int k = 0; k < 40; ++k) {
                boost::json::object f = originales.at(std::size_t(k) % originales.size()).as_object();
                f["Objeto"] = std::string(f.at("Objeto").as_string()) + " (" + std::to_string(k + 1) + ")";
                f["Texto"] =
                    std::string(f.at("Texto").as_string()) +
                    " La Sala repasa los hechos probados, las normas invocadas por cada parte y los "
                    "precedentes de la Corte Nacional sobre la deducibilidad de costos sustentados en "
                    "documentos emitidos en el exterior, y concluye que el criterio se mantiene.";
                fundamentos.push_back(std::move(f));
            }
            lectura["Fundamento"] = std::move(fundamentos);
            resoluciones.push_back(std::move(x));
        }
    c["Resoluciones"] = std::move(resoluciones);
    return c;
}

} // namespace

const boost::json::object &causasDeLasFichas() {
    static const boost::json::object causas = [] {
        boost::json::object o = ServicioDePrueba::fixture(u"causas/fichas.json"_s).at("Causas").as_object();
        o[kCausaGrande] = causaGrande(o.at("17281201500777").as_object());
        return o;
    }();
    return causas;
}

} // namespace prueba
