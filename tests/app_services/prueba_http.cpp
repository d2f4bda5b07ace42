/*
 * Tests `HttpClientApi` from the outside: which headers a call carries, when a 401 renews the
 * session and resends, how time and size limits end a call, and which paths, servers and redirects
 * are accepted. A test registers routes or faults on the fake server of `pruebas::Entorno`, starts
 * the call, waits for it with `pruebas::esperar` and then reads the fake's record. Tests about
 * overlapping events keep the task and wait for it later, so that something can happen while the
 * request is out. The session, the bound server, the limits and the renewal callbacks are static
 * state, which has to be set before the call starts.
 */
#include "entorno.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"
#include "security/session.h"
#include "security/session_renewal.h"
#include "utilities/http_client_api.h"
#include "utilities/request_timeout.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;
using svc::HttpClientApi;

namespace {

// Keeps the headers the client decides on and drops those the network library adds, such as Host.
// Names are put in lower case but stay in the order received, so comparisons with this list depend
// on the order.
QByteArrayList nombres(const prueba::PeticionRegistrada &p) {
    QByteArrayList r;
    for (const auto &[k, v] : p.cabeceras)
        if (k.compare("authTypeToken", Qt::CaseInsensitive) == 0 ||
            k.compare("ClientId", Qt::CaseInsensitive) == 0 ||
            k.compare("ClientSecret", Qt::CaseInsensitive) == 0 ||
            k.compare("AuthToken", Qt::CaseInsensitive) == 0 ||
            k.compare("CurrentOrganizationId", Qt::CaseInsensitive) == 0 ||
            k.compare("Content-Type", Qt::CaseInsensitive) == 0)
            r.append(k.toLower());
    return r;
}

// The accented letter is there to show how text is encoded in the body.
svc::CuerpoJson cuerpo() {
    svc::CuerpoJson c;
    c.poner("Texto", u"prescripción"_s);
    return c;
}

// A route that refuses with 401 unless the request carries a token the fake issued.
void rutaConSesion(prueba::ServicioDePrueba &s, const QString &ruta, int retrasoMs = 0) {
    // `exigirSesion` gives the refusal to send, or nothing when the token is good, and then `true`
    // is answered. The route keeps `s` by reference, which holds because `s` is the server that
    // owns the route.
    s.ruta(Base::api, "GET", ruta, [&s, retrasoMs](const Peticion &p) {
        Respuesta r = s.exigirSesion(p).value_or(Respuesta::sobre(true));
        r.retrasoMs = retrasoMs;
        return r;
    });
}

// A server of the test's own that answers any request with status 200 and a body of `largo` bytes
// (negative: without end, until the client leaves) without announcing its length, and closes.
class ServidorSinLargo : public QTcpServer {
public:
    explicit ServidorSinLargo(qint64 largo) : _largo(largo) {
        // One signal may stand for several waiting connections, so they are taken until none is
        // left.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                _atender(s);
        });
    }

private:
    // Serves one connection. Its progress lives in `enviados`, shared by the handlers below
    // because they outlive this function: -1 while the request is incomplete, then 0, then the
    // bytes of body written.
    void _atender(QTcpSocket *s) {
        // The socket is also the context of the other handlers, so they are disconnected when it
        // is deleted.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto enviados = std::make_shared<qint64>(-1); // -1: the request is not whole yet
        const auto seguir = [this, s, enviados] {
            // A little at a time, so that the answer keeps coming while the client reads it.
            while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024) {
                // Closing is the only mark of the end, as no length was announced.
                // `disconnectFromHost` first sends what is still waiting to be written.
                if (_largo >= 0 && *enviados >= _largo) {
                    s->disconnectFromHost();
                    return;
                }
                // With a length of 4097 the first piece is min(65536, 4097) = 4097 bytes, and the
                // next turn closes. Without end, pieces of 64 KiB are added until 256 KiB are
                // waiting, which keeps this side's memory bounded too.
                const qint64 trozo = _largo < 0 ? 64 * 1024 : std::min<qint64>(64 * 1024, _largo - *enviados);
                s->write(QByteArray(trozo, ' '));
                *enviados += trozo;
            }
        };
        connect(s, &QTcpSocket::readyRead, s, [s, enviados, seguir] {
            // `peek` leaves the bytes in place, so a request that arrives in pieces is looked at
            // again from its start until the blank line that ends its headers shows up. Once the
            // answer has begun, further data is ignored.
            if (*enviados >= 0 || !s->peek(s->bytesAvailable()).contains("\r\n\r\n"))
                return;
            s->readAll();
            // With no Content-Length, HTTP takes the body to last until the connection closes.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            *enviados = 0;
            seguir();
        });
        // Goes on as the client takes data; this is what keeps an endless body coming.
        connect(s, &QTcpSocket::bytesWritten, s, [enviados, seguir] {
            if (*enviados >= 0)
                seguir();
        });
    }

    qint64 _largo = 0;
};

