// The public web site: official documents of norms, rulings and gazette issues as small generated
// PDFs in Spanish. Like the real site, it serves no one who shows the application's identity or a
// session.
#include "servicio.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace prueba {

std::optional<QString> nombreDeLaNorma(ServicioDePrueba &s, const QString &slug);

namespace {

// Text in the standard Helvetica font's WinAnsi encoding, escaped for a PDF string.
QByteArray enPdf(const QString &s) {
    QByteArray r;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        char b = '?';
        if (u == u'…')
            b = '\x85';
        else if (u == u'—')
            b = '\x97';
        else if (u == u'“')
            b = '\x93';
        else if (u == u'”')
            b = '\x94';
        else if (u < 0x100)
            b = static_cast<char>(u);
        if (b == '(' || b == ')' || b == '\\')
            r.append('\\');
        r.append(b);
    }
    return r;
}

QStringList partir(const QString &parrafo, int ancho) {
    QStringList lineas;
    QString linea;
    for (const auto &palabra : parrafo.split(u' ', Qt::SkipEmptyParts)) {
        if (!linea.isEmpty() && linea.size() + 1 + palabra.size() > ancho) {
            lineas.append(linea);
            linea.clear();
        }
        linea += (linea.isEmpty() ? QString() : u" "_s) + palabra;
    }
    if (!linea.isEmpty())
        lineas.append(linea);
    return lineas;
}

} // namespace

// A small valid PDF: one page per entry of `paginas`, each a title and its paragraphs.
QByteArray pdfDeMuestra(const QString &titulo, const QList<QStringList> &paginas) {
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> desplazamientos;
    auto objeto = [&](const QByteArray &cuerpo) {
        desplazamientos.append(pdf.size());
        pdf += QByteArray::number(desplazamientos.size()) + " 0 obj\n" + cuerpo + "\nendobj\n";
    };
    const qsizetype n = paginas.size();
    QByteArray hijos;
    for (qsizetype i = 0; i < n; ++i)
        hijos += QByteArray::number(4 + 2 * i) + " 0 R ";
    objeto("<< /Type /Catalog /Pages 2 0 R >>");
    objeto("<< /Type /Pages /Kids [" + hijos.trimmed() + "] /Count " + QByteArray::number(n) + " >>");
    objeto("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype i = 0; i < n; ++i) {
        objeto("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents " + QByteArray::number(5 + 2 * i) + " 0 R >>");
        QByteArray contenido = "BT /F1 14 Tf 16 TL 56 780 Td (" + enPdf(titulo) + ") Tj T* T* /F1 10 Tf 13 TL\n";
        for (const auto &parrafo : paginas[i]) {
            for (const auto &linea : partir(parrafo, 95))
                contenido += "(" + enPdf(linea) + ") ' \n";
            contenido += "T*\n";
        }
        contenido += "ET /F1 8 Tf BT 56 40 Td (" +
                     enPdf(u"Página %1 de %2 — documento de muestra del servicio de prueba"_s.arg(i + 1).arg(n)) +
                     ") Tj ET";
        objeto("<< /Length " + QByteArray::number(contenido.size()) + " >>\nstream\n" + contenido + "\nendstream");
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(desplazamientos.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype d : desplazamientos)
        pdf += QByteArray::number(d).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(desplazamientos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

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
    const QString titular = titularDe(s, carpeta, base);
    if (titular.isEmpty())
        return html(404, u"No encontramos el documento."_s);
    QList<QStringList> paginas;
    paginas.append({u"Documento de muestra generado por el servicio de prueba de TavIA. No es una copia del "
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
    // Norms, court rulings, gazette issues and consultation extracts.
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
