#include "common/json.h"

#include "common/excepciones.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace svc {

namespace {

QString nombreDelTipo(const boost::json::value &v) {
    switch (v.kind()) {
    case boost::json::kind::null:
        return QStringLiteral("null");
    case boost::json::kind::bool_:
        return QStringLiteral("bool");
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
        return QStringLiteral("int");
    case boost::json::kind::double_:
        return QStringLiteral("double");
    case boost::json::kind::string:
        return QStringLiteral("String");
    case boost::json::kind::array:
        return QStringLiteral("List");
    case boost::json::kind::object:
        return QStringLiteral("Map");
    }
    return QStringLiteral("?");
}

[[noreturn]] void tipoEquivocado(const boost::json::value &v, const char *esperado) {
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2'")
                        .arg(nombreDelTipo(v), QString::fromLatin1(esperado)));
}

const boost::json::value &objetoVacio() {
    static const boost::json::value vacio(boost::json::object{}); // braces would make a list holding it
    return vacio;
}

// Keys are ASCII in practice, and so are the keys the records look up: those are compared byte-wise.
// Any other pair is compared by decoding the UTF-8 on the fly, so that no lookup allocates.
bool esAscii(QStringView t) {
    // Four characters at a time, the last four overlapping those before: every lookup that is not
    // found at once asks this of its key.
    const char16_t *p = t.utf16();
    const qsizetype n = t.size();
    const auto cuatro = [](const char16_t *q) {
        std::uint64_t v;
        std::memcpy(&v, q, 8);
        return v;
    };
    if (n >= 4) {
        std::uint64_t o = cuatro(p + n - 4);
        for (qsizetype i = 0; i + 4 <= n; i += 4)
            o |= cuatro(p + i);
        return (o & 0xFF80FF80FF80FF80ULL) == 0;
    }
    char16_t o = 0;
    for (qsizetype i = 0; i < n; ++i)
        o |= p[i];
    return o < 0x80;
}

// Eight bytes at a time, the last eight overlapping those before: this runs over the keys of a
// record each time one of its fields is absent.
bool esAscii(const boost::json::string_view t) {
    const char *p = t.data();
    const size_t n = t.size();
    const auto ocho = [](const char *q) {
        std::uint64_t v;
        std::memcpy(&v, q, 8);
        return v;
    };
    const auto cuatro = [](const char *q) {
        std::uint32_t v;
        std::memcpy(&v, q, 4);
        return v;
    };
    if (n >= 8) {
        std::uint64_t o = ocho(p + n - 8);
        for (size_t i = 0; i + 8 <= n; i += 8)
            o |= ocho(p + i);
        return (o & 0x8080808080808080ULL) == 0;
    }
    if (n >= 4)
        return ((cuatro(p) | cuatro(p + n - 4)) & 0x80808080u) == 0;
    unsigned o = 0;
    for (size_t i = 0; i < n; ++i)
        o |= static_cast<unsigned char>(p[i]);
    return o < 0x80;
}

QUtf8StringView comoUtf8(const boost::json::string_view t) {
    return QUtf8StringView(t.data(), static_cast<qsizetype>(t.size()));
}

// Both as long as `b`; true only when they are the same ASCII text, whatever `b` holds. Four
// characters at a time, the last four overlapping those before: this is the whole cost of a key
// found where it was last time.
bool igualesEnAscii(const boost::json::string_view a, QStringView b) {
    const qsizetype n = b.size();
    const char *pa = a.data();
    const char16_t *pb = b.utf16();
    const auto cuatro = [pa, pb](qsizetype i) {
        std::uint32_t x;
        std::memcpy(&x, pa + i, 4);
        std::uint64_t y;
        std::memcpy(&y, pb + i, 8);
        const std::uint64_t ancho = (x & 0xFFu) | (std::uint64_t(x & 0xFF00u) << 8) |
                                    (std::uint64_t(x & 0xFF0000u) << 16) |
                                    (std::uint64_t(x & 0xFF000000u) << 24);
        return (x & 0x80808080u) == 0 && ancho == y;
    };
    if (n >= 4) {
        for (qsizetype i = 0; i + 4 <= n; i += 4)
            if (!cuatro(i))
                return false;
        return cuatro(n - 4);
    }
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(pa[i]);
        if (c != pb[i] || c >= 0x80)
            return false;
    }
    return true;
}

