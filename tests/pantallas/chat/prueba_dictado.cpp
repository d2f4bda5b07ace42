/*
 * These tests drive Dictado, which writes dictated words into a text field, and BotonDeDictar, the
 * button that controls it, against a fake speech engine. Campo ties the three parts together: the
 * dictation reads and replaces its text through two callbacks, while the test plays the platform
 * by calling oir, informar and fallar on the engine. Starting, cutting and stopping are
 * asynchronous, so the direct calls go through pruebas::esperar, and the button tests poll with
 * QTRY_VERIFY. The engine's counters then show which calls reached the platform.
 */
#include "boton_de_dictar.h"
#include "dictado.h"
#include "esperar.h"

#include "common/para_pruebas.h"
#include "tema/tema.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using tavia::chat::BotonDeDictar;
using tavia::chat::Dictado;
using tavia::plataforma::IdiomaDeDictado;
using tavia::plataforma::MotorDeDictado;
using tavia::plataforma::MotorDeDictadoDeLinux;
using tavia::plataforma::MotorDeDictadoDePrueba;

// QTest::addColumn, QFETCH and QTEST carry values through the meta-type system, so the optional
// language of idioma_data has to be declared to it.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A text field as the chat's composer binds it: the writer replaces the whole text.
struct Campo {
    QString texto;
    MotorDeDictadoDePrueba motor;
    // Declared after motor and texto so that it is destroyed before them: its destruction still
    // calls the engine to cancel. It is a pointer so that a test can end the dictation while the
    // field and the engine live on.
    std::unique_ptr<Dictado> dictado;

    // Both callbacks capture this, so a Campo has to stay where it was built.
    explicit Campo(const QString &inicial = {}) : texto(inicial) {
        // One Spanish language by default; a test that needs others replaces the list before the
        // first empezar, since the choice is made then and kept.
        motor.disponibles = {{u"es_EC"_s, u"español (Ecuador)"_s}};
        dictado = std::make_unique<Dictado>([this](const QString &t) { texto = t; }, [this] { return texto; },
                                            motor);
    }
};

QList<IdiomaDeDictado> idiomas(const QStringList &ids) {
    QList<IdiomaDeDictado> r;
    for (const auto &id : ids)
        r.append({id, id});
    return r;
}

// The error log's lines while it lives.
struct Registro {
    // The capturing callback appends here through this, so the destructor puts an empty one in its
    // place before the list goes. Tests declare the Registro before the dictation, so it also
    // outlives it.
    QStringList lineas;
    Registro() {
        svc::paraPruebas::reiniciarErrores();
        svc::paraPruebas::capturarErrores([this](const QString &l) { lineas.append(l); });
    }
    ~Registro() { svc::paraPruebas::capturarErrores({}); }
};

} // namespace

// Qt Test runs the private slots in order of declaration; a slot ending in _data supplies the rows
// for the slot of the same name.
class PruebaDictado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void idioma_data();
    void idioma();
    void resultados_data();
    void resultados();
    void cortar();
    void escucharOtraVez();
    void fallos_data();
    void fallos();
    void sinReconocimientoEnEsteEscritorio();
    void alDesaparecerCancela();
    void boton();
    void pulso_data();
    void pulso();
};

// The rows fix the order of preference: es_EC wherever it stands in the list, then the first
// Spanish one, then the first of any language. So en_US, es_MX, es_ES gives es_MX. An empty list
// leaves the language unset.
void PruebaDictado::idioma_data() {
    QTest::addColumn<QStringList>("ofrecidos");
    QTest::addColumn<std::optional<QString>>("elegido");
    QTest::newRow("Ecuador entre otros")
        << QStringList{u"es_ES"_s, u"es_EC"_s, u"en_US"_s} << std::optional(u"es_EC"_s);
    QTest::newRow("el primer español")
        << QStringList{u"en_US"_s, u"es_MX"_s, u"es_ES"_s} << std::optional(u"es_MX"_s);
    QTest::newRow("sin español, el primero")
        << QStringList{u"en_US"_s, u"fr_FR"_s} << std::optional(u"en_US"_s);
    QTest::newRow("ninguno: el del sistema") << QStringList{} << std::optional<QString>();
}

