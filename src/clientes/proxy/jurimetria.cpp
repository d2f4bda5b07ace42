/*
 * Turns the statistics service's JSON into records and the user's filters into request bodies.
 * `Jurimetria::observatorio` posts the body of a `JurimetriaFiltro` and reads the answer into a
 * `JurimetriaObservatorio`, whose `fromJson` calls those of the smaller records. `FiltroDeLaCifra`
 * starts from the same filter body and reshapes it for listing the cases behind one figure. The
 * readers go through the keys in a fixed order and also check some they do not keep, so the first
 * value of a wrong kind decides which error is raised.
 */
#include "proxy/jurimetria.h"

#include "proxy/leer.h"
#include "utilities/http_client_api.h"

using namespace Qt::StringLiterals;

namespace tavia::jurimetria {

namespace {

// A list of texts the record does not keep: a wrong kind raises TypeError as leer::textos would,
// without the list being built.
void comprobarTextos(const svc::Json &j, QStringView clave) {
    // A missing key, a null and an array all pass here, and the array's elements are not looked
    // at.
    const boost::json::value *v = j.crudo(clave);
    if (v && !v->is_null() && !v->is_array())
        (void)leer::textos(j, clave); // raises the TypeError of a wrong kind
}

// A list of groups the record does not keep: each is checked as JurimetriaGrupo::fromJson reads it
// (the same fields, in the same order, so the same TypeError), without building it.
void comprobarGrupos(const svc::Json &j, QStringView clave) {
    // This has to move in step with `JurimetriaGrupo::fromJson`: a field added, dropped or
    // reordered there needs the same change here, or the two would report different errors for the
    // same answer.
    j.porCadaObjeto(clave, [](const svc::Json &g) {
        for (const QStringView texto : {u"Codigo", u"Sentido", u"Etiqueta", u"Valor", u"Madre"})
            leer::comprobarTexto(g, texto);
        (void)g.entero(u"Cuantas");
        // `Unidad` stays out of the loop because `Cuantas` is read before it; if both were wrong,
        // the error must be the one about `Cuantas`.
        leer::comprobarTexto(g, u"Unidad");
    });
}

} // namespace

JurimetriaCifra JurimetriaCifra::fromJson(const svc::Json &j) {
    JurimetriaCifra c;
    c.porciento = leer::real(j, u"Porciento");
    c.cuantas = leer::entero(j, u"Cuantas");
    c.base = leer::enteroO(j, u"Base");
    c.baseEs = j.texto(u"BaseEs");
    c.total = leer::enteroO(j, u"Total");
    c.unidad = j.textoO(u"Unidad");
    // A figure applies unless the service says otherwise, so an absent `Aplica` reads as true.
    c.aplica = leer::logicoSiHay(j, u"Aplica").value_or(true);
    c.porQueNoHayPorciento = j.texto(u"PorQueNoHayPorciento");
    c.codigos = leer::textos(j, u"Codigos");
    comprobarTextos(j, u"CodigosDeLaBase");
    return c;
}

// Gives a default figure when there is no object under the key, so the caller cannot tell an
// absent figure from an empty one; `siHay` is the variant that can.
JurimetriaCifra JurimetriaCifra::de(const svc::Json &j, QStringView clave) {
    if (const auto o = j.objeto(clave))
        return fromJson(*o);
    return {};
}

// Separates three cases: a missing key or null gives none, a value of another kind such as 5 gives
// a default figure, and an object is read in full. A caller may thus take "has a value" to mean
// that the service sent something under the key.
std::optional<JurimetriaCifra> JurimetriaCifra::siHay(const svc::Json &j, QStringView clave) {
    const boost::json::value *v = j.crudo(clave);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_object())
        return JurimetriaCifra{};
    // `v` points into the parsed document of `j`, so the new view is built on that same document.
    return fromJson(svc::Json(j.documento(), v));
}

JurimetriaAnio JurimetriaAnio::fromJson(const svc::Json &j) {
    JurimetriaAnio a;
    a.anio = leer::enteroO(j, u"Anio");
    a.favorables = JurimetriaCifra::de(j, u"Favorables");
    a.subenACasacion = JurimetriaCifra::de(j, u"SubenACasacion");
    a.aceptadas = JurimetriaCifra::siHay(j, u"Aceptadas");
    return a;
}

JurimetriaGrupo JurimetriaGrupo::fromJson(const svc::Json &j) {
    JurimetriaGrupo g;
    g.codigo = j.texto(u"Codigo");
    g.sentido = j.texto(u"Sentido");
    g.etiqueta = j.textoO(u"Etiqueta");
    g.valor = j.texto(u"Valor");
    g.madre = j.texto(u"Madre");
    g.cuantas = leer::enteroO(j, u"Cuantas");
    g.unidad = j.textoO(u"Unidad");
    return g;
}

// The label wins, then the value, then the code. Only the label is tested for being empty: with no
// label, a `valor` that is present but "" is returned as it is, and `codigo` is used just when
// `valor` is absent.
QString JurimetriaGrupo::texto() const {
    if (!etiqueta.isEmpty())
        return etiqueta;
    if (valor)
        return *valor;
    return codigo.value_or(QString());
}

