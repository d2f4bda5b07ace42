// The filter row's chips, what applies to a subject, and the category tree.
#include "piezas/arbol_de_categorias.h"
#include "piezas/chips.h"
#include "piezas/fila_de_filtros.h"
#include "piezas/hoja.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"

#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace tavia;
using compendio::Categoria;
using compendio::Faceta;
using compendio::Facetas;
using compendio::FiltrosPuestos;

namespace {

// Checks the filter row and the category tree, first as data and then as widgets. `facetas` and
// `categorias` build the sample answer that most tests share, and `chipsDeLaFila` turns it, with
// the filters in force, into chips whose texts, options and resulting filters are compared. The
// tree is tested through its branches and then by folding and pressing it. The last tests show a
// real row, turn the wheel over it and follow the keyboard focus through its redraws. Names
// remembered from earlier answers are shared state, so they are forgotten after every test.
Faceta faceta(const QString &valor, const QString &etiqueta = {}, const QString &corto = {},
              qint64 cuantas = 3) {
    // An empty argument becomes an absent value, so a facet without a label can be told from one
    // with it.
    return {.valor = valor,
            .etiqueta = etiqueta.isEmpty() ? std::nullopt : std::optional(etiqueta),
            .corto = corto.isEmpty() ? std::nullopt : std::optional(corto),
            .cuantas = cuantas};
}

// Years and stages are given out of order, so a test can see that the row puts them in its own
// order. The court has a long and a short name, the action type no label, and "ponente" has no
// values but asks for a subject first.
Facetas facetas() {
    Facetas f;
    f.materia = {faceta(u"36"_s, u"Laboral"_s), faceta(u"37"_s, u"Civil"_s)};
    f.judicatura = {
        faceta(u"17711"_s, u"Sala de lo Laboral de la Corte Nacional de Justicia"_s, u"CNJ Laboral"_s)};
    f.anio = {faceta(u"2019"_s), faceta(u"2023"_s), faceta(u"2021"_s)};
    f.etapa = {faceta(u"casación"_s, u"Casación"_s), faceta(u"otra"_s),
               faceta(u"instancia"_s, u"Primera instancia"_s), faceta(u"apelación"_s, u"Apelación"_s)};
    f.tipoAccion = {faceta(u"PROCEDIMIENTO SUMARIO"_s)};
    f.requierenMateria = {u"ponente"_s};
    f.requierenMateriaEs = u"Elija primero una materia."_s;
    return f;
}

// An empty `madre` makes a root.
Categoria categoria(const QString &valor, const QString &etiqueta, const QString &madre, qint64 cuantas) {
    return {.valor = valor,
            .etiqueta = etiqueta,
            .madre = madre.isEmpty() ? std::nullopt : std::optional(madre),
            .cuantas = cuantas};
}

// Two roots with children plus the awkward cases: a root with a count of 0 but a child with cases,
// a child and a root with none, and "nieta", a third level under "decimos".
QList<Categoria> categorias() {
    return {categoria(u"terminacion"_s, u"Terminación de la relación"_s, {}, 0),
            categoria(u"despido"_s, u"Despido intempestivo"_s, u"terminacion"_s, 5),
            categoria(u"desahucio"_s, u"Desahucio"_s, u"terminacion"_s, 0),
            categoria(u"beneficios"_s, u"Beneficios de ley"_s, {}, 4),
            categoria(u"decimos"_s, u"Décimo tercero"_s, u"beneficios"_s, 2),
            categoria(u"jubilacion"_s, u"Jubilación patronal"_s, u"beneficios"_s, 2),
            categoria(u"nieta"_s, u"Nieta"_s, u"decimos"_s, 9),
            categoria(u"vacia"_s, u"Vacía"_s, {}, 0)};
}

QStringList textos(const QList<ChipDeFiltro> &chips) {
    QStringList r;
    for (const auto &c : chips)
        r.append(c.texto);
    return r;
}

} // namespace

class PruebaFilaDeFiltros : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void chips_data();
    void chips();
    void etiquetasVistas();
    void opcionesYCambios();
    void loQueAplica();
    void nombres_data();
    void nombres();
    void ramas_data();
    void ramas();
    void arbolPliegaYElige();
    void arbolNombraSuFiltro();
    void laRuedaLlevaLaFilaDeLado_data();
    void laRuedaLlevaLaFilaDeLado();
    void elTecladoTrasElegir_data();
    void elTecladoTrasElegir();
};

