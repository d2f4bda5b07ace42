/*
 * Cuts an answer's lines into blocks and hides a bold mark that is still open. `trozos` walks the
 * lines once, testing the first character before any pattern, and gathers plain lines into a
 * paragraph that is closed when another block or a blank line comes. `TrozosQueCrecen` and
 * `SinMarcaQueCrece` serve a text that grows at its end: each keeps what it worked out for the
 * earlier part and starts afresh when the new text does not continue it.
 */
#include "marcado.h"

#include "piezas/marcas.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

// The answers' patterns are ECMAScript's; ecma:: spells out their \s, "." and "$" for PCRE2.
struct Patrones {
    // Three or more of one and the same character: "---" and "****" match, "--" and "-*-" do not.
    QRegularExpression separador;
    // A blank must follow the signs, so "## Plazo" is a heading and "##Plazo" is not; seven signs
    // do not match either.
    QRegularExpression titulo;
    // Takes at most one blank after the sign, so further indentation stays in the quoted text.
    QRegularExpression cita;
    // Needs a bar at both ends: "| a |" is a row, "| a" is not.
    QRegularExpression fila;
    // Each column needs at least three dashes, with an optional colon on either side, as in
    // "|---|:---:|".
    QRegularExpression rayaDeTabla;
    QRegularExpression vineta;
    // The blank after the point or bracket keeps "1.5" from being read as an item.
    QRegularExpression numerada;
    QRegularExpression digitos;

    Patrones() {
        const QString s = ecma::s();
        const QString fin = ecma::fin.toString();
        separador.setPattern(u"^"_s + s + u"*(?:-{3,}|\\*{3,}|_{3,})"_s + s + u"*"_s + fin);
        titulo.setPattern(u"^"_s + s + u"*#{1,6}"_s + s + u"+"_s);
        cita.setPattern(u"^"_s + s + u"*>"_s + s + u"?"_s);
        fila.setPattern(u"^"_s + s + u"*\\|"_s + ecma::punto() + u"*\\|"_s + s + u"*"_s + fin);
        rayaDeTabla.setPattern(u"^"_s + s + u"*\\|?"_s + s + u"*:?-{3,}:?"_s + s + u"*(\\|"_s + s +
                               u"*:?-{3,}:?"_s + s + u"*)*\\|?"_s + s + u"*"_s + fin);
        vineta.setPattern(u"^"_s + s + u"*[-*•+]"_s + s + u"+"_s);
        numerada.setPattern(u"^"_s + s + u"*\\d+[.)]"_s + s + u"+"_s);
        digitos.setPattern(u"\\d+"_s);
        // Compiles the patterns here, once, instead of during the first matches.
        for (QRegularExpression *r :
             {&separador, &titulo, &cita, &fila, &rayaDeTabla, &vineta, &numerada, &digitos})
            r->optimize();
    }
};

const Patrones &patrones() {
    static const Patrones p;
    return p;
}

bool casa(const QRegularExpression &r, const QString &linea) {
    return r.match(linea).hasMatch();
}

// The first character that is not a blank: every pattern of a block marker starts with blanks and
// then one of a few characters, so most lines of prose need no pattern at all.
QChar primero(const QString &linea) {
    for (QChar c : linea)
        if (!ecma::esBlanco(c))
            return c;
    // A null character stands for an empty or blank line; no marker test accepts it, so `trozos`
    // checks for blanks separately.
    return QChar();
}

// The colon that `esRaya` accepts is not here because a table's rule is only looked for below a
// row, never as the start of a block.
bool puedeSerMarcador(QChar c) {
    switch (c.unicode()) {
    case u'#':
    case u'>':
    case u'|':
    case u'-':
    case u'*':
    case u'_':
    case u'+':
    case 0x2022: // •
        return true;
    default:
        return c >= u'0' && c <= u'9';
    }
}

// The line without the first match of the marker pattern, which starts the line.
QString sinMarcador(const QRegularExpression &r, const QString &linea) {
    const QRegularExpressionMatch m = r.match(linea);
    if (!m.hasMatch())
        return linea;
    QString t = linea;
    t.remove(m.capturedStart(), m.capturedLength());
    return t;
}

