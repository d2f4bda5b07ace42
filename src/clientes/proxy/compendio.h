#pragma once

#include "common/json.h"
#include "common/response_model.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <boost/json.hpp>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <optional>

namespace tavia::compendio {

// The eleven case-law filters; an empty text means the filter is not set.
struct FiltrosPuestos {
    QString entidad;
    QString categoria;
    QString resultadoDeLaDemanda;
    QString judicatura;
    QString ponente;
    QString anio;
    QString etapa;
    QString tipoAccion;
    QString resultadoDelRecurso;
    QString resultadoDeLaApelacion;
    QString materia;

    // The values to replace in `con`; a field left out (or none) keeps its value, "" clears it.
    struct Cambios {
        std::optional<QString> entidad;
        std::optional<QString> categoria;
        std::optional<QString> resultadoDeLaDemanda;
        std::optional<QString> judicatura;
        std::optional<QString> ponente;
        std::optional<QString> anio;
        std::optional<QString> etapa;
        std::optional<QString> tipoAccion;
        std::optional<QString> resultadoDelRecurso;
        std::optional<QString> resultadoDeLaApelacion;
        std::optional<QString> materia;
    };

    FiltrosPuestos con(const Cambios &cambios) const;
    // Keeps only the year: the other filters name values of the subject being left.
    FiltrosPuestos enOtraMateria(const QString &materia) const;
    bool hayAlguno() const;

    // `anio` as a whole number (blanks around it allowed); none when empty or not a number.
    std::optional<qint64> anioComoNumero() const;
    // The eleven filter keys, in their order, as the search body carries them.
    void ponerEn(svc::CuerpoJson &cuerpo) const;

    bool operator==(const FiltrosPuestos &) const = default;
};

// How one subject's results are labelled.
struct RotuloDeResultado {
    std::optional<QString> codigo;
    std::optional<QString> etiqueta;
    std::optional<QString> sentido;
};

// How a subject of law words the parts of a case.
struct Rotulos {
    QString eje1;
    QString decision;
    QString parteActora;
    QString parteDemandada;
    QString posturaActora;
    QString posturaDemandada;
    QString objeto;
    QString cuantia;
    QStringList ocultas;
    bool objetoPorDefecto = true;
    QList<RotuloDeResultado> resultados;

    Rotulos(); // the defaults
    static Rotulos fromJson(const svc::Json &j);
    // An object from subject to wording; entries that are not objects are skipped.
    static QMap<QString, Rotulos> porMateria(const svc::JsonValor &valor);
    static const Rotulos &porDefecto();

    // The subject's label of a result code or sentence; the text itself when there is none.
    std::optional<QString> resultado(const std::optional<QString> &texto) const;
    bool oculta(const QString &clave) const;
    // "actor" → the claimant's wording, "demandado" → the defendant's, anything else none.
    std::optional<QString> recurrente(const std::optional<QString> &lado) const;
};

struct Faceta {
    QString valor;
    std::optional<QString> etiqueta;
    std::optional<QString> corto;
    qint64 cuantas = 0;

    static Faceta fromJson(const svc::Json &j);
};

struct Facetas {
    QList<Faceta> entidad;
    QList<Faceta> judicatura;
    QList<Faceta> anio;
    QList<Faceta> etapa;
    QList<Faceta> materia;
    QList<Faceta> tipoAccion;
    QList<Faceta> ponente;
    std::optional<QString> ponenteCobertura;
    std::optional<QString> deLaMateria;
    QStringList requierenMateria;
    std::optional<QString> requierenMateriaEs;

    static Facetas fromJson(const svc::Json &j);
    // The sentence to show for a filter key that needs a subject first; none otherwise.
    std::optional<QString> sinMateria(const QString &clave) const;
};

// A suggested correction of the searched words; no screen shows its content.
struct QuisoDecir {};

struct Categoria {
    QString valor;
    QString etiqueta;
    std::optional<QString> madre; // none: a top-level category
    qint64 cuantas = 0;

    static Categoria fromJson(const svc::Json &j);
};

struct ResultadoDeEtapa {
    QString etapa;
    qint64 vuelta = 1;
    std::optional<QString> resultado;
    std::optional<QString> codigo;

    static ResultadoDeEtapa fromJson(const svc::Json &j);
};

struct CausaResolucion {
    QString etapa;
    qint64 vuelta = 1;
    std::optional<QDateTime> fecha;
    bool casoElTexto = false;
    std::optional<QString> decisionDeLaCorte;

