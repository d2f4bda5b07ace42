// The assistant: conversations, consent, questions whose turns run from scripts and are followed by
// long polls, stops, reports and the report PDF.
//
// What a test may put into the area's state (after the first chat request has loaded it):
//   "GuionSiguiente"  the script (fixtures/chat/guiones.json) that answers the next questions;
//   "Escala"          the pace of scripts started from now on, as a fraction of their times;
//   "SondeoHastaMs"   how long a poll for events waits for one before it answers with none;
//   "FallosDeEventos" polls that fail (see fallaDeEventos);
//   "FallosDeLaConversacion" how many of the next reads of a conversation answer 503;
//   "RespuestaMientrasCorre" true: a running turn keeps the text written so far in its "Respuesta",
//                    as a service that saves the answer while it writes it;
//   "FinSinGuardar"  how many of the next reads of a conversation still give its last turn as running,
//                    as a service that announces the end before it writes it down.
// A script gives either the usual shape (steps, answer in pieces, ending) or its "eventos" one by
// one, which may carry a wrong "n" or none; "borrarTras" deletes its conversation at that time.
// "SinAcceso" (fixture) names accounts whose questions are refused with 403 though they consented.
// Conversations and consent are each user's own, under the user's key; the switches above and the
// ids of conversations and turns are the service's, shared by all.
#include "pdf_de_muestra.h"
#include "servicio.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

const QString sinPermiso = u"Para usar el asistente, acepta que tu consulta se envíe a proveedores de IA."_s;
const QString respuestaEnCurso = u"Ya hay una respuesta en curso en esta conversación."_s;

qint64 ahoraMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Local time to the second, without an offset; milliseconds are dropped. Such texts sort in the
// order of their times, and the list of conversations counts on that when it compares them as
// strings.
QString iso(const QDateTime &t) {
    return t.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
}
QString isoMs(qint64 ms) {
    return iso(QDateTime::fromMSecsSinceEpoch(ms));
}

// Joins the two ids as conversation 1300 and turn 5500 to "1300-5500". Runs are filed under this
// text, avanzar splits it at the dash to get both numbers back, and reports are recorded with it,
// so the form must stay the same in all three uses.
QString clave(qint64 c, qint64 t) {
    return QString::number(c) + u'-' + QString::number(t);
}
std::string claveStd(qint64 c, qint64 t) {
    return clave(c, t).toStdString();
}

QByteArray serializar(const boost::json::value &v) {
    return QByteArray::fromStdString(boost::json::serialize(v));
}
// JSON held inside a JSON string, so a reader has to parse it a second time, as informeDe does
// with the report.
boost::json::value comoTextoJson(const boost::json::value &v) {
    return texto(QString::fromUtf8(serializar(v)));
}

// Read on the first call and kept for the life of the process, so references into it stay good.
// Looking up a script with at() throws when the name is not in the fixture.
const boost::json::object &guiones() {
    static const boost::json::object g = ServicioDePrueba::fixture(u"chat/guiones.json"_s).as_object();
    return g;
}

// ---- scripted turns ----

struct Evento {
    // Counted from the start of the turn, not from the event before. In the script's own time
    // until eventosDelGuion applies the scale.
    qint64 trasMs = 0;
    QString tipo;
    // Without a value the event goes out with a null "contenido", which is not the same as an
    // empty text.
    std::optional<QString> contenido;
    // The number written on the wire when a script gives its own (a service that numbers badly);
    // `sinNumero` leaves the key out. Either way the event keeps its place in the turn.
    std::optional<qint64> numero;
    bool sinNumero = false;
};

// The three types that close a turn. terminar stops reading at the first of them and derives the
// stored state from it.
bool esFinal(const QString &tipo) {
    return tipo == u"fin" || tipo == u"error" || tipo == u"detenido";
}

// A script's events written out one by one, for turns that the usual shape cannot give.
QList<Evento> eventosExplicitos(const boost::json::array &lista) {
    // Events keep the order of the script, and avanzar takes the time of the last one as the end
    // of the turn, so a script should list them by rising time and give at least one.
    QList<Evento> r;
    for (const auto &e : lista) {
        const auto &o = e.as_object();
        Evento x;
        x.trasMs = o.at("tras").as_int64();
        x.tipo = desdeJson(o.at("tipo"));
        if (const auto *c = o.if_contains("contenido"); c && c->is_string())
            x.contenido = desdeJson(*c);
        // Three cases: an integer "n" is sent as given, any other value such as null makes the key
        // disappear from the wire, and no "n" at all gives the event its place in the turn as its
        // number.
        if (const auto *n = o.if_contains("n")) {
            if (n->is_int64())
                x.numero = n->as_int64();
            else
                x.sinNumero = true;
        }
        r.append(x);
    }
    return r;
}

// The text cut into pieces of a few words, blanks kept with the word before them.
QStringList piezas(const QString &textoCompleto, int palabrasPorPieza) {
    // Each match takes a word and the blanks after it, so the pieces joined together give the text
    // back. With two words a piece, "uno dos tres" becomes "uno dos " and "tres".
    static const QRegularExpression palabra(u"\\S+\\s*"_s);
    QStringList r;
    QString actual;
    int enEsta = 0;
    // The pattern starts at a word, so blanks before the first one would be lost; they are put in
    // front of the first piece. A text of blanks alone has no word and gives no pieces.
    const qsizetype primera = textoCompleto.indexOf(QRegularExpression(u"\\S"_s));
    if (primera > 0)
        actual = textoCompleto.left(primera);
    for (auto it = palabra.globalMatch(textoCompleto); it.hasNext();) {
        actual += it.next().captured();
        // Compared for equality after counting, so a size of zero or less is not reached and the
        // whole text comes out as one piece.
        if (++enEsta == palabrasPorPieza) {
            r.append(actual);
            actual.clear();
            enEsta = 0;
        }
    }
    // The words left over when the count does not divide evenly form a shorter last piece.
    if (!actual.isEmpty())
        r.append(actual);
    return r;
}