// Both as long as `b`, which is ASCII.
bool igualesExactas(const boost::json::string_view a, QStringView b) {
    for (qsizetype i = 0; i < b.size(); ++i)
        if (static_cast<unsigned char>(a[static_cast<size_t>(i)]) != b[i].unicode())
            return false;
    return true;
}

bool igualesSinCaso(const boost::json::string_view a, QStringView b) {
    const auto bajo = [](unsigned x) { return x >= 'A' && x <= 'Z' ? x + 32 : x; };
    for (qsizetype i = 0; i < b.size(); ++i)
        if (bajo(static_cast<unsigned char>(a[static_cast<size_t>(i)])) != bajo(b[i].unicode()))
            return false;
    return true;
}

// The key as written wins wherever it is; else the first that differs only in case.
const boost::json::value *buscarNoAscii(const boost::json::object &objeto, QStringView clave) {
    const boost::json::value *sinCaso = nullptr;
    for (const auto &e : objeto) {
        if (QAnyStringView::equal(comoUtf8(e.key()), clave))
            return &e.value();
        if (!sinCaso && QAnyStringView::compare(comoUtf8(e.key()), clave, Qt::CaseInsensitive) == 0)
            sinCaso = &e.value();
    }
    return sinCaso;
}

} // namespace

namespace {

// Most texts of the answers are ASCII; those need no UTF-8 decoding, only widening.
QString decodificar(const char *bytes, size_t n) {
    const auto largo = static_cast<qsizetype>(n);
    if (esAscii(boost::json::string_view(bytes, n)))
        return QString::fromLatin1(bytes, largo);
    return QString::fromUtf8(bytes, largo);
}

} // namespace

QString desdeJson(const boost::json::string &texto) {
    // Answers repeat their short values (kinds, units, codes, senses, dates) record after record: the
    // last ones decoded are kept, so a repeat costs a shared copy instead of an allocation and a
    // decode. Longer texts rarely repeat and are decoded each time.
    constexpr size_t kLargoMaximo = 24;
    const size_t n = texto.size();
    if (n == 0 || n > kLargoMaximo)
        return decodificar(texto.data(), n);
    // The bytes as three words, zero past the end: hashed and compared a word at a time.
    using Palabras = std::array<std::uint64_t, kLargoMaximo / 8>;
    struct Guardado {
        Palabras palabras{};
        size_t largo = 0;
        QString valor;
    };
    thread_local std::array<Guardado, 512> guardados;
    Palabras w{};
    std::memcpy(w.data(), texto.data(), n);
    std::uint64_t h =
        (w[0] * 0x9E3779B97F4A7C15ULL) ^ (w[1] * 0xC2B2AE3D27D4EB4FULL) ^ (w[2] * 0x165667B19E3779F9ULL) ^ n;
    h ^= h >> 29;
    Guardado &g = guardados[(h * 0xFF51AFD7ED558CCDULL) >> 55];
    if (g.largo != n || g.palabras != w) {
        g.palabras = w;
        g.largo = n;
        g.valor = decodificar(texto.data(), n);
    }
    return g.valor;
}

boost::json::value aJson(const QString &texto) {
    const QByteArray u = texto.toUtf8();
    return boost::json::value(boost::json::string_view(u.constData(), static_cast<size_t>(u.size())));
}

