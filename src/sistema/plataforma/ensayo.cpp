#include "plataforma/ensayo.h"

#include "common/excepciones.h"
#include "plataforma/instalacion.h"
#include "runtime/errores.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ; // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

namespace {

// Names the trial's end of the socket pair in the environment of the version tried.
constexpr const char *variable = "TAVIA_ENSAYO";
// The trial's two words.
constexpr char mostrada = 'm';
constexpr char otraCopia = 'o';

const QString origen = u"Actualizador"_s;

// Runs the version's program with this start's arguments and its end of the pair, and waits for a
// word. Without one, `como` says how the program ended.
std::optional<char> correrElEnsayo(const QString &programa, int argc, char **argv, QString &como) {
    int par[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) {
        como = u"no se pudo preparar su ensayo"_s;
        return std::nullopt;
    }
    // Only the trial's end goes to the trial; nothing is running in other threads yet.
    ::fcntl(par[1], F_SETFD, 0);

    const QByteArray ruta = QFile::encodeName(programa);
    std::vector<char *> argumentos{const_cast<char *>(ruta.constData())};
    for (int i = 1; i < argc; ++i)
        argumentos.push_back(argv[i]);
    argumentos.push_back(nullptr);
    QByteArray suya = QByteArray(variable) + '=' + QByteArray::number(par[1]);
    std::vector<char *> entorno;
    const size_t largo = std::strlen(variable);
    for (char **e = environ; e && *e; ++e)
        if (std::strncmp(*e, variable, largo) != 0 || (*e)[largo] != '=')
            entorno.push_back(*e);
    entorno.push_back(suya.data());
    entorno.push_back(nullptr);

    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, ruta.constData(), nullptr, nullptr, argumentos.data(), entorno.data());
    ::close(par[1]);
    if (error != 0) {
        ::close(par[0]);
        como = u"no se pudo ejecutar: %1"_s.arg(QString::fromLocal8Bit(std::strerror(error)));
        return std::nullopt;
    }
    char palabra = 0;
    ssize_t leidos = 0;
    do {
        leidos = ::read(par[0], &palabra, 1);
    } while (leidos < 0 && errno == EINTR);
    ::close(par[0]);
    if (leidos == 1 && (palabra == mostrada || palabra == otraCopia))
        return palabra; // the trial runs on, or is ending after handing its start over
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(estado))
        como = u"terminó con el código %1"_s.arg(WEXITSTATUS(estado));
    else if (WIFSIGNALED(estado))
        como = u"terminó por la señal %1"_s.arg(WTERMSIG(estado));
    else
        como = u"terminó"_s;
    return std::nullopt;
}

// The one line that says what happened; the version is never tried or downloaded again.
void rechazar(const InstalacionPorUsuario &instalacion, const QString &version, const QString &como) {
    try {
        rechazarVersion(instalacion, version);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    quitarPorEnsayar(instalacion);
    svc::Errores::anotar(origen, u"La versión %1 no llegó a mostrar su ventana (%2): sigue la %3, y la %1 "
                                 "no se vuelve a descargar."_s.arg(version, como, instalacion.version));
}

// Says "shown" on the first expose of the window, once the event loop has painted its first frame.
class AlExponerse : public QObject {
public:
    AlExponerse(QWindow *ventana, std::function<void()> avisar)
        : QObject(ventana), _avisar(std::move(avisar)) {
        ventana->installEventFilter(this);
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (evento->type() == QEvent::Expose && _avisar && static_cast<QWindow *>(objeto)->isExposed())
            QTimer::singleShot(0, this, [this, avisar = std::exchange(_avisar, {})] {
                avisar();
                deleteLater();
            });
        return false;
    }

private:
    std::function<void()> _avisar;
};

} // namespace

VersionEnEnsayo::~VersionEnEnsayo() {
    if (_socket >= 0)
        ::close(_socket);
}