// The usual shape: the steps before the answer, an optional draft that is withdrawn, the answer in
// pieces of a few words, and the ending event.
QList<Evento> eventosConForma(const boost::json::object &guion) {
    QList<Evento> r;
    qint64 t = 0;
    for (const auto &e : guion.at("antes").as_array()) {
        const auto &o = e.as_object();
        // Assigned, not added: a step's time already counts from the start. After the loop t holds
        // the last step's time, and the pieces go on from there. With the last step at 500, 100 ms
        // a piece and three pieces, the texts fall at 600, 700 and 800 and the ending at 900.
        t = o.at("tras").as_int64();
        const auto *c = o.if_contains("contenido");
        r.append(
            {t, desdeJson(o.at("tipo")), c && c->is_string() ? std::optional(desdeJson(*c)) : std::nullopt});
    }
    const qint64 cada = guion.at("cadaMs").as_int64();
    const int palabras = static_cast<int>(guion.at("palabrasPorPieza").as_int64());
    // The draft goes out as ordinary text and is then withdrawn by "limpiar", one interval after
    // its last piece. Whoever puts the answer together must drop what came before that event, as
    // terminar and avanzar do.
    if (const auto *borrador = guion.if_contains("borrador")) {
        for (const auto &p : piezas(desdeJson(*borrador), palabras))
            r.append({t += cada, u"texto"_s, p});
        r.append({t += cada, u"limpiar"_s, std::nullopt});
    }
    for (const auto &p : piezas(desdeJson(guion.at("respuesta")), palabras))
        r.append({t += cada, u"texto"_s, p});
    const auto &final = guion.at("final").as_object();
    const auto *c = final.if_contains("contenido");
    r.append({t += cada, desdeJson(final.at("tipo")), c ? std::optional(desdeJson(*c)) : std::nullopt});
    return r;
}

// Every event of a script, at its time (ms after the start, scaled); a stop cuts it there.
QList<Evento> eventosDelGuion(const boost::json::object &guion, double escala,
                              std::optional<qint64> detenerTras) {
    QList<Evento> r;
    if (const auto *lista = guion.if_contains("eventos"))
        r = eventosExplicitos(lista->as_array());
    else
        r = eventosConForma(guion);
    // Scaling comes before the cut because a stop is measured on the real clock. At a scale of 0.1
    // an event written at 1000 happens at 100, and a stop at 250 has to be compared with that 100.
    for (auto &e : r)
        e.trasMs = static_cast<qint64>(std::llround(static_cast<double>(e.trasMs) * escala));
    // A stop at 250 over events at 100, 200 and 300 leaves the first two and adds "detenido" at
    // 250. An event at exactly the time of the stop is dropped too.
    if (detenerTras) {
        QList<Evento> cortados;
        for (const auto &e : r)
            if (e.trasMs < *detenerTras)
                cortados.append(e);
        // When nothing was cut, the script had already reached its own ending before the stop, and
        // that ending stands; adding "detenido" would give the turn a second one.
        if (cortados.size() < r.size())
            cortados.append({*detenerTras, u"detenido"_s, std::nullopt});
        r = cortados;
    }
    return r;
}

// Pointers into the service's state, owned by it. Adding or deleting conversations or turns can
// move what they point to, so use them at once and search again afterwards instead of keeping
// them.
struct Conversacion {
    boost::json::object *conversacion = nullptr;
    boost::json::object *turno = nullptr;
};

// Declared ahead because the searches below need the state, while the definition, which loads it
// on the first call, needs terminar and correr.
boost::json::object &chat(ServicioDePrueba &s);

// The conversations of one user; a user who never asked has none.
boost::json::array &conversacionesDe(ServicioDePrueba &s, const std::string &usuario) {
    // Indexing creates the user's entry when it is missing, as null, and the next lines turn it
    // into an empty list. Even a plain read of the list therefore leaves an entry for that user.
    auto &lista = chat(s)["Conversaciones"].as_object()[usuario];
    if (!lista.is_array())
        lista = boost::json::array();
    return lista.as_array();
}

// A conversation (and one of its turns) of `usuario`, or of any user when none is named: the
// service's own clock moves every user's turns, while a user reaches only their own.
Conversacion buscar(ServicioDePrueba &s, const std::string *usuario, qint64 c,
                    std::optional<qint64> t = std::nullopt) {
    // Three outcomes: without a turn asked for, the conversation alone; with one found, both
    // pointers; otherwise both null, even when the conversation exists but the turn does not. A
    // caller that asked for a turn needs to check only `turno`.
    for (auto &[quien, lista] : chat(s)["Conversaciones"].as_object()) {
        if (usuario && quien != *usuario)
            continue;
        for (auto &v : lista.as_array()) {
            auto &conv = v.as_object();
            if (conv["IdConversacion"].as_int64() != c)
                continue;
            if (!t)
                return {&conv, nullptr};
            for (auto &turno : conv["Turnos"].as_array())
                if (turno.as_object()["IdConversacionTurno"].as_int64() == *t)
                    return {&conv, &turno.as_object()};
            return {};
        }
    }
    return {};
}

// Nothing of a run's events is stored: they are worked out anew from its script, its scale and its
// stop, if any. The same run gives the same list each time, so a client can go on from an event's
// number, and a stop takes effect by setting one field.
QList<Evento> eventosDeLaCorrida(const boost::json::object &corrida) {
    const auto *detener = corrida.if_contains("detenerTras");
    return eventosDelGuion(
        guiones().at(corrida.at("guion").as_string()).as_object(), corrida.at("escala").to_number<double>(),
        detener && detener->is_int64() ? std::optional(detener->as_int64()) : std::nullopt);
}

