/*
 * Turns the filters in force and the facets of a result into a row of chips, and a tap on a chip
 * into a new set of filters. chipsDeLaFila decides, without any widget, which chips there are and
 * what each one does; poner makes a button for each, and pulsar and _abrir carry out the action of
 * the one tapped. The row doesn't change its own filters: it hands the new set to a callback and
 * shows it once poner is called again. Labels from facets passed to recordarEtiquetas stay in one
 * table for the whole process, so etiquetaDelFiltro can still name a value that the present facets
 * lack.
 */
#include "piezas/fila_de_filtros.h"

#include "piezas/accesible.h"
#include "piezas/arbol_de_categorias.h"
#include "piezas/chips.h"
#include "piezas/formato.h"
#include "piezas/franja_lateral.h"
#include "piezas/para_pruebas.h"
#include "runtime/errores.h"

#include <QHash>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace tavia {

using compendio::Faceta;
using compendio::Facetas;
using compendio::FiltrosPuestos;

namespace {

OpcionDeHoja opcion(const QString &valor, const QString &texto) {
    return {.valor = valor, .texto = texto, .cuantas = std::nullopt};
}

// A group without a code is identified by its label, which then serves as both the value sent and
// the text shown.
QList<OpcionDeHoja> deGrupos(const QList<jurimetria::JurimetriaGrupo> &grupos) {
    QList<OpcionDeHoja> r;
    for (const auto &g : grupos)
        r.append(opcion(g.codigo.value_or(g.etiqueta), g.etiqueta));
    return r;
}

// The position in this array is also the index into Vistas, so recordarEtiquetas and
// etiquetaDelFiltro must both go by it. A list left out of here is not remembered.
constexpr std::array<ListaDeFacetas, 7> kListas{&Facetas::entidad, &Facetas::judicatura, &Facetas::anio,
                                                &Facetas::etapa,   &Facetas::materia,    &Facetas::tipoAccion,
                                                &Facetas::ponente};

// Per list of kListas, the last facet seen with a label for each value.
using Vistas = std::array<QHash<QString, Faceta>, kListas.size()>;

// Built on first use and kept until the program ends. No lock guards the contents, so calls must
// come from one thread at a time.
Vistas &vistas() {
    static Vistas v;
    return v;
}

// The short label falls back to the long one, but not the other way round: a facet with only a
// short label gives none when corto is false, and the caller goes on to its next source.
std::optional<QString> textoDe(const Faceta &f, bool corto) {
    if (corto && f.corto)
        return f.corto;
    return f.etiqueta;
}

// The raw value stands in when no option matches, so a filter in force always has some text on its
// chip.
QString etiquetaEn(const QList<OpcionDeHoja> &opciones, const QString &valor) {
    for (const auto &o : opciones)
        if (o.valor == valor)
            return o.texto;
    return valor;
}

// These are compared as they stand with the facet values, accents included; a different spelling
// counts as an unknown stage.
const QStringList &ordenDeEtapas() {
    static const QStringList orden{u"instancia"_s, u"apelación"_s, u"casación"_s};
    return orden;
}

// An unknown stage goes after the known ones: "casación" gives 2, anything not in the list gives
// 3.
int posicionDeEtapa(const QString &etapa) {
    const qsizetype i = ordenDeEtapas().indexOf(etapa);
    return i < 0 ? int(ordenDeEtapas().size()) : int(i);
}

// Caps a count that an int can't hold instead of letting it wrap: with a 32-bit int, 3000000000
// becomes 2147483647.
std::optional<int> cuantasDe(qint64 n) {
    return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
}

} // namespace

// A facet with neither label is skipped, so a bare value doesn't wipe out a label learned before.
// One with a label replaces the whole entry kept for that value.
void recordarEtiquetas(const Facetas &facetas) {
    for (size_t i = 0; i < kListas.size(); ++i)
        for (const Faceta &f : facetas.*kListas[i])
            if (f.etiqueta || f.corto)
                vistas()[i].insert(f.valor, f);
}

