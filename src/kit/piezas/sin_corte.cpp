#include "piezas/sin_corte.h"

#include <algorithm>

namespace tavia {

namespace {

constexpr char16_t kEspacioSinAncho = 0x200B;
// How far past the limit a break may wait for a place where it does not split a letter from its
// marks; a letter with more marks than this is split.
constexpr qsizetype kHolgura = 32;

// Whether a line may break after `c`. Spaces that glue their neighbours do not count.
bool cortaTras(QChar c) {
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
    case kEspacioSinAncho:
        return true;
    case QChar::Nbsp:
    case 0x2007: // figure space
    case 0x202F: // narrow no-break space
        return false;
    default:
        return c.category() == QChar::Separator_Space;
    }
}

// Whether a break may go right before `c`: never inside a surrogate pair, and not between a
// letter and the marks or joiner that belong to it unless it has waited long enough.
bool puedeIrAntes(QChar c, qsizetype esperado) {
    if (c.isLowSurrogate())
        return false;
    if (esperado >= kHolgura)
        return true;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        return c.unicode() != 0x200D; // zero-width joiner
    }
}

} // namespace

QString conCortes(const QString &texto, qsizetype *sinCorte, QList<qsizetype> *donde) {
    qsizetype n = sinCorte ? *sinCorte : 0;
    // The usual case: no run can reach the limit.
    if (n + texto.size() <= kLetrasSinCorte) {
        for (const QChar c : texto)
            n = cortaTras(c) ? 0 : n + 1;
        if (sinCorte)
            *sinCorte = n;
        return texto;
    }
    QString r;
    qsizetype copiado = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (n >= kLetrasSinCorte && puedeIrAntes(c, n - kLetrasSinCorte)) {
            if (r.isNull())
                r.reserve(texto.size() + texto.size() / kLetrasSinCorte + 1);
            r.append(QStringView(texto).sliced(copiado, i - copiado));
            r.append(QChar(kEspacioSinAncho));
            copiado = i;
            if (donde)
                donde->append(i);
            n = 0;
        }
        n = cortaTras(c) ? 0 : n + 1;
    }
    if (sinCorte)
        *sinCorte = n;
    if (r.isNull())
        return texto;
    r.append(QStringView(texto).sliced(copiado));
    return r;
}

qsizetype trasLosCortes(qsizetype posicion, const QList<qsizetype> &donde) {
    return posicion + (std::lower_bound(donde.cbegin(), donde.cend(), posicion) - donde.cbegin());
}

QList<QTextLayout::FormatRange> trasLosCortes(QList<QTextLayout::FormatRange> formatos,
                                              const QList<qsizetype> &donde) {
    if (donde.isEmpty())
        return formatos;
    for (QTextLayout::FormatRange &f : formatos) {
        const qsizetype inicio = trasLosCortes(f.start, donde);
        f.length = int(trasLosCortes(qsizetype(f.start) + f.length, donde) - inicio);
        f.start = int(inicio);
    }
    return formatos;
}

QString sinCortes(QString texto) {
    texto.remove(QChar(kEspacioSinAncho));
    return texto;
}

} // namespace tavia
