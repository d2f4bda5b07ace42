/*
 * Checks the chat client from two sides with Qt Test. The parsing and folding code (event text,
 * one event applied to a message, stored conversations and labels) is called directly on literal
 * input. The HTTP calls run against a test service: a test builds an Entorno, usually opens a
 * session, registers handlers by verb and path, waits for the result with esperar, and often
 * checks the recorded request too. A slot ending in _data fills a table, and the slot it is named
 * after runs once per row. Both kinds lean on the clock that init() fixes, which building an
 * Entorno resets.
 */
#include "entorno.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"
#include "proxy/chat.h"
#include "runtime/reloj.h"

#include <QTest>

#include <boost/json.hpp>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;
using namespace tavia::chat;

// QTest data columns carry their values by metatype, and the two enums below are used as column
// types. The macro specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(EstadoDelTurno)
Q_DECLARE_METATYPE(ChatCuando)

class PruebaChat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls a slot of this name before each test function and again before each data row,
    // so no row inherits a clock changed by the one before.
    void init();
    void leerEventos_data();
    void leerEventos();
    void eventosPorHttp();
    void conEvento_data();
    void conEvento();
    void cuandoDe_data();
    void cuandoDe();
    void conversacionAbierta();
    void rotulosGuardados_data();
    void rotulosGuardados();
    void conversaciones();
    void preguntar_data();
    void preguntar();
    void preguntarSinServidor();
    void reportar_data();
    void reportar();
    void cambiar_data();
    void cambiar();
    void sobreConErrorNoEsHecho_data();
    void sobreConErrorNoEsHecho();
    void permiso_data();
    void permiso();
    void paginasDelInforme_data();
    void paginasDelInforme();
};

// moc cannot read raw string literals: it only needs the class above.
#ifndef Q_MOC_RUN

namespace {

// The "now" of the tests. It is in local time because the expected dates are built in local time
// as well, and its date is the same 10 March 2025 that cuandoDe() passes as today.
const QDateTime ahoraFijo(QDate(2025, 3, 10), QTime(9, 30), Qt::LocalTime);

// Flattens events to "n:tipo:contenido" joined by "|", so one string comparison covers count,
// order and fields. Absent content shows as "-", as in "1:a:-|2:b:-", and an empty list gives an
// empty string.
QString resumen(const QList<ChatEvento> &eventos) {
    QStringList r;
    for (const auto &e : eventos)
        r.append(QString::number(e.n) + u':' + e.tipo + u':' + e.contenido.value_or(u"-"_s));
    return r.join(u'|');
}

// Sends status, body bytes and content type exactly as given, which lets a test answer with broken
// JSON, a non-UTF-8 body or a type that does not match the body.
Respuesta cruda(int estado, const QByteArray &cuerpo,
                const QByteArray &tipo = "application/json; charset=utf-8") {
    Respuesta r;
    r.estado = estado;
    r.cuerpo = cuerpo;
    r.tipo = tipo;
    return r;
}

// An opened conversation as the service stores it: three turns, stored links and labels, one report.
const char *const conversacionGuardada = R"({
  "Cabecera": {"IdConversacion": 77, "Titulo": "Despido intempestivo"},
  "Turnos": [
    {"IdConversacionTurno": 1, "Estado": "LISTO", "Pregunta": "¿Cuánto se indemniza?", "Respuesta": "Según el art. 188…",
     "Informe": "{\"asunto\":\"Liquidación\",\"titulo\":\"Informe de despido\"}",
     "FecPregunta": "2025-03-01T10:00:00", "FecRespuesta": "2025-03-01T10:00:40"},
    {"IdConversacionTurno": 2, "Estado": "cola", "Pregunta": "¿Y el desahucio?", "Informe": "no es json"},
    {"IdConversacionTurno": 3, "Estado": "Curso", "Pregunta": "¿Plazo para demandar?"}
  ],
  "Referencias": [
    {"IdConversacionTurno": 1, "Tipo": "norma", "Contenido": "{\"norma\":\"codigo-del-trabajo\"}"},
    {"IdConversacionTurno": 1, "Tipo": "enlaces", "Contenido": "{\"enlaces\":[{\"cita\":\"art. 188\",\"tipo\":\"articulo\",\"norma\":\"codigo-del-trabajo\",\"numero\":12,\"id_consulta\":7.9,\"posiciones\":[{\"inicio\":10,\"fin\":18},{\"inicio\":\"3\",\"fin\":5},{\"inicio\":40.7,\"fin\":48}]},{\"cita\":\"\",\"tipo\":\"x\"},{\"cita\":\"oficio 917\",\"tipo\":\"\"}],\"rotulos\":{\"articulos\":[{\"norma\":\"codigo-del-trabajo\",\"nombre\":\"Código del Trabajo\",\"numero\":\"188\",\"idPedido\":5501.2,\"tipoCorto\":\"  \"},{\"norma\":\"codigo-del-trabajo\",\"numero\":\"189\"},{\"norma\":\"codigo-del-trabajo\",\"nombre\":\"Código del Trabajo\",\"numero\":\"185\",\"etiqueta\":\"Art. 185 (bonificación)\"}],\"normas\":{\"no\":\"lista\"},\"consultas\":[{\"id\":917,\"oficio\":\"SRI-2023-917\"},{\"id\":\"918\"}],\"sentencias\":[{\"idActuacion\":4401,\"causa\":\"17371-2019-01234\",\"fecha\":\"2021-06-30\",\"partes\":[{\"nombres\":\"Ana Pérez\",\"esActor\":true},{\"nombres\":\"Comercial Andina S.A.\",\"esActor\":\"no\"},{\"esActor\":true}]},{\"idActuacion\":4402}],\"causas\":[{\"causa\":\"09332-2020-00045\",\"tieneSentencia\":false},{\"causa\":\"09332-2020-00046\",\"tieneSentencia\":\"sí\"}]}}"},
    {"IdConversacionTurno": 2, "Tipo": "enlaces", "Contenido": "{roto"},
    {"IdConversacionTurno": 2, "Tipo": "jurisprudencia", "Contenido": "[1,2]"},
    {"IdConversacionTurno": 3, "Tipo": "enlaces", "Contenido": "{\"enlaces\":[]}"}
  ]
})";

} // namespace

