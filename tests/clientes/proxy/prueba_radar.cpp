/*
 * Exercises the radar client in two ways: by decoding JSON literals straight into its types, and
 * by sending requests to the fake service that each Entorno holds. The decoding tests fix what is
 * tolerated, what throws and how derived values and modified copies come out. The service tests
 * sign in first, await each task with pruebas::esperar, and then check the decoded answer, the
 * recorded request or both. State lives in the service between calls, so the steps of a longer
 * test depend on the ones before them.
 */
#include "entorno.h"

#include "common/excepciones.h"
#include "proxy/radar.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;
using namespace tavia::radar;

namespace {

svc::Json json(const char *texto) {
    return svc::Json::decode(QByteArray(texto));
}

// Text without an offset is read as local time, and text that does not parse gives an invalid
// QDateTime.
QDateTime fecha(const QString &t) {
    return QDateTime::fromString(t, Qt::ISODate);
}

// The length is passed explicitly, so the parser does not depend on a terminator. The object is
// returned by value because the parsed document is a temporary that ends with the statement.
// Malformed text, or a body that is not an object, throws.
boost::json::object cuerpoDe(const prueba::PeticionRegistrada &p) {
    return boost::json::parse(
               boost::json::string_view(p.cuerpo.constData(), static_cast<size_t>(p.cuerpo.size())))
        .as_object();
}

// A missing key or a value that is not a string throws, which fails the test at that point. The
// size counts UTF-8 bytes, not characters.
QString textoDe(const boost::json::object &o, const char *clave) {
    const auto &t = o.at(clave).as_string();
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

} // namespace

// Qt Test runs a slot ending in _data before its namesake, which then runs once for each row.
class PruebaRadar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableroDelServicio();
    void haySinRevisar_data();
    void haySinRevisar();
    void listasDeTextosSinOtros();
    void tiposEquivocados_data();
    void tiposEquivocados();
    void ponenteDelUltimoSorteo_data();
    void ponenteDelUltimoSorteo();
    void movimientosPorFecha();
    void recorridoPorFecha();
    void copias();
    void peticiones();
    void numeroComoSegmento_data();
    void numeroComoSegmento();
    void seguirSilenciarYReactivar();
    void fallosDelServicio_data();
    void fallosDelServicio();
};

void PruebaRadar::tableroDelServicio() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto r = pruebas::esperar(Radar().tablero());
    QVERIFY(!r.hasErrors());
    QVERIFY(r.data);
    // Refers into r, which has to stay alive for as long as t is used.
    const RadarTablero &t = *r.data;
    QCOMPARE(t.enSeguimiento, 6);
    QCOMPARE(t.seMovieron, 2);
    QCOMPARE(t.quietas, 2);
    // The size is checked before any indexing: a failed QCOMPARE leaves the function, so the
    // positions below are not reached with a shorter list.
    QCOMPARE(t.causas.size(), 6);
    QCOMPARE(t.avisos.size(), 1);
    QVERIFY(t.altaEs && t.comoSeRecoge && t.porQueNoHayPlazos);

    const RadarCausa &movida = t.causas[0];
    QCOMPARE(movida.idJuicio, u"09332202500145"_s);
    QVERIFY(movida.sinRevisar);
    QVERIFY(movida.ultima && movida.ultima->id == 880412);
    QCOMPARE(movida.ultima->detectadaEl->date(), QDate::currentDate());
    QCOMPARE(movida.partes.size(), 2);
    QCOMPARE(movida.partes[0].esActor, std::optional<bool>(true));

    // The muted case is found by its property and not by its position; the comparison with cend()
    // has to come before the dereference.
    const auto silenciada = std::find_if(t.causas.cbegin(), t.causas.cend(),
                                         [](const RadarCausa &c) { return c.silenciadaDesde.has_value(); });
    QVERIFY(silenciada != t.causas.cend() && silenciada->avisoDelSilencio);

    // The last case has no movement or court yet: it carries a loading text instead, and its count
    // of proceedings is zero.
    const RadarCausa &nueva = t.causas.last();
    QVERIFY(!nueva.ultima && nueva.cargaEs && !nueva.judicatura && nueva.cuantasActuaciones == 0);
    // A party whose side the service does not say stays undetermined.
    QCOMPARE(t.causas[1].partes[2].esActor, std::nullopt);

    QVERIFY(pruebas::esperar(Radar().haySinRevisar()));
}

