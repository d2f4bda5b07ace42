// The fake's fault switches over real HTTP: each fault gives what its name says, whether it was
// switched through the control route or on the command line.
#include "servicio.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;

namespace {

// What one request got back.
struct Recibido {
    // Stays 0 when the transfer was aborted before headers came, since an absent status attribute
    // converts to 0; the rows of cadaFalla use that 0 for "no answer".
    int estado = 0; // 0: no status line
    QByteArray cuerpo;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qint64 prometidos = -1; // Content-Length; -1 without one
    qint64 ms = 0;
};

// Sends one request and blocks, running the event loop, until it finishes or fails. It never
// reports failure itself: a timeout, a refusal or a cut all come back as fields of Recibido for
// the caller to judge.
Recibido pedir(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &metodo = "GET",
               const QByteArray &cuerpo = {}, int limiteMs = 3000) {
    QNetworkRequest req(url);
    // Qt aborts the transfer when no bytes move for this long, so a service that hangs gives a
    // reply with an error instead of stalling the test.
    req.setTransferTimeout(limiteMs);
    if (!cuerpo.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Started before the request is sent, so the time covers the whole exchange and can be held
    // against a minimum delay.
    QElapsedTimer reloj;
    reloj.start();
    // The manager does not delete finished replies by default, so the pointer owns this one;
    // everything needed is copied into r before it goes.
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(req, metodo, cuerpo));
    QSignalSpy fin(reply.get(), &QNetworkReply::finished);
    // The outer wait is 2000 ms longer than the transfer timeout (400 gives 2400), so the timeout
    // fires first and the reply is already finished, with its error set, when it is read.
    if (!reply->isFinished())
        fin.wait(limiteMs + 2000);
    Recibido r;
    r.ms = reloj.elapsed();
    r.estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.cuerpo = reply->readAll();
    r.error = reply->error();
    // Asked for first so that a missing header stays -1 and is not mistaken for a length of 0.
    if (reply->hasRawHeader("Content-Length"))
        r.prometidos = reply->rawHeader("Content-Length").toLongLong();
    return r;
}

Recibido ordenar(QNetworkAccessManager &nam, const QString &base, const QByteArray &orden) {
    return pedir(nam, QUrl(base + prueba::rutaDeControl), "POST", orden);
}

// Joins the text without escaping it, so neither argument may hold a quote or a backslash. The
// fault always goes as a JSON string: orden("/api/prueba/eco", "500") gives {"ruta":
// "/api/prueba/eco", "fallo": "500"}. Accents travel as raw UTF-8.
QByteArray orden(const QString &ruta, const QString &fallo) {
    return QByteArray(R"({"ruta": ")") + ruta.toUtf8() + R"(", "fallo": ")" + fallo.toUtf8() + R"("})";
}

// Gives nothing unless the whole input is one JSON value. Whitespace after the value is accepted,
// any other trailing byte is an error; the padded answer of "inflar" is checked on that basis.
std::optional<boost::json::value> comoJson(const QByteArray &b) {
    boost::json::error_code ec;
    auto v = boost::json::parse(boost::json::string_view(b.constData(), static_cast<size_t>(b.size())), ec);
    if (ec)
        return std::nullopt;
    return v;
}

// Both the test routes and cuerpoNormal() build from this one object, which is what lets the
// answers be compared byte by byte.
const boost::json::object datosNormales{{"Nombre", "Ana Lucía Torres"},
                                        {"Causas", boost::json::array{1, 2, 3}}};

QByteArray cuerpoNormal() {
    return Respuesta::sobre(datosNormales).cuerpo;
}

// The service's envelope with one error message and no data.
bool esSobreConError(const QByteArray &cuerpo) {
    const auto v = comoJson(cuerpo);
    if (!v || !v->is_object())
        return false;
    const auto &o = v->get_object();
    const auto *mensajes = o.if_contains("Messages");
    const auto *datos = o.if_contains("Data");
    // The order matters: the array is known to exist and to hold something before its first
    // element is read. "Data" has to be present and null; an envelope without it does not pass.
    return mensajes && mensajes->is_array() && !mensajes->get_array().empty() && datos && datos->is_null() &&
           !prueba::desdeJson(mensajes->get_array()[0].at("TextMessage")).isEmpty();
}

} // namespace

// Each row of cadaFalla and controlRechazado starts a service of its own, so no fault outlives its
// row. Those two switch faults through the control route, lineaDeOrdenes runs the real program
// with faults as arguments, and soloDesdeEstaMaquina asks the address rule directly.
class PruebaFallas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cadaFalla_data();
    void cadaFalla();
    void controlRechazado_data();
    void controlRechazado();
    void soloDesdeEstaMaquina_data();
    void soloDesdeEstaMaquina();
    void lineaDeOrdenes();
};

