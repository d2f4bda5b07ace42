#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

namespace tavia {

// Qt lays out a run of letters with nowhere to break in time that grows with the square of the run:
// each line looks for a break through the rest of the run before it breaks it anywhere, so a word
// of a megabyte from the service would hold the window for minutes. No line holds this many
// letters; a run longer than that gets a zero-width space after every this many, a break within
// reach of each line. Words of ordinary length are left as they are.
inline constexpr qsizetype kLetrasSinCorte = 256;

// `texto` with those breaks. `sinCorte`, when given, holds the letters with no break since the
// last one in the text laid out before `texto` on the same line (0 at a paragraph's start), and
// comes back with the count at the end of `texto`, so that a run split over several pieces is
// counted whole. `donde`, when given, gets the positions in `texto` before which a break went.
QString conCortes(const QString &texto, qsizetype *sinCorte = nullptr, QList<qsizetype> *donde = nullptr);

// A position in a text as it stands in the same text with breaks put before `donde` (sorted).
qsizetype trasLosCortes(qsizetype posicion, const QList<qsizetype> &donde);

// Format ranges over a text, moved to the same text with breaks put before `donde`.
QList<QTextLayout::FormatRange> trasLosCortes(QList<QTextLayout::FormatRange> formatos,
                                              const QList<qsizetype> &donde);

// The text a reader copies: without the breaks conCortes puts in.
QString sinCortes(QString texto);

} // namespace tavia
