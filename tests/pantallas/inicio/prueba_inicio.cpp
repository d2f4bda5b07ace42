/*
 * Drives the home page in a shown window and checks the question box, the greeting, the cards,
 * their arrangement by width, keyboard use and what a caret blink repaints. Every test gets a
 * fresh environment and session, then builds the page with crear() once anything the page reads at
 * construction, such as the user's name, is in place. The page reports through two callbacks that
 * append to lists, so a test acts on a widget and then compares those lists. Links that leave the
 * app are caught by a separate hook, which is cleared after each test.
 */
#include "entorno.h"
#include "piezas/para_pruebas.h"

#include "inicio.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/abrir.h"
#include "piezas/texto.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "sesion/sesion.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTimerEvent>

using namespace Qt::StringLiterals;
using tavia::Destino;

Q_DECLARE_METATYPE(Destino)

namespace {

// The home page's pieces, as a person would find them on screen.
template <typename T> T *pieza(const tavia::InicioPage &p, const QString &nombre) {
    // Widgets are found by type and object name, so those names are a contract with the page: if
    // one changes there, this returns null.
    return p.findChild<T *>(nombre);
}
QList<tavia::Pulsable *> modulosDe(const tavia::InicioPage &p) {
    // Callers index this list as the order of the cards: 0 is the wide assistant card, and 5 and 6
    // are the two that leave the app.
    return p.findChildren<tavia::Pulsable *>(u"modulo"_s);
}
// Whether a card shows the external-link mark instead of the arrow.
bool llevaFuera(const tavia::Pulsable *modulo) {
    // Both marks sit in a child with the same name, so only the drawing itself tells them apart.
    return modulo->findChild<tavia::Svg *>(u"flecha"_s)->svg() == tavia::iconoSvg(u"flecha_hacia_fuera");
}
// Whether the cards stand as the tablet grid: the second and third side by side.
bool enRejilla(const tavia::InicioPage &p) {
    const auto m = modulosDe(p);
    // Positions are mapped to the page because a widget's own y() is relative to its parent, which
    // need not be the same for both cards.
    return m.at(1)->mapTo(&p, QPoint(0, 0)).y() == m.at(2)->mapTo(&p, QPoint(0, 0)).y();
}

} // namespace

class PruebaInicio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void preguntar_data();
    void preguntar();
    void saludo_data();
    void saludo();
    void tarjetas();
    void disposicion_data();
    void disposicion();
    void porTeclado();
    void parpadeo();

private:
    // The default width is below 768, so tests that give no size get the single-column
    // arrangement.
    void crear(QSize tamano = QSize(390, 844));

    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<tavia::Sesion> _sesion;
    std::unique_ptr<tavia::InicioPage> _pagina;
    QList<Destino> _idos;
    QStringList _preguntas;
};

void PruebaInicio::init() {
    _e = std::make_unique<pruebas::Entorno>();
    _sesion = std::make_unique<tavia::Sesion>(
        svc::AppConfig{}, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()));
    // The current user lives in state shared by the whole process, and some rows overwrite the
    // name, so it is set again before each one.
    svc::Session::current().user.name = u"Ana Lucía Torres Vela"_s;
    _idos.clear();
    _preguntas.clear();
}

void PruebaInicio::cleanup() {
    // The page goes first because it holds a plain pointer to the session; the environment,
    // created first, goes last.
    _pagina.reset();
    _sesion.reset();
    _e.reset();
    // The hook may hold a lambda that refers to a local list of a finished test, so it is emptied
    // here, where it runs even if that test failed.
    tavia::paraPruebas::capturarAperturas({});
}

void PruebaInicio::crear(QSize tamano) {
    _pagina = std::make_unique<tavia::InicioPage>(
        _sesion.get(), [this](Destino d) { _idos.append(d); }, [this](QString t) { _preguntas.append(t); });
    _pagina->resize(tamano);
    _pagina->show();
    // Visibility, focus and positions are only meaningful once the window is on screen, so the
    // tests wait for it here.
    QVERIFY(QTest::qWaitForWindowExposed(_pagina.get()));
}

void PruebaInicio::preguntar_data() {
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<bool>("conTecla");
    QTest::addColumn<QString>("llega");
    QTest::newRow("con blancos, botón")
        << u"  ¿Plazo para apelar un auto?\n "_s << false << u"¿Plazo para apelar un auto?"_s;
    QTest::newRow("con blancos, tecla")
        << u"  Caducidad de la acción  "_s << true << u"Caducidad de la acción"_s;
    // An empty or blank question is still sent, as an empty string, instead of being ignored.
    QTest::newRow("vacía") << QString() << false << QString();
    QTest::newRow("en blanco") << u"   "_s << true << QString();
}