std::optional<qint64> enteroDe(const boost::json::value &v) {
    if (v.is_int64())
        return v.get_int64();
    if (v.is_uint64()) {
        const std::uint64_t n = v.get_uint64();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(n);
    }
    if (v.is_double()) {
        // -2^63 and 2^63 are exact doubles; casting anything outside [-2^63, 2^63) is undefined.
        constexpr double limite = 9223372036854775808.0;
        const double d = std::trunc(v.get_double());
        if (d >= -limite && d < limite) // false for NaN and the infinities too
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

JsonValor JsonValor::parse(const QByteArray &utf8) {
    boost::json::error_code ec;
    boost::json::parse_options opciones; // strict: UTF-8 is validated by the parser
    // A document never changes once parsed, so its values go into one arena of its own, sized from
    // the text and released whole with the last share of the document: building it costs no
    // allocation per value, and letting it go no free per value. The arena is held beside the value
    // rather than shared by it: a value over a shared arena walks its whole tree when it goes, one
    // over an arena it does not share and that frees nothing per value does not. So a boost::json
    // copy of a value of the document uses the arena without keeping it: a copy that must outlive
    // the document is made into other storage (`boost::json::value(v, {})`).
    struct Documento {
        Documento(boost::json::string_view texto, boost::json::error_code &ec,
                  const boost::json::parse_options &opciones)
            : memoria(std::max<size_t>(1024, texto.size())),
              valor(boost::json::parse(texto, ec, boost::json::storage_ptr(&memoria), opciones)) {}
        boost::json::monotonic_resource memoria;
        boost::json::value valor; // after the arena, so it goes first
    };
    auto doc = std::make_shared<Documento>(
        boost::json::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), ec, opciones);
    if (ec)
        throw FormatException(QStringLiteral("JSON no válido: %1").arg(QString::fromStdString(ec.message())));
    const boost::json::value *raiz = &doc->valor;
    return JsonValor(std::shared_ptr<const boost::json::value>(std::move(doc), raiz), raiz);
}

QString JsonValor::comoTexto() const {
    if (!_valor || !_valor->is_string())
        tipoEquivocado(_valor ? *_valor : boost::json::value(), "String");
    return desdeJson(_valor->get_string());
}

bool JsonValor::comoLogico() const {
    if (!_valor || !_valor->is_bool())
        tipoEquivocado(_valor ? *_valor : boost::json::value(), "bool");
    return _valor->get_bool();
}

qint64 JsonValor::comoEntero() const {
    if (_valor)
        if (const auto n = enteroDe(*_valor))
            return *n;
    tipoEquivocado(_valor ? *_valor : boost::json::value(), "int");
}

double JsonValor::comoReal() const {
    if (_valor) {
        if (_valor->is_double())
            return _valor->get_double();
        if (_valor->is_int64())
            return static_cast<double>(_valor->get_int64());
        if (_valor->is_uint64())
            return static_cast<double>(_valor->get_uint64());
    }
    tipoEquivocado(_valor ? *_valor : boost::json::value(), "num");
}

QList<JsonValor> JsonValor::comoLista() const {
    if (!_valor || !_valor->is_array())
        tipoEquivocado(_valor ? *_valor : boost::json::value(), "List");
    QList<JsonValor> r;
    const auto &a = _valor->get_array();
    r.reserve(static_cast<qsizetype>(a.size()));
    for (const auto &e : a)
        r.append(JsonValor(_doc, &e));
    return r;
}

Json JsonValor::comoObjeto() const {
    if (!_valor || !_valor->is_object())
        tipoEquivocado(_valor ? *_valor : boost::json::value(), "Map");
    return Json(_doc, _valor);
}

Json::Json() : _valor(&objetoVacio()) {}

Json Json::decode(const QByteArray &utf8) {
    JsonValor v = JsonValor::parse(utf8);
    if (!v.esObjeto())
        tipoEquivocado(*v.crudo(), "Map");
    return v.comoObjeto();
}

namespace {

// Where each key was last found as written. A record reads many objects of one shape, with the same
// keys in the same places, so the place found for the previous one is tried first; a key found there
// as written is the one, as an object's keys are unique. Keys are told apart by where their text
// lives (a key written in the source always has the same) and their length: two keys that share a
// slot only cost each other a miss.
struct Sitios {
    static constexpr size_t kCuantos = 512;
    std::array<std::uint32_t, kCuantos> indice{};

    std::uint32_t &de(QStringView clave) {
        auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(clave.utf16())) ^
                 (static_cast<std::uint64_t>(clave.size()) << 48);
        h *= 0x9E3779B97F4A7C15ULL;
        return indice[(h >> 40) & (kCuantos - 1)];
    }
};

} // namespace

