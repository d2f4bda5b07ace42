#pragma once

#include "common/json.h"
#include "common/response_model.h"
#include "proxy/normativa_versiones.h"
#include "utilities/http_client_api.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia::normativa {

// One value of a facet of the norm search.
struct NormativaFaceta {
    QString valor;
    qint64 cuantas = 0;
    std::optional<QString> rotulo;

    static NormativaFaceta fromJson(const svc::Json &j);
};

// An issuing body offered as a filter: what to show and what to filter by.
struct NormativaEntidad {
    QString texto;
    QString valor;

    bool operator==(const NormativaEntidad &) const = default;
};

// The validity of a norm.
struct NormativaEstado {
    std::optional<QString> vigencia;
    std::optional<QString> vigenciaRotulo;
    std::optional<QString> literal;
    std::optional<QString> estadoEs;

    // The norm no longer applies: repealed or declared unconstitutional (codes compared exactly).
    bool noRige() const;

    static NormativaEstado fromJson(const svc::Json &j);
};

// One norm as a row of a list, and the head of a whole norm.
struct NormativaFila {
    QString norma; // the slug with which the norm is asked for
    QString nombre;
    std::optional<QString> tipo;
    std::optional<QString> tipoCorto;
    std::optional<QString> materia;
    bool troncal = false;
    std::optional<QString> publicado; // as the service words it, never parsed
    std::optional<QDateTime> ultimaReforma;
    bool deEscaneo = false;
    std::optional<qint64> articulos;
    std::optional<qint64> paginas;
    std::optional<QString> origen;
    std::optional<NormativaEstado> estado;

    static NormativaFila fromJson(const svc::Json &j);
};

// One page of the norm search.
struct NormativaResultado {
    QList<NormativaFila> filas;
    qint64 total = 0;
    qint64 totalArticulos = 0;
    qint64 totalDeEscaneo = 0;
    std::optional<qint64> siguiente;
    QList<NormativaFaceta> materias;
    QList<NormativaFaceta> tipos;
    QList<NormativaFaceta> estados;
    QList<NormativaEntidad> entidades;

    static NormativaResultado fromJson(const svc::Json &j);
};

// A declaration of the Constitutional Court on a norm or one of its articles.
struct Pronunciamiento {
    std::optional<QString> documento; // absolute address of the court's document
    std::optional<QString> sentencia;
    std::optional<QString> causa;
    std::optional<qint64> actuacion;
    std::optional<QString> declara;
    std::optional<QString> declaraRotulo;
    bool normaEntera = false;
    std::optional<QString> es;

    static Pronunciamiento fromJson(const svc::Json &j);
};

// One whole norm.
struct NormativaNorma {
    NormativaFila fila;
    std::optional<QString> documentoUrl; // relative path on the public site
    QList<Pronunciamiento> pronunciamientos;

    static NormativaNorma fromJson(const svc::Json &j);
};

// One row of an article index.
struct ArticuloDelIndice {
    qint64 id = 0;
    std::optional<QString> numero;
    std::optional<QString> etiqueta;
    std::optional<QString> epigrafe;
    std::optional<QString> inicio;
    std::optional<QString> fragmento;

    QString comoSeCita() const;

    static ArticuloDelIndice fromJson(const svc::Json &j);
};

// One page of a norm's article index, or of the search inside a norm.
struct Articulado {
    qint64 total = 0;
    std::optional<qint64> siguiente;
    QList<ArticuloDelIndice> articulos;
    std::optional<QString> escaneoEs;
    std::optional<QString> vacioEs;
    std::optional<QString> documentoUrl;

    // The rows held followed by those of `siguientePagina`; everything else from that page.
    Articulado conMas(const Articulado &siguientePagina) const &;
    // The same, taking the rows held from this one instead of copying them: a page appended to a
    // long index costs what it adds.
    Articulado conMas(const Articulado &siguientePagina) &&;

    static Articulado fromJson(const svc::Json &j);
};

// The wording of an article in force today.
struct RedaccionDeHoy {
    std::optional<QString> titular;
    std::optional<QString> texto;
    std::optional<QString> registro;
    std::optional<QString> edicion;
    std::optional<qint64> pagina;
    std::optional<QString> publicadaEn;
    std::optional<QString> reformadaPor;
    std::optional<QString> vigenciaCorta;
    bool sePuedeCitar = false;
    std::optional<QString> porque;
    std::optional<QString> estadoCorto;

    static RedaccionDeHoy fromJson(const svc::Json &j);
};

// The wording of an article at the date that was asked for.
struct ALaFecha {
    QString estado;
    std::optional<QString> titular;
    std::optional<QString> estadoCorto;
    std::optional<QString> vigenciaCorta;
    std::optional<QString> avisoDeParecido;
    std::optional<QString> porque;
    std::optional<QString> registro;
    std::optional<QString> edicion;
    std::optional<qint64> pagina;
    std::optional<QString> publicadaEn;
    std::optional<QString> texto;

    bool encontrada() const;

    static ALaFecha fromJson(const svc::Json &j);
};

// Another article of the same norm that carries the same number.
struct Hermano {
    qint64 id = 0;
    std::optional<QString> epigrafe;
    std::optional<QString> inicio;
    qint64 posicion = 0;

    static Hermano fromJson(const svc::Json &j);
};

