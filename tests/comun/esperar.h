#pragma once

#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace pruebas {

// How long a test waits for a condition before it fails. Only a failing test waits it out, so it
// is set for a machine with every core busy under the sanitizers, where a page's loads take many
// times what they take on a quiet one.
inline constexpr int kEspera = 60000;

// Runs a task to its end in a nested event loop and returns its value or rethrows its error.
// (QCoro::waitFor never returns when the task raises.)
template <typename T> T esperar(QCoro::Task<T> tarea) {
    QEventLoop bucle;
    bool terminado = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> valor;
    [](QCoro::Task<T> t, QEventLoop &b, bool &fin, std::exception_ptr &e, auto &v) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                v = true;
            } else {
                v = co_await std::move(t);
            }
        } catch (...) {
            e = std::current_exception();
        }
        fin = true;
        b.quit();
    }(std::move(tarea), bucle, terminado, error, valor);
    if (!terminado)
        bucle.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*valor);
}

} // namespace pruebas
