#include "common/excepciones.h"
#include "common/iso8601.h"
#include "common/json.h"
#include "common/para_pruebas.h"
#include "common/response_model.h"
#include "runtime/errores.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using svc::Json;

class PruebaJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void busqueda_data();
    void busqueda();
    void busquedaNoAscii_data();
    void busquedaNoAscii();
    void busquedaEnFilasDistintas();
    void lecturas_data();
    void lecturas();
    void utf8Roto();
    void lectoresGuardados();
    void textosCortosRepetidos();
    void sobre();
    void cuerpoEnOrden();
    void iso8601_data();
    void iso8601();
    void horaLocal_data();
    void horaLocal();
    void lineaDeErrores();
    void direccionesEnElRegistro_data();
    void direccionesEnElRegistro();
    void mensajesDeQt();
    void zonaDelSistema(); // last: it may set TZ for the rest of the process
};

struct Registro {
    QString nombre;
    static Registro fromJson(const Json &j) { return {j.textoO(u"Nombre")}; }
};

void PruebaJson::busqueda_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("esperado"); // serialized value, or "ausente"
    QTest::newRow("exacta") << QByteArray(R"({"Data": 1, "data": 2})") << u"1"_s;
    QTest::newRow("sin caso") << QByteArray(R"({"data": 5})") << u"5"_s;
    QTest::newRow("exacta tras una sin caso") << QByteArray(R"({"data": 1, "Data": 2})") << u"2"_s;
    QTest::newRow("primera sin caso") << QByteArray(R"({"DATA": 1, "data": 2})") << u"1"_s;
    QTest::newRow("exacta nula gana") << QByteArray(R"({"Data": null, "data": 5})") << u"null"_s;
    QTest::newRow("ausente") << QByteArray(R"({"Otra": 5})") << u"ausente"_s;
}

void PruebaJson::busqueda() {
    QFETCH(QByteArray, json);
    QFETCH(QString, esperado);
    const auto v = Json::decode(json)[u"Data"];
    const QString obtenido =
        v.presente() ? QString::fromStdString(boost::json::serialize(*v.crudo())) : u"ausente"_s;
    QCOMPARE(obtenido, esperado);
}

void PruebaJson::busquedaNoAscii_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado"); // serialized value, or "ausente"
    QTest::newRow("exacta") << QByteArray(R"({"Ano": 1, "Año": 2})") << u"Año"_s << u"2"_s;
    QTest::newRow("sin caso") << QByteArray(R"({"AÑO": 3})") << u"año"_s << u"3"_s;
    QTest::newRow("guardada no ascii, buscada ascii")
        << QByteArray("{\"\xe2\x84\xaa\x65y\": 4}") << u"key"_s << u"4"_s;
    QTest::newRow("kelvin antes de una sin caso")
        << QByteArray("{\"\xe2\x84\xaa\x65y\": 1, \"KEY\": 2}") << u"key"_s << u"1"_s;
    QTest::newRow("kelvin tras una sin caso")
        << QByteArray("{\"KEY\": 2, \"\xe2\x84\xaa\x65y\": 1}") << u"key"_s << u"2"_s;
    QTest::newRow("s larga") << QByteArray("{\"\xc5\xbf\x65llo\": 6}") << u"Sello"_s << u"6"_s;
    QTest::newRow("dos kelvin y una s larga")
        << QByteArray("{\"\xe2\x84\xaa\xe2\x84\xaa\xc5\xbf\": 7}") << u"kKs"_s << u"7"_s;
    QTest::newRow("mas larga antes") << QByteArray(R"({"Añob": 1, "AÑO": 5})") << u"año"_s << u"5"_s;
    QTest::newRow("parecida") << QByteArray(R"({"Ano": 1, "Anyo": 2})") << u"Año"_s << u"ausente"_s;
    QTest::newRow("ascii de otra longitud")
        << QByteArray(R"({"Dat": 1, "Datos": 2})") << u"data"_s << u"ausente"_s;
}

