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
#include <array>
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

#include <dirent.h>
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

// Asks processes to end, and makes them when they have not within a short bound (a hung program may
// catch SIGTERM and never act on it); gives whether they have ended.
bool terminar(const std::function<void(int)> &senalar, const std::function<bool()> &termino) {
    if (termino())
        return true;
    for (const int senal : {SIGTERM, SIGKILL}) {
        senalar(senal);
        if (esperarA(termino, plazoParaTerminar))
            return true;
    }
    return false;
}

QString comoTermino(const siginfo_t &fin) {
    if (fin.si_code == CLD_EXITED)
        return u"terminó con el código %1"_s.arg(fin.si_status);
    if (fin.si_code == CLD_KILLED || fin.si_code == CLD_DUMPED)
        return u"terminó por la señal %1"_s.arg(fin.si_status);
    return u"terminó"_s;
}

// A small file of the kernel's, whole, or an empty text.
std::string leerDelNucleo(const std::string &ruta) {
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::array<char, 1024> texto{};
    const ssize_t leidos = ::read(fd, texto.data(), texto.size());
    ::close(fd);
    return leidos > 0 ? std::string(texto.data(), static_cast<size_t>(leidos)) : std::string();
}

// What the kernel records of a process: its state ('Z' once it has ended and waits to be
// collected), its process group, and when it started, in clock ticks since the boot.
struct Registro {
    char estado = 0;
    pid_t grupo = 0;
    qulonglong inicio = 0;
};

std::optional<Registro> registroDe(pid_t pid) {
    const std::string linea = leerDelNucleo("/proc/" + std::to_string(pid) + "/stat");
    // The program's name, in parentheses, may hold blanks and parentheses of its own: the fields are
    // counted from the last ')'. From there: state, parent, group, and the start as the 20th.
    const auto cierre = linea.rfind(')');
    if (cierre == std::string::npos || cierre + 2 >= linea.size())
        return std::nullopt;
    const QList<QByteArray> campos = QByteArray::fromStdString(linea.substr(cierre + 2)).split(' ');
    bool grupo = false;
    bool inicio = false;
    const QByteArray estado = campos.value(0);
    Registro r{estado.isEmpty() ? '\0' : estado.front(), campos.value(2).toInt(&grupo),
               campos.value(19).toULongLong(&inicio)};
    if (!grupo || !inicio)
        return std::nullopt;
    return r;
}

// The boot this runs in: a process recorded in another one has ended.
const QByteArray &esteArranque() {
    static const QByteArray arranque =
        QByteArray::fromStdString(leerDelNucleo("/proc/sys/kernel/random/boot_id")).trimmed();
    return arranque;
}

// When process `pid` started, as no other process of any boot did: "<boot id>:<clock ticks>".
QByteArray inicioDe(pid_t pid) {
    const auto registro = registroDe(pid);
    if (!registro || esteArranque().isEmpty())
        return {};
    return esteArranque() + ':' + QByteArray::number(registro->inicio);
}

