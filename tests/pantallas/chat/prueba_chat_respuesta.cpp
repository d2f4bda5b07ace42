/*
 * Exercises the widget that shows one assistant answer, together with the plain functions behind
 * it: where the reveal may cut, how a wait is written, how a report gets its title. Most tests
 * build a message with respuesta(), give it to a ChatRespuesta through its constructor or poner(),
 * and then read back parts, shown text, sources or page count. Timed behaviour is observed by
 * running the event loop with a deadline. The reduced-motion setting is shared by the whole
 * process, so it is put back before each test.
 */
#include "chat_respuesta.h"
#include "lista_del_chat.h"
#include "lo_dibujado.h"
#include "texto_de_tavia.h"

#include "common/json.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <functional>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

// Counts the page-count requests; everything else is never asked here.
class ChatDePrueba : public Chat {
public:
    // Mutable because the overridden method is const, yet the count has to change on each call.
    mutable int pedidasLasPaginas = 0;
    QCoro::Task<std::optional<qint64>> paginasDelInforme(qint64, qint64) const override {
        // QCoro tasks start running when called, so the count goes up at the call itself, whether
        // or not the result is awaited.
        ++pedidasLasPaginas;
        // This 3 comes back in the report test, as "3 páginas" on the card and as the value handed
        // to the opening callback.
        co_return 3;
    }
};

// Words of four letters and a space: a space every fifth character.
QString palabras(qsizetype largo) {
    // Spaces sit at positions 4, 9, 14 and so on. The last word may be cut, as palabras(3) is
    // "abc", while a multiple of five ends in a space. Zero gives an empty string, as the loop
    // never runs.
    QString t;
    while (t.size() < largo)
        t += u"abcd "_s;
    return t.left(largo);
}

// Each message made here has the same id and turn, so passing a second one to poner() stands for
// the same answer at a later moment. Only the state and the text vary; a test sets other fields on
// the returned copy.
ChatMensaje respuesta(EstadoDelTurno estado, const QString &texto = {}) {
    ChatMensaje m;
    m.id = u"r-1-1"_s;
    m.quien = ChatQuien::tavia;
    m.estado = estado;
    m.texto = texto;
    m.idConversacionTurno = 1;
    return m;
}

ChatLectura lectura(const QString &tipo, const QString &datos) {
    return ChatLectura{tipo, svc::Json::decode(datos)};
}

// Gathers the texts of the Texto widgets at any depth below w, leaving out w itself. Hidden ones
// are included, so finding a text here does not prove that it is on screen. w must not be null.
QStringList textosDe(QWidget *w) {
    QStringList r;
    for (const Texto *t : w->findChildren<Texto *>())
        r.append(t->texto());
    return r;
}

// Calls `alVer` for each event of one type on the watched objects.
class ContadorDeEventos : public QObject {
public:
    // The callback must hold a function: it is called without a check, and an empty std::function
    // throws. What it captures by reference has to outlive the filter's use.
    ContadorDeEventos(QEvent::Type tipo, std::function<void()> alVer)
        : _tipo(tipo), _alVer(std::move(alVer)) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == _tipo)
            _alVer();
        // False lets the event go on to the watched object, so counting does not change what is
        // being tested.
        return false;
    }

