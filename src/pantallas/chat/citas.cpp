/*
 * Finds citations in an answer's text and pairs occurrences with the place they lead to. With
 * verified links, LoComprobado numbers the occurrences over the whole text and notes which link
 * gives which one; CuentaDeCitas then goes through the drawn pieces, and the number it has reached
 * for a citation picks the destination. Pieces must therefore pass through the count once and in
 * the order of the text, including those drawn without links. Without verified links a pattern
 * finds article lists and trial numbers, and an article number is linked when a single known
 * destination carries it. The last functions turn the links into the list of sources, without
 * repeats.
 */
#include "citas.h"

#include "piezas/formato.h"
#include "piezas/marcas.h"
#include "piezas/tabla_del_chat.h"

#include <algorithm>
#include <QRegularExpression>
#include <QSet>
#include <utility>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

// ASCII digits only, so digits of other scripts do not pass; an empty text is not a number either.
bool sonDigitos(QStringView t) {
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Appends a run, joining plain text to a plain run before it.
void anadir(QList<Corrida> &r, const QString &texto, std::optional<DestinoCitado> destino = std::nullopt) {
    // Callers pass the gap between two citations without looking at its length; here the empty
    // ones drop out.
    if (texto.isEmpty())
        return;
    // A linked run is left alone: neither plain text nor a second link is joined to it, so each
    // link keeps its own text.
    if (!destino && !r.isEmpty() && !r.last().destino)
        r.last().texto += texto;
    else
        r.append({texto, std::move(destino)});
}

// An article list (the word in group 1, the numbers in group 2), a trial number of 13 to 17
// digits, or a Constitutional Court number.
const QRegularExpression &citable() {
    // Built once, on the first call, and shared by the later ones. Callers tell the kinds apart by
    // group 1, which takes part in the match for an article list alone: "Art.5,7" gives "Art." in
    // group 1 and "5,7" in group 2.
    static const QRegularExpression r = [] {
        const QString s = ecma::s();
        // Digits, an optional decimal part and an optional suffix of one to six letters, as in
        // "12", "12.1", "12-A" or "12bis". The word border after the suffix keeps the start of a
        // longer word from being taken as one.
        const QString numero = u"\\d+(?:\\.\\d+)?(?:[-.]?[A-Za-z]{1,6}\\b)?"_s;
        QRegularExpression p(u"(\\b[Aa]rt(?:ículos?|iculos?|s?\\.)"_s + s + u"*)("_s + numero + u"(?:"_s + s +
                             u"*(?:,|\\by\\b|\\be\\b)"_s + s + u"*"_s + numero +
                             u")*)|\\b\\d{13,17}\\b|\\b\\d{1,4}-\\d{2}-[A-Z]{2}(?:/\\d{2}[A-Z]?)?\\b"_s);
        p.optimize();
        return p;
    }();
    return r;
}

// The same separator that joins the numbers inside citable(); the two must change together, or a
// list matched there would not be cut properly here.
const QRegularExpression &separaNumeros() {
    static const QRegularExpression r(ecma::s() + u"*(?:,|\\by\\b|\\be\\b)"_s + ecma::s() + u"*"_s);
    return r;
}

// The one destination that matches, none when there are none or several.
template <class F> std::optional<DestinoCitado> elUnico(const QList<DestinoCitado> &destinos, F cumple) {
    // A number carried by two destinations, such as article 5 of two laws, is ambiguous, so the
    // second match ends the search with none instead of linking to the first.
    std::optional<DestinoCitado> r;
    for (const DestinoCitado &d : destinos) {
        if (!cumple(d))
            continue;
        if (r)
            return std::nullopt;
        r = d;
    }
    return r;
}

// The comparison is exact, letter case included, and a destination that leads nowhere does not
// count as carrying the number.
bool llevaElNumero(const DestinoCitado &d, const QString &numero) {
    return d.numero && *d.numero == numero && d.tieneAdonde();
}

// Keeps the first of each repeated text, in the order given.
QStringList distintos(const QStringList &l) {
    QStringList r;
    for (const QString &t : l)
        if (!r.contains(t))
            r.append(t);
    return r;
}

} // namespace

