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

// Only a per-user install of a build that carries the update key updates itself: the feed's newest
// version, when newer than the one running, not refused by an earlier trial and not already waiting
// for one, is downloaded into the install's private folder, checked against the signed size and SHA-256,
// unpacked into its version folder, and left for its trial (ensayo.h) by a step of the program's own once it
// has exited. Any other install (a system package, a build tree) is updated from elsewhere, and a build
// without the key never asks the feed. A download under way when the program ends is stopped and
// its files removed.
class ActualizadorDeLinux : public Actualizador {
public:
    // The install of this very executable, if it is a per-user one.
    ActualizadorDeLinux();
    // `clave`: the update key, empty for a build without one.
    explicit ActualizadorDeLinux(std::optional<InstalacionPorUsuario> instalacion,
                                 QByteArray clave = claveDeActualizaciones());

    void iniciar(const QString &canal) override;
    QCoro::Task<bool> hayActualizacion() override;
    QCoro::Task<> descargar(std::function<void(int)> progreso) override;
    void aplicarAlSalir() override;

    // Starts the switching step detached, waiting for process `pid` to end (this program's own when
    // it exits); false when it could not be started.
    bool lanzarElPaso(qint64 pid) const;

private:
    std::optional<InstalacionPorUsuario> _instalacion;
    QByteArray _clave;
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
