/*
 * Turns the observatory's answer into the text, numbers and positions a statistics page draws:
 * headline boxes, a trend by year, bar rows and heat tables. A clickable figure carries an
 * Apertura, made of a title, a detail and the JSON keys that select the cases behind it; the small
 * helpers at the top build those keys. The row builders work in one direction: gather the input,
 * order it by size or rate, then cut it to ten unless asked for the rest. The functions share no
 * mutable state, so they depend on their arguments and on a few constant tables.
 */
#include "formulas.h"

#include "piezas/formato.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavia::jurimetria {

namespace {

// Plain digits with no thousands separator, which years need: 2024 stays "2024". Counts that are
// shown grouped go through formato::miles instead.
QString n(qint64 x) {
    return QString::number(x);
}

// The body is taken by value, so the caller's object stays as it was and calls can be nested
// inside one expression.
svc::CuerpoJson con(svc::CuerpoJson c, std::string_view k, const QString &v) {
    c.poner(k, v);
    return c;
}

// Overload choice matters here: a bare "text" literal converts to bool before it converts to
// QString, so text values must be passed as QString, as the u""_s literals do.
svc::CuerpoJson con(svc::CuerpoJson c, std::string_view k, bool v) {
    c.poner(k, v);
    return c;
}

svc::CuerpoJson con(svc::CuerpoJson c, std::string_view k, const QStringList &v) {
    c.poner(k, v);
    return c;
}

QString unidadO(const QString &unidad, const QString &siNo) {
    return unidad.isEmpty() ? siNo : unidad;
}

// Without the last "."-separated segment; a code without "." has no parent.
QString sinUltimo(const QString &codigo) {
    const qsizetype i = codigo.lastIndexOf(u'.');
    return i < 0 ? QString() : codigo.left(i);
}

} // namespace

// Halves round away from zero, so 62.5 becomes 63.
qint64 redondear(double x) {
    return std::llround(x);
}

QString porciento(double p) {
    return n(redondear(p)) + u'%';
}

// A missing percentage stays missing and is not turned into "0%", which would read as a real
// result.
std::optional<QString> comoPorciento(const JurimetriaCifra &cifra) {
    if (!cifra.porciento)
        return std::nullopt;
    return porciento(*cifra.porciento);
}

// The count sent with the figure wins. Without it the count is rebuilt from the rate: 33.3 percent
// of a base of 12 gives 3.996, rounded to 4. With neither count nor rate the result is 0.
qint64 favorablesDe(const JurimetriaCifra &cifra) {
    if (cifra.cuantas)
        return *cifra.cuantas;
    return redondear(cifra.porciento.value_or(0) / 100.0 * cifra.base);
}

// Maps the wording of an outcome to its filter code. Case is ignored, but the rest must match
// exactly. Unknown wording returns a body without an outcome key, so the request is then not
// narrowed by outcome.
svc::CuerpoJson filtroDelSentido(const QString &sentido) {
    static const QHash<QString, QString> codigos{
        {u"acepta la demanda"_s, u"acepta-demanda"_s},
        {u"acepta parcialmente la demanda"_s, u"acepta-parcial"_s},
        {u"niega la demanda"_s, u"niega-demanda"_s},
        {u"casa la sentencia"_s, u"casa"_s},
        {u"casa parcialmente la sentencia"_s, u"casa-parcial"_s},
        {u"no casa la sentencia"_s, u"no-casa"_s},
        {u"no consta"_s, u"no-consta"_s},
    };
    svc::CuerpoJson c;
    if (const auto it = codigos.constFind(sentido.toLower()); it != codigos.cend())
        c.poner("ResultadoDeLaDemanda", *it);
    return c;
}

// One code goes under the singular key as a string and several go under the plural key as a list.
// The wording in `sentido` is consulted only when there are no codes at all.
svc::CuerpoJson filtroDeLosCodigos(const QStringList &codigos, const QString &sentido) {
    svc::CuerpoJson c;
    if (codigos.size() == 1)
        c.poner("ResultadoDeLaDemanda", codigos.first());
    else if (codigos.size() > 1)
        c.poner("ResultadosDeLaDemanda", codigos);
    else
        c = filtroDelSentido(sentido);
    return c;
}

// Works on a copy of `a` and writes the entries of `b` into it afterwards, so neither argument
// changes.
svc::CuerpoJson unir(svc::CuerpoJson a, const svc::CuerpoJson &b) {
    for (const auto &e : b.objeto())
        a.poner(std::string_view(e.key()), e.value());
    return a;
}

// The labels are copied into the returned function, so it stays usable after `o` is gone. A
// subject that is absent, or has no labels of its own, gets the default ones, and an outcome
// without a label is returned as it came.
Redaccion redaccionDe(const JurimetriaObservatorio &o) {
    const compendio::Rotulos rotulos =
        o.rotulosPorMateria.value(o.materia.value_or(QString()), compendio::Rotulos::porDefecto());
    return [rotulos](const QString &s) { return rotulos.resultado(s).value_or(s); };
}

// ---- Headline figures -----------------------------------------------------------------------

std::optional<QString> pieDeCifra(const JurimetriaCifra &c) {
    // The caption is dropped when it would add nothing: no total, or a base that covers the whole
    // total with no unit to name. A base of 80 in a total of 120 with the unit "causas" reads
    // "sobre 80 de 120 causas"; a base of 120 in 120 reads "sobre 120 causas".
    if (c.total < 1 || (c.base >= c.total && c.unidad.isEmpty()))
        return std::nullopt;
    QString pie = c.base < c.total
                      ? QString(u"sobre "_s + formato::miles(c.base) + u" de "_s + formato::miles(c.total))
                      : QString(u"sobre "_s + formato::miles(c.total));
    if (!c.unidad.isEmpty())
        pie += u' ' + c.unidad;
    return pie;
}

