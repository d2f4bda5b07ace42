#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The block markup of the assistant's answers: paragraphs, headings, lists, quotes and tables, cut
// from the answer's lines. Pure functions, so that any text can be fed to them.
namespace tavia::chat {

// The kinds of block, in this order.
enum class Clase { parrafo, titulo, lista, cita, tabla };

struct Trozo {
    Clase clase = Clase::parrafo;
    // The paragraph's lines, the heading's one line, the list's items or the quote's lines.
    QStringList lineas;
    bool numerada = false; // lists only
    // One per list item: its number as written, "" in a bullet list.
    QStringList numeros;
    // A table's rows of cell texts, header first.
    QList<QStringList> filas;

    bool operator==(const Trozo &) const = default;
};

// The blocks of the given lines.
QList<Trozo> trozos(const QStringList &lineas);

// The cells of a table row: trimmed, one bar taken off each end, cut at the bars, each trimmed.
QStringList celdasDeLaFila(const QString &linea);

// While an answer is being written a bold mark may be open: with an odd number of "**" (counted
// left to right without overlap) the last one goes.
QString sinMarcaAbierta(const QString &texto);

} // namespace tavia::chat
