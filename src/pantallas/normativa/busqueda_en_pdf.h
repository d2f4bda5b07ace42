#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTimer>

#include <optional>

class QPdfDocument;

namespace tavia::normativa {

// The pattern that finds what a person typed in a document: words joined by any run of blanks
// (line breaks included), each letter standing for its accented forms and written either way
// (precomposed or with combining marks), in any case. Empty when nothing but blanks was typed.
QString patronDeBusqueda(const QString &tecleado);

// What the search bar says: nothing for a blank field, "Buscando…" before the first match, the
// position among the matches (with "…" while it goes on), or "Sin resultados".
QString estadoDeBusqueda(const QString &campo, bool buscando, int coincidencias, int actual);

// Finds a pattern in a document's text, one page per turn of the event loop so typing never
// waits for a long document. Each page's text is read from the document once for the searcher's
// life, whatever is typed. Matches are kept in document order; their boxes are measured only for
// the pages that are painted.
class BuscadorDePdf : public QObject {
    Q_OBJECT
public:
    struct Coincidencia {
        int pagina = 0;
        qsizetype desde = 0;
        qsizetype largo = 0;
    };

    explicit BuscadorDePdf(QPdfDocument *documento, QObject *padre = nullptr);

    // Starts a search for `patron` (from patronDeBusqueda), replacing the running one; the empty
    // pattern finds nothing.
    void buscar(const QString &patron);
    // Drops the matches and their highlights.
    void limpiar();
    void siguiente();
    void anterior();

    const QList<Coincidencia> &coincidencias() const { return _coincidencias; }
    // The current match, -1 when none.
    int actual() const { return _actual; }
    bool buscando() const { return _timer.isActive(); }
    // The boxes of a page's matches, in page points, each with whether it is the current one.
    QList<std::pair<QRectF, bool>> cajasDe(int pagina);
    // The box of the current match, in page points.
    std::optional<std::pair<int, QRectF>> cajaActual();
    // How many pages had their text read (once each, at most).
    int paginasLeidas() const { return _leidas; }

Q_SIGNALS:
    void cambio();
    // The current match moved; the view brings it into sight.
    void irA(int pagina, QRectF caja);

private:
    void _paso();
    const QString &_textoDe(int pagina);
    QList<QRectF> _cajasDe(const Coincidencia &c);
    void _mover(int paso);

    QPointer<QPdfDocument> _documento;
    QList<std::optional<QString>> _textos;
    QRegularExpression _patron;
    QList<Coincidencia> _coincidencias;
    QHash<int, QList<QList<QRectF>>> _cajas; // per page, per match of that page in order
    QHash<int, int> _primeraDe;              // the index of each page's first match
    int _actual = -1;
    int _pagina = 0;
    int _leidas = 0;
    QTimer _timer;
};

} // namespace tavia::normativa