// The verified links of an answer, with the places where each citation stands in it.
boost::json::array enlacesCon(const boost::json::array &enlaces, const QString &respuesta) {
    // Places are counted in QString's UTF-16 units, the end exclusive. In "ver art. 5 y art. 5"
    // the citation "art. 5" stands at 4 to 10 and at 13 to 19. A citation that is not in the
    // answer keeps its link with an empty list of places.
    boost::json::array r;
    for (const auto &e : enlaces) {
        boost::json::object o = e.as_object();
        const QString cita = desdeJson(o["cita"]);
        boost::json::array posiciones;
        // The search goes on after the end of each find, so places do not overlap. An empty
        // citation is found everywhere and would not move the search forward; the check on it
        // keeps the loop from running without end.
        for (qsizetype i = respuesta.indexOf(cita); i >= 0 && !cita.isEmpty();
             i = respuesta.indexOf(cita, i + cita.size())) {
            boost::json::object p;
            p["inicio"] = i;
            p["fin"] = i + cita.size();
            posiciones.push_back(p);
        }
        o["posiciones"] = posiciones;
        r.push_back(o);
    }
    return r;
}

// Writes what a finished turn leaves on the service: state, answer, report, sources and links.
void terminar(boost::json::object &conv, boost::json::object &turno, const boost::json::object &guion,
              const QList<Evento> &eventos, qint64 finMs) {
    // The turn is over at its first ending event; what a script sends after it is not stored.
    QString respuesta;
    // A script that sends no ending event counts as finished well.
    QString final = u"fin"_s;
    for (const auto &e : eventos) {
        if (esFinal(e.tipo)) {
            final = e.tipo;
            break;
        }
        // Only what survives is stored: "limpiar" drops the draft gathered so far, so the answer
        // holds just the pieces sent after it.
        if (e.tipo == u"texto")
            respuesta += e.contenido.value_or(QString());
        else if (e.tipo == u"limpiar")
            respuesta.clear();
    }
    turno["Estado"] = final == u"error" ? "FALLO" : final == u"detenido" ? "DETENIDO" : "LISTO";
    turno["Respuesta"] = texto(respuesta);
    turno["FecRespuesta"] = texto(isoMs(finMs));
    // Cleared first, so that a turn that failed or was stopped has no report; informePdf takes
    // null as having none. Those turns also return before any reference is added, but keep the
    // text they had reached.
    turno["Informe"] = nullptr;
    if (final != u"fin")
        return;
    if (const auto *informe = guion.if_contains("informe"))
        turno["Informe"] = comoTextoJson(*informe);
    const auto t = turno["IdConversacionTurno"].as_int64();
    // References of all turns share the conversation's one list, each marked with its turn. They
    // are appended without looking for earlier ones, so this function must run once for each turn;
    // the "terminada" mark of the run sees to that.
    auto &referencias = conv["Referencias"].as_array();
    if (const auto *lecturas = guion.if_contains("lecturas")) {
        for (const auto &l : lecturas->as_array()) {
            boost::json::object ref;
            ref["IdConversacionTurno"] = t;
            ref["Tipo"] = l.as_object().at("Tipo");
            ref["Contenido"] = comoTextoJson(l.as_object().at("Contenido"));
            referencias.push_back(ref);
        }
    }
    if (const auto *enlaces = guion.if_contains("enlaces")) {
        boost::json::object guardado;
        // Places are worked out on the answer as stored, after any draft was withdrawn; positions
        // in the whole stream would be off by the length of the draft.
        guardado["enlaces"] = enlacesCon(enlaces->as_array(), respuesta);
        // Read with at(), so a script that has "enlaces" must have "rotulos" as well, or this
        // throws.
        guardado["rotulos"] = guion.at("rotulos");
        boost::json::object ref;
        ref["IdConversacionTurno"] = t;
        ref["Tipo"] = "enlaces";
        ref["Contenido"] = comoTextoJson(guardado);
        referencias.push_back(ref);
    }
}

// With a null user it searches everybody's conversations, which avanzar uses for a script's own
// deletion. Runs of the deleted conversation are left as they are; the next avanzar finds no turn
// for them and closes them.
bool borrarConversacion(ServicioDePrueba &s, const std::string *usuario, qint64 c) {
    for (auto &[quien, lista] : chat(s)["Conversaciones"].as_object()) {
        if (usuario && quien != *usuario)
            continue;
        auto &convs = lista.as_array();
        for (auto it = convs.begin(); it != convs.end(); ++it) {
            if (it->as_object()["IdConversacion"].as_int64() == c) {
                // Erasing spoils the iterator and moves the conversations after it, so the
                // function returns at once instead of going on with the loop.
                convs.erase(it);
                return true;
            }
        }
    }
    return false;
}

