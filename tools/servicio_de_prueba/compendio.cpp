// Case-law search: cases with facets and paging, categories, favourites and the preferred subject.
// The search honours every filter of its body; each facet counts the cases that match every other
// filter, as choosing one of its values would narrow them.
//
// Switches a test can set in s.estado("compendio"):
//   "RetrasoDePreferenciasMs": the stored preferred subject answers this late.
//   "Preferencias": {logon name: subject} replaces the stored subjects.
#include "compendio_causas.h"
#include "servicio.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

// Answers the case-law routes of a test service. registrarCompendio binds the handlers, and each
// one asks for a session before doing anything else. A search goes to buscar, which filters the
// shared corpus with coincide, sorts, cuts out a page and adds facetas, which runs coincide over
// the corpus again for each facet with that facet's own filter left out. Favourites and preferred
// subjects live in the mutable state object returned here and are filled from fixtures on first
// use, while the corpus is only read.
boost::json::object &compendio(ServicioDePrueba &s) {
    auto &e = s.estado(u"compendio"_s);
    // Filled only when absent, so a value a test has put here beforehand wins over the fixture,
    // and what the POST routes change survives the next call.
    if (!e.contains("Favoritos"))
        e["Favoritos"] = ServicioDePrueba::fixture(u"compendio/favoritos.json"_s);
    if (!e.contains("Preferencias"))
        e["Preferencias"] = ServicioDePrueba::fixture(u"compendio/preferencias.json"_s);
    return e;
}

// Gives the subject id as text whether the row holds a number or a string, so 36 and "36" compare
// equal to an entry of the body's list.
QString subjectOf(const boost::json::object &fila) {
    const auto &v = fila.at("IdMateria");
    if (v.is_int64())
        return QString::number(v.as_int64());
    return desdeJson(v);
}

// Blank text matches every case. Otherwise the trimmed text must occur, ignoring upper and lower
// case, inside one field or one category label; accents still count, so "apelacion" does not find
// "apelación".
bool contieneTexto(const boost::json::object &fila, const QString &texto) {
    if (texto.trimmed().isEmpty())
        return true;
    const QString buscado = texto.trimmed().toLower();
    // These keys are read with at(), which throws on a missing one, so a row has to carry all of
    // them even where the value is null.
    for (const char *k :
         {"Causa", "Actor", "Demandado", "TipoAccion", "Materia", "Tribunal", "PorQueAparece"})
        if (desdeJson(fila.at(k)).toLower().contains(buscado))
            return true;
    for (const auto &c : fila.at("Categorias").as_array())
        if (desdeJson(c).toLower().contains(buscado))
            return true;
    return false;
}

// A missing or non-array list means no filter and lets the case through, while an empty array
// matches nothing.
bool enLista(const boost::json::value *lista, const QString &valor) {
    if (!lista || !lista->is_array())
        return true;
    for (const auto &e : lista->as_array())
        if (desdeJson(e) == valor)
            return true;
    return false;
}

// A missing key reads as an empty string instead of throwing, which suits fields that not every
// row has.
QString deLaFila(const boost::json::object &fila, const char *k) {
    const auto *v = fila.if_contains(k);
    return v ? desdeJson(*v) : QString();
}

// A category filter names a leaf, or a root and with it every case of its children.
bool tieneLaCategoria(const boost::json::object &fila, const QString &categoria) {
    // Rows without codes are matched by their category labels instead.
    const auto *codigos = fila.if_contains("CodigosDeCategoria");
    const auto &lista = (codigos ? *codigos : fila.at("Categorias")).as_array();
    const auto &todas = categoriasDelCompendio();
    for (const auto &c : lista) {
        const QString codigo = desdeJson(c);
        if (codigo == categoria)
            return true;
        // Looks for the row's code in the category tree and compares its mother with the one asked
        // for. With "b" under "a", a case filed under "b" answers a filter for "a". Only one level
        // is climbed, so a grandchild would not match.
        for (const auto &materia : todas)
            for (const auto &cat : materia.value().as_array())
                if (desdeJson(cat.as_object().at("Valor")) == codigo &&
                    desdeJson(cat.as_object().at("Madre")) == categoria)
                    return true;
    }
    return false;
}

