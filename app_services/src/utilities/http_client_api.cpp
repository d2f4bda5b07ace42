#include "utilities/http_client_api.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"
#include "security/session.h"
#include "security/session_renewal.h"
#include "utilities/request_timeout.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

using namespace Qt::StringLiterals;

namespace svc {

namespace {

struct Estado {
    std::optional<QString> servidor;
    std::optional<QString> clientId;
    std::optional<QString> clientSecret;
    // Owned by the application object, so it goes before Qt's own teardown.
    QPointer<QNetworkAccessManager> client;
};

Estado &estado() {
    static Estado e;
    return e;
}

const QString sinServidor =
    u"No hay servidor enlazado: falta resolver el ambiente (DirectorioDeAmbientes)."_s;

struct Peticion {
    QByteArray metodo;
    QUrl uri;
    bool withClient = false;
    bool withSession = false;
    bool renovando = false;
    bool pdf = false;
    std::optional<QByteArray> body;
};

// What tests make of the body limits; 0 leaves a limit as it is.
struct TopesDePrueba {
    qint64 cuerpo = 0;
    qint64 pdf = 0;
};

TopesDePrueba &topesDePrueba() {
    static TopesDePrueba t;
    return t;
}

qint64 topeDe(const Peticion &p) {
    const TopesDePrueba &t = topesDePrueba();
    if (p.pdf)
        return t.pdf > 0 ? t.pdf : HttpClientApi::topeDelPdf;
    return t.cuerpo > 0 ? t.cuerpo : HttpClientApi::topeDelCuerpo;
}

QString aFormulario(const QString &s) {
    QByteArray b = QUrl::toPercentEncoding(s);
    b.replace("%20", "+");
    return QString::fromLatin1(b);
}

bool mismoOrigen(const QUrl &a, const QUrl &b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

QUrl construirUri(const QString &base, const QString &path, const std::optional<Query> &query) {
    if (path.startsWith(u"//"))
        throw StateError(u"Ruta no válida: empieza con \"//\"."_s);
    const QUrl referencia(path, QUrl::TolerantMode);
    if (!referencia.isValid() || !referencia.scheme().isEmpty())
        throw StateError(u"Ruta no válida: no puede llevar esquema."_s);
    QUrl uri = QUrl(base, QUrl::TolerantMode).resolved(referencia);
    if (query) {
        QStringList pares;
        pares.reserve(query->size());
        for (const auto &[k, v] : *query)
            pares.append(aFormulario(k) + u'=' + aFormulario(v));
        uri.setQuery(pares.join(u'&'), QUrl::TolerantMode);
    }
    return uri;
}

QString causaDe(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
        return u"conexión rechazada"_s;
    case QNetworkReply::RemoteHostClosedError:
        return u"conexión cerrada"_s;
    case QNetworkReply::HostNotFoundError:
        return u"servidor no encontrado"_s;
    case QNetworkReply::SslHandshakeFailedError:
        return u"TLS"_s;
    case QNetworkReply::TimeoutError:
        return u"sin respuesta"_s;
    case QNetworkReply::InsecureRedirectError:
        return u"redirección a otro origen"_s;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return u"red no disponible"_s;
    default:
        return u"error de transporte %1"_s.arg(static_cast<int>(e));
    }
}

// Qt flags an answer of status 400 or more with an error of its own, and that answer is still
// whole. Any other error after the status line (the connection closed before the body's end, a
// refused redirect, a corrupt encoding) leaves a body that cannot be trusted.
bool esRespuestaEntera(QNetworkReply::NetworkError error, int status) {
    if (error == QNetworkReply::NoError)
        return true;
    if (status < 400)
        return false;
    const bool deContenido =
        error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
    const bool delServidor =
        error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError;
    return deContenido || delServidor || error == QNetworkReply::ProtocolInvalidOperationError ||
           (status == 407 && error == QNetworkReply::ProxyAuthenticationRequiredError);
}

// Whether the body falls short of the length its headers promised. That error alone is not enough:
// on a cut answer of status 400 or more Qt may report the status's error instead. Qt drops the
// header when it decompresses, so a length that is there is the body's own; HEAD, 204 and 304
// answers promise no body of their own.
bool cuerpoIncompleto(const QNetworkReply &reply, const QByteArray &metodo, int status, qsizetype leidos) {
    if (metodo == "HEAD" || status < 200 || status == 204 || status == 304)
        return false;
    const QVariant largo = reply.header(QNetworkRequest::ContentLengthHeader);
    bool ok = false;
    const qlonglong prometidos = largo.toLongLong(&ok);
    return largo.isValid() && ok && leidos < prometidos;
}

QCoro::Task<Respuesta> enviarUnaVez(const Peticion &p) {
    auto &e = estado();
    QNetworkRequest req(p.uri);
    // Identity and session headers reach only the bound API server.
    const bool alServidor = e.servidor && mismoOrigen(p.uri, QUrl(*e.servidor));
    req.setRawHeader("authTypeToken", "XAMARIN");
    if (p.withClient && alServidor) {
        req.setRawHeader("ClientId", e.clientId.value_or(QString()).toUtf8());
        req.setRawHeader("ClientSecret", e.clientSecret.value_or(QString()).toUtf8());
    }
    if (p.withSession && alServidor) {
        const Session &s = Session::current();
        if (s.authToken && !s.authToken->isEmpty())
            req.setRawHeader("AuthToken", s.authToken->toUtf8());
        req.setRawHeader("CurrentOrganizationId", QByteArray::number(s.organization.id));
    }
    if (p.body)
        req.setRawHeader("Content-Type", "application/json; charset=utf-8");
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    // Built before the send, so a time-out never has to allocate its error late.
    const TimeoutException porTiempo(p.uri.path(), static_cast<int>(RequestTimeout::defaultTimeout.count()));

    QNetworkAccessManager &nam = HttpClientApi::client();
    QNetworkReply *crudo = nullptr;
    if (p.metodo == "GET")
        crudo = nam.get(req);
    else if (p.metodo == "HEAD")
        crudo = nam.head(req);
    else
        crudo = nam.sendCustomRequest(req, p.metodo, p.body.value_or(QByteArray()));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        crudo, [](QNetworkReply *r) { r->deleteLater(); });

