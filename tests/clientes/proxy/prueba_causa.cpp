/*
 * Checks how a court case read from JSON is decoded, what is worked out from it, and how the
 * client that fetches it behaves. The first tests feed hand-written JSON to the fromJson functions
 * and need no service. The later ones start a test environment, sign in, and let `esperar` hand
 * over the result of each asynchronous call, sometimes replacing a reply or making a path fail.
 * Its request log shows what was really sent. Each of those tests builds its own environment, so
 * no replaced route or log entry passes from one to the next.
 */
#include "entorno.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"
#include "proxy/causa.h"
#include "proxy/pdf_del_servidor.h"
#include "runtime/errores.h"

#include <QTest>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;
using namespace tavia::compendio;

namespace {

svc::Json json(const QByteArray &texto) {
    return svc::Json::decode(texto);
}

// Wraps a bare array of rulings into a case that has nothing else, so every other field takes its
// missing value.
Causa causaDe(const QByteArray &resoluciones) {
    return Causa::fromJson(json("{\"Resoluciones\": " + resoluciones + "}"));
}

// "v1: 3, 1 | v2: 2" — the groups of porVuelta by ruling id.
QString grupos(const Causa &c) {
    QStringList r;
    for (const auto &g : c.porVuelta()) {
        QStringList ids;
        for (const auto &x : g.resoluciones)
            ids.append(QString::number(x.idActuacion));
        r.append(u"v"_s + QString::number(g.vuelta) + u": "_s + ids.join(u", "_s));
    }
    // No groups give an empty string, which is what the row without rulings expects.
    return r.join(u" | "_s);
}

// Sends the body exactly as given, so a test can also reply with broken JSON or with a type the
// client doesn't expect.
Respuesta cruda(const QByteArray &cuerpo, int estado = 200) {
    Respuesta r;
    r.estado = estado;
    r.cuerpo = cuerpo;
    return r;
}

} // namespace

// Each name ending in _data fills the table for the test of the same name without it; Qt Test
// pairs them by name, so the two must be renamed together.
class PruebaCausa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void porVuelta_data();
    void porVuelta();
    void derivadosDeLaVuelta();
    void casacionQueAbrio_data();
    void casacionQueAbrio();
    void ladoQueRecurrio_data();
    void ladoQueRecurrio();
    void partesSinRepetir();
    void juicioDeOrigen_data();
    void juicioDeOrigen();
    void faltantes();
    void tiposEquivocados_data();
    void tiposEquivocados();
    void expedienteComoFichaDelRadar();
    void peticiones_data();
    void peticiones();
    void causasDelServicio();
    void tieneFicha_data();
    void tieneFicha();
    void fichaDeUnaResolucion();
    void similaresSeQuedaConDiez();
    void documento();
    void informe();
};

void PruebaCausa::porVuelta_data() {
    QTest::addColumn<QByteArray>("resoluciones");
    QTest::addColumn<QString>("esperado");
    // Ruling 2 names no round and falls in round 1. Within round 2 the date decides, so 3 of 2022
    // comes before 1 of 2023 although the service sent it later.
    QTest::newRow("vueltas desordenadas") << QByteArray(R"([
        {"IdActuacion": 1, "Vuelta": 2, "Etapa": "instancia", "Fecha": "2023-02-09T15:05:00"},
        {"IdActuacion": 2, "Etapa": "instancia", "Fecha": "2018-10-02"},
        {"IdActuacion": 3, "Vuelta": 2, "Etapa": "apelación", "Fecha": "2022-01-01"}])")
                                          << u"v1: 2 | v2: 3, 1"_s;
    // A missing date and an unreadable one are treated alike: both go after the dated rulings and
    // keep the order they came in. So 4 (2019) and 2 (2022) lead, then 1 and 3.
    QTest::newRow("sin fecha al final") << QByteArray(R"([
        {"IdActuacion": 1, "Etapa": "instancia"},
        {"IdActuacion": 2, "Etapa": "casación", "Fecha": "2022-06-14"},
        {"IdActuacion": 3, "Etapa": "instancia", "Fecha": "no es fecha"},
        {"IdActuacion": 4, "Etapa": "instancia", "Fecha": "2019-11-20"}])")
                                        << u"v1: 4, 2, 1, 3"_s;
    // With equal dates the stage decides. The constitutional ruling ranks with the first instance,
    // so 3 comes before the appeal 2 and the cassation 1.
    QTest::newRow("misma fecha: instancia, apelación, casación") << QByteArray(R"([
        {"IdActuacion": 1, "Etapa": "casación", "Fecha": "2022-06-14T10:00:00"},
        {"IdActuacion": 2, "Etapa": "apelación", "Fecha": "2022-06-14T10:00:00"},
        {"IdActuacion": 3, "Etapa": "constitucional", "Fecha": "2022-06-14T10:00:00"}])")
                                                                 << u"v1: 3, 2, 1"_s;
    // An unknown stage and an empty one rank with the first instance too. Nothing tells these
    // three apart, so the sort has to be stable to leave them as 5, 4, 6.
    QTest::newRow("empates en el orden del servicio") << QByteArray(R"([
        {"IdActuacion": 5, "Etapa": "instancia"}, {"IdActuacion": 4, "Etapa": "otra"}, {"IdActuacion": 6, "Etapa": ""}])")
                                                      << u"v1: 5, 4, 6"_s;
    QTest::newRow("sin resoluciones") << QByteArray("[]") << QString();
}

