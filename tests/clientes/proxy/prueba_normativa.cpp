/*
 * Checks how the normativa client decodes JSON into its records, how those records word citations
 * and publication places, and which HTTP requests NormativaApi sends. The decoding tests work on
 * literal JSON and need no service. The others build a pruebas::Entorno, call iniciarSesion,
 * optionally register answers with ruta or failures with fallar, and then run one API call at a
 * time through pruebas::esperar. The service keeps a log of the requests it received, so a test
 * can compare both the decoded result and what was sent. Where no route is registered, the
 * expectations rest on the data the test service already holds.
 */
#include "entorno.h"

#include "common/excepciones.h"
#include "proxy/normativa.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::normativa;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;

// QTest::addColumn and QFETCH carry values by meta-type, so the types used as columns below are
// declared here. The macro specialises a Qt template and has to stand at global scope, outside the
// anonymous namespace.
Q_DECLARE_METATYPE(OpcionesDeBusqueda)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Stops at the first NUL of the literal, as QByteArray does with a C string. Tests that fetch a
// column called json hide this helper and so call svc::Json::decode directly.
svc::Json json(const char *texto) {
    return svc::Json::decode(QByteArray(texto));
}

// Keeps absent and blank apart in the data tables: a null pointer gives an empty optional, while "
// " gives an optional that holds two blanks. The literals are UTF-8, which matters for values such
// as "Edición Especial".
std::optional<QString> op(const char *t) {
    if (!t)
        return std::nullopt;
    return QString::fromUtf8(t);
}

// An envelope whose "Data" is the given JSON text, as the service would answer it.
Respuesta sobreCrudo(const QByteArray &data) {
    // The text is spliced in without escaping, so data has to be valid JSON by itself. Building
    // the envelope by hand lets "Data" be a list, a string, a number or null, and the fixed
    // message lets a test see that messages survive such data.
    Respuesta r;
    r.cuerpo = R"({"Messages":[{"TextMessage":"Aviso del servicio.","MessageType":2}],"Data":)" + data + "}";
    return r;
}

} // namespace

// QTest runs the private slots as tests, and calls a slot ending in _data first to fill the table
// for the slot of the same name, so both names must change together. The class holds no fields: a
// test that needs the service builds its own Entorno, and no test depends on what another left
// behind.
class PruebaNormativa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dondeSePublico_data();
    void dondeSePublico();
    void comoSeCita_data();
    void comoSeCita();
    void laUnidad_data();
    void laUnidad();
    void noRige_data();
    void noRige();
    void facetas();
    void articuloCompleto();
    void conMas();
    void tiposEquivocados_data();
    void tiposEquivocados();
    void datosQueNoSonObjeto_data();
    void datosQueNoSonObjeto();
    void cuerpoDeBusqueda_data();
    void cuerpoDeBusqueda();
    void peticiones();
    void segmentosRechazados_data();
    void segmentosRechazados();
    void errores();
    void indiceDeCincuentaEnCincuenta();
    void redacciones_data();
    void redacciones();
    void fechaNoValida();
    void hermanosYVecinos();
    void buscarNormas_data();
    void buscarNormas();
    void buscarEnLaNorma();
    void normasSinTexto();
};

// The rows fix an order of choice. A blank or absent registro gives no result; otherwise a
// non-blank publicadaEn is used, trimmed; otherwise the text is composed from registro, edicion
// and, if asked for, the page.
void PruebaNormativa::dondeSePublico_data() {
    QTest::addColumn<std::optional<QString>>("edicion");
    QTest::addColumn<std::optional<QString>>("publicadaEn");
    QTest::addColumn<std::optional<QString>>("registro");
    QTest::addColumn<std::optional<qint64>>("pagina");
    QTest::addColumn<bool>("conPagina");
    QTest::addColumn<std::optional<QString>>("esperado");
    // QTest requires the streamed value to have exactly the column's type, so the missing page is
    // a typed empty optional and not a bare std::nullopt.
    const std::optional<qint64> sinPagina;
    // registro is tested first: two blanks count as no registro, and the usable publicadaEn beside
    // it is ignored.
    QTest::newRow("registro en blanco pese al texto")
        << op("Suplemento") << op("Registro Oficial 506") << op("  ") << sinPagina << true << op(nullptr);
    QTest::newRow("sin registro") << op(nullptr) << op(nullptr) << op(nullptr) << sinPagina << true
                                  << op(nullptr);
    QTest::newRow("texto del servicio recortado")
        << op("Suplemento") << op("  Registro Oficial Suplemento 506 de 22-V-2015 ") << op("506") << sinPagina
        << true << op("Registro Oficial Suplemento 506 de 22-V-2015");
    // Three blanks in publicadaEn do not count as text, so the result is composed: "R.O. 506",
    // then the edition, then page 7.
    QTest::newRow("texto en blanco no cuenta")
        << op("Suplemento") << op("   ") << op("506") << std::optional<qint64>(7) << true
        << op("R.O. 506 Suplemento · pág. 7");
    QTest::newRow("con edicion y pagina")
        << op("Suplemento") << op(nullptr) << op("506") << std::optional<qint64>(7) << true
        << op("R.O. 506 Suplemento · pág. 7");
    // The page is known, 7, but conPagina is false, so the " · pág. 7" part is dropped.
    QTest::newRow("sin la pagina pedida") << op("Suplemento") << op(nullptr) << op("506")
                                          << std::optional<qint64>(7) << false << op("R.O. 506 Suplemento");
    QTest::newRow("registro solo") << op(nullptr) << op(nullptr) << op("506") << sinPagina << true
                                   << op("R.O. 506");
    // The blank that precedes the edition stays even when there is no edition, and the page part
    // brings its own: "R.O. 506" + " " + "" + " · pág. 12" holds two blanks in a row. In the row
    // above, with no page either, no blank is left at the end.
    QTest::newRow("pagina sin edicion: dos blancos dentro")
        << op(nullptr) << op(nullptr) << op("506") << std::optional<qint64>(12) << true
        << op("R.O. 506  · pág. 12");
    // Trimming serves to decide whether registro is blank, but the value goes in as received:
    // "R.O. " + " 31 " + " " + "Edición Especial" gives two blanks on either side of 31.
    QTest::newRow("registro con blancos se deja dentro")
        << op("Edición Especial") << op(nullptr) << op(" 31 ") << sinPagina << true
        << op("R.O.  31  Edición Especial");
}

void PruebaNormativa::dondeSePublico() {
    QFETCH(std::optional<QString>, edicion);
    QFETCH(std::optional<QString>, publicadaEn);
    QFETCH(std::optional<QString>, registro);
    QFETCH(std::optional<qint64>, pagina);
    QFETCH(bool, conPagina);
    QFETCH(std::optional<QString>, esperado);
    // The qualified name is needed because, inside this slot, the unqualified one finds the slot
    // itself and not the function under test.
    QCOMPARE(tavia::normativa::dondeSePublico(edicion, publicadaEn, registro,
                                              {.pagina = pagina, .conPagina = conPagina}),
             esperado);
}