// Looks in three places in turn: the facets given, the labels remembered from earlier ones, and at
// last the value itself. A facet that is present but has no label doesn't end the search.
QString etiquetaDelFiltro(const Facetas &facetas, ListaDeFacetas lista, const QString &valor, bool corto) {
    const QList<Faceta> &deEstas = facetas.*lista;
    const auto enLaLista = std::find_if(deEstas.cbegin(), deEstas.cend(),
                                        [&valor](const Faceta &f) { return f.valor == valor; });
    if (enLaLista != deEstas.cend())
        if (auto texto = textoDe(*enLaLista, corto))
            return *texto;
    // A list that is not in kListas gives kListas.size() here, which the next test turns away
    // before vistas() is indexed.
    const auto cual = size_t(std::find(kListas.cbegin(), kListas.cend(), lista) - kListas.cbegin());
    if (cual < kListas.size())
        if (const auto vista = vistas()[cual].constFind(valor); vista != vistas()[cual].cend())
            return textoDe(*vista, corto).value_or(valor);
    return valor;
}

// The table outlives each test, so labels seen in one would otherwise turn up in the next.
void paraPruebas::olvidarEtiquetasVistas() {
    for (auto &v : vistas())
        v.clear();
}

const QList<OpcionDeHoja> &resultadosPorDefecto() {
    static const QList<OpcionDeHoja> r{opcion(u"acepta-demanda"_s, u"Acepta la demanda"_s),
                                       opcion(u"acepta-parcial"_s, u"Acepta parcialmente"_s),
                                       opcion(u"niega-demanda"_s, u"Niega la demanda"_s)};
    return r;
}

// The sum is a new list, so the three default results stay as they are for their other users.
const QList<OpcionDeHoja> &resultadosDeLaBusqueda() {
    static const QList<OpcionDeHoja> r =
        resultadosPorDefecto() + QList{opcion(u"sin-fondo"_s, u"Sin pronunciamiento sobre el fondo"_s)};
    return r;
}

const QList<OpcionDeHoja> &resultadosDeCasacion() {
    static const QList<OpcionDeHoja> r{opcion(u"casa"_s, u"Casa la sentencia"_s),
                                       opcion(u"casa-parcial"_s, u"Casa parcialmente"_s),
                                       opcion(u"no-casa"_s, u"No casa la sentencia"_s)};
    return r;
}

// Without an observatory the result keeps its initial values. Otherwise the options for the
// outcome come from one of two sources, according to esDeLaCorte().
LoQueAplica loQueAplicaALaMateria(const std::optional<jurimetria::JurimetriaObservatorio> &observatorio) {
    LoQueAplica r;
    if (!observatorio)
        return r;
    const auto &o = *observatorio;
    r.noAplican = o.filtrosQueNoAplican;
    r.apelacion = deGrupos(o.resultadoDeLaApelacion);
    if (o.esDeLaCorte()) {
        r.resultados = deGrupos(o.resultado);
    } else {
        // The labels of the materia are used only when there is a materia and the map holds it; in
        // any other case the default ones serve.
        const compendio::Rotulos &rotulos = o.materia && o.rotulosPorMateria.contains(*o.materia)
                                                ? o.rotulosPorMateria[*o.materia]
                                                : compendio::Rotulos::porDefecto();
        // With no result labels at all, r.resultados is left untouched rather than filled with
        // bare values.
        if (!rotulos.resultados.isEmpty()) {
            QList<OpcionDeHoja> tres;
            // Values and order are those of the default list and only the text changes. A result
            // without a label of its own shows its value.
            for (const auto &d : resultadosPorDefecto())
                tres.append(opcion(d.valor, rotulos.resultado(d.valor).value_or(d.valor)));
            r.resultados = tres;
        }
    }
    return r;
}