void PruebaJson::busquedaNoAscii() {
    QFETCH(QByteArray, json);
    QFETCH(QString, clave);
    QFETCH(QString, esperado);
    const auto v = Json::decode(json)[clave];
    const QString obtenido =
        v.presente() ? QString::fromStdString(boost::json::serialize(*v.crudo())) : u"ausente"_s;
    QCOMPARE(obtenido, esperado);
}

void PruebaJson::busquedaEnFilasDistintas() {
    // One key read through the rows of a list, as a record reads them, whose shapes change under it:
    // where the key was found in the row before is only a guess.
    const Json j = Json::decode(QByteArray(R"({"Filas": [
        {"Data": 1, "X": 0}, {"X": 0, "Data": 2}, {"data": 3, "Data": 4}, {"data": 5},
        {"Otra": 6}, {"Datos": 7, "Data": 8}, {"Data": 9}]})"));
    QStringList leidos;
    j.porCadaObjeto(u"Filas", [&](const Json &f) {
        const auto v = f[u"Data"];
        leidos.append(v.presente() ? QString::fromStdString(boost::json::serialize(*v.crudo())) : u"-"_s);
    });
    QCOMPARE(leidos.join(u' '), u"1 2 4 5 - 8 9"_s);

    // A key outside ASCII whose characters are, one by one, the bytes of the UTF-8 of the key found
    // in the same place before ("AÃ±o" and "Año") is not that key.
    char16_t clave[] = {u'A', u'x', u'y', u'o'};
    const QStringView vista(clave, 4);
    QCOMPARE(Json::decode(QByteArray(R"({"Axyo": 1})"))[vista].comoEntero(), 1);
    clave[1] = 0xC3;
    clave[2] = 0xB1;
    QVERIFY(!Json::decode(QByteArray(R"({"Año": 2})"))[vista].presente());
}

void PruebaJson::lecturas_data() {
    QTest::addColumn<QString>("lectura");
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<QString>("esperado"); // "TypeError", "FormatException" or the value read

    auto fila = [](const char *nombre, const QString &l, const char *v, const QString &e) {
        QTest::newRow(nombre) << l << QByteArray(v) << e;
    };
    fila("entero 3.0", u"entero"_s, "3.0", u"3"_s);
    fila("entero 7.99", u"entero"_s, "7.99", u"7"_s);
    fila("entero -2.9", u"entero"_s, "-2.9", u"-2"_s);
    fila("entero texto", u"entero"_s, R"("3")", u"TypeError"_s);
    fila("entero bool", u"entero"_s, "true", u"TypeError"_s);
    fila("entero nulo", u"entero"_s, "null", u"none"_s);
    // A number that does not fit a qint64 is a value of the wrong kind, never a wrapped cast.
    fila("entero 1e19", u"entero"_s, "1e19", u"TypeError"_s);
    fila("entero 3.5e300", u"entero"_s, "3.5e300", u"TypeError"_s);
    fila("entero -3.5e300", u"entero"_s, "-3.5e300", u"TypeError"_s);
    fila("entero 2^64-1", u"entero"_s, "18446744073709551615", u"TypeError"_s);
    fila("entero 2^63", u"entero"_s, "9223372036854775808", u"TypeError"_s);
    fila("entero 2^63 real", u"entero"_s, "9.223372036854775808e18", u"TypeError"_s);
    fila("entero 2^63-1", u"entero"_s, "9223372036854775807", u"9223372036854775807"_s);
    fila("entero -2^63", u"entero"_s, "-9223372036854775808", u"-9223372036854775808"_s);
    fila("entero -2^63 real", u"entero"_s, "-9.223372036854775808e18", u"-9223372036854775808"_s);
    fila("sobre con tipo 1e19", u"sobre"_s, R"({"Messages":[{"MessageType":1e19}]})", u"TypeError"_s);
    fila("sobre con tipo 2^64-1", u"sobre"_s, R"({"Messages":[{"MessageType":18446744073709551615}]})",
         u"TypeError"_s);
    fila("sobre con tipo 1", u"sobre"_s, R"({"Messages":[{"MessageType":1.0}]})", u"MessageType.error"_s);
    fila("logico ausente", u"logico"_s, "", u"false"_s);
    fila("logico 1", u"logico"_s, "1", u"TypeError"_s);
    fila("logico texto", u"logico"_s, R"("true")", u"TypeError"_s);
    fila("texto numero", u"texto"_s, "12", u"TypeError"_s);
    fila("texto", u"texto"_s, R"("Quito")", u"Quito"_s);
    fila("lista nula", u"lista"_s, "null", u"0"_s);
    fila("lista de numeros", u"lista"_s, "[1, 2]", u"TypeError"_s);
    fila("lista de objeto vacio", u"lista"_s, "[{}]", u"1"_s);
    fila("lista objeto", u"lista"_s, "{}", u"TypeError"_s);
    fila("objeto lista", u"objeto"_s, "[1]", u"none"_s);
    fila("objeto", u"objeto"_s, R"({"a": 1})", u"1"_s);
    fila("bytes vacio", u"bytes"_s, R"("")", u"none"_s);
    fila("bytes base64", u"bytes"_s, R"("SG9sYQ==")", u"Hola"_s);
    fila("bytes roto", u"bytes"_s, R"("no es base64!")", u"FormatException"_s);
}