// The boxes come out in the order they are appended. Comparables is unconditional, while each of
// the others depends on an `aplica` flag, so the number of boxes varies and the layout has to be
// computed from the size of the list.
QList<CajaDeCifra> cajasDe(const JurimetriaObservatorio &o) {
    QList<CajaDeCifra> cajas;
    const auto universo = [](const QString &unidad) { return FiltroDeLaCifra::universoDe(unidad); };
    const QString favorablesA = o.favorablesA.value_or(u"al contribuyente"_s);

    const QString comparables = formato::miles(o.comparables);
    cajas.append(
        {.rotulo = u"Comparables"_s,
         .valor = comparables,
         .esPorciento = false,
         .subrotulo = o.comparablesUnidad.isEmpty() ? std::nullopt : std::optional(o.comparablesUnidad),
         .pie = std::nullopt,
         .apertura = Apertura{u"Comparables"_s, QString(comparables + u' ' + o.comparablesUnidad).trimmed(),
                              universo(o.comparablesUnidad)}});

    auto cifra = [&](const QString &rotulo, const JurimetriaCifra &c, const QString &subrotulo, Apertura a) {
        cajas.append({.rotulo = rotulo,
                      .valor = comoPorciento(c),
                      .esPorciento = true,
                      .subrotulo = subrotulo,
                      .pie = pieDeCifra(c),
                      .apertura = std::move(a)});
    };
    // `aplica` decides whether the box exists, not whether it has a value: a figure that applies
    // but has no percentage still gets its box, with an empty value.
    const JurimetriaCifra &f = o.favorables;
    if (f.aplica)
        cifra(u"Favorables"_s, f, favorablesA,
              {u"Favorables "_s + favorablesA,
               n(favorablesDe(f)) + u" de "_s + n(f.base) + u" con fallo de fondo"_s,
               con(universo(f.unidad), "ResultadoDeLaDemanda", u"acepta-demanda"_s)});
    // The Court's figure carries its own outcome codes, so its filter comes from them. The second
    // argument is blank because there is no outcome wording here to fall back on.
    if (o.aceptadas && o.aceptadas->aplica) {
        const JurimetriaCifra &a = *o.aceptadas;
        cifra(u"Aceptadas"_s, a, u"por la Corte"_s,
              {u"Aceptadas por la Corte"_s,
               n(favorablesDe(a)) + u" de "_s + n(a.base) + u" que deciden lo pedido"_s,
               unir(universo(a.unidad), filtroDeLosCodigos(a.codigos, QString()))});
    }
    // Without a mean duration the box is still added, but with neither value nor opening. The
    // opening is limited to cases with a duration, since the mean is taken over those alone.
    if (o.aplica) {
        CajaDeCifra d{.rotulo = u"Duración"_s,
                      .valor = std::nullopt,
                      .esPorciento = false,
                      .subrotulo = u"media de la causa"_s,
                      .pie = std::nullopt,
                      .apertura = std::nullopt};
        if (o.duracionMediaAnios) {
            const QString anios = QString::number(*o.duracionMediaAnios, 'f', 1);
            d.valor = anios + u" a"_s;
            d.apertura =
                Apertura{u"Duración media de la causa"_s,
                         anios + u" años de media, sobre las que tienen fecha de ingreso y de resolución"_s,
                         con(universo(o.comparablesUnidad), "TieneDuracion", true)};
        }
        cajas.append(d);
    }
    const JurimetriaCifra &s = o.subenACasacion;
    if (s.aplica)
        cifra(u"Casación"_s, s, u"sube a la CNJ"_s,
              {u"Suben a la CNJ"_s,
               n(favorablesDe(s)) + u" de "_s + n(s.base) + u' ' + unidadO(s.unidad, u"causas"_s),
               con(universo(s.unidad), "SubioACasacion", true)});
    return cajas;
}

// Wide windows put the boxes in a single row and narrower ones use two per row: five boxes at 800
// wide give 2, at 1024 they give 5. The result is at least 1 even for an empty list, so it can be
// used as a divisor.
int cajasPorFila(int cajas, int anchoDeVentana) {
    if (anchoDeVentana >= 1024 || cajas <= 2)
        return std::max(cajas, 1);
    return 2;
}

// ---- Trend ----------------------------------------------------------------------------------

QList<Serie> seriesDe(const QString &favorablesA) {
    // Built on each call because one name includes `favorablesA`. The filters leave the year out;
    // aperturaDelValor adds it when a point is opened.
    return {
        Serie{.cifra = [](const JurimetriaAnio &a) { return a.favorables; },
              .discontinua = false,
              .dy = -12,
              .filtro =
                  [](const JurimetriaAnio &) {
                      return con(con({}, "EsSentencia", true), "ResultadoDeLaDemanda", u"acepta-demanda"_s);
                  },
              .nombre = u"Favorables "_s + favorablesA},
        Serie{.cifra = [](const JurimetriaAnio &a) { return a.subenACasacion; },
              .discontinua = true,
              .dy = 10,
              .filtro = [](const JurimetriaAnio &) { return con({}, "SubioACasacion", true); },
              .nombre = u"Suben a la CNJ"_s},
    };
}

// Nothing in this list depends on the request, so one copy is built on first use and handed out by
// reference. A year without the Court's figure yields a default one, which spares callers a null
// check.
const QList<Serie> &seriesDeLaCorte() {
    static const QList<Serie> series{
        Serie{.cifra = [](const JurimetriaAnio &a) { return a.aceptadas.value_or(JurimetriaCifra{}); },
              .discontinua = false,
              .dy = -12,
              .filtro =
                  [](const JurimetriaAnio &a) {
                      // The codes are read from the year being opened, so the filter follows the
                      // outcomes counted in that year's figure.
                      return con(con({}, "EsSentencia", true), "ResultadosDeLaDemanda",
                                 a.aceptadas ? a.aceptadas->codigos : QStringList{});
                  },
              .nombre = u"Aceptadas por la Corte"_s},
    };
    return series;
}

