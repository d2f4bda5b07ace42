#pragma once

// Statistics of how the courts decide: one call that answers every figure, distribution,
// ranking and heat-table cell of the statistics page for the current filters.

#include "common/json.h"
#include "common/response_model.h"
#include "proxy/compendio.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia::jurimetria {

// One headline figure. A key that is absent or holds no object gives the empty figure.
struct JurimetriaCifra {
    std::optional<double> porciento;
    std::optional<int> cuantas;
    int base = 0;
    std::optional<QString> baseEs;
    int total = 0;
    QString unidad;
    bool aplica = true;
    std::optional<QString> porQueNoHayPorciento;
    QStringList codigos;

    static JurimetriaCifra fromJson(const svc::Json &j);
    // The figure under `clave`, or the empty figure.
    static JurimetriaCifra de(const svc::Json &j, QStringView clave);
    // The figure under `clave`, or none when the key is absent or null.
    static std::optional<JurimetriaCifra> siHay(const svc::Json &j, QStringView clave);
    bool operator==(const JurimetriaCifra &) const = default;
};

struct JurimetriaAnio {
    int anio = 0;
    JurimetriaCifra favorables;
    JurimetriaCifra subenACasacion;
    std::optional<JurimetriaCifra> aceptadas;

    static JurimetriaAnio fromJson(const svc::Json &j);
    bool operator==(const JurimetriaAnio &) const = default;
};

// A counted group: a category, a branch, a result.
struct JurimetriaGrupo {
    std::optional<QString> codigo;
    std::optional<QString> sentido;
    QString etiqueta;
    std::optional<QString> valor;
    std::optional<QString> madre;
    int cuantas = 0;
    QString unidad;

    static JurimetriaGrupo fromJson(const svc::Json &j);
    // The label, else the value (even when empty), else the code, else "".
    QString texto() const;
    bool operator==(const JurimetriaGrupo &) const = default;
};

struct JurimetriaTribunal {
    QString judicatura;
    QString etiqueta;
    std::optional<QString> corto;
    QString etapa;
    QString cantonNombre;
    JurimetriaCifra favorables;

    static JurimetriaTribunal fromJson(const svc::Json &j);
    bool esCasacion() const;
    bool esApelacion() const;
    bool operator==(const JurimetriaTribunal &) const = default;
};

struct JurimetriaPonente {
    std::optional<QString> codigo;
    QString etiqueta;
    int cuantas = 0;
    JurimetriaCifra favorables;

    static JurimetriaPonente fromJson(const svc::Json &j);
    bool operator==(const JurimetriaPonente &) const = default;
};

// One cell of the heat table of categories by sense.
struct JurimetriaCelda {
    QString categoria;
    std::optional<QString> etiqueta;
    QString sentido;
    int cuantas = 0;
    std::optional<QString> codigo;
    QStringList codigos;

    static JurimetriaCelda fromJson(const svc::Json &j);
    bool operator==(const JurimetriaCelda &) const = default;
};

// One cell of the heat table of rapporteurs by sense.
struct JurimetriaCeldaDePonente {
    QString ponente;
    std::optional<QString> etiqueta;
    std::optional<QString> codigo;
    QStringList codigos;
    QString sentido;
    int cuantas = 0;
    QString unidad;

    static JurimetriaCeldaDePonente fromJson(const svc::Json &j);
    bool operator==(const JurimetriaCeldaDePonente &) const = default;
};

struct JurimetriaObservatorio {
    std::optional<QString> materia;
    int comparables = 0;
    QString comparablesUnidad;
    std::optional<double> duracionMediaAnios;
    JurimetriaCifra subenACasacion;
    JurimetriaCifra favorables;
    QList<JurimetriaAnio> porAnio;
    QList<JurimetriaGrupo> categorias;
    QList<JurimetriaGrupo> ramas;
    QList<JurimetriaGrupo> resultado;
    QList<JurimetriaTribunal> porTribunal;
    QList<JurimetriaPonente> porPonente;
    QList<JurimetriaGrupo> enCasacion;
    QList<JurimetriaCelda> mapa;
    QList<JurimetriaCelda> mapaDeRamas;
    bool aplica = true; // whether the average duration applies
    QStringList noAplica;
    QStringList filtrosQueNoAplican;
    std::optional<JurimetriaCifra> aceptadas;
    QList<JurimetriaCeldaDePonente> mapaDePonentes;
    std::optional<QString> cabeceraEs;
    std::optional<QString> favorablesA;
    QList<JurimetriaGrupo> resultadoDeLaApelacion;
    QMap<QString, compendio::Rotulos> rotulosPorMateria;

    static JurimetriaObservatorio fromJson(const svc::Json &j);
    // The Constitutional Court's subject.
    bool esDeLaCorte() const;
};

// The filters of the statistics page.
struct JurimetriaFiltro {
    QString texto;
    compendio::FiltrosPuestos puestos;
    bool favoritas = false;

    struct Cambios {
        std::optional<QString> texto;
        std::optional<compendio::FiltrosPuestos> puestos;
        std::optional<bool> favoritas;
    };

    JurimetriaFiltro con(const Cambios &cambios) const;
    // The 13 keys of the request, always present; an unset value is null, never false or "".
    svc::CuerpoJson cuerpo() const;
    bool operator==(const JurimetriaFiltro &) const = default;
};

// The request map for the cases behind one figure.
struct FiltroDeLaCifra {
    svc::CuerpoJson cuerpo;

    static FiltroDeLaCifra deLaJurimetria(const JurimetriaFiltro &filtro, const svc::CuerpoJson &extras,
                                          const std::optional<QStringList> &favoritas);
    // Counting cases adds nothing; any other unit counts rulings.
    static svc::CuerpoJson universoDe(const std::optional<QString> &unidad);
};

// The statistics client. It keeps no state, and a call never touches its client after its first
// wait, so the client may be gone before the answer arrives.
class Jurimetria {
public:
    virtual ~Jurimetria() = default;

    // Errors are not caught here: the screens catch and log them.
    virtual QCoro::Task<svc::ResponseModel<JurimetriaObservatorio>>
    observatorio(JurimetriaFiltro filtro) const;
};

} // namespace tavia::jurimetria