// Qt Test calls this after every test and every data row. The remembered names outlive a test, so
// a label from one could otherwise stand in for a raw code expected in the next.
void PruebaFilaDeFiltros::cleanup() {
    paraPruebas::olvidarEtiquetasVistas();
}

void PruebaFilaDeFiltros::chips_data() {
    QTest::addColumn<FiltrosPuestos>("filtros");
    QTest::addColumn<bool>("conFacetas");
    QTest::addColumn<QStringList>("ocultos");
    QTest::addColumn<bool>("conApelacion");
    QTest::addColumn<QStringList>("esperados");
    // The subject comes first with its label, filters not in force show their bare name, and
    // "Limpiar" closes the row. There is no "Entidad" since the facets give none, while "Ponente"
    // stays without values because it has something to explain.
    QTest::newRow("laboral sin nada puesto")
        << FiltrosPuestos{.materia = u"36"_s} << true << QStringList{} << true
        << QStringList{u"Materia: Laboral"_s,
                       u"Categoría"_s,
                       u"Tribunal"_s,
                       u"Instancia"_s,
                       u"Año"_s,
                       u"Tipo de acción"_s,
                       u"Resultado"_s,
                       u"Resultado en casación"_s,
                       u"Resultado en apelación"_s,
                       u"Ponente"_s,
                       u"Limpiar"_s};
    // Without facets the filters in force show their codes. Of the others only those whose options
    // come from elsewhere remain: the categories and the two kinds of result. The appeal chip is
    // gone because no appeal options are given.
    QTest::newRow("sin facetas: valores crudos")
        << FiltrosPuestos{.judicatura = u"17711"_s, .anio = u"2020"_s, .materia = u"36"_s} << false
        << QStringList{} << false
        << QStringList{u"Materia: 36"_s, u"Tribunal: 17711"_s,       u"Año: 2020"_s, u"Categoría"_s,
                       u"Resultado"_s,   u"Resultado en casación"_s, u"Limpiar"_s};
    // Hiding wins over being in force: the entity and the stage are both set, yet neither gets a
    // chip. Subject 100 is not among the facets, so its code is shown.
    QTest::newRow("corte: filtros ocultos")
        << FiltrosPuestos{.entidad = u"SRI"_s, .etapa = u"casación"_s, .materia = u"100"_s} << true
        << QStringList{u"entidad"_s, u"etapa"_s, u"resultadoDelRecurso"_s, u"resultadoDeLaApelacion"_s}
        << true << QStringList{u"Materia: 100"_s,   u"Categoría"_s, u"Tribunal"_s, u"Año"_s,
                               u"Tipo de acción"_s, u"Resultado"_s, u"Ponente"_s,  u"Limpiar"_s};
    // Filters in force go before the rest. A child category is named with its parent, a result
    // with no known label ("rara") stays as it came, and an action type in capitals without a
    // label is lowered to sentence case.
    QTest::newRow("puestos con sus etiquetas")
        << FiltrosPuestos{.categoria = u"decimos"_s,
                          .resultadoDeLaDemanda = u"rara"_s,
                          .etapa = u"casación"_s,
                          .tipoAccion = u"PROCEDIMIENTO SUMARIO"_s,
                          .resultadoDelRecurso = u"no-casa"_s,
                          .materia = u"37"_s}
        << true << QStringList{} << false
        << QStringList{u"Materia: Civil"_s,
                       u"Categoría: Beneficios de ley — Décimo tercero"_s,
                       u"Resultado: rara"_s,
                       u"Instancia: Casación"_s,
                       u"Tipo de acción: Procedimiento sumario"_s,
                       u"Resultado en casación: No casa la sentencia"_s,
                       u"Tribunal"_s,
                       u"Año"_s,
                       u"Ponente"_s,
                       u"Limpiar"_s};
}

void PruebaFilaDeFiltros::chips() {
    QFETCH(FiltrosPuestos, filtros);
    QFETCH(bool, conFacetas);
    QFETCH(QStringList, ocultos);
    QFETCH(bool, conApelacion);
    QFETCH(QStringList, esperados);
    DatosDeLaFila d;
    d.filtros = filtros;
    // Otherwise the facets stay as constructed, as before any answer has come.
    if (conFacetas)
        d.facetas = facetas();
    d.categorias = categorias();
    // The row does not look up category names itself but asks through this function, here the same
    // one `nombres` tests.
    d.nombreDeCategoria = [](const QString &v) { return nombreDeCategoria(categorias(), v); };
    d.noAplican = ocultos;
    // The appeal chip exists only when there are options to offer in it.
    if (conApelacion)
        d.apelacion = {{.valor = u"confirma"_s, .texto = u"Confirma"_s, .cuantas = {}}};
    QCOMPARE(textos(chipsDeLaFila(d)), esperados);
}