// The registro column names the record type that decodes the JSON, since three types have a
// comoSeCita of their own. A label, when present, is preferred to "Art. " plus the number.
void PruebaNormativa::comoSeCita_data() {
    QTest::addColumn<QString>("registro");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("cita");
    QTest::newRow("indice con etiqueta")
        << u"indice"_s << QByteArray(R"({"Numero":"5","Etiqueta":"Disposición General Primera"})")
        << u"Disposición General Primera"_s;
    QTest::newRow("indice con numero") << u"indice"_s << QByteArray(R"({"Numero":"169"})") << u"Art. 169"_s;
    // With neither label nor number the citation is "Art." without the blank that would come
    // before a number.
    QTest::newRow("indice sin nada") << u"indice"_s << QByteArray("{}") << u"Art."_s;
    // Two rules in one row: the key is also read with a small initial, and the number's leading
    // blank is kept while its trailing one goes, so " 12 " becomes "Art.  12" with two blanks.
    QTest::newRow("indice numero con blancos")
        << u"indice"_s << QByteArray(R"({"numero":" 12 "})") << u"Art.  12"_s;
    // For a neighbour, a label that is present but empty is still the label: the citation comes
    // out empty and does not fall back to "Art. 3".
    QTest::newRow("vecino con etiqueta vacia")
        << u"vecino"_s << QByteArray(R"({"Numero":"3","Etiqueta":""})") << QString();
    QTest::newRow("vecino con numero")
        << u"vecino"_s << QByteArray(R"({"Numero":"11","Lado":"siguiente"})") << u"Art. 11"_s;
    QTest::newRow("articulo sin numero")
        << u"articulo"_s << QByteArray(R"({"Norma":"codigo-civil"})") << u"Art."_s;
    QTest::newRow("articulo con numero")
        << u"articulo"_s << QByteArray(R"({"Numero":"1453"})") << u"Art. 1453"_s;
    // The label replaces the whole citation; the number "primera" does not appear in it as a
    // number.
    QTest::newRow("articulo con etiqueta")
        << u"articulo"_s << QByteArray(R"({"Numero":"primera","Etiqueta":"Disposición Transitoria Primera"})")
        << u"Disposición Transitoria Primera"_s;
}

// Any registro value other than "indice" and "vecino" is decoded as Articulo, so a row for a
// further record type needs a branch of its own here.
void PruebaNormativa::comoSeCita() {
    QFETCH(QString, registro);
    QFETCH(QByteArray, json);
    QFETCH(QString, cita);
    const auto j = svc::Json::decode(json);
    if (registro == u"indice")
        QCOMPARE(ArticuloDelIndice::fromJson(j).comoSeCita(), cita);
    else if (registro == u"vecino")
        QCOMPARE(Vecino::fromJson(j).comoSeCita(), cita);
    else
        QCOMPARE(Articulo::fromJson(j).comoSeCita(), cita);
}

void PruebaNormativa::laUnidad_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("formas");
    // The forms of an article are also the fallback, shared by the rows where Unidad is missing,
    // unknown or written without its accent.
    const QStringList articulo{u"este artículo"_s, u"Artículo"_s, u"el artículo"_s};
    QTest::newRow("sin unidad") << QByteArray("{}") << articulo;
    QTest::newRow("Artículo") << QByteArray(R"({"Unidad":"Artículo"})") << articulo;
    QTest::newRow("desconocida") << QByteArray(R"({"Unidad":"capítulo"})") << articulo;
    // Matching ignores case, accented capitals included: "PÁRRAFO" has to meet "párrafo", which an
    // ASCII-only lowering would miss.
    QTest::newRow("PÁRRAFO en mayúsculas") << QByteArray(R"({"Unidad":"PÁRRAFO"})")
                                           << QStringList{u"este párrafo"_s, u"Párrafo"_s, u"el párrafo"_s};
    QTest::newRow("disposición") << QByteArray(R"({"Unidad":"Disposición"})")
                                 << QStringList{u"esta disposición"_s, u"Disposición"_s, u"la disposición"_s};
    QTest::newRow("anexo") << QByteArray(R"({"Unidad":"anexo"})")
                           << QStringList{u"este anexo"_s, u"Anexo"_s, u"el anexo"_s};
    // The name is not always the unit with a capital: "texto" is shown as "Texto íntegro", while
    // the other two forms keep the plain word.
    QTest::newRow("texto") << QByteArray(R"({"Unidad":"texto"})")
                           << QStringList{u"este texto"_s, u"Texto íntegro"_s, u"el texto"_s};
    // Case is folded but accents are not, so "disposicion" is an unknown unit and takes the
    // article's forms.
    QTest::newRow("sin tilde no es disposición") << QByteArray(R"({"Unidad":"disposicion"})") << articulo;
}

void PruebaNormativa::laUnidad() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, formas);
    const auto f = Articulo::fromJson(svc::Json::decode(json)).laUnidad();
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. The list order, demonstrative, name, form with article, has to follow that of the
    // formas column.
    QCOMPARE((QStringList{f.demostrativo, f.nombre, f.conArticulo}), formas);
}

// The comparison is exact, unlike that of Unidad: "derogada" counts and "Derogada" does not. In
// the last row the label says "Derogada" but Vigencia is missing, and the result is false, so the
// label has no say.
void PruebaNormativa::noRige_data() {
    QTest::addColumn<QByteArray>("estado");
    QTest::addColumn<bool>("noRige");
    QTest::newRow("derogada") << QByteArray(R"({"Vigencia":"derogada"})") << true;
    QTest::newRow("inconstitucional") << QByteArray(R"({"Vigencia":"inconstitucional"})") << true;
    QTest::newRow("Derogada con mayúscula") << QByteArray(R"({"Vigencia":"Derogada"})") << false;
    QTest::newRow("vigente") << QByteArray(R"({"Vigencia":"vigente","VigenciaRotulo":"Vigente"})") << false;
    QTest::newRow("sin vigencia") << QByteArray(R"({"VigenciaRotulo":"Derogada"})") << false;
}

void PruebaNormativa::noRige() {
    QFETCH(QByteArray, estado);
    QFETCH(bool, noRige);
    // estado is spliced in as a whole JSON object, so it becomes the value of "Estado" and is
    // decoded through the row, the way a search result carries it.
    const auto fila =
        NormativaFila::fromJson(svc::Json::decode(R"({"Norma":"codigo-civil","Estado":)" + estado + "}"));
    QVERIFY(fila.estado);
    QCOMPARE(fila.estado->noRige(), noRige);
}

