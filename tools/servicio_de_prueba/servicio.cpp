#include "servicio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

QByteArray nombreDelMetodo(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "?";
    }
}

QByteArray aBytes(const boost::json::value &v) {
    const std::string s = boost::json::serialize(v);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::optional<QByteArray> buscar(const Cabeceras &cabeceras, QByteArrayView nombre) {
    for (const auto &[k, v] : cabeceras)
        if (QByteArrayView(k).compare(nombre, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> PeticionRegistrada::cabecera(QByteArrayView nombre) const {
    return buscar(cabeceras, nombre);
}
std::optional<QByteArray> Peticion::cabecera(QByteArrayView nombre) const {
    return buscar(cabeceras, nombre);
}

QString Peticion::enConsulta(const QString &clave) const {
    for (const auto &[k, v] : consulta)
        if (k == clave)
            return v;
    return {};
}

bool Peticion::tieneEnConsulta(const QString &clave) const {
    for (const auto &[k, v] : consulta)
        if (k == clave)
            return true;
    return false;
}

boost::json::object Peticion::json() const {
    boost::json::error_code ec;
    auto v = boost::json::parse(
        boost::json::string_view(cuerpo.constData(), static_cast<size_t>(cuerpo.size())), ec);
    if (ec || !v.is_object())
        return {};
    return v.get_object();
}

boost::json::value texto(const QString &s) {
    const QByteArray u = s.toUtf8();
    return boost::json::value(boost::json::string_view(u.constData(), static_cast<size_t>(u.size())));
}

QString desdeJson(const boost::json::value &v) {
    if (!v.is_string())
        return {};
    const auto &s = v.get_string();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

boost::json::object mensaje(const QString &t, int tipo) {
    boost::json::object m;
    m["TextMessage"] = texto(t);
    m["MessageType"] = tipo;
    m["Title"] = nullptr;
    return m;
}

Respuesta Respuesta::json(const boost::json::value &valor, int estado) {
    Respuesta r;
    r.estado = estado;
    r.cuerpo = aBytes(valor);
    return r;
}

Respuesta Respuesta::sobre(const boost::json::value &data, const boost::json::array &mensajes, int estado) {
    boost::json::object o;
    o["Messages"] = mensajes;
    o["Data"] = data;
    return json(o, estado);
}

Respuesta Respuesta::rechazo(const QString &t, int estado) {
    boost::json::array m;
    m.push_back(mensaje(t, 1));
    return sobre(nullptr, m, estado);
}

Respuesta Respuesta::vacia(int estado) {
    Respuesta r;
    r.estado = estado;
    r.tipo.clear();
    return r;
}

ServicioDePrueba::ServicioDePrueba(QObject *parent) : QAbstractHttpServer(parent) {
    const QByteArray secreto = qgetenv("TAVIA_CLIENT_SECRET");
    if (!secreto.isEmpty())
        _clientSecret = QString::fromUtf8(secreto);
    const QByteArray codigo = qgetenv("TAVIA_CODIGO_DE_VALIDACION");
    if (!codigo.isEmpty())
        _codigoDeValidacion = QString::fromUtf8(codigo);
    registrarAreas(*this);
}

ServicioDePrueba::~ServicioDePrueba() = default;

bool ServicioDePrueba::escuchar(quint16 puertoApi) {
    for (int i = 0; i < 3; ++i) {
        auto *tcp = new QTcpServer(this);
        const quint16 pedido = puertoApi ? static_cast<quint16>(puertoApi + i) : 0;
        if (!tcp->listen(QHostAddress::LocalHost, pedido)) {
            delete tcp;
            return false;
        }
        _puertos[i] = tcp->serverPort();
        bind(tcp);
    }
    return true;
}

QString ServicioDePrueba::baseApi() const {
    return u"http://127.0.0.1:%1"_s.arg(_puertos[0]);
}
QString ServicioDePrueba::baseDirectorio() const {
    return u"http://127.0.0.1:%1"_s.arg(_puertos[1]);
}
QString ServicioDePrueba::baseSitio() const {
    return u"http://127.0.0.1:%1"_s.arg(_puertos[2]);
}

void ServicioDePrueba::ruta(Base base, const QByteArray &metodo, const QString &patron, Manejador manejador) {
    // Newest first, so that a test can put its own answer over an area's route.
    _rutas.prepend({base, metodo, patron.split(u'/', Qt::SkipEmptyParts), std::move(manejador)});
}

void ServicioDePrueba::fallar(const QString &ruta, Falla falla) {
    _fallas.insert(ruta, falla);
    _fallasUsadas.remove(ruta);
}

void ServicioDePrueba::sinFallas() {
    _fallas.clear();
    _fallasUsadas.clear();
}

std::optional<Falla> Falla::deNombre(const QString &nombre) {
    static const QHash<QString, Tipo> porNombre{
        {u"colgar"_s, colgar},
        {u"401-una-vez"_s, no401UnaVez},
        {u"401-siempre"_s, no401Siempre},
        {u"500"_s, error500},
        {u"sobre-con-error"_s, sobreConErrores},
        {u"json-roto"_s, jsonRoto},
        {u"tipos-equivocados"_s, tiposEquivocados},
        {u"cortar"_s, cortar},
    };
    // The number after a fault's "name:", from 0 up; none when there is none.
    const auto numeroTras = [&nombre](QStringView prefijo) -> std::optional<qint64> {
        bool ok = false;
        const qint64 n = QStringView(nombre).mid(prefijo.size()).toLongLong(&ok);
        return ok && n >= 0 ? std::optional(n) : std::nullopt;
    };
    if (nombre.startsWith(u"retraso:")) {
        const auto ms = numeroTras(u"retraso:");
        if (!ms || *ms > std::numeric_limits<int>::max())
            return std::nullopt;
        return Falla{retraso, static_cast<int>(*ms)};
    }
    if (nombre.startsWith(u"inflar:")) {
        // Well past any cap of the client's, and a body this process can still hold.
        constexpr qint64 kMasQueEsto = qint64(1) << 30;
        const auto bytes = numeroTras(u"inflar:");
        return bytes && *bytes <= kMasQueEsto ? std::optional(Falla{inflar, 0, *bytes}) : std::nullopt;
    }
    const auto it = porNombre.constFind(nombre);
    if (it == porNombre.constEnd())
        return std::nullopt;
    return Falla{*it, 0};
}

namespace {

// Lengthens the body with blanks to `bytes`, and so the one that a long poll gives in the end.
void inflar(Respuesta &r, qint64 bytes) {
    if (r.cuerpo.size() < bytes)
        r.cuerpo.append(QByteArray(bytes - r.cuerpo.size(), ' '));
    if (r.sondeo)
        r.sondeo = [sondeo = std::move(r.sondeo), bytes]() {
            std::optional<Respuesta> y = sondeo();
            if (y)
                inflar(*y, bytes);
            return y;
        };
}

} // namespace

std::optional<QString> ServicioDePrueba::fallarSegun(const QString &ruta, const QString &nombre) {
    if (!ruta.startsWith(u'/') || ruta.contains(u'?') || ruta.contains(u'#'))
        return u"La ruta debe empezar con «/» y no llevar consulta: %1"_s.arg(ruta);
    // Requests are matched by their path as sent, so a typed "ó" or blank must match its encoding.
    QUrl comoSeEnvia;
    comoSeEnvia.setPath(ruta, QUrl::TolerantMode);
    const QString clave = comoSeEnvia.path(QUrl::FullyEncoded);
    if (clave == rutaDeControl)
        return u"La ruta de control no admite fallas."_s;
    if (nombre == u"ninguno") {
        _fallas.remove(clave);
        _fallasUsadas.remove(clave);
        return std::nullopt;
    }
    const auto falla = Falla::deNombre(nombre);
    if (!falla)
        return u"Falla desconocida: %1"_s.arg(nombre);
    fallar(clave, *falla);
    return std::nullopt;
}

bool ServicioDePrueba::puedeControlar(const QHostAddress &cliente) {
    // An IPv4 address carried in IPv6 is judged as the IPv4 address it is.
    bool esIPv4 = false;
    const quint32 ipv4 = cliente.toIPv4Address(&esIPv4);
    return esIPv4 ? QHostAddress(ipv4).isLoopback() : cliente.isLoopback();
}

Respuesta ServicioDePrueba::controlar(const QHttpServerRequest &request, const QTcpSocket &socket) {
    const auto error = [](const QString &t, int estado) {
        return Respuesta::json(boost::json::object{{"error", texto(t)}}, estado);
    };
    if (!puedeControlar(socket.peerAddress()))
        return error(u"Las fallas solo se cambian desde esta misma máquina."_s, 403);
    if (request.method() != QHttpServerRequest::Method::Post) {
        Respuesta r = error(u"Use POST."_s, 405);
        r.cabeceras.append({QByteArray("Allow"), QByteArray("POST")});
        return r;
    }
    boost::json::error_code ec;
    const QByteArray cuerpo = request.body();
    const auto orden = boost::json::parse(
        boost::json::string_view(cuerpo.constData(), static_cast<size_t>(cuerpo.size())), ec);
    const auto *o = !ec ? orden.if_object() : nullptr;
    if (!o || !o->contains("ruta") || !o->at("ruta").is_string() || !o->contains("fallo") ||
        !o->at("fallo").is_string())
        return error(u"Se espera {\"ruta\": \"/api/…\", \"fallo\": \"…\"}."_s, 400);
    const QString ruta = desdeJson(o->at("ruta"));
    const QString fallo = desdeJson(o->at("fallo"));
    if (const auto rechazo = fallarSegun(ruta, fallo))
        return error(*rechazo, 400);
    return Respuesta::json(boost::json::object{{"ruta", texto(ruta)}, {"fallo", texto(fallo)}});
}

QList<PeticionRegistrada> ServicioDePrueba::registroDe(const QString &ruta) const {
    QList<PeticionRegistrada> r;
    for (const auto &p : _registro)
        if (p.ruta == ruta)
            r.append(p);
    return r;
}

QString ServicioDePrueba::emitirToken(const QString &usuario, qint64 organizacion) {
    const QString token =
        u"tok-%1-%2"_s.arg(++_serieDeTokens).arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    _tokens.insert(token, {usuario, organizacion});
    return token;
}

void ServicioDePrueba::caducarTokens() {
    _tokens.clear();
}

std::optional<Respuesta> ServicioDePrueba::exigirIdentidad(const Peticion &p) const {
    if (p.cabecera("ClientId") != QByteArray("tavia-app") ||
        p.cabecera("ClientSecret") != _clientSecret.toUtf8())
        return Respuesta::rechazo(u"Aplicación no autorizada."_s, 401);
    return std::nullopt;
}

std::optional<Respuesta> ServicioDePrueba::exigirSesion(const Peticion &p, SesionDePrueba *sesion) const {
    if (auto r = exigirIdentidad(p))
        return r;
    const auto token = p.cabecera("AuthToken");
    if (!token)
        return Respuesta::rechazo(u"Sesión no válida."_s, 401);
    const auto it = _tokens.constFind(QString::fromUtf8(*token));
    if (it == _tokens.constEnd())
        return Respuesta::rechazo(u"La sesión venció."_s, 401);
    if (sesion) {
        *sesion = *it;
        bool ok = false;
        const qint64 org = p.cabecera("CurrentOrganizationId").value_or("0").toLongLong(&ok);
        if (ok && org != 0)
            sesion->organizacion = org;
    }
    return std::nullopt;
}

boost::json::value ServicioDePrueba::fixture(const QString &ruta) {
    QFile f(u":/servicio/fixtures/"_s + ruta);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("Falta el fixture %s", qPrintable(ruta));
    const QByteArray b = f.readAll();
    return boost::json::parse(boost::json::string_view(b.constData(), static_cast<size_t>(b.size())));
}

boost::json::object &ServicioDePrueba::estado(const QString &area) {
    return _estado[area];
}
void ServicioDePrueba::reiniciarEstado() {
    _estado.clear();
    _tokens.clear();
}

Respuesta ServicioDePrueba::despachar(Peticion &p) {
    for (const auto &r : _rutas) {
        if (r.base != p.base || r.metodo != p.metodo || r.segmentos.size() != p.segmentos.size())
            continue;
        QHash<QString, QString> parametros;
        bool coincide = true;
        for (qsizetype i = 0; i < r.segmentos.size() && coincide; ++i) {
            const QString &s = r.segmentos[i];
            if (s.startsWith(u'{') && s.endsWith(u'}'))
                parametros.insert(s.mid(1, s.size() - 2), p.segmentos[i]);
            else if (s.compare(p.segmentos[i], Qt::CaseInsensitive) != 0)
                coincide = false;
        }
        if (!coincide)
            continue;
        p.parametros = std::move(parametros);
        return r.manejador(p);
    }
    return Respuesta::rechazo(u"No existe la ruta."_s, 404);
}

bool ServicioDePrueba::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    Peticion p;
    p.metodo = nombreDelMetodo(request.method());
    p.ruta = request.url().path(QUrl::FullyEncoded);
    for (const auto &s : p.ruta.split(u'/', Qt::SkipEmptyParts))
        p.segmentos.append(QUrl::fromPercentEncoding(s.toUtf8()));
    // Form encoding sends a blank as "+"; read it back as a blank.
    const QString crudaConsulta = request.url().query(QUrl::FullyEncoded);
    for (const auto &par : crudaConsulta.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype igual = par.indexOf(u'=');
        QString k = igual < 0 ? par : par.left(igual);
        QString v = igual < 0 ? QString() : par.mid(igual + 1);
        k.replace(u'+', u' ');
        v.replace(u'+', u' ');
        p.consulta.append({QUrl::fromPercentEncoding(k.toUtf8()), QUrl::fromPercentEncoding(v.toUtf8())});
    }
    p.cuerpo = request.body();
    for (const auto &h : request.headers())
        p.cabeceras.append({h.first, h.second});
    const quint16 puerto = socket->localPort();
    p.base = puerto == _puertos[1] ? Base::directorio : puerto == _puertos[2] ? Base::sitio : Base::api;
    // Control requests are neither faulted nor logged: tests read the log as the client's calls.
    if (p.base == Base::api && p.ruta == rutaDeControl) {
        responder(request, socket, controlar(request, *socket), p.metodo == "HEAD");
        return true;
    }

    _registro.append(
        {p.metodo, p.ruta, request.url().query(QUrl::FullyEncoded), p.cabeceras, p.cuerpo, p.base});

    Respuesta r;
    const auto falla = _fallas.constFind(p.ruta);
    if (falla != _fallas.constEnd()) {
        int &usadas = _fallasUsadas[p.ruta];
        ++usadas;
        switch (falla->tipo) {
        case Falla::colgar: {
            // Keep the responder alive and never answer; it goes when the client leaves.
            auto *res = new QHttpServerResponder(makeResponder(request, socket));
            QObject::connect(socket, &QObject::destroyed, [res] { delete res; });
            return true;
        }
        case Falla::no401UnaVez:
            r = usadas == 1 ? Respuesta::rechazo(u"La sesión venció."_s, 401) : despachar(p);
            break;
        case Falla::no401Siempre:
            r = Respuesta::rechazo(u"La sesión venció."_s, 401);
            break;
        case Falla::error500:
            r = Respuesta::rechazo(u"Error interno del servidor."_s, 500);
            break;
        case Falla::sobreConErrores:
            r = Respuesta::rechazo(u"No pudimos atender la solicitud."_s);
            break;
        case Falla::jsonRoto:
            r = despachar(p);
            r.cuerpo = "{\"Messages\": [{\"TextMessage\": \"a";
            break;
        case Falla::tiposEquivocados:
            r = Respuesta::json(boost::json::object{{"Messages", 5}, {"Data", "x"}});
            break;
        case Falla::retraso:
            r = despachar(p);
            r.retrasoMs = falla->retrasoMs;
            break;
        case Falla::cortar:
            r = despachar(p);
            r.cortada = true;
            break;
        case Falla::inflar:
            r = despachar(p);
            inflar(r, falla->bytes);
            break;
        }
    } else {
        r = despachar(p);
    }
    responder(request, socket, std::move(r), p.metodo == "HEAD");
    return true;
}

void ServicioDePrueba::responder(const QHttpServerRequest &request, QTcpSocket *socket, Respuesta r,
                                 bool esHead) {
    // A responder that writes after its client left crashes in Qt 6.4: keep a guard on the socket.
    QPointer<QTcpSocket> guardia(socket);
    auto res = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto escribir = [guardia, res, esHead](const Respuesta &x) {
        if (!guardia || guardia->state() != QAbstractSocket::ConnectedState)
            return;
        res->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(x.estado));
        if (!x.tipo.isEmpty())
            res->writeHeader("Content-Type", x.tipo);
        for (const auto &[k, v] : x.cabeceras)
            res->writeHeader(k, v);
        const bool cortar = x.cortada && !esHead;
        // A cut answer always promises more than it sends, even with an empty body.
        const qsizetype prometidos = cortar ? std::max<qsizetype>(x.cuerpo.size(), 1) : x.cuerpo.size();
        const qsizetype enviados = cortar ? x.cuerpo.size() / 2 : x.cuerpo.size();
        res->writeHeader("Content-Length", QByteArray::number(esHead ? 0 : prometidos));
        if (!esHead && enviados > 0)
            res->writeBody(x.cuerpo.constData(), enviados);
        else
            res->writeBody("", 0);
        if (cortar && !x.sinCerrar)
            guardia->disconnectFromHost();
    };
    auto despues = [this, guardia, escribir](Respuesta x) {
        if (!x.sondeo) {
            escribir(x);
            return;
        }
        // Long poll: ask again until there is an answer or the time is up.
        auto inicio = std::make_shared<QElapsedTimer>();
        inicio->start();
        auto temporizador = new QTimer(this);
        temporizador->setInterval(x.sondeoCadaMs);
        auto base = std::make_shared<Respuesta>(std::move(x));
        auto paso = [guardia, escribir, base, inicio, temporizador]() {
            if (!guardia) {
                temporizador->deleteLater();
                return;
            }
            std::optional<Respuesta> y = base->sondeo();
            if (!y && inicio->elapsed() < base->sondeoHastaMs)
                return;
            temporizador->stop();
            temporizador->deleteLater();
            Respuesta fin = y ? *y : *base;
            fin.sondeo = nullptr;
            escribir(fin);
        };
        QObject::connect(temporizador, &QTimer::timeout, this, paso);
        temporizador->start();
        paso();
    };
    if (r.retrasoMs > 0) {
        const int ms = r.retrasoMs;
        // Precise, so that an answer delayed by `ms` never comes sooner.
        QTimer::singleShot(ms, Qt::PreciseTimer, this,
                           [despues, r = std::move(r)]() mutable { despues(std::move(r)); });
    } else {
        despues(std::move(r));
    }
}

void ServicioDePrueba::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    responder(request, socket, Respuesta::rechazo(u"No existe la ruta."_s, 404), false);
}

} // namespace prueba