// ---- Occurrences -----------------------------------------------------------------------------------

bool conBordes(QStringView texto, qsizetype posicion, const QString &cita) {
    // An end of the citation needs a border only if it is itself a letter or digit: "Art. 5" is
    // rejected inside "Art. 52", while a citation ending in ")" may be followed by anything. The
    // start and the end of the text count as borders.
    if (cita.isEmpty())
        return true;
    if (cita.front().isLetterOrNumber() && posicion > 0 && texto[posicion - 1].isLetterOrNumber())
        return false;
    const qsizetype fin = posicion + cita.size();
    if (cita.back().isLetterOrNumber() && fin < texto.size() && texto[fin].isLetterOrNumber())
        return false;
    return true;
}

namespace {

// The occurrences of the citations, one at a time in the order `coincidencias` gives them: a text
// may be gone through a part at a time, and each part goes on from where the last one stopped.
class Buscador {
public:
    // Holds a view of the text, so the characters must outlive the search.
    Buscador(QStringView texto, QStringList citas)
        : _texto(texto), _citas(std::move(citas)), _proxima(_citas.size(), -2) {}

    // Gives the leftmost occurrence among the citations; when two start at the same place, the one
    // earlier in the list wins, so the order of the list decides between a citation and a longer
    // one that begins with it.
    std::optional<Coincidencia> siguiente() {
        qsizetype mejor = -1;
        qsizetype cual = -1;
        for (qsizetype i = 0; i < _citas.size(); ++i) {
            const QString &cita = _citas[i];
            if (cita.isEmpty())
                continue;
            // A position found earlier stays good until the search moves past it, so a citation is
            // looked for again only when its occurrence was given or overlapped by another. One
            // that has run out (-1) is not searched again.
            if (_proxima[i] == -2 || (_proxima[i] >= 0 && _proxima[i] < _desde)) {
                qsizetype j = _texto.indexOf(cita, _desde);
                // A hit without borders is skipped one character at a time, as a good occurrence
                // may overlap it.
                while (j >= 0 && !conBordes(_texto, j, cita))
                    j = _texto.indexOf(cita, j + 1);
                _proxima[i] = j;
            }
            if (_proxima[i] >= 0 && (mejor < 0 || _proxima[i] < mejor)) {
                mejor = _proxima[i];
                cual = i;
            }
        }
        if (cual < 0)
            return std::nullopt;
        // Going on after the end of the match keeps the occurrences from overlapping and their
        // starts in ascending order, which the binary search in leer() relies on.
        _desde = mejor + _citas[cual].size();
        return Coincidencia{_citas[cual], mejor};
    }

private:
    QStringView _texto;
    QStringList _citas;
    // The next good occurrence of each citation at or after the position it was looked for from;
    // -2 not looked for yet, -1 none left.
    QList<qsizetype> _proxima;
    qsizetype _desde = 0;
};

} // namespace

// The whole search in one go; LoComprobado::leer uses the same Buscador step by step, so both
// number the occurrences by the same rules.
QList<Coincidencia> coincidencias(QStringView texto, const QStringList &citas) {
    QList<Coincidencia> r;
    Buscador buscador(texto, citas);
    while (std::optional<Coincidencia> c = buscador.siguiente())
        r.append(std::move(*c));
    return r;
}

// None when the type is not one of the four handled or the fields it needs are absent. Links
// without a destination are then left out of the search, the confirmations and the sources.
std::optional<DestinoCitado> destinoDeEnlace(const EnlaceComprobado &e) {
    if (e.tipo == u"causa"_s && e.causa)
        return destinoDeCausa(*e.causa);
    if (e.tipo == u"articulo"_s && e.norma && e.numero)
        return destinoDeArticulo(*e.norma, *e.numero);
    if (e.tipo == u"norma"_s && e.norma) {
        DestinoCitado d;
        // The key identifies the destination: repeated sources are dropped by it, and its prefix
        // keeps a law and a consultation apart.
        d.clave = u"norma:"_s + *e.norma;
        d.clase = u"Norma"_s;
        d.titulo = e.cita;
        d.norma = e.norma;
        return d;
    }
    if (e.tipo == u"consulta"_s && e.idConsulta) {
        const QString id = QString::number(*e.idConsulta);
        DestinoCitado d;
        d.clave = u"sri:"_s + id;
        d.clase = u"Consulta"_s;
        d.titulo = u"Consulta "_s + id;
        d.idConsulta = e.idConsulta;
        return d;
    }
    return std::nullopt;
}

