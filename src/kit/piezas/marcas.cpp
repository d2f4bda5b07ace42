/*
 * Cuts a text at its inline marks and writes it through a text cursor, each piece in its own
 * character format. The blanks of ECMAScript are spelled out once for regular expressions and once
 * for direct character tests, and the mark pattern is built from the first. Writing starts with
 * partir, whose pieces formatoDe then formats one by one. The test for right-to-left characters
 * stands apart from the marks.
 */
#include "piezas/marcas.h"
#include "piezas/sin_corte.h"

#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace tavia {

namespace ecma {

// Regex escapes without brackets, so that partir can also put them inside a negated class.
// esBlanco lists the same characters by hand: change both together.
const QString &blancos() {
    // WhiteSpace and LineTerminator of ECMAScript: tab, line tab, form feed, space, no-break
    // space, the byte order mark, every space separator, and the four line ends.
    static const QString b = u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
                             u"\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"_s;
    return b;
}

const QString &s() {
    static const QString r = u"["_s + blancos() + u"]"_s;
    return r;
}

const QString &punto() {
    static const QString r = u"[^\\n\\r\\x{2028}\\x{2029}]"_s;
    return r;
}

bool esBlanco(QChar c) {
    switch (c.unicode()) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

// On a text of blanks the first loop takes a up to b, the second does not run, and the slice is
// empty.
QString recortar(QStringView t) {
    qsizetype a = 0;
    qsizetype b = t.size();
    while (a < b && esBlanco(t[a]))
        ++a;
    while (b > a && esBlanco(t[b - 1]))
        --b;
    return t.sliced(a, b - a).toString();
}

bool enBlanco(QStringView t) {
    for (QChar c : t)
        if (!esBlanco(c))
            return false;
    return true;
}

} // namespace ecma

bool deIzquierdaADerecha(QStringView texto) {
    // Decoded to UCS-4 first, since a surrogate half on its own would not give the direction of a
    // letter beyond U+FFFF.
    for (const char32_t c : texto.toUcs4())
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return false;
        default:
            break;
        }
    return true;
}

namespace marcas {

QList<Pieza> partir(const QString &texto) {
    // The italic forms refuse a blank after the opening mark, so "2 * 3 * 4" stays plain; bold and
    // code accept one.
    static const QRegularExpression patron(u"(\\*\\*[^*]+\\*\\*|\\*[^*"_s + ecma::blancos() +
                                           u"][^*]*\\*|_[^_"_s + ecma::blancos() + u"][^_]*_|`[^`]+`)"_s);
    QList<Pieza> r;
    qsizetype desde = 0;
    auto it = patron.globalMatch(texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype inicio = m.capturedStart();
        // For "a **b** c" the match starts at 2: "a " goes out plain, "b" bold, desde becomes 7
        // and " c" is left for the tail.
        if (inicio > desde)
            r.append({Marca::ninguna, texto.sliced(desde, inicio - desde)});
        const QStringView hallado = m.capturedView();
        if (hallado.startsWith(u"**"))
            r.append({Marca::negrita, hallado.sliced(2, hallado.size() - 4).toString()});
        else if (hallado.startsWith(u'`'))
            r.append({Marca::codigo, hallado.sliced(1, hallado.size() - 2).toString()});
        else
            r.append({Marca::cursiva, hallado.sliced(1, hallado.size() - 2).toString()});
        desde = m.capturedEnd();
    }
    if (desde < texto.size())
        r.append({Marca::ninguna, texto.sliced(desde)});
    return r;
}

QTextCharFormat formato(const Estilo &base, const Colores &c) {
    QTextCharFormat f;
    f.setFont(base.fuente);
    f.setForeground(base.colorEn(c, c.texto));
    return f;
}

QTextCharFormat formatoDe(Marca m, const QTextCharFormat &alrededor, const Estilo &base, const Colores &c) {
    QTextCharFormat f = alrededor;
    switch (m) {
    case Marca::ninguna:
        break;
    case Marca::negrita:
        f.setFontWeight(700);
        f.setForeground(c.tinta);
        break;
    case Marca::cursiva:
        f.setFontItalic(true);
        break;
    case Marca::codigo: {
        const Estilo mono = Letra::mono(base.tamano - 1, {.em = 0, .peso = 400});
        // Replaces every font property, weight and slant included, while the foreground of
        // `alrededor` stays.
        f.setFont(mono.fuente, QTextCharFormat::FontPropertiesAll);
        break;
    }
    }
    return f;
}

void escribir(QTextCursor &cursor, const QString &texto, const QTextCharFormat &alrededor, const Estilo &base,
              const Colores &c) {
    // Declared outside the loop so that what conCortes leaves in it passes from one piece to the
    // next across a mark.
    qsizetype sinCorte = 0;
    for (const Pieza &p : partir(texto))
        cursor.insertText(conCortes(p.texto, &sinCorte), formatoDe(p.marca, alrededor, base, c));
}

} // namespace marcas

} // namespace tavia
