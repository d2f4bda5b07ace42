#pragma once

#include <optional>
#include <QList>
#include <QString>

#include "proxy/chat.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace tavia::chat {

// One source that an answer cites, with what opens it. Two destinations with the same `clave` are
// the same source. The first three fields are always set.
struct DestinoCitado {
    QString clave;
    QString clase; // "Norma", "Sentencia", "Consulta" or "Causa"
    QString titulo;
    std::optional<QString> norma;         // the norm's slug
    std::optional<QString> numero;        // the article number as the service writes it
    std::optional<qint64> idArticulo;     // an article of the legislation service
    std::optional<QString> nombreDeNorma; // a norm's name as an answer writes it
    std::optional<qint64> idConsulta;
    std::optional<qint64> idActuacion; // a ruling
    std::optional<QString> causa;      // a normalised case number

    bool operator==(const DestinoCitado &) const = default;

    // Whether it names something a page can be opened for: a norm, an article, a consultation, a
    // ruling or a case.
    bool tieneAdonde() const;
};

// The source one reading of the assistant points to, or none when its data lack what is needed.
std::optional<DestinoCitado> destinoDe(const ChatLectura &lectura);
// The readings' destinations in order, the first of each `clave`.
QList<DestinoCitado> destinosDe(const QList<ChatLectura> &lecturas);
// The sources listed under the answer's "Fuentes" heading, in order, each `clave` once; empty
// without such a heading. A ruling or consultation number that is 0 or does not fit a 64-bit
// integer gives nothing.
QList<DestinoCitado> destinosDeLasFuentes(const QString &texto);
// The destinations of an answer: its readings', then those of its "Fuentes" list that the readings
// did not give.
QList<DestinoCitado> destinosDelTurno(const ChatMensaje &respuesta);
// The articles one "Fuentes" line cites, of the norm it names; none without a usable name.
QList<DestinoCitado> articulosDeLaFuente(const QString &linea);
// The name of the norm a "Fuentes" line cites, as written ("Art. 76 del Código Orgánico General de
// Procesos (COGEP)" gives "Código Orgánico General de Procesos"), or none.
std::optional<QString> laNormaDeLaLinea(const QString &linea);
// The key under which two norm names are the same name: without accents, lower case, only letters,
// digits and single blanks.
QString igualQue(const QString &nombre);
// The subject of a report answer, from its first non-blank line "## Informe · <subject>", or none.
std::optional<QString> asuntoDelInforme(const QString &texto);
// The one norm slug that the readings name, or none when they name none or several.
std::optional<QString> normaDelTurno(const QList<ChatLectura> &lecturas);

// An article of a norm, by the norm's slug and the article's number.
DestinoCitado destinoDeArticulo(const QString &norma, const QString &numero);
// A court case: a number with letters loses its blanks and is upper-cased, any other keeps only
// its digits.
DestinoCitado destinoDeCausa(const QString &numero);
// A Constitutional Court number in its normal form ("12-21-EP/22" gives "0012-21-EP"), or none.
std::optional<QString> causaDeLaCorte(const QString &texto);

// Opens what the destination points to over the current destination, with the back label
// "Asistente IA": a norm or one of its articles, an article by id, a consultation, or the ruling
// card of a case (for a ruling, of its case, once the lookup cache has its record). Completes when
// that page has been closed, at once when nothing opens (also when `contexto` went away meanwhile).
QCoro::Task<> abrirDestino(QWidget *contexto, DestinoCitado destino);

} // namespace tavia::chat