// The state of a reading that may be interrupted, dropped once it is complete.
struct LoComprobado::Lectura {
    Lectura(const QString &t, const QList<EnlaceComprobado> &e, const QStringList &citas)
        : texto(t), enlaces(e), buscador(texto, citas) {}

    // Copies share the caller's text and links, and keep them while the reading goes on.
    const QString texto;
    const QList<EnlaceComprobado> enlaces;
    QList<std::pair<qsizetype, DestinoCitado>> guardados; // a link's index and where it leads
    // Declared after `texto`, because members are initialised in order of declaration and the
    // search looks at the characters of that member, not at the caller's argument.
    Buscador buscador;
    bool buscado = false;
    // Each occurrence, in the order of the text, and its number among those of its citation.
    struct Ocurrencia {
        qsizetype inicio = 0;
        qsizetype largo = 0;
        int numero = 0;
    };
    QList<Ocurrencia> ocurrencias;
    Vistas vistas;
    // The next of the links kept, and of its positions, to be paired with its occurrence.
    qsizetype guardado = 0;
    // Moved on before the pairing is tried, so a reading that stops after a position resumes at
    // the next one.
    qsizetype posicion = 0;
    // What becomes LoComprobado::_pares once the whole text is read.
    QHash<QString, QList<qint32>> pares;
};

// Reads everything before returning, so destinations can be asked for at once.
LoComprobado::LoComprobado(const QString &texto, const QList<EnlaceComprobado> &enlaces)
    : LoComprobado(texto, enlaces, PorPartes{}) {
    leer();
}

