// Legislation: the wordings of an article over time, the comparison of two of them, and the
// tax authority's answered consultations.
#include "servicio.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

// Read at the first call and kept for the life of the process, so the bare pointers that version()
// returns stay valid. The keys have the form "slug/numero", which the route for an article's
// wordings builds again from its path, and each value is the array of that article's wordings.
const boost::json::object &versiones() {
    static const boost::json::object v = ServicioDePrueba::fixture(u"normativa_versiones/versiones.json"_s)
                                             .as_object()
                                             .at("Versiones")
                                             .as_object();
    return v;
}

// Two parts are used: "Consultas", the array of answered consultations, and "Entidades", which
// maps an entity's name to the value used to filter by it. Being static, it lets buscarConsultas()
// gather pointers instead of copies.
const boost::json::object &consultasGuardadas() {
    static const boost::json::object c =
        ServicioDePrueba::fixture(u"normativa_versiones/consultas.json"_s).as_object();
    return c;
}

// A wording as the service gives it: its gazette address on the public site's own address.
boost::json::object publica(boost::json::object o, const QString &sitio) {
    // The mark "{sitio}" is 7 characters long, hence mid(7): "{sitio}/ro/133.pdf" becomes the
    // site's address followed by "/ro/133.pdf". The object came in by value, so the stored wording
    // keeps its mark for the next request.
    if (const auto *f = o.if_contains("Fuente"); f && f->is_string() && f->as_string().starts_with("{sitio}"))
        o["Fuente"] = texto(sitio + desdeJson(*f).mid(7));
    return o;
}

// Only the first 10 characters count, so a date with a time after it reads the same as a bare
// date. Text that is no ISO date gives an invalid QDate, which callers must expect.
QDate fechaDe(const boost::json::value &v) {
    return QDate::fromString(desdeJson(v).left(10), Qt::ISODate);
}

// The wording in force on `dia`: from its first day to its last, or on with no last day.
bool cubre(const boost::json::object &version, QDate dia) {
    const QDate desde = fechaDe(version.at("Desde"));
    const QDate hasta = fechaDe(version.at("Hasta"));
    // Both ends are inclusive. An invalid first day means the wording covers nothing, while an
    // invalid last day leaves it open; an invalid `dia` is covered by no wording.
    return dia.isValid() && desde.isValid() && desde <= dia && (!hasta.isValid() || dia <= hasta);
}

// Ids are looked for across all the articles, since the routes that use this receive an id without
// its article. The result points into the static fixture and is null when the id is unknown.
const boost::json::object *version(qint64 id) {
    for (const auto &[k, lista] : versiones())
        for (const auto &v : lista.as_array())
            if (v.as_object().at("Id").as_int64() == id)
                return &v.as_object();
    return nullptr;
}

// ---- comparison: a word diff over the longest common subsequence ----

struct Tramo {
    QString que; // "", "sale" or "entra"
    QString texto;
};

// Each word carries the blanks that follow it, so joining the pieces gives back the text with its
// own spacing, apart from blanks at the very start. "plazo  de tres" gives "plazo  ", "de " and
// "tres".
QStringList palabras(const QString &t) {
    static const QRegularExpression palabra(u"\\S+\\s*"_s);
    QStringList r;
    for (auto it = palabra.globalMatch(t); it.hasNext();)
        r.append(it.next().captured());
    return r;
}

// Joins a word to the last stretch when both have the same mark, so neighbouring stretches always
// differ in `que`. Two removed words in a row, "tres " and "días ", make one stretch "tres días "
// and not two.
void agregar(QList<Tramo> &tramos, const QString &que, const QString &texto) {
    if (!tramos.isEmpty() && tramos.last().que == que)
        tramos.last().texto += texto;
    else
        tramos.append({que, texto});
}

