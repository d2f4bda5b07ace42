/*
 * Checks how citations in a chat answer become destinations a reader can open, first as plain text
 * and JSON parsing, then through the LoQueSeSabe cache that looks up missing ids and names. Most
 * cases flatten destinations to one string, so key, title and order are compared together. The
 * cache cases put in a fake service with `usar`, run the lookup to its end with `esperar`, and
 * compare the requests the fake recorded. That cache is shared by the whole run, so it is reset
 * before each case. The last case follows a ruling through the cache to a page opened in a
 * navigator.
 */
#include "destino_citado.h"
#include "esperar.h"
#include "lo_que_se_sabe.h"

#include "common/excepciones.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/rutas.h"
#include "proxy/causa.h"
#include "proxy/normativa.h"

#include <QApplication>
#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

// Runs three rounds because handling one event can post another; a single pass could leave the
// follow-up undone when the checks run.
void asentar() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// "clave|título" of each destination, joined by ", ".
QString describir(const QList<DestinoCitado> &destinos) {
    QStringList r;
    for (const DestinoCitado &d : destinos)
        r.append(d.clave + u'|' + d.titulo);
    return r.join(u", "_s);
}

ChatLectura lectura(const QString &tipo, const QByteArray &datos) {
    return {tipo, svc::Json::decode(datos)};
}

// A legislation client that answers a moment later, counts its requests and can fail.
class NormativaDePrueba : public normativa::NormativaApi {
public:
    // Read when a request starts, not when it ends, so changing it affects only later requests.
    bool falla = false;
    // Article id to its norm and number. An id absent from here reads as a pair of empty strings,
    // which `articuloPorId` answers with no data instead of an error.
    QHash<qint64, std::pair<QString, QString>> porId;
    // Returned whole for every search, whatever its text, so picking the row whose name matches is
    // left to the code under test.
    QList<normativa::NormativaFila> filas;
    // Requests in the order they start, failed ones included. Mutable because the overridden
    // methods are const.
    mutable QStringList pedidas;

    QCoro::Task<svc::ResponseModel<normativa::Articulo>> articuloPorId(qint64 id) const override {
        pedidas.append(u"id "_s + QString::number(id));
        // The flag and the record are copied before the wait, so a request under way keeps the
        // answer it began with even if the test changes the fake meanwhile.
        const bool fallar = falla;
        const auto hay = porId.value(id);
        // The wait makes the task truly suspend; with an immediate answer two askers could never
        // overlap on one request.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (fallar)
            throw svc::TransportException(u"/api/normativa/articulo"_s, u"reset"_s);
        svc::ResponseModel<normativa::Articulo> r;
        if (!hay.first.isEmpty()) {
            normativa::Articulo a;
            a.norma = hay.first;
            a.numero = hay.second;
            r.data = a;
        }
        co_return r;
    }

    QCoro::Task<svc::ResponseModel<normativa::NormativaResultado>>
    buscar(QString texto, qint64, normativa::OpcionesDeBusqueda) const override {
        pedidas.append(u"buscar "_s + texto);
        const bool fallar = falla;
        const auto f = filas;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (fallar)
            throw svc::TransportException(u"/api/normativa/buscar"_s, u"reset"_s);
        svc::ResponseModel<normativa::NormativaResultado> r;
        // `data` starts out empty and must be given a value before `filas` is reached through it.
        r.data = normativa::NormativaResultado{};
        r.data->filas = f;
        co_return r;
    }
};

normativa::NormativaFila fila(const QString &slug, const QString &nombre) {
    normativa::NormativaFila f;
    f.norma = slug;
    f.nombre = nombre;
    return f;
}

class CompendioDePrueba : public compendio::CompendioCausa {
public:
    mutable int pedidas = 0;
    QCoro::Task<std::optional<compendio::FichaDeResolucion>> ficha(qint64 id) const override {
        // Counted before the wait, so a lookup whose asker goes away meanwhile still counts.
        ++pedidas;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // 456 is the one ruling with a record; another id gets an empty answer, not a failure.
        if (id != 456)
            co_return std::nullopt;
        compendio::FichaDeResolucion f;
        f.causa = u"17731201801234"_s;
        co_return f;
    }
};

} // namespace

