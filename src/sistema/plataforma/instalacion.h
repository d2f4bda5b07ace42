#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavia::plataforma {

// A per-user install, kept in one folder of the user's data: "versiones/<versión>/" holds each
// version as its package unpacked, "actual" links to the one in use (the desktop entry starts the
// program through it), and a marker file says the folder is an install that updates itself. A
// system package or a build tree has no marker, so it is never touched. A downloaded version waits
// in "por-ensayar" for its trial (see ensayo.h); one whose trial failed is listed in "rechazadas".
struct InstalacionPorUsuario {
    QString raiz;
    QString version; // the version this program runs as

    static const QString marca;

    QString versiones() const { return raiz + u"/versiones"; }
    QString carpetaDe(const QString &v) const { return versiones() + u'/' + v; }
    QString programaDe(const QString &v) const { return carpetaDe(v) + u"/bin/tavia"; }
    QString actual() const { return raiz + u"/actual"; }
    // Where packages are downloaded and unpacked before they become a version: the user's only.
    QString descargas() const { return raiz + u"/descargas"; }
    QString porEnsayar() const { return raiz + u"/por-ensayar"; }
    QString rechazadas() const { return raiz + u"/rechazadas"; }
    // Held by the start that tries a version, for as long as the trial runs.
    QString cerrojoDeEnsayo() const { return raiz + u"/.ensayo"; }

    // The install the program at `programa` belongs to: it must lie at
    // "<raíz>/versiones/<versión>/bin/tavia", its version file must name that same version, and the
    // marker must be in the root. None otherwise.
    static std::optional<InstalacionPorUsuario> delPrograma(const QString &programa);
    // The same for the running process's own executable.
    static std::optional<InstalacionPorUsuario> deEsteProceso();
};

// A version is dotted numbers ("1.4.0"); it names a folder, so nothing else is ever accepted.
bool esVersionValida(const QString &version);
// The version a package's tree says it is (share/tavia/version), or an empty text.
QString versionDelArbol(const QString &carpeta);

// The version waiting for its trial: whether a trial of it has begun, and then the process that
// runs it once known (0 before), the process group it leads and when it started ("<boot id>:<clock
// ticks since boot>", what tells it from a process given its number since), and how many of its
// trials have failed without refusing it.
struct VersionPorEnsayar {
    QString version;
    bool empezada = false;
    qint64 proceso = 0;
    qint64 grupo = 0;
    QByteArray inicio;
    int fallidos = 0;
};
std::optional<VersionPorEnsayar> leerPorEnsayar(const InstalacionPorUsuario &instalacion);
// Written whole or not at all (a new file renamed over the old); raises when it cannot be written.
void anotarPorEnsayar(const InstalacionPorUsuario &instalacion, const VersionPorEnsayar &v);
void quitarPorEnsayar(const InstalacionPorUsuario &instalacion);

// The versions that did not start here: the updater never downloads them again.
QStringList versionesRechazadas(const InstalacionPorUsuario &instalacion);
// Adds `version` to them and removes its folder; raises when the list cannot be written.
void rechazarVersion(const InstalacionPorUsuario &instalacion, const QString &version);

// Removes `ruta`, which lies inside the folder `dentroDe`, whatever it is: a link goes itself, never
// what it points to, and so does every link inside a folder removed. What lies past a link, or
// outside `dentroDe`, is never removed: a path that leaves it, or that reaches `ruta` through
// anything but folders, is refused. Every removal of the updater goes through here. Gives whether
// nothing is left at `ruta`.
bool quitarDentroDe(const QString &dentroDe, const QString &ruta);

// Whether `carpeta` holds the whole unpacked tree of version `v`: its program and its version file,
// each reached through folders only, never through a link, as what the version runs and reads must
// be its own.
bool esArbolDeLaVersion(const QString &carpeta, const QString &v);
// The same for versiones/<v>/, which must be a folder of the install itself.
bool esVersionCompleta(const InstalacionPorUsuario &instalacion, const QString &v);

// The version "actual" names, the one the desktop starts: the folder a start through it reaches,
// every link followed, as the system follows them. Empty when that is no folder of versiones/
// itself, as where "actual" was edited to lead elsewhere, is missing, or is not a link.
QString versionEnUso(const InstalacionPorUsuario &instalacion);

// Makes `nueva` the version in use: a new "actual" link renamed over the old one, so that a start
// at any moment finds one or the other whole. Keeps the version it replaces and the one this program
// runs as, removes every other. Raises, leaving "actual" as it was, when `nueva` is not a whole
// unpacked version.
void cambiarDeVersion(const InstalacionPorUsuario &instalacion, const QString &nueva);

// The step that applies a downloaded update once the program has exited: the program started
// detached as "tavia --aplicar-actualizacion <versión> <pid>" waits for process <pid> to end and
// leaves <versión> waiting for its trial at the next start (dejarPorEnsayar in ensayo.h). It starts
// nothing. Gives the exit code when the arguments ask for the step, none otherwise.
inline const QString argumentoDelPasoDeActualizacion = QStringLiteral("--aplicar-actualizacion");
std::optional<int> atenderElPasoDeActualizacion(const QStringList &argumentos);

} // namespace tavia::plataforma