void PruebaCausa::porVuelta() {
    QFETCH(QByteArray, resoluciones);
    QFETCH(QString, esperado);
    QCOMPARE(grupos(causaDe(resoluciones)), esperado);
}

void PruebaCausa::derivadosDeLaVuelta() {
    const Causa c = causaDe(R"([
        {"IdActuacion": 1, "Etapa": "instancia"},
        {"IdActuacion": 2, "Etapa": "casación"},
        {"IdActuacion": 3, "Vuelta": 2, "Etapa": "constitucional"},
        {"IdActuacion": 4, "Vuelta": 2, "Etapa": "apelación"},
        {"IdActuacion": 5, "Vuelta": 2, "Etapa": "instancia"},
        {"IdActuacion": 6, "Vuelta": 2, "Etapa": "casación"}])");
    // What follows looks at the last round alone: rulings 1 and 2 belong to round 1 and must not
    // be counted.
    QCOMPARE(c.ultimaVuelta(), 2);
    QCOMPARE(c.deLaVueltaActual().size(), 4);
    QCOMPARE(c.deInstancia().size(), 2); // the Constitutional Court's ruling counts as one
    // Both 3 and 5 count as first instance in round 2; the first of them is the one given.
    QCOMPARE(c.laDeInstancia()->idActuacion, 3);
    QCOMPARE(c.deApelacion().first().idActuacion, 4);
    // Ruling 6 alone; ruling 2 is a cassation as well, but of the round before.
    QCOMPARE(c.deCasacion().size(), 1);
    QVERIFY(!c.soloDeLaCorte());

    const Causa vacia = causaDe("[]");
    // A case without rulings still has a round 1, so callers needn't treat it apart.
    QCOMPARE(vacia.ultimaVuelta(), 1);
    // An empty list doesn't count as "only the Court": at least one ruling is needed.
    QVERIFY(!vacia.soloDeLaCorte() && !vacia.laDeInstancia());
    QVERIFY(causaDe(R"([{"Etapa": "constitucional"}, {"Etapa": "constitucional", "Vuelta": 2}])")
                .soloDeLaCorte());
    // A round of 0 from the service doesn't lower the last round below 1.
    QCOMPARE(causaDe(R"([{"Vuelta": 0}])").ultimaVuelta(), 1);
}

void PruebaCausa::casacionQueAbrio_data() {
    QTest::addColumn<QByteArray>("resoluciones");
    QTest::addColumn<int>("vuelta");
    QTest::addColumn<QString>("fecha"); // "" for none
    // Two rulings of round 1 were quashed, on 21 May and 1 June. Round 2 is opened by the first of
    // them, so the June date must not appear.
    const QByteArray dos = R"([
        {"IdActuacion": 1, "Vuelta": 1, "CasadaPor": {"Fecha": "2020-05-21T12:00:00", "DeclaraNulidad": true}},
        {"IdActuacion": 2, "Vuelta": 1, "CasadaPor": {"Fecha": "2020-06-01T12:00:00"}},
        {"IdActuacion": 3, "Vuelta": 2}])";
    QTest::newRow("la primera casada") << dos << 2 << u"2020-05-21T12:00:00"_s;
    // Round 1 has no round before it, so nothing opened it, even though its own rulings were
    // quashed.
    QTest::newRow("primera vuelta") << dos << 1 << QString();
    QTest::newRow("sin casada") << QByteArray(R"([{"Vuelta": 1}, {"Vuelta": 2}])") << 2 << QString();
    // The search looks in the round just before the one asked for, so asking for 1 finds the
    // ruling of round 0. A date without a time is read as midnight.
    QTest::newRow("vuelta cero") << QByteArray(R"([{"Vuelta": 0, "CasadaPor": {"Fecha": "2015-01-02"}}])")
                                 << 1 << u"2015-01-02T00:00:00"_s;
}

