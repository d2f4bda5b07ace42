#pragma once

// The reads that the area records share, on top of the typed reads of `svc::Json`.
// One rule for all of them: an absent or null value gives the record's default; a value of the
// wrong kind raises TypeError, except where an object is expected: a value that is not an object
// there reads as none, as `Json::objeto` does (a bare object field is read with `j.objeto(clave)`,
// one that holds a record with `registro`). `textos` and `objetos` drop the elements of another kind.

#include "common/iso8601.h"
#include "common/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace tavia::leer {

// A list of texts: the value must be a list or null; elements that are not texts are dropped.
inline QStringList textos(const svc::Json &j, QStringView clave) {
    QStringList r;
    const boost::json::value *v = j.crudo(clave);
    if (!v || v->is_null())
        return r;
    if (!v->is_array())
        (void)svc::JsonValor(j.documento(), v).comoLista(); // raises the TypeError of a wrong kind
    const auto &a = v->get_array();
    r.reserve(static_cast<qsizetype>(a.size()));
    for (const auto &e : a)
        if (e.is_string())
            r.append(svc::desdeJson(e.get_string()));
    return r;
}

// A list of objects: the value must be a list or null; elements that are not objects are dropped.
inline QList<svc::Json> objetos(const svc::Json &j, QStringView clave) {
    QList<svc::Json> r;
    const boost::json::value *v = j.crudo(clave);
    if (!v || v->is_null())
        return r;
    if (!v->is_array())
        (void)svc::JsonValor(j.documento(), v).comoLista(); // raises the TypeError of a wrong kind
    for (const auto &e : v->get_array())
        if (e.is_object())
            r.append(svc::Json(j.documento(), &e));
    return r;
}

// A boolean or none: absent or null stays none, where Json::logico reads false.
inline std::optional<bool> logicoSiHay(const svc::Json &j, QStringView clave) {
    const boost::json::value *v = j.crudo(clave);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_bool())
        (void)svc::JsonValor(j.documento(), v).comoLogico(); // raises the TypeError of a wrong kind
    return v->get_bool();
}

// A text the record does not keep: a wrong kind raises TypeError as Json::texto would, without the
// text being made a QString.
inline void comprobarTexto(const svc::Json &j, QStringView clave) {
    const boost::json::value *v = j.crudo(clave);
    if (v && !v->is_null() && !v->is_string())
        (void)j.texto(clave); // raises the TypeError of a wrong kind
}

// Json::entero as an int, where a number an int cannot hold (2^63 - 1 as much as 1e300) reads as
// none; a value of another kind still raises TypeError.
inline std::optional<int> entero(const svc::Json &j, QStringView clave) {
    const boost::json::value *v = j.crudo(clave);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        (void)j.entero(clave); // raises the TypeError of a wrong kind
    const auto n = svc::enteroDe(*v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

// leer::entero, or `siNo` when it is none.
inline int enteroO(const svc::Json &j, QStringView clave, int siNo = 0) {
    return entero(j, clave).value_or(siNo);
}

// Json::real within the numbers a double holds with every integer up to them (2^53): no count,
// amount, ratio or duration of the service comes near, and whatever is rounded or printed from one
// stays in the range of a qint64. A number beyond reads as none.
inline std::optional<double> real(const svc::Json &j, QStringView clave) {
    const auto x = j.real(clave);
    if (!x || !(std::abs(*x) <= 9007199254740992.0))
        return std::nullopt;
    return x;
}

// A date-time written as ISO 8601; a text that does not parse counts as absent.
inline std::optional<QDateTime> fechaHora(const svc::Json &j, QStringView clave) {
    const boost::json::value *v = j.crudo(clave);
    if (v && v->is_string() && v->get_string().size() <= 64) {
        // An ISO text is short and ASCII: widened on the stack, it is read without a QString.
        const boost::json::string &s = v->get_string();
        char16_t ancho[64];
        bool ascii = true;
        for (size_t i = 0; i < s.size() && ascii; ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            ascii = c < 0x80;
            ancho[i] = c;
        }
        if (ascii)
            return svc::iso8601::fechaHora(QStringView(ancho, static_cast<qsizetype>(s.size())));
    }
    const auto t = j.texto(clave);
    if (!t)
        return std::nullopt;
    return svc::iso8601::fechaHora(*t);
}

// A list of records: the value must be a list or null and every element an object; each is read
// by T::fromJson, in order.
template <typename T> QList<T> lista(const svc::Json &j, QStringView clave) {
    QList<T> r;
    // Sized first: growing would move every record read so far.
    if (const boost::json::value *v = j.crudo(clave); v && v->is_array())
        r.reserve(static_cast<qsizetype>(v->get_array().size()));
    j.porCadaObjeto(clave, [&r](const svc::Json &e) { r.append(T::fromJson(e)); });
    return r;
}

// A record read by T::fromJson, or none when the value is absent or not an object (Json::objeto).
template <typename T> std::optional<T> registro(const svc::Json &j, QStringView clave) {
    if (const auto o = j.objeto(clave))
        return T::fromJson(*o);
    return std::nullopt;
}

} // namespace tavia::leer