void PruebaInicio::preguntar() {
    QFETCH(QString, escrito);
    QFETCH(bool, conTecla);
    QFETCH(QString, llega);
    crear();
    auto *entrada = pieza<QTextEdit>(*_pagina, u"consulta"_s);
    // The field takes focus first so that the later check proves that sending gives it up.
    entrada->setFocus();
    entrada->setPlainText(escrito);
    if (conTecla)
        QTest::keyClick(entrada, Qt::Key_Return);
    else
        pieza<tavia::Pulsable>(*_pagina, u"preguntar"_s)->pulsar();
    // Comparing the whole list also proves that the question was sent once only.
    QCOMPARE(_preguntas, QStringList{llega});
    QVERIFY(entrada->toPlainText().isEmpty());
    QVERIFY(!entrada->hasFocus());
    QVERIFY(_idos.isEmpty()); // the main page switches to the chat itself
}

void PruebaInicio::saludo_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("saludo");
    QTest::addColumn<QString>("inicial");
    // The greeting keeps the first word as the user typed it, while the avatar's initial is put in
    // upper case, accent included.
    QTest::newRow("varias palabras") << u"  ángela María Cevallos "_s << u"Hola, ángela"_s << u"Á"_s;
    QTest::newRow("sin nombre") << QString() << QString() << QString();
}

void PruebaInicio::saludo() {
    QFETCH(QString, nombre);
    QFETCH(QString, saludo);
    QFETCH(QString, inicial);
    // The name has to be set before crear(), so that the page is built with this row's name and
    // not the one from init().
    svc::Session::current().user.name = nombre;
    crear();
    auto *textoDelSaludo = pieza<tavia::Texto>(*_pagina, u"saludo"_s);
    auto *avatar = pieza<tavia::InicioPage::Avatar>(*_pagina, u"avatar"_s);
    QCOMPARE(textoDelSaludo->isVisible(), !saludo.isEmpty());
    if (!saludo.isEmpty())
        QCOMPARE(textoDelSaludo->texto(), saludo);
    QCOMPARE(avatar->inicial(), inicial);
    QCOMPARE(avatar->etiqueta(), u"Perfil"_s);
    QVERIFY(avatar->minimumHeight() >= 44);
    avatar->pulsar();
    QCOMPARE(_idos, QList<Destino>{Destino::perfil});

    // A saved name reaches the greeting at once.
    _sesion->nombreGuardado(u"Rosa Elena Pinto"_s);
    QVERIFY(textoDelSaludo->isVisible());
    QCOMPARE(textoDelSaludo->texto(), u"Hola, Rosa"_s);
}

void PruebaInicio::tarjetas() {
    QList<QUrl> abiertas;
    // Installed before any card is pressed, so the outside links land in the list instead of being
    // opened.
    tavia::paraPruebas::capturarAperturas([&abiertas](const QUrl &u) { abiertas.append(u); });
    crear();
    QStringList titulos;
    const auto modulos = modulosDe(*_pagina);
    for (auto *m : modulos) {
        titulos.append(m->etiqueta());
        QVERIFY(m->minimumHeight() >= 44);
        m->pulsar();
    }
    QCOMPARE(titulos, (QStringList{u"Asistente Legal IA"_s, u"Compendio"_s, u"Normativa"_s, u"Radar"_s,
                                   u"Jurimetría"_s, u"TavIA en Claude"_s, u"TavIA en ChatGPT"_s}));
    // Seven cards are pressed but only five destinations arrive: the last two open an address and
    // do not navigate within the app.
    QCOMPARE(_idos, (QList<Destino>{Destino::chat, Destino::compendio, Destino::normativa, Destino::radar,
                                    Destino::jurimetria}));
    const QString sitio = _e->servicio().baseSitio();
    QCOMPARE(abiertas, (QList<QUrl>{QUrl(sitio + u"/tavia-claude?desde=app"_s),
                                    QUrl(sitio + u"/tavia-chatgpt?desde=app"_s)}));
    QVERIFY(llevaFuera(modulos.at(5)) && llevaFuera(modulos.at(6)));
    QVERIFY(!llevaFuera(modulos.at(0)));
}

void PruebaInicio::disposicion_data() {
    QTest::addColumn<int>("ancho");
    QTest::addColumn<bool>("rejilla");
    // The two rows stand on either side of the limit: 767 is still a column and 768 is already a
    // grid.
    QTest::newRow("767") << 767 << false;
    QTest::newRow("768") << 768 << true;
}

