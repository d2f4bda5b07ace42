#pragma once

#include "runtime/errores.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace svc {

// The outcome of one awaited call: its value, or what it raised (already logged).
template <typename T> struct Intento {
    std::optional<T> valor;
    std::exception_ptr fallo;
};

// Awaits a call and catches and logs whatever it raises, so that a screen can first check that it
// still exists and then read the outcome (co_await is not allowed inside a catch block).
template <typename T> QCoro::Task<Intento<T>> intentar(QCoro::Task<T> tarea) {
    Intento<T> r;
    try {
        r.valor = co_await std::move(tarea);
    } catch (...) {
        r.fallo = std::current_exception();
    }
    if (r.fallo)
        Errores::anotar(r.fallo);
    co_return r;
}

// The same for a call that gives nothing back.
template <> struct Intento<void> { std::exception_ptr fallo; };

inline QCoro::Task<Intento<void>> intentar(QCoro::Task<> tarea) {
    Intento<void> r;
    try {
        co_await std::move(tarea);
    } catch (...) {
        r.fallo = std::current_exception();
    }
    if (r.fallo)
        Errores::anotar(r.fallo);
    co_return r;
}

} // namespace svc