// Older side: common and removed stretches; newer side: common and added ones.
std::pair<QList<Tramo>, QList<Tramo>> diferencia(const QString &vieja, const QString &nueva, int *salen,
                                                 int *entran) {
    // The counters are only added to, so the caller must set them to zero first. They count words,
    // not stretches.
    const QStringList a = palabras(vieja);
    const QStringList b = palabras(nueva);
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // lcs[i][j] is the length of the longest common run of words, gaps allowed, between a from i
    // on and b from j on. The extra row and column stay at zero for an exhausted side, and filling
    // from the end lets the walk below go forwards. Time and memory grow with n times m.
    std::vector<std::vector<int>> lcs(static_cast<size_t>(n + 1),
                                      std::vector<int>(static_cast<size_t>(m + 1), 0));
    // Words are compared without their blanks, here and in the walk, so a change of spacing or
    // line breaks alone is no change. Both places must compare in the same way or the walk would
    // stop following the table.
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            lcs[i][j] = a[i].trimmed() == b[j].trimmed() ? lcs[i + 1][j + 1] + 1
                                                         : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    QList<Tramo> izquierda;
    QList<Tramo> derecha;
    qsizetype i = 0;
    qsizetype j = 0;
    // With "plazo de tres días" against "plazo de cinco días", the first two words are common. At
    // "tres" and "cinco" both neighbours in the table hold 1, and the tie goes to the added word,
    // so "cinco" enters first; then 0 against 1 sends "tres" out, and "días" is common again. The
    // test i == n comes before the table is read because row n + 1 does not exist.
    while (i < n || j < m) {
        if (i < n && j < m && a[i].trimmed() == b[j].trimmed()) {
            // A common word goes to both sides, each with its own copy, so each side keeps the
            // spacing of its own wording.
            agregar(izquierda, QString(), a[i++]);
            agregar(derecha, QString(), b[j++]);
        } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
            agregar(derecha, u"entra"_s, b[j++]);
            ++*entran;
        } else {
            agregar(izquierda, u"sale"_s, a[i++]);
            ++*salen;
        }
    }
    return {izquierda, derecha};
}

// One side of the comparison as it is sent. A common stretch has a null "Que"; an empty list of
// stretches is valid and serves for wordings that cannot be compared.
boost::json::object lado(const boost::json::object &v, const QList<Tramo> &tramos) {
    boost::json::object o;
    o["Id"] = v.at("Id");
    o["Desde"] = v.at("Desde");
    o["Hasta"] = v.at("Hasta");
    o["EstadoCorto"] = v.at("EstadoCorto");
    boost::json::array t;
    for (const auto &x : tramos) {
        boost::json::object tramo;
        tramo["Que"] = x.que.isEmpty() ? boost::json::value(nullptr) : texto(x.que);
        tramo["Texto"] = texto(x.texto);
        t.push_back(tramo);
    }
    o["Tramos"] = t;
    return o;
}

// For the sentence of the comparison only; a date that cannot be read gives an empty string.
QString dia(const boost::json::value &v) {
    return fechaDe(v).toString(u"dd/MM/yyyy"_s);
}

// ---- consultations ----

boost::json::object fila(const boost::json::object &c) {
    // The row leaves out the question and the answer, which the route for a single consultation
    // gives in full. Each key is read with at(), which throws when it is missing, so a stored
    // consultation must have all of these even if their value is null.
    static const char *const claves[] = {"Consulta",    "Oficio",         "Fecha",
                                         "Consultante", "Referencia",     "NormasCitadas",
                                         "Normas",      "AvisoDeLaFecha", "Entidad"};
    boost::json::object f;
    for (const char *k : claves)
        f[k] = c.at(k);
    return f;
}

// An unknown name gives an empty string, which can never equal the filter, since buscarConsultas()
// compares only when the filter is not empty.
QString valorDeEntidad(const QString &nombre) {
    const auto &mapa = consultasGuardadas().at("Entidades").as_object();
    const auto *v = mapa.if_contains(nombre.toStdString());
    return v ? desdeJson(*v) : QString();
}

// The law and the article must match within the same citation: a consultation citing article 5 of
// one law and article 9 of another is not found by article 9 of the first. An empty `articulo`
// accepts any article of the law.
bool cita(const boost::json::object &c, const QString &norma, const QString &articulo) {
    for (const auto &n : c.at("Normas").as_array()) {
        const auto &o = n.as_object();
        if (desdeJson(o.at("Norma")) == norma &&
            (articulo.isEmpty() || desdeJson(o.at("Articulo")) == articulo))
            return true;
    }
    return false;
}

QString opcional(const boost::json::object &cuerpo, std::string_view clave) {
    const auto *v = cuerpo.if_contains(clave);
    return v ? desdeJson(*v) : QString();
}

// Only a JSON integer is taken; a number sent as a string, or with decimals, counts as absent and
// gives `siNo`.
qint64 numero(const boost::json::object &cuerpo, std::string_view clave, qint64 siNo) {
    const auto *v = cuerpo.if_contains(clave);
    return v && v->is_int64() ? v->as_int64() : siNo;
}

