/*
 * Opens sheets over a real window, closes or uses them through simulated mouse and key events, and
 * checks both the future handed to the caller and where the keyboard ends up. A test usually
 * builds an Escena, opens a sheet with elegirEnHoja or a sibling function, and finds it again by
 * type under the navigator, which works because opening is synchronous. The closing checks usually
 * read the future straight after the event, without returning to the event loop. initTestCase
 * fixes the look and the motion setting once for the whole run.
 */
#include "piezas/chips.h"
#include "piezas/hoja.h"
#include "piezas/hoja_de_decision.h"
#include "piezas/navegacion.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <memory>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// The value differs from the text by its v- prefix, so a result of v-Cuenca shows that the
// option's value came back and not the words on the row.
QList<OpcionDeHoja> opciones(const QStringList &textos) {
    QList<OpcionDeHoja> r;
    for (const QString &t : textos)
        r.append({.valor = u"v-"_s + t, .texto = t, .cuantas = std::nullopt});
    return r;
}

struct Escena {
    // Owns everything below it, navigator and sheet included, so resetting it destroys them all
    // and leaves navegador dangling.
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
    Navegador *navegador = nullptr;
    Escena() {
        auto *capa = new QVBoxLayout(ventana.get());
        capa->setContentsMargins(0, 0, 0, 0);
        navegador = new Navegador(new QWidget, ventana.get());
        capa->addWidget(navegador);
        ventana->resize(390, 844);
        ventana->show();
        // QApplication::focusWidget() answers for the active window, and many tests send their
        // keys to whatever it returns.
        QApplication::setActiveWindow(ventana.get());
        QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
    }
    // Looked up afresh on each call, so it gives null before a sheet opens and after it has been
    // deleted.
    Hoja *hoja() const { return navegador->findChild<Hoja *>(); }
    QListView *filas() const { return hoja() ? hoja()->findChild<QListView *>() : nullptr; }
    // Reads the rows from the model, so it includes those scrolled out of sight; with no sheet or
    // no list it is empty.
    QStringList visibles() const {
        QStringList r;
        if (QListView *v = filas())
            for (int i = 0; i < v->model()->rowCount(); ++i)
                r.append(v->model()->index(i, 0).data().toString());
        return r;
    }
};