// The reset comes first so that the fixed time is the one left in force. Tests that build an
// Entorno and then compare against ahoraFijo have to call this again.
void PruebaChat::init() {
    svc::paraPruebas::reiniciarReloj();
    svc::paraPruebas::fijarAhora([] { return ahoraFijo; });
}

// Rows pair a body with its Content-Type, because the header's charset takes part in how the bytes
// are decoded. Two kinds of trouble are kept apart: a bad line is skipped, while undecodable text
// fails the whole read.
void PruebaChat::leerEventos_data() {
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QByteArray>("tipo");  // "-" for no header
    QTest::addColumn<QString>("esperado"); // "!" for a failed read

    // Only the first line counts. The others are not JSON, hold an array instead of an object,
    // lack the space after "data:", start with a capital "Data:", or are another field, so the
    // prefix has to match "data: " exactly.
    QTest::newRow("mezcla de lineas")
        << QByteArray("data: {\"n\":1,\"tipo\":\"paso\",\"contenido\":\"Buscando normas\"}\n"
                      "data: esto no es json\n"
                      "data: [1,2]\n"
                      "data:{\"n\":2,\"tipo\":\"texto\"}\n"
                      "Data: {\"n\":3,\"tipo\":\"texto\"}\n"
                      "event: mensaje\n\n")
        << QByteArray("text/event-stream; charset=utf-8") << u"1:paso:Buscando normas"_s;
    // CRLF, a lone CR and a lone LF each end a line, a blank line between events is harmless, and
    // the last event is read even though no line end follows it.
    QTest::newRow("fines de linea")
        << QByteArray("data: {\"n\":1,\"tipo\":\"a\"}\r\ndata: {\"n\":2,\"tipo\":\"b\"}\r"
                      "data: {\"n\":3,\"tipo\":\"c\"}\n\r\ndata: {\"n\":4,\"tipo\":\"d\"}")
        << QByteArray("text/plain; charset=utf-8") << u"1:a:-|2:b:-|3:c:-|4:d:-"_s;
    // A value of the wrong type drops its event: "n" as a string, "tipo" as a number, "contenido"
    // as a number. A missing "n" reads as 0, 4.9 is cut to 4, and a null "contenido" equals an
    // absent one.
    QTest::newRow("tipos equivocados") << QByteArray("data: {\"n\":\"1\",\"tipo\":\"texto\"}\n"
                                                     "data: {\"n\":2,\"tipo\":5}\n"
                                                     "data: {\"n\":3,\"tipo\":\"texto\",\"contenido\":7}\n"
                                                     "data: {\"tipo\":\"fin\"}\n"
                                                     "data: {\"n\":4.9,\"tipo\":\"x\",\"contenido\":null}\n")
                                       << QByteArray("text/plain; charset=utf-8") << u"0:fin:-|4:x:-"_s;
    // Numbers outside the qint64 range, whose top is about 9.22e18, drop the event instead of
    // being clamped or wrapped. 18446744073709551615 is 2^64-1, which fits an unsigned 64-bit
    // integer but not a signed one. The event after them is still read.
    QTest::newRow("numeros que no caben")
        << QByteArray("data: {\"n\":1e19}\n"
                      "data: {\"n\":18446744073709551615,\"tipo\":\"texto\"}\n"
                      "data: {\"n\":-3.5e300,\"tipo\":\"texto\"}\n"
                      "data: {\"n\":2,\"tipo\":\"texto\"}\n")
        << QByteArray("text/plain; charset=utf-8") << u"2:texto:-"_s;
    // The byte \xed is "í" in ISO-8859-1. The literal is split right after it because "c" is a
    // hexadecimal digit and would otherwise be taken into the escape.
    QTest::newRow("latin-1 declarado")
        << QByteArray("data: {\"n\":1,\"tipo\":\"texto\",\"contenido\":\"art\xed"
                      "culo\"}")
        << QByteArray("text/plain; charset=ISO-8859-1") << u"1:texto:artículo"_s;
    // With no charset on an event stream, the two bytes of "ú" must come out as one character, not
    // as two latin-1 ones.
    QTest::newRow("sin charset, bytes UTF-8")
        << QByteArray("data: {\"n\":1,\"tipo\":\"texto\",\"contenido\":\"Según\"}")
        << QByteArray("text/event-stream") << u"1:texto:Según"_s;
    // With no header at all, the single byte \xf3 is read as the latin-1 "ó".
    QTest::newRow("sin tipo, bytes latin-1")
        << QByteArray("data: {\"n\":1,\"tipo\":\"texto\",\"contenido\":\"acci\xf3n\"}") << QByteArray("-")
        << u"1:texto:acción"_s;
    // A charset name that is not recognised must not fail the read: \xf1 still becomes "ñ".
    QTest::newRow("charset desconocido")
        << QByteArray("data: {\"n\":1,\"tipo\":\"texto\",\"contenido\":\"le\xf1o\"}")
        << QByteArray("text/plain; charset=\"x-desconocido\"") << u"1:texto:leño"_s;
    // JSON without a charset is held to UTF-8, so a lone \xf3 fails the read, unlike the same byte
    // in the row without a header.
    QTest::newRow("json sin charset no es UTF-8")
        << QByteArray("data: {\"n\":1,\"tipo\":\"texto\",\"contenido\":\"\xf3\"}")
        << QByteArray("application/json") << u"!"_s;
    // The bad byte comes after a good event and still fails everything: a declared UTF-8 is
    // checked over the whole body, not line by line. The capital in "Charset" must not hide the
    // declaration.
    QTest::newRow("UTF-8 declarado no valido") << QByteArray("data: {\"n\":1,\"tipo\":\"paso\"}\n\xff\n")
                                               << QByteArray("text/plain; Charset=UTF-8") << u"!"_s;
    // An empty body is a valid answer with no events, not an error.
    QTest::newRow("vacio") << QByteArray() << QByteArray("text/plain; charset=utf-8") << QString();
}