// Moves every running turn on to where its clock says it is.
void avanzar(ServicioDePrueba &s) {
    // Turns move on only when this is called, from requests and from waiting polls. The outcome
    // depends on the clock and the run, not on how often it is called: a turn that ended long ago
    // is still given the end time of its script.
    auto &corridas = chat(s)["Corridas"].as_object();
    const qint64 ahora = ahoraMs();
    for (auto &[k, v] : corridas) {
        auto &corrida = v.as_object();
        // A finished run must not be played again, or terminar would add its references a second
        // time.
        if (corrida["terminada"].as_bool())
            continue;
        const QStringList partes = QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size())).split(u'-');
        const qint64 c = partes[0].toLongLong();
        const qint64 inicio = corrida["inicio"].as_int64();
        const qint64 pasado = ahora - inicio;
        // A script may delete its conversation while the turn runs, as another device of the user
        // would.
        const auto &guion = guiones().at(corrida["guion"].as_string()).as_object();
        // The deletion time is scaled like the events. It is looked at before the ending, so if
        // both times have passed since the last call the conversation goes. If the turn was
        // already closed by an earlier call, the run is skipped above and the conversation stays.
        if (const auto *borrar = guion.if_contains("borrarTras");
            borrar &&
            pasado >= std::llround(borrar->to_number<double>() * corrida["escala"].to_number<double>()))
            borrarConversacion(s, nullptr, c);
        // Searched after the possible deletion, which moves the conversations that follow. No turn
        // found means that its conversation is gone, deleted by the script or by a user, and the
        // run is closed with nothing written.
        const Conversacion donde = buscar(s, nullptr, c, partes[1].toLongLong());
        if (!donde.turno) {
            corrida["terminada"] = true;
            continue;
        }
        const QList<Evento> eventos = eventosDeLaCorrida(corrida);
        // The last event sets the end, whether it is the script's own or the "detenido" of a stop.
        // The end time given is the event's, not the moment of this call.
        if (eventos.last().trasMs <= pasado) {
            terminar(*donde.conversacion, *donde.turno,
                     guiones().at(corrida["guion"].as_string()).as_object(), eventos,
                     inicio + eventos.last().trasMs);
            corrida["terminada"] = true;
            continue;
        }
        // A turn counts as queued until an event other than "espera" has arrived; waiting events
        // alone leave it in "COLA".
        bool atendida = false;
        QString escrita;
        for (const auto &e : eventos) {
            if (e.trasMs > pasado)
                continue;
            atendida = atendida || e.tipo != u"espera";
            if (e.tipo == u"texto")
                escrita += e.contenido.value_or(QString());
            else if (e.tipo == u"limpiar")
                escrita.clear();
        }
        (*donde.turno)["Estado"] = atendida ? "CURSO" : "COLA";
        // The switch is read on each call, so a test can turn it on in the middle of a turn.
        // Without it "Respuesta" keeps what it had until terminar writes the whole answer.
        if (const auto *guarda = chat(s).if_contains("RespuestaMientrasCorre");
            guarda && guarda->is_bool() && guarda->as_bool())
            (*donde.turno)["Respuesta"] = texto(escrita);
    }
}

// The scale is copied into the run, so a later change of "Escala" leaves running turns at their
// pace; otherwise their events would jump in time. `inicio` is in milliseconds since the epoch,
// and all times of the run count from it.
void correr(boost::json::object &estado, qint64 c, qint64 t, const QString &guion, qint64 inicio) {
    boost::json::object corrida;
    corrida["guion"] = texto(guion);
    corrida["inicio"] = inicio;
    corrida["escala"] = estado["Escala"].to_number<double>();
    corrida["terminada"] = false;
    estado["Corridas"].as_object()[claveStd(c, t)] = corrida;
}

boost::json::object &chat(ServicioDePrueba &s) {
    // An empty state stands for one not loaded yet. A switch put in before the first load would
    // make it non-empty, and the fixture would then not be read.
    auto &e = s.estado(u"chat"_s);
    if (!e.empty())
        return e;
    e = ServicioDePrueba::fixture(u"chat/conversaciones.json"_s).as_object();
    if (!e.contains("Escala"))
        e["Escala"] = 1.0;
    if (!e.contains("SinAcceso"))
        e["SinAcceso"] = boost::json::object();
    e["Reportes"] = boost::json::array();
    e["Corridas"] = boost::json::object();
    // Counters for new ids. Ids in the fixture must stay clear of the numbers from here on,
    // because buscar takes the first conversation that matches.
    e["SiguienteConversacion"] = 1300;
    e["SiguienteTurno"] = 5500;
    const QDateTime ahora = QDateTime::currentDateTime();
    // Scripts are played after all dates are set, since terminar needs the turn's date. The
    // pointers hold until then because neither loop adds or removes conversations or turns.
    std::vector<std::pair<boost::json::object *, boost::json::object *>> pendientes;
    for (auto &[quien, lista] : e["Conversaciones"].as_object()) {
        for (auto &v : lista.as_array()) {
            auto &conv = v.as_object();
            // Ages are given relative to now, so the stored conversations look equally old on
            // whatever day the service starts. With 2 days and 3 hours, a start on the 10th at
            // 15:00 gives the 8th at 12:00.
            QDateTime actividad =
                ahora.addDays(-conv["_haceDias"].as_int64()).addSecs(-3600 * conv["_haceHoras"].as_int64());
            // A conversation of today stays today when the service starts in the small hours.
            if (conv["_haceDias"].as_int64() == 0 && actividad.date() != ahora.date())
                actividad = ahora.date().startOfDay();
            conv["FecActividad"] = texto(iso(actividad));
            conv["FecCreacion"] = texto(iso(actividad.addSecs(-3600)));
            for (auto &tv : conv["Turnos"].as_array()) {
                auto &turno = tv.as_object();
                turno["FecPregunta"] = texto(iso(actividad.addSecs(-120)));
                // Fields a fixture may omit are filled in, because the report code reads them with
                // at(), which throws on a missing key.
                if (!turno.contains("Respuesta"))
                    turno["Respuesta"] = "";
                if (!turno.contains("Informe"))
                    turno["Informe"] = nullptr;
                const QString estado = desdeJson(turno["Estado"]);
                // A turn still running has no answer date yet; terminar writes it at the end.
                turno["FecRespuesta"] = estado == u"CURSO" || estado == u"COLA" ? boost::json::value(nullptr)
                                                                                : texto(iso(actividad));
                if (turno.contains("_guion"))
                    pendientes.emplace_back(&conv, &turno);
            }
        }
    }
    // Stored turns with a script: the finished ones are played to their end at once, the running
    // ones start now.
    for (auto [conv, turno] : pendientes) {
        const QString guion = desdeJson((*turno)["_guion"]);
        const qint64 c = (*conv)["IdConversacion"].as_int64();
        const qint64 t = (*turno)["IdConversacionTurno"].as_int64();
        const QString estado = desdeJson((*turno)["Estado"]);
        // Turns are sent to the client whole, so the name of the script must leave the turn before
        // that.
        turno->erase("_guion");
        if (estado == u"CURSO" || estado == u"COLA") {
            // The clock starts now, not at the stored question date, so the client sees the turn
            // run from its first event.
            correr(e, c, t, guion, ahoraMs());
            continue;
        }
        const auto &g = guiones().at(guion.toStdString()).as_object();
        // The scale makes no difference here: the end time comes from the stored date and only the
        // content and order of the events count. The turn's state is written again from the
        // script's ending, so a turn stored as "LISTO" with a script that ends in "error" becomes
        // "FALLO".
        const QList<Evento> eventos = eventosDelGuion(g, 1.0, std::nullopt);
        const QString fecha = desdeJson((*turno)["FecRespuesta"]);
        terminar(*conv, *turno, g, eventos, QDateTime::fromString(fecha, Qt::ISODate).toMSecsSinceEpoch());
    }
    return e;
}