    // Counts itself so that tests can see no limit outlives its request.
    struct Limite : QTimer {
        Limite() { RequestTimeout::_contarTemporizador(1); }
        ~Limite() override { RequestTimeout::_contarTemporizador(-1); }
    };
    bool vencida = false;
    std::unique_ptr<Limite> limite;
    if (!RequestTimeout::isUnlimited(p.uri)) {
        limite = std::make_unique<Limite>();
        limite->setSingleShot(true);
        QObject::connect(limite.get(), &QTimer::timeout, reply.get(), [&vencida, r = reply.get()] {
            vencida = true;
            r->abort();
        });
        limite->start(RequestTimeout::msEfectivos());
    }

    // A body past its limit is not read on: the answer ends there, whether its length was
    // announced or it keeps coming.
    bool demasiado = false;
    const auto vigilar = [&demasiado, tope = topeDe(p), r = reply.get()] {
        const QVariant anunciado = r->header(QNetworkRequest::ContentLengthHeader);
        if (r->bytesAvailable() > tope || (anunciado.isValid() && anunciado.toLongLong() > tope)) {
            demasiado = true;
            r->abort();
        }
    };
    const QMetaObject::Connection cabeceras =
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), vigilar);
    const QMetaObject::Connection datos =
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), vigilar);

    if (!reply->isFinished())
        co_await reply.get();
    limite.reset();
    // The reply outlives this call until the event loop deletes it.
    QObject::disconnect(cabeceras);
    QObject::disconnect(datos);

    if (vencida)
        throw porTiempo;
    if (demasiado || reply->bytesAvailable() > topeDe(p))
        throw RespuestaDemasiadoGrande(p.uri.path());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !esRespuestaEntera(reply->error(), status.toInt()))
        throw TransportException(p.uri.path(), causaDe(reply->error()));

    Respuesta r;
    r.status = status.toInt();
    r.uri = p.uri;
    for (const auto &[nombre, valor] : reply->rawHeaderPairs())
        r.headers.append({nombre.toLower(), valor});
    r.body = reply->readAll();
    if (cuerpoIncompleto(*reply, p.metodo, r.status, r.body.size()))
        throw TransportException(p.uri.path(), u"respuesta incompleta"_s);
    co_return r;
}

QCoro::Task<Respuesta> enviar(Peticion p) {
    const Session &s = Session::current();
    const std::optional<QString> tokenUsado = s.authToken;
    const quint64 epocaUsada = Session::epoca();
    Respuesta r = co_await enviarUnaVez(p);
    if (r.status != 401 || !p.withSession || p.renovando)
        co_return r;
    // A 401 refused under another session (signed out, or someone else signed in) is not resent.
    if (Session::epoca() != epocaUsada)
        co_return r;
    const bool otraVez = co_await SessionRenewal::tryRenew(tokenUsado);
    if (!otraVez || Session::epoca() != epocaUsada)
        co_return r;
    co_return co_await enviarUnaVez(p);
}

