// The radar board on screen against the local fake: its cards, the follow box, refreshing, radar
// links and what it does when the pages it opened close.
#include "entorno.h"
#include "esperar.h"

#include "piezas/destinos.h"
#include "piezas/enlace_pendiente.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/rutas.h"
#include "piezas_del_radar.h"
#include "proxy/radar.h"
#include "radar_muestras.h"
#include "radar_page.h"
#include "tarjetas_del_radar.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::radar;
using namespace std::chrono_literals;

namespace {

const QString kMovida = u"09332202500145"_s;

// A stand-in for the pages the board opens, named by what was asked.
QWidget *paginaQueNombra(const QString &nombre) {
    auto *w = new QWidget;
    w->setObjectName(nombre);
    return w;
}

// Counts the layouts asked of the widget it watches.
class Disposiciones : public QObject {
public:
    int veces = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::LayoutRequest)
            ++veces;
        return false;
    }
};

} // namespace

class PruebaRadarPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tarjetasQueSeConservan();
    void unTableroLargo_data();
    void unTableroLargo();
    void campoDeSeguir();
    void elPasoTomaElTeclado_data();
    void elPasoTomaElTeclado();
    void laEsperaSigueTrasOtraPestana();
    void enlaces_data();
    void enlaces();
    void alCerrarseLasPaginas();

private:
    void crear(QSize tamano = {1280, 832});
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<Navegador> _navegador;
    RadarPage *_pagina = nullptr;
    Contador _refresco;
    QList<bool> _sinRevisar;
    const Radar _radar;
};

void PruebaRadarPage::init() {
    paraPruebas::reiniciarEnlacePendiente();
    paraPruebas::olvidarRutas();
    rutas::instalar<rutas::Expediente>(
        [](const rutas::Expediente &r) { return paginaQueNombra(u"Expediente "_s + r.idJuicio); });
    rutas::instalar<rutas::Avisos>([](const rutas::Avisos &) { return paginaQueNombra(u"Avisos"_s); });
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
    _sinRevisar.clear();
}

void PruebaRadarPage::cleanup() {
    _navegador.reset();
    _pagina = nullptr;
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
    paraPruebas::olvidarRutas();
    paraPruebas::reiniciarEnlacePendiente();
    ControladorDelTablero::fijarEsperas(0ms, 0ms);
}

void PruebaRadarPage::crear(QSize tamano) {
    _pagina = new RadarPage(_radar, _refresco, [this](bool hay) { _sinRevisar.append(hay); });
    _navegador = std::make_unique<Navegador>(_pagina);
    _navegador->resize(tamano);
    _navegador->show();
    QVERIFY(QTest::qWaitForWindowExposed(_navegador.get()));
}