// How often the renewer and the failure callback ran. The tests' callbacks hold it by reference,
// so it is declared before them and outlives the call.
struct Contadores {
    int renovaciones = 0;
    int fallos = 0;
};

} // namespace

// QtTest runs these slots as tests; one with a `_data` partner runs once per row of that table.
class PruebaHttp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cabeceras_data();
    void cabeceras();
    void sinServidorEnlazado();
    void tiempoAgotado();
    void respuestaATiempoNoDejaTemporizador();
    void dosRechazosUnaSolaRenovacion();
    void tokenYaCambiado();
    void rechazoTrasReenvio();
    void renovacionFallida();
    void rechazoSinCabecerasDeSesion();
    void rechazoDeOtraSesion();
    void lectores();
    void consulta();
    void rutasRechazadas_data();
    void rutasRechazadas();
    void servidoresPermitidos_data();
    void servidoresPermitidos();
    void otroServidorSinIdentidad();
    void errorDeTransporte();
    void cuerpoCortado_data();
    void cuerpoCortado();
    void redireccion_data();
    void redireccion();
    void cuerpoDemasiadoGrande_data();
    void cuerpoDemasiadoGrande();
};

void PruebaHttp::cabeceras_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("conToken");
    // In the order in which they are sent, as `nombres` keeps it.
    QTest::addColumn<QByteArrayList>("esperadas");
    QTest::newRow("get sin identidad") << u"getNada"_s << true << QByteArrayList{"authtypetoken"};
    QTest::newRow("get con identidad")
        << u"get"_s << true << QByteArrayList{"authtypetoken", "clientid", "clientsecret"};
    // The user is signed in here, yet the call did not ask for the session, so neither token nor
    // organization goes out.
    QTest::newRow("post con cuerpo sin sesion")
        << u"post"_s << true << QByteArrayList{"authtypetoken", "clientid", "clientsecret", "content-type"};
    QTest::newRow("post de sesion") << u"postSesion"_s << true
                                    << QByteArrayList{"authtypetoken",         "clientid",
                                                      "clientsecret",          "authtoken",
                                                      "currentorganizationid", "content-type"};
    // Signed out, the token header is left out altogether, not sent empty, while the organization
    // is still sent. `delete_`, `patch` and `head` carry the session without being asked to.
    QTest::newRow("sesion sin token")
        << u"delete"_s << false
        << QByteArrayList{"authtypetoken", "clientid", "clientsecret", "currentorganizationid"};
    QTest::newRow("patch") << u"patch"_s << true << QByteArrayList{"authtypetoken",         "clientid",
                                                                   "clientsecret",          "authtoken",
                                                                   "currentorganizationid", "content-type"};
    // No body, so no content type.
    QTest::newRow("head") << u"head"_s << true
                          << QByteArrayList{"authtypetoken", "clientid", "clientsecret", "authtoken",
                                            "currentorganizationid"};
}