// ---- answers ----

boost::json::object fila(const boost::json::object &conv, bool enCurso) {
    boost::json::object f;
    f["IdConversacion"] = conv.at("IdConversacion");
    f["Titulo"] = conv.at("Titulo");
    f["FecActividad"] = conv.at("FecActividad");
    f["FecCreacion"] = conv.at("FecCreacion");
    f["EnCurso"] = enCurso;
    f["Fijada"] = conv.at("Fijada");
    f["SinLeer"] = conv.at("SinLeer");
    return f;
}

// Goes by the stored state, so avanzar must have run first; otherwise a turn whose time is up
// would still count as running.
bool corre(const boost::json::object &conv) {
    for (const auto &t : conv.at("Turnos").as_array()) {
        const QString estado = desdeJson(t.as_object().at("Estado"));
        if (estado == u"COLA" || estado == u"CURSO")
            return true;
    }
    return false;
}

// Returns a deep copy of the turns and references, which lets the caller alter the reply without
// touching the stored conversation.
boost::json::object abierta(const boost::json::object &conv) {
    boost::json::object cabecera;
    cabecera["IdConversacion"] = conv.at("IdConversacion");
    cabecera["Titulo"] = conv.at("Titulo");
    boost::json::object d;
    d["Cabecera"] = cabecera;
    d["Turnos"] = conv.at("Turnos");
    d["Referencias"] = conv.at("Referencias");
    return d;
}

Respuesta eventosComoRespuesta(const QList<Evento> &eventos, qint64 desde, qint64 inicio) {
    QByteArray cuerpo;
    for (qsizetype i = 0; i < eventos.size(); ++i) {
        // `desde` is the number of the last event the client has, and events are numbered by place
        // from 1: with five events and `desde` 2, the third to the fifth are sent. The choice goes
        // by place even when a script writes another number on the wire.
        const qint64 n = i + 1;
        if (n <= desde)
            continue;
        boost::json::object o;
        if (!eventos[i].sinNumero)
            o["n"] = eventos[i].numero.value_or(n);
        o["tipo"] = texto(eventos[i].tipo);
        o["contenido"] = eventos[i].contenido ? texto(*eventos[i].contenido) : boost::json::value(nullptr);
        o["fecha"] = texto(isoMs(inicio + eventos[i].trasMs));
        // Each event is one "data:" line closed by a blank line, as server-sent events require.
        // Serialised JSON escapes line breaks, so a piece of text that contains one cannot split
        // the event. With no events the body is empty.
        cuerpo += "data: " + serializar(o) + "\n\n";
    }
    Respuesta r;
    r.cuerpo = cuerpo;
    r.tipo = "text/event-stream; charset=utf-8";
    return r;
}

// A test makes polls fail: {"desde": n, "veces": k, "estado": code} answers the next k polls that
// ask from event n or later with that status; status 0 leaves them unanswered until the client
// gives up.
// Whether a count a test put under `clave` has one left, which is then used up.
bool gastarUna(boost::json::object &estado, std::string_view clave) {
    // A missing count or one of zero or less gives false and is left alone. A count of 2 gives
    // true twice and then false.
    auto *cuantas = estado.if_contains(clave);
    if (!cuantas || cuantas->to_number<qint64>() <= 0)
        return false;
    *cuantas = cuantas->to_number<qint64>() - 1;
    return true;
}

std::optional<Respuesta> fallaDeEventos(boost::json::object &estado, qint64 desde) {
    auto *fallos = estado.if_contains("FallosDeEventos");
    if (!fallos || !fallos->is_object())
        return std::nullopt;
    auto &f = fallos->as_object();
    // A poll from before the chosen event passes without using up a failure, so a test can let the
    // first events through and break the stream in the middle.
    if (desde < f["desde"].to_number<qint64>() || f["veces"].to_number<qint64>() <= 0)
        return std::nullopt;
    f["veces"] = f["veces"].to_number<qint64>() - 1;
    const int codigo = static_cast<int>(f["estado"].to_number<qint64>());
    if (codigo == 0) {
        Respuesta colgada;
        // An empty result means that there is nothing to answer yet, and this one gives nothing
        // else. The limit, the largest int, is some 24 days in milliseconds, so the client's own
        // timeout comes first.
        colgada.sondeo = [] { return std::optional<Respuesta>(); };
        colgada.sondeoHastaMs = std::numeric_limits<int>::max();
        return colgada;
    }
    return Respuesta::rechazo(u"El servicio no está disponible."_s, codigo);
}

QStringList envolver(const QString &parrafo, int ancho) {
    QStringList r;
    QString linea;
    for (const auto &palabra : parrafo.split(u' ', Qt::SkipEmptyParts)) {
        // The extra 1 is the blank between words. At a width of 10, "uno dos" and "tres" would
        // take 12, so "tres" starts a new line. A word longer than the width gets a line of its
        // own, uncut.
        if (!linea.isEmpty() && linea.size() + 1 + palabra.size() > ancho) {
            r.append(linea);
            linea.clear();
        }
        linea += (linea.isEmpty() ? QString() : u" "_s) + palabra;
    }
    // Appended even when empty: a paragraph without words gives one empty line, which keeps the
    // blank lines of the answer in the report.
    r.append(linea);
    return r;
}