void PruebaChat::leerEventos() {
    QFETCH(QByteArray, cuerpo);
    QFETCH(QByteArray, tipo);
    QFETCH(QString, esperado);
    // An absent header is passed as nullopt, which is not the same input as a header with an empty
    // value.
    const std::optional<QByteArray> cabecera = tipo == "-" ? std::nullopt : std::optional<QByteArray>(tipo);
    if (esperado == u"!") {
        // The namespace has to be spelled out: inside this class the plain name finds the test
        // slot, which hides the free function.
        QVERIFY_THROWS_EXCEPTION(svc::FormatException, tavia::chat::leerEventos(cuerpo, cabecera));
        return;
    }
    QCOMPARE(resumen(tavia::chat::leerEventos(cuerpo, cabecera)), esperado);
}

// Covers what the direct parser test cannot: the path, the query and the status. The third
// argument of eventos() travels as "desde", so 7 asks with "desde=7".
void PruebaChat::eventosPorHttp() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const QString ruta = u"/api/chat/conversaciones/77/turnos/3/eventos"_s;
    // The handler demands the session before it answers, so the call passes only if the client
    // sends the credentials of the session opened above.
    e.servicio().ruta(Base::api, "GET", ruta, [&e](const Peticion &p) {
        if (auto r = e.servicio().exigirSesion(p))
            return *r;
        return cruda(
            200,
            "data: {\"n\":8,\"tipo\":\"texto\",\"contenido\":\"Conforme al art. 76 de la Constitución\"}\n",
            "text/event-stream");
    });
    const auto eventos = pruebas::esperar(Chat().eventos(77, 3, 7));
    QCOMPARE(resumen(eventos), u"8:texto:Conforme al art. 76 de la Constitución"_s);
    QCOMPARE(e.servicio().registroDe(ruta).last().consulta, u"desde=7"_s);

    // Registering the same verb and path again replaces the earlier answer. This one has a body
    // that would parse as a good event, which proves that the status is looked at and the body of
    // a 404 is not returned as events.
    e.servicio().ruta(Base::api, "GET", ruta, [](const Peticion &) {
        return cruda(404, "data: {\"n\":9,\"tipo\":\"fin\"}\n", "text/plain; charset=utf-8");
    });
    try {
        pruebas::esperar(Chat().eventos(77, 3, 8));
        // Reached only if nothing was thrown; without it, a 404 taken for a success would pass
        // unnoticed.
        QFAIL("un 404 debía fallar");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), 404);
    }
}

// Each row gives a message before the event, the event, and the message expected after it. The
// "espera" code tells where the waiting time must come from, so a row can demand that it be
// cleared, set or left alone.
void PruebaChat::conEvento_data() {
    QTest::addColumn<QString>("textoAntes");
    QTest::addColumn<bool>("retiradoAntes");
    QTest::addColumn<bool>("esperando");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("contenido"); // "-" for none
    QTest::addColumn<bool>("conFecha");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("retirado");
    QTest::addColumn<EstadoDelTurno>("estado");
    QTest::addColumn<int>("espera"); // 0 none, 1 the event's date, 2 now, 3 unchanged
    QTest::addColumn<int>("pasos");

    const auto curso = EstadoDelTurno::curso;
    // "limpiar" empties the text and marks it as withdrawn, but only when there was text to
    // withdraw; the next row starts empty and the mark stays off.
    QTest::newRow("limpiar con texto") << u"Según el art. 97"_s << false << false << u"limpiar"_s << u"-"_s
                                       << false << QString() << true << curso << 0 << 0;
    QTest::newRow("limpiar sin texto") << QString() << false << false << u"limpiar"_s << u"-"_s << false
                                       << QString() << false << curso << 0 << 0;
    // New text after a withdrawal takes the mark off again and also ends the wait.
    QTest::newRow("texto tras limpiar") << QString() << true << true << u"texto"_s << u"El plazo es"_s
                                        << false << u"El plazo es"_s << false << curso << 0 << 0;
    // A text event without content leaves "Hola" as it was instead of erasing it.
    QTest::newRow("texto nulo") << u"Hola"_s << false << false << u"texto"_s << u"-"_s << false << u"Hola"_s
                                << false << curso << 0 << 0;
    // Event types are case-sensitive: "Texto" is not "texto", so text, mark and waiting time all
    // stay untouched (code 3).
    QTest::newRow("Texto con mayuscula") << u"Hola"_s << true << true << u"Texto"_s << u" mundo"_s << false
                                         << u"Hola"_s << true << curso << 3 << 0;
    // A step ends the wait and is added to the list with its content.
    QTest::newRow("paso sin fecha") << QString() << false << true << u"paso"_s << u"Buscando normas"_s
                                    << false << QString() << false << curso << 0 << 1;
    // A wait starts at the event's own date when it has one, as in the next row, and at the
    // current time otherwise.
    QTest::newRow("espera sin fecha") << QString() << false << false << u"espera"_s << u"-"_s << false
                                      << QString() << false << curso << 2 << 0;
    QTest::newRow("espera con fecha") << QString() << false << false << u"espera"_s << u"-"_s << true
                                      << QString() << false << curso << 1 << 0;
    // Ends the wait and changes nothing else that is checked here.
    QTest::newRow("atiende") << QString() << false << true << u"atiende"_s << u"-"_s << false << QString()
                             << false << curso << 0 << 0;
    // A failure changes the state but keeps the partial answer. The event's content, "falló", is
    // not appended to the text, and the waiting time stays.
    QTest::newRow("error") << u"Parcial"_s << false << true << u"error"_s << u"falló"_s << false
                           << u"Parcial"_s << false << EstadoDelTurno::fallo << 3 << 0;
    QTest::newRow("detenido") << u"Parcial"_s << false << false << u"detenido"_s << u"-"_s << false
                              << u"Parcial"_s << false << EstadoDelTurno::detenido << 0 << 0;
    // "fin" does not finish the turn by itself: the state stays "curso" and the wait is kept. Code
    // relying on this event must not expect "listo" from it.
    QTest::newRow("fin") << u"Listo"_s << false << true << u"fin"_s << u"-"_s << false << u"Listo"_s << false
                         << curso << 3 << 0;
}