const boost::json::value *Json::crudo(QStringView clave) const {
    const auto &objeto = _valor->get_object();
    thread_local Sitios sitios;
    std::uint32_t &sitio = sitios.de(clave);
    if (sitio < objeto.size()) {
        const auto &e = objeto.begin()[sitio];
        if (static_cast<qsizetype>(e.key().size()) == clave.size() && igualesEnAscii(e.key(), clave))
            return &e.value();
    }
    if (!esAscii(clave))
        return buscarNoAscii(objeto, clave);
    // The key as written wins wherever it is; else the first that differs only in case. The UTF-8
    // of an ASCII text is as long as the text, and case folding maps character to character, one
    // outside ASCII taking two bytes or more: so one pass over the keys as long as `clave` finds the
    // key as written and the first that differs in the case of ASCII letters only.
    const qsizetype n = clave.size();
    const boost::json::key_value_pair *sinCaso = nullptr;
    bool largas = false;
    for (const auto &e : objeto) {
        const auto largo = static_cast<qsizetype>(e.key().size());
        if (largo != n) {
            largas |= largo > n;
            continue;
        }
        if (igualesExactas(e.key(), clave)) {
            sitio = static_cast<std::uint32_t>(&e - objeto.begin());
            return &e.value();
        }
        if (!sinCaso && igualesSinCaso(e.key(), clave))
            sinCaso = &e;
    }
    if (!largas)
        return sinCaso ? &sinCaso->value() : nullptr;
    // A longer key can still fold to `clave` through a character outside ASCII. Only two fold to
    // ASCII letters: the Kelvin sign (three bytes) to "k" and the long s (two bytes) to "s"; so only
    // a key longer by at most two bytes for each "k" and one for each "s" of `clave` can, and only
    // such keys before the match found are decoded.
    qsizetype deMas = 0;
    for (const QChar c : clave) {
        const char16_t b = c.unicode() | 0x20;
        deMas += b == u'k' ? 2 : b == u's' ? 1 : 0;
    }
    if (deMas > 0)
        for (const auto &e : objeto) {
            if (&e == sinCaso)
                break;
            const auto largo = static_cast<qsizetype>(e.key().size());
            if (largo > n && largo <= n + deMas && !esAscii(e.key()) &&
                QAnyStringView::compare(comoUtf8(e.key()), clave, Qt::CaseInsensitive) == 0)
                return &e.value();
        }
    return sinCaso ? &sinCaso->value() : nullptr;
}

JsonValor Json::operator[](QStringView clave) const {
    if (const boost::json::value *v = crudo(clave))
        return JsonValor(_doc, v);
    return {};
}

// The typed reads look the value up in place: no JsonValor, so no share of the document, per read.
std::optional<QString> Json::texto(QStringView clave) const {
    const boost::json::value *v = crudo(clave);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        tipoEquivocado(*v, "String");
    return desdeJson(v->get_string());
}

std::optional<qint64> Json::entero(QStringView clave) const {
    const boost::json::value *v = crudo(clave);
    if (!v || v->is_null())
        return std::nullopt;
    if (const auto n = enteroDe(*v))
        return *n;
    tipoEquivocado(*v, "int");
}

