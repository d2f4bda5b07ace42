#pragma once

#include "common/response_model.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace pruebas {

// An answer the test holds back: a client call parks its promise in `pendientes` beside the keys it
// was asked with, and awaits it until the test hands it over, so the order in which answers arrive
// is the test's.
template <typename T, typename Lista, typename... Claves>
QCoro::Task<svc::ResponseModel<T>> aguardar(Lista &pendientes, Claves... claves) {
    auto promesa = std::make_shared<QPromise<svc::ResponseModel<T>>>();
    promesa->start();
    pendientes.append({claves..., promesa});
    QFuture<svc::ResponseModel<T>> futuro = promesa->future();
    co_return co_await futuro;
}

template <typename> struct RespuestaDe;
template <typename R> struct RespuestaDe<std::shared_ptr<QPromise<R>>> { using Tipo = R; };

// Takes the pending answer at `i` off the list and hands it `data`.
template <typename Lista, typename D> void entregar(Lista &pendientes, qsizetype i, D data) {
    auto promesa = pendientes[i].promesa;
    pendientes.removeAt(i);
    typename RespuestaDe<decltype(promesa)>::Tipo r;
    r.data = std::move(data);
    promesa->addResult(r);
    promesa->finish();
}

} // namespace pruebas
