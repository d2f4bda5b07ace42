#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace prueba {

// A small valid PDF (Helvetica, WinAnsi text): one page per entry of `paginas`, each headed by
// `titulo` and followed by its paragraphs, wrapped to the page, and a page-number footer.
// `espaciarParrafos` leaves a blank line after each paragraph; without it they are lines.
QByteArray pdfDeMuestra(const QString &titulo, const QList<QStringList> &paginas,
                        bool espaciarParrafos = true);

} // namespace prueba
