#pragma once

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tavia::normativa {
class NormativaApi;
struct Articulo;
} // namespace tavia::normativa

namespace tavia::chat {

// What the program has learned about the sources that answers cite, shared by every answer shown
// and kept for the whole run (signing out forgets nothing of it). A record found is fetched once
// per run; one the service lacks, or a failed request, is asked again at the next use. Whether a
// cited article exists is asked once per run: a failure counts as "no".
class LoQueSeSabe {
public:
    // The legislation client it asks; start-up gives the program's own.
    static void usar(const normativa::NormativaApi &normativa);

    // One article by its norm's slug and its number, asked without a date; none when the service
    // lacks it or the call failed (logged). Concurrent askers share one request. Never raises.
    static QCoro::Task<std::optional<normativa::Articulo>> articulo(QString slug, QString numero);

    // Asks, once per run, whether each of the numbered articles of the norm exists; completes when
    // every number it asked has its answer, with those answers in order.
    static QCoro::Task<QList<bool>> comprobar(QString slug, QStringList numeros);
    // What `comprobar` recorded; none when the number was never asked.
    static std::optional<bool> existe(const QString &slug, const QString &numero);
};

} // namespace tavia::chat

namespace tavia::paraPruebas {
// Forgets everything the cache learned and gives it back the program's legislation client.
void reiniciarLoQueSeSabe();
} // namespace tavia::paraPruebas
