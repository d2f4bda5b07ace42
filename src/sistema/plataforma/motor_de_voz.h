#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QTextToSpeech;

namespace tavia::plataforma {

// The platform's voice: reads a plain text aloud (never markup) and says when a reading has ended.
// Calls and callbacks happen on the user-interface thread.
class MotorDeVoz {
public:
    // Told with a reading's identifier once that reading has ended, by itself or stopped.
    using AlTerminar = std::function<void(const QString &id)>;

    virtual ~MotorDeVoz() = default;

    // Replaces the callback of an earlier call.
    virtual void alTerminar(AlTerminar alTerminar) = 0;
    // Starts reading `texto` in the language `idioma` ("es-EC"), cutting any reading in progress
    // (whose end is then never told). Raises when the voice cannot start.
    virtual QCoro::Task<> leer(QString texto, QString id, QString idioma) = 0;
    // Stops any reading. Raises when the voice fails.
    virtual QCoro::Task<> callar() = 0;

    // The platform's one voice.
    static MotorDeVoz &delSistema();
};

// The desktop's speech synthesis through Qt (speech-dispatcher on Linux): the voice of the asked
// locale, else any Spanish one, else the default. Built on the first reading.
class MotorDeVozDeQt : public QObject, public MotorDeVoz {
    Q_OBJECT
public:
    MotorDeVozDeQt();
    ~MotorDeVozDeQt() override;

    void alTerminar(AlTerminar alTerminar) override;
    QCoro::Task<> leer(QString texto, QString id, QString idioma) override;
    QCoro::Task<> callar() override;

    // The locale to ask for among those offered, by name ("es_EC"): the asked one, else the first
    // Spanish one, else none (the engine's default).
    static std::optional<QString> elegirIdioma(const QString &idioma, const QStringList &ofrecidos);

private:
    void _preparar();
    void _alCambiar(int estado);

    std::unique_ptr<QTextToSpeech> _motor;
    AlTerminar _alTerminar;
    std::optional<QString> _actual; // the reading in progress
    bool _empezo = false;           // whether the current reading was seen speaking
};

// A voice that tests script: it records what it was asked, can fail, and ends readings on demand.
class MotorDeVozDePrueba : public MotorDeVoz {
public:
    bool fallaAlLeer = false;
    bool fallaAlCallar = false;

    struct Lectura {
        QString texto;
        QString id;
        QString idioma;
    };
    QList<Lectura> leidas;
    int calladas = 0;

    // The platform reports the end of a reading.
    void terminar(const QString &id);

    void alTerminar(AlTerminar alTerminar) override;
    QCoro::Task<> leer(QString texto, QString id, QString idioma) override;
    QCoro::Task<> callar() override;

private:
    AlTerminar _alTerminar;
};

} // namespace tavia::plataforma