// Each read updates the rows it already has instead of building the list again: a read that brings
// nothing new tells the list nothing and lays nothing out; a case that changed tells its own row; a
// case that left takes its row with it.
void PruebaRadarPage::tarjetasQueSeConservan() {
    crear();
    QTRY_COMPARE(_pagina->causasVisibles().size(), 6);
    QCOMPARE(_pagina->indicadores()->valores(), (QStringList{u"6"_s, u"2"_s, u"2"_s}));
    QCOMPARE(_sinRevisar, QList<bool>{true});
    ModeloDelRadar *modelo = _pagina->modelo();
    QSignalSpy reinicios(modelo, &QAbstractItemModel::modelReset);
    QSignalSpy cambios(modelo, &QAbstractItemModel::dataChanged);

    // A read that brings nothing new lays nothing out again: the poll runs every 10 s over boards
    // of thousands of cases.
    Disposiciones disposiciones;
    _pagina->lista()->widget()->installEventFilter(&disposiciones);
    // The first reads' own layouts settle first: every read has ended, and turns of the event loop
    // run until three in a row lay nothing out (what a read posts, the paint it asks for and the
    // rows measured as they are painted).
    QTRY_VERIFY(!_pagina->refrescando() && svc::RequestTimeout::temporizadoresVivos() == 0);
    for (int quietas = 0, vueltas = 0; quietas < 3 && vueltas < 1000; ++vueltas) {
        const int antes = disposiciones.veces;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        quietas = disposiciones.veces == antes ? quietas + 1 : 0;
    }
    disposiciones.veces = 0;
    reinicios.clear();
    cambios.clear();
    QTest::keyClick(_pagina, Qt::Key_F5);
    QVERIFY(_pagina->refrescando());
    QTRY_VERIFY(!_pagina->refrescando());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(disposiciones.veces, 0);
    _pagina->lista()->widget()->removeEventFilter(&disposiciones);
    QCOMPARE(reinicios.size(), 0);
    QCOMPARE(cambios.size(), 0);

    // Silencing tells that row at once; the read after it tells only the rows whose case changed
    // (the fake brings a loading case closer to its first load at every read).
    QList<RadarCausa> antes;
    for (int i = 0; i < modelo->rowCount(); ++i)
        antes.append(modelo->causa(i));
    const int fila = modelo->filaDe(kMovida);
    _pagina->causas()->accionar(fila, AccionDeTarjeta::silenciar);
    QVERIFY(modelo->causa(fila).silenciadaDesde);
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(cambios.at(0).at(0).toModelIndex().row(), fila);
    QTRY_VERIFY(svc::RequestTimeout::temporizadoresVivos() == 0);
    for (const auto &c : std::as_const(cambios)) {
        const int r = c.at(0).toModelIndex().row();
        QCOMPARE(c.at(1).toModelIndex().row(), r);
        QVERIFY(r == fila || modelo->causa(r) != antes.at(r));
    }
    QCOMPARE(reinicios.size(), 0);

    // While an unfollow is under way no card can start another.
    _pagina->causas()->accionar(fila, AccionDeTarjeta::dejar);
    QVERIFY(!modelo->puedeDejar());
    _pagina->causas()->accionar(modelo->filaDe(u"01371202101234"_s), AccionDeTarjeta::dejar);
    QTRY_COMPARE(modelo->filaDe(kMovida), -1);
    QVERIFY(modelo->puedeDejar());
    QCOMPARE(_pagina->causasVisibles().size(), 5);
    QCOMPARE(_e->servicio().registroDe(u"/api/radar/dejar"_s).size(), 1);

    // Groups show the cases they hold, in the service's order.
    _pagina->filtros()->chip(Filtro::quietas)->pulsar();
    QCOMPARE(_pagina->causasVisibles(), (QStringList{u"01371202101234"_s, u"17731202400452"_s}));
}

void PruebaRadarPage::unTableroLargo_data() {
    QTest::addColumn<QSize>("tamano");
    QTest::newRow("teléfono") << QSize(390, 844);
    QTest::newRow("tableta") << QSize(820, 1180);
    QTest::newRow("tableta apaisada") << QSize(1180, 820);
    QTest::newRow("escritorio") << QSize(1280, 832);
}

// A board of 200 cases at every size: the cards take the list's width inside the board, the board
// scrolls down to the last card, which shows whole, and each group shows only its cases, down to its
// last one.
void PruebaRadarPage::unTableroLargo() {
    QFETCH(QSize, tamano);
    prueba::llenarElRadar(_e->servicio(), 200);
    crear(tamano);
    QTRY_COMPARE(_pagina->causasVisibles().size(), 200);
    QWidget *vista = _pagina->lista()->viewport();
    QScrollBar *barra = _pagina->lista()->verticalScrollBar();
    ListaDelRadar *lista = _pagina->causas();
    QTRY_VERIFY(barra->maximum() > 0);
    QVERIFY(lista->mapTo(vista, QPoint(lista->width(), 0)).x() <= vista->width());
    // Cards measured as they come into view change the board's length: a person keeps scrolling
    // until its end, where the last card is in view whole (on a phone, what follows the list can
    // leave its head above the top).
    const auto alFinal = [lista, barra, vista] {
        barra->setValue(barra->maximum());
        QCoreApplication::sendPostedEvents();
        const int n = lista->model()->rowCount();
        const QRect ultima = lista->visualRect(lista->model()->index(n - 1, 0));
        const int pie = lista->viewport()->mapTo(vista, ultima.bottomLeft()).y();
        return ultima.height() > 0 && pie >= 0 && pie < vista->height();
    };
    QTRY_VERIFY_WITH_TIMEOUT(alFinal(), 20000);

    for (const Filtro f : {Filtro::movieron, Filtro::nuevas, Filtro::quietas}) {
        ChipDeGrupo *chip = _pagina->filtros()->chip(f);
        barra->setValue(0);
        QTRY_VERIFY(chip->isVisible());
        chip->pulsar();
        const auto causas = _pagina->controlador().causasDelFiltro();
        QVERIFY(!causas.isEmpty());
        QCOMPARE(_pagina->causasVisibles().size(), causas.size());
        QCOMPARE(_pagina->causasVisibles().first(), causas.first().idJuicio);
        QTRY_VERIFY_WITH_TIMEOUT(alFinal(), 20000);
    }
}