void PruebaJson::lecturas() {
    QFETCH(QString, lectura);
    QFETCH(QByteArray, valor);
    QFETCH(QString, esperado);
    QString obtenido;
    try {
        // An envelope row holds the whole document; every other row the value of key "k".
        const Json j =
            lectura == u"sobre"
                ? Json::decode(valor)
                : Json::decode(valor.isEmpty() ? QByteArray("{}") : QByteArray("{\"k\": " + valor + "}"));
        if (lectura == u"sobre") {
            const auto r = svc::ResponseModel<Registro>::fromJson(j);
            obtenido = svc::messageTypeTexto(r.messages.value(0).type);
        } else if (lectura == u"entero") {
            const auto v = j.entero(u"k");
            obtenido = v ? QString::number(*v) : u"none"_s;
        } else if (lectura == u"logico") {
            obtenido = j.logico(u"k") ? u"true"_s : u"false"_s;
        } else if (lectura == u"texto") {
            obtenido = j.texto(u"k").value_or(u"none"_s);
        } else if (lectura == u"lista") {
            obtenido = QString::number(j.lista(u"k").size());
        } else if (lectura == u"objeto") {
            const auto o = j.objeto(u"k");
            obtenido = o ? QString::number(o->enteroO(u"a")) : u"none"_s;
        } else if (lectura == u"bytes") {
            const auto b = j.bytes(u"k");
            obtenido = b ? QString::fromUtf8(*b) : u"none"_s;
        }
    } catch (const svc::Error &e) {
        obtenido = e.tipo();
    }
    QCOMPARE(obtenido, esperado);
}

void PruebaJson::lectoresGuardados() {
    // Readers handed out while walking a list, and values taken from them, outlive the parse and every
    // other reader of the document, each still on its own element.
    QList<Json> guardados;
    QList<svc::JsonValor> valores;
    {
        const Json j = Json::decode(QByteArray(
            R"({"Filas": [{"Nombre": "Ana", "Hijos": [{"Nombre": "Luz"}]}, {"Nombre": "Bruno"}]})"));
        j.porCadaObjeto(u"Filas", [&](const Json &f) {
            guardados.append(f);
            valores.append(f[u"Nombre"]);
        });
    }
    QCOMPARE(guardados.size(), 2);
    QCOMPARE(guardados[0].textoO(u"Nombre"), u"Ana"_s);
    QCOMPARE(guardados[1].textoO(u"Nombre"), u"Bruno"_s);
    QCOMPARE(guardados[0].lista(u"Hijos").value(0).textoO(u"Nombre"), u"Luz"_s);
    QCOMPARE(valores[1].comoTexto(), u"Bruno"_s);
    // An element of another kind fails the list before any element is handed out, as lista() does.
    int vistos = 0;
    const Json malo = Json::decode(QByteArray(R"({"Filas": [{}, 1]})"));
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, malo.porCadaObjeto(u"Filas", [&](const Json &) { ++vistos; }));
    QCOMPARE(vistos, 0);
}