// A category filter that leaves out the children: only the cases filed under that code itself.
bool tieneLaCategoriaPropia(const boost::json::object &fila, const QString &categoria) {
    // The tree is not consulted: a case filed only under child "b" of "a" passes tieneLaCategoria
    // for "a" and fails here.
    const auto *codigos = fila.if_contains("CodigosDeCategoria");
    for (const auto &c : (codigos ? *codigos : fila.at("Categorias")).as_array())
        if (desdeJson(c) == categoria)
            return true;
    return false;
}

// True when at least one ruling of the case was given at that stage, whichever place it has in the
// list. The stage is compared exactly, accents included.
bool tieneEtapa(const boost::json::object &fila, const QString &etapa) {
    for (const auto &r : fila.at("Resoluciones").as_array())
        if (desdeJson(r.as_object().at("Etapa")) == etapa)
            return true;
    return false;
}

// Only a JSON true counts as asked. False, null, a missing key or the text "true" leave the filter
// off; they do not ask for the opposite.
bool pedidoSi(const boost::json::object &cuerpo, const char *k) {
    const auto *v = cuerpo.if_contains(k);
    return v && v->is_bool() && v->as_bool();
}

// The value must already be known to be an array, since as_array throws on anything else.
QStringList listaDe(const boost::json::value &v) {
    QStringList r;
    for (const auto &e : v.as_array())
        r.append(desdeJson(e));
    return r;
}

// Whether a case answers the search body; `sin` names one filter to leave out, so that a facet
// counts what choosing one of its other values would give.
bool coincide(const boost::json::object &fila, const boost::json::object &cuerpo, const char *sin = "") {
    // Reads one scalar filter, answering empty for the one named in `sin`. The checks below take
    // empty as "not asked", so this is enough to switch off a scalar filter. The names are
    // compared by content, not by pointer.
    auto pedido = [&cuerpo, sin](const char *k) -> QString {
        if (QByteArrayView(k) == QByteArrayView(sin))
            return {};
        const auto *v = cuerpo.if_contains(k);
        return v ? desdeJson(*v) : QString();
    };
    // A row that lacks the field reads as empty and so fails as soon as the filter is set.
    auto distinto = [&](const char *k) {
        const QString pedidoK = pedido(k);
        return !pedidoK.isEmpty() && deLaFila(fila, k) != pedidoK;
    };
    if (!contieneTexto(fila, pedido("Texto")))
        return false;
    // The subject filter is a list, which pedido cannot read, so leaving it out for its own facet
    // has to be tested here.
    if (QByteArrayView(sin) != "Materia" && !enLista(cuerpo.if_contains("Materia"), subjectOf(fila)))
        return false;
    // Narrows the search to named case ids. No facet leaves this one out, so the facet counts stay
    // inside the same set.
    if (!enLista(cuerpo.if_contains("Causas"), desdeJson(fila.at("Causa"))))
        return false;
    for (const char *k : {"Entidad", "Judicatura", "Ponente", "TipoAccion", "ResultadoDeLaDemanda",
                          "ResultadoDelRecurso", "ResultadoDeLaApelacion"})
        if (distinto(k))
            return false;
    // The statistics name a category under its mother as "mother.category".
    if (const auto c = pedido("Categoria").section(u'.', -1); !c.isEmpty()) {
        // The section above keeps what follows the last dot: "a.b" asks for "b", and a plain "b"
        // stays "b". The flag then chooses between the case's own codes and the codes with their
        // mothers.
        if (pedidoSi(cuerpo, "CategoriaSinRamas") ? !tieneLaCategoriaPropia(fila, c)
                                                  : !tieneLaCategoria(fila, c))
            return false;
    }
    // Only an integer year filters; a year sent as text is ignored. As with the subject, the
    // facet's own exclusion is tested by hand.
    if (const auto *anio = cuerpo.if_contains("Anio");
        QByteArrayView(sin) != "Anio" && anio && anio->is_int64()) {
        const QString fecha = desdeJson(fila.at("FechaUltima"));
        // Dates are ISO text, so the year is their prefix: 2021 accepts "2021-06-14T10:00:00".
        if (!fecha.startsWith(QString::number(anio->as_int64())))
            return false;
    }
    if (const auto etapa = pedido("Etapa"); !etapa.isEmpty() && !tieneEtapa(fila, etapa))
        return false;
    if (pedidoSi(cuerpo, "EsSentencia")) {
        // Only an explicit false on the row drops the case; a row that does not say is kept.
        const auto *es = fila.if_contains("EsSentencia");
        if (es && es->is_bool() && !es->as_bool())
            return false;
    }
    // Works beside the single ResultadoDeLaDemanda above: when both are sent, the case has to
    // satisfy both.
    if (const auto *r = cuerpo.if_contains("ResultadosDeLaDemanda");
        r && r->is_array() && !enLista(r, deLaFila(fila, "ResultadoDeLaDemanda")))
        return false;
    // A cassation figure names the state of the appeal, or for one already decided, how it ended.
    if (const auto *e = cuerpo.if_contains("EstadoDeCasacion"); e && !e->is_null()) {
        // One state or a list of them is accepted and brought to a list. Asking for "no-casa"
        // finds a case whose state is "resuelta" because its ResultadoDelRecurso is "no-casa".
        const QStringList estados = e->is_array() ? listaDe(*e) : QStringList{desdeJson(*e)};
        if (!estados.contains(deLaFila(fila, "EstadoDeCasacion")) &&
            !estados.contains(deLaFila(fila, "ResultadoDelRecurso")))
            return false;
    }
    if (pedidoSi(cuerpo, "SubioACasacion") && !tieneEtapa(fila, u"casación"_s))
        return false;
    // The optional is tested for presence, so this drops cases whose rulings do not span at least
    // two different days.
    if (pedidoSi(cuerpo, "TieneDuracion") && !duracionEnAnios(fila))
        return false;
    return true;
}

