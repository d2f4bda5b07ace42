/*
 * Runs the chat client against a local fake service and checks that a turn followed event by event
 * ends up the same as the turn the service stored. A test signs in through its own Entorno, loads
 * the fake's chat state, changes it where needed and then calls Chat, waiting on each task with
 * pruebas::esperar. Turns are followed by seguir, which polls for events and folds them into one
 * ChatMensaje; the tests then read the conversation back and compare. Sign-in comes first, then
 * ponerGuion, then any other pace, because ponerGuion writes a pace of its own.
 */
#include "entorno.h"

#include "proxy/chat.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::chat;

// Lets QTest carry this enum in a data column, which turno_data and its QTEST comparisons need.
Q_DECLARE_METATYPE(EstadoDelTurno)

namespace {

// Turns of the fake run at this fraction of their scripted pace.
constexpr double escala = 0.02;

// What a followed turn leaves behind: the answer as the events built it and the event types in
// order of arrival. The two flags stay true once set, because the state they record can be gone
// again by the last event and the final answer alone would not show it.
struct Seguido {
    ChatMensaje respuesta;
    QStringList tipos;
    bool retiradoAlgunaVez = false;
    bool esperoEnCola = false;
};

// Follows a turn as the chat screen does: each answer is applied and followed by the next poll
// from the last event number, until an ending event.
Seguido seguir(qint64 c, qint64 t, std::optional<std::function<void(int)>> trasCadaLote = std::nullopt) {
    // trasCadaLote gets the number of the batch just applied, counted from 1, and may itself call
    // the service, as detener does.
    Seguido s;
    // The id is made from the same conversation and turn numbers that the service uses, so turno
    // can compare it with the id of the stored answer.
    s.respuesta.id = idDelMensaje(u"r", c, t);
    s.respuesta.quien = ChatQuien::tavia;
    s.respuesta.estado = EstadoDelTurno::curso;
    qint64 desde = 0;
    int lotes = 0;
    // Only fin, error or detenido ends the loop. The flag is looked at after the whole batch, so
    // events that share a batch with the ending one are still applied. An empty batch leaves desde
    // as it was and the same poll is made again.
    for (bool fin = false; !fin;) {
        const auto eventos = pruebas::esperar(Chat().eventos(c, t, desde));
        for (const auto &e : eventos) {
            desde = e.n;
            s.tipos.append(e.tipo);
            fin = fin || e.tipo == u"fin" || e.tipo == u"error" || e.tipo == u"detenido";
            // conEvento returns a new message and leaves the old one alone, so its result has to
            // be assigned back for the next event to build on it.
            s.respuesta = s.respuesta.conEvento(e);
            s.retiradoAlgunaVez = s.retiradoAlgunaVez || s.respuesta.retirado;
            s.esperoEnCola = s.esperoEnCola || s.respuesta.esperaDesde.has_value();
        }
        // Runs after the batch has been applied, and also after the batch that ends the turn.
        if (trasCadaLote)
            (*trasCadaLote)(++lotes);
    }
    return s;
}

// Chooses the script for the question a test is about to ask. The first call must come before the
// writes, since it is what fills the state they change, and the session must already be open.
void ponerGuion(prueba::ServicioDePrueba &s, const QString &guion) {
    (void)pruebas::esperar(Chat().conversaciones()); // loads the fake's fixtures
    auto &e = s.estado(u"chat"_s);
    e["Escala"] = escala;
    e["GuionSiguiente"] = prueba::texto(guion);
}

} // namespace

// Every test builds its own Entorno, so a conversation deleted or a permission withdrawn in one is
// not seen by the next. turno runs once for each row of turno_data.
class PruebaChatServicio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void turno_data();
    void turno();
    void detener();
    void permisoYPregunta();
    void historial();
    void reporteEInforme();
};

