#pragma once

#include <QString>
#include <QUrl>

#include <exception>

namespace svc {

// Base of every error the program raises itself. `tipo` names the class in log lines
// ("[app] <tipo>: <texto>"); `texto` never carries bodies, headers, tokens or query strings.
class Error : public std::exception {
public:
    explicit Error(QString mensaje) : _mensaje(std::move(mensaje)), _utf8(_mensaje.toUtf8()) {}
    virtual QString tipo() const = 0;
    virtual QString texto() const { return _mensaje; }
    const QString &mensaje() const { return _mensaje; }
    const char *what() const noexcept override { return _utf8.constData(); }

private:
    QString _mensaje;
    QByteArray _utf8;
};

// An HTTP answer outside 200–299.
class ApiException : public Error {
public:
    ApiException(int statusCode, QUrl uri);
    QString tipo() const override { return QStringLiteral("ApiException"); }
    QString texto() const override;
    int statusCode() const { return _statusCode; }
    const QUrl &uri() const { return _uri; }

private:
    int _statusCode{};
    QUrl _uri;
};

// A request that passed its time limit; the message names the path only.
class TimeoutException : public Error {
public:
    TimeoutException(QString path, int segundos);
    QString tipo() const override { return QStringLiteral("TimeoutException"); }
    int segundos() const { return _segundos; }

private:
    int _segundos{};
};

// A call made in a state that cannot serve it (no bound server, a refused path).
class StateError : public Error {
public:
    using Error::Error;
    QString tipo() const override { return QStringLiteral("StateError"); }
};

// Text that is not JSON, not UTF-8, or not Base64.
class FormatException : public Error {
public:
    using Error::Error;
    QString tipo() const override { return QStringLiteral("FormatException"); }
};

// A JSON value of another kind than the reader expects.
class TypeError : public Error {
public:
    using Error::Error;
    QString tipo() const override { return QStringLiteral("TypeError"); }
};

// No connection, refused, reset, TLS: carries the path only, since Qt's own text holds the whole URL.
class TransportException : public Error {
public:
    TransportException(QString path, QString causa);
    QString tipo() const override { return QStringLiteral("TransportException"); }
    const QString &path() const { return _path; }

private:
    QString _path;
};

// An answer whose body passed the largest one the program holds, not read on. Logged as the
// transport failure it is; asked again, the server would send the same body again.
class RespuestaDemasiadoGrande : public TransportException {
public:
    explicit RespuestaDemasiadoGrande(QString path);
};

} // namespace svc