// Anything but a JSON integer, such as "30" or 30.0, gives the fallback.
qint64 enteroDe(const boost::json::object &cuerpo, const char *k, qint64 siNo) {
    const auto *v = cuerpo.if_contains(k);
    return v && v->is_int64() ? v->as_int64() : siNo;
}

// The service counts up to this many cases and then only says that there are more.
constexpr qint64 techoDeCausas = 200;
// Rulings have a ceiling of their own because one case can bring several of them.
constexpr qint64 techoDeResoluciones = 500;

struct Cuenta {
    QString valor;
    qint64 cuantas = 0;
};

// One facet: the values of `clave` over the cases that match every other filter, most cases first.
boost::json::array faceta(const std::vector<const boost::json::object *> &filas, const char *clave,
                          const std::function<QStringList(const boost::json::object &)> &valores,
                          const std::function<boost::json::object(const QString &)> &nombrar) {
    // Values are kept in order of first appearance, which the stable sort below relies on to
    // settle ties.
    QList<Cuenta> cuentas;
    for (const auto *f : filas)
        for (const auto &v : valores(*f)) {
            // A case without a value, such as one with no public entity, is left out of the facet
            // and not offered as a blank choice.
            if (v.isEmpty())
                continue;
            // Each value returned by `valores` adds one, so that function must not repeat a value
            // for one case, or Cuantas would stop being a number of cases.
            auto it =
                std::find_if(cuentas.begin(), cuentas.end(), [&v](const Cuenta &c) { return c.valor == v; });
            if (it == cuentas.end())
                cuentas.append({v, 1});
            else
                ++it->cuantas;
        }
    // Counts of A 2, B 5 and C 2 come out as B, A, C.
    std::stable_sort(cuentas.begin(), cuentas.end(),
                     [](const Cuenta &a, const Cuenta &b) { return a.cuantas > b.cuantas; });
    Q_UNUSED(clave)
    boost::json::array a;
    for (const auto &c : cuentas) {
        boost::json::object o = nombrar(c.valor);
        // Set after `nombrar` has built the object, so these two keys hold even if it had set
        // them.
        o["Valor"] = texto(c.valor);
        o["Cuantas"] = c.cuantas;
        a.push_back(o);
    }
    return a;
}

