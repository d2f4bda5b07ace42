/*
 * Checks the jurimetrics client from both ends: the request bodies built from a filter, and the
 * records read from JSON answers. Most tests are table-driven: a slot ending in _data fills the
 * rows, and the slot of the same name fetches one row per run. The decoding tests feed literal
 * JSON through leer and need no service. The last three tests set up a pruebas::Entorno, open a
 * session and wait on Jurimetria().observatorio, then look at the recorded request, the record
 * that came back, or the way a provoked failure surfaces.
 */
#include "entorno.h"

#include "common/excepciones.h"
#include "proxy/jurimetria.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::jurimetria;
using tavia::compendio::FiltrosPuestos;

namespace {

JurimetriaObservatorio leer(const QByteArray &texto) {
    return JurimetriaObservatorio::fromJson(svc::Json::decode(texto));
}

// Gives the serialised bytes, so comparisons on it are sensitive to key order, explicit nulls and
// spacing, not just to content.
QByteArray texto(const svc::CuerpoJson &c) {
    return c.utf8();
}

} // namespace

class PruebaJurimetria : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cuerpo_data();
    void cuerpo();
    void filtroDeLaCifra_data();
    void filtroDeLaCifra();
    void universoDe_data();
    void universoDe();
    void cifras();
    void textoDelGrupo_data();
    void textoDelGrupo();
    void etapaDelTribunal_data();
    void etapaDelTribunal();
    void duracionMedia_data();
    void duracionMedia();
    void tiposEquivocados_data();
    void tiposEquivocados();
    void primerTipoEquivocado_data();
    void primerTipoEquivocado();
    void observatorioDelServicio();
    void materiaSinCifras();
    void sobreConErrores();
};

// All three rows expect the same thirteen keys in the same order: an unset criterion goes out as
// null and is not left out.
void PruebaJurimetria::cuerpo_data() {
    QTest::addColumn<JurimetriaFiltro>("filtro");
    QTest::addColumn<QByteArray>("esperado");
    QTest::newRow("todo vacío")
        << JurimetriaFiltro{}
        << QByteArray(
               R"({"Texto":null,"Categoria":null,"Judicatura":null,"Anio":null,"TipoAccion":null,"Entidad":null,)"
               R"("Etapa":null,"Ponente":null,"ResultadoDeLaDemanda":null,"ResultadoDelRecurso":null,)"
               R"("ResultadoDeLaApelacion":null,"Materia":null,"Favoritas":null})");
    FiltrosPuestos puestos;
    // The year is held as text but goes out as a number, "2023" becoming 2023, while the matter
    // "36" goes out as a list of texts, ["36"].
    puestos.anio = u"2023"_s;
    puestos.materia = u"36"_s;
    puestos.etapa = u"casación"_s;
    QTest::newRow("año, materia y favoritas")
        << JurimetriaFiltro{u" "_s, puestos, true}
        << QByteArray(
               R"({"Texto":" ","Categoria":null,"Judicatura":null,"Anio":2023,"TipoAccion":null,"Entidad":null,)"
               R"("Etapa":"casación","Ponente":null,"ResultadoDeLaDemanda":null,"ResultadoDelRecurso":null,)"
               R"("ResultadoDeLaApelacion":null,"Materia":["36"],"Favoritas":true})");
    // The same variable serves the row above, so without this reset its matter and stage would
    // leak into the next body.
    puestos = {};
    puestos.anio = u"dos mil"_s;
    puestos.ponente = u"katerine-munoz"_s;
    // With favourites off the key carries null, not false. A year that is not a number is also
    // sent as null instead of raising an error.
    QTest::newRow("año en letras")
        << JurimetriaFiltro{u"despido"_s, puestos, false}
        << QByteArray(
               R"({"Texto":"despido","Categoria":null,"Judicatura":null,"Anio":null,"TipoAccion":null,"Entidad":null,)"
               R"("Etapa":null,"Ponente":"katerine-munoz","ResultadoDeLaDemanda":null,"ResultadoDelRecurso":null,)"
               R"("ResultadoDeLaApelacion":null,"Materia":null,"Favoritas":null})");
}