// Each marker pattern, tried only when the line's first character can start it.
bool esSeparador(const QString &l) {
    const QChar c = primero(l);
    return (c == u'-' || c == u'*' || c == u'_') && casa(patrones().separador, l);
}
bool esTitulo(const QString &l) {
    return primero(l) == u'#' && casa(patrones().titulo, l);
}
bool esCita(const QString &l) {
    return primero(l) == u'>' && casa(patrones().cita, l);
}
bool esFila(const QString &l) {
    return primero(l) == u'|' && casa(patrones().fila, l);
}
bool esRaya(const QString &l) {
    const QChar c = primero(l);
    return (c == u'|' || c == u':' || c == u'-') && casa(patrones().rayaDeTabla, l);
}
bool esVineta(const QString &l) {
    const QChar c = primero(l);
    return (c == u'-' || c == u'*' || c == u'+' || c == QChar(0x2022)) && casa(patrones().vineta, l);
}
bool esNumerada(const QString &l) {
    const QChar c = primero(l);
    return c >= u'0' && c <= u'9' && casa(patrones().numerada, l);
}

// Both kinds of line end the open paragraph and leave no block of their own.
bool enBlancoOSeparador(const QString &linea) {
    return ecma::enBlanco(linea) || esSeparador(linea);
}

} // namespace

// Only the outer bars go, so an empty cell inside survives: "| a || b |" gives "a", "" and "b".
QStringList celdasDeLaFila(const QString &linea) {
    QString t = ecma::recortar(linea);
    if (t.startsWith(u'|'))
        t.remove(0, 1);
    if (t.endsWith(u'|'))
        t.chop(1);
    QStringList r = t.split(u'|');
    for (QString &c : r)
        c = ecma::recortar(c);
    return r;
}

QList<Trozo> trozos(const QStringList &lineas) {
    const Patrones &p = patrones();
    QList<Trozo> r;
    QStringList parrafo;
    // Must run before another block is added, or the paragraph written above it would come out
    // after it.
    const auto cerrar = [&] {
        if (parrafo.isEmpty())
            return;
        r.append({.clase = Clase::parrafo, .lineas = parrafo});
        parrafo.clear();
    };
    const qsizetype n = lineas.size();
    qsizetype i = 0;
    while (i < n) {
        const QString &linea = lineas[i];
        if (!puedeSerMarcador(primero(linea)) && !ecma::enBlanco(linea)) {
            parrafo.append(linea);
            ++i;
            continue;
        }
        if (enBlancoOSeparador(linea)) {
            cerrar();
            ++i;
            continue;
        }
        if (esTitulo(linea)) {
            cerrar();
            QString t = sinMarcador(p.titulo, linea);
            // A heading carries no bold marks of its own: "## **Plazo**" becomes "Plazo".
            t.remove(u"**"_s);
            r.append({.clase = Clase::titulo, .lineas = {t}});
            ++i;
            continue;
        }
        if (esCita(linea)) {
            cerrar();
            Trozo t{.clase = Clase::cita};
            // The inner loop moves `i` past the whole quote, so the outer one goes on without
            // another step.
            while (i < n && esCita(lineas[i]))
                t.lineas.append(sinMarcador(p.cita, lineas[i++]));
            r.append(t);
            continue;
        }
        // A row opens a table only with a rule right below it; until that rule arrives, the row is
        // a paragraph line. The bounds test comes first because the next line may not exist.
        if (esFila(linea) && i + 1 < n && esRaya(lineas[i + 1])) {
            cerrar();
            Trozo t{.clase = Clase::tabla};
            t.filas.append(celdasDeLaFila(linea));
            i += 2;
            while (i < n && esFila(lineas[i]))
                t.filas.append(celdasDeLaFila(lineas[i++]));
            r.append(t);
            continue;
        }
        const bool numerada = esNumerada(linea);
        if (numerada || esVineta(linea)) {
            cerrar();
            const auto esItem = numerada ? esNumerada : esVineta;
            const QRegularExpression &item = numerada ? p.numerada : p.vineta;
            Trozo t{.clase = Clase::lista, .numerada = numerada};
            // The first line is known to be an item, so `lineas` has an entry by the time a
            // continuation line is added to its last one.
            while (i < n) {
                const QString &l = lineas[i];
                if (ecma::enBlanco(l))
                    break;
                if (esItem(l)) {
                    t.lineas.append(sinMarcador(item, l));
                    // One entry per item, so `numeros` stays level with `lineas`; a list that
                    // starts at 3 keeps its "3".
                    t.numeros.append(numerada ? p.digitos.match(l).captured() : QString());
                } else if (esTitulo(l) || esSeparador(l) || esFila(l) || esCita(l)) {
                    break;
                } else {
                    // Prose right below an item belongs to it: "- uno" followed by "  dos" gives
                    // the item "uno dos".
                    t.lineas.last() += u' ' + ecma::recortar(l);
                }
                ++i;
            }
            r.append(t);
            continue;
        }
        // Reached by lines that begin like a marker but match none, such as "2024 fue" or a row
        // without a rule.
        parrafo.append(linea);
        ++i;
    }
    cerrar();
    return r;
}

