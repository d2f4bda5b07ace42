/*
 * Keeps the user's preferred subject for the run in one shared Estado and fetches it at most once
 * per user. materiaPreferida answers from memory or joins the pending request, which races the
 * service against a timer and falls back on the default. elegirMateria overrides whatever is known
 * or pending, and olvidarMateriaPreferida clears it all and raises the generation, so that an
 * answer still on its way is not kept.
 */
#include "sesion/materia_preferida.h"

#include "common/compartido.h"
#include "common/excepciones.h"
#include "proxy/compendio.h"
#include "runtime/errores.h"
#include "sesion/para_pruebas.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

struct Estado {
    std::optional<QString> enMemoria;
    std::optional<QFuture<QString>> pedido;
    // Rises at sign-out, so that a request of the previous user never installs its answer.
    quint64 generacion = 0;
    int topeMs = 0;
};

Estado &estado() {
    static Estado e;
    return e;
}

int topeEfectivoMs() {
    const int t = estado().topeMs;
    return t > 0 ? t : static_cast<int>(topeDeLaMateria.count());
}

// The stored subject within the limit; past it, a time-out error, and the late answer is dropped.
QFuture<std::optional<QString>> preferenciasConTope() {
    auto promesa = std::make_shared<QPromise<std::optional<QString>>>();
    auto resuelta = std::make_shared<bool>(false);
    promesa->start();
    QFuture<std::optional<QString>> futuro = promesa->future();
    // The timer and the request race for one promise. Whichever comes first sets resuelta; the
    // other must then leave the promise alone, since it is already finished.
    QTimer::singleShot(topeEfectivoMs(), QCoreApplication::instance(), [promesa, resuelta] {
        if (*resuelta)
            return;
        *resuelta = true;
        promesa->setException(std::make_exception_ptr(svc::TimeoutException(
            u"/api/compendio/preferencias"_s, static_cast<int>(topeDeLaMateria.count() / 1000))));
        promesa->finish();
    });
    [](std::shared_ptr<QPromise<std::optional<QString>>> p, std::shared_ptr<bool> hecha) -> QCoro::Task<> {
        std::optional<QString> valor;
        std::exception_ptr error;
        const compendio::Compendio cliente;
        try {
            valor = co_await cliente.preferencias();
        } catch (...) {
            error = std::current_exception();
        }
        if (*hecha)
            co_return;
        *hecha = true;
        if (error)
            p->setException(error);
        else
            p->addResult(valor);
        p->finish();
    }(promesa, resuelta);
    return futuro;
}

QCoro::Task<QString> pedirLaMateria(quint64 generacion) {
    std::optional<QString> respuesta;
    try {
        const QFuture<std::optional<QString>> f = preferenciasConTope();
        respuesta = co_await f;
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
    const QString valor = respuesta.value_or(materiaPorDefecto);
    auto &e = estado();
    // If a sign-out raised the generation from 0 to 1 during the wait, a request started under 0
    // still answers its own callers but leaves the new user's state untouched.
    if (e.generacion != generacion)
        co_return valor;
    // A choice made during the wait wins: if the user picked "12" and the service then answers
    // "36", "12" stays and is what the callers get.
    if (!e.enMemoria)
        e.enMemoria = valor;
    // co_return hands its operand over by moving it: give a copy, never the kept value itself.
    const QString elegida = *e.enMemoria;
    co_return elegida;
}

// Nobody awaits this task, so a failure has to be caught and logged here; the choice in memory
// stands regardless.
QCoro::Task<> guardarSinEsperar(QString materia) {
    const compendio::Compendio cliente;
    try {
        co_await cliente.guardarPreferencias(materia);
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
}

} // namespace

void MateriaElegida::poner(std::optional<QString> valor) {
    if (valor == _valor)
        return;
    _valor = std::move(valor);
    Q_EMIT cambio();
}

MateriaElegida &materiaElegida() {
    static MateriaElegida *m = new MateriaElegida(QCoreApplication::instance());
    return *m;
}

QCoro::Task<QString> materiaPreferida() {
    auto &e = estado();
    if (e.enMemoria) {
        const QString conocida = *e.enMemoria;
        co_return conocida;
    }
    if (!e.pedido)
        e.pedido = svc::compartir(pedirLaMateria(e.generacion));
    // A copy of the future, because a sign-out during the wait resets e.pedido.
    const QFuture<QString> f = *e.pedido;
    co_return co_await f;
}

std::optional<QString> materiaEnMemoria() {
    return estado().enMemoria;
}

void elegirMateria(const QString &materia) {
    auto &e = estado();
    if (materia.isEmpty() || materia == e.enMemoria)
        return;
    // Set before the announcement, since listeners run synchronously and may read
    // materiaEnMemoria.
    e.enMemoria = materia;
    materiaElegida().poner(materia);
    guardarSinEsperar(materia);
}

// The announcement comes last, so a listener that asks for the subject again finds nothing kept
// and starts a request under the new generation.
void olvidarMateriaPreferida() {
    auto &e = estado();
    e.enMemoria.reset();
    e.pedido.reset();
    ++e.generacion;
    materiaElegida().poner(std::nullopt);
}

void paraPruebas::fijarTopeDeLaMateria(int ms) {
    estado().topeMs = ms;
}

void paraPruebas::reiniciarMateria() {
    // The generation keeps rising and is not set back to 0, or a request left over from an earlier
    // test could match it.
    olvidarMateriaPreferida();
    estado().topeMs = 0;
}

} // namespace tavia
