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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ; // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Names the trial's end of the socket pair in the environment of the version tried.
constexpr const char *variable = "TAVIA_ENSAYO";
// The trial's two words.
constexpr char mostrada = 'm';
constexpr char otraCopia = 'o';

// How long a trial may take to show its window: many times a slow machine's start, since all that
// time the user sees nothing. A hung version costs that twice, as it is refused at its second.
constexpr std::chrono::seconds limiteDelEnsayo{60};
constexpr int fallosQueLaRechazan = 2;
// How long a process told to end (SIGTERM) has before it is made to (SIGKILL), and then to go.
constexpr milliseconds plazoParaTerminar = 3s;

const QString origen = u"Actualizador"_s;

milliseconds limite() {
#ifdef TAVIA_LIMITE_DEL_ENSAYO_POR_ENTORNO
    // Only builds with a test key, which never ship, take it from the tests that start them.
    if (const char *valor = std::getenv("TAVIA_LIMITE_DEL_ENSAYO")) {
        bool ok = false;
        const qint64 ms = QByteArray(valor).toLongLong(&ok);
        if (ok && ms > 0)
            return milliseconds(ms);
    }
#endif
    return limiteDelEnsayo;
}

// A start may hold the lock through a whole trial, the ending of its process, and its own start-up.
milliseconds plazoDelCerrojo() {
    return 2 * (limite() + plazoParaTerminar);
}

