#pragma once

#include <optional>
#include <QList>
#include <QString>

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

// An article of a norm, by the norm's slug and the article's number.
DestinoCitado destinoDeArticulo(const QString &norma, const QString &numero);
// A court case: a number with letters loses its blanks and is upper-cased, any other keeps only
// its digits.
DestinoCitado destinoDeCausa(const QString &numero);
// A Constitutional Court number in its normal form ("12-21-EP/22" gives "0012-21-EP"), or none.
std::optional<QString> causaDeLaCorte(const QString &texto);

// Opens what the destination points to over the current destination, with the back label
// "Asistente IA": a norm or one of its articles, an article by id, a consultation, or a case's
// ruling card. Completes when that page has been closed, at once when nothing opens.
QCoro::Task<> abrirDestino(QWidget *contexto, DestinoCitado destino);

} // namespace tavia::chat