void PruebaDictado::idioma() {
    QFETCH(QStringList, ofrecidos);
    Campo c;
    c.motor.disponibles = idiomas(ofrecidos);
    pruebas::esperar(c.dictado->empezar());
    QVERIFY(c.dictado->escuchando());
    QVERIFY(c.motor.opciones);
    // This refers into the engine's stored options, so after the second start the test reads them
    // from the engine again.
    const auto &o = *c.motor.opciones;
    QTEST(o.idioma, "elegido");
    QVERIFY(o.dictado);
    QVERIFY(o.parciales);
    QVERIFY(!o.soloEnElEquipo);
    QCOMPARE(o.muestreo, 0);
    QVERIFY(!o.puntuacion);
    QVERIFY(!o.vibracion);
    QVERIFY(!o.cancelarAlFallar);

    // The choice stays for the object's life: the languages are not read again.
    c.motor.disponibles = idiomas({u"en_US"_s});
    // The engine reports the end of listening first; while still listening, empezar would return
    // without starting anew.
    c.motor.informar(MotorDeDictado::hecho);
    pruebas::esperar(c.dictado->empezar());
    QTEST(c.motor.opciones->idioma, "elegido");
    // Two starts, one preparation: the engine is prepared once for the object's life.
    QCOMPARE(c.motor.preparado, 1);
}

void PruebaDictado::resultados_data() {
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QStringList>("oidos");
    QTest::addColumn<QString>("esperado");
    // The spaces at the end of the field collapse to a single separator: "hola  " and "buenos
    // días" give "hola buenos días".
    QTest::newRow("tras lo escrito") << u"hola  "_s << QStringList{u"buenos días"_s} << u"hola buenos días"_s;
    QTest::newRow("campo vacío") << QString() << QStringList{u" buenos días "_s} << u"buenos días"_s;
    // A blank result adds no separator either: "hola \t" ends as "hola".
    QTest::newRow("sin palabras") << u"hola \t"_s << QStringList{u"  "_s} << u"hola"_s;
    QTest::newRow("parciales") << u"Consulta:"_s << QStringList{u"bue"_s, u"buenos"_s, u"buenos días"_s}
                               << u"Consulta: buenos días"_s;
}

void PruebaDictado::resultados() {
    QFETCH(QString, inicial);
    QFETCH(QStringList, oidos);
    Campo c(inicial);
    pruebas::esperar(c.dictado->empezar());
    // Each result holds the whole phrase heard so far, so it replaces the previous partial after
    // the fixed initial text instead of being appended to it.
    for (const auto &o : oidos)
        c.motor.oir(o);
    QTEST(c.texto, "esperado");
}

void PruebaDictado::cortar() {
    Campo c(u"Plazo"_s);
    QSignalSpy cambios(c.dictado.get(), &Dictado::cambio);
    pruebas::esperar(c.dictado->cortar()); // not listening: nothing to cancel
    QCOMPARE(c.motor.cancelado, 0);

    pruebas::esperar(c.dictado->empezar());
    c.motor.oir(u"de apelación"_s);
    // The platform still sends a result while it cancels, and another one after.
    c.motor.alCancelarOye = u"de apelación en lo civil"_s;
    // Drops the signals of the start and of the first result, so that the count below is of the
    // cut alone.
    cambios.clear();
    pruebas::esperar(c.dictado->cortar());
    QVERIFY(!c.dictado->escuchando());
    QCOMPARE(c.motor.cancelado, 1);
    QCOMPARE(cambios.size(), 1);
    c.motor.oir(u"de apelación en lo civil y mercantil"_s);
    // Neither the result sent during the cancel nor the later one is written.
    QCOMPARE(c.texto, u"Plazo de apelación"_s);
}

void PruebaDictado::escucharOtraVez() {
    Campo c(u"¿Cuál es"_s);
    pruebas::esperar(c.dictado->empezar());
    pruebas::esperar(c.dictado->empezar()); // already listening
    QCOMPARE(c.motor.escuchado, 1);
    c.motor.oir(u"el plazo"_s);
    c.motor.informar(MotorDeDictado::hecho);
    QVERIFY(!c.dictado->escuchando());

    // A new dictation starts after what is in the field now, dictated words included.
    pruebas::esperar(c.dictado->empezar());
    QCOMPARE(c.motor.escuchado, 2);
    c.motor.oir(u"para apelar"_s);
    QCOMPARE(c.texto, u"¿Cuál es el plazo para apelar"_s);

    // An error of the platform ends listening; the words stay.
    c.motor.fallar(u"error_no_match"_s);
    QVERIFY(!c.dictado->escuchando());
    // Unlike a failure while starting, an error during listening leaves dictation on offer.
    QVERIFY(c.dictado->puedeDictar());

    // Stopping keeps the last result that stopping delivers.
    pruebas::esperar(c.dictado->empezar());
    c.motor.alDetenerOye = u"en materia laboral"_s;
    pruebas::esperar(c.dictado->detener());
    QVERIFY(!c.dictado->escuchando());
    QCOMPARE(c.texto, u"¿Cuál es el plazo para apelar en materia laboral"_s);
    QCOMPARE(c.motor.preparado, 1);
}