// Asks `termino` until it holds or `plazo` has passed; gives whether it held.
bool esperarA(const std::function<bool()> &termino, milliseconds plazo) {
    const auto hasta = steady_clock::now() + plazo;
    while (!termino()) {
        if (steady_clock::now() >= hasta)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Asks a process to end, and makes it when it has not within a short bound (a hung program may
// catch SIGTERM and never act on it); gives whether it has ended.
bool terminar(const std::function<void(int)> &senalar, const std::function<bool()> &termino) {
    for (const int senal : {SIGTERM, SIGKILL}) {
        senalar(senal);
        if (esperarA(termino, plazoParaTerminar))
            return true;
    }
    return false;
}

QString comoTermino(int estado) {
    if (WIFEXITED(estado))
        return u"terminó con el código %1"_s.arg(WEXITSTATUS(estado));
    if (WIFSIGNALED(estado))
        return u"terminó por la señal %1"_s.arg(WTERMSIG(estado));
    return u"terminó"_s;
}

// How a trial went.
struct Desenlace {
    enum class Fin { palabra, termino, vencio };
    Fin fin = Fin::termino;
    char palabra = 0;
    // Why it ended without a word, or how long it was waited for.
    QString como;
    // Past the limit: its process would not end.
    bool sigue = false;
};

// Waits for the trial `pid` to say a word or to end, until `limite`.
Desenlace esperarElEnsayo(pid_t pid, int socket, milliseconds limite) {
    const auto hasta = steady_clock::now() + limite;
    pollfd vigilado{socket, POLLIN, 0};
    // A word already sent counts, even from a trial that has ended since (one that hands its start
    // over ends at once).
    const auto leer = [&]() -> std::optional<char> {
        char palabra = 0;
        const ssize_t leidos = ::recv(socket, &palabra, 1, MSG_DONTWAIT);
        if (leidos == 1 && (palabra == mostrada || palabra == otraCopia))
            return palabra;
        if (leidos == 0 || (leidos < 0 && errno != EINTR && errno != EAGAIN))
            vigilado.fd = -1; // its end is closed: from here on only its exit is looked for
        return std::nullopt;
    };
    for (;;) {
        const auto falta = std::chrono::ceil<milliseconds>(hasta - steady_clock::now());
        // A poll without a socket to watch only sleeps: the exit is asked for every tenth of a second.
        if (::poll(&vigilado, 1, static_cast<int>(std::clamp(falta, 0ms, milliseconds(100)).count())) > 0)
            if (const auto palabra = leer())
                return {Desenlace::Fin::palabra, *palabra};
        int estado = 0;
        if (::waitpid(pid, &estado, WNOHANG) == pid) {
            if (const auto palabra = vigilado.fd >= 0 ? leer() : std::nullopt)
                return {Desenlace::Fin::palabra, *palabra};
            return {Desenlace::Fin::termino, 0, comoTermino(estado)};
        }
        if (falta <= 0ms)
            break;
    }
    // Our own child, not yet waited for: its number cannot belong to anyone else.
    const bool termino = terminar([pid](int senal) { ::kill(pid, senal); },
                                  [pid] {
                                      int estado = 0;
                                      const pid_t r = ::waitpid(pid, &estado, WNOHANG);
                                      return r == pid || (r < 0 && errno == ECHILD);
                                  });
    return {Desenlace::Fin::vencio, 0,
            u"se la esperó %1 s"_s.arg(std::chrono::ceil<std::chrono::seconds>(limite).count()), !termino};
}

// Runs the version's program with this start's arguments and its end of the pair, and waits for
// its word until the limit. `alEmpezar` gets the trial's process.
Desenlace correrElEnsayo(const QString &programa, int argc, char **argv,
                         const std::function<void(pid_t)> &alEmpezar) {
    int par[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0)
        return {Desenlace::Fin::termino, 0, u"no se pudo preparar su ensayo"_s};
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
        return {Desenlace::Fin::termino, 0,
                u"no se pudo ejecutar: %1"_s.arg(QString::fromLocal8Bit(std::strerror(error)))};
    }
    alEmpezar(pid);
    Desenlace desenlace = esperarElEnsayo(pid, par[0], limite());
    ::close(par[0]);
    return desenlace;
}

// Ends what is left of a trial whose start was killed, if it still runs: only the process whose
// number that start wrote down, and only while it runs the version's own program, since the
// system may have given that number to another process since. Gives whether none of it runs now.
bool terminarLoQueQuedo(const InstalacionPorUsuario &instalacion, const VersionPorEnsayar &v) {
    if (v.proceso <= 1)
        return true;
    const auto pid = static_cast<pid_t>(v.proceso);
    // Held open, it keeps the process it names: checked once, no other can take its number under us.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return errno == ESRCH;
    std::error_code e;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", e);
    bool termino = true;
    if (!e && QString::fromStdString(exe.string()) ==
                  QFileInfo(instalacion.programaDe(v.version)).canonicalFilePath())
        termino = terminar([pidfd](int senal) { ::syscall(SYS_pidfd_send_signal, pidfd, senal, nullptr, 0); },
                           [pidfd] {
                               pollfd fin{pidfd, POLLIN, 0};
                               return ::poll(&fin, 1, 0) > 0;
                           });
    ::close(pidfd);
    return termino;
}

// The one line that says what happened; the version is never tried or downloaded again. Its trial's
// process has ended: its folder goes.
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

// One more failed trial of `v`, whose process has ended: the second refuses the version. Gives
// whether it did.
bool contarUnFallo(const InstalacionPorUsuario &instalacion, VersionPorEnsayar &v, const QString &como) {
    v.empezada = false;
    v.proceso = 0;
    if (++v.fallidos >= fallosQueLaRechazan) {
        rechazar(instalacion, v.version, como);
        return true;
    }
    try {
        anotarPorEnsayar(instalacion, v);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    return false;
}

// flock(2) has no time limit of its own: a timer aimed at this thread interrupts it, as flock(1)'s
// -w does. Past the deadline it rings every tenth of a second, in case a ring fell between two calls.
class Despertador {
public:
    explicit Despertador(milliseconds plazo) {
        struct sigaction accion {};
        accion.sa_handler = [](int) {}; // no SA_RESTART: the wait is to be cut short
        sigemptyset(&accion.sa_mask);
        ::sigaction(SIGALRM, &accion, &_accionAnterior);
        sigset_t alarma{};
        sigemptyset(&alarma);
        sigaddset(&alarma, SIGALRM);
        ::pthread_sigmask(SIG_UNBLOCK, &alarma, &_mascaraAnterior);
        sigevent aviso{};
        aviso.sigev_notify = SIGEV_THREAD_ID;
        aviso.sigev_signo = SIGALRM;
        aviso._sigev_un._tid = ::gettid();
        _creado = ::timer_create(CLOCK_MONOTONIC, &aviso, &_reloj) == 0;
        if (!_creado)
            return;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(plazo, 1ms)).count();
        itimerspec cuando{};
        cuando.it_value = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        cuando.it_interval = {0, 100'000'000};
        _listo = ::timer_settime(_reloj, 0, &cuando, nullptr) == 0;
    }
    Despertador(const Despertador &) = delete;
    Despertador &operator=(const Despertador &) = delete;
    ~Despertador() {
        if (_creado)
            ::timer_delete(_reloj);
        ::pthread_sigmask(SIG_SETMASK, &_mascaraAnterior, nullptr);
        ::sigaction(SIGALRM, &_accionAnterior, nullptr);
    }
    bool listo() const { return _listo; }

private:
    struct sigaction _accionAnterior {};
    sigset_t _mascaraAnterior{};
    timer_t _reloj = nullptr;
    bool _creado = false;
    bool _listo = false;
};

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

CerrojoDeEnsayo::Toma CerrojoDeEnsayo::tomar(const QString &ruta, milliseconds plazo) {
    soltar();
    _fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (_fd < 0)
        return Toma::imposible;
    if (::flock(_fd, LOCK_EX | LOCK_NB) == 0)
        return Toma::tomado;
    const auto hasta = steady_clock::now() + plazo;
    const Despertador despertador(plazo);
    Toma toma = despertador.listo() ? Toma::tomado : Toma::imposible;
    while (toma == Toma::tomado && ::flock(_fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            toma = Toma::imposible;
        else if (steady_clock::now() >= hasta)
            toma = Toma::ocupado;
    }
    if (toma != Toma::tomado)
        soltar();
    return toma;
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
    switch (cerrojo.tomar(instalacion->cerrojoDeEnsayo(), plazoDelCerrojo())) {
    case CerrojoDeEnsayo::Toma::tomado:
        break;
    case CerrojoDeEnsayo::Toma::ocupado:
        svc::Errores::anotar(origen,
                             u"Otro arranque sigue ensayando la versión nueva: este sigue con la %1."_s.arg(
                                 instalacion->version));
        return std::nullopt;
    case CerrojoDeEnsayo::Toma::imposible:
        svc::Errores::anotar(origen, u"No se pudo tomar el cerrojo del ensayo: la versión nueva espera al "
                                     "próximo arranque."_s);
        return std::nullopt;
    }
    // Read under the lock: a start that ran a trial while this one waited has already decided it.
    auto porEnsayar = leerPorEnsayar(*instalacion);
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
        if (!terminarLoQueQuedo(*instalacion, *porEnsayar)) {
            svc::Errores::anotar(origen, u"El ensayo de la versión %1 que quedó sin terminar no se pudo "
                                         "detener: sigue la %2."_s.arg(version, instalacion->version));
            return std::nullopt;
        }
        if (contarUnFallo(*instalacion, *porEnsayar, u"su ensayo quedó sin terminar"_s))
            return std::nullopt;
    }
    porEnsayar->empezada = true;
    try {
        anotarPorEnsayar(*instalacion, *porEnsayar);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
        return std::nullopt;
    }

    const auto desenlace = correrElEnsayo(instalacion->programaDe(version), argc, argv, [&](pid_t pid) {
        // So that a start after this one, were this one killed, can end it.
        porEnsayar->proceso = pid;
        try {
            anotarPorEnsayar(*instalacion, *porEnsayar);
        } catch (const std::exception &e) {
            svc::Errores::anotar(e);
        }
    });
    switch (desenlace.fin) {
    case Desenlace::Fin::termino:
        rechazar(*instalacion, version, desenlace.como);
        return std::nullopt;
    case Desenlace::Fin::vencio:
        if (desenlace.sigue)
            // Left begun, with its process: the next start tries to end it again.
            svc::Errores::anotar(
                origen, u"La versión %1 no llegó a mostrar su ventana (%2) y su proceso no "
                        "terminó: sigue la %3."_s.arg(version, desenlace.como, instalacion->version));
        else if (!contarUnFallo(*instalacion, *porEnsayar, desenlace.como))
            svc::Errores::anotar(origen, u"La versión %1 no llegó a mostrar su ventana (%2): se detuvo su "
                                         "ensayo, sigue la %3, y la %1 se ensaya otra vez en el próximo "
                                         "arranque."_s.arg(version, desenlace.como, instalacion->version));
        return std::nullopt;
    case Desenlace::Fin::palabra:
        break;
    }
    porEnsayar->empezada = false;
    porEnsayar->proceso = 0;
    try {
        if (desenlace.palabra == mostrada) {
            cambiarDeVersion(*instalacion, version);
            quitarPorEnsayar(*instalacion);
        } else {
            anotarPorEnsayar(*instalacion, *porEnsayar);
        }
    } catch (const std::exception &e) {
        // The version was not switched to: a later start tries it again.
        svc::Errores::anotar(e);
        try {
            anotarPorEnsayar(*instalacion, *porEnsayar);
        } catch (const std::exception &) {
            quitarPorEnsayar(*instalacion);
        }
    }
    return 0;
}

} // namespace tavia::plataforma