// A filter in force keeps the name an earlier answer's facets gave it when the facets shown do
// not carry one, the latest name winning.
void PruebaFilaDeFiltros::etiquetasVistas() {
    // The first answer names everything, the entity and the judge included; the next names only
    // the subject.
    Facetas antes = facetas();
    antes.entidad = {faceta(u"SRI"_s, u"Servicio de Rentas Internas"_s)};
    antes.ponente = {faceta(u"p-17"_s, u"Dra. Rosa Loor"_s)};
    recordarEtiquetas(antes);
    Facetas despues;
    despues.materia = {faceta(u"36"_s, u"Trabajo"_s)};
    // Adds to what is remembered instead of replacing it: "Trabajo" takes the place of "Laboral"
    // for 36, while the court, the entity and the judge keep the names from the first answer.
    recordarEtiquetas(despues);
    // Listed now, but without a label.
    Facetas ahora;
    ahora.etapa = {faceta(u"casación"_s)};
    DatosDeLaFila d;
    d.filtros = {.entidad = u"SRI"_s,
                 .judicatura = u"17711"_s,
                 .ponente = u"p-17"_s,
                 .etapa = u"casación"_s,
                 .materia = u"36"_s};
    d.facetas = ahora;
    QStringList puestos;
    for (const auto &c : chipsDeLaFila(d))
        if (c.clase == ChipDeFiltro::Clase::puesto)
            puestos.append(c.texto);
    // "CNJ Laboral" shows that the short name is the one remembered. The order is the row's own,
    // not the one in which names or filters were given.
    QCOMPARE(puestos, (QStringList{u"Materia: Trabajo"_s, u"Entidad: Servicio de Rentas Internas"_s,
                                   u"Tribunal: CNJ Laboral"_s, u"Instancia: Casación"_s,
                                   u"Ponente: Dra. Rosa Loor"_s}));
}

void PruebaFilaDeFiltros::opcionesYCambios() {
    DatosDeLaFila d;
    d.filtros = {.categoria = u"decimos"_s, .anio = u"2021"_s, .materia = u"36"_s};
    d.facetas = facetas();
    d.categorias = categorias();
    const auto chips = chipsDeLaFila(d);
    // Finds a chip by how its text starts and returns a copy. Some chip must match, since the
    // result is dereferenced without a test.
    const auto chip = [&chips](const QString &texto) {
        return *std::find_if(chips.cbegin(), chips.cend(),
                             [&texto](const auto &c) { return c.texto.startsWith(texto); });
    };
    // Another subject keeps only the year; the same one sends nothing.
    const auto materia = chip(u"Materia"_s);
    QVERIFY(materia.cambiable);
    // A choice returns the complete set of filters to send, not just the change, and an empty
    // optional when there is nothing to send. The category "decimos" goes because it belongs to
    // the subject left behind.
    QCOMPARE(materia.alElegir(u"37"_s), std::optional(FiltrosPuestos{.anio = u"2021"_s, .materia = u"37"_s}));
    QCOMPARE(materia.alElegir(u"36"_s), std::nullopt);
    // Removing one filter keeps the others.
    QCOMPARE(chip(u"Categoría:"_s).alEnviar, (FiltrosPuestos{.anio = u"2021"_s, .materia = u"36"_s}));
    // Stages in court order, whatever their labels; labels first letter up.
    QStringList etapas;
    for (const auto &o : chip(u"Instancia"_s).opciones)
        etapas.append(o.texto);
    // The facets list casación, otra, instancia, apelación. The known stages come out in the order
    // a case goes through them, and the unknown one goes last.
    QCOMPARE(etapas, (QStringList{u"Primera instancia"_s, u"Apelación"_s, u"Casación"_s, u"Otra"_s}));
    // The options must be shown as they come: sorted by label, "Apelación" would be put before
    // "Primera instancia".
    QVERIFY(!chip(u"Instancia"_s).ordenar);
    QCOMPARE(chip(u"Tribunal"_s).opciones.first().texto, u"CNJ Laboral"_s);
    // The option reads "CNJ Laboral", but what goes into the filter is its value.
    QCOMPARE(chip(u"Tribunal"_s).alElegir(u"17711"_s)->judicatura, u"17711"_s);
    // A facet that needs a subject explains instead of offering nothing.
    QCOMPARE(chip(u"Ponente"_s).accion, ChipDeFiltro::Accion::explicar);
    QCOMPARE(chip(u"Ponente"_s).explicacion, u"Elija primero una materia."_s);
}

