// The statistics of how the courts decide, by subject. The fixture gives each subject's answer its
// shape and wording: which figures apply and why not, the years of the trend, the senses of the
// results. Every count, and every list that names tribunals, rapporteurs or categories, is taken
// from the case-law corpus: the cases that answer the body, counted with the case search's own
// rule, so each number is the number of cases its drill-down lists.
#include "compendio_causas.h"
#include "servicio.h"

#include <QHash>

#include <algorithm>
#include <array>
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

using Filas = std::vector<const boost::json::object *>;

Filas acotadas(const Filas &filas, const boost::json::object &claves) {
    Filas r;
    for (const auto *f : filas)
        if (casaConLaBusqueda(*f, claves))
            r.push_back(f);
    return r;
}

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
boost::json::object universoDe(const QString &unidad) {
    if (unidad == u"causas"_s)
        return {};
    return {{"EsSentencia", true}};
}

boost::json::object universoDe(const boost::json::object &cifra, const char *k = "Unidad") {
    return universoDe(pedido(cifra, k));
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

// Below this many rulings on the merits a court's or a rapporteur's rate tells nothing; a year's
// rate is a point on a line of others, and stands on fewer.
constexpr qint64 kFondoMinimo = 5;
constexpr qint64 kFondoMinimoDelAnio = 2;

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
            // The trend's favourable points open the year's judgments, whatever the subject counts.
            contarCifra(anio, "Favorables", filas, con(delAnio, {{"EsSentencia", true}}), Cuenta::favorables);
            contarCifra(anio, "SubenACasacion", filas, delAnio, Cuenta::casacion);
            contarCifra(anio, "Aceptadas", filas, delAnio, Cuenta::aceptadas);
            // A year with a single ruling on the merits gives no rate, and says why.
            for (const char *k : {"Favorables", "Aceptadas"}) {
                auto *v = anio.if_contains(k);
                if (!v || !v->is_object() || v->as_object().at("Porciento").is_null() ||
                    entero(v->as_object(), "Base") >= kFondoMinimoDelAnio)
                    continue;
                auto &cifra = v->as_object();
                cifra["Porciento"] = nullptr;
                cifra["Cuantas"] = nullptr;
                cifra["PorQueNoHayPorciento"] = "Muy pocas causas con sentencia de fondo en ese año.";
            }
        }
    contarGrupos(o, "Resultado", filas, "ResultadoDeLaDemanda", false);
    contarGrupos(o, "EnCasacion", filas, "EstadoDeCasacion", true);
}

// The request keys of a list of result codes, as the client builds them for a drill-down.
boost::json::object filtroDeLosCodigos(const QStringList &codigos) {
    if (codigos.size() == 1)
        return {{"ResultadoDeLaDemanda", texto(codigos.front())}};
    boost::json::array lista;
    for (const QString &c : codigos)
        lista.push_back(texto(c));
    return {{"ResultadosDeLaDemanda", lista}};
}

boost::json::array comoLista(const QStringList &l) {
    boost::json::array a;
    for (const QString &x : l)
        a.push_back(texto(x));
    return a;
}

// The favourable rulings of one row of a list (a tribunal, a rapporteur): `claves` name the row.
boost::json::object favorablesDeLaFila(const Filas &filas, const QString &unidad,
                                       const boost::json::object &claves) {
    const auto universo = con(universoDe(unidad), claves);
    const qint64 total = contar(filas, universo);
    const qint64 base = contar(
        filas,
        con(universo, {{"ResultadosDeLaDemanda", boost::json::array{"acepta-demanda", "niega-demanda"}}}));
    const qint64 cuantas = contar(filas, con(universo, {{"ResultadoDeLaDemanda", "acepta-demanda"}}));
    const bool fiable = base >= kFondoMinimo;
    boost::json::object f;
    f["Porciento"] = fiable ? unDecimal(double(cuantas) * 100.0 / double(base)) : boost::json::value(nullptr);
    f["Cuantas"] = fiable ? boost::json::value(cuantas) : boost::json::value(nullptr);
    f["Base"] = base;
    f["Total"] = total;
    f["Unidad"] = texto(unidad);
    f["Aplica"] = true;
    f["Codigos"] = boost::json::array{"acepta-demanda", "acepta-parcial"};
    if (!fiable)
        f["PorQueNoHayPorciento"] = "Menos de cinco sentencias de fondo: el porcentaje no sería fiable.";
    return f;
}