// The field keeps digits only, in 5-4-5 form; the button acts with 14 digits, and the number goes
// to the service as the field shows it.
void PruebaRadarPage::campoDeSeguir() {
    crear({390, 844});
    QTRY_VERIFY(_pagina->controlador().tablero());
    QLineEdit *campo = _pagina->campo();
    campo->setFocus();
    QTest::keyClicks(campo, u"0933a2 2025 0099"_s);
    QCOMPARE(campo->text(), u"09332-2025-0099"_s);
    QVERIFY(!_pagina->botonSeguir()->tieneAccion());
    QTest::keyClick(campo, Qt::Key_Return);
    QVERIFY(!_pagina->confirmar());
    QTest::keyClicks(campo, u"97"_s);
    QCOMPARE(campo->text(), u"09332-2025-00999"_s); // 14 digits at most
    QVERIFY(_pagina->botonSeguir()->tieneAccion());
    QTest::keyClick(campo, Qt::Key_Return);
    QVERIFY(_pagina->confirmar());
    // Any edit drops the pending number.
    QTest::keyClick(campo, Qt::Key_Backspace);
    QVERIFY(!_pagina->confirmar());
    QTest::keyClicks(campo, u"7"_s);
    _pagina->botonSeguir()->pulsar();
    QVERIFY(_pagina->confirmar());
    _pagina->confirmar()->seguir()->pulsar();
    QTRY_VERIFY(campo->text().isEmpty());
    QVERIFY(!_pagina->confirmar());
    const auto enviados = _e->servicio().registroDe(u"/api/radar/seguir"_s);
    QCOMPARE(enviados.size(), 1);
    QVERIFY(enviados.first().cuerpo.contains("\"09332-2025-00997\""));
    QTRY_VERIFY(_pagina->causasVisibles().contains(u"09332202500997"_s));
}

void PruebaRadarPage::elPasoTomaElTeclado_data() {
    QTest::addColumn<bool>("conElBoton"); // else Enter in the field
    QTest::addColumn<QSize>("tamano");
    QTest::newRow("el botón, escritorio") << true << QSize(1280, 832);
    QTest::newRow("Intro en el campo, teléfono") << false << QSize(390, 560);
}

// The confirmation step that a number asks for takes the keyboard on its first choice, with its
// ring, in view; once followed, the keyboard is back in the emptied field.
void PruebaRadarPage::elPasoTomaElTeclado() {
    QFETCH(bool, conElBoton);
    QFETCH(QSize, tamano);
    crear(tamano);
    QApplication::setActiveWindow(_navegador.get());
    QVERIFY(QTest::qWaitForWindowActive(_navegador.get()));
    QTRY_VERIFY(_pagina->controlador().tablero());
    QLineEdit *campo = _pagina->campo();
    campo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(campo, u"09332202500997"_s);
    if (conElBoton) {
        _pagina->botonSeguir()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(_pagina->botonSeguir(), Qt::Key_Return);
    } else {
        QTest::keyClick(campo, Qt::Key_Return);
    }
    QVERIFY(_pagina->confirmar());
    BotonDelRadar *seguir = _pagina->confirmar()->seguir();
    QTRY_COMPARE(QApplication::focusWidget(), seguir);
    QVERIFY(seguir->conAnillo());
    QScrollArea *lista = _pagina->lista();
    QTRY_VERIFY(lista->viewport()->rect().contains(
        QRect(seguir->mapTo(lista->viewport(), QPoint()), seguir->size())));
    QTest::keyClick(seguir, Qt::Key_Return);
    QTRY_VERIFY(!_pagina->confirmar());
    QCOMPARE(QApplication::focusWidget(), campo);
    QVERIFY(campo->text().isEmpty());
}