void PruebaDictado::fallos_data() {
    QTest::addColumn<QString>("paso");
    QTest::addColumn<bool>("anotado");
    // An engine that says it is not ready is an expected answer, so nothing goes to the error log;
    // the other rows are real failures and are logged.
    QTest::newRow("no está listo") << u"listo"_s << false;
    QTest::newRow("preparar") << u"preparar"_s << true;
    QTest::newRow("idiomas") << u"idiomas"_s << true;
    QTest::newRow("escuchar") << u"escuchar"_s << true;
}

void PruebaDictado::fallos() {
    QFETCH(QString, paso);
    QFETCH(bool, anotado);
    Registro registro;
    Campo c(u"Texto previo"_s);
    c.motor.listo = paso != u"listo";
    c.motor.fallaAlPreparar = paso == u"preparar";
    c.motor.fallaAlLeerIdiomas = paso == u"idiomas";
    c.motor.fallaAlEscuchar = paso == u"escuchar";
    QSignalSpy cambios(c.dictado.get(), &Dictado::cambio);
    // Dictation is offered until a start fails; only the attempt withdraws it.
    QVERIFY(c.dictado->puedeDictar());
    pruebas::esperar(c.dictado->empezar());
    QVERIFY(!c.dictado->puedeDictar());
    QVERIFY(!c.dictado->escuchando());
    QVERIFY(!cambios.isEmpty()); // the control learns that dictation is no longer offered
    QCOMPARE(!registro.lineas.isEmpty(), anotado);
    QCOMPARE(c.texto, u"Texto previo"_s);
}

void PruebaDictado::sinReconocimientoEnEsteEscritorio() {
    Registro registro;
    MotorDeDictadoDeLinux linux;
    QString texto = u"hola"_s;
    // The callbacks hold texto by reference, so it is declared before the dictation and outlives
    // it.
    Dictado d([&](const QString &t) { texto = t; }, [&] { return texto; }, linux);
    QVERIFY(d.puedeDictar());
    pruebas::esperar(d.empezar());
    QVERIFY(!d.puedeDictar());
    QVERIFY(!d.escuchando());
    QVERIFY(registro.lineas.isEmpty());
    QCOMPARE(texto, u"hola"_s);
}

void PruebaDictado::alDesaparecerCancela() {
    Campo c;
    pruebas::esperar(c.dictado->empezar());
    c.dictado.reset();
    QCOMPARE(c.motor.cancelado, 1);
    c.motor.oir(u"tarde"_s); // nobody is left to write
    QCOMPARE(c.texto, QString());
}

void PruebaDictado::boton() {
    // The theme is one shared instance, so the test sets full motion itself before it checks the
    // pulse.
    tavia::Tema::instancia().seguir(false, false);
    Campo c;
    BotonDeDictar b(*c.dictado);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QCOMPARE(b.size(), QSize(34, 34));
    QCOMPARE(b.etiqueta(), u"Dictar la consulta"_s);
    QVERIFY(!b.pulsando());

    b.pulsar();
    QTRY_VERIFY(c.dictado->escuchando());
    QCOMPARE(b.etiqueta(), u"Detener el dictado"_s);
    QVERIFY(b.pulsando());

    b.pulsar();
    QTRY_VERIFY(!c.dictado->escuchando());
    QCOMPARE(c.motor.detenido, 1);
    QCOMPARE(b.etiqueta(), u"Dictar la consulta"_s);
    QVERIFY(!b.pulsando());
    // Stopping returns the button to full opacity instead of leaving it at whatever point the
    // pulse had reached.
    QCOMPARE(b.opacidad(), 1.0);

    // With less motion it listens without pulsing.
    tavia::Tema::instancia().seguir(false, true);
    b.pulsar();
    QTRY_VERIFY(c.dictado->escuchando());
    QVERIFY(!b.pulsando());
    QCOMPARE(b.opacidad(), 1.0);
    tavia::Tema::instancia().seguir(false, false);
}

void PruebaDictado::pulso_data() {
    QTest::addColumn<qreal>("v");
    QTest::addColumn<qreal>("opacidad");
    QTest::newRow("inicio") << 0.0 << 1.0;
    // The fade is linear down to 0.55 at the middle: a quarter of the way is half of that 0.45
    // drop, 1 - 0.225 = 0.775. At the end it is back at 1, so the loop repeats without a jump.
    QTest::newRow("un cuarto") << 0.25 << 0.775;
    QTest::newRow("mitad") << 0.5 << 0.55;
    QTest::newRow("final") << 1.0 << 1.0;
}

void PruebaDictado::pulso() {
    QFETCH(qreal, v);
    QFETCH(qreal, opacidad);
    // A relative comparison absorbs the rounding of values such as 0.775; it suits these rows
    // because no expected opacity is near zero.
    QVERIFY(qFuzzyCompare(BotonDeDictar::opacidadEn(v), opacidad));
}

QTEST_MAIN(PruebaDictado)
#include "prueba_dictado.moc"