void PruebaHttp::cabeceras() {
    QFETCH(QString, caso);
    QFETCH(bool, conToken);
    QFETCH(QByteArrayList, esperadas);
    pruebas::Entorno e;
    // The same path answers five methods, so the row alone decides what is tested.
    for (const QByteArray m : {"GET", "POST", "PATCH", "DELETE", "HEAD"})
        e.servicio().ruta(Base::api, m, u"/api/prueba/eco"_s,
                          [](const Peticion &) { return Respuesta::sobre(true); });
    if (conToken)
        e.iniciarSesion();
    const QString ruta = u"/api/prueba/eco"_s;
    svc::Respuesta r;
    if (caso == u"getNada")
        r = pruebas::esperar(HttpClientApi::get(ruta, {.withClient = false}));
    else if (caso == u"get")
        r = pruebas::esperar(HttpClientApi::get(ruta));
    else if (caso == u"post")
        r = pruebas::esperar(HttpClientApi::post(ruta, {.body = cuerpo()}));
    else if (caso == u"postSesion")
        r = pruebas::esperar(HttpClientApi::post(ruta, {.body = cuerpo(), .withSession = true}));
    else if (caso == u"delete")
        r = pruebas::esperar(HttpClientApi::delete_(ruta));
    else if (caso == u"patch")
        r = pruebas::esperar(HttpClientApi::patch(ruta, cuerpo()));
    else if (caso == u"head")
        r = pruebas::esperar(HttpClientApi::head(ruta));
    QCOMPARE(r.status, 200);
    const auto registro = e.servicio().registroDe(ruta);
    // One request: an answer of 200 is not followed by a resend.
    QCOMPARE(registro.size(), 1);
    QCOMPARE(nombres(registro[0]), esperadas);
    const auto &p = registro[0];
    // Checked for every row, as this header goes out even without identity or session.
    QCOMPARE(p.cabecera("authTypeToken"), QByteArray("XAMARIN"));
    if (esperadas.contains("clientid")) {
        QCOMPARE(p.cabecera("ClientId"), QByteArray("tavia-app"));
        QCOMPARE(p.cabecera("ClientSecret"), e.servicio().clientSecret().toUtf8());
    }
    // An organization of 0 is sent as "0", with or without a token, and is not treated as missing.
    if (esperadas.contains("currentorganizationid"))
        QCOMPARE(p.cabecera("CurrentOrganizationId"), QByteArray("0"));
    if (esperadas.contains("content-type")) {
        QCOMPARE(p.cabecera("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(p.cuerpo, QByteArray(R"({"Texto":"prescripción"})"));
    }
}

void PruebaHttp::sinServidorEnlazado() {
    pruebas::Entorno e(false);
    try {
        pruebas::esperar(HttpClientApi::get(u"/api/config"_s));
        // Reached only when the call raised nothing, which is the failure here.
        QFAIL("sin error");
    } catch (const svc::StateError &error) {
        QCOMPARE(error.mensaje(),
                 u"No hay servidor enlazado: falta resolver el ambiente (DirectorioDeAmbientes)."_s);
    }
    // The error comes before any request is sent.
    QVERIFY(e.servicio().registro().isEmpty());
}

void PruebaHttp::tiempoAgotado() {
    pruebas::Entorno e;
    e.servicio().ruta(Base::api, "GET", u"/api/radar/tablero"_s,
                      [](const Peticion &) { return Respuesta::sobre(true); });
    // The fake takes the request and leaves it unanswered, so only the client's limit can end the
    // call.
    e.servicio().fallar(u"/api/radar/tablero"_s, {prueba::Falla::colgar});
    // Shortens the real wait to 200 ms so that the test does not last the full limit.
    svc::paraPruebas::fijarTopeDeLasLlamadas(200);
    svc::Query q;
    q.append({u"desde"_s, u"3"_s});
    try {
        pruebas::esperar(HttpClientApi::get(u"/api/radar/tablero"_s, {.query = q, .withSession = true}));
        QFAIL("sin error");
    } catch (const svc::TimeoutException &error) {
        // The text still says 30 s: the shortened limit changes the wait, not what is reported.
        // The path is given without its query.
        QCOMPARE(error.mensaje(), u"La llamada a /api/radar/tablero pasó de 30 s."_s);
        QCOMPARE(error.segundos(), 30);
    }
    // The timer that fired must be gone too, not just those of calls answered in time.
    QCOMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

void PruebaHttp::respuestaATiempoNoDejaTemporizador() {
    pruebas::Entorno e;
    e.servicio().ruta(Base::api, "GET", u"/api/lento"_s, [](const Peticion &) {
        Respuesta r = Respuesta::sobre(true);
        // The delay makes the call really wait with its timer running; an instant answer would
        // show little.
        r.retrasoMs = 100;
        return r;
    });
    // The limit is far beyond what the answer takes on any machine: the answer must arrive first.
    svc::paraPruebas::fijarTopeDeLasLlamadas(pruebas::kEspera);
    const auto r = pruebas::esperar(HttpClientApi::get(u"/api/lento"_s));
    QCOMPARE(r.status, 200);
    // No timer outlives the answer, so nothing can fire later.
    QCOMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
    // Keeps the event loop turning a while longer, so that anything left over would have the
    // chance to act.
    QTest::qWait(200);
    QCOMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

void PruebaHttp::dosRechazosUnaSolaRenovacion() {
    pruebas::Entorno e;
    rutaConSesion(e.servicio(), u"/api/a"_s);
    rutaConSesion(e.servicio(), u"/api/b"_s);
    e.iniciarSesion();
    // The server forgets the tokens while the client still holds its own, so both calls below are
    // refused with 401.
    e.servicio().caducarTokens();
    Contadores c;
    QString nuevo;
    // Sleeping 100 ms keeps the renewal in progress while the other refusal arrives; that one has
    // to join it and not start a second.
    svc::SessionRenewal::setRenovador([&]() -> QCoro::Task<bool> {
        ++c.renovaciones;
        co_await QCoro::sleepFor(100ms);
        nuevo = e.servicio().emitirToken(u"ana.torres@torresasociados.ec"_s, 0);
        // The renewer itself stores the new token: returning true only says that it is there to be
        // used.
        svc::Session::current().authToken = nuevo;
        co_return true;
    });
    // Both calls start here, before either is waited for, so they are out at the same time.
    auto a = HttpClientApi::get(u"/api/a"_s, {.withSession = true});
    auto b = HttpClientApi::get(u"/api/b"_s, {.withSession = true});
    const auto ra = pruebas::esperar(std::move(a));
    const auto rb = pruebas::esperar(std::move(b));
    QCOMPARE(ra.status, 200);
    QCOMPARE(rb.status, 200);
    QCOMPARE(c.renovaciones, 1);
    for (const QString &ruta : {u"/api/a"_s, u"/api/b"_s}) {
        const auto reg = e.servicio().registroDe(ruta);
        // Two requests for each path: the refused one and its resend, which carries the new token.
        QCOMPARE(reg.size(), 2);
        QCOMPARE(reg[1].cabecera("AuthToken"), nuevo.toUtf8());
    }
}

void PruebaHttp::tokenYaCambiado() {
    pruebas::Entorno e;
    int llamadas = 0;
    e.servicio().ruta(Base::api, "GET", u"/api/a"_s, [&](const Peticion &p) {
        // The first request is refused 150 ms later whatever its token; later ones are judged by
        // their token.
        if (++llamadas == 1) {
            Respuesta r = Respuesta::rechazo(u"La sesión venció."_s, 401);
            r.retrasoMs = 150;
            return r;
        }
        return e.servicio().exigirSesion(p).value_or(Respuesta::sobre(true));
    });
    e.iniciarSesion();
    Contadores c;
    // Would report a failed renewal if it were called; the count below shows that it is not.
    svc::SessionRenewal::setRenovador([&]() -> QCoro::Task<bool> {
        ++c.renovaciones;
        co_return false;
    });
    auto tarea = HttpClientApi::get(u"/api/a"_s, {.withSession = true});
    // The order matters: sent at 0 ms with the old token, new token at 50 ms, refusal at 150 ms.
    // By then the session's token differs from the one refused, so resending is enough.
    QTimer::singleShot(50, [&] { e.iniciarSesion(); }); // another request renewed meanwhile
    const auto r = pruebas::esperar(std::move(tarea));
    QCOMPARE(r.status, 200);
    QCOMPARE(c.renovaciones, 0);
    QCOMPARE(e.servicio().registroDe(u"/api/a"_s).size(), 2);
}

void PruebaHttp::rechazoTrasReenvio() {
    pruebas::Entorno e;
    // Refuses whatever the token, so the resend fails as well.
    e.servicio().ruta(Base::api, "GET", u"/api/a"_s,
                      [](const Peticion &) { return Respuesta::rechazo(u"No."_s, 401); });
    e.iniciarSesion();
    Contadores c;
    svc::SessionRenewal::setRenovador([&]() -> QCoro::Task<bool> {
        ++c.renovaciones;
        svc::Session::current().authToken = u"otro"_s;
        co_return true;
    });
    svc::SessionRenewal::setAlFallarLaRenovacion([&]() -> QCoro::Task<> {
        ++c.fallos;
        co_return;
    });
    const auto r = pruebas::esperar(HttpClientApi::get(u"/api/a"_s, {.withSession = true}));
    QCOMPARE(r.status, 401);
    // The second 401 goes back to the caller as it is. Renewing again for it would loop for as
    // long as the server refuses.
    QCOMPARE(c.renovaciones, 1);
    // The renewal itself worked, so the failure callback, which may sign the user out, must not
    // run.
    QCOMPARE(c.fallos, 0);
    QCOMPARE(e.servicio().registroDe(u"/api/a"_s).size(), 2);
}

void PruebaHttp::renovacionFallida() {
    pruebas::Entorno e;
    rutaConSesion(e.servicio(), u"/api/a"_s);
    rutaConSesion(e.servicio(), u"/api/b"_s);
    e.iniciarSesion();
    e.servicio().caducarTokens();
    Contadores c;
    svc::SessionRenewal::setRenovador([&]() -> QCoro::Task<bool> {
        ++c.renovaciones;
        // Long enough for both refusals to meet the same renewal.
        co_await QCoro::sleepFor(50ms);
        co_return false;
    });
    // Clears the session as an application would, so the second caller finds it gone after the
    // shared failure.
    svc::SessionRenewal::setAlFallarLaRenovacion([&]() -> QCoro::Task<> {
        ++c.fallos;
        svc::Session::clear();
        co_return;
    });
    auto a = HttpClientApi::get(u"/api/a"_s, {.withSession = true});
    auto b = HttpClientApi::get(u"/api/b"_s, {.withSession = true});
    const auto ra = pruebas::esperar(std::move(a));
    const auto rb = pruebas::esperar(std::move(b));
    QCOMPARE(c.renovaciones, 1);
    // Two calls were waiting, but the failure is told once.
    QCOMPARE(c.fallos, 1);
    // Both callers still get their own 401, which the reader turns into an exception.
    for (const auto &r : {ra, rb}) {
        try {
            HttpClientApi::readObject(r);
            QFAIL("sin error");
        } catch (const svc::ApiException &error) {
            QCOMPARE(error.statusCode(), 401);
        }
    }
    // Without a new token there is nothing to resend with.
    QCOMPARE(e.servicio().registroDe(u"/api/a"_s).size(), 1);
}

void PruebaHttp::rechazoSinCabecerasDeSesion() {
    pruebas::Entorno e;
    // Signing in is refused without the call having carried a session, so the 401 says nothing
    // about one and must not set off a renewal.
    e.servicio().fallar(u"/api/account/SignIn"_s, {prueba::Falla::no401Siempre});
    Contadores c;
    // Returns true on purpose: if it ran, the call would go on to a resend instead of ending
    // quietly.
    svc::SessionRenewal::setRenovador([&]() -> QCoro::Task<bool> {
        ++c.renovaciones;
        co_return true;
    });
    const auto r = pruebas::esperar(HttpClientApi::post(u"/api/account/SignIn"_s, {.body = cuerpo()}));
    QCOMPARE(r.status, 401);
    QCOMPARE(c.renovaciones, 0);
    // The re-login's own requests carry the flag and are never renewed either.
    e.servicio().ruta(Base::api, "GET", u"/api/a"_s,
                      [](const Peticion &) { return Respuesta::rechazo(u"No."_s, 401); });
    // Asks for the session, so `renovando` is what holds the renewal back. Without it, a refusal
    // during a renewal would ask for another one.
    const auto r2 =
        pruebas::esperar(HttpClientApi::get(u"/api/a"_s, {.withSession = true, .renovando = true}));
    QCOMPARE(r2.status, 401);
    QCOMPARE(c.renovaciones, 0);
}

void PruebaHttp::rechazoDeOtraSesion() {
    pruebas::Entorno e;
    // The 150 ms leave time for the sign-out at 50 ms to come first.
    e.servicio().ruta(Base::api, "GET", u"/api/a"_s, [](const Peticion &) {
        Respuesta r = Respuesta::rechazo(u"No."_s, 401);
        r.retrasoMs = 150;
        return r;
    });
    e.iniciarSesion();
    Contadores c;
    svc::SessionRenewal::setRenovador([&]() -> QCoro::Task<bool> {
        ++c.renovaciones;
        co_return true;
    });
    svc::SessionRenewal::setAlFallarLaRenovacion([&]() -> QCoro::Task<> {
        ++c.fallos;
        co_return;
    });
    auto tarea = HttpClientApi::get(u"/api/a"_s, {.withSession = true});
    QTimer::singleShot(50, [] { svc::Session::clear(); }); // signed out while the request was out
    const auto r = pruebas::esperar(std::move(tarea));
    QCOMPARE(r.status, 401);
    // The refusal belongs to a session that is already closed. Renewing would sign back in a user
    // who has just left, and calling the failure callback would report a loss that did not happen.
    QCOMPARE(c.renovaciones, 0);
    QCOMPARE(c.fallos, 0);
    QCOMPARE(e.servicio().registroDe(u"/api/a"_s).size(), 1);
}

void PruebaHttp::lectores() {
    pruebas::Entorno e;
    e.servicio().ruta(Base::api, "GET", u"/api/vacio"_s,
                      [](const Peticion &) { return Respuesta::vacia(204); });
    e.servicio().ruta(Base::api, "GET", u"/api/roto"_s,
                      [](const Peticion &) { return Respuesta::rechazo(u"x"_s, 500); });
    e.servicio().ruta(Base::api, "GET", u"/api/lista"_s, [](const Peticion &) {
        return Respuesta::json(boost::json::array{1, 2});
    });
    const auto vacio = pruebas::esperar(HttpClientApi::get(u"/api/vacio"_s));
    // An answer without a body is no JSON, so it raises even though 204 is a success.
    QVERIFY_THROWS_EXCEPTION(svc::FormatException, HttpClientApi::readObject(vacio));
    // The call itself does not raise for a 500: the status becomes an exception only when a reader
    // is asked for the content.
    const auto roto = pruebas::esperar(HttpClientApi::get(u"/api/roto"_s));
    try {
        HttpClientApi::readObject(roto);
        QFAIL("sin error");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), 500);
        // The text carries the status and the path, not the server's message.
        QCOMPARE(error.texto(), u"ApiException(500, /api/roto)"_s);
    }
    const auto lista = pruebas::esperar(HttpClientApi::get(u"/api/lista"_s));
    // A list is good JSON of the wrong kind, hence `TypeError` and not `FormatException`.
    // `readValue` takes it because it does not insist on an object.
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, HttpClientApi::readObject(lista));
    QVERIFY(HttpClientApi::readValue(lista).esLista());
}

void PruebaHttp::consulta() {
    pruebas::Entorno e;
    e.servicio().ruta(Base::api, "GET", u"/api/q"_s, [](const Peticion &) { return Respuesta::sobre(true); });
    // With no query option, a query written in the path is sent as it stands.
    pruebas::esperar(HttpClientApi::get(u"/api/q?a=1"_s));
    svc::Query q;
    q.append({u"texto"_s, u"dos palabras & más"_s});
    pruebas::esperar(HttpClientApi::get(u"/api/q?a=1"_s, {.query = q}));
    const auto reg = e.servicio().registroDe(u"/api/q"_s);
    QCOMPARE(reg[0].consulta, u"a=1"_s);
    // Given a query, it replaces the one in the path: `a=1` is gone. It is form-encoded: a space
    // becomes +, & becomes %26 and á its two UTF-8 bytes, %C3%A1.
    QCOMPARE(reg[1].consulta, u"texto=dos+palabras+%26+m%C3%A1s"_s);
}

void PruebaHttp::rutasRechazadas_data() {
    QTest::addColumn<QString>("ruta");
    // Resolved against a base address, a path that starts with two slashes names another host.
    QTest::newRow("doble barra") << u"//otro.example/api/x"_s;
    QTest::newRow("con esquema") << u"https://otro.example/api/x"_s;
    QTest::newRow("file") << u"file:///etc/passwd"_s;
}

void PruebaHttp::rutasRechazadas() {
    QFETCH(QString, ruta);
    pruebas::Entorno e;
    // Signed in, so that a request let through would have had a token to carry away.
    e.iniciarSesion();
    QVERIFY_THROWS_EXCEPTION(svc::StateError,
                             pruebas::esperar(HttpClientApi::get(ruta, {.withSession = true})));
    QVERIFY(e.servicio().registro().isEmpty());
}

void PruebaHttp::servidoresPermitidos_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("permitido");
    QTest::newRow("https") << u"https://api.servicio.ec"_s << true;
    QTest::newRow("http afuera") << u"http://api.servicio.ec"_s << false;
    // Plain http is accepted for this same machine, which the tests' own local servers depend on.
    QTest::newRow("http loopback") << u"http://127.0.0.1:8080"_s << true;
    QTest::newRow("http localhost") << u"http://localhost:8080"_s << true;
    QTest::newRow("http ipv6 loopback") << u"http://[::1]:8080"_s << true;
    // A private network is still a network: only loopback is excused from https.
    QTest::newRow("http red privada") << u"http://192.168.1.10"_s << false;
    QTest::newRow("ftp") << u"ftp://api.servicio.ec"_s << false;
    QTest::newRow("sin host") << u"https:///api"_s << false;
    // An address with a user name in it is refused even over https.
    QTest::newRow("con usuario") << u"https://yo@api.servicio.ec"_s << false;
}

