// The form helper: busy from the start of an action to its end whichever way it ends, no second run
// meanwhile, nothing touched once its owner is gone, and the error brought into view.
#include "common/para_pruebas.h"
#include "piezas/boton_magenta.h"
#include "piezas/formulario.h"
#include "runtime/errores.h"

#include <QFuture>
#include <QLabel>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using tavia::EnvioDeFormulario;

namespace {

// The future comes by value so that the coroutine keeps its own copy while suspended. An exception
// stored in it is rethrown by co_await and so reaches whoever awaits the task.
QCoro::Task<int> esperar(QFuture<int> f) {
    co_return co_await f;
}
QCoro::Task<int> ya(int v) {
    co_return v;
}

// A call the test answers when it wants.
struct Pendiente {
    Pendiente() { promesa.start(); }
    // Not a coroutine itself: the count rises the moment the helper makes the call, so a test can
    // tell at once whether a second send got through.
    QCoro::Task<int> llamada() {
        ++llamadas;
        return esperar(promesa.future());
    }
    // Good for one answer: after finish() the promise takes no more results, so a further run
    // needs a new Pendiente.
    void responder(int v) {
        promesa.addResult(v);
        promesa.finish();
    }
    void fallar() {
        promesa.setException(std::make_exception_ptr(std::runtime_error("sin conexión")));
        promesa.finish();
    }
    QPromise<int> promesa;
    int llamadas = 0;
};

// A form with one button and its error, drawn from the helper's state.
struct Forma : QWidget {
    // The pintar callback uses boton, which is created in the body, after envio; it must therefore
    // not be called while envio is still being built.
    Forma()
        : envio(this,
                {.error = [this](std::optional<QString> e) { error = std::move(e); },
                 .pintar = [this] { envio.ponerBoton(boton, u"Enviando…"_s, u"Enviar"_s, true, [] {}); },
                 .aviso = [] { return nullptr; }}) {
        boton = new tavia::BotonMagenta(
            u"Enviar"_s, [] {}, 12, 14, 15, this);
    }
    tavia::BotonMagenta *boton;
    // Starts with an old error, to tell a send that was ignored (it stays) from one that began (it
    // is cleared).
    std::optional<QString> error = u"Un error de antes."_s;
    // Being the last member, it is destroyed first, while the error and the button its callbacks
    // use still exist.
    EnvioDeFormulario envio;
};

enum Caso { aceptada, rechazada, fallaLaLlamada, fallaAlResponder, rechazadaTrasEsperar };

} // namespace

class PruebaFormulario : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { svc::paraPruebas::reiniciarErrores(); }
    // Runs after each row, even one that failed half-way, and drops the capturing lambda, which
    // holds a reference to the local list of a test that has ended.
    void cleanup() { svc::paraPruebas::capturarErrores({}); }
    void ocupadoHastaElFinal_data();
    void ocupadoHastaElFinal();
    void nadaTrasCerrarse_data();
    void nadaTrasCerrarse();
    void errorALaVista_data();
    void errorALaVista();
};

void PruebaFormulario::ocupadoHastaElFinal_data() {
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("error"); // none when empty
    // Lines expected in the error record: one when something throws, none for a rejection, which
    // is an ordinary answer.
    QTest::addColumn<int>("anotadas");
    QTest::newRow("aceptada") << int(aceptada) << QString() << 0;
    QTest::newRow("rechazada") << int(rechazada) << u"El código no es correcto."_s << 0;
    QTest::newRow("falla la llamada") << int(fallaLaLlamada) << u"No pudimos enviarlo."_s << 1;
    QTest::newRow("falla al responder") << int(fallaAlResponder) << u"No pudimos enviarlo."_s << 1;
    QTest::newRow("rechazada tras esperar")
        << int(rechazadaTrasEsperar) << u"El código no es correcto."_s << 0;
}

