/*
 * Checks the small parts around a chat answer: stripping Markdown marks, wording an elapsed time,
 * choosing a voice language, reading aloud, the row of action buttons and the report form.
 * Table-driven slots take their rows from the matching _data slot, while the voice and button
 * tests each run one fixed scenario. The voice is state shared by the whole process, so those
 * tests install a local fake engine first and reset the voice last. The report form runs against a
 * fake client whose reply is set beforehand and arrives through the event loop, so the test must
 * spin that loop to see the outcome.
 */
#include "acciones_de_la_respuesta.h"
#include "hace.h"
#include "la_voz.h"
#include "reporte.h"
#include "texto_limpio.h"

#include "piezas/campo.h"
#include "piezas/pulsable.h"
#include "plataforma/apariencia.h"
#include "plataforma/motor_de_voz.h"
#include "tema/tema.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

// A chat client whose report answers as the test says, a moment later.
class ChatDePrueba : public Chat {
public:
    ChatReporte respuesta;
    // Mutable because reportar() is const and still has to record each request.
    mutable QStringList pedidos;
    QCoro::Task<ChatReporte> reportar(qint64 conversacion, qint64 turno, QString motivo,
                                      QString nota) const override {
        pedidos.append(u"%1/%2 %3 [%4]"_s.arg(conversacion).arg(turno).arg(motivo, nota));
        // Copied before the wait, so changing `respuesta` later does not alter a reply already
        // under way.
        const ChatReporte r = respuesta;
        // Suspending here is what lets the test see the form while it is sending; a reply given at
        // once would end the report inside the button press.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return r;
    }
};

} // namespace

