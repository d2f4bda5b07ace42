/*
 * Checks how the structured reading of a ruling is built from JSON text, with no service involved.
 * One test reads a well-filled record and looks at it field by field; the others run small inputs
 * through the same leer helper to separate what is absent, what is present but empty, and what is
 * of the wrong kind. Depending on the field, an absent part becomes none, an empty list or an
 * empty text; the wrong kinds listed in tiposEquivocados raise svc::TypeError instead.
 */
#include "common/excepciones.h"
#include "proxy/lectura.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::compendio;

namespace {

Lectura leer(const QByteArray &texto) {
    return Lectura::fromJson(svc::Json::decode(texto));
}

} // namespace

class PruebaLectura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completa();
    void argumentos_data();
    void argumentos();
    void jurisprudencia_data();
    void jurisprudencia();
    void valoresPorDefecto();
    void tiposEquivocados_data();
    void tiposEquivocados();
};

void PruebaLectura::completa() {
    const Lectura l = leer(R"({
        "Sintesis": "El tribunal casa la sentencia por falta de motivación.",
        "ObjetoTramos": [{"Texto": "la glosa de "}, {"Texto": "costos no deducibles", "Slug": "ley-organica-de-regimen-tributario-interno", "Articulo": "10", "AFecha": "2019-12-31"}],
        "Argumentos": {"Actor": {"Puntos": ["La glosa carece de sustento.", 7, "Hubo caducidad."], "Normativa": [{"Etiqueta": "Art. 94 CT", "Slug": "codigo-tributario", "Articulo": "94"}]},
                       "Demandado": {"Puntos": ["El acto está motivado."]}},
        "Pruebas": {"Actor": [{"Prueba": "Pericia contable", "Practicada": "sí"}]},
        "Fundamento": [{"Objeto": "Caducidad", "Texto": "La facultad determinadora caducó.", "Tramos": [{"Texto": "caducó"}], "Ubicacion": "considerando quinto"}],
        "NormaDecisiva": {"Etiqueta": "Art. 94 del Código Tributario", "Cuerpo": "Código Tributario", "Articulo": "94", "Slug": "codigo-tributario", "AFecha": "2019-12-31"},
        "VotosSeparados": [{"Voto": 3.0, "Tipo": "salvado", "Juez": "Dr. José Suing"}, {"Voto": 2.9}]
    })");
    QCOMPARE(l.objetoTramos.size(), 2);
    QVERIFY(!l.objetoTramos[0].slug && !l.objetoTramos[0].articulo);
    QCOMPARE(l.objetoTramos[0].texto, u"la glosa de "_s);
    QCOMPARE(l.objetoTramos[1].aFecha, u"2019-12-31"_s); // kept as written
    // The 7 among the three points is skipped, not reported as an error, and the texts around it
    // keep their order.
    QCOMPARE(l.argumentosActor->puntos,
             (QStringList{u"La glosa carece de sustento."_s, u"Hubo caducidad."_s}));
    QCOMPARE(l.argumentosActor->normativa.first().slug, u"codigo-tributario"_s);
    // A side with no Normativa still has the list, just empty, so its readers need no check for
    // none.
    QVERIFY(l.argumentosDemandado && l.argumentosDemandado->normativa.isEmpty());
    QCOMPARE(l.pruebasActor.first().practicada, u"sí"_s);
    QVERIFY(l.pruebasDemandado.isEmpty());
    QCOMPARE(l.fundamento.first().tramos.size(), 1);
    QVERIFY(!l.fundamento.first().literal);
    QCOMPARE(l.normaDecisiva->cuerpo, u"Código Tributario"_s);
    // A whole number written as 3.0 is accepted for an integer field.
    QCOMPARE(l.votosSeparados[0].voto, 3);
    QCOMPARE(l.votosSeparados[0].tipo, u"salvado"_s);
    QCOMPARE(l.votosSeparados[1].voto, 2); // a fraction is truncated
    QCOMPARE(l.votosSeparados[1].tipo, QString());
}

