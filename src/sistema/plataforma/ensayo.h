#pragma once

#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace tavia::plataforma {

struct InstalacionPorUsuario;

// A downloaded version does not become the one in use until it has shown its window once: a
// correctly signed version may still fail to start (a library it needs is missing from the system),
// and the desktop entry starts whatever "actual" names. So the next start of the version in use
// runs the new one as a trial, in a process group of its own, and learns over an inherited socket
// how it went:
// - its window was shown: it becomes the version in use, and the trial's processes run on;
// - another copy of the program was already running and took the start: nothing was proven, and
//   the version waits for a later start;
// - it ended without a word: it is refused for good (a newer one is still downloaded), one line
//   is logged, and start-up goes on with the version in use, showing nothing more to the user;
// - it neither spoke nor ended within a generous limit: its group is ended (SIGTERM, then SIGKILL)
//   and start-up goes on with the version in use at once. One slow start of a busy machine may miss
//   the limit, so such a trial counts as failed, and only a version's second failed trial refuses it.
// Whatever the trial's program started goes with it: a version's folder is removed only once no
// process of its trial's group is left.
// The count lives beside the install, and so does the trial under way (its process, its group, and
// when it started): a start that finds a trial begun and never concluded (the start running it was
// killed) ends what is left of it, counts the trial as failed, and tries again unless that was the
// second failure. A second start while a trial runs waits for its outcome, but not for longer than
// such a trial and its start may take, and never tries the version itself: it goes on with the
// version then in use, handing its links to the window that runs. Where it finds the trial it
// waited for begun and never concluded (that start died), it ends what is left and counts the
// failure, and the version waits for the next start.
// A version waiting for its trial is not downloaded again (updating it would reset its count and
// replace the folder a trial runs from); a newer one that is downloaded takes its place.

// The running program as the trial of its version, when the version in use started it so.
class VersionEnEnsayo {
public:
    VersionEnEnsayo() = default;
    VersionEnEnsayo(const VersionEnEnsayo &) = delete;
    VersionEnEnsayo &operator=(const VersionEnEnsayo &) = delete;
    ~VersionEnEnsayo();

    // Takes the trial's socket from the environment and removes it from there, so that nothing
    // this program starts (tar, the update's step) inherits it. Called first thing, before any
    // thread exists.
    void tomarDeEsteProceso();
    bool esEnsayo() const { return _socket >= 0; }

    // Says "shown" once `ventana` is first on the screen.
    void avisarAlMostrarse(QWidget &ventana);
    // Another copy of the program was running and took this start.
    void entregoAOtra();

private:
    void _decir(char palabra);
    int _socket = -1;
};

// Held from the start that took it until that start listens for later ones, so that a second
// start waits for the outcome of a trial instead of judging or repeating it.
class CerrojoDeEnsayo {
public:
    CerrojoDeEnsayo() = default;
    CerrojoDeEnsayo(const CerrojoDeEnsayo &) = delete;
    CerrojoDeEnsayo &operator=(const CerrojoDeEnsayo &) = delete;
    ~CerrojoDeEnsayo() { soltar(); }

    // `tomado` at once, `esperado` once another start let it go.
    enum class Toma { tomado, esperado, ocupado, imposible };
    // Waits at most `plazo` until the lock at `ruta` is free and takes it: `ocupado` when another
    // start still holds it then, `imposible` when it cannot be taken at all.
    Toma tomar(const QString &ruta, std::chrono::milliseconds plazo);
    void soltar();
    // How long a start may hold it: a whole trial, the ending of its processes, and its own start-up.
    static std::chrono::milliseconds plazo();

private:
    int _fd = -1;
};

// The trial at the start of a per-user install, run before the toolkit starts: gives the exit code
// when this start ends here (the new version was shown and runs on, or another copy took the start),
// none when start-up goes on with this version. `cerrojo` stays taken when start-up goes on after
// a trial: release it once this start listens for later ones.
// The trial gets this start's own arguments, byte for byte; so does the version a trial switched to
// while this start waited for it, which this process then becomes (execv), lock released.
std::optional<int> ensayarLaVersionNueva(int argc, char **argv, CerrojoDeEnsayo &cerrojo);

// Leaves the downloaded and whole `version` waiting for its trial, under the trial's lock: a version
// already waiting, or a newer one, keeps its place and its count; an older one gives it up, what is
// left of a trial of it begun and never concluded ended first. Raises when it cannot be done.
void dejarPorEnsayar(const InstalacionPorUsuario &instalacion, const QString &version);

} // namespace tavia::plataforma