class PruebaAcciones : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        // The cast holds because QTEST_MAIN creates a QApplication when the test is built with Qt
        // Widgets.
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }

    void elTextoLimpio_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("limpio");
        QTest::newRow("tres líneas") << u"## Despido\r\n\r\nSegún el **art. 5**, el `plazo` es *breve*."_s
                                     << u"Despido\n\nSegún el art. 5, el plazo es breve."_s;
        // A heading takes one of the line breaks before it: two breaks ahead of "### Título" leave
        // one, so no blank line remains.
        QTest::newRow("la línea vacía va con el encabezado")
            << u"Texto\n\n### Título\nMás"_s << u"Texto\nTítulo\nMás"_s;
        QTest::newRow("citas y rayas") << u"> citado\n\n---\n\nfin"_s << u"citado\n\nfin"_s;
        // Only the alignment row goes, leaving an empty line in its place; the pipes of the other
        // rows stay.
        QTest::newRow("tabla") << u"| A | B |\n|:---|---:|\n| 1 | 2 |"_s << u"| A | B |\n\n| 1 | 2 |"_s;
        // List dashes, underscores and asterisks with a space beside them are not taken as marks.
        QTest::newRow("lo que se queda") << u"- uno _dos_ 2 * 3 *"_s << u"- uno _dos_ 2 * 3 *"_s;
        // Four line breaks shrink to two and the end is trimmed, but the space that begins the
        // last line is kept.
        QTest::newRow("muchos saltos") << u"a\n\n\n\n b \n"_s << u"a\n\n b"_s;
    }
    void elTextoLimpio() {
        QFETCH(QString, texto);
        QFETCH(QString, limpio);
        QCOMPARE(textoLimpio(texto), limpio);
    }

    void hace_data() {
        QTest::addColumn<qint64>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("futuro") << qint64(-500) << u"hace un momento"_s;
        QTest::newRow("59 s") << qint64(59) << u"hace un momento"_s;
        QTest::newRow("1 min") << qint64(60) << u"hace 1 minuto"_s;
        QTest::newRow("59 min") << qint64(3599) << u"hace 59 minutos"_s;
        QTest::newRow("1 h") << qint64(3600) << u"hace 1 hora"_s;
        QTest::newRow("23 h") << qint64(86399) << u"hace 23 horas"_s;
        // Elapsed time decides, not the calendar: 86399 s after 10:00 is already the next day, yet
        // still reads as 23 hours.
        QTest::newRow("ayer") << qint64(86400) << u"ayer"_s;
        QTest::newRow("casi dos días") << qint64(2 * 86400 - 1) << u"ayer"_s;
        // From 172800 s on, the text is the date of the answer itself, day first, not the date it
        // is read on.
        QTest::newRow("dos días") << qint64(2 * 86400) << u"12/03/2024"_s;
    }
    // Non-negative rows get 999 ms more, so 59 becomes 59999 ms and must still read as a moment
    // ago; rounding up would make it a minute.
    void hace() {
        QFETCH(qint64, segundos);
        QFETCH(QString, texto);
        const QDateTime fecha(QDate(2024, 3, 12), QTime(10, 0, 0, 0));
        // The fraction of a second is dropped.
        QCOMPARE(Hace::texto(fecha, fecha.addMSecs(segundos * 1000 + (segundos >= 0 ? 999 : 0))), texto);
    }

    void elIdiomaDeLaVoz_data() {
        QTest::addColumn<QStringList>("ofrecidos");
        QTest::addColumn<QString>("elegido");
        // The exact region wins although another Spanish is offered before it, and "es-EC" has to
        // match "es_EC" despite the different separator.
        QTest::newRow("ecuador") << QStringList{u"en_US"_s, u"es_ES"_s, u"es_EC"_s} << u"es_EC"_s;
        QTest::newRow("otro español") << QStringList{u"en_US"_s, u"es_MX"_s} << u"es_MX"_s;
        QTest::newRow("ninguno") << QStringList{u"en_US"_s} << QString();
    }
    void elIdiomaDeLaVoz() {
        QFETCH(QStringList, ofrecidos);
        QFETCH(QString, elegido);
        QCOMPARE(plataforma::MotorDeVozDeQt::elegirIdioma(u"es-EC"_s, ofrecidos).value_or(QString()),
                 elegido);
    }

    // Reading B while A is read: A is over at once, B is current, and a late end of A changes nothing.
    void unaLecturaALaVez() {
        plataforma::MotorDeVozDePrueba motor;
        usarLaVoz(motor);
        QSignalSpy cambios(&LaVoz::instancia(), &LaVoz::cambio);
        LaVoz::leer(u"## A\n**uno**"_s);
        // The reading is known by the original text, marks included; only the engine receives the
        // cleaned one.
        QCOMPARE(LaVoz::leyendo(), std::optional<QString>(u"## A\n**uno**"_s));
        QCOMPARE(motor.leidas.last().texto, u"A\nuno"_s);
        QCOMPARE(motor.leidas.last().idioma, u"es-EC"_s);
        const QString idDeA = motor.leidas.last().id;
        LaVoz::leer(u"B"_s);
        QCOMPARE(LaVoz::leyendo(), std::optional<QString>(u"B"_s));
        QVERIFY(motor.leidas.last().id != idDeA);
        // Moving on to B does not ask the engine to be silent; the new reading simply replaces the
        // old.
        QCOMPARE(motor.calladas, 0);
        // The end is matched by id, which is why the two readings need different ones: A's id no
        // longer fits the current reading.
        motor.terminar(idDeA);
        QCOMPARE(LaVoz::leyendo(), std::optional<QString>(u"B"_s));
        motor.terminar(motor.leidas.last().id);
        QCOMPARE(LaVoz::leyendo(), std::nullopt);
        // One change for A starting, one for B replacing it and one for B ending; the late end of
        // A adds none.
        QCOMPARE(cambios.size(), 3);
        // Done while `motor` still exists, since LaVoz goes on using the engine after usarLaVoz()
        // returns.
        reiniciarLaVoz();
    }

    // A voice that fails is logged and the reading is over; stopping still clears it.
    void unaVozQueFalla() {
        plataforma::MotorDeVozDePrueba motor;
        motor.fallaAlLeer = true;
        motor.fallaAlCallar = true;
        usarLaVoz(motor);
        LaVoz::leer(u"A"_s);
        QCOMPARE(LaVoz::leyendo(), std::nullopt);
        // Only reading works again; `fallaAlCallar` stays set, so the stop below meets a failing
        // engine and must clear the state anyway.
        motor.fallaAlLeer = false;
        LaVoz::leer(u"A"_s);
        QCOMPARE(LaVoz::leyendo(), std::optional<QString>(u"A"_s));
        LaVoz::callar();
        QCOMPARE(LaVoz::leyendo(), std::nullopt);
        QCOMPARE(motor.calladas, 1);
        reiniciarLaVoz();
    }

    // Copying puts the plain text on the clipboard; the reading state follows the voice, shared by
    // every row with the same text; a row that goes away stops its own reading.
    void laFilaDeAcciones() {
        plataforma::MotorDeVozDePrueba motor;
        usarLaVoz(motor);
        bool reportada = false;
        // On the heap because the test destroys this row halfway through, while `otra` lives on.
        auto *fila = new AccionesDeLaRespuesta({.texto = u"## Hola\n**art. 5**"_s,
                                                .fecha = QDateTime::currentDateTime(),
                                                .alReportar = [&reportada] { reportada = true; }});
        // With neither a date nor a report callback, the row has no elapsed time and only two
        // actions: copy and read.
        AccionesDeLaRespuesta otra({.texto = u"## Hola\n**art. 5**"_s, .aLaDerecha = true});
        QCOMPARE(fila->acciones().size(), 3);
        QCOMPARE(otra.acciones().size(), 2);
        QVERIFY(fila->hace());
        QVERIFY(!otra.hace());
        fila->acciones()[0]->pulsar();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Hola\nart. 5"_s);
        QCOMPARE(fila->acciones()[0]->etiqueta(), u"Copiado"_s);
        fila->acciones()[1]->pulsar();
        QCOMPARE(fila->acciones()[1]->etiqueta(), u"Dejar de leer"_s);
        QCOMPARE(otra.acciones()[1]->etiqueta(), u"Dejar de leer"_s);
        otra.acciones()[1]->pulsar();
        QCOMPARE(LaVoz::leyendo(), std::nullopt);
        QCOMPARE(fila->acciones()[1]->etiqueta(), u"Leer en voz alta"_s);
        fila->acciones()[2]->pulsar();
        QVERIFY(reportada);
        fila->acciones()[1]->pulsar();
        delete fila;
        QCOMPARE(LaVoz::leyendo(), std::nullopt);
        // One stop came from the button of `otra`, the other from deleting `fila` while its
        // reading was on.
        QCOMPARE(motor.calladas, 2);
        reiniciarLaVoz();
    }

    void elReporte_data() {
        QTest::addColumn<bool>("hecho");
        QTest::addColumn<bool>("ya");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("gracias");
        QTest::addColumn<QString>("error");
        QTest::newRow("hecho") << true << false << u"Ok del servicio"_s << u"Gracias, lo revisaremos."_s
                               << QString();
        // A report already made counts as done for the user: it ends in thanks, with the service's
        // message if there is one and a fixed text if not.
        QTest::newRow("409 sin mensaje")
            << false << true << QString() << u"Ya reportaste esta respuesta."_s << QString();
        QTest::newRow("409 con mensaje")
            << false << true << u"Ya la tenemos."_s << u"Ya la tenemos."_s << QString();
        QTest::newRow("rechazado") << false << false << u"Motivo inválido."_s << QString()
                                   << u"Motivo inválido."_s;
        QTest::newRow("sin red") << false << false << QString() << QString()
                                 << u"No se pudo enviar el reporte. Inténtalo otra vez."_s;
    }
    void elReporte() {
        QFETCH(bool, hecho);
        QFETCH(bool, ya);
        QFETCH(QString, mensaje);
        QFETCH(QString, gracias);
        QFETCH(QString, error);
        ChatDePrueba chat;
        // An empty `mensaje` column stands for a reply without a message, which is what makes the
        // form fall back on its own texts.
        chat.respuesta = {hecho, mensaje.isEmpty() ? std::nullopt : std::optional(mensaje), ya};
        FormularioDeReporte f(chat, 12, 40);
        f.show();
        // Nothing to send until a reason is chosen.
        QCOMPARE(f.enviar()->tieneAccion(), false);
        f.enviar()->pulsar();
        QVERIFY(chat.pedidos.isEmpty());
        QCOMPARE(f.filasDeMotivo().size(), 3);
        QCOMPARE(f.filasDeMotivo()[1]->etiqueta(), u"Incorrecta o engañosa"_s);
        f.filasDeMotivo()[1]->pulsar();
        QCOMPARE(f.motivo(), std::optional<QString>(u"incorrecta"_s));
        // A note of blanks neither prevents sending nor gets trimmed by the form: the client
        // receives the three spaces as typed.
        f.nota()->setTexto(u"   "_s);
        QVERIFY(f.enviar()->tieneAccion());
        f.enviar()->pulsar();
        QVERIFY(f.enviando());
        QVERIFY(!f.enviar()->tieneAccion());
        // Runs the event loop until the fake's 5 ms timer fires and the form takes in the reply.
        QTRY_VERIFY(!f.enviando());
        QCOMPARE(chat.pedidos, QStringList{u"12/40 incorrecta [   ]"_s});
        // True for the 409 rows too, although their reply has `hecho` false.
        QCOMPARE(f.hecho(), !gracias.isEmpty());
        if (f.hecho())
            QCOMPARE(f.gracias(), gracias);
        QCOMPARE(f.error().value_or(QString()), error);
        if (!f.hecho()) {
            // The form stays as it was, ready to send again.
            QCOMPARE(f.motivo(), std::optional<QString>(u"incorrecta"_s));
            QVERIFY(f.enviar()->tieneAccion());
        }
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
QTEST_MAIN(PruebaAcciones)
#include "prueba_acciones.moc"