void PruebaNormativa::facetas() {
    // The two kinds of facet treat gaps differently. A Materia entry without Valor is kept, with
    // an empty valor. An entity without a non-empty Valor is dropped, and one whose Nombre is
    // missing or null shows its Valor instead, so five entities become three.
    const auto r = NormativaResultado::fromJson(json(R"({
        "Total": 3, "Siguiente": 30,
        "Facetas": {
            "Materia": [{"Valor": "civil", "Cuantas": 12, "Rotulo": "Civil"}, {"Cuantas": 2}],
            "Tipo": [{"Valor": "codigo", "Cuantas": 4}],
            "Estado": [],
            "Entidades": [
                {"Valor": "asamblea-nacional", "Nombre": "Asamblea Nacional"},
                {"Nombre": "Entidad sin valor"},
                {"Valor": "sri"},
                {"Valor": "", "Nombre": "Vacía"},
                {"Valor": "corte-constitucional", "Nombre": null}
            ]
        }})"));
    QCOMPARE(r.total, 3);
    QCOMPARE(r.siguiente, std::optional<qint64>(30));
    QCOMPARE(r.materias.size(), 2);
    QCOMPARE(r.materias[0].rotulo, std::optional<QString>(u"Civil"_s));
    QCOMPARE(r.materias[1].valor, QString());
    QCOMPARE(r.tipos.size(), 1);
    // In these pairs the text shown comes first and the value second; "sri" and
    // "corte-constitucional" stand in both places because they had no name.
    const QList<NormativaEntidad> entidades{{u"Asamblea Nacional"_s, u"asamblea-nacional"_s},
                                            {u"sri"_s, u"sri"_s},
                                            {u"corte-constitucional"_s, u"corte-constitucional"_s}};
    QCOMPARE(r.entidades, entidades);

    // A "Facetas" that is missing, a list or a string gives empty facets and no exception. The
    // tolerance ends there: a wrong type inside a facet entry throws, as tiposEquivocados checks.
    for (const char *sinFacetas :
         {R"({"Filas":[]})", R"({"Facetas":[{"Materia":[]}]})", R"({"Facetas":"x"})"}) {
        const auto v = NormativaResultado::fromJson(json(sinFacetas));
        QVERIFY(v.materias.isEmpty() && v.tipos.isEmpty() && v.estados.isEmpty() && v.entidades.isEmpty());
        QVERIFY(!v.siguiente);
    }
}

void PruebaNormativa::articuloCompleto() {
    // A full record with one deliberate oddity: RedaccionDeHoy holds a string where an object is
    // expected. CuantosConEseNumero is left out so that its default can be checked.
    const auto a = Articulo::fromJson(json(R"({
        "Id": 90211, "Nombre": "Código Civil", "Norma": "codigo-civil", "Numero": "1453",
        "Texto": "Las obligaciones nacen...", "Hermanos": [{"Id": 7, "Posicion": 2}],
        "Vecinos": [{"Numero": "1452", "Lado": "anterior", "Id": 90210}],
        "ALaFecha": {"Estado": "encontrada", "Registro": "46", "Pagina": 3.9},
        "RedaccionDeHoy": "no es objeto",
        "Pronunciamientos": [{"Causa": "17981-2019-00021", "Actuacion": 55, "NormaEntera": true}]
    })"));
    // Without the key the count is 1, the article itself; an explicit 2 further down shows that
    // the key is read when it comes.
    QCOMPARE(a.cuantosConEseNumero, 1);
    QCOMPARE(a.hermanos.size(), 1);
    QCOMPARE(a.hermanos[0].posicion, 2);
    QCOMPARE(a.vecinos[0].id, std::optional<qint64>(90210));
    QVERIFY(a.aLaFecha && a.aLaFecha->encontrada());
    QCOMPARE(a.aLaFecha->pagina, std::optional<qint64>(3)); // a fraction is truncated
    // A nested record that is not an object is taken as absent. If it is an object, its fields are
    // held to their types, and a numeric Titular throws in tiposEquivocados.
    QVERIFY(!a.redaccionDeHoy);
    QVERIFY(a.pronunciamientos[0].normaEntera);
    QCOMPARE(Articulo::fromJson(json(R"({"CuantosConEseNumero": 2})")).cuantosConEseNumero, 2);
    // The state is compared exactly, so "Encontrada" with a capital does not count as found.
    QVERIFY(!ALaFecha::fromJson(json(R"({"Estado": "Encontrada"})")).encontrada());

    const auto fila = NormativaFila::fromJson(json(R"({"UltimaReforma": "2024-03-08", "Articulos": 2034})"));
    QCOMPARE(fila.ultimaReforma->date(), QDate(2024, 3, 8));
    // A string that is not in a date format it can parse leaves the date empty, whereas a number
    // in the same field throws in tiposEquivocados. Bad text is tolerated, a bad type is not.
    QVERIFY(!NormativaFila::fromJson(json(R"({"UltimaReforma": "8 de marzo de 2024"})")).ultimaReforma);
    QVERIFY(!fila.estado);
}

void PruebaNormativa::conMas() {
    // The first page carries vacioEs and documentoUrl, and the second has neither, nor rows, nor
    // Siguiente. That makes it visible which page each field of the joined one comes from.
    const auto primera = Articulado::fromJson(json(R"({
        "Total": 3, "Siguiente": 2, "Articulos": [{"Id": 1}, {"Id": 2}], "VacioEs": "primera",
        "DocumentoUrl": "normas/codigo-civil.pdf"})"));
    const auto vacia = Articulado::fromJson(json(R"({"Total": 4, "EscaneoEs": "escaneada"})"));
    // Rows add up and the rest is taken from the page given as argument: total goes from 3 to 4,
    // siguiente, vacioEs and documentoUrl disappear, and escaneoEs appears. Losing siguiente is
    // what lets a paging loop end.
    const auto junta = primera.conMas(vacia);
    QCOMPARE(junta.articulos.size(), 2);
    QCOMPARE(junta.total, 4);
    QVERIFY(!junta.siguiente);
    QVERIFY(!junta.vacioEs && !junta.documentoUrl);
    QCOMPARE(junta.escaneoEs, std::optional<QString>(u"escaneada"_s));
    const auto otra = junta.conMas(Articulado::fromJson(json(R"({"Articulos": [{"Id": 3}]})")));
    QCOMPARE(otra.articulos.size(), 3);
    QCOMPARE(otra.articulos[2].id, 3);
    QCOMPARE(primera.articulos.size(), 2); // the page held is not changed

    // Taken from one that goes, the rows held are appended to, not copied.
    Articulado larga = primera;
    // The copy shares its rows with primera until it is changed. reserve gives larga a buffer of
    // its own with room for a third row, so the address must be taken after it; taken before, it
    // would be that of the shared buffer and the comparison below would fail.
    larga.articulos.reserve(8);
    const ArticuloDelIndice *filas = larga.articulos.constData();
    const auto movida =
        std::move(larga).conMas(Articulado::fromJson(json(R"({"Siguiente": 4, "Articulos": [{"Id": 3}]})")));
    // Equal addresses show that the two rows held were neither copied nor moved to another buffer.
    // larga has been moved from by now and is not read again.
    QCOMPARE(movida.articulos.constData(), filas);
    QCOMPARE(movida.articulos.size(), 3);
    QCOMPARE(movida.articulos[2].id, 3);
    QCOMPARE(movida.siguiente, std::optional<qint64>(4));
    QVERIFY(!movida.vacioEs && !movida.documentoUrl);
}