// The state has two columns because following and storing can differ: after fin, the message built
// from events still says curso, while the stored one says listo. Failed and stopped turns carry
// the same state on both sides.
void PruebaChatServicio::turno_data() {
    QTest::addColumn<QString>("guion");
    QTest::addColumn<EstadoDelTurno>("alSeguir");
    QTest::addColumn<EstadoDelTurno>("guardado");
    QTest::addColumn<bool>("conEnlaces");
    QTest::addColumn<bool>("retirado");
    QTest::newRow("completo") << u"completo"_s << EstadoDelTurno::curso << EstadoDelTurno::listo << true
                              << false;
    QTest::newRow("falla") << u"falla"_s << EstadoDelTurno::fallo << EstadoDelTurno::fallo << false << false;
    // The text is withdrawn at some point during this turn, yet it still ends as a complete answer
    // with links; only the flag kept by seguir can show that.
    QTest::newRow("limpia su texto") << u"limpia"_s << EstadoDelTurno::curso << EstadoDelTurno::listo << true
                                     << true;
    // Here the script stops the turn by itself; the test detener covers a stop asked for by the
    // client.
    QTest::newRow("detenido") << u"detenido"_s << EstadoDelTurno::detenido << EstadoDelTurno::detenido
                              << false << false;
}

void PruebaChatServicio::turno() {
    QFETCH(QString, guion);
    pruebas::Entorno e;
    e.iniciarSesion();
    ponerGuion(e.servicio(), guion);

    // Without a conversation id the question opens a new conversation, and both new ids come back
    // in the answer. They are optional, so they are read only after aceptada has been checked.
    const ChatAceptada a = pruebas::esperar(
        Chat().preguntar(u"¿Cómo se calcula la indemnización por despido intempestivo?"_s, std::nullopt));
    QVERIFY(a.aceptada);
    const qint64 c = *a.idConversacion;
    const qint64 t = *a.idConversacionTurno;
    const Seguido s = seguir(c, t);
    QTEST(s.respuesta.estado, "alSeguir");
    QTEST(s.retiradoAlgunaVez, "retirado");
    QVERIFY(s.tipos.contains(u"paso"_s));
    QVERIFY(s.respuesta.pasos.size() >= 1);
    // A finished answer no longer shows a wait in the queue, even if it had one earlier.
    QVERIFY(!s.respuesta.esperaDesde);

    // The stored turn matches what the events built, and its links point into its text.
    const auto abierta = pruebas::esperar(Chat().conversacion(c));
    QVERIFY(abierta);
    QCOMPARE(abierta->turnoEnCurso, std::nullopt);
    // One question and one answer: index 1 below is the answer.
    QCOMPARE(abierta->mensajes.size(), 2);
    const ChatMensaje &guardada = abierta->mensajes[1];
    QCOMPARE(guardada.id, s.respuesta.id);
    QTEST(guardada.estado, "guardado");
    QCOMPARE(guardada.texto, s.respuesta.texto);
    QFETCH(bool, conEnlaces);
    // An answer without links has no list at all, which is different from an empty list; the next
    // check refuses an empty one when links are expected.
    QCOMPARE(guardada.enlaces.has_value(), conEnlaces);
    if (conEnlaces) {
        QVERIFY(!guardada.enlaces->isEmpty());
        QVERIFY(!guardada.lecturas.isEmpty());
        QVERIFY(guardada.rotulos);
        for (const auto &enlace : *guardada.enlaces) {
            QVERIFY2(!enlace.posiciones.isEmpty(), qPrintable(enlace.cita));
            // Positions count QString units, with fin just past the last one. A quote of 18
            // characters that starts at 130 would have fin 148, and mid(130, 18) must give back
            // exactly the quoted words.
            for (const auto &p : enlace.posiciones)
                QCOMPARE(guardada.texto.mid(p.inicio, p.fin - p.inicio), enlace.cita);
        }
    }
    // A finished turn gives its events again from the start, at once.
    QCOMPARE(pruebas::esperar(Chat().eventos(c, t, 0)).size(), s.tipos.size());
}