// Each row asks its path twice, because only the second answer tells a fault that spends itself
// from one that stays. The body and the minimum time are checked on the first answer alone.
void PruebaFallas::cadaFalla_data() {
    QTest::addColumn<QString>("ruta"); // where the faults are switched, in this order
    QTest::addColumn<QStringList>("fallos");
    QTest::addColumn<QString>("pedida"); // the path then asked twice
    QTest::addColumn<int>("primero");    // status of each answer; 0: none
    QTest::addColumn<int>("segundo");
    QTest::addColumn<QString>("cuerpo"); // of the first answer
    QTest::addColumn<int>("minimoMs");   // the first answer came no sooner
    const QString eco = u"/api/prueba/eco"_s;
    QTest::newRow("retraso") << eco << QStringList{u"retraso:300"_s} << eco << 200 << 200 << u"normal"_s
                             << 300;
    QTest::newRow("colgar") << eco << QStringList{u"colgar"_s} << eco << 0 << 0 << u"nada"_s << 0;
    // The one row whose two answers differ: the first request uses the fault up and the second
    // gets 200.
    QTest::newRow("401 una vez") << eco << QStringList{u"401-una-vez"_s} << eco << 401 << 200
                                 << u"sobre con error"_s << 0;
    QTest::newRow("401 siempre") << eco << QStringList{u"401-siempre"_s} << eco << 401 << 401
                                 << u"sobre con error"_s << 0;
    QTest::newRow("500") << eco << QStringList{u"500"_s} << eco << 500 << 500 << u"sobre con error"_s << 0;
    // The status stays 200, so only the envelope tells a client that the call failed.
    QTest::newRow("sobre con error") << eco << QStringList{u"sobre-con-error"_s} << eco << 200 << 200
                                     << u"sobre con error"_s << 0;
    QTest::newRow("json roto") << eco << QStringList{u"json-roto"_s} << eco << 200 << 200 << u"roto"_s << 0;
    QTest::newRow("tipos equivocados")
        << eco << QStringList{u"tipos-equivocados"_s} << eco << 200 << 200 << u"tipos"_s << 0;
    // Still 200, because the status line and headers have gone out before the connection is
    // closed; the loss shows only in the body.
    QTest::newRow("cortar") << eco << QStringList{u"cortar"_s} << eco << 200 << 200 << u"cortado"_s << 0;
    QTest::newRow("inflar") << eco << QStringList{u"inflar:100000"_s} << eco << 200 << 200 << u"inflado"_s
                            << 0;
    QTest::newRow("quitada") << eco << QStringList{u"500"_s, u"ninguno"_s} << eco << 200 << 200 << u"normal"_s
                             << 0;
    // A new fault replaces the earlier one on the same path: had the 500 been kept, the status
    // would not be 200.
    QTest::newRow("la ultima manda") << eco << QStringList{u"500"_s, u"json-roto"_s} << eco << 200 << 200
                                     << u"roto"_s << 0;
    // Both paths match the route pattern /api/prueba/{cual}, so this shows that a fault belongs to
    // the exact path named and not to the route that serves it.
    QTest::newRow("otra ruta no se toca")
        << u"/api/prueba/otra"_s << QStringList{u"500"_s} << eco << 200 << 200 << u"normal"_s << 0;
    // The switch carries the accent as UTF-8 inside JSON, while the request carries it
    // percent-encoded (c%C3%B3digo); the fault applies only if the service brings both to the same
    // form.
    QTest::newRow("ruta escrita con acento")
        << u"/api/prueba/código"_s << QStringList{u"500"_s} << u"/api/prueba/código"_s << 500 << 500
        << u"sobre con error"_s << 0;
}