boost::json::object buscarConsultas(const boost::json::object &cuerpo) {
    const QString textoBuscado = opcional(cuerpo, "Texto").trimmed();
    const qint64 anio = numero(cuerpo, "Anio", 0);
    const QString norma = opcional(cuerpo, "Norma");
    const QString articulo = opcional(cuerpo, "Articulo");
    const QString entidad = opcional(cuerpo, "Entidad");
    // A negative start becomes 0 and a page size below 1 becomes 1, so the page loop and
    // "Siguiente" always move forward.
    const qint64 desde = std::max<qint64>(0, numero(cuerpo, "Desde", 0));
    const qint64 tope = std::max<qint64>(1, numero(cuerpo, "Tope", 30));

    std::vector<const boost::json::object *> halladas;
    // These start at opposite extremes and narrow with each consultation. They are updated before
    // the filters, so the range of years covers the whole store and does not shrink as the user
    // filters.
    int desdeAnio = 9999;
    int hastaAnio = 0;
    for (const auto &v : consultasGuardadas().at("Consultas").as_array()) {
        const auto &c = v.as_object();
        const int suAnio = fechaDe(c.at("Fecha")).year();
        desdeAnio = std::min(desdeAnio, suAnio);
        hastaAnio = std::max(hastaAnio, suAnio);
        if (anio && suAnio != anio)
            continue;
        // The article only narrows a law; without a law it is not looked at.
        if (!norma.isEmpty() && !cita(c, norma, articulo))
            continue;
        if (!entidad.isEmpty() && valorDeEntidad(desdeJson(c.at("Entidad"))) != entidad)
            continue;
        if (!textoBuscado.isEmpty()) {
            const QString donde = desdeJson(c.at("Referencia")) + u' ' + desdeJson(c.at("Pregunta")) + u' ' +
                                  desdeJson(c.at("Absolucion")) + u' ' + desdeJson(c.at("Oficio"));
            if (!donde.contains(textoBuscado, Qt::CaseInsensitive))
                continue;
        }
        halladas.push_back(&c);
    }
    // Newest first. ISO dates sort correctly as text, and the stable sort keeps the fixture's
    // order among consultations of the same day.
    std::stable_sort(halladas.begin(), halladas.end(), [](const auto *a, const auto *b) {
        return desdeJson(a->at("Fecha")) > desdeJson(b->at("Fecha"));
    });

    // Years come out latest first through the map's order. The other two are plain lists, so their
    // entries keep the order in which the sorted results first mention them.
    std::map<int, qint64, std::greater<>> anios;
    std::vector<std::pair<std::pair<QString, QString>, qint64>> normas;
    std::vector<std::pair<std::pair<QString, QString>, qint64>> entidades;
    auto contar = [](auto &lista, const QString &valor, const QString &nombre) {
        for (auto &[k, n] : lista)
            if (k.first == valor) {
                ++n;
                return;
            }
        lista.push_back({{valor, nombre}, 1});
    };
    // The facets count all the consultations found, not only those of the page being sent.
    for (const auto *c : halladas) {
        ++anios[fechaDe(c->at("Fecha")).year()];
        for (const auto &n : c->at("Normas").as_array())
            contar(normas, desdeJson(n.as_object().at("Norma")), desdeJson(n.as_object().at("Nombre")));
        const QString nombre = desdeJson(c->at("Entidad"));
        contar(entidades, valorDeEntidad(nombre), nombre);
    }

    boost::json::object d;
    boost::json::array filas;
    // With 65 found, "Desde" 30 and "Tope" 30, this sends positions 30 to 59 and "Siguiente" is
    // 60; asking from 60 sends the last five and "Siguiente" is null. A start past the end sends
    // no rows.
    for (qsizetype i = desde; i < static_cast<qsizetype>(halladas.size()) && i < desde + tope; ++i)
        filas.push_back(fila(*halladas[static_cast<size_t>(i)]));
    d["Filas"] = filas;
    d["Total"] = static_cast<qint64>(halladas.size());
    d["Siguiente"] = desde + tope < static_cast<qint64>(halladas.size()) ? boost::json::value(desde + tope)
                                                                         : boost::json::value(nullptr);
    d["DesdeAnio"] = desdeAnio;
    d["HastaAnio"] = hastaAnio;
    d["Aviso"] = texto(u"Las absoluciones solo obligan a la administración respecto del consultante."_s);
    d["VacioEs"] = halladas.empty() ? texto(u"No encontramos consultas con esos filtros."_s)
                                    : boost::json::value(nullptr);
    boost::json::object facetas;
    boost::json::array a;
    for (const auto &[anioFaceta, cuantas] : anios) {
        boost::json::object o;
        o["Valor"] = anioFaceta;
        o["Cantidad"] = cuantas;
        a.push_back(o);
    }
    auto comoLista = [](const auto &lista) {
        boost::json::array r;
        for (const auto &[k, cuantas] : lista) {
            boost::json::object o;
            o["Valor"] = texto(k.first);
            o["Nombre"] = texto(k.second);
            o["Cantidad"] = cuantas;
            r.push_back(o);
        }
        return r;
    };
    facetas["Anios"] = a;
    facetas["Normas"] = comoLista(normas);
    facetas["Entidades"] = comoLista(entidades);
    d["Facetas"] = facetas;
    return d;
}

} // namespace

