#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tavia::plataforma {

// One language that the platform's recognition offers: its locale identifier ("es_EC") and the
// name it gives it.
struct IdiomaDeDictado {
    QString id;
    QString nombre;
};

// How listening starts.
struct OpcionesDeEscucha {
    std::optional<QString> idioma; // none: the platform's default
    bool dictado = true;           // dictation mode, not short commands
    bool parciales = true;         // results while the user still speaks
    bool soloEnElEquipo = false;
    int muestreo = 0; // sample rate; 0 is the platform's default
    bool puntuacion = false;
    bool vibracion = false;
    bool cancelarAlFallar = false;
};

// The platform's speech-to-text service. Callbacks arrive on the user-interface thread.
class MotorDeDictado {
public:
    // The status reports that mean listening has ended.
    static inline const QString hecho = QStringLiteral("done");
    static inline const QString sinEscuchar = QStringLiteral("notListening");

    using AlFallar = std::function<void(const QString &error)>;
    using AlEstado = std::function<void(const QString &estado)>;
    // The words recognised so far in this listening, partial results included.
    using AlResultado = std::function<void(const QString &palabras)>;

    virtual ~MotorDeDictado() = default;

    // Whether the service is ready; the callbacks replace those of an earlier call.
    virtual QCoro::Task<bool> preparar(AlFallar alFallar, AlEstado alEstado) = 0;
    virtual QCoro::Task<QList<IdiomaDeDictado>> idiomas() = 0;
    virtual QCoro::Task<> escuchar(AlResultado alResultado, OpcionesDeEscucha opciones) = 0;
    // Finishes listening and delivers the last result.
    virtual QCoro::Task<> detener() = 0;
    // Finishes listening without a further result.
    virtual QCoro::Task<> cancelar() = 0;

    // The platform's one service.
    static MotorDeDictado &delSistema();
};

// This desktop has no speech-to-text for Spanish: the service never becomes ready, so dictation is
// not offered.
class MotorDeDictadoDeLinux : public MotorDeDictado {
public:
    QCoro::Task<bool> preparar(AlFallar alFallar, AlEstado alEstado) override;
    QCoro::Task<QList<IdiomaDeDictado>> idiomas() override;
    QCoro::Task<> escuchar(AlResultado alResultado, OpcionesDeEscucha opciones) override;
    QCoro::Task<> detener() override;
    QCoro::Task<> cancelar() override;
};

// A service that tests script: what it answers, what it raises, and the reports it sends, while
// it records what it was asked.
class MotorDeDictadoDePrueba : public MotorDeDictado {
public:
    // What preparing answers, and the languages offered.
    bool listo = true;
    QList<IdiomaDeDictado> disponibles;
    // Steps that raise instead of answering.
    bool fallaAlPreparar = false;
    bool fallaAlLeerIdiomas = false;
    bool fallaAlEscuchar = false;
    bool fallaAlDetener = false;
    bool fallaAlCancelar = false;
    // Words that stopping delivers as its last result; words that a cancel still lets through
    // before it completes (a platform that sends one late result).
    std::optional<QString> alDetenerOye;
    std::optional<QString> alCancelarOye;

    // What it was asked.
    int preparado = 0;
    int escuchado = 0;
    int detenido = 0;
    int cancelado = 0;
    std::optional<OpcionesDeEscucha> opciones;

    // The platform's callbacks, driven by the test.
    void oir(const QString &palabras);
    void informar(const QString &estado);
    void fallar(const QString &error);

    QCoro::Task<bool> preparar(AlFallar alFallar, AlEstado alEstado) override;
    QCoro::Task<QList<IdiomaDeDictado>> idiomas() override;
    QCoro::Task<> escuchar(AlResultado alResultado, OpcionesDeEscucha opciones) override;
    QCoro::Task<> detener() override;
    QCoro::Task<> cancelar() override;

private:
    AlFallar _alFallar;
    AlEstado _alEstado;
    AlResultado _alResultado;
};

} // namespace tavia::plataforma
