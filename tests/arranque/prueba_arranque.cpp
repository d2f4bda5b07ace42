/*
 * Checks the steps of the program's start one at a time: installer hooks and background updates,
 * the saved window frame, and handing a route to an instance already running. The update tests
 * drive the platform functions with an in-memory updater whose flags choose where it fails, and
 * count the error lines captured meanwhile. The window tests share one settings store, which
 * initTestCase sends to a temporary directory before any of them opens it, and those that write a
 * frame clear the store first. Functions ending in _data supply the rows for the test of the same
 * name.
 */
#include "esperar.h"
#include "piezas/para_pruebas.h"

#include "common/para_pruebas.h"
#include "piezas/ventana.h"
#include "plataforma/actualizador.h"
#include "plataforma/instancia_unica.h"
#include "runtime/errores.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tavia::plataforma::Actualizador;

namespace {

// Stands in for a real updater: the three flags are set by a test before the call, and aplicado
// counts the requests to apply an update instead of carrying them out.
class ActualizadorDePrueba : public Actualizador {
public:
    bool iniciaMal = false;
    bool hay = false;
    bool descargaMal = false;
    int aplicado = 0;
    void iniciar(const QString &) override {
        if (iniciaMal)
            throw std::runtime_error("sin biblioteca");
    }
    QCoro::Task<bool> hayActualizacion() override { co_return hay; }
    QCoro::Task<> descargar(std::function<void(int)> progreso) override {
        // Progress is reported before the failure, so descargaMal stands for a download cut
        // halfway, not one that never began.
        progreso(50);
        if (descargaMal)
            throw std::runtime_error("descarga cortada");
        progreso(100);
        co_return;
    }
    void aplicarAlSalir() override { ++aplicado; }
};

} // namespace

class PruebaArranque : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void ganchos_data();
    void ganchos();
    void actualizacionEnSegundoPlano();
    void canalDeLinux();
    void marco_data();
    void marco();
    void textoDelMarco();
    void ventanaConMarcoGuardado_data();
    void ventanaConMarcoGuardado();
    void memoriaGuardaUnaVez();
    void instanciaUnica();

private:
    // Holds the settings files; the directory is deleted together with the test object.
    QTemporaryDir _dir;
};

// Qt Test runs this before the other slots. A QSettings built without arguments takes its format,
// path and names from these calls, so one built earlier would read and write somewhere else.
void PruebaArranque::initTestCase() {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir.path());
    QCoreApplication::setOrganizationName(u"TavIA-pruebas"_s);
    QCoreApplication::setApplicationName(u"arranque"_s);
}

void PruebaArranque::ganchos_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("iniciaMal");
    // The expected return value: true when the program goes on starting, false when a hook was the
    // reason for the run.
    QTest::addColumn<bool>("sigue");
    QTest::newRow("sin argumentos") << QStringList{u"tavia"_s} << false << true;
    QTest::newRow("gancho solo") << QStringList{u"tavia"_s, u"--actualizador-instalado"_s} << false << false;
    QTest::newRow("gancho entre otros")
        << QStringList{u"tavia"_s, u"-x"_s, u"--actualizador-desinstalar"_s} << false << false;
    // A hook has to match the whole argument: the same text followed by "=1" is an ordinary
    // argument and the start goes on.
    QTest::newRow("parecido no es gancho")
        << QStringList{u"tavia"_s, u"--actualizador-instalado=1"_s} << false << true;
    // The updater fails to start here, so even with a hook among the arguments the program must go
    // on, leaving one logged line.
    QTest::newRow("sin actualizador se ignora")
        << QStringList{u"tavia"_s, u"--actualizador-obsoleto"_s} << true << true;
}

void PruebaArranque::ganchos() {
    QFETCH(QStringList, argumentos);
    QFETCH(bool, iniciaMal);
    QFETCH(bool, sigue);
    ActualizadorDePrueba a;
    a.iniciaMal = iniciaMal;
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    QCOMPARE(tavia::plataforma::prepararElActualizador(argumentos, a, u"https://descargas.servicio.ec"_s),
             sigue);
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(lineas.size(), iniciaMal ? 1 : 0);
}

// One updater serves all three searches, so aplicado accumulates: 0 with nothing to download, 1
// after a good download, and still 1 after the one that is cut.
void PruebaArranque::actualizacionEnSegundoPlano() {
    ActualizadorDePrueba a;
    pruebas::esperar(tavia::plataforma::buscarActualizacion(a));
    QCOMPARE(a.aplicado, 0);
    a.hay = true;
    pruebas::esperar(tavia::plataforma::buscarActualizacion(a));
    QCOMPARE(a.aplicado, 1);
    a.descargaMal = true;
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    pruebas::esperar(tavia::plataforma::buscarActualizacion(a)); // logged, never raised
    // The callback refers to the local lineas, so it is replaced before the comparisons, which
    // leave the function when they fail.
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(a.aplicado, 1);
    QCOMPARE(lineas.size(), 1);
}

void PruebaArranque::canalDeLinux() {
    tavia::plataforma::ActualizadorDeLinux a;
    // Both a plain http address and a null one must be refused by an exception; only the https
    // address below is accepted.
    QVERIFY_THROWS_EXCEPTION(std::exception, a.iniciar(u"http://descargas.servicio.ec"_s));
    QVERIFY_THROWS_EXCEPTION(std::exception, a.iniciar(QString()));
    a.iniciar(u"https://descargas.servicio.ec/tavia"_s);
    QVERIFY(!pruebas::esperar(a.hayActualizacion()));
}