// The distinct values of one key of the cases, in the order they are first met.
QStringList valoresDe(const Filas &filas, const char *k) {
    QStringList r;
    for (const auto *f : filas)
        if (const QString v = pedido(*f, k); !v.isEmpty() && !r.contains(v))
            r.append(v);
    return r;
}

boost::json::array tribunalesDe(const Filas &filas, const QString &unidad) {
    static const QHash<QString, QString> etapas{{u"instancia"_s, u"Primera instancia"_s},
                                                {u"apelación"_s, u"Apelación"_s},
                                                {u"casación"_s, u"Casación"_s},
                                                {u"constitucional"_s, u"Corte Constitucional"_s}};
    boost::json::array r;
    for (const QString &codigo : valoresDe(filas, "Judicatura")) {
        const auto *t = tribunalDePrueba(codigo);
        if (!t)
            continue;
        const QString etapa = QString::fromUtf8(t->etapa);
        const boost::json::object claves{{"Judicatura", texto(codigo)}, {"Etapa", texto(etapa)}};
        const Filas suyas = acotadas(filas, claves);
        const QString nombre = QString::fromUtf8(t->nombre);
        const qsizetype sede = nombre.indexOf(u"con sede en "_s);
        boost::json::object o;
        o["Judicatura"] = texto(codigo);
        o["Etiqueta"] = texto(nombre);
        o["Corto"] = t->corto;
        o["Etapa"] = texto(etapa);
        o["EtapaEs"] = texto(etapas.value(etapa, etapa));
        o["CantonNombre"] = sede < 0 ? boost::json::value(nullptr) : texto(nombre.mid(sede + 12));
        o["Favorables"] = favorablesDeLaFila(suyas, unidad, claves);
        r.push_back(o);
    }
    return r;
}

// A column of a heat table: the sense, the code it sorts by and the result codes it opens.
struct Columna {
    const char *sentido;
    const char *codigo;
    QStringList codigos;
};

QList<Columna> columnasDePonentes(bool corte) {
    if (corte)
        return {{"Acepta la acción", "cc-acepta", {u"acepta"_s}},
                {"Desestima la acción", "cc-desestima", {u"desestima"_s}}};
    return {{"favorable", "acepta-demanda", {u"acepta-demanda"_s, u"acepta-parcial"_s}},
            {"desfavorable", "niega-demanda", {u"niega-demanda"_s}}};
}

QList<Columna> columnasDeCriterio(bool corte) {
    if (corte)
        return columnasDePonentes(true);
    return {{"favorable", "acepta-demanda", {u"acepta-demanda"_s}},
            {"parcial", "acepta-parcial", {u"acepta-parcial"_s}},
            {"desfavorable", "niega-demanda", {u"niega-demanda"_s}}};
}

boost::json::object celda(const Columna &c, qint64 cuantas) {
    boost::json::object o;
    o["Sentido"] = c.sentido;
    o["Codigo"] = c.codigo;
    o["Codigos"] = comoLista(c.codigos);
    o["Cuantas"] = cuantas;
    return o;
}