void PruebaFilaDeFiltros::loQueAplica() {
    // With no statistics nothing is decided, and the caller keeps its own results.
    QVERIFY(!loQueAplicaALaMateria(std::nullopt).resultados);
    jurimetria::JurimetriaObservatorio o;
    o.materia = u"36"_s;
    o.filtrosQueNoAplican = {u"entidad"_s};
    // The appeal groups become options, with the group's code as the value to filter by.
    o.resultadoDeLaApelacion = {
        jurimetria::JurimetriaGrupo{.codigo = u"confirma"_s, .etiqueta = u"Confirma"_s}};
    // A wording without results gives none: the caller's defaults stand.
    auto r = loQueAplicaALaMateria(o);
    QVERIFY(!r.resultados);
    QCOMPARE(r.noAplican, QStringList{u"entidad"_s});
    QCOMPARE(r.apelacion.first().valor, u"confirma"_s);
    compendio::Rotulos laboral;
    laboral.resultados = {
        {.codigo = u"acepta-demanda"_s, .etiqueta = u"Gana el trabajador"_s, .sentido = {}}};
    // Wordings are stored by subject code and looked up with `o.materia`, so the key has to be the
    // 36 set above.
    o.rotulosPorMateria.insert(u"36"_s, laboral);
    r = loQueAplicaALaMateria(o);
    // One label is given but all three results come back: the first takes it, and the last, having
    // none, shows its code.
    QCOMPARE(r.resultados->size(), 3);
    QCOMPARE(r.resultados->at(0).texto, u"Gana el trabajador"_s);
    QCOMPARE(r.resultados->at(2).texto, u"niega-demanda"_s);
    // The Court's subject offers its own groups.
    o.materia = u"100"_s;
    o.resultado = {jurimetria::JurimetriaGrupo{.codigo = u"acepta"_s, .etiqueta = u"Acepta la acción"_s}};
    r = loQueAplicaALaMateria(o);
    // The wording for 36 is still stored, but for subject 100 the groups in `o.resultado` are
    // offered instead, one here and not three.
    QCOMPARE(r.resultados->size(), 1);
    QCOMPARE(r.resultados->at(0).valor, u"acepta"_s);
}

void PruebaFilaDeFiltros::nombres_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("hija") << u"despido"_s << u"Terminación de la relación — Despido intempestivo"_s;
    QTest::newRow("raíz") << u"beneficios"_s << u"Beneficios de ley"_s;
    // The parent it names is not in the list, so its own label stands alone, with no dash.
    QTest::newRow("madre ausente") << u"huerfana"_s << u"Huérfana"_s;
    // A code found nowhere is its own name, so a chip still has something to show.
    QTest::newRow("desconocida") << u"xyz"_s << u"xyz"_s;
}

void PruebaFilaDeFiltros::nombres() {
    QFETCH(QString, valor);
    QFETCH(QString, nombre);
    auto cats = categorias();
    // Added to a local copy; in the shared list the orphan would also reach the branches expected
    // in `ramas_data`.
    cats.append(categoria(u"huerfana"_s, u"Huérfana"_s, u"no-esta"_s, 1));
    QCOMPARE(nombreDeCategoria(cats, valor), nombre);
}

void PruebaFilaDeFiltros::ramas_data() {
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QStringList>("esperadas");
    // "Terminación" has a count of 0 but stays for its child with 5 cases, while "desahucio" and
    // "vacia", with no cases, are dropped. "Nieta" is missing despite its 9, as only direct
    // children of a root are listed. "Beneficios" comes first although it is given later.
    QTest::newRow("sin filtro") << QString()
                                << QStringList{u"Beneficios de ley: Décimo tercero, Jubilación patronal"_s,
                                               u"Terminación de la relación: Despido intempestivo"_s};
    // The text is trimmed and compared without accents or case, so " decimo " finds "Décimo
    // tercero". Its sibling does not match and drops out, and the parent stays to hold it.
    QTest::newRow("sin tildes ni mayúsculas")
        << u" decimo "_s << QStringList{u"Beneficios de ley: Décimo tercero"_s};
    // Neither child contains "beneficios"; they stay because their root matches.
    QTest::newRow("la raíz coincide: todas sus hijas")
        << u"BENEFICIOS"_s << QStringList{u"Beneficios de ley: Décimo tercero, Jubilación patronal"_s};
    QTest::newRow("nada") << u"zzz"_s << QStringList{};
}

