/*
 * Asks the legislation service for norms, article indexes and articles, and turns the answers into
 * records. Each call copies its arguments into the request before waiting, sends it with the
 * session and passes the response to leer, which reads the envelope and the record inside it. The
 * fromJson functions nest the same way, from a whole norm or article down to its smallest parts.
 * The remaining functions derive display wording from records already read, or build the search
 * body.
 */
#include "proxy/normativa.h"

#include "proxy/leer.h"

using namespace Qt::StringLiterals;
using svc::HttpClientApi;
using svc::Json;

namespace tavia::normativa {

namespace {

// The label wins whenever it is present, even if empty. Otherwise number 12 gives "Art. 12", and
// trimming makes a missing number give "Art." without a trailing space. The index rows, the
// neighbours and the articles all cite through here, so a change shows in the three of them.
QString citaDe(const std::optional<QString> &etiqueta, const std::optional<QString> &numero) {
    if (etiqueta)
        return *etiqueta;
    return QString(u"Art. "_s + numero.value_or(QString())).trimmed();
}

} // namespace

NormativaFaceta NormativaFaceta::fromJson(const Json &j) {
    NormativaFaceta f;
    f.valor = j.textoO(u"Valor");
    f.cuantas = j.enteroO(u"Cuantas");
    f.rotulo = j.texto(u"Rotulo");
    return f;
}

bool NormativaEstado::noRige() const {
    // An absent validity compares unequal to both codes, so a norm whose state is unknown counts
    // as still applying.
    return vigencia == u"derogada"_s || vigencia == u"inconstitucional"_s;
}

NormativaEstado NormativaEstado::fromJson(const Json &j) {
    NormativaEstado e;
    e.vigencia = j.texto(u"Vigencia");
    e.vigenciaRotulo = j.texto(u"VigenciaRotulo");
    e.literal = j.texto(u"Literal");
    e.estadoEs = j.texto(u"EstadoEs");
    return e;
}

NormativaFila NormativaFila::fromJson(const Json &j) {
    NormativaFila f;
    f.norma = j.textoO(u"Norma");
    f.nombre = j.textoO(u"Nombre");
    f.tipo = j.texto(u"Tipo");
    f.tipoCorto = j.texto(u"TipoCorto");
    f.materia = j.texto(u"Materia");
    f.troncal = j.logico(u"Troncal");
    f.publicado = j.texto(u"Publicado");
    // A text that is not a valid date leaves only this field as none and the row survives, whereas
    // a number here raises TypeError and fails the whole list.
    f.ultimaReforma = leer::fechaHora(j, u"UltimaReforma");
    f.deEscaneo = j.logico(u"DeEscaneo");
    f.articulos = j.entero(u"Articulos");
    f.paginas = j.entero(u"Paginas");
    f.origen = j.texto(u"Origen");
    f.estado = leer::registro<NormativaEstado>(j, u"Estado");
    return f;
}

NormativaResultado NormativaResultado::fromJson(const Json &j) {
    NormativaResultado r;
    r.filas = leer::lista<NormativaFila>(j, u"Filas");
    r.total = j.enteroO(u"Total");
    r.totalArticulos = j.enteroO(u"TotalArticulos");
    r.totalDeEscaneo = j.enteroO(u"TotalDeEscaneo");
    r.siguiente = j.entero(u"Siguiente");
    // Without this object the three facet lists and the list of bodies stay empty, while the rows
    // and totals already read are kept.
    if (const auto facetas = j.objeto(u"Facetas")) {
        r.materias = leer::lista<NormativaFaceta>(*facetas, u"Materia");
        r.tipos = leer::lista<NormativaFaceta>(*facetas, u"Tipo");
        r.estados = leer::lista<NormativaFaceta>(*facetas, u"Estado");
        for (const auto &e : facetas->lista(u"Entidades")) {
            const QString valor = e.textoO(u"Valor");
            // Read before the value is tested, so a name of the wrong kind fails the answer even
            // in an entry that would be skipped.
            const auto nombre = e.texto(u"Nombre");
            // An entry without a value cannot be filtered by.
            if (valor.isEmpty())
                continue;
            // The order is shown text, then filter value. An entry with only a value shows that
            // value, but a name that is present and empty is kept empty.
            r.entidades.append({nombre.value_or(valor), valor});
        }
    }
    return r;
}

Pronunciamiento Pronunciamiento::fromJson(const Json &j) {
    Pronunciamiento p;
    p.documento = j.texto(u"Documento");
    p.sentencia = j.texto(u"Sentencia");
    p.causa = j.texto(u"Causa");
    p.actuacion = j.entero(u"Actuacion");
    p.declara = j.texto(u"Declara");
    p.declaraRotulo = j.texto(u"DeclaraRotulo");
    // An absent flag reads as false, so the declaration is not taken to cover the whole norm
    // unless the service says so.
    p.normaEntera = j.logico(u"NormaEntera");
    p.es = j.texto(u"Es");
    return p;
}

NormativaNorma NormativaNorma::fromJson(const Json &j) {
    NormativaNorma n;
    // The head fields lie at the same level as the norm's own, so the row reader receives the
    // whole object and not a nested one.
    n.fila = NormativaFila::fromJson(j);
    n.documentoUrl = j.texto(u"DocumentoUrl");
    n.pronunciamientos = leer::lista<Pronunciamiento>(j, u"Pronunciamientos");
    // Not kept, but read: a malformed list still fails the answer.
    (void)j.lista(u"Versiones");
    (void)j.lista(u"Reformas");
    return n;
}

QString ArticuloDelIndice::comoSeCita() const {
    return citaDe(etiqueta, numero);
}

ArticuloDelIndice ArticuloDelIndice::fromJson(const Json &j) {
    ArticuloDelIndice a;
    a.id = j.enteroO(u"Id");
    a.numero = j.texto(u"Numero");
    a.etiqueta = j.texto(u"Etiqueta");
    a.epigrafe = j.texto(u"Epigrafe");
    a.inicio = j.texto(u"Inicio");
    a.fragmento = j.texto(u"Fragmento");
    return a;
}

Articulado Articulado::conMas(const Articulado &siguientePagina) const & {
    // The copy is a temporary, so this picks the && overload instead of calling itself, and the
    // merge is written once. This object still shares its rows with the copy, so appending has to
    // duplicate them.
    return Articulado(*this).conMas(siguientePagina);
}

Articulado Articulado::conMas(const Articulado &siguientePagina) && {
    // Starting from an empty record keeps nothing of the old page but its rows. With 50 rows held
    // and a last page of 20 that has no Siguiente, the result has 70 rows and no next page.
    Articulado r;
    r.total = siguientePagina.total;
    r.siguiente = siguientePagina.siguiente;
    // The rows leave this object before the other page is read, so siguientePagina must be a
    // different object: passed itself, it would have no rows left to append.
    r.articulos = std::move(articulos);
    r.articulos.append(siguientePagina.articulos);
    r.escaneoEs = siguientePagina.escaneoEs;
    r.vacioEs = siguientePagina.vacioEs;
    r.documentoUrl = siguientePagina.documentoUrl;
    return r;
}

Articulado Articulado::fromJson(const Json &j) {
    Articulado a;
    a.total = j.enteroO(u"Total");
    a.siguiente = j.entero(u"Siguiente");
    a.articulos = leer::lista<ArticuloDelIndice>(j, u"Articulos");
    a.escaneoEs = j.texto(u"EscaneoEs");
    a.vacioEs = j.texto(u"VacioEs");
    a.documentoUrl = j.texto(u"DocumentoUrl");
    return a;
}

RedaccionDeHoy RedaccionDeHoy::fromJson(const Json &j) {
    RedaccionDeHoy r;
    r.titular = j.texto(u"Titular");
    r.texto = j.texto(u"Texto");
    r.registro = j.texto(u"Registro");
    r.edicion = j.texto(u"Edicion");
    r.pagina = j.entero(u"Pagina");
    r.publicadaEn = j.texto(u"PublicadaEn");
    r.reformadaPor = j.texto(u"ReformadaPor");
    r.vigenciaCorta = j.texto(u"VigenciaCorta");
    // Absent means false: a wording is citable only when the service says so.
    r.sePuedeCitar = j.logico(u"SePuedeCitar");
    r.porque = j.texto(u"Porque");
    r.estadoCorto = j.texto(u"EstadoCorto");
    return r;
}

bool ALaFecha::encontrada() const {
    // An absent state was read as a text that is not this code, so it counts as not found.
    return estado == u"encontrada"_s;
}

ALaFecha ALaFecha::fromJson(const Json &j) {
    ALaFecha a;
    a.estado = j.textoO(u"Estado");
    a.titular = j.texto(u"Titular");
    a.estadoCorto = j.texto(u"EstadoCorto");
    a.vigenciaCorta = j.texto(u"VigenciaCorta");
    a.avisoDeParecido = j.texto(u"AvisoDeParecido");
    a.porque = j.texto(u"Porque");
    a.registro = j.texto(u"Registro");
    a.edicion = j.texto(u"Edicion");
    a.pagina = j.entero(u"Pagina");
    a.publicadaEn = j.texto(u"PublicadaEn");
    a.texto = j.texto(u"Texto");
    return a;
}

Hermano Hermano::fromJson(const Json &j) {
    Hermano h;
    h.id = j.enteroO(u"Id");
    h.epigrafe = j.texto(u"Epigrafe");
    h.inicio = j.texto(u"Inicio");
    h.posicion = j.enteroO(u"Posicion");
    return h;
}

QString Vecino::comoSeCita() const {
    return citaDe(etiqueta, numero);
}

Vecino Vecino::fromJson(const Json &j) {
    Vecino v;
    v.numero = j.texto(u"Numero");
    v.epigrafe = j.texto(u"Epigrafe");
    v.etiqueta = j.texto(u"Etiqueta");
    v.texto = j.texto(u"Texto");
    // Kept optional, so a neighbour that came without an id can be told apart; the id of a Hermano
    // falls back to a plain number instead.
    v.id = j.entero(u"Id");
    v.lado = j.texto(u"Lado");
    return v;
}

QString Articulo::comoSeCita() const {
    return citaDe(etiqueta, numero);
}

FormasDeLaUnidad Articulo::laUnidad() const {
    // Lower-casing makes "Anexo" and "ANEXO" match. An absent unit becomes an empty text, which
    // matches no case and ends in the article wording.
    const QString u = unidad.value_or(QString()).toLower();
    if (u == u"párrafo"_s)
        return {u"este párrafo"_s, u"Párrafo"_s, u"el párrafo"_s};
    // The forms are written out whole because gender changes the words around the noun: "esta" and
    // "la" here, "este" and "el" in the other cases.
    if (u == u"disposición"_s)
        return {u"esta disposición"_s, u"Disposición"_s, u"la disposición"_s};
    if (u == u"anexo"_s)
        return {u"este anexo"_s, u"Anexo"_s, u"el anexo"_s};
    // The name is longer than the unit's own word, so it cannot be obtained by capitalising the
    // unit.
    if (u == u"texto"_s)
        return {u"este texto"_s, u"Texto íntegro"_s, u"el texto"_s};
    // Also the answer for a unit not listed above, so a new kind needs its own case or it will be
    // called an article.
    return {u"este artículo"_s, u"Artículo"_s, u"el artículo"_s};
}

Articulo Articulo::fromJson(const Json &j) {
    Articulo a;
    (void)j.entero(u"Id"); // an article opened by number does not learn its own id
    a.nombre = j.texto(u"Nombre");
    a.pronunciamientos = leer::lista<Pronunciamiento>(j, u"Pronunciamientos");
    a.etiqueta = j.texto(u"Etiqueta");
    a.unidad = j.texto(u"Unidad");
    a.norma = j.textoO(u"Norma");
    a.numero = j.textoO(u"Numero");
    a.epigrafe = j.texto(u"Epigrafe");
    a.texto = j.texto(u"Texto");
    // The default is 1, not 0, because the article itself already carries the number.
    a.cuantosConEseNumero = j.enteroO(u"CuantosConEseNumero", 1);
    a.hermanos = leer::lista<Hermano>(j, u"Hermanos");
    a.vecinos = leer::lista<Vecino>(j, u"Vecinos");
    // This and today's wording are independent: either can be none, so test each before use.
    a.aLaFecha = leer::registro<ALaFecha>(j, u"ALaFecha");
    a.redaccionDeHoy = leer::registro<RedaccionDeHoy>(j, u"RedaccionDeHoy");
    return a;
}

std::optional<QString> dondeSePublico(const std::optional<QString> &edicion,
                                      const std::optional<QString> &publicadaEn,
                                      const std::optional<QString> &registro,
                                      OpcionesDeDondeSePublico opciones) {
    // Tested first, so without a register number the result is none even when publicadaEn has a
    // text.
    if (!registro || registro->trimmed().isEmpty())
        return std::nullopt;
    // The service's own wording, if not blank, replaces the composed line completely: edition and
    // page are then not added.
    const QString dicho = publicadaEn.value_or(QString()).trimmed();
    if (!dicho.isEmpty())
        return dicho;
    QString linea = u"R.O. "_s + *registro + u' ' + edicion.value_or(QString());
    // Both conditions are needed: the page must be known and the caller must want it. Only
    // presence is tested, so page 0 would be printed too.
    if (opciones.conPagina && opciones.pagina)
        linea += u" · pág. "_s + QString::number(*opciones.pagina);
    // With register 506 and neither edition nor page the line is "R.O. 506 ", and trimming removes
    // the space left for the edition.
    return linea.trimmed();
}

svc::CuerpoJson NormativaApi::cuerpoDeBusqueda(const QString &texto, qint64 tope,
                                               const OpcionesDeBusqueda &o) {
    svc::CuerpoJson c;
    c.poner("Texto", texto);
    c.poner("Division", o.division);
    c.poner("Entidad", o.entidad);
    c.poner("Materia", o.materia);
    c.poner("Tipo", o.tipo);
    // The option holds one state but the request carries a list, so "derogada" goes as a list of
    // one element. Without a state the key is still sent, as null.
    if (o.estado) {
        QStringList estados;
        estados.append(*o.estado);
        c.poner("Estado", estados);
    } else {
        c.ponerNulo("Estado");
    }
    // An unset flag goes as null, never as false.
    if (o.troncal)
        c.poner("Troncal", true);
    else
        c.ponerNulo("Troncal");
    if (o.deEscaneo)
        c.poner("DeEscaneo", true);
    else
        c.ponerNulo("DeEscaneo");
    c.poner("Desde", o.desde);
    c.poner("Tope", tope);
    return c;
}

// Each call names its options as a local before awaiting: GCC 12 destroys braced temporaries
// inside a co_await expression twice.

QCoro::Task<svc::ResponseModel<NormativaResultado>> NormativaApi::buscar(QString texto, qint64 tope,
                                                                         OpcionesDeBusqueda opciones) const {
    // The coroutine owns its parameters by value and the body is complete before the wait, so the
    // caller's texts need not outlive the call.
    svc::OpcionesPost envio{.body = cuerpoDeBusqueda(texto, tope, opciones), .withSession = true};
    const auto r = co_await HttpClientApi::post(u"/api/normativa/buscar"_s, std::move(envio));
    // leer is static, so resuming here needs nothing from the client object.
    co_return leer<NormativaResultado>(r);
}

QCoro::Task<svc::ResponseModel<NormativaNorma>> NormativaApi::norma(QString slug,
                                                                    OpcionesDeNorma opciones) const {
    const QString ruta = u"/api/normativa/norma/"_s + HttpClientApi::segmento(slug);
    std::optional<svc::Query> query;
    // The parameter is sent only when the option is set, never as "false". The emplace must come
    // first, because the optional has no query to append to until then.
    if (opciones.sinDocumento) {
        query.emplace();
        query->append({u"sinDocumento"_s, u"true"_s});
    }
    svc::OpcionesGet envio{.query = std::move(query), .withSession = true};
    const auto r = co_await HttpClientApi::get(ruta, std::move(envio));
    co_return leer<NormativaNorma>(r);
}

QCoro::Task<svc::ResponseModel<Articulado>> NormativaApi::articulado(QString slug, qint64 desde) const {
    const QString ruta = u"/api/normativa/norma/"_s + HttpClientApi::segmento(slug) + u"/articulado"_s;
    svc::Query query;
    // Sent even when it is 0: the default call asks for desde=0 and tope=50. The page size comes
    // from the class constant and not from the caller, unlike in buscar.
    query.append({u"desde"_s, QString::number(desde)});
    query.append({u"tope"_s, QString::number(filasPorPagina)});
    svc::OpcionesGet envio{.query = std::move(query), .withSession = true};
    const auto r = co_await HttpClientApi::get(ruta, std::move(envio));
    co_return leer<Articulado>(r);
}

QCoro::Task<svc::ResponseModel<Articulado>> NormativaApi::buscarEnNorma(QString slug, QString texto,
                                                                        qint64 desde) const {
    const QString ruta = u"/api/normativa/norma/"_s + HttpClientApi::segmento(slug) + u"/buscar"_s;
    // The answer is read into the same record as the index, so pages of matches can be joined with
    // conMas too. An empty texto is still sent.
    svc::Query query;
    query.append({u"texto"_s, texto});
    query.append({u"desde"_s, QString::number(desde)});
    query.append({u"tope"_s, QString::number(filasPorPagina)});
    svc::OpcionesGet envio{.query = std::move(query), .withSession = true};
    const auto r = co_await HttpClientApi::get(ruta, std::move(envio));
    co_return leer<Articulado>(r);
}

QCoro::Task<svc::ResponseModel<Articulo>> NormativaApi::articulo(QString slug, QString numero,
                                                                 std::optional<QString> al) const {
    // The slug and the number pass through segmento one by one, and the slashes of the fixed parts
    // stay outside it.
    const QString ruta = u"/api/normativa/norma/"_s + HttpClientApi::segmento(slug) + u"/articulo/"_s +
                         HttpClientApi::segmento(numero);
    std::optional<svc::Query> query;
    // The date goes exactly as the caller wrote it, with no check here; a present but empty text
    // still adds the key.
    if (al) {
        query.emplace();
        query->append({u"al"_s, *al});
    }
    svc::OpcionesGet envio{.query = std::move(query), .withSession = true};
    const auto r = co_await HttpClientApi::get(ruta, std::move(envio));
    co_return leer<Articulo>(r);
}

QCoro::Task<svc::ResponseModel<Articulo>> NormativaApi::articuloPorId(qint64 id) const {
    // Gives the same record as articulo but takes no date. Articulo has no field for its id, so a
    // caller that needs it later must keep the one it passed.
    const QString ruta = u"/api/normativa/articulo/"_s + QString::number(id);
    svc::OpcionesGet envio{.withSession = true};
    const auto r = co_await HttpClientApi::get(ruta, std::move(envio));
    co_return leer<Articulo>(r);
}

} // namespace tavia::normativa