    static CausaResolucion fromJson(const svc::Json &j);
};

struct CausaFila {
    QList<ResultadoDeEtapa> resultadosPorEtapa;
    std::optional<QString> idMateria;
    QString causa;
    std::optional<QString> tipoAccion;
    std::optional<QString> materia;
    std::optional<QString> tribunal;
    std::optional<QString> tribunalCorto;
    std::optional<QString> entidad;
    QStringList categorias;
    std::optional<double> afinidad;
    std::optional<QString> actor;
    std::optional<QString> demandado;
    std::optional<QString> estadoDeCasacion;
    bool archivada = false;
    std::optional<QString> resultadoDelRecurso;
    std::optional<QString> resultadoDeLaDemanda;
    std::optional<double> cuantiaValor;
    std::optional<QDateTime> fechaUltima;
    std::optional<QString> porQueAparece;
    QList<CausaResolucion> resoluciones;

    static CausaFila fromJson(const svc::Json &j);
    // Whether the case's current pass through the courts has a cassation ruling.
    bool llegoACasacion() const;
};

struct CausasResultado {
    QMap<QString, Rotulos> rotulosPorMateria;
    QList<CausaFila> filas;
    qint64 total = 0;
    std::optional<qint64> totalResoluciones;
    bool totalAlcanzaElTecho = false;
    bool totalResolucionesAlcanzaElTecho = false;
    std::optional<qint64> siguiente;
    Facetas facetas;
    QList<QuisoDecir> quisoDecir;

    static CausasResultado fromJson(const svc::Json &j);
    // These rows followed by the next page's; everything else from the next page.
    CausasResultado conMas(const CausasResultado &siguientePagina) const;
};

QString cuantasCausas(const CausasResultado &r);
std::optional<QString> cuantasResoluciones(const CausasResultado &r);

// A figure's request map: anything that carries its body as `cuerpo`.
template <typename F>
concept ConCuerpoDeCifra = requires(const F &f) {
    {f.cuerpo};
};

// The case-law search client. It keeps no state, and a call never touches its client after its
// first wait, so the client may be gone before the answer arrives.
class Compendio {
public:
    virtual ~Compendio() = default;

    virtual QCoro::Task<svc::ResponseModel<CausasResultado>>
    causas(qint64 desde, FiltrosPuestos filtros, QString texto, qint64 tope,
           QString orden = QStringLiteral("reciente"),
           std::optional<QStringList> soloEstas = std::nullopt) const;

    // The cases behind one figure of the statistics: its request map plus the page.
    virtual QCoro::Task<svc::ResponseModel<CausasResultado>>
    causasDeLaCifra(qint64 desde, boost::json::object cuerpoDeLaCifra, QString texto) const;
    QCoro::Task<svc::ResponseModel<CausasResultado>>
    causasDeLaCifra(qint64 desde, const svc::CuerpoJson &cuerpoDeLaCifra, QString texto) const {
        return causasDeLaCifra(desde, cuerpoDeLaCifra.objeto(), std::move(texto));
    }
    template <ConCuerpoDeCifra F>
    QCoro::Task<svc::ResponseModel<CausasResultado>> causasDeLaCifra(qint64 desde, const F &filtro,
                                                                     QString texto) const {
        return causasDeLaCifra(desde, filtro.cuerpo, std::move(texto));
    }

    virtual QCoro::Task<QList<Categoria>> categorias(QString materia) const;
    // The favourite case ids in the order the service lists them, each once.
    virtual QCoro::Task<std::optional<QStringList>> favoritos() const;
    virtual QCoro::Task<std::optional<bool>> alternarFavorito(QString idJuicio) const;
    virtual QCoro::Task<std::optional<QString>> preferencias() const;
    virtual QCoro::Task<> guardarPreferencias(QString materia) const;

    // The two request bodies, apart so that they can be looked at.
    static svc::CuerpoJson cuerpoDeBusqueda(qint64 desde, const FiltrosPuestos &filtros, const QString &texto,
                                            qint64 tope, const QString &orden,
                                            const std::optional<QStringList> &soloEstas);
    static svc::CuerpoJson cuerpoDeLaCifra(qint64 desde, const boost::json::object &cuerpoDeLaCifra,
                                           const QString &texto);
};

} // namespace tavia::compendio