// Both keys are written every time, with null standing for a missing name.
boost::json::object nombre(const QString &etiqueta, const QString &corto = {}) {
    boost::json::object o;
    o["Etiqueta"] = etiqueta.isEmpty() ? boost::json::value(nullptr) : texto(etiqueta);
    o["Corto"] = corto.isEmpty() ? boost::json::value(nullptr) : texto(corto);
    return o;
}

boost::json::object facetas(const boost::json::object &cuerpo) {
    const auto &todas = causasDelCompendio();
    // Collects pointers into the corpus, which is built once and not changed, so nothing is
    // copied. With an entity and the year 2020 in the body, the Entidad facet counts all entities
    // of 2020, and the Anio facet counts that entity's cases in all years.
    auto sinFiltro = [&](const char *clave) {
        std::vector<const boost::json::object *> filas;
        for (const auto &f : todas)
            if (coincide(f.as_object(), cuerpo, clave))
                filas.push_back(&f.as_object());
        return filas;
    };
    // Makes the reader of a single-valued field. The inner lambda copies the pointer `k`, so it
    // has to be given a string literal or other text that outlives it.
    auto uno = [](const char *k) {
        return [k](const boost::json::object &f) { return QStringList{deLaFila(f, k)}; };
    };
    boost::json::object r;
    // An entity missing from this table gets an empty short name, which nombre turns into null.
    r["Entidad"] = faceta(sinFiltro("Entidad"), "Entidad", uno("Entidad"), [](const QString &v) {
        static const QHash<QString, QString> cortos{
            {u"Servicio de Rentas Internas"_s, u"SRI"_s},
            {u"Instituto Ecuatoriano de Seguridad Social"_s, u"IESS"_s},
            {u"Ministerio de Salud Pública"_s, u"MSP"_s},
            {u"Ministerio de Educación"_s, u"MINEDUC"_s},
            {u"Servicio Nacional de Aduana del Ecuador"_s, u"SENAE"_s}};
        return nombre(v, cortos.value(v));
    });
    // A court code that the table of courts does not know serves as its own label.
    r["Judicatura"] = faceta(sinFiltro("Judicatura"), "Judicatura", uno("Judicatura"), [](const QString &v) {
        const auto *t = tribunalDePrueba(v);
        return t ? nombre(QString::fromUtf8(t->nombre), QString::fromUtf8(t->corto)) : nombre(v);
    });
    // The first four characters of the ISO date are the year. The value needs no other name, so
    // its label is null.
    r["Anio"] = faceta(
        sinFiltro("Anio"), "Anio",
        [](const boost::json::object &f) { return QStringList{deLaFila(f, "FechaUltima").left(4)}; },
        [](const QString &) { return nombre({}); });
    r["Etapa"] = faceta(
        sinFiltro("Etapa"), "Etapa",
        [](const boost::json::object &f) {
            // A case sent back has two rulings at "instancia"; it must still count once for that
            // stage.
            QStringList etapas;
            for (const auto &res : f.at("Resoluciones").as_array())
                if (const QString e = desdeJson(res.as_object().at("Etapa")); !etapas.contains(e))
                    etapas.append(e);
            return etapas;
        },
        [](const QString &v) {
            static const QHash<QString, QString> nombres{{u"instancia"_s, u"Primera instancia"_s},
                                                         {u"apelación"_s, u"Apelación"_s},
                                                         {u"casación"_s, u"Casación"_s},
                                                         {u"constitucional"_s, u"Corte Constitucional"_s}};
            return nombre(nombres.value(v, v));
        });
    r["Materia"] = faceta(
        sinFiltro("Materia"), "Materia",
        [](const boost::json::object &f) { return QStringList{subjectOf(f)}; },
        [](const QString &v) { return nombre(nombreDeLaMateria(v)); });
    // Every subject stays on offer, with the cases it would have, none included.
    auto &deMaterias = r["Materia"].as_array();
    // Runs after faceta has sorted, so the subjects with no cases come last, in the order
    // materiasDelCompendio gives them.
    for (const QString &m : materiasDelCompendio()) {
        const bool esta =
            std::any_of(deMaterias.begin(), deMaterias.end(),
                        [&m](const boost::json::value &v) { return desdeJson(v.at("Valor")) == m; });
        if (!esta) {
            boost::json::object o = nombre(nombreDeLaMateria(m));
            o["Valor"] = texto(m);
            o["Cuantas"] = 0;
            deMaterias.push_back(o);
        }
    }
    r["TipoAccion"] = faceta(sinFiltro("TipoAccion"), "TipoAccion", uno("TipoAccion"),
                             [](const QString &) { return nombre({}); });
    r["Ponente"] = faceta(sinFiltro("Ponente"), "Ponente", uno("Ponente"),
                          [](const QString &v) { return nombre(nombreDelPonente(v)); });
    r["PonenteCobertura"] =
        boost::json::object{{"Es", "Conocemos el ponente de 8 de cada 10 resoluciones de casación."}};
    r["DeLaMateria"] = nullptr;
    // Rapporteurs and action types are only told apart within one subject.
    const auto *materia = cuerpo.if_contains("Materia");
    // A missing, non-array or empty list counts as no subject chosen, and the two facets computed
    // above are then replaced by empty ones. Any list with an entry keeps them.
    if (!materia || !materia->is_array() || materia->as_array().empty()) {
        r["Ponente"] = boost::json::array();
        r["TipoAccion"] = boost::json::array();
    }
    r["RequierenMateria"] = boost::json::array{"ponente", "tipoAccion"};
    r["RequierenMateriaEs"] = "Elija primero una materia para filtrar por ponente o tipo de acción.";
    return r;
}