void PruebaChat::conEvento() {
    QFETCH(QString, textoAntes);
    QFETCH(bool, retiradoAntes);
    QFETCH(bool, esperando);
    QFETCH(QString, tipo);
    QFETCH(QString, contenido);
    QFETCH(bool, conFecha);
    // The earlier wait (9:00), the event's date (9:15) and the fixed now (9:30) all differ, so the
    // comparison below shows which of them was used.
    const QDateTime antes(QDate(2025, 3, 10), QTime(9, 0), Qt::LocalTime);
    const QDateTime delEvento(QDate(2025, 3, 10), QTime(9, 15), Qt::LocalTime);

    ChatMensaje m;
    m.id = idDelMensaje(u"r", 77, 3);
    m.quien = ChatQuien::tavia;
    m.estado = EstadoDelTurno::curso;
    m.texto = textoAntes;
    m.retirado = retiradoAntes;
    if (esperando)
        m.esperaDesde = antes;
    ChatEvento e;
    e.n = 5;
    e.tipo = tipo;
    if (contenido != u"-")
        e.contenido = contenido;
    if (conFecha)
        e.fecha = delEvento;

    // The result is held apart from m because m still serves as the "before" value: code 3
    // compares with m.esperaDesde, and the id must carry over.
    const ChatMensaje r = m.conEvento(e);
    QTEST(r.texto, "texto");
    QTEST(r.retirado, "retirado");
    QTEST(r.estado, "estado");
    QFETCH(int, espera);
    const std::optional<QDateTime> esperada = espera == 0   ? std::nullopt
                                              : espera == 1 ? std::optional(delEvento)
                                              : espera == 2 ? std::optional(ahoraFijo)
                                                            : m.esperaDesde;
    QCOMPARE(r.esperaDesde, esperada);
    QFETCH(int, pasos);
    QCOMPARE(r.pasos.size(), pasos);
    // Guarded because first() must not be called on an empty list. The step is expected at the
    // fixed now, as the one row with a step carries no date.
    if (pasos)
        QCOMPARE(r.pasos.first(), (ChatPaso{contenido, ahoraFijo}));
    QCOMPARE(r.id, m.id);
}

// Rows are judged against 10 March 2025 by calendar day, not by elapsed hours.
void PruebaChat::cuandoDe_data() {
    QTest::addColumn<QString>("texto"); // "-" for none
    QTest::addColumn<ChatCuando>("cuando");
    // Less than ten hours before the fixed now, yet already another day, so it is no longer "hoy".
    QTest::newRow("ayer 23:59") << u"2025-03-09T23:59:59"_s << ChatCuando::semana;
    // The date counts as written, with no shift to local time. At UTC-5 this instant would fall on
    // 9 March and give "semana".
    QTest::newRow("hoy con zona") << u"2025-03-10T02:00:00Z"_s << ChatCuando::hoy;
    QTest::newRow("futuro") << u"2025-04-01"_s << ChatCuando::hoy;
    // The edge of the week: 4 March is six days back and still "semana", while 3 March is seven
    // days back and already "antes".
    QTest::newRow("seis dias") << u"2025-03-04T00:00:00"_s << ChatCuando::semana;
    QTest::newRow("siete dias") << u"2025-03-03"_s << ChatCuando::antes;
    // Text that is too short, is not a date or is absent counts as "hoy", so an entry with a bad
    // date is still placed in a group.
    QTest::newRow("corto") << u"2025-03"_s << ChatCuando::hoy;
    QTest::newRow("no es fecha") << u"el lunes pasado"_s << ChatCuando::hoy;
    QTest::newRow("nulo") << u"-"_s << ChatCuando::hoy;
}

void PruebaChat::cuandoDe() {
    QFETCH(QString, texto);
    // Today is passed in as an argument, so this test does not depend on the fixed clock.
    QTEST(Chat::cuandoDe(texto == u"-" ? std::nullopt : std::optional(texto), QDate(2025, 3, 10)), "cuando");
}