void PruebaHttp::servidoresPermitidos() {
    QFETCH(QString, base);
    QFETCH(bool, permitido);
    // Cleared first, so that a server bound by an earlier test cannot pass for an accepted one;
    // cleared again at the end, so that this address does not reach the next test.
    pruebas::Entorno::reiniciarEstadoGlobal();
    QCOMPARE(HttpClientApi::enlazar(base), permitido);
    // A refused address must leave nothing bound, as well as return false.
    QCOMPARE(HttpClientApi::servidorEnlazado().has_value(), permitido);
    pruebas::Entorno::reiniciarEstadoGlobal();
}

void PruebaHttp::otroServidorSinIdentidad() {
    pruebas::Entorno e;
    e.servicio().ruta(Base::sitio, "GET", u"/documentos/sentencia.pdf"_s,
                      [](const Peticion &) { return Respuesta::sobre(true); });
    e.iniciarSesion();
    // Asks for identity and session outright while signed in. The server is not the bound one, so
    // both are held back and the document is still fetched.
    pruebas::esperar(
        HttpClientApi::get(u"/documentos/sentencia.pdf"_s,
                           {.server = e.servicio().baseSitio(), .withClient = true, .withSession = true}));
    const auto reg = e.servicio().registroDe(u"/documentos/sentencia.pdf"_s);
    QCOMPARE(reg.size(), 1);
    QCOMPARE(nombres(reg[0]), QByteArrayList{"authtypetoken"});
}