// A field present with the wrong JSON type makes the whole record fail with TypeError, at the top
// level or nested. Nothing is converted: "true" is not a boolean, "90211" is not an id, and 12 is
// not a number's text.
void PruebaNormativa::tiposEquivocados_data() {
    QTest::addColumn<QString>("registro");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("versiones con un numero") << u"norma"_s << QByteArray(R"({"Versiones": [1]})");
    QTest::newRow("reformas como texto") << u"norma"_s << QByteArray(R"({"Reformas": "ninguna"})");
    QTest::newRow("fecha como numero") << u"norma"_s << QByteArray(R"({"UltimaReforma": 20240308})");
    QTest::newRow("troncal como texto") << u"norma"_s << QByteArray(R"({"Troncal": "true"})");
    QTest::newRow("titular de hoy numerico")
        << u"articulo"_s << QByteArray(R"({"RedaccionDeHoy": {"Titular": 5}})");
    QTest::newRow("id como texto") << u"articulo"_s << QByteArray(R"({"Id": "90211"})");
    QTest::newRow("numero como numero") << u"articulo"_s << QByteArray(R"({"Numero": 12})");
    // Entries of "Filas" must be objects. This is stricter than "Facetas" itself, which may be of
    // another type and is then ignored.
    QTest::newRow("fila que no es objeto") << u"resultado"_s << QByteArray(R"({"Filas": ["codigo-civil"]})");
    QTest::newRow("faceta con cuantas en texto")
        << u"resultado"_s << QByteArray(R"({"Facetas": {"Tipo": [{"Valor": "ley", "Cuantas": "3"}]}})");
    QTest::newRow("entidad con nombre numerico")
        << u"resultado"_s << QByteArray(R"({"Facetas": {"Entidades": [{"Valor": "sri", "Nombre": 1}]}})");
}

// Any registro value other than "norma" and "articulo" is decoded as NormativaResultado, which is
// what the "resultado" rows rely on.
void PruebaNormativa::tiposEquivocados() {
    QFETCH(QString, registro);
    QFETCH(QByteArray, json);
    const auto j = svc::Json::decode(json);
    if (registro == u"norma")
        QVERIFY_THROWS_EXCEPTION(svc::TypeError, NormativaNorma::fromJson(j));
    else if (registro == u"articulo")
        QVERIFY_THROWS_EXCEPTION(svc::TypeError, Articulo::fromJson(j));
    else
        QVERIFY_THROWS_EXCEPTION(svc::TypeError, NormativaResultado::fromJson(j));
}

void PruebaNormativa::datosQueNoSonObjeto_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("lista") << QByteArray(R"([{"Numero":"1"}])");
    QTest::newRow("texto") << QByteArray(R"("1")");
    QTest::newRow("nulo") << QByteArray("null");
    QTest::newRow("numero") << QByteArray("7");
}

// Valid JSON that is not an object leaves the result without data but throws nothing, and the
// envelope's message still arrives. This differs from a wrong type inside the object, which
// throws.
void PruebaNormativa::datosQueNoSonObjeto() {
    QFETCH(QByteArray, data);
    pruebas::Entorno e;
    e.iniciarSesion();
    // The answer registered here takes the place of the one the service would give for this path.
    // The handler runs later, while esperar waits, and so holds data by value.
    e.servicio().ruta(Base::api, "GET", u"/api/normativa/articulo/{id}"_s,
                      [data](const Peticion &) { return sobreCrudo(data); });
    const auto r = pruebas::esperar(NormativaApi().articuloPorId(90211));
    QVERIFY(!r.data);
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(r.messages[0].text, u"Aviso del servicio."_s);
}

void PruebaNormativa::cuerpoDeBusqueda_data() {
    // The bodies are compared byte for byte, so key order, the lack of blanks and the nulls are
    // all part of what is checked. The qint64 casts give tope the exact type of its column.
    QTest::addColumn<qint64>("tope");
    QTest::addColumn<OpcionesDeBusqueda>("opciones");
    QTest::addColumn<QByteArray>("cuerpo");
    // Filters that are not set are sent as null and not left out, and desde starts at 0.
    QTest::newRow("sin filtros")
        << qint64(20) << OpcionesDeBusqueda{}
        << QByteArray(R"({"Texto":"prescripción","Division":null,"Entidad":null,"Materia":null,)"
                      R"("Tipo":null,"Estado":null,"Troncal":null,"DeEscaneo":null,"Desde":0,"Tope":20})");
    // Every filter gets a value other than its default, so one that was lost or sent under another
    // key would change the body. estado is one string here but goes out as a list, ["vigente"].
    OpcionesDeBusqueda todas;
    todas.division = u"normas"_s;
    todas.entidad = u"asamblea-nacional"_s;
    todas.materia = u"civil"_s;
    todas.tipo = u"codigo"_s;
    todas.estado = u"vigente"_s;
    todas.troncal = true;
    todas.deEscaneo = true;
    todas.desde = 60;
    QTest::newRow("todos")
        << qint64(30) << todas
        << QByteArray(R"({"Texto":"prescripción","Division":"normas","Entidad":"asamblea-nacional",)"
                      R"("Materia":"civil","Tipo":"codigo","Estado":["vigente"],"Troncal":true,)"
                      R"("DeEscaneo":true,"Desde":60,"Tope":30})");
}

void PruebaNormativa::cuerpoDeBusqueda() {
    QFETCH(qint64, tope);
    QFETCH(OpcionesDeBusqueda, opciones);
    QFETCH(QByteArray, cuerpo);
    pruebas::Entorno e;
    e.iniciarSesion();
    // A small valid answer is enough: the test looks at the request, and the reply just has to
    // decode so that data is present.
    e.servicio().ruta(Base::api, "POST", u"/api/normativa/buscar"_s, [](const Peticion &) {
        return Respuesta::sobre(boost::json::object{{"Total", 0}});
    });
    const auto r = pruebas::esperar(NormativaApi().buscar(u"prescripción"_s, tope, opciones));
    QVERIFY(r.data);
    const auto registro = e.servicio().registroDe(u"/api/normativa/buscar"_s);
    // Exactly one request is expected, which also rules out a silent repeat of the search.
    QCOMPARE(registro.size(), 1);
    QCOMPARE(registro[0].cuerpo, cuerpo);
    QVERIFY(registro[0].cabecera("AuthToken"));
}

