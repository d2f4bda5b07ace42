#pragma once

#include "piezas/marcas.h"

#include <QRegularExpression>
#include <QString>

namespace tavia::chat {

// A pattern written for ECMAScript, as the answers' conventions are, turned into PCRE2's terms:
// "\s" becomes ECMAScript's blanks (inside a class too) and an unescaped "." outside a class
// leaves line terminators out. Everything else is the same in both.
inline QString patronEcma(QStringView p) {
    QString r;
    bool enClase = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'\\' && i + 1 < p.size()) {
            if (p[i + 1] == u's')
                r += enClase ? ecma::blancos() : ecma::s();
            else
                r += p.mid(i, 2);
            ++i;
        } else if (c == u'[' && !enClase) {
            enClase = true;
            r += c;
        } else if (c == u']' && enClase) {
            enClase = false;
            r += c;
        } else if (c == u'.' && !enClase) {
            r += ecma::punto();
        } else {
            r += c;
        }
    }
    return r;
}

inline QRegularExpression reEcma(QStringView p, QRegularExpression::PatternOptions o = {}) {
    return QRegularExpression(patronEcma(p), o);
}

} // namespace tavia::chat