// A missing SinRevisar counts as false, and so do missing cases or missing data. The last two rows
// carry the same unreviewed case and differ in the message: type 1 is an error and turns the
// result to false, type 2 is a notice and leaves it true.
void PruebaRadar::haySinRevisar_data() {
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<bool>("esperado");
    QTest::newRow("una sin revisar")
        << QByteArray(
               R"({"Messages":[],"Data":{"Causas":[{"IdJuicio":"1"},{"IdJuicio":"2","SinRevisar":true}]}})")
        << true;
    QTest::newRow("todas revisadas")
        << QByteArray(R"({"Messages":[],"Data":{"Causas":[{"IdJuicio":"1","SinRevisar":false}]}})") << false;
    QTest::newRow("sin causas") << QByteArray(R"({"Messages":[],"Data":{"EnSeguimiento":0}})") << false;
    QTest::newRow("sin datos") << QByteArray(R"({"Messages":[],"Data":null})") << false;
    QTest::newRow("con un error")
        << QByteArray(
               R"({"Messages":[{"TextMessage":"No pudimos leer el tablero.","MessageType":1}],"Data":{"Causas":[{"IdJuicio":"1","SinRevisar":true}]}})")
        << false;
    QTest::newRow("con un aviso")
        << QByteArray(
               R"({"Messages":[{"TextMessage":"Ronda en curso.","MessageType":2}],"Data":{"Causas":[{"IdJuicio":"1","SinRevisar":true}]}})")
        << true;
}

void PruebaRadar::haySinRevisar() {
    QFETCH(QByteArray, respuesta);
    QFETCH(bool, esperado);
    pruebas::Entorno e;
    e.iniciarSesion();
    // The route is replaced before the request is made. The handler captures the body by value, so
    // it does not depend on the local variable.
    e.servicio().ruta(Base::api, "GET", u"/api/radar/tablero"_s, [respuesta](const Peticion &) {
        Respuesta r;
        r.cuerpo = respuesta;
        return r;
    });
    // The client is gone before the answer arrives, as when a screen asks through a client of its own.
    auto tarea = [] { return Radar().haySinRevisar(); }();
    QCOMPARE(pruebas::esperar(std::move(tarea)), esperado);
}

// Elements that are not strings are dropped and the rest keep their order: "uno", 2, null, "dos"
// and an object leave "uno" and "dos". Absent fields take empty or false defaults instead of
// throwing.
void PruebaRadar::listasDeTextosSinOtros() {
    const auto t = RadarTablero::fromJson(json(R"({"Avisos":["uno",2,null,"dos",{"a":1}]})"));
    QCOMPARE(t.avisos, (QStringList{u"uno"_s, u"dos"_s}));
    QVERIFY(t.causas.isEmpty());
    const auto a = RadarAvisos::fromJson(json(R"({"Horas":["07:30",8,"18:00"]})"));
    QCOMPARE(a.horas, (QStringList{u"07:30"_s, u"18:00"_s}));
    QCOMPARE(a.hora, QString());
    QVERIFY(!a.correo && a.silenciadas.isEmpty());
}

// Tolerance ends at the elements of text lists. A number inside Avisos is skipped, but a number
// inside Causas throws, as does a text where the list itself belongs. Nothing is converted either:
// "3" is not taken as a day count, nor digits as an IdJuicio.
void PruebaRadar::tiposEquivocados_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::newRow("EsActor en texto") << QByteArray(R"({"Causas":[{"Partes":[{"EsActor":"sí"}]}]})");
    QTest::newRow("IdJuicio en número") << QByteArray(R"({"Causas":[{"IdJuicio":9332202500145}]})");
    QTest::newRow("causa que no es objeto") << QByteArray(R"({"Causas":[5]})");
    QTest::newRow("Avisos en texto") << QByteArray(R"({"Avisos":"uno"})");
    QTest::newRow("fecha en número") << QByteArray(R"({"Causas":[{"FechaIngreso":20250428}]})");
    QTest::newRow("DiasQuieta en texto") << QByteArray(R"({"Causas":[{"DiasQuieta":"3"}]})");
}

void PruebaRadar::tiposEquivocados() {
    QFETCH(QByteArray, texto);
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, RadarTablero::fromJson(svc::Json::decode(texto)));
}