// The local and global points are given apart because the drags hold the local one still and move
// the global one, as when the panel follows the pointer. On release, the pressed buttons are
// already none although the left one caused the event.
void enviarRaton(QWidget *w, QEvent::Type tipo, QPoint local, QPoint global) {
    QMouseEvent e(tipo, local, local, global, Qt::LeftButton,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Types each character as a key press carrying its text (keyClicks takes ASCII only).
void teclear(QWidget *w, const QString &texto) {
    for (const QChar c : texto) {
        // Key code 0 leaves the text as all there is to go by, which lets letters such as í
        // through.
        QKeyEvent abajo(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &abajo);
        QKeyEvent arriba(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &arriba);
    }
}

} // namespace

class PruebaHoja : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarOscuro(false);
        // Later tests compare geometry and futures right after an event, with no wait for an
        // animation to end.
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        plataforma::seguirAlEscritorio();
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }

    // Every way of closing reports once, with the choice or without a value, and a second way
    // of closing afterwards changes nothing.
    void cierre_data() {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("esperado"); // empty: no value
        QTest::newRow("botón Cerrar") << u"cerrar"_s << QString();
        QTest::newRow("toque en el velo") << u"velo"_s << QString();
        QTest::newRow("arrastre hacia abajo") << u"arrastre"_s << QString();
        QTest::newRow("Esc") << u"esc"_s << QString();
        QTest::newRow("Alt+Izquierda") << u"atras"_s << QString();
        QTest::newRow("botón atrás del ratón") << u"ratonAtras"_s << QString();
        QTest::newRow("se va el navegador") << u"navegador"_s << QString();
        QTest::newRow("elección") << u"eleccion"_s << u"v-Cuenca"_s;
    }
    void cierre() {
        QFETCH(QString, como);
        QFETCH(QString, esperado);
        Escena e;
        const QFuture<std::optional<QString>> f =
            elegirEnHoja(e.navegador, opciones({u"Quito"_s, u"Cuenca"_s, u"Loja"_s}), u"Ciudades"_s);
        // Turns null when the sheet is destroyed, which lets the end of the test check the
        // deletion, and skip the late close in the row where the navigator went.
        QPointer<Hoja> hoja = e.hoja();
        QVERIFY(hoja);
        QVERIFY(!f.isFinished());
        QWidget *panel = hoja->panel();
        if (como == u"cerrar"_s) {
            Pulsable *cerrar = nullptr;
            for (auto *p : hoja->findChildren<Pulsable *>())
                if (p->etiqueta() == u"Cerrar"_s)
                    cerrar = p;
            QVERIFY(cerrar);
            QTest::mouseClick(cerrar, Qt::LeftButton);
        } else if (como == u"velo"_s) {
            // Makes sure that the click at (20, 10) lands above the panel, on the veil, and not on
            // the panel itself.
            QVERIFY(panel->geometry().top() > 20);
            QTest::mouseClick(hoja, Qt::LeftButton, {}, QPoint(20, 10));
        } else if (como == u"arrastre"_s) {
            const QPoint desde(panel->width() / 2, 6);
            const QPoint g = panel->mapToGlobal(desde);
            enviarRaton(panel, QEvent::MouseButtonPress, desde, g);
            enviarRaton(panel, QEvent::MouseMove, desde, g + QPoint(0, panel->height()));
            enviarRaton(panel, QEvent::MouseButtonRelease, desde, g + QPoint(0, panel->height()));
        } else if (como == u"esc"_s) {
            // Sent to the widget that has the keyboard, not to the sheet, so the key has to find
            // its way up from there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (como == u"atras"_s) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        } else if (como == u"ratonAtras"_s) {
            QTest::mousePress(panel, Qt::BackButton, {}, QPoint(10, 10));
            QTest::mouseRelease(panel, Qt::BackButton, {}, QPoint(10, 10));
        } else if (como == u"navegador"_s) {
            // Takes the sheet away with its window; the future must still end, without a value, or
            // the caller would wait for ever.
            e.ventana.reset();
        } else {
            QListView *v = e.filas();
            QVERIFY(v);
            // Given as Quito, Cuenca, Loja, the options are shown sorted, which puts Cuenca in row
            // 0, the one clicked below.
            QCOMPARE(e.visibles(), (QStringList{u"Cuenca"_s, u"Loja"_s, u"Quito"_s}));
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                              v->visualRect(v->model()->index(0, 0)).center());
        }
        QVERIFY(f.isFinished());
        QCOMPARE(f.resultCount(), 1);
        QCOMPARE(f.result(),
                 esperado.isEmpty() ? std::optional<QString>() : std::optional<QString>(esperado));
        // Closing defers the deletion, so the sheet may still be there; a second close, with a
        // value this time, must not add a result.
        if (hoja) {
            hoja->cerrar(u"tarde"_s);
            QCOMPARE(f.resultCount(), 1);
        }
        // Deferred deletions wait for the event loop, which has not run here, so they are carried
        // out explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!hoja);
        if (e.ventana)
            QCOMPARE(e.navegador->puedeCerrar(), false);
    }

    void escDesdeElFiltro() {
        Escena e;
        QStringList doce;
        for (int i = 0; i < 12; ++i)
            doce.append(u"Sala %1"_s.arg(i));
        const auto f = elegirEnHoja(e.navegador, opciones(doce), u"Salas"_s);
        CajaDeFiltrar *caja = e.hoja()->findChild<CajaDeFiltrar *>();
        caja->campo()->setFocus();
        QTest::keyClicks(caja->campo(), u"sala 1"_s);
        QVERIFY(caja->campo()->hasFocus());
        // With text in the field, one Esc must close the sheet and not merely clear what was
        // typed.
        QTest::keyClick(caja->campo(), Qt::Key_Escape);
        QVERIFY(f.isFinished());
        QCOMPARE(f.result(), std::optional<QString>());
    }

    void elTabuladorNoSaleDeLaHoja() {
        Escena e;
        // A visible field on the page beneath, where Tab could land if the sheet did not hold the
        // focus in.
        auto *debajo = new QLineEdit(e.navegador->raiz());
        debajo->show();
        QStringList doce;
        for (int i = 0; i < 12; ++i)
            doce.append(u"Sala %1"_s.arg(i));
        elegirEnHoja(e.navegador, opciones(doce), u"Salas"_s);
        Hoja *h = e.hoja();
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != debajo);
            QVERIFY(h->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == h);
        }
    }

    // A choice without a mouse: Tab reaches the close box and then the list, once; the arrows walk
    // the rows from the first, and Enter or Space chooses the one the keyboard is on.
    void elegirConElTeclado_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("bajadas");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("Enter en la primera") << int(Qt::Key_Return) << 0 << u"v-Cuenca"_s;
        QTest::newRow("Espacio en la segunda") << int(Qt::Key_Space) << 1 << u"v-Loja"_s;
        // More steps than rows: five presses from Cuenca, the first of three, end on Quito, the
        // last.
        QTest::newRow("Enter del teclado numérico al final") << int(Qt::Key_Enter) << 5 << u"v-Quito"_s;
    }
    void elegirConElTeclado() {
        QFETCH(int, tecla);
        QFETCH(int, bajadas);
        QFETCH(QString, esperado);
        Escena e;
        const auto f =
            elegirEnHoja(e.navegador, opciones({u"Quito"_s, u"Cuenca"_s, u"Loja"_s}), u"Ciudades"_s);
        QListView *v = e.filas();
        auto *cerrar = qobject_cast<Pulsable *>(e.hoja()->findChild<Pulsable *>());
        QVERIFY(cerrar && cerrar->etiqueta() == u"Cerrar"_s);
        // The list already has the keyboard when the sheet opens, so the first Tab goes to the
        // close box. The second round shows that the focus wraps and that the whole list is one
        // stop, not one per row.
        for (QWidget *parada : {static_cast<QWidget *>(cerrar), static_cast<QWidget *>(v),
                                static_cast<QWidget *>(cerrar), static_cast<QWidget *>(v)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), parada);
        }
        QCOMPARE(v->currentIndex().row(), 0);
        for (int i = 0; i < bajadas; ++i)
            QTest::keyClick(v, Qt::Key_Down);
        QVERIFY(!f.isFinished());
        QTest::keyClick(v, Qt::Key(tecla), tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(f.isFinished());
        QCOMPARE(f.result(), std::optional<QString>(esperado));
    }

    // Over a pushed page, Esc and Alt+Left close the sheet and leave the page where it was.
    void volverCierraSoloLaHoja_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Izquierda") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void volverCierraSoloLaHoja() {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        Escena e;
        auto *pagina = new QWidget;
        e.navegador->abrir(pagina, u"Radar"_s);
        const auto f = elegirEnHoja(pagina, opciones({u"Quito"_s, u"Loja"_s}), u"Ciudades"_s);
        QVERIFY(e.hoja());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : e.hoja(), Qt::Key(tecla),
                        Qt::KeyboardModifiers(modificadores));
        QVERIFY(f.isFinished());
        // The root and the pushed page are both still there. The same key, pressed again with the
        // sheet closed, then takes the page away.
        QCOMPARE(e.navegador->paginas(), 2);
        QTest::keyClick(pagina, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        QCOMPARE(e.navegador->paginas(), 1);
    }

    void arrastreCortoNoCierra() {
        Escena e;
        const auto f = elegirEnHoja(e.navegador, opciones({u"Quito"_s}), u"Ciudades"_s);
        QWidget *panel = e.hoja()->panel();
        const QRect antes = panel->geometry();
        const QPoint desde(panel->width() / 2, 6);
        const QPoint g = panel->mapToGlobal(desde);
        enviarRaton(panel, QEvent::MouseButtonPress, desde, g);
        // Slows the gesture down: 6 pixels over at least 40 ms is no more than 0.15 pixels per
        // millisecond, so neither distance nor speed makes it a dismissal.
        QTest::qWait(40);
        enviarRaton(panel, QEvent::MouseMove, desde, g + QPoint(0, 6));
        enviarRaton(panel, QEvent::MouseButtonRelease, desde, g + QPoint(0, 6));
        QVERIFY(!f.isFinished());
        QCOMPARE(panel->geometry(), antes);
    }

    void mostrarHojaDevuelveElValor() {
        Escena e;
        QPointer<Hoja> abierta;
        const QFuture<std::optional<int>> f = mostrarHoja<int>(
            e.navegador,
            [&abierta](Hoja &h) -> QWidget * {
                // The builder runs before mostrarHoja returns, which is how the test gets hold of
                // the sheet to close it.
                abierta = &h;
                return new QWidget;
            },
            u"Prueba"_s);
        QVERIFY(abierta);
        abierta->cerrar(42);
        QVERIFY(f.isFinished());
        QCOMPARE(f.result(), std::optional<int>(42));
    }

    void sinNavegadorTerminaSinValor() {
        QWidget suelto;
        // With no navigator above the widget there is nowhere to show a sheet; the future is
        // already finished and holds no value, so a caller that awaits it is not left hanging.
        const auto f = elegirEnHoja(&suelto, opciones({u"Quito"_s}), u"Ciudades"_s);
        QVERIFY(f.isFinished());
        QCOMPARE(f.result(), std::optional<QString>());
    }

    void explicarTerminaAlCerrar() {
        Escena e;
        const QFuture<void> f =
            explicarEnHoja(e.navegador, u"La vuelta cuenta los pasos del caso."_s, u"Vuelta"_s);
        QVERIFY(!f.isFinished());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(f.isFinished());
    }

    void cajaDeFiltrar_data() {
        QTest::addColumn<int>("cuantas");
        QTest::addColumn<bool>("conCaja");
        QTest::newRow("10") << 10 << false;
        QTest::newRow("11") << 11 << true;
    }
    void cajaDeFiltrar() {
        QFETCH(int, cuantas);
        QFETCH(bool, conCaja);
        Escena e;
        QStringList textos;
        for (int i = 0; i < cuantas; ++i)
            textos.append(u"Provincia %1"_s.arg(QChar(u'A' + i)));
        elegirEnHoja(e.navegador, opciones(textos), u"Provincias"_s);
        CajaDeFiltrar *caja = e.hoja()->findChild<CajaDeFiltrar *>();
        QCOMPARE(bool(caja), conCaja);
        if (caja) {
            // The hint takes the sheet's title in lower case, so Provincias gives Filtrar
            // provincias and an ellipsis.
            QCOMPARE(caja->pista(), u"Filtrar provincias…"_s);
            // The hint is no name to assistive technology: the field is named by what it does.
            QCOMPARE(caja->campo()->accessibleName(), u"Filtrar provincias"_s);
        }
    }

    void filtrado_data() {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QStringList>("quedan");
        // Typed text is trimmed and compared without case or marks: CANAR with its blank becomes
        // canar, and so does Cañar.
        QTest::newRow("mayúsculas, sin tilde, con blanco") << u"CANAR "_s << QStringList{u"Cañar"_s};
        // The match may fall anywhere in the word: the o is the second letter of Bolívar, and no
        // other of the twelve has one.
        QTest::newRow("o") << u"o"_s << QStringList{u"Bolívar"_s};
        QTest::newRow("tilde escrita") << u"bolív"_s << QStringList{u"Bolívar"_s};
        QTest::newRow("nada coincide") << u"xyz"_s << QStringList{};
        // Trimming leaves nothing to look for, which keeps all twelve options instead of none.
        QTest::newRow("solo blancos: todas")
            << u"  "_s << QStringList{u"Azuay"_s,      u"Bolívar"_s,   u"Cañar"_s,       u"Carchi"_s,
                                      u"Esmeraldas"_s, u"Guayas"_s,    u"Imbabura"_s,    u"Manabí"_s,
                                      u"Pastaza"_s,    u"Pichincha"_s, u"Santa Elena"_s, u"Tungurahua"_s};
    }
    void filtrado() {
        QFETCH(QString, tecleado);
        QFETCH(QStringList, quedan);
        Escena e;
        const QStringList provincias{u"Tungurahua"_s, u"Azuay"_s,  u"Cañar"_s,       u"Bolívar"_s,
                                     u"Guayas"_s,     u"Manabí"_s, u"Imbabura"_s,    u"Esmeraldas"_s,
                                     u"Pichincha"_s,  u"Carchi"_s, u"Santa Elena"_s, u"Pastaza"_s};
        elegirEnHoja(e.navegador, opciones(provincias), u"Provincias"_s);
        CajaDeFiltrar *caja = e.hoja()->findChild<CajaDeFiltrar *>();
        QVERIFY(caja);
        teclear(caja->campo(), tecleado);
        QCOMPARE(caja->campo()->text(), tecleado);
        QCOMPARE(e.visibles(), quedan);
    }

    void orden_data() {
        QTest::addColumn<bool>("ordenar");
        QTest::addColumn<QStringList>("dados");
        QTest::addColumn<QStringList>("mostrados");
        const QStringList anios{u"2021"_s, u"2023"_s, u"2022"_s};
        QTest::newRow("años, el más nuevo primero")
            << true << anios << QStringList{u"2023"_s, u"2022"_s, u"2021"_s};
        QTest::newRow("sin ordenar") << false << anios << anios;
        // Plain code order would put Bolívar before azuay, because capitals come before small
        // letters.
        QTest::newRow("texto sin tildes ni mayúsculas")
            << true << QStringList{u"Órgano"_s, u"azuay"_s, u"Bolívar"_s}
            << QStringList{u"azuay"_s, u"Bolívar"_s, u"Órgano"_s};
    }
    void orden() {
        QFETCH(bool, ordenar);
        QFETCH(QStringList, dados);
        QFETCH(QStringList, mostrados);
        Escena e;
        elegirEnHoja(e.navegador, opciones(dados), u"Años"_s, ordenar);
        QCOMPARE(e.visibles(), mostrados);
    }

    // Opened by keyboard or by the pointer, a sheet hands the keyboard to its first field or
    // choice, so that what is typed at once goes there; closed, it gives it back, with its ring,
    // to the control that had it.
    void elTecladoEnLaHoja_data() {
        QTest::addColumn<QString>("hoja");
        QTest::addColumn<bool>("teclado"); // opened from a control that has the keyboard
        // Either lista or filtro, which have their own checks, or the accessible name of the
        // control that should get the focus.
        QTest::addColumn<QString>("recibe");
        QTest::newRow("tres opciones") << u"tres"_s << true << u"lista"_s;
        QTest::newRow("doce opciones: su filtro") << u"doce"_s << true << u"filtro"_s;
        QTest::newRow("doce opciones, por el puntero") << u"doce"_s << false << u"filtro"_s;
        QTest::newRow("una explicación") << u"explicar"_s << true << u"Cerrar"_s;
        QTest::newRow("una pregunta") << u"decision"_s << true << u"Seguir dentro"_s;
    }
    void elTecladoEnLaHoja() {
        QFETCH(QString, hoja);
        QFETCH(bool, teclado);
        QFETCH(QString, recibe);
        Escena e;
        auto *boton = new Pulsable(
            nullptr, [] {}, u"Abrir"_s, 44, e.navegador->raiz());
        boton->show();
        // The Tab reason marks the focus as coming from the keyboard. In the pointer row boton is
        // left without it, so the return is not checked there.
        if (teclado)
            boton->setFocus(Qt::TabFocusReason);
        QStringList textos;
        for (int i = 0; i < (hoja == u"doce"_s ? 12 : 3); ++i)
            textos.append(u"Sala %1"_s.arg(i + 1));
        // Held until the end of the test: only the question's task is kept, and the last check
        // needs it alive to see that Esc completed it.
        std::optional<QCoro::Task<std::optional<bool>>> pregunta;
        if (hoja == u"explicar"_s)
            explicarEnHoja(boton, u"La vuelta cuenta los pasos del caso."_s, u"Vuelta"_s);
        else if (hoja == u"decision"_s)
            pregunta.emplace(
                HojaDeDecision::preguntar(boton, new QWidget, u"Seguir dentro"_s, u"Cerrar sesión"_s, 10));
        else
            elegirEnHoja(boton, opciones(textos), u"Salas"_s);
        QCoreApplication::processEvents();
        QWidget *foco = QApplication::focusWidget();
        QVERIFY(foco);
        if (recibe == u"lista"_s) {
            auto *lista = qobject_cast<QListView *>(foco);
            QVERIFY(lista);
            QCOMPARE(lista->currentIndex().row(), 0);
        } else if (recibe == u"filtro"_s) {
            QVERIFY(e.hoja()->findChild<CajaDeFiltrar *>()->campo() == foco);
            // Typed without clicking or tabbing first. Of Sala 1 to Sala 12, those containing a 1
            // are 1, 10, 11 and 12.
            QTest::keyClicks(foco, u"1"_s);
            QCOMPARE(e.visibles(), (QStringList{u"Sala 1"_s, u"Sala 10"_s, u"Sala 11"_s, u"Sala 12"_s}));
        } else {
            QCOMPARE(foco->accessibleName(), recibe);
            QVERIFY(static_cast<Pulsable *>(foco)->conAnillo());
        }
        QTest::keyClick(foco, Qt::Key_Escape);
        // The layer may outlive its closing for a while, so being gone and being marked as closed
        // both count.
        QTRY_VERIFY(!e.navegador->findChild<CapaDeHoja *>() ||
                    e.navegador->findChild<CapaDeHoja *>()->cerrada());
        if (teclado) {
            QCOMPARE(QApplication::focusWidget(), boton);
            QVERIFY(boton->conAnillo());
        }
        if (pregunta)
            QTRY_VERIFY(pregunta->isReady());
    }

    void altoTopadoAlSetentaPorCiento() {
        Escena e;
        QStringList muchas;
        for (int i = 0; i < 60; ++i)
            muchas.append(u"Unidad Judicial %1"_s.arg(i));
        elegirEnHoja(e.navegador, opciones(muchas), u"Tribunales"_s);
        Hoja *h = e.hoja();
        // 70% of the window's 844 pixels is 590.8, cut down to 590; the sixty rows are there to
        // push the panel to that limit.
        QCOMPARE(h->panel()->height(), int(0.7 * 844));
        // QRect::bottom() is top + height - 1, so this means that the panel rests on the sheet's
        // lower edge with no gap.
        QCOMPARE(h->panel()->geometry().bottom(), h->height() - 1);
        // Rows are painted from a model: no widget per option.
        QVERIFY(h->findChildren<Redondita *>().isEmpty());
    }
};

QTEST_MAIN(PruebaHoja)
#include "prueba_hoja.moc"
