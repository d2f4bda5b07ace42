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

// The blocks of a text that is written at its end, the same as trozos(texto.split('\n')), parsing
// again only what follows the last blank line it had already seen end: a blank line closes every
// block open before it, so nothing written after it changes the blocks before it. A text that is
// not the one before with more at its end is parsed whole.
class TrozosQueCrecen {
public:
    QList<Trozo> trozos(const QString &texto);
    // The same from block `desde` on: the blocks before it are those closed at the last call,
    // unchanged since (cerrados()); 0 when the text is not the one before with more at its end.
    QList<Trozo> trozosDesde(const QString &texto, qsizetype &desde);
    const QList<Trozo> &cerrados() const { return _trozos; }
    // How much of `texto` was parsed already, whole blocks up to a blank line.
    qsizetype hechoDe(const QString &texto) const { return texto.startsWith(_hecho) ? _hecho.size() : 0; }

private:
    // The start of the last text, whole lines up to and with a blank one, and its blocks.
    QString _hecho;
    QList<Trozo> _trozos;
};

// The cells of a table row: trimmed, one bar taken off each end, cut at the bars, each trimmed.
QStringList celdasDeLaFila(const QString &linea);

// While an answer is being written a bold mark may be open: with an odd number of "**" (counted
// left to right without overlap) the last one goes.
QString sinMarcaAbierta(const QString &texto);

// The same for a text written on: a text that starts with the last one given is looked through only
// past where the last look stopped, so that a word added costs the word.
class SinMarcaQueCrece {
public:
    QString operator()(const QString &texto);

private:
    QString _texto;
    qsizetype _cuantas = 0;
    qsizetype _ultima = -1;
    qsizetype _siguiente = 0; // where the next "**" is sought
};

} // namespace tavia::chat