void PruebaJurimetria::cuerpo() {
    QFETCH(JurimetriaFiltro, filtro);
    QFETCH(QByteArray, esperado);
    QCOMPARE(texto(filtro.cuerpo()), esperado);
}

void PruebaJurimetria::filtroDeLaCifra_data() {
    QTest::addColumn<bool>("favoritas");
    QTest::addColumn<QStringList>("ids"); // "-": no set known
    QTest::addColumn<QByteArray>("colaEsperada");
    QTest::newRow("sin favoritas") << false << QStringList{u"1"_s}
                                   << QByteArray(R"("Materia":["36"],"EsSentencia":true})");
    // An unknown set still yields an empty Causas list, the same bytes as a known empty set.
    // Leaving the key out would give the body of the row without favourites.
    QTest::newRow("favoritas sin conocerlas")
        << true << QStringList{u"-"_s} << QByteArray(R"("Materia":["36"],"Causas":[],"EsSentencia":true})");
    QTest::newRow("favoritas vacías")
        << true << QStringList{} << QByteArray(R"("Materia":["36"],"Causas":[],"EsSentencia":true})");
    QTest::newRow("una favorita")
        << true << QStringList{u"09332201900123"_s}
        << QByteArray(R"("Materia":["36"],"Causas":["09332201900123"],"EsSentencia":true})");
    // The given order survives: sorting as text would give 1, 10, 2, 3 and sorting as numbers 1,
    // 2, 3, 10.
    QTest::newRow("en su orden")
        << true << QStringList{u"3"_s, u"1"_s, u"2"_s, u"10"_s}
        << QByteArray(R"("Materia":["36"],"Causas":["3","1","2","10"],"EsSentencia":true})");
}

void PruebaJurimetria::filtroDeLaCifra() {
    QFETCH(bool, favoritas);
    QFETCH(QStringList, ids);
    QFETCH(QByteArray, colaEsperada);
    FiltrosPuestos puestos;
    puestos.materia = u"36"_s;
    const JurimetriaFiltro filtro{u"despido"_s, puestos, favoritas};
    // This starts as {"EsSentencia":true}. The filter has no such key, so it is appended and ends
    // up last, after Causas.
    svc::CuerpoJson extras = FiltroDeLaCifra::universoDe(u"sentencias"_s);
    extras.poner("Texto", u"otro"_s); // replaces the filter's text where it stands
    std::optional<QStringList> conjunto;
    // The "-" row leaves conjunto without a value, which is a different input from an empty list
    // even though both expect the same body.
    if (ids != QStringList{u"-"_s})
        conjunto = ids;
    const QByteArray cuerpo = texto(FiltroDeLaCifra::deLaJurimetria(filtro, extras, conjunto).cuerpo);
    QVERIFY2(cuerpo.startsWith(R"({"Texto":"otro","Categoria":null,)"), cuerpo.constData());
    QVERIFY2(cuerpo.endsWith(colaEsperada), cuerpo.constData());
    // The flag must be gone in each row, including the one with favourites off, where the filter's
    // own body would carry it as null.
    QVERIFY(!cuerpo.contains("Favoritas"));
}

// Just the exact text causas, in lower case, lifts the restriction; an empty, absent or
// differently cased unit falls back to rulings.
void PruebaJurimetria::universoDe_data() {
    QTest::addColumn<std::optional<QString>>("unidad");
    QTest::addColumn<QByteArray>("esperado");
    QTest::newRow("causas") << std::optional<QString>(u"causas"_s) << QByteArray("{}");
    QTest::newRow("sentencias") << std::optional<QString>(u"sentencias"_s)
                                << QByteArray(R"({"EsSentencia":true})");
    QTest::newRow("vacía") << std::optional<QString>(QString()) << QByteArray(R"({"EsSentencia":true})");
    QTest::newRow("ninguna") << std::optional<QString>() << QByteArray(R"({"EsSentencia":true})");
    QTest::newRow("Causas con mayúscula")
        << std::optional<QString>(u"Causas"_s) << QByteArray(R"({"EsSentencia":true})");
}

void PruebaJurimetria::universoDe() {
    QFETCH(std::optional<QString>, unidad);
    QFETCH(QByteArray, esperado);
    QCOMPARE(texto(FiltroDeLaCifra::universoDe(unidad)), esperado);
}

