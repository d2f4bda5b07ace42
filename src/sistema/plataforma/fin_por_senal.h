#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tavia::plataforma {

// SIGTERM (what a desktop sends at logout) and SIGINT end the program as closing its window does,
// so that what runs at an orderly end (a downloaded update asked to be applied) runs then too. The
// handler only writes to a pipe; `alPedirElFin` runs on the event loop, at the pipe's other end.
// One at a time: a second one takes the signals over from the first.
class FinPorSenal : public QObject {
    Q_OBJECT
public:
    // From here on the two signals no longer end the process at once: they wait for `atender`.
    explicit FinPorSenal(std::function<void()> alPedirElFin, QObject *parent = nullptr);
    // Gives the two signals their default action back.
    ~FinPorSenal() override;

    // Runs `alPedirElFin` for the signals received so far and from now on. Called just before the
    // main event loop starts: the quit asked for from an event loop that runs earlier (the splash
    // screen paints itself with one) would be lost.
    void atender();

private:
    std::function<void()> _alPedirElFin;
    QSocketNotifier *_aviso = nullptr;
};

} // namespace tavia::plataforma
