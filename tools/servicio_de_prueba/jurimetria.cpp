// The statistics of how the courts decide, by subject. The fixture holds each subject's answer:
// its shape, wording and lists. The figures that open cases (the headline figures, each year of
// the trend, the global result and the cassation result) are counted over the case-law corpus
// with the case search's own rule, so each count is the number of cases its drill-down lists.
// A filter that names a row of a list (a year, a category, a tribunal, a rapporteur, a result)
// keeps only that row, and the lists' counts shrink by the share of the corpus the filters keep.
#include "compendio_causas.h"
#include "servicio.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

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

// Keeps the entries of o[k] for which `queda` holds.
void acotar(boost::json::object &o, const char *k,
            const std::function<bool(const boost::json::object &)> &queda) {
    auto *lista = o.if_contains(k);
    if (!lista || !lista->is_array())
        return;
    boost::json::array nueva;
    for (const auto &e : lista->as_array())
        if (queda(e.as_object()))
            nueva.push_back(e);
    *lista = std::move(nueva);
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
        else if (k != "RotulosPorMateria" && k != "Categorias" && k != "Ramas")
            escalar(x, f);
    }
}

using Filas = std::vector<const boost::json::object *>;

Filas casan(const boost::json::object &cuerpo) {
    Filas r;
    for (const auto &f : causasDelCompendio())
        if (casaConLaBusqueda(f.as_object(), cuerpo))
            r.push_back(&f.as_object());
    return r;
}

qint64 contar(const Filas &filas, const boost::json::object &claves) {
    qint64 n = 0;
    for (const auto *f : filas)
        n += casaConLaBusqueda(*f, claves) ? 1 : 0;
    return n;
}

// The keys a drill-down adds for a figure's unit: cases count every case, any other unit only
// the judgments.
boost::json::object universoDe(const boost::json::object &cifra, const char *k = "Unidad") {
    if (pedido(cifra, k) == u"causas"_s)
        return {};
    return {{"EsSentencia", true}};
}

boost::json::object con(boost::json::object a, const boost::json::object &b) {
    for (const auto &[k, v] : b)
        a[k] = v;
    return a;
}

boost::json::value unDecimal(double x) {
    return QString::number(x, 'f', 1).toDouble();
}

// What a figure counts: the favourable rulings over those decided on the merits, the cases that
// reached cassation, or the claims the Court accepted.
enum class Cuenta { favorables, casacion, aceptadas };

// Counts a figure of the answer over `filas`; `claves` narrow it further (a year). A figure the
// fixture leaves without a percentage keeps it absent, as the service words why.
void contarCifra(boost::json::object &padre, const char *nombre, const Filas &filas,
                 const boost::json::object &claves, Cuenta cuenta) {
    auto *v = padre.if_contains(nombre);
    if (!v || !v->is_object())
        return;
    auto &cifra = v->as_object();
    const auto universo = con(universoDe(cifra), claves);
    const qint64 total = contar(filas, universo);
    qint64 base = total, cuantas = 0;
    switch (cuenta) {
    case Cuenta::favorables:
        base = contar(filas, con(universo, {{"ResultadosDeLaDemanda",
                                             boost::json::array{"acepta-demanda", "niega-demanda"}}}));
        cuantas = contar(filas, con(universo, {{"ResultadoDeLaDemanda", "acepta-demanda"}}));
        break;
    case Cuenta::casacion:
        cuantas = contar(filas, con(universo, {{"SubioACasacion", true}}));
        break;
    case Cuenta::aceptadas: {
        const auto *codigos = cifra.if_contains("Codigos");
        if (codigos && codigos->is_array() && !codigos->as_array().empty())
            cuantas = contar(filas, con(universo, {{"ResultadosDeLaDemanda", *codigos}}));
        break;
    }
    }
    cifra["Total"] = total;
    cifra["Base"] = base;
    const auto *porciento = cifra.if_contains("Porciento");
    const bool conPorciento = porciento && !porciento->is_null();
    if (const auto *c = cifra.if_contains("Cuantas"); conPorciento || (c && !c->is_null()))
        cifra["Cuantas"] = cuantas;
    if (conPorciento)
        cifra["Porciento"] =
            base > 0 ? unDecimal(double(cuantas) * 100.0 / double(base)) : boost::json::value(nullptr);
}

void contarGrupos(boost::json::object &o, const char *k, const Filas &filas, const char *clave,
                  bool enLista) {
    auto *lista = o.if_contains(k);
    if (!lista || !lista->is_array())
        return;
    for (auto &g : lista->as_array()) {
        auto &grupo = g.as_object();
        const QString codigo = pedido(grupo, "Codigo");
        // "no consta" is never listed nor opened.
        if (codigo.isEmpty() || codigo == u"no-consta"_s)
            continue;
        boost::json::value valor = texto(codigo);
        if (enLista)
            valor = boost::json::array{valor};
        grupo["Cuantas"] = contar(filas, con(universoDe(grupo), {{clave, valor}}));
    }
}

