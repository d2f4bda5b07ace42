#pragma once

#include "plataforma/anuncio.h"
#include "plataforma/instalacion.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tavia::plataforma {

// The program's updater, behind the few operations start-up needs.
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

// Only a per-user install updates itself: the feed's newest version, when newer than the one
// running, is downloaded into the install's private folder, checked against the signed size and
// SHA-256, unpacked into its version folder, and switched to by a step of the program's own once it
// has exited. Any other install (a system package, a build tree) is updated from elsewhere.
class ActualizadorDeLinux : public Actualizador {
public:
    // The install of this very executable, if it is a per-user one.
    ActualizadorDeLinux();
    explicit ActualizadorDeLinux(std::optional<InstalacionPorUsuario> instalacion);

    void iniciar(const QString &canal) override;
    QCoro::Task<bool> hayActualizacion() override;
    QCoro::Task<> descargar(std::function<void(int)> progreso) override;
    void aplicarAlSalir() override;

    // Starts the switching step detached, waiting for process `pid` to end (this program's own when
    // it exits); false when it could not be started.
    bool lanzarElPaso(qint64 pid) const;

private:
    std::optional<InstalacionPorUsuario> _instalacion;
    QString _canal;
    std::optional<AnuncioDeVersion> _anuncio;
    bool _descargada = false;
    // Holds the request made at exit, so that it goes with this updater.
    std::unique_ptr<QObject> _alSalir;
};

// True when start-up goes on; false when the process must end at once with code 0 (an updater hook).
bool prepararElActualizador(const QStringList &argumentos, Actualizador &actualizador, const QString &canal);
// The background update: every failure is logged, nothing is shown.
QCoro::Task<> buscarActualizacion(Actualizador &actualizador);

} // namespace tavia::plataforma