void PruebaNormativa::peticiones() {
    pruebas::Entorno e;
    e.iniciarSesion();
    // An empty object is a sufficient answer for these calls, since missing keys are accepted and
    // the results are not looked at. Registering it makes the test independent of the norms the
    // service holds.
    for (const auto &ruta :
         {u"/api/normativa/norma/{slug}"_s, u"/api/normativa/norma/{slug}/articulado"_s,
          u"/api/normativa/norma/{slug}/buscar"_s, u"/api/normativa/norma/{slug}/articulo/{n}"_s,
          u"/api/normativa/articulo/{id}"_s})
        e.servicio().ruta(Base::api, "GET", ruta,
                          [](const Peticion &) { return Respuesta::sobre(boost::json::object{}); });
    const NormativaApi api;
    // esperar finishes one call before the next starts, so the log keeps the order of these lines.
    // Without a desde the index begins at 0, and the client adds tope=50 by itself.
    pruebas::esperar(api.articulado(u"codigo-civil"_s));
    pruebas::esperar(api.articulado(u"codigo-civil"_s, 50));
    pruebas::esperar(api.buscarEnNorma(u"codigo-civil"_s, u"buena fe"_s, 100));
    pruebas::esperar(api.norma(u"codigo-civil"_s));
    pruebas::esperar(api.norma(u"codigo-civil"_s, {.sinDocumento = true}));
    pruebas::esperar(api.articulo(u"codigo-civil"_s, u"1453"_s));
    // Slug and number contain a blank and a slash to show the encoding of path segments: the blank
    // becomes %20 and the slash %2F, so "codigo civil/2" stays one segment. In the query the rules
    // are those of forms, where the blank of "buena fe" becomes + and the colons of the date %3A.
    pruebas::esperar(api.articulo(u"codigo civil/2"_s, u"innumerado 1"_s, u"2019-05-21T00:00:00"_s));
    pruebas::esperar(api.articuloPorId(90211));
    QStringList vistas;
    for (const auto &p : e.servicio().registro()) {
        // The question mark is added just when there is a query, so a call without parameters must
        // match its path alone.
        vistas.append(p.ruta + (p.consulta.isEmpty() ? QString() : u'?' + p.consulta));
        QVERIFY(p.cabecera("AuthToken"));
        QCOMPARE(p.cabecera("CurrentOrganizationId"), QByteArray("0"));
    }
    // The list runs parallel to the calls above; a call added there needs its address at the same
    // position here. sinDocumento appears in the query only for the call that set it.
    const QStringList esperadas{
        u"/api/normativa/norma/codigo-civil/articulado?desde=0&tope=50"_s,
        u"/api/normativa/norma/codigo-civil/articulado?desde=50&tope=50"_s,
        u"/api/normativa/norma/codigo-civil/buscar?texto=buena+fe&desde=100&tope=50"_s,
        u"/api/normativa/norma/codigo-civil"_s,
        u"/api/normativa/norma/codigo-civil?sinDocumento=true"_s,
        u"/api/normativa/norma/codigo-civil/articulo/1453"_s,
        u"/api/normativa/norma/codigo%20civil%2F2/articulo/innumerado%201?al=2019-05-21T00%3A00%3A00"_s,
        u"/api/normativa/articulo/90211"_s,
    };
    QCOMPARE(vistas, esperadas);
}

// "." and ".." are dot segments, which URL handling may resolve away and so point the request at
// another path; percent-encoding does not help, as the dot is an unreserved character. An empty
// number would leave an empty segment.
void PruebaNormativa::segmentosRechazados_data() {
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("numero");
    QTest::newRow("slug ..") << u".."_s << u"1"_s;
    QTest::newRow("slug .") << u"."_s << u"1"_s;
    QTest::newRow("numero ..") << u"codigo-civil"_s << u".."_s;
    QTest::newRow("numero vacio") << u"codigo-civil"_s << QString();
}

void PruebaNormativa::segmentosRechazados() {
    QFETCH(QString, slug);
    QFETCH(QString, numero);
    pruebas::Entorno e;
    e.iniciarSesion();
    QVERIFY_THROWS_EXCEPTION(svc::StateError, pruebas::esperar(NormativaApi().articulo(slug, numero)));
    // In the rows where the number is "1" it is the slug that is bad, so the index call, which
    // takes just a slug, has to refuse it too. The other rows have a good slug, and that call
    // would go out.
    if (numero == u"1")
        QVERIFY_THROWS_EXCEPTION(svc::StateError, pruebas::esperar(NormativaApi().articulado(slug)));
    // The refusal has to come before anything is sent, so the log stays empty.
    QVERIFY(e.servicio().registro().isEmpty());
}

// Four ways to fail and how each reaches the caller: an HTTP error as ApiException with its
// status, broken JSON as FormatException, wrong types as TypeError, and an envelope with errors as
// a normal result with hasErrors and no data. Each failure is set right before the one call meant
// to meet it.
void PruebaNormativa::errores() {
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "GET", u"/api/normativa/norma/{slug}"_s, [](const Peticion &) {
        return Respuesta::sobre(boost::json::object{{"Nombre", "Código Civil"}});
    });
    e.servicio().fallar(u"/api/normativa/norma/codigo-civil"_s, {prueba::Falla::error500});
    // The try block is used because the status code matters as well; QVERIFY_THROWS_EXCEPTION
    // checks just the exception's type. QFAIL is reached if nothing was thrown, and leaves the
    // test.
    try {
        pruebas::esperar(NormativaApi().norma(u"codigo-civil"_s));
        QFAIL("sin error");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), 500);
    }
    e.servicio().fallar(u"/api/normativa/norma/codigo-civil"_s, {prueba::Falla::jsonRoto});
    QVERIFY_THROWS_EXCEPTION(svc::FormatException, pruebas::esperar(NormativaApi().norma(u"codigo-civil"_s)));
    e.servicio().fallar(u"/api/normativa/norma/codigo-civil"_s, {prueba::Falla::tiposEquivocados});
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, pruebas::esperar(NormativaApi().norma(u"codigo-civil"_s)));
    e.servicio().fallar(u"/api/normativa/norma/codigo-civil"_s, {prueba::Falla::sobreConErrores});
    const auto r = pruebas::esperar(NormativaApi().norma(u"codigo-civil"_s));
    QVERIFY(r.hasErrors());
    QVERIFY(!r.data);
}