void PruebaCausa::casacionQueAbrio() {
    QFETCH(QByteArray, resoluciones);
    QFETCH(int, vuelta);
    QFETCH(QString, fecha);
    const auto r = causaDe(resoluciones).casacionQueAbrio(vuelta);
    // An empty expected date stands for no result; checking presence first lets the value be read
    // only when there is one.
    QCOMPARE(r.has_value(), !fecha.isEmpty());
    if (r)
        QCOMPARE(r->toString(Qt::ISODate), fecha);
}

// Three rules in order. The text "ambas partes", trimmed and in any case, gives no side whatever
// the parties say. Next come the parties marked as appellants: one side gives that side, both give
// none. Only when no party is marked does the text of the appellant decide, and a text it doesn't
// know gives none.
void PruebaCausa::ladoQueRecurrio_data() {
    QTest::addColumn<QByteArray>("resolucion");
    QTest::addColumn<int>("lado"); // 1 claimant, 0 defendant, -1 none
    QTest::newRow("ambas partes aunque haya recurrentes")
        << QByteArray(
               R"({"Recurrente": " AMBAS Partes ", "Partes": [{"EsActor": true, "EsRecurrente": true}]})")
        << -1;
    QTest::newRow("recurrentes de ambos lados")
        << QByteArray(
               R"({"Recurrente": "actor", "Partes": [{"EsActor": true, "EsRecurrente": true}, {"EsActor": false, "EsRecurrente": true}]})")
        << -1;
    // The marked parties win over the text, which says "actor". The last party is marked but has
    // no EsActor, and that doesn't put it on the claimant's side.
    QTest::newRow("recurrentes del demandado")
        << QByteArray(
               R"({"Recurrente": "actor", "Partes": [{"EsActor": true}, {"EsActor": false, "EsRecurrente": true}, {"EsRecurrente": true}]})")
        << 0;
    QTest::newRow("recurrente actor")
        << QByteArray(R"({"Partes": [{"EsActor": true, "EsRecurrente": true}, {"EsRecurrente": false}]})")
        << 1;
    // The one party isn't marked as appellant, so its side says nothing and the text decides.
    QTest::newRow("SRI sin partes recurrentes")
        << QByteArray(R"({"Recurrente": "SRI", "Partes": [{"EsActor": true}]})") << 0;
    QTest::newRow("contribuyente") << QByteArray(R"({"Recurrente": " Contribuyente"})") << 1;
    QTest::newRow("actor") << QByteArray(R"({"Recurrente": "actor"})") << 1;
    QTest::newRow("senae") << QByteArray(R"({"Recurrente": "SENAE"})") << 0;
    QTest::newRow("gad") << QByteArray(R"({"Recurrente": "gad"})") << 0;
    QTest::newRow("demandado") << QByteArray(R"({"Recurrente": "Demandado"})") << 0;
    QTest::newRow("otro texto") << QByteArray(R"({"Recurrente": "la procuraduría"})") << -1;
    QTest::newRow("sin recurrente") << QByteArray("{}") << -1;
}

void PruebaCausa::ladoQueRecurrio() {
    QFETCH(QByteArray, resolucion);
    QFETCH(int, lado);
    const auto r = Resolucion::fromJson(json(resolucion)).ladoQueRecurrio();
    // Three answers travel as an int because the table is easier to read that way: -1 becomes an
    // empty optional, 1 true and 0 false.
    QCOMPARE(r, lado < 0 ? std::optional<bool>() : std::optional<bool>(lado == 1));
}

void PruebaCausa::partesSinRepetir() {
    // Two entries are the same party when name, side and kind of litigant all match. The third
    // differs from the first just in who represents it, so it goes; the fourth has another kind
    // and stays. An empty kind equals a missing one, so the fifth goes. Another side or other
    // capitals make a different party. Of seven entries, five remain in their first order.
    const auto r = Resolucion::fromJson(json(R"({"Partes": [
        {"Nombres": "Exportadora Bananera del Pacífico S.A.", "EsActor": false, "TipoLitigante": "EMPLEADOR"},
        {"Nombres": "Carlos Vera", "EsActor": true},
        {"Nombres": "Exportadora Bananera del Pacífico S.A.", "EsActor": false, "TipoLitigante": "EMPLEADOR", "RepresentadoPor": "otro"},
        {"Nombres": "Exportadora Bananera del Pacífico S.A.", "EsActor": false, "TipoLitigante": "SOLIDARIO"},
        {"Nombres": "Carlos Vera", "EsActor": true, "TipoLitigante": ""},
        {"Nombres": "Carlos Vera", "EsActor": false},
        {"Nombres": "carlos vera", "EsActor": true}]})"));
    // The dash marks a party without a kind, so an empty text kept by mistake would show as a
    // difference.
    QStringList quedan;
    for (const auto &p : r.partesSinRepetir())
        quedan.append(p.nombres + u"/"_s + (p.esActor ? u"a"_s : u"d"_s) + u"/"_s +
                      p.tipoLitigante.value_or(u"-"_s));
    QCOMPARE(quedan,
             (QStringList{u"Exportadora Bananera del Pacífico S.A./d/EMPLEADOR"_s, u"Carlos Vera/a/-"_s,
                          u"Exportadora Bananera del Pacífico S.A./d/SOLIDARIO"_s, u"Carlos Vera/d/-"_s,
                          u"carlos vera/a/-"_s}));
    QVERIFY(!r.partesSinRepetir().first().representadoPor); // the first occurrence is the one kept
}

