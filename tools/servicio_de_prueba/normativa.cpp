// Legislation: the norm search, one norm, its article index, the search inside a norm and articles
// (as worded today or at a past date). The norms and articles live in fixtures/normativa/; the long
// procedural code is generated from a few templates so that its index runs over several pages.
#include "servicio.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

// Answers the legislation requests from one data set, which normativa() builds on first use from
// fixtures, templates and generated resolutions and then keeps in the service's state. A route
// handler first requires a session, then finds its norm or article in that state and shapes a
// reply from it. Helpers hand out pointers and references into the state, so replies are built on
// copies and the stored lists must not be reshaped while a request uses them. Keys starting with
// "_" steer the filters and messages and are dropped by publico() before a norm is sent.
const QString sinNorma = u"No encontramos esa norma."_s;
const QString sinArticulo = u"Esa norma no tiene un artículo con ese número."_s;

// A missing key reads as an empty string, so callers can test optional fields with isEmpty() but
// can't tell an absent field from an empty one.
QString t(const boost::json::object &o, std::string_view clave) {
    const auto *v = o.if_contains(clave);
    return v ? desdeJson(*v) : QString();
}

// Lower case without accents, for matching what a lawyer types.
QString plano(const QString &s) {
    // Form D splits "ó" into "o" plus a combining accent, which the next step removes: "Código"
    // becomes "codigo", and "ñ" becomes "n". Both sides of a comparison must pass through here.
    QString d = s.normalized(QString::NormalizationForm_D).toLower();
    d.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return d;
}