// Vertical position of a percentage, with y growing downwards: 0 lies at 146, 50 at 79 and 100 at
// 12. Values outside 0 to 100 are held at the edges so that a point cannot leave the plot.
double enY(double p) {
    return 146 - std::clamp(p, 0.0, 100.0) / 100.0 * 134;
}

// Distance between neighbouring years. With 516 available and 5 years, w is 500 and the step is
// 462 / 4 = 115.5. A single year divides by 1 instead of 0, and a width too small for the margins
// gives 0 instead of a negative step.
double pasoDe(int n, double anchoDisponible) {
    const double w = anchoDisponible - 16;
    return std::max((w - 38) / std::max(n - 1, 1), 0.0);
}

// A lone year sits midway between the left margin at 38 and the right end: at w = 500 that is 269.
// With more years the first is at 38 and the last lands on w, as 38 + 4 * 115.5 = 500 for five of
// them.
double xDe(int i, int n, double anchoDisponible) {
    const double w = anchoDisponible - 16;
    if (n == 1)
        return std::max((w + 38) / 2, 38.0);
    return 38 + i * pasoDe(n, anchoDisponible);
}

// Trims the years without a percentage from both ends but keeps the gaps between, so the time axis
// stays continuous. If only the second and fourth of five years have one, the second to the fourth
// are returned, the empty third included. When no year has any, the list comes back whole.
QList<JurimetriaAnio> delPrimeroAlUltimo(const QList<JurimetriaAnio> &anios, const QList<Serie> &series) {
    auto conCifra = [&](const JurimetriaAnio &a) {
        return std::any_of(series.cbegin(), series.cend(),
                           [&](const Serie &s) { return s.cifra(a).porciento.has_value(); });
    };
    qsizetype primero = -1, ultimo = -1;
    for (qsizetype i = 0; i < anios.size(); ++i)
        if (conCifra(anios[i])) {
            if (primero < 0)
                primero = i;
            ultimo = i;
        }
    if (primero < 0)
        return anios;
    return anios.mid(primero, ultimo - primero + 1);
}

// Series are chosen before years, because the trimming must look only at the series that will be
// drawn. A series stays if its figure applies in at least one year; with none left there is no
// trend.
std::optional<Tendencia> tendenciaDe(const QList<JurimetriaAnio> &porAnio, bool corte,
                                     const QString &favorablesA) {
    Tendencia t{.corte = corte, .favorablesA = favorablesA, .series = {}, .anios = {}, .titulo = {}};
    // One branch is a reference and the other a fresh list, so the conditional yields a temporary,
    // which the range-for keeps alive for the whole loop.
    for (const Serie &s : corte ? seriesDeLaCorte() : seriesDe(favorablesA))
        if (std::any_of(porAnio.cbegin(), porAnio.cend(),
                        [&](const JurimetriaAnio &a) { return s.cifra(a).aplica; }))
            t.series.append(s);
    if (t.series.isEmpty())
        return std::nullopt;
    t.anios = delPrimeroAlUltimo(porAnio, t.series);
    // first() and last() in the title need a non-empty list. They are read in list order, so
    // `porAnio` must arrive oldest first for the title to show a proper span of years.
    if (t.anios.isEmpty())
        return std::nullopt;
    t.titulo = (corte ? u"Tendencia de aceptadas"_s : u"Tendencia de fallos favorables"_s) + u" · "_s +
               n(t.anios.first().anio) + u'–' + n(t.anios.last().anio);
    return t;
}

// Decides which trend can be drawn; it takes two years with a percentage to have a line. When the
// Court's figure applies the choice is between its trend and none, without falling back to the
// ordinary one.
ModoDeTendencia modoDeTendencia(const JurimetriaObservatorio &o) {
    auto anosCon = [&](const std::function<std::optional<JurimetriaCifra>(const JurimetriaAnio &)> &cifra) {
        return std::count_if(o.porAnio.cbegin(), o.porAnio.cend(), [&](const JurimetriaAnio &a) {
            const auto c = cifra(a);
            return c && c->porciento.has_value();
        });
    };
    if (o.aceptadas && o.aceptadas->aplica)
        return anosCon([](const JurimetriaAnio &a) { return a.aceptadas; }) >= 2 ? ModoDeTendencia::corte
                                                                                 : ModoDeTendencia::ninguna;
    // Either series may make the trend applicable, but the two years are counted on the favourable
    // rate alone. Years that only have a cassation percentage therefore do not bring the trend up.
    const bool aplica = std::any_of(o.porAnio.cbegin(), o.porAnio.cend(), [](const JurimetriaAnio &a) {
        return a.favorables.aplica || a.subenACasacion.aplica;
    });
    if (aplica && anosCon([](const JurimetriaAnio &a) { return std::optional(a.favorables); }) >= 2)
        return ModoDeTendencia::normal;
    return ModoDeTendencia::ninguna;
}

// Opens everything behind a year, not a single point. The Court's trend restricts the request to
// judgments and quotes the total of its accepted figure; the ordinary trend filters by year only
// and quotes the cassation total.
Apertura aperturaDelAnio(const Tendencia &t, const JurimetriaAnio &a) {
    svc::CuerpoJson extras;
    extras.poner("Anio", a.anio);
    if (t.corte) {
        const JurimetriaCifra c = a.aceptadas.value_or(JurimetriaCifra{});
        extras.poner("EsSentencia", true);
        return {u"Año "_s + n(a.anio), n(c.total) + u' ' + unidadO(c.unidad, u"resoluciones"_s), extras};
    }
    return {u"Año "_s + n(a.anio),
            n(a.subenACasacion.total) + u' ' + unidadO(a.subenACasacion.unidad, u"causas"_s), extras};
}