// Opens the stored conversation above and checks that damage stays local: a bad link, label or
// reference is lost alone, whereas a wrong type in the turn's own keys fails the whole
// conversation.
void PruebaChat::conversacionAbierta() {
    // The 5 is only a fallback id. The header says 77 and wins; the case without a header further
    // down ends up with 5.
    const ChatConversacionAbierta a = Chat::abiertaDe(svc::Json::decode(QByteArray(conversacionGuardada)), 5);
    QCOMPARE(a.id, 77);
    QCOMPARE(a.titulo, u"Despido intempestivo"_s);
    // Turns 2 ("cola") and 3 ("Curso") are both unfinished, and the later one is reported.
    QCOMPARE(a.turnoEnCurso, std::optional<qint64>(3));
    // Each turn gives two messages, question then answer, so turn k (from 1) sits at 2k-2 and
    // 2k-1. Turns 2 and 3 have no answer text and still get their answer message.
    QCOMPARE(a.mensajes.size(), 6);
    QCOMPARE(a.mensajes[0].id, u"p-77-1"_s);
    QCOMPARE(a.mensajes[0].quien, ChatQuien::abogado);
    QCOMPARE(a.mensajes[3].estado, EstadoDelTurno::curso);

    const ChatMensaje &r1 = a.mensajes[1];
    QCOMPARE(r1.id, u"r-77-1"_s);
    QCOMPARE(r1.estado, EstadoDelTurno::listo);
    // Turn 1 has two references, but the "enlaces" one feeds the links and labels instead of
    // counting as a reading.
    QCOMPARE(r1.lecturas.size(), 1);
    QCOMPARE(r1.lecturas[0].datos.textoO(u"norma"), u"codigo-del-trabajo"_s);
    QCOMPARE(r1.informe->titulo, u"Informe de despido"_s);
    QCOMPARE(r1.fecRespuesta, std::optional(QDateTime(QDate(2025, 3, 1), QTime(10, 0, 40), Qt::LocalTime)));
    QVERIFY(r1.enlaces);
    // Three links are stored. The one with an empty "cita" is dropped, while the one with an empty
    // "tipo" is kept.
    QCOMPARE(r1.enlaces->size(), 2);
    const EnlaceComprobado &enlace = r1.enlaces->first();
    // "numero" is stored as the number 12 here and comes out as text; the 7.9 of the next check is
    // cut to 7.
    QCOMPARE(enlace.numero, std::optional<QString>(u"12"_s));
    QCOMPARE(enlace.idConsulta, std::optional<qint64>(7));
    // The position whose "inicio" is the string "3" is dropped, and 40.7 is cut to 40.
    QCOMPARE(enlace.posiciones, (QList<PosicionDeLaCita>{{10, 18}, {40, 48}}));
    QCOMPARE(r1.enlaces->at(1).tipo, QString());
    const RotulosDelTurno &rotulos = *r1.rotulos;
    QCOMPARE(rotulos.articulos.size(), 2); // the entry without "nombre" is dropped
    // Without an "etiqueta" the citation is built from the number; with one, as in the "Art. 185
    // (bonificación)" entry, the label is used as it stands.
    QCOMPARE(rotulos.articulos[0].comoSeCita(), u"Art. 188"_s);
    QCOMPARE(rotulos.articulos[0].idPedido, std::optional<qint64>(5501));
    // A "tipoCorto" made only of spaces counts as absent.
    QCOMPARE(rotulos.articulos[0].norma.tipoCorto, std::nullopt);
    QCOMPARE(rotulos.articulos[1].comoSeCita(), u"Art. 185 (bonificación)"_s);
    // "normas" is stored as an object instead of a list. It reads as empty and the other label
    // lists survive.
    QVERIFY(rotulos.normas.isEmpty());
    // The entry whose id is the string "918" is dropped: text is not converted to a number.
    QCOMPARE(rotulos.consultas.size(), 1);
    // Ruling 4402 has no "causa" and is dropped. Of the three parties of 4401, the one without
    // "nombres" goes too.
    QCOMPARE(rotulos.sentencias.size(), 1);
    QCOMPARE(rotulos.sentencias[0].partes.size(), 2);
    QVERIFY(rotulos.sentencias[0].partes[0].esActor);
    // An "esActor" that is not a boolean reads as false and keeps the party, whereas a
    // "tieneSentencia" of the wrong type drops its case, leaving one in the check below.
    QVERIFY(!rotulos.sentencias[0].partes[1].esActor);
    QCOMPARE(rotulos.causas.size(), 1);

    // An unreadable "enlaces" reference leaves the rest of the turn intact.
    const ChatMensaje &r2 = a.mensajes[3];
    QVERIFY(!r2.enlaces);
    QVERIFY(!r2.rotulos);
    QVERIFY(!r2.informe);
    QCOMPARE(r2.lecturas.size(), 1);
    QCOMPARE(r2.lecturas[0].tipo, u"jurisprudencia"_s);
    // A reading whose content is valid JSON but not an object is kept with empty data, so its type
    // remains available.
    QVERIFY(r2.lecturas[0].datos.crudo().empty());

    const ChatMensaje &r3 = a.mensajes[5];
    // An empty stored list gives links that are present but empty, which is not the same as turn
    // 2, where the reference could not be read and there are none.
    QVERIFY(r3.enlaces);
    QVERIFY(r3.enlaces->isEmpty());
    QVERIFY(!r3.rotulos);
    QVERIFY(r3.lecturas.isEmpty());

    // A wrongly typed key fails the whole conversation.
    QVERIFY_THROWS_EXCEPTION(
        svc::TypeError, Chat::abiertaDe(svc::Json::decode(QByteArray(R"({"Turnos":[{"Pregunta":5}]})")), 1));
    // With neither header nor turn id, the name falls back to the id passed in and to 0, hence
    // "r-5-0". The only turn is finished, so none is in progress.
    const auto sinCabecera =
        Chat::abiertaDe(svc::Json::decode(QByteArray(R"({"Turnos":[{"Estado":"LISTO"}]})")), 5);
    QCOMPARE(sinCabecera.mensajes[1].id, u"r-5-0"_s);
    QCOMPARE(sinCabecera.turnoEnCurso, std::nullopt);
}

void PruebaChat::rotulosGuardados_data() {
    QTest::addColumn<QByteArray>("rotulos");
    QTest::addColumn<QString>("esperado");
    // A stored number that does not fit a qint64 reads as a value of the wrong kind: the label that
    // needs it is dropped, an optional one is left out.
    QTest::newRow("consulta 1e19") << QByteArray(R"({"consultas":[{"id":1e19}]})") << u"c[] s[] a[]"_s;
    // One bad entry does not take its neighbour along: 2^64-1 is dropped, and 917.6 is cut to 917.
    QTest::newRow("consulta 2^64-1 y otra")
        << QByteArray(R"({"consultas":[{"id":18446744073709551615},{"id":917.6}]})") << u"c[917] s[] a[]"_s;
    // The ruling cannot do without its "idActuacion", so the entry goes even though its "causa" is
    // good.
    QTest::newRow("sentencia -3.5e300")
        << QByteArray(R"({"sentencias":[{"idActuacion":-3.5e300,"causa":"17371-2019-01234"},)"
                      R"({"idActuacion":4401,"causa":"17371-2019-01235"}]})")
        << u"c[] s[4401] a[]"_s;
    // The order number is optional, so here the article stays and only the number is left out,
    // shown as "-".
    QTest::newRow("articulo con pedido 1e19")
        << QByteArray(R"({"articulos":[{"norma":"codigo-del-trabajo","nombre":"Código del Trabajo",)"
                      R"("numero":"188","idPedido":1e19}]})")
        << u"c[] s[] a[188:-]"_s;
}

