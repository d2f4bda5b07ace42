#pragma once

#include "common/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace svc {

enum class MessageType { information = 0, error = 1, warning = 2, confirmation = 3, success = 4 };

MessageType messageTypeFromValue(std::optional<qint64> n);
QString messageTypeTexto(MessageType t);

// One message of the response envelope.
struct Message {
    QString text;
    MessageType type = MessageType::information;

    static Message fromJson(const Json &j);
};

// The envelope in which the service wraps most answers: messages and a data part.
template <typename T> struct ResponseModel {
    QList<Message> messages;
    std::optional<T> data;

    bool hasErrors() const {
        for (const auto &m : messages)
            if (m.type == MessageType::error)
                return true;
        return false;
    }
    bool isValid() const { return !hasErrors(); }
    std::optional<Message> message() const {
        if (messages.isEmpty())
            return std::nullopt;
        return messages.first();
    }
    // Non-empty message texts joined by `separador`.
    QString textos(const QString &separador = QStringLiteral(" ")) const {
        QStringList r;
        for (const auto &m : messages)
            if (!m.text.trimmed().isEmpty())
                r.append(m.text);
        return r.join(separador);
    }

    static ResponseModel fromJson(const Json &j,
                                  const std::function<std::optional<T>(const JsonValor &)> &lector) {
        ResponseModel r;
        for (const auto &m : j.lista(u"Messages"))
            r.messages.append(Message::fromJson(m));
        r.data = lector(j[u"Data"]);
        return r;
    }

    // The usual reader: an object under "Data" becomes a record through its fromJson; anything else none.
    static ResponseModel fromJson(const Json &j) {
        return fromJson(j, [](const JsonValor &v) -> std::optional<T> {
            if (!v.esObjeto())
                return std::nullopt;
            return T::fromJson(v.comoObjeto());
        });
    }
};

// Readers of "Data" for answers that are not records.
namespace lectores {
std::optional<bool> logico(const JsonValor &v);     // a boolean or null; another kind is a TypeError
std::optional<JsonValor> crudo(const JsonValor &v); // the value as it is (none when absent)
} // namespace lectores

} // namespace svc