// Quotes the same totals as aperturaDelAnio, so the label and what it opens agree. Change the
// source of the number in both together.
QString nombreDelAnio(const Tendencia &t, const JurimetriaAnio &a) {
    if (t.corte)
        return n(a.anio) + u" · ver las "_s + n(a.aceptadas ? a.aceptadas->total : 0) + u" resoluciones"_s;
    return n(a.anio) + u" · ver las "_s + n(a.subenACasacion.total) + u" causas"_s;
}

// Opens a single point: the year plus the filter of its series. A rate of 62 over a base of 45
// reads "62% de 45 causas" when the figure has no unit of its own.
Apertura aperturaDelValor(const Serie &s, const JurimetriaAnio &a) {
    const JurimetriaCifra c = s.cifra(a);
    svc::CuerpoJson extras;
    extras.poner("Anio", a.anio);
    return {s.nombre + u" · "_s + n(a.anio),
            porciento(c.porciento.value_or(0)) + u" de "_s + n(c.base) + u' ' +
                unidadO(c.unidad, u"causas"_s),
            unir(extras, s.filtro(a))};
}

// Below 520 there is room for three year labels: the first, the middle and the last. With nine
// years those are indices 0, 4 and 8.
bool conRotuloDeAnio(int j, int n, double anchoDisponible) {
    if (anchoDisponible >= 520)
        return true;
    return j == 0 || j == n - 1 || j == n / 2;
}

// ---- Bar rows -------------------------------------------------------------------------------

namespace {

// A dash stands for a rate that cannot be computed, which also avoids dividing by zero. 3 out of 8
// is 37.5 and shows as "38%".
QString porcientoDe(qint64 cuenta, qint64 de) {
    if (de < 1)
        return u"—"_s;
    return porciento(double(cuenta) / double(de) * 100);
}

// `n` is taken before the cut, so whoever draws the list can tell that rows are held back: 25 rows
// give n = 25 and 10 in `filas`.
template <class T> Lista cortar(QList<T> filas, bool todas) {
    Lista l;
    l.n = int(filas.size());
    l.filas = todas ? filas : filas.mid(0, 10);
    return l;
}

} // namespace

// Builds a two-level list: categories are gathered under their parent, parents are counted,
// filtered and sorted, and the children of the open ones are inserted right after them.
Lista filasDeCategorias(const QList<JurimetriaGrupo> &categorias, const QList<JurimetriaGrupo> &ramas,
                        int comparables, const QSet<QString> &abiertas, bool todas) {
    struct Madre {
        QString codigo;
        qint64 cuantas = 0;
        QList<JurimetriaGrupo> hijas;
        QString nombre;
    };
    QList<Madre> madres;
    QHash<QString, qsizetype> indice;
    for (const JurimetriaGrupo &g : categorias) {
        // A category that names a parent is filed under its own code minus the last segment, so
        // "3.1.2" goes to "3.1". One without a parent is its own key, by code or else by label,
        // and shares the entry of any children that shorten to the same code.
        const QString clave =
            g.madre ? sinUltimo(g.codigo.value_or(QString())) : g.codigo.value_or(g.etiqueta);
        auto it = indice.constFind(clave);
        if (it == indice.cend()) {
            it = indice.insert(clave, madres.size());
            madres.append(
                {.codigo = clave, .cuantas = 0, .hijas = {}, .nombre = g.madre.value_or(g.etiqueta)});
        }
        // Taken only after the possible append, since growing the list can move its elements and
        // would leave an earlier reference dangling.
        Madre &m = madres[*it];
        m.cuantas += g.cuantas;
        if (g.madre)
            m.hijas.append(g);
    }
    // A count given for the branch itself replaces the sum of its parts: children of 30 and 20
    // with a branch count of 45 show 45. This has to happen before the empty parents are dropped
    // and the rest sorted, as both use the final count.
    QHash<QString, qint64> deRamas;
    for (const JurimetriaGrupo &r : ramas)
        deRamas.insert(r.codigo.value_or(r.etiqueta), r.cuantas);
    for (Madre &m : madres)
        if (const auto it = deRamas.constFind(m.codigo); it != deRamas.cend())
            m.cuantas = *it;
    madres.erase(std::remove_if(madres.begin(), madres.end(), [](const Madre &m) { return m.cuantas <= 0; }),
                 madres.end());
    std::stable_sort(madres.begin(), madres.end(),
                     [](const Madre &a, const Madre &b) { return a.cuantas > b.cuantas; });
    // Starts at 1 so that the bar fractions never divide by zero. It covers the parents that will
    // be cut off too, but since they are sorted the longest bar is the first one either way.
    qint64 maximo = 1;
    for (const Madre &m : madres)
        maximo = std::max(maximo, m.cuantas);

    Lista l;
    // Counts parents only, and so does the limit of ten; the children of open parents come on top
    // of it.
    l.n = int(madres.size());
    const qsizetype mostradas = todas ? madres.size() : std::min<qsizetype>(madres.size(), 10);
    for (qsizetype i = 0; i < mostradas; ++i) {
        const Madre &m = madres[i];
        FilaDeBarra f;
        f.nombre = m.nombre;
        // The share is over all comparables, not over the rows listed, so the column need not add
        // up to 100.
        f.porciento = porcientoDe(m.cuantas, comparables);
        f.cuenta = formato::miles(m.cuantas);
        f.fraccion = std::clamp(double(m.cuantas) / double(maximo), 0.0, 1.0);
        // A parent takes the universe of its first child's unit. A category with no children has
        // no such unit to borrow here and is limited to judgments instead.
        const svc::CuerpoJson universo = m.hijas.isEmpty()
                                             ? con({}, "EsSentencia", true)
                                             : FiltroDeLaCifra::universoDe(m.hijas.first().unidad);
        f.abrir = Apertura{m.nombre, n(m.cuantas) + u" sentencias"_s, con(universo, "Categoria", m.codigo)};
        f.dejarSitio = true;
        f.subrayarCuenta = true;
        // Leaving `abierta` unset marks a row that cannot be expanded, which is different from
        // false, a row that is closed.
        if (!m.hijas.isEmpty()) {
            f.clave = m.codigo;
            f.abierta = abiertas.contains(m.codigo);
        }
        l.filas.append(f);
        if (!f.abierta.value_or(false))
            continue;
        QList<JurimetriaGrupo> hijas;
        for (const JurimetriaGrupo &h : m.hijas)
            if (h.cuantas > 0)
                hijas.append(h);
        std::stable_sort(hijas.begin(), hijas.end(), [](const JurimetriaGrupo &a, const JurimetriaGrupo &b) {
            return a.cuantas > b.cuantas;
        });
        for (const JurimetriaGrupo &h : hijas) {
            FilaDeBarra c;
            c.nombre = h.etiqueta;
            c.porciento = porcientoDe(h.cuantas, comparables);
            c.cuenta = formato::miles(h.cuantas);
            // Children are measured against the largest parent, so bars can be compared across
            // both levels. The clamp matters because a branch count that replaced the sum may be
            // smaller than one of its children.
            c.fraccion = std::clamp(double(h.cuantas) / double(maximo), 0.0, 1.0);
            // Without a code there is nothing to filter by, so the row is shown but cannot be
            // opened.
            if (h.codigo)
                c.abrir = Apertura{h.etiqueta, n(h.cuantas) + u" sentencias"_s,
                                   con(FiltroDeLaCifra::universoDe(h.unidad), "Categoria", *h.codigo)};
            c.subrayarCuenta = true;
            c.hija = true;
            l.filas.append(c);
        }
    }
    return l;
}