void PruebaFallas::cadaFalla() {
    QFETCH(QString, ruta);
    QFETCH(QStringList, fallos);
    QFETCH(QString, pedida);
    QFETCH(int, primero);
    QFETCH(int, segundo);
    QFETCH(QString, cuerpo);
    QFETCH(int, minimoMs);
    prueba::ServicioDePrueba s;
    QVERIFY(s.escuchar());
    s.ruta(Base::api, "GET", u"/api/prueba/{cual}"_s,
           [](const Peticion &) { return Respuesta::sobre(datosNormales); });
    QNetworkAccessManager nam;
    for (const QString &fallo : fallos) {
        // Each switch must be accepted first; otherwise a row that expects normal answers, such as
        // "otra ruta no se toca", would pass with nothing switched.
        const auto r = ordenar(nam, s.baseApi(), orden(ruta, fallo));
        QCOMPARE(r.estado, 200);
    }
    // With "colgar" both requests run until their limit, so a short one makes the row take about
    // 800 ms instead of 6 seconds.
    const int limite = cuerpo == u"nada" ? 400 : 3000;
    const QUrl url(s.baseApi() + pedida);
    const Recibido uno = pedir(nam, url, "GET", {}, limite);
    const Recibido dos = pedir(nam, url, "GET", {}, limite);
    QCOMPARE(uno.estado, primero);
    QCOMPARE(dos.estado, segundo);
    QVERIFY2(uno.ms >= minimoMs, qPrintable(QString::number(uno.ms)));

    if (cuerpo == u"normal") {
        QCOMPARE(uno.error, QNetworkReply::NoError);
        QCOMPARE(uno.cuerpo, cuerpoNormal());
    } else if (cuerpo == u"nada") {
        QVERIFY(uno.cuerpo.isEmpty());
        // Which error it is does not matter here, only that the request did not succeed.
        QVERIFY(uno.error != QNetworkReply::NoError);
    } else if (cuerpo == u"sobre con error") {
        QVERIFY2(esSobreConError(uno.cuerpo), uno.cuerpo.constData());
    } else if (cuerpo == u"roto") {
        // An empty body is not JSON either, so without this check a missing answer would pass for
        // a broken one.
        QVERIFY(!uno.cuerpo.isEmpty());
        QVERIFY2(!comoJson(uno.cuerpo), uno.cuerpo.constData());
    } else if (cuerpo == u"tipos") {
        // Valid JSON, but a field of the envelope holds another kind.
        const auto v = comoJson(uno.cuerpo);
        QVERIFY(v && v->is_object());
        const auto *mensajes = v->get_object().if_contains("Messages");
        // The field must be there with the wrong kind; leaving it out would be a different fault.
        QVERIFY(mensajes && !mensajes->is_array());
    } else if (cuerpo == u"cortado") {
        // Qt reports the early close as an error, or, when the close comes with the last bytes
        // sent, as a reply that simply ended: the body short of its length is what shows the cut.
        QVERIFY2(uno.error == QNetworkReply::RemoteHostClosedError || uno.error == QNetworkReply::NoError,
                 qPrintable(QString::number(uno.error)));
        // Needed for the prefix check below to mean something, since any text starts with an empty
        // one.
        QVERIFY(!uno.cuerpo.isEmpty());
        // Also proves that the length was announced, because -1 is never greater than a size.
        QVERIFY2(uno.prometidos > uno.cuerpo.size(), qPrintable(QString::number(uno.prometidos)));
        QVERIFY(cuerpoNormal().startsWith(uno.cuerpo));
    } else if (cuerpo == u"inflado") {
        // The normal answer, still readable as it, padded to the size asked.
        QCOMPARE(uno.cuerpo.size(), 100000);
        QVERIFY(uno.cuerpo.startsWith(cuerpoNormal()));
        // Equal only if the padding is whitespace, which comoJson accepts after the value. The
        // size above is the total, not the amount added.
        QCOMPARE(comoJson(uno.cuerpo), comoJson(cuerpoNormal()));
    }
    // The switches themselves are not in the log that tests read as the client's calls.
    for (const auto &p : s.registro())
        QVERIFY2(p.ruta != prueba::rutaDeControl, qPrintable(p.ruta));
}