// The pieces are joined as number, procedure and place, whatever their order in the JSON. The
// second text is the same without the number, for use behind it.
void PruebaCausa::juicioDeOrigen_data() {
    QTest::addColumn<QByteArray>("origen");
    QTest::addColumn<std::optional<QString>>("comoSeLee");
    QTest::addColumn<std::optional<QString>>("loDeDetras");
    QTest::newRow("todo")
        << QByteArray(R"({"Numero": "09359-2019-00123", "Lugar": "Guayaquil", "Proceso": "Sumario"})")
        << std::optional<QString>(u"09359-2019-00123 · Sumario · Guayaquil"_s)
        << std::optional<QString>(u"Sumario · Guayaquil"_s);
    // A number made of blanks counts as missing, so no separator is left hanging before the place.
    QTest::newRow("solo el lugar") << QByteArray(R"({"Lugar": "Quito", "Numero": "  "})")
                                   << std::optional<QString>(u"Quito"_s)
                                   << std::optional<QString>(u"Quito"_s);
    // Blanks decide only whether a piece is there; one that is there keeps its own. With a number
    // alone nothing is left to go behind it, which gives none and not an empty text.
    QTest::newRow("sin recortar") << QByteArray(R"({"Numero": " 17811 ", "Proceso": ""})")
                                  << std::optional<QString>(u" 17811 "_s) << std::optional<QString>();
    QTest::newRow("nada") << QByteArray("{}") << std::optional<QString>() << std::optional<QString>();
}

void PruebaCausa::juicioDeOrigen() {
    QFETCH(QByteArray, origen);
    QFETCH(std::optional<QString>, comoSeLee);
    QFETCH(std::optional<QString>, loDeDetras);
    const auto j = JuicioDeOrigen::fromJson(json(origen));
    QCOMPARE(j.comoSeLee(), comoSeLee);
    QCOMPARE(j.loDeDetras(), loDeDetras);
}

void PruebaCausa::faltantes() {
    // One empty ruling and a heading with a single name: whatever isn't there must get its missing
    // value without an exception.
    const Causa c = Causa::fromJson(json(R"({"Resoluciones": [{}], "Caratula": {"Actor": "Ana"}})"));
    // The case number is a plain text and ends up empty, while the optional fields checked next
    // stay without a value.
    QCOMPARE(c.causa, QString());
    QCOMPARE(c.actor, u"Ana"_s);
    QVERIFY(!c.demandado && !c.expediente && c.cronologia.isEmpty() && !c.sinResoluciones);
    // Without labels from the service, general ones are filled in; causasDelServicio shows a
    // labour case bringing its own.
    QCOMPARE(c.rotulos.parteActora, u"Actor"_s);
    const Resolucion &r = c.resoluciones.first();
    QCOMPARE(r.vuelta, 1);
    QCOMPARE(r.idActuacion, 0);
    // A ruling with no stage counts as one of first instance, in line with how porVuelta ranks it.
    QVERIFY(r.etapa.isEmpty() && r.esDeInstancia() && !r.lectura && !r.casadaPor && r.partes.isEmpty());
    QCOMPARE(r.rotulos.decision, u"Decisión de la demanda"_s);
    // With no reading at all nothing is declared to be without content, so the answer is no.
    QVERIFY(!r.noTiene(u"lectura.pruebas"_s));
    // Lists of texts are lenient: the 3 and the null are skipped and their neighbours kept. A
    // single field of the wrong type is not forgiven, as tiposEquivocados shows.
    const auto con = Resolucion::fromJson(
        json(R"({"LecturaDelAgente": {"SinContenido": ["lectura.pruebas", 3, "actosImpugnados"]},
                                                   "Jueces": ["Dra. Muñoz", null], "CuantiaValor": 18450})"));
    QVERIFY(con.noTiene(u"lectura.pruebas"_s) && con.noTiene(u"actosImpugnados"_s) &&
            !con.noTiene(u"lectura.normaDecisiva"_s));
    QCOMPARE(con.jueces, QStringList{u"Dra. Muñoz"_s});
    // The JSON holds a whole number, which is accepted where a decimal one is expected.
    QCOMPARE(con.cuantiaValor, 18450.0);
}

