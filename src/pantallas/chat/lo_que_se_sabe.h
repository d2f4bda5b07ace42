#pragma once

#include "destino_citado.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include <qcoro/qcorotask.h>

namespace tavia::normativa {
class NormativaApi;
struct Articulo;
struct NormativaNorma;
struct ConsultaFicha;
} // namespace tavia::normativa

namespace tavia::compendio {
class CompendioCausa;
struct FichaDeResolucion;
} // namespace tavia::compendio

namespace tavia::chat {

// What the program has learned about the sources that answers cite, shared by every answer shown
// and kept for the whole run (signing out forgets nothing of it: it holds public legal records,
// nothing of the user). A record found is fetched once per run; one the service lacks, or a failed
// request, is asked again at the next use. Concurrent askers of one record share one request.
//
// How an answer uses it: build the turn's destinations (`destinosDelTurno`), await `resolver` over
// them with the turn's labels and redraw when it answers true; at every drawing pass the list
// through `conLoSabido` and then `sinRepetir`. These two only read what is known and ask nothing.
class LoQueSeSabe {
public:
    // The clients it asks; start-up gives the program's own. Without one it asks the shared client
    // of the real service (the single-case one including rulings not yet reviewed).
    static void usar(const normativa::NormativaApi &normativa);
    static void usar(const compendio::CompendioCausa &compendio);

    // Learns from the turn's labels which article ids are which articles and which norm names are
    // which slugs, then looks up, all at once, the article ids and norm names the destinations still
    // need. True when anything was learned or looked up. Never raises.
    static QCoro::Task<bool> resolver(QList<DestinoCitado> destinos, std::optional<RotulosDelTurno> rotulos);
    // Each destination completed from what is known: an article id becomes its norm and number, a
    // norm name its slug (the destination keeps its `clave`).
    static QList<DestinoCitado> conLoSabido(const QList<DestinoCitado> &destinos);
    // The first destination of each source: an article is the same source by norm and number
    // whichever way it was cited, anything else by its `clave`.
    static QList<DestinoCitado> sinRepetir(const QList<DestinoCitado> &destinos);

    // The records that source cards show; none when the service lacks it (no data, or a 404) or
    // the call failed (logged). Never raise.
    static QCoro::Task<std::optional<normativa::Articulo>> articuloPorId(qint64 id);
    // Asked without a date.
    static QCoro::Task<std::optional<normativa::Articulo>> articulo(QString slug, QString numero);
    // Asked without the document's address.
    static QCoro::Task<std::optional<normativa::NormativaNorma>> norma(QString slug);
    static QCoro::Task<std::optional<normativa::ConsultaFicha>> consulta(qint64 id);
    static QCoro::Task<std::optional<compendio::FichaDeResolucion>> ficha(qint64 idActuacion);

    // Whether the corpus holds the case's ruling card, asked of the single-case client every time
    // (not kept); none when the call failed or the service answered with an error.
    static QCoro::Task<std::optional<bool>> tieneFicha(QString causa);

    // The slug of the one norm the legislation search finds under that name (compared with
    // `igualQue`), or none when it finds none or several; both answers are kept for the run. A
    // failed search keeps nothing. Two concurrent asks for one name make two searches. Never raises.
    static QCoro::Task<std::optional<QString>> slugDeLaNorma(QString nombre);

    // Asks whether each of the numbered articles of the norm exists, each number once per run
    // (distinct numbers, in order of first appearance, not yet known). Completes when every number
    // it asked has its answer, with those answers in order: true or false, or none when the request
    // failed; a failure records nothing, so the next check asks that number again.
    static QCoro::Task<QList<std::optional<bool>>> comprobar(QString slug, QStringList numeros);
    // What `comprobar` recorded; none when the number was never answered.
    static std::optional<bool> existe(const QString &slug, const QString &numero);
};

} // namespace tavia::chat

namespace tavia::paraPruebas {
// Forgets everything the cache learned and gives it back the program's clients.
void reiniciarLoQueSeSabe();
} // namespace tavia::paraPruebas