void PruebaFallas::controlRechazado_data() {
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<bool>("enLaApi"); // otherwise on the directory's port
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<int>("estado");
    const QString control = prueba::rutaDeControl;
    // A correct order, used in the rows where only the place it is sent to is wrong, so their 404
    // cannot come from the body.
    const QByteArray valida = orden(u"/api/prueba/eco"_s, u"500"_s);
    QTest::newRow("GET") << QByteArray("GET") << true << control << QByteArray() << 405;
    QTest::newRow("JSON roto") << QByteArray("POST") << true << control << QByteArray("{\"ruta\":") << 400;
    QTest::newRow("sin falla") << QByteArray("POST") << true << control
                               << QByteArray(R"({"ruta": "/api/prueba/eco"})") << 400;
    // The same 500 is accepted as text; as a number it is refused, not converted.
    QTest::newRow("falla como numero") << QByteArray("POST") << true << control
                                       << QByteArray(R"({"ruta": "/api/prueba/eco", "fallo": 500})") << 400;
    QTest::newRow("falla desconocida")
        << QByteArray("POST") << true << control << orden(u"/api/prueba/eco"_s, u"lento"_s) << 400;
    QTest::newRow("retraso sin milisegundos")
        << QByteArray("POST") << true << control << orden(u"/api/prueba/eco"_s, u"retraso"_s) << 400;
    QTest::newRow("retraso negativo")
        << QByteArray("POST") << true << control << orden(u"/api/prueba/eco"_s, u"retraso:-5"_s) << 400;
    // Larger than 32 bits can hold (4294967295), and refused when the order is given, not when an
    // answer has to be built.
    QTest::newRow("inflar más de lo que el servicio tiene")
        << QByteArray("POST") << true << control << orden(u"/api/prueba/eco"_s, u"inflar:400000000000"_s)
        << 400;
    QTest::newRow("ruta sin barra") << QByteArray("POST") << true << control
                                    << orden(u"api/prueba/eco"_s, u"500"_s) << 400;
    QTest::newRow("ruta con consulta")
        << QByteArray("POST") << true << control << orden(u"/api/prueba/eco?a=1"_s, u"500"_s) << 400;
    // A hung control route could not take the order that lifts the fault, so it may not be named
    // as a target.
    QTest::newRow("la propia ruta de control")
        << QByteArray("POST") << true << control << orden(control, u"colgar"_s) << 400;
    QTest::newRow("bajo las rutas de la API")
        << QByteArray("POST") << true << QString(u"/api"_s + control) << valida << 404;
    QTest::newRow("con barra al final")
        << QByteArray("POST") << true << QString(control + u'/') << valida << 404;
    QTest::newRow("en el directorio") << QByteArray("POST") << false << control << valida << 404;
}

void PruebaFallas::controlRechazado() {
    QFETCH(QByteArray, metodo);
    QFETCH(bool, enLaApi);
    QFETCH(QString, ruta);
    QFETCH(QByteArray, cuerpo);
    QFETCH(int, estado);
    prueba::ServicioDePrueba s;
    QVERIFY(s.escuchar());
    s.ruta(Base::api, "GET", u"/api/prueba/{cual}"_s,
           [](const Peticion &) { return Respuesta::sobre(datosNormales); });
    QNetworkAccessManager nam;
    const QString base = enLaApi ? s.baseApi() : s.baseDirectorio();
    const Recibido r = pedir(nam, QUrl(base + ruta), metodo, cuerpo);
    QCOMPARE(r.estado, estado);
    // The 404 rows are left out: there only the status is checked, not the body.
    if (estado == 400 || estado == 405) {
        // Refused in Spanish, with the reason.
        const auto v = comoJson(r.cuerpo);
        QVERIFY(v && v->is_object());
        QVERIFY(!prueba::desdeJson(v->get_object().at("error")).isEmpty());
    }
    // Nothing was switched.
    const Recibido despues = pedir(nam, QUrl(s.baseApi() + u"/api/prueba/eco"_s));
    // Asked on the API even when the order went to the directory's port, so that row also shows
    // that no fault crossed from one to the other.
    QCOMPARE(despues.estado, 200);
    QCOMPARE(despues.cuerpo, cuerpoNormal());
}