void PruebaJurimetria::cifras() {
    const auto o = leer(R"({"Favorables": {"Porciento": 12, "Codigos": ["a", 3, null, "b"]},
                            "SubenACasacion": {"Porciento": 12.5, "Cuantas": 4, "Aplica": false},
                            "PorAnio": [{"Anio": 2023}, {"Anio": 2024, "Aceptadas": {}}]})");
    QCOMPARE(o.favorables.porciento, 12.0);
    // Entries that are not text are dropped one by one: "a", 3, null, "b" leaves "a" and "b" in
    // their order, without an error.
    QCOMPARE(o.favorables.codigos, (QStringList{u"a"_s, u"b"_s}));
    QVERIFY(o.favorables.aplica && !o.favorables.cuantas);
    QCOMPARE(o.subenACasacion.porciento, 12.5);
    QVERIFY(!o.subenACasacion.aplica);
    QVERIFY(!o.aceptadas);                                // absent: no figure at all
    QCOMPARE(o.porAnio[0].favorables, JurimetriaCifra()); // absent: the empty figure
    QVERIFY(!o.porAnio[0].aceptadas);
    // An empty object is enough to make the optional figure present, with default contents; the
    // year before it, which lacks the key, has none.
    QCOMPARE(o.porAnio[1].aceptadas, JurimetriaCifra());
    const JurimetriaCifra vacia;
    QVERIFY(!vacia.porciento && !vacia.cuantas && vacia.base == 0 && vacia.total == 0 &&
            vacia.unidad.isEmpty() && vacia.aplica && vacia.codigos.isEmpty());
    // A figure key holding something else than an object is the empty figure, not an error.
    QCOMPARE(leer(R"({"Favorables": "n/d", "Aceptadas": 3})").aceptadas, JurimetriaCifra());
}

void PruebaJurimetria::textoDelGrupo_data() {
    QTest::addColumn<QByteArray>("grupo");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("etiqueta") << QByteArray(R"({"Etiqueta":"Despido","Valor":"v","Codigo":"c"})")
                              << u"Despido"_s;
    // An empty label is passed over, but a value that is present counts even when empty, so the
    // result is empty and "c" is not used.
    QTest::newRow("valor vacío gana al código")
        << QByteArray(R"({"Etiqueta":"","Valor":"","Codigo":"c"})") << QString();
    QTest::newRow("valor") << QByteArray(R"({"Valor":"v","Codigo":"c"})") << u"v"_s;
    QTest::newRow("código") << QByteArray(R"({"Etiqueta":"","Codigo":"c"})") << u"c"_s;
    QTest::newRow("nada") << QByteArray(R"({"Cuantas":3})") << QString();
}

void PruebaJurimetria::textoDelGrupo() {
    QFETCH(QByteArray, grupo);
    QFETCH(QString, esperado);
    QCOMPARE(JurimetriaGrupo::fromJson(svc::Json::decode(grupo)).texto(), esperado);
}

// The stage is matched as an exact text: a capital or a missing accent makes both answers false.
void PruebaJurimetria::etapaDelTribunal_data() {
    QTest::addColumn<QString>("etapa");
    QTest::addColumn<bool>("casacion");
    QTest::addColumn<bool>("apelacion");
    QTest::newRow("casación") << u"casación"_s << true << false;
    QTest::newRow("apelación") << u"apelación"_s << false << true;
    QTest::newRow("Casación") << u"Casación"_s << false << false;
    QTest::newRow("casacion sin tilde") << u"casacion"_s << false << false;
    QTest::newRow("instancia") << u"instancia"_s << false << false;
}

void PruebaJurimetria::etapaDelTribunal() {
    QFETCH(QString, etapa);
    QFETCH(bool, casacion);
    QFETCH(bool, apelacion);
    JurimetriaTribunal t;
    t.etapa = etapa;
    QCOMPARE(t.esCasacion(), casacion);
    QCOMPARE(t.esApelacion(), apelacion);
}