// A field that is absent gets a default, but one that is present with another type is an error,
// and nothing is converted: "2" isn't taken as 2, nor 1 as true. Each row puts the wrong type at a
// different depth, so the error must also come up from nested objects.
void PruebaCausa::tiposEquivocados_data() {
    QTest::addColumn<QByteArray>("causa");
    QTest::newRow("Vuelta en texto") << QByteArray(R"({"Resoluciones": [{"Vuelta": "2"}]})");
    QTest::newRow("parte que no es objeto") << QByteArray(R"({"Resoluciones": [{"Partes": ["Ana"]}]})");
    QTest::newRow("CuantiaValor en texto") << QByteArray(R"({"Resoluciones": [{"CuantiaValor": "18.450"}]})");
    QTest::newRow("lectura con un número")
        << QByteArray(R"({"Resoluciones": [{"Lectura": {"Resolucion": 1}}]})");
    QTest::newRow("EsActor en texto") << QByteArray(R"({"Resoluciones": [{"Partes": [{"EsActor": "sí"}]}]})");
    QTest::newRow("hito en texto") << QByteArray(R"({"Cronologia": ["2020"]})");
    QTest::newRow("sorteo que no es objeto") << QByteArray(R"({"Expediente": {"Sorteos": ["Dra. Muñoz"]}})");
    QTest::newRow("EsActor del expediente en número")
        << QByteArray(R"({"Expediente": {"Partes": [{"EsActor": 1}]}})");
}

void PruebaCausa::tiposEquivocados() {
    QFETCH(QByteArray, causa);
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, Causa::fromJson(json(causa)));
}

void PruebaCausa::expedienteComoFichaDelRadar() {
    // The fields both kinds of record share, kept as a fragment without braces so that the same
    // text can go into either one below.
    const QByteArray comun =
        R"("Materia": "Laboral", "TipoAccion": "Recurso de casación", "FechaIngreso": "2024-12-10T10:10:00",
        "Estado": "Casación admitida", "Judicatura": {"Id": "17731", "Nombre": "Sala Laboral de la Corte Nacional"},
        "CuantasActuaciones": 9, "CargaEs": "Cargado.", "JuezEs": "Sala de tres jueces.", "ComoSeRecoge": "Del expediente electrónico.",
        "ConstanciaEs": "Constancia.", "Partes": [{"Tipo": "RECURRENTE", "Nombre": "Quitumbe S.A.", "EsActor": false}, {"Nombre": "Marco Paredes"}],
        "Recorrido": [{"Desde": "2024-12-10T10:10:00", "Actuaciones": 9}],
        "Movimientos": [{"Id": 550901, "Fecha": "2025-03-05T12:00:00", "Tipo": "AUTO"}],
        "Sorteos": [{"Ponente": "Dra. Katerine Muñoz Subía"}, {"Ponente": "Dr. Alejandro Arteaga García"}])";
    const auto expediente = ExpedienteDeLaCausa::fromJson(
        json("{" + comun + R"(, "Ultima": {"Id": 1}, "SinRevisar": true, "DiasQuieta": 3})"));
    // The judge isn't a field of its own here: it comes from the last of the draws, not the first.
    QCOMPARE(expediente.ponente, u"Dr. Alejandro Arteaga García"_s);
    const tavia::radar::RadarFicha ficha = expediente.comoFichaDelRadar(u"17731202400452"_s);
    // These three were in the JSON of the file, yet the record made from it must not carry them.
    QVERIFY(!ficha.causa.ultima && !ficha.causa.sinRevisar && !ficha.causa.diasQuieta);
    // Compares the whole record with one decoded directly from the shared text, so a field
    // forgotten in the conversion shows up as soon as that text contains it.
    QCOMPARE(ficha,
             tavia::radar::RadarFicha::fromJson(json(R"({"IdJuicio": "17731202400452", )" + comun + "}")));
    QVERIFY(!ExpedienteDeLaCausa::fromJson(json("{}")).ponente);
    // The file has no case number of its own; it comes from the argument, even when everything
    // else is missing.
    QCOMPARE(ExpedienteDeLaCausa::fromJson(json("{}")).comoFichaDelRadar(u"1"_s).causa.idJuicio, u"1"_s);
}