void PruebaFormulario::ocupadoHastaElFinal() {
    QFETCH(int, caso);
    QFETCH(QString, error);
    QFETCH(int, anotadas);
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&lineas](const QString &l) { lineas.append(l); });
    Forma f;
    Pendiente llamada;
    Pendiente segunda; // what an answer that needs a wait of its own waits for
    auto responder = [&](int v) -> std::optional<QString> {
        if (caso == fallaAlResponder)
            throw std::runtime_error("respuesta ilegible");
        if (v == 0)
            return u"El código no es correcto."_s;
        return std::nullopt;
    };
    // Covers both shapes of handler, plain and coroutine, and both shapes of the last argument, a
    // fixed text and a function that turns the exception into one.
    auto enviar = [&](bool listo) {
        if (caso == rechazadaTrasEsperar)
            return f.envio.enviar(
                listo, [&] { return llamada.llamada(); },
                [&](int v) -> QCoro::Task<std::optional<QString>> {
                    // After the wait the captures are read through the lambda object, so the
                    // helper has to keep that object alive until the coroutine ends. With 0 from
                    // both promises, v + w is 0 and the answer is a rejection.
                    const int w = co_await esperar(segunda.promesa.future());
                    co_return responder(v + w);
                },
                u"No pudimos enviarlo."_s);
        return f.envio.enviar(
            listo, [&] { return llamada.llamada(); }, responder,
            [](std::exception_ptr) { return u"No pudimos enviarlo."_s; });
    };

    enviar(false); // the input is not complete
    QCOMPARE(llamada.llamadas, 0);
    QVERIFY(!f.envio.ocupado());
    QCOMPARE(f.error, std::optional<QString>(u"Un error de antes."_s));

    // Busy state, button text and cleared error are checked with no event loop in between: all of
    // it must happen before enviar returns.
    enviar(true);
    QVERIFY(f.envio.ocupado());
    QCOMPARE(f.boton->texto(), u"Enviando…"_s);
    QVERIFY(!f.boton->tieneAccion());
    QVERIFY(!f.error);
    enviar(true); // busy: ignored
    QCOMPARE(llamada.llamadas, 1);

    if (caso == fallaLaLlamada)
        llamada.fallar();
    else
        llamada.responder(caso == aceptada ? 1 : 0);
    if (caso == rechazadaTrasEsperar) {
        QTest::qWait(20);
        QVERIFY(f.envio.ocupado()); // still busy while the answer is being read
        segunda.responder(0);
    }
    // The resumed coroutine runs from the event loop, so the end has to be waited for.
    QTRY_VERIFY(!f.envio.ocupado());
    QCOMPARE(f.error.value_or(QString()), error);
    QCOMPARE(f.boton->texto(), u"Enviar"_s);
    QVERIFY(f.boton->tieneAccion());
    QCOMPARE(lineas.size(), anotadas);

    // And it runs again.
    Pendiente otra;
    // The handler still follows caso, so it throws again in that row; what counts here is that the
    // form is free to start and ends idle.
    f.envio.enviar(
        true, [&] { return otra.llamada(); }, responder, u"No pudimos enviarlo."_s);
    QCOMPARE(otra.llamadas, 1);
    otra.responder(1);
    QTRY_VERIFY(!f.envio.ocupado());
}

void PruebaFormulario::nadaTrasCerrarse_data() {
    QTest::addColumn<int>("cuando"); // 0 during the call, 1 while the answer waits, 2 by what the answer did
    QTest::newRow("durante la llamada") << 0;
    QTest::newRow("mientras se lee la respuesta") << 1;
    QTest::newRow("por lo que hizo la respuesta") << 2;
}