class PruebaLoQueSeSabe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Without the reset, a name
    // learned in one case would spare a request in the next and the request counts would depend on
    // the order of the tests.
    void init() {
        paraPruebas::reiniciarLoQueSeSabe();
        paraPruebas::olvidarRutas();
    }

    void lasFuentes_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("destinos");
        const QString f = u"Respuesta.\n\n## Fuentes:\n"_s;
        // The leading zero stays in both key and title: the number is kept as written, not turned
        // into 456.
        QTest::newRow("sentencia") << f + u"- Sentencia 0456 de la Corte Nacional"_s
                                   << u"act:0456|Sentencia 0456"_s;
        QTest::newRow("pocos dígitos") << f + u"- Sentencia 12-2020"_s << QString();
        // The shape of the number outweighs the word before it: with the -EP ending it opens a
        // case although the line says "Sentencia".
        QTest::newRow("corte, no sentencia")
            << f + u"- Sentencia 1234-21-EP"_s << u"causa:1234-21-EP|1234-21-EP"_s;
        // The number is padded to four digits and the part after the slash is dropped: 12-21-EP/22
        // becomes 0012-21-EP.
        QTest::newRow("caso de la corte") << f + u"* Caso 12-21-EP/22"_s << u"causa:0012-21-EP|0012-21-EP"_s;
        QTest::newRow("consulta") << f + u"- Consulta N° 917 del SRI"_s << u"sri:917|Consulta 917"_s;
        // Fourteen digits are split 5-4-5 for the title, 17731-2018-01234, while the key keeps
        // them unbroken.
        QTest::newRow("juicio") << f + u"- Juicio 17731201801234"_s
                                << u"causa:17731201801234|17731-2018-01234"_s;
        // The same fourteen digits as the row above, but here the word decides: a ruling, with its
        // number left unsplit.
        QTest::newRow("sentencia con el número de un juicio")
            << f + u"- Sentencia 17731201801234"_s << u"act:17731201801234|Sentencia 17731201801234"_s;
        // The 12 only tells where the unnumbered article stands, so it must not be offered as
        // article 12.
        QTest::newRow("innumerado")
            << f + u"- Art. innumerado a continuación del Art. 12 de la Ley de Régimen Tributario Interno"_s
            << QString();
        QTest::newRow("nombre corto") << f + u"- Art. 5 del CT"_s << QString();
        // Each "Art" mention gives one destination, from the first number after it; the 7 is left
        // out.
        QTest::newRow("una sola por Art") << f + u"- Arts. 5 y 7 de la Ley X"_s << u"fuente:Ley X:5|Art. 5"_s;
        // A letter after a hyphen is part of the number, 12-A giving 12A, but the one stuck to 13a
        // is dropped. Both articles take the norm named once at the end, without its "(CC)".
        QTest::newRow("letras") << f + u"- Art. 12-A y Art. 13a del Código Civil (CC)"_s
                                << u"fuente:Código Civil:12A|Art. 12A, fuente:Código Civil:13|Art. 13"_s;
        // The heading matches in capitals and at another level. A blank line does not end the
        // section, the next heading does, so 918 is not taken; the repeated 917 is given once.
        QTest::newRow("título en mayúsculas, termina en el siguiente")
            << u"### FUENTES\n- Consulta 917\n\n- Consulta 917\n## Más\n- Consulta 918"_s
            << u"sri:917|Consulta 917"_s;
        QTest::newRow("sin almohadilla no empieza") << u"**Fuentes**\n- Consulta 917"_s << QString();
        // Numbers that open nothing: 0, and one past what a 64-bit integer holds.
        QTest::newRow("sentencia 000") << f + u"- Sentencia 000"_s << QString();
        QTest::newRow("sentencia enorme") << f + u"- Sentencia 9223372036854775808"_s << QString();
        QTest::newRow("consulta 00") << f + u"- Consulta 00"_s << QString();
        QTest::newRow("consulta enorme") << f + u"- Consulta 99999999999999999999"_s << QString();
        // The limit is inclusive: 2^63 - 1 is accepted, while the row one above it gives nothing.
        QTest::newRow("el mayor") << f + u"- Sentencia 9223372036854775807"_s
                                  << u"act:9223372036854775807|Sentencia 9223372036854775807"_s;
    }
    void lasFuentes() {
        QFETCH(QString, texto);
        QFETCH(QString, destinos);
        QCOMPARE(describir(destinosDeLasFuentes(texto)), destinos);
    }

    void laNormaDeUnaLinea() {
        QCOMPARE(laNormaDeLaLinea(u"Art. 76 del Código Orgánico General de Procesos (COGEP)"_s),
                 std::optional<QString>(u"Código Orgánico General de Procesos"_s));
        // The name stops before "a continuación", so the words that place the article do not
        // become part of it.
        QCOMPARE(laNormaDeLaLinea(u"Art. 5 de la Ley X a continuación del 4"_s),
                 std::optional<QString>(u"Ley X"_s));
        QCOMPARE(laNormaDeLaLinea(u"Nada aquí"_s), std::nullopt);
        // The form in which names are compared: lower case, no accents, hyphens and brackets as
        // blanks, and runs of blanks reduced to one.
        QCOMPARE(igualQue(u"  Código  Orgánico-Integral Penal (COIP) "_s),
                 u"codigo organico integral penal coip"_s);
    }

    void lasLecturas_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QByteArray>("datos");
        QTest::addColumn<QString>("destino");
        // Blanks around the slug are trimmed before it goes into the key.
        QTest::newRow("artículo") << u"leer_articulo"_s << QByteArray(R"({"norma":" ley-x ","numero":"5"})")
                                  << u"art:ley-x:5|Art. 5"_s;
        // A number sent as JSON 12 rather than "12" is not used, so the article falls back to its
        // id. Its real number is then unknown, hence the bare title, which `resolver` can complete
        // later.
        QTest::newRow("número que no es texto")
            << u"leer_articulo"_s << QByteArray(R"({"norma":"ley-x","numero":12,"id_articulo":33})")
            << u"art:33|Artículo"_s;
        // An id of 0 counts as no id.
        QTest::newRow("sin nada") << u"leer_articulo"_s << QByteArray(R"({"id_articulo":0})") << QString();
        QTest::newRow("norma") << u"ficha_de_norma"_s << QByteArray(R"({"norma":"ley-x"})")
                               << u"norma:ley-x|ley-x"_s;
        QTest::newRow("consulta") << u"leer_consulta_del_sri"_s << QByteArray(R"({"id_consulta":917})")
                                  << u"sri:917|Consulta 917"_s;
        QTest::newRow("id en texto") << u"leer_consulta"_s << QByteArray(R"({"id_consulta":"917"})")
                                     << QString();
        QTest::newRow("sentencia") << u"compendio"_s << QByteArray(R"({"id_actuacion":456})")
                                   << u"act:456|Sentencia 456"_s;
        QTest::newRow("expediente") << u"expediente"_s << QByteArray(R"({"id_juicio":"17731-2018-01234"})")
                                    << u"causa:17731201801234|17731-2018-01234"_s;
        // The kind of reading decides, not its fields: a search that carries a norm still opens
        // nothing.
        QTest::newRow("otra") << u"buscar"_s << QByteArray(R"({"norma":"ley-x"})") << QString();
    }
    void lasLecturas() {
        QFETCH(QString, tipo);
        QFETCH(QByteArray, datos);
        QFETCH(QString, destino);
        const std::optional<DestinoCitado> d = destinoDe(lectura(tipo, datos));
        // No destination is compared as an empty string, which is how the rows above write it.
        QCOMPARE(d ? describir({*d}) : QString(), destino);
    }

    void elTurnoYSuInforme() {
        ChatMensaje m;
        // The article is read twice on purpose: equal keys must give one destination.
        m.lecturas = {lectura(u"leer_articulo"_s, R"({"norma":"ley-x","numero":"5"})"),
                      lectura(u"leer_articulo"_s, R"({"norma":"ley-x","numero":"5"})"),
                      lectura(u"compendio"_s, R"({"id_actuacion":456})")};
        m.texto =
            u"## Informe · **Despido intempestivo**\n\n### Fuentes\n- Sentencia 456\n- Art. 5 de la Ley X"_s;
        // Readings come before the "Fuentes" list. Ruling 456 is in both under the same key and
        // merges; the article stays twice, since "Ley X" is not yet known to be ley-x.
        QCOMPARE(describir(destinosDelTurno(m)),
                 u"art:ley-x:5|Art. 5, act:456|Sentencia 456, fuente:Ley X:5|Art. 5"_s);
        QCOMPARE(asuntoDelInforme(m.texto), std::optional<QString>(u"Despido intempestivo"_s));
        // A report heading counts only when no other text comes before it.
        QCOMPARE(asuntoDelInforme(u"\n Texto\n## Informe · Otro"_s), std::nullopt);
        QCOMPARE(normaDelTurno(m.lecturas), std::optional<QString>(u"ley-x"_s));
        m.lecturas.append(lectura(u"ficha_de_norma"_s, R"({"norma":"ley-y"})"));
        // A turn has a norm only while its readings agree on one; ley-y beside ley-x leaves none.
        QCOMPARE(normaDelTurno(m.lecturas), std::nullopt);
    }

    // The labels teach ids and names; the rest is looked up once; the same article reached from a
    // reading and from the "Fuentes" list is shown once.
    void resolverYCompletar() {
        NormativaDePrueba normativa;
        normativa.porId = {{34, {u"ley-z"_s, u"9"_s}}};
        // The near name Ley XX checks that the match is on the whole name, not on its beginning.
        normativa.filas = {fila(u"ley-x"_s, u"Ley X"_s), fila(u"ley-xx"_s, u"Ley XX"_s)};
        LoQueSeSabe::usar(normativa);
        DestinoCitado porId;
        porId.clave = u"art:33"_s;
        porId.titulo = u"Artículo"_s;
        porId.idArticulo = 33;
        DestinoCitado otroPorId = porId;
        otroPorId.clave = u"art:34"_s;
        otroPorId.idArticulo = 34;
        ChatMensaje m;
        m.lecturas = {lectura(u"leer_articulo"_s, R"({"norma":"ley-x","numero":"5"})")};
        m.texto = u"## Fuentes\n- Art. 5 de la Ley X\n- Art. 2 de la Ley Doble"_s;
        // The indexes used below follow this order: 0 the reading, 1 Ley X, 2 Ley Doble, 3 article
        // 33, 4 article 34.
        const QList<DestinoCitado> destinos = destinosDelTurno(m) + QList{porId, otroPorId};
        RotulosDelTurno rotulos;
        RotuloDeArticulo a;
        a.norma.norma = u"ley-y"_s;
        a.norma.nombre = u"Ley Y"_s;
        a.numero = u"7"_s;
        // Ties the label to the id that was asked for, so 33 is learned from it and only 34 goes
        // to the service.
        a.idPedido = 33;
        rotulos.articulosPorId = {a};
        // The names differ only in capitals, so they are one name once compared through the folded
        // form.
        RotuloDeNorma uno{u"ley-d1"_s, u"Ley Doble"_s}, otro{u"ley-d2"_s, u"ley doble"_s};
        rotulos.normas = {uno, otro};
        // True means something new was learned; callers can take it as the sign to draw the answer
        // again.
        QVERIFY(pruebas::esperar(LoQueSeSabe::resolver(destinos, rotulos)));
        // Two slugs for one name teach nothing: that name is searched, as is Ley X.
        QCOMPARE(normativa.pedidas, (QStringList{u"id 34"_s, u"buscar Ley X"_s, u"buscar Ley Doble"_s}));
        const QList<DestinoCitado> sabidos = LoQueSeSabe::conLoSabido(destinos);
        QCOMPARE(sabidos[1].norma, std::optional<QString>(u"ley-x"_s));
        // The learned slug is filled in beside the key, which stays as it was.
        QCOMPARE(sabidos[1].clave, u"fuente:Ley X:5"_s);
        QCOMPARE(sabidos[2].norma, std::nullopt); // no single row named "Ley Doble"
        // The "Ley X" entry is gone: with its slug known it is ley-x article 5 again, and the
        // first of the two is kept. Titles now carry real numbers, 7 from the label and 9 from the
        // service.
        QCOMPARE(describir(LoQueSeSabe::sinRepetir(sabidos)),
                 u"art:ley-x:5|Art. 5, fuente:Ley Doble:2|Art. 2, art:33|Art. 7, art:34|Art. 9"_s);
        // Everything is known now (a name that found no single norm included): nothing is asked.
        QVERIFY(!pruebas::esperar(LoQueSeSabe::resolver(destinos, std::nullopt)));
        QCOMPARE(normativa.pedidas.size(), 3);
    }

    // A lookup that finds nothing, or fails, teaches nothing: the answer is not drawn again for it,
    // and the next use asks again.
    void loQueNoSeHallaNoEnsena() {
        NormativaDePrueba normativa;
        LoQueSeSabe::usar(normativa);
        const DestinoCitado porId{.clave = u"art:77"_s, .titulo = u"Artículo"_s, .idArticulo = 77};
        const DestinoCitado porNombre{
            .clave = u"fuente:Ley Z:1"_s, .titulo = u"Art. 1"_s, .nombreDeNorma = u"Ley Z"_s};
        normativa.falla = true;
        // Both are asked although the first fails: one failed lookup does not stop the rest.
        QVERIFY(!pruebas::esperar(LoQueSeSabe::resolver({porId, porNombre}, std::nullopt)));
        normativa.falla = false;
        QVERIFY(!pruebas::esperar(LoQueSeSabe::resolver({porId}, std::nullopt)));
        QCOMPARE(normativa.pedidas, (QStringList{u"id 77"_s, u"buscar Ley Z"_s, u"id 77"_s}));
        normativa.porId.insert(77, {u"ley-z"_s, u"1"_s});
        QVERIFY(pruebas::esperar(LoQueSeSabe::resolver({porId}, std::nullopt)));
        normativa.filas = {fila(u"ley-z"_s, u"Ley Z"_s)};
        // The earlier search for Ley Z failed and so was not kept. A search that succeeds without
        // a match is kept, as `resolverYCompletar` shows with Ley Doble.
        QVERIFY(pruebas::esperar(LoQueSeSabe::resolver({porNombre}, std::nullopt)));
    }

    void unaBusquedaFallidaNoSeGuarda() {
        NormativaDePrueba normativa;
        normativa.falla = true;
        LoQueSeSabe::usar(normativa);
        QCOMPARE(pruebas::esperar(LoQueSeSabe::slugDeLaNorma(u"Ley X"_s)), std::nullopt);
        normativa.falla = false;
        normativa.filas = {fila(u"ley-x"_s, u"LEY X"_s)};
        QCOMPARE(pruebas::esperar(LoQueSeSabe::slugDeLaNorma(u"Ley X"_s)),
                 std::optional<QString>(u"ley-x"_s));
        // Answered from what the previous call learned: case and doubled blanks do not make a new
        // name, so the count stays at two, the failure and the success.
        QCOMPARE(pruebas::esperar(LoQueSeSabe::slugDeLaNorma(u"ley  x"_s)),
                 std::optional<QString>(u"ley-x"_s));
        QCOMPARE(normativa.pedidas.size(), 2);
    }

    // Two askers at once share one request; a failure frees the key and the next use asks again;
    // a record found is kept for the run.
    void unPedidoCompartido() {
        NormativaDePrueba normativa;
        normativa.porId = {{33, {u"ley-y"_s, u"7"_s}}};
        normativa.falla = true;
        LoQueSeSabe::usar(normativa);
        // Both tasks are created before either is waited for. A QCoro task runs at once up to its
        // first suspension, so the second call finds the first request still under way.
        auto primero = LoQueSeSabe::articuloPorId(33);
        auto segundo = LoQueSeSabe::articuloPorId(33);
        QVERIFY(!pruebas::esperar(std::move(primero)));
        QVERIFY(!pruebas::esperar(std::move(segundo)));
        QCOMPARE(normativa.pedidas.size(), 1);
        normativa.falla = false;
        auto tercero = LoQueSeSabe::articuloPorId(33);
        auto cuarto = LoQueSeSabe::articuloPorId(33);
        QCOMPARE(pruebas::esperar(std::move(tercero))->numero, u"7"_s);
        QCOMPARE(pruebas::esperar(std::move(cuarto))->numero, u"7"_s);
        // A later call, with no request under way, is served from the kept record.
        QVERIFY(pruebas::esperar(LoQueSeSabe::articuloPorId(33)));
        QCOMPARE(normativa.pedidas.size(), 2);
        // One the service lacks is asked again.
        QVERIFY(!pruebas::esperar(LoQueSeSabe::articuloPorId(40)));
        QVERIFY(!pruebas::esperar(LoQueSeSabe::articuloPorId(40)));
        QCOMPARE(normativa.pedidas.size(), 4);
    }

    // A ruling opens the card of its case, once the cache has its record; a closed screen opens
    // nothing.
    void unaSentenciaAbreLaFichaDeSuCausa() {
        CompendioDePrueba compendio;
        LoQueSeSabe::usar(compendio);
        QString pedida;
        // Stands in for the real card and notes which case it was asked for, so the test sees the
        // outcome of the lookup without building that screen.
        rutas::instalar<rutas::Ficha>([&pedida](const rutas::Ficha &r) {
            pedida = r.idCausa;
            return new QWidget;
        });
        QWidget ventana;
        auto *raiz = new QWidget;
        auto *navegador = new Navegador(raiz, &ventana);
        ventana.resize(400, 600);
        ventana.show();
        DestinoCitado sentencia;
        sentencia.clave = u"act:456"_s;
        sentencia.idActuacion = 456;
        abrirDestino(raiz, sentencia);
        // The page opens only after the lookup's wait, so the check is retried while events run.
        QTRY_COMPARE(pedida, u"17731201801234"_s);
        QCOMPARE(navegador->paginas(), 2);
        QCOMPARE(navegador->rutaActual()->desde(), std::optional<QString>(u"Asistente IA"_s));

        pedida.clear();
        // Forgets the record of 456; otherwise the next opening would have it at once and there
        // would be no wait during which to close the screen.
        paraPruebas::reiniciarLoQueSeSabe();
        LoQueSeSabe::usar(compendio);
        auto *otra = new QWidget(raiz);
        abrirDestino(otra, sentencia); // closed while its record is looked up
        delete otra;
        sentencia.idActuacion = 457; // a ruling the service lacks
        abrirDestino(raiz, sentencia);
        // A page that must not appear cannot be polled for, so this waits well past the 5 ms of
        // both lookups before checking that there are still two pages.
        QTest::qWait(30);
        asentar();
        QCOMPARE(navegador->paginas(), 2);
        // One lookup for the first opening, one for 456 again after the reset, and one for 457.
        QCOMPARE(compendio.pedidas, 3);
    }
};

QTEST_MAIN(PruebaLoQueSeSabe)
#include "prueba_lo_que_se_sabe.moc"
