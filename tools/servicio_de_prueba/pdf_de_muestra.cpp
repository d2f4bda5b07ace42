// Small valid PDFs in Spanish for the fake's documents and reports, written by hand so that
// every offset is exact and no real document is ever copied.
#include "pdf_de_muestra.h"

#include <QCryptographicHash>

#include <array>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

// Text in the standard Helvetica font's WinAnsi encoding, escaped for a PDF string.
QByteArray enPdf(const QString &s) {
    // "ñ" (U+00F1) becomes the single byte F1, because that part of the encoding matches Latin-1.
    // The four signs named below lie outside it and need their own codes; other characters above
    // U+00FF come out as "?". Escaping comes last, so it sees the final byte.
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

// The width is counted in characters, not in points. With 95, a line of 90 still takes a word of 4
// (90 + 1 + 4), while one of 5 starts a new line. A word longer than the width is not split but
// gets a line of its own, and a blank paragraph gives no lines.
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

// RC4, the cipher of the standard security handler's revision 2.
QByteArray rc4(const QByteArray &clave, const QByteArray &datos) {
    std::array<quint8, 256> e{};
    for (int i = 0; i < 256; ++i)
        e[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + e[i] + quint8(clave[i % clave.size()])) & 0xFF;
        std::swap(e[i], e[j]);
    }
    QByteArray r(datos.size(), Qt::Uninitialized);
    for (qsizetype k = 0, i = 0, j = 0; k < datos.size(); ++k) {
        i = (i + 1) & 0xFF;
        j = (j + e[i]) & 0xFF;
        std::swap(e[i], e[j]);
        r[k] = char(quint8(datos[k]) ^ e[(e[i] + e[j]) & 0xFF]);
    }
    return r;
}

QByteArray md5(const QByteArray &b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Md5);
}

// What the standard security handler needs to lock a file with a password (revision 2, 40-bit
// keys): the /Encrypt dictionary, the file's /ID, and the key of each object's streams.
struct Cerrojo {
    QByteArray diccionario;
    QByteArray id;
    QByteArray clave;

    explicit Cerrojo(const QByteArray &usuario, const QByteArray &dueno) {
        static const QByteArray relleno =
            QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
        // Every password is brought to exactly 32 bytes: a short one is completed with the filler
        // and a long one is cut.
        const auto rellenar = [](const QByteArray &c) { return QByteArray(c + relleno).left(32); };
        // The /O entry: the user password encrypted with a key made from the owner's. It has to
        // come first because the file's key below is computed from it.
        const QByteArray o = rc4(md5(rellenar(dueno)).left(5), rellenar(usuario));
        // Printing allowed, nothing else; the top bits set as the format asks.
        const qint32 permisos = qint32(0xFFFFFFC4u);
        // The permissions enter the key as four bytes, lowest first: C4 FF FF FF. The dictionary
        // writes the same value as a signed decimal, -60, and a reader rebuilds the key from that
        // number, so the two must agree.
        QByteArray p(4, '\0');
        for (int i = 0; i < 4; ++i)
            p[i] = char((quint32(permisos) >> (8 * i)) & 0xFF);
        id = md5("documento protegido del servicio de prueba");
        // A reader repeats this calculation with the password it is given, together with /O, /P
        // and the first part of /ID. Changing one of them without the others would leave the file
        // impossible to open.
        clave = md5(rellenar(usuario) + o + p + id).left(5);
        // The /U entry lets a reader check a password: it encrypts the same filler with its own
        // key and compares the results.
        const QByteArray u = rc4(clave, relleno);
        diccionario = "<< /Filter /Standard /V 1 /R 2 /Length 40 /O <" + o.toHex() + "> /U <" + u.toHex() +
                      "> /P " + QByteArray::number(permisos) + " >>";
    }
    // Each object has its own key: the 5 bytes of the file's key, the low 3 bytes of the object's
    // number and 2 bytes for generation 0. From the MD5 of those 10 bytes the first 10 are used.
    // `objeto` must therefore be the number the stream really gets in the file.
    QByteArray cifrar(qsizetype objeto, const QByteArray &datos) const {
        QByteArray k = clave;
        k.append(char(objeto & 0xFF)).append(char((objeto >> 8) & 0xFF)).append(char((objeto >> 16) & 0xFF));
        k.append('\0').append('\0');
        return rc4(md5(k).left(10), datos);
    }
};

// Declared early because the public functions below come before its body; a null `cerrojo` means a
// file without a password.
QByteArray escribir(const QString &titulo, const QList<QStringList> &paginas, bool espaciarParrafos,
                    const QList<int> &sinTexto, const Cerrojo *cerrojo);

} // namespace