void PruebaChat::rotulosGuardados() {
    QFETCH(QByteArray, rotulos);
    QFETCH(QString, esperado);
    // Parsed straight from the bytes so that the number kinds reach the reader: Boost.JSON holds
    // 2^64-1 as an unsigned integer and 1e19 as a double, two different ways of not fitting.
    const boost::json::value v = boost::json::parse(std::string_view(rotulos.constData(), rotulos.size()));
    const auto r = RotulosDelTurno::deLoGuardado(&v);
    QVERIFY(r);
    QStringList c, s, a;
    for (const auto &x : r->consultas)
        c.append(QString::number(x.id));
    for (const auto &x : r->sentencias)
        s.append(QString::number(x.idActuacion));
    for (const auto &x : r->articulos)
        a.append(x.numero + u':' + (x.idPedido ? QString::number(*x.idPedido) : u"-"_s));
    // The three-argument arg() replaces all the markers in one pass, so a "%" inside a value could
    // not be taken for a marker.
    QCOMPARE(u"c[%1] s[%2] a[%3]"_s.arg(c.join(u','), s.join(u','), a.join(u',')), esperado);
}

void PruebaChat::conversaciones() {
    pruebas::Entorno e;
    e.iniciarSesion();
    init(); // the environment reset the clock
    e.servicio().ruta(Base::api, "GET", u"/api/chat/conversaciones"_s, [](const Peticion &) {
        return cruda(200,
                     R"({"data":[{"IdConversacion":4,"Titulo":"Arriendo","FecActividad":"2025-03-02T08:00:00",
            "Fijada":true},7,{"IdConversacion":5,"SinLeer":true}]})");
    });
    // The stray 7 in the list is skipped, leaving two entries. 2 March is eight days before the
    // fixed now, hence "antes", and with no creation date of its own the first entry takes its
    // activity date.
    const auto lista = pruebas::esperar(Chat().conversaciones());
    QCOMPARE(lista.size(), 2);
    QCOMPARE(lista[0].cuando, ChatCuando::antes);
    QCOMPARE(lista[0].creacion, QDateTime(QDate(2025, 3, 2), QTime(8, 0), Qt::LocalTime));
    QVERIFY(lista[0].fijada);
    // The second entry has no dates at all, so both fall back to the current time. This is the
    // check that needs the clock fixed again after building the environment.
    QCOMPARE(lista[1].actividad, ahoraFijo);
    QCOMPARE(lista[1].creacion, ahoraFijo);
    QCOMPARE(lista[1].cuando, ChatCuando::hoy);
    QVERIFY(lista[1].sinLeer);

    // An object where the list should be gives an empty result, not an exception.
    e.servicio().ruta(Base::api, "GET", u"/api/chat/conversaciones"_s,
                      [](const Peticion &) { return cruda(200, R"({"Data":{"IdConversacion":4}})"); });
    QVERIFY(pruebas::esperar(Chat().conversaciones()).isEmpty());
}

// A question counts as accepted only with a good status and readable data. Otherwise the user gets
// the service's message or the fixed text, and "motivo" separates a 403 ("acceso") from the rest
// ("otro").
void PruebaChat::preguntar_data() {
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<bool>("aceptada");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("motivo");
    const QString fija = Chat::noDisponible;
    // The turn id arrives as 4.0, a floating-point number, and must still read as 4.
    QTest::newRow("aceptada")
        << 200 << QByteArray(R"({"Messages":[],"Data":{"IdConversacion":77,"IdConversacionTurno":4.0}})")
        << true << QString() << QString();
    // The first message is empty and is passed over in favour of the next one.
    QTest::newRow("200 sin Data")
        << 200
        << QByteArray(
               R"({"Messages":[{"TextMessage":"","MessageType":1},{"TextMessage":"Escribe una pregunta.","MessageType":2}]})")
        << false << u"Escribe una pregunta."_s << u"otro"_s;
    QTest::newRow("403 sin cuerpo") << 403 << QByteArray() << false << fija << u"acceso"_s;
    // The service's own words take precedence over the fixed text, and the reason remains
    // "acceso".
    QTest::newRow("403 con mensaje")
        << 403
        << QByteArray(
               R"({"Messages":[{"TextMessage":"Acepta el envío a proveedores de IA.","MessageType":1}],"Data":null})")
        << false << u"Acepta el envío a proveedores de IA."_s << u"acceso"_s;
    // Data in the body does not make up for a 500.
    QTest::newRow("500 con Data") << 500 << QByteArray(R"({"Data":{"IdConversacion":1}})") << false << fija
                                  << u"otro"_s;
    // An id of the wrong type makes the answer unreadable as a whole: the fixed text is shown, not
    // the "x" that came with it.
    QTest::newRow("Data mal tipada")
        << 200 << QByteArray(R"({"Messages":[{"TextMessage":"x"}],"Data":{"IdConversacion":"77"}})") << false
        << fija << u"otro"_s;
}

void PruebaChat::preguntar() {
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    pruebas::Entorno e;
    e.iniciarSesion();
    // Captured by value because the service keeps the handler and calls it later.
    e.servicio().ruta(Base::api, "POST", u"/api/chat/consultas"_s, [=](const Peticion &) {
        return cruda(estado, cuerpo, cuerpo.isEmpty() ? QByteArray() : "application/json");
    });
    const ChatAceptada a =
        pruebas::esperar(Chat().preguntar(u"¿Cuál es el plazo de prescripción?"_s, std::nullopt));
    QTEST(a.aceptada, "aceptada");
    QFETCH(QString, mensaje);
    QFETCH(QString, motivo);
    QCOMPARE(a.mensaje.value_or(QString()), mensaje);
    QCOMPARE(a.motivo.value_or(QString()), motivo);
    if (a.aceptada)
        QCOMPARE(a.idConversacionTurno, std::optional<qint64>(4));
    const auto enviado = e.servicio().registroDe(u"/api/chat/consultas"_s).last();
    // Compared byte by byte: a new conversation is sent as an explicit null, not by leaving the
    // key out, and accented letters go as plain UTF-8 without escapes.
    QCOMPARE(enviado.cuerpo,
             QByteArray(R"({"IdConversacion":null,"Pregunta":"¿Cuál es el plazo de prescripción?"})"));
    QVERIFY(enviado.cabecera("AuthToken"));
}