void PruebaFilaDeFiltros::ramas() {
    QFETCH(QString, filtro);
    QFETCH(QStringList, esperadas);
    QStringList r;
    // Each branch is flattened to "parent: child, child", so one list comparison covers nesting
    // and order.
    for (const Rama &rama : ramasDeCategorias(categorias(), filtro)) {
        QStringList hijas;
        for (const auto &h : rama.hijas)
            hijas.append(h.etiqueta);
        r.append(rama.madre.etiqueta + u": "_s + hijas.join(u", "_s));
    }
    QCOMPARE(r, esperadas);
}

void PruebaFilaDeFiltros::arbolPliegaYElige() {
    QString elegida;
    // The second argument is the category already chosen, none here. The function receives the
    // value of the one pressed.
    ArbolDeCategorias arbol(categorias(), QString(), [&elegida](const QString &v) { elegida = v; });
    arbol.resize(400, 500);
    arbol.show();
    // Folded at first; a filter unfolds what stays listed; folding by hand lasts until the next letter.
    QVERIFY(!arbol.abierta(u"beneficios"_s));
    arbol.filtrar(u"d"_s);
    QVERIFY(arbol.abierta(u"beneficios"_s));
    // Folds by hand while the filter is still in force, which the filter must not undo until its
    // text changes.
    arbol.alternar(u"beneficios"_s);
    QVERIFY(!arbol.abierta(u"beneficios"_s));
    arbol.filtrar(u"de"_s);
    QVERIFY(arbol.abierta(u"beneficios"_s));
    // A root can be chosen as well as a child, by its own target.
    QList<Pulsable *> objetivos;
    // Folded or filtered items may still exist as hidden children, so only those that would show
    // count. The filter "de" is still in force, and this root's label contains it.
    for (auto *p : arbol.findChildren<Pulsable *>())
        if (p->isVisibleTo(&arbol) && p->etiqueta() == u"Terminación de la relación")
            objetivos.append(p);
    // Exactly one, so the target that chooses the root cannot be mixed up with whatever folds it.
    QCOMPARE(objetivos.size(), 1);
    objetivos.first()->pulsar();
    QCOMPARE(elegida, u"terminacion"_s);
}

// The tree's filter field has a name for assistive technology, which does not read its hint as one.
void PruebaFilaDeFiltros::arbolNombraSuFiltro() {
    // An empty callback will do, since nothing is chosen here.
    const ArbolDeCategorias arbol(categorias(), QString(), {});
    QCOMPARE(arbol.filtro()->campo()->accessibleName(), u"Filtrar categoría"_s);
}

// A mouse without a sideways wheel reaches every chip: turned down over the row, the wheel moves
// it to the left until its last chip shows, and only then is left to the page around it (which
// Qt gives a wheel its receiver does not take); turned up, it brings the row back first.
void PruebaFilaDeFiltros::laRuedaLlevaLaFilaDeLado_data() {
    // Angles are in eighths of a degree, so -120 is one 15 degree notch, and a negative y means
    // turned down. A plain mouse reports no pixels; a touchpad reports both, and the row has to
    // cope with either.
    QTest::addColumn<QPoint>("angulo");
    QTest::addColumn<QPoint>("pixeles");
    QTest::newRow("rueda") << QPoint(0, -120) << QPoint();
    QTest::newRow("panel táctil") << QPoint(0, -24) << QPoint(0, -24);
}