// The report of a turn: its heading, the question and the answer without markup, 48 lines a page.
// The report's stored {asunto, titulo}; an unreadable text gives an empty object.
boost::json::object informeDe(const boost::json::object &turno) {
    boost::json::error_code ec;
    // The parser gets a view of these bytes, not a copy, so they need a name that lives until
    // parsing is over. With the error code passed in, a malformed text is reported there instead
    // of thrown.
    const QByteArray utf8 = desdeJson(turno.at("Informe")).toUtf8();
    auto informe =
        boost::json::parse(boost::json::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), ec);
    return ec || !informe.is_object() ? boost::json::object{} : informe.as_object();
}

QString tituloDelInforme(const boost::json::object &turno) {
    const auto informe = informeDe(turno);
    const auto *titulo = informe.if_contains("titulo");
    return titulo ? desdeJson(*titulo) : u"Informe"_s;
}

QList<QStringList> paginasDelInforme(const boost::json::object &turno) {
    const auto informe = informeDe(turno);
    const QString asunto = informe.contains("asunto") ? desdeJson(informe.at("asunto")) : QString();
    QStringList lineas;
    lineas.append(u"Asunto: "_s + asunto);
    lineas.append(QString());
    lineas.append(u"Consulta: "_s + desdeJson(turno.at("Pregunta")));
    lineas.append(QString());
    // These characters are removed wherever they stand in the answer, not only where they act as
    // markup. Double blanks left behind disappear when envolver splits the line into words.
    static const QRegularExpression marcas(u"[*#`>|]"_s);
    QString respuesta = desdeJson(turno.at("Respuesta"));
    respuesta.replace(marcas, QString()).replace(u'—', u'-').replace(u"…"_s, u"..."_s);
    for (const auto &parrafo : respuesta.split(u'\n'))
        lineas.append(envolver(parrafo.trimmed(), 92));
    lineas.append(QString());
    lineas.append(u"Este informe no sustituye el criterio profesional de un abogado."_s);
    QList<QStringList> paginas;
    constexpr int porPagina = 48;
    // 100 lines give pages of 48, 48 and 4; mid() stops at the end of the list. The heading and
    // the closing notice are there whatever the answer, so there is at least one page.
    for (qsizetype i = 0; i < lineas.size(); i += porPagina) {
        QStringList pagina;
        pagina.append(lineas.mid(i, porPagina));
        paginas.append(pagina);
    }
    return paginas;
}

Respuesta informePdf(ServicioDePrueba &s, const Peticion &p) {
    SesionDePrueba sesion;
    if (auto r = s.exigirSesion(p, &sesion))
        return *r;
    // Brings the turn up to date first, so a report can be had as soon as the script's time is up,
    // even if nobody polled the turn meanwhile.
    avanzar(s);
    const qint64 c = p.parametro(u"c"_s).toLongLong();
    const qint64 t = p.parametro(u"t"_s).toLongLong();
    const std::string usuario = sesion.clave();
    const Conversacion donde = buscar(s, &usuario, c, t);
    // The turn has to be checked before its report is read, as it is null for an unknown or
    // foreign id. Those cases and a turn without a report get the same 404.
    if (!donde.turno || (*donde.turno)["Informe"].is_null())
        return Respuesta::rechazo(u"Esta respuesta no tiene informe."_s, 404);
    const auto paginas = paginasDelInforme(*donde.turno);
    Respuesta r;
    r.cuerpo = pdfDeMuestra(tituloDelInforme(*donde.turno), paginas, false);
    r.tipo = "application/pdf";
    const QByteArray nombre = "Informe TavIA " + clave(c, t).toUtf8() + ".pdf";
    r.cabeceras.append({"Content-Disposition", QByteArray("attachment; filename=\"" + nombre + '"')});
    r.cabeceras.append({"x-qem-paginas", QByteArray::number(paginas.size())});
    return r;
}

} // namespace