void VersionEnEnsayo::tomarDeEsteProceso() {
    const char *valor = std::getenv(variable);
    if (!valor)
        return;
    bool ok = false;
    const int fd = QByteArray(valor).toInt(&ok);
    ::unsetenv(variable);
    struct stat estado {};
    if (!ok || fd <= STDERR_FILENO || ::fstat(fd, &estado) != 0 || !S_ISSOCK(estado.st_mode))
        return;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    _socket = fd;
}

void VersionEnEnsayo::_decir(char palabra) {
    if (_socket < 0)
        return;
    // The start that waits may be gone: that must not end this program with SIGPIPE.
    [[maybe_unused]] const ssize_t enviados = ::send(_socket, &palabra, 1, MSG_NOSIGNAL);
    ::close(_socket);
    _socket = -1;
}

void VersionEnEnsayo::avisarAlMostrarse(QWidget &ventana) {
    if (!esEnsayo())
        return;
    QWindow *ventanaDelSistema = ventana.windowHandle();
    if (!ventanaDelSistema) {
        _decir(mostrada);
        return;
    }
    new AlExponerse(ventanaDelSistema, [this] { _decir(mostrada); });
}

void VersionEnEnsayo::entregoAOtra() {
    _decir(otraCopia);
}

bool CerrojoDeEnsayo::tomar(const QString &ruta) {
    soltar();
    _fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (_fd < 0)
        return false;
    while (::flock(_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            soltar();
            return false;
        }
    }
    return true;
}

void CerrojoDeEnsayo::soltar() {
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

std::optional<int> ensayarLaVersionNueva(int argc, char **argv, CerrojoDeEnsayo &cerrojo) {
    const auto instalacion = InstalacionPorUsuario::deEsteProceso();
    if (!instalacion || !QFileInfo::exists(instalacion->porEnsayar()))
        return std::nullopt;
    if (!cerrojo.tomar(instalacion->cerrojoDeEnsayo())) {
        svc::Errores::anotar(origen, u"No se pudo tomar el cerrojo del ensayo: la versión nueva espera al "
                                     "próximo arranque."_s);
        return std::nullopt;
    }
    // Read under the lock: a start that ran a trial while this one waited has already decided it.
    const auto porEnsayar = leerPorEnsayar(*instalacion);
    if (!porEnsayar)
        return std::nullopt;
    const QString version = porEnsayar->version;
    if (!esVersionValida(version) ||
        QVersionNumber::fromString(version) <= QVersionNumber::fromString(instalacion->version) ||
        versionesRechazadas(*instalacion).contains(version)) {
        // Left from an earlier state of the install (a version gone back to by hand): nothing to try.
        quitarPorEnsayar(*instalacion);
        return std::nullopt;
    }
    if (!esVersionCompleta(*instalacion, version)) {
        quitarPorEnsayar(*instalacion);
        svc::Errores::anotar(
            origen, u"La versión %1 no está completa en la instalación: no se ensaya."_s.arg(version));
        return std::nullopt;
    }
    if (porEnsayar->empezada) {
        rechazar(*instalacion, version, u"su ensayo quedó sin terminar"_s);
        return std::nullopt;
    }
    try {
        anotarPorEnsayar(*instalacion, {version, true});
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
        return std::nullopt;
    }

    QString como;
    const auto palabra = correrElEnsayo(instalacion->programaDe(version), argc, argv, como);
    if (!palabra) {
        rechazar(*instalacion, version, como);
        return std::nullopt;
    }
    try {
        if (*palabra == mostrada) {
            cambiarDeVersion(*instalacion, version);
            quitarPorEnsayar(*instalacion);
        } else {
            anotarPorEnsayar(*instalacion, {version, false});
        }
    } catch (const std::exception &e) {
        // The version was not switched to: a later start tries it again.
        svc::Errores::anotar(e);
        try {
            anotarPorEnsayar(*instalacion, {version, false});
        } catch (const std::exception &) {
            quitarPorEnsayar(*instalacion);
        }
    }
    return 0;
}

} // namespace tavia::plataforma