void PruebaJson::textosCortosRepetidos() {
    // Short values are shared between reads: thousands of distinct ones, read twice in turns so
    // that many meet in the same place, come back exactly, and a copy changed by its holder leaves
    // the next read untouched.
    QByteArray cuerpo = "{\"Valores\": [";
    QStringList esperados;
    for (int i = 0; i < 3000; ++i) {
        const QString v = i % 3 == 0   ? u"código %1"_s.arg(i)
                          : i % 3 == 1 ? u"%1"_s.arg(i, 24, 10, QLatin1Char('0'))
                                       : u"ñ%1"_s.arg(i % 97);
        esperados.append(v);
        cuerpo += (i ? ",\"" : "\"") + v.toUtf8() + "\"";
    }
    cuerpo += "]}";
    const Json j = Json::decode(cuerpo);
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        QStringList leidos;
        for (const auto &v : j[u"Valores"].comoLista())
            leidos.append(v.comoTexto());
        QCOMPARE(leidos, esperados);
    }
    QString cambiado = j[u"Valores"].comoLista().value(2).comoTexto();
    cambiado[0] = u'x';
    QCOMPARE(j[u"Valores"].comoLista().value(2).comoTexto(), u"ñ2"_s);
}

void PruebaJson::utf8Roto() {
    // A reader built without an object reads every key as absent.
    QVERIFY(!Json().texto(u"Data"));
    QVERIFY(Json().lista(u"Filas").isEmpty());

    QVERIFY_THROWS_EXCEPTION(svc::FormatException, Json::decode(QByteArray("{\"a\": \"\xC3\x28\"}")));
    QVERIFY_THROWS_EXCEPTION(svc::FormatException, Json::decode(QByteArray("{\"a\": ")));
    QVERIFY_THROWS_EXCEPTION(svc::FormatException, Json::decode(QByteArray()));
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, Json::decode(QByteArray("[1]")));
    QCOMPARE(Json::decode(QByteArray("{\"a\": \"Cañar\"}")).texto(u"a"), u"Cañar"_s);
}

void PruebaJson::sobre() {
    const auto r = svc::ResponseModel<Registro>::fromJson(Json::decode(QByteArray(
        R"({"Messages": [{"TextMessage": "Cuidado", "MessageType": 2}, {"MessageType": 7}], "data": {"Nombre": "Código Civil"}})")));
    QVERIFY(r.isValid());
    QCOMPARE(r.message()->text, u"Cuidado"_s);
    QCOMPARE(r.messages[1].type, svc::MessageType::information);
    QCOMPARE(r.messages[1].text, QString());
    QCOMPARE(r.data->nombre, u"Código Civil"_s);

    const auto conError = svc::ResponseModel<Registro>::fromJson(
        Json::decode(QByteArray(R"({"Messages": [{"TextMessage": "No", "MessageType": 1}], "Data": [1]})")));
    QVERIFY(conError.hasErrors());
    QVERIFY(!conError.data);

    QVERIFY_THROWS_EXCEPTION(svc::TypeError, svc::ResponseModel<Registro>::fromJson(Json::decode(
                                                 QByteArray(R"({"Messages": [{"MessageType": "1"}]})"))));
    QVERIFY_THROWS_EXCEPTION(
        svc::TypeError, svc::ResponseModel<bool>::fromJson(Json::decode(QByteArray(R"({"Data": "true"})")),
                                                           svc::lectores::logico));
    QCOMPARE(svc::messageTypeTexto(svc::MessageType::warning), u"MessageType.warning"_s);
}

void PruebaJson::cuerpoEnOrden() {
    svc::CuerpoJson c;
    c.poner("Texto", u"despido intempestivo"_s).ponerNulo("Anio").poner("Materia", QStringList{u"36"_s});
    c.poner("Tope", 30).poner("Anio", 2023);
    QCOMPARE(c.utf8(),
             QByteArray(R"({"Texto":"despido intempestivo","Anio":2023,"Materia":["36"],"Tope":30})"));
    c.quitar("Anio");
    QCOMPARE(c.utf8(), QByteArray(R"({"Texto":"despido intempestivo","Materia":["36"],"Tope":30})"));
}

