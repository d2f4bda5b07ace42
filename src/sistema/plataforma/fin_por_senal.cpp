/*
 * Turns SIGTERM and SIGINT into a call on the event loop: the handler writes one byte to a pipe,
 * and a notifier on its read end runs the callback. The pipe is global because a signal handler is
 * given no object. Handlers are installed with the notifier still off, so signals that come early
 * wait as bytes until atender turns it on.
 */
#include "plataforma/fin_por_senal.h"

#include "runtime/errores.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

namespace {

constexpr std::array senales{SIGTERM, SIGINT};
// The pipe from the handler to the event loop: written in the handler, read by the notifier.
int tuberia[2] = {-1, -1};

extern "C" void alRecibir(int senal) {
    // write(2) may change errno, and the code the signal interrupted may be about to read its own.
    const int guardado = errno;
    const char byte = static_cast<char>(senal);
    [[maybe_unused]] const ssize_t escritos = ::write(tuberia[1], &byte, 1);
    errno = guardado;
}

void porDefecto() {
    for (const int s : senales)
        std::signal(s, SIG_DFL);
}

} // namespace

FinPorSenal::FinPorSenal(std::function<void()> alPedirElFin, QObject *parent)
    : QObject(parent), _alPedirElFin(std::move(alPedirElFin)) {
    // The handlers go before the pipe is closed, here and in the destructor: otherwise a signal
    // could write to a closed or reused descriptor.
    porDefecto();
    for (int &fd : tuberia) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // On failure both signals keep their default action, and atender finds no notifier to enable.
    if (::pipe2(tuberia, O_CLOEXEC | O_NONBLOCK) != 0) {
        svc::Errores::anotar(u"Señales"_s, u"No se pudo preparar el fin ordenado ante SIGTERM y SIGINT."_s);
        return;
    }
    _aviso = new QSocketNotifier(tuberia[0], QSocketNotifier::Read, this);
    _aviso->setEnabled(false);
    connect(_aviso, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Drains the pipe, so signals that piled up give one call; being non-blocking, the last
        // read returns -1 instead of waiting.
        while (::read(tuberia[0], bytes, sizeof bytes) > 0) {
        }
        if (_alPedirElFin)
            _alPedirElFin();
    });
    struct sigaction accion {};
    accion.sa_handler = alRecibir;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    for (const int s : senales)
        ::sigaction(s, &accion, nullptr);
}

void FinPorSenal::atender() {
    if (_aviso)
        _aviso->setEnabled(true);
}

FinPorSenal::~FinPorSenal() {
    porDefecto();
    delete _aviso;
    _aviso = nullptr;
    for (int &fd : tuberia) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace tavia::plataforma