QByteArray pdfDeMuestra(const QString &titulo, const QList<QStringList> &paginas, bool espaciarParrafos) {
    return pdfConPaginasSinTexto(titulo, paginas, espaciarParrafos, {});
}

QByteArray pdfConPaginasSinTexto(const QString &titulo, const QList<QStringList> &paginas,
                                 bool espaciarParrafos, const QList<int> &sinTexto) {
    return escribir(titulo, paginas, espaciarParrafos, sinTexto, nullptr);
}

QByteArray pdfConClave(const QString &titulo, const QList<QStringList> &paginas, const QByteArray &clave) {
    // The owner password differs from the user's, and either can open the file in a reader that
    // supports both.
    const Cerrojo cerrojo(clave, clave + "-dueno");
    return escribir(titulo, paginas, true, {}, &cerrojo);
}

namespace {

QByteArray escribir(const QString &titulo, const QList<QStringList> &paginas, bool espaciarParrafos,
                    const QList<int> &sinTexto, const Cerrojo *cerrojo) {
    // The bytes above 127 in the second line tell transfer programs that the file is binary.
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> desplazamientos;
    // Objects are numbered by the order in which they are written, from 1. The offset must be
    // noted before the text is appended, as the cross-reference table points at the start of "N 0
    // obj".
    auto objeto = [&](const QByteArray &cuerpo) {
        desplazamientos.append(pdf.size());
        pdf += QByteArray::number(desplazamientos.size()) + " 0 obj\n" + cuerpo + "\nendobj\n";
    };
    // A content stream, locked with its object's key when the file has a password.
    auto flujo = [&](const QByteArray &contenido) {
        // The stream has not been written yet, so its number is the current count plus one. Only
        // streams need locking: the other objects hold no text strings, and the format leaves
        // /Encrypt and /ID readable.
        const QByteArray datos = cerrojo ? cerrojo->cifrar(desplazamientos.size() + 1, contenido) : contenido;
        objeto("<< /Length " + QByteArray::number(datos.size()) + " >>\nstream\n" + datos + "\nendstream");
    };
    const qsizetype n = paginas.size();
    QByteArray hijos;
    // Page references are written before the pages exist, so the numbering is fixed beforehand: 1
    // catalog, 2 page tree, 3 font, then a page and its content in turn. Page i is object 4 + 2i
    // and its content 5 + 2i, so the second page is 6 and 7. Adding an object before the pages
    // means changing both formulas.
    for (qsizetype i = 0; i < n; ++i)
        hijos += QByteArray::number(4 + 2 * i) + " 0 R ";
    objeto("<< /Type /Catalog /Pages 2 0 R >>");
    objeto("<< /Type /Pages /Kids [" + hijos.trimmed() + "] /Count " + QByteArray::number(n) + " >>");
    objeto("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype i = 0; i < n; ++i) {
        objeto("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents " +
               QByteArray::number(5 + 2 * i) + " 0 R >>");
        // The page still needs its entry in `paginas`, which sets the page count, but the entry's
        // paragraphs are ignored.
        if (sinTexto.contains(int(i))) {
            // A scanned page without its text: only a grey frame where the picture would be.
            flujo("0.85 g 56 120 483 640 re f");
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
        flujo(contenido);
    }
    QByteArray cifrado;
    if (cerrojo) {
        // Written last so that it does not shift the page numbers: with two pages it is object 8.
        // Its own text is not encrypted, since a reader needs it to work out the key.
        objeto(cerrojo->diccionario);
        cifrado = " /Encrypt " + QByteArray::number(desplazamientos.size()) + " 0 R /ID [<" +
                  cerrojo->id.toHex() + "> <" + cerrojo->id.toHex() + ">]";
    }
    const qsizetype xref = pdf.size();
    // The count includes entry 0, the head of the free list, which is why it is one more than the
    // objects written. Each entry must take exactly 20 bytes, including the blank before the line
    // feed, because readers jump to an entry by multiplying.
    pdf += "xref\n0 " + QByteArray::number(desplazamientos.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype d : desplazamientos)
        pdf += QByteArray::number(d).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(desplazamientos.size() + 1) + " /Root 1 0 R" + cifrado +
           " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

QByteArray pdfLargo() {
    // Built at the first call by a function run in place; later calls return the same bytes.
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
            // Pages 50, 100, 150, 200, 250 and 300 are blank, and page 7 too, so that one appears
            // near the start.
            if ((i + 1) % 50 == 0 || i == 6) {
                sinTexto.append(i);
                paginas.append(QStringList{});
                continue;
            }
            const QString tema = temas[i % temas.size()];
            QStringList parrafos;
            for (int k = 0; k < 4; ++k) {
                // The number depends on the page's position, so blank pages leave gaps: page 6
                // ends with article 24 and page 8 begins with 29. This lets a test work out which
                // page holds an article.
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