void PruebaChatServicio::detener() {
    pruebas::Entorno e;
    e.iniciarSesion();
    ponerGuion(e.servicio(), u"lento"_s);
    // Ten times slower than the pace ponerGuion has just set, so that the turn is still running
    // when the second batch arrives. Set before that call, it would be overwritten.
    e.servicio().estado(u"chat"_s)["Escala"] = 0.2;
    const ChatAceptada a =
        pruebas::esperar(Chat().preguntar(u"¿Cómo se fija la pensión alimenticia?"_s, std::nullopt));
    QVERIFY(a.aceptada);
    const qint64 c = *a.idConversacion;
    const qint64 t = *a.idConversacionTurno;
    bool detenida = false;
    // The stop is sent between two polls, and seguir goes on polling until the detenido event
    // arrives. If the turn ended before a second batch, detenida would stay false and the check
    // below would fail.
    const Seguido s = seguir(c, t, [&](int lote) {
        if (lote == 2)
            detenida = pruebas::esperar(Chat().detener(c, t));
    });
    QVERIFY(detenida);
    QCOMPARE(s.respuesta.estado, EstadoDelTurno::detenido);
    QCOMPARE(s.tipos.last(), u"detenido"_s);
    QVERIFY(!s.tipos.contains(u"fin"_s));
    QVERIFY(!pruebas::esperar(Chat().detener(c, t))); // already over
    const auto abierta = pruebas::esperar(Chat().conversacion(c));
    QCOMPARE(abierta->mensajes[1].estado, EstadoDelTurno::detenido);
    // Stopping keeps the part already written: the stored text is what the events had built up to
    // then.
    QCOMPARE(abierta->mensajes[1].texto, s.respuesta.texto);
}

void PruebaChatServicio::permisoYPregunta() {
    pruebas::Entorno e;
    e.iniciarSesion();
    ponerGuion(e.servicio(), u"completo"_s);
    QCOMPARE(pruebas::esperar(Chat().permiso()), std::optional(true));
    // Saving answers with the value now in force, so false here is the saved permission and not a
    // failure.
    QCOMPARE(pruebas::esperar(Chat().guardarPermiso(false)), std::optional(false));
    // A refusal is an ordinary answer, with aceptada false, a motivo and a message for the user;
    // nothing is thrown.
    const ChatAceptada rechazada =
        pruebas::esperar(Chat().preguntar(u"¿Qué es el hábeas data?"_s, std::nullopt));
    QVERIFY(!rechazada.aceptada);
    QCOMPARE(rechazada.motivo, std::optional(u"acceso"_s));
    QVERIFY(rechazada.mensaje->contains(u"proveedores de IA"_s));
    QCOMPARE(pruebas::esperar(Chat().permiso()), std::optional(false));

    QCOMPARE(pruebas::esperar(Chat().guardarPermiso(true)), std::optional(true));
    e.servicio().estado(u"chat"_s)["Escala"] = 0.3; // slow enough to ask again while it runs
    // A question in a conversation whose turn still runs is refused; once it ends, it is accepted.
    const ChatAceptada primera =
        pruebas::esperar(Chat().preguntar(u"¿Qué es el hábeas data?"_s, std::nullopt));
    QVERIFY(primera.aceptada);
    // Passing the first conversation's id is what causes the refusal, since its turn has not
    // ended. The earlier refusal had motivo acceso; this one has otro.
    const ChatAceptada mientras =
        pruebas::esperar(Chat().preguntar(u"¿Y su plazo?"_s, primera.idConversacion));
    QVERIFY(!mientras.aceptada);
    QCOMPARE(mientras.motivo, std::optional(u"otro"_s));
    (void)seguir(*primera.idConversacion, *primera.idConversacionTurno);
    // seguir has returned, so the first turn has had its ending event and the same question now
    // goes through.
    const ChatAceptada segunda =
        pruebas::esperar(Chat().preguntar(u"¿Y su plazo?"_s, primera.idConversacion));
    QVERIFY(segunda.aceptada);
    QCOMPARE(segunda.idConversacion, primera.idConversacion);
    // Turn numbers grow within a conversation, so the later question has the higher one.
    QVERIFY(*segunda.idConversacionTurno > *primera.idConversacionTurno);
}