std::optional<double> Json::real(QStringView clave) const {
    const boost::json::value *v = crudo(clave);
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_double())
        return v->get_double();
    if (v->is_int64())
        return static_cast<double>(v->get_int64());
    if (v->is_uint64())
        return static_cast<double>(v->get_uint64());
    tipoEquivocado(*v, "num");
}

bool Json::logico(QStringView clave) const {
    const boost::json::value *v = crudo(clave);
    if (!v || v->is_null())
        return false;
    if (!v->is_bool())
        tipoEquivocado(*v, "bool");
    return v->get_bool();
}

const boost::json::array &Json::listaDeObjetos(const boost::json::value &v) {
    if (!v.is_array())
        tipoEquivocado(v, "List");
    const auto &a = v.get_array();
    for (const auto &e : a)
        if (!e.is_object())
            tipoEquivocado(e, "Map");
    return a;
}

QList<Json> Json::lista(QStringView clave) const {
    QList<Json> r;
    const boost::json::value *v = crudo(clave);
    if (!v || v->is_null())
        return r;
    const auto &a = listaDeObjetos(*v);
    r.reserve(static_cast<qsizetype>(a.size()));
    for (const auto &e : a)
        r.append(Json(_doc, &e));
    return r;
}

std::optional<Json> Json::objeto(QStringView clave) const {
    const boost::json::value *v = crudo(clave);
    if (!v || !v->is_object())
        return std::nullopt;
    return Json(_doc, v);
}

std::optional<QByteArray> Json::bytes(QStringView clave) const {
    const auto t = texto(clave);
    if (!t || t->isEmpty())
        return std::nullopt;
    auto r = QByteArray::fromBase64Encoding(t->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    bool ascii = true;
    for (QChar c : *t)
        if (c.unicode() >= 0x80)
            ascii = false;
    if (!r || !ascii || t->size() % 4 != 0)
        throw FormatException(QStringLiteral("Base64 no válido"));
    return *r;
}

CuerpoJson &CuerpoJson::poner(std::string_view clave, const QString &valor) {
    _objeto[clave] = aJson(valor);
    return *this;
}
CuerpoJson &CuerpoJson::poner(std::string_view clave, qint64 valor) {
    _objeto[clave] = valor;
    return *this;
}
CuerpoJson &CuerpoJson::poner(std::string_view clave, double valor) {
    _objeto[clave] = valor;
    return *this;
}
CuerpoJson &CuerpoJson::poner(std::string_view clave, bool valor) {
    _objeto[clave] = valor;
    return *this;
}
CuerpoJson &CuerpoJson::poner(std::string_view clave, const QStringList &valores) {
    boost::json::array a;
    a.reserve(static_cast<size_t>(valores.size()));
    for (const auto &v : valores)
        a.push_back(aJson(v));
    _objeto[clave] = std::move(a);
    return *this;
}
CuerpoJson &CuerpoJson::poner(std::string_view clave, const CuerpoJson &objeto) {
    _objeto[clave] = objeto._objeto;
    return *this;
}
CuerpoJson &CuerpoJson::poner(std::string_view clave, boost::json::value valor) {
    _objeto[clave] = std::move(valor);
    return *this;
}
CuerpoJson &CuerpoJson::ponerNulo(std::string_view clave) {
    _objeto[clave] = nullptr;
    return *this;
}
CuerpoJson &CuerpoJson::quitar(std::string_view clave) {
    // boost::json::object::erase moves the last entry into the gap; rebuild to keep the order.
    boost::json::object resto;
    resto.reserve(_objeto.size());
    for (const auto &e : _objeto)
        if (e.key() != clave)
            resto.emplace(e.key(), e.value());
    _objeto = std::move(resto);
    return *this;
}

QByteArray CuerpoJson::utf8() const {
    const std::string s = boost::json::serialize(_objeto);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace svc
