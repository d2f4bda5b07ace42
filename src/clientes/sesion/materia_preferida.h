#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tavia {

// The last subject of law the user chose, for the screens that follow each other's choice.
class MateriaElegida : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<QString> &valor() const { return _valor; }
    // Listeners run synchronously, before this returns, and only when the value changes.
    void poner(std::optional<QString> valor);

Q_SIGNALS:
    void cambio();

private:
    std::optional<QString> _valor;
};

MateriaElegida &materiaElegida();

// The default subject, standing whenever the service knows none or cannot be asked in time.
inline const QString materiaPorDefecto = QStringLiteral("36");
// How long the service is given to tell the stored subject.
inline constexpr std::chrono::milliseconds topeDeLaMateria{3000};

// The user's preferred subject: the one known in this run, else the one request that every caller
// shares. It never fails: no answer in time, or any error, gives the default, kept for the run.
QCoro::Task<QString> materiaPreferida();
// The subject known in this run, read without waiting; none until the first answer or choice.
std::optional<QString> materiaEnMemoria();
// The user chose a subject: kept, announced, and stored on the service without waiting.
void elegirMateria(const QString &materia);
// Sign-out: the next user's subject is asked afresh.
void olvidarMateriaPreferida();

} // namespace tavia