// Percentages are over the groups that remain, not over all cases: counts of 60, 30 and 10 beside
// 40 "no-consta" show 60%, 30% and 10%. `casacion` only changes the key the openings filter by.
Lista filasDelRanking(const QString &titulo, const QList<JurimetriaGrupo> &grupos, bool casacion) {
    QList<JurimetriaGrupo> quedan;
    // An absent code compares as different from "no-consta", so groups without a code stay in the
    // ranking.
    for (const JurimetriaGrupo &g : grupos)
        if (g.codigo != u"no-consta"_s && g.cuantas >= 1)
            quedan.append(g);
    std::stable_sort(quedan.begin(), quedan.end(), [](const JurimetriaGrupo &a, const JurimetriaGrupo &b) {
        return a.cuantas > b.cuantas;
    });
    qint64 maximo = 1, suma = 0;
    for (const JurimetriaGrupo &g : quedan) {
        maximo = std::max<qint64>(maximo, g.cuantas);
        suma += g.cuantas;
    }
    if (suma == 0)
        suma = 1;
    Lista l;
    l.n = int(quedan.size());
    for (const JurimetriaGrupo &g : quedan) {
        FilaDeBarra f;
        f.nombre = g.texto();
        f.porciento = porcientoDe(g.cuantas, suma);
        f.cuenta = formato::miles(g.cuantas);
        f.fraccion = std::clamp(double(g.cuantas) / double(maximo), 0.0, 1.0);
        if (g.codigo && !g.codigo->isEmpty()) {
            const svc::CuerpoJson universo = FiltroDeLaCifra::universoDe(g.unidad);
            // The cassation state goes as a list even for one code, while the outcome goes as a
            // plain string.
            f.abrir = Apertura{titulo + u" · "_s + g.texto(),
                               formato::miles(g.cuantas) + u' ' + unidadO(g.unidad, u"sentencias"_s),
                               casacion ? con(universo, "EstadoDeCasacion", QStringList{*g.codigo})
                                        : con(universo, "ResultadoDeLaDemanda", *g.codigo)};
        }
        f.subrayarCuenta = true;
        l.filas.append(f);
    }
    return l;
}

// Falls from the short name to the label and then to the court's identifier. The canton is added
// only if the name does not already contain it, ignoring case and accents: "Tribunal Primero" in
// Cuenca becomes "Tribunal Primero · Cuenca", while "Sala de Cuenca" stays as it is.
QString nombreDelTribunal(const JurimetriaTribunal &t) {
    QString nombre = t.corto.value_or(QString());
    if (nombre.isEmpty())
        nombre = t.etiqueta.isEmpty() ? t.judicatura : t.etiqueta;
    if (!t.cantonNombre.isEmpty() &&
        !formato::sinTildes(nombre).toLower().contains(formato::sinTildes(t.cantonNombre).toLower()))
        return nombre + u" · "_s + t.cantonNombre;
    return nombre;
}

// Rows with a rate come before those without; then the higher rate, the larger base and the larger
// total decide. So 50% over 10 goes above 50% over 4. Full ties return false both ways, as the
// sort requires of its comparison.
bool porFavorables(const JurimetriaCifra &a, const JurimetriaCifra &b, int totalA, int totalB) {
    if (a.porciento.has_value() != b.porciento.has_value())
        return a.porciento.has_value();
    if (a.porciento && *a.porciento != *b.porciento)
        return *a.porciento > *b.porciento;
    if (a.base != b.base)
        return a.base > b.base;
    return totalA > totalB;
}