// No session is opened and no route registered here. Each call is expected to return its own "not
// done" value (false, nullopt or a refusal) instead of throwing, so callers need no exception
// handling for this case.
void PruebaChat::preguntarSinServidor() {
    pruebas::Entorno e(false);
    const ChatAceptada a = pruebas::esperar(Chat().preguntar(u"Hola"_s, 3));
    QVERIFY(!a.aceptada);
    QCOMPARE(a.mensaje, std::optional(Chat::noDisponible));
    QCOMPARE(a.motivo, std::optional(u"otro"_s));
    QCOMPARE(pruebas::esperar(Chat().reportar(1, 2, u"incorrecta"_s, QString())).hecho, false);
    QCOMPARE(pruebas::esperar(Chat().permiso()), std::nullopt);
    QVERIFY(!pruebas::esperar(Chat().detener(1, 2)));
    QVERIFY(!pruebas::esperar(Chat().informe(1, 2)));
}

void PruebaChat::reportar_data() {
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QString>("nota");
    QTest::addColumn<bool>("hecho");
    QTest::addColumn<QString>("mensaje"); // "-" for none
    QTest::addColumn<bool>("yaReportada");
    QTest::addColumn<QByteArray>("enviado");
    // A 200 is enough even if the body is not JSON. The note is sent without its outer spaces.
    QTest::newRow("200 sin json")
        << 200 << QByteArray("OK") << u"  La cita del art. 97 no existe.  "_s << true << u"-"_s << false
        << QByteArray(R"({"Motivo":"incorrecta","Nota":"La cita del art. 97 no existe."})");
    // A 409 is not a success but sets its own flag, so it can be told from other refusals. A note
    // of only spaces is sent as null.
    QTest::newRow("409")
        << 409
        << QByteArray(R"({"Messages":[{"TextMessage":"Ya reportaste esta respuesta.","MessageType":2}]})")
        << u"   "_s << false << u"Ya reportaste esta respuesta."_s << true
        << QByteArray(R"({"Motivo":"incorrecta","Nota":null})");
    // Here the status says yes and the envelope says no: a message of type 1 turns the 200 into a
    // refusal, while type 4 in the next row is only a notice and the report stands.
    QTest::newRow("200 con error")
        << 200 << QByteArray(R"({"Messages":[{"TextMessage":"No se pudo guardar.","MessageType":1}]})")
        << QString() << false << u"No se pudo guardar."_s << false
        << QByteArray(R"({"Motivo":"incorrecta","Nota":null})");
    QTest::newRow("200 con aviso")
        << 200
        << QByteArray(
               R"({"Messages":[{"TextMessage":"Gracias por avisarnos.","MessageType":4}],"Data":true})")
        << QString() << true << u"Gracias por avisarnos."_s << false
        << QByteArray(R"({"Motivo":"incorrecta","Nota":null})");
}

void PruebaChat::reportar() {
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    QFETCH(QString, nota);
    const QString ruta = u"/api/chat/conversaciones/77/turnos/4/reporte"_s;
    pruebas::Entorno e;
    e.iniciarSesion();
    // Answers are labelled text/plain although some hold JSON, so the messages have to be found
    // without relying on the content type.
    e.servicio().ruta(Base::api, "POST", ruta,
                      [=](const Peticion &) { return cruda(estado, cuerpo, "text/plain"); });
    const ChatReporte r = pruebas::esperar(Chat().reportar(77, 4, u"incorrecta"_s, nota));
    QTEST(r.hecho, "hecho");
    QFETCH(QString, mensaje);
    QCOMPARE(r.mensaje, mensaje == u"-" ? std::nullopt : std::optional(mensaje));
    QTEST(r.yaReportada, "yaReportada");
    QTEST(e.servicio().registroDe(ruta).last().cuerpo, "enviado");
}

// Only the fields given are sent, which the exact bodies in "enviado" check.
void PruebaChat::cambiar_data() {
    QTest::addColumn<QString>("titulo"); // "-" for none
    QTest::addColumn<int>("fijada");     // -1 none
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("enviado");
    QTest::addColumn<bool>("ok");
    // With nothing to change, the request still goes out with an empty object, and a 204 counts as
    // success.
    QTest::newRow("nada") << u"-"_s << -1 << 204 << QByteArray("{}") << true;
    QTest::newRow("titulo") << u"Despido de Ana"_s << -1 << 200
                            << QByteArray(R"({"Titulo":"Despido de Ana"})") << true;
    // Unpinning must send an explicit false; leaving the key out would mean "no change".
    QTest::newRow("desfijar") << u"-"_s << 0 << 200 << QByteArray(R"({"Fijada":false})") << true;
    QTest::newRow("ambos rechazado") << u"T"_s << 1 << 500 << QByteArray(R"({"Titulo":"T","Fijada":true})")
                                     << false;
}

