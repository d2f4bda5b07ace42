#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace bench {

// Best-of-n wall time in nanoseconds: the floor and the measured code run in the same process,
// back to back, so the ratio holds across machines.
inline qint64 mejor(int veces, const std::function<void()> &f) {
    qint64 mejor = std::numeric_limits<qint64>::max();
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        mejor = std::min(mejor, t.nsecsElapsed());
    }
    return mejor;
}

inline void informar(const char *nombre, qint64 medido, qint64 piso) {
    std::printf("%s: %.2f (medido %.2f ms, piso %.2f ms)\n", nombre, double(medido) / double(piso),
                medido / 1e6, piso / 1e6);
}

} // namespace bench
