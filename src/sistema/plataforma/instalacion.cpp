/*
 * Manages a per-user install: one folder for each version under "versiones", a link "actual" that
 * names the one in use, and small text files for the version awaiting its trial and those refused.
 * An update runs as a separate step that waits for the program to end, checks the new tree and
 * leaves it for trial; cambiarDeVersion is what moves the link, then clears old folders. The text
 * files are replaced whole through QSaveFile, so a failed write leaves the previous content.
 * Deletions here go through quitarDentroDe, which keeps them inside the install.
 */
#include "plataforma/instalacion.h"

#include "common/excepciones.h"
#include "plataforma/ensayo.h"
#include "runtime/errores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <system_error>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

const QString InstalacionPorUsuario::marca = u"instalacion-por-usuario"_s;

namespace {

std::filesystem::path ruta(const QString &s) {
    return std::filesystem::path(s.toStdString());
}

// Without "." or "..", nor a "/" at the end, which would have the system read a link's target.
std::filesystem::path normal(const std::filesystem::path &p) {
    // "/a/b/" normalizes to a path with an empty file name, so its parent "/a/b" is taken; "/" has
    // no file name either and is kept as it is.
    const auto n = p.lexically_normal();
    return n.has_filename() || n == n.root_path() ? n : n.parent_path();
}

bool sigueVivo(pid_t pid) {
    // Signal 0 sends nothing and only tests the pid; EPERM means that the process exists but
    // belongs to another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// A folder itself, not a link to one.
bool esCarpeta(const std::filesystem::path &p) {
    std::error_code e;
    return std::filesystem::symlink_status(p, e).type() == std::filesystem::file_type::directory;
}

} // namespace

// True means that nothing is left at `ruta`, also when nothing was there to begin with. False
// means that it was refused (outside `dentroDe`, `dentroDe` itself, or past a link) or that the
// removal failed.
bool quitarDentroDe(const QString &dentroDe, const QString &ruta) {
    namespace fs = std::filesystem;
    const fs::path raiz = normal(plataforma::ruta(QFileInfo(dentroDe).absoluteFilePath()));
    const fs::path camino = normal(plataforma::ruta(QFileInfo(ruta).absoluteFilePath()));
    const fs::path relativo = camino.lexically_relative(raiz);
    // With the root "/a", the path "/a/b/c" gives "b/c" and goes on, while "/a" gives "." and "/x"
    // gives "../x", both refused.
    if (relativo.empty() || *relativo.begin() == "." || *relativo.begin() == "..")
        return false;
    // Every step on the way is a folder: past a link lies what is not the install's own.
    std::error_code e;
    fs::path paso = raiz;
    // Stops before the last part, which may itself be a file or a link: for "versiones/1.2" only
    // "versiones" has to be a folder.
    for (auto parte = relativo.begin(); std::next(parte) != relativo.end(); ++parte) {
        paso /= *parte;
        const auto tipo = fs::symlink_status(paso, e).type();
        if (tipo == fs::file_type::not_found)
            return true;
        if (tipo != fs::file_type::directory)
            return false;
    }
    const auto tipo = fs::symlink_status(camino, e).type();
    if (tipo == fs::file_type::not_found)
        return true;
    // The status could not be read, so it is unknown what would be removed.
    if (tipo == fs::file_type::none)
        return false;
    // A link goes itself, and so do the links inside a folder.
    fs::remove_all(camino, e);
    return !e;
}

bool esArbolDeLaVersion(const QString &carpeta, const QString &v) {
    // The empty step checks `carpeta` itself; a link at any of the four levels makes the tree
    // invalid.
    for (const QString &paso : {QString(), u"/bin"_s, u"/share"_s, u"/share/tavia"_s})
        if (!esCarpeta(ruta(carpeta + paso)))
            return false;
    const QFileInfo programa(carpeta + u"/bin/tavia"_s);
    // isFile follows links, so a link to a program has to be turned down separately.
    return programa.isFile() && !programa.isSymLink() && programa.isExecutable() &&
           versionDelArbol(carpeta) == v;
}

bool esVersionCompleta(const InstalacionPorUsuario &i, const QString &v) {
    return esArbolDeLaVersion(i.carpetaDe(v), v);
}

bool esVersionValida(const QString &version) {
    // One to four groups of one to nine digits: "1.2.3" passes, "1..2" and "1.2-beta" do not. With
    // no "/" or ".." possible, a match stays a single folder name, and each group fits in a 32-bit
    // integer.
    static const QRegularExpression forma(u"^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"_s);
    return forma.match(version).hasMatch();
}

QString versionDelArbol(const QString &carpeta) {
    QFile f(carpeta + u"/share/tavia/version"_s);
    if (QFileInfo(f).isSymLink() || !f.open(QIODevice::ReadOnly))
        return {};
    // The longest valid version takes 39 bytes (four groups of nine digits and three dots), which
    // leaves room for a line end.
    const QString v = QString::fromUtf8(f.read(64)).trimmed();
    return esVersionValida(v) ? v : QString();
}

// Climbs from "raiz/versiones/1.2/bin/tavia", checking each name on the way and the marker file in
// the root. A program run from anywhere else gives none.
std::optional<InstalacionPorUsuario> InstalacionPorUsuario::delPrograma(const QString &programa) {
    const QFileInfo exe(programa);
    QDir bin = exe.absoluteDir();
    if (exe.fileName() != u"tavia" || bin.dirName() != u"bin")
        return std::nullopt;
    QDir version = bin;
    if (!version.cdUp() || !esVersionValida(version.dirName()))
        return std::nullopt;
    QDir versiones = version;
    if (!versiones.cdUp() || versiones.dirName() != u"versiones")
        return std::nullopt;
    QDir raiz = versiones;
    if (!raiz.cdUp() || !QFileInfo(raiz.filePath(marca)).isFile())
        return std::nullopt;
    // The tree's own version file has to agree with its folder: a "1.2" tree copied to a folder
    // "1.3" is not accepted.
    if (versionDelArbol(version.absolutePath()) != version.dirName())
        return std::nullopt;
    return InstalacionPorUsuario{raiz.absolutePath(), version.dirName()};
}

std::optional<InstalacionPorUsuario> InstalacionPorUsuario::deEsteProceso() {
    // The kernel's own record of the executable: a start through "actual" resolves to the version
    // folder the program really runs from.
    std::error_code e;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", e);
    if (e)
        return std::nullopt;
    return delPrograma(QString::fromStdString(exe.string()));
}

std::optional<VersionPorEnsayar> leerPorEnsayar(const InstalacionPorUsuario &instalacion) {
    QFile f(instalacion.porEnsayar());
    if (QFileInfo(f).isSymLink() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lineas = QString::fromUtf8(f.read(256)).split(u'\n', Qt::SkipEmptyParts);
    if (lineas.isEmpty())
        return std::nullopt;
    VersionPorEnsayar v{lineas.first().trimmed()};
    // After the version come optional lines in either order, unknown ones being skipped: "empezada
    // 4100 4100 987" gives process 4100, group 4100 and start "987", and "fallidos 1" one failed
    // trial.
    for (qsizetype n = 1; n < lineas.size(); ++n) {
        const QStringList partes = lineas[n].split(u' ', Qt::SkipEmptyParts);
        if (partes.value(0) == u"empezada") {
            v.empezada = true;
            // A missing or unreadable number becomes 0 while the trial still counts as begun.
            // Negatives become 0 too, since kill(2) takes them for process groups.
            v.proceso = std::max<qint64>(partes.value(1).toLongLong(), 0);
            v.grupo = std::max<qint64>(partes.value(2).toLongLong(), 0);
            v.inicio = partes.value(3).toLatin1();
        } else if (partes.value(0) == u"fallidos") {
            v.fallidos = std::max(partes.value(1).toInt(), 0);
        }
    }
    return v;
}

void anotarPorEnsayar(const InstalacionPorUsuario &instalacion, const VersionPorEnsayar &v) {
    QSaveFile f(instalacion.porEnsayar());
    QByteArray texto = v.version.toUtf8() + '\n';
    if (v.empezada) {
        texto += "empezada";
        if (v.proceso > 0)
            texto += ' ' + QByteArray::number(v.proceso);
        // Fields are read back by position, so the group and the start are written together and
        // only after a process; leaving out one alone would shift the next into its place.
        if (v.proceso > 0 && v.grupo > 0 && !v.inicio.isEmpty())
            texto += ' ' + QByteArray::number(v.grupo) + ' ' + v.inicio;
        texto += '\n';
    }
    if (v.fallidos > 0)
        texto += "fallidos " + QByteArray::number(v.fallidos) + '\n';
    // The file in place is replaced only by commit, so a failure in any of the three steps leaves
    // the earlier note as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.commit())
        throw svc::StateError(u"No se pudo anotar la versión %1 para ensayarla."_s.arg(v.version));
}

void quitarPorEnsayar(const InstalacionPorUsuario &instalacion) {
    quitarDentroDe(instalacion.raiz, instalacion.porEnsayar());
}

QStringList versionesRechazadas(const InstalacionPorUsuario &instalacion) {
    QFile f(instalacion.rechazadas());
    if (QFileInfo(f).isSymLink() || !f.open(QIODevice::ReadOnly))
        return {};
    QStringList r;
    for (const QString &l : QString::fromUtf8(f.read(64 * 1024)).split(u'\n', Qt::SkipEmptyParts))
        if (esVersionValida(l.trimmed()))
            r.append(l.trimmed());
    return r;
}

// The refusal is written before the folder is removed: if this stops in between, the version is
// already listed. The other order could lose the folder with no record of why. A version already
// listed is not added twice.
void rechazarVersion(const InstalacionPorUsuario &instalacion, const QString &version) {
    QStringList todas = versionesRechazadas(instalacion);
    if (!todas.contains(version))
        todas.append(version);
    QSaveFile f(instalacion.rechazadas());
    const QByteArray texto = todas.join(u'\n').toUtf8() + '\n';
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.commit())
        throw svc::StateError(u"No se pudo anotar que la versión %1 no arrancó."_s.arg(version));
    quitarDentroDe(instalacion.raiz, instalacion.carpetaDe(version));
}

QString versionEnUso(const InstalacionPorUsuario &instalacion) {
    // Where the system takes a start through it, every link on the way followed.
    std::error_code e;
    // A real folder or file named "actual" gives no version; only a link does.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(ruta(instalacion.actual()), e)))
        return {};
    const auto nombrada = std::filesystem::canonical(ruta(instalacion.actual()), e);
    const QString v = QString::fromStdString(nombrada.filename().string());
    if (e || !esVersionValida(v))
        return {};
    // The link has to end exactly at this install's own folder: for "/h/t" and "1.2", at
    // "/h/t/versiones/1.2". The root is resolved as well, because it may be reached through a link
    // and the two paths would then differ.
    const auto carpeta =
        std::filesystem::canonical(ruta(instalacion.raiz), e) / "versiones" / nombrada.filename();
    return !e && nombrada == carpeta && esCarpeta(carpeta) ? v : QString();
}

void cambiarDeVersion(const InstalacionPorUsuario &instalacion, const QString &nueva) {
    if (!esVersionValida(nueva) || !esVersionCompleta(instalacion, nueva))
        throw svc::StateError(u"La versión %1 no está completa en la instalación."_s.arg(nueva));

    // Read before the rename: afterwards the link names `nueva`, and the replaced version would be
    // deleted below.
    const QString anterior = versionEnUso(instalacion);

    const QString temporal = instalacion.raiz + u"/.actual-"_s + QString::number(::getpid());
    // create_symlink fails where something already exists, such as a leftover from an earlier
    // process with the same pid.
    quitarDentroDe(instalacion.raiz, temporal);
    std::error_code e;
    // The target is relative to the root, so the link still resolves if the whole install is
    // moved.
    std::filesystem::create_symlink(ruta(u"versiones/"_s + nueva), ruta(temporal), e);
    if (!e) // rename(2): atomic over the old link
        std::filesystem::rename(ruta(temporal), ruta(instalacion.actual()), e);
    if (e) {
        quitarDentroDe(instalacion.raiz, temporal);
        throw svc::StateError(u"No se pudo cambiar a la versión %1."_s.arg(nueva));
    }

    // The replaced version stays, to go back to by hand, and so does the one this program runs
    // from, whatever "actual" named; every other goes.
    const QDir versiones(instalacion.versiones());
    // Going from 1.2 to 1.3 while running 1.2 removes 1.1 and keeps the other two. A folder that
    // cannot be removed is only logged, as the switch has already taken effect.
    for (const QString &v : versiones.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (v == nueva || v == anterior || v == instalacion.version)
            continue;
        if (!quitarDentroDe(instalacion.raiz, versiones.filePath(v)))
            svc::Errores::anotar(u"Actualizador"_s, u"No se pudo borrar la versión %1."_s.arg(v));
    }
}

// Gives none when the argument is absent and start-up should go on; otherwise the exit code, 0
// once the version waits for its trial and 1 after any logged failure. The version and the pid to
// wait for follow the argument.
std::optional<int> atenderElPasoDeActualizacion(const QStringList &argumentos) {
    const qsizetype i = argumentos.indexOf(argumentoDelPasoDeActualizacion);
    if (i < 0)
        return std::nullopt;
    try {
        bool ok = false;
        const QString version = argumentos.value(i + 1);
        const qint64 pid = argumentos.value(i + 2).toLongLong(&ok);
        // Missing arguments arrive as empty strings and fail here. A pid of 0 would mean this
        // process's own group to kill(2), which would seem alive until the limit.
        if (!esVersionValida(version) || !ok || pid <= 0)
            throw svc::StateError(u"Argumentos no válidos para aplicar la actualización."_s);
        const auto instalacion = InstalacionPorUsuario::deEsteProceso();
        if (!instalacion)
            throw svc::StateError(u"Este programa no es parte de una instalación por usuario."_s);
        // The program asked for this step as it was ending; its files stay in use until it is gone.
        using namespace std::chrono;
        const auto limite = steady_clock::now() + minutes(2);
        while (sigueVivo(static_cast<pid_t>(pid))) {
            if (steady_clock::now() > limite)
                throw svc::StateError(u"El programa no terminó: la actualización queda sin aplicar."_s);
            QThread::msleep(100);
        }
        // Checked after the wait, as close as possible to the moment the version is noted.
        if (!esVersionCompleta(*instalacion, version))
            throw svc::StateError(u"La versión %1 no está completa en la instalación."_s.arg(version));
        dejarPorEnsayar(*instalacion, version);
        return 0;
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
        return 1;
    }
}

} // namespace tavia::plataforma