void PruebaJson::iso8601_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("fecha"); // as written, or "none"
    QTest::addColumn<qint64>("utcMs");  // instant when the text has a zone; -1 for local
    const qint64 base = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("solo fecha") << u"2025-03-01"_s << u"2025-03-01"_s << qint64(-1);
    QTest::newRow("T local") << u"2025-03-01T10:00:00"_s << u"2025-03-01"_s << qint64(-1);
    QTest::newRow("blanco") << u"2025-03-01 10:00"_s << u"2025-03-01"_s << qint64(-1);
    QTest::newRow("Z") << u"2025-03-01T10:00:00Z"_s << u"2025-03-01"_s << base;
    QTest::newRow("fraccion larga") << u"2025-03-01T10:00:00.1234567Z"_s << u"2025-03-01"_s << base + 123;
    QTest::newRow("-05:00") << u"2025-03-01T05:00:00-05:00"_s << u"2025-03-01"_s << base;
    QTest::newRow("+0130") << u"2025-03-01T11:30:00+0130"_s << u"2025-03-01"_s << base;
    QTest::newRow("Z cerca de medianoche")
        << u"2025-03-01T23:30:00Z"_s << u"2025-03-01"_s << base + 13 * 3600 * 1000 + 30 * 60 * 1000;
    QTest::newRow("basura") << u"ayer"_s << u"none"_s << qint64(-1);
    QTest::newRow("mes 13") << u"2025-13-01"_s << u"none"_s << qint64(-1);
    QTest::newRow("zona rota") << u"2025-03-01T10:00:00+5"_s << u"none"_s << qint64(-1);
}

void PruebaJson::iso8601() {
    QFETCH(QString, texto);
    QFETCH(QString, fecha);
    QFETCH(qint64, utcMs);
    const auto f = svc::iso8601::fecha(texto);
    QCOMPARE(f ? f->toString(Qt::ISODate) : u"none"_s, fecha);
    if (!f)
        return;
    const auto fh = svc::iso8601::fechaHora(texto);
    QVERIFY(fh);
    if (utcMs >= 0)
        QCOMPARE(fh->toMSecsSinceEpoch(), utcMs);
    else
        QCOMPARE(fh->timeSpec(), Qt::LocalTime);
}