// The rapporteurs, as a list and as a heat table by sense.
void ponerLosPonentes(boost::json::object &o, const Filas &filas, const QString &unidad, bool corte) {
    boost::json::array lista, mapa;
    for (const QString &codigo : valoresDe(filas, "Ponente")) {
        const boost::json::object claves{{"Ponente", texto(codigo)}};
        const Filas suyas = acotadas(filas, claves);
        const auto universo = con(universoDe(unidad), claves);
        const QString nombre = nombreDelPonente(codigo);
        boost::json::object p;
        p["Codigo"] = texto(codigo);
        p["Etiqueta"] = texto(nombre);
        p["Cuantas"] = contar(suyas, universo);
        p["Unidad"] = texto(unidad);
        p["Favorables"] = favorablesDeLaFila(suyas, unidad, claves);
        lista.push_back(p);
        for (const Columna &c : columnasDePonentes(corte))
            if (const qint64 n = contar(suyas, con(universo, filtroDeLosCodigos(c.codigos))); n > 0) {
                boost::json::object x = celda(c, n);
                x["Ponente"] = texto(codigo);
                x["Etiqueta"] = texto(nombre);
                x["Unidad"] = texto(unidad);
                mapa.push_back(x);
            }
    }
    o["PorPonente"] = lista;
    o["MapaDePonentes"] = mapa;
}

// The subject's categories as the statistics name them: a category under a mother as
// "mother.category" with the mother's name, the mothers themselves among the branches; and the
// heat table of each by sense.
void ponerLasCategorias(boost::json::object &o, const Filas &filas, const QString &materia,
                        const QString &unidad, bool corte) {
    boost::json::array categorias, ramas, mapa, mapaDeRamas;
    const auto *todas = categoriasDelCompendio().if_contains(materia.toStdString());
    const boost::json::array sinNinguna;
    const auto &lista = todas ? todas->as_array() : sinNinguna;
    auto nombreDe = [&lista](const QString &valor) {
        for (const auto &c : lista)
            if (desdeJson(c.as_object().at("Valor")) == valor)
                return desdeJson(c.as_object().at("Etiqueta"));
        return valor;
    };
    auto tieneHijas = [&lista](const QString &valor) {
        return std::any_of(lista.begin(), lista.end(), [&valor](const boost::json::value &c) {
            return pedido(c.as_object(), "Madre") == valor;
        });
    };
    const boost::json::object sentencias{{"EsSentencia", true}};
    for (const auto &v : lista) {
        const auto &c = v.as_object();
        const QString valor = desdeJson(c.at("Valor"));
        const QString madre = pedido(c, "Madre");
        const QString etiqueta = desdeJson(c.at("Etiqueta"));
        const bool esRama = madre.isEmpty() && tieneHijas(valor);
        const QString codigo = madre.isEmpty() ? valor : madre + u'.' + valor;
        // A category without children opens as judgments, whatever the unit.
        const bool sola = madre.isEmpty() && !esRama;
        const boost::json::object deLaCategoria{{"Categoria", texto(codigo)}};
        const qint64 cuantas = contar(filas, con(sola ? sentencias : universoDe(unidad), deLaCategoria));
        if (cuantas <= 0)
            continue;
        boost::json::object g;
        g["Codigo"] = texto(codigo);
        g["Valor"] = texto(codigo);
        g["Etiqueta"] = texto(etiqueta);
        if (!madre.isEmpty())
            g["Madre"] = texto(nombreDe(madre));
        g["Cuantas"] = cuantas;
        g["Unidad"] = texto(sola ? u"sentencias"_s : unidad);
        (esRama ? ramas : categorias).push_back(g);

        // A child's own cell leaves out its siblings; a branch's cell counts all its children.
        boost::json::object claves = con(sentencias, deLaCategoria);
        if (!madre.isEmpty())
            claves["CategoriaSinRamas"] = true;
        const Filas suyas = acotadas(filas, claves);
        for (const Columna &col : columnasDeCriterio(corte))
            if (const qint64 n = contar(suyas, filtroDeLosCodigos(col.codigos)); n > 0) {
                boost::json::object x = celda(col, n);
                x["Categoria"] = texto(codigo);
                x["Etiqueta"] = texto(etiqueta);
                (esRama ? mapaDeRamas : mapa).push_back(x);
                // A category without children is its own whole row: the row's cell opens by its codes.
                if (sola)
                    mapaDeRamas.push_back(x);
            }
    }
    o["Categorias"] = categorias;
    o["Ramas"] = ramas;
    o["Mapa"] = mapa;
    o["MapaDeRamas"] = mapaDeRamas;
}

