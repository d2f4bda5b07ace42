/*
 * Turns what an assistant's answer consulted or lists into destinations, and opens the page one of
 * them leads to. Destinations come from two inputs: the structured data of the readings, and the
 * free lines under a "Fuentes" heading, recognised by patterns; `destinosDelTurno` joins them,
 * readings first. Identity rests on `clave` alone, so the builders prefix it by kind of source and
 * the lists drop repeats by it. `abrirDestino` then goes by which optional fields are set, never
 * by `clase` or `clave`.
 */
#include "destino_citado.h"

#include "lo_que_se_sabe.h"
#include "patrones.h"

#include "piezas/abrir.h"
#include "piezas/formato.h"
#include "piezas/marcas.h"
#include "piezas/rutas.h"
#include "proxy/causa.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <QSet>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

const QString kDesde = u"Asistente IA"_s;

// Unaccented letters only. One of them anywhere in a case number makes `destinoDeCausa` keep its
// letters and hyphens instead of reducing it to digits.
bool esLetraLatina(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

constexpr auto kSinCaso = QRegularExpression::CaseInsensitiveOption;

// A text of a reading's data: a JSON text, trimmed, not empty.
std::optional<QString> textoDe(const svc::Json &datos, QStringView clave) {
    const svc::JsonValor v = datos[clave];
    if (!v.esTexto())
        return std::nullopt;
    QString t = ecma::recortar(v.comoTexto());
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// An id of a reading's data: a JSON number above 0.
std::optional<qint64> idDe(const svc::Json &datos, QStringView clave) {
    const svc::JsonValor v = datos[clave];
    if (!v.esNumero())
        return std::nullopt;
    const std::optional<qint64> n = svc::enteroDe(*v.crudo());
    if (!n || *n <= 0)
        return std::nullopt;
    return n;
}

DestinoCitado conClave(QString clave, QString clase, QString titulo) {
    DestinoCitado d;
    d.clave = std::move(clave);
    d.clase = std::move(clase);
    d.titulo = std::move(titulo);
    return d;
}

DestinoCitado laNorma(const QString &slug, const QString &titulo) {
    DestinoCitado d = conClave(u"norma:"_s + slug, u"Norma"_s, titulo);
    d.norma = slug;
    return d;
}

// `id` is the number as written and goes into key and title, `valor` is what gets opened; both
// must name the same consultation. A reading with id 45 and a line "Consulta 45" share the key
// "sri:45" and so merge, while "Consulta 045" keeps a key of its own.
DestinoCitado laConsulta(const QString &id, qint64 valor) {
    DestinoCitado d = conClave(u"sri:"_s + id, u"Consulta"_s, u"Consulta "_s + id);
    d.idConsulta = valor;
    return d;
}

DestinoCitado laSentencia(const QString &id, qint64 valor) {
    DestinoCitado d = conClave(u"act:"_s + id, u"Sentencia"_s, u"Sentencia "_s + id);
    d.idActuacion = valor;
    return d;
}

// The value of a run of digits as a line writes it; none for 0 and for what a 64-bit integer
// cannot hold, which name nothing the service could open.
std::optional<qint64> idDeLosDigitos(const QString &digitos) {
    // `toLongLong` reports overflow through `ok`, so a run of digits too long for 64 bits ends as
    // none instead of a wrong id.
    bool ok = false;
    const qint64 n = digitos.toLongLong(&ok);
    if (!ok || n <= 0)
        return std::nullopt;
    return n;
}

// The destinations of one "Fuentes" line, its bullet already removed.
QList<DestinoCitado> destinosDeLaLinea(const QString &linea) {
    // The final `\b(?!-)` leaves "Sentencia 0012-21-EP/22" to the court pattern below: "0012" is
    // followed by a hyphen, and the word boundary keeps the match from shrinking to "001".
    static const QRegularExpression sentencia =
        reEcma(u"\\bSentencias?\\s+(?:N(?:ro|º|°)?\\.?\\s*)?(\\d{3,})\\b(?!-)", kSinCaso);
    static const QRegularExpression consulta =
        reEcma(u"\\bConsulta\\s+(?:N(?:ro|º|°)?\\.?\\s*)?(\\d{2,})", kSinCaso);
    static const QRegularExpression corte(u"\\b\\d{1,4}-\\d{2}-[A-Z]{2}(?:/\\d{2}[A-Z]?)?\\b"_s);
    static const QRegularExpression juicio(u"\\b\\d{13,17}\\b"_s);
    // The patterns are tried from the most explicit to the loosest and the first that matches
    // decides, even when its number is unusable: "Sentencia 000" gives an empty list and is not
    // tried as anything else.
    if (const auto m = sentencia.match(linea); m.hasMatch()) {
        const auto id = idDeLosDigitos(m.captured(1));
        return id ? QList{laSentencia(m.captured(1), *id)} : QList<DestinoCitado>{};
    }
    if (const auto m = consulta.match(linea); m.hasMatch()) {
        const auto id = idDeLosDigitos(m.captured(1));
        return id ? QList{laConsulta(m.captured(1), *id)} : QList<DestinoCitado>{};
    }
    if (const auto m = corte.match(linea); m.hasMatch()) {
        const auto causa = causaDeLaCorte(m.captured(0));
        return causa ? QList{destinoDeCausa(*causa)} : QList<DestinoCitado>{};
    }
    if (const auto m = juicio.match(linea); m.hasMatch())
        return {destinoDeCausa(m.captured(0))};
    // Only this last case can give several destinations, one per article cited on the line.
    return articulosDeLaFuente(linea);
}

} // namespace

std::optional<DestinoCitado> destinoDe(const ChatLectura &l) {
    const svc::Json &d = l.datos;
    if (l.tipo == u"leer_articulo") {
        const auto norma = textoDe(d, u"norma");
        const auto numero = textoDe(d, u"numero");
        // Norm and number win over the id, since they give a title with the article number and a
        // key shared by every reading of that article. The id serves only when either of them is
        // absent or blank.
        if (norma && numero)
            return destinoDeArticulo(*norma, *numero);
        if (const auto id = idDe(d, u"id_articulo")) {
            DestinoCitado r = conClave(u"art:"_s + QString::number(*id), u"Norma"_s, u"Artículo"_s);
            r.idArticulo = id;
            return r;
        }
        return std::nullopt;
    }
    if (l.tipo == u"ficha_de_norma") {
        if (const auto norma = textoDe(d, u"norma"))
            return laNorma(*norma, *norma);
        return std::nullopt;
    }
    if (l.tipo == u"leer_consulta" || l.tipo == u"leer_consulta_del_sri") {
        if (const auto id = idDe(d, u"id_consulta"))
            return laConsulta(QString::number(*id), *id);
        return std::nullopt;
    }
    if (l.tipo == u"leer_sentencia" || l.tipo == u"compendio") {
        if (const auto id = idDe(d, u"id_actuacion"))
            return laSentencia(QString::number(*id), *id);
        return std::nullopt;
    }
    if (l.tipo == u"expediente") {
        if (const auto juicio = textoDe(d, u"id_juicio"))
            return destinoDeCausa(*juicio);
        return std::nullopt;
    }
    return std::nullopt;
}

QList<DestinoCitado> destinosDe(const QList<ChatLectura> &lecturas) {
    QList<DestinoCitado> r;
    QSet<QString> claves;
    for (const ChatLectura &l : lecturas) {
        std::optional<DestinoCitado> d = destinoDe(l);
        if (d && !claves.contains(d->clave)) {
            // The key is stored before the move below, which takes the string out of `d`.
            claves.insert(d->clave);
            r.append(std::move(*d));
        }
    }
    return r;
}

// Finds the first "Fuentes" heading, then reads line by line until the next heading of whatever
// level. Each line may give none, one or several destinations.
QList<DestinoCitado> destinosDeLasFuentes(const QString &texto) {
    static const QRegularExpression titulo = reEcma(u"^\\s*#{1,6}\\s+Fuentes\\s*:?\\s*\\z", kSinCaso);
    static const QRegularExpression encabezado = reEcma(u"^\\s*#{1,6}\\s+");
    static const QRegularExpression vineta = reEcma(u"^\\s*[-*•+]\\s+");
    const QStringList lineas = texto.split(u'\n');
    qsizetype i = 0;
    // Without the heading `i` stops at the size, and the `++i` that starts the next loop puts it
    // past the end, so that loop never runs and the result is empty.
    while (i < lineas.size() && !titulo.match(lineas[i]).hasMatch())
        ++i;
    QList<DestinoCitado> r;
    QSet<QString> claves;
    for (++i; i < lineas.size(); ++i) {
        if (encabezado.match(lineas[i]).hasMatch())
            break;
        QString linea = lineas[i];
        // The bullet needs a blank after it, so a line that opens with bold marks, "**Art. 5**",
        // keeps them.
        linea.remove(vineta);
        if (ecma::enBlanco(linea))
            continue;
        for (DestinoCitado &d : destinosDeLaLinea(linea)) {
            if (claves.contains(d.clave))
                continue;
            claves.insert(d.clave);
            r.append(std::move(d));
        }
    }
    return r;
}

QList<DestinoCitado> destinosDelTurno(const ChatMensaje &respuesta) {
    QList<DestinoCitado> r = destinosDe(respuesta.lecturas);
    QSet<QString> claves;
    for (const DestinoCitado &d : r)
        claves.insert(d.clave);
    // The list from the text already holds each key once, so only the readings' keys are checked
    // and new ones need not be added to the set.
    for (DestinoCitado &d : destinosDeLasFuentes(respuesta.texto))
        if (!claves.contains(d.clave))
            r.append(std::move(d));
    return r;
}

// Collects the article numbers first and looks for the norm's name only if there are some; all the
// numbers of the line are then given that one name.
QList<DestinoCitado> articulosDeLaFuente(const QString &linea) {
    static const QRegularExpression articulo =
        reEcma(u"\\bArt(?:ículo|iculo)?s?\\.?\\s*(\\d+)(?:-?([A-Za-z])(?![A-Za-zÁÉÍÓÚÑáéíóúñ]))?", kSinCaso);
    // The article that an unnumbered one follows is not a cited one.
    static const QRegularExpression despuesDe = reEcma(u"continuaci[oó]n\\s+del?\\s*\\z", kSinCaso);
    QStringList numeros;
    for (auto it = articulo.globalMatch(linea); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // In "Art. innumerado a continuación del Art. 5" the text before the second "Art." ends in
        // "continuación del ", so 5 is dropped: it only locates the other article.
        if (despuesDe.match(linea.left(m.capturedStart())).hasMatch())
            continue;
        QString numero = m.captured(1);
        const QString letra = m.captured(2);
        // Matching ignores case, so the letter's case is checked here: "Art. 5-A" gives "5A",
        // "Art. 5a" gives "5".
        if (!letra.isEmpty() && letra[0].isUpper())
            numero += letra;
        numeros.append(numero);
    }
    if (numeros.isEmpty())
        return {};
    const std::optional<QString> nombre = laNormaDeLaLinea(linea);
    // A name of three characters or fewer, such as "Ley", is too short to tell one norm from
    // another.
    if (!nombre || nombre->size() <= 3)
        return {};
    QList<DestinoCitado> r;
    for (const QString &n : numeros) {
        // Only the written name is known here, not the slug, so `norma` stays unset: `tieneAdonde`
        // is false for this destination and `abrirDestino` opens nothing. The "fuente:" prefix
        // keeps its key apart from those built on a slug.
        DestinoCitado d = conClave(u"fuente:"_s + *nombre + u':' + n, u"Norma"_s, u"Art. "_s + n);
        d.numero = n;
        d.nombreDeNorma = *nombre;
        r.append(std::move(d));
    }
    return r;
}

std::optional<QString> laNormaDeLaLinea(const QString &linea) {
    // "de la" comes before "de" in the alternation so that "de la Ley" leaves "Ley" and not "la
    // Ley".
    static const QRegularExpression de = reEcma(u"\\b(?:de\\s+la|del|de)\\s+", kSinCaso);
    static const QRegularExpression parentesis = reEcma(u"\\s*\\(.*\\z");
    static const QRegularExpression aContinuacion = reEcma(u"\\s+a\\s+continuaci[oó]n\\b.*\\z", kSinCaso);
    std::optional<QString> resto;
    for (auto it = de.globalMatch(linea); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString t = ecma::recortar(QStringView(linea).mid(m.capturedEnd()));
        // A preposition followed by another article does not introduce the norm. In "a
        // continuación del Art. 5 de la Ley Notarial" the rest after "del" starts with "Art", so
        // the search goes on to "de la" and takes "Ley Notarial".
        if (!t.startsWith(u"art"_s, Qt::CaseInsensitive)) {
            resto = t;
            break;
        }
    }
    if (!resto)
        return std::nullopt;
    QString nombre = *resto;
    nombre.remove(parentesis);
    nombre.remove(aContinuacion);
    nombre = ecma::recortar(nombre);
    // A line whose name is only a parenthesis, "Art. 5 de (COGEP)", ends up empty here.
    if (nombre.isEmpty())
        return std::nullopt;
    return nombre;
}

// Runs of other characters become one blank, written only when a further valid character arrives,
// so none is left at either end: "ley (no. 5)" gives "ley no 5". Nothing is lower-cased here; a
// capital still present in `sin` would count as a separator.
QString igualQue(const QString &nombre) {
    const QString sin = formato::sinTildes(nombre);
    QString r;
    r.reserve(sin.size());
    bool blanco = false;
    for (QChar c : sin) {
        const bool vale = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (vale) {
            if (blanco && !r.isEmpty())
                r += u' ';
            blanco = false;
            r += c;
        } else {
            blanco = true;
        }
    }
    return r;
}

std::optional<QString> asuntoDelInforme(const QString &texto) {
    static const QRegularExpression informe = reEcma(u"^\\s*##\\s+Informe\\s*[·:|-]\\s*(.+?)\\s*\\z");
    // Only the first line that is not blank counts: the text is not split whole, since a growing
    // answer asks this at every step of its reveal.
    for (qsizetype desde = 0; desde <= texto.size();) {
        qsizetype fin = texto.indexOf(u'\n', desde);
        if (fin < 0)
            fin = texto.size();
        const QString linea = texto.sliced(desde, fin - desde);
        // Advanced before the blank check so that `continue` moves on. On the last line `fin` is
        // the size, which puts `desde` past it and ends the loop.
        desde = fin + 1;
        if (ecma::enBlanco(linea))
            continue;
        const QRegularExpressionMatch m = informe.match(linea);
        if (!m.hasMatch())
            return std::nullopt;
        QString asunto = m.captured(1);
        // Bold marks go before the emptiness check, so a subject made only of "**" counts as none.
        asunto.remove(u"**"_s);
        asunto = ecma::recortar(asunto);
        if (asunto.isEmpty())
            return std::nullopt;
        return asunto;
    }
    return std::nullopt;
}

// Looks at the "norma" text of every reading whatever its type. Repeats of one slug collapse in
// the set, so several articles of the same norm still give that norm.
std::optional<QString> normaDelTurno(const QList<ChatLectura> &lecturas) {
    QSet<QString> normas;
    for (const ChatLectura &l : lecturas)
        if (const auto n = textoDe(l.datos, u"norma"))
            normas.insert(*n);
    if (normas.size() != 1)
        return std::nullopt;
    return *normas.cbegin();
}

bool DestinoCitado::tieneAdonde() const {
    // `numero` and `nombreDeNorma` do not count: alone they do not identify a page.
    return norma || idArticulo || idConsulta || idActuacion || causa;
}

DestinoCitado destinoDeArticulo(const QString &norma, const QString &numero) {
    DestinoCitado d;
    d.clave = u"art:"_s + norma + u':' + numero;
    d.clase = u"Norma"_s;
    d.titulo = u"Art. "_s + numero;
    d.norma = norma;
    d.numero = numero;
    return d;
}

// Spellings of one case must reach the same key: "17230-2021-00123" and "17230202100123" both give
// "causa:17230202100123", and "0012-21-ep" gives "causa:0012-21-EP". Text with neither letters nor
// digits leaves an empty `causa`, which `abrirDestino` passes over.
DestinoCitado destinoDeCausa(const QString &numero) {
    QString normal;
    if (std::any_of(numero.cbegin(), numero.cend(), esLetraLatina)) {
        for (QChar c : numero)
            if (!ecma::esBlanco(c))
                normal += c;
        normal = normal.toUpper();
    } else {
        for (QChar c : numero)
            if (c >= u'0' && c <= u'9')
                normal += c;
    }
    DestinoCitado d;
    d.clave = u"causa:"_s + normal;
    d.clase = u"Causa"_s;
    d.titulo = formato::numeroDeCausa(normal);
    d.causa = normal;
    return d;
}

std::optional<QString> causaDeLaCorte(const QString &texto) {
    static const QRegularExpression corte(u"^(\\d{1,4})-(\\d{2})-([A-Z]{2})(?:/\\d{2}[A-Z]?)?"_s + ecma::fin);
    const QRegularExpressionMatch m = corte.match(ecma::recortar(texto));
    if (!m.hasMatch())
        return std::nullopt;
    // Padding the first part to four digits and leaving out the year after the slash makes the
    // short and long spellings one key.
    return m.captured(1).rightJustified(4, u'0') + u'-' + m.captured(2) + u'-' + m.captured(3);
}

// `d` is taken by value because the coroutine still reads it after suspending, when a caller's
// object might be gone. The first field set in the chain decides what opens; `norma` leads, with
// `numero` narrowing it to an article when present.
QCoro::Task<> abrirDestino(QWidget *contexto, DestinoCitado d) {
    QFuture<void> abierta;
    if (d.norma)
        abierta = abrirNormaCitada(contexto, kDesde, *d.norma, d.numero);
    else if (d.idArticulo)
        abierta = rutas::abrir(contexto, rutas::Articulo::porId(*d.idArticulo), {.desde = kDesde});
    else if (d.idConsulta)
        abierta = rutas::abrir(contexto, rutas::Consulta{*d.idConsulta}, {.desde = kDesde});
    else if (d.causa && !d.causa->isEmpty())
        abierta = abrirFicha(contexto, *d.causa, {}, false, kDesde);
    else if (d.idActuacion) {
        // The widget may be destroyed while the record is awaited, so from here on it is reached
        // only through this pointer, checked after the wait.
        const QPointer<QWidget> yo(contexto);
        const std::optional<compendio::FichaDeResolucion> ficha = co_await LoQueSeSabe::ficha(*d.idActuacion);
        if (!yo || !ficha || ficha->causa.isEmpty())
            co_return;
        abierta = abrirFicha(yo, ficha->causa, {}, false, kDesde);
    } else
        co_return;
    co_await abierta;
}

} // namespace tavia::chat