// How close a case comes to the searched words: fixed per case and text, as a ranking would be.
double afinidad(const QString &causa, const QString &texto) {
    // The remainder runs from 0 to 56, so the result lies between 0.42 and 0.98; a remainder of 30
    // gives 0.72. Trimming and lower case make "Despido " and "despido" score alike.
    const auto h = qHash(causa + u'|' + texto.trimmed().toLower());
    return 0.42 + double(h % 57) / 100.0;
}

Respuesta buscar(const Peticion &p) {
    const auto cuerpo = p.json();
    const auto rotulos = ServicioDePrueba::fixture(u"compendio/rotulos.json"_s).as_object();

    // Rows are copied, so the affinity and the reason written below never reach the shared corpus.
    std::vector<boost::json::object> filas;
    for (const auto &f : causasDelCompendio())
        if (coincide(f.as_object(), cuerpo))
            filas.push_back(f.as_object());
    // Only "antigua" turns the order round; any other value gives newest first.
    const bool antigua = cuerpo.contains("Orden") && desdeJson(cuerpo.at("Orden")) == u"antigua";
    // ISO dates sort correctly as text. The stable sort keeps cases of equal date in corpus order,
    // so successive pages neither repeat nor skip a case.
    std::stable_sort(filas.begin(), filas.end(), [antigua](const auto &a, const auto &b) {
        const QString fa = desdeJson(a.at("FechaUltima")), fb = desdeJson(b.at("FechaUltima"));
        return antigua ? fa < fb : fa > fb;
    });
    const QString buscado = cuerpo.contains("Texto") ? desdeJson(cuerpo.at("Texto")).trimmed() : QString();

    // A negative start becomes 0, and a page holds at least one case, so Siguiente always moves
    // forward.
    const qint64 desde = std::max<qint64>(0, enteroDe(cuerpo, "Desde", 0));
    const qint64 tope = std::max<qint64>(1, enteroDe(cuerpo, "Tope", 30));
    const auto total = static_cast<qint64>(filas.size());
    boost::json::array pagina;
    boost::json::object rotulosDeLaPagina;
    qint64 resoluciones = 0;
    // Walks all the matches and not just the page, because the rulings are totalled over the whole
    // result. With Desde 30 and Tope 30, rows 30 to 59 are put on the page.
    for (qint64 i = 0; i < total; ++i) {
        resoluciones +=
            static_cast<qint64>(filas[static_cast<size_t>(i)].at("Resoluciones").as_array().size());
        if (i < desde || i >= desde + tope)
            continue;
        auto f = filas[static_cast<size_t>(i)];
        const std::string materia = subjectOf(f).toStdString();
        // Labels are sent only for subjects seen on this page, once each, since a repeated subject
        // writes the same key.
        if (const auto *r = rotulos.if_contains(materia))
            rotulosDeLaPagina[materia] = *r;
        // Only a search with text gives an affinity, and a value or a reason the row already has
        // is kept.
        if (!buscado.isEmpty() && f.at("Afinidad").is_null()) {
            f["Afinidad"] = afinidad(desdeJson(f.at("Causa")), buscado);
            if (f.at("PorQueAparece").is_null())
                f["PorQueAparece"] =
                    texto(u"«%1» aparece en la última resolución de la causa"_s.arg(buscado));
        }
        pagina.push_back(f);
    }

    boost::json::object d;
    d["RotulosPorMateria"] = rotulosDeLaPagina;
    d["Filas"] = pagina;
    // Capped at one above the ceiling: 200 matches give 200 and a false flag, 337 give 201 and a
    // true one.
    d["Total"] = std::min(total, techoDeCausas + 1);
    d["TotalResoluciones"] = std::min(resoluciones, techoDeResoluciones + 1);
    d["TotalAlcanzaElTecho"] = total > techoDeCausas;
    d["TotalResolucionesAlcanzaElTecho"] = resoluciones > techoDeResoluciones;
    // Compares with the uncapped total, so paging goes on past the ceiling. For 75 cases in pages
    // of 30 the answers are 30, 60 and then null.
    if (desde + tope < total)
        d["Siguiente"] = desde + tope;
    else
        d["Siguiente"] = nullptr;
    d["Facetas"] = facetas(cuerpo);
    boost::json::array sugerencias;
    if (const auto *t = cuerpo.if_contains("Texto"); t && t->is_string()) {
        const auto quiso = ServicioDePrueba::fixture(u"compendio/quiso_decir.json"_s).as_object();
        // The whole trimmed, lower-case text is the key, so a suggestion exists only for an exact
        // entry and not for one word of a longer search.
        const std::string palabra = desdeJson(*t).trimmed().toLower().toStdString();
        if (const auto *s = quiso.if_contains(palabra))
            sugerencias = s->as_array();
    }
    d["QuisoDecir"] = sugerencias;
    return Respuesta::sobre(d);
}

} // namespace