void PruebaFilaDeFiltros::laRuedaLlevaLaFilaDeLado() {
    QFETCH(QPoint, angulo);
    QFETCH(QPoint, pixeles);
    FilaDeFiltros fila([](const FiltrosPuestos &) {}, [] {});
    // Narrow enough for the chips to overflow, which the check on the bar's maximum confirms. With
    // nothing to scroll, the rest would prove nothing.
    fila.resize(420, 40);
    DatosDeLaFila d;
    d.filtros = {.materia = u"36"_s};
    d.facetas = facetas();
    d.categorias = categorias();
    d.nombreDeCategoria = [](const QString &v) { return nombreDeCategoria(categorias(), v); };
    fila.poner(d);
    fila.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fila));
    auto *franja = fila.findChild<QScrollArea *>();
    QScrollBar *deLado = franja->horizontalScrollBar();
    QVERIFY(deLado->maximum() > 0);
    // The strip fills the row's height, so no scroll bar takes room from the chips.
    QCOMPARE(franja->height(), fila.height());
    // Sends one turn of the wheel to the middle of the strip and tells whether it was taken. The
    // event's constructor wants the pixels before the angle, the reverse of this lambda's order.
    // Here the row is itself the window, so a refusal means that nothing from the viewport up to
    // the row took it.
    const auto girar = [&](QPoint giro, QPoint px) {
        const QPoint dentro(franja->width() / 2, franja->height() / 2);
        QWheelEvent rueda(dentro, franja->viewport()->mapToGlobal(dentro), px, giro, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(franja->viewport(), &rueda);
        return rueda.isAccepted();
    };
    // The limit of 200 ends the loop if the row never reaches its end. On the way each turn must
    // be both accepted and seen to move the row.
    for (int vez = 0; vez < 200 && deLado->value() < deLado->maximum(); ++vez) {
        const int antes = deLado->value();
        QVERIFY(girar(angulo, pixeles));
        QVERIFY(deLado->value() > antes);
    }
    QCOMPARE(deLado->value(), deLado->maximum());
    // The same turn, now at the end, is refused and leaves the row where it is; that refusal is
    // what lets the page scroll.
    QVERIFY(!girar(angulo, pixeles));
    QCOMPARE(deLado->value(), deLado->maximum());
    QVERIFY(girar(-angulo, -pixeles));
    QVERIFY(deLado->value() < deLado->maximum());
    // A sideways wheel still moves it as before.
    QVERIFY(girar(QPoint(-120, 0), QPoint()));
}

// After a choice in a filter's sheet, "Quitar" or "Limpiar", the keyboard ends on a chip of the row,
// shown, with its ring: the chip of the filter just chosen, or the one that sets again the filter
// just taken away, or else the one now at the pressed chip's place in the row (its last when the
// row got shorter), however the page draws the row anew: at once, when its answer comes, or both.
void PruebaFilaDeFiltros::elTecladoTrasElegir_data() {
    QTest::addColumn<QString>("filtrado"); // the year in force ("" for none)
    QTest::addColumn<QString>("chip");     // the chip pressed
    QTest::addColumn<QString>("redibujo"); // "al momento", "al responder", "dos veces"
    QTest::addColumn<QString>("llega");    // where the keyboard ends; "" for the chip at its place
    // The keyboard test takes the first option of the sheet. The facets give 2019, 2023, 2021, so
    // 2023 means that years are offered latest first. The button's name then starts with "Quitar",
    // as pressing it now removes the filter.
    QTest::newRow("Año, al momento") << QString() << u"Año"_s << u"al momento"_s << u"Quitar: Año: 2023"_s;
    QTest::newRow("Año, al responder")
        << QString() << u"Año"_s << u"al responder"_s << u"Quitar: Año: 2023"_s;
    QTest::newRow("Año, dos veces") << QString() << u"Año"_s << u"dos veces"_s << u"Quitar: Año: 2023"_s;
    // The first option is "Civil" although the facets list "Laboral" first.
    QTest::newRow("otra materia") << QString() << u"Cambiar: Materia: Laboral"_s << u"dos veces"_s
                                  << u"Cambiar: Materia: Civil"_s;
    // The chip "Quitar: Año: 2021" no longer exists after the press, so the focus goes to "Año",
    // which can set the filter again.
    QTest::newRow("Quitar, al momento") << u"2021"_s << u"Quitar: Año: 2021"_s << u"al momento"_s << u"Año"_s;
    QTest::newRow("Quitar, al responder")
        << u"2021"_s << u"Quitar: Año: 2021"_s << u"al responder"_s << u"Año"_s;
    // No fixed name can be given: the row gets shorter, and the chip to expect is worked out from
    // the place of the one pressed.
    QTest::newRow("Limpiar") << u"2021"_s << u"Limpiar"_s << u"dos veces"_s << QString();
}

