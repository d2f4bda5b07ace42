// The case-law records and request bodies, without the network.
#include "common/excepciones.h"
#include "proxy/compendio.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::compendio;

// Needed to carry whole filter sets in a QTest data column.
Q_DECLARE_METATYPE(tavia::compendio::FiltrosPuestos)

namespace {
// Gives the bytes as they would be sent, so the comparisons below also fix the order of the keys.
QByteArray cuerpo(const svc::CuerpoJson &c) {
    return c.utf8();
}

// Builds a page of results from JSON text. The test class has a slot of the same name that hides
// this function, so the tests call it as ::pagina.
CausasResultado pagina(const char *json) {
    return CausasResultado::fromJson(svc::Json::decode(QByteArray(json)));
}
} // namespace

// Works only on static builders and fromJson, so no test here needs a session or a fake service.
class PruebaCompendioRegistros : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cuerpoDeBusqueda_data();
    void cuerpoDeBusqueda();
    void cuerpoDeLaCifra_data();
    void cuerpoDeLaCifra();
    void filtros();
    void rotulosPorDefecto();
    void rotulosResultado_data();
    void rotulosResultado();
    void rotulosRecurrente_data();
    void rotulosRecurrente();
    void llegoACasacion_data();
    void llegoACasacion();
    void frases_data();
    void frases();
    void pagina();
    void conMas();
    void tiposEquivocados_data();
    void tiposEquivocados();
};

// Every key is sent even when its filter is unset: null for a missing filter, an empty string for
// no text. Materia goes as a list although one subject is chosen. An empty esperado marks the row
// that checks Anio alone.
void PruebaCompendioRegistros::cuerpoDeBusqueda_data() {
    QTest::addColumn<FiltrosPuestos>("filtros");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("orden");
    QTest::addColumn<bool>("conSoloEstas");
    QTest::addColumn<QByteArray>("esperado");
    QTest::newRow("solo materia")
        << FiltrosPuestos{.materia = u"36"_s} << QString() << u"reciente"_s << false
        << QByteArray(
               R"({"Texto":"","Modo":"exacta","Entidad":null,"Categoria":null,"ResultadoDeLaDemanda":null,)"
               R"("Judicatura":null,"Ponente":null,"Anio":null,"Etapa":null,"TipoAccion":null,)"
               R"("ResultadoDelRecurso":null,"ResultadoDeLaApelacion":null,"Materia":["36"],"Orden":"reciente",)"
               R"("Causas":null,"Desde":0,"Tope":30})");
    // The filters are given by position, so this row also depends on the order of the fields in
    // FiltrosPuestos: a swapped pair would show up under the wrong keys. The year " 2019 " is
    // trimmed and sent as the number 2019, while the search text keeps its trailing blank.
    QTest::newRow("todo puesto")
        << FiltrosPuestos{u"IESS"_s,
                          u"despido-intempestivo"_s,
                          u"acepta-demanda"_s,
                          u"09332"_s,
                          u"Dra. Paz"_s,
                          u" 2019 "_s,
                          u"casación"_s,
                          u"laboral"_s,
                          u"casa"_s,
                          u"confirma"_s,
                          u"36"_s}
        << u"despido intempestivo "_s << u"antigua"_s << true
        << QByteArray(
               R"({"Texto":"despido intempestivo ","Modo":"exacta","Entidad":"IESS",)"
               R"("Categoria":"despido-intempestivo","ResultadoDeLaDemanda":"acepta-demanda","Judicatura":"09332",)"
               R"("Ponente":"Dra. Paz","Anio":2019,"Etapa":"casación","TipoAccion":"laboral",)"
               R"("ResultadoDelRecurso":"casa","ResultadoDeLaApelacion":"confirma","Materia":["36"],)"
               R"("Orden":"antigua","Causas":["09332201900123","17811201800456"],"Desde":0,"Tope":30})");
    // A year that is not a number becomes null, so the search runs without it instead of failing.
    QTest::newRow("anio que no es numero")
        << FiltrosPuestos{.anio = u"2019a"_s} << u"x"_s << u"reciente"_s << false << QByteArray();
}

void PruebaCompendioRegistros::cuerpoDeBusqueda() {
    QFETCH(FiltrosPuestos, filtros);
    QFETCH(QString, texto);
    QFETCH(QString, orden);
    QFETCH(bool, conSoloEstas);
    QFETCH(QByteArray, esperado);
    // Without a list the optional is empty and Causas is sent as null.
    const auto soloEstas =
        conSoloEstas ? std::optional<QStringList>(QStringList{u"09332201900123"_s, u"17811201800456"_s})
                     : std::nullopt;
    const auto c = Compendio::cuerpoDeBusqueda(0, filtros, texto, 30, orden, soloEstas);
    if (esperado.isEmpty())
        QVERIFY(c.objeto().at("Anio").is_null());
    else
        QCOMPARE(cuerpo(c), esperado);
}