void PruebaChatServicio::historial() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto lista = pruebas::esperar(Chat().conversaciones());
    QVERIFY(lista.size() >= 4);
    QVERIFY(lista[0].fijada);
    QCOMPARE(lista[0].cuando, ChatCuando::hoy);
    // Gives a copy of the conversation, or nothing when the id is not in the list. The checks
    // below that read a field with -> rely on the id being there.
    const auto buscar = [](const QList<ChatConversacion> &l, qint64 id) {
        for (const auto &c : l)
            if (c.id == id)
                return std::optional(c);
        return std::optional<ChatConversacion>();
    };
    QVERIFY(buscar(lista, 1202)->sinLeer);
    QCOMPARE(buscar(lista, 1202)->cuando, ChatCuando::semana);
    QCOMPARE(buscar(lista, 1204)->cuando, ChatCuando::antes);
    QVERIFY(buscar(lista, 1203)->enCurso);

    const auto enCurso = pruebas::esperar(Chat().conversacion(1203));
    // An open turn is given by its id, which a screen needs in order to follow it.
    QCOMPARE(enCurso->turnoEnCurso, std::optional<qint64>(5404));
    // The conversation is listed as unread above; it is opened here, and the last check of this
    // test finds it read.
    const auto leida = pruebas::esperar(Chat().conversacion(1202));
    QCOMPARE(leida->mensajes.size(), 4);
    QCOMPARE(leida->mensajes[3].estado, EstadoDelTurno::fallo);
    QCOMPARE(leida->mensajes[1].enlaces->first().posiciones.first().inicio, 130);
    QCOMPARE(leida->mensajes[1].texto.mid(130, 18), u"Código de Comercio"_s);

    // The last argument pins the conversation, as the list read afterwards shows.
    QVERIFY(pruebas::esperar(Chat().cambiar(1202, u"Letras de cambio: prescripción"_s, true)));
    // A title made only of blanks is refused, and the title saved just before it stays.
    QVERIFY(!pruebas::esperar(Chat().cambiar(1202, u"   "_s)));
    QVERIFY(pruebas::esperar(Chat().borrar(1204)));
    // Deleting the same conversation twice gives false the second time rather than an error.
    QVERIFY(!pruebas::esperar(Chat().borrar(1204)));
    const auto despues = pruebas::esperar(Chat().conversaciones());
    QVERIFY(!buscar(despues, 1204));
    QCOMPARE(buscar(despues, 1202)->titulo, u"Letras de cambio: prescripción"_s);
    QVERIFY(buscar(despues, 1202)->fijada);
    QVERIFY(!buscar(despues, 1202)->sinLeer);
}

void PruebaChatServicio::reporteEInforme() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const ChatReporte primero =
        pruebas::esperar(Chat().reportar(1201, 5401, u"incorrecta"_s, u"  Cita mal el art. 188.  "_s));
    QVERIFY(primero.hecho);
    QVERIFY(!primero.yaReportada);
    // Same turn, reported again: it is not counted as done, and yaReportada together with the
    // message tells the user why.
    const ChatReporte segundo = pruebas::esperar(Chat().reportar(1201, 5401, u"incorrecta"_s, QString()));
    QVERIFY(!segundo.hecho);
    QVERIFY(segundo.yaReportada);
    QCOMPARE(segundo.mensaje, std::optional(u"Ya reportaste esta respuesta."_s));

    const auto abierta = pruebas::esperar(Chat().conversacion(1201));
    QCOMPARE(abierta->mensajes[1].informe->titulo, u"Informe sobre el despido intempestivo"_s);
    // The suggested file name is built from the conversation and turn ids, 1201 and 5401.
    const auto pdf = pruebas::esperar(Chat().informe(1201, 5401));
    QVERIFY(pdf);
    QCOMPARE(pdf->nombre, std::optional(u"Informe TavIA 1201-5401.pdf"_s));
    const auto paginas = pruebas::esperar(Chat().paginasDelInforme(1201, 5401));
    QVERIFY(paginas && *paginas >= 1);

    // The sample document really is a PDF with that many pages.
    QBuffer buffer;
    // The buffer is declared before the document and so is destroyed after it; the document reads
    // from this device and must not outlive it.
    buffer.setData(pdf->bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument documento;
    documento.load(&buffer);
    // Loading from a device returns no result, so the status is the only sign of success; the
    // macro runs the event loop until it is Ready or the time is up.
    QTRY_COMPARE(documento.status(), QPdfDocument::Status::Ready);
    QCOMPARE(documento.pageCount(), *paginas);
    QVERIFY(documento.getAllText(0).text().contains(u"despido intempestivo"_s));

    // No report means an empty optional from both calls, for the file and for the page count, not
    // an exception.
    QVERIFY(!pruebas::esperar(Chat().informe(1202, 5402))); // a turn without a report
    QCOMPARE(pruebas::esperar(Chat().paginasDelInforme(1202, 5402)), std::nullopt);
}

QTEST_MAIN(PruebaChatServicio)
#include "prueba_chat_servicio.moc"