// The flag travels only when it is off: asking for reviewed rulings alone sends no query. An empty
// path in a row means that the number must be refused before anything is sent.
void PruebaCausa::peticiones_data() {
    QTest::addColumn<bool>("soloRevisadas");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("consulta");
    QTest::newRow("revisadas") << true << u"09332201900123"_s << u"/api/compendio/causa/09332201900123"_s
                               << QString();
    QTest::newRow("todas") << false << u"09332201900123"_s << u"/api/compendio/causa/09332201900123"_s
                           << u"soloRevisadas=false"_s;
    // The blank and the slash are escaped, so the number stays one segment of the path; a bare
    // slash would split it into two.
    QTest::newRow("blanco y barra") << true << u"0933 2019/123"_s
                                    << u"/api/compendio/causa/0933%202019%2F123"_s << QString();
    // Escaping doesn't help with "." and "..": they are made of ordinary characters, and URL
    // handling resolves such segments away, which would lead to another address.
    QTest::newRow("punto") << true << u"."_s << QString() << QString();
    QTest::newRow("dos puntos") << false << u".."_s << QString() << QString();
}

void PruebaCausa::peticiones() {
    QFETCH(bool, soloRevisadas);
    QFETCH(QString, id);
    QFETCH(QString, ruta);
    QFETCH(QString, consulta);
    pruebas::Entorno e;
    e.iniciarSesion();
    const CompendioCausa cliente({.soloRevisadas = soloRevisadas});
    // A refused number shows in two ways. The calls that report their outcome throw a StateError,
    // while tieneFicha and informe answer with nothing. The empty log proves that none of them
    // reached the service.
    if (ruta.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(svc::StateError, pruebas::esperar(cliente.causa(id)));
        QVERIFY_THROWS_EXCEPTION(svc::StateError, pruebas::esperar(cliente.similares(id, u"todo"_s)));
        QCOMPARE(pruebas::esperar(cliente.tieneFicha(id)), std::nullopt);
        QVERIFY(!pruebas::esperar(cliente.informe(id)));
        QVERIFY(e.servicio().registro().isEmpty());
        return;
    }
    // What comes back is ignored here, since the check is on the log, which keeps the requests in
    // the order of these four calls. That is why each one is awaited before the next.
    pruebas::esperar(cliente.causa(id));
    pruebas::esperar(cliente.ficha(4101));
    pruebas::esperar(cliente.documento(4101));
    pruebas::esperar(cliente.similares(u"09332201900123"_s, u"criterio"_s));
    const auto registro = e.servicio().registro();
    QCOMPARE(registro.size(), 4);
    QCOMPARE(registro[0].ruta, ruta);
    QCOMPARE(registro[0].consulta, consulta);
    QCOMPARE(registro[1].ruta, u"/api/compendio/4101"_s);
    QCOMPARE(registro[1].consulta, consulta);
    QCOMPARE(registro[2].ruta, u"/api/compendio/documento/4101"_s);
    QCOMPARE(registro[2].consulta, consulta);
    // Eleven are asked for, although the decoded list keeps ten at most, as
    // similaresSeQuedaConDiez checks.
    QCOMPARE(registro[3].consulta, u"tope=11&eje=criterio"_s); // never the reviewed-only flag
    // The token comes from signing in at the start, and every one of the four requests has to
    // carry it.
    for (const auto &p : registro)
        QVERIFY(p.cabecera("AuthToken").has_value());
}

