// The case-law client over real HTTP against the local fake.
#include "entorno.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::compendio;
using prueba::Base;
using prueba::Falla;

// Checks both directions of the client: what it makes of the fake's answers and, through
// registroDe, the exact requests it sent. Every test starts a fresh Entorno, so recorded requests
// and replaced routes do not carry over.
class PruebaCompendio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void busquedaPorPaginas();
    void sugerenciasYSoloEstas();
    void categorias_data();
    void categorias();
    void favoritos();
    void preferencias_data();
    void preferencias();
    void guardarPreferencias();
    void fallas_data();
    void fallas();
};

void PruebaCompendio::busquedaPorPaginas() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const FiltrosPuestos laboral{.materia = u"36"_s};
    // The three labour cases written by hand, among the many of the corpus.
    const QStringList tres{u"09332201900123"_s, u"17230201901234"_s, u"09209202100055"_s};
    // Three cases with a page size of 2 force a second page: rows 0 and 1 come now, and siguiente
    // is 2, the offset of the row still to fetch. The total counts all three, not just this page.
    const auto primera = pruebas::esperar(Compendio().causas(0, laboral, QString(), 2, u"reciente"_s, tres));
    QVERIFY(primera.data);
    QCOMPARE(primera.data->total, 3);
    QCOMPARE(primera.data->filas.size(), 2);
    QCOMPARE(primera.data->siguiente, std::optional<qint64>(2));
    QCOMPARE(primera.data->filas[0].causa, u"09209202100055"_s); // newest first
    QCOMPARE(primera.data->rotulosPorMateria.value(u"36"_s).parteActora, u"Trabajador"_s);
    QCOMPARE(primera.data->facetas.entidad.size(), 1); // counted over the three
    QVERIFY(primera.data->filas[1].llegoACasacion());

    // Uses the offset the first page gave. The one row left makes this the last page, so after
    // conMas there are three rows and no siguiente.
    const auto segunda = pruebas::esperar(
        Compendio().causas(*primera.data->siguiente, laboral, QString(), 2, u"reciente"_s, tres));
    const auto todo = primera.data->conMas(*segunda.data);
    QCOMPARE(todo.filas.size(), 3);
    QVERIFY(!todo.siguiente);

    const auto reg = e.servicio().registroDe(u"/api/compendio/causas"_s);
    QCOMPARE(reg.size(), 2);
    // The fake kept the bytes it received, so this shows that causas sends what cuerpoDeBusqueda
    // builds, unchanged.
    QCOMPARE(reg[0].cuerpo,
             Compendio::cuerpoDeBusqueda(0, laboral, QString(), 2, u"reciente"_s, tres).utf8());
    // The second request ends with the new offset: Desde is 2 while Tope stays 2.
    QVERIFY(reg[1].cuerpo.endsWith(R"("Desde":2,"Tope":2})"));
    // The search goes out with the session's token, which is why the test signs in first.
    QVERIFY(reg[0].cabecera("AuthToken"));

    // The order is applied by the service: the same three ids now start with the oldest case,
    // where reciente started with 09209202100055.
    const auto antiguas = pruebas::esperar(Compendio().causas(0, laboral, QString(), 30, u"antigua"_s, tres));
    QCOMPARE(antiguas.data->filas[0].causa, u"17230201901234"_s);
}

void PruebaCompendio::sugerenciasYSoloEstas() {
    pruebas::Entorno e;
    e.iniciarSesion();
    // A misspelt word finds no row but brings one suggestion, so an empty result still has
    // something to offer.
    const auto mal = pruebas::esperar(Compendio().causas(0, {}, u"despdio"_s, 30));
    QCOMPARE(mal.data->filas.size(), 0);
    QCOMPARE(mal.data->quisoDecir.size(), 1);

    QStringList ids;
    ids.append(u"17811201800456"_s);
    ids.append(u"01371202000789"_s);
    // The list of ids alone limits the search, with no subject chosen. The two cases belong to
    // different subjects, so labels come for both 37 and 38.
    const auto dos = pruebas::esperar(Compendio().causas(0, {}, QString(), 2, u"reciente"_s, ids));
    QCOMPARE(dos.data->filas.size(), 2);
    QCOMPARE(dos.data->rotulosPorMateria.keys(), (QStringList{u"37"_s, u"38"_s}));
    QCOMPARE(dos.data->filas[0].idMateria, std::optional<QString>(u"38"_s));

    tavia::jurimetria::FiltroDeLaCifra cifra;
    // Both entries set to null disappear from the request checked below. As the text argument is
    // empty too, no Texto key is sent at all, and Modo, Desde and Tope are added after Materia.
    cifra.cuerpo.ponerNulo("Texto").poner("Materia", QStringList{u"37"_s}).ponerNulo("Favoritas");
    const auto deLaCifra = pruebas::esperar(Compendio().causasDeLaCifra(0, cifra, QString()));
    QCOMPARE(deLaCifra.data->total, 54); // the civil cases of the corpus
    QCOMPARE(e.servicio().registroDe(u"/api/compendio/causas"_s).last().cuerpo,
             QByteArray(R"({"Materia":["37"],"Modo":"exacta","Desde":0,"Tope":30})"));
}

