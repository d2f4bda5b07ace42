#pragma once

// One case of the case-law corpus with all its rulings, and the client that reads it.

#include "common/json.h"
#include "common/response_model.h"
#include "proxy/compendio.h"
#include "proxy/lectura.h"
#include "proxy/radar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {
struct PdfDelServidor;
}

namespace tavia::compendio {

// A party of a ruling.
struct Parte {
    QString nombres;
    bool esActor = false;
    std::optional<bool> esRecurrente;
    std::optional<QString> tipoLitigante;
    std::optional<QString> representadoPor;
    std::optional<QString> enCalidadDe;
    std::optional<QString> origen;

    static Parte fromJson(const svc::Json &j);
    bool operator==(const Parte &) const = default;
};

// One analysed cassation ground; `veredicto` is "acogida", "rechazada", "inadmitida" or "no analizada".
struct Causal {
    std::optional<QString> causal;
    std::optional<QString> veredicto;
    std::optional<QString> razon;
    std::optional<QString> rotulo;
    std::optional<QString> titulo;
    std::optional<QString> veredictoRotulo;

    static Causal fromJson(const svc::Json &j);
    bool operator==(const Causal &) const = default;
};

// One milestone of the case's chronology.
struct Hito {
    std::optional<QDateTime> fecha;
    QString que;
    std::optional<qint64> idActuacion;
    bool esResolucion = false;

    static Hito fromJson(const svc::Json &j);
    bool operator==(const Hito &) const = default;
};

// The cassation that quashed a ruling.
struct CasadaPor {
    std::optional<QDateTime> fecha;
    std::optional<bool> declaraNulidad;
    std::optional<QString> es;

    static CasadaPor fromJson(const svc::Json &j);
    bool operator==(const CasadaPor &) const = default;
};

// The proceeding a case comes from.
struct JuicioDeOrigen {
    std::optional<QString> numero;
    std::optional<QString> lugar;
    std::optional<QString> proceso;
    std::optional<QString> idJuicio;

    static JuicioDeOrigen fromJson(const svc::Json &j);
    // The non-blank of number, proceeding and place, joined by " · "; none when all are blank.
    std::optional<QString> comoSeLee() const;
    // The same over proceeding and place.
    std::optional<QString> loDeDetras() const;
    bool operator==(const JuicioDeOrigen &) const = default;
};

// One ruling of a case.
struct Resolucion {
    qint64 idActuacion = 0;
    QString etapa; // "apelación", "casación", "constitucional"; any other word is an instance ruling
    std::optional<QDateTime> fecha;
    std::optional<int> anio;
    std::optional<QString> tribunal;
    std::optional<QString> tipo;
    std::optional<QString> decisionDeLaCorte;
    std::optional<QString> escaneo;
    std::optional<JuicioDeOrigen> juicioDeOrigen;
    QStringList sinContenido; // the parts of the reading that the ruling does not contain
    std::optional<QString> tribunalDetalle;
    std::optional<QString> ponente;
    QStringList jueces;
    std::optional<QString> secretaria;
    std::optional<QString> juezSustanciador;
    std::optional<QString> entidad;
    std::optional<QString> institucion;
    std::optional<QString> institucionCanton;
    std::optional<QString> institucionCantonNombre;
    std::optional<QString> impuesto;
    QStringList impuestos;
    QStringList categorias;
    Rotulos rotulos;
    std::optional<QString> materia;
    std::optional<QString> territorioNombre;
    std::optional<QString> cuantia;
    std::optional<double> cuantiaValor;
    std::optional<QString> accion;
    QStringList actosImpugnados;
    QList<Parte> partes;
    std::optional<QString> resultadoDelRecurso;
    std::optional<QString> recurrente;
    QStringList causalesInvocadas;
    QList<Causal> causalesAnalizadas;
    std::optional<QString> resultadoDeLaDemanda;
    std::optional<Lectura> lectura;
    std::optional<QString> documentoUrl;
    int vuelta = 1;
    std::optional<CasadaPor> casadaPor;

    static Resolucion fromJson(const svc::Json &j);

