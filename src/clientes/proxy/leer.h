#pragma once

// Small strict reads shared by the area records: a value of the wrong kind raises TypeError,
// an absent or null value gives the record's default.

#include "common/iso8601.h"
#include "common/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavia::leer {

// A list of texts: the value must be a list or null; elements that are not texts are dropped.
inline QStringList textos(const svc::Json &j, QStringView clave) {
    const svc::JsonValor v = j[clave];
    QStringList r;
    if (v.esNulo())
        return r;
    const auto elementos = v.comoLista();
    r.reserve(elementos.size());
    for (const auto &e : elementos)
        if (e.esTexto())
            r.append(e.comoTexto());
    return r;
}

// An object or none; any other kind is a TypeError.
inline std::optional<svc::Json> objeto(const svc::Json &j, QStringView clave) {
    const svc::JsonValor v = j[clave];
    if (v.esNulo())
        return std::nullopt;
    return v.comoObjeto();
}

// A boolean or none (absent stays none, unlike Json::logico).
inline std::optional<bool> logico(const svc::Json &j, QStringView clave) {
    const svc::JsonValor v = j[clave];
    if (v.esNulo())
        return std::nullopt;
    return v.comoLogico();
}

inline std::optional<int> entero(const svc::Json &j, QStringView clave) {
    const auto n = j.entero(clave);
    if (!n)
        return std::nullopt;
    return static_cast<int>(*n);
}

// A date-time written as ISO 8601; a text that does not parse counts as absent.
inline std::optional<QDateTime> fechaHora(const svc::Json &j, QStringView clave) {
    const auto t = j.texto(clave);
    if (!t)
        return std::nullopt;
    return svc::iso8601::fechaHora(*t);
}

// Every element must be an object; each is read by T::fromJson, in order.
template <typename T> QList<T> lista(const svc::Json &j, QStringView clave) {
    QList<T> r;
    const auto elementos = j.lista(clave);
    r.reserve(elementos.size());
    for (const auto &e : elementos)
        r.append(T::fromJson(e));
    return r;
}

template <typename T> std::optional<T> registro(const svc::Json &j, QStringView clave) {
    if (const auto o = objeto(j, clave))
        return T::fromJson(*o);
    return std::nullopt;
}

} // namespace tavia::leer