// Run with TZ set to Ecuador, to a zone with daylight saving and unset (see CMakeLists.txt): a text
// without a zone reads as Qt's own local reading of it, around midnight and on the days the clock
// moves (Europe/Madrid 2025, Ecuador 1992-93) too.
void PruebaJson::horaLocal_data() {
    QTest::addColumn<QString>("texto");
    for (const char *t :
         {"2025-03-10",          "2025-03-10T00:00:00", "2025-03-10T23:59:59.999", "2025-03-11T00:00:00",
          "2025-03-29T23:59:59", "2025-03-30T00:00:00", "2025-03-30T01:59:59",     "2025-03-30T02:30:00",
          "2025-03-30T03:00:00", "2025-03-31T00:00:00", "2025-07-01T12:00:00",     "2025-10-26T00:00:00",
          "2025-10-26T02:30:00", "2025-10-26T03:00:00", "2025-10-27T01:00:00",     "1992-11-27T23:59:59",
          "1992-11-28T00:30:00", "1992-11-28T01:30:00", "1993-02-04T23:30:00",     "1993-02-05T00:00:00"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void PruebaJson::horaLocal() {
    QFETCH(QString, texto);
    const auto p = svc::iso8601::partes(texto);
    QVERIFY(p);
    const QDateTime local(p->fecha, p->hora.value_or(QTime(0, 0)), Qt::LocalTime);
    // Twice: the second reading of a day takes what the first one kept.
    for (int vez = 0; vez < 2; ++vez) {
        const auto fh = svc::iso8601::fechaHora(texto);
        QVERIFY(fh);
        QCOMPARE(fh->date(), local.date());
        QCOMPARE(fh->time(), local.time());
        // An hour the clock repeats has two instants, and Qt's local reading can give either (it
        // depends on the C library's earlier calls): another instant must show the same wall time.
        if (fh->toMSecsSinceEpoch() != local.toMSecsSinceEpoch()) {
            const QDateTime vuelta = QDateTime::fromMSecsSinceEpoch(fh->toMSecsSinceEpoch(), Qt::LocalTime);
            QCOMPARE(vuelta.date(), local.date());
            QCOMPARE(vuelta.time(), local.time());
        }
    }
}

void PruebaJson::lineaDeErrores() {
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&lineas](const QString &l) { lineas.append(l); });
    svc::Errores::anotar(svc::TimeoutException(u"/api/radar/tablero"_s, 30));
    svc::Errores::anotar(svc::ApiException(500, QUrl(u"http://127.0.0.1/api/x?secreto=1"_s)));
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(lineas.value(0), u"[app] TimeoutException: La llamada a /api/radar/tablero pasó de 30 s."_s);
    QCOMPARE(lineas.value(1), u"[app] ApiException: ApiException(500, /api/x)"_s);
}

void PruebaJson::direccionesEnElRegistro_data() {
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("limpia");
    QTest::newRow("consulta") << u"abrir 'https://tavia.ec/planes?desde=app' falló"_s
                              << u"abrir 'https://tavia.ec/planes' falló"_s;
    QTest::newRow("usuario y clave") << u"GET http://ana:Clave.2024@127.0.0.1:8080/api/x"_s
                                     << u"GET http://127.0.0.1:8080/api/x"_s;
    QTest::newRow("fragmento") << u"<http://x.ec/a#token=abc>"_s << u"<http://x.ec/a>"_s;
    QTest::newRow("ruta con consulta")
        << u"pidió /api/compendio/causas?texto=despido y falló"_s << u"pidió /api/compendio/causas y falló"_s;
    QTest::newRow("dos direcciones") << u"de http://a.ec/?c=1 a tavia://radar/causa/1?x=2"_s
                                     << u"de http://a.ec/ a tavia://radar/causa/1"_s;
    QTest::newRow("sin direccion") << u"¿Qué pasó? ana@torres.ec"_s << u"¿Qué pasó? ana@torres.ec"_s;
}

void PruebaJson::direccionesEnElRegistro() {
    QFETCH(QString, linea);
    QFETCH(QString, limpia);
    QCOMPARE(svc::sinDatosDeLasDirecciones(linea), limpia);
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&lineas](const QString &l) { lineas.append(l); });
    svc::Errores::anotar(u"StateError"_s, linea);
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(lineas, QStringList{u"[app] StateError: "_s + limpia});
}

// Qt's own warnings reach the same log, cleaned the same way.
void PruebaJson::mensajesDeQt() {
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&lineas](const QString &l) { lineas.append(l); });
    const QtMessageHandler previo = svc::Errores::recibirLosMensajesDeQt();
    qWarning("Unable to detect a web browser to launch '%s'", "http://ana:x@tavia.ec/planes?desde=app");
    qInstallMessageHandler(previo);
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(lineas.size(), 1);
    QVERIFY2(lineas[0].endsWith(u"Unable to detect a web browser to launch 'http://tavia.ec/planes'"_s),
             qPrintable(lineas[0]));
}

void PruebaJson::zonaDelSistema() {
    // Naming the system zone file in TZ (only when TZ is unset) changes no reading and not the zone
    // that Qt takes as the system's.
    const QByteArray idAntes = QTimeZone::systemTimeZoneId();
    const QStringList textos{u"2025-03-10T09:30:00"_s, u"2025-07-01T12:00:00"_s, u"1992-12-01T08:00:00"_s};
    QList<qint64> antes;
    for (const QString &t : textos)
        antes.append(svc::iso8601::fechaHora(t)->toMSecsSinceEpoch());
    const bool sinTz = !qEnvironmentVariableIsSet("TZ");
    svc::iso8601::fijarLaZonaDelSistema();
    if (sinTz)
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(QTimeZone::systemTimeZoneId(), idAntes);
    for (qsizetype i = 0; i < textos.size(); ++i)
        QCOMPARE(svc::iso8601::fechaHora(textos[i])->toMSecsSinceEpoch(), antes[i]);
}

QTEST_GUILESS_MAIN(PruebaJson)
#include "prueba_json.moc"
