#include "common/excepciones.h"

namespace svc {

ApiException::ApiException(int statusCode, QUrl uri)
    : Error(QStringLiteral("ApiException(%1, %2)").arg(statusCode).arg(uri.path())), _statusCode(statusCode),
      _uri(std::move(uri)) {}

QString ApiException::texto() const {
    return QStringLiteral("ApiException(%1, %2)").arg(_statusCode).arg(_uri.path());
}

TimeoutException::TimeoutException(QString path, int segundos)
    : Error(QStringLiteral("La llamada a %1 pasó de %2 s.").arg(path).arg(segundos)), _segundos(segundos) {}

TransportException::TransportException(QString path, QString causa)
    : Error(QStringLiteral("Sin conexión con %1 (%2)").arg(path, causa)), _path(std::move(path)) {}

RespuestaDemasiadoGrande::RespuestaDemasiadoGrande(QString path)
    : TransportException(std::move(path), QStringLiteral("respuesta demasiado grande")) {}

} // namespace svc
