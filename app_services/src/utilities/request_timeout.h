#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>

namespace svc {

// The per-request time limit. The message always names the fixed 30 s; tests shorten only the
// effective wait through the test hook.
class RequestTimeout {
public:
    static constexpr std::chrono::seconds defaultTimeout{30};
    static QSet<QString> &unlimited();
    static bool isUnlimited(const QUrl &uri);

    static int msEfectivos();
    // Limit timers alive right now; a finished request leaves none.
    static int temporizadoresVivos();
    static void _contarTemporizador(int delta);
};

} // namespace svc