// Only prepares the reading: until leer() has returned true, destinoDe() finds no destination.
LoComprobado::LoComprobado(const QString &texto, const QList<EnlaceComprobado> &enlaces, PorPartes) {
    QList<std::pair<qsizetype, DestinoCitado>> guardados;
    for (qsizetype i = 0; i < enlaces.size(); ++i)
        if (auto d = destinoDeEnlace(enlaces[i])) {
            // The index into `enlaces` is kept because links that lead nowhere are left out, and
            // the two lists no longer run in parallel.
            guardados.append({i, std::move(*d)});
            if (!_citas.contains(enlaces[i].cita))
                _citas.append(enlaces[i].cita);
        }
    // Longest first, since Buscador gives a tie to the earlier one: in "Art. 12.1" both "Art. 12"
    // and "Art. 12.1" start at the same place with good borders, and the longer must win.
    std::stable_sort(_citas.begin(), _citas.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    _lectura = std::make_unique<Lectura>(texto, enlaces, _citas);
    _lectura->guardados = std::move(guardados);
}

// Defaulted here and not in the class, since destroying the unique_ptr needs the complete Lectura.
LoComprobado::LoComprobado(LoComprobado &&) noexcept = default;
LoComprobado &LoComprobado::operator=(LoComprobado &&) noexcept = default;
LoComprobado::~LoComprobado() = default;

// Returns true when the reading is complete, false when `agotado` stopped it; the next call goes
// on from there. The budget is asked after a step, not before, so a call makes progress even if it
// is already spent. Without `agotado` it runs to the end.
bool LoComprobado::leer(const std::function<bool()> &agotado) {
    if (!_lectura)
        return true;
    Lectura &l = *_lectura;
    const auto basta = [&] { return agotado && agotado(); };
    // Every occurrence numbered, in the order of the text.
    while (!l.buscado) {
        const std::optional<Coincidencia> c = l.buscador.siguiente();
        if (!c) {
            l.buscado = true;
            // One slot per occurrence, -1 meaning no link. Sizing them all here, after the last
            // occurrence is counted, keeps the index by number in the pairing below within range.
            for (const QString &cita : std::as_const(_citas))
                l.pares.insert(cita, QList<qint32>(l.vistas.value(cita), -1));
        } else {
            // The number is the count before this occurrence, so the first of a citation is 0, as
            // in CuentaDeCitas::partir.
            l.ocurrencias.append({c->inicio, c->cita.size(), l.vistas[c->cita]++});
        }
        if (!l.buscado && basta())
            return false;
    }
    // Then each position a link gives, paired with the occurrence that starts there.
    for (; l.guardado < l.guardados.size(); ++l.guardado, l.posicion = 0) {
        const EnlaceComprobado &e = l.enlaces[l.guardados[l.guardado].first];
        for (; l.posicion < e.posiciones.size();) {
            const PosicionDeLaCita &p = e.posiciones[l.posicion++];
            // Finds the first occurrence that starts at or after the link's position; the checks
            // that follow drop a position that falls elsewhere, has another length or does not
            // match the text.
            const auto it = std::lower_bound(
                l.ocurrencias.cbegin(), l.ocurrencias.cend(), p.inicio,
                [](const Lectura::Ocurrencia &o, qsizetype inicio) { return o.inicio < inicio; });
            // An occurrence of this very citation: a longer one that starts there (a shorter
            // citation's text begins it) counts among its own.
            if (it != l.ocurrencias.cend() && it->inicio == p.inicio && it->largo == e.cita.size() &&
                p.fin == p.inicio + it->largo && p.fin <= l.texto.size() &&
                QStringView(l.texto).sliced(p.inicio, it->largo) == e.cita) {
                // The first link given for an occurrence is the one it leads to.
                qint32 &deLaOcurrencia = l.pares[e.cita][it->numero];
                if (deLaOcurrencia < 0)
                    deLaOcurrencia = qint32(l.guardado);
            }
            if (basta())
                return false;
        }
    }
    _destinos.reserve(l.guardados.size());
    // Same order as `guardados`, because the pairs hold indexes into that list.
    for (auto &guardado : l.guardados)
        _destinos.append(std::move(guardado.second));
    _pares = std::move(l.pares);
    // Frees the copies and the search state; from here on leer() returns true straight away.
    _lectura.reset();
    return true;
}

// `k` counts the occurrences of this very citation from 0. An unknown citation, a `k` out of range
// and an occurrence no link gave all yield none.
std::optional<DestinoCitado> LoComprobado::destinoDe(const QString &cita, int k) const {
    const auto it = _pares.constFind(cita);
    if (it == _pares.cend())
        return std::nullopt;
    const qint32 d = it->value(k, -1);
    if (d < 0)
        return std::nullopt;
    return _destinos.at(d);
}

// `inicio` holds the occurrences already passed, so a count can start in the middle of the answer
// and still give the right numbers.
CuentaDeCitas LoComprobado::cuenta(const Vistas &inicio) const {
    return CuentaDeCitas(*this, inicio);
}

// For text that is drawn without links or not drawn at all: its occurrences are counted, or later
// ones would take the destinations of earlier ones.
void CuentaDeCitas::avanzar(QStringView texto) {
    for (const Coincidencia &c : coincidencias(texto, _comprobado->citas()))
        ++_vistas[c.cita];
}

// Cuts a piece into plain and linked runs. With only the second occurrence linked, "Ver Art. 5 y
// Art. 5" gives the plain run "Ver Art. 5 y " and the linked run "Art. 5".
QList<Corrida> CuentaDeCitas::partir(const QString &texto) {
    QList<Corrida> r;
    qsizetype desde = 0;
    for (const Coincidencia &c : coincidencias(texto, _comprobado->citas())) {
        const int n = _vistas.value(c.cita);
        // Counted before knowing whether it has a link, as LoComprobado numbered the unlinked
        // occurrences too.
        _vistas[c.cita] = n + 1;
        std::optional<DestinoCitado> destino = _comprobado->destinoDe(c.cita, n);
        // `desde` stays where it was, so the unlinked citation goes out with the plain text around
        // it.
        if (!destino)
            continue;
        anadir(r, texto.sliced(desde, c.inicio - desde));
        // A trial number of 14 bare digits is shown as its destination's title; other citations
        // keep the wording of the answer.
        const bool grupos =
            destino->clave.startsWith(u"causa:"_s) && c.cita.size() == 14 && sonDigitos(c.cita);
        const QString mostrado = grupos ? destino->titulo : c.cita;
        // `mostrado` is its own copy of the text, taken before `destino` is moved away.
        anadir(r, mostrado, std::move(destino));
        desde = c.inicio + c.cita.size();
    }
    anadir(r, texto.sliced(desde));
    return r;
}

// ---- Counting ------------------------------------------------------------------------------------

QList<TextoDelTrozo> textosDelTrozo(const Trozo &trozo) {
    // The texts of a block in the order they are counted, each with whether it may carry links.
    // Drawing and counting must follow this same order, or the occurrence numbers would drift
    // apart.
    QList<TextoDelTrozo> r;
    switch (trozo.clase) {
    case Clase::parrafo:
        r.append({trozo.lineas.join(u'\n'), true});
        break;
    case Clase::titulo:
        // value(0) gives an empty text when the title has no lines.
        r.append({trozo.lineas.value(0), true});
        break;
    case Clase::lista:
        for (const QString &item : trozo.lineas)
            r.append({item, true});
        break;
    case Clase::cita:
        // The quote's lines are split into blocks again; an inner block other than a table becomes
        // one text, its lines joined.
        for (const Trozo &dentro : trozos(trozo.lineas)) {
            if (dentro.clase != Clase::tabla) {
                r.append({dentro.lineas.join(u'\n'), true});
                continue;
            }
            // Drawn as an empty text, but its citations are in the answer all the same.
            for (TextoDelTrozo &t : textosDelTrozo(dentro)) {
                t.enlazable = false;
                r.append(std::move(t));
            }
        }
        break;
    case Clase::tabla: {
        if (trozo.filas.isEmpty())
            break;
        // The first row sets the width. Cells beyond it are still listed, so that their citations
        // count, but without links: under a header of three columns, the fourth cell of a row is
        // not linkable.
        const qsizetype n = trozo.filas.first().size();
        const QList<bool> resultado = tabla::columnasDeResultado(trozo.filas);
        for (qsizetype f = 0; f < trozo.filas.size(); ++f)
            for (qsizetype c = 0; c < trozo.filas[f].size(); ++c) {
                const QString &celda = trozo.filas[f][c];
                // The width is tested first, so a cell beyond the header does not index
                // `resultado`. A result cell with no clean text is not a pill.
                const bool pildora = c < n && resultado[c] && !tabla::textoLimpio(celda).isEmpty();
                // Row 0 is the header, which is drawn without links.
                r.append({celda, f > 0 && c < n && !pildora});
            }
        break;
    }
    }
    return r;
}

QStringList loQueSeEnlaza(const Trozo &trozo) {
    QStringList r;
    for (const TextoDelTrozo &t : textosDelTrozo(trozo))
        if (t.enlazable)
            r.append(t.texto);
    return r;
}

// Moves the count past a whole block without drawing it. The texts are split by their marks as in
// tramosEnLinea, so a citation broken by a mark is treated alike in both.
void contar(const Trozo &trozo, CuentaDeCitas &cuenta) {
    // Code marks count as well: their text is drawn without links, but it is the answer's text.
    for (const TextoDelTrozo &t : textosDelTrozo(trozo))
        for (const marcas::Pieza &p : marcas::partir(t.texto))
            cuenta.avanzar(p.texto);
}

// ---- One piece of drawn text ------------------------------------------------------------------------

QList<Tramo> tramosEnLinea(const QString &texto, bool escribiendo, const QList<DestinoCitado> &destinos,
                           CuentaDeCitas *cuenta, bool enlazable) {
    // With a count, links come from the verified ones and `destinos` is not used; without it, they
    // are guessed from the text and `destinos`.
    QList<Tramo> r;
    for (marcas::Pieza &p : marcas::partir(texto)) {
        // Code, texts that may not be linked and a text still being written come out plain, but
        // the count moves on past them.
        if (!enlazable || p.marca == marcas::Marca::codigo || escribiendo) {
            if (cuenta)
                cuenta->avanzar(p.texto);
            // The text is moved out here, so the count above has to read it first.
            r.append({p.marca, std::move(p.texto), std::nullopt});
            continue;
        }
        const QList<Corrida> corridas =
            cuenta ? cuenta->partir(p.texto) : enlazarSinComprobar(p.texto, destinos);
        for (const Corrida &c : corridas)
            r.append({p.marca, c.texto, c.destino});
    }
    return r;
}

// ---- Without verified links ------------------------------------------------------------------------

QStringList trozosDeLaEnumeracion(const QString &numeros) {
    // Cuts a list into numbers and separators, "5,7" into "5", "," and "7". Joined again the
    // pieces give the input back, and none is empty, so callers may look at the first character.
    QStringList r;
    qsizetype desde = 0;
    for (auto it = separaNumeros().globalMatch(numeros); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0)
            continue;
        if (m.capturedStart() > desde)
            r.append(numeros.sliced(desde, m.capturedStart() - desde));
        r.append(m.captured());
        desde = m.capturedEnd();
    }
    if (desde < numeros.size())
        r.append(numeros.sliced(desde));
    return r;
}