// Of these rows just an explicit false turns aplica off; an absent, null or empty DuracionMedia
// leaves it true.
void PruebaJurimetria::duracionMedia_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<bool>("aplica");
    QTest::newRow("ausente") << QByteArray("{}") << true;
    QTest::newRow("nula") << QByteArray(R"({"DuracionMedia":null})") << true;
    QTest::newRow("vacía") << QByteArray(R"({"DuracionMedia":{}})") << true;
    QTest::newRow("no aplica") << QByteArray(R"({"DuracionMedia":{"Aplica":false}})") << false;
    QTest::newRow("aplica") << QByteArray(R"({"DuracionMedia":{"Aplica":true}})") << true;
}

void PruebaJurimetria::duracionMedia() {
    QFETCH(QByteArray, texto);
    QFETCH(bool, aplica);
    QCOMPARE(leer(texto).aplica, aplica);
}

// Each row has a value of the wrong kind at a place that does not forgive it. A figure that is not
// an object is forgiven, as cifras shows, but a wrong field inside a figure is not.
void PruebaJurimetria::tiposEquivocados_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::newRow("Porciento en texto") << QByteArray(R"({"Favorables":{"Porciento":"12"}})");
    QTest::newRow("Codigos en texto") << QByteArray(R"({"Favorables":{"Codigos":"a"}})");
    QTest::newRow("CodigosDeLaBase en número") << QByteArray(R"({"Favorables":{"CodigosDeLaBase":3}})");
    // Lists of records are stricter than lists of codes: an entry that is not an object fails the
    // answer.
    QTest::newRow("año que no es objeto") << QByteArray(R"({"PorAnio":[2023]})");
    QTest::newRow("Cuantas en texto") << QByteArray(R"({"Categorias":[{"Cuantas":"3"}]})");
    QTest::newRow("EtapaEs en número") << QByteArray(R"({"PorTribunal":[{"EtapaEs":1}]})");
    QTest::newRow("Resultado del ponente") << QByteArray(R"({"PorPonente":[{"Resultado":["a"]}]})");
    QTest::newRow("TiposDeAccion en objeto") << QByteArray(R"({"TiposDeAccion":{"a":1}})");
    QTest::newRow("Cuantas de un tipo de acción en texto")
        << QByteArray(R"({"TiposDeAccion":[{"Cuantas":"3"}]})");
    QTest::newRow("Unidad del resultado del ponente en número")
        << QByteArray(R"({"PorPonente":[{"Resultado":[{"Unidad":1}]}]})");
    QTest::newRow("Aplica en texto") << QByteArray(R"({"DuracionMedia":{"Aplica":"no"}})");
    QTest::newRow("Materia en número") << QByteArray(R"({"Materia":36})");
    QTest::newRow("Avisos en texto") << QByteArray(R"({"Avisos":"uno"})");
}

void PruebaJurimetria::tiposEquivocados() {
    QFETCH(QByteArray, texto);
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, leer(texto));
}

void PruebaJurimetria::primerTipoEquivocado_data() {
    // Two wrong kinds in one record: the one reported is the field read first, wherever each
    // stands in the object.
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QString>("mensaje");
    // Codigos stands first in the object, but the complaint is about num, so the percentage is
    // read before the codes. The lower-case key is matched all the same.
    QTest::newRow("cifra") << QByteArray(R"({"Favorables":{"Codigos":"a","porciento":"12"}})")
                           << u"type 'String' is not a subtype of type 'num'"_s;
    QTest::newRow("cifra, listas") << QByteArray(R"({"Favorables":{"CodigosDeLaBase":3,"Codigos":"a"}})")
                                   << u"type 'String' is not a subtype of type 'List'"_s;
    QTest::newRow("grupo") << QByteArray(R"({"Categorias":[{"Cuantas":"3","Codigo":1}]})")
                           << u"type 'int' is not a subtype of type 'String'"_s;
    // The order is the reverse of what the object shows: Cuantas, a text where an int is due, is
    // reported ahead of Unidad.
    QTest::newRow("grupo no guardado") << QByteArray(R"({"TiposDeAccion":[{"Unidad":1,"Cuantas":"3"}]})")
                                       << u"type 'String' is not a subtype of type 'int'"_s;
    QTest::newRow("celda") << QByteArray(R"({"Mapa":[{"Codigos":"x","Categoria":2}]})")
                           << u"type 'int' is not a subtype of type 'String'"_s;
}