// Gives code outside this file the same test the search uses, with every filter in force.
bool casaConLaBusqueda(const boost::json::object &fila, const boost::json::object &cuerpo) {
    return coincide(fila, cuerpo);
}

// Finds the earliest and latest ruling dates whatever their order in the list. From 2018-01-01 to
// 2020-01-01 are 730 days, about 2.00 years.
std::optional<double> duracionEnAnios(const boost::json::object &fila) {
    QDate primera, ultima;
    for (const auto &r : fila.at("Resoluciones").as_array()) {
        // The first ten characters hold the date; a ruling whose date cannot be read is passed
        // over.
        const QDate f = QDate::fromString(deLaFila(r.as_object(), "Fecha").left(10), Qt::ISODate);
        if (!f.isValid())
            continue;
        if (!primera.isValid() || f < primera)
            primera = f;
        if (!ultima.isValid() || f > ultima)
            ultima = f;
    }
    // No readable date, a single ruling or rulings all of one day give no duration, not zero.
    if (!primera.isValid() || ultima <= primera)
        return std::nullopt;
    return double(primera.daysTo(ultima)) / 365.25;
}

// The handlers keep a reference to `s`, which must therefore outlive the routes. When exigirSesion
// returns an answer, that answer goes out unchanged and the handler stops.
void registrarCompendio(ServicioDePrueba &s) {
    s.ruta(Base::api, "POST", u"/api/compendio/causas"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        return buscar(p);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/categorias"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto &todas = categoriasDelCompendio();
        boost::json::array lista;
        const QString materia = p.enConsulta(u"materia"_s);
        // Without the parameter all subjects are listed; with one that matches no key the list is
        // empty. The key is a view, so its length is passed along with its data.
        for (const auto &e : todas)
            if (!p.tieneEnConsulta(u"materia"_s) ||
                materia == QString::fromUtf8(e.key().data(), qsizetype(e.key().size())))
                for (const auto &c : e.value().as_array())
                    lista.push_back(c);
        boost::json::object d;
        d["Categorias"] = lista;
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/favoritos"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &favoritos = compendio(s)["Favoritos"].as_object();
        boost::json::object d;
        // Looks up without creating, so reading the favourites of a new user leaves the state as
        // it was.
        const auto *mias = favoritos.if_contains(sesion.clave());
        d["Causas"] = mias ? *mias : boost::json::array();
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "POST", u"/api/compendio/favorito"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const auto cuerpo = p.json();
        const QString id = cuerpo.contains("IdJuicio") ? desdeJson(cuerpo.at("IdJuicio")) : QString();
        // Refused before the state is touched, so a request without an id cannot create an entry.
        if (id.isEmpty())
            return Respuesta::rechazo(u"Falta el número de la causa."_s, 400);
        auto &favoritos = compendio(s)["Favoritos"].as_object();
        // The index operator adds a null entry for a user not seen before, which the next check
        // turns into an empty list.
        auto &mias = favoritos[sesion.clave()];
        if (!mias.is_array())
            mias = boost::json::array();
        auto &lista = mias.as_array();
        // One route both adds and removes. From [A, B], sending A leaves [B] and answers false;
        // sending A again gives [B, A] and answers true. Repeated entries of the id go together.
        const auto quitada = std::remove_if(
            lista.begin(), lista.end(), [&id](const boost::json::value &v) { return desdeJson(v) == id; });
        // Must be worked out before the erase, which invalidates `quitada`.
        const bool eraFavorita = quitada != lista.end();
        if (eraFavorita)
            lista.erase(quitada, lista.end());
        else
            lista.push_back(texto(id));
        boost::json::object d;
        d["IdJuicio"] = texto(id);
        d["EsFavorito"] = !eraFavorita;
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/preferencias"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &e = compendio(s);
        const auto *guardada = e["Preferencias"].as_object().if_contains(sesion.clave());
        boost::json::object d;
        d["Materia"] = guardada ? *guardada : boost::json::value(nullptr);
        auto r = Respuesta::sobre(d);
        // The delay is only noted on the answer; the handler itself does not wait.
        if (const auto *retraso = e.if_contains("RetrasoDePreferenciasMs"); retraso && retraso->is_int64())
            r.retrasoMs = static_cast<int>(retraso->as_int64());
        return r;
    });

    s.ruta(Base::api, "POST", u"/api/compendio/preferencias"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const auto cuerpo = p.json();
        // Only a string replaces the stored subject. With null or a missing key the earlier one
        // stays, and the answer is still true.
        if (const auto *m = cuerpo.if_contains("Materia"); m && m->is_string())
            compendio(s)["Preferencias"].as_object()[sesion.clave()] = *m;
        return Respuesta::sobre(true);
    });
}

} // namespace prueba