// The last element of Sorteos decides, by position. When it has no Ponente the result is empty,
// and the name in an earlier draw is not used in its place.
void PruebaRadar::ponenteDelUltimoSorteo_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<std::optional<QString>>("ponente");
    QTest::newRow("sin sorteos") << QByteArray(R"({"IdJuicio":"1"})") << std::optional<QString>();
    QTest::newRow("lista vacía") << QByteArray(R"({"Sorteos":[]})") << std::optional<QString>();
    QTest::newRow("tres sorteos")
        << QByteArray(
               R"({"Sorteos":[{"Ponente":"Dra. Castro"},{"Ponente":"Dr. Cueva"},{"Ponente":"Dr. Mogollón"}]})")
        << std::optional<QString>(u"Dr. Mogollón"_s);
    QTest::newRow("el último sin ponente")
        << QByteArray(R"({"Sorteos":[{"Ponente":"Dra. Castro"},{"Fecha":"2024-01-22"}]})")
        << std::optional<QString>();
}

void PruebaRadar::ponenteDelUltimoSorteo() {
    QFETCH(QByteArray, texto);
    QFETCH(std::optional<QString>, ponente);
    QCOMPARE(RadarFicha::fromJson(svc::Json::decode(texto)).ponente, ponente);
}

// Newest first, by Fecha, or by DetectadaEl when Fecha is absent. Id 3 therefore sorts as 1 May,
// while id 5 sorts by its Fecha of 1 June although it was detected in January. Entries without a
// readable date go last.
void PruebaRadar::movimientosPorFecha() {
    const auto f = RadarFicha::fromJson(json(R"({"Movimientos":[
        {"Id":1},
        {"Id":2,"Fecha":"2025-03-01T10:00:00"},
        {"Id":3,"DetectadaEl":"2025-05-01T08:00:00"},
        {"Id":4,"Fecha":"no es fecha"},
        {"Id":5,"Fecha":"2025-06-01T10:00:00","DetectadaEl":"2025-01-01T10:00:00"}]})"));
    QList<qint64> ids;
    for (const auto &m : f.movimientosPorFecha())
        ids.append(*m.id);
    QCOMPARE(ids.mid(0, 3), (QList<qint64>{5, 3, 2}));
    // Compared as a set because the order between the two undated entries is not fixed here.
    QCOMPARE(QSet<qint64>(ids.cbegin() + 3, ids.cend()), (QSet<qint64>{1, 4}));
    QCOMPARE(f.movimientos.first().id, 1); // the record itself is left as it came
}

// Oldest first, the reverse of the movements, with the undated stretch still last: 2022, 2024,
// none gives 3, 2, 1. A date without a time is accepted too.
void PruebaRadar::recorridoPorFecha() {
    const auto f = RadarFicha::fromJson(json(R"({"Recorrido":[
        {"Actuaciones":1},
        {"Actuaciones":2,"Desde":"2024-12-10T10:10:00"},
        {"Actuaciones":3,"Desde":"2022-03-14"}]})"));
    QList<int> orden;
    for (const auto &p : f.recorridoPorFecha())
        orden.append(p.actuaciones);
    QCOMPARE(orden, (QList<int>{3, 2, 1}));
}

void PruebaRadar::copias() {
    const auto a = RadarAvisos::fromJson(json(R"({"Correo":true,"Movimientos":true,"Hora":"07:30",
        "Horas":["07:30","18:00"],"Silenciadas":[{"IdJuicio":"17731202400452","SilenciadaDesde":"2025-03-20T18:45:00"}]})"));
    // Only the fields named in the argument change; the others are copied from a, which stays as
    // it was. Designated initialisers must follow the declaration order of the fields, so keep
    // that order when naming several.
    const auto b = a.con({.hora = u"18:00"_s});
    QCOMPARE(b.hora, u"18:00"_s);
    QVERIFY(b.correo && !b.telefono && b.movimientos && !b.resoluciones);
    QCOMPARE(b.horas, a.horas);
    QCOMPARE(b.silenciadas, a.silenciadas);
    QCOMPARE(a.con({.correo = false, .telefono = true}).hora, u"07:30"_s);

    const auto c = RadarCausa::fromJson(json(R"({"IdJuicio":"1","SinRevisar":true})"));
    const auto silenciada = c.conSilencio(fecha(u"2025-06-16T08:00:00"_s));
    QCOMPARE(silenciada.silenciadaDesde, fecha(u"2025-06-16T08:00:00"_s));
    QVERIFY(silenciada.sinRevisar);
    // Passing nullopt clears the mute, and the copy then equals the original in full.
    QCOMPARE(silenciada.conSilencio(std::nullopt), c);

    const auto t =
        RadarTablero::fromJson(json(R"({"EnSeguimiento":2,"Avisos":["a"],"Causas":[{"IdJuicio":"1"}]})"));
    // An empty list is a real replacement here, not a request to keep the old cases.
    const auto sin = t.conCausas({});
    QVERIFY(sin.causas.isEmpty());
    QCOMPARE(sin.enSeguimiento, 2);
    QCOMPARE(sin.avisos, t.avisos);
}

