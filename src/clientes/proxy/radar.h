#pragma once

// Case tracking: the board of followed cases, one case file, the alert settings and the preview
// of the daily e-mail.

#include "common/json.h"
#include "common/response_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia::radar {

struct RadarJudicatura {
    std::optional<QString> id;
    std::optional<QString> nombre;

    static RadarJudicatura fromJson(const svc::Json &j);
    bool operator==(const RadarJudicatura &) const = default;
};

struct RadarParte {
    std::optional<QString> tipo;
    std::optional<QString> nombre;
    std::optional<QString> representadoPor;
    std::optional<bool> esActor; // none when the service does not say

    static RadarParte fromJson(const svc::Json &j);
    bool operator==(const RadarParte &) const = default;
};

struct RadarMovimiento {
    std::optional<qint64> id; // sent back as `Hasta` when the case is marked as seen
    std::optional<QDateTime> fecha;
    std::optional<QDateTime> detectadaEl;
    std::optional<QString> tipo;
    std::optional<QString> detalle;
    bool tieneDocumento = false;
    bool deLaPrimeraCarga = false;
    std::optional<QString> constanciaEs;

    static RadarMovimiento fromJson(const svc::Json &j);
    bool operator==(const RadarMovimiento &) const = default;
};

// One stretch of a case at one court.
struct RadarPaso {
    std::optional<RadarJudicatura> judicatura;
    std::optional<QDateTime> desde;
    std::optional<QDateTime> hasta;
    int actuaciones = 0;

    static RadarPaso fromJson(const svc::Json &j);
    bool operator==(const RadarPaso &) const = default;
};

struct RadarCausa {
    QString idJuicio;
    std::optional<QString> materia;
    std::optional<QString> tipoAccion;
    std::optional<QDateTime> fechaIngreso;
    std::optional<RadarJudicatura> judicatura;
    QList<RadarParte> partes;
    std::optional<QString> estado;
    std::optional<RadarMovimiento> ultima; // none while the case has no movement yet
    int cuantasActuaciones = 0;
    std::optional<int> diasQuieta;
    std::optional<QDateTime> seSigueDesde;
    std::optional<QString> avisoDelSilencio;
    std::optional<QString> cargaEs;
    std::optional<QString> vigilanciaEs;
    std::optional<QString> silencioEs;
    std::optional<QString> rondaEs;
    bool sinRevisar = false;
    std::optional<QDateTime> silenciadaDesde;

    static RadarCausa fromJson(const svc::Json &j);
    RadarCausa conSilencio(std::optional<QDateTime> desde) const;
    bool operator==(const RadarCausa &) const = default;
};

struct RadarTablero {
    int enSeguimiento = 0;
    int seMovieron = 0;
    int quietas = 0;
    std::optional<QString> porQueNoHayPlazos;
    std::optional<QString> comoSeRecoge;
    std::optional<QString> altaEs;
    QList<RadarCausa> causas;
    QStringList avisos;

    static RadarTablero fromJson(const svc::Json &j);
    RadarTablero conCausas(QList<RadarCausa> otras) const;
    bool operator==(const RadarTablero &) const = default;
};

// The answer of following, unfollowing and marking as seen.
struct RadarSeguimiento {
    QString idJuicio;
    bool vigilada = false;
    std::optional<QString> aviso;

    static RadarSeguimiento fromJson(const svc::Json &j);
    bool operator==(const RadarSeguimiento &) const = default;
};

struct RadarFicha {
    RadarCausa causa;
    QList<RadarMovimiento> movimientos;
    QList<RadarPaso> recorrido;
    std::optional<QString> juezEs;
    std::optional<QString> ponente; // named by the last draw
    std::optional<QString> comoSeRecoge;
    std::optional<QString> constanciaEs;

    static RadarFicha fromJson(const svc::Json &j);
    // Newest first by date, else by detection date; movements with neither go last.
    QList<RadarMovimiento> movimientosPorFecha() const;
    // Oldest first; stretches without a start go last.
    QList<RadarPaso> recorridoPorFecha() const;
    bool operator==(const RadarFicha &) const = default;
};

struct RadarSilenciada {
    QString idJuicio;
    std::optional<QDateTime> silenciadaDesde;

    static RadarSilenciada fromJson(const svc::Json &j);
    bool operator==(const RadarSilenciada &) const = default;
};

struct RadarAvisos {
    bool correo = false;
    bool telefono = false;
    bool movimientos = false;
    bool resoluciones = false;
    QString hora;
    QStringList horas;
    QList<RadarSilenciada> silenciadas;

    // The values that `con` replaces; those left empty are copied.
    struct Cambios {
        std::optional<bool> correo;
        std::optional<bool> telefono;
        std::optional<bool> movimientos;
        std::optional<bool> resoluciones;
        std::optional<QString> hora;
    };

    static RadarAvisos fromJson(const svc::Json &j);
    RadarAvisos con(const Cambios &cambios) const;
    bool operator==(const RadarAvisos &) const = default;
};

struct RadarNovedadCausa {
    QString idJuicio;
    QList<RadarParte> partes;
    QList<RadarMovimiento> movimientos;

    static RadarNovedadCausa fromJson(const svc::Json &j);
    bool operator==(const RadarNovedadCausa &) const = default;
};

// The preview of the daily e-mail.
struct RadarNovedades {
    std::optional<QString> pieEs;
    std::optional<QString> asuntoEs;
    std::optional<QString> novedadesEs;
    QList<RadarNovedadCausa> causas;

    static RadarNovedades fromJson(const svc::Json &j);
    bool operator==(const RadarNovedades &) const = default;
};

// The radar's API client: stateless; every call carries the session and raises what the HTTP
// layer raises. An envelope with error messages comes back unchanged. A call never touches its
// client after its first wait, so the client may be gone before the answer arrives.
class Radar {
public:
    virtual ~Radar() = default;

    virtual QCoro::Task<svc::ResponseModel<RadarTablero>> tablero() const;
    // Whether any followed case has unseen movements; false when the answer carries an error.
    virtual QCoro::Task<bool> haySinRevisar() const;
    // The number goes as the user typed it, dashes included.
    virtual QCoro::Task<svc::ResponseModel<RadarSeguimiento>> seguir(QString idJuicio) const;
    virtual QCoro::Task<svc::ResponseModel<RadarSeguimiento>> dejar(QString idJuicio) const;
    virtual QCoro::Task<svc::ResponseModel<RadarSeguimiento>> revisado(QString idJuicio, qint64 hasta) const;
    virtual QCoro::Task<svc::ResponseModel<RadarFicha>> causa(QString idJuicio) const;
    virtual QCoro::Task<svc::ResponseModel<RadarAvisos>> avisos() const;
    // Sends the four switches and the hour; the lists are not sent.
    virtual QCoro::Task<svc::ResponseModel<RadarAvisos>> guardarAvisos(RadarAvisos avisos) const;
    virtual QCoro::Task<svc::ResponseModel<RadarAvisos>> silenciar(QString idJuicio) const;
    virtual QCoro::Task<svc::ResponseModel<RadarAvisos>> reactivar(QString idJuicio) const;
    virtual QCoro::Task<svc::ResponseModel<RadarNovedades>> asiLlega() const;
};

} // namespace tavia::radar
