/*
 * Sends the chat's requests to the service and turns the answers into records: the conversation
 * list, an opened conversation with its turns, and the events of a turn. A call builds its path
 * and body with small helpers, waits for the HTTP client and hands the response to a reader such
 * as aceptadaDe or leerEventos. ChatMensaje::conEvento folds one event into a message, so events
 * must be applied in order. Readers of the data stored with a turn drop a malformed item and keep
 * the rest. Failures in conversaciones, conversacion and eventos reach the caller, while asking,
 * stopping, editing, deleting, consent and reporting log them and return a failure value.
 */
#include "proxy/chat.h"

#include "common/excepciones.h"
#include "common/iso8601.h"
#include "common/response_model.h"
#include "proxy/leer.h"
#include "runtime/errores.h"
#include "runtime/reloj.h"
#include "utilities/http_client_api.h"

#include <QStringDecoder>

#include <boost/json.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace tavia::chat {

// The text shown when a question is refused and the service gave no message of its own;
// rechazoFijo and aceptadaDe both fall back to it.
const QString Chat::noDisponible = u"El chat de TavIA no está disponible en este momento."_s;

namespace {

// ---- what the service stored with a turn: keys match exactly, kinds are checked one by one ----

const boost::json::value *en(const boost::json::object &o, std::string_view clave) {
    // The pointer, null for a missing key, points into the object and is valid only while that
    // object lives unchanged.
    return o.if_contains(clave);
}

QString aTexto(const boost::json::string &s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A number that fits a qint64, truncated toward zero; anything else (another kind, a number out of
// range) counts as a value of the wrong kind.
std::optional<qint64> numeroO(const boost::json::value *v) {
    // A missing key and a value of the wrong kind both end as none, so callers need a single
    // check.
    if (!v)
        return std::nullopt;
    return svc::enteroDe(*v);
}

// A text whose trimmed form is not empty, taken untrimmed; anything else is none.
std::optional<QString> presente(const boost::json::value *v) {
    if (!v || !v->is_string())
        return std::nullopt;
    // The trim only decides whether there is anything to show; "  " gives none, while " Quito "
    // keeps its spaces.
    QString t = aTexto(v->get_string());
    if (t.trimmed().isEmpty())
        return std::nullopt;
    return t;
}

// Stricter on kind than comoTextoLibre and looser than presente: only the empty text is refused,
// so a text of blanks passes. It guards the fields that identify a norm, an article or a citation.
std::optional<QString> noVacio(const boost::json::value *v) {
    if (!v || !v->is_string() || v->get_string().empty())
        return std::nullopt;
    return aTexto(v->get_string());
}

// A text as it is; another non-null value in its JSON form ("12" for the number 12).
std::optional<QString> comoTextoLibre(const boost::json::value *v) {
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_string())
        return aTexto(v->get_string());
    // serialize gives UTF-8, which is what fromStdString expects, so accents inside a nested value
    // survive.
    return QString::fromStdString(boost::json::serialize(*v));
}

// Null stands for a missing key and for a value that is no list, which callers treat alike.
const boost::json::array *listaEn(const boost::json::object &o, std::string_view clave) {
    const auto *v = en(o, clave);
    return v && v->is_array() ? &v->get_array() : nullptr;
}

// Only the id is required: without it the label is dropped, while a missing entity or office just
// leaves that field none. The values are given by position, so their order here must follow the
// record's.
std::optional<RotuloDeConsulta> consultaGuardada(const boost::json::value &v) {
    if (!v.is_object())
        return std::nullopt;
    const auto &o = v.get_object();
    const auto id = numeroO(en(o, "id"));
    if (!id)
        return std::nullopt;
    return RotuloDeConsulta{presente(en(o, "entidad")), *id, presente(en(o, "oficio"))};
}

// Needs a text `causa` and a readable `idActuacion`; without either the ruling is dropped. The
// remaining fields are optional, and a blank one becomes none.
std::optional<RotuloDeSentencia> sentenciaGuardada(const boost::json::value &v) {
    if (!v.is_object())
        return std::nullopt;
    const auto &o = v.get_object();
    const auto *causa = en(o, "causa");
    const auto idActuacion = numeroO(en(o, "idActuacion"));
    if (!idActuacion || !causa || !causa->is_string())
        return std::nullopt;
    RotuloDeSentencia s;
    s.causa = aTexto(causa->get_string());
    s.idActuacion = *idActuacion;
    s.sentido = presente(en(o, "sentido"));
    s.fecha = presente(en(o, "fecha"));
    s.entidad = presente(en(o, "entidad"));
    s.institucion = presente(en(o, "institucion"));
    if (const auto *partes = listaEn(o, "partes")) {
        for (const auto &p : *partes) {
            if (!p.is_object())
                continue;
            const auto &po = p.get_object();
            const auto *nombres = en(po, "nombres");
            // A party without a text name is skipped on its own; the ruling and its other parties
            // stay.
            if (!nombres || !nombres->is_string())
                continue;
            const auto *actor = en(po, "esActor");
            // Only a real JSON true marks the claimant's side. A missing flag, or one stored as 1
            // or "true", counts as false.
            s.partes.append({actor && actor->is_bool() && actor->get_bool(), aTexto(nombres->get_string())});
        }
    }
    return s;
}

// `tieneSentencia` must be a JSON boolean: a case whose flag cannot be read is dropped rather than
// given a default.
std::optional<RotuloDeCausa> causaGuardada(const boost::json::value &v) {
    if (!v.is_object())
        return std::nullopt;
    const auto &o = v.get_object();
    const auto *causa = en(o, "causa");
    const auto *tiene = en(o, "tieneSentencia");
    if (!causa || !causa->is_string() || !tiene || !tiene->is_bool())
        return std::nullopt;
    return RotuloDeCausa{aTexto(causa->get_string()), tiene->get_bool()};
}

// Applies `lector` to each element and keeps the ones it could read, in stored order and with
// duplicates. A missing list gives an empty result, so one bad element never costs the others.
template <typename T, typename F>
QList<T> cadaUno(const boost::json::object &o, std::string_view clave, F lector) {
    QList<T> r;
    if (const auto *lista = listaEn(o, clave))
        for (const auto &e : *lista)
            if (auto x = lector(e))
                r.append(std::move(*x));
    return r;
}

// The "enlaces" reference of turn `turno`, decoded; none when it is missing or not JSON.
std::optional<svc::JsonValor> guardadoDelTurno(const QList<svc::Json> &referencias, qint64 turno) {
    // The first matching reference decides. If its content does not parse the answer is none, and
    // a later "enlaces" reference of the same turn is not tried.
    for (const auto &ref : referencias) {
        if (ref.enteroO(u"IdConversacionTurno") != turno || ref.textoO(u"Tipo") != u"enlaces")
            continue;
        try {
            return svc::JsonValor::parse(ref.textoO(u"Contenido").toUtf8());
        } catch (const svc::Error &) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// ---- the events body ----

struct TipoDeContenido {
    QByteArray mime;
    std::optional<QByteArray> charset;
};

// Splits a content type into its lower-cased media type and its charset. For example,
// `Text/Event-Stream; Charset="UTF-8"` gives "text/event-stream" and "UTF-8": the quotes go, the
// charset's case stays, and comoUtf8 lowers it before comparing.
TipoDeContenido partesDelTipo(const std::optional<QByteArray> &cabecera) {
    TipoDeContenido t;
    if (!cabecera)
        return t;
    const QList<QByteArray> partes = cabecera->split(';');
    t.mime = partes.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < partes.size(); ++i) {
        const QByteArray parte = partes[i].trimmed();
        const qsizetype igual = parte.indexOf('=');
        // Parameter names are compared without regard to case, and a piece with no "=" is passed
        // over.
        if (igual < 0 || parte.left(igual).trimmed().toLower() != "charset")
            continue;
        QByteArray valor = parte.mid(igual + 1).trimmed();
        if (valor.size() >= 2 && valor.startsWith('"') && valor.endsWith('"'))
            valor = valor.mid(1, valor.size() - 2);
        t.charset = valor;
        // The first charset wins; a repeated one is ignored.
        break;
    }
    return t;
}

// Throws instead of replacing bad bytes, so a damaged body fails the whole answer and does not
// yield events with altered text.
QByteArray utf8Valido(const QByteArray &cuerpo) {
    if (!QByteArrayView(cuerpo).isValidUtf8())
        throw svc::FormatException(u"El cuerpo de los eventos no es UTF-8 válido."_s);
    return cuerpo;
}

// The body as UTF-8 bytes, decoded from the charset its type declares.
QByteArray comoUtf8(const QByteArray &cuerpo, const std::optional<QByteArray> &cabecera) {
    const TipoDeContenido tipo = partesDelTipo(cabecera);
    if (!tipo.charset) {
        // JSON is UTF-8 by definition, so here invalid bytes are an error and the Latin-1 fallback
        // below does not apply.
        if (tipo.mime == "application/json")
            return utf8Valido(cuerpo);
        // The service writes UTF-8 even when it leaves the charset out; reading those bytes as
        // Latin-1 would garble every accent, so Latin-1 is kept for bytes that are not UTF-8.
        if (QByteArrayView(cuerpo).isValidUtf8())
            return cuerpo;
        // Latin-1 gives every byte a character, so this conversion cannot fail.
        return QString::fromLatin1(cuerpo).toUtf8();
    }
    const QByteArray nombre = tipo.charset->toLower();
    if (nombre == "utf-8" || nombre == "utf8")
        return utf8Valido(cuerpo);
    // Qt is asked for any other charset by name. A name it does not know falls back to Latin-1,
    // while a known charset whose bytes do not decode raises an error.
    QStringDecoder decodificador(tipo.charset->constData());
    if (!decodificador.isValid())
        return QString::fromLatin1(cuerpo).toUtf8();
    const QString texto = decodificador.decode(cuerpo);
    if (decodificador.hasError())
        throw svc::FormatException(u"El cuerpo de los eventos no es válido en su juego de caracteres."_s);
    return texto.toUtf8();
}

// The events of one second carry the same date text, one after another: a stream keeps the last
// one read with its value, so a repeat is not parsed again.
struct UltimaFecha {
    // `crudo` is the date text as received and `valor` its parsed form. `hay` is needed because
    // `valor` may be none for a text already read, and because an empty `crudo` must not match
    // before anything was stored.
    std::string crudo;
    std::optional<QDateTime> valor;
    bool hay = false;
};

ChatEvento leerEvento(const svc::Json &j, UltimaFecha &ultima) {
    ChatEvento e;
    e.n = j.enteroO(u"n");
    e.tipo = j.textoO(u"tipo");
    e.contenido = j.texto(u"contenido");
    const boost::json::value *f = j.crudo(u"fecha");
    // The raw texts are compared, so two spellings of one instant are parsed separately. With
    // three events carrying the same text, the first is parsed and the next two copy its value.
    if (f && f->is_string() && ultima.hay && f->get_string() == std::string_view(ultima.crudo)) {
        e.fecha = ultima.valor;
    } else {
        e.fecha = leer::fechaHora(j, u"fecha");
        // The memory is updated only after the date was read without raising, and only for a text:
        // an event with no date leaves the previous one remembered.
        if (f && f->is_string()) {
            ultima.crudo.assign(f->get_string().data(), f->get_string().size());
            ultima.valor = e.fecha;
            ultima.hay = true;
        }
    }
    return e;
}

// `lector` is the answer's one parser. An event's document lives only while its record is read:
// `ChatEvento` keeps Qt values, never a share of the document, so the arena it was parsed into is
// emptied for the next line and every event is read in the same few kilobytes.
// The event is written into `destino`, the list's next place, rather than moved there.
bool eventoDeLaLinea(boost::json::parser &lector, boost::json::monotonic_resource &arena, UltimaFecha &ultima,
                     const char *inicio, const char *fin, ChatEvento &destino) {
    // The arena is emptied when this function returns, so a field that still referred to the
    // document would point at reused memory. Changing one of these field types to a JSON value
    // stops the build here.
    static_assert(std::is_same_v<decltype(ChatEvento::tipo), QString> &&
                      std::is_same_v<decltype(ChatEvento::contenido), std::optional<QString>> &&
                      std::is_same_v<decltype(ChatEvento::fecha), std::optional<QDateTime>>,
                  "an event must not keep a share of the document it was read from");
    // Declared before `valor` so that it is destroyed after it: the arena is released on every way
    // out, but only once the value that lives in it is gone.
    struct Vaciar {
        boost::json::monotonic_resource &arena;
        ~Vaciar() { arena.release(); }
    } vaciar{arena};
    boost::json::error_code ec;
    // Clears what the previous line left in the parser, a failed parse included, and makes the
    // next value allocate from the arena.
    lector.reset(boost::json::storage_ptr(&arena));
    // The line has to be one complete JSON text: a truncated one, or one with more text after the
    // value, sets `ec` and the event is dropped.
    lector.write(inicio, static_cast<size_t>(fin - inicio), ec);
    if (ec)
        return false;
    const boost::json::value valor = lector.release();
    if (!valor.is_object())
        return false;
    // Nothing outlives this call, so the record shares no ownership of the value.
    const std::shared_ptr<const boost::json::value> doc(std::shared_ptr<const void>(), &valor);
    try {
        // leerEvento finishes before the assignment, so when it raises `destino` is still
        // untouched and the caller only has to remove it.
        destino = leerEvento(svc::Json(doc, &valor), ultima);
        return true;
    } catch (const svc::Error &) {
        return false;
    }
}

// ---- envelopes read at any status ----

struct SobreLeido {
    QList<svc::Message> mensajes;
    std::optional<svc::Json> data;
    std::optional<svc::JsonValor> dataCrudo;
};

// Reads the envelope without looking at the status, because refusals carry their reason in the
// body too. A body that is not JSON, or has a field of the wrong kind, gives none.
std::optional<SobreLeido> sobreDe(const QByteArray &cuerpo) {
    try {
        const svc::Json j = svc::Json::decode(cuerpo);
        SobreLeido s;
        for (const auto &m : j.lista(u"Messages"))
            s.mensajes.append(svc::Message::fromJson(m));
        const svc::JsonValor data = j[u"Data"];
        if (data.presente())
            s.dataCrudo = data;
        // `data` is set only when Data is an object; a list or a plain value leaves it none, which
        // aceptadaDe takes as not accepted.
        if (data.esObjeto())
            s.data = data.comoObjeto();
        return s;
    } catch (const svc::Error &) {
        return std::nullopt;
    }
}

// Takes the first message with text whatever its type, skipping empty ones; none lets the caller
// choose its own fallback.
std::optional<QString> primerMensaje(const std::optional<SobreLeido> &s) {
    if (!s)
        return std::nullopt;
    for (const auto &m : s->mensajes)
        if (!m.text.isEmpty())
            return m.text;
    return std::nullopt;
}

bool esExito(int status) {
    return status >= 200 && status <= 299;
}

// The answer for a question whose request raised, when there is neither a status nor a body to
// explain it.
ChatAceptada rechazoFijo() {
    ChatAceptada a;
    a.mensaje = Chat::noDisponible;
    a.motivo = u"otro"_s;
    return a;
}

// A question counts as accepted only with a 2xx status and a Data object whose two ids can be
// read. Anything else is a refusal: a 403 with the message "Sin acceso" gives that text and the
// reason "acceso", while a 500 with no readable body gives the fixed text and "otro".
ChatAceptada aceptadaDe(const svc::Respuesta &r) {
    std::optional<SobreLeido> sobre = sobreDe(r.body);
    if (sobre && sobre->data && esExito(r.status)) {
        try {
            ChatAceptada a;
            a.aceptada = true;
            a.idConversacion = sobre->data->entero(u"IdConversacion");
            a.idConversacionTurno = sobre->data->entero(u"IdConversacionTurno");
            return a;
        } catch (const svc::Error &) {
            // Dropping the envelope also drops its messages, so the refusal below shows the fixed
            // text and not words that came with a supposed success.
            sobre.reset(); // a Data that does not read counts as no envelope
        }
    }
    ChatAceptada a;
    a.mensaje = primerMensaje(sobre).value_or(Chat::noDisponible);
    // The reason depends on the status alone, so a 2xx that was not accepted is "otro" as well.
    a.motivo = r.status == 403 ? u"acceso"_s : u"otro"_s;
    return a;
}

// No envelope means no error here, which lets a 2xx with an empty or non-JSON body count as done.
bool conError(const std::optional<SobreLeido> &sobre) {
    if (sobre)
        for (const auto &m : sobre->mensajes)
            if (m.type == svc::MessageType::error)
                return true;
    return false;
}

// A call answered only by its status is done when the status says so and the envelope, when the
// body is one, carries no error: the service also refuses with a 2xx and the reason in its messages.
bool hechoDe(const svc::Respuesta &r) {
    return esExito(r.status) && !conError(sobreDe(r.body));
}

// A 409 yields `hecho` false with `yaReportada` true, so the caller can tell a repeated report
// from a failed one. The message stays none when the service sent no text.
ChatReporte reporteDe(const svc::Respuesta &r) {
    const std::optional<SobreLeido> sobre = sobreDe(r.body);
    ChatReporte x;
    x.mensaje = primerMensaje(sobre);
    x.hecho = esExito(r.status) && !conError(sobre);
    x.yaReportada = r.status == 409;
    return x;
}

// May raise while reading the response; permiso and guardarPermiso call it inside their try blocks
// and turn that into none. A Data that is not an object also gives none, which is different from
// an answer of false.
std::optional<bool> aceptaDe(const svc::Respuesta &r) {
    const svc::Json j = svc::HttpClientApi::readObject(r);
    const auto sobre =
        svc::ResponseModel<bool>::fromJson(j, [](const svc::JsonValor &v) -> std::optional<bool> {
            if (!v.esObjeto())
                return std::nullopt;
            return v.comoObjeto().logico(u"Acepta");
        });
    return sobre.data;
}

QList<ChatConversacion> conversacionesDe(const svc::Json &j) {
    QList<ChatConversacion> r;
    const svc::JsonValor data = j[u"Data"];
    if (!data.esLista())
        return r;
    // The clock is read once for the whole list, so every row is measured against the same instant
    // and the same day even when midnight passes meanwhile.
    const QDateTime ahora = svc::Reloj::ahora();
    const QDate hoy = svc::Reloj::hoy();
    // Elements that are not objects are skipped, but a field of the wrong kind inside an object
    // raises and fails the list.
    for (const auto &e : data.comoLista())
        if (e.esObjeto())
            r.append(ChatConversacion::fromJson(e.comoObjeto(), ahora, hoy));
    return r;
}

// `pedida` is the id the caller asked for; it travels along so that abiertaDe can use it when the
// header brings none.
std::optional<ChatConversacionAbierta> abiertaDelSobre(const svc::Json &j, qint64 pedida) {
    const auto sobre = svc::ResponseModel<ChatConversacionAbierta>::fromJson(
        j, [pedida](const svc::JsonValor &v) -> std::optional<ChatConversacionAbierta> {
            if (!v.esObjeto())
                return std::nullopt;
            return Chat::abiertaDe(v.comoObjeto(), pedida);
        });
    return sobre.data;
}

// For conversation 7, turn 3 and "eventos" this gives
// "/api/chat/conversaciones/7/turnos/3/eventos".
QString rutaDelTurno(qint64 c, qint64 t, QStringView final) {
    return u"/api/chat/conversaciones/"_s + QString::number(c) + u"/turnos/"_s + QString::number(t) + u'/' +
           final;
}

QString rutaDeConversacion(qint64 c) {
    return u"/api/chat/conversaciones/"_s + QString::number(c);
}

svc::Query consultaDesde(qint64 desde) {
    svc::Query q;
    q.append({u"desde"_s, QString::number(desde)});
    return q;
}

// The note is sent trimmed. A blank one is written as an explicit null, so the key is present in
// every report.
svc::CuerpoJson cuerpoDelReporte(const QString &motivo, const QString &nota) {
    svc::CuerpoJson c;
    c.poner("Motivo", motivo);
    if (nota.trimmed().isEmpty())
        c.ponerNulo("Nota");
    else
        c.poner("Nota", nota.trimmed());
    return c;
}

} // namespace

// Prefix, conversation and turn joined by "-": "p", 7 and 3 give "p-7-3". The prefix keeps a
// turn's question and answer apart, since they share both numbers.
QString idDelMensaje(QStringView prefijo, qint64 conversacion, qint64 turno) {
    return prefijo.toString() + u'-' + QString::number(conversacion) + u'-' + QString::number(turno);
}

// ---- records ----

ChatConversacion ChatConversacion::fromJson(const svc::Json &j, const QDateTime &ahora, QDate hoy) {
    ChatConversacion c;
    c.id = j.enteroO(u"IdConversacion");
    c.titulo = j.textoO(u"Titulo");
    const std::optional<QString> actividad = j.texto(u"FecActividad");
    const std::optional<QString> creacion = j.texto(u"FecCreacion");
    const std::optional<QDateTime> fa = actividad ? svc::iso8601::fechaHora(*actividad) : std::nullopt;
    const std::optional<QDateTime> fc = creacion ? svc::iso8601::fechaHora(*creacion) : std::nullopt;
    // A missing or unreadable activity date counts as now. Creation falls back to activity first
    // and to now last, so both fields always hold a date.
    c.actividad = fa.value_or(ahora);
    c.creacion = fc ? *fc : fa.value_or(ahora);
    // The group comes from the raw text and not from `c.actividad`, so it follows the day as
    // written, with no time zone conversion.
    c.cuando = Chat::cuandoDe(actividad, hoy);
    c.enCurso = j.logico(u"EnCurso");
    c.fijada = j.logico(u"Fijada");
    c.sinLeer = j.logico(u"SinLeer");
    return c;
}

// Starts with an empty memory, so the date is parsed every time; leerEventos shares one memory
// across its stream instead.
ChatEvento ChatEvento::fromJson(const svc::Json &j) {
    UltimaFecha ninguna;
    return leerEvento(j, ninguna);
}

ChatLectura ChatLectura::deLaReferencia(const svc::Json &referencia) {
    ChatLectura l;
    l.tipo = referencia.textoO(u"Tipo");
    const QString contenido = referencia.textoO(u"Contenido");
    if (!contenido.isEmpty()) {
        try {
            l.datos = svc::Json::decode(contenido);
        } catch (const svc::Error &) {
            // Unreadable content leaves an empty object and keeps the type, so one damaged reading
            // does not stop the conversation from opening.
            l.datos = svc::Json();
        }
    }
    return l;
}

std::optional<ChatInforme> ChatInforme::deLoGuardado(const std::optional<QString> &texto) {
    if (!texto || texto->isEmpty())
        return std::nullopt;
    try {
        const svc::Json j = svc::Json::decode(*texto);
        ChatInforme i{j.textoO(u"asunto"), j.textoO(u"titulo")};
        // One of the two texts is enough; a report with neither is treated as no report.
        if (i.asunto.isEmpty() && i.titulo.isEmpty())
            return std::nullopt;
        return i;
    } catch (const svc::Error &) {
        return std::nullopt;
    }
}

// `norma` identifies the record and may not be empty, whereas `nombre` only has to be a text. The
// other fields are optional and blank ones become none.
std::optional<RotuloDeNorma> RotuloDeNorma::deLoGuardado(const boost::json::value &v) {
    if (!v.is_object())
        return std::nullopt;
    const auto &o = v.get_object();
    const auto norma = noVacio(en(o, "norma"));
    const auto *nombre = en(o, "nombre");
    if (!norma || !nombre || !nombre->is_string())
        return std::nullopt;
    return RotuloDeNorma{*norma,
                         aTexto(nombre->get_string()),
                         presente(en(o, "tipo")),
                         presente(en(o, "tipoCorto")),
                         presente(en(o, "publicado")),
                         presente(en(o, "vigencia"))};
}

std::optional<RotuloDeArticulo> RotuloDeArticulo::deLoGuardado(const boost::json::value &v) {
    // An article is stored flat, with the norm's fields beside its own, so the same object is read
    // twice. This call also proves that `v` is an object, which get_object below depends on.
    auto norma = RotuloDeNorma::deLoGuardado(v);
    if (!norma)
        return std::nullopt;
    const auto &o = v.get_object();
    const auto numero = noVacio(en(o, "numero"));
    if (!numero)
        return std::nullopt;
    return RotuloDeArticulo{std::move(*norma), *numero, numeroO(en(o, "idPedido")),
                            presente(en(o, "etiqueta"))};
}

// A stored label is used as it is; without one, the number "12" reads "Art. 12".
QString RotuloDeArticulo::comoSeCita() const {
    return etiqueta ? *etiqueta : u"Art. "_s + numero;
}

// None means the turn has no labels object. An object without some of the lists still gives a
// record, with those lists empty.
std::optional<RotulosDelTurno> RotulosDelTurno::deLoGuardado(const boost::json::value *v) {
    if (!v || !v->is_object())
        return std::nullopt;
    const auto &o = v->get_object();
    RotulosDelTurno r;
    r.articulos = cadaUno<RotuloDeArticulo>(o, "articulos", RotuloDeArticulo::deLoGuardado);
    r.articulosPorId = cadaUno<RotuloDeArticulo>(o, "articulosPorId", RotuloDeArticulo::deLoGuardado);
    r.normas = cadaUno<RotuloDeNorma>(o, "normas", RotuloDeNorma::deLoGuardado);
    r.consultas = cadaUno<RotuloDeConsulta>(o, "consultas", consultaGuardada);
    r.sentencias = cadaUno<RotuloDeSentencia>(o, "sentencias", sentenciaGuardada);
    r.causas = cadaUno<RotuloDeCausa>(o, "causas", causaGuardada);
    return r;
}

std::optional<EnlaceComprobado> EnlaceComprobado::deLoGuardado(const boost::json::value &v) {
    if (!v.is_object())
        return std::nullopt;
    const auto &o = v.get_object();
    const auto cita = noVacio(en(o, "cita"));
    const auto *tipo = en(o, "tipo");
    if (!cita || !tipo || !tipo->is_string())
        return std::nullopt;
    EnlaceComprobado e;
    e.cita = *cita;
    e.tipo = aTexto(tipo->get_string());
    // These identifiers may have been stored as numbers or as texts; both become text, so 12 and
    // "12" compare equal later.
    e.norma = comoTextoLibre(en(o, "norma"));
    e.numero = comoTextoLibre(en(o, "numero"));
    e.causa = comoTextoLibre(en(o, "causa"));
    e.idConsulta = numeroO(en(o, "id_consulta"));
    if (const auto *posiciones = listaEn(o, "posiciones")) {
        for (const auto &p : *posiciones) {
            if (!p.is_object())
                continue;
            const auto &po = p.get_object();
            const auto inicio = numeroO(en(po, "inicio"));
            const auto fin = numeroO(en(po, "fin"));
            // A position needs both ends; one with a single readable end is dropped and the link
            // itself is kept.
            if (inicio && fin)
                e.posiciones.append({*inicio, *fin});
        }
    }
    return e;
}

// None says that no list of links was stored for the turn, while an empty list says that one was
// stored and held no usable link.
std::optional<QList<EnlaceComprobado>> enlacesDe(const QList<svc::Json> &referencias, qint64 turno) {
    const auto guardado = guardadoDelTurno(referencias, turno);
    if (!guardado || !guardado->esObjeto())
        return std::nullopt;
    // `lista` points into the document held by `guardado`, which therefore has to stay alive until
    // the loop ends.
    const auto *lista = listaEn(guardado->crudo()->get_object(), "enlaces");
    if (!lista)
        return std::nullopt;
    QList<EnlaceComprobado> r;
    for (const auto &e : *lista)
        if (auto x = EnlaceComprobado::deLoGuardado(e))
            r.append(std::move(*x));
    return r;
}

std::optional<RotulosDelTurno> rotulosDe(const QList<svc::Json> &referencias, qint64 turno) {
    const auto guardado = guardadoDelTurno(referencias, turno);
    if (!guardado || !guardado->esObjeto())
        return std::nullopt;
    return RotulosDelTurno::deLoGuardado(en(guardado->crudo()->get_object(), "rotulos"));
}

// Works on a copy and leaves this message as it was; a field not given in `c` keeps its value.
ChatMensaje ChatMensaje::con(const Cambios &c) const {
    ChatMensaje m = *this;
    if (c.id)
        m.id = *c.id;
    if (c.texto)
        m.texto = *c.texto;
    if (c.estado)
        m.estado = *c.estado;
    if (c.pasos)
        m.pasos = *c.pasos;
    if (c.esperaDesde)
        m.esperaDesde = c.esperaDesde;
    if (c.retirado)
        m.retirado = *c.retirado;
    // An optional of none already means "no change", so clearing the wait needs its own flag. It
    // comes last and wins when a new wait is given too.
    if (c.sinEspera)
        m.esperaDesde.reset();
    return m;
}

// Returns a copy with the event applied. The events "espera", "atiende", "texto" with "Ho" and
// "texto" with "la" start a wait, end it and leave the text "Hola". An unknown type returns the
// message unchanged, so new event types do no harm to the text.
ChatMensaje ChatMensaje::conEvento(const ChatEvento &e) const {
    // The clock is only asked when a step or a wait arrives without a date.
    const auto cuando = [&e] { return e.fecha ? *e.fecha : svc::Reloj::ahora(); };
    const QString contenido = e.contenido.value_or(QString());
    ChatMensaje m = *this;
    if (e.tipo == u"paso") {
        m.pasos.append({contenido, cuando()});
        m.esperaDesde.reset();
    } else if (e.tipo == u"espera") {
        m.esperaDesde = cuando();
    } else if (e.tipo == u"atiende") {
        m.esperaDesde.reset();
    } else if (e.tipo == u"texto") {
        // The text arrives in pieces, so applying an event twice would repeat its piece.
        m.texto += contenido;
        m.esperaDesde.reset();
        m.retirado = false;
    } else if (e.tipo == u"limpiar") {
        // This must come before the clear, which empties the very text it checks. Withdrawing
        // "Hola" sets the flag; a second "limpiar" finds nothing to withdraw and turns it off, as
        // does the next piece of text.
        m.retirado = !m.texto.isEmpty();
        m.texto.clear();
    } else if (e.tipo == u"error") {
        // Failure and stop change only the state; the text and steps received so far remain.
        m.estado = EstadoDelTurno::fallo;
    } else if (e.tipo == u"detenido") {
        m.estado = EstadoDelTurno::detenido;
    }
    return m;
}

QList<ChatEvento> leerEventos(const QByteArray &cuerpo, const std::optional<QByteArray> &tipoDeContenido) {
    const QByteArray utf8 = comoUtf8(cuerpo, tipoDeContenido);
    QList<ChatEvento> eventos;
    // One parser and one small arena for the whole answer rather than one per event.
    boost::json::parser lector;
    // The arena starts in this stack buffer and takes heap blocks only for an event that does not
    // fit; releasing it returns to the buffer.
    alignas(std::max_align_t) unsigned char tampon[16 * 1024];
    boost::json::monotonic_resource arena(tampon, sizeof tampon);
    UltimaFecha ultima;
    // Room for every event up front (each takes a line and a blank one), rather than regrowing.
    eventos.reserve(static_cast<qsizetype>(std::count(utf8.cbegin(), utf8.cend(), '\n') / 2 + 1));
    const char *p = utf8.constData();
    const char *const fin = p + utf8.size();
    constexpr std::string_view prefijo = "data: ";
    // The next LF and the next CR, each found with memchr and kept until passed: either ends a line.
    const auto siguiente = [fin](const char *desde, char c) {
        const void *q = std::memchr(desde, c, static_cast<size_t>(fin - desde));
        return q ? static_cast<const char *>(q) : fin;
    };
    const char *lf = siguiente(p, '\n');
    const char *cr = siguiente(p, '\r');
    while (p < fin) {
        // A mark behind `p` has been used up and is searched again, while one still ahead is kept.
        // A body without any CR is thus scanned for it just once, since the mark stays at the end.
        if (lf < p)
            lf = siguiente(p, '\n');
        if (cr < p)
            cr = siguiente(p, '\r');
        // With no line ending left both marks are at the end, so a last line without a break is
        // still read.
        const char *const finDeLinea = std::min(lf, cr);
        // Other lines, such as blank separators or comments, are skipped. The space is part of the
        // prefix, so "data:{}" does not match.
        if (static_cast<size_t>(finDeLinea - p) >= prefijo.size() &&
            std::memcmp(p, prefijo.data(), prefijo.size()) == 0) {
            // The place is added first and filled directly; a line that cannot be read gives it
            // back, and the events around it are kept.
            if (!eventoDeLaLinea(lector, arena, ultima, p + prefijo.size(), finDeLinea,
                                 eventos.emplaceBack()))
                eventos.removeLast();
        }
        // LF, CR LF or CR ends a line.
        p = finDeLinea;
        // The first test steps over the line end whichever it is; the second also takes the LF of
        // a CR LF pair, so the pair does not count as an extra empty line.
        if (p < fin && *p++ == '\r' && p < fin && *p == '\n')
            ++p;
    }
    return eventos;
}

ChatConversacionAbierta Chat::abiertaDe(const svc::Json &data, qint64 pedida) {
    ChatConversacionAbierta a;
    const auto cabecera = data.objeto(u"Cabecera");
    // The id is settled before the turns are read because it becomes part of each message's id.
    a.id = cabecera ? cabecera->entero(u"IdConversacion").value_or(pedida) : pedida;
    a.titulo = cabecera ? cabecera->textoO(u"Titulo") : QString();
    const QList<svc::Json> turnos = data.lista(u"Turnos");
    const QList<svc::Json> referencias = data.lista(u"Referencias");
    // Every reference is read once here, so that a wrongly typed one fails the whole answer.
    for (const auto &ref : referencias) {
        (void)ref.entero(u"IdConversacionTurno");
        (void)ref.texto(u"Tipo");
        (void)ref.texto(u"Contenido");
    }
    for (const auto &turno : turnos) {
        const qint64 t = turno.enteroO(u"IdConversacionTurno");
        // Compared in upper case, so "curso" and "CURSO" are the same. Queued and running turns
        // are both shown as running, and an unknown or missing state counts as finished.
        const QString estadoTexto = turno.textoO(u"Estado").toUpper();
        const bool corre = estadoTexto == u"COLA" || estadoTexto == u"CURSO";
        EstadoDelTurno estado = EstadoDelTurno::listo;
        if (corre)
            estado = EstadoDelTurno::curso;
        else if (estadoTexto == u"FALLO")
            estado = EstadoDelTurno::fallo;
        else if (estadoTexto == u"DETENIDO")
            estado = EstadoDelTurno::detenido;

        ChatMensaje pregunta;
        // Each turn becomes two messages, the question and then the answer, with ids such as
        // "p-7-3" and "r-7-3". The question is always complete; only the answer carries the turn's
        // state.
        pregunta.id = idDelMensaje(u"p", a.id, t);
        pregunta.quien = ChatQuien::abogado;
        pregunta.estado = EstadoDelTurno::listo;
        pregunta.texto = turno.textoO(u"Pregunta");

        ChatMensaje respuesta;
        respuesta.id = idDelMensaje(u"r", a.id, t);
        respuesta.quien = ChatQuien::tavia;
        respuesta.estado = estado;
        respuesta.texto = turno.textoO(u"Respuesta");
        // The "enlaces" reference is left out of the readings because enlacesDe and rotulosDe take
        // the links and labels from it.
        for (const auto &ref : referencias)
            if (ref.enteroO(u"IdConversacionTurno") == t && ref.textoO(u"Tipo") != u"enlaces")
                respuesta.lecturas.append(ChatLectura::deLaReferencia(ref));
        respuesta.enlaces = enlacesDe(referencias, t);
        respuesta.rotulos = rotulosDe(referencias, t);
        respuesta.informe = ChatInforme::deLoGuardado(turno.texto(u"Informe"));
        respuesta.idConversacionTurno = t;
        if (const auto f = turno.texto(u"FecPregunta"))
            respuesta.fecPregunta = svc::iso8601::fechaHora(*f);
        if (const auto f = turno.texto(u"FecRespuesta"))
            respuesta.fecRespuesta = svc::iso8601::fechaHora(*f);

        a.mensajes.append(std::move(pregunta));
        a.mensajes.append(std::move(respuesta));
        // If several turns are running, the last one in the list is the one reported.
        if (corre)
            a.turnoEnCurso = t;
    }
    return a;
}

ChatCuando Chat::cuandoDe(const std::optional<QString> &texto, QDate hoy) {
    // Text too short to hold a day, like an unreadable date below, counts as today, so such a
    // conversation goes to the first group and does not disappear among the old ones.
    if (!texto || texto->size() < 10)
        return ChatCuando::hoy;
    // Only the first ten characters, the year, month and day, are read; the time and any zone
    // after them play no part.
    const auto fecha = svc::iso8601::fecha(QStringView(*texto).left(10));
    if (!fecha)
        return ChatCuando::hoy;
    // Whole calendar days: today and any future day give "hoy", one to six days ago "semana",
    // seven or more "antes".
    const qint64 dias = fecha->daysTo(hoy);
    if (dias <= 0)
        return ChatCuando::hoy;
    return dias <= 6 ? ChatCuando::semana : ChatCuando::antes;
}

// ---- calls ----

QCoro::Task<QList<ChatConversacion>> Chat::conversaciones() const {
    svc::OpcionesGet opciones{.withSession = true};
    const svc::Respuesta r =
        co_await svc::HttpClientApi::get(u"/api/chat/conversaciones"_s, std::move(opciones));
    co_return conversacionesDe(svc::HttpClientApi::readObject(r));
}

QCoro::Task<std::optional<ChatConversacionAbierta>> Chat::conversacion(qint64 id) const {
    svc::OpcionesGet opciones{.withSession = true};
    const svc::Respuesta r = co_await svc::HttpClientApi::get(rutaDeConversacion(id), std::move(opciones));
    co_return abiertaDelSobre(svc::HttpClientApi::readObject(r), id);
}

QCoro::Task<QList<ChatEvento>> Chat::eventos(qint64 conversacion, qint64 turno, qint64 desde) const {
    svc::OpcionesGet opciones{.query = consultaDesde(desde), .withSession = true};
    const svc::Respuesta r =
        co_await svc::HttpClientApi::get(rutaDelTurno(conversacion, turno, u"eventos"), std::move(opciones));
    // The status is checked first because an error body has no "data: " lines and could pass for a
    // turn without new events.
    svc::HttpClientApi::ensureSuccess(r);
    co_return leerEventos(r.body, r.header("content-type"));
}

// Parameters come by value so that the coroutine owns them across the wait. It reports failure
// through the result: a request that raises is logged and becomes rechazoFijo.
QCoro::Task<ChatAceptada> Chat::preguntar(QString texto, std::optional<qint64> idConversacion) const {
    svc::CuerpoJson cuerpo;
    cuerpo.poner("IdConversacion", idConversacion).poner("Pregunta", texto);
    svc::OpcionesPost opciones{.body = std::move(cuerpo), .withSession = true};
    // Staying empty marks a request that raised; the response is interpreted outside the try
    // block, where aceptadaDe deals with unreadable bodies itself.
    std::optional<svc::Respuesta> r;
    try {
        r = co_await svc::HttpClientApi::post(u"/api/chat/consultas"_s, std::move(opciones));
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    if (!r)
        co_return rechazoFijo();
    co_return aceptadaDe(*r);
}

// False covers a refusal by status, an error message inside a 2xx and a request that raised; only
// the last is logged here.
QCoro::Task<bool> Chat::detener(qint64 conversacion, qint64 turno) const {
    svc::OpcionesPost opciones{.withSession = true};
    try {
        const svc::Respuesta r = co_await svc::HttpClientApi::post(
            rutaDelTurno(conversacion, turno, u"detener"), std::move(opciones));
        co_return hechoDe(r);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    co_return false;
}

QCoro::Task<bool> Chat::cambiar(qint64 id, std::optional<QString> titulo, std::optional<bool> fijada) const {
    svc::CuerpoJson cuerpo;
    // Only the given fields enter the body, so renaming a conversation sends nothing about its
    // pin, and the reverse.
    if (titulo)
        cuerpo.poner("Titulo", *titulo);
    if (fijada)
        cuerpo.poner("Fijada", *fijada);
    try {
        const svc::Respuesta r =
            co_await svc::HttpClientApi::patch(rutaDeConversacion(id), std::move(cuerpo));
        co_return hechoDe(r);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    co_return false;
}

QCoro::Task<bool> Chat::borrar(qint64 id) const {
    try {
        const svc::Respuesta r = co_await svc::HttpClientApi::delete_(rutaDeConversacion(id));
        co_return hechoDe(r);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    co_return false;
}

// None means that the answer is unknown, through a failure or a Data without an object, and must
// not be taken for a refusal.
QCoro::Task<std::optional<bool>> Chat::permiso() const {
    svc::OpcionesGet opciones{.withSession = true};
    try {
        const svc::Respuesta r =
            co_await svc::HttpClientApi::get(u"/api/chat/permiso"_s, std::move(opciones));
        co_return aceptaDe(r);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    co_return std::nullopt;
}

// Returns the consent that the service answers with, not the value sent, so the caller should show
// the result and not its own argument.
QCoro::Task<std::optional<bool>> Chat::guardarPermiso(bool acepta) const {
    svc::CuerpoJson cuerpo;
    cuerpo.poner("Acepta", acepta);
    svc::OpcionesPost opciones{.body = std::move(cuerpo), .withSession = true};
    try {
        const svc::Respuesta r =
            co_await svc::HttpClientApi::post(u"/api/chat/permiso"_s, std::move(opciones));
        co_return aceptaDe(r);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    co_return std::nullopt;
}

QCoro::Task<ChatReporte> Chat::reportar(qint64 conversacion, qint64 turno, QString motivo,
                                        QString nota) const {
    svc::OpcionesPost opciones{.body = cuerpoDelReporte(motivo, nota), .withSession = true};
    std::optional<svc::Respuesta> r;
    try {
        r = co_await svc::HttpClientApi::post(rutaDelTurno(conversacion, turno, u"reporte"),
                                              std::move(opciones));
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    // A request that raised gives a default report, with no message from the service to show.
    if (!r)
        co_return ChatReporte{};
    co_return reporteDe(*r);
}

QCoro::Task<std::optional<PdfDelServidor>> Chat::informe(qint64 conversacion, qint64 turno) const {
    OpcionesDePdf opciones; // a named local: GCC 12 mishandles a defaulted braced argument here
    co_return co_await PdfDelServidor::pedir(rutaDelTurno(conversacion, turno, u"informe"),
                                             std::move(opciones));
}

// Uses the same path as informe but asks for the page count instead of the document.
QCoro::Task<std::optional<qint64>> Chat::paginasDelInforme(qint64 conversacion, qint64 turno) const {
    co_return co_await PdfDelServidor::paginas(rutaDelTurno(conversacion, turno, u"informe"));
}

} // namespace tavia::chat