// Walks a whole index the way a caller would: siguiente is the offset to ask for next, conMas
// joins the pages, and the loop ends when the last page brings no siguiente.
void PruebaNormativa::indiceDeCincuentaEnCincuenta() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const NormativaApi api;
    const QString slug = u"codigo-organico-general-de-procesos"_s;
    auto pagina = pruebas::esperar(api.articulado(slug));
    QVERIFY(pagina.data);
    Articulado indice = *pagina.data;
    int paginas = 1;
    while (indice.siguiente) {
        pagina = pruebas::esperar(api.articulado(slug, *indice.siguiente));
        QVERIFY(pagina.data);
        // Has to come before the join, while indice holds just the earlier rows. With a total of
        // 430 and 400 rows held, the page must bring min(50, 30) = 30; a full page brings 50.
        QCOMPARE(pagina.data->articulos.size(), std::min<qint64>(50, indice.total - indice.articulos.size()));
        indice = indice.conMas(*pagina.data);
        ++paginas;
    }
    // A long index is also what makes the fixed positions below valid, row 168 and the second
    // logged request.
    QVERIFY2(indice.total > 400, "a code long enough to page");
    QCOMPARE(indice.articulos.size(), indice.total);
    // Rounds up to whole pages: 430 rows give 479 / 50 = 9, and 450 rows give 499 / 50 = 9 as
    // well.
    QCOMPARE(paginas, (indice.total + 49) / 50);
    // conMas takes documentoUrl from the page added last, so this shows that the last page carries
    // it too and not just the first.
    QCOMPARE(indice.documentoUrl,
             std::optional<QString>(u"documentos/normativa/codigo-organico-general-de-procesos.pdf"_s));
    // As many distinct ids as rows means that no row came twice where one page ends and the next
    // begins; the row count alone would not show it.
    QSet<qint64> ids;
    for (const auto &a : indice.articulos)
        ids.insert(a.id);
    QCOMPARE(ids.size(), indice.articulos.size());
    // Positions count from 0, so row 168 is the 169th, and the numbered articles come first and in
    // order. The last row is a provision, cited by its label.
    QCOMPARE(indice.articulos[168].comoSeCita(), u"Art. 169"_s);
    QCOMPARE(indice.articulos.last().comoSeCita(), u"Disposición Derogatoria Primera"_s);
    const auto registro = e.servicio().registroDe(u"/api/normativa/norma/%1/articulado"_s.arg(slug));
    QCOMPARE(registro.size(), paginas);
    QCOMPARE(registro[0].consulta, u"desde=0&tope=50"_s);
    QCOMPARE(registro[1].consulta, u"desde=50&tope=50"_s);
}

// Each row asks for one article, with or without a date, and gives the publication place expected
// for the wording at that date and for today's. A row with an empty estado must have no al, since
// the test ties the presence of aLaFecha to estado.
void PruebaNormativa::redacciones_data() {
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<std::optional<QString>>("al");
    QTest::addColumn<QString>("estado");    // of the wording at the date; empty: none asked
    QTest::addColumn<QString>("textoDice"); // a phrase of the text at that date
    QTest::addColumn<std::optional<QString>>("publicadaALaFecha");
    QTest::addColumn<std::optional<QString>>("publicadaHoy");
    const std::optional<QString> sin;
    QTest::newRow("codigo civil hoy")
        << u"codigo-civil"_s << u"2415"_s << sin << QString() << QString() << sin
        << std::optional<QString>(u"Registro Oficial Suplemento 46 de 24-jun.-2005"_s);
    // The old wording and today's were published in different places: the first is composed from
    // registro, edition and page, the second comes as the service's own text.
    QTest::newRow("codigo civil en 2001")
        << u"codigo-civil"_s << u"2415"_s << std::optional<QString>(u"2001-03-15"_s) << u"encontrada"_s
        << u"de quince para las ordinarias"_s << std::optional<QString>(u"R.O. 104 Suplemento · pág. 210"_s)
        << std::optional<QString>(u"Registro Oficial Suplemento 46 de 24-jun.-2005"_s);
    // The date here carries a time, while other rows send the day alone. On this day the wording
    // found already has the publication place of today's, R.O. 517, page 14.
    QTest::newRow("procesos el dia de la reforma")
        << u"codigo-organico-general-de-procesos"_s << u"332"_s
        << std::optional<QString>(u"2019-06-26T00:00:00"_s) << u"encontrada"_s
        << u"honorarios profesionales"_s << std::optional<QString>(u"R.O. 517 Suplemento · pág. 14"_s)
        << std::optional<QString>(u"R.O. 517 Suplemento · pág. 14"_s);
    // The article exists today but not at the date asked, so the call succeeds, with state
    // "no-vigente", no publication place and a reason in porque.
    QTest::newRow("procesos antes de regir")
        << u"codigo-organico-general-de-procesos"_s << u"332"_s << std::optional<QString>(u"2010-01-01"_s)
        << u"no-vigente"_s << QString() << sin << std::optional<QString>(u"R.O. 517 Suplemento · pág. 14"_s);
    QTest::newRow("generado sin pagina")
        << u"codigo-organico-general-de-procesos"_s << u"200"_s << sin << QString() << QString() << sin
        << std::optional<QString>(u"R.O. 506 Suplemento"_s);
}

void PruebaNormativa::redacciones() {
    QFETCH(QString, slug);
    QFETCH(QString, numero);
    QFETCH(std::optional<QString>, al);
    QFETCH(QString, estado);
    QFETCH(QString, textoDice);
    QFETCH(std::optional<QString>, publicadaALaFecha);
    QFETCH(std::optional<QString>, publicadaHoy);
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto r = pruebas::esperar(NormativaApi().articulo(slug, numero, al));
    QVERIFY(r.data);
    const Articulo &a = *r.data;
    QCOMPARE(a.norma, slug);
    QCOMPARE(a.numero, numero);
    QVERIFY(a.redaccionDeHoy);
    // Today's wording repeats the text of the article itself, with or without a date in the
    // request; the text at the date is in aLaFecha.
    QCOMPARE(a.redaccionDeHoy->texto, a.texto);
    const auto &hoy = *a.redaccionDeHoy;
    // conPagina is not given, and the rows expect "pág." whenever there is a page, so its default
    // has to stay true.
    QCOMPARE(
        tavia::normativa::dondeSePublico(hoy.edicion, hoy.publicadaEn, hoy.registro, {.pagina = hoy.pagina}),
        publicadaHoy);
    // aLaFecha is present exactly when a date was asked for, even if nothing was in force then.
    // Without it there is nothing more to compare, hence the early return.
    QCOMPARE(a.aLaFecha.has_value(), !estado.isEmpty());
    if (!a.aLaFecha)
        return;
    const auto &f = *a.aLaFecha;
    QCOMPARE(f.estado, estado);
    QCOMPARE(f.encontrada(), estado == u"encontrada");
    if (!textoDice.isEmpty())
        QVERIFY(f.texto && f.texto->contains(textoDice));
    QCOMPARE(tavia::normativa::dondeSePublico(f.edicion, f.publicadaEn, f.registro, {.pagina = f.pagina}),
             publicadaALaFecha);
    // A wording that was not found has to say why, since there is no text to show.
    if (!f.encontrada())
        QVERIFY(f.porque);
}

