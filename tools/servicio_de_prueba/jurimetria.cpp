// The statistics of how the courts decide, by subject.
#include "servicio.h"

using namespace Qt::StringLiterals;

namespace prueba {

void registrarJurimetria(ServicioDePrueba &s) {
    s.ruta(Base::api, "POST", u"/api/jurimetria/observatorio"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto cuerpo = p.json();
        QString materia = u"36"_s; // the preferred subject when none is asked
        if (const auto *m = cuerpo.if_contains("Materia"); m && m->is_array() && !m->as_array().empty())
            materia = desdeJson(m->as_array().front());
        const auto porMateria =
            ServicioDePrueba::fixture(u"jurimetria/observatorio.json"_s).at("PorMateria").as_object();
        if (const auto *o = porMateria.if_contains(materia.toStdString()))
            return Respuesta::sobre(*o);
        // Any other subject answers with the labour figures under its own id and its own wording.
        boost::json::object o = porMateria.at("36").as_object();
        o["Materia"] = texto(materia);
        boost::json::object rotulos;
        const auto todos = ServicioDePrueba::fixture(u"compendio/rotulos.json"_s).as_object();
        if (const auto *r = todos.if_contains(materia.toStdString()))
            rotulos[materia.toStdString()] = *r;
        o["RotulosPorMateria"] = rotulos;
        return Respuesta::sobre(o);
    });
}

} // namespace prueba