// The given map comes first and keeps its order, minus its null entries. In the first row Anio is
// dropped, Tope changes from 5 to 30 where it stands, and the missing Modo and Desde are added at
// the end. The 60 is the offset the test passes.
void PruebaCompendioRegistros::cuerpoDeLaCifra_data() {
    QTest::addColumn<QByteArray>("mapa");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("esperado");
    QTest::newRow("texto del mapa se queda")
        << QByteArray(R"({"Texto":"vacaciones","Materia":["36"],"Anio":null,"Tope":5})") << QString()
        << QByteArray(R"({"Texto":"vacaciones","Materia":["36"],"Tope":30,"Modo":"exacta","Desde":60})");
    // A given text replaces the map's own in its place at the front. Since this map has no Tope,
    // that key is now added last, after Desde.
    QTest::newRow("texto dado gana en su sitio")
        << QByteArray(R"({"Texto":"vacaciones","Materia":["36"],"Favoritas":null})")
        << u"jubilación patronal"_s
        << QByteArray(
               R"({"Texto":"jubilación patronal","Materia":["36"],"Modo":"exacta","Desde":60,"Tope":30})");
    QTest::newRow("mapa vacio") << QByteArray("{}") << QString()
                                << QByteArray(R"({"Modo":"exacta","Desde":60,"Tope":30})");
}

void PruebaCompendioRegistros::cuerpoDeLaCifra() {
    QFETCH(QByteArray, mapa);
    QFETCH(QString, texto);
    QFETCH(QByteArray, esperado);
    // auto makes m an object of its own, so it does not depend on the temporary that parse
    // returns.
    const auto m = boost::json::parse(mapa.toStdString()).as_object();
    QCOMPARE(cuerpo(Compendio::cuerpoDeLaCifra(60, m, texto)), esperado);
}

void PruebaCompendioRegistros::filtros() {
    const FiltrosPuestos vacio;
    QVERIFY(!vacio.hayAlguno());
    // The subject alone already counts as a filter.
    QVERIFY(FiltrosPuestos{.materia = u"36"_s}.hayAlguno());

    const FiltrosPuestos f{
        .entidad = u"IESS"_s, .anio = u"2019"_s, .etapa = u"apelación"_s, .materia = u"36"_s};
    // Moving to another subject clears the entity and the stage but keeps the year; the comparison
    // covers the whole record, so any other field left over would fail it.
    const auto otra = f.enOtraMateria(u"100"_s);
    QCOMPARE(otra, (FiltrosPuestos{.anio = u"2019"_s, .materia = u"100"_s}));

    // A field given to con replaces the old one even when it is empty, which is how a filter is
    // removed. A field left out keeps its value, as the next line shows with the stage.
    QCOMPARE(f.con({.etapa = QString()}).etapa, QString());
    QCOMPARE(f.con({.ponente = u"Dr. Ruiz"_s}).etapa, u"apelación"_s);
    QCOMPARE(f.con({.ponente = u"Dr. Ruiz"_s}).ponente, u"Dr. Ruiz"_s);
    QCOMPARE(f.con({}), f);
}

void PruebaCompendioRegistros::rotulosPorDefecto() {
    // A label of blanks counts as missing and takes the default; any other is trimmed. Objeto is
    // absent here, and objetoPorDefecto records that its text is the default and did not come from
    // the service.
    const auto r =
        Rotulos::fromJson(svc::Json::decode(QByteArray(R"({"Eje1":"   ","ParteActora":"  Trabajador "})")));
    QCOMPARE(r.eje1, u"Eje 1 · la demanda"_s);
    QCOMPARE(r.parteActora, u"Trabajador"_s);
    QVERIFY(r.objetoPorDefecto);
    QCOMPARE(r.objeto, u"Actos impugnados"_s);
    QCOMPARE(Rotulos::porDefecto().cuantia, u"Cuantía"_s);
    QVERIFY(Rotulos::porDefecto().resultados.isEmpty());

    // Entries of the wrong type inside these lists are skipped, not refused: the 3 among the
    // hidden names and the 1 among the results.
    const auto conObjeto = Rotulos::fromJson(svc::Json::decode(
        QByteArray(R"({"Objeto":" Pretensiones ","Oculta":["cuantia",3,"objeto"],"Resultados":[1]})")));
    QVERIFY(!conObjeto.objetoPorDefecto);
    QCOMPARE(conObjeto.objeto, u"Pretensiones"_s);
    QCOMPARE(conObjeto.ocultas, (QStringList{u"cuantia"_s, u"objeto"_s}));
    QVERIFY(conObjeto.oculta(u"objeto"_s));
    // Hidden names are matched with their exact case.
    QVERIFY(!conObjeto.oculta(u"Objeto"_s));
    QVERIFY(conObjeto.resultados.isEmpty());

    // An entry that is not an object, like 37, is left out, while the empty object of 100 stays
    // and holds only defaults. Keys sort as text, so "100" comes before "36".
    const auto mapa = Rotulos::porMateria(
        svc::JsonValor::parse(QByteArray(R"({"36":{"ParteActora":"Trabajador"},"37":"no","100":{}})")));
    QCOMPARE(mapa.keys(), (QStringList{u"100"_s, u"36"_s}));
    QCOMPARE(mapa.value(u"36"_s).parteActora, u"Trabajador"_s);
    QVERIFY(Rotulos::porMateria(svc::JsonValor::parse(QByteArray("[1]"))).isEmpty());
}