// The previous or the next article.
struct Vecino {
    std::optional<QString> numero;
    std::optional<QString> epigrafe;
    std::optional<QString> etiqueta;
    std::optional<QString> texto;
    std::optional<qint64> id;
    std::optional<QString> lado; // "anterior" or "siguiente"

    QString comoSeCita() const;

    static Vecino fromJson(const svc::Json &j);
};

// Three wordings of an article's kind of unit.
struct FormasDeLaUnidad {
    QString demostrativo; // "este artículo"
    QString nombre;       // "Artículo"
    QString conArticulo;  // "el artículo"

    bool operator==(const FormasDeLaUnidad &) const = default;
};

// One article of a norm.
struct Articulo {
    std::optional<QString> nombre; // the norm's name
    QList<Pronunciamiento> pronunciamientos;
    std::optional<QString> etiqueta;
    std::optional<QString> unidad;
    QString norma;
    QString numero;
    std::optional<QString> epigrafe;
    std::optional<QString> texto;
    qint64 cuantosConEseNumero = 1;
    QList<Hermano> hermanos;
    QList<Vecino> vecinos;
    std::optional<ALaFecha> aLaFecha;
    std::optional<RedaccionDeHoy> redaccionDeHoy;

    QString comoSeCita() const;
    FormasDeLaUnidad laUnidad() const;

    static Articulo fromJson(const svc::Json &j);
};

// The page part of `dondeSePublico`: the page, and whether the line names it.
struct OpcionesDeDondeSePublico {
    std::optional<qint64> pagina;
    bool conPagina = true;
};

// The line that says where a wording was published ("R.O. 506 Suplemento · pág. 7"), or none when
// there is no register number.
std::optional<QString> dondeSePublico(const std::optional<QString> &edicion,
                                      const std::optional<QString> &publicadaEn,
                                      const std::optional<QString> &registro,
                                      OpcionesDeDondeSePublico opciones = {});

// The named arguments of the norm search.
struct OpcionesDeBusqueda {
    std::optional<QString> division;
    std::optional<QString> entidad;
    std::optional<QString> materia;
    std::optional<QString> tipo;
    std::optional<QString> estado;
    bool troncal = false;
    bool deEscaneo = false;
    qint64 desde = 0;
};

// What `NormativaApi::norma` asks for.
struct OpcionesDeNorma {
    bool sinDocumento = false; // the service leaves out the address of the norm's document
};

// The legislation area's client: norms, their article index and their articles. Stateless: a call
// never touches its client after its first wait, so the client may be gone before the answer arrives.
// Inside a coroutine, pass the options as a named local (GCC 12 mishandles braced temporaries there).
class NormativaApi {
public:
    // Index and in-norm search pages always hold this many rows.
    static constexpr int filasPorPagina = 50;

    virtual ~NormativaApi() = default;

    virtual QCoro::Task<svc::ResponseModel<NormativaResultado>>
    buscar(QString texto, qint64 tope, OpcionesDeBusqueda opciones = {}) const;
    virtual QCoro::Task<svc::ResponseModel<NormativaNorma>> norma(QString slug,
                                                                  OpcionesDeNorma opciones = {}) const;
    virtual QCoro::Task<svc::ResponseModel<Articulado>> articulado(QString slug, qint64 desde = 0) const;
    virtual QCoro::Task<svc::ResponseModel<Articulado>> buscarEnNorma(QString slug, QString texto,
                                                                      qint64 desde) const;
    virtual QCoro::Task<svc::ResponseModel<Articulo>>
    articulo(QString slug, QString numero, std::optional<QString> al = std::nullopt) const;
    virtual QCoro::Task<svc::ResponseModel<Articulo>> articuloPorId(qint64 id) const;

    // The wordings of an article over time, one wording, the comparison of two wordings, and the
    // tax authority's consultations (implemented in normativa_versiones.cpp).
    virtual QCoro::Task<svc::ResponseModel<LineaDeTiempo>>
    versiones(QString slug, QString numero, std::optional<QString> al = std::nullopt) const;
    virtual QCoro::Task<svc::ResponseModel<Redaccion>> version(qint64 id) const;
    virtual QCoro::Task<svc::ResponseModel<Comparacion>> comparar(qint64 idA, qint64 idB) const;
    virtual QCoro::Task<svc::ResponseModel<ConsultasResultado>>
    consultas(std::optional<QString> norma, qint64 tope, FiltrosDeConsultas filtros = {}) const;
    virtual QCoro::Task<svc::ResponseModel<ConsultaFicha>> consulta(qint64 id) const;

    // The request paths and bodies, apart so that they can be checked without a server.
    static QString rutaDeVersiones(const QString &slug, const QString &numero,
                                   const std::optional<QString> &al);
    static svc::CuerpoJson cuerpoDeConsultas(const std::optional<QString> &norma, qint64 tope,
                                             const FiltrosDeConsultas &filtros);

    // The body of `buscar`, every key present.
    static svc::CuerpoJson cuerpoDeBusqueda(const QString &texto, qint64 tope,
                                            const OpcionesDeBusqueda &opciones);

    // How every answer of this client is read: status check, a JSON object, the envelope whose
    // "Data" gives the record only when it is an object.
    template <typename T> static svc::ResponseModel<T> leer(const svc::Respuesta &respuesta) {
        return svc::ResponseModel<T>::fromJson(svc::HttpClientApi::readObject(respuesta));
    }
};

} // namespace tavia::normativa