// "Registro Oficial Suplemento 506 de 22-may.-2015" gives 2015-05-22.
QDate fechaDePublicacion(const QString &publicado) {
    // The dot after the month is optional and the month must be three lower-case letters.
    // "22-may.-2015" yields the groups 22, may and 2015.
    static const QRegularExpression patron(u"(\\d{1,2})-([a-z]{3})\\.?-(\\d{4})"_s);
    static const QStringList meses{u"ene"_s, u"feb"_s, u"mar"_s, u"abr"_s, u"may"_s, u"jun"_s,
                                   u"jul"_s, u"ago"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dic"_s};
    const auto m = patron.match(publicado);
    if (!m.hasMatch())
        return {};
    // "may" is at index 4, so the month is 5. An unknown abbreviation gives index -1 and thus
    // month 0, which makes an invalid QDate, just as text without a date does.
    return QDate(m.captured(3).toInt(), static_cast<int>(meses.indexOf(m.captured(2))) + 1,
                 m.captured(1).toInt());
}

// Takes the digits that stand before " de " and another digit: "Registro Oficial Suplemento 506 de
// 22-may.-2015" gives "506". Text without that shape gives an empty string.
QString registroDe(const QString &publicado) {
    static const QRegularExpression patron(u"(\\d+) de \\d"_s);
    const auto m = patron.match(publicado);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The wording of today that an article without its own history takes from its norm.
boost::json::object hoyDeLaNorma(const boost::json::object &norma) {
    const QString publicado = t(norma, "Publicado");
    boost::json::object h;
    h["Titular"] = "Texto vigente";
    h["Registro"] = texto(registroDe(publicado));
    h["Edicion"] =
        publicado.contains(u"Suplemento") ? boost::json::value("Suplemento") : boost::json::value(nullptr);
    h["PublicadaEn"] = texto(publicado);
    h["VigenciaCorta"] = "Vigente";
    h["SePuedeCitar"] = true;
    h["EstadoCorto"] = "Original";
    // Written as yyyy-MM-dd because fechaDe() reads it back in that form when aLaFecha() looks for
    // the wording of a day. An invalid date turns into an empty string here.
    h["Desde"] = texto(fechaDePublicacion(publicado).toString(Qt::ISODate));
    return h;
}

// Up to 120 characters pass unchanged. Longer text is cut at 120, loses the blanks at the cut and
// gets an ellipsis, so the result never exceeds 121 characters.
QString inicioDe(const QString &texto) {
    return texto.size() <= 120 ? texto : texto.left(120).trimmed() + u'…';
}

// Every "%1" is filled with the topic, and a template without the marker comes back as it was,
// where QString::arg() would print a warning.
QString reemplazar(const QString &plantilla, const QString &tema) {
    QString r = plantilla;
    r.replace(u"%1"_s, tema);
    return r;
}

// The long code: the hand-written articles where they are, the templates everywhere else, then its
// dispositions; ids follow the order.
boost::json::array generarCodigo(const boost::json::object &plantillas, const boost::json::array &escritos) {
    const auto &temas = plantillas.at("Temas").as_array();
    const auto &textos = plantillas.at("Textos").as_array();
    // The numbered run goes from 1 to Hasta inclusive. Hasta must cover the whole numbers among
    // the hand-written articles, since the later pass takes just those whose number isn't an
    // integer.
    const qint64 hasta = plantillas.at("Hasta").as_int64();
    qint64 id = plantillas.at("PrimerId").as_int64();
    boost::json::array r;
    for (qint64 n = 1; n <= hasta; ++n) {
        const QString numero = QString::number(n);
        boost::json::object a;
        // Numbers are compared as text, and the loop doesn't stop at a match, so the last
        // hand-written entry with a number is the one used.
        for (const auto &e : escritos)
            if (t(e.as_object(), "Numero") == numero)
                a = e.as_object();
        if (a.empty()) {
            // Topics and texts rotate with their own lengths, so their pairing varies when the
            // lengths differ. With 5 topics and 3 texts, article 7 takes topic 6 % 5 = 1 and text
            // 7 % 3 = 1, both counted from 0. Neither list may be empty, as its size is a divisor.
            const QString tema = desdeJson(temas.at(static_cast<size_t>(n - 1) % temas.size()));
            const QString plantilla = desdeJson(textos.at(static_cast<size_t>(n) % textos.size()));
            a["Numero"] = texto(numero);
            a["Epigrafe"] = texto(tema);
            a["Texto"] = texto(reemplazar(plantilla, tema.toLower()));
        }
        // The running id replaces one that a hand-written article may bring, which keeps ids
        // consecutive in reading order.
        a["Id"] = id++;
        r.push_back(std::move(a));
    }
    for (const auto &e : escritos) {
        bool ok = false;
        // A Numero that doesn't parse as an integer marks a disposition. These follow the numbered
        // articles in the order of the fixture and continue the same id count.
        t(e.as_object(), "Numero").toInt(&ok);
        if (ok)
            continue;
        boost::json::object a = e.as_object();
        a["Id"] = id++;
        r.push_back(std::move(a));
    }
    // Templates without a wording of today leave their articles to take their norm's, like hand-written ones.
    if (const auto *hoy = plantillas.if_contains("Hoy"))
        for (auto &a : r)
            if (!a.as_object().contains("Hoy"))
                a.as_object()["Hoy"] = *hoy;
    return r;
}

// The tax and customs authorities' resolutions of several years, so that the legislation tab has
// pages to walk through.
boost::json::array resolucionesGeneradas() {
    static const QStringList asuntos{u"normas para la declaración del impuesto a la renta"_s,
                                     u"procedimiento de devolución del IVA a exportadores de bienes"_s,
                                     u"régimen simplificado para emprendedores y negocios populares"_s,
                                     u"requisitos para la inscripción y actualización del RUC"_s,
                                     u"aranceles de importación de maquinaria agrícola"_s,
                                     u"control aduanero de mercancías en tránsito"_s,
                                     u"porcentajes de retención en la fuente del impuesto a la renta"_s,
                                     u"facilidades de pago de obligaciones tributarias"_s,
                                     u"anexo de accionistas, partícipes y socios"_s,
                                     u"valoración aduanera de mercancías usadas"_s,
                                     u"declaración patrimonial de personas naturales"_s,
                                     u"impuesto a la salida de divisas en pagos al exterior"_s,
                                     u"registro de operadores de comercio exterior"_s};
    static const QStringList meses{u"ene"_s, u"feb"_s, u"mar"_s, u"abr"_s, u"may"_s, u"jun"_s,
                                   u"jul"_s, u"ago"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dic"_s};
    boost::json::array r;
    // All values derive from i, so each run gives the same 130 rows. For i = 3: customs, since 3 %
    // 4 is 3; year 2018; number 19; code "SENAE-SENAE-2018-0019-RE". For i = 0 the tax branch
    // gives "NAC-DGERCGC15-00000010". The number grows by 3 with each row, so no code repeats and
    // the slug made from it identifies one norm.
    for (int i = 0; i < 130; ++i) {
        const bool aduana = i % 4 == 3;
        const int anio = 2015 + i % 10;
        const int numero = 10 + i * 3;
        const QString asunto = asuntos[i % asuntos.size()];
        // The first test wins where both hold: i = 94 leaves 4 when divided by 9 and 6 when
        // divided by 11, and becomes a Circular.
        const QString tipo = i % 9 == 4 ? u"Circular"_s : i % 11 == 6 ? u"Instructivo"_s : u"Resolución"_s;
        const QString codigo = aduana ? u"SENAE-SENAE-%1-%2-RE"_s.arg(anio).arg(numero, 4, 10, QChar(u'0'))
                                      : u"NAC-DGERCGC%1-%2"_s.arg(anio % 100).arg(numero, 8, 10, QChar(u'0'));
        const bool derogada = i % 7 == 5;
        boost::json::object n;
        n["Norma"] = texto(codigo.toLower());
        n["Nombre"] = texto(tipo + u" No. "_s + codigo + u": "_s + asunto.left(1).toUpper() + asunto.mid(1));
        n["Tipo"] = texto(tipo);
        n["TipoCorto"] = texto(codigo);
        n["Materia"] = aduana ? "Aduanero" : "Tributario";
        n["Troncal"] = false;
        // Row 0 reads "Registro Oficial Suplemento 100 de 01-ene.-2015", the form that
        // fechaDePublicacion() and registroDe() can read. Days stop at 28 so that the date exists
        // in every month.
        n["Publicado"] = texto(u"Registro Oficial Suplemento %1 de %2-%3.-%4"_s.arg(100 + i * 7)
                                   .arg(1 + i % 28, 2, 10, QChar(u'0'))
                                   .arg(meses[i % 12])
                                   .arg(anio));
        n["UltimaReforma"] =
            i % 5 == 0 ? boost::json::value(texto(u"%1-06-15"_s.arg(anio + 1))) : boost::json::value(nullptr);
        n["DeEscaneo"] = false;
        n["Paginas"] = 2 + i % 13;
        // Where it was published: the gazette issue on the public site.
        n["Origen"] = aduana ? boost::json::value(nullptr)
                             : boost::json::value(texto(
                                   u"{sitio}/documentos/registro/ro-suplemento-%1.pdf"_s.arg(100 + i * 7)));
        boost::json::object estado;
        // Vigencia is the code that the state filter compares and the facet groups by;
        // VigenciaRotulo is the label shown for it.
        estado["Vigencia"] = derogada ? "derogada" : "vigente";
        estado["VigenciaRotulo"] = derogada ? "Derogada" : "Vigente";
        estado["Literal"] = derogada ? "Derogada" : "Vigente";
        estado["EstadoEs"] = derogada ? "Fue derogada por una resolución posterior." : "Está vigente.";
        n["Estado"] = std::move(estado);
        n["DocumentoUrl"] = texto(u"documentos/normativa/"_s + codigo.toLower() + u".pdf"_s);
        // The three "_" keys serve the division and entity filters and the entity facet. They
        // remain in the stored norm, and publico() leaves them out of replies.
        n["_Division"] = "resoluciones";
        n["_Entidad"] = aduana ? "senae" : "sri";
        n["_EntidadNombre"] =
            aduana ? "Servicio Nacional de Aduana del Ecuador" : "Servicio de Rentas Internas";
        r.push_back(std::move(n));
    }
    return r;
}

// Builds the data once for each service and afterwards returns the stored object. Non-empty state
// is the sign that the work is done, so the results are stored only at the end, when articles,
// counts and today's wordings are complete.
boost::json::object &normativa(ServicioDePrueba &s) {
    auto &e = s.estado(u"normativa"_s);
    if (!e.empty())
        return e;
    boost::json::value normas = ServicioDePrueba::fixture(u"normativa/normas.json"_s);
    boost::json::value articulos = ServicioDePrueba::fixture(u"normativa/articulos.json"_s);
    auto &porNorma = articulos.at("Articulos").as_object();
    const auto &plantillas = articulos.at("Plantillas").as_object();
    const std::string generada = t(plantillas, "Norma").toStdString();
    // The norm named by the templates must already have an array in the fixture, even an empty
    // one: operator[] would insert null for a missing key, and null is not an array. The
    // hand-written articles found there are merged into the generated list that replaces them.
    porNorma[generada] = generarCodigo(plantillas, porNorma[generada].as_array());
    // The civil code runs to well over a thousand articles, so that its index is long.
    if (const auto *otras = articulos.as_object().if_contains("OtrasPlantillas"))
        for (const auto &o : otras->as_array()) {
            const std::string norma = t(o.as_object(), "Norma").toStdString();
            porNorma[norma] = generarCodigo(o.as_object(), porNorma[norma].as_array());
        }
    // Appended before the loop below so that generated resolutions also get their Articulos field,
    // null when the article list has no entry for their slug.
    for (auto &n : resolucionesGeneradas())
        normas.at("Normas").as_array().push_back(std::move(n));
    for (auto &n : normas.at("Normas").as_array()) {
        auto &norma = n.as_object();
        const auto *lista = porNorma.if_contains(t(norma, "Norma").toStdString());
        if (!lista || lista->as_array().empty()) {
            norma["Articulos"] = nullptr;
            continue;
        }
        // Here Articulos becomes a count, while the articles themselves stay in the separate map
        // by slug. The cast matters: buscarNormas() adds up only values for which is_int64()
        // holds, and a size_t would be stored as unsigned.
        norma["Articulos"] = static_cast<std::int64_t>(lista->as_array().size());
        // Runs after generarCodigo(), so a wording set by an article or by its templates is kept
        // and the norm's publication data fills only the gaps. From here on each article of a
        // listed norm has a Hoy, which aLaFecha() and articuloComoRespuesta() read without
        // checking.
        for (auto &a : porNorma[t(norma, "Norma").toStdString()].as_array())
            if (!a.as_object().contains("Hoy"))
                a.as_object()["Hoy"] = hoyDeLaNorma(norma);
    }
    e["Normas"] = std::move(normas.at("Normas"));
    e["Articulos"] = std::move(porNorma);
    return e;
}

// What the service shows of a fixture value: no "_" keys of the fake's own, and "{sitio}" made into
// the public site's address.
boost::json::value publico(const boost::json::value &v, const QString &sitio) {
    if (v.is_object()) {
        boost::json::object r;
        // The recursion drops "_" keys at every depth, not just at the top. The input is left
        // untouched, since a new value is built.
        for (const auto &e : v.as_object())
            if (!e.key().starts_with('_'))
                r[e.key()] = publico(e.value(), sitio);
        return r;
    }
    if (v.is_array()) {
        boost::json::array r;
        for (const auto &e : v.as_array())
            r.push_back(publico(e, sitio));
        return r;
    }
    // The marker is replaced only at the start of a string; 7 is the length of "{sitio}".
    // "{sitio}/documentos/a.pdf" becomes the site's address followed by "/documentos/a.pdf".
    if (v.is_string() && v.as_string().starts_with("{sitio}"))
        return texto(sitio + desdeJson(v).mid(7));
    return v;
}

// The slug must match exactly, including case. The pointer leads into the service's state, and
// nullptr means that no norm has that slug.
boost::json::object *normaDe(ServicioDePrueba &s, const QString &slug) {
    for (auto &n : normativa(s)["Normas"].as_array())
        if (t(n.as_object(), "Norma") == slug)
            return &n.as_object();
    return nullptr;
}

// A slug without articles gives a shared empty array, not an error, so callers can loop without a
// check. It is cleared on each call because callers get a mutable reference and could have added
// to it.
boost::json::array &articulosDe(ServicioDePrueba &s, const QString &slug) {
    static boost::json::array ninguno;
    ninguno.clear();
    auto &porNorma = normativa(s)["Articulos"].as_object();
    auto *lista = porNorma.if_contains(slug.toStdString());
    return lista ? lista->as_array() : ninguno;
}

// Missing query values arrive here as text that doesn't parse and so take the default siNo, as do
// values such as "abc".
qint64 entero(const QString &texto, qint64 siNo) {
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    return ok ? n : siNo;
}

// Erasing works on the copy that publico() makes, so the full norm remains in the state for the
// route that shows a single one.
boost::json::object filaDe(const boost::json::object &norma, const QString &sitio) {
    boost::json::object f = publico(norma, sitio).as_object();
    for (const char *k : {"DocumentoUrl", "Pronunciamientos", "Versiones", "Reformas"})
        f.erase(k);
    return f;
}

// One row of an index; the fragment only for the search inside a norm.
boost::json::object filaDelIndice(const boost::json::object &a, const QString &fragmento = {}) {
    boost::json::object r;
    r["Id"] = a.at("Id");
    r["Numero"] = a.at("Numero");
    // Optional fields go out as null instead of being left out, so each row of the index has the
    // same basic keys.
    r["Etiqueta"] = a.contains("Etiqueta") ? a.at("Etiqueta") : boost::json::value(nullptr);
    r["Epigrafe"] = a.contains("Epigrafe") ? a.at("Epigrafe") : boost::json::value(nullptr);
    r["Inicio"] = texto(inicioDe(t(a, "Texto")));
    if (!fragmento.isEmpty())
        r["Fragmento"] = texto(fragmento);
    return r;
}

// With 120 rows, desde 50 and tope 50 give rows 50 to 99 and Siguiente 100; from 100 come the last
// 20 and Siguiente null, which ends the walk. A start beyond the end gives an empty list, with
// Total still counting all rows.
boost::json::object pagina(const QList<boost::json::object> &filas, qint64 desde, qint64 tope) {
    boost::json::object r;
    boost::json::array lista;
    for (qint64 i = desde; i < filas.size() && i < desde + tope; ++i)
        lista.push_back(filas[static_cast<qsizetype>(i)]);
    r["Total"] = static_cast<std::int64_t>(filas.size());
    r["Siguiente"] =
        desde + tope < filas.size() ? boost::json::value(desde + tope) : boost::json::value(nullptr);
    r["Articulos"] = std::move(lista);
    return r;
}

// The passage around the first place where `buscado` appears.
QString fragmentoDe(const QString &textoEntero, const QString &buscado) {
    // The position is found in the plain text but used on the original. The two line up when
    // accented letters are single characters, because each of them then becomes exactly one plain
    // letter.
    const qsizetype donde = plano(textoEntero).indexOf(plano(buscado));
    if (donde < 0)
        return {};
    // Sixty characters are kept on each side and clipped to the text. A 5-letter word found at 100
    // in a long text gives characters 40 to 164 with an ellipsis at both ends; found at 20, the
    // passage starts at 0 and has none in front.
    const qsizetype desde = std::max<qsizetype>(0, donde - 60);
    const qsizetype hasta = std::min<qsizetype>(textoEntero.size(), donde + buscado.size() + 60);
    return (desde > 0 ? u"…"_s : QString()) + textoEntero.mid(desde, hasta - desde).trimmed() +
           (hasta < textoEntero.size() ? u"…"_s : QString());
}

// Only the first ten characters count, so a date followed by a time is read too. A missing or
// unreadable date gives nullopt, which aLaFecha() treats as an open end.
std::optional<QDate> fechaDe(const boost::json::object &o, std::string_view clave) {
    const QDate d = QDate::fromString(t(o, clave).left(10), u"yyyy-MM-dd"_s);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The wording in force at `dia`, searched through the article's history and today's wording.
boost::json::object aLaFecha(const boost::json::object &a, const QDate &dia) {
    // Past wordings come first and today's last. Today's text is kept on the article and not in
    // Hoy, so it is copied in to give all entries the same shape.
    boost::json::array redacciones = a.contains("Antes") ? a.at("Antes").as_array() : boost::json::array();
    boost::json::object hoy = a.at("Hoy").as_object();
    hoy["Texto"] = a.at("Texto");
    redacciones.push_back(hoy);
    std::optional<QDate> primera;
    for (const auto &v : redacciones) {
        const auto &r = v.as_object();
        const auto desde = fechaDe(r, "Desde");
        const auto hasta = fechaDe(r, "Hasta");
        // The earliest start is gathered before the range test; it is needed only if no wording
        // fits, and by then the loop has seen them all.
        if (desde && (!primera || *desde < *primera))
            primera = desde;
        // Desde is included and Hasta excluded. If one wording ends on 2020-01-01 and the next
        // begins that day, a request for that day gets the newer one. The first entry that fits is
        // returned.
        if ((desde && dia < *desde) || (hasta && dia >= *hasta))
            continue;
        boost::json::object f;
        f["Estado"] = "encontrada";
        for (const char *k : {"Titular", "EstadoCorto", "VigenciaCorta", "Porque", "Registro", "Edicion",
                              "Pagina", "PublicadaEn", "Texto"})
            f[k] = r.contains(k) ? r.at(k) : boost::json::value(nullptr);
        f["AvisoDeParecido"] =
            t(r, "Texto") == t(a, "Texto")
                ? boost::json::value(nullptr)
                : boost::json::value("El texto de esa fecha es distinto del que rige hoy.");
        return f;
    }
    boost::json::object f;
    f["Estado"] = "no-vigente";
    f["Porque"] = texto(primera ? u"En esa fecha el artículo aún no regía: rige desde el %1."_s.arg(
                                      primera->toString(u"dd/MM/yyyy"_s))
                                : u"No tenemos la redacción de esa fecha."_s);
    return f;
}

// Builds the full view of one article for both article routes. The index must come from the list
// that articulosDe() gives for the same norm, since that list is fetched again here.
Respuesta articuloComoRespuesta(ServicioDePrueba &s, const boost::json::object &norma, qsizetype indice,
                                const Peticion &p) {
    const auto &lista = articulosDe(s, t(norma, "Norma"));
    const auto &a = lista.at(static_cast<size_t>(indice)).as_object();
    std::optional<QDate> al;
    // Without "al" the reply carries ALaFecha as null. A date that can't be read is refused with
    // 400 before anything is built.
    if (p.tieneEnConsulta(u"al"_s)) {
        const QDate d = QDate::fromString(p.enConsulta(u"al"_s).left(10), u"yyyy-MM-dd"_s);
        if (!d.isValid())
            return Respuesta::rechazo(u"La fecha pedida no es válida."_s, 400);
        al = d;
    }
    const QString sitio = s.baseSitio();
    boost::json::object r;
    r["Id"] = a.at("Id");
    r["Nombre"] = norma.at("Nombre");
    r["Pronunciamientos"] =
        a.contains("Pronunciamientos") ? publico(a.at("Pronunciamientos"), sitio) : boost::json::array();
    r["Etiqueta"] = a.contains("Etiqueta") ? a.at("Etiqueta") : boost::json::value(nullptr);
    r["Unidad"] = a.contains("Unidad") ? a.at("Unidad") : boost::json::value("artículo");
    r["Norma"] = norma.at("Norma");
    r["Numero"] = a.at("Numero");
    r["Epigrafe"] = a.contains("Epigrafe") ? a.at("Epigrafe") : boost::json::value(nullptr);
    r["Texto"] = a.at("Texto");
    boost::json::array hermanos;
    std::int64_t posicion = 0;
    for (size_t i = 0; i < lista.size(); ++i) {
        const auto &h = lista[i].as_object();
        if (t(h, "Numero") != t(a, "Numero"))
            continue;
        // The count goes up before the article itself is skipped, so positions refer to the whole
        // group. If three articles share a number and the second is asked for, its siblings get
        // positions 1 and 3, and CuantosConEseNumero ends at 3.
        ++posicion;
        if (i == static_cast<size_t>(indice))
            continue;
        boost::json::object o;
        o["Id"] = h.at("Id");
        o["Epigrafe"] = h.contains("Epigrafe") ? h.at("Epigrafe") : boost::json::value(nullptr);
        o["Inicio"] = texto(inicioDe(t(h, "Texto")));
        o["Posicion"] = posicion;
        hermanos.push_back(std::move(o));
    }
    r["CuantosConEseNumero"] = posicion;
    r["Hermanos"] = std::move(hermanos);
    boost::json::array vecinos;
    // Neighbours go by place in the list, not by number, so the last numbered article is followed
    // by the first disposition. The first and last articles have one neighbour each, or none if
    // the norm has a single article.
    for (const auto &[lado, i] : {std::pair{"anterior", indice - 1}, std::pair{"siguiente", indice + 1}}) {
        if (i < 0 || i >= static_cast<qsizetype>(lista.size()))
            continue;
        const auto &v = lista.at(static_cast<size_t>(i)).as_object();
        boost::json::object o;
        o["Numero"] = v.at("Numero");
        o["Epigrafe"] = v.contains("Epigrafe") ? v.at("Epigrafe") : boost::json::value(nullptr);
        o["Etiqueta"] = v.contains("Etiqueta") ? v.at("Etiqueta") : boost::json::value(nullptr);
        o["Texto"] = v.at("Texto");
        o["Id"] = v.at("Id");
        o["Lado"] = lado;
        vecinos.push_back(std::move(o));
    }
    r["Vecinos"] = std::move(vecinos);
    boost::json::object hoy = a.at("Hoy").as_object();
    // Desde serves the search by date and isn't sent with today's wording. The erase acts on a
    // copy, so aLaFecha() below still finds it in the article.
    hoy.erase("Desde");
    hoy["Texto"] = a.at("Texto");
    r["RedaccionDeHoy"] = std::move(hoy);
    r["ALaFecha"] = al ? boost::json::value(aLaFecha(a, *al)) : boost::json::value(nullptr);
    return Respuesta::sobre(r);
}

// An absent or null filter lets everything through; otherwise the stored value must be equal to
// the one sent.
bool coincide(const boost::json::object &body, std::string_view clave, const QString &valor) {
    const auto *v = body.if_contains(clave);
    return !v || v->is_null() || desdeJson(*v) == valor;
}

boost::json::array faceta(const QList<const boost::json::object *> &normas, std::string_view valor,
                          std::function<QString(const boost::json::object &)> rotulo,
                          const char *claveDelRotulo) {
    // QHash has no fixed order, so the list keeps values in order of first appearance. Norms that
    // are vigente, derogada and vigente give vigente with 2, then derogada with 1. Norms without
    // the value aren't counted.
    QStringList orden;
    QHash<QString, std::pair<qint64, QString>> cuentas;
    for (const auto *n : normas) {
        const QString v = valor == "Vigencia" ? t(n->at("Estado").as_object(), "Vigencia") : t(*n, valor);
        if (v.isEmpty())
            continue;
        if (!cuentas.contains(v))
            orden.append(v);
        cuentas[v] = {cuentas[v].first + 1, rotulo(*n)};
    }
    boost::json::array r;
    for (const auto &v : orden) {
        boost::json::object o;
        o["Valor"] = texto(v);
        // Compares the characters, not the pointers. The entity facet, the one labelled Nombre,
        // goes out without a count.
        if (QByteArrayView(claveDelRotulo) == "Nombre")
            o["Nombre"] = texto(cuentas[v].second);
        else {
            o["Cuantas"] = cuentas[v].first;
            o[claveDelRotulo] = texto(cuentas[v].second);
        }
        r.push_back(std::move(o));
    }
    return r;
}

Respuesta buscarNormas(ServicioDePrueba &s, const Peticion &p) {
    const auto body = p.json();
    const QString buscado = plano(body.contains("Texto") ? desdeJson(body.at("Texto")) : QString()).trimmed();
    const QStringList palabras = buscado.split(u' ', Qt::SkipEmptyParts);
    // Holds the norms that fit the division and the words, before the other filters. The facets
    // are counted from this wider list, so choosing one Materia doesn't make the other choices
    // vanish.
    QList<const boost::json::object *> delTexto;
    for (const auto &v : normativa(s)["Normas"].as_array()) {
        const auto &n = v.as_object();
        if (!coincide(body, "Division", t(n, "_Division")))
            continue;
        const QString donde = plano(t(n, "Nombre") + u' ' + t(n, "TipoCorto") + u' ' + t(n, "Norma"));
        bool todas = true;
        // Each word must appear somewhere in the name, code or slug, in any order and also inside
        // a longer word. Without words the test stays true, and the whole division is listed.
        for (const auto &palabra : palabras)
            todas = todas && donde.contains(palabra);
        if (todas)
            delTexto.append(&n);
    }
    QList<const boost::json::object *> filtradas;
    for (const auto *n : delTexto) {
        if (!coincide(body, "Entidad", t(*n, "_Entidad")) || !coincide(body, "Materia", t(*n, "Materia")) ||
            !coincide(body, "Tipo", t(*n, "Tipo")))
            continue;
        // An array of states is a choice among several: one match is enough, and an empty array
        // matches no norm. Any other type sets no filter.
        if (const auto *estados = body.if_contains("Estado"); estados && estados->is_array()) {
            bool esta = false;
            for (const auto &e : estados->as_array())
                esta = esta || desdeJson(e) == t(n->at("Estado").as_object(), "Vigencia");
            if (!esta)
                continue;
        }
        // Only true narrows the result; false means no preference, not "norms that aren't
        // Troncal". DeEscaneo works in the same way.
        if (const auto *troncal = body.if_contains("Troncal");
            troncal && troncal->is_bool() && troncal->as_bool() && !n->at("Troncal").as_bool())
            continue;
        if (const auto *escaneo = body.if_contains("DeEscaneo");
            escaneo && escaneo->is_bool() && escaneo->as_bool() && !n->at("DeEscaneo").as_bool())
            continue;
        filtradas.append(n);
    }
    // A number sent as text or with a fraction isn't an int64 and takes the default.
    const auto numero = [&body](const char *k, qint64 siNo) {
        const auto *v = body.if_contains(k);
        return v && v->is_int64() ? v->as_int64() : siNo;
    };
    const qint64 desde = std::max<qint64>(0, numero("Desde", 0));
    const qint64 tope = std::clamp<qint64>(numero("Tope", 30), 1, 100);
    boost::json::object r;
    boost::json::array filas;
    std::int64_t articulos = 0, escaneadas = 0;
    // The loop covers all filtered norms, not just the page, because both totals describe the
    // whole result. Rows are built only for the page.
    for (qsizetype i = 0; i < filtradas.size(); ++i) {
        const auto *n = filtradas[i];
        if (const auto *a = n->if_contains("Articulos"); a && a->is_int64())
            articulos += a->as_int64();
        if (n->at("DeEscaneo").as_bool())
            ++escaneadas;
        if (i >= desde && i < desde + tope)
            filas.push_back(filaDe(*n, s.baseSitio()));
    }
    r["Filas"] = std::move(filas);
    r["Total"] = static_cast<std::int64_t>(filtradas.size());
    r["TotalArticulos"] = articulos;
    r["TotalDeEscaneo"] = escaneadas;
    r["Siguiente"] =
        desde + tope < filtradas.size() ? boost::json::value(desde + tope) : boost::json::value(nullptr);
    boost::json::object facetas;
    facetas["Materia"] = faceta(
        delTexto, "Materia", [](const auto &n) { return t(n, "Materia"); }, "Rotulo");
    facetas["Tipo"] = faceta(
        delTexto, "Tipo", [](const auto &n) { return t(n, "Tipo"); }, "Rotulo");
    facetas["Estado"] = faceta(
        delTexto, "Vigencia", [](const auto &n) { return t(n.at("Estado").as_object(), "VigenciaRotulo"); },
        "Rotulo");
    facetas["Entidades"] = faceta(
        delTexto, "_Entidad", [](const auto &n) { return t(n, "_EntidadNombre"); }, "Nombre");
    r["Facetas"] = std::move(facetas);
    return Respuesta::sobre(r);
}

} // namespace

// The name of a norm, for the documents of the public site.
std::optional<QString> nombreDeLaNorma(ServicioDePrueba &s, const QString &slug) {
    if (const auto *n = normaDe(s, slug))
        return t(*n, "Nombre");
    return std::nullopt;
}

// The handlers hold the service by reference, so it must outlive its routes. Registering doesn't
// load any fixture; the first request that needs the data does.
void registrarNormativa(ServicioDePrueba &s) {
    s.ruta(Base::api, "POST", u"/api/normativa/buscar"_s, [&s](const Peticion &p) {
        // exigirSesion() yields a reply only when the request is to be refused, and that reply is
        // returned as it is.
        if (auto r = s.exigirSesion(p))
            return *r;
        return buscarNormas(s, p);
    });

    s.ruta(Base::api, "GET", u"/api/normativa/norma/{slug}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto *n = normaDe(s, p.parametro(u"slug"_s));
        if (!n)
            return Respuesta::rechazo(sinNorma, 404);
        boost::json::object o = publico(*n, s.baseSitio()).as_object();
        if (p.enConsulta(u"sinDocumento"_s) == u"true")
            o.erase("DocumentoUrl");
        return Respuesta::sobre(o);
    });

    s.ruta(Base::api, "GET", u"/api/normativa/norma/{slug}/articulado"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto *n = normaDe(s, p.parametro(u"slug"_s));
        if (!n)
            return Respuesta::rechazo(sinNorma, 404);
        QList<boost::json::object> filas;
        // The index is built whole and cut afterwards by pagina(), which needs the full number of
        // rows for Total and Siguiente.
        for (const auto &a : articulosDe(s, t(*n, "Norma")))
            filas.append(filaDelIndice(a.as_object()));
        const qint64 desde = std::max<qint64>(0, entero(p.enConsulta(u"desde"_s), 0));
        const qint64 tope = std::clamp<qint64>(entero(p.enConsulta(u"tope"_s), 50), 1, 50);
        boost::json::object r = pagina(filas, desde, tope);
        r["EscaneoEs"] = n->contains("_EscaneoEs") ? n->at("_EscaneoEs") : boost::json::value(nullptr);
        // An explanation for an empty index appears only if there is no scan notice; the norm's
        // own message comes before the general one. Both are stored under "_" keys and sent under
        // public names.
        r["VacioEs"] = filas.isEmpty() && !n->contains("_EscaneoEs")
                           ? (n->contains("_VacioEs") ? n->at("_VacioEs")
                                                      : boost::json::value("Esta norma no tiene artículos."))
                           : boost::json::value(nullptr);
        r["DocumentoUrl"] = n->at("DocumentoUrl");
        return Respuesta::sobre(r);
    });

    s.ruta(Base::api, "GET", u"/api/normativa/norma/{slug}/buscar"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto *n = normaDe(s, p.parametro(u"slug"_s));
        if (!n)
            return Respuesta::rechazo(sinNorma, 404);
        const QString buscado = p.enConsulta(u"texto"_s).trimmed();
        if (buscado.isEmpty())
            return Respuesta::rechazo(u"Escribe qué buscar en la norma."_s);
        QList<boost::json::object> filas;
        for (const auto &v : articulosDe(s, t(*n, "Norma"))) {
            const auto &a = v.as_object();
            // The text is searched as one phrase, unlike the word-by-word norm search. If the
            // article's text lacks it, the heading and label are tried, and the heading then
            // serves as the passage.
            QString fragmento = fragmentoDe(t(a, "Texto"), buscado);
            if (fragmento.isEmpty() &&
                plano(t(a, "Epigrafe") + u' ' + t(a, "Etiqueta")).contains(plano(buscado)))
                fragmento = t(a, "Epigrafe");
            if (!fragmento.isEmpty())
                filas.append(filaDelIndice(a, fragmento));
        }
        const qint64 desde = std::max<qint64>(0, entero(p.enConsulta(u"desde"_s), 0));
        const qint64 tope = std::clamp<qint64>(entero(p.enConsulta(u"tope"_s), 50), 1, 50);
        boost::json::object r = pagina(filas, desde, tope);
        r["EscaneoEs"] = n->contains("_EscaneoEs") ? n->at("_EscaneoEs") : boost::json::value(nullptr);
        r["VacioEs"] = filas.isEmpty() ? texto(u"Ningún artículo de esta norma menciona «%1»."_s.arg(buscado))
                                       : boost::json::value(nullptr);
        r["DocumentoUrl"] = n->at("DocumentoUrl");
        return Respuesta::sobre(r);
    });

    s.ruta(Base::api, "GET", u"/api/normativa/norma/{slug}/articulo/{numero}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto *n = normaDe(s, p.parametro(u"slug"_s));
        if (!n)
            return Respuesta::rechazo(sinNorma, 404);
        const auto &lista = articulosDe(s, t(*n, "Norma"));
        // Case is ignored, and the first article with the number is shown; others that share it
        // are listed in its Hermanos.
        for (size_t i = 0; i < lista.size(); ++i)
            if (t(lista[i].as_object(), "Numero").compare(p.parametro(u"numero"_s), Qt::CaseInsensitive) == 0)
                return articuloComoRespuesta(s, *n, static_cast<qsizetype>(i), p);
        return Respuesta::rechazo(sinArticulo, 404);
    });

    s.ruta(Base::api, "GET", u"/api/normativa/articulo/{id}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        // An id that isn't a number becomes -1 and ends in the 404 below unless an article has
        // that id. The search goes through the norms in order and stops at the first match, so ids
        // must not repeat across norms, including the ranges that start at each PrimerId.
        const qint64 id = entero(p.parametro(u"id"_s), -1);
        for (const auto &v : normativa(s)["Normas"].as_array()) {
            const auto &n = v.as_object();
            const auto &lista = articulosDe(s, t(n, "Norma"));
            for (size_t i = 0; i < lista.size(); ++i)
                if (lista[i].as_object().at("Id").as_int64() == id)
                    return articuloComoRespuesta(s, n, static_cast<qsizetype>(i), p);
        }
        return Respuesta::rechazo(u"No encontramos ese artículo."_s, 404);
    });
}

} // namespace prueba
