#pragma once

#include "destino_citado.h"
#include "marcado.h"

#include "piezas/marcas.h"
#include "proxy/chat.h"

#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Which pieces of an answer become links and where each leads: the verified citations the service
// sent, found again in the drawn text by counting their occurrences in reading order, or, without
// them, article numbers and case numbers. Pure functions over the texts.
namespace tavia::chat {

// ---- Occurrences of the verified citations -----------------------------------------------------

struct Coincidencia {
    QString cita;
    qsizetype inicio = 0;

    bool operator==(const Coincidencia &) const = default;
};

// An occurrence of `cita` at `posicion` that is not part of a longer word or number: a citation
// that begins (ends) with a letter or digit needs something else, or nothing, before (after) it.
bool conBordes(QStringView texto, qsizetype posicion, const QString &cita);

// The occurrences of the citations in the text, in order, never overlapping: at each step the one
// that starts first, the longer (earlier in `citas`) on equal starts.
QList<Coincidencia> coincidencias(QStringView texto, const QStringList &citas);

// Where a verified link leads; none for an unknown kind or a missing field.
std::optional<DestinoCitado> destinoDeEnlace(const EnlaceComprobado &enlace);

// How many occurrences of each citation text were met.
using Vistas = QHash<QString, int>;

// One run of drawn text: a link when it has a destination.
struct Corrida {
    QString texto;
    std::optional<DestinoCitado> destino;

    bool operator==(const Corrida &) const = default;
};

class CuentaDeCitas;

// The verified links of one answer, by citation text and occurrence number. Built from the whole
// final answer text, at once or a part at a time.
class LoComprobado {
public:
    LoComprobado(const QString &texto, const QList<EnlaceComprobado> &enlaces);
    // Nothing read yet: `leer` reads the text a part at a time.
    struct PorPartes {};
    LoComprobado(const QString &texto, const QList<EnlaceComprobado> &enlaces, PorPartes);
    LoComprobado(LoComprobado &&) noexcept;
    LoComprobado &operator=(LoComprobado &&) noexcept;
    ~LoComprobado();

    // Reads on until the whole text is read, true then, or until `agotado` says to stop, false
    // then: it is asked after each step, so every call reads something. Until it is all read, no
    // occurrence leads anywhere.
    bool leer(const std::function<bool()> &agotado = {});
    bool leido() const { return !_lectura; }

    // The distinct citation texts of the links that lead somewhere, longest first.
    const QStringList &citas() const { return _citas; }
    // The destination of occurrence k of the citation, or none.
    std::optional<DestinoCitado> destinoDe(const QString &cita, int k) const;
    // A counter over drawn text starting from the given counts. It refers to this index, which must
    // outlive it.
    CuentaDeCitas cuenta(const Vistas &inicio = {}) const;

private:
    QStringList _citas;
    // The destinations of the links that lead somewhere, and per citation the index among them of
    // each occurrence number's destination, -1 for none: a citation may occur thousands of times,
    // and every occurrence drawn asks for its own, so it is found by its number without a search.
    QList<DestinoCitado> _destinos;
    QHash<QString, QList<qint32>> _pares;
    // Where the reading stands, while it goes on.
    struct Lectura;
    std::unique_ptr<Lectura> _lectura;
};

// A running count of the verified citations met in the drawn text.
class CuentaDeCitas {
public:
    CuentaDeCitas(const LoComprobado &comprobado, Vistas inicio)
        : _comprobado(&comprobado), _vistas(std::move(inicio)) {}

    const Vistas &vistas() const { return _vistas; }
    // Counts the occurrences in the text without drawing anything.
    void avanzar(QStringView texto);
    // Cuts the text into plain runs and links, counting every occurrence, linked or not.
    QList<Corrida> partir(const QString &texto);

private:
    const LoComprobado *_comprobado = nullptr;
    Vistas _vistas;
};

// ---- Counting through the drawn text ------------------------------------------------------------

// One text of a block in drawing order, and whether its citations may become links (a table's
// header cells, its pills and the cells past the header's count, and a table inside a quote, are
// drawn without links or not drawn at all).
struct TextoDelTrozo {
    QString texto;
    bool enlazable = true;
    bool operator==(const TextoDelTrozo &) const = default;
};
// Every text of the block that holds answer text, in the order of the answer, so that the
// occurrences the drawing does not link still count: the service numbers occurrences over its own
// text, where they are all present.
QList<TextoDelTrozo> textosDelTrozo(const Trozo &trozo);
// The texts of the block that may hold links.
QStringList loQueSeEnlaza(const Trozo &trozo);
// Advances the counter over the block as its drawing does.
void contar(const Trozo &trozo, CuentaDeCitas &cuenta);

// ---- One piece of drawn text -------------------------------------------------------------------

// A run of drawn text with its inline mark, and where it leads when it is a link.
struct Tramo {
    marcas::Marca marca = marcas::Marca::ninguna;
    QString texto;
    std::optional<DestinoCitado> destino;

    bool operator==(const Tramo &) const = default;
};

// A piece of answer text cut at its marks, each plain, bold or italic piece linked: nothing while
// the answer is being written; with verified links (a counter is given) their occurrences; without
// them article and case numbers. Code is never linked, nor a text that is not `enlazable`, but the
// counter passes over them all.
QList<Tramo> tramosEnLinea(const QString &texto, bool escribiendo, const QList<DestinoCitado> &destinos,
                           CuentaDeCitas *cuenta, bool enlazable = true);

// ---- Without verified links --------------------------------------------------------------------

// The text cut into plain runs and links: article numbers lead to the one known destination with
// that number, case numbers to their ruling card.
QList<Corrida> enlazarSinComprobar(const QString &texto, const QList<DestinoCitado> &destinos);
// The numbers of the article lists cited in the text, in order, repeats included.
QStringList numerosCitados(const QString &texto);
// The numbers part of one article list cut into numbers and separators, in order.
QStringList trozosDeLaEnumeracion(const QString &numeros);

// What is known of the articles of a norm: true, false, or none when never asked.
using Existe = std::function<std::optional<bool>(const QString &norma, const QString &numero)>;
// The cited numbers of the turn's norm that no destination carries and nobody asked about yet.
QStringList numerosPorComprobar(const QString &texto, const QList<DestinoCitado> &destinos,
                                const QString &norma, const Existe &existe);
// The destinations followed by the articles of the turn's norm that the text cites, no destination
// carries and the service confirmed.
QList<DestinoCitado> conLosDeLaNorma(const QList<DestinoCitado> &destinos, const QString &norma,
                                     const QString &texto, const Existe &existe);

// ---- Sources confirmed by the verified links ----------------------------------------------------

bool estaComprobado(const DestinoCitado &destino, const QList<EnlaceComprobado> &enlaces);
// The destinations of the links, in the order they first appear in the answer, each once; a norm
// whose articles are linked is left out.
QList<DestinoCitado> destinosDeLoComprobado(const QList<EnlaceComprobado> &enlaces);

} // namespace tavia::chat