    bool esApelacion() const;
    bool esConstitucional() const;
    // Neither cassation nor appeal: a Constitutional Court ruling counts here too.
    bool esDeInstancia() const;
    bool noTiene(const QString &clave) const;
    // The parties in order, each (side, names, kind) kept only the first time it occurs.
    QList<Parte> partesSinRepetir() const;
    // true: the claimant's side appealed; false: the defendant's; none: undetermined or both.
    std::optional<bool> ladoQueRecurrio() const;
};

// The rulings of one pass through the courts.
struct ResolucionesDeLaVuelta {
    int vuelta = 1;
    QList<Resolucion> resoluciones;
};

// The docket of a case that the corpus holds without a ruling.
struct ExpedienteDeLaCausa {
    std::optional<QString> constanciaEs;
    std::optional<QString> comoSeRecoge;
    std::optional<QString> cargaEs;
    std::optional<QString> juezEs;
    std::optional<QString> ponente; // named by the last draw
    std::optional<QString> materia;
    std::optional<QString> tipoAccion;
    std::optional<QDateTime> fechaIngreso;
    std::optional<QString> estado;
    std::optional<radar::RadarJudicatura> judicatura;
    int cuantasActuaciones = 0;
    QList<radar::RadarParte> partes;
    QList<radar::RadarPaso> recorrido;
    QList<radar::RadarMovimiento> movimientos;

    static ExpedienteDeLaCausa fromJson(const svc::Json &j);
    // The radar's case file for this docket: a case with no latest movement, never unseen.
    radar::RadarFicha comoFichaDelRadar(const QString &idJuicio) const;
};

struct Causa {
    QString causa; // the trial number
    std::optional<QString> actor;
    std::optional<QString> demandado;
    std::optional<QString> tribunal;
    std::optional<QString> tribunalCorto;
    QStringList categorias;
    std::optional<QString> estadoDeCasacion;
    bool archivada = false;
    std::optional<QString> resultadoDelRecurso;
    std::optional<QString> resultadoDeLaDemanda;
    std::optional<QString> resultadoDeLaApelacion;
    Rotulos rotulos;
    std::optional<QDateTime> fechaPrimera;
    QList<Resolucion> resoluciones;
    QList<Hito> cronologia;
    QStringList avisos;
    std::optional<QString> tipoAccion;
    std::optional<QString> materia;
    std::optional<QString> entidad;
    bool sinResoluciones = false;
    std::optional<ExpedienteDeLaCausa> expediente;

    static Causa fromJson(const svc::Json &j);

    // The highest pass among the rulings, at least 1.
    int ultimaVuelta() const;
    QList<Resolucion> deLaVueltaActual() const;
    QList<Resolucion> deInstancia() const;
    QList<Resolucion> deApelacion() const;
    QList<Resolucion> deCasacion() const;
    std::optional<Resolucion> laDeInstancia() const;
    bool soloDeLaCorte() const;
    // The date of the cassation that opened pass `vuelta`.
    std::optional<QDateTime> casacionQueAbrio(int vuelta) const;
    // One group per pass, ascending; in each, by date (undated last), then instance, appeal, cassation.
    QList<ResolucionesDeLaVuelta> porVuelta() const;
};

// The short card of one ruling.
struct FichaDeResolucion {
    QString causa;
    std::optional<QString> sentido;
    std::optional<QString> fecha; // kept as written
    std::optional<QString> entidad;
    std::optional<QString> institucion;
    QList<Parte> partes;

    static FichaDeResolucion fromJson(const svc::Json &j);
};

struct Similar {
    QString causa;
    std::optional<QString> porQueSeParece;

    static Similar fromJson(const svc::Json &j);
};

struct Similares {
    std::optional<QString> es;
    QList<Similar> similares; // at most the first ten

    static Similares fromJson(const svc::Json &j);
};

// What a client of one case asks for.
struct OpcionesDeCausa {
    bool soloRevisadas = true; // false: rulings not yet reviewed are included
};

// The client of one case. It keeps only its flag, and a call never touches its client after its
// first wait, so the client may be gone before the answer arrives.
class CompendioCausa {
public:
    explicit CompendioCausa(OpcionesDeCausa opciones = {}) : soloRevisadas(opciones.soloRevisadas) {}
    virtual ~CompendioCausa() = default;

    bool soloRevisadas{};

    virtual QCoro::Task<svc::ResponseModel<Causa>> causa(QString id) const;
    // true: the corpus holds the case; false: it does not; none: an error message or a failed call.
    virtual QCoro::Task<std::optional<bool>> tieneFicha(QString id) const;
    // Never raises: a failure is logged and gives none.
    virtual QCoro::Task<std::optional<FichaDeResolucion>> ficha(qint64 idActuacion) const;
    virtual QCoro::Task<svc::ResponseModel<Similares>> similares(QString id, QString eje) const;
    // The path of the ruling's official document on the public site.
    virtual QCoro::Task<svc::ResponseModel<QString>> documento(qint64 idActuacion) const;
    // The case's PDF report, or none; never raises.
    virtual QCoro::Task<std::optional<PdfDelServidor>> informe(QString id) const;
};

} // namespace tavia::compendio
