#pragma once

#include "common/json.h"
#include "common/response_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia::normativa {

// One wording of an article.
struct Redaccion {
    qint64 id = 0;
    std::optional<QString> norma;
    std::optional<QString> numero;
    std::optional<QDateTime> desde;
    std::optional<QDateTime> hasta;
    bool deEscaneo = false;
    std::optional<QString> registro;
    std::optional<QString> edicion;
    std::optional<qint64> pagina;
    std::optional<QString> publicadaEn;
    std::optional<QString> fuente;
    bool hayTexto = false;
    bool sePuedeCitar = false;
    std::optional<QString> porque;
    std::optional<QString> texto;
    std::optional<QString> estadoCorto;
    std::optional<QString> vigenciaEs;
    std::optional<QString> vigenciaCorta;
    bool cubreLaFecha = false;

    static Redaccion fromJson(const svc::Json &j);
};

// The wordings of one article over time.
struct LineaDeTiempo {
    bool hayHistorico = false;
    QList<Redaccion> versiones;

    static LineaDeTiempo fromJson(const svc::Json &j);
};

// One stretch of a compared wording: "sale" (removed by the newer one), "entra" (added) or none (common).
struct TramoComparado {
    std::optional<QString> que;
    QString texto;
};

struct Comparada {
    qint64 id = 0;
    std::optional<QDateTime> desde;
    std::optional<QDateTime> hasta;
    std::optional<QString> estadoCorto;
    QList<TramoComparado> tramos;

    static Comparada fromJson(const svc::Json &j);
};

struct Comparacion {
    std::optional<Comparada> vieja;
    std::optional<Comparada> nueva;
    std::optional<QString> conclusionEs;

    static Comparacion fromJson(const svc::Json &j);
};

// A norm (and maybe one of its articles) cited by a consultation.
struct ConsultaNorma {
    std::optional<QString> etiqueta;
    qint64 orden = 0;
    std::optional<QString> norma;
    std::optional<QString> nombre;
    std::optional<QString> nombreCrudo;
    std::optional<QString> articulo;

    std::optional<QString> comoSeCita() const;
    static ConsultaNorma fromJson(const svc::Json &j);
};

// One answered consultation of the tax authority, as a row.
struct ConsultaFila {
    qint64 consulta = 0;
    std::optional<QString> oficio;
    std::optional<QDateTime> fecha;
    std::optional<QString> consultante;
    std::optional<QString> referencia;
    qint64 normasCitadas = 0;
    QList<ConsultaNorma> normas;
    std::optional<QString> avisoDeLaFecha;
    std::optional<QString> entidad;

    static ConsultaFila fromJson(const svc::Json &j);
};

// One value of a facet of the consultation search.
struct FacetaDeConsultas {
    qint64 cuantas = 0;
    QString texto;
    QString valor;

    bool operator==(const FacetaDeConsultas &) const = default;
};

// One page of the consultation search.
struct ConsultasResultado {
    QList<ConsultaFila> filas;
    qint64 total = 0;
    std::optional<qint64> siguiente;
    std::optional<qint64> desdeAnio;
    std::optional<qint64> hastaAnio;
    std::optional<QString> aviso;
    std::optional<QString> vacioEs;
    QList<FacetaDeConsultas> anios;
    QList<FacetaDeConsultas> normas;
    QList<FacetaDeConsultas> entidades;

    static ConsultasResultado fromJson(const svc::Json &j);
};

// One consultation in full.
struct ConsultaFicha {
    ConsultaFila fila;
    std::optional<QString> antecedentes;
    std::optional<QString> pregunta;
    std::optional<QString> baseJuridica;
    std::optional<QString> absolucion;
    std::optional<QString> origenPdf;
    std::optional<qint64> origenPagina;
    std::optional<QString> etiqueta;
    std::optional<QString> baseJuridicaEs;
    std::optional<QString> norma;
    std::optional<QString> articulo;
    std::optional<QString> nombradoEs;

    static ConsultaFicha fromJson(const svc::Json &j);
};

// The optional filters of the consultation search.
struct FiltrosDeConsultas {
    std::optional<qint64> anio;
    std::optional<QString> articulo;
    qint64 desde = 0;
    std::optional<QString> entidad;
    QString texto;
};

} // namespace tavia::normativa