// The processes of group `grupo` that still run; one that has ended and waits to be collected holds
// nothing. None when the processes cannot be listed.
std::optional<std::vector<pid_t>> procesosDelGrupo(pid_t grupo) {
    DIR *procesos = ::opendir("/proc");
    if (!procesos)
        return std::nullopt;
    std::vector<pid_t> del;
    while (const dirent *entrada = ::readdir(procesos)) {
        char *fin = nullptr;
        const long pid = std::strtol(entrada->d_name, &fin, 10);
        if (pid <= 0 || *fin != '\0')
            continue;
        const auto r = registroDe(static_cast<pid_t>(pid));
        if (r && r->grupo == grupo && r->estado != 'Z' && r->estado != 'X')
            del.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(procesos);
    return del;
}

// Whether a process of group `grupo` still runs; when the processes cannot be listed, as if one ran.
bool grupoConVida(pid_t grupo) {
    const auto procesos = procesosDelGrupo(grupo);
    return !procesos || !procesos->empty();
}

// Whether our trial's process `pid` has ended, and how, without collecting it: until it is collected
// its number, which also names its group, is given to no other process.
std::optional<siginfo_t> finDe(pid_t pid) {
    siginfo_t fin{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &fin, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD ? std::optional(siginfo_t{}) : std::nullopt;
    if (fin.si_pid != pid)
        return std::nullopt;
    return fin;
}

// Ends our trial `lider` and everything of its group, then collects it; gives whether none of it
// runs now.
bool terminarElEnsayo(pid_t lider) {
    const bool termino = terminar(
        [lider](int senal) {
            ::kill(lider, senal); // also where it has left its group
            ::kill(-lider, senal);
        },
        [lider] { return finDe(lider) && !grupoConVida(lider); });
    if (termino)
        ::waitpid(lider, nullptr, 0);
    return termino;
}

// The group of the trial under way, for the handler below.
volatile sig_atomic_t grupoDelEnsayo = 0;

// While a trial runs in a group of its own, the signals that end a start from its terminal or its
// session (Ctrl+C, the terminal closed, the session's end) reach the trial's group before they end
// the start, as they reached both while they were one group. One this process ignores (nohup)
// stays ignored. And the trial's process is collected here, never by the system.
class ReenvioAlEnsayo {
public:
    ReenvioAlEnsayo() {
        struct sigaction reenvio {};
        reenvio.sa_handler = &reenviar;
        sigemptyset(&reenvio.sa_mask);
        for (size_t i = 0; i < senales.size(); ++i) {
            ::sigaction(senales[i], nullptr, &_antes[i]);
            if (_antes[i].sa_handler != SIG_IGN)
                ::sigaction(senales[i], &reenvio, nullptr);
        }
        struct sigaction hijos {};
        hijos.sa_handler = SIG_DFL;
        sigemptyset(&hijos.sa_mask);
        ::sigaction(SIGCHLD, &hijos, &_hijosAntes);
    }
    ReenvioAlEnsayo(const ReenvioAlEnsayo &) = delete;
    ReenvioAlEnsayo &operator=(const ReenvioAlEnsayo &) = delete;
    ~ReenvioAlEnsayo() {
        grupoDelEnsayo = 0;
        for (size_t i = 0; i < senales.size(); ++i)
            ::sigaction(senales[i], &_antes[i], nullptr);
        ::sigaction(SIGCHLD, &_hijosAntes, nullptr);
    }
    static void hacia(pid_t grupo) { grupoDelEnsayo = grupo; }

private:
    static void reenviar(int senal) {
        if (const pid_t grupo = grupoDelEnsayo; grupo > 0)
            ::kill(-grupo, senal);
        ::signal(senal, SIG_DFL);
        ::raise(senal); // delivered, and this start ended, once the handler returns
    }
    static constexpr std::array<int, 4> senales{SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    std::array<struct sigaction, senales.size()> _antes{};
    struct sigaction _hijosAntes {};
};

// How a trial went.
struct Desenlace {
    enum class Fin { palabra, termino, vencio };
    Fin fin = Fin::termino;
    char palabra = 0;
    // Why it ended without a word, or how long it was waited for.
    QString como;
    // Its group would not end.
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
        if (const auto fin = finDe(pid)) {
            if (const auto palabra = vigilado.fd >= 0 ? leer() : std::nullopt)
                return {Desenlace::Fin::palabra, *palabra};
            // What it started may still run.
            return {Desenlace::Fin::termino, 0, comoTermino(*fin), !terminarElEnsayo(pid)};
        }
        if (falta <= 0ms)
            break;
    }
    return {Desenlace::Fin::vencio, 0,
            u"se la esperó %1 s"_s.arg(std::chrono::ceil<std::chrono::seconds>(limite).count()),
            !terminarElEnsayo(pid)};
}

// Runs the version's program with this start's arguments and its end of the pair, as the leader of a
// process group of its own, and waits for its word until the limit. `alEmpezar` gets the trial's
// process.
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

    posix_spawnattr_t atributos{};
    ::posix_spawnattr_init(&atributos);
    ::posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&atributos, 0);
    const ReenvioAlEnsayo reenvio;
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, ruta.constData(), nullptr, &atributos, argumentos.data(), entorno.data());
    ::posix_spawnattr_destroy(&atributos);
    ::close(par[1]);
    if (error != 0) {
        ::close(par[0]);
        return {Desenlace::Fin::termino, 0,
                u"no se pudo ejecutar: %1"_s.arg(QString::fromLocal8Bit(std::strerror(error)))};
    }
    ReenvioAlEnsayo::hacia(pid);
    alEmpezar(pid);
    Desenlace desenlace = esperarElEnsayo(pid, par[0], limite());
    ::close(par[0]);
    return desenlace;
}