void PruebaInicio::disposicion() {
    QFETCH(int, ancho);
    QFETCH(bool, rejilla);
    crear(QSize(ancho, 900));
    QCOMPARE(enRejilla(*_pagina), rejilla);
    const auto m = modulosDe(*_pagina);
    auto caja = [&](int i) { return QRect(m.at(i)->mapTo(_pagina.get(), QPoint(0, 0)), m.at(i)->size()); };
    if (rejilla) {
        // The assistant card across the width, then three rows of two of equal height.
        QCOMPARE(caja(0).width(), caja(1).width() + 16 + caja(2).width());
        // Steps through the pairs (1, 2), (3, 4) and (5, 6), leaving out the assistant card.
        for (int i = 1; i < 7; i += 2) {
            QCOMPARE(caja(i).top(), caja(i + 1).top());
            QCOMPARE(caja(i).height(), caja(i + 1).height());
            // QRect::right() is left + width − 1, hence the extra 1 before the gap of 16: a box at
            // 20 that is 100 wide has right() 119, and its neighbour starts at 136. The same holds
            // for bottom().
            QCOMPARE(caja(i + 1).left(), caja(i).right() + 1 + 16);
        }
        QCOMPARE(caja(1).top(), caja(0).bottom() + 1 + 16);
    } else {
        for (int i = 1; i < 7; ++i) {
            QCOMPARE(caja(i).left(), caja(0).left());
            QCOMPARE(caja(i).width(), caja(0).width());
            QCOMPARE(caja(i).top(), caja(i - 1).bottom() + 1 + 11);
        }
    }
    // Crossing the width rearranges the same cards.
    _pagina->resize(rejilla ? 767 : 768, 900);
    // The new arrangement may need a turn of the event loop, so the check is retried.
    QTRY_COMPARE(enRejilla(*_pagina), !rejilla);
    // The same pointers in the same order show that the cards were moved, not created again.
    QCOMPARE(modulosDe(*_pagina), m);
}

QTEST_MAIN(PruebaInicio)
// Without a mouse: Tab reaches the avatar, the question and every card, each one visible, never
// the page's scroll area; a question goes with Enter and a card opens with Space.
void PruebaInicio::porTeclado() {
    crear(QSize(1280, 832));
    // QApplication::focusWidget() is null while no window of the application is active.
    QApplication::setActiveWindow(_pagina.get());
    QList<QWidget *> paradas;
    // The avatar, the question and seven cards make nine stops, so twelve presses leave room for a
    // few others; the loop ends early when Tab comes back to a stop already seen.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : _pagina.get(),
                        Qt::Key_Tab);
        QWidget *foco = QApplication::focusWidget();
        QVERIFY(foco);
        QVERIFY2(!qobject_cast<QScrollArea *>(foco), qPrintable(foco->objectName()));
        QVERIFY(foco->isVisible());
        if (paradas.contains(foco))
            break;
        paradas.append(foco);
    }
    QVERIFY(paradas.contains(pieza<QWidget>(*_pagina, u"avatar"_s)));
    QVERIFY(paradas.contains(pieza<QWidget>(*_pagina, u"consulta"_s)));
    for (tavia::Pulsable *m : modulosDe(*_pagina))
        QVERIFY(paradas.contains(m));

    auto *entrada = pieza<QTextEdit>(*_pagina, u"consulta"_s);
    // This ends because the walk above has shown that Tab reaches the question.
    while (QApplication::focusWidget() != entrada)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(entrada, u"Plazo de caducidad"_s);
    QTest::keyClick(entrada, Qt::Key_Return);
    QCOMPARE(_preguntas, QStringList{u"Plazo de caducidad"_s});

    tavia::Pulsable *compendio = modulosDe(*_pagina).value(1);
    compendio->setFocus(Qt::TabFocusReason);
    QTest::keyClick(compendio, Qt::Key_Space);
    // One entry means that the card opened once and that sending the question did not navigate.
    QCOMPARE(_idos.size(), 1);
}

// A blink of the question's caret repaints the field alone: it paints the card's fill under its
// text itself, so neither the card nor the page under it is painted again.
void PruebaInicio::parpadeo() {
    crear(QSize(1280, 832));
    QApplication::setActiveWindow(_pagina.get());
    auto *entrada = pieza<QTextEdit>(*_pagina, u"consulta"_s);
    entrada->setFocus();
    QTRY_VERIFY(entrada->hasFocus());
    auto *reloj = entrada->findChild<QTimer *>(u"parpadeo"_s);
    QVERIFY(reloj && reloj->isActive());
    // Paints at once whatever is still pending, so that it is not counted as an effect of the
    // blink.
    _pagina->repaint();
    QHash<const QObject *, int> pintadas;
    struct Contar : QObject {
        QHash<const QObject *, int> &n;
        explicit Contar(QHash<const QObject *, int> &n) : n(n) {}
        bool eventFilter(QObject *o, QEvent *e) override {
            if (e->type() == QEvent::Paint)
                ++n[o];
            // Returning false lets each event go on to its widget; the filter only counts.
            return false;
        }
    } contar(pintadas);
    qApp->installEventFilter(&contar);
    // An event with the timer's own id makes it fire now, so the test need not wait for the real
    // interval.
    QTimerEvent tic(reloj->timerId());
    QCoreApplication::sendEvent(reloj, &tic);
    QTRY_VERIFY(pintadas.value(entrada->viewport()) > 0);
    // Runs what is still queued, so that a late repaint of the card or the page is counted too.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&contar);
    // A text edit paints its contents in its viewport, the one widget allowed to repaint; anything
    // left is listed by class name, so a failure says what was painted.
    pintadas.remove(entrada->viewport());
    QStringList otras;
    for (auto it = pintadas.cbegin(); it != pintadas.cend(); ++it)
        otras.append(QString::fromLatin1(it.key()->metaObject()->className()));
    QCOMPARE(otras, QStringList());
}

#include "prueba_inicio.moc"