void PruebaHttp::errorDeTransporte() {
    pruebas::Entorno::reiniciarEstadoGlobal();
    // Listening and closing at once yields a port the system had free, where nobody answers now,
    // so the connection is refused.
    QTcpServer cerrado;
    QVERIFY(cerrado.listen(QHostAddress::LocalHost));
    const quint16 puerto = cerrado.serverPort();
    cerrado.close();
    HttpClientApi::enlazar(u"http://127.0.0.1:%1"_s.arg(puerto));
    try {
        pruebas::esperar(HttpClientApi::get(u"/api/config?secreto=1"_s));
        QFAIL("sin error");
    } catch (const svc::TransportException &error) {
        // The path is reported without its query, and the text shows neither the query nor the
        // server's address.
        QCOMPARE(error.path(), u"/api/config"_s);
        QVERIFY(!error.texto().contains(u"secreto"));
        QVERIFY(!error.texto().contains(u"127.0.0.1"));
    }
    pruebas::Entorno::reiniciarEstadoGlobal();
}

void PruebaHttp::cuerpoCortado_data() {
    QTest::addColumn<int>("estado");
    // In the first row the envelope takes 27 bytes and the spaces 40, 67 in all: half of that
    // already contains the envelope complete.
    QTest::addColumn<QByteArray>("cuerpo"); // the fake sends its first half and promises all of it
    // The half that arrives is a whole envelope: read as it is, it would pass for the answer.
    QTest::newRow("sobre entero y el resto prometido")
        << 200 << QByteArray(QByteArray(R"({"Messages":[],"Data":true})") + QByteArray(40, ' '));
    QTest::newRow("a mitad del JSON")
        << 200 << Respuesta::sobre(boost::json::object{{"Texto", "prescripción"}}).cuerpo;
    // The status line did arrive, but a cut body still makes it a transport error and not a
    // server's 500.
    QTest::newRow("error del servidor a medias")
        << 500 << Respuesta::rechazo(u"Error interno."_s, 500).cuerpo;
    // With no body to halve, the cut must still raise and not pass for an empty 200.
    QTest::newRow("sin cuerpo") << 200 << QByteArray();
}