QList<Trozo> TrozosQueCrecen::trozos(const QString &texto) {
    qsizetype desde = 0;
    const QList<Trozo> resto = trozosDesde(texto, desde);
    // By now `_trozos` also holds the blocks closed in this call, which `resto` contains too;
    // taking only the first `desde` avoids doubling them.
    QList<Trozo> r = _trozos.first(desde);
    r += resto;
    return r;
}

QList<Trozo> TrozosQueCrecen::trozosDesde(const QString &texto, qsizetype &desde) {
    // An empty `_hecho` starts any text, so the first call passes; a text that differs drops the
    // kept blocks and makes `desde` 0.
    if (!texto.startsWith(_hecho)) {
        _hecho.clear();
        _trozos.clear();
    }
    desde = _trozos.size();
    const QStringView cola = QStringView(texto).sliced(_hecho.size());
    // Past the last blank line that is not the last line, which may still grow.
    qsizetype corte = 0;
    for (qsizetype fin = cola.lastIndexOf(u'\n'); fin >= 0;) {
        // Goes back line by line, `fin` being the line break that ends the line and `inicio` its
        // start. Zero is handled apart because a start position of -1 would make `lastIndexOf`
        // search from the end.
        const qsizetype inicio = fin == 0 ? 0 : cola.lastIndexOf(u'\n', fin - 1) + 1;
        if (ecma::enBlanco(cola.sliced(inicio, fin - inicio))) {
            corte = fin + 1;
            break;
        }
        fin = inicio - 1;
    }
    QList<Trozo> r;
    if (corte > 0) {
        // With "a\n\nb" the cut is 3: "a" is parsed once and kept, and "b" is parsed again at each
        // call. The `chat::` is needed because the member `trozos` hides the free function.
        const QList<Trozo> cerrados = chat::trozos(cola.first(corte - 1).toString().split(u'\n'));
        _hecho += cola.first(corte);
        _trozos += cerrados;
        r = cerrados;
    }
    r += chat::trozos(cola.sliced(corte).toString().split(u'\n'));
    return r;
}

QString sinMarcaAbierta(const QString &texto) {
    return SinMarcaQueCrece()(texto);
}

QString SinMarcaQueCrece::operator()(const QString &texto) {
    if (!texto.startsWith(_texto))
        *this = {};
    // The search resumes after the last mark found, not at the end of the earlier text, so a "*"
    // that ended it can still pair with one written next.
    for (qsizetype i = texto.indexOf(u"**"_s, _siguiente); i >= 0; i = texto.indexOf(u"**"_s, i + 2)) {
        ++_cuantas;
        _ultima = i;
        _siguiente = i + 2;
    }
    _texto = texto;
    if (_cuantas % 2 == 0)
        return texto;
    QString r = texto;
    // In "a **b** c **d" the marks are at 2, 5 and 10; three is odd, so the one at 10 goes and "a
    // **b** c d" remains.
    r.remove(_ultima, 2);
    return r;
}

} // namespace tavia::chat