void PruebaLectura::argumentos_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<bool>("actor");
    QTest::addColumn<bool>("demandado");
    QTest::newRow("sin Argumentos") << QByteArray("{}") << false << false;
    QTest::newRow("Argumentos nulo") << QByteArray(R"({"Argumentos": null})") << false << false;
    // An empty object is enough for a side to exist; its content plays no part.
    QTest::newRow("solo el actor") << QByteArray(R"({"Argumentos": {"Actor": {}}})") << true << false;
    // Keys are matched without regard to case, so argumentos and DEMANDADO both find their fields.
    QTest::newRow("ambos") << QByteArray(R"({"argumentos": {"actor": {}, "DEMANDADO": {}}})") << true << true;
}

void PruebaLectura::argumentos() {
    QFETCH(QByteArray, texto);
    QFETCH(bool, actor);
    QFETCH(bool, demandado);
    const Lectura l = leer(texto);
    QCOMPARE(l.argumentosActor.has_value(), actor);
    QCOMPARE(l.argumentosDemandado.has_value(), demandado);
    // Evidence lists are never none, with or without `Pruebas`.
    QVERIFY(l.pruebasActor.isEmpty() && l.pruebasDemandado.isEmpty());
}

void PruebaLectura::jurisprudencia_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<int>("cuantas"); // -1: none
    QTest::newRow("ausente") << QByteArray("{}") << -1;
    QTest::newRow("nula") << QByteArray(R"({"Jurisprudencia": null})") << -1;
    // An empty list is kept as present with no entries, which differs from the two rows above.
    QTest::newRow("vacía") << QByteArray(R"({"Jurisprudencia": []})") << 0;
    QTest::newRow("dos citas")
        << QByteArray(R"({"Jurisprudencia": [{"Cita": "Resolución 07-2017"}, {"Motivo": "caducidad"}]})")
        << 2;
}

void PruebaLectura::jurisprudencia() {
    QFETCH(QByteArray, texto);
    QFETCH(int, cuantas);
    const Lectura l = leer(texto);
    QCOMPARE(l.jurisprudencia.has_value(), cuantas >= 0);
    // The guard keeps the optional from being dereferenced in the rows that expect none.
    if (cuantas >= 0)
        QCOMPARE(l.jurisprudencia->size(), cuantas);
    // The second entry has just a Motivo; it is kept, with an empty cita.
    if (cuantas == 2)
        QCOMPARE(l.jurisprudencia->at(1).cita, QString());
}

void PruebaLectura::valoresPorDefecto() {
    const Lectura l = leer("{}");
    QVERIFY(!l.sintesis && !l.antecedentes && !l.objeto && !l.criterios && !l.resolucion && !l.criterioClave);
    QVERIFY(!l.normaDecisiva && l.fundamento.isEmpty() && l.votosSeparados.isEmpty() &&
            l.objetoTramos.isEmpty());
    // The fields are also named one by one above because this comparison alone would pass with any
    // default, right or wrong, shared by both sides.
    QCOMPARE(l, Lectura());
}

void PruebaLectura::tiposEquivocados_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::newRow("texto en número") << QByteArray(R"({"Sintesis": 5})");
    QTest::newRow("tramo que no es objeto") << QByteArray(R"({"ObjetoTramos": ["texto"]})");
    // Stray entries inside Puntos are skipped, but Puntos itself has to be a list.
    QTest::newRow("Puntos en texto") << QByteArray(R"({"Argumentos": {"Actor": {"Puntos": "uno"}}})");
    QTest::newRow("pruebas en objeto") << QByteArray(R"({"Pruebas": {"Actor": {"Prueba": "x"}}})");
    QTest::newRow("Jurisprudencia en texto") << QByteArray(R"({"Jurisprudencia": "ninguna"})");
    // A text is not converted, even though 3.0 and 2.9 are accepted for the same field.
    QTest::newRow("Voto en texto") << QByteArray(R"({"VotosSeparados": [{"Voto": "3"}]})");
}

void PruebaLectura::tiposEquivocados() {
    QFETCH(QByteArray, texto);
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, leer(texto));
}

QTEST_GUILESS_MAIN(PruebaLectura)
#include "prueba_lectura.moc"
