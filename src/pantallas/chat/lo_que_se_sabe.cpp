/*
 * Looks up the legal records that answers cite and remembers what was learned in one shared
 * `Estado`. The record lookups pass through `una`, which keeps one future per key, and
 * `pedirYAnotar`, which turns exceptions into a `Hallado`; `valorDe` then drops the failure flag,
 * which `comprobar` keeps. `tieneFicha` and `slugDeLaNorma` call their client directly and catch
 * for themselves. `resolver` fills the tables of article ids and norm names, `conLoSabido`
 * completes destinations from them, and `sinRepetir` relies on that completion to recognise one
 * article cited in two ways. The tables have no lock, so all of this must run on one thread.
 */
#include "lo_que_se_sabe.h"

#include "common/compartido.h"
#include "common/excepciones.h"
#include "proxy/causa.h"
#include "proxy/chat.h"
#include "proxy/clientes.h"
#include "proxy/normativa.h"
#include "proxy/normativa_versiones.h"
#include "runtime/errores.h"

#include <functional>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <vector>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

using compendio::CompendioCausa;
using compendio::FichaDeResolucion;
using normativa::Articulo;
using normativa::ConsultaFicha;
using normativa::NormativaApi;
using normativa::NormativaNorma;

// The outcome of one request: the record, or none because the service lacks it or because the
// request failed. Only the existence check tells the two apart.
template <class T> struct Hallado {
    std::optional<T> valor;
    // True only while `valor` is empty; a 404 or a reply without data leaves it false.
    bool fallo = false;
};

template <class T> struct Pedido {
    // Tells this request from another one stored under the same key, so that a late ending touches
    // only its own entry.
    quint64 id = 0;
    QFuture<Hallado<T>> futuro;
};

template <class T> using Pedidos = QHash<QString, Pedido<T>>;

struct Estado {
    // Neither client is owned; null means the fallback chosen in `normativaEnUso` or
    // `compendioEnUso`.
    const NormativaApi *normativa = nullptr;
    const CompendioCausa *compendio = nullptr;
    Pedidos<Articulo> articulos;
    Pedidos<NormativaNorma> normas;
    Pedidos<ConsultaFicha> consultas;
    Pedidos<FichaDeResolucion> fichas;
    // Keyed by the name as `igualQue` gives it. A stored none means that the search settled on no
    // single norm; a missing key means that the name is still to be asked.
    QHash<QString, std::optional<QString>> porNombre;
    // From article id to the norm's slug and the article's number, in that order.
    QHash<qint64, std::pair<QString, QString>> resueltos;
    // Kept apart from `articulos` because `una` drops an absent article, while here its false has
    // to last. A failed request leaves no entry.
    QHash<QString, bool> existentes;
    // The last id given out; it is raised before use, so the first request gets 1.
    quint64 siguiente = 0;
};

// The object stays in one place for the whole run, so references and table pointers taken from it
// remain usable across a `co_await`, even after `reiniciarLoQueSeSabe`, which assigns into it.
Estado &estado() {
    static Estado e;
    return e;
}

// Chosen anew at each request, so a client given through `usar` serves the next request but does
// not touch records already kept.
const NormativaApi &normativaEnUso() {
    const Estado &e = estado();
    return e.normativa ? *e.normativa : delServicio<NormativaApi>();
}

const CompendioCausa &compendioEnUso() {
    static const CompendioCausa conSinRevisar(compendio::OpcionesDeCausa{.soloRevisadas = false});
    const Estado &e = estado();
    return e.compendio ? *e.compendio : conSinRevisar;
}

// Runs one request and never lets its exception out: whatever goes wrong ends as an empty `valor`,
// so those who share the future need no handler of their own.
template <class T>
QCoro::Task<Hallado<T>> pedirYAnotar(std::function<QCoro::Task<std::optional<T>>()> pedir) {
    Hallado<T> h;
    try {
        // `pedir` is a parameter and lives in this coroutine's frame, so the lambda inside it,
        // whose captures its own coroutine reads, outlasts the wait.
        h.valor = co_await pedir();
    } catch (const svc::ApiException &e) {
        // A 404 is the service saying it has no such record, as an envelope without data does;
        // any other refusal says nothing about the record.
        if (e.statusCode() != 404) {
            svc::Errores::anotar(e);
            h.fallo = true;
        }
        h.valor.reset();
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
        h.valor.reset();
        h.fallo = true;
    }
    co_return h;
}