// The helper is kept apart from its owner here, so that whatever it did after the owner went would
// show in the counts instead of touching freed memory.
void PruebaFormulario::nadaTrasCerrarse() {
    QFETCH(int, cuando);
    // Deleted by hand exactly once per row, at the point that cuando names.
    auto *dueno = new QWidget;
    int errores = 0;
    int pintadas = 0;
    int respuestas = 0;
    EnvioDeFormulario envio(dueno, {.error = [&](std::optional<QString>) { ++errores; },
                                    .pintar = [&] { ++pintadas; },
                                    .aviso = [] { return nullptr; }});
    Pendiente llamada;
    Pendiente segunda;
    if (cuando == 2)
        envio.enviar(
            true, [&] { return llamada.llamada(); },
            [&](int) -> std::optional<QString> {
                ++respuestas;
                // The owner goes while its own handler is running; the text returned next must be
                // dropped instead of shown.
                delete dueno;
                return u"No llega a verse."_s;
            },
            u"x"_s);
    else
        envio.enviar(
            true, [&] { return llamada.llamada(); },
            [&](int) -> QCoro::Task<std::optional<QString>> {
                ++respuestas;
                co_await esperar(segunda.promesa.future());
                co_return u"No llega a verse."_s;
            },
            u"x"_s);
    // Starting paints the busy state and clears the error, one call each. Neither count may move
    // again, although an ordinary ending would paint once more.
    QCOMPARE(pintadas, 1);
    QCOMPARE(errores, 1);

    if (cuando == 0)
        delete dueno;
    llamada.responder(1);
    if (cuando == 1) {
        // Waits until the handler has been entered, so that the deletion falls between the two
        // answers.
        QTRY_COMPARE(respuestas, 1);
        delete dueno;
        segunda.responder(1);
    }
    // Nothing should happen, and that can't be polled for, so a fixed time is allowed for any late
    // callback.
    QTest::qWait(50);
    QCOMPARE(respuestas, cuando == 0 ? 0 : 1);
    QCOMPARE(pintadas, 1);
    QCOMPARE(errores, 1);
}

void PruebaFormulario::errorALaVista_data() {
    QTest::addColumn<bool>("debajo");  // the error sits under the fields, else over them
    QTest::addColumn<bool>("alFinal"); // scrolled down to the end before sending
    QTest::addColumn<bool>("rechazada");
    QTest::addColumn<bool>("seMueve");
    QTest::newRow("debajo, fuera de la vista") << true << false << true << true;
    QTest::newRow("encima, fuera de la vista") << false << true << true << true;
    QTest::newRow("ya a la vista") << false << false << true << false;
    QTest::newRow("sin error") << true << false << false << false;
}

void PruebaFormulario::errorALaVista() {
    QFETCH(bool, debajo);
    QFETCH(bool, alFinal);
    QFETCH(bool, rechazada);
    QFETCH(bool, seMueve);
    QScrollArea area;
    area.resize(320, 240);
    area.setWidgetResizable(true);
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    auto *aviso = new QLabel;
    // A hidden label takes no room in the layout, so showing the error also moves the content; the
    // scroll has to reckon with the new positions.
    aviso->hide();
    auto *campos = new QWidget;
    campos->setFixedHeight(900);
    columna->addWidget(debajo ? campos : aviso);
    columna->addWidget(debajo ? aviso : campos);
    area.setWidget(contenido);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QScrollBar *barra = area.verticalScrollBar();
    barra->setValue(alFinal ? barra->maximum() : 0);
    const int antes = barra->value();

    EnvioDeFormulario envio(contenido, {.error =
                                            [aviso](std::optional<QString> e) {
                                                aviso->setText(e.value_or(QString()));
                                                aviso->setVisible(e.has_value());
                                            },
                                        .pintar = [] {},
                                        .aviso = [aviso] { return aviso; }});
    // Call and handler both finish without suspending, so the send is over when enviar returns and
    // the checks need no wait.
    envio.enviar(
        true, [] { return ya(1); },
        [rechazada](int) {
            return rechazada ? std::optional<QString>(u"Revise sus datos."_s) : std::nullopt;
        },
        u"x"_s);
    QVERIFY(!envio.ocupado());
    QCOMPARE(aviso->isVisible(), rechazada);
    if (seMueve) {
        const QRect caja(aviso->mapTo(area.viewport(), QPoint(0, 0)), aviso->size());
        QVERIFY(area.viewport()->rect().contains(caja));
    } else {
        QCOMPARE(barra->value(), antes);
    }
}

QTEST_MAIN(PruebaFormulario)
#include "prueba_formulario.moc"