// Counts every figure a drill-down opens over the cases that answer the body.
void contarLasCifras(boost::json::object &o, const Filas &filas) {
    o["Comparables"] = contar(filas, universoDe(o, "ComparablesUnidad"));
    contarCifra(o, "Favorables", filas, {}, Cuenta::favorables);
    contarCifra(o, "SubenACasacion", filas, {}, Cuenta::casacion);
    contarCifra(o, "Aceptadas", filas, {}, Cuenta::aceptadas);
    if (const auto *d = o.if_contains("DuracionMediaAnios"); d && !d->is_null()) {
        double suma = 0;
        int n = 0;
        const auto conDuracion = con(universoDe(o, "ComparablesUnidad"), {{"TieneDuracion", true}});
        for (const auto *f : filas)
            if (casaConLaBusqueda(*f, conDuracion)) {
                suma += duracionEnAnios(*f).value_or(0);
                ++n;
            }
        o["DuracionMediaAnios"] = n > 0 ? unDecimal(suma / n) : boost::json::value(nullptr);
    }
    if (auto *anios = o.if_contains("PorAnio"); anios && anios->is_array())
        for (auto &a : anios->as_array()) {
            auto &anio = a.as_object();
            const boost::json::object delAnio{{"Anio", entero(anio, "Anio")}};
            contarCifra(anio, "Favorables", filas, delAnio, Cuenta::favorables);
            contarCifra(anio, "SubenACasacion", filas, delAnio, Cuenta::casacion);
            contarCifra(anio, "Aceptadas", filas, delAnio, Cuenta::aceptadas);
        }
    contarGrupos(o, "Resultado", filas, "ResultadoDeLaDemanda", false);
    contarGrupos(o, "EnCasacion", filas, "EstadoDeCasacion", true);
}

// The observatory's favourites switch names the user's own list, which the case search takes as
// the cases it may answer with.
boost::json::object conLasFavoritas(ServicioDePrueba &s, boost::json::object cuerpo, const QString &usuario) {
    const auto *f = cuerpo.if_contains("Favoritas");
    const bool favoritas = f && f->is_bool() && f->as_bool();
    cuerpo.erase("Favoritas");
    if (!favoritas)
        return cuerpo;
    auto &e = s.estado(u"compendio"_s);
    const auto *guardadas = e.if_contains("Favoritos");
    const auto todas =
        guardadas ? *guardadas : boost::json::value(ServicioDePrueba::fixture(u"compendio/favoritos.json"_s));
    const auto *mias = todas.as_object().if_contains(usuario.toLower().toStdString());
    cuerpo["Causas"] = mias && mias->is_array() ? *mias : boost::json::array();
    return cuerpo;
}

} // namespace

void registrarJurimetria(ServicioDePrueba &s) {
    s.ruta(Base::api, "POST", u"/api/jurimetria/observatorio"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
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

        if (const QString anio = pedido(cuerpo, "Anio"); !anio.isEmpty())
            acotar(o, "PorAnio", [&](const auto &x) { return QString::number(entero(x, "Anio")) == anio; });
        if (const QString cat = pedido(cuerpo, "Categoria"); !cat.isEmpty()) {
            auto esDe = [&](const boost::json::object &x, const char *k) {
                const QString c = pedido(x, k);
                return c == cat || c.startsWith(QString(cat + u'.'));
            };
            acotar(o, "Categorias", [&](const auto &x) { return esDe(x, "Codigo"); });
            acotar(o, "Ramas", [&](const auto &x) { return esDe(x, "Codigo"); });
            acotar(o, "Mapa", [&](const auto &x) { return esDe(x, "Categoria"); });
            acotar(o, "MapaDeRamas", [&](const auto &x) { return esDe(x, "Categoria"); });
        }
        if (const QString j = pedido(cuerpo, "Judicatura"); !j.isEmpty())
            acotar(o, "PorTribunal", [&](const auto &x) { return pedido(x, "Judicatura") == j; });
        if (const QString ponente = pedido(cuerpo, "Ponente"); !ponente.isEmpty()) {
            acotar(o, "PorPonente", [&](const auto &x) { return pedido(x, "Codigo") == ponente; });
            acotar(o, "MapaDePonentes", [&](const auto &x) { return pedido(x, "Ponente") == ponente; });
        }
        if (const QString r = pedido(cuerpo, "ResultadoDeLaDemanda"); !r.isEmpty())
            acotar(o, "Resultado", [&](const auto &x) { return pedido(x, "Codigo") == r; });
        // The lists shrink by the share of the subject's cases that the filters keep.
        const auto delCuerpo = conLasFavoritas(s, cuerpo, sesion.usuario);
        const Filas filas = casan(delCuerpo);
        boost::json::object deLaMateria;
        if (const auto *m = delCuerpo.if_contains("Materia"))
            deLaMateria["Materia"] = *m;
        const qint64 todas = contar(casan(deLaMateria), {});
        const double parte = todas > 0 ? double(filas.size()) / double(todas) : 0;

        // The categories are shares of the comparable cases: they follow the counted total, each
        // kept at one case at least so that no category of the subject drops out of the list.
        if (const qint64 delFixture = entero(o, "Comparables"); delFixture > 0) {
            const double f = double(contar(filas, universoDe(o, "ComparablesUnidad"))) / double(delFixture);
            for (const char *k : {"Categorias", "Ramas"})
                if (auto *lista = o.if_contains(k); lista && lista->is_array())
                    for (auto &g : lista->as_array())
                        if (auto *c = g.as_object().if_contains("Cuantas");
                            c && c->is_int64() && c->as_int64() > 0)
                            *c = std::max<qint64>(1, std::llround(double(c->as_int64()) * f));
        }
        if (parte < 1) {
            boost::json::value v = std::move(o);
            escalar(v, parte);
            o = std::move(v.as_object());
            // The sentence above the figures counted the whole subject.
            o.erase("CabeceraEs");
        }
        contarLasCifras(o, filas);
        return Respuesta::sobre(o);
    });
}

} // namespace prueba
