#pragma once

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace svc {

// Runs one operation and lets any number of waiters await its single result: each waiter
// co_awaits the returned QFuture, and an exception reaches every one of them.
template <typename T> QFuture<T> compartir(QCoro::Task<T> tarea) {
    auto promesa = std::make_shared<QPromise<T>>();
    promesa->start();
    QFuture<T> futuro = promesa->future();
    [](std::shared_ptr<QPromise<T>> p, QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(t);
            else
                p->addResult(co_await std::move(t));
        } catch (...) {
            p->setException(std::current_exception());
        }
        p->finish();
    }(promesa, std::move(tarea));
    return futuro;
}

} // namespace svc
