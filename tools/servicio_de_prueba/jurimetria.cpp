// The statistics of how the courts decide, by subject. The fixture holds each subject's whole
// answer; the body's filters narrow it: a filter that names a row (a year, a category, a tribunal,
// a rapporteur, a result) keeps only that row in its list, and every count of the answer shrinks
// by the share of the cases that the filters keep, so the figures move with the filters.
#include "servicio.h"

#include <QHash>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

QString pedido(const boost::json::object &cuerpo, const char *k) {
    const auto *v = cuerpo.if_contains(k);
    if (!v || v->is_null())
        return {};
    if (v->is_int64())
        return QString::number(v->as_int64());
    return v->is_string() ? desdeJson(*v) : QString();
}

qint64 entero(const boost::json::object &o, const char *k) {
    const auto *v = o.if_contains(k);
    return v && v->is_int64() ? v->as_int64() : 0;
}

// Keeps the entries of o[k] for which `queda` holds; returns the share of `cuantas` they kept.
double acotar(boost::json::object &o, const char *k,
              const std::function<bool(const boost::json::object &)> &queda,
              const std::function<qint64(const boost::json::object &)> &cuantas) {
    auto *lista = o.if_contains(k);
    if (!lista || !lista->is_array())
        return 1;
    qint64 todas = 0, quedan = 0;
    boost::json::array nueva;
    for (const auto &e : lista->as_array()) {
        const auto &x = e.as_object();
        todas += cuantas(x);
        if (queda(x)) {
            quedan += cuantas(x);
            nueva.push_back(e);
        }
    }
    *lista = std::move(nueva);
    return todas > 0 ? double(quedan) / double(todas) : 0;
}

qint64 totalDe(const boost::json::object &x, const char *cifra) {
    const auto *c = x.if_contains(cifra);
    return c && c->is_object() ? entero(c->as_object(), "Total") : 0;
}

// Every count below `v` (Cuantas, Base, Total, Comparables) times `f`; percentages stay.
void escalar(boost::json::value &v, double f) {
    if (v.is_array()) {
        for (auto &e : v.as_array())
            escalar(e, f);
        return;
    }
    if (!v.is_object())
        return;
    for (auto &[k, x] : v.as_object()) {
        if ((k == "Cuantas" || k == "Base" || k == "Total" || k == "Comparables") && x.is_int64())
            x = std::llround(double(x.as_int64()) * f);
        else if (k != "RotulosPorMateria")
            escalar(x, f);
    }
}

// The same text always narrows by the same share, so a search is repeatable.
double parteDelTexto(const QString &t) {
    return 0.15 + double(qHash(t.trimmed().toLower(), 7) % 50) / 100.0;
}

} // namespace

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
        boost::json::object o;
        if (const auto *propia = porMateria.if_contains(materia.toStdString())) {
            o = propia->as_object();
        } else {
            // Any other subject answers with the labour figures under its own id and its own wording.
            o = porMateria.at("36").as_object();
            o["Materia"] = texto(materia);
            boost::json::object rotulos;
            const auto todos = ServicioDePrueba::fixture(u"compendio/rotulos.json"_s).as_object();
            if (const auto *r = todos.if_contains(materia.toStdString()))
                rotulos[materia.toStdString()] = *r;
            o["RotulosPorMateria"] = rotulos;
        }

        double parte = 1;
        if (const QString anio = pedido(cuerpo, "Anio"); !anio.isEmpty())
            parte *= acotar(
                o, "PorAnio", [&](const auto &x) { return QString::number(entero(x, "Anio")) == anio; },
                [](const auto &x) { return totalDe(x, "Favorables"); });
        if (const QString cat = pedido(cuerpo, "Categoria"); !cat.isEmpty()) {
            auto esDe = [&](const boost::json::object &x, const char *k) {
                const QString c = pedido(x, k);
                return c == cat || c.startsWith(QString(cat + u'.'));
            };
            parte *= acotar(
                o, "Categorias", [&](const auto &x) { return esDe(x, "Codigo"); },
                [](const auto &x) { return entero(x, "Cuantas"); });
            acotar(
                o, "Ramas", [&](const auto &x) { return esDe(x, "Codigo"); }, [](const auto &) { return 1; });
            acotar(
                o, "Mapa", [&](const auto &x) { return esDe(x, "Categoria"); },
                [](const auto &) { return 1; });
            acotar(
                o, "MapaDeRamas", [&](const auto &x) { return esDe(x, "Categoria"); },
                [](const auto &) { return 1; });
        }
        if (const QString j = pedido(cuerpo, "Judicatura"); !j.isEmpty())
            parte *= acotar(
                o, "PorTribunal", [&](const auto &x) { return pedido(x, "Judicatura") == j; },
                [](const auto &x) { return totalDe(x, "Favorables"); });
        if (const QString ponente = pedido(cuerpo, "Ponente"); !ponente.isEmpty()) {
            parte *= acotar(
                o, "PorPonente", [&](const auto &x) { return pedido(x, "Codigo") == ponente; },
                [](const auto &x) { return entero(x, "Cuantas"); });
            acotar(
                o, "MapaDePonentes", [&](const auto &x) { return pedido(x, "Ponente") == ponente; },
                [](const auto &) { return 1; });
        }
        if (const QString r = pedido(cuerpo, "ResultadoDeLaDemanda"); !r.isEmpty())
            parte *= acotar(
                o, "Resultado", [&](const auto &x) { return pedido(x, "Codigo") == r; },
                [](const auto &x) { return entero(x, "Cuantas"); });
        if (const QString t = pedido(cuerpo, "Texto"); !t.isEmpty())
            parte *= parteDelTexto(t);
        for (const char *k :
             {"TipoAccion", "Entidad", "Etapa", "ResultadoDelRecurso", "ResultadoDeLaApelacion"})
            if (!pedido(cuerpo, k).isEmpty())
                parte *= 0.5;
        if (const auto *f = cuerpo.if_contains("Favoritas"); f && f->is_bool() && f->as_bool())
            parte *= 0.01;

        if (parte < 1) {
            boost::json::value v = std::move(o);
            escalar(v, parte);
            o = std::move(v.as_object());
            // The sentence above the figures counted the whole subject.
            o.erase("CabeceraEs");
        }
        return Respuesta::sobre(o);
    });
}

} // namespace prueba
