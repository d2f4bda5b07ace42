#pragma once

#include "tema/letra.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTextCharFormat>

class QTextCursor;

namespace tavia {

// The service's markup patterns are written for ECMAScript, whose \s, "." and "$" differ from
// PCRE2's: without Unicode properties PCRE2's \s knows only the ASCII blanks (a no-break space
// is not one), its "." takes a carriage return, and its "$" also matches before a final newline.
// These spell the ECMAScript meanings out for QRegularExpression.
namespace ecma {

// The inside of a character class holding exactly ECMAScript's \s.
const QString &blancos();
// ECMAScript's \s as a class, and its "." (anything but a line terminator).
const QString &s();
const QString &punto();
// The end of the text: PCRE2's "\z" is ECMAScript's "$" without the multiline flag.
inline constexpr QStringView fin = u"\\z";

bool esBlanco(QChar c);
// Blanks of ECMAScript's \s removed from both ends.
QString recortar(QStringView t);
// Nothing but ECMAScript blanks (or nothing at all).
bool enBlanco(QStringView t);

} // namespace ecma

// Whether no character of `texto` is written right to left, so that along a line of it each letter
// stands after the letters before it, wherever the line is cut or whatever follows it.
bool deIzquierdaADerecha(QStringView texto);

// The inline marks of the service's texts: **bold**, *italic* or _italic_, and `code`. Marks do not
// nest; an unclosed one is plain text.
namespace marcas {

enum class Marca { ninguna, negrita, cursiva, codigo };

struct Pieza {
    Marca marca = Marca::ninguna;
    QString texto; // without the marks' own characters

    bool operator==(const Pieza &) const = default;
};

// The text cut at its marks, left to right without overlap; empty plain pieces are left out.
QList<Pieza> partir(const QString &texto);

// The format of plain text in `base`.
QTextCharFormat formato(const Estilo &base, const Colores &c);
// The format of a mark's inner text over the format of the text around it, whose size is
// `base.tamano`: bold is weight 700 in the ink colour, code is Space Mono one size smaller in the
// colour around it, italic is italic.
QTextCharFormat formatoDe(Marca m, const QTextCharFormat &alrededor, const Estilo &base, const Colores &c);

// Writes the text with its marks at the cursor; nothing is read as markup but the marks.
void escribir(QTextCursor &cursor, const QString &texto, const QTextCharFormat &alrededor, const Estilo &base,
              const Colores &c);

} // namespace marcas

} // namespace tavia