// Whether the process a pidfd holds has ended.
bool acabo(int pidfd) {
    pollfd fin{pidfd, POLLIN, 0};
    return ::poll(&fin, 1, 0) > 0;
}

// Ends what is left of group `grupo`, whose leader has gone, when it is a trial's of `version`: one of its
// processes at least runs a program of the version's folder. Each is signalled through a pidfd, once it
// is known to be of the group still, so that none is signalled under a number given to another since.
// Gives whether none of the group runs now; a group none of whose processes runs from there may have
// taken its number since the trial's ended, and is left alone, as if it ran.
bool terminarElGrupoSinLider(const InstalacionPorUsuario &instalacion, const QString &version, pid_t grupo) {
    const auto procesos = procesosDelGrupo(grupo);
    if (!procesos)
        return false;
    const std::string carpeta =
        QFile::encodeName(QFileInfo(instalacion.carpetaDe(version)).canonicalFilePath() + u'/').toStdString();
    const bool suyo = carpeta.size() > 1 && std::any_of(procesos->begin(), procesos->end(), [&](pid_t pid) {
                          std::error_code e;
                          const auto exe =
                              std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", e);
                          return !e && exe.string().starts_with(carpeta);
                      });
    if (!suyo)
        return procesos->empty();
    return terminar(
        [grupo](int senal) {
            for (const pid_t pid : procesosDelGrupo(grupo).value_or(std::vector<pid_t>{})) {
                const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
                if (pidfd < 0)
                    continue;
                if (const auto r = registroDe(pid); r && r->grupo == grupo)
                    ::syscall(SYS_pidfd_send_signal, pidfd, senal, nullptr, 0);
                ::close(pidfd);
            }
        },
        [grupo] { return !grupoConVida(grupo); });
}

// Ends what is left of a trial whose start was killed, if it still runs, and gives whether none of
// it runs now. Its leader is the process whose number that start wrote down, taken for the trial's
// only while it started when the trial did or runs the version's own program, since the system may
// have given that number to another process since; then its group goes with it, which no other
// group can have taken while one of its processes runs. With the leader gone, the group is
// recognised by what its processes run.
bool terminarLoQueQuedo(const InstalacionPorUsuario &instalacion, const VersionPorEnsayar &v) {
    if (v.proceso <= 1)
        return true;
    // No process outlives the boot it ran in.
    if (!v.inicio.isEmpty() && !v.inicio.startsWith(QByteArray(esteArranque() + ':')))
        return true;
    const auto pid = static_cast<pid_t>(v.proceso);
    const auto grupo = static_cast<pid_t>(v.inicio.isEmpty() ? 0 : v.grupo);
    const auto sinLider = [&] {
        return grupo <= 1 || terminarElGrupoSinLider(instalacion, v.version, grupo);
    };
    // Signals sent through it reach the process it was opened on or none.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return errno == ESRCH && sinLider();
    std::error_code e;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", e);
    const bool suPrograma = !e && QString::fromStdString(exe.string()) ==
                                      QFileInfo(instalacion.programaDe(v.version)).canonicalFilePath();
    const bool suInicio = !v.inicio.isEmpty() && inicioDe(pid) == v.inicio;
    const auto registro = registroDe(pid);
    // Its start names one process of all; its program, only while it still runs once read.
    const bool suyo = suInicio || (suPrograma && !acabo(pidfd));
    bool termino = true;
    if (suyo) {
        const bool conGrupo = grupo > 1 && registro && registro->grupo == grupo;
        termino = terminar(
            [pidfd, conGrupo, grupo](int senal) {
                ::syscall(SYS_pidfd_send_signal, pidfd, senal, nullptr, 0);
                if (conGrupo)
                    ::kill(-grupo, senal);
            },
            [pidfd, conGrupo, grupo] { return acabo(pidfd) && (!conGrupo || !grupoConVida(grupo)); });
    } else if (acabo(pidfd)) {
        termino = sinLider();
    }
    ::close(pidfd);
    return termino;
}

// The one line that says what happened; the version is never tried or downloaded again. Nothing of
// its trial runs any more: its folder goes.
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

// A trial that has concluded, one way or another.
void concluido(VersionPorEnsayar &v) {
    v.empezada = false;
    v.proceso = 0;
    v.grupo = 0;
    v.inicio.clear();
}