// Reads the cases the test service offers by itself, so names, counts and dates here must be
// changed together with its data.
void PruebaCausa::causasDelServicio() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const CompendioCausa cliente;
    const Causa tres = pruebas::esperar(cliente.causa(u"09332201900123"_s)).data.value();
    QCOMPARE(grupos(tres), u"v1: 4101, 4102, 4103"_s);
    QCOMPARE(tres.rotulos.parteActora, u"Trabajador"_s);
    const Resolucion &casacion = tres.resoluciones[2];
    QVERIFY(casacion.lectura && casacion.lectura->jurisprudencia && casacion.lectura->normaDecisiva);
    QCOMPARE(casacion.lectura->votosSeparados.first().tipo, u"salvado"_s);
    QCOMPARE(casacion.causalesAnalizadas.size(), 2);
    // false is the defendant's side, not the lack of an answer; an empty optional would fail this
    // comparison.
    QCOMPARE(casacion.ladoQueRecurrio(), false);
    QCOMPARE(casacion.partesSinRepetir().size(), 3);
    QCOMPARE(casacion.juicioDeOrigen->comoSeLee(),
             u"09359-2019-00123 · Procedimiento sumario laboral · Guayaquil"_s);
    // The list is there but empty, which is different from a reading that has no list at all.
    QVERIFY(tres.resoluciones[1].lectura->jurisprudencia->isEmpty());

    const Causa dosVueltas = pruebas::esperar(cliente.causa(u"17811201800456"_s)).data.value();
    QCOMPARE(grupos(dosVueltas), u"v1: 4201, 4202 | v2: 4203"_s);
    // Ties both rounds together: the date comes from a quashed ruling of round 1 and explains why
    // round 2 exists.
    QCOMPARE(dosVueltas.casacionQueAbrio(2)->date(), QDate(2020, 5, 21));
    QCOMPARE(dosVueltas.laDeInstancia()->idActuacion, 4203);
    QCOMPARE(dosVueltas.resoluciones[0].actosImpugnados.size(), 2);

    // A ruling not yet reviewed only comes with the flag off.
    QCOMPARE(pruebas::esperar(cliente.causa(u"13284201700321"_s)).data->resoluciones.size(), 2);
    // The same case through two clients that differ just in the flag: two rulings with it on,
    // three with it off.
    const CompendioCausa conTodas({.soloRevisadas = false});
    QCOMPARE(pruebas::esperar(conTodas.causa(u"13284201700321"_s)).data->resoluciones.size(), 3);

    const Causa expediente = pruebas::esperar(cliente.causa(u"17731202400452"_s)).data.value();
    // A case may have a court file and no rulings. The service says so with a flag of its own, and
    // the file is then what there is to show.
    QVERIFY(expediente.sinResoluciones && expediente.resoluciones.isEmpty() && expediente.expediente);
    const auto ficha = expediente.expediente->comoFichaDelRadar(expediente.causa);
    QCOMPARE(ficha.recorrido.size(), 3);
    QCOMPARE(ficha.ponente, u"Dr. Alejandro Arteaga García"_s);
    QVERIFY(!ficha.movimientos.isEmpty());

    // Nothing is compared for these; it is enough that each arrives and decodes without an
    // exception.
    for (const auto &id :
         {u"01371202000789"_s, u"17811202200045"_s, u"17230201901234"_s, u"09209202100055"_s})
        QVERIFY(pruebas::esperar(cliente.causa(id)).data);
}

// Tells apart "no", when the service answers properly but has no case to give, from "unknown",
// when no trustworthy answer came. The last column says whether the failure must also be written
// to the error log.
void PruebaCausa::tieneFicha_data() {
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<int>("estado");
    QTest::addColumn<int>("esperado"); // 1 true, 0 false, -1 none
    QTest::addColumn<bool>("anotado");
    QTest::newRow("con causa") << QByteArray(R"({"Messages": [], "Data": {"Causa": "1"}})") << 200 << 1
                               << false;
    QTest::newRow("sin datos") << QByteArray(R"({"Messages": []})") << 200 << 0 << false;
    QTest::newRow("datos que no son objeto") << QByteArray(R"({"Data": "1"})") << 200 << 0 << false;
    // A notice of type 2 together with null data is still a proper answer, so the result is no.
    QTest::newRow("aviso sin causa")
        << QByteArray(R"({"Messages": [{"TextMessage": "Sin datos.", "MessageType": 2}], "Data": null})")
        << 200 << 0 << false;
    // An error message outweighs the data that comes with it, so the answer is unknown. The
    // service itself reported it, and nothing is logged.
    QTest::newRow("error con causa")
        << QByteArray(
               R"({"Messages": [{"TextMessage": "Falló.", "MessageType": 1}], "Data": {"Causa": "1"}})")
        << 200 << -1 << false;
    QTest::newRow("404") << QByteArray(R"({"Messages": [], "Data": null})") << 404 << -1 << true;
    // Valid JSON with a number where the case has a text: decoding fails, and that is caught and
    // logged as with broken JSON, not thrown at the caller.
    QTest::newRow("tipo equivocado") << QByteArray(R"({"Data": {"Causa": 1}})") << 200 << -1 << true;
    QTest::newRow("json roto") << QByteArray(R"({"Data": {)") << 200 << -1 << true;
}

void PruebaCausa::tieneFicha() {
    QFETCH(QByteArray, cuerpo);
    QFETCH(int, estado);
    QFETCH(int, esperado);
    QFETCH(bool, anotado);
    pruebas::Entorno e;
    e.iniciarSesion();
    QStringList lineas;
    // The capture is global and holds a reference to a local list.
    svc::paraPruebas::capturarErrores([&lineas](const QString &l) { lineas.append(l); });
    e.servicio().ruta(Base::api, "GET", u"/api/compendio/causa/{id}"_s,
                      [cuerpo, estado](const Peticion &) { return cruda(cuerpo, estado); });
    const auto r = pruebas::esperar(CompendioCausa({.soloRevisadas = false}).tieneFicha(u"09332201900123"_s));
    // Removed before the comparisons, because a failed QCOMPARE returns from the test at once and
    // the capture would be left pointing to a list that no longer exists.
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(r, esperado < 0 ? std::optional<bool>() : std::optional<bool>(esperado == 1));
    QCOMPARE(!lineas.isEmpty(), anotado);
}