void PruebaFallas::soloDesdeEstaMaquina_data() {
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<bool>("puede");
    QTest::newRow("127.0.0.1") << u"127.0.0.1"_s << true;
    QTest::newRow("otra de 127/8") << u"127.4.5.6"_s << true;
    QTest::newRow("::1") << u"::1"_s << true;
    // The form in which a socket listening on both IPv4 and IPv6 reports an IPv4 client; it has to
    // be judged by the address inside, as the private one below is.
    QTest::newRow("127.0.0.1 dentro de IPv6") << u"::ffff:127.0.0.1"_s << true;
    QTest::newRow("red privada") << u"192.168.1.10"_s << false;
    QTest::newRow("red privada dentro de IPv6") << u"::ffff:10.0.0.7"_s << false;
    QTest::newRow("IPv6 de afuera") << u"2001:db8::1"_s << false;
    QTest::newRow("cualquiera") << u"0.0.0.0"_s << false;
    // A null address counts as not local, so an unknown client is refused.
    QTest::newRow("sin direccion") << QString() << false;
}

void PruebaFallas::soloDesdeEstaMaquina() {
    QFETCH(QString, cliente);
    QFETCH(bool, puede);
    // Called as a static function on bare addresses, since a test on one machine cannot connect
    // from a foreign one.
    QCOMPARE(prueba::ServicioDePrueba::puedeControlar(QHostAddress(cliente)), puede);
}

void PruebaFallas::lineaDeOrdenes() {
    QProcess servicio;
    // Port 0 lets the system pick a free port, so the address has to be read from the program's
    // output. The option --fallo may be repeated, one path=fault pair each time.
    servicio.start(QStringLiteral(PROGRAMA_DEL_SERVICIO),
                   {u"--puerto"_s, u"0"_s, u"--fallo"_s, u"/api/config=500"_s, u"--fallo"_s,
                    u"/api/general/GetDateTime=cortar"_s});
    QVERIFY(servicio.waitForStarted());
    // It prints its three bases once it listens.
    QByteArray salida;
    // The output can arrive in pieces, so it is gathered until the "Sitio:" line shows up. If
    // nothing more comes for 5 seconds the loop ends, and the match below fails showing what was
    // read.
    while (!salida.contains("Sitio:") && servicio.waitForReadyRead(5000))
        salida += servicio.readAllStandardOutput();
    static const QRegularExpression api(u"API: +(http://127\\.0\\.0\\.1:\\d+)"_s);
    const auto m = api.match(QString::fromUtf8(salida));
    QVERIFY2(m.hasMatch(), salida.constData());
    QNetworkAccessManager nam;
    const Recibido configuracion = pedir(nam, QUrl(m.captured(1) + u"/api/config"_s));
    QCOMPARE(configuracion.estado, 500);
    const Recibido hora = pedir(nam, QUrl(m.captured(1) + u"/api/general/GetDateTime"_s));
    QCOMPARE(hora.estado, 200);
    QVERIFY2(hora.error == QNetworkReply::RemoteHostClosedError || hora.error == QNetworkReply::NoError,
             qPrintable(QString::number(hora.error)));
    QVERIFY(hora.prometidos > hora.cuerpo.size());
    // The service keeps running until stopped; waiting afterwards keeps the QProcess from being
    // destroyed with its process still alive.
    servicio.kill();
    servicio.waitForFinished();

    // A switch it cannot read stops it before it listens, saying which.
    QProcess mal;
    mal.start(QStringLiteral(PROGRAMA_DEL_SERVICIO),
              {u"--puerto"_s, u"0"_s, u"--fallo"_s, u"/api/config=lento"_s});
    // Finishing by itself is part of the check, and the exit code is only meaningful once the
    // process has ended.
    QVERIFY(mal.waitForFinished(10000));
    QCOMPARE(mal.exitCode(), 2);
    QVERIFY(mal.readAllStandardError().contains("/api/config=lento"));
}

// Runs on a QCoreApplication, so no display is needed; the network replies and the processes only
// need its event loop.
QTEST_GUILESS_MAIN(PruebaFallas)
#include "prueba_fallas.moc"
