/*
 * Turns search filters into JSON request bodies, posts them, and decodes the envelopes into rows,
 * facets and labels. Both kinds of search end in one shared POST and one page decoder; the smaller
 * GET calls share another helper that leaves the data raw for each method to pick apart. An empty
 * string means "no filter" throughout, and becomes null or is left out when a request is built.
 * Pages are plain values: a later page is joined to the earlier ones by making a new result. The
 * client methods read nothing from their object after a wait.
 */
#include "proxy/compendio.h"

#include "common/excepciones.h"
#include "proxy/leer.h"
#include "runtime/errores.h"
#include "utilities/http_client_api.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavia::compendio {

namespace {

// Any value as text: a number in its decimal form, an integral one without a fraction.
std::optional<QString> comoTextoCualquiera(const svc::JsonValor &v) {
    // Null is ruled out first because the code below dereferences the raw value.
    if (v.esNulo())
        return std::nullopt;
    const auto *c = v.crudo();
    if (c->is_string())
        return v.comoTexto();
    if (c->is_int64())
        return QString::number(c->get_int64());
    if (c->is_uint64())
        return QString::number(c->get_uint64());
    if (c->is_double()) {
        const double d = c->get_double();
        // Below 9.0e15 a double holds every whole number exactly and the cast to qint64 fits, so
        // 5.0 becomes "5". The finite test keeps NaN and infinity away from the cast, which would
        // be undefined for them.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        // The shortest form that reads back as the same double: 2.5 gives "2.5", not a long tail
        // of digits.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (c->is_bool())
        return c->get_bool() ? u"true"_s : u"false"_s;
    // What is left is an array or an object, given as its JSON text.
    return QString::fromStdString(boost::json::serialize(*c));
}

// Missing, empty and blank text all fall back to `siNo`; anything else comes back without its
// outer spaces.
QString recortado(const svc::Json &j, QStringView clave, const QString &siNo) {
    const QString t = j.texto(clave).value_or(QString()).trimmed();
    return t.isEmpty() ? siNo : t;
}

std::optional<QString> recortadoONada(const std::optional<QString> &t) {
    if (!t)
        return std::nullopt;
    return t->trimmed();
}

// Entries with an empty value are dropped, since choosing one would set an empty filter, which
// counts as no filter at all.
QList<Faceta> facetas(const svc::Json &j, QStringView clave) {
    QList<Faceta> r;
    for (const auto &e : j.lista(clave)) {
        Faceta f = Faceta::fromJson(e);
        if (!f.valor.isEmpty())
            r.append(std::move(f));
    }
    return r;
}

// Keeps the key in the body with an explicit null, so an unset filter is never sent as an empty
// string to be matched.
void ponerTextoONulo(svc::CuerpoJson &c, std::string_view clave, const QString &valor) {
    if (valor.isEmpty())
        c.ponerNulo(clave);
    else
        c.poner(clave, valor);
}

} // namespace

// --- FiltrosPuestos ---

FiltrosPuestos FiltrosPuestos::con(const Cambios &c) const {
    // Works on a copy, so the original filters stay as they were. An absent change keeps the old
    // value, whereas a change holding an empty string clears that filter.
    FiltrosPuestos r = *this;
    auto poner = [](QString &campo, const std::optional<QString> &valor) {
        if (valor)
            campo = *valor;
    };
    poner(r.entidad, c.entidad);
    poner(r.categoria, c.categoria);
    poner(r.resultadoDeLaDemanda, c.resultadoDeLaDemanda);
    poner(r.judicatura, c.judicatura);
    poner(r.ponente, c.ponente);
    poner(r.anio, c.anio);
    poner(r.etapa, c.etapa);
    poner(r.tipoAccion, c.tipoAccion);
    poner(r.resultadoDelRecurso, c.resultadoDelRecurso);
    poner(r.resultadoDeLaApelacion, c.resultadoDeLaApelacion);
    poner(r.materia, c.materia);
    return r;
}

FiltrosPuestos FiltrosPuestos::enOtraMateria(const QString &m) const {
    // Starts from a fresh set and carries over the year alone; every other filter goes back to its
    // default, so a category or court chosen under the old matter does not follow into the new
    // one.
    FiltrosPuestos r;
    r.anio = anio;
    r.materia = m;
    return r;
}

bool FiltrosPuestos::hayAlguno() const {
    // A filter added to the struct must be added to this list too, and to `con` and `ponerEn`;
    // otherwise it would be ignored here, could not be changed, or would not reach the service.
    for (const QString *campo :
         {&entidad, &categoria, &resultadoDeLaDemanda, &judicatura, &ponente, &anio, &etapa, &tipoAccion,
          &resultadoDelRecurso, &resultadoDeLaApelacion, &materia})
        if (!campo->isEmpty())
            return true;
    return false;
}

std::optional<qint64> FiltrosPuestos::anioComoNumero() const {
    // Accepts a whole number with an optional sign and outer spaces: " 2021 " gives 2021, while
    // "20x1" and an empty year give nothing.
    static const QRegularExpression entero(u"^\\s*[+-]?[0-9]+\\s*$"_s);
    if (!entero.match(anio).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = anio.trimmed().toLongLong(&ok, 10);
    // A run of digits too long for 64 bits passes the pattern but fails the conversion, so it also
    // counts as no year.
    if (!ok)
        return std::nullopt;
    return n;
}

void FiltrosPuestos::ponerEn(svc::CuerpoJson &c) const {
    ponerTextoONulo(c, "Entidad", entidad);
    ponerTextoONulo(c, "Categoria", categoria);
    ponerTextoONulo(c, "ResultadoDeLaDemanda", resultadoDeLaDemanda);
    ponerTextoONulo(c, "Judicatura", judicatura);
    ponerTextoONulo(c, "Ponente", ponente);
    c.poner("Anio", anioComoNumero());
    ponerTextoONulo(c, "Etapa", etapa);
    ponerTextoONulo(c, "TipoAccion", tipoAccion);
    ponerTextoONulo(c, "ResultadoDelRecurso", resultadoDelRecurso);
    ponerTextoONulo(c, "ResultadoDeLaApelacion", resultadoDeLaApelacion);
    // Unlike the other filters, the matter travels as a list, here with a single item: "12" is
    // sent as ["12"].
    if (materia.isEmpty())
        c.ponerNulo("Materia");
    else
        c.poner("Materia", QStringList{materia});
}

// --- Rotulos ---

Rotulos::Rotulos()
    : eje1(u"Eje 1 · la demanda"_s), decision(u"Decisión de la demanda"_s), parteActora(u"Actor"_s),
      parteDemandada(u"Demandado"_s), posturaActora(u"De la parte actora"_s),
      posturaDemandada(u"De la parte demandada"_s), objeto(u"Actos impugnados"_s), cuantia(u"Cuantía"_s) {}

// One shared set of the built-in labels, made on first use; callers get a reference that stays
// valid until the program ends.
const Rotulos &Rotulos::porDefecto() {
    static const Rotulos r;
    return r;
}

Rotulos Rotulos::fromJson(const svc::Json &j) {
    // Begins with the built-in labels, so each one the service leaves out or sends blank keeps its
    // default.
    Rotulos r;
    r.eje1 = recortado(j, u"Eje1", r.eje1);
    r.decision = recortado(j, u"Decision", r.decision);
    r.parteActora = recortado(j, u"ParteActora", r.parteActora);
    r.parteDemandada = recortado(j, u"ParteDemandada", r.parteDemandada);
    r.posturaActora = recortado(j, u"PosturaActora", r.posturaActora);
    r.posturaDemandada = recortado(j, u"PosturaDemandada", r.posturaDemandada);
    const QString objeto = j.texto(u"Objeto").value_or(QString()).trimmed();
    // Records whether the label is the built-in one, which the text alone cannot tell if the
    // service sends the same words.
    r.objetoPorDefecto = objeto.isEmpty();
    if (!objeto.isEmpty())
        r.objeto = objeto;
    r.cuantia = recortado(j, u"Cuantia", r.cuantia);
    r.ocultas = leer::textos(j, u"Oculta");
    for (const auto &e : leer::objetos(j, u"Resultados"))
        r.resultados.append({e.texto(u"Codigo"), e.texto(u"Etiqueta"), e.texto(u"Sentido")});
    return r;
}

// Builds a map from each key of the object to its labels. A value that is not an object gives an
// empty map, and a member that is not an object is skipped without losing the others.
QMap<QString, Rotulos> Rotulos::porMateria(const svc::JsonValor &valor) {
    QMap<QString, Rotulos> r;
    if (!valor.esObjeto())
        return r;
    for (const auto &e : valor.crudo()->get_object()) {
        if (!e.value().is_object())
            continue;
        // The key is not assumed to end in a zero byte, so its length is passed along. The member
        // is wrapped together with the document it belongs to.
        r.insert(QString::fromUtf8(e.key().data(), static_cast<qsizetype>(e.key().size())),
                 Rotulos::fromJson(svc::Json(valor.documento(), &e.value())));
    }
    return r;
}

// Swaps a stored result for the label the service prefers. With an entry whose sense is "Aceptada"
// and whose label is " Con lugar ", the text " ACEPTADA " gives "Con lugar". Text that matches no
// entry comes back untouched, outer spaces included.
std::optional<QString> Rotulos::resultado(const std::optional<QString> &texto) const {
    if (!texto || texto->trimmed().isEmpty())
        return texto;
    const QString clave = texto->trimmed().toLower();
    // The first matching entry decides, so the order sent by the service matters.
    for (const auto &e : resultados) {
        const bool porSentido = e.sentido && e.sentido->trimmed().toLower() == clave;
        const bool porCodigo = e.codigo && *e.codigo == clave;
        if (porSentido || porCodigo) {
            // A match with a blank label ends the search and keeps the original text; later
            // entries are not tried.
            if (!e.etiqueta || e.etiqueta->trimmed().isEmpty())
                return texto;
            return e.etiqueta->trimmed();
        }
    }
    return texto;
}

bool Rotulos::oculta(const QString &clave) const {
    return ocultas.contains(clave);
}

// Translates the side that appealed into this matter's name for that party, ignoring case and
// outer spaces. Any side other than these two gives nothing, not a guess.
std::optional<QString> Rotulos::recurrente(const std::optional<QString> &lado) const {
    if (!lado)
        return std::nullopt;
    const QString l = lado->trimmed().toLower();
    if (l == u"actor")
        return parteActora;
    if (l == u"demandado")
        return parteDemandada;
    return std::nullopt;
}

// --- Facets, categories, rows ---

Faceta Faceta::fromJson(const svc::Json &j) {
    return {j.textoO(u"Valor"), j.texto(u"Etiqueta"), j.texto(u"Corto"), j.enteroO(u"Cuantas")};
}

Facetas Facetas::fromJson(const svc::Json &j) {
    Facetas f;
    f.entidad = facetas(j, u"Entidad");
    f.judicatura = facetas(j, u"Judicatura");
    f.anio = facetas(j, u"Anio");
    f.etapa = facetas(j, u"Etapa");
    f.materia = facetas(j, u"Materia");
    f.tipoAccion = facetas(j, u"TipoAccion");
    f.ponente = facetas(j, u"Ponente");
    // The coverage note sits one level down, inside its own object, and stays unset when that
    // object is absent.
    if (const auto cobertura = j.objeto(u"PonenteCobertura"))
        f.ponenteCobertura = cobertura->texto(u"Es");
    f.deLaMateria = j.texto(u"DeLaMateria");
    f.requierenMateria = leer::textos(j, u"RequierenMateria");
    f.requierenMateriaEs = j.texto(u"RequierenMateriaEs");
    return f;
}

// Gives the service's explanation for a facet listed as needing a matter first, and nothing for a
// facet that is not listed.
std::optional<QString> Facetas::sinMateria(const QString &clave) const {
    if (requierenMateria.contains(clave))
        return requierenMateriaEs;
    return std::nullopt;
}

Categoria Categoria::fromJson(const svc::Json &j) {
    return {j.textoO(u"Valor"), j.textoO(u"Etiqueta"), j.texto(u"Madre"), j.enteroO(u"Cuantas")};
}

ResultadoDeEtapa ResultadoDeEtapa::fromJson(const svc::Json &j) {
    // A stage sent without a round number belongs to round 1; `CausaResolucion` and
    // `llegoACasacion` count from the same base.
    return {j.textoO(u"Etapa"), j.enteroO(u"Vuelta", 1), j.texto(u"Resultado"), j.texto(u"Codigo")};
}

CausaResolucion CausaResolucion::fromJson(const svc::Json &j) {
    CausaResolucion r;
    r.etapa = j.textoO(u"Etapa");
    r.vuelta = j.enteroO(u"Vuelta", 1);
    r.fecha = leer::fechaHora(j, u"Fecha");
    r.casoElTexto = j.logico(u"CasoElTexto");
    r.decisionDeLaCorte = j.texto(u"DecisionDeLaCorte");
    return r;
}

CausaFila CausaFila::fromJson(const svc::Json &j) {
    CausaFila f;
    for (const auto &e : j.lista(u"ResultadosPorEtapa"))
        f.resultadosPorEtapa.append(ResultadoDeEtapa::fromJson(e));
    // The identifier may arrive as a number or as text; 12, 12.0 and "12" all end up as "12".
    f.idMateria = comoTextoCualquiera(j[u"IdMateria"]);
    f.causa = j.textoO(u"Causa");
    f.tipoAccion = j.texto(u"TipoAccion");
    f.materia = j.texto(u"Materia");
    f.tribunal = j.texto(u"Tribunal");
    f.tribunalCorto = j.texto(u"TribunalCorto");
    f.entidad = j.texto(u"Entidad");
    f.categorias = leer::textos(j, u"Categorias");
    f.afinidad = leer::real(j, u"Afinidad");
    f.actor = j.texto(u"Actor");
    f.demandado = j.texto(u"Demandado");
    f.estadoDeCasacion = j.texto(u"EstadoDeCasacion");
    f.archivada = j.logico(u"Archivada");
    f.resultadoDelRecurso = j.texto(u"ResultadoDelRecurso");
    f.resultadoDeLaDemanda = j.texto(u"ResultadoDeLaDemanda");
    f.cuantiaValor = leer::real(j, u"CuantiaValor");
    f.fechaUltima = leer::fechaHora(j, u"FechaUltima");
    f.porQueAparece = j.texto(u"PorQueAparece");
    for (const auto &e : j.lista(u"Resoluciones"))
        f.resoluciones.append(CausaResolucion::fromJson(e));
    return f;
}

bool CausaFila::llegoACasacion() const {
    // Only the latest round counts, so the highest number is found first and the order of the
    // rulings does not matter. A case with "casación" in round 1 and just an appeal in round 2
    // gives false. With no rulings the answer is false as well.
    qint64 ultima = 1;
    for (const auto &r : resoluciones)
        ultima = std::max(ultima, r.vuelta);
    for (const auto &r : resoluciones)
        if (r.vuelta == ultima && r.etapa == u"casación")
            return true;
    return false;
}

// --- A page of results ---

CausasResultado CausasResultado::fromJson(const svc::Json &j) {
    CausasResultado r;
    r.rotulosPorMateria = Rotulos::porMateria(j[u"RotulosPorMateria"]);
    for (const auto &e : j.lista(u"Filas"))
        r.filas.append(CausaFila::fromJson(e));
    r.total = j.enteroO(u"Total");
    r.totalResoluciones = j.entero(u"TotalResoluciones");
    r.totalAlcanzaElTecho = j.logico(u"TotalAlcanzaElTecho");
    // When the service does not send a separate flag for rulings, they take the one for cases. An
    // explicit false is kept, which is why null is tested before reading the value.
    r.totalResolucionesAlcanzaElTecho = j[u"TotalResolucionesAlcanzaElTecho"].esNulo()
                                            ? r.totalAlcanzaElTecho
                                            : j.logico(u"TotalResolucionesAlcanzaElTecho");
    r.siguiente = j.entero(u"Siguiente");
    if (const auto facetasDeLaPagina = j.objeto(u"Facetas"))
        r.facetas = Facetas::fromJson(*facetasDeLaPagina);
    for (const auto &e : leer::objetos(j, u"QuisoDecir")) {
        (void)e;
        r.quisoDecir.append(QuisoDecir{});
    }
    return r;
}

// Joins the next page `p` to this one and returns the result; neither input changes. The totals,
// the facets and the next position come from `p`, being the more recent. Rows keep their order,
// this page's first, and are not checked for duplicates.
CausasResultado CausasResultado::conMas(const CausasResultado &p) const {
    CausasResultado r = p;
    r.filas = filas;
    r.filas.append(p.filas);
    r.rotulosPorMateria = rotulosPorMateria;
    // Where both pages have labels for the same matter, those of `p` replace the earlier ones.
    r.rotulosPorMateria.insert(p.rotulosPorMateria);
    return r;
}

QString cuantasCausas(const CausasResultado &r) {
    // At the ceiling the total is only a lower bound, so it is worded as "more than" one less:
    // 1001 reads "más de 1000 causas". Below it the number is exact, with the singular for 1.
    if (r.totalAlcanzaElTecho)
        return u"más de "_s + QString::number(r.total - 1) + u" causas"_s;
    return QString::number(r.total) + (r.total == 1 ? u" causa"_s : u" causas"_s);
}

std::optional<QString> cuantasResoluciones(const CausasResultado &r) {
    if (!r.totalResoluciones)
        return std::nullopt;
    const qint64 n = *r.totalResoluciones;
    // Reaching either ceiling makes the count a lower bound, because rulings belong to cases and
    // the list of cases may itself be cut short. A count of 501 then reads "más de 500
    // resoluciones".
    if (r.totalAlcanzaElTecho || r.totalResolucionesAlcanzaElTecho)
        return u"más de "_s + QString::number(n - 1) + u" resoluciones"_s;
    return QString::number(n) + (n == 1 ? u" resolución"_s : u" resoluciones"_s);
}

// --- The client ---

svc::CuerpoJson Compendio::cuerpoDeBusqueda(qint64 desde, const FiltrosPuestos &filtros, const QString &texto,
                                            qint64 tope, const QString &orden,
                                            const std::optional<QStringList> &soloEstas) {
    // Every filter key is present in this body, with null for the unset text ones, in contrast to
    // `cuerpoDeLaCifra`, which strips nulls.
    svc::CuerpoJson c;
    c.poner("Texto", texto).poner("Modo", u"exacta"_s);
    filtros.ponerEn(c);
    c.poner("Orden", orden).poner("Causas", soloEstas).poner("Desde", desde).poner("Tope", tope);
    return c;
}

svc::CuerpoJson Compendio::cuerpoDeLaCifra(qint64 desde, const boost::json::object &cuerpoDeLaCifra,
                                           const QString &texto) {
    // Reopens the search behind a figure from the body that came with it. For example, {"Materia":
    // ["3"], "Entidad": null} with no text and `desde` 30 ends as Materia ["3"], Modo "exacta",
    // Desde 30 and Tope 30.
    svc::CuerpoJson c;
    for (const auto &e : cuerpoDeLaCifra)
        c.poner(std::string_view(e.key()), e.value());
    // Empty text is not written, so a text already in the figure's body stays.
    if (!texto.isEmpty())
        c.poner("Texto", texto);
    c.poner("Modo", u"exacta"_s).poner("Desde", desde).poner("Tope", qint64(30));
    // Nulls are removed by copying the rest into a second body, which avoids erasing entries from
    // an object while walking over it.
    svc::CuerpoJson sinNulos;
    for (const auto &e : c.objeto())
        if (!e.value().is_null())
            sinNulos.poner(std::string_view(e.key()), e.value());
    return sinNulos;
}

namespace {
// The shared end of both searches. It owns the finished body, so nothing from the calling client
// is needed while the answer is pending.
QCoro::Task<svc::ResponseModel<CausasResultado>> buscar(svc::CuerpoJson cuerpo) {
    svc::OpcionesPost opciones{.body = std::move(cuerpo), .withSession = true};
    const auto r = co_await svc::HttpClientApi::post(u"/api/compendio/causas"_s, std::move(opciones));
    co_return svc::ResponseModel<CausasResultado>::fromJson(svc::HttpClientApi::readObject(r));
}

// A GET with the session whose answer must be an envelope.
QCoro::Task<svc::ResponseModel<svc::JsonValor>> pedirSobre(QString path, std::optional<svc::Query> query) {
    svc::OpcionesGet opciones{.query = std::move(query), .withSession = true};
    const auto r = co_await svc::HttpClientApi::get(path, std::move(opciones));
    co_return svc::ResponseModel<svc::JsonValor>::fromJson(svc::HttpClientApi::readObject(r),
                                                           svc::lectores::crudo);
}

std::optional<svc::Query> consultaDeMateria(const QString &materia) {
    // With no matter the query is left out altogether, instead of sending an empty `materia`.
    if (materia.isEmpty())
        return std::nullopt;
    svc::Query q;
    q.append({u"materia"_s, materia});
    return q;
}

svc::CuerpoJson cuerpoDe(std::string_view clave, const QString &valor) {
    svc::CuerpoJson c;
    c.poner(clave, valor);
    return c;
}
} // namespace

QCoro::Task<svc::ResponseModel<CausasResultado>>
Compendio::causas(qint64 desde, FiltrosPuestos filtros, QString texto, qint64 tope, QString orden,
                  std::optional<QStringList> soloEstas) const {
    // Not a coroutine itself: the body is built from the arguments before this returns, and the
    // task handed back holds its own copy.
    return buscar(cuerpoDeBusqueda(desde, filtros, texto, tope, orden, soloEstas));
}

QCoro::Task<svc::ResponseModel<CausasResultado>>
Compendio::causasDeLaCifra(qint64 desde, boost::json::object cuerpoDeLaCifra, QString texto) const {
    return buscar(Compendio::cuerpoDeLaCifra(desde, cuerpoDeLaCifra, texto));
}

QCoro::Task<QList<Categoria>> Compendio::categorias(QString materia) const {
    const auto sobre = co_await pedirSobre(u"/api/compendio/categorias"_s, consultaDeMateria(materia));
    QList<Categoria> r;
    // An answer without usable data gives an empty list, so the caller cannot tell it from a
    // matter that has no categories.
    if (!sobre.data || !sobre.data->esObjeto())
        co_return r;
    for (const auto &e : sobre.data->comoObjeto().lista(u"Categorias"))
        r.append(Categoria::fromJson(e));
    co_return r;
}

QCoro::Task<std::optional<QStringList>> Compendio::favoritos() const {
    const auto sobre = co_await pedirSobre(u"/api/compendio/favoritos"_s, std::nullopt);
    // Nothing means the favourites are unknown, which differs from an empty list, where the user
    // has none.
    if (!sobre.data || !sobre.data->esObjeto())
        co_return std::nullopt;
    QStringList r = leer::textos(sobre.data->comoObjeto(), u"Causas");
    // A case listed twice is kept once, at its first position.
    r.removeDuplicates();
    co_return r;
}

QCoro::Task<std::optional<bool>> Compendio::alternarFavorito(QString idJuicio) const {
    svc::OpcionesPost opciones{.body = cuerpoDe("IdJuicio", idJuicio), .withSession = true};
    const auto r = co_await svc::HttpClientApi::post(u"/api/compendio/favorito"_s, std::move(opciones));
    const auto sobre =
        svc::ResponseModel<svc::JsonValor>::fromJson(svc::HttpClientApi::readObject(r), svc::lectores::crudo);
    if (!sobre.data || !sobre.data->esObjeto())
        co_return std::nullopt;
    const svc::Json data = sobre.data->comoObjeto();
    // The service does the toggling and reports the new state. If it does not say, the result is
    // empty, so that a missing field is not taken for "no longer a favourite".
    if (data[u"EsFavorito"].esNulo())
        co_return std::nullopt;
    co_return data.logico(u"EsFavorito");
}

QCoro::Task<std::optional<QString>> Compendio::preferencias() const {
    const auto sobre = co_await pedirSobre(u"/api/compendio/preferencias"_s, std::nullopt);
    if (!sobre.data || !sobre.data->esObjeto())
        co_return std::nullopt;
    const auto materia = recortadoONada(sobre.data->comoObjeto().texto(u"Materia"));
    static const QRegularExpression digitos(u"^[0-9]+$"_s);
    // Only a matter written entirely in digits is accepted: " 12 " gives "12", while "civil" or
    // blank text counts as no preference.
    if (!materia || !digitos.match(*materia).hasMatch())
        co_return std::nullopt;
    co_return materia;
}

QCoro::Task<> Compendio::guardarPreferencias(QString materia) const {
    // The answer's body is not read; the status alone decides whether anything is logged.
    svc::OpcionesPost opciones{.body = cuerpoDe("Materia", materia), .withSession = true};
    const auto r = co_await svc::HttpClientApi::post(u"/api/compendio/preferencias"_s, std::move(opciones));
    // Nothing waits on the save, so a refusal changes nothing for the user; the log keeps it.
    if (r.status < 200 || r.status > 299)
        svc::Errores::anotar(svc::ApiException(r.status, r.uri));
}

} // namespace tavia::compendio
