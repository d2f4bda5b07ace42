#include "common/response_model.h"

namespace svc {

MessageType messageTypeFromValue(std::optional<qint64> n) {
    if (!n || *n < 0 || *n > 4)
        return MessageType::information;
    return static_cast<MessageType>(*n);
}

QString messageTypeTexto(MessageType t) {
    switch (t) {
    case MessageType::information:
        return QStringLiteral("MessageType.information");
    case MessageType::error:
        return QStringLiteral("MessageType.error");
    case MessageType::warning:
        return QStringLiteral("MessageType.warning");
    case MessageType::confirmation:
        return QStringLiteral("MessageType.confirmation");
    case MessageType::success:
        return QStringLiteral("MessageType.success");
    }
    return {};
}

Message Message::fromJson(const Json &j) {
    Message m;
    m.text = j.texto(u"TextMessage").value_or(QString());
    m.type = messageTypeFromValue(j.entero(u"MessageType"));
    (void)j.texto(u"Title");
    return m;
}

namespace lectores {

std::optional<bool> logico(const JsonValor &v) {
    if (v.esNulo())
        return std::nullopt;
    return v.comoLogico();
}

std::optional<JsonValor> crudo(const JsonValor &v) {
    if (!v.presente())
        return std::nullopt;
    return v;
}

} // namespace lectores
} // namespace svc
