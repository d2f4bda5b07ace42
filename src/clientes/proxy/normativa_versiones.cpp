#include "proxy/normativa_versiones.h"

#include "proxy/leer.h"
#include "proxy/normativa.h"
#include "utilities/http_client_api.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

namespace {

// Names and years are counted under "Cantidad"; a name falls back to the value.
QList<FacetaDeConsultas> facetaDeTextos(const svc::Json &facetas, QStringView clave, bool sinValorFuera) {
    QList<FacetaDeConsultas> r;
    for (const auto &e : facetas.lista(clave)) {
        FacetaDeConsultas f;
        f.cuantas = e.enteroO(u"Cantidad");
        const auto valor = e.texto(u"Valor");
        const auto nombre = e.texto(u"Nombre");
        f.valor = valor.value_or(QString());
        f.texto = nombre ? *nombre : f.valor;
        if (sinValorFuera && f.valor.isEmpty())
            continue;
        r.append(std::move(f));
    }
    return r;
}

QList<FacetaDeConsultas> facetaDeAnios(const svc::Json &facetas) {
    QList<FacetaDeConsultas> r;
    for (const auto &e : facetas.lista(u"Anios")) {
        FacetaDeConsultas f;
        f.cuantas = e.enteroO(u"Cantidad");
        if (const auto anio = e.entero(u"Valor"))
            f.valor = QString::number(*anio);
        f.texto = f.valor;
        r.append(std::move(f));
    }
    return r;
}

QString componente(const QString &s) {
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

} // namespace

Redaccion Redaccion::fromJson(const svc::Json &j) {
    Redaccion r;
    r.id = j.enteroO(u"Id");
    r.norma = j.texto(u"Norma");
    r.numero = j.texto(u"Numero");
    r.desde = leer::fechaHora(j, u"Desde");
    r.hasta = leer::fechaHora(j, u"Hasta");
    r.deEscaneo = j.logico(u"DeEscaneo");
    r.registro = j.texto(u"Registro");
    r.edicion = j.texto(u"Edicion");
    r.pagina = j.entero(u"Pagina");
    r.publicadaEn = j.texto(u"PublicadaEn");
    r.fuente = j.texto(u"Fuente");
    r.hayTexto = j.logico(u"HayTexto");
    r.sePuedeCitar = j.logico(u"SePuedeCitar");
    r.porque = j.texto(u"Porque");
    r.texto = j.texto(u"Texto");
    r.estadoCorto = j.texto(u"EstadoCorto");
    r.vigenciaEs = j.texto(u"VigenciaEs");
    r.vigenciaCorta = j.texto(u"VigenciaCorta");
    r.cubreLaFecha = j.logico(u"CubreLaFecha");
    return r;
}

LineaDeTiempo LineaDeTiempo::fromJson(const svc::Json &j) {
    return {j.logico(u"HayHistorico"), leer::lista<Redaccion>(j, u"Versiones")};
}

Comparada Comparada::fromJson(const svc::Json &j) {
    Comparada c;
    c.id = j.enteroO(u"Id");
    c.desde = leer::fechaHora(j, u"Desde");
    c.hasta = leer::fechaHora(j, u"Hasta");
    c.estadoCorto = j.texto(u"EstadoCorto");
    for (const auto &t : j.lista(u"Tramos"))
        c.tramos.append({t.texto(u"Que"), t.textoO(u"Texto")});
    return c;
}

Comparacion Comparacion::fromJson(const svc::Json &j) {
    Comparacion c;
    c.vieja = leer::registro<Comparada>(j, u"Vieja");
    c.nueva = leer::registro<Comparada>(j, u"Nueva");
    c.conclusionEs = j.texto(u"ConclusionEs");
    return c;
}

std::optional<QString> ConsultaNorma::comoSeCita() const {
    if (etiqueta)
        return etiqueta;
    if (articulo)
        return u"Art. "_s + *articulo;
    return std::nullopt;
}

ConsultaNorma ConsultaNorma::fromJson(const svc::Json &j) {
    ConsultaNorma n;
    n.etiqueta = j.texto(u"Etiqueta");
    n.orden = j.enteroO(u"Orden");
    n.norma = j.texto(u"Norma");
    n.nombre = j.texto(u"Nombre");
    n.nombreCrudo = j.texto(u"NombreCrudo");
    n.articulo = j.texto(u"Articulo");
    return n;
}

ConsultaFila ConsultaFila::fromJson(const svc::Json &j) {
    ConsultaFila f;
    f.consulta = j.enteroO(u"Consulta");
    f.oficio = j.texto(u"Oficio");
    f.fecha = leer::fechaHora(j, u"Fecha");
    f.consultante = j.texto(u"Consultante");
    f.referencia = j.texto(u"Referencia");
    f.normasCitadas = j.enteroO(u"NormasCitadas");
    f.normas = leer::lista<ConsultaNorma>(j, u"Normas");
    f.avisoDeLaFecha = j.texto(u"AvisoDeLaFecha");
    f.entidad = j.texto(u"Entidad");
    return f;
}

ConsultasResultado ConsultasResultado::fromJson(const svc::Json &j) {
    ConsultasResultado r;
    r.filas = leer::lista<ConsultaFila>(j, u"Filas");
    r.total = j.enteroO(u"Total");
    r.siguiente = j.entero(u"Siguiente");
    r.desdeAnio = j.entero(u"DesdeAnio");
    r.hastaAnio = j.entero(u"HastaAnio");
    r.aviso = j.texto(u"Aviso");
    r.vacioEs = j.texto(u"VacioEs");
    if (const auto facetas = j.objeto(u"Facetas")) {
        r.anios = facetaDeAnios(*facetas);
        r.normas = facetaDeTextos(*facetas, u"Normas", false);
        r.entidades = facetaDeTextos(*facetas, u"Entidades", true);
    }
    return r;
}

ConsultaFicha ConsultaFicha::fromJson(const svc::Json &j) {
    ConsultaFicha c;
    c.fila = ConsultaFila::fromJson(j);
    c.antecedentes = j.texto(u"Antecedentes");
    c.pregunta = j.texto(u"Pregunta");
    c.baseJuridica = j.texto(u"BaseJuridica");
    c.absolucion = j.texto(u"Absolucion");
    c.origenPdf = j.texto(u"OrigenPdf");
    c.origenPagina = j.entero(u"OrigenPagina");
    c.baseJuridicaEs = j.texto(u"BaseJuridicaEs");
    c.nombradoEs = j.texto(u"NombradoEs");
    if (const auto nombrado = j.objeto(u"NombradoEnLaAbsolucion")) {
        c.etiqueta = nombrado->texto(u"Etiqueta");
        c.norma = nombrado->texto(u"Norma");
        c.articulo = nombrado->texto(u"Articulo");
    }
    return c;
}

QString NormativaApi::rutaDeVersiones(const QString &slug, const QString &numero,
                                      const std::optional<QString> &al) {
    QString ruta = u"/api/normativa/norma/"_s + svc::HttpClientApi::segmento(slug) + u"/articulo/"_s +
                   svc::HttpClientApi::segmento(numero) + u"/versiones"_s;
    // Written here rather than by the HTTP layer, whose query form would send a blank as "+".
    if (al)
        ruta += u"?al="_s + componente(*al);
    return ruta;
}

svc::CuerpoJson NormativaApi::cuerpoDeConsultas(const std::optional<QString> &norma, qint64 tope,
                                                const FiltrosDeConsultas &f) {
    svc::CuerpoJson c;
    c.poner("Texto", f.texto)
        .poner("Anio", f.anio)
        .poner("Norma", norma)
        .poner("Articulo", f.articulo)
        .poner("Entidad", f.entidad)
        .poner("Desde", f.desde)
        .poner("Tope", tope);
    return c;
}

QCoro::Task<svc::ResponseModel<LineaDeTiempo>> NormativaApi::versiones(QString slug, QString numero,
                                                                       std::optional<QString> al) const {
    const QString ruta = rutaDeVersiones(slug, numero, al);
    svc::OpcionesGet opciones{.withSession = true};
    const svc::Respuesta r = co_await svc::HttpClientApi::get(ruta, std::move(opciones));
    co_return NormativaApi::leer<LineaDeTiempo>(r);
}

QCoro::Task<svc::ResponseModel<Redaccion>> NormativaApi::version(qint64 id) const {
    svc::OpcionesGet opciones{.withSession = true};
    const svc::Respuesta r = co_await svc::HttpClientApi::get(
        u"/api/normativa/version/"_s + QString::number(id), std::move(opciones));
    co_return NormativaApi::leer<Redaccion>(r);
}

QCoro::Task<svc::ResponseModel<Comparacion>> NormativaApi::comparar(qint64 idA, qint64 idB) const {
    const QString ruta = u"/api/normativa/comparar/"_s + QString::number(idA) + u'/' + QString::number(idB);
    svc::OpcionesGet opciones{.withSession = true};
    const svc::Respuesta r = co_await svc::HttpClientApi::get(ruta, std::move(opciones));
    co_return NormativaApi::leer<Comparacion>(r);
}

QCoro::Task<svc::ResponseModel<ConsultasResultado>>
NormativaApi::consultas(std::optional<QString> norma, qint64 tope, FiltrosDeConsultas filtros) const {
    svc::OpcionesPost opciones{.body = cuerpoDeConsultas(norma, tope, filtros), .withSession = true};
    const svc::Respuesta r =
        co_await svc::HttpClientApi::post(u"/api/normativa/consultas"_s, std::move(opciones));
    co_return NormativaApi::leer<ConsultasResultado>(r);
}

QCoro::Task<svc::ResponseModel<ConsultaFicha>> NormativaApi::consulta(qint64 id) const {
    svc::OpcionesGet opciones{.withSession = true};
    const svc::Respuesta r = co_await svc::HttpClientApi::get(
        u"/api/normativa/consulta/"_s + QString::number(id), std::move(opciones));
    co_return NormativaApi::leer<ConsultaFicha>(r);
}

} // namespace tavia::normativa