namespace {

// A tribunal's or rapporteur's row: the favourable rate over its base.
FilaDeBarra filaDeFavorables(const QString &nombre, const JurimetriaCifra &f, const QString &total,
                             const svc::CuerpoJson &quien) {
    FilaDeBarra r;
    r.nombre = nombre;
    // The bar is the rate itself, not a share of the longest row, so a full bar means 100% and
    // rows can be compared between groups.
    r.fraccion = std::clamp(f.porciento.value_or(0) / 100.0, 0.0, 1.0);
    r.porciento = comoPorciento(f).value_or(u"—"_s);
    r.cuenta = f.porciento ? n(favorablesDe(f)) : u"—"_s;
    r.base = f.base;
    const svc::CuerpoJson universo = unir(FiltroDeLaCifra::universoDe(f.unidad), quien);
    // Opens the cases that make up the base, and so takes both outcomes, accepted and denied. It
    // is built first because it also serves as the main opening when there is no rate.
    r.abrirBase = Apertura{
        nombre + u" · con fallo de fondo"_s,
        n(f.base) + u' ' + unidadO(f.unidad, u"sentencias"_s) + u" que aceptan o niegan la demanda"_s,
        con(universo, "ResultadosDeLaDemanda", QStringList{u"acepta-demanda"_s, u"niega-demanda"_s})};
    if (f.porciento)
        r.abrir = Apertura{nombre + u" · favorables"_s,
                           n(favorablesDe(f)) + u" favorables de "_s + n(f.base) +
                               u" con fallo de fondo · "_s + total + u" sentencias en total"_s,
                           con(universo, "ResultadoDeLaDemanda", u"acepta-demanda"_s)};
    else
        r.abrir = r.abrirBase;
    r.subrayarCuenta = f.porciento.has_value();
    r.ayuda = f.porQueNoHayPorciento;
    return r;
}

} // namespace

// Splits the courts by stage into up to three titled lists, each sorted and cut on its own. The
// title doubles as the key in `abiertos`, so whoever records an expanded group must store exactly
// this text.
QList<GrupoDeTribunales> gruposDeTribunales(const QList<JurimetriaTribunal> &tribunales,
                                            const QString &favorablesA, const QSet<QString> &abiertos) {
    QList<JurimetriaTribunal> grupos[3];
    for (const JurimetriaTribunal &t : tribunales) {
        if (t.favorables.base <= 0)
            continue;
        // Only the two exact stage names are singled out; any other value goes to the first group.
        // The request further down still sends the stage as it came.
        grupos[t.etapa == u"casación"_s ? 2 : t.etapa == u"apelación"_s ? 1 : 0].append(t);
    }
    const QString titulos[3] = {u"En instancia · fallos favorables "_s + favorablesA,
                                u"En apelación · favorables, según el tribunal de origen"_s,
                                u"En casación · favorables, según el tribunal de origen"_s};
    QList<GrupoDeTribunales> r;
    for (int g = 0; g < 3; ++g) {
        if (grupos[g].isEmpty())
            continue;
        std::stable_sort(
            grupos[g].begin(), grupos[g].end(), [](const JurimetriaTribunal &a, const JurimetriaTribunal &b) {
                return porFavorables(a.favorables, b.favorables, a.favorables.total, b.favorables.total);
            });
        QList<FilaDeBarra> filas;
        for (const JurimetriaTribunal &t : grupos[g]) {
            // Court and stage are sent together, so a court that appears in more than one stage
            // opens only the cases of the row clicked.
            svc::CuerpoJson quien;
            quien.poner("Judicatura", t.judicatura);
            quien.poner("Etapa", t.etapa);
            filas.append(filaDeFavorables(nombreDelTribunal(t), t.favorables, n(t.favorables.total), quien));
        }
        r.append({titulos[g], cortar(filas, abiertos.contains(titulos[g]))});
    }
    return r;
}

// Tells two empty situations apart: no rapporteurs received gives an empty list, whereas
// rapporteurs of whom none has a base gives no list at all.
std::optional<Lista> filasDePonentes(const QList<JurimetriaPonente> &ponentes, bool todos) {
    QList<JurimetriaPonente> quedan;
    for (const JurimetriaPonente &p : ponentes)
        if (p.favorables.base > 0)
            quedan.append(p);
    if (!ponentes.isEmpty() && quedan.isEmpty())
        return std::nullopt;
    std::stable_sort(quedan.begin(), quedan.end(),
                     [](const JurimetriaPonente &a, const JurimetriaPonente &b) {
                         // The last tie-break is the rapporteur's overall number of cases, not the
                         // total of the favourable figure used for courts.
                         return porFavorables(a.favorables, b.favorables, a.cuantas, b.cuantas);
                     });
    QList<FilaDeBarra> filas;
    for (const JurimetriaPonente &p : quedan) {
        svc::CuerpoJson quien;
        quien.poner("Ponente", p.codigo.value_or(p.etiqueta));
        filas.append(filaDeFavorables(p.etiqueta, p.favorables, n(p.cuantas), quien));
    }
    return cortar(filas, todos);
}

// ---- Heat tables ----------------------------------------------------------------------------

double alfaDeCelda(int cuantas, int maximo) {
    // Opacity of a cell. Empty ones keep a faint 0.12 and the rest run from just above 0.25 up to
    // 1: with a maximum of 40, a count of 10 gives 0.4375. The cap is needed because a parent's
    // sum in mapaDeCriterio can exceed `maximo`, which is taken from single cells.
    if (cuantas <= 0)
        return 0.12;
    return std::min(double(cuantas) / double(std::max(maximo, 1)) * 0.75 + 0.25, 1.0);
}

// Two fifths of the width, capped at 270, plus 12: 500 gives 212, and from 675 upwards it stays at
// 282. Phones get a fixed width.
double anchoDeLaPrimeraColumna(bool telefono, double anchoDisponible) {
    if (telefono)
        return 140;
    return std::min(0.4 * anchoDisponible, 270.0) + 12;
}