// The nulo column is there because a QString cannot stand for a missing value in a row. The rules
// depend on the three results defined in rotulosResultado.
void PruebaCompendioRegistros::rotulosResultado_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("nulo");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("nulo") << QString() << true << QString();
    QTest::newRow("en blanco") << u"  "_s << false << u"  "_s;
    // Found through Sentido: blanks around either side and the case of the given text do not
    // matter, and the label comes back trimmed.
    QTest::newRow("sentido con blancos y mayusculas")
        << u"  Favorable AL Trabajador "_s << false << u"Gana el trabajador"_s;
    QTest::newRow("codigo en otra caja") << u"ACEPTA-DEMANDA"_s << false << u"Gana el trabajador"_s;
    // The given text is put in lower case but the code in the entry is not, so niega-demanda does
    // not match Niega-Demanda and the text comes back as it was.
    QTest::newRow("codigo con mayusculas no se encuentra por codigo")
        << u"niega-demanda"_s << false << u"niega-demanda"_s;
    // The entry is found, but its label is only blanks, so the original text is returned with its
    // own blanks.
    QTest::newRow("etiqueta en blanco deja el texto") << u" sin-fondo "_s << false << u" sin-fondo "_s;
    QTest::newRow("sin entrada") << u"casa"_s << false << u"casa"_s;
}

void PruebaCompendioRegistros::rotulosResultado() {
    QFETCH(QString, texto);
    QFETCH(bool, nulo);
    QFETCH(QString, esperado);
    const auto r = Rotulos::fromJson(svc::Json::decode(QByteArray(R"({"Resultados":[
        {"Codigo":"acepta-demanda","Etiqueta":" Gana el trabajador ","Sentido":" favorable al trabajador"},
        {"Codigo":"Niega-Demanda","Etiqueta":"Pierde el trabajador","Sentido":"desfavorable"},
        {"Codigo":"sin-fondo","Etiqueta":"  ","Sentido":null}]})")));
    const auto dado = nulo ? std::nullopt : std::optional<QString>(texto);
    const auto obtenido = r.resultado(dado);
    // A missing value stays missing, while a blank text stays a text.
    QCOMPARE(obtenido.has_value(), !nulo);
    if (obtenido)
        QCOMPARE(*obtenido, esperado);
}

void PruebaCompendioRegistros::rotulosRecurrente_data() {
    QTest::addColumn<QString>("lado");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("actor") << u"  Actor "_s << u"Trabajador"_s;
    QTest::newRow("demandado") << u"DEMANDADO"_s << u"Empleador"_s;
    // Only the two sides have a label; any other text gives nothing, and the caller must deal with
    // that.
    QTest::newRow("ambas") << u"ambas partes"_s << QString();
}

void PruebaCompendioRegistros::rotulosRecurrente() {
    QFETCH(QString, lado);
    QFETCH(QString, esperado);
    const auto r = Rotulos::fromJson(
        svc::Json::decode(QByteArray(R"({"ParteActora":"Trabajador","ParteDemandada":"Empleador"})")));
    QCOMPARE(r.recurrente(lado).value_or(QString()), esperado);
    QVERIFY(!r.recurrente(std::nullopt));
}

