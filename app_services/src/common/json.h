#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <boost/json.hpp>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace svc {

// Any JSON value of a parsed document. It shares the document, so it can outlive the reader
// that produced it; it never copies or changes the value.
class JsonValor {
public:
    JsonValor() = default;
    JsonValor(std::shared_ptr<const boost::json::value> doc, const boost::json::value *valor)
        : _doc(std::move(doc)), _valor(valor) {}

    // Parses UTF-8 JSON text; bad UTF-8 or bad JSON raise FormatException.
    static JsonValor parse(const QByteArray &utf8);

    bool presente() const { return _valor != nullptr; }
    bool esNulo() const { return _valor == nullptr || _valor->is_null(); }
    bool esObjeto() const { return _valor && _valor->is_object(); }
    bool esLista() const { return _valor && _valor->is_array(); }
    bool esTexto() const { return _valor && _valor->is_string(); }
    bool esLogico() const { return _valor && _valor->is_bool(); }
    bool esNumero() const {
        return _valor && (_valor->is_int64() || _valor->is_uint64() || _valor->is_double());
    }

    const boost::json::value *crudo() const { return _valor; }
    const std::shared_ptr<const boost::json::value> &documento() const { return _doc; }

    // Strict conversions: a value of another kind raises TypeError.
    QString comoTexto() const;
    bool comoLogico() const;
    qint64 comoEntero() const;
    double comoReal() const;
    QList<JsonValor> comoLista() const;
    class Json comoObjeto() const;

private:
    std::shared_ptr<const boost::json::value> _doc;
    const boost::json::value *_valor = nullptr;
};

// Reader over one JSON object. Key lookup is exact first, then case-insensitive in document
// order; typed reads never convert between kinds (a wrong kind raises TypeError).
class Json {
public:
    Json();
    // `objeto` must hold a JSON object that lives inside `doc`.
    Json(std::shared_ptr<const boost::json::value> doc, const boost::json::value *objeto)
        : _doc(std::move(doc)), _valor(objeto) {}

    // Parses a JSON text that must hold an object: FormatException for bad text, TypeError otherwise.
    static Json decode(const QByteArray &utf8);
    static Json decode(const QString &texto) { return decode(texto.toUtf8()); }

    JsonValor operator[](QStringView clave) const;
    bool contiene(QStringView clave) const { return crudo(clave) != nullptr; }
    // The stored value under a key (the same lookup), or null; it lives as long as the document.
    const boost::json::value *crudo(QStringView clave) const;

    std::optional<QString> texto(QStringView clave) const;
    std::optional<qint64> entero(QStringView clave) const;
    std::optional<double> real(QStringView clave) const;
    bool logico(QStringView clave) const;
    QList<Json> lista(QStringView clave) const;
    // Calls f with a reader of each element of the list under `clave`, in order, with the rules of
    // lista(), without building the list: the reader handed to f shares the document as every Json
    // does, so f may keep a copy of it.
    template <typename F> void porCadaObjeto(QStringView clave, F &&f) const;
    std::optional<Json> objeto(QStringView clave) const;
    std::optional<QByteArray> bytes(QStringView clave) const;

    // Conveniences for the common defaults of the records.
    QString textoO(QStringView clave, const QString &siNo = {}) const { return texto(clave).value_or(siNo); }
    qint64 enteroO(QStringView clave, qint64 siNo = 0) const { return entero(clave).value_or(siNo); }

    const boost::json::object &crudo() const { return _valor->get_object(); }
    const std::shared_ptr<const boost::json::value> &documento() const { return _doc; }
    JsonValor comoValor() const { return JsonValor(_doc, _valor); }

private:
    // Throws TypeError unless `v` (not null) is a list of objects.
    static const boost::json::array &listaDeObjetos(const boost::json::value &v);

    std::shared_ptr<const boost::json::value> _doc;
    const boost::json::value *_valor = nullptr;
};

template <typename F> void Json::porCadaObjeto(QStringView clave, F &&f) const {
    const boost::json::value *v = crudo(clave);
    if (!v || v->is_null())
        return;
    // One reader moved along the elements: one share of the document for the whole list.
    Json fila(_doc, _valor);
    for (const auto &e : listaDeObjetos(*v)) {
        fila._valor = &e;
        f(std::as_const(fila));
    }
}

// Writer of request bodies: keys stay in the order they are put.
class CuerpoJson {
public:
    CuerpoJson() = default;

    CuerpoJson &poner(std::string_view clave, const QString &valor);
    CuerpoJson &poner(std::string_view clave, const char16_t *valor) {
        return poner(clave, QString::fromUtf16(valor));
    }
    CuerpoJson &poner(std::string_view clave, qint64 valor);
    CuerpoJson &poner(std::string_view clave, int valor) { return poner(clave, static_cast<qint64>(valor)); }
    CuerpoJson &poner(std::string_view clave, double valor);
    CuerpoJson &poner(std::string_view clave, bool valor);
    CuerpoJson &poner(std::string_view clave, const QStringList &valores);
    CuerpoJson &poner(std::string_view clave, const CuerpoJson &objeto);
    CuerpoJson &poner(std::string_view clave, boost::json::value valor);
    CuerpoJson &ponerNulo(std::string_view clave);
    template <typename T> CuerpoJson &poner(std::string_view clave, const std::optional<T> &valor) {
        return valor ? poner(clave, *valor) : ponerNulo(clave);
    }
    CuerpoJson &quitar(std::string_view clave);
    bool vacio() const { return _objeto.empty(); }

    const boost::json::object &objeto() const { return _objeto; }
    QByteArray utf8() const;

private:
    boost::json::object _objeto;
};

boost::json::value aJson(const QString &texto);
QString desdeJson(const boost::json::string &texto);

// A JSON number as a qint64: an integer as it is, a fraction truncated toward zero. None for another
// kind and for a number that qint64 cannot hold.
std::optional<qint64> enteroDe(const boost::json::value &v);

} // namespace svc
