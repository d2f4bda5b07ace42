// Single cases of the case-law corpus: the case with its rulings, the short card of a ruling,
// similar cases, a ruling's document address and the case report.
#include "fichas_de_prueba.h"
#include "pdf_de_muestra.h"
#include "servicio.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

const boost::json::object &datos() {
    static const boost::json::object d = [] {
        boost::json::object o = ServicioDePrueba::fixture(u"causas/causas.json"_s).as_object();
        auto &causas = o["Causas"].as_object();
        for (const auto &c : causasDeLasFichas())
            causas[c.key()] = c.value();
        return o;
    }();
    return d;
}

bool soloRevisadas(const Peticion &p) {
    return p.enConsulta(u"soloRevisadas"_s) != u"false";
}

bool revisada(qint64 idActuacion) {
    for (const auto &x : datos().at("NoRevisadas").as_array())
        if (x.as_int64() == idActuacion)
            return false;
    return true;
}

const boost::json::object *causa(const QString &id) {
    const auto *c = datos().at("Causas").as_object().if_contains(id.toStdString());
    return c ? &c->as_object() : nullptr;
}

// The ruling and its case.
std::optional<std::pair<const boost::json::object *, const boost::json::object *>> resolucion(qint64 id) {
    for (const auto &c : datos().at("Causas").as_object())
        for (const auto &r : c.value().at("Resoluciones").as_array())
            if (r.at("IdActuacion").as_int64() == id)
                return std::make_pair(&c.value().as_object(), &r.as_object());
    return std::nullopt;
}

std::optional<qint64> numero(const QString &texto) {
    static const QRegularExpression digitos(u"^\\d{1,12}$"_s);
    if (!digitos.match(texto).hasMatch())
        return std::nullopt;
    return texto.toLongLong();
}

} // namespace

void registrarCausas(ServicioDePrueba &s) {
    // "/api/compendio/{n}" also matches the fixed paths of the case-law search; those are registered
    // after this one, so they answer first.
    s.ruta(Base::api, "GET", u"/api/compendio/{n}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto id = numero(p.parametro(u"n"_s));
        if (!id)
            return Respuesta::rechazo(u"No existe la ruta."_s, 404);
        const auto encontrada = resolucion(*id);
        if (!encontrada || (soloRevisadas(p) && !revisada(*id)))
            return Respuesta::sobre(nullptr);
        const auto &[c, r] = *encontrada;
        boost::json::object f;
        f["Causa"] = c->at("Causa");
        if (const auto *sentido = datos().at("Sentidos").as_object().if_contains(std::to_string(*id)))
            f["Sentido"] = *sentido;
        f["Fecha"] = texto(desdeJson(r->at("Fecha")).left(10));
        for (const auto &k : {"Entidad", "Institucion"})
            if (const auto *v = r->if_contains(k))
                f[k] = *v;
        f["Partes"] = r->at("Partes");
        return Respuesta::sobre(f);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/causa/{id}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto *c = causa(p.parametro(u"id"_s));
        if (!c)
            return Respuesta::sobre(nullptr);
        boost::json::object copia = *c;
        if (soloRevisadas(p)) {
            boost::json::array quedan;
            for (const auto &r : copia["Resoluciones"].as_array())
                if (revisada(r.at("IdActuacion").as_int64()))
                    quedan.push_back(r);
            copia["Resoluciones"] = std::move(quedan);
        }
        return Respuesta::sobre(copia);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/causa/{id}/informe"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const QString id = p.parametro(u"id"_s);
        const auto *c = causa(id);
        if (!c)
            return Respuesta::rechazo(u"No encontramos la causa."_s, 404);
        const auto &caratula = c->at("Caratula").as_object();
        Respuesta r;
        r.tipo = "application/pdf";
        QStringList lineas;
        lineas << desdeJson(caratula.at("Actor")) + u" contra"_s << desdeJson(caratula.at("Demandado"))
               << desdeJson(c->at("Tribunal")) << u"Documento de prueba generado por el servicio local."_s;
        r.cuerpo = pdfDeMuestra(u"Informe de la causa "_s + id, {lineas}, false);
        r.cabeceras.append(
            {"Content-Disposition", "attachment; filename=\"informe-" + id.toUtf8() + ".pdf\""});
        return r;
    });

    s.ruta(Base::api, "GET", u"/api/compendio/similares/{id}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto *similares =
            datos().at("Similares").as_object().if_contains(p.parametro(u"id"_s).toStdString());
        if (!similares)
            return Respuesta::rechazo(u"No encontramos la causa."_s);
        const auto *lista =
            similares->at("PorEje").as_object().if_contains(p.enConsulta(u"eje"_s).toStdString());
        if (!lista)
            return Respuesta::rechazo(u"No sabemos comparar causas por ese eje."_s);
        bool ok = false;
        const qsizetype tope = p.enConsulta(u"tope"_s).toLongLong(&ok);
        boost::json::array elegidos;
        for (const auto &x : lista->as_array())
            if (!ok || static_cast<qsizetype>(elegidos.size()) < tope)
                elegidos.push_back(x);
        boost::json::object o;
        o["Es"] = similares->at("Es");
        o["Similares"] = std::move(elegidos);
        return Respuesta::sobre(o);
    });

    s.ruta(Base::api, "GET", u"/api/compendio/documento/{n}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto id = numero(p.parametro(u"n"_s));
        const auto encontrada = id ? resolucion(*id) : std::nullopt;
        if (!encontrada || (soloRevisadas(p) && !revisada(*id)))
            return Respuesta::sobre(nullptr);
        boost::json::object o;
        if (const auto *url = encontrada->second->if_contains("DocumentoUrl"))
            o["DocumentoUrl"] = *url;
        return Respuesta::sobre(o);
    });
}

} // namespace prueba