// Only the decisions of the last Vuelta count. With casación in round 1 and instancia in round 2
// the answer is false, because the case was sent round again; with casación in round 2 it is true.
void PruebaCompendioRegistros::llegoACasacion_data() {
    QTest::addColumn<QByteArray>("resoluciones");
    QTest::addColumn<bool>("llego");
    QTest::newRow("sin resoluciones") << QByteArray("[]") << false;
    QTest::newRow("casacion en la primera vuelta")
        << QByteArray(R"([{"Etapa":"instancia"},{"Etapa":"casación","Vuelta":1}])") << true;
    QTest::newRow("casacion de una vuelta anterior")
        << QByteArray(R"([{"Etapa":"casación","Vuelta":1},{"Etapa":"instancia","Vuelta":2}])") << false;
    QTest::newRow("casacion en la ultima vuelta")
        << QByteArray(R"([{"Etapa":"casación","Vuelta":1},{"Etapa":"casación","Vuelta":2}])") << true;
    // Case and accent must both match, so neither Casación nor casacion counts.
    QTest::newRow("otra caja no cuenta")
        << QByteArray(R"([{"Etapa":"Casación"},{"Etapa":"casacion"}])") << false;
}

void PruebaCompendioRegistros::llegoACasacion() {
    QFETCH(QByteArray, resoluciones);
    QFETCH(bool, llego);
    const auto f = CausaFila::fromJson(svc::Json::decode("{\"Resoluciones\":" + resoluciones + "}"));
    QCOMPARE(f.llegoACasacion(), llego);
}

// One takes the singular, and zero the plural. A page without TotalResoluciones has no phrase for
// it, which the test shows as "-".
void PruebaCompendioRegistros::frases_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("causas");
    QTest::addColumn<QString>("resoluciones");
    QTest::newRow("una") << QByteArray(R"({"Total":1,"TotalResoluciones":1})") << u"1 causa"_s
                         << u"1 resolución"_s;
    QTest::newRow("sin resoluciones") << QByteArray(R"({"Total":0})") << u"0 causas"_s << u"-"_s;
    // When the count of cases hits the ceiling, the decisions are also worded as "más de",
    // although their own flag says false.
    QTest::newRow("techo de causas arrastra resoluciones")
        << QByteArray(R"({"Total":10000,"TotalResoluciones":10000,"TotalAlcanzaElTecho":true,
                          "TotalResolucionesAlcanzaElTecho":false})")
        << u"más de 9999 causas"_s << u"más de 9999 resoluciones"_s;
    // It does not work the other way round: decisions at the ceiling leave the 2 cases exact.
    QTest::newRow("techo solo de resoluciones")
        << QByteArray(R"({"Total":2,"TotalResoluciones":10000,"TotalResolucionesAlcanzaElTecho":true})")
        << u"2 causas"_s << u"más de 9999 resoluciones"_s;
    // The flag decides the wording, not the number: 12345 is above 9999 but is written in full. No
    // thousands separator is added.
    QTest::newRow("sin separadores") << QByteArray(R"({"Total":12345,"TotalResoluciones":23456})")
                                     << u"12345 causas"_s << u"23456 resoluciones"_s;
}

void PruebaCompendioRegistros::frases() {
    QFETCH(QByteArray, json);
    QFETCH(QString, causas);
    QFETCH(QString, resoluciones);
    const auto r = CausasResultado::fromJson(svc::Json::decode(json));
    QCOMPARE(cuantasCausas(r), causas);
    QCOMPARE(cuantasResoluciones(r).value_or(u"-"_s), resoluciones);
}

