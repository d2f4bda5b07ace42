// Single cases of the case-law corpus: the case with its rulings, the short card of a ruling,
// similar cases, a ruling's document address and the case report.
#include "compendio_causas.h"
#include "pdf_de_muestra.h"
#include "servicio.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

bool soloRevisadas(const Peticion &p) {
    return p.enConsulta(u"soloRevisadas"_s) != u"false";
}

// What the service shows of a record: without the fake's own "_" keys.
boost::json::value publico(const boost::json::value &v) {
    if (const auto *o = v.if_object()) {
        boost::json::object r;
        for (const auto &e : *o)
            if (!e.key().starts_with('_'))
                r[e.key()] = publico(e.value());
        return r;
    }
    if (const auto *a = v.if_array()) {
        boost::json::array r;
        for (const auto &e : *a)
            r.push_back(publico(e));
        return r;
    }
    return v;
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
        const auto encontrada = resolucionDelCorpus(*id);
        if (!encontrada || (soloRevisadas(p) && !revisada(*id)))
            return Respuesta::sobre(nullptr);
        const auto *c = encontrada->causa;
        const auto *r = encontrada->resolucion;
        boost::json::object f;
        f["Causa"] = c->at("Causa");
        if (const QString sentido = sentidoDeLaResolucion(*r); !sentido.isEmpty())
            f["Sentido"] = texto(sentido);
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
        const auto *c = causaDelCorpus(p.parametro(u"id"_s));
        if (!c)
            return Respuesta::sobre(nullptr);
        boost::json::object copia = publico(*c).as_object();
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
        const auto *c = causaDelCorpus(id);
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
        bool ok = false;
        const qsizetype tope = p.enConsulta(u"tope"_s).toLongLong(&ok);
        const auto similares = similaresDe(p.parametro(u"id"_s), p.enConsulta(u"eje"_s), ok ? tope : 12);
        if (const auto *rechazo = std::get_if<QString>(&similares))
            return Respuesta::rechazo(*rechazo);
        return Respuesta::sobre(std::get<boost::json::object>(similares));
    });

    s.ruta(Base::api, "GET", u"/api/compendio/documento/{n}"_s, [&s](const Peticion &p) {
        if (auto r = s.exigirSesion(p))
            return *r;
        const auto id = numero(p.parametro(u"n"_s));
        const auto encontrada = id ? resolucionDelCorpus(*id) : std::nullopt;
        if (!encontrada || (soloRevisadas(p) && !revisada(*id)))
            return Respuesta::sobre(nullptr);
        boost::json::object o;
        if (const auto *url = encontrada->resolucion->if_contains("DocumentoUrl"))
            o["DocumentoUrl"] = *url;
        return Respuesta::sobre(o);
    });
}

} // namespace prueba