JurimetriaTribunal JurimetriaTribunal::fromJson(const svc::Json &j) {
    JurimetriaTribunal t;
    t.judicatura = j.textoO(u"Judicatura");
    t.etiqueta = j.textoO(u"Etiqueta");
    t.corto = j.texto(u"Corto");
    // Checked but not kept; its place between `Corto` and `Etapa` preserves the order in which
    // errors show up.
    leer::comprobarTexto(j, u"EtapaEs");
    t.etapa = j.textoO(u"Etapa");
    t.cantonNombre = j.textoO(u"CantonNombre");
    t.favorables = JurimetriaCifra::de(j, u"Favorables");
    return t;
}

// The match is exact, accent and lower case included, so "Casación" or "casacion" would not count.
bool JurimetriaTribunal::esCasacion() const {
    return etapa == u"casación";
}
bool JurimetriaTribunal::esApelacion() const {
    return etapa == u"apelación";
}

// `Etapa`, `Resultado` and `Unidad` are only checked, each at its place in the reading order, and
// leave nothing in the record.
JurimetriaPonente JurimetriaPonente::fromJson(const svc::Json &j) {
    JurimetriaPonente p;
    p.codigo = j.texto(u"Codigo");
    p.etiqueta = j.textoO(u"Etiqueta");
    p.cuantas = leer::enteroO(j, u"Cuantas");
    leer::comprobarTexto(j, u"Etapa");
    comprobarGrupos(j, u"Resultado");
    p.favorables = JurimetriaCifra::de(j, u"Favorables");
    leer::comprobarTexto(j, u"Unidad");
    return p;
}

JurimetriaCelda JurimetriaCelda::fromJson(const svc::Json &j) {
    JurimetriaCelda c;
    c.categoria = j.textoO(u"Categoria");
    c.etiqueta = j.texto(u"Etiqueta");
    c.sentido = j.textoO(u"Sentido");
    c.cuantas = leer::enteroO(j, u"Cuantas");
    c.codigo = j.texto(u"Codigo");
    c.codigos = leer::textos(j, u"Codigos");
    return c;
}

JurimetriaCeldaDePonente JurimetriaCeldaDePonente::fromJson(const svc::Json &j) {
    JurimetriaCeldaDePonente c;
    c.ponente = j.textoO(u"Ponente");
    c.etiqueta = j.texto(u"Etiqueta");
    c.codigo = j.texto(u"Codigo");
    c.codigos = leer::textos(j, u"Codigos");
    c.sentido = j.textoO(u"Sentido");
    c.cuantas = leer::enteroO(j, u"Cuantas");
    c.unidad = j.textoO(u"Unidad");
    return c;
}

// The order of these statements is part of the behaviour: with several wrong values in one answer,
// the earliest read raises. Keep the checks of unkept keys, such as `TiposDeAccion` or `Avisos`,
// where they stand when adding fields.
JurimetriaObservatorio JurimetriaObservatorio::fromJson(const svc::Json &j) {
    JurimetriaObservatorio o;
    o.materia = j.texto(u"Materia");
    o.comparables = leer::enteroO(j, u"Comparables");
    o.comparablesUnidad = j.textoO(u"ComparablesUnidad");
    leer::comprobarTexto(j, u"CasacionCalculadaEl");
    o.duracionMediaAnios = leer::real(j, u"DuracionMediaAnios");
    o.subenACasacion = JurimetriaCifra::de(j, u"SubenACasacion");
    o.favorables = JurimetriaCifra::de(j, u"Favorables");
    o.porAnio = leer::lista<JurimetriaAnio>(j, u"PorAnio");
    o.categorias = leer::lista<JurimetriaGrupo>(j, u"Categorias");
    o.ramas = leer::lista<JurimetriaGrupo>(j, u"Ramas");
    comprobarGrupos(j, u"TiposDeAccion");
    o.resultado = leer::lista<JurimetriaGrupo>(j, u"Resultado");
    leer::comprobarTexto(j, u"ResultadoEs");
    o.porTribunal = leer::lista<JurimetriaTribunal>(j, u"PorTribunal");
    o.porPonente = leer::lista<JurimetriaPonente>(j, u"PorPonente");
    leer::comprobarTexto(j, u"PorPonenteEs");
    o.enCasacion = leer::lista<JurimetriaGrupo>(j, u"EnCasacion");
    o.mapa = leer::lista<JurimetriaCelda>(j, u"Mapa");
    o.mapaDeRamas = leer::lista<JurimetriaCelda>(j, u"MapaDeRamas");
    comprobarTextos(j, u"Avisos");
    // Only `Aplica` is taken from this object; the average itself came from `DuracionMediaAnios`
    // above. Without the object, `aplica` keeps the record's initial value.
    if (const auto duracion = j.objeto(u"DuracionMedia"))
        o.aplica = leer::logicoSiHay(*duracion, u"Aplica").value_or(true);
    o.noAplica = leer::textos(j, u"NoAplica");
    o.filtrosQueNoAplican = leer::textos(j, u"FiltrosQueNoAplican");
    o.aceptadas = JurimetriaCifra::siHay(j, u"Aceptadas");
    o.mapaDePonentes = leer::lista<JurimetriaCeldaDePonente>(j, u"MapaDePonentes");
    o.cabeceraEs = j.texto(u"CabeceraEs");
    o.favorablesA = j.texto(u"FavorablesA");
    o.resultadoDeLaApelacion = leer::lista<JurimetriaGrupo>(j, u"ResultadoDeLaApelacion");
    o.rotulosPorMateria = compendio::Rotulos::porMateria(j[u"RotulosPorMateria"]);
    return o;
}