void PruebaRadar::peticiones() {
    pruebas::Entorno e;
    e.iniciarSesion();
    auto &s = e.servicio();

    // The client sends the number just as it was typed, dashes included.
    const auto seguida = pruebas::esperar(Radar().seguir(u"09332-2025-00888"_s));
    QVERIFY(seguida.data && seguida.data->vigilada);
    QCOMPARE(textoDe(cuerpoDe(s.registroDe(u"/api/radar/seguir"_s).last()), "IdJuicio"),
             u"09332-2025-00888"_s);

    // The second argument travels as Hasta. 880412 is the id of that case's latest movement in
    // tableroDelServicio.
    pruebas::esperar(Radar().revisado(u"09332202500145"_s, 880412));
    const auto revisado = cuerpoDe(s.registroDe(u"/api/radar/revisado"_s).last());
    QCOMPARE(revisado.size(), 2u);
    QCOMPARE(revisado.at("Hasta").as_int64(), 880412);

    auto avisos = pruebas::esperar(Radar().avisos()).data.value();
    // Saving sends just the five settings. Horas and Silenciadas belong to the same type but must
    // stay out of the body.
    const auto guardados =
        pruebas::esperar(Radar().guardarAvisos(avisos.con({.telefono = true, .hora = u"18:00"_s})));
    QVERIFY(guardados.data && guardados.data->telefono && guardados.data->hora == u"18:00");
    const auto cuerpo = cuerpoDe(s.registroDe(u"/api/radar/avisos"_s).last());
    QStringList claves;
    for (const auto &kv : cuerpo)
        claves.append(QString::fromUtf8(kv.key().data(), static_cast<qsizetype>(kv.key().size())));
    // Boost.JSON objects keep insertion order, so this checks the order in which the keys were
    // written as well as their names.
    QCOMPARE(claves,
             (QStringList{u"Correo"_s, u"Telefono"_s, u"Movimientos"_s, u"Resoluciones"_s, u"Hora"_s}));

    // The dashes stay in the path, while the record that comes back carries the plain number.
    const auto ficha = pruebas::esperar(Radar().causa(u"09332-2025-00145"_s));
    QCOMPARE(s.registroDe(u"/api/radar/causa/09332-2025-00145"_s).size(), 1);
    QVERIFY(ficha.data);
    QCOMPARE(ficha.data->causa.idJuicio, u"09332202500145"_s);
    QCOMPARE(ficha.data->movimientos.size(), 5);
    QCOMPARE(ficha.data->ponente, u"Dra. Verónica Game Salazar"_s);
    // Looks at the whole record, so the header is required on every request this test has made.
    for (const auto &p : s.registro())
        QVERIFY(p.cabecera("AuthToken").has_value());
}

// The number has to remain a single path segment, so the blank becomes %20 and the slash %2F. A
// dot, two dots or nothing cannot be a segment of their own, since URL normalisation would resolve
// or collapse them. An empty ruta marks those refused rows.
void PruebaRadar::numeroComoSegmento_data() {
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("ruta");
    QTest::newRow("blanco y barra") << u"0933 2/25"_s << u"/api/radar/causa/0933%202%2F25"_s;
    QTest::newRow("punto") << u"."_s << QString();
    QTest::newRow("dos puntos") << u".."_s << QString();
    QTest::newRow("vacío") << QString() << QString();
}

