#include "busqueda_en_pdf.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

namespace {

QString grupoDe(const QString &letra) {
    static const QStringList grupos{u"aáàäâã"_s, u"eéèëê"_s, u"iíìïî"_s, u"oóòöôõ"_s,
                                    u"uúùüû"_s,  u"nñ"_s,    u"cç"_s};
    if (letra.size() != 1)
        return {};
    for (const QString &g : grupos)
        if (g.contains(letra[0]))
            return g;
    return {};
}

} // namespace

QString patronDeBusqueda(const QString &tecleado) {
    QStringList palabras;
    for (const QString &palabra : tecleado.simplified().split(u' ', Qt::SkipEmptyParts)) {
        QString piezas;
        QTextBoundaryFinder graf(QTextBoundaryFinder::Grapheme, palabra);
        qsizetype desde = 0;
        while (graf.toNextBoundary() >= 0 && graf.position() > desde) {
            const QString letra = palabra.mid(desde, graf.position() - desde)
                                      .normalized(QString::NormalizationForm_C)
                                      .toLower();
            desde = graf.position();
            const QString grupo = grupoDe(letra);
            piezas += grupo.isEmpty() ? QRegularExpression::escape(letra) : u'[' + grupo + u']';
            piezas += u"\\p{M}*"_s;
        }
        palabras.append(piezas);
    }
    return palabras.join(u"\\s+"_s);
}

QString estadoDeBusqueda(const QString &campo, bool buscando, int coincidencias, int actual) {
    if (campo.trimmed().isEmpty())
        return {};
    if (coincidencias > 0)
        return QString::number(actual < 0 ? 1 : actual + 1) + u" de "_s + QString::number(coincidencias) +
               (buscando ? u"…"_s : QString());
    return buscando ? u"Buscando…"_s : u"Sin resultados"_s;
}

BuscadorDePdf::BuscadorDePdf(QPdfDocument *documento, QObject *padre)
    : QObject(padre), _documento(documento), _textos(documento ? documento->pageCount() : 0) {
    _timer.setInterval(0);
    connect(&_timer, &QTimer::timeout, this, &BuscadorDePdf::_paso);
}

void BuscadorDePdf::buscar(const QString &patron) {
    _timer.stop();
    _coincidencias.clear();
    _cajas.clear();
    _primeraDe.clear();
    _actual = -1;
    _pagina = 0;
    if (patron.isEmpty() || _textos.isEmpty()) {
        _patron = {};
        Q_EMIT cambio();
        return;
    }
    _patron = QRegularExpression(patron, QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
    _timer.start();
    Q_EMIT cambio();
}

void BuscadorDePdf::limpiar() {
    buscar({});
}

const QString &BuscadorDePdf::_textoDe(int pagina) {
    auto &texto = _textos[pagina];
    if (!texto) {
        // Reading a page's text is the costly part, and the reader keeps a little memory for
        // every page without text: so each page is read once, never again per search.
        texto = _documento ? _documento->getAllText(pagina).text() : QString();
        ++_leidas;
    }
    return *texto;
}

void BuscadorDePdf::_paso() {
    if (_pagina >= _textos.size() || !_documento) {
        _timer.stop();
        Q_EMIT cambio();
        return;
    }
    const int pagina = _pagina++;
    const bool habia = !_coincidencias.isEmpty();
    auto it = _patron.globalMatch(_textoDe(pagina));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedLength() == 0)
            continue;
        if (!_primeraDe.contains(pagina))
            _primeraDe.insert(pagina, int(_coincidencias.size()));
        _coincidencias.append({pagina, m.capturedStart(), m.capturedLength()});
    }
    if (_pagina >= _textos.size())
        _timer.stop();
    if (!habia && !_coincidencias.isEmpty()) {
        _actual = 0;
        if (const auto c = cajaActual())
            Q_EMIT irA(c->first, c->second);
    }
    Q_EMIT cambio();
}

QList<QRectF> BuscadorDePdf::_cajasDe(const Coincidencia &c) {
    QList<QRectF> r;
    if (!_documento)
        return r;
    const QPdfSelection sel = _documento->getSelectionAtIndex(c.pagina, int(c.desde), int(c.largo));
    for (const QPolygonF &p : sel.bounds())
        r.append(p.boundingRect());
    return r;
}

QList<std::pair<QRectF, bool>> BuscadorDePdf::cajasDe(int pagina) {
    QList<std::pair<QRectF, bool>> r;
    const auto primera = _primeraDe.find(pagina);
    if (primera == _primeraDe.end())
        return r;
    auto &guardadas = _cajas[pagina];
    for (int i = *primera; i < _coincidencias.size() && _coincidencias[i].pagina == pagina; ++i) {
        const int k = i - *primera;
        if (k >= guardadas.size())
            guardadas.append(_cajasDe(_coincidencias[i]));
        for (const QRectF &caja : guardadas[k])
            r.append({caja, i == _actual});
    }
    return r;
}

std::optional<std::pair<int, QRectF>> BuscadorDePdf::cajaActual() {
    if (_actual < 0 || _actual >= _coincidencias.size())
        return std::nullopt;
    const int pagina = _coincidencias[_actual].pagina;
    QRectF union_;
    for (const auto &[caja, actual] : cajasDe(pagina))
        if (actual)
            union_ = union_.united(caja);
    return std::pair{pagina, union_};
}

void BuscadorDePdf::_mover(int paso) {
    if (_coincidencias.isEmpty())
        return;
    const int n = int(_coincidencias.size());
    _actual = ((_actual < 0 ? 0 : _actual + paso) % n + n) % n;
    if (const auto c = cajaActual())
        Q_EMIT irA(c->first, c->second);
    Q_EMIT cambio();
}

void BuscadorDePdf::siguiente() {
    _mover(1);
}

void BuscadorDePdf::anterior() {
    _mover(-1);
}

} // namespace tavia::normativa