void PruebaChat::cambiar() {
    QFETCH(QString, titulo);
    QFETCH(int, fijada);
    QFETCH(int, estado);
    const QString ruta = u"/api/chat/conversaciones/77"_s;
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "PATCH", ruta, [=](const Peticion &) { return Respuesta::vacia(estado); });
    e.servicio().ruta(Base::api, "DELETE", ruta, [=](const Peticion &) { return Respuesta::vacia(estado); });
    const bool ok =
        pruebas::esperar(Chat().cambiar(77, titulo == u"-" ? std::nullopt : std::optional(titulo),
                                        fijada < 0 ? std::nullopt : std::optional<bool>(fijada == 1)));
    QTEST(ok, "ok");
    // Has to be read before borrar() below: the DELETE goes to the same path and would become the
    // last recorded request.
    QTEST(e.servicio().registroDe(ruta).last().cuerpo, "enviado");
    QTEST(pruebas::esperar(Chat().borrar(77)), "ok");
}

// Renaming, pinning, deleting and stopping are done only when the answer says so: a 2xx whose
// envelope carries an error is the refusal it is.
void PruebaChat::sobreConErrorNoEsHecho_data() {
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<bool>("hecho");
    // An empty body carries no error, so the 200 stands.
    QTest::newRow("sin cuerpo") << QByteArray() << true;
    QTest::newRow("sobre con un error")
        << QByteArray(R"({"Messages":[{"TextMessage":"No se pudo.","MessageType":1}],"Data":null})") << false;
    QTest::newRow("sobre con un aviso")
        << QByteArray(R"({"Messages":[{"TextMessage":"Listo.","MessageType":4}],"Data":true})") << true;
    // Text that cannot be read as an envelope is no refusal either.
    QTest::newRow("algo que no es un sobre") << QByteArray("ok") << true;
}

void PruebaChat::sobreConErrorNoEsHecho() {
    QFETCH(QByteArray, cuerpo);
    QFETCH(bool, hecho);
    const QString ruta = u"/api/chat/conversaciones/77"_s;
    const QString detener = ruta + u"/turnos/5/detener"_s;
    pruebas::Entorno e;
    e.iniciarSesion();
    // One handler serves the three routes, so the four calls below see the same answer and must
    // agree on it. Renaming and pinning both go through PATCH.
    const auto responder = [=](const Peticion &) { return cruda(200, cuerpo); };
    e.servicio().ruta(Base::api, "PATCH", ruta, responder);
    e.servicio().ruta(Base::api, "DELETE", ruta, responder);
    e.servicio().ruta(Base::api, "POST", detener, responder);
    QCOMPARE(pruebas::esperar(Chat().cambiar(77, u"Otro título"_s)), hecho);
    QCOMPARE(pruebas::esperar(Chat().cambiar(77, std::nullopt, true)), hecho);
    QCOMPARE(pruebas::esperar(Chat().borrar(77)), hecho);
    QCOMPARE(pruebas::esperar(Chat().detener(77, 5)), hecho);
}

// Three outcomes are kept apart: accepted (1), not accepted (0) and unknown (-1).
void PruebaChat::permiso_data() {
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<int>("esperado"); // -1 none
    QTest::newRow("acepta") << 200 << QByteArray(R"({"Data":{"Acepta":true}})") << 1;
    // An object without the key means not accepted, while a null "Data" in the next row means that
    // nothing is known.
    QTest::newRow("sin clave") << 200 << QByteArray(R"({"Data":{}})") << 0;
    QTest::newRow("Data nula") << 200 << QByteArray(R"({"Data":null})") << -1;
    // The body says yes, but under a 500 it is not believed.
    QTest::newRow("500") << 500 << QByteArray(R"({"Data":{"Acepta":true}})") << -1;
    // A wrong type gives "unknown", not false and not an exception.
    QTest::newRow("tipo equivocado") << 200 << QByteArray(R"({"Data":{"Acepta":"sí"}})") << -1;
}

void PruebaChat::permiso() {
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    QFETCH(int, esperado);
    const std::optional<bool> esperada = esperado < 0 ? std::nullopt : std::optional<bool>(esperado == 1);
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "GET", u"/api/chat/permiso"_s,
                      [=](const Peticion &) { return cruda(estado, cuerpo); });
    e.servicio().ruta(Base::api, "POST", u"/api/chat/permiso"_s,
                      [=](const Peticion &) { return cruda(estado, cuerpo); });
    QCOMPARE(pruebas::esperar(Chat().permiso()), esperada);
    // The result is the service's answer, not the value sent: the first row saves false and
    // expects true back.
    QCOMPARE(pruebas::esperar(Chat().guardarPermiso(false)), esperada);
    // The GET went to the same path, so the last recorded request is the POST only because saving
    // comes second.
    QCOMPARE(e.servicio().registroDe(u"/api/chat/permiso"_s).last().cuerpo,
             QByteArray(R"({"Acepta":false})"));
}

// The page count comes from a response header. Zero, text that is not a number, an absent header
// and a failed status all end up as "no count".
void PruebaChat::paginasDelInforme_data() {
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cabecera"); // empty: none
    QTest::addColumn<int>("paginas");         // 0: none
    QTest::newRow("doce") << 200 << QByteArray("12") << 12;
    QTest::newRow("cero") << 200 << QByteArray("0") << 0;
    QTest::newRow("no es numero") << 200 << QByteArray("doce") << 0;
    QTest::newRow("sin cabecera") << 200 << QByteArray() << 0;
    QTest::newRow("404") << 404 << QByteArray("3") << 0;
}

void PruebaChat::paginasDelInforme() {
    QFETCH(int, estado);
    QFETCH(QByteArray, cabecera);
    QFETCH(int, paginas);
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "HEAD", u"/api/chat/conversaciones/77/turnos/4/informe"_s,
                      [=](const Peticion &) {
                          Respuesta r = Respuesta::vacia(estado);
                          // An empty column leaves the header out altogether instead of sending it
                          // with an empty value.
                          if (!cabecera.isEmpty())
                              r.cabeceras.append({"x-qem-paginas", cabecera});
                          return r;
                      });
    QCOMPARE(pruebas::esperar(Chat().paginasDelInforme(77, 4)),
             paginas ? std::optional<qint64>(paginas) : std::nullopt);
}

#endif

// Runs the tests with an event loop but no GUI, so no display is needed. The generated moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(PruebaChat)
#include "prueba_chat.moc"