void PruebaCompendioRegistros::pagina() {
    // One page with many small irregularities at once, all of which must be read without an
    // exception. Bad entries in the secondary lists are dropped, while all three rows survive.
    const auto r =
        ::pagina(R"({"TotalAlcanzaElTecho":true,"Siguiente":30,"QuisoDecir":[{"Texto":"despido"},2],
        "Facetas":{"Entidad":[{"Valor":"","Cuantas":900},{"Valor":"IESS","Etiqueta":"Instituto Ecuatoriano de Seguridad Social","Cuantas":12}],
                   "PonenteCobertura":{"Es":"Ponente conocido en 8 de cada 10 causas."},
                   "RequierenMateria":["Categoria",5],"RequierenMateriaEs":"Elige primero una materia."},
        "Filas":[{"Causa":"09332201900123","IdMateria":36.0,"Categorias":["despido",1],"FechaUltima":"2021-03-04",
                  "Afinidad":1,"CuantiaValor":12500.5},
                 {"Causa":"17811201800456","IdMateria":"36","FechaUltima":"no es fecha"},
                 {"IdMateria":36}]})");
    QVERIFY(r.totalResolucionesAlcanzaElTecho);
    QCOMPARE(r.siguiente, std::optional<qint64>(30));
    QCOMPARE(r.quisoDecir.size(), 1);
    // The entry with an empty Valor is dropped, whatever its count, so only one is left of two.
    QCOMPARE(r.facetas.entidad.size(), 1);
    QCOMPARE(r.facetas.entidad[0].valor, u"IESS"_s);
    QCOMPARE(r.facetas.ponenteCobertura,
             std::optional<QString>(u"Ponente conocido en 8 de cada 10 causas."_s));
    // The notice is given only for a facet named in RequierenMateria; others get nothing.
    QCOMPARE(r.facetas.sinMateria(u"Categoria"_s), std::optional<QString>(u"Elige primero una materia."_s));
    QVERIFY(!r.facetas.sinMateria(u"Anio"_s));
    QCOMPARE(r.filas.size(), 3);
    // The subject may arrive as 36.0, "36" or 36, and all become the text "36", so it can be used
    // as a key in rotulosPorMateria.
    QCOMPARE(r.filas[0].idMateria, std::optional<QString>(u"36"_s));
    QCOMPARE(r.filas[1].idMateria, std::optional<QString>(u"36"_s));
    QCOMPARE(r.filas[2].idMateria, std::optional<QString>(u"36"_s));
    QCOMPARE(r.filas[0].categorias, QStringList{u"despido"_s});
    QCOMPARE(r.filas[0].fechaUltima->date(), QDate(2021, 3, 4));
    // A date that cannot be read is left empty and the row is kept.
    QVERIFY(!r.filas[1].fechaUltima);
    QCOMPARE(r.filas[2].causa, QString());

    const auto vacia = ::pagina("{}");
    QVERIFY(vacia.facetas.entidad.isEmpty());
    QVERIFY(!vacia.facetas.ponenteCobertura);
    // A missing count of decisions is empty, not 0, which lets cuantasResoluciones leave the
    // phrase out.
    QVERIFY(!vacia.totalResoluciones);
    QVERIFY(vacia.rotulosPorMateria.isEmpty());
}

void PruebaCompendioRegistros::conMas() {
    const auto primera = ::pagina(R"({"Total":40,"Siguiente":30,"Filas":[{"Causa":"09332201900123"}],
        "RotulosPorMateria":{"36":{"ParteActora":"Trabajador"},"37":{"ParteActora":"Inquilino"}}})");
    const auto segunda = ::pagina(R"({"Total":41,"Filas":[{"Causa":"17811201800456"}],
        "RotulosPorMateria":{"36":{"ParteActora":"Obrero"}}})");
    // Rows are appended in page order, while total and siguiente come from the newer page: 41
    // replaces 40, and its missing siguiente means there is nothing more to load. Labels are
    // merged by subject: the newer page wins for 36, and 37 stays from the first.
    const auto todo = primera.conMas(segunda);
    QCOMPARE(todo.filas.size(), 2);
    QCOMPARE(todo.filas[0].causa, u"09332201900123"_s);
    QCOMPARE(todo.filas[1].causa, u"17811201800456"_s);
    QCOMPARE(todo.total, 41);
    QVERIFY(!todo.siguiente);
    QCOMPARE(todo.rotulosPorMateria.value(u"36"_s).parteActora, u"Obrero"_s);
    QCOMPARE(todo.rotulosPorMateria.value(u"37"_s).parteActora, u"Inquilino"_s);
}

// The limit of what fromJson tolerates. A stray element in a list of plain texts is skipped, but a
// wrong type in a total, a row, a case number, a facet count or a label makes the whole page fail.
void PruebaCompendioRegistros::tiposEquivocados_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("total en texto") << QByteArray(R"({"Total":"12"})");
    QTest::newRow("fila que no es objeto") << QByteArray(R"({"Filas":["09332201900123"]})");
    // Here a number is not turned into text as it is for IdMateria; as 9332201900123 it has also
    // lost the leading zero of the case number.
    QTest::newRow("causa numerica") << QByteArray(R"({"Filas":[{"Causa":9332201900123}]})");
    QTest::newRow("faceta con cuantas en texto")
        << QByteArray(R"({"Facetas":{"Anio":[{"Valor":"2019","Cuantas":"3"}]}})");
    QTest::newRow("eje en numero") << QByteArray(R"({"RotulosPorMateria":{"36":{"Eje1":1}}})");
}

void PruebaCompendioRegistros::tiposEquivocados() {
    QFETCH(QByteArray, json);
    // Passes only if this very type is thrown; no exception, or one of another type, fails the
    // row.
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, CausasResultado::fromJson(svc::Json::decode(json)));
}

QTEST_GUILESS_MAIN(PruebaCompendioRegistros)
#include "prueba_compendio_registros.moc"
