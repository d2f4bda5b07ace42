// Small valid PDFs in Spanish for the fake's documents and reports, written by hand so that
// every offset is exact and no real document is ever copied.
#include "pdf_de_muestra.h"

using namespace Qt::StringLiterals;

namespace prueba {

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

QByteArray pdfDeMuestra(const QString &titulo, const QList<QStringList> &paginas, bool espaciarParrafos) {
    return pdfConPaginasSinTexto(titulo, paginas, espaciarParrafos, {});
}

QByteArray pdfConPaginasSinTexto(const QString &titulo, const QList<QStringList> &paginas,
                                 bool espaciarParrafos, const QList<int> &sinTexto) {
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
               "/Contents " +
               QByteArray::number(5 + 2 * i) + " 0 R >>");
        if (sinTexto.contains(int(i))) {
            // A scanned page without its text: only a grey frame where the picture would be.
            const QByteArray marco = "0.85 g 56 120 483 640 re f";
            objeto("<< /Length " + QByteArray::number(marco.size()) + " >>\nstream\n" + marco +
                   "\nendstream");
            continue;
        }
        QByteArray contenido =
            "BT /F1 14 Tf 16 TL 56 780 Td (" + enPdf(titulo) + ") Tj T* T* /F1 10 Tf 13 TL\n";
        for (const auto &parrafo : paginas[i]) {
            for (const auto &linea : partir(parrafo, 95))
                contenido += "(" + enPdf(linea) + ") ' \n";
            if (espaciarParrafos)
                contenido += "T*\n";
        }
        contenido +=
            "ET /F1 8 Tf BT 56 40 Td (" +
            enPdf(u"Página %1 de %2 — documento de muestra del servicio de prueba"_s.arg(i + 1).arg(n)) +
            ") Tj ET";
        objeto("<< /Length " + QByteArray::number(contenido.size()) + " >>\nstream\n" + contenido +
               "\nendstream");
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(desplazamientos.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype d : desplazamientos)
        pdf += QByteArray::number(d).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(desplazamientos.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray pdfLargo() {
    static const QByteArray hecho = [] {
        static const QStringList temas{u"la acción de protección"_s,
                                       u"el año fiscal"_s,
                                       u"la compañía anónima"_s,
                                       u"los niños, niñas y adolescentes"_s,
                                       u"la señalización de caminos"_s,
                                       u"el diseño de las vías"_s,
                                       u"la expropiación por utilidad pública"_s,
                                       u"el dueño del predio"_s,
                                       u"la caducidad de la acción"_s};
        QList<QStringList> paginas;
        QList<int> sinTexto;
        for (int i = 0; i < 300; ++i) {
            if ((i + 1) % 50 == 0 || i == 6) {
                sinTexto.append(i);
                paginas.append(QStringList{});
                continue;
            }
            const QString tema = temas[i % temas.size()];
            QStringList parrafos;
            for (int k = 0; k < 4; ++k) {
                const int numero = i * 4 + k + 1;
                parrafos.append(
                    u"Art. %1.- De %2. Corresponde al Ministerio de Obras Públicas y a los municipios, en el "
                    u"ámbito de "
                    u"su competencia, velar por %2 conforme a este Título; la autoridad notificará al señor "
                    u"propietario o a su apoderado dentro del término de quince días, bajo pena de nulidad "
                    u"de lo "
                    u"actuado, y la ACCIÓN correspondiente prescribirá en cinco (5) años contados desde la "
                    u"notificación. El ñandú, la vicuña y demás especies del páramo serán protegidas al "
                    u"trazar "
                    u"las vías de acceso."_s.arg(numero)
                        .arg(tema));
            }
            paginas.append(parrafos);
        }
        return pdfConPaginasSinTexto(u"Registro Oficial No. 133 — Ley de Caminos (escaneo)"_s, paginas, true,
                                     sinTexto);
    }();
    return hecho;
}

} // namespace prueba
