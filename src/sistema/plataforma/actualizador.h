#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tavia::plataforma {

// The program's updater, behind the few operations start-up needs. The Linux build has no update
// channel of its own (the system's package manager updates it), so its backend reports that no
// update exists and nothing downloaded is ever applied.
class Actualizador {
public:
    virtual ~Actualizador() = default;
    // Raises when the updater cannot start (for example a feed address that is not https).
    virtual void iniciar(const QString &canal) = 0;
    virtual QCoro::Task<bool> hayActualizacion() = 0;
    virtual QCoro::Task<> descargar(std::function<void(int porciento)> progreso) = 0;
    // Asks for the downloaded update to be applied silently after the program exits, without
    // starting it again.
    virtual void aplicarAlSalir() = 0;

    // The switches with which the updater itself starts the program at install, after an update,
    // when a version became obsolete, and at uninstall.
    static const QStringList &argumentosDeGancho();
};

class ActualizadorDeLinux : public Actualizador {
public:
    void iniciar(const QString &canal) override;
    QCoro::Task<bool> hayActualizacion() override;
    QCoro::Task<> descargar(std::function<void(int)> progreso) override;
    void aplicarAlSalir() override;
};

// True when start-up goes on; false when the process must end at once with code 0 (an updater hook).
bool prepararElActualizador(const QStringList &argumentos, Actualizador &actualizador, const QString &canal);
// The background update: every failure is logged, nothing is shown.
QCoro::Task<> buscarActualizacion(Actualizador &actualizador);

} // namespace tavia::plataforma