// The order of the list is the order on screen. A filter gets its chip in group A when it has a
// value and in group B when it is empty, so it can't appear in both; a hidden one appears in
// neither.
QList<ChipDeFiltro> chipsDeLaFila(const DatosDeLaFila &d) {
    using Clase = ChipDeFiltro::Clase;
    using Accion = ChipDeFiltro::Accion;
    const FiltrosPuestos &f = d.filtros;
    const compendio::Facetas &fa = d.facetas;
    // Hides the chip and nothing more: a value already set for that filter stays in f.
    auto oculto = [&d](const QString &clave) { return d.noAplican.contains(clave); };
    const QList<OpcionDeHoja> resultados = d.resultados.value_or(resultadosPorDefecto());
    QList<ChipDeFiltro> chips;

    // The set to send is worked out now, not at the tap: the present filters with the change in
    // quitar applied. An empty QString named there clears that filter.
    auto puesto = [&](const QString &nombre, const QString &etiqueta, FiltrosPuestos::Cambios quitar) {
        ChipDeFiltro c;
        c.clase = Clase::puesto;
        c.texto = nombre + u": "_s + etiqueta;
        c.filtro = nombre;
        c.accion = Accion::enviar;
        c.alEnviar = f.con(quitar);
        chips.append(c);
    };

    // Shared by the chip of the materia in force and by the one that sets it.
    QList<OpcionDeHoja> materias;
    for (const Faceta &m : fa.materia)
        materias.append(
            {.valor = m.valor, .texto = m.etiqueta.value_or(m.valor), .cuantas = cuantasDe(m.cuantas)});
    // An empty choice, or the materia already in force, gives none, and _abrir then sends nothing.
    // Capturing f by value copies the filters themselves, so the function doesn't depend on d
    // staying alive.
    const auto alElegirMateria = [f](const QString &v) -> std::optional<FiltrosPuestos> {
        if (v.isEmpty() || v == f.materia)
            return std::nullopt;
        return f.enOtraMateria(v);
    };

    // A. The filters in force.
    if (!f.materia.isEmpty()) {
        ChipDeFiltro c;
        c.clase = Clase::puesto;
        c.cambiable = true;
        c.texto = u"Materia: "_s + etiquetaDelFiltro(fa, &Facetas::materia, f.materia);
        c.filtro = u"Materia"_s;
        // Tapping this chip opens the choice of another materia instead of taking the filter away.
        // Without a list to choose from, it keeps its default action.
        if (!materias.isEmpty()) {
            c.accion = Accion::elegirMateria;
            c.opciones = materias;
            c.alElegir = alElegirMateria;
        }
        chips.append(c);
    }
    // No value means no chip, which is not the same as false. The text is a code that poner
    // compares with "on" to set the state of the chip, so both places must agree.
    if (d.favoritos) {
        ChipDeFiltro c;
        c.clase = Clase::favoritos;
        c.texto = *d.favoritos ? u"on"_s : u"off"_s;
        c.accion = Accion::favoritos;
        chips.append(c);
    }
    // The function that names categories may be empty; the chip then shows the value of the
    // filter.
    if (!f.categoria.isEmpty())
        puesto(u"Categoría"_s, d.nombreDeCategoria ? d.nombreDeCategoria(f.categoria) : f.categoria,
               {.categoria = QString()});
    if (!f.entidad.isEmpty() && !oculto(u"entidad"_s))
        puesto(u"Entidad"_s, etiquetaDelFiltro(fa, &Facetas::entidad, f.entidad), {.entidad = QString()});
    if (!f.judicatura.isEmpty())
        puesto(u"Tribunal"_s, etiquetaDelFiltro(fa, &Facetas::judicatura, f.judicatura, true),
               {.judicatura = QString()});
    if (!f.resultadoDeLaDemanda.isEmpty())
        puesto(u"Resultado"_s, etiquetaEn(resultados, f.resultadoDeLaDemanda),
               {.resultadoDeLaDemanda = QString()});
    if (!f.etapa.isEmpty() && !oculto(u"etapa"_s))
        puesto(u"Instancia"_s, etiquetaDelFiltro(fa, &Facetas::etapa, f.etapa), {.etapa = QString()});
    if (!f.anio.isEmpty())
        puesto(u"Año"_s, f.anio, {.anio = QString()});
    // The text is made from the value itself, without looking at the facets or the remembered
    // labels.
    if (!f.tipoAccion.isEmpty())
        puesto(u"Tipo de acción"_s, formato::enFrase(f.tipoAccion), {.tipoAccion = QString()});
    if (!f.resultadoDelRecurso.isEmpty() && !oculto(u"resultadoDelRecurso"_s))
        puesto(u"Resultado en casación"_s, etiquetaEn(resultadosDeCasacion(), f.resultadoDelRecurso),
               {.resultadoDelRecurso = QString()});
    // The names come from d.apelacion; if that list lacks the value, the chip shows the value as
    // it is.
    if (!f.resultadoDeLaApelacion.isEmpty() && !oculto(u"resultadoDeLaApelacion"_s))
        puesto(u"Resultado en apelación"_s, etiquetaEn(d.apelacion, f.resultadoDeLaApelacion),
               {.resultadoDeLaApelacion = QString()});
    if (!f.ponente.isEmpty())
        puesto(u"Ponente"_s, etiquetaDelFiltro(fa, &Facetas::ponente, f.ponente), {.ponente = QString()});

    // B. The filters that can be set.
    auto desplegable = [&](const QString &nombre, const QList<OpcionDeHoja> &opciones,
                           std::function<FiltrosPuestos(const QString &)> poner, bool ordenar = true,
                           std::optional<QString> explicacion = std::nullopt) {
        ChipDeFiltro c;
        c.clase = Clase::desplegable;
        c.texto = nombre;
        c.filtro = nombre;
        // Three cases: with options the chip opens them, with none but an explanation it shows the
        // explanation, and with neither there is no chip.
        if (!opciones.isEmpty()) {
            c.accion = Accion::elegir;
            c.opciones = opciones;
            c.ordenar = ordenar;
            // Wraps a function that gives a set for any value, so unlike the choice of materia,
            // this one never drops a choice.
            c.alElegir = [poner](const QString &v) -> std::optional<FiltrosPuestos> { return poner(v); };
        } else if (explicacion) {
            c.accion = Accion::explicar;
            c.explicacion = *explicacion;
        } else {
            return;
        }
        chips.append(c);
    };
    auto deFacetas = [](const QList<Faceta> &lista, const std::function<QString(const Faceta &)> &texto) {
        QList<OpcionDeHoja> r;
        for (const Faceta &x : lista)
            r.append({.valor = x.valor, .texto = texto(x), .cuantas = cuantasDe(x.cuantas)});
        return r;
    };
    const auto etiquetaOValor = [](const Faceta &x) { return x.etiqueta.value_or(x.valor); };

    if (f.materia.isEmpty() && !materias.isEmpty()) {
        ChipDeFiltro c;
        c.texto = u"Materia"_s;
        c.filtro = c.texto;
        c.accion = Accion::elegirMateria;
        c.opciones = materias;
        c.alElegir = alElegirMateria;
        chips.append(c);
    }
    // One category with cases is enough for the chip. It carries no options, because _abrir passes
    // the categories of _datos to the sheet.
    if (f.categoria.isEmpty() && std::any_of(d.categorias.cbegin(), d.categorias.cend(),
                                             [](const auto &c) { return c.cuantas > 0; })) {
        ChipDeFiltro c;
        c.texto = u"Categoría"_s;
        c.filtro = c.texto;
        c.accion = Accion::elegirCategoria;
        c.alElegir = [f](const QString &v) -> std::optional<FiltrosPuestos> {
            return f.con({.categoria = v});
        };
        chips.append(c);
    }
    if (f.entidad.isEmpty() && !oculto(u"entidad"_s))
        desplegable(
            u"Entidad"_s, deFacetas(fa.entidad, etiquetaOValor),
            [f](const QString &v) { return f.con({.entidad = v}); }, true, fa.sinMateria(u"entidad"_s));
    // Prefers the short name, then the long one, then the value, in keeping with the short form
    // asked for when this filter is in force.
    if (f.judicatura.isEmpty())
        desplegable(
            u"Tribunal"_s,
            deFacetas(fa.judicatura,
                      [](const Faceta &x) { return x.corto.value_or(x.etiqueta.value_or(x.valor)); }),
            [f](const QString &v) { return f.con({.judicatura = v}); }, true, fa.sinMateria(u"judicatura"_s));
    // Sorted on a copy, as d is const, and passed on with ordenar false because this order is the
    // one wanted: "casación", "instancia" becomes "instancia", "casación". The sort is stable, so
    // unknown stages keep the order they came in.
    if (f.etapa.isEmpty() && !oculto(u"etapa"_s)) {
        QList<Faceta> etapas = fa.etapa;
        std::stable_sort(etapas.begin(), etapas.end(), [](const Faceta &a, const Faceta &b) {
            return posicionDeEtapa(a.valor) < posicionDeEtapa(b.valor);
        });
        desplegable(
            u"Instancia"_s,
            deFacetas(etapas,
                      [](const Faceta &x) { return formato::conMayuscula(x.etiqueta.value_or(x.valor)); }),
            [f](const QString &v) { return f.con({.etapa = v}); }, false);
    }
    if (f.anio.isEmpty())
        desplegable(u"Año"_s, deFacetas(fa.anio, etiquetaOValor),
                    [f](const QString &v) { return f.con({.anio = v}); });
    if (f.tipoAccion.isEmpty())
        desplegable(
            u"Tipo de acción"_s,
            deFacetas(fa.tipoAccion,
                      [](const Faceta &x) { return formato::enFrase(x.etiqueta.value_or(x.valor)); }),
            [f](const QString &v) { return f.con({.tipoAccion = v}); }, true, fa.sinMateria(u"tipoAccion"_s));
    if (f.resultadoDeLaDemanda.isEmpty())
        desplegable(u"Resultado"_s, resultados,
                    [f](const QString &v) { return f.con({.resultadoDeLaDemanda = v}); });
    if (f.resultadoDelRecurso.isEmpty() && !oculto(u"resultadoDelRecurso"_s))
        desplegable(u"Resultado en casación"_s, resultadosDeCasacion(),
                    [f](const QString &v) { return f.con({.resultadoDelRecurso = v}); });
    if (f.resultadoDeLaApelacion.isEmpty() && !oculto(u"resultadoDeLaApelacion"_s) && !d.apelacion.isEmpty())
        desplegable(u"Resultado en apelación"_s, d.apelacion,
                    [f](const QString &v) { return f.con({.resultadoDeLaApelacion = v}); });
    if (f.ponente.isEmpty())
        desplegable(
            u"Ponente"_s, deFacetas(fa.ponente, etiquetaOValor),
            [f](const QString &v) { return f.con({.ponente = v}); }, true, fa.sinMateria(u"ponente"_s));

    // C. "Limpiar".
    if (f.hayAlguno() || d.soloFavoritas) {
        // d.soloFavoritas is enough to bring this chip up with no filter set. Its filtro stays
        // empty, so poner can't take it for the chip of a filter just chosen.
        ChipDeFiltro c;
        c.clase = Clase::limpiar;
        c.texto = u"Limpiar"_s;
        c.accion = Accion::limpiar;
        chips.append(c);
    }
    return chips;
}