// Links by pattern alone. An article number takes a destination when exactly one in `destinos`
// carries it; a trial number without a single match there falls back on destinoDeCausa.
QList<Corrida> enlazarSinComprobar(const QString &texto, const QList<DestinoCitado> &destinos) {
    QList<Corrida> r;
    qsizetype desde = 0;
    for (auto it = citable().globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        anadir(r, texto.sliced(desde, m.capturedStart() - desde));
        desde = m.capturedEnd();
        if (m.capturedStart(1) >= 0) {
            anadir(r, m.captured(1));
            for (const QString &pieza : trozosDeLaEnumeracion(m.captured(2))) {
                std::optional<DestinoCitado> destino;
                // Separators do not begin with a digit, so they stay plain.
                if (pieza.front() >= u'0' && pieza.front() <= u'9')
                    destino = elUnico(destinos, [&](const DestinoCitado &d) {
                        // Letter case is ignored, so "12a" in the text finds article "12A".
                        return d.numero && d.numero->compare(pieza, Qt::CaseInsensitive) == 0 &&
                               d.tieneAdonde();
                    });
                anadir(r, pieza, std::move(destino));
            }
            continue;
        }
        const QString hallado = m.captured();
        // The key is the form causaDeLaCorte gives, or the number as written when it gives none;
        // the text shown still comes from what was written.
        const QString clave = causaDeLaCorte(hallado).value_or(hallado);
        std::optional<DestinoCitado> destino =
            elUnico(destinos, [&](const DestinoCitado &d) { return d.clave == u"causa:"_s + clave; });
        if (!destino)
            destino = destinoDeCausa(clave);
        const bool digitos = sonDigitos(hallado);
        // Of the 13 to 17 digits the pattern admits, only a number of 14 is regrouped for display.
        anadir(r, digitos && hallado.size() == 14 ? formato::numeroDeCausa(hallado) : hallado,
               std::move(destino));
    }
    anadir(r, texto.sliced(desde));
    return r;
}