// The handlers keep a reference to the service, which must outlive them. Each begins with
// exigirSesion, returns its refusal unchanged if there is one, and otherwise works under the key
// of the session it filled in, so another user's conversation looks like one that does not exist.
void registrarChat(ServicioDePrueba &s) {
    s.ruta(Base::api, "GET", u"/api/chat/conversaciones"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        // Without this, "EnCurso" would show the state at the last request that moved the turns.
        avanzar(s);
        std::vector<const boost::json::object *> convs;
        for (const auto &v : conversacionesDe(s, sesion.clave()))
            convs.push_back(&v.as_object());
        // Pinned conversations first, then the most recent. Dates go to the second, so ties are
        // possible; the stable sort leaves those in stored order.
        std::stable_sort(convs.begin(), convs.end(), [](const auto *a, const auto *b) {
            if (a->at("Fijada").as_bool() != b->at("Fijada").as_bool())
                return a->at("Fijada").as_bool();
            return desdeJson(a->at("FecActividad")) > desdeJson(b->at("FecActividad"));
        });
        boost::json::array lista;
        for (const auto *c : convs)
            lista.push_back(fila(*c, corre(*c)));
        return Respuesta::sobre(lista);
    });

    s.ruta(Base::api, "GET", u"/api/chat/conversaciones/{c}"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        avanzar(s);
        // Used up before the search, so a read of an unknown conversation also spends a failure. A
        // failed read does not mark the conversation as read.
        if (gastarUna(chat(s), "FallosDeLaConversacion"))
            return Respuesta::rechazo(u"El servicio no está disponible."_s, 503);
        const Conversacion donde = buscar(s, &usuario, p.parametro(u"c"_s).toLongLong());
        if (!donde.conversacion)
            return Respuesta::rechazo(u"La conversación no existe."_s, 404);
        boost::json::object leida = abierta(*donde.conversacion);
        // Spent only by reads that found the conversation. The state is changed in the copy about
        // to be sent; the stored turn keeps its true state, and a later read shows it.
        if (gastarUna(chat(s), "FinSinGuardar")) {
            auto &turnos = leida["Turnos"].as_array();
            if (!turnos.empty())
                turnos.back().as_object()["Estado"] = "CURSO";
        }
        Respuesta r = Respuesta::sobre(leida);
        (*donde.conversacion)["SinLeer"] = false;
        return r;
    });

    s.ruta(Base::api, "PATCH", u"/api/chat/conversaciones/{c}"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        const Conversacion donde = buscar(s, &usuario, p.parametro(u"c"_s).toLongLong());
        if (!donde.conversacion)
            return Respuesta::rechazo(u"La conversación no existe."_s, 404);
        const auto cuerpo = p.json();
        // Both fields are optional. The title is checked before anything is written, so a refused
        // title also leaves "Fijada" as it was.
        if (const auto *titulo = cuerpo.if_contains("Titulo")) {
            if (!titulo->is_string() || desdeJson(*titulo).trimmed().isEmpty())
                return Respuesta::rechazo(u"El título no puede quedar vacío."_s, 400);
            (*donde.conversacion)["Titulo"] = texto(desdeJson(*titulo).trimmed());
        }
        // A value that is not a boolean is ignored, and the answer is still 204.
        if (const auto *fijada = cuerpo.if_contains("Fijada"); fijada && fijada->is_bool())
            (*donde.conversacion)["Fijada"] = fijada->as_bool();
        return Respuesta::vacia(204);
    });

    s.ruta(Base::api, "DELETE", u"/api/chat/conversaciones/{c}"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        // A turn may still be running: a poll that waits for it finds no turn on its next try and
        // answers 404.
        if (borrarConversacion(s, &usuario, p.parametro(u"c"_s).toLongLong()))
            return Respuesta::vacia(204);
        return Respuesta::rechazo(u"La conversación no existe."_s, 404);
    });

    s.ruta(Base::api, "GET", u"/api/chat/permiso"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        // A user who has not answered has no entry, which counts as not accepting.
        const auto *acepta = chat(s)["Permisos"].as_object().if_contains(usuario);
        boost::json::object d;
        d["Acepta"] = acepta && acepta->is_bool() && acepta->as_bool();
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "POST", u"/api/chat/permiso"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        const auto cuerpo = p.json();
        const auto *acepta = cuerpo.if_contains("Acepta");
        if (!acepta || !acepta->is_bool())
            return Respuesta::rechazo(u"Indica si aceptas."_s, 400);
        // False is stored too, which withdraws consent: the next question is refused, while a turn
        // already running goes on, since polls do not look at consent.
        chat(s)["Permisos"].as_object()[usuario] = acepta->as_bool();
        boost::json::object d;
        d["Acepta"] = acepta->as_bool();
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "POST", u"/api/chat/consultas"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        auto &e = chat(s);
        // Has to come before the check for a running turn below; otherwise a question sent just
        // after an answer ended could be refused with 409.
        avanzar(s);
        const auto *acepta = e["Permisos"].as_object().if_contains(usuario);
        if (!acepta || !acepta->is_bool() || !acepta->as_bool())
            return Respuesta::rechazo(sinPermiso, 403);
        // Accounts whose plan does not include the assistant are refused though they consented.
        if (const auto *sinAcceso = e["SinAcceso"].as_object().if_contains(usuario))
            return Respuesta::rechazo(desdeJson(*sinAcceso), 403);
        const auto cuerpo = p.json();
        const QString pregunta =
            cuerpo.contains("Pregunta") ? desdeJson(cuerpo.at("Pregunta")).trimmed() : QString();
        if (pregunta.isEmpty())
            return Respuesta::rechazo(u"Escribe una pregunta."_s);
        const QDateTime ahora = QDateTime::currentDateTime();
        boost::json::object *conv = nullptr;
        // An id that is missing, null or not an integer starts a new conversation; an integer that
        // is not one of the user's gives 404.
        if (const auto *id = cuerpo.if_contains("IdConversacion"); id && id->is_int64()) {
            conv = buscar(s, &usuario, id->as_int64()).conversacion;
            if (!conv)
                return Respuesta::rechazo(u"La conversación no existe."_s, 404);
            // One running turn for each conversation; the same user may have others running in
            // other conversations.
            if (corre(*conv))
                return Respuesta::rechazo(respuestaEnCurso, 409);
        } else {
            boost::json::object nueva;
            // as_int64 gives a reference into the state, so the increment takes the present number
            // and leaves the next one stored: the first new conversation is 1300 and the counter
            // stays at 1301. All refusals come earlier, so a refused question uses up no id.
            nueva["IdConversacion"] = e["SiguienteConversacion"].as_int64()++;
            // A question of 60 characters stays whole; one of 61 is cut to 57, trimmed and given
            // the ellipsis, 58 at most.
            nueva["Titulo"] = texto(pregunta.size() > 60 ? pregunta.left(57).trimmed() + u"…"_s : pregunta);
            nueva["FecCreacion"] = texto(iso(ahora));
            nueva["Fijada"] = false;
            nueva["SinLeer"] = false;
            nueva["Turnos"] = boost::json::array();
            nueva["Referencias"] = boost::json::array();
            // Taken from the list after the insertion, because `nueva` has been moved from.
            // Nothing below adds conversations, so the pointer holds to the end of the handler.
            conv = &conversacionesDe(s, usuario).emplace_back(std::move(nueva)).as_object();
        }
        (*conv)["FecActividad"] = texto(iso(ahora));
        const qint64 t = e["SiguienteTurno"].as_int64()++;
        boost::json::object turno;
        turno["IdConversacionTurno"] = t;
        turno["Estado"] = "COLA";
        turno["Pregunta"] = texto(pregunta);
        turno["Respuesta"] = "";
        turno["Informe"] = nullptr;
        turno["FecPregunta"] = texto(iso(ahora));
        turno["FecRespuesta"] = nullptr;
        (*conv)["Turnos"].as_array().push_back(turno);
        const qint64 c = (*conv)["IdConversacion"].as_int64();
        // A test picks the script of the next question; otherwise every answer is the complete one.
        QString guion = u"completo"_s;
        // The switch is read but not cleared, so it goes on choosing the script of each question
        // until a test changes it.
        if (const auto *siguiente = e.if_contains("GuionSiguiente"); siguiente && siguiente->is_string())
            guion = desdeJson(*siguiente);
        // Started once the turn is stored, since avanzar closes a run whose turn it cannot find.
        correr(e, c, t, guion, ahoraMs());
        boost::json::object d;
        d["IdConversacion"] = c;
        d["IdConversacionTurno"] = t;
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "GET", u"/api/chat/conversaciones/{c}/turnos/{t}/eventos"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        const qint64 c = p.parametro(u"c"_s).toLongLong();
        const qint64 t = p.parametro(u"t"_s).toLongLong();
        // A missing or unreadable number becomes 0, which asks for the turn from its first event.
        const qint64 desde = p.enConsulta(u"desde"_s).toLongLong();
        if (!buscar(s, &usuario, c, t).turno)
            return Respuesta::rechazo(u"El turno no existe."_s, 404);
        // After the check of the turn, so an unknown turn gets its 404 without spending a prepared
        // failure.
        if (auto falla = fallaDeEventos(chat(s), desde))
            return *falla;
        // An empty event stream, which is the reply if the wait ends with nothing new.
        Respuesta espera = eventosComoRespuesta({}, 0, 0);
        espera.sondeoCadaMs = 30;
        if (const auto *hasta = chat(s).if_contains("SondeoHastaMs"); hasta && hasta->is_int64())
            espera.sondeoHastaMs = static_cast<int>(hasta->as_int64());
        // Runs again after this handler has returned, so the user and the ids are captured by
        // value. The turn is searched anew on each try because the state may have changed in
        // between.
        espera.sondeo = [&s, usuario, c, t, desde]() -> std::optional<Respuesta> {
            avanzar(s);
            if (!buscar(s, &usuario, c, t).turno) // deleted while the poll waited
                return Respuesta::rechazo(u"El turno no existe."_s, 404);
            const auto *corrida = chat(s)["Corridas"].as_object().if_contains(claveStd(c, t));
            if (!corrida) // a stored turn without a script has no events to give
                return eventosComoRespuesta({}, 0, 0);
            const auto &o = corrida->as_object();
            const qint64 inicio = o.at("inicio").as_int64();
            const qint64 pasado = ahoraMs() - inicio;
            QList<Evento> llegados;
            for (const auto &e : eventosDeLaCorrida(o))
                if (e.trasMs <= pasado)
                    llegados.append(e);
            // With three events arrived, a client at 2 gets the third at once and a client at 3
            // waits. Once the run is finished there is nothing to wait for, so the answer goes out
            // even if it is empty.
            if (llegados.size() > desde || o.at("terminada").as_bool())
                return eventosComoRespuesta(llegados, desde, inicio);
            return std::nullopt;
        };
        return espera;
    });

    s.ruta(Base::api, "POST", u"/api/chat/conversaciones/{c}/turnos/{t}/detener"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        // A turn whose script has run out is closed here first and then gets the 409 below instead
        // of a stop that would change nothing.
        avanzar(s);
        const qint64 c = p.parametro(u"c"_s).toLongLong();
        const qint64 t = p.parametro(u"t"_s).toLongLong();
        if (!buscar(s, &usuario, c, t).turno)
            return Respuesta::rechazo(u"El turno no existe."_s, 404);
        auto *corrida = chat(s)["Corridas"].as_object().if_contains(claveStd(c, t));
        if (!corrida || corrida->as_object()["terminada"].as_bool())
            return Respuesta::rechazo(u"La respuesta ya terminó."_s, 409);
        auto &o = corrida->as_object();
        // The first stop fixes the moment; a repeated one succeeds without moving it, so events
        // already delivered stay in the turn. The turn itself is closed by the next avanzar, which
        // finds "detenido" as its last event.
        if (!o.contains("detenerTras"))
            o["detenerTras"] = ahoraMs() - o["inicio"].as_int64();
        return Respuesta::sobre(true);
    });

    s.ruta(Base::api, "POST", u"/api/chat/conversaciones/{c}/turnos/{t}/reporte"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const std::string usuario = sesion.clave();
        const qint64 c = p.parametro(u"c"_s).toLongLong();
        const qint64 t = p.parametro(u"t"_s).toLongLong();
        if (!buscar(s, &usuario, c, t).turno)
            return Respuesta::rechazo(u"El turno no existe."_s, 404);
        const auto cuerpo = p.json();
        // The reason must be there, but only the turn's key is recorded.
        if (!cuerpo.contains("Motivo") || desdeJson(cuerpo.at("Motivo")).isEmpty())
            return Respuesta::rechazo(u"Elige un motivo."_s, 400);
        auto &reportes = chat(s)["Reportes"].as_array();
        const boost::json::value k = texto(clave(c, t));
        // A turn belongs to one user, so its key alone is enough to tell a repeated report.
        if (std::find(reportes.begin(), reportes.end(), k) != reportes.end())
            return Respuesta::rechazo(u"Ya reportaste esta respuesta."_s, 409);
        reportes.push_back(k);
        boost::json::array m;
        m.push_back(mensaje(u"Gracias: revisaremos esta respuesta."_s, 4));
        return Respuesta::sobre(true, m);
    });

    s.ruta(Base::api, "GET", u"/api/chat/conversaciones/{c}/turnos/{t}/informe"_s,
           [&s](const Peticion &p) { return informePdf(s, p); });
    // Goes through the same function as GET, so it gives the same status and headers, the page
    // count among them.
    s.ruta(Base::api, "HEAD", u"/api/chat/conversaciones/{c}/turnos/{t}/informe"_s,
           [&s](const Peticion &p) { return informePdf(s, p); });
}

} // namespace prueba
