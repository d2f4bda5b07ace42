// The public web site: official documents of norms, rulings and gazette issues as small generated
// PDFs in Spanish. Like the real site, it serves no one who shows the application's identity or a
// session.
#include "pdf_de_muestra.h"
#include "servicio.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace prueba {

std::optional<QString> nombreDeLaNorma(ServicioDePrueba &s, const QString &slug);

namespace {

Respuesta html(int estado, const QString &texto) {
    Respuesta r;
    r.estado = estado;
    r.tipo = "text/html; charset=utf-8";
    r.cuerpo = (u"<!DOCTYPE html><html lang=\"es\"><head><title>TavIA</title></head><body><p>"_s + texto +
                u"</p></body></html>"_s)
                   .toUtf8();
    return r;
}

QString titularDe(ServicioDePrueba &s, const QString &carpeta, const QString &base) {
    if (carpeta == u"normativa")
        return nombreDeLaNorma(s, base).value_or(QString());
    static const QRegularExpression sentencia(u"^sentencia-(\\d+)-(\\d+)-([a-z]+)-(\\d+)$"_s);
    if (carpeta == u"corte") {
        const auto m = sentencia.match(base);
        if (m.hasMatch())
            return u"Corte Constitucional del Ecuador — Sentencia No. %1-%2-%3/%4"_s.arg(
                m.captured(1), m.captured(2), m.captured(3).toUpper(), m.captured(4));
        return {};
    }
    static const QRegularExpression numero(u"^\\d+$"_s);
    if (carpeta == u"registro-oficial" && numero.match(base).hasMatch())
        return u"Registro Oficial No. %1"_s.arg(base);
    // The gazette issues that norms and wordings name as where they were published.
    static const QRegularExpression suplemento(u"^ro-suplemento-(\\d+)$"_s);
    if (const auto m = suplemento.match(base); carpeta == u"registro" && m.hasMatch())
        return u"Registro Oficial, Suplemento No. %1"_s.arg(m.captured(1));
    if (carpeta == u"sentencias")
        return u"Sentencia del proceso "_s + base;
    if (carpeta == u"consultas")
        return base.startsWith(u"extracto-"_s) ? u"Extracto de la absolución de consulta "_s + base.mid(9)
                                               : u"Absolución de consulta "_s + base;
    return {};
}

} // namespace

namespace {

Respuesta documento(ServicioDePrueba &s, const Peticion &p, const QString &carpeta, const QString &archivo) {
    for (const char *h : {"ClientId", "ClientSecret", "AuthToken", "CurrentOrganizationId"})
        if (p.cabecera(h))
            return html(403, u"El sitio público no atiende solicitudes con credenciales de la aplicación."_s);
    if (!archivo.endsWith(u".pdf"_s))
        return html(404, u"No encontramos el documento."_s);
    const QString base = archivo.chopped(4);
    if (carpeta == u"escaneos" && base == u"registro-oficial-133-1964") {
        Respuesta r;
        r.tipo = "application/pdf";
        r.cuerpo = pdfLargo();
        r.cabeceras.append({"Content-Disposition", "attachment; filename=\"" + archivo.toUtf8() + "\""});
        return r;
    }
    if (carpeta == u"escaneos" && base == u"registro-oficial-con-clave") {
        // Locked with the password "clave": a reader that is not given it cannot open it.
        Respuesta r;
        r.tipo = "application/pdf";
        r.cuerpo =
            pdfConClave(u"Registro Oficial con clave"_s,
                        {{u"Este ejemplar del servicio de prueba solo se abre con su clave."_s}}, "clave");
        r.cabeceras.append({"Content-Disposition", "attachment; filename=\"" + archivo.toUtf8() + "\""});
        return r;
    }
    const QString titular = titularDe(s, carpeta, base);
    if (titular.isEmpty())
        return html(404, u"No encontramos el documento."_s);
    QList<QStringList> paginas;
    paginas.append(
        {u"Documento de muestra generado por el servicio de prueba de TavIA. No es una copia del "
         u"documento oficial ni tiene valor legal."_s,
         u"Título: "_s + titular + u'.',
         u"Este texto sirve para comprobar la descarga, el visor y la búsqueda dentro del documento: "
         u"prescripción, caducidad, casación, debido proceso, motivación."_s});
    paginas.append({u"Segunda página. La jueza o el juez velará por el cumplimiento de las garantías del "
                    u"debido proceso y la tutela judicial efectiva."_s,
                    u"Fin del documento de muestra."_s});
    Respuesta r;
    r.tipo = "application/pdf";
    r.cuerpo = pdfDeMuestra(titular, paginas);
    r.cabeceras.append({"Content-Disposition", "attachment; filename=\"" + archivo.toUtf8() + "\""});
    return r;
}

} // namespace

void registrarDocumentos(ServicioDePrueba &s) {
    // Norms, court rulings, gazette issues and consultation extracts; "escaneos" holds the long
    // scanned gazette and one locked with a password.
    s.ruta(Base::sitio, "GET", u"/documentos/{carpeta}/{archivo}"_s, [&s](const Peticion &p) {
        return documento(s, p, p.parametro(u"carpeta"_s), p.parametro(u"archivo"_s));
    });
    // The rulings of the case law and the tax consultations' extracts, filed by year.
    for (const QString &carpeta : {u"sentencias"_s, u"consultas"_s})
        s.ruta(Base::sitio, "GET", u"/%1/{anio}/{archivo}"_s.arg(carpeta), [&s, carpeta](const Peticion &p) {
            return documento(s, p, carpeta, p.parametro(u"archivo"_s));
        });
}

} // namespace prueba