// Article numbers in the order of the text, repeats included; trial and court numbers have no
// group 1 and are passed over.
QStringList numerosCitados(const QString &texto) {
    QStringList r;
    for (auto it = citable().globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart(1) < 0)
            continue;
        for (const QString &pieza : trozosDeLaEnumeracion(m.captured(2)))
            if (pieza.front() >= u'0' && pieza.front() <= u'9')
                r.append(pieza);
    }
    return r;
}

// The numbers still to be asked about. `existe` has three answers: yes, no and not known yet; a
// known no is as final as a yes, so only the unknown ones are returned.
QStringList numerosPorComprobar(const QString &texto, const QList<DestinoCitado> &destinos,
                                const QString &norma, const Existe &existe) {
    QStringList r;
    for (const QString &n : distintos(numerosCitados(texto))) {
        if (std::any_of(destinos.cbegin(), destinos.cend(),
                        [&](const DestinoCitado &d) { return llevaElNumero(d, n); }))
            continue;
        if (existe(norma, n).has_value())
            continue;
        r.append(n);
    }
    return r;
}

QList<DestinoCitado> conLosDeLaNorma(const QList<DestinoCitado> &destinos, const QString &norma,
                                     const QString &texto, const Existe &existe) {
    QList<DestinoCitado> r = destinos;
    for (const QString &n : distintos(numerosCitados(texto))) {
        // An unknown answer differs from true as well, so an article is added only once it is
        // known to exist.
        if (existe(norma, n) != true)
            continue;
        // Looking in `destinos` and not in `r` is enough, since the numbers gone through do not
        // repeat. A destination of any law that carries the number keeps this one from being
        // added.
        if (std::any_of(destinos.cbegin(), destinos.cend(),
                        [&](const DestinoCitado &d) { return llevaElNumero(d, n); }))
            continue;
        r.append(destinoDeArticulo(norma, n));
    }
    return r;
}