// The subject is compared as text, not as a number, so "0100" or an absent subject gives false.
bool JurimetriaObservatorio::esDeLaCorte() const {
    return materia == u"100"_s;
}

// Works on a copy, and presence decides: a `texto` that is given but empty clears the text.
// `puestos` is replaced as a whole, so to change a single filter, pass the result of
// `FiltrosPuestos::con` rather than a fresh set, which would clear the other ten.
JurimetriaFiltro JurimetriaFiltro::con(const Cambios &cambios) const {
    JurimetriaFiltro f = *this;
    if (cambios.texto)
        f.texto = *cambios.texto;
    if (cambios.puestos)
        f.puestos = *cambios.puestos;
    if (cambios.favoritas)
        f.favoritas = *cambios.favoritas;
    return f;
}

namespace {

// An unset filter travels as an explicit null, never as an empty text.
void textoONulo(svc::CuerpoJson &c, std::string_view clave, const QString &valor) {
    if (valor.isEmpty())
        c.ponerNulo(clave);
    else
        c.poner(clave, valor);
}

} // namespace

svc::CuerpoJson JurimetriaFiltro::cuerpo() const {
    svc::CuerpoJson c;
    textoONulo(c, "Texto", texto);
    textoONulo(c, "Categoria", puestos.categoria);
    textoONulo(c, "Judicatura", puestos.judicatura);
    // Sent as a number: " 2021 " becomes 2021, while an empty or non-numeric year becomes none.
    c.poner("Anio", puestos.anioComoNumero());
    textoONulo(c, "TipoAccion", puestos.tipoAccion);
    textoONulo(c, "Entidad", puestos.entidad);
    textoONulo(c, "Etapa", puestos.etapa);
    textoONulo(c, "Ponente", puestos.ponente);
    textoONulo(c, "ResultadoDeLaDemanda", puestos.resultadoDeLaDemanda);
    textoONulo(c, "ResultadoDelRecurso", puestos.resultadoDelRecurso);
    textoONulo(c, "ResultadoDeLaApelacion", puestos.resultadoDeLaApelacion);
    // The subject goes as a list even though only one can be chosen: "7" is sent as ["7"], and no
    // subject as null rather than as an empty list.
    if (puestos.materia.isEmpty())
        c.ponerNulo("Materia");
    else
        c.poner("Materia", QStringList(puestos.materia));
    // Either true or null; false is never sent.
    if (favoritas)
        c.poner("Favoritas", true);
    else
        c.ponerNulo("Favoritas");
    return c;
}

FiltroDeLaCifra FiltroDeLaCifra::deLaJurimetria(const JurimetriaFiltro &filtro, const svc::CuerpoJson &extras,
                                                const std::optional<QStringList> &favoritas) {
    FiltroDeLaCifra f{filtro.cuerpo()};
    // The figure's request names the favourite cases by id under `Causas` instead of carrying the
    // flag.
    f.cuerpo.quitar("Favoritas");
    // When the favourites are not known, `Causas` is still sent, as an empty list, so the
    // restriction does not vanish from the body. With the flag off, this step adds no `Causas` at
    // all.
    if (filtro.favoritas)
        f.cuerpo.poner("Causas", favoritas.value_or(QStringList{}));
    // The extras go in last, after the filter's own keys and `Causas`, with their values passed on
    // unchanged.
    for (const auto &e : extras.objeto())
        f.cuerpo.poner(std::string_view(e.key()), e.value());
    return f;
}

// "causas" gives an empty body; any other unit adds `EsSentencia`, and so does none, because an
// empty optional differs from every text. The result has the type `deLaJurimetria` takes as
// `extras`.
svc::CuerpoJson FiltroDeLaCifra::universoDe(const std::optional<QString> &unidad) {
    svc::CuerpoJson c;
    if (unidad != u"causas"_s)
        c.poner("EsSentencia", true);
    return c;
}

// The filter is taken by value and its body is built before the wait. Nothing is caught here, so a
// failure while posting or reading is left to the awaiting caller.
QCoro::Task<svc::ResponseModel<JurimetriaObservatorio>>
Jurimetria::observatorio(JurimetriaFiltro filtro) const {
    svc::OpcionesPost opciones{.body = filtro.cuerpo(), .withSession = true};
    const auto r = co_await svc::HttpClientApi::post(u"/api/jurimetria/observatorio"_s, std::move(opciones));
    co_return svc::ResponseModel<JurimetriaObservatorio>::fromJson(svc::HttpClientApi::readObject(r));
}

} // namespace tavia::jurimetria