// The client does not check the date: "15/03/2001" is sent, and it is the service that answers
// 400. This differs from bad path segments, which are refused before any request.
void PruebaNormativa::fechaNoValida() {
    pruebas::Entorno e;
    e.iniciarSesion();
    try {
        pruebas::esperar(NormativaApi().articulo(u"codigo-civil"_s, u"1453"_s, u"15/03/2001"_s));
        QFAIL("sin error");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), 400);
    }
    // The date goes out as given, form-encoded.
    QCOMPARE(e.servicio().registro().last().consulta, u"al=15%2F03%2F2001"_s);
}

void PruebaNormativa::hermanosYVecinos() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const NormativaApi api;
    // Several provisions share the number "primera", and asking by number gives the first. The
    // count of 3 includes the one returned, while hermanos lists the other two, at positions 2 and
    // 3.
    const auto primera =
        pruebas::esperar(api.articulo(u"codigo-organico-general-de-procesos"_s, u"primera"_s));
    QVERIFY(primera.data);
    const Articulo &a = *primera.data;
    QCOMPARE(a.comoSeCita(), u"Disposición General Primera"_s);
    QCOMPARE(a.laUnidad().demostrativo, u"esta disposición"_s);
    QCOMPARE(a.cuantosConEseNumero, 3);
    QCOMPARE(a.hermanos.size(), 2);
    QCOMPARE(a.hermanos[0].posicion, 2);
    QCOMPARE(a.hermanos[1].posicion, 3);
    QCOMPARE(a.vecinos.size(), 2);
    QCOMPARE(a.vecinos[0].lado, std::optional<QString>(u"anterior"_s));
    QCOMPARE(a.vecinos[0].comoSeCita(), u"Art. 450"_s);
    QCOMPARE(a.vecinos[1].comoSeCita(), u"Disposición Transitoria Primera"_s);
    // The next neighbour and the first sibling are the same provision reached by two ways, so both
    // must carry the same id.
    QCOMPARE(a.vecinos[1].id, std::optional<qint64>(a.hermanos[0].id));

    // The id is the way to reach a sibling, as its number would lead back to the first one. Seen
    // from the third, the siblings start at position 1.
    const auto hermano = pruebas::esperar(api.articuloPorId(a.hermanos[1].id));
    QVERIFY(hermano.data);
    QCOMPARE(hermano.data->comoSeCita(), u"Disposición Derogatoria Primera"_s);
    QCOMPARE(hermano.data->vecinos.size(), 1); // the last one has no next
    QCOMPARE(hermano.data->hermanos[0].posicion, 1);

    // At the start of a norm there is one neighbour, the following one, so vecinos cannot be read
    // by position without looking at lado.
    const auto primerArticulo = pruebas::esperar(api.articulo(u"codigo-civil"_s, u"1"_s));
    QCOMPARE(primerArticulo.data->vecinos.size(), 1);
    QCOMPARE(primerArticulo.data->vecinos[0].lado, std::optional<QString>(u"siguiente"_s));
    QCOMPARE(primerArticulo.data->cuantosConEseNumero, 1);
    QCOMPARE(primerArticulo.data->laUnidad().nombre, u"Artículo"_s);

    const auto conSentencia = pruebas::esperar(api.articulo(u"constitucion-de-la-republica"_s, u"76"_s));
    QCOMPARE(conSentencia.data->pronunciamientos.size(), 1);
    const auto &p = conSentencia.data->pronunciamientos[0];
    QVERIFY(p.causa && p.actuacion);
    // The ruling's document comes as an absolute address, made with the base the test service
    // reports while running. The documentoUrl of an index is a relative path instead.
    QCOMPARE(p.documento, std::optional<QString>(e.servicio().baseSitio() +
                                                 u"/documentos/corte/sentencia-1158-17-ep-21.pdf"_s));

    try {
        pruebas::esperar(api.articulo(u"codigo-civil"_s, u"99999"_s));
        QFAIL("sin error");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), 404);
    }
}

// The slugs are compared in order, so the rows fix the ranking as well as the matches. An empty
// text leaves the choice to the filters alone.
void PruebaNormativa::buscarNormas_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<OpcionesDeBusqueda>("opciones");
    QTest::addColumn<QStringList>("slugs");
    OpcionesDeBusqueda normas;
    normas.division = u"normas"_s;
    OpcionesDeBusqueda tratados;
    tratados.division = u"tratados"_s;
    OpcionesDeBusqueda resoluciones;
    resoluciones.division = u"resoluciones"_s;
    OpcionesDeBusqueda escaneadas;
    escaneadas.deEscaneo = true;
    // Starts as a copy of normas, so the division filter applies together with troncal and estado.
    // segundaPagina is built the same way.
    OpcionesDeBusqueda troncalesVigentes = normas;
    troncalesVigentes.troncal = true;
    troncalesVigentes.estado = u"vigente"_s;
    OpcionesDeBusqueda segundaPagina = normas;
    segundaPagina.desde = 2;
    // The query is written without an accent, and a match need not begin with it: the reforming
    // law, with the word further on in its slug, is expected fourth.
    QTest::newRow("codigos sin tilde")
        << u"codigo"_s << normas
        << QStringList{u"codigo-organico-general-de-procesos"_s,
                       u"codigo-civil"_s,
                       u"codigo-del-trabajo"_s,
                       u"ley-organica-reformatoria-del-codigo-organico-general-de-procesos"_s,
                       u"codigo-de-comercio"_s,
                       u"codigo-tributario"_s};
    QTest::newRow("tratados") << QString() << tratados
                              << QStringList{u"convencion-americana-sobre-derechos-humanos"_s};
    QTest::newRow("resoluciones") << u"comprobantes"_s << resoluciones
                                  << QStringList{u"resolucion-nac-dgercgc23-00000011"_s};
    QTest::newRow("escaneadas") << QString() << escaneadas << QStringList{u"ley-de-caminos"_s};
    QTest::newRow("troncales vigentes")
        << QString() << troncalesVigentes
        << QStringList{u"codigo-organico-general-de-procesos"_s,
                       u"codigo-civil"_s,
                       u"constitucion-de-la-republica"_s,
                       u"codigo-del-trabajo"_s,
                       u"ley-de-regimen-tributario-interno"_s,
                       u"codigo-de-comercio"_s,
                       u"ley-organica-del-servicio-publico"_s,
                       u"ley-organica-del-sistema-nacional-de-contratacion-publica"_s,
                       u"codigo-tributario"_s};
    // With desde at 2 the first two norms are skipped and ten remain, so the total the test
    // expects is 2 + 10 = 12.
    QTest::newRow("segunda pagina")
        << QString() << segundaPagina
        << QStringList{u"constitucion-de-la-republica"_s,
                       u"ley-de-caminos"_s,
                       u"ley-organica-de-comunicacion-2013"_s,
                       u"codigo-del-trabajo"_s,
                       u"ley-de-regimen-tributario-interno"_s,
                       u"ley-organica-reformatoria-del-codigo-organico-general-de-procesos"_s,
                       u"codigo-de-comercio"_s,
                       u"ley-organica-del-servicio-publico"_s,
                       u"ley-organica-del-sistema-nacional-de-contratacion-publica"_s,
                       u"codigo-tributario"_s};
}

