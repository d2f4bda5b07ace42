// Case-law search: cases with facets and paging, categories, favourites and the preferred subject.
//
// Switches a test can set in s.estado("compendio"):
//   "RetrasoDePreferenciasMs": the stored preferred subject answers this late.
//   "Preferencias": {logon name: subject} replaces the stored subjects.
#include "servicio.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

boost::json::object &compendio(ServicioDePrueba &s) {
    auto &e = s.estado(u"compendio"_s);
    if (!e.contains("Favoritos"))
        e["Favoritos"] = ServicioDePrueba::fixture(u"compendio/favoritos.json"_s);
    if (!e.contains("Preferencias"))
        e["Preferencias"] = ServicioDePrueba::fixture(u"compendio/preferencias.json"_s);
    return e;
}

std::string clave(const QString &usuario) {
    return usuario.toLower().toStdString();
}

QString subjectOf(const boost::json::object &fila) {
    const auto &v = fila.at("IdMateria");
    if (v.is_int64())
        return QString::number(v.as_int64());
    return desdeJson(v);
}

bool contieneTexto(const boost::json::object &fila, const QString &texto) {
    if (texto.trimmed().isEmpty())
        return true;
    const QString buscado = texto.trimmed().toLower();
    for (const char *k :
         {"Causa", "Actor", "Demandado", "TipoAccion", "Materia", "Tribunal", "PorQueAparece"})
        if (desdeJson(fila.at(k)).toLower().contains(buscado))
            return true;
    for (const auto &c : fila.at("Categorias").as_array())
        if (desdeJson(c).toLower().contains(buscado))
            return true;
    return false;
}

bool enLista(const boost::json::value *lista, const QString &valor) {
    if (!lista || !lista->is_array())
        return true;
    for (const auto &e : lista->as_array())
        if (desdeJson(e) == valor)
            return true;
    return false;
}

bool coincide(const boost::json::object &fila, const boost::json::object &cuerpo) {
    auto pedido = [&cuerpo](const char *k) -> QString {
        const auto *v = cuerpo.if_contains(k);
        return v ? desdeJson(*v) : QString();
    };
    if (!contieneTexto(fila, pedido("Texto")))
        return false;
    if (!enLista(cuerpo.if_contains("Materia"), subjectOf(fila)))
        return false;
    if (!enLista(cuerpo.if_contains("Causas"), desdeJson(fila.at("Causa"))))
        return false;
    if (const auto e = pedido("Entidad"); !e.isEmpty() && desdeJson(fila.at("Entidad")) != e)
        return false;
    if (const auto c = pedido("Categoria"); !c.isEmpty() && !enLista(&fila.at("Categorias"), c))
        return false;
    if (const auto *anio = cuerpo.if_contains("Anio"); anio && anio->is_int64()) {
        const QString fecha = desdeJson(fila.at("FechaUltima"));
        if (!fecha.startsWith(QString::number(anio->as_int64())))
            return false;
    }
    if (const auto etapa = pedido("Etapa"); !etapa.isEmpty()) {
        bool hay = false;
        for (const auto &r : fila.at("Resoluciones").as_array())
            hay = hay || desdeJson(r.as_object().at("Etapa")) == etapa;
        if (!hay)
            return false;
    }
    if (const auto r = pedido("ResultadoDeLaDemanda");
        !r.isEmpty() && desdeJson(fila.at("ResultadoDeLaDemanda")) != r)
        return false;
    if (const auto r = pedido("ResultadoDelRecurso");
        !r.isEmpty() && desdeJson(fila.at("ResultadoDelRecurso")) != r)
        return false;
    return true;
}

qint64 enteroDe(const boost::json::object &cuerpo, const char *k, qint64 siNo) {
    const auto *v = cuerpo.if_contains(k);
    return v && v->is_int64() ? v->as_int64() : siNo;
}