// ---- The row -------------------------------------------------------------------------------

FilaDeFiltros::FilaDeFiltros(AlCambiar alCambiar, std::function<void()> alLimpiar,
                             std::function<void()> alFavoritos, QWidget *padre)
    : QWidget(padre), _alCambiar(std::move(alCambiar)), _alLimpiar(std::move(alLimpiar)),
      _alFavoritos(std::move(alFavoritos)) {
    setAccessibleName(u"Filtros"_s);
    auto *capa = new QHBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    _tira = new QWidget;
    _fila = new QHBoxLayout(_tira);
    _fila->setContentsMargins(0, 0, 0, 0);
    _fila->setSpacing(7);
    _vista = new FranjaLateral(_tira, this);
    capa->addWidget(_vista);
    // The width follows the layout, while the height is the one poner sets from the chips.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The stretch at the end of the row has no widget and is skipped, so position i here matches
// _chips[i]. pulsar and poner both count on that.
QList<QWidget *> FilaDeFiltros::botones() const {
    QList<QWidget *> r;
    for (int i = 0; i < _fila->count(); ++i)
        if (QWidget *w = _fila->itemAt(i)->widget())
            r.append(w);
    return r;
}

// Builds the whole row again on each call, with _chips and the buttons replaced together so that
// their indexes go on matching.
void FilaDeFiltros::poner(const DatosDeLaFila &datos) {
    // Must be compared before _datos is overwritten in the next line.
    const bool otrosFiltros = datos.filtros != _datos.filtros;
    _datos = datos;
    _chips = chipsDeLaFila(datos);
    // The chip that had the keyboard gives it to the same chip made anew, or to the chip of the
    // filter just chosen, or else to the one at its place in the row. A chip is named after its
    // filter, in force or to be set: a filter taken away leaves it on the chip that sets it again.
    accesible::FocoEnSuSitio foco(this, true);
    while (QLayoutItem *item = _fila->takeAt(0)) {
        // Hidden at once (a target may be the one running this), deleted afterwards.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it doesn't delete its widget,
        // which is why the two are disposed of separately.
        delete item;
    }
    int alto = 0;
    for (int i = 0; i < _chips.size(); ++i) {
        const ChipDeFiltro &c = _chips[i];
        Pulsable *b = nullptr;
        // Holds the index and not the chip; pulsar looks the chip up in _chips at the moment of
        // the tap.
        const auto accion = [this, i] { pulsar(i); };
        switch (c.clase) {
        case ChipDeFiltro::Clase::puesto:
            b = new ChipPuesto(c.texto, accion, c.cambiable);
            break;
        case ChipDeFiltro::Clase::favoritos:
            b = new ChipFavoritos(c.texto == u"on", accion);
            break;
        case ChipDeFiltro::Clase::desplegable:
            b = new ChipDesplegable(c.texto, accion);
            break;
        case ChipDeFiltro::Clase::limpiar:
            b = new ChipDesplegable(c.texto, accion, true);
            break;
        }
        if (!c.filtro.isEmpty())
            b->setObjectName(u"filtro-"_s + c.filtro);
        else if (c.clase == ChipDeFiltro::Clase::favoritos)
            b->setObjectName(u"solo-favoritas"_s);
        _fila->addWidget(b);
        alto = std::max(alto, b->sizeHint().height());
    }
    // Takes up the spare width so the chips stay together at the start. It must come after them,
    // or the positions in the layout would shift.
    _fila->addStretch(1);
    // The height of the tallest chip; a row with no chips shrinks to 0.
    setFixedHeight(alto);
    // _elegido waits until the filters really change, so a redraw with the same filters, such as
    // one that only brings new facets, doesn't use it up.
    if (!_elegido.isEmpty() && otrosFiltros) {
        // The one that shows the filter now, else the one that sets it.
        qsizetype cual = -1;
        // Takes the first chip of that filter, and lets one in force replace it wherever it stands
        // in the row.
        for (qsizetype i = 0; i < _chips.size(); ++i)
            if (_chips[i].filtro == _elegido && (cual < 0 || _chips[i].clase == ChipDeFiltro::Clase::puesto))
                cual = i;
        if (cual >= 0)
            foco.irA(botones().value(cual));
        // Forgotten even when no chip matched, so a later redraw doesn't move the keyboard for an
        // old choice.
        _elegido.clear();
    }
}

void FilaDeFiltros::pulsar(int indice) {
    if (indice < 0 || indice >= _chips.size())
        return;
    // A new tap cancels the move of the keyboard still pending from an earlier choice.
    _elegido.clear();
    // Keeps the chip on screen when the keyboard reaches it at the end of a long row.
    const QList<QWidget *> bs = botones();
    if (indice < bs.size())
        _vista->ensureWidgetVisible(bs[indice], 0, 0);
    // A copy: the page may draw the row anew while the tap runs, and the chips with it.
    const ChipDeFiltro chip = _chips[indice];
    _abrir(chip);
}

// Sending, clearing, favourites and explaining are done on the spot and return. The three actions
// that choose leave the switch, open a sheet and finish later, when its future does.
void FilaDeFiltros::_abrir(const ChipDeFiltro &chip) {
    using Accion = ChipDeFiltro::Accion;
    switch (chip.accion) {
    case Accion::nada:
        return;
    case Accion::enviar:
        if (_alCambiar)
            _alCambiar(chip.alEnviar);
        return;
    case Accion::limpiar:
        if (_alLimpiar)
            _alLimpiar();
        return;
    case Accion::favoritos:
        if (_alFavoritos)
            _alFavoritos();
        return;
    case Accion::explicar:
        explicarEnHoja(this, chip.explicacion, chip.texto);
        return;
    case Accion::elegir:
    case Accion::elegirMateria:
    case Accion::elegirCategoria:
        break;
    }
    // The sheet for the materia has a fixed title, since the text of the chip in force also
    // includes the present value, as in "Materia: ...".
    const QFuture<std::optional<QString>> eleccion =
        chip.accion == Accion::elegirCategoria
            ? elegirCategoria(this, _datos.categorias)
            : elegirEnHoja(this, chip.opciones,
                           chip.accion == Accion::elegirMateria ? u"Materia"_s : chip.texto, chip.ordenar);
    // The row may be destroyed while the sheet is open; the pointer then turns null and the answer
    // is dropped.
    QPointer<FilaDeFiltros> yo = this;
    const auto alElegir = chip.alElegir;
    // Everything is passed as a parameter and nothing is captured: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda at the first
    // suspension.
    [](QPointer<FilaDeFiltros> yo, QFuture<std::optional<QString>> eleccion,
       std::function<std::optional<FiltrosPuestos>(const QString &)> alElegir,
       QString filtro) -> QCoro::Task<> {
        std::optional<QString> valor;
        try {
            valor = co_await eleccion;
        } catch (...) {
            // A failed sheet is logged and leaves valor empty, so it ends like one closed without
            // a choice.
            svc::Errores::anotar(std::current_exception());
        }
        if (!yo || !valor || !alElegir)
            co_return;
        if (const auto nuevos = alElegir(*valor); nuevos && yo->_alCambiar) {
            // Set before the callback, because the page may call poner from inside it, and poner
            // reads _elegido to place the keyboard. Nothing touches the row after the callback,
            // which may have destroyed it.
            yo->_elegido = filtro;
            yo->_alCambiar(*nuevos);
        }
    }(yo, eleccion, alElegir, chip.filtro);
}

} // namespace tavia