// One request per key, whoever asks: a pending or found record is shared; an absent one or a
// failure leaves the key free, so that the next asker tries again.
template <class T>
QFuture<Hallado<T>> una(Pedidos<T> &pedidos, const QString &clave,
                        std::function<QCoro::Task<std::optional<T>>()> pedir) {
    // The stored future may still be pending; the new asker waits on it and its own `pedir` is
    // never called.
    if (const auto it = pedidos.constFind(clave); it != pedidos.cend())
        return it->futuro;
    const quint64 id = ++estado().siguiente;
    // Stored before the request runs on: it may end before its first wait.
    pedidos.insert(clave, {id, {}});
    QFuture<Hallado<T>> futuro =
        svc::compartir([](Pedidos<T> *pedidos, QString clave, quint64 id,
                          std::function<QCoro::Task<std::optional<T>>()> pedir) -> QCoro::Task<Hallado<T>> {
            Hallado<T> h = co_await pedirYAnotar<T>(std::move(pedir));
            if (!h.valor) {
                const auto it = pedidos->constFind(clave);
                // The entry may have been cleared or replaced during the wait; only the one with
                // this request's id is removed.
                if (it != pedidos->cend() && it->id == id)
                    pedidos->remove(clave);
            }
            co_return h;
        }(&pedidos, clave, id, std::move(pedir)));
    // Looked up again because a request that ended at once without a record has already removed
    // its entry. In that case nothing is stored, and the caller still gets the finished future.
    if (const auto it = pedidos.find(clave); it != pedidos.end() && it->id == id)
        it->futuro = futuro;
    return futuro;
}

// For callers to whom a missing record and a failed request are the same; the future is taken by
// value, so it lives as long as the wait.
template <class T> QCoro::Task<std::optional<T>> valorDe(QFuture<Hallado<T>> f) {
    Hallado<T> h = co_await f;
    co_return h.valor;
}

// Both `articulo` and `comprobar` ask through here, so a source card and an existence check for
// the same article share one request and one record.
QFuture<Hallado<Articulo>> pedirArticulo(const QString &slug, const QString &numero) {
    return una<Articulo>(estado().articulos, u"art|"_s + slug + u'|' + numero,
                         [slug, numero]() -> QCoro::Task<std::optional<Articulo>> {
                             const auto r = co_await normativaEnUso().articulo(slug, numero);
                             co_return r.data;
                         });
}

QString claveDeExistencia(const QString &slug, const QString &numero) {
    return slug + u'|' + numero;
}

// None both for a name never asked and for one stored without a slug, since `value` gives an empty
// optional for a missing key.
std::optional<QString> slugSabido(const QString &nombre) {
    return estado().porNombre.value(igualQue(nombre));
}

} // namespace

void LoQueSeSabe::usar(const NormativaApi &normativa) {
    // Only the address is kept, so the client must outlive its use here.
    estado().normativa = &normativa;
}

void LoQueSeSabe::usar(const CompendioCausa &compendio) {
    estado().compendio = &compendio;
}

QCoro::Task<std::optional<Articulo>> LoQueSeSabe::articuloPorId(qint64 id) {
    // The "art#" prefix keeps ids apart from the "art|" keys in the same table. An article asked
    // by id and also by slug and number is therefore two requests and two entries.
    return valorDe(una<Articulo>(estado().articulos, u"art#"_s + QString::number(id),
                                 [id]() -> QCoro::Task<std::optional<Articulo>> {
                                     const auto r = co_await normativaEnUso().articuloPorId(id);
                                     co_return r.data;
                                 }));
}

QCoro::Task<std::optional<Articulo>> LoQueSeSabe::articulo(QString slug, QString numero) {
    return valorDe(pedirArticulo(slug, numero));
}

QCoro::Task<std::optional<NormativaNorma>> LoQueSeSabe::norma(QString slug) {
    return valorDe(una<NormativaNorma>(
        estado().normas, u"norma|"_s + slug, [slug]() -> QCoro::Task<std::optional<NormativaNorma>> {
            const normativa::OpcionesDeNorma sinDocumento{.sinDocumento = true};
            const auto r = co_await normativaEnUso().norma(slug, sinDocumento);
            co_return r.data;
        }));
}

QCoro::Task<std::optional<ConsultaFicha>> LoQueSeSabe::consulta(qint64 id) {
    return valorDe(una<ConsultaFicha>(estado().consultas, u"consulta|"_s + QString::number(id),
                                      [id]() -> QCoro::Task<std::optional<ConsultaFicha>> {
                                          const auto r = co_await normativaEnUso().consulta(id);
                                          co_return r.data;
                                      }));
}