void PruebaCausa::fichaDeUnaResolucion() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto f = pruebas::esperar(CompendioCausa().ficha(4103));
    QVERIFY(f);
    QCOMPARE(f->causa, u"09332201900123"_s);
    // Here the date is a plain text with the day alone, unlike the dates with a time in the
    // rulings of a case.
    QCOMPARE(f->fecha, u"2022-06-14"_s);
    QCOMPARE(f->sentido, u"No casa la sentencia"_s);
    QVERIFY(!f->partes.isEmpty());
    QVERIFY(!pruebas::esperar(CompendioCausa().ficha(4403))); // not reviewed yet
    // The same ruling does arrive with the flag off, so the missing result above is due to the
    // review and not to an unknown number.
    QVERIFY(pruebas::esperar(CompendioCausa({.soloRevisadas = false}).ficha(4403)));
    QVERIFY(!pruebas::esperar(CompendioCausa().ficha(999999)));
    // This ruling was read without trouble at the start of the test, so a missing result now can
    // only come from the forced failure.
    e.servicio().fallar(u"/api/compendio/4103"_s, {prueba::Falla::error500, 0});
    QVERIFY(!pruebas::esperar(CompendioCausa().ficha(4103))); // a failure is none, not an error
}

void PruebaCausa::similaresSeQuedaConDiez() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const CompendioCausa cliente;
    const auto todo = pruebas::esperar(cliente.similares(u"09332201900123"_s, u"todo"_s));
    QCOMPARE(todo.data->similares.size(), 10);
    QVERIFY(todo.data->es);
    QCOMPARE(todo.data->similares.first().causa, u"11333202202097"_s);
    QVERIFY(todo.data->similares.first().porQueSeParece);
    const auto jurisprudencia = pruebas::esperar(cliente.similares(u"17731202400452"_s, u"jurisprudencia"_s));
    // No similar cases is a valid answer: there is data, with an empty list in it.
    QVERIFY(jurisprudencia.data && jurisprudencia.data->similares.isEmpty());

    // Fourteen cases numbered 0 to 13, to show that the cut is made while decoding and doesn't
    // rely on the service. The first ten stay in order, so the last one is "9".
    QByteArray catorce = R"({"Es": "Parecidas.", "Similares": [)";
    for (int i = 0; i < 14; ++i)
        catorce += (i ? "," : "") + QByteArray(R"({"Causa": ")") + QByteArray::number(i) + "\"}";
    catorce += "]}";
    const auto s = Similares::fromJson(json(catorce));
    QCOMPARE(s.similares.size(), 10);
    QCOMPARE(s.similares.last().causa, u"9"_s);
}

void PruebaCausa::documento() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto d = pruebas::esperar(CompendioCausa().documento(4103));
    // The result is the path of the document as text, not its contents.
    QCOMPARE(d.data, u"sentencias/2022/09332201900123-casacion.pdf"_s);
    QVERIFY(!pruebas::esperar(CompendioCausa().documento(4403)).data);
    // Replaces the reply for every document with a list where a text is expected.
    e.servicio().ruta(Base::api, "GET", u"/api/compendio/documento/{n}"_s,
                      [](const Peticion &) { return cruda(R"({"Messages": [], "Data": ["x"]})"); });
    // The wrong type ends as a result without data; an exception would make the test fail here.
    QVERIFY(!pruebas::esperar(CompendioCausa().documento(4103)).data);
}

void PruebaCausa::informe() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto pdf = pruebas::esperar(CompendioCausa().informe(u"09332201900123"_s));
    QVERIFY(pdf);
    // A PDF file begins with these four characters, so this tells a real document from an error
    // page or a JSON reply.
    QVERIFY(pdf->bytes.startsWith("%PDF"));
    // The name is made of "informe-", the case number and the extension.
    QCOMPARE(pdf->nombre, u"informe-09332201900123.pdf"_s);
    QCOMPARE(e.servicio().registro().last().ruta, u"/api/compendio/causa/09332201900123/informe"_s);
    // A case the service doesn't know gives no report and doesn't throw.
    QVERIFY(!pruebas::esperar(CompendioCausa().informe(u"00000000000000"_s)));
}

// No test here draws or opens a window, so an application object without a graphical interface is
// enough and no display is needed.
QTEST_GUILESS_MAIN(PruebaCausa)
#include "prueba_causa.moc"