QString conMiles(qint64 n) {
    QString s = QString::number(n);
    for (qsizetype i = s.size() - 3; i > 0; i -= 3)
        s.insert(i, u'.');
    return s;
}

// The sentence above the figures: how many cases of the subject they count, over which years.
void ponerLaCabecera(boost::json::object &o, const Filas &filas, const QString &materia) {
    struct Cabecera {
        const char *materia, *una, *varias;
    };
    static constexpr std::array cabeceras{
        Cabecera{"36", "causa laboral resuelta", "causas laborales resueltas"},
        Cabecera{"37", "causa civil resuelta", "causas civiles resueltas"},
        Cabecera{"38", "causa contencioso administrativa resuelta",
                 "causas contencioso administrativas resueltas"},
        Cabecera{"100", "sentencia de la Corte Constitucional dictada",
                 "sentencias de la Corte Constitucional dictadas"},
    };
    const Filas comparables = acotadas(filas, universoDe(o, "ComparablesUnidad"));
    const auto n = qint64(comparables.size());
    if (n == 0) {
        o.erase("CabeceraEs");
        return;
    }
    int desde = 0, hasta = 0;
    for (const auto *f : comparables) {
        const int anio = pedido(*f, "FechaUltima").left(4).toInt();
        desde = desde == 0 ? anio : std::min(desde, anio);
        hasta = std::max(hasta, anio);
    }
    QString que = n == 1 ? u"causa de %1 resuelta"_s : u"causas de %1 resueltas"_s;
    que = que.arg(nombreDeLaMateria(materia).toLower());
    for (const auto &c : cabeceras)
        if (materia == QLatin1String(c.materia))
            que = QString::fromUtf8(n == 1 ? c.una : c.varias);
    const QString cuando = desde == hasta ? u"en %1"_s.arg(desde) : u"entre %1 y %2"_s.arg(desde).arg(hasta);
    o["CabeceraEs"] = texto(u"%1 %2 %3"_s.arg(conMiles(n), que, cuando));
}

// Whom a favourable ruling favours: the subject's claimant, as its wording names it.
void ponerAQuienFavorecen(boost::json::object &o, const QString &materia) {
    const auto *favorables = o.if_contains("Favorables");
    const auto *aplica =
        favorables && favorables->is_object() ? favorables->as_object().if_contains("Aplica") : nullptr;
    const auto todos = ServicioDePrueba::fixture(u"compendio/rotulos.json"_s).as_object();
    const auto *r = todos.if_contains(materia.toStdString());
    const QString actora = r ? pedido(r->as_object(), "ParteActora") : QString();
    if (!favorables || (aplica && aplica->is_bool() && !aplica->as_bool()) || actora.isEmpty()) {
        o.erase("FavorablesA");
        return;
    }
    o["FavorablesA"] = texto(u"al "_s + actora.toLower());
}

// The subject's wording, the one its cases carry: the labels of its results, here and in the
// ranking of results, are those its case cards read.
void ponerLaRedaccion(boost::json::object &o, const QString &materia) {
    boost::json::object rotulos;
    const auto todos = ServicioDePrueba::fixture(u"compendio/rotulos.json"_s).as_object();
    const auto *r = todos.if_contains(materia.toStdString());
    if (r)
        rotulos[materia.toStdString()] = *r;
    o["RotulosPorMateria"] = rotulos;
    auto *resultado = o.if_contains("Resultado");
    if (!r || !resultado || !resultado->is_array())
        return;
    for (auto &g : resultado->as_array())
        for (const auto &e : r->as_object().at("Resultados").as_array())
            if (e.at("Codigo") == g.at("Codigo"))
                g.as_object()["Etiqueta"] = e.at("Etiqueta");
}