void PruebaFilaDeFiltros::elTecladoTrasElegir() {
    QFETCH(QString, filtrado);
    QFETCH(QString, chip);
    QFETCH(QString, redibujo);
    QFETCH(QString, llega);
    DatosDeLaFila d;
    d.filtros = {.anio = filtrado, .materia = u"36"_s};
    d.facetas = facetas();
    // Declared before the callback, which captures it by reference, and filled in after it,
    // because the row's constructor needs the callback.
    FilaDeFiltros *fila = nullptr;
    QWidget ventana;
    auto *raiz = new QWidget;
    auto *columna = new QVBoxLayout(raiz);
    // The page draws the row for new filters at once, once its answer comes (with the facets it
    // brings), or both.
    const auto dibujar = [&](const FiltrosPuestos &f) {
        d.filtros = f;
        // "dos veces" fails neither this test nor the next, so it draws both now and later.
        if (redibujo != u"al responder"_s)
            fila->poner(d);
        // A zero timer runs only once control is back in the event loop, after the key press has
        // been dealt with. The row is the timer's context, so nothing fires if it has been
        // destroyed. The added year makes this second drawing differ from the first.
        if (redibujo != u"al momento"_s)
            QTimer::singleShot(0, fila, [&] {
                d.facetas.anio.append(faceta(u"2024"_s));
                fila->poner(d);
            });
    };
    // "Limpiar" goes the same way as a choice but with no filters at all, the subject included.
    fila = new FilaDeFiltros(dibujar, [&] { dibujar({}); });
    columna->addWidget(fila);
    // A control follows the row on the page.
    columna->addWidget(new Pulsable(
        nullptr, [] {}, u"Cargar más"_s, 44));
    columna->addStretch(1);
    (new QVBoxLayout(&ventana))->addWidget(new Navegador(raiz));
    ventana.resize(1600, 600);
    // The first drawing bypasses `dibujar`, so no delayed answer is pending when the chip is
    // pressed.
    fila->poner(d);
    ventana.show();
    // QApplication reports a focus widget only while a window of the application is active, so
    // activation is asked for and then awaited.
    QApplication::setActiveWindow(&ventana);
    QVERIFY(QTest::qWaitForWindowActive(&ventana));

    const QList<QWidget *> antes = fila->botones();
    // Buttons are found by accessible name because it tells apart what pressing does, such as
    // "Quitar" or "Cambiar", as well as the filter.
    const auto pulsado = std::find_if(antes.cbegin(), antes.cend(),
                                      [&chip](QWidget *b) { return b->accessibleName() == chip; });
    QVERIFY(pulsado != antes.cend());
    // Taken before the press, since redrawing may replace the buttons and their order.
    const qsizetype lugar = pulsado - antes.cbegin();
    (*pulsado)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(*pulsado, Qt::Key_Return);
    // Only a chip with options to choose from opens a sheet. "Quitar" and "Limpiar" act at once,
    // and this part is skipped.
    if (auto *hoja = ventana.findChild<Hoja *>()) {
        // The first option, chosen from the keyboard.
        auto *opciones = hoja->findChild<QListView *>();
        // A missing list stops the test here instead of crashing on the next line.
        QVERIFY(opciones);
        opciones->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opciones, Qt::Key_Return);
    }
    // Worked out again at each attempt, because the row may still be redrawn while the test waits.
    // With place 9 and 6 buttons left, min(9, 5) gives the last one.
    const auto dondeLlega = [&] {
        const QList<QWidget *> ahora = fila->botones();
        return llega.isEmpty() ? ahora.value(std::min(lugar, ahora.size() - 1))->accessibleName() : llega;
    };
    // Retries until the names agree. While nothing has the focus, an empty name is compared
    // instead of following a null pointer.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString(),
                 dondeLlega());
    // The right name is not enough: the focus must be on a button the row has now, not on one left
    // over from before the redraw.
    QTRY_VERIFY(fila->botones().contains(QApplication::focusWidget()));
    // Relies on the row's buttons being `Pulsable`, the membership having just been checked.
    auto *conFoco = static_cast<Pulsable *>(QApplication::focusWidget());
    QVERIFY(conFoco->isVisible());
    // The focus was moved by code after a key press, and the ring must still show or a keyboard
    // user would lose their place.
    QVERIFY(conFoco->conAnillo());
}

// Widgets need an application object, which this `main` creates before running the slots.
QTEST_MAIN(PruebaFilaDeFiltros)
#include "prueba_fila_de_filtros.moc"