// ---- Confirmed sources -----------------------------------------------------------------------------

bool estaComprobado(const DestinoCitado &destino, const QList<EnlaceComprobado> &enlaces) {
    // Links are compared through the keys of their destinations, so one that leads nowhere
    // confirms nothing.
    QSet<QString> claves;
    for (const EnlaceComprobado &e : enlaces)
        if (const auto d = destinoDeEnlace(e))
            claves.insert(d->clave);
    if (destino.clave.startsWith(u"causa:"_s))
        return claves.contains(destino.clave);
    // Without a law's name there is nothing to confirm here; with one, both the law and the number
    // are needed to build the key.
    if (!destino.nombreDeNorma)
        return true;
    if (!destino.norma || !destino.numero)
        return false;
    // Must be spelled as destinoDeArticulo spells its key, or no article would be found confirmed.
    return claves.contains(u"art:"_s + *destino.norma + u':' + *destino.numero);
}

QList<DestinoCitado> destinosDeLoComprobado(const QList<EnlaceComprobado> &enlaces) {
    // A link to a whole law is left out further down when an article of that law is linked too.
    QSet<QString> normasConArticulos;
    for (const EnlaceComprobado &e : enlaces)
        if (e.tipo == u"articulo"_s && e.norma)
            normasConArticulos.insert(*e.norma);
    // Each link's first occurrence, worked out once: a link may list thousands of them.
    const auto primera = [](const EnlaceComprobado &e) -> std::optional<qint64> {
        std::optional<qint64> r;
        for (const PosicionDeLaCita &p : e.posiciones)
            if (!r || p.inicio < *r)
                r = p.inicio;
        return r;
    };
    // Pointers into `enlaces`, which stays unchanged for the whole call, spare copying links with
    // long lists of positions.
    QList<std::pair<std::optional<qint64>, const EnlaceComprobado *>> orden;
    for (const EnlaceComprobado &e : enlaces)
        orden.append({primera(e), &e});
    // By first occurrence, with links that have no position at the end in their given order: first
    // positions 40, none and 7 come out as 7, 40, none.
    std::stable_sort(orden.begin(), orden.end(), [](const auto &a, const auto &b) {
        if (!b.first)
            return a.first.has_value();
        return a.first && *a.first < *b.first;
    });
    QList<DestinoCitado> r;
    QSet<QString> tomadas;
    for (const auto &par : orden) {
        const EnlaceComprobado *e = par.second;
        if (e->tipo == u"norma"_s && e->norma && normasConArticulos.contains(*e->norma))
            continue;
        std::optional<DestinoCitado> d = destinoDeEnlace(*e);
        // Of several links to the same destination, the one cited first in the text stays.
        if (!d || tomadas.contains(d->clave))
            continue;
        tomadas.insert(d->clave);
        r.append(std::move(*d));
    }
    return r;
}

} // namespace tavia::chat
