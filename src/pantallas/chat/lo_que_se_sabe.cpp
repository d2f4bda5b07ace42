#include "lo_que_se_sabe.h"

#include "proxy/clientes.h"
#include "proxy/normativa.h"
#include "runtime/errores.h"

#include <memory>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <vector>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

using normativa::Articulo;

template <class T> struct Pedido {
    quint64 id = 0;
    QFuture<std::optional<T>> futuro;
};

struct Estado {
    const normativa::NormativaApi *normativa = nullptr;
    QHash<QString, Pedido<Articulo>> articulos;
    QHash<QString, bool> existentes;
    quint64 siguiente = 0;
};

Estado &estado() {
    static Estado e;
    return e;
}

const normativa::NormativaApi &normativaEnUso() {
    const Estado &e = estado();
    return e.normativa ? *e.normativa : delServicio<normativa::NormativaApi>();
}

// One request per key, whoever asks: a pending or found record is shared; an absent one or a
// failure leaves the key free, so that the next asker tries again.
template <class T>
QFuture<std::optional<T>> una(QHash<QString, Pedido<T>> &pedidos, const QString &clave,
                              std::function<QCoro::Task<std::optional<T>>()> pedir) {
    if (const auto it = pedidos.constFind(clave); it != pedidos.cend())
        return it->futuro;
    auto promesa = std::make_shared<QPromise<std::optional<T>>>();
    promesa->start();
    const quint64 id = ++estado().siguiente;
    // Stored before the request starts: it may end before its first wait.
    pedidos.insert(clave, {id, promesa->future()});
    [](QHash<QString, Pedido<T>> *pedidos, QString clave, quint64 id,
       std::shared_ptr<QPromise<std::optional<T>>> p,
       std::function<QCoro::Task<std::optional<T>>()> pedir) -> QCoro::Task<> {
        std::optional<T> r;
        try {
            r = co_await pedir();
        } catch (...) {
            svc::Errores::anotar(std::current_exception());
            r.reset();
        }
        if (!r) {
            const auto it = pedidos->constFind(clave);
            if (it != pedidos->cend() && it->id == id)
                pedidos->remove(clave);
        }
        p->addResult(std::move(r));
        p->finish();
    }(&pedidos, clave, id, promesa, std::move(pedir));
    return promesa->future();
}

QString claveDeExistencia(const QString &slug, const QString &numero) {
    return slug + u'|' + numero;
}

} // namespace

void LoQueSeSabe::usar(const normativa::NormativaApi &normativa) {
    estado().normativa = &normativa;
}

QCoro::Task<std::optional<Articulo>> LoQueSeSabe::articulo(QString slug, QString numero) {
    const QFuture<std::optional<Articulo>> f =
        una<Articulo>(estado().articulos, u"art|"_s + slug + u'|' + numero,
                      [slug, numero]() -> QCoro::Task<std::optional<Articulo>> {
                          const auto r = co_await normativaEnUso().articulo(slug, numero);
                          co_return r.data;
                      });
    co_return co_await f;
}

QCoro::Task<QList<bool>> LoQueSeSabe::comprobar(QString slug, QStringList numeros) {
    QStringList pedidos;
    for (const QString &n : numeros)
        if (!pedidos.contains(n) && !estado().existentes.contains(claveDeExistencia(slug, n)))
            pedidos.append(n);
    std::vector<QCoro::Task<std::optional<Articulo>>> enCurso;
    for (const QString &n : pedidos)
        enCurso.push_back(articulo(slug, n));
    QList<bool> r;
    for (size_t i = 0; i < enCurso.size(); ++i) {
        const bool hay = (co_await std::move(enCurso[i])).has_value();
        estado().existentes.insert(claveDeExistencia(slug, pedidos[qsizetype(i)]), hay);
        r.append(hay);
    }
    co_return r;
}

std::optional<bool> LoQueSeSabe::existe(const QString &slug, const QString &numero) {
    const auto it = estado().existentes.constFind(claveDeExistencia(slug, numero));
    if (it == estado().existentes.cend())
        return std::nullopt;
    return *it;
}

} // namespace tavia::chat

void tavia::paraPruebas::reiniciarLoQueSeSabe() {
    chat::estado() = {};
}