// One more failed trial of `v`, whose processes have ended: the second refuses the version, and
// the log says so; before that, it says `siSigue`, what happens next. Gives whether it refused it.
bool contarUnFallo(const InstalacionPorUsuario &instalacion, VersionPorEnsayar &v, const QString &como,
                   const QString &siSigue) {
    concluido(v);
    if (++v.fallidos >= fallosQueLaRechazan) {
        rechazar(instalacion, v.version, como);
        return true;
    }
    try {
        anotarPorEnsayar(instalacion, v);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    svc::Errores::anotar(origen, siSigue);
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
    Toma toma = despertador.listo() ? Toma::esperado : Toma::imposible;
    while (toma == Toma::esperado && ::flock(_fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            toma = Toma::imposible;
        else if (steady_clock::now() >= hasta)
            toma = Toma::ocupado;
    }
    if (toma != Toma::esperado)
        soltar();
    return toma;
}

milliseconds CerrojoDeEnsayo::plazo() {
    return 2 * (limite() + plazoParaTerminar);
}

void CerrojoDeEnsayo::soltar() {
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

namespace {

// Under the trial's lock: tries the version waiting for it, unless `espero`. A start that waited for
// another's trial leaves the version to the next start: that trial has decided what it could, and a
// slow version is not tried twice, one try refusing it, because the user started the program twice.
std::optional<int> ensayarBajoElCerrojo(const InstalacionPorUsuario &instalacion, int argc, char **argv,
                                        bool espero) {
    // Read under the lock: a start that ran a trial while this one waited has already decided it.
    auto porEnsayar = leerPorEnsayar(instalacion);
    if (!porEnsayar)
        return std::nullopt;
    const QString version = porEnsayar->version;
    if (!esVersionValida(version) ||
        QVersionNumber::fromString(version) <= QVersionNumber::fromString(instalacion.version) ||
        versionesRechazadas(instalacion).contains(version)) {
        // Left from an earlier state of the install (a version gone back to by hand): nothing to try.
        quitarPorEnsayar(instalacion);
        return std::nullopt;
    }
    // What it would run or read is not all its own: it is never run.
    const bool completa = esVersionCompleta(instalacion, version);
    if (porEnsayar->empezada) {
        if (!terminarLoQueQuedo(instalacion, *porEnsayar)) {
            svc::Errores::anotar(origen, u"El ensayo de la versión %1 que quedó sin terminar no se pudo "
                                         "detener: sigue la %2."_s.arg(version, instalacion.version));
            return std::nullopt;
        }
        // The start that ran it died during the trial. One that waited for it leaves the version to the
        // next start; any other tries it again right away.
        const QString siSigue =
            espero ? u"El ensayo de la versión %1 quedó sin terminar: cuenta como fallido, sigue la %2, y la "
                     "%1 se ensaya otra vez en el próximo arranque."_s.arg(version, instalacion.version)
                   : u"El ensayo de la versión %1 quedó sin terminar: cuenta como fallido, y la %1 se "
                     "ensaya otra vez en este arranque."_s.arg(version);
        if (completa && contarUnFallo(instalacion, *porEnsayar, u"su ensayo quedó sin terminar"_s, siSigue))
            return std::nullopt;
    }
    // Its folder goes once nothing of a trial of it runs.
    if (!completa) {
        quitarPorEnsayar(instalacion);
        quitarDentroDe(instalacion.raiz, instalacion.carpetaDe(version));
        svc::Errores::anotar(origen, u"La versión %1 no está completa en la instalación: no se ensaya, y se "
                                     "borra su carpeta."_s.arg(version));
        return std::nullopt;
    }
    if (espero)
        return std::nullopt;
    porEnsayar->empezada = true;
    try {
        anotarPorEnsayar(instalacion, *porEnsayar);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
        return std::nullopt;
    }

    const auto desenlace = correrElEnsayo(instalacion.programaDe(version), argc, argv, [&](pid_t pid) {
        // So that a start after this one, were this one killed, can end it and its group.
        porEnsayar->proceso = pid;
        porEnsayar->grupo = pid;
        porEnsayar->inicio = inicioDe(pid);
        try {
            anotarPorEnsayar(instalacion, *porEnsayar);
        } catch (const std::exception &e) {
            svc::Errores::anotar(e);
        }
    });
    switch (desenlace.fin) {
    case Desenlace::Fin::termino:
        if (desenlace.sigue)
            // Left begun, with its group: the next start tries to end it again.
            svc::Errores::anotar(
                origen, u"La versión %1 no llegó a mostrar su ventana (%2) y lo que arrancó "
                        "no terminó: sigue la %3."_s.arg(version, desenlace.como, instalacion.version));
        else
            rechazar(instalacion, version, desenlace.como);
        return std::nullopt;
    case Desenlace::Fin::vencio:
        if (desenlace.sigue)
            // Left begun, with its process: the next start tries to end it again.
            svc::Errores::anotar(
                origen, u"La versión %1 no llegó a mostrar su ventana (%2) y sus procesos no "
                        "terminaron: sigue la %3."_s.arg(version, desenlace.como, instalacion.version));
        else
            contarUnFallo(
                instalacion, *porEnsayar, desenlace.como,
                u"La versión %1 no llegó a mostrar su ventana (%2): se detuvo su ensayo, sigue la %3, "
                "y la %1 se ensaya otra vez en el próximo arranque."_s.arg(version, desenlace.como,
                                                                           instalacion.version));
        return std::nullopt;
    case Desenlace::Fin::palabra:
        break;
    }
    concluido(*porEnsayar);
    try {
        if (desenlace.palabra == mostrada) {
            cambiarDeVersion(instalacion, version);
            quitarPorEnsayar(instalacion);
        } else {
            anotarPorEnsayar(instalacion, *porEnsayar);
        }
    } catch (const std::exception &e) {
        // The version was not switched to: a later start tries it again.
        svc::Errores::anotar(e);
        try {
            anotarPorEnsayar(instalacion, *porEnsayar);
        } catch (const std::exception &) {
            quitarPorEnsayar(instalacion);
        }
    }
    return 0;
}

// Once this start has waited for another's trial, the program "actual" names now, when another than
// this one (the trial switched to it), takes this start over with its arguments: as any later start,
// it hands them to the window that runs, or opens its own. The lock goes with this program's files.
void seguirConLaVersionEnUso(const InstalacionPorUsuario &instalacion, char **argv) {
    const QString enUso = versionEnUso(instalacion);
    if (enUso.isEmpty() || enUso == instalacion.version || !esVersionCompleta(instalacion, enUso))
        return;
    const QByteArray programa = QFile::encodeName(instalacion.programaDe(enUso));
    ::execv(programa.constData(), argv);
    svc::Errores::anotar(
        origen, u"No se pudo seguir con la versión %1: sigue la %2."_s.arg(enUso, instalacion.version));
}

} // namespace

std::optional<int> ensayarLaVersionNueva(int argc, char **argv, CerrojoDeEnsayo &cerrojo) {
    const auto instalacion = InstalacionPorUsuario::deEsteProceso();
    if (!instalacion || !QFileInfo::exists(instalacion->porEnsayar()))
        return std::nullopt;
    switch (cerrojo.tomar(instalacion->cerrojoDeEnsayo(), CerrojoDeEnsayo::plazo())) {
    case CerrojoDeEnsayo::Toma::tomado:
        return ensayarBajoElCerrojo(*instalacion, argc, argv, false);
    case CerrojoDeEnsayo::Toma::esperado:
        ensayarBajoElCerrojo(*instalacion, argc, argv, true);
        seguirConLaVersionEnUso(*instalacion, argv);
        return std::nullopt;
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
    return std::nullopt;
}

void dejarPorEnsayar(const InstalacionPorUsuario &instalacion, const QString &version) {
    CerrojoDeEnsayo cerrojo;
    const auto toma = cerrojo.tomar(instalacion.cerrojoDeEnsayo(), CerrojoDeEnsayo::plazo());
    if (toma != CerrojoDeEnsayo::Toma::tomado && toma != CerrojoDeEnsayo::Toma::esperado)
        throw svc::StateError(
            u"No se pudo anotar la versión %1 para ensayarla: otro arranque sigue ensayando."_s.arg(version));
    const auto anterior = leerPorEnsayar(instalacion);
    if (anterior && QVersionNumber::fromString(anterior->version) >= QVersionNumber::fromString(version))
        return;
    if (anterior && anterior->empezada && !terminarLoQueQuedo(instalacion, *anterior))
        throw svc::StateError(u"El ensayo de la versión %1 que quedó sin terminar no se pudo detener: la %2 "
                              "queda sin anotar."_s.arg(anterior->version, version));
    anotarPorEnsayar(instalacion, {version});
}

} // namespace tavia::plataforma