void PruebaHttp::cuerpoCortado() {
    QFETCH(int, estado);
    // Hides the helper function `cuerpo()` within this test.
    QFETCH(QByteArray, cuerpo);
    pruebas::Entorno e;
    e.servicio().ruta(Base::api, "GET", u"/api/prueba/cortada"_s, [=](const Peticion &) {
        Respuesta r;
        r.estado = estado;
        r.cuerpo = cuerpo;
        return r;
    });
    e.servicio().fallar(u"/api/prueba/cortada"_s, {prueba::Falla::cortar});
    e.iniciarSesion();
    try {
        const auto r =
            pruebas::esperar(HttpClientApi::get(u"/api/prueba/cortada?secreto=1"_s, {.withSession = true}));
        // Says what got through, since a status and a size tell at once which kind of cut was
        // missed.
        QFAIL(qPrintable(u"respondió %1 con %2 bytes"_s.arg(r.status).arg(r.body.size())));
    } catch (const svc::TransportException &error) {
        QCOMPARE(error.path(), u"/api/prueba/cortada"_s);
        QVERIFY(!error.texto().contains(u"secreto"));
    }
    // A call that ends in an error must release its timer as one that succeeds does.
    QCOMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

void PruebaHttp::redireccion_data() {
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<int>("estado");
    // Whether the redirect points to the bound server or to the fake's other address, which
    // differs in its origin.
    QTest::addColumn<bool>("mismoOrigen");
    QTest::newRow("301 a otro puerto") << QByteArray("GET") << 301 << false;
    QTest::newRow("302 a otro puerto") << QByteArray("GET") << 302 << false;
    // A client that follows a 303 asks again with GET and no body, whereas 307 and 308 repeat the
    // method and the body. Those last two would hand the body itself to the other server.
    QTest::newRow("303 tras un POST") << QByteArray("POST") << 303 << false;
    QTest::newRow("307 con el cuerpo") << QByteArray("POST") << 307 << false;
    QTest::newRow("308 con el cuerpo") << QByteArray("POST") << 308 << false;
    QTest::newRow("302 al mismo servidor") << QByteArray("GET") << 302 << true;
}

void PruebaHttp::redireccion() {
    QFETCH(QByteArray, metodo);
    QFETCH(int, estado);
    QFETCH(bool, mismoOrigen);
    pruebas::Entorno e;
    const QString destino =
        (mismoOrigen ? e.servicio().baseApi() : e.servicio().baseSitio()) + u"/api/prueba/destino"_s;
    e.servicio().ruta(Base::api, metodo, u"/api/prueba/origen"_s, [=](const Peticion &) {
        Respuesta r = Respuesta::vacia(estado);
        r.cabeceras.append({"Location", destino.toUtf8()});
        return r;
    });
    // The destination exists on both servers and for both methods, so a redirect wrongly followed
    // would get a 200 and be recorded, not fail for lack of a route.
    for (const Base b : {Base::api, Base::sitio})
        for (const QByteArray m : {"GET", "POST"})
            e.servicio().ruta(b, m, u"/api/prueba/destino"_s,
                              [](const Peticion &) { return Respuesta::sobre(true); });
    e.iniciarSesion();
    const QString ruta = u"/api/prueba/origen"_s;
    auto llamada = metodo == "GET" ? HttpClientApi::get(ruta, {.withSession = true})
                                   : HttpClientApi::post(ruta, {.body = cuerpo(), .withSession = true});
    // Within the bound server the redirect is followed, and the caller sees the destination's
    // answer, not the 302.
    if (mismoOrigen) {
        QCOMPARE(pruebas::esperar(std::move(llamada)).status, 200);
        const auto seguida = e.servicio().registroDe(u"/api/prueba/destino"_s);
        QCOMPARE(seguida.size(), 1);
        QCOMPARE(seguida[0].base, Base::api);
        return;
    }
    // Not followed: neither the session nor the body reach the other server, and the caller gets
    // no answer to read.
    QVERIFY_THROWS_EXCEPTION(svc::TransportException, pruebas::esperar(std::move(llamada)));
    QVERIFY(e.servicio().registroDe(u"/api/prueba/destino"_s).isEmpty());
}

// An answer's body has a limit, a document's a higher one: past it the answer fails as a transport
// error, whether its length comes announced or the body keeps coming, and memory does not follow
// whatever the server sends.
void PruebaHttp::cuerpoDemasiadoGrande_data() {
    QTest::addColumn<QString>("servidor"); // "fake": announces its length; "sin largo": only closes
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<qint64>("largo"); // negative: without end
    QTest::addColumn<bool>("pasa");
    // Must equal the limits that `cuerpoDemasiadoGrande` sets, as the rows are built around them.
    const qint64 tope = 4096, topePdf = 16384;
    for (const QString &servidor : {u"fake"_s, u"sin largo"_s}) {
        const QByteArray s = servidor.toUtf8();
        // The limit itself is allowed: 4096 bytes pass and 4097 do not.
        QTest::addRow("%s: justo el tope", s.constData()) << servidor << false << tope << true;
        QTest::addRow("%s: un byte de mas", s.constData()) << servidor << false << tope + 1 << false;
        // 8192 bytes are over the limit of an ordinary answer but under the 16384 of a document,
        // so the row shows that `pdf` picks the higher one.
        QTest::addRow("%s: pdf mayor que el tope de JSON", s.constData())
            << servidor << true << tope * 2 << true;
        QTest::addRow("%s: pdf justo el tope", s.constData()) << servidor << true << topePdf << true;
        QTest::addRow("%s: pdf un byte de mas", s.constData()) << servidor << true << topePdf + 1 << false;
    }
    // Such a body can end only if the client leaves, so the limit has to act while the data is
    // still arriving.
    QTest::newRow("sin fin") << u"sin largo"_s << false << qint64(-1) << false;
    QTest::newRow("pdf sin fin") << u"sin largo"_s << true << qint64(-1) << false;
}

void PruebaHttp::cuerpoDemasiadoGrande() {
    QFETCH(QString, servidor);
    QFETCH(bool, pdf);
    QFETCH(qint64, largo);
    QFETCH(bool, pasa);
    pruebas::Entorno e;
    // Small limits let the rows sit one byte either side of them without moving much data.
    svc::paraPruebas::fijarTopesDelCuerpo(4096, 16384);
    // Made for every row, but it listens only when the row asks for it.
    ServidorSinLargo propio(largo);
    if (servidor == u"fake") {
        e.servicio().ruta(Base::api, "GET", u"/api/prueba/grande"_s, [=](const Peticion &) {
            Respuesta r;
            r.cuerpo = QByteArray(largo, ' ');
            return r;
        });
    } else {
        QVERIFY(propio.listen(QHostAddress::LocalHost));
        // Binds again, so that the call goes to this server and not to the fake.
        HttpClientApi::enlazar(u"http://127.0.0.1:%1"_s.arg(propio.serverPort()));
    }
    auto llamada = HttpClientApi::get(u"/api/prueba/grande?secreto=1"_s, {.pdf = pdf});
    if (pasa) {
        const auto r = pruebas::esperar(std::move(llamada));
        QCOMPARE(r.status, 200);
        // At the limit the body must arrive whole, not trimmed to fit.
        QCOMPARE(r.body.size(), largo);
        return;
    }
    try {
        const auto r = pruebas::esperar(std::move(llamada));
        QFAIL(qPrintable(u"respondió %1 con %2 bytes"_s.arg(r.status).arg(r.body.size())));
    } catch (const svc::TransportException &error) {
        QCOMPARE(error.path(), u"/api/prueba/grande"_s);
        QVERIFY(!error.texto().contains(u"secreto"));
    }
    // Giving up on an oversized body must stop the call's timer as well.
    QCOMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// Runs the tests with an event loop, which the sockets and timers need, and without a graphical
// interface.
QTEST_GUILESS_MAIN(PruebaHttp)
#include "prueba_http.moc"