void registrarNormativaVersiones(ServicioDePrueba &s) {
    // The handlers keep `s` by reference, so it must outlive them. An article that is not in the
    // fixture answers with an empty list and not with an error.
    s.ruta(Base::api, "GET", u"/api/normativa/norma/{slug}/articulo/{numero}/versiones"_s,
           [&s](const Peticion &p) {
               if (auto r = s.exigirSesion(p))
                   return *r;
               const std::string clave =
                   QString(p.parametro(u"slug"_s) + u'/' + p.parametro(u"numero"_s)).toStdString();
               // Without "al" the day is today. An unreadable "al" gives an invalid date, and then
               // no wording is marked as covering it.
               const QDate alDia = p.tieneEnConsulta(u"al"_s)
                                       ? QDate::fromString(p.enConsulta(u"al"_s).left(10), Qt::ISODate)
                                       : QDate::currentDate();
               boost::json::object d;
               boost::json::array lista;
               if (const auto *guardadas = versiones().if_contains(clave)) {
                   for (const auto &v : guardadas->as_array()) {
                       boost::json::object o = publica(v.as_object(), s.baseSitio());
                       o["CubreLaFecha"] = cubre(o, alDia);
                       lista.push_back(o);
                   }
               }
               d["HayHistorico"] = lista.size() > 1;
               d["Versiones"] = lista;
               return Respuesta::sobre(d);
           });

    s.ruta(Base::api, "GET", u"/api/normativa/version/{id}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto *v = version(p.parametro(u"id"_s).toLongLong());
        if (!v)
            return Respuesta::rechazo(u"No existe esa redacción."_s, 404);
        boost::json::object o = publica(*v, s.baseSitio());
        o["CubreLaFecha"] = cubre(o, QDate::currentDate());
        return Respuesta::sobre(o);
    });

    s.ruta(Base::api, "GET", u"/api/normativa/comparar/{a}/{b}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        // Text that is not a number converts to 0, so it is treated as the id 0.
        const auto *a = version(p.parametro(u"a"_s).toLongLong());
        const auto *b = version(p.parametro(u"b"_s).toLongLong());
        if (!a || !b)
            return Respuesta::rechazo(u"No existe esa redacción."_s, 404);
        if (a->at("Norma") != b->at("Norma") || a->at("Numero") != b->at("Numero"))
            return Respuesta::rechazo(u"Solo se pueden comparar redacciones del mismo artículo."_s, 400);
        // The path may give the two wordings in either order; from here on `a` is the older one,
        // which diferencia() and the sentence below rely on.
        if (desdeJson(a->at("Desde")) > desdeJson(b->at("Desde")))
            std::swap(a, b);
        boost::json::object d;
        // A wording whose text is not a string cannot be split into words, so both sides go
        // without stretches and the conclusion says why.
        if (!a->at("Texto").is_string() || !b->at("Texto").is_string()) {
            d["Vieja"] = lado(*a, {});
            d["Nueva"] = lado(*b, {});
            d["ConclusionEs"] =
                texto(u"Una de las redacciones solo está escaneada: no se puede marcar el cambio."_s);
            return Respuesta::sobre(d);
        }
        int salen = 0;
        int entran = 0;
        const auto [vieja, nueva] =
            diferencia(desdeJson(a->at("Texto")), desdeJson(b->at("Texto")), &salen, &entran);
        d["Vieja"] = lado(*a, vieja);
        d["Nueva"] = lado(*b, nueva);
        // Equal counts of zero mean the same words in the same order, even if the spacing differs.
        // Otherwise %1 is the newer wording's first day, %2 the words added, %3 those removed and
        // %4 the older one's first day; the arg() calls must keep that order.
        d["ConclusionEs"] =
            texto(salen == 0 && entran == 0
                      ? u"Las dos redacciones dicen lo mismo."_s
                      : u"La redacción desde el %1 añade %2 palabras y suprime %3 respecto de la del %4."_s
                            .arg(dia(b->at("Desde")))
                            .arg(entran)
                            .arg(salen)
                            .arg(dia(a->at("Desde"))));
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "POST", u"/api/normativa/consultas"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        return Respuesta::sobre(buscarConsultas(p.json()));
    });

    s.ruta(Base::api, "GET", u"/api/normativa/consulta/{id}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const qint64 id = p.parametro(u"id"_s).toLongLong();
        for (const auto &v : consultasGuardadas().at("Consultas").as_array())
            if (v.as_object().at("Consulta").as_int64() == id)
                return Respuesta::sobre(v);
        return Respuesta::rechazo(u"No existe esa consulta."_s, 404);
    });
}

} // namespace prueba