void PruebaNormativa::buscarNormas() {
    QFETCH(QString, texto);
    QFETCH(OpcionesDeBusqueda, opciones);
    QFETCH(QStringList, slugs);
    pruebas::Entorno e;
    e.iniciarSesion();
    // A limit of 30 is above the number of matches in all the rows, so the answer fits in one page
    // and siguiente must be empty.
    const auto r = pruebas::esperar(NormativaApi().buscar(texto, 30, opciones));
    QVERIFY(r.data);
    QStringList vistos;
    for (const auto &f : r.data->filas) {
        vistos.append(f.norma);
        QVERIFY(!f.nombre.isEmpty());
        QVERIFY(f.estado);
        // These two slugs are the norms expected to be no longer in force. A row that brings in
        // another such norm needs it added here.
        QCOMPARE(f.estado->noRige(),
                 f.norma == u"ley-de-caminos" || f.norma == u"ley-organica-de-comunicacion-2013");
    }
    QCOMPARE(vistos, slugs);
    QVERIFY(!r.data->siguiente);
    // total counts all the matches, including those skipped by desde, and not just the rows
    // returned.
    QCOMPARE(r.data->total, opciones.desde + slugs.size());
    QVERIFY(!r.data->materias.isEmpty() && !r.data->tipos.isEmpty() && !r.data->estados.isEmpty());
    QVERIFY(!r.data->entidades.isEmpty());
    for (const auto &entidad : r.data->entidades)
        QVERIFY(!entidad.valor.isEmpty() && !entidad.texto.isEmpty());
    if (opciones.deEscaneo)
        QCOMPARE(r.data->totalDeEscaneo, 1);
}

void PruebaNormativa::buscarEnLaNorma() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const NormativaApi api;
    const QString slug = u"codigo-organico-general-de-procesos"_s;
    const auto r = pruebas::esperar(api.buscarEnNorma(slug, u"notificacion"_s, 0));
    QVERIFY(r.data);
    // More than 50 matches are needed for a full first page with a second one after it, which the
    // paging below relies on.
    QVERIFY(r.data->total > 50);
    QCOMPARE(r.data->articulos.size(), 50);
    QCOMPARE(r.data->siguiente, std::optional<qint64>(50));
    // The first letter and the ending are left out of the phrase, so "Notificación",
    // "notificación" and "notificacion" all satisfy it: the search ignores accents, but the
    // fragment keeps the text's own spelling. On failure the fragment is printed.
    for (const auto &a : r.data->articulos)
        QVERIFY2(a.fragmento && a.fragmento->contains(u"otificaci"),
                 qPrintable(a.fragmento.value_or(QString())));
    Articulado todo = *r.data;
    // The same joining as with the index: each page brings the offset of the next, and the rows
    // gathered must reach the total of the first answer.
    while (todo.siguiente)
        todo =
            todo.conMas(*pruebas::esperar(api.buscarEnNorma(slug, u"notificacion"_s, *todo.siguiente)).data);
    QCOMPARE(todo.articulos.size(), r.data->total);
    QCOMPARE(e.servicio().registro()[1].consulta, u"texto=notificacion&desde=50&tope=50"_s);

    // No match is not an error: data is there, with a total of 0 and a vacioEs.
    const auto nada = pruebas::esperar(api.buscarEnNorma(u"codigo-civil"_s, u"criptomoneda"_s, 0));
    QCOMPARE(nada.data->total, 0);
    QVERIFY(nada.data->vacioEs);
}

// An index with no rows has two explanations that must not be mixed: a scanned norm brings
// escaneoEs and its document, while the other brings vacioEs and no escaneoEs.
void PruebaNormativa::normasSinTexto() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const NormativaApi api;
    const auto escaneada = pruebas::esperar(api.articulado(u"ley-de-caminos"_s));
    QCOMPARE(escaneada.data->total, 0);
    QVERIFY(escaneada.data->escaneoEs);
    QVERIFY(escaneada.data->documentoUrl);
    const auto norma = pruebas::esperar(api.norma(u"ley-de-caminos"_s));
    QVERIFY(norma.data->fila.deEscaneo);
    // The number of articles of a scanned norm is absent, not 0.
    QVERIFY(!norma.data->fila.articulos);
    QVERIFY(norma.data->fila.estado->noRige());
    QCOMPARE(norma.data->fila.ultimaReforma->date(), QDate(1999, 9, 14));

    const auto vacia = pruebas::esperar(api.articulado(u"ley-organica-de-comunicacion-2013"_s));
    QVERIFY(vacia.data->vacioEs && !vacia.data->escaneoEs);
    // Asked for with sinDocumento, the norm arrives without documentoUrl but with its rulings.
    const auto declarada =
        pruebas::esperar(api.norma(u"ley-organica-de-comunicacion-2013"_s, {.sinDocumento = true}));
    QVERIFY(!declarada.data->documentoUrl);
    QCOMPARE(declarada.data->pronunciamientos.size(), 1);
    // A ruling on the whole norm has no actuacion here, unlike the one on a single article in
    // hermanosYVecinos, so the field has to be tested before it is used.
    QVERIFY(declarada.data->pronunciamientos[0].normaEntera);
    QVERIFY(!declarada.data->pronunciamientos[0].actuacion);

    const auto tratado = pruebas::esperar(api.norma(u"convencion-americana-sobre-derechos-humanos"_s));
    QCOMPARE(tratado.data->fila.articulos, std::optional<qint64>(2));
    // A norm without a reform date leaves ultimaReforma empty, so a date has to be checked before
    // it is read.
    QVERIFY(!tratado.data->fila.ultimaReforma);
    try {
        pruebas::esperar(api.norma(u"ley-que-no-existe"_s));
        QFAIL("sin error");
    } catch (const svc::ApiException &error) {
        QCOMPARE(error.statusCode(), 404);
    }
}

// Builds a main with a QCoreApplication, which gives the calls an event loop without needing a
// display. The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included
// after it, as the next line does.
QTEST_GUILESS_MAIN(PruebaNormativa)
#include "prueba_normativa.moc"