// consulta is the query string as the fake received it, still encoded. With no subject there is no
// query at all and all 26 categories come back.
void PruebaCompendio::categorias_data() {
    QTest::addColumn<QString>("materia");
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<int>("cuantas");
    QTest::newRow("laboral") << u"36"_s << u"materia=36"_s << 11;
    QTest::newRow("sin materia") << QString() << QString() << 26;
    // The & and = inside the value must go out as %26 and %3D. Unescaped, the service would see
    // two materia parameters; escaped, it sees one unknown subject and finds nothing.
    QTest::newRow("materia con caracteres de consulta")
        << u"36&materia=37"_s << u"materia=36%26materia%3D37"_s << 0;
}

void PruebaCompendio::categorias() {
    QFETCH(QString, materia);
    QFETCH(QString, consulta);
    QFETCH(int, cuantas);
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto lista = pruebas::esperar(Compendio().categorias(materia));
    QCOMPARE(lista.size(), cuantas);
    const auto reg = e.servicio().registroDe(u"/api/compendio/categorias"_s);
    // One call makes one request, so reg[0] is certainly the one under test.
    QCOMPARE(reg.size(), 1);
    QCOMPARE(reg[0].consulta, consulta);
    // Only this row has known entries to look at. The first has no madre, and the second names its
    // own by code, terminacion.
    if (materia == u"36") {
        QVERIFY(!lista[0].madre);
        QCOMPARE(lista[1].madre, std::optional<QString>(u"terminacion"_s));
        QCOMPARE(lista[1].etiqueta, u"Despido intempestivo"_s);
    }
}

void PruebaCompendio::favoritos() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto antes = pruebas::esperar(Compendio().favoritos());
    QCOMPARE(antes, std::optional(QStringList{u"09332201900123"_s, u"17230201901234"_s}));
    // The result is the state after the change: false for a case just taken off the list, true for
    // one just added.
    QCOMPARE(pruebas::esperar(Compendio().alternarFavorito(u"09332201900123"_s)), std::optional<bool>(false));
    QCOMPARE(pruebas::esperar(Compendio().alternarFavorito(u"01371202000789"_s)), std::optional<bool>(true));
    // A new favourite comes after the ones listed before it.
    QCOMPARE(pruebas::esperar(Compendio().favoritos()),
             std::optional(QStringList{u"17230201901234"_s, u"01371202000789"_s}));
    QCOMPARE(e.servicio().registroDe(u"/api/compendio/favorito"_s).first().cuerpo,
             QByteArray(R"({"IdJuicio":"09332201900123"})"));

    e.servicio().ruta(Base::api, "POST", u"/api/compendio/favorito"_s, [](const prueba::Peticion &) {
        return prueba::Respuesta::sobre(boost::json::object{});
    });
    // The ! asks whether the optional is empty, not whether its bool is false:
    // std::optional(false) would fail here. An answer without the expected field therefore gives
    // no state, which a caller can tell from "removed".
    QVERIFY(!pruebas::esperar(Compendio().alternarFavorito(u"01371202000789"_s)));
    // The service's order stands, each id once, whatever a hash would make of it.
    e.servicio().ruta(Base::api, "GET", u"/api/compendio/favoritos"_s, [](const prueba::Peticion &) {
        return prueba::Respuesta::sobre(boost::json::object{
            {"Causas", boost::json::array{"30", "4", "17230201901234", "4", "01371202000789", "1"}}});
    });
    // The second "4" is dropped and the first keeps its place, so six ids become five.
    QCOMPARE(pruebas::esperar(Compendio().favoritos()),
             std::optional(QStringList{u"30"_s, u"4"_s, u"17230201901234"_s, u"01371202000789"_s, u"1"_s}));
    e.servicio().ruta(Base::api, "GET", u"/api/compendio/favoritos"_s,
                      [](const prueba::Peticion &) { return prueba::Respuesta::sobre(nullptr); });
    // A null answer gives no list, which is not the same as an empty list of favourites.
    QVERIFY(!pruebas::esperar(Compendio().favoritos()));
}

// guardada is raw JSON, quotes included, so that a row can also store null. Blanks around the
// number are trimmed; letters, an empty text and null all count as no preference.
void PruebaCompendio::preferencias_data() {
    QTest::addColumn<QByteArray>("guardada");
    QTest::addColumn<QString>("esperada");
    QTest::newRow("guardada") << QByteArray(R"("38")") << u"38"_s;
    QTest::newRow("con blancos") << QByteArray(R"(" 36 ")") << u"36"_s;
    QTest::newRow("con letras") << QByteArray(R"("36a")") << QString();
    QTest::newRow("vacia") << QByteArray(R"("")") << QString();
    QTest::newRow("nula") << QByteArray("null") << QString();
}