// The board stays alive behind another tab, hidden: the wait for a new case's first load goes on
// there until the case has loaded.
void PruebaRadarPage::laEsperaSigueTrasOtraPestana() {
    ControladorDelTablero::fijarEsperas(50ms, 5000ms);
    crear();
    QTRY_VERIFY(_pagina->controlador().tablero());
    pruebas::esperar(_pagina->controlador().seguir(u"09332-2025-00999"_s));
    QCOMPARE(_pagina->controlador().esperado(), std::optional(u"09332202500999"_s));
    _navegador->hide();
    QTRY_VERIFY(!_pagina->controlador().esperado());
    const int fila = _pagina->modelo()->filaDe(u"09332202500999"_s);
    QVERIFY(fila >= 0);
    QVERIFY(_pagina->modelo()->causa(fila).ultima);
}

void PruebaRadarPage::enlaces_data() {
    QTest::addColumn<bool>("alEmpezar");
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<QString>("abierta");
    QTest::newRow("causa al empezar")
        << true << u"tavia://radar/causa/17456-2024-03821"_s << u"Expediente 17456-2024-03821"_s;
    QTest::newRow("avisos al empezar") << true << u"tavia://radar/avisos"_s << u"Avisos"_s;
    QTest::newRow("tablero al empezar") << true << u"tavia://radar"_s << QString();
    QTest::newRow("causa con el programa abierto")
        << false << u"tavia://radar/causa/09332202500145"_s << u"Expediente 09332202500145"_s;
    QTest::newRow("avisos con el programa abierto") << false << u"tavia://radar/avisos"_s << u"Avisos"_s;
}

// A link waiting when the board is made, or arriving later, is taken once: the slot empties and
// the case file or the alert settings open over the board.
void PruebaRadarPage::enlaces() {
    QFETCH(bool, alEmpezar);
    QFETCH(QString, direccion);
    QFETCH(QString, abierta);
    const auto enlace = EnlaceDelRadar::de(QUrl(direccion));
    QVERIFY(enlace);
    if (alEmpezar)
        enlacePendiente().poner(enlace);
    crear();
    if (!alEmpezar) {
        QTRY_VERIFY(_pagina->controlador().tablero());
        enlacePendiente().poner(enlace);
    }
    QVERIFY(QTest::qWaitFor([] { return !enlacePendiente().valor(); }, 2000));
    if (abierta.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(_navegador->paginas(), 1);
        return;
    }
    QTRY_COMPARE(_navegador->paginas(), 2);
    QCOMPARE(_navegador->actual()->objectName(), abierta);
    QCOMPARE(DeDonde::de(_navegador->actual()), std::optional(u"Radar"_s));
    QTest::qWait(50);
    QCOMPARE(_navegador->paginas(), 2); // taken once
}

// Closing a case file re-reads the board; closing the alert settings re-reads them, so the board's
// switches post what was saved there.
void PruebaRadarPage::alCerrarseLasPaginas() {
    crear();
    QTRY_VERIFY(_pagina->controlador().avisos());
    QTRY_VERIFY(svc::RequestTimeout::temporizadoresVivos() == 0);
    const auto lecturas = [this](const QString &ruta) { return _e->servicio().registroDe(ruta).size(); };

    const qsizetype tableros = lecturas(u"/api/radar/tablero"_s);
    _pagina->causas()->accionar(_pagina->modelo()->filaDe(kMovida), AccionDeTarjeta::abrir);
    QTRY_COMPARE(_navegador->paginas(), 2);
    _navegador->cerrar();
    QTRY_COMPARE(lecturas(u"/api/radar/tablero"_s), tableros + 1);

    const qsizetype avisos = lecturas(u"/api/radar/avisos"_s);
    RadarAvisos guardados = *_pagina->controlador().avisos();
    guardados.hora = u"06:00"_s;
    QVERIFY(pruebas::esperar(_radar.guardarAvisos(guardados)).data);
    enlacePendiente().poner(EnlaceDelRadar{.refrescar = false, .idJuicio = std::nullopt, .avisos = true});
    QTRY_COMPARE(_navegador->paginas(), 2);
    _navegador->cerrar();
    QTRY_COMPARE(_pagina->controlador().avisos()->hora, u"06:00"_s);
    QVERIFY(lecturas(u"/api/radar/avisos"_s) > avisos + 1);

    // The tab's tick re-reads both.
    const qsizetype antes = lecturas(u"/api/radar/avisos"_s);
    _refresco.subir();
    QTRY_COMPARE(lecturas(u"/api/radar/avisos"_s), antes + 1);
}

QTEST_MAIN(PruebaRadarPage)
#include "prueba_radar_page.moc"