Respuesta buscar(const Peticion &p) {
    const auto cuerpo = p.json();
    const auto todo = ServicioDePrueba::fixture(u"compendio/causas.json"_s).as_object();
    const auto rotulos = ServicioDePrueba::fixture(u"compendio/rotulos.json"_s).as_object();

    std::vector<boost::json::object> filas;
    for (const auto &f : todo.at("Filas").as_array())
        if (coincide(f.as_object(), cuerpo))
            filas.push_back(f.as_object());
    const bool antigua = cuerpo.contains("Orden") && desdeJson(cuerpo.at("Orden")) == u"antigua";
    std::stable_sort(filas.begin(), filas.end(), [antigua](const auto &a, const auto &b) {
        const QString fa = desdeJson(a.at("FechaUltima")), fb = desdeJson(b.at("FechaUltima"));
        return antigua ? fa < fb : fa > fb;
    });

    const qint64 desde = std::max<qint64>(0, enteroDe(cuerpo, "Desde", 0));
    const qint64 tope = std::max<qint64>(1, enteroDe(cuerpo, "Tope", 30));
    const auto total = static_cast<qint64>(filas.size());
    boost::json::array pagina;
    boost::json::object rotulosDeLaPagina;
    qint64 resoluciones = 0;
    for (qint64 i = 0; i < total; ++i) {
        resoluciones +=
            static_cast<qint64>(filas[static_cast<size_t>(i)].at("Resoluciones").as_array().size());
        if (i < desde || i >= desde + tope)
            continue;
        const auto &f = filas[static_cast<size_t>(i)];
        const std::string materia = subjectOf(f).toStdString();
        if (const auto *r = rotulos.if_contains(materia))
            rotulosDeLaPagina[materia] = *r;
        pagina.push_back(f);
    }

    boost::json::object d;
    d["RotulosPorMateria"] = rotulosDeLaPagina;
    d["Filas"] = pagina;
    d["Total"] = total;
    d["TotalResoluciones"] = resoluciones;
    d["TotalAlcanzaElTecho"] = false;
    d["TotalResolucionesAlcanzaElTecho"] = false;
    if (desde + tope < total)
        d["Siguiente"] = desde + tope;
    else
        d["Siguiente"] = nullptr;
    d["Facetas"] = todo.at("Facetas");
    boost::json::array sugerencias;
    if (const auto *t = cuerpo.if_contains("Texto"); t && t->is_string()) {
        const auto quiso = ServicioDePrueba::fixture(u"compendio/quiso_decir.json"_s).as_object();
        const std::string palabra = desdeJson(*t).trimmed().toLower().toStdString();
        if (const auto *s = quiso.if_contains(palabra))
            sugerencias = s->as_array();
    }
    d["QuisoDecir"] = sugerencias;
    return Respuesta::sobre(d);
}

} // namespace

void registrarCompendio(ServicioDePrueba &s) {
    s.ruta(Base::api, "POST", u"/api/compendio/causas"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        return buscar(p);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/categorias"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto todas = ServicioDePrueba::fixture(u"compendio/categorias.json"_s).as_object();
        boost::json::array lista;
        const QString materia = p.enConsulta(u"materia"_s);
        for (const auto &e : todas)
            if (!p.tieneEnConsulta(u"materia"_s) ||
                materia == QString::fromUtf8(e.key().data(), qsizetype(e.key().size())))
                for (const auto &c : e.value().as_array())
                    lista.push_back(c);
        boost::json::object d;
        d["Categorias"] = lista;
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/favoritos"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &favoritos = compendio(s)["Favoritos"].as_object();
        boost::json::object d;
        const auto *mias = favoritos.if_contains(clave(sesion.usuario));
        d["Causas"] = mias ? *mias : boost::json::array();
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "POST", u"/api/compendio/favorito"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const auto cuerpo = p.json();
        const QString id = cuerpo.contains("IdJuicio") ? desdeJson(cuerpo.at("IdJuicio")) : QString();
        if (id.isEmpty())
            return Respuesta::rechazo(u"Falta el número de la causa."_s, 400);
        auto &favoritos = compendio(s)["Favoritos"].as_object();
        auto &mias = favoritos[clave(sesion.usuario)];
        if (!mias.is_array())
            mias = boost::json::array();
        auto &lista = mias.as_array();
        const auto quitada = std::remove_if(
            lista.begin(), lista.end(), [&id](const boost::json::value &v) { return desdeJson(v) == id; });
        const bool eraFavorita = quitada != lista.end();
        if (eraFavorita)
            lista.erase(quitada, lista.end());
        else
            lista.push_back(texto(id));
        boost::json::object d;
        d["IdJuicio"] = texto(id);
        d["EsFavorito"] = !eraFavorita;
        return Respuesta::sobre(d);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/preferencias"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &e = compendio(s);
        const auto *guardada = e["Preferencias"].as_object().if_contains(clave(sesion.usuario));
        boost::json::object d;
        d["Materia"] = guardada ? *guardada : boost::json::value(nullptr);
        auto r = Respuesta::sobre(d);
        if (const auto *retraso = e.if_contains("RetrasoDePreferenciasMs"); retraso && retraso->is_int64())
            r.retrasoMs = static_cast<int>(retraso->as_int64());
        return r;
    });

    s.ruta(Base::api, "POST", u"/api/compendio/preferencias"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        const auto cuerpo = p.json();
        if (const auto *m = cuerpo.if_contains("Materia"); m && m->is_string())
            compendio(s)["Preferencias"].as_object()[clave(sesion.usuario)] = *m;
        return Respuesta::sobre(true);
    });
}

} // namespace prueba
