/*
 * Drives the navigator, its detail pages and the route openers through a real window with
 * synthetic keys and clicks, then checks what a user would notice: page count, back label,
 * keyboard focus, clipboard text. A test that needs a window builds its own Escena, opens
 * something from the field on its root page, lets pending events run with asentar() and inspects
 * the top page. Tests with a matching _data slot run once per row of that table, reading its
 * columns by name through QFETCH. Installed route factories and the capture hooks live outside the
 * test object, so cleanup() resets them after each run.
 */
#include "common/para_pruebas.h"
#include "piezas/abrir.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/hoja.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "plataforma/apariencia.h"
#include "runtime/errores.h"
#include "tema/tema.h"

#include "esperar.h"

#include <memory>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

// Test columns travel through Qt's meta-type system, and this lets a callable be one. The macro
// specialises a Qt template, so it has to stay at global scope, outside the anonymous namespace
// below, and ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(std::function<void(QWidget *)>)

namespace {

// A shown window holding a navigator whose root page has one text field. The unique_ptr owns the
// window, and the raw pointers refer to widgets placed under it, so they must not be deleted by
// hand or used after the Escena is gone. The default size is narrow, 390 by 844; tests that depend
// on width or on the height of the first screen pass their own.
struct Escena {
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
    Navegador *navegador = nullptr;
    QLineEdit *campoDeRaiz = new QLineEdit;
    explicit Escena(QSize tamano = {390, 844}) {
        auto *capa = new QVBoxLayout(ventana.get());
        capa->setContentsMargins(0, 0, 0, 0);
        auto *raiz = new QWidget;
        (new QVBoxLayout(raiz))->addWidget(campoDeRaiz);
        navegador = new Navegador(raiz, ventana.get());
        capa->addWidget(navegador);
        ventana->resize(tamano);
        ventana->show();
        // QApplication::focusWidget() only reports a widget of the active window, and many tests
        // compare against it, so the window is activated here as well as shown.
        QApplication::setActiveWindow(ventana.get());
        QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
    }
    // Null when the current page is not a PantallaDeDetalle, as on the root, which is a plain
    // QWidget. Callers dereference the result directly, so use it only once a detail page has been
    // pushed.
    PantallaDeDetalle *arriba() const { return qobject_cast<PantallaDeDetalle *>(navegador->actual()); }
};

// Builds a page with no parent: whoever calls it must hand it to a navigator or own it. The
// volverA text "Normativa" is the back label the page falls back on when its opener gives none.
// With no ancho the page picks its own column width.
PantallaDeDetalle *detalle(const QString &titulo = u"Resolución 12"_s,
                           std::optional<qreal> ancho = std::nullopt) {
    QList<QWidget *> hijos;
    hijos.append(new TextoDeFallo(u"No se pudo cargar."_s));
    return new PantallaDeDetalle(
        OpcionesDeDetalle{
            .titulo = titulo, .seleccionable = true, .anchoMaximo = ancho, .volverA = u"Normativa"_s},
        hijos);
}

QWidget *bloque(int alto) {
    auto *b = new QWidget;
    b->setFixedHeight(alto);
    return b;
}

// Flattens the labels under a widget into strings such as "NORMA=coip", in the order findChildren
// returns them, so one list comparison covers names, values, order and the absence of extra
// labels. A label without a value widget yields "NAME=" rather than being skipped.
QStringList valoresDeRotulos(QWidget *w) {
    QStringList r;
    for (Rotulo *ro : w->findChildren<Rotulo *>())
        r.append(ro->etiqueta()->texto() + u'=' + (ro->valor() ? ro->valor()->texto() : QString()));
    return r;
}

// Runs pending work to a standstill without returning to an event loop. Deferred deletions need
// their own explicit call, because the plain sendPostedEvents() leaves them queued while a test
// slot is still running; checks that a closed page is really gone depend on it. The three rounds
// are there because handling one event can post another, such as a layout request.
void asentar() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

// Qt Test calls the private slots in declaration order, leaving aside the fixture slots and the
// _data tables. The class has no fields, so one test can influence the next only through state
// kept elsewhere, such as the installed routes and the appearance settings.
class PruebaNavegacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. Dark mode off and reduced motion on are forced before the
    // look is installed on the application. QTEST_MAIN has already created a QApplication by then,
    // which is what makes the static_cast valid.
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarOscuro(false);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        plataforma::seguirAlEscritorio();
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }
    // Runs after every row, also when a check has failed and the test returned early. The hooks
    // and factories that tests install capture local variables by reference, so leaving one in
    // place past its test would leave it pointing at a dead stack frame.
    void cleanup() {
        svc::paraPruebas::capturarErrores({});
        paraPruebas::capturarAperturas({});
        paraPruebas::olvidarRutas();
    }

    // The visible label and the spoken one differ on purpose: the link shows the bare place, while
    // the accessible name says the whole phrase. Passing "el caso" shows "el caso" and speaks
    // "Volver al caso". The row without a label gets "Normativa" from the page's own volverA.
    void etiquetaDeVuelta_data() {
        QTest::addColumn<std::optional<QString>>("desde");
        QTest::addColumn<QString>("mostrada");
        QTest::addColumn<QString>("dicha");
        QTest::newRow("con etiqueta")
            << std::optional<QString>(u"Asistente IA"_s) << u"Asistente IA"_s << u"Volver a Asistente IA"_s;
        QTest::newRow("sin etiqueta: la propia")
            << std::optional<QString>() << u"Normativa"_s << u"Volver a Normativa"_s;
        QTest::newRow("con artículo: se contrae")
            << std::optional<QString>(u"el caso"_s) << u"el caso"_s << u"Volver al caso"_s;
    }
    void etiquetaDeVuelta() {
        QFETCH(std::optional<QString>, desde);
        QFETCH(QString, mostrada);
        QFETCH(QString, dicha);
        Escena e;
        abrir(e.campoDeRaiz, detalle(), desde);
        CabeceraDeDetalle *cabecera = e.arriba()->cabecera();
        QCOMPARE(cabecera->etiqueta(), mostrada);
        QCOMPARE(cabecera->vuelta()->texto(), mostrada);
        QCOMPARE(cabecera->vuelta()->accessibleName(), dicha);
    }

    // "a el" contracts to "al" before the article, and only there: not before a name that begins
    // with a capital "El", nor before a word that merely begins with "el".
    void vueltaAlLugar_data() {
        QTest::addColumn<QString>("lugar");
        QTest::addColumn<QString>("dicha");
        QTest::newRow("el artículo") << u"el artículo"_s << u"Volver al artículo"_s;
        QTest::newRow("el expediente") << u"el expediente"_s << u"Volver al expediente"_s;
        QTest::newRow("femenino") << u"la norma"_s << u"Volver a la norma"_s;
        QTest::newRow("nombre propio con El") << u"El Oro"_s << u"Volver a El Oro"_s;
        QTest::newRow("palabra que empieza por el") << u"elecciones"_s << u"Volver a elecciones"_s;
        // Alone, the word is not an article before a noun, so nothing contracts: the result is
        // "Volver a el", not "Volver al".
        QTest::newRow("solo el") << u"el"_s << u"Volver a el"_s;
        QTest::newRow("sin artículo") << u"Compendio"_s << u"Volver a Compendio"_s;
    }
    void vueltaAlLugar() {
        QFETCH(QString, lugar);
        QFETCH(QString, dicha);
        // The namespace is required: inside this class the bare name would find the test slot
        // etiquetaDeVuelta(), which takes no arguments. Other slots that share their name with the
        // function they test call it the same way.
        QCOMPARE(tavia::etiquetaDeVuelta(lugar), dicha);
    }

    // The label belongs to the navigator's route, not to the page widget. Changing it there
    // reaches the header at once, with no events processed in between, and a replacement page
    // shows it too although its own volverA says "Normativa". The count stays at 2, the root plus
    // one page, because replacing does not push.
    void etiquetaSeguidaAlCambiarYAlReemplazar() {
        Escena e;
        abrir(e.campoDeRaiz, detalle(), u"Compendio"_s);
        DeDonde *ruta = e.navegador->rutaActual();
        ruta->setDesde(u"el caso"_s);
        QCOMPARE(e.arriba()->cabecera()->etiqueta(), u"el caso"_s);
        // The next case replaces this one and keeps where the user came from.
        e.navegador->reemplazar(detalle(u"Causa siguiente"_s));
        asentar();
        QCOMPARE(e.navegador->paginas(), 2);
        QCOMPARE(e.arriba()->cabecera()->etiqueta(), u"el caso"_s);
    }

    void volver_data() {
        QTest::addColumn<QString>("como");
        QTest::newRow("Alt+Izquierda") << u"altIzquierda"_s;
        QTest::newRow("Esc") << u"esc"_s;
        QTest::newRow("botón atrás del ratón") << u"raton"_s;
        QTest::newRow("enlace de vuelta") << u"enlace"_s;
    }
    // Runs the same round trip for each way of going back. The QPointers become null when their
    // widget is destroyed, which lets the test tell a page that was deleted from a root field that
    // was merely hidden.
    void volver() {
        QFETCH(QString, como);
        Escena e;
        e.campoDeRaiz->setText(u"17230-2019-00123"_s);
        QPointer<QLineEdit> campo = e.campoDeRaiz;
        const QFuture<void> cerrada = abrir(e.campoDeRaiz, detalle(), u"Radar"_s);
        QPointer<PantallaDeDetalle> pagina = e.arriba();
        QVERIFY(!campo->isVisible());
        if (como == u"altIzquierda"_s || como == u"esc"_s) {
            pagina->setFocus();
            // Keys are sent to whichever widget holds the focus, as a real keyboard would, and to
            // the page itself only when nothing does. The page may pass its focus on to a control
            // inside, so the target is looked up after setFocus().
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : pagina.data(),
                            como == u"esc"_s ? Qt::Key_Escape : Qt::Key_Left,
                            como == u"esc"_s ? Qt::NoModifier : Qt::AltModifier);
        } else if (como == u"raton"_s) {
            // Pointer over the page's background while a field inside it has the focus.
            auto *nota = new QLineEdit(pagina);
            nota->show();
            nota->setFocus();
            QVERIFY(nota->hasFocus());
            QTest::mousePress(pagina, Qt::BackButton, {}, QPoint(50, 200));
            QTest::mouseRelease(pagina, Qt::BackButton, {}, QPoint(50, 200));
        } else {
            QTest::mouseClick(pagina->cabecera()->vuelta(), Qt::LeftButton);
        }
        // Checked before asentar() on purpose: the future returned by abrir() and the page count
        // must already have changed when the key or click has been delivered. Only the destruction
        // of the page may wait for the events processed afterwards.
        QVERIFY(cerrada.isFinished());
        QCOMPARE(e.navegador->paginas(), 1);
        asentar();
        QVERIFY(!pagina);
        // The page underneath was kept alive with its state.
        QVERIFY(campo && campo->isVisible());
        QCOMPARE(campo->text(), u"17230-2019-00123"_s);
        // On the root, the back action does nothing.
        QTest::keyClick(campo, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(e.navegador->paginas(), 1);
        QVERIFY(campo);
    }

    // A page pushed takes the keyboard, opened by keyboard or by the pointer, or put in place of
    // another: its first field that shows within its first screen, or else its first control (the
    // back link); a field that comes with the page's data, while the keyboard still waits where the
    // page put it, takes it then, so that what is typed goes there. Esc gives it back, with its
    // ring, to the control that opened the page.
    void elTecladoEnLaPagina_data() {
        QTest::addColumn<QString>(
            "campo");                      // where the page's field is: "arriba", "abajo", "luego", "ninguno"
        QTest::addColumn<QString>("como"); // "teclado", "puntero", "reemplazo"
        QTest::addColumn<bool>("alCampo"); // the field takes it, else the back link
        QTest::newRow("campo arriba") << u"arriba"_s << u"teclado"_s << true;
        QTest::newRow("campo arriba, por el puntero") << u"arriba"_s << u"puntero"_s << true;
        QTest::newRow("campo arriba, en lugar de otra") << u"arriba"_s << u"reemplazo"_s << true;
        QTest::newRow("campo bajo la primera pantalla") << u"abajo"_s << u"teclado"_s << false;
        QTest::newRow("campo que llega con los datos") << u"luego"_s << u"teclado"_s << true;
        QTest::newRow("sin campo") << u"ninguno"_s << u"teclado"_s << false;
    }
    void elTecladoEnLaPagina() {
        QFETCH(QString, campo);
        QFETCH(QString, como);
        QFETCH(bool, alCampo);
        Escena e(QSize(1180, 820));
        auto *boton = new Pulsable(
            nullptr, [] {}, u"Abrir"_s, 44);
        e.navegador->raiz()->layout()->addWidget(boton);
        boton->show();
        // Focus arrives as if by Tab, so the button starts out focused from the keyboard; the
        // check after Esc expects both the focus and its ring to come back.
        boton->setFocus(Qt::TabFocusReason);
        if (como == u"reemplazo"_s) {
            abrir(boton, detalle(u"Otra"_s));
            asentar();
            e.arriba()->cabecera()->vuelta()->setFocus(Qt::TabFocusReason);
        } else if (como == u"puntero"_s) {
            // Stands for opening by pointer: no control has the focus when abrir() is called with
            // the button as opener, and the page must still take the keyboard.
            boton->clearFocus();
        }
        QList<QWidget *> bloques;
        if (campo == u"abajo"_s) {
            auto *alto = new QWidget;
            // Taller than the 820 pixel window, so the field placed after it falls below the first
            // screen. The page must then leave it alone and focus its back link.
            alto->setFixedHeight(2000);
            bloques.append(alto);
        }
        auto *buscar = new QLineEdit;
        buscar->setAccessibleName(u"Buscar en la ley"_s);
        // A widget hidden explicitly stays hidden when its parent is shown. The field is therefore
        // part of the page from the start but cannot take focus until show() is called further
        // down, which plays the arrival of the data.
        if (campo == u"luego"_s)
            buscar->hide();
        // The field has no parent yet, so it must be freed here. The pointer dangles from now on:
        // every later use sits behind alCampo or the "luego" case, both false for this row, and
        // new code has to keep to that.
        if (campo == u"ninguno"_s)
            delete buscar;
        else
            bloques.append(buscar);
        bloques.append(new TextoDeFallo(u"Sin artículos."_s));
        auto *pagina = new PantallaDeDetalle({.titulo = u"Ley"_s, .volverA = u"Normativa"_s}, bloques);
        if (como == u"reemplazo"_s)
            e.navegador->reemplazar(pagina);
        else
            abrir(boton, pagina, u"Normativa"_s);
        asentar();
        EnlaceDeVuelta *vuelta = pagina->cabecera()->vuelta();
        if (campo == u"luego"_s) {
            QCOMPARE(QApplication::focusWidget(), vuelta);
            buscar->show();
            asentar();
        }
        QTRY_COMPARE(QApplication::focusWidget(), alCampo ? static_cast<QWidget *>(buscar) : vuelta);
        if (alCampo) {
            QTest::keyClicks(QApplication::focusWidget(), u"ley"_s);
            QCOMPARE(buscar->text(), u"ley"_s);
        } else {
            QVERIFY(vuelta->conAnillo());
        }
        // Only the keyboard rows check the way back. In the others the button had already lost the
        // focus before the page under test appeared, either cleared by hand or taken by the page
        // that was later replaced.
        if (como == u"teclado"_s) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(e.navegador->paginas(), 1);
            QTRY_COMPARE(QApplication::focusWidget(), boton);
            QVERIFY(boton->conAnillo());
        }
    }

    // A page or a sheet opened by a click gives the keyboard back, as it goes, to the tap target
    // clicked, though a click leaves the focus where it was (here, in a field); a key pressed after
    // the click takes that back: what the key opened gives it back where the key was pressed.
    void vueltaAlControlClicado_data() {
        QTest::addColumn<bool>("hoja");
        QTest::addColumn<bool>("teclaDespues");
        QTest::newRow("página") << false << false;
        QTest::newRow("hoja") << true << false;
        QTest::newRow("página abierta por una tecla tras un clic") << false << true;
        QTest::newRow("hoja abierta por una tecla tras un clic") << true << true;
    }
    void vueltaAlControlClicado() {
        QFETCH(bool, hoja);
        QFETCH(bool, teclaDespues);
        Escena e(QSize(1180, 820));
        // In the rows with a later key, the click must land on the button yet open nothing. What
        // opens then comes from Return in the field alone, so the two candidates for getting the
        // focus back are clearly apart.
        bool abre = !teclaDespues;
        const auto abrirAlgo = [&e, hoja](QWidget *desde) {
            if (hoja)
                (void)explicarEnHoja(desde, u"Cuenta las causas del tribunal."_s, u"Tribunal"_s);
            else
                abrir(desde, detalle(u"Causas"_s), u"Normativa"_s);
        };
        auto *boton = new Pulsable(
            bloque(44),
            [&] {
                // The opener passed is the root page, not the button. The button can therefore get
                // the keyboard back only because the click on it was noticed, not because it was
                // named as the opener.
                if (abre)
                    abrirAlgo(e.navegador->raiz());
            },
            u"Ver las causas"_s, 44);
        e.navegador->raiz()->layout()->addWidget(boton);
        boton->show();
        QObject::connect(e.campoDeRaiz, &QLineEdit::returnPressed, e.campoDeRaiz,
                         [&] { abrirAlgo(e.campoDeRaiz); });
        asentar();
        e.campoDeRaiz->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(boton, Qt::LeftButton, {}, boton->rect().center());
        if (teclaDespues) {
            abre = true;
            QCOMPARE(QApplication::focusWidget(), e.campoDeRaiz);
            // The letter is merely typed into the field and opens nothing; Return then fires
            // returnPressed, which opens the page or the sheet with the field as opener.
            QTest::keyClick(e.campoDeRaiz, Qt::Key_A);
            QTest::keyClick(e.campoDeRaiz, Qt::Key_Return);
        }
        asentar();
        // What opened has the keyboard.
        QCOMPARE(e.navegador->paginas(), hoja ? 1 : 2);
        // A sheet does not count as a navigator page, so in its rows the count stays at 1 and
        // cannot show that anything opened. The focus having left both the field and the button is
        // what proves it.
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != e.campoDeRaiz &&
                QApplication::focusWidget() != boton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        asentar();
        QCOMPARE(e.navegador->paginas(), 1);
        QTRY_COMPARE(QApplication::focusWidget(),
                     teclaDespues ? static_cast<QWidget *>(e.campoDeRaiz) : boton);
        if (!teclaDespues)
            QVERIFY(boton->conAnillo());
    }

    // Esc in a menu or a dialog opened from a page closes that, never the page under it.
    void escEnUnMenuOUnDialogo_data() {
        QTest::addColumn<bool>("menu");
        QTest::newRow("menú") << true;
        QTest::newRow("diálogo") << false;
    }
    void escEnUnMenuOUnDialogo() {
        QFETCH(bool, menu);
        Escena e;
        abrir(e.campoDeRaiz, detalle());
        QPointer<PantallaDeDetalle> pagina = e.arriba();
        QWidget *encima = nullptr;
        if (menu) {
            auto *m = new QMenu(pagina);
            m->addAction(u"Guardar una copia…"_s);
            m->popup(pagina->mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(m));
            encima = m;
        } else {
            auto *d = new QDialog(pagina);
            d->show();
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            encima = d;
        }
        // Closing may hide the widget or destroy it. The QPointer covers both: the last check
        // passes when it has become null or when the widget is no longer visible.
        QPointer<QWidget> cerrable(encima);
        QTest::keyClick(encima, Qt::Key_Escape);
        asentar();
        QCOMPARE(e.navegador->paginas(), 2);
        QVERIFY(pagina);
        QTRY_VERIFY(!cerrable || !cerrable->isVisible());
    }

    void soloElNavegadorVisible() {
        // Two destinations, each with a pushed page; only the one on screen goes back.
        Escena e;
        // A second navigator in the same window, with a page of its own and then hidden, stands
        // for a destination that is not on screen. After Alt+Left the visible one drops from 2
        // pages to 1 and this one must still have 2.
        auto *otro = new Navegador(new QWidget, e.ventana.get());
        otro->abrir(detalle());
        otro->hide();
        abrir(e.campoDeRaiz, detalle());
        e.arriba()->setFocus();
        QTest::keyClick(e.arriba(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(e.navegador->paginas(), 1);
        QCOMPARE(otro->paginas(), 2);
    }

    // Both rows use the same 1180 by 820 window, so the differences come from the page's
    // anchoMaximo alone: unset gives side margins of 16 and a column capped at 620, while 1180
    // gives margins of 26 and a cap of 1180.
    void cuerpo_data() {
        QTest::addColumn<std::optional<qreal>>("ancho");
        QTest::addColumn<int>("lado");
        QTest::addColumn<qreal>("tope");
        QTest::newRow("sin tope") << std::optional<qreal>() << 16 << 620.0;
        QTest::newRow("1180") << std::optional<qreal>(1180) << 26 << 1180.0;
    }
    void cuerpo() {
        QFETCH(std::optional<qreal>, ancho);
        QFETCH(int, lado);
        QFETCH(qreal, tope);
        Escena e(QSize(1180, 820));
        abrir(e.campoDeRaiz, detalle(u"Ley"_s, ancho));
        asentar();
        CuerpoDeDetalle *cuerpo = e.arriba()->cuerpo();
        QCOMPARE(cuerpo->margenDeLado(), lado);
        Columna *columna = cuerpo->findChild<Columna *>();
        QVERIFY(columna);
        QCOMPARE(columna->tope(), std::optional<qreal>(tope));
    }

    void tituloEnDosLineas() {
        Escena e;
        abrir(e.campoDeRaiz, detalle(u"Resolución de la Corte Nacional de Justicia sobre la aplicación del "
                                     u"principio de favorabilidad en materia penal, con efectos generales y "
                                     u"obligatorios para todos los jueces del país"_s));
        asentar();
        Texto *titulo = e.arriba()->cabecera()->titulo();
        // The header is as tall as both lines, not cut to one.
        QCOMPARE(titulo->height(), titulo->heightForWidth(titulo->width()));
        // The title is too long for two lines at this width. The line count stops at the cap of
        // two, and seSale() has to be true because part of the text does not fit.
        QCOMPARE(titulo->lineas(), 2);
        QVERIFY(titulo->seSale());
    }

    void seleccionEntreBloques_data() {
        QTest::addColumn<bool>("seleccionable");
        QTest::addColumn<QString>("copiado");
        QTest::newRow("seleccionable") << true << u"Artículo 76 de la Constitución\nSegundo"_s;
        QTest::newRow("no seleccionable") << false << QString();
    }
    // Drags from the first block into a second one nested in a card, then copies with the
    // keyboard. The selection has to cross widgets that are not siblings, and the copy puts a line
    // break between blocks.
    void seleccionEntreBloques() {
        QFETCH(bool, seleccionable);
        QFETCH(QString, copiado);
        Escena e;
        auto *primero = new Texto(u"Artículo 76 de la Constitución"_s, Letra::manrope(13));
        auto *segundo = new Texto(u"Segundo bloque"_s, Letra::manrope(13));
        QList<QWidget *> hijos{primero, new Tarjeta(segundo, std::nullopt, QMarginsF(10, 10, 10, 10))};
        abrir(e.campoDeRaiz,
              new PantallaDeDetalle(OpcionesDeDetalle{.titulo = u"Ley"_s, .seleccionable = seleccionable},
                                    hijos));
        asentar();
        // Without this the clipboard could still hold the text copied by the previous row, and the
        // row that expects nothing to be copied would fail.
        QGuiApplication::clipboard()->clear();
        // Mouse positions are expressed in this widget's coordinates. mapTo() requires an
        // ancestor, so the first block's parent must also contain the card with the second block.
        QWidget *zona = primero->parentWidget();
        const QPoint desde = primero->mapTo(zona, QPoint(0, 4));
        // Measures the word in the block's own font, so the drag ends where "Segundo" ends
        // whatever the font's metrics are. Rounding up keeps the pointer from stopping a fraction
        // short of the last letter; "bloque" stays out of the selection.
        const int x = qCeil(QFontMetricsF(segundo->estilo().fuente).horizontalAdvance(u"Segundo"_s));
        const QPoint hasta = segundo->mapTo(zona, QPoint(x, 4));
        QTest::mousePress(zona, Qt::LeftButton, {}, desde);
        // A move during a drag has no button of its own but reports the left one as held. The
        // event is built by hand so that it carries exactly that; without the held button it would
        // read as plain hovering.
        QMouseEvent mover(QEvent::MouseMove, hasta, hasta, zona->mapToGlobal(hasta), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zona, &mover);
        QTest::mouseRelease(zona, Qt::LeftButton, {}, hasta);
        QTest::keyClick(zona, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copiado);
        // Ctrl+A must take in both blocks whole, whatever the drag had selected: "Segundo" grows
        // to "Segundo bloque".
        if (seleccionable) {
            QTest::keyClick(zona, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(zona, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     u"Artículo 76 de la Constitución\nSegundo bloque"_s);
        }
    }

    void abrirNormaCitada_data() {
        QTest::addColumn<std::optional<QString>>("articulo");
        QTest::addColumn<std::optional<QString>>("al");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QStringList>("rotulos");
        // An empty article counts as no article: the statute's page opens, and the date given with
        // it is dropped, since no "VIGENTE AL" label is expected.
        QTest::newRow("artículo vacío: la norma")
            << std::optional<QString>(u""_s) << std::optional<QString>(u"2020-01-01"_s) << u"NormaPage"_s
            << QStringList{u"NORMA=coip"_s};
        QTest::newRow("sin artículo") << std::optional<QString>() << std::optional<QString>()
                                      << u"NormaPage"_s << QStringList{u"NORMA=coip"_s};
        QTest::newRow("artículo 12 al 2020")
            << std::optional<QString>(u"12"_s) << std::optional<QString>(u"2020-01-01"_s) << u"ArticuloPage"_s
            << QStringList{u"NORMA=coip"_s, u"ARTÍCULO=12"_s, u"VIGENTE AL=2020-01-01"_s};
    }
    // No factory is installed here, so the route resolves to its plain page. The object name tells
    // which route was chosen, and the labels show which values reached it.
    void abrirNormaCitada() {
        QFETCH(std::optional<QString>, articulo);
        QFETCH(std::optional<QString>, al);
        QFETCH(QString, pagina);
        QFETCH(QStringList, rotulos);
        Escena e;
        tavia::abrirNormaCitada(e.campoDeRaiz, u"Asistente IA"_s, u"coip"_s, articulo, al);
        QCOMPARE(e.navegador->paginas(), 2);
        QCOMPARE(e.arriba()->objectName(), pagina);
        QCOMPARE(valoresDeRotulos(e.arriba()), rotulos);
        QCOMPARE(e.arriba()->cabecera()->etiqueta(), u"Asistente IA"_s);
    }

    void abrirConsulta() {
        Escena e;
        tavia::abrirConsulta(e.campoDeRaiz, 4417, u"la consulta"_s);
        QCOMPARE(e.arriba()->objectName(), u"ConsultaPage"_s);
        QCOMPARE(valoresDeRotulos(e.arriba()), QStringList{u"CONSULTA=4417"_s});
        QCOMPARE(e.arriba()->cabecera()->etiqueta(), u"la consulta"_s);
    }

    // A PDF whose viewer has not landed: its plain page names it and, when the opener knows it, its
    // page count.
    void pdfSinVisor_data() {
        QTest::addColumn<std::optional<qint64>>("paginas");
        QTest::addColumn<QStringList>("rotulos");
        QTest::newRow("con páginas") << std::optional<qint64>(3)
                                     << QStringList{u"DOCUMENTO=Informe · Despido"_s, u"PÁGINAS=3"_s};
        // An unknown page count leaves the label out altogether instead of showing it empty.
        QTest::newRow("sin páginas") << std::optional<qint64>()
                                     << QStringList{u"DOCUMENTO=Informe · Despido"_s};
    }
    void pdfSinVisor() {
        QFETCH(std::optional<qint64>, paginas);
        QFETCH(QStringList, rotulos);
        Escena e;
        rutas::abrir(
            e.campoDeRaiz,
            rutas::Pdf{.titulo = u"Informe · Despido"_s, .cargar = {}, .pagina = {}, .paginas = paginas},
            {.desde = u"Asistente IA"_s});
        QCOMPARE(e.arriba()->objectName(), u"PdfPage"_s);
        QCOMPARE(valoresDeRotulos(e.arriba()), rotulos);
        QCOMPARE(e.arriba()->cabecera()->etiqueta(), u"Asistente IA"_s);
    }

    // Each opener names its route and what it was given; the installed page is the one pushed.
    void abridoresNombranSuRuta_data() {
        QTest::addColumn<std::function<void(QWidget *)>>("abrirla");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("etiqueta");
        QTest::newRow("norma") << std::function<void(QWidget *)>([](QWidget *c) {
            tavia::abrirNormaCitada(c, u"Asistente IA"_s, u"coip"_s);
        }) << u"norma coip"_s << u"Asistente IA"_s;
        QTest::newRow("artículo al") << std::function<void(QWidget *)>([](QWidget *c) {
            tavia::abrirNormaCitada(c, u"Asistente IA"_s, u"coip"_s, u"12"_s, u"2020-01-01"_s);
        }) << u"artículo coip 12 2020-01-01"_s
                                     << u"Asistente IA"_s;
        // An article can also be named by its id alone. The factory below tests the id first, so
        // this row yields "artículo #88" with no slug or number.
        QTest::newRow("artículo por id") << std::function<void(QWidget *)>([](QWidget *c) {
            rutas::abrir(c, rutas::Articulo::porId(88), {.desde = u"Asistente IA"_s});
        }) << u"artículo #88"_s << u"Asistente IA"_s;
        QTest::newRow("consulta") << std::function<void(QWidget *)>([](QWidget *c) {
            tavia::abrirConsulta(c, 4417, u"la consulta"_s);
        }) << u"consulta 4417"_s << u"la consulta"_s;
        QTest::newRow("ficha") << std::function<void(QWidget *)>([](QWidget *c) {
            tavia::abrirFicha(c, u"17230201900123"_s, {u"a"_s, u"b"_s}, false, u"Compendio"_s);
        }) << u"ficha 17230201900123 a,b revisadas=0"_s
                               << u"Compendio"_s;
        // The loader is not meant to run; only its presence matters. The factory adds " sin
        // cargador" when it is missing, so the expected "pdf Informe · 1 p3" also proves that it
        // was passed on. The 3 is read back from the route's pagina, the page to open at, not from
        // its count of pages.
        QTest::newRow("pdf") << std::function<void(QWidget *)>([](QWidget *c) {
            tavia::verPdf(
                c, u"el caso"_s, [] { return QCoro::Task<std::optional<PdfDelServidor>>(); },
                u"Informe · 1"_s, 3);
        }) << u"pdf Informe · 1 p3"_s
                             << u"el caso"_s;
    }
    void abridoresNombranSuRuta() {
        QFETCH(std::function<void(QWidget *)>, abrirla);
        QFETCH(QString, ruta);
        QFETCH(QString, etiqueta);
        QString pedida;
        // Records the description of the requested route and returns a page to push. The factories
        // below copy this lambda with [=], but every copy still writes to the same pedida through
        // the inner reference.
        auto pagina = [&pedida](QString que) {
            pedida = que;
            return detalle(u"Instalada"_s);
        };
        rutas::instalar<rutas::Norma>([=](const rutas::Norma &r) { return pagina(u"norma "_s + r.slug); });
        rutas::instalar<rutas::Articulo>([=](const rutas::Articulo &r) {
            // Either the id or the slug and number identify the article. A missing date becomes an
            // empty string, which would leave a trailing space in the description; the row that
            // gets here passes a date.
            if (r.id)
                return pagina(u"artículo #"_s + QString::number(*r.id));
            return pagina(u"artículo "_s + r.slug + u' ' + r.numero + u' ' + r.al.value_or(QString()));
        });
        rutas::instalar<rutas::Consulta>(
            [=](const rutas::Consulta &r) { return pagina(u"consulta "_s + QString::number(r.id)); });
        rutas::instalar<rutas::Ficha>([=](const rutas::Ficha &r) {
            return pagina(u"ficha "_s + r.idCausa + u' ' + r.ids.join(u',') + u" revisadas="_s +
                          QString::number(r.soloRevisadas));
        });
        rutas::instalar<rutas::Pdf>([=](const rutas::Pdf &r) {
            return pagina(u"pdf "_s + r.titulo + u" p"_s + QString::number(r.pagina.value_or(0)) +
                          (r.cargar ? QString() : u" sin cargador"_s));
        });
        Escena e;
        abrirla(e.campoDeRaiz);
        asentar();
        QCOMPARE(pedida, ruta);
        QCOMPARE(e.navegador->paginas(), 2);
        QCOMPARE(e.arriba()->cabecera()->etiqueta(), etiqueta);
    }

    // Without an installed page each route still opens a plain page that names it.
    void rutaSinFabrica_data() {
        QTest::addColumn<std::function<void(QWidget *)>>("abrirla");
        QTest::addColumn<QString>("pagina");
        QTest::newRow("ficha") << std::function<void(QWidget *)>([](QWidget *c) {
            rutas::abrir(c, rutas::Ficha{u"0901"_s, {}, true}, {.desde = u"Radar"_s});
        }) << u"FichaPage"_s;
        QTest::newRow("expediente") << std::function<void(QWidget *)>([](QWidget *c) {
            rutas::abrir(c, rutas::Expediente{u"0901"_s}, {.desde = u"Radar"_s});
        }) << u"ExpedientePage"_s;
        QTest::newRow("similares") << std::function<void(QWidget *)>([](QWidget *c) {
            rutas::abrir(c, rutas::Similares{u"0901"_s}, {.desde = u"La causa"_s});
        }) << u"SimilaresPage"_s;
        QTest::newRow("versiones") << std::function<void(QWidget *)>([](QWidget *c) {
            rutas::abrir(c, rutas::Versiones{7, u"coip"_s, u"12"_s}, {.desde = u"Normativa"_s});
        }) << u"VersionesPage"_s;
        QTest::newRow("avisos") << std::function<void(QWidget *)>([](QWidget *c) {
            rutas::abrir(c, rutas::Avisos{}, {.desde = u"Mi cuenta"_s});
        }) << u"AvisosPage"_s;
    }
    // Relies on cleanup() having forgotten the factories: the test before this one installs one
    // for Ficha, and with that still in place the first row would not get the plain "FichaPage".
    void rutaSinFabrica() {
        QFETCH(std::function<void(QWidget *)>, abrirla);
        QFETCH(QString, pagina);
        Escena e;
        abrirla(e.campoDeRaiz);
        asentar();
        QCOMPARE(e.navegador->paginas(), 2);
        QCOMPARE(e.arriba()->objectName(), pagina);
    }

    void raizYPiezaSinFabrica() {
        // rutas::pagina() and rutas::pieza() hand back widgets that are not placed in any window
        // here, so the test holds them in unique_ptr to free them.
        std::unique_ptr<QWidget> raiz(rutas::pagina(rutas::Raiz{Destino::radar, nullptr}));
        QVERIFY(raiz->findChild<Texto *>());
        QCOMPARE(raiz->findChild<Texto *>()->texto(), u"Radar"_s);
        rutas::instalar(Destino::radar,
                        [](const rutas::Raiz &) -> QWidget * { return detalle(u"Tablero"_s); });
        // The same route is asked for a second time and now gives the installed page, so the
        // factory is looked up on each request and the earlier plain page is not reused.
        std::unique_ptr<QWidget> instalada(rutas::pagina(rutas::Raiz{Destino::radar, nullptr}));
        QVERIFY(qobject_cast<PantallaDeDetalle *>(instalada.get()));
        // A piece is part of a page rather than a page. Without a factory the returned widget is
        // itself the text showing the case id, hence the cast on the widget and not a search among
        // its children.
        std::unique_ptr<QWidget> pieza(rutas::pieza(rutas::CuerpoDelExpediente{u"0901"_s}));
        QCOMPARE(qobject_cast<Texto *>(pieza.get())->texto(), u"0901"_s);
    }

    // A route put in place of the top page keeps the back label that page was opened with.
    void reemplazoConservaLaEtiqueta() {
        Escena e;
        abrirFicha(e.campoDeRaiz, u"1"_s, {u"1"_s, u"2"_s}, true, u"Compendio"_s);
        asentar();
        // The opener is the very page being replaced, and no desde is given. "Compendio" can then
        // only come from the entry being replaced, while the label CAUSA=2 shows that the content
        // did change.
        rutas::abrir(e.arriba(), rutas::Ficha{u"2"_s, {u"1"_s, u"2"_s}, true},
                     {.modo = rutas::Como::Modo::reemplazar});
        asentar();
        QCOMPARE(e.navegador->paginas(), 2);
        QCOMPARE(valoresDeRotulos(e.arriba()), QStringList{u"CAUSA=2"_s});
        QCOMPARE(e.arriba()->cabecera()->etiqueta(), u"Compendio"_s);
    }

    // Empty texts are dropped and the rest joined with one space, so an empty text, "A" and "B"
    // give "A B". The fallback appears only when nothing is left. A text holding a single space is
    // not empty and is kept as it is.
    void loQueDijo_data() {
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("vacío, A, B") << QStringList{QString(), u"A"_s, u"B"_s} << u"A B"_s;
        QTest::newRow("sin mensajes") << QStringList{} << u"No pudimos guardar."_s;
        QTest::newRow("todos vacíos") << QStringList{QString(), QString()} << u"No pudimos guardar."_s;
        QTest::newRow("blanco se queda") << QStringList{u" "_s} << u" "_s;
    }
    void loQueDijo() {
        QFETCH(QStringList, textos);
        QFETCH(QString, esperado);
        QList<svc::Message> mensajes;
        // The first message is an error and those after it are information. In the first row the
        // error is the empty one, so "A B" also shows that texts are taken from messages that are
        // not errors.
        svc::MessageType tipo = svc::MessageType::error;
        for (const QString &t : textos) {
            mensajes.append(svc::Message{.text = t, .type = tipo});
            tipo = svc::MessageType::information;
        }
        QCOMPARE(tavia::loQueDijo(mensajes, u"No pudimos guardar."_s), esperado);
    }

    void abrirFuera_data() {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<bool>("sale");
        QTest::newRow("https") << u"https://www.tavia.ec/terminos"_s << true;
        QTest::newRow("http con consulta") << u"http://registroficial.gob.ec/ro?id=12"_s << true;
        QTest::newRow("HTTPS en mayúsculas") << u"HTTPS://www.tavia.ec/"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("esquema propio") << u"tavia://radar/causa/1"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("relativa") << u"/api/documento"_s << false;
        QTest::newRow("sin servidor") << u"https:///ruta"_s << false;
        QTest::newRow("ilegible") << u"http://[::1"_s << false;
    }
    void abrirFuera() {
        QFETCH(QString, direccion);
        QFETCH(bool, sale);
        QList<QUrl> abiertas;
        QStringList lineas;
        // The hook receives the address in place of the desktop, so no browser starts during the
        // test and the number of openings can be counted.
        paraPruebas::capturarAperturas([&](const QUrl &u) { abiertas.append(u); });
        svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
        pruebas::esperar(tavia::abrirFuera(direccion));
        // Each call must end in exactly one of two ways: one opening and no log line, or no
        // opening and one log line. A refusal is thus never silent, and an accepted address leaves
        // nothing in the error log.
        QCOMPARE(abiertas.size(), sale ? 1 : 0);
        QCOMPARE(lineas.size(), sale ? 0 : 1);
        if (!sale) {
            // The log names the fault, never the address.
            QVERIFY(!lineas.first().contains(u"passwd"_s));
            QVERIFY(!lineas.first().contains(u"alert"_s));
        }
    }
};

// Generates main() with a QApplication, which widgets need. The include after it brings in the moc
// output for this class; a Q_OBJECT class defined in a .cpp file needs that to link.
QTEST_MAIN(PruebaNavegacion)
#include "prueba_navegacion.moc"
