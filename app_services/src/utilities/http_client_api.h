#pragma once

#include "common/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace svc {

// A complete HTTP answer: status, headers (names in lower case), the whole body and the request URI.
struct Respuesta {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QUrl uri;

    std::optional<QByteArray> header(QByteArrayView nombre) const;
};

// Query pairs in the order they are given.
using Query = QList<QPair<QString, QString>>;

struct OpcionesGet {
    std::optional<Query> query; // replaces any query the path carries
    QString server;             // another base address (directory, documents); empty: the bound server
    bool withClient = true;
    bool withSession = false;
    bool renovando = false; // sent by the silent re-login itself: a 401 is never renewed
    bool pdf = false;       // a document, whose body may be larger than a JSON answer's
};

struct OpcionesPost {
    std::optional<CuerpoJson> body;
    bool withSession = false;
    bool renovando = false;
};

// The one road from the program to any HTTP server.
class HttpClientApi {
public:
    // The largest body an answer may bring, well above any real one, so that no server makes the
    // program hold whatever it sends: a larger one fails as a transport error.
    static constexpr qint64 topeDelCuerpo = 32 * 1024 * 1024;
    static constexpr qint64 topeDelPdf = 256 * 1024 * 1024;

    static QCoro::Task<Respuesta> get(QString path, OpcionesGet opciones = {});
    static QCoro::Task<Respuesta> post(QString path, OpcionesPost opciones = {});
    static QCoro::Task<Respuesta> patch(QString path, CuerpoJson body);
    static QCoro::Task<Respuesta> delete_(QString path);
    static QCoro::Task<Respuesta> head(QString path);

    // Status check, then a JSON object / any JSON value.
    static Json readObject(const Respuesta &r);
    static JsonValor readValue(const Respuesta &r);
    static void ensureSuccess(const Respuesta &r);

    static std::optional<QString> servidorEnlazado();
    // Binds the API server; refused (false) unless it is https, or http on loopback.
    static bool enlazar(const QString &base);

    static std::optional<QString> clientId();
    static std::optional<QString> clientSecret();
    static void setIdentidad(QString clientId, QString clientSecret);

    // https with a host, or http on a loopback host.
    static bool esServidorSeguro(const QUrl &base);
    // http or https with a host.
    static bool esDireccionWeb(const QUrl &url);
    // A path from outside made into one segment: percent-encoded; "", "." and ".." are refused.
    static QString segmento(const QString &identificador);

    static QNetworkAccessManager &client();
    // Ends the network manager, when one was made: its thread stops, and a later client() makes a
    // new one.
    static void cerrarElCliente();
};

} // namespace svc