void PruebaCompendio::preferencias() {
    QFETCH(QByteArray, guardada);
    QFETCH(QString, esperada);
    pruebas::Entorno e;
    e.iniciarSesion();
    boost::json::object p;
    p["ana.torres@torresasociados.ec"] = boost::json::parse(guardada.toStdString());
    // The value goes straight into the fake's state, so the read is tested alone, without
    // guardarPreferencias.
    e.servicio().estado(u"compendio"_s)["Preferencias"] = p;
    const auto materia = pruebas::esperar(Compendio().preferencias());
    QCOMPARE(materia.value_or(QString()), esperada);
    // value_or above turns a missing value into an empty text, so this second check is needed to
    // show that no preference comes as an empty optional and not as an empty string.
    QCOMPARE(materia.has_value(), !esperada.isEmpty());
}

void PruebaCompendio::guardarPreferencias() {
    pruebas::Entorno e;
    e.iniciarSesion();
    pruebas::esperar(Compendio().guardarPreferencias(u"37"_s));
    QCOMPARE(pruebas::esperar(Compendio().preferencias()), std::optional<QString>(u"37"_s));
    // The save was made before the read on the same path, so the first record is the save.
    QCOMPARE(e.servicio().registroDe(u"/api/compendio/preferencias"_s).first().cuerpo,
             QByteArray(R"({"Materia":"37"})"));
    // A refusal raises nothing (nobody waits on the save) but leaves its line in the log.
    QStringList lineas;
    // Installed before the failing save, so that its line cannot be missed.
    svc::paraPruebas::capturarErrores([&lineas](const QString &l) { lineas.append(l); });
    e.servicio().fallar(u"/api/compendio/preferencias"_s, {Falla::error500});
    pruebas::esperar(Compendio().guardarPreferencias(u"38"_s));
    // The line may be written after the save has returned, so the test waits for it with the event
    // loop running.
    QVERIFY(QTest::qWaitFor([&lineas] { return !lineas.isEmpty(); }));
    // The capture refers to the local list, so it is removed before that list goes out of scope;
    // the reset then clears the error state for later tests.
    svc::paraPruebas::capturarErrores({});
    svc::paraPruebas::reiniciarErrores();
    QCOMPARE(lineas.size(), 1);
    QVERIFY(lineas[0].contains(u"ApiException"_s));
    QVERIFY(lineas[0].contains(u"/api/compendio/preferencias"_s));
}

// The failure travels as an int and is cast back in fallas, so the enum needs no metatype. The
// rows go from an HTTP error, through a body that cannot be parsed, to valid JSON with wrong
// types, and each must surface as its own error type.
void PruebaCompendio::fallas_data() {
    QTest::addColumn<int>("falla");
    QTest::addColumn<QString>("tipo");
    QTest::newRow("500") << int(Falla::error500) << u"ApiException"_s;
    QTest::newRow("json roto") << int(Falla::jsonRoto) << u"FormatException"_s;
    QTest::newRow("tipos equivocados") << int(Falla::tiposEquivocados) << u"TypeError"_s;
}

void PruebaCompendio::fallas() {
    QFETCH(int, falla);
    QFETCH(QString, tipo);
    pruebas::Entorno e;
    e.iniciarSesion();
    // Each path gets one failure, and each is called once below.
    for (const auto &ruta : {u"/api/compendio/causas"_s, u"/api/compendio/categorias"_s,
                             u"/api/compendio/favoritos"_s, u"/api/compendio/preferencias"_s})
        e.servicio().fallar(ruta, {static_cast<Falla::Tipo>(falla)});
    // Generic because the four tasks have different result types. If nothing is thrown it returns
    // ninguno, which matches no row, so a swallowed error fails the comparison instead of passing
    // unseen.
    auto tipoDe = [](auto tarea) -> QString {
        try {
            pruebas::esperar(std::move(tarea));
        } catch (const svc::Error &error) {
            return error.tipo();
        }
        return u"ninguno"_s;
    };
    QCOMPARE(tipoDe(Compendio().causas(0, {}, QString(), 30)), tipo);
    QCOMPARE(tipoDe(Compendio().categorias(u"36"_s)), tipo);
    QCOMPARE(tipoDe(Compendio().favoritos()), tipo);
    // Reading preferences raises its error, unlike saving them, which only logs it.
    QCOMPARE(tipoDe(Compendio().preferencias()), tipo);
}

// The client needs an event loop for its network traffic, but no display.
QTEST_GUILESS_MAIN(PruebaCompendio)
#include "prueba_compendio.moc"