namespace {

// The senses in order of first appearance, then, where asked, the larger totals first with the
// Court's "other decisions" column last.
template <class C> QStringList sentidosDe(const QList<C> &celdas, bool ordenar) {
    QStringList sentidos;
    QHash<QString, qint64> totales;
    QHash<QString, bool> otras;
    for (const C &c : celdas) {
        if (!totales.contains(c.sentido)) {
            sentidos.append(c.sentido);
            otras.insert(c.sentido, c.codigo == u"cc-365"_s);
        }
        totales[c.sentido] += c.cuantas;
    }
    if (ordenar)
        std::stable_sort(sentidos.begin(), sentidos.end(), [&](const QString &a, const QString &b) {
            // The "other decisions" test comes before the totals, so that column stays last even
            // when it is the largest: totals of 5, 9 and 50 for the others give the order 9, 5,
            // 50. Equal totals keep their order of appearance.
            if (otras.value(a) != otras.value(b))
                return !otras.value(a);
            return totales.value(a) > totales.value(b);
        });
    return sentidos;
}

// Headings for display only, in the same order as `sentidos`. The original wording remains the key
// for finding cells, so the two lists must not be reordered separately.
QStringList columnasDe(const QStringList &sentidos, const Redaccion &redaccion) {
    QStringList c;
    for (const QString &s : sentidos)
        c.append(redaccion(s).toUpper());
    return c;
}

} // namespace

// One row per rapporteur, the largest sums first, and one column per outcome. The maps hold
// positions and pointers into `celdas`, which must stay unchanged while the table is built.
MapaDeCalor mapaDePonentes(const QList<JurimetriaCeldaDePonente> &celdas, const Redaccion &redaccion,
                           bool todos) {
    MapaDeCalor m;
    m.sentidos = sentidosDe(celdas, true);
    m.columnas = columnasDe(m.sentidos, redaccion);
    struct Ponente {
        QString clave;
        QString etiqueta;
        qint64 suma = 0;
    };
    QList<Ponente> filas;
    QHash<QString, qsizetype> indice;
    // The first cell of each rapporteur and sense, looked up once.
    QHash<QString, const JurimetriaCeldaDePonente *> primera;
    for (const JurimetriaCeldaDePonente &c : celdas) {
        // Taken over all the cells, including rows that may be cut off later, so the scale does
        // not shift when the full list is shown.
        m.maximo = std::max(m.maximo, c.cuantas);
        auto it = indice.constFind(c.ponente);
        if (it == indice.cend()) {
            it = indice.insert(c.ponente, filas.size());
            filas.append({c.ponente, c.etiqueta.value_or(c.ponente), 0});
        }
        filas[*it].suma += c.cuantas;
        // The null character keeps the two halves apart; without it "ab" + "c" and "a" + "bc"
        // would share a key. The lookup below must join them in the same way.
        const QString k = c.ponente + QChar(0) + c.sentido;
        if (!primera.contains(k))
            primera.insert(k, &c);
    }
    std::stable_sort(filas.begin(), filas.end(),
                     [](const Ponente &a, const Ponente &b) { return a.suma > b.suma; });
    m.n = int(filas.size());
    const qsizetype mostradas = todos ? filas.size() : std::min<qsizetype>(filas.size(), 10);
    for (qsizetype i = 0; i < mostradas; ++i) {
        const Ponente &p = filas[i];
        MapaDeCalor::Fila f{
            .nombre = p.etiqueta, .hija = false, .abierta = std::nullopt, .clave = p.clave, .celdas = {}};
        // Every outcome gets a cell, zeros included, because cells match the columns by position
        // alone. An empty cell has no label and no opening.
        for (const QString &s : m.sentidos) {
            const JurimetriaCeldaDePonente *c = primera.value(p.clave + QChar(0) + s);
            MapaDeCalor::Celda celda;
            celda.cuantas = c ? c->cuantas : 0;
            if (c && c->cuantas > 0) {
                celda.etiqueta = u"Ver las "_s + n(c->cuantas) + u" · "_s + p.etiqueta + u" · "_s + s;
                svc::CuerpoJson extras = FiltroDeLaCifra::universoDe(c->unidad);
                extras.poner("Ponente", p.clave);
                celda.apertura = Apertura{p.etiqueta + u" · "_s + s,
                                          n(c->cuantas) + u' ' + unidadO(c->unidad, u"resoluciones"_s),
                                          unir(extras, filtroDeLosCodigos(c->codigos, s))};
            }
            f.celdas.append(celda);
        }
        m.filas.append(f);
    }
    return m;
}

