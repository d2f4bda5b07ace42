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

// The same, where the pages listed in `sinTexto` (0-based) carry no text at all, as scanned
// pages that were never read.
QByteArray pdfConPaginasSinTexto(const QString &titulo, const QList<QStringList> &paginas,
                                 bool espaciarParrafos, const QList<int> &sinTexto);

// The same pages locked with a user password (the standard security handler, 40-bit RC4): a reader
// opens it only when given `clave`.
QByteArray pdfConClave(const QString &titulo, const QList<QStringList> &paginas, const QByteArray &clave);

// A 300-page gazette in Spanish (accents, "ñ", phrases that run over a line break), seven of
// whose pages have no text. Made once per process.
QByteArray pdfLargo();

} // namespace prueba