void PruebaArranque::marco_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QRect>("esperado"); // null rect: none
    QTest::newRow("valido") << u"100.0,50.0,1280.0,832.0"_s << QRect(100, 50, 1280, 832);
    QTest::newRow("con blancos y enteros") << u" 10 , 20 ,400, 600"_s << QRect(10, 20, 400, 600);
    // Negative positions are kept, since a screen placed left of or above the main one has them.
    QTest::newRow("izquierda negativa") << u"-1500.0,-20.0,900.0,700.0"_s << QRect(-1500, -20, 900, 700);
    // One less than the smallest width, 390; the next row does the same for the height, 599
    // against 600.
    QTest::newRow("ancho 389") << u"0,0,389,700"_s << QRect();
    QTest::newRow("alto 599") << u"0,0,500,599"_s << QRect();
    QTest::newRow("tres numeros") << u"0,0,800"_s << QRect();
    QTest::newRow("una letra") << u"0,x,800,700"_s << QRect();
    // A null QString, which marco() turns into nullopt: this row covers a setting that was never
    // stored.
    QTest::newRow("vacio") << QString() << QRect();
}

void PruebaArranque::marco() {
    QFETCH(QString, texto);
    QFETCH(QRect, esperado);
    const auto m = tavia::marcoGuardado(texto.isNull() ? std::nullopt : std::optional<QString>(texto));
    QCOMPARE(m.value_or(QRect()), esperado);
}

void PruebaArranque::textoDelMarco() {
    QCOMPARE(tavia::textoDelMarco(QRect(-12, 40, 1280, 832)), u"-12.0,40.0,1280.0,832.0"_s);
}

void PruebaArranque::ventanaConMarcoGuardado_data() {
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<bool>("centrada");
    QTest::newRow("sin marco") << QString() << true;
    QTest::newRow("marco valido") << u"40.0,30.0,900.0,700.0"_s << false;
    QTest::newRow("demasiado angosto") << u"40.0,30.0,389.0,700.0"_s << true;
    // The size is valid, but the position lies on no screen, so the frame is dropped and the
    // default size used.
    QTest::newRow("fuera de toda pantalla") << u"90000.0,90000.0,900.0,700.0"_s << true;
}

void PruebaArranque::ventanaConMarcoGuardado() {
    QFETCH(QString, guardado);
    QFETCH(bool, centrada);
    QSettings ajustes;
    ajustes.clear();
    if (!guardado.isNull())
        ajustes.setValue(u"ventana.marco"_s, guardado);
    QWidget w;
    tavia::prepararLaVentana(w, ajustes);
    QCOMPARE(w.windowTitle(), u"TavIA"_s);
    QCOMPARE(w.minimumSize(), QSize(390, 600));
    QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    if (centrada)
        QCOMPARE(w.size(), QSize(1280, 832));
    else
        QCOMPARE(w.geometry(), *tavia::marcoGuardado(guardado));
}

void PruebaArranque::memoriaGuardaUnaVez() {
    // A wait far longer than the moves take, so a loaded machine cannot fire it between them.
    tavia::paraPruebas::fijarEsperaDelMarco(60'000);
    QSettings ajustes;
    ajustes.clear();
    QWidget w;
    tavia::prepararLaVentana(w, ajustes);
    // Drops whatever the preparation may have stored, so the checks below see only writes made
    // after it.
    ajustes.remove(u"ventana.marco"_s);
    auto *memoria = w.findChild<tavia::Memoria *>();
    QVERIFY(memoria);
    // Several moves in a row: nothing written while they go on, one pending write after the last.
    for (int i = 0; i < 5; ++i) {
        w.move(100 + i * 10, 80);
        QCoreApplication::processEvents();
        QVERIFY(memoria->pendiente());
        QVERIFY(!QSettings().contains(u"ventana.marco"_s));
    }
    tavia::paraPruebas::fijarEsperaDelMarco(1);
    memoria->_guardar();
    QTRY_VERIFY(QSettings().contains(u"ventana.marco"_s));
    QCOMPARE(tavia::marcoGuardado(QSettings().value(u"ventana.marco"_s).toString())->topLeft(),
             w.geometry().topLeft());
    // A maximised window writes nothing: the last normal frame stays.
    const QString antes = QSettings().value(u"ventana.marco"_s).toString();
    w.showMaximized();
    memoria->_guardar();
    // Waits for the save to be over; comparing sooner would pass even if a write were still to
    // come.
    QTRY_VERIFY(!memoria->pendiente());
    QCOMPARE(QSettings().value(u"ventana.marco"_s).toString(), antes);
    tavia::paraPruebas::fijarEsperaDelMarco(0);
}

void PruebaArranque::instanciaUnica() {
    // The process number keeps two runs at the same time from answering each other.
    const QString nombre = u"tavia-prueba-"_s + QString::number(QCoreApplication::applicationPid());
    tavia::plataforma::InstanciaUnica primera(nombre);
    QVERIFY(primera.escuchar());
    QSignalSpy rutas(&primera, &tavia::plataforma::InstanciaUnica::rutaRecibida);
    tavia::plataforma::InstanciaUnica segunda(nombre);
    QVERIFY(
        segunda.entregarAOtra({u"tavia"_s, u"tavia://radar/causa/09332201900123"_s, u"https://otro.ec/x"_s}));
    QTRY_COMPARE(rutas.size(), 1);
    QCOMPARE(rutas[0][0].toUrl(), QUrl(u"tavia://radar/causa/09332201900123"_s));
    // No instance listens under this name, so the delivery must report false.
    tavia::plataforma::InstanciaUnica nadie(nombre + u"-x"_s);
    QVERIFY(!nadie.entregarAOtra({u"tavia://radar"_s}));
}

QTEST_MAIN(PruebaArranque)
#include "prueba_arranque.moc"