void PruebaRadar::numeroComoSegmento() {
    QFETCH(QString, numero);
    QFETCH(QString, ruta);
    pruebas::Entorno e;
    e.iniciarSesion();
    if (ruta.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(svc::StateError, pruebas::esperar(Radar().causa(numero)));
        // The refusal comes before anything is sent. Signing in leaves no entry either, or this
        // would fail. The return that follows matters, because last() below needs a record that is
        // not empty.
        QVERIFY(e.servicio().registro().isEmpty());
        return;
    }
    // The service knows no such case and the call throws, but the request has been recorded by
    // then, and its encoded path is what counts.
    QVERIFY_THROWS_EXCEPTION(svc::ApiException, pruebas::esperar(Radar().causa(numero)));
    QCOMPARE(e.servicio().registro().last().ruta, ruta);
}

void PruebaRadar::seguirSilenciarYReactivar() {
    pruebas::Entorno e;
    e.iniciarSesion();
    // A number the service rejects does not throw: the answer arrives with an error message and no
    // data.
    const auto rechazo = pruebas::esperar(Radar().seguir(u"123"_s));
    QVERIFY(rechazo.hasErrors() && !rechazo.data);

    // The six cases of the fixture become seven, with the new one at the end; dejar later brings
    // them back to six.
    pruebas::esperar(Radar().seguir(u"17230-2025-01010"_s));
    auto t = pruebas::esperar(Radar().tablero()).data.value();
    QCOMPARE(t.causas.size(), 7);
    QCOMPARE(t.causas.last().idJuicio, u"17230202501010"_s);
    const auto nueva = pruebas::esperar(Radar().causa(u"17230202501010"_s)).data.value();
    QVERIFY(nueva.movimientos.isEmpty() && !nueva.ponente && nueva.causa.cargaEs);

    // One case is muted from the start, so muting another gives two, and reactivating it gives one
    // again.
    const auto silenciados = pruebas::esperar(Radar().silenciar(u"09332202500145"_s)).data.value();
    QCOMPARE(silenciados.silenciadas.size(), 2);
    // The board is fetched again because the earlier t is a snapshot that silenciar does not
    // update.
    t = pruebas::esperar(Radar().tablero()).data.value();
    QVERIFY(t.causas[0].silenciadaDesde.has_value());

    const auto reactivados = pruebas::esperar(Radar().reactivar(u"09332202500145"_s)).data.value();
    QCOMPARE(reactivados.silenciadas.size(), 1);

    const auto dejada = pruebas::esperar(Radar().dejar(u"17230202501010"_s)).data.value();
    QVERIFY(!dejada.vigilada && dejada.aviso);
    QCOMPARE(pruebas::esperar(Radar().tablero()).data->causas.size(), 6);

    const auto correo = pruebas::esperar(Radar().asiLlega()).data.value();
    QCOMPARE(correo.causas.size(), 2);
    QVERIFY(correo.asuntoEs && correo.pieEs && correo.novedadesEs);
    QCOMPARE(correo.causas[0].movimientos.size(), 1);
}

void PruebaRadar::fallosDelServicio_data() {
    QTest::addColumn<int>("falla");
    QTest::addColumn<QString>("tipo");
    // The enumerator is stored as an int to fit the column type, and the test casts it back.
    QTest::newRow("500") << int(prueba::Falla::error500) << u"ApiException"_s;
    QTest::newRow("json roto") << int(prueba::Falla::jsonRoto) << u"FormatException"_s;
    QTest::newRow("tipos equivocados") << int(prueba::Falla::tiposEquivocados) << u"TypeError"_s;
}

// Failed requests reach the caller as exceptions, even through haySinRevisar. That differs from
// its "con un error" row, where a well-formed answer carrying an error message simply gives false.
void PruebaRadar::fallosDelServicio() {
    QFETCH(int, falla);
    QFETCH(QString, tipo);
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().fallar(u"/api/radar/tablero"_s, {static_cast<prueba::Falla::Tipo>(falla), 0});
    // The expected type is known only at run time, from the row, so the base class is caught and
    // its name compared. Without the QFAIL, a call that did not throw would pass unnoticed.
    try {
        pruebas::esperar(Radar().haySinRevisar());
        QFAIL("se esperaba un error");
    } catch (const svc::Error &error) {
        QCOMPARE(error.tipo(), tipo);
    }
}

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PruebaRadar)
#include "prueba_radar.moc"