// One row per category, gathered under its parent as in filasDeCategorias, and one column per
// outcome. `mapa` supplies the rows and their order, `ramas` the counts of whole branches, and
// `categorias` the names and parents.
MapaDeCalor mapaDeCriterio(const QList<JurimetriaCelda> &mapa, const QList<JurimetriaCelda> &ramas,
                           const QList<JurimetriaGrupo> &categorias, const Redaccion &redaccion,
                           const QSet<QString> &abiertas, bool todas) {
    MapaDeCalor m;
    // The columns are sorted by size only when the codes include the "cc-" kind; otherwise they
    // keep the order in which they arrive.
    const bool ordenar = std::any_of(mapa.cbegin(), mapa.cend(), [](const JurimetriaCelda &c) {
        return c.codigo && c.codigo->startsWith(u"cc-"_s);
    });
    m.sentidos = sentidosDe(mapa, ordenar);
    m.columnas = columnasDe(m.sentidos, redaccion);

    QHash<QString, const JurimetriaGrupo *> grupos;
    for (const JurimetriaGrupo &g : categorias)
        grupos.insert(g.codigo.value_or(g.etiqueta), &g);
    QHash<QString, const JurimetriaCelda *> primeraDelMapa, primeraDeRamas, etiquetaDe;
    // Remembers the order in which categories first appear. Walking the hash instead would give no
    // dependable order, and ties in the later sort would change with it.
    QStringList orden;
    QHash<QString, qint64> sumas;
    for (const JurimetriaCelda &c : mapa) {
        m.maximo = std::max(m.maximo, c.cuantas);
        if (!sumas.contains(c.categoria))
            orden.append(c.categoria);
        sumas[c.categoria] += c.cuantas;
        if (!etiquetaDe.contains(c.categoria))
            etiquetaDe.insert(c.categoria, &c);
        const QString k = c.categoria + QChar(0) + c.sentido;
        if (!primeraDelMapa.contains(k))
            primeraDelMapa.insert(k, &c);
    }
    for (const JurimetriaCelda &c : ramas) {
        const QString k = c.categoria + QChar(0) + c.sentido;
        if (!primeraDeRamas.contains(k))
            primeraDeRamas.insert(k, &c);
    }
    // Name of a category: its label in `categorias`, else the label on its first cell, else the
    // bare code.
    auto comoSeLee = [&](const QString &codigo) {
        if (const JurimetriaGrupo *g = grupos.value(codigo); g && !g->etiqueta.isEmpty())
            return g->etiqueta;
        if (const JurimetriaCelda *c = etiquetaDe.value(codigo); c && c->etiqueta)
            return *c->etiqueta;
        return codigo;
    };

    struct Fila {
        QString clave;
        QStringList hijas;
        QString nombre;
        qint64 suma = 0;
    };
    QList<Fila> filas;
    QHash<QString, qsizetype> indice;
    for (const QString &c : orden) {
        const JurimetriaGrupo *g = grupos.value(c);
        const std::optional<QString> madre = g ? g->madre : std::nullopt;
        // Only a category found in `categorias` with a parent is moved under the shortened code;
        // an unknown one becomes a row of its own.
        const QString clave = madre ? sinUltimo(c) : c;
        auto it = indice.constFind(clave);
        if (it == indice.cend()) {
            it = indice.insert(clave, filas.size());
            filas.append({clave, {}, madre.value_or(comoSeLee(c)), 0});
        }
        filas[*it].hijas.append(c);
        filas[*it].suma += sumas.value(c);
    }
    std::stable_sort(filas.begin(), filas.end(),
                     [](const Fila &a, const Fila &b) { return a.suma > b.suma; });
    m.n = int(filas.size());

    auto celda = [&](const QString &nombre, const QString &codigo, const QString &sentido, int cuantas,
                     bool hija, const JurimetriaCelda *origen) {
        MapaDeCalor::Celda c;
        c.cuantas = cuantas;
        if (cuantas <= 0)
            return c;
        c.etiqueta = u"Ver las "_s + n(cuantas) + u" causas · "_s + nombre + u" · "_s + sentido;
        svc::CuerpoJson extras;
        extras.poner("EsSentencia", true);
        extras.poner("Categoria", codigo);
        // A child's request is marked so that it differs from its parent's. The two can carry the
        // same code, when a category without a parent also heads a branch, and would otherwise ask
        // for the same cases.
        if (hija)
            extras.poner("CategoriaSinRamas", true);
        c.apertura = Apertura{
            nombre + u" · "_s + sentido, n(cuantas) + (cuantas == 1 ? u" sentencia"_s : u" sentencias"_s),
            unir(extras, filtroDeLosCodigos(origen ? origen->codigos : QStringList{}, sentido))};
        return c;
    };

    const qsizetype mostradas = todas ? filas.size() : std::min<qsizetype>(filas.size(), 10);
    for (qsizetype i = 0; i < mostradas; ++i) {
        const Fila &r = filas[i];
        // A row that holds a single category with the same name gets no toggle, since opening it
        // would only repeat the row. `hijas` has at least one entry, because each row is created
        // just before its first one is appended.
        const bool expandible = r.hijas.size() >= 2 || comoSeLee(r.hijas.first()) != r.nombre;
        MapaDeCalor::Fila f{.nombre = r.nombre,
                            .hija = false,
                            .abierta = expandible ? std::optional(abiertas.contains(r.clave)) : std::nullopt,
                            .clave = r.clave,
                            .celdas = {}};
        for (const QString &s : m.sentidos) {
            // The branch's own cell wins, even when its count is 0, and the children are added up
            // only if there is none. Children of 7 and 5 show 10 when the branch says 10, and 12
            // when it says nothing.
            const JurimetriaCelda *origen = primeraDeRamas.value(r.clave + QChar(0) + s);
            qint64 cuantas = 0;
            if (origen) {
                cuantas = origen->cuantas;
            } else {
                for (const QString &h : r.hijas)
                    if (const JurimetriaCelda *c = primeraDelMapa.value(h + QChar(0) + s))
                        cuantas += c->cuantas;
            }
            // Each count fits an int; their sum may not.
            const int enLaCelda = int(std::min<qint64>(cuantas, std::numeric_limits<int>::max()));
            f.celdas.append(celda(r.nombre, r.clave, s, enLaCelda, false, origen));
        }
        m.filas.append(f);
        if (!f.abierta.value_or(false))
            continue;
        // Children keep their order of appearance and are listed even when all their cells are
        // zero, unlike in filasDeCategorias. They are not counted in `m.n`, which covers top-level
        // rows only.
        for (const QString &h : r.hijas) {
            const QString nombre = comoSeLee(h);
            MapaDeCalor::Fila hija{
                .nombre = nombre, .hija = true, .abierta = std::nullopt, .clave = h, .celdas = {}};
            for (const QString &s : m.sentidos) {
                const JurimetriaCelda *c = primeraDelMapa.value(h + QChar(0) + s);
                hija.celdas.append(celda(nombre, h, s, c ? c->cuantas : 0, true, c));
            }
            m.filas.append(hija);
        }
    }
    return m;
}

} // namespace tavia::jurimetria