void PruebaJurimetria::primerTipoEquivocado() {
    QFETCH(QByteArray, texto);
    QFETCH(QString, mensaje);
    try {
        leer(texto);
        QFAIL("no error");
    } catch (const svc::TypeError &e) {
        QCOMPARE(e.mensaje(), mensaje);
    }
}

void PruebaJurimetria::observatorioDelServicio() {
    pruebas::Entorno e;
    e.iniciarSesion();
    FiltrosPuestos puestos;
    puestos.materia = u"36"_s;
    const JurimetriaFiltro filtro{QString(), puestos, false};
    const auto r = pruebas::esperar(Jurimetria().observatorio(filtro));
    // The last request recorded for this path must hold exactly the filter's bytes, so the client
    // adds and drops nothing on the way.
    QCOMPARE(e.servicio().registroDe(u"/api/jurimetria/observatorio"_s).last().cuerpo,
             filtro.cuerpo().utf8());
    // Must precede the dereference below: a failed QVERIFY leaves the slot, so an empty data is
    // not read.
    QVERIFY(r.data);
    const JurimetriaObservatorio &o = *r.data;
    QCOMPARE(o.materia, u"36"_s);
    QVERIFY(!o.esDeLaCorte() && o.aplica);
    // These are presence checks on optionals, so a percentage or duration of 0 would pass; the
    // numbers themselves are not pinned here.
    QVERIFY(o.favorables.porciento && o.subenACasacion.porciento && o.aceptadas && o.duracionMediaAnios);
    QVERIFY(!o.porAnio.isEmpty() && !o.categorias.isEmpty() && !o.ramas.isEmpty() && !o.resultado.isEmpty());
    QVERIFY(!o.porTribunal.isEmpty() && !o.porPonente.isEmpty() && !o.enCasacion.isEmpty());
    QVERIFY(!o.mapa.isEmpty() && !o.mapaDeRamas.isEmpty() && !o.mapaDePonentes.isEmpty());
    QVERIFY(!o.resultadoDeLaApelacion.isEmpty() && o.cabeceraEs && o.favorablesA);
    QCOMPARE(o.rotulosPorMateria.value(u"36"_s).parteActora, u"Trabajador"_s);
    QVERIFY(!o.porAnio.last().aceptadas);
}

void PruebaJurimetria::materiaSinCifras() {
    pruebas::Entorno e;
    e.iniciarSesion();
    FiltrosPuestos puestos;
    puestos.materia = u"100"_s;
    const auto o =
        pruebas::esperar(Jurimetria().observatorio(JurimetriaFiltro{QString(), puestos, false})).data.value();
    QVERIFY(o.esDeLaCorte());
    QVERIFY(!o.aplica && !o.favorables.aplica && !o.favorables.porciento &&
            o.favorables.porQueNoHayPorciento);
    QVERIFY(o.noAplica.contains(u"porTribunal"_s) && o.noAplica.contains(u"enCasacion"_s));
    QVERIFY(o.filtrosQueNoAplican.contains(u"judicatura"_s));
    // Not applying as a whole does not empty the record: aceptadas still arrives, while the
    // duration does not.
    QVERIFY(o.aceptadas && !o.duracionMediaAnios);
}

// Two failures, two channels: an envelope with errors is a normal result with hasErrors and no
// data, while a 500 becomes an exception. Callers have to handle both.
void PruebaJurimetria::sobreConErrores() {
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().fallar(u"/api/jurimetria/observatorio"_s, {prueba::Falla::sobreConErrores, 0});
    const auto r = pruebas::esperar(Jurimetria().observatorio({}));
    QVERIFY(r.hasErrors() && !r.data);
    e.servicio().fallar(u"/api/jurimetria/observatorio"_s, {prueba::Falla::error500, 0});
    QVERIFY_THROWS_EXCEPTION(svc::ApiException, pruebas::esperar(Jurimetria().observatorio({})));
}

// Runs under a QCoreApplication, with no GUI. The moc output is included next because the Q_OBJECT
// class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(PruebaJurimetria)
#include "prueba_jurimetria.moc"