// The observatory's favourites switch names the user's own list, which the case search takes as
// the cases it may answer with.
boost::json::object conLasFavoritas(ServicioDePrueba &s, boost::json::object cuerpo,
                                    const SesionDePrueba &sesion) {
    const auto *f = cuerpo.if_contains("Favoritas");
    const bool favoritas = f && f->is_bool() && f->as_bool();
    cuerpo.erase("Favoritas");
    if (!favoritas)
        return cuerpo;
    auto &e = s.estado(u"compendio"_s);
    const auto *guardadas = e.if_contains("Favoritos");
    const auto todas =
        guardadas ? *guardadas : boost::json::value(ServicioDePrueba::fixture(u"compendio/favoritos.json"_s));
    const auto *mias = todas.as_object().if_contains(sesion.clave());
    cuerpo["Causas"] = mias && mias->is_array() ? *mias : boost::json::array();
    return cuerpo;
}

// The trend runs over the years of the cases counted, first to last; each year takes the shape of
// the subject's own year of that number, or of the nearest one: which figures it has, whether they
// apply and whether the service gives their rate. A year asked for leaves only that one.
void ponerLosAnios(boost::json::object &o, const Filas &filas, const QString &pedidoAnio) {
    auto *anios = o.if_contains("PorAnio");
    if (!anios || !anios->is_array() || anios->as_array().empty())
        return;
    const boost::json::array formas = anios->as_array();
    const auto formaDe = [&formas](int anio) {
        const boost::json::object *cerca = nullptr;
        qint64 distancia = 0;
        for (const auto &f : formas) {
            const qint64 d = std::abs(entero(f.as_object(), "Anio") - anio);
            if (!cerca || d < distancia) {
                cerca = &f.as_object();
                distancia = d;
            }
        }
        return *cerca;
    };
    int desde = 0, hasta = 0;
    for (const auto *f : acotadas(filas, universoDe(o, "ComparablesUnidad"))) {
        const int anio = pedido(*f, "FechaUltima").left(4).toInt();
        desde = desde == 0 ? anio : std::min(desde, anio);
        hasta = std::max(hasta, anio);
    }
    boost::json::array r;
    for (int anio = desde; anio > 0 && anio <= hasta; ++anio) {
        if (!pedidoAnio.isEmpty() && QString::number(anio) != pedidoAnio)
            continue;
        boost::json::object a = formaDe(anio);
        a["Anio"] = anio;
        r.push_back(std::move(a));
    }
    *anios = std::move(r);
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
            // Any other subject answers with the labour figures under its own id.
            o = porMateria.at("36").as_object();
            o["Materia"] = texto(materia);
        }
        ponerLaRedaccion(o, materia);

        const Filas filas = casan(conLasFavoritas(s, cuerpo, sesion));
        ponerLosAnios(o, filas, pedido(cuerpo, "Anio"));
        const bool corte = materia == u"100"_s;
        const QString unidad = pedido(o, "ComparablesUnidad");
        o["PorTribunal"] = tribunalesDe(filas, pedido(o.at("Favorables").as_object(), "Unidad"));
        ponerLosPonentes(o, filas, u"sentencias"_s, corte);
        ponerLasCategorias(o, filas, materia, unidad, corte);
        ponerLaCabecera(o, filas, materia);
        ponerAQuienFavorecen(o, materia);
        contarLasCifras(o, filas);
        contarGrupos(o, "ResultadoDeLaApelacion", filas, "ResultadoDeLaApelacion", false);
        return Respuesta::sobre(o);
    });
}

} // namespace prueba
