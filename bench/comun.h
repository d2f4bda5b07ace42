#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#if __has_include(<QScrollBar>)
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace bench {

// The process's resident memory in kB, as the kernel reports it; 0 where it cannot be read.
inline qint64 rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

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

// Best-of-n of a floor and of the code measured against it, taken in turns (floor, measured, floor,
// ...): a change in the machine's load while they run falls on both sides alike.
struct Par {
    qint64 piso;
    qint64 medido;
};
inline Par mejoresEnTurnos(int veces, const std::function<void()> &piso,
                           const std::function<void()> &medido) {
    Par r{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    for (int i = 0; i < veces; ++i) {
        r.piso = std::min(r.piso, mejor(1, piso));
        r.medido = std::min(r.medido, mejor(1, medido));
    }
    return r;
}

// Whether any figure of this run missed its goal; main returns resultado().
inline bool &algunaFalla() {
    static bool falla = false;
    return falla;
}

inline int resultado() {
    return algunaFalla() ? 1 : 0;
}

// One figure against its goal, on one line that bench/correr.py reads:
//   <name>: <value> <unit> (meta <= <goal>) cumple|NO CUMPLE [detail]
inline bool cifra(const char *nombre, double valor, double meta, const char *unidad,
                  const char *detalle = "") {
    const bool cumple = valor <= meta;
    if (!cumple)
        algunaFalla() = true;
    std::printf("%s: %.2f %s (meta <= %.2f) %s%s%s\n", nombre, valor, unidad, meta,
                cumple ? "cumple" : "NO CUMPLE", *detalle ? "  " : "", detalle);
    std::fflush(stdout);
    return cumple;
}

// The goal of every reader of a service answer: at most this many times a bare parse of its bytes.
inline constexpr double kMetaDeLectura = 1.5;

// A time against the floor measured in the same run, as a ratio.
inline bool informar(const char *nombre, qint64 medido, qint64 piso, double meta = kMetaDeLectura) {
    char detalle[96];
    std::snprintf(detalle, sizeof detalle, "[medido %.3f ms, piso %.3f ms]", medido / 1e6, piso / 1e6);
    return cifra(nombre, double(medido) / double(piso), meta, "x", detalle);
}

#if __has_include(<QScrollBar>)

// The window of a result list for the list benchmarks, shown off screen at a size, with the
// scroll area that moves its rows; a benchmark fills it its own way.
struct VentanaDeLista {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QAbstractScrollArea *vista = nullptr;

    VentanaDeLista(QWidget *contenido, QSize tamano) {
        auto *capa = new QVBoxLayout(w.get());
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(contenido);
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->resize(tamano);
    }

    // From the top to the end, `paso` pixels at a time, each step painted before the next; the
    // steps taken.
    int desplazar(int paso) {
        QScrollBar *barra = vista->verticalScrollBar();
        barra->setValue(0);
        QCoreApplication::sendPostedEvents();
        w->repaint();
        int pasos = 0;
        while (barra->value() < barra->maximum()) {
            barra->setValue(barra->value() + paso);
            w->repaint();
            ++pasos;
        }
        return std::max(1, pasos);
    }
};

#endif

} // namespace bench