private:
    QEvent::Type _tipo;
    std::function<void()> _alVer;
};

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// fills the rows for the test of the same name, which then runs once per row.
class PruebaChatRespuesta : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The cast holds because QTEST_MAIN creates a QApplication
    // in a program built with Qt Widgets.
    void initTestCase() { instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance())); }
    // Runs before each test and each data row. A failed QCOMPARE or QVERIFY returns at once and
    // skips the reset at the end of a test, so without this a failure would leave reduced motion
    // on for the tests after it.
    void init() { plataforma::Apariencia::instancia().forzarMenosMovimiento(false); }

    void elCorte_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("pintado");
        QTest::addColumn<qint64>("dt");
        QTest::addColumn<int>("corte");
        // 1,200 missing, a frame 16 ms on: 32 characters, then the rest of their word.
        QTest::newRow("1200 faltan") << palabras(1200) << 0 << qint64(16) << 34;
        // 60 missing: the ceiling of 1.6 is 2; 15 missing: 0.4, raised to the floor of 2.
        QTest::newRow("60 faltan") << palabras(60) << 0 << qint64(16) << 4;
        // Both short rows aim at position 2, which is inside "abcd", and so move on to the space
        // at 4.
        QTest::newRow("15 faltan") << palabras(15) << 0 << qint64(16) << 4;
        // 600 missing over 16 ms gives 16 characters, in the same proportion as the rows above:
        // 600 + 16 = 616, and the next space is at 619.
        QTest::newRow("desde la mitad") << palabras(1200) << 600 << qint64(16) << 619;
        // With no time elapsed the step would be zero; the floor of 2 still applies, so the first
        // frame already shows a word.
        QTest::newRow("primer cuadro") << palabras(1200) << 0 << qint64(0) << 4;
        // With no space left to stop at, the cut goes to the end of the text.
        QTest::newRow("sin espacio detrás") << u"abcdefghij"_s << 0 << qint64(0) << 10;
        // The goal of 2 falls on the line break, which does not count as a stop; the cut goes on
        // to the space at 5.
        QTest::newRow("un salto no corta la palabra") << u"ab\ncd ef"_s << 0 << qint64(0) << 5;
        // Ten characters are missing and 600 ms have passed; the result is held to the text's
        // length, 40.
        QTest::newRow("la meta pasa el final") << palabras(40) << 30 << qint64(600) << 40;
        QTest::newRow("ya está todo") << palabras(20) << 20 << qint64(16) << 20;
    }
    void elCorte() {
        QFETCH(QString, texto);
        QFETCH(int, pintado);
        QFETCH(qint64, dt);
        QFETCH(int, corte);
        // The qualified name is needed because QFETCH declares a local variable called corte,
        // which hides the function. The painted text is taken from the text itself, so in these
        // rows it is always a prefix of it.
        QCOMPARE(tavia::chat::corte(texto, QStringView(texto).left(pintado), dt), corte);
    }

    // "chau" is not the start of "hola mundo", so there is no position to continue from and the
    // cut is the full length, 10. The widget itself behaves differently when its text is replaced:
    // it starts the reveal over.
    void unTextoQueNoSigueAlPintadoSeMuestraEntero() { QCOMPARE(corte(u"hola mundo"_s, u"chau"_s, 16), 10); }

    void laDuracion_data() {
        QTest::addColumn<qint64>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0") << qint64(0) << u"0 s"_s;
        QTest::newRow("59") << qint64(59) << u"59 s"_s;
        QTest::newRow("60") << qint64(60) << u"1 m 0 s"_s;
        // 125 s is two whole minutes and 5 s over. From 60 s on both units are written, even when
        // the seconds are 0.
        QTest::newRow("125") << qint64(125) << u"2 m 5 s"_s;
    }
    void laDuracion() {
        QFETCH(qint64, segundos);
        QFETCH(QString, texto);
        QCOMPARE(duracion(segundos), texto);
    }

    // The same instant serves as base and as "now", so the results don't depend on how long the
    // test takes. A start 30 s ahead is held at 0, 1999 ms count as 1 because part seconds are
    // dropped, and no start gives no value rather than 0.
    void unaEsperaEnElFuturoCuentaCero() {
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        QCOMPARE(segundosDesde(ahora.addSecs(30), ahora), std::optional<qint64>(0));
        QCOMPARE(segundosDesde(ahora.addMSecs(-1999), ahora), std::optional<qint64>(1));
        QCOMPARE(segundosDesde(std::nullopt, ahora), std::nullopt);
    }

    // Which parts a bubble shows in each state of its turn.
    void lasPartes_data() {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("enEspera");
        QTest::addColumn<bool>("retirado");
        QTest::addColumn<bool>("sinConexion");
        QTest::addColumn<QStringList>("partes");
        const int curso = int(EstadoDelTurno::curso);
        const int listo = int(EstadoDelTurno::listo);
        // The "## Informe · " heading is what makes a text a report here: the rows that use it
        // expect the report parts in place of "texto".
        const QString informe = u"## Informe · Liquidación\n\nTexto del informe."_s;
        QTest::newRow("en espera") << curso << QString() << true << false << false
                                   << QStringList{u"espera"_s};
        QTest::newRow("pensando") << curso << QString() << false << false << false
                                  << QStringList{u"pensando"_s};
        QTest::newRow("escribiendo") << curso << u"Según el art. 188"_s << false << false << false
                                     << QStringList{u"texto"_s};
        // A turn whose paragraph was withdrawn has no text again, so it goes back to thinking,
        // with the notice below.
        QTest::newRow("retiró un párrafo")
            << curso << QString() << false << true << false << QStringList{u"pensando"_s, u"retirado"_s};
        QTest::newRow("sin conexión")
            << curso << u"Según"_s << false << false << true << QStringList{u"conexion"_s, u"texto"_s};
        // The half-written text is not shown after a failure, unlike in a stopped turn, which
        // keeps what was written.
        QTest::newRow("falló") << int(EstadoDelTurno::fallo) << u"Texto a medias"_s << false << false << false
                               << QStringList{u"fallo"_s};
        // The message's text is the notice itself here, so there is no separate "texto" part.
        QTest::newRow("sin acceso") << int(EstadoDelTurno::acceso) << u"Tu plan no incluye el asistente."_s
                                    << false << false << false << QStringList{u"acceso"_s};
        QTest::newRow("detenida") << int(EstadoDelTurno::detenido) << u"Lo escrito"_s << false << false
                                  << false << QStringList{u"texto"_s, u"detenido"_s};
        QTest::newRow("lista") << listo << u"Una respuesta."_s << false << false << false
                               << QStringList{u"texto"_s, u"fuentes"_s, u"acciones"_s};
        QTest::newRow("informe en curso")
            << curso << informe << false << false << false << QStringList{u"preparando"_s};
        // The preparation part stays above the card once the report is done, and there is no
        // "fuentes" part as in an ordinary answer.
        QTest::newRow("informe listo") << listo << informe << false << false << false
                                       << QStringList{u"preparando"_s, u"informe"_s, u"acciones"_s};
    }
    void lasPartes() {
        QFETCH(int, estado);
        QFETCH(QString, texto);
        QFETCH(bool, enEspera);
        QFETCH(bool, retirado);
        QFETCH(bool, sinConexion);
        QFETCH(QStringList, partes);
        ChatDePrueba chat;
        ChatMensaje m = respuesta(EstadoDelTurno(estado), texto);
        if (enEspera)
            m.esperaDesde = QDateTime::currentDateTimeUtc();
        m.retirado = retirado;
        ChatRespuesta v(chat, {.mensaje = m, .idConversacion = 1, .sinConexion = sinConexion});
        // Compares the lists in order, so a part that moves up or down fails just as a missing one
        // does.
        QCOMPARE(v.partes(), partes);
        // The one-second tick lives exactly while the turn runs.
        QCOMPARE(v.conSegundero(), estado == int(EstadoDelTurno::curso));
    }

    // When the turn ends the sources and the actions come under the answer's text, which stays:
    // hiding it and showing it again would walk every widget of a long answer in one go.
    void laParteQueQuedaNoSeOcultaOtraVez() {
        // With reduced motion the text is whole at once, so no reveal is in progress when the turn
        // ends and only the change of parts is measured.
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        ChatDePrueba chat;
        const QString texto = u"Según el art. 188 del Código del Trabajo."_s;
        ChatRespuesta v(chat, {.mensaje = respuesta(EstadoDelTurno::curso, texto)});
        v.resize(600, 400);
        v.show();
        QVERIFY(v.texto()->isVisible());
        int ocultada = 0;
        // Declared after the widget and the counter, so it is destroyed first and Qt drops the
        // filter; the widget's own teardown is not counted.
        ContadorDeEventos contador(QEvent::Hide, [&] { ++ocultada; });
        v.texto()->installEventFilter(&contador);
        v.poner({.mensaje = respuesta(EstadoDelTurno::listo, texto)});
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE(v.partes(), (QStringList{u"texto"_s, u"fuentes"_s, u"acciones"_s}));
        QVERIFY(v.texto()->isVisible());
        QCOMPARE(ocultada, 0);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(false);
    }

    void losAvisosSoloOfrecenRepetirCuandoSePuede() {
        ChatDePrueba chat;
        int repetidas = 0;
        ChatRespuesta v(chat, {.mensaje = respuesta(EstadoDelTurno::fallo, u"x"_s)});
        QVERIFY(!v.enlaceDelAviso()); // another question is being answered
        // poner() replaces the whole set of data, so the retry callback has to come with it. Its
        // presence is what makes the link appear; the message is the same as before.
        v.poner({.mensaje = respuesta(EstadoDelTurno::fallo, u"x"_s), .alReintentar = [&] { ++repetidas; }});
        QVERIFY(v.enlaceDelAviso());
        v.enlaceDelAviso()->pulsar();
        QCOMPARE(repetidas, 1);
    }

    // A new answer is revealed word by word, always ending before a space or at the end; an answer
    // loaded whole shows whole.
    void laRevelacion() {
        ChatDePrueba chat;
        // 1500 is a multiple of five, so the repeated part ends in a space and "fin" is a word of
        // its own, with no space after it. The last step must therefore stop at the end of the
        // text.
        const QString texto = palabras(1500) + u"fin"_s;
        ChatRespuesta v(chat, {.mensaje = respuesta(EstadoDelTurno::curso)});
        QVERIFY(!v.revelando());
        v.poner({.mensaje = respuesta(EstadoDelTurno::curso, texto)});
        QVERIFY(v.revelando());
        QVERIFY(v.textoMostrado().size() < texto.size());
        QStringList vistos;
        // The lambda is called between turns of the event loop and records each different text it
        // finds. It may miss some steps, so the checks below ask for more than three texts, not
        // for an exact number.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QString t = v.textoMostrado();
                if (vistos.isEmpty() || vistos.last() != t)
                    vistos.append(t);
                return !v.revelando();
            },
            5000));
        QCOMPARE(v.textoMostrado(), texto);
        QVERIFY(vistos.size() > 3);
        for (const QString &t : std::as_const(vistos)) {
            QVERIFY(texto.startsWith(t));
            // The length is compared first: at() must not be called with the text's own size,
            // which is out of range.
            QVERIFY(t.isEmpty() || t.size() == texto.size() || texto.at(t.size()) == u' ');
        }
        ChatRespuesta cargada(chat, {.mensaje = respuesta(EstadoDelTurno::listo, texto)});
        QCOMPARE(cargada.textoMostrado(), texto);
        QVERIFY(!cargada.revelando());
    }

    void unTextoLimpiadoSeRevelaDesdeElPrincipio() {
        ChatDePrueba chat;
        ChatRespuesta v(chat, {.mensaje = respuesta(EstadoDelTurno::curso)});
        v.poner({.mensaje = respuesta(EstadoDelTurno::curso, palabras(3000))});
        // More than 100 characters must be on show before the text is replaced; otherwise the
        // check for fewer than 100 afterwards would not tell a restart from a reveal that had
        // barely begun.
        QVERIFY(QTest::qWaitFor([&] { return v.textoMostrado().size() > 100; }, 5000));
        const QString otro = u"Otra cosa distinta "_s + palabras(2000);
        v.poner({.mensaje = respuesta(EstadoDelTurno::curso, otro)});
        // Checked right after poner(), without running the event loop: nothing of the old text may
        // remain, not even for one frame.
        QVERIFY(otro.startsWith(v.textoMostrado()));
        QVERIFY(v.textoMostrado().size() < 100);
    }

    void conMenosMovimientoSeMuestraTodo() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        ChatDePrueba chat;
        ChatRespuesta v(chat, {.mensaje = respuesta(EstadoDelTurno::curso)});
        const QString texto = palabras(900);
        v.poner({.mensaje = respuesta(EstadoDelTurno::curso, texto)});
        QCOMPARE(v.textoMostrado(), texto);
        QVERIFY(!v.revelando());
        plataforma::Apariencia::instancia().forzarMenosMovimiento(false);
    }

    // The reload at the end of a turn gives new records of the same values: the sources are not
    // worked out, nor asked of the cache, again; a real change is.
    void lasFuentesSeComparanPorValor() {
        ChatDePrueba chat;
        // Builds a separate message on each call, so two calls with the same oficio give equal
        // values in different objects. A comparison by identity would work the sources out a
        // second time.
        const auto mensaje = [](const QString &oficio) {
            ChatMensaje m = respuesta(EstadoDelTurno::listo, u"Según la consulta 917."_s);
            m.lecturas = {lectura(u"leer_consulta"_s, u"{\"id_consulta\": 917}"_s)};
            m.enlaces = QList<EnlaceComprobado>{};
            RotulosDelTurno r;
            r.consultas.append({u"SRI"_s, 917, oficio});
            m.rotulos = r;
            return m;
        };
        ChatRespuesta v(chat, {.mensaje = mensaje(u"917012020OGEC001"_s), .idConversacion = 1});
        QCOMPARE(v.calculosDeFuentes(), 1);
        // The text, the reading and the label all name consultation 917, and together they give a
        // single source.
        QCOMPARE(v.fuentes().size(), 1);
        v.poner({.mensaje = mensaje(u"917012020OGEC001"_s), .idConversacion = 1});
        QCOMPARE(v.calculosDeFuentes(), 1);
        // Only one label differs, in its last digit; text and readings are the same. That is
        // enough for a second calculation.
        v.poner({.mensaje = mensaje(u"917012020OGEC002"_s), .idConversacion = 1});
        QCOMPARE(v.calculosDeFuentes(), 2);
    }

    // An answer comes a piece at a time; its sources are always those of the text it has so far: a
    // "Fuentes" heading cut across two pieces, after the word in the prose, or in a text that
    // replaces the one before.
    void lasFuentesDeUnTextoQueCrece_data() {
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<bool>("conFuentes");
        const QString prosa = u"Según el art. 5 del Código del Trabajo, el plazo corre.\n\n"_s;
        const QString fuentes = u"## Fuentes\n- Art. 76 del Código Orgánico General de Procesos (COGEP)\n"
                                u"- Art. 188 del Código del Trabajo"_s;
        // The second piece stops inside the heading's word. The third, 30 characters of the list,
        // has the whole heading but ends inside "Código" in the first item, so that source must
        // change when the rest comes.
        QTest::newRow("el título cortado")
            << QStringList{prosa, prosa + u"## Fuen"_s, prosa + fuentes.left(30), prosa + fuentes} << true;
        QTest::newRow("la palabra antes en la prosa")
            << QStringList{u"Las fuentes del derecho.\n"_s, u"Las fuentes del derecho.\n"_s + prosa,
                           u"Las fuentes del derecho.\n"_s + prosa + fuentes}
            << true;
        QTest::newRow("el título en mayúsculas")
            << QStringList{prosa, prosa + u"## FUENTES\n- Art. 188 del Código del Trabajo"_s} << true;
        // The prose cites an article, yet no source is expected: without the heading, and with no
        // readings in the message, a citation alone does not count.
        QTest::newRow("sin fuentes") << QStringList{prosa, prosa + u"Más texto."_s} << false;
        QTest::newRow("otro texto") << QStringList{prosa + u"Nada más.\n"_s, u"Otra cosa.\n"_s,
                                                   u"Otra cosa.\n"_s + fuentes}
                                    << true;
        // The first text has sources and the second replaces it. Anything kept from the first
        // would show up as a source in the last two.
        QTest::newRow("otro texto sin ellas")
            << QStringList{prosa + fuentes, u"Otra cosa.\n"_s, u"Otra cosa.\nY más."_s} << false;
    }
    void lasFuentesDeUnTextoQueCrece() {
        QFETCH(QStringList, textos);
        QFETCH(bool, conFuentes);
        ChatDePrueba chat;
        ChatRespuesta v(chat, {.mensaje = respuesta(EstadoDelTurno::curso), .idConversacion = 1});
        for (const QString &texto : textos) {
            v.poner({.mensaje = respuesta(EstadoDelTurno::curso, texto), .idConversacion = 1});
            // A widget given the same text in one go is the reference. Comparing after each piece,
            // not just at the end, catches sources that are wrong only while the text is growing.
            const ChatRespuesta entera(
                chat, {.mensaje = respuesta(EstadoDelTurno::curso, texto), .idConversacion = 1});
            QCOMPARE(v.fuentes(), entera.fuentes());
        }
        QCOMPARE(!v.fuentes().isEmpty(), conFuentes);
    }

    // A finished report asks its page count once, and the card shows it.
    void elInformeCuentaSusPaginasUnaVez() {
        ChatDePrueba chat;
        ChatMensaje m = respuesta(EstadoDelTurno::curso, u"## Informe · Liquidación\n\nTexto."_s);
        ChatRespuesta v(chat, {.mensaje = m, .idConversacion = 7});
        // The text is already a report, but the turn is still running, so the pages are not asked
        // for yet.
        QCOMPARE(chat.pedidasLasPaginas, 0);
        m.estado = EstadoDelTurno::listo;
        // The subject differs from the "Liquidación" in the text's heading, so the card's title
        // below shows that the subject wins.
        m.informe = ChatInforme{u"Liquidación por despido"_s, u"Informe"_s};
        std::optional<qint64> abiertoCon;
        const auto abrir = [&](std::optional<qint64> p) { abiertoCon = p; };
        v.poner({.mensaje = m, .idConversacion = 7, .alAbrirElInforme = abrir});
        // The second, identical call comes before the event loop has run, and must not start
        // another request.
        v.poner({.mensaje = m, .idConversacion = 7, .alAbrirElInforme = abrir});
        QVERIFY(QTest::qWaitFor([&] { return v.paginas().has_value(); }, 2000));
        QCOMPARE(chat.pedidasLasPaginas, 1);
        QVERIFY(textosDe(v.tarjetaDelInforme())
                    .contains(u"Con las citas, la tabla y los fundamentos. A4 · 3 páginas"_s));
        QVERIFY(textosDe(v.tarjetaDelInforme()).contains(u"Informe · Liquidación por despido"_s));
        QCOMPARE(v.tarjetaDelInforme()->etiqueta(), u"Abrir el informe en PDF"_s);
        // Pressed only once the page count is in, so the callback gets 3 and not an empty value.
        v.tarjetaDelInforme()->pulsar();
        QCOMPARE(abiertoCon, std::optional<qint64>(3));
    }

    // An answer taller than a layout can hold (524,287 px): about a megabyte at the phone's width, in
    // the chat's list as the page lays it out. It keeps its whole height, and its last line is
    // reached at the list's end and drawn there.
    void unaRespuestaMasAltaQueUnaDisposicion() {
        // Each repetition ends in a blank line and so is a paragraph of its own, some three
        // thousand in all. The closing sentence becomes the last block, with a text found nowhere
        // else.
        QString texto;
        while (texto.size() < 1'000'000)
            texto +=
                u"Según el art. 188 del Código del Trabajo, el empleador que despida intempestivamente al "
                u"trabajador deberá pagarle una indemnización que depende del tiempo de servicio, y la "
                u"Corte Nacional sostuvo que el despido puede probarse con cualquier medio admitido por "
                u"la ley, incluida la declaración de testigos.\n\n"_s;
        texto += u"Fin de la respuesta."_s;
        ChatDePrueba chat;
        ListaDelChat lista;
        auto *r = new ChatRespuesta(chat, {.mensaje = respuesta(EstadoDelTurno::listo, texto)});
        lista.burbujas()->addWidget(r);
        lista.resize(390, 760);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        QVERIFY(QTest::qWaitFor([&] { return !r->revelando(); }, 300000));
        TextoDeTavia *t = r->texto();
        // Height and width settle over several passes of the event loop, so the condition is
        // retried. The second half proves that the widget got all the height its text needs at
        // this width, not just more than the limit of 2^19 - 1.
        QTRY_VERIFY(t->height() > 524287 && t->height() == t->heightForWidth(t->width()));
        QScrollBar *barra = lista.verticalScrollBar();
        barra->setValue(barra->maximum());
        // The blocks that come into view are made as they come, over a few turns. Measured, they may
        // make the answer shorter than it was estimated: the list's end then comes up to meet its
        // end, and the blocks that come into view there are made in turn.
        QVERIFY(QTest::qWaitFor([&] { return !r->revelando() && t->hecho(t->bloques() - 1); }, 60000));
        QCoreApplication::processEvents();
        QWidget *ultimo = t->bloque(t->bloques() - 1);
        QVERIFY(ultimo);
        QCOMPARE(t->textoDelBloque(t->bloques() - 1), u"Fin de la respuesta."_s);
        // Maps the block's corner to the viewport's coordinates, so the rectangle already takes
        // the scroll position into account. The viewport must be an ancestor of the block for
        // mapTo() to work.
        const QRect enLaVista(ultimo->mapTo(lista.viewport(), QPoint()), ultimo->size());
        QVERIFY2(lista.viewport()->rect().contains(enLaVista),
                 qPrintable(u"%1 %2"_s.arg(enLaVista.y()).arg(enLaVista.height())));
        // Lying inside the viewport is only geometry. This also requires that the block is not
        // hidden or clipped away by a parent, and the next check that its text is really painted.
        QVERIFY(!ultimo->visibleRegion().isEmpty());
        QCOMPARE(pruebas::textosDibujados(*ultimo), QStringList{u"Fin de la respuesta."_s});
    }

    void elTituloDelInforme_data() {
        QTest::addColumn<QString>("asunto");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        // The rows drop one origin at a time: subject first, then title, then what follows
        // "Informe · " in the text's heading, and an empty string when there is none.
        QTest::newRow("asunto") << u"A"_s << u"T"_s << u"## Informe · S"_s << u"A"_s;
        QTest::newRow("título") << QString() << u"T"_s << u"## Informe · S"_s << u"T"_s;
        QTest::newRow("del texto") << QString() << QString() << u"## Informe · S"_s << u"S"_s;
        QTest::newRow("nada") << QString() << QString() << u"Hola"_s << QString();
    }
    void elTituloDelInforme() {
        QFETCH(QString, asunto);
        QFETCH(QString, titulo);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        ChatMensaje m = respuesta(EstadoDelTurno::listo, texto);
        // With both empty the message has no report record at all, so the last two rows test its
        // absence. The title row does have a record, with an empty subject that must be passed
        // over.
        if (!asunto.isEmpty() || !titulo.isEmpty())
            m.informe = ChatInforme{asunto, titulo};
        QCOMPARE(tituloDelInforme(m), esperado);
    }
};

QTEST_MAIN(PruebaChatRespuesta)
#include "prueba_chat_respuesta.moc"