QCoro::Task<std::optional<FichaDeResolucion>> LoQueSeSabe::ficha(qint64 idActuacion) {
    return valorDe(una<FichaDeResolucion>(estado().fichas, u"ficha|"_s + QString::number(idActuacion),
                                          [idActuacion]() -> QCoro::Task<std::optional<FichaDeResolucion>> {
                                              co_return co_await compendioEnUso().ficha(idActuacion);
                                          }));
}

// An exception is logged and ends here as none, so the caller can tell "could not ask" from a
// false.
QCoro::Task<std::optional<bool>> LoQueSeSabe::tieneFicha(QString causa) {
    try {
        co_return co_await compendioEnUso().tieneFicha(causa);
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> LoQueSeSabe::slugDeLaNorma(QString nombre) {
    const QString clave = igualQue(nombre);
    // A stored none is an answer too and is returned without another search.
    if (const auto it = estado().porNombre.constFind(clave); it != estado().porNombre.cend())
        co_return *it;
    std::optional<QString> slug;
    try {
        const normativa::OpcionesDeBusqueda sinFiltros;
        const auto r = co_await normativaEnUso().buscar(nombre, 20, sinFiltros);
        if (r.data) {
            int cuantas = 0;
            for (const normativa::NormativaFila &f : r.data->filas) {
                // The search may return rows whose names merely resemble the one asked, so only
                // equal names count. One match gives its slug; with two, `slug` holds the last of
                // them and is reset below.
                if (igualQue(f.nombre) == clave) {
                    ++cuantas;
                    slug = f.norma;
                }
            }
            if (cuantas != 1)
                slug.reset();
        }
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
        co_return std::nullopt;
    }
    // Reached only when the search did not throw, which is how a failed one stays open to a new
    // try.
    estado().porNombre.insert(clave, slug);
    co_return slug;
}

QCoro::Task<bool> LoQueSeSabe::resolver(QList<DestinoCitado> destinos,
                                        std::optional<RotulosDelTurno> rotulos) {
    Estado &e = estado();
    bool aprendido = false;
    const RotulosDelTurno r = rotulos.value_or(RotulosDelTurno{});
    // The labels are read before anything is requested, so an id they already explain costs no
    // lookup. An id already resolved keeps its first answer.
    for (const RotuloDeArticulo &a : r.articulosPorId) {
        if (a.idPedido && !e.resueltos.contains(*a.idPedido)) {
            e.resueltos.insert(*a.idPedido, {a.norma.norma, a.numero});
            aprendido = true;
        }
    }
    // A name that the labels give two slugs is not learned: the search decides it.
    QHash<QString, QSet<QString>> slugsPorNombre;
    QStringList orden;
    // Gathers the slugs given to each name, while `orden` keeps the names in order of first
    // appearance, which a hash would lose.
    const auto anotarNorma = [&](const RotuloDeNorma &n) {
        const QString k = igualQue(n.nombre);
        if (!slugsPorNombre.contains(k))
            orden.append(k);
        slugsPorNombre[k].insert(n.norma);
    };
    for (const RotuloDeNorma &n : r.normas)
        anotarNorma(n);
    for (const RotuloDeArticulo &a : r.articulos)
        anotarNorma(a.norma);
    for (const QString &k : orden) {
        const QSet<QString> &slugs = slugsPorNombre[k];
        // Two labels with the same slug still make a set of one and are learned; two different
        // slugs make a set of two and are left out.
        if (slugs.size() == 1 && !e.porNombre.contains(k)) {
            e.porNombre.insert(k, *slugs.cbegin());
            aprendido = true;
        }
    }

    QList<qint64> ids;
    QStringList nombres;
    for (const DestinoCitado &d : destinos) {
        // Ids and names are gathered without repeats, so two destinations citing article id 7
        // cause one lookup. A name matters only while its destination has no slug.
        if (d.idArticulo && !e.resueltos.contains(*d.idArticulo) && !ids.contains(*d.idArticulo))
            ids.append(*d.idArticulo);
        if (d.nombreDeNorma && !d.norma && !e.porNombre.contains(igualQue(*d.nombreDeNorma)) &&
            !nombres.contains(*d.nombreDeNorma))
            nombres.append(*d.nombreDeNorma);
    }
    if (ids.isEmpty() && nombres.isEmpty())
        co_return aprendido;

    // Every lookup starts before the first wait; none of them raises.
    std::vector<QCoro::Task<std::optional<Articulo>>> articulos;
    for (qint64 id : ids)
        articulos.push_back(articuloPorId(id));
    std::vector<QCoro::Task<std::optional<QString>>> slugs;
    for (const QString &n : nombres)
        slugs.push_back(slugDeLaNorma(n));
    // Only what was found changes the links: a lookup that failed or found nothing is asked again at
    // the next use, and the answer is not drawn again for it.
    for (size_t i = 0; i < articulos.size(); ++i) {
        // `articulos[i]` answers `ids[i]`, since both were filled in the same order.
        const std::optional<Articulo> a = co_await std::move(articulos[i]);
        // An article without a number is not recorded, as `conLoSabido` would title it "Art. "
        // with nothing after it.
        if (a && !a->numero.isEmpty()) {
            estado().resueltos.insert(ids[qsizetype(i)], {a->norma, a->numero});
            aprendido = true;
        }
    }
    // `slugDeLaNorma` has stored its own result by now; here it only matters whether a slug was
    // found.
    for (auto &s : slugs)
        if (co_await std::move(s))
            aprendido = true;
    co_return aprendido;
}

QList<DestinoCitado> LoQueSeSabe::conLoSabido(const QList<DestinoCitado> &destinos) {
    const Estado &e = estado();
    QList<DestinoCitado> r;
    r.reserve(destinos.size());
    for (DestinoCitado d : destinos) {
        // A known id wins over a norm name and replaces title, norm and number: id 7 resolved to
        // number 14 is titled "Art. 14". With an unknown id, the name is still tried.
        if (d.idArticulo && e.resueltos.contains(*d.idArticulo)) {
            const auto &[norma, numero] = e.resueltos[*d.idArticulo];
            d.titulo = u"Art. "_s + numero;
            d.norma = norma;
            d.numero = numero;
        } else if (d.nombreDeNorma && !d.norma) {
            if (const std::optional<QString> slug = slugSabido(*d.nombreDeNorma))
                d.norma = *slug;
        }
        r.append(std::move(d));
    }
    return r;
}

QList<DestinoCitado> LoQueSeSabe::sinRepetir(const QList<DestinoCitado> &destinos) {
    QSet<QString> vistas;
    QList<DestinoCitado> r;
    for (const DestinoCitado &d : destinos) {
        // After `conLoSabido`, an article cited by id and the same one cited by slug and number
        // both give "slug|number", and the first stays. Without that step the one cited by id
        // would be compared by its `clave`.
        const QString identidad = d.norma && d.numero ? *d.norma + u'|' + *d.numero : d.clave;
        if (vistas.contains(identidad))
            continue;
        vistas.insert(identidad);
        r.append(d);
    }
    return r;
}

QCoro::Task<QList<std::optional<bool>>> LoQueSeSabe::comprobar(QString slug, QStringList numeros) {
    // The answers follow this list and not `numeros`: for 1, 2, 2, 3 with 1 already known, it
    // holds 2 and 3 and the result has two entries.
    QStringList pedidos;
    for (const QString &n : numeros)
        if (!pedidos.contains(n) && !estado().existentes.contains(claveDeExistencia(slug, n)))
            pedidos.append(n);
    std::vector<QFuture<Hallado<Articulo>>> enCurso;
    // All the requests are under way before the first wait, so they run side by side and are only
    // collected in order.
    for (const QString &n : pedidos)
        enCurso.push_back(pedirArticulo(slug, n));
    QList<std::optional<bool>> r;
    for (size_t i = 0; i < enCurso.size(); ++i) {
        const Hallado<Articulo> h = co_await enCurso[i];
        // A request that failed says nothing about the article: one passing network error must
        // not unlink its citations for the rest of the run.
        if (h.fallo) {
            r.append(std::nullopt);
            continue;
        }
        const bool hay = h.valor.has_value();
        estado().existentes.insert(claveDeExistencia(slug, pedidos[qsizetype(i)]), hay);
        r.append(hay);
    }
    co_return r;
}

// None means not yet answered, which a caller must not read as false.
std::optional<bool> LoQueSeSabe::existe(const QString &slug, const QString &numero) {
    const auto it = estado().existentes.constFind(claveDeExistencia(slug, numero));
    if (it == estado().existentes.cend())
        return std::nullopt;
    return *it;
}

} // namespace tavia::chat

void tavia::paraPruebas::reiniciarLoQueSeSabe() {
    // A fresh `Estado` also has null client pointers, so the next request goes to the fallback
    // clients.
    chat::estado() = {};
}