// `destino` says where a request of any verb goes and which headers it carries.
Peticion preparar(QByteArray metodo, const QString &path, const OpcionesGet &destino,
                  std::optional<QByteArray> body) {
    auto &e = estado();
    const QString base = !destino.server.isEmpty() ? destino.server : e.servidor.value_or(QString());
    if (base.isEmpty())
        throw StateError(sinServidor);
    Peticion p;
    p.metodo = std::move(metodo);
    p.uri = construirUri(base, path, destino.query);
    p.withClient = destino.withClient;
    p.withSession = destino.withSession;
    p.renovando = destino.renovando;
    p.pdf = destino.pdf;
    p.body = std::move(body);
    return p;
}

} // namespace

std::optional<QByteArray> Respuesta::header(QByteArrayView nombre) const {
    const QByteArray buscado = nombre.toByteArray().toLower();
    for (const auto &[k, v] : headers)
        if (k == buscado)
            return v;
    return std::nullopt;
}

QCoro::Task<Respuesta> HttpClientApi::get(QString path, OpcionesGet o) {
    Peticion p = preparar("GET", path, o, std::nullopt);
    co_return co_await enviar(std::move(p));
}

QCoro::Task<Respuesta> HttpClientApi::post(QString path, OpcionesPost o) {
    std::optional<QByteArray> body;
    if (o.body)
        body = o.body->utf8();
    const OpcionesGet destino{.withSession = o.withSession, .renovando = o.renovando};
    Peticion p = preparar("POST", path, destino, std::move(body));
    co_return co_await enviar(std::move(p));
}

QCoro::Task<Respuesta> HttpClientApi::patch(QString path, CuerpoJson body) {
    const OpcionesGet destino{.withSession = true};
    Peticion p = preparar("PATCH", path, destino, body.utf8());
    co_return co_await enviar(std::move(p));
}

QCoro::Task<Respuesta> HttpClientApi::delete_(QString path) {
    const OpcionesGet destino{.withSession = true};
    Peticion p = preparar("DELETE", path, destino, std::nullopt);
    co_return co_await enviar(std::move(p));
}

QCoro::Task<Respuesta> HttpClientApi::head(QString path) {
    const OpcionesGet destino{.withSession = true};
    Peticion p = preparar("HEAD", path, destino, std::nullopt);
    co_return co_await enviar(std::move(p));
}

void HttpClientApi::ensureSuccess(const Respuesta &r) {
    if (r.status < 200 || r.status > 299)
        throw ApiException(r.status, r.uri);
}

Json HttpClientApi::readObject(const Respuesta &r) {
    ensureSuccess(r);
    return Json::decode(r.body);
}

JsonValor HttpClientApi::readValue(const Respuesta &r) {
    ensureSuccess(r);
    return JsonValor::parse(r.body);
}

std::optional<QString> HttpClientApi::servidorEnlazado() {
    return estado().servidor;
}

bool HttpClientApi::enlazar(const QString &base) {
    if (!esServidorSeguro(QUrl(base, QUrl::StrictMode)))
        return false;
    estado().servidor = base;
    return true;
}

std::optional<QString> HttpClientApi::clientId() {
    return estado().clientId;
}
std::optional<QString> HttpClientApi::clientSecret() {
    return estado().clientSecret;
}

void HttpClientApi::setIdentidad(QString clientId, QString clientSecret) {
    estado().clientId = std::move(clientId);
    estado().clientSecret = std::move(clientSecret);
}

bool HttpClientApi::esServidorSeguro(const QUrl &base) {
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty())
        return false;
    if (base.scheme() == u"https")
        return true;
    if (base.scheme() != u"http")
        return false;
    if (base.host() == u"localhost")
        return true;
    const QHostAddress a(base.host());
    return !a.isNull() && a.isLoopback();
}

bool HttpClientApi::esDireccionWeb(const QUrl &url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

QString HttpClientApi::segmento(const QString &identificador) {
    if (identificador.isEmpty() || identificador == u"." || identificador == u"..")
        throw StateError(u"Identificador no válido para una ruta."_s);
    return QString::fromLatin1(QUrl::toPercentEncoding(identificador));
}

QNetworkAccessManager &HttpClientApi::client() {
    auto &e = estado();
    if (!e.client) {
        e.client = new QNetworkAccessManager(QCoreApplication::instance());
        e.client->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        e.client->setAutoDeleteReplies(false);
    }
    return *e.client;
}

void HttpClientApi::cerrarElCliente() {
    delete estado().client.data();
}

void paraPruebas::fijarTopesDelCuerpo(qint64 cuerpo, qint64 pdf) {
    topesDePrueba() = {cuerpo, pdf};
}

void paraPruebas::reiniciarHttp() {
    topesDePrueba() = {};
    auto &e = estado();
    e.servidor.reset();
    e.clientId.reset();
    e.clientSecret.reset();
}

} // namespace svc
