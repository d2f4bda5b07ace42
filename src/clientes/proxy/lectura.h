#pragma once

// The structured reading that the service keeps of every ruling: synthesis, background, object
// of the dispute, each side's arguments and evidence, precedents, grounds, resolution, key
// criterion with the deciding norm, and separate votes.

#include "common/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavia::compendio {

// One fragment of a text, possibly tied to an article of a norm.
struct Tramo {
    QString texto;
    std::optional<QString> slug; // without it the fragment is plain text
    std::optional<QString> articulo;
    std::optional<QString> aFecha; // kept as written: handed unchanged to the legislation openers

    static Tramo fromJson(const svc::Json &j);
    bool operator==(const Tramo &) const = default;
};

// One cited norm.
struct Norma {
    QString etiqueta;
    std::optional<QString> cuerpo;
    std::optional<QString> articulo;
    std::optional<QString> slug;
    std::optional<QString> aFecha;

    static Norma fromJson(const svc::Json &j);
    bool operator==(const Norma &) const = default;
};

// One side's arguments and the norms it invoked.
struct ArgumentoParte {
    QStringList puntos;
    QList<Norma> normativa;

    static ArgumentoParte fromJson(const svc::Json &j);
    bool operator==(const ArgumentoParte &) const = default;
};

struct Prueba {
    QString prueba;
    std::optional<QString> motivo;
    std::optional<QString> practicada;

    static Prueba fromJson(const svc::Json &j);
    bool operator==(const Prueba &) const = default;
};

// One cited precedent.
struct Cita {
    QString cita;
    std::optional<QString> motivo;

    static Cita fromJson(const svc::Json &j);
    bool operator==(const Cita &) const = default;
};

// One ground of the decision, by the point of the dispute it answers.
struct Fundamento {
    QString objeto;
    QString texto;
    QList<Tramo> tramos;
    std::optional<QString> literal;
    std::optional<QString> ubicacion;

    static Fundamento fromJson(const svc::Json &j);
    bool operator==(const Fundamento &) const = default;
};

// "salvado" (dissenting) or "concurrente" (concurring).
struct VotoSeparado {
    int voto = 0;
    QString tipo;
    std::optional<QString> juez;
    std::optional<QString> literal;

    static VotoSeparado fromJson(const svc::Json &j);
    bool operator==(const VotoSeparado &) const = default;
};

struct Lectura {
    std::optional<QString> sintesis;
    std::optional<QString> antecedentes;
    std::optional<QString> objeto;
    QList<Tramo> objetoTramos;
    std::optional<ArgumentoParte> argumentosActor;
    std::optional<ArgumentoParte> argumentosDemandado;
    QList<Prueba> pruebasActor;
    QList<Prueba> pruebasDemandado;
    std::optional<QString> criterios;
    // None: the reading says nothing about precedents; empty: the ruling cites none.
    std::optional<QList<Cita>> jurisprudencia;
    QList<Fundamento> fundamento;
    std::optional<QString> resolucion;
    std::optional<QString> criterioClave;
    std::optional<Norma> normaDecisiva;
    QList<VotoSeparado> votosSeparados;

    static Lectura fromJson(const svc::Json &j);
    bool operator==(const Lectura &) const = default;
};

} // namespace tavia::compendio
