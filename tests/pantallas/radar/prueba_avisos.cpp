// The alert settings against the local fake.
#include "entorno.h"
#include "foco.h"

#include "avisos_page.h"
#include "piezas/accesible.h"
#include "piezas/detalle.h"
#include "piezas/ir_arriba.h"
#include "piezas/navegacion.h"
#include "piezas_del_radar.h"
#include "proxy/radar.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::radar;
using prueba::Falla;

namespace {

const QString kGuardar = u"/api/radar/avisos"_s;

boost::json::object cuerpo(const prueba::PeticionRegistrada &p) {
    return boost::json::parse(p.cuerpo.toStdString()).as_object();
}

qsizetype vecesQue(prueba::ServicioDePrueba &s, const QByteArray &metodo, const QString &ruta) {
    qsizetype n = 0;
    for (const auto &p : s.registroDe(ruta))
        n += p.metodo == metodo;
    return n;
}

} // namespace

class PruebaAvisos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cargaYVistaPrevia();
    void soloCuentaElUltimoCambio();
    void cambioRechazado();
    void reactivar();
    void reactivarPorTeclado();
    void cambiarQueMeAvisan();

private:
    AvisosPage *crear();
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<Navegador> _navegador;
    const Radar _radar;
};

void PruebaAvisos::init() {
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

void PruebaAvisos::cleanup() {
    _navegador.reset();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
}

AvisosPage *PruebaAvisos::crear() {
    auto *pagina = new AvisosPage(_radar);
    _navegador = std::make_unique<Navegador>(pagina);
    _navegador->resize(390, 844);
    _navegador->show();
    (void)QTest::qWaitForWindowExposed(_navegador.get());
    return pagina;
}

void PruebaAvisos::cargaYVistaPrevia() {
    AvisosPage *pagina = crear();
    QVERIFY(pagina->cargando());
    QVERIFY(!pagina->opcion(0)->isVisible()); // a skeleton stands in for the options
    QTRY_VERIFY(pagina->avisos() && pagina->correo());
    QVERIFY(pagina->opcion(0)->isVisible());
    QCOMPARE(pagina->horas().size(), 6);
    // The bar is shared out evenly, whatever each hour's text.
    const QList<QWidget *> horas = pagina->horas();
    QTRY_COMPARE(horas.last()->geometry().right(), horas.last()->parentWidget()->width() - 1);
    for (QWidget *hora : horas)
        QVERIFY2(qAbs(hora->width() - horas.first()->width()) <= 1, qPrintable(hora->accessibleName()));
    QCOMPARE(pagina->correo()->causas.size(), 2);
    // Tapping the chosen hour sends nothing; another hour saves and reloads the preview.
    static_cast<Pulsable *>(pagina->horas()[1])->pulsar(); // 07:30, the chosen one
    QCOMPARE(vecesQue(_e->servicio(), "POST", kGuardar), 0);
    const qsizetype vistas = _e->servicio().registroDe(u"/api/radar/asi-llega"_s).size();
    static_cast<Pulsable *>(pagina->horas()[0])->pulsar();
    QCOMPARE(pagina->avisos()->hora, u"06:00"_s); // at once
    QTRY_COMPARE(_e->servicio().registroDe(u"/api/radar/asi-llega"_s).size(), vistas + 1);
    QCOMPARE(cuerpo(_e->servicio().registroDe(kGuardar).last()).at("Hora"), boost::json::value("06:00"));
}

// Two quick changes post twice; only the answer to the second counts, even when the first answers
// last.
void PruebaAvisos::soloCuentaElUltimoCambio() {
    AvisosPage *pagina = crear();
    QTRY_VERIFY(pagina->avisos());
    _e->servicio().fallar(kGuardar, Falla{Falla::retraso, 400});
    auto primero = pagina->cambiar(pagina->avisos()->con({.correo = false}), true);
    // The second goes out once the first has reached the service (and is held there), and answers
    // first.
    QTRY_COMPARE(vecesQue(_e->servicio(), "POST", kGuardar), 1);
    _e->servicio().sinFallas();
    pruebas::esperar(pagina->cambiar(pagina->avisos()->con({.correo = true}), true));
    QVERIFY(pagina->avisos()->correo);
    // The page's first read of the preview and the second change's.
    QTRY_COMPARE(_e->servicio().registroDe(u"/api/radar/asi-llega"_s).size(), 2);
    const qsizetype vistas = 2;
    pruebas::esperar(std::move(primero));
    QVERIFY(pagina->avisos()->correo); // the first answer was dropped
    QTest::qWait(100);
    QCOMPARE(_e->servicio().registroDe(u"/api/radar/asi-llega"_s).size(), vistas);
    QCOMPARE(vecesQue(_e->servicio(), "POST", kGuardar), 2);
}

// A refused change keeps the switch where the user put it and shows the words; the next change
// clears them.
void PruebaAvisos::cambioRechazado() {
    AvisosPage *pagina = crear();
    QTRY_VERIFY(pagina->avisos());
    pagina->opcion(0)->interruptor()->pulsar(); // Notificaciones
    QVERIFY(pagina->avisos()->telefono);
    QTRY_VERIFY(svc::RequestTimeout::temporizadoresVivos() == 0);
    pruebas::esperar(pagina->cambiar(pagina->avisos()->con({.hora = u"03:00"_s}), true));
    QCOMPARE(pagina->avisos()->hora, u"03:00"_s);
    QCOMPARE(pagina->error(), std::optional(u"Elija una de las horas ofrecidas para el correo diario."_s));
    pruebas::esperar(pagina->cambiar(pagina->avisos()->con({.hora = u"09:00"_s}), true));
    QVERIFY(!pagina->error());
    QCOMPARE(pagina->avisos()->hora, u"09:00"_s);
}

void PruebaAvisos::reactivar() {
    AvisosPage *pagina = crear();
    QTRY_VERIFY(pagina->avisos() && pagina->correo());
    QCOMPARE(pagina->avisos()->silenciadas.size(), 1);
    const qsizetype vistas = _e->servicio().registroDe(u"/api/radar/asi-llega"_s).size();
    pruebas::esperar(pagina->reactivar(u"17731202400452"_s));
    QVERIFY(pagina->avisos()->silenciadas.isEmpty());
    QTRY_COMPARE(_e->servicio().registroDe(u"/api/radar/asi-llega"_s).size(), vistas + 1);
    const auto tablero = pruebas::esperar(_radar.tablero());
    for (const auto &c : tablero.data->causas)
        QVERIFY(!c.silenciadaDesde);
}

// "Reactivar" reached by keyboard on the only silenced case: its ring goes round its word, and once
// the case has gone the keyboard stays on the page, on the hour chosen, in the card just above the
// list, and not on the round button that floats over the page that far down.
void PruebaAvisos::reactivarPorTeclado() {
    AvisosPage *pagina = crear();
    QTRY_VERIFY_WITH_TIMEOUT(!pagina->cargando() && pagina->avisos() && pagina->correo() &&
                                 svc::RequestTimeout::temporizadoresVivos() == 0,
                             pruebas::kEspera);
    QCOMPARE(pagina->avisos()->silenciadas.size(), 1);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    auto *reactivar = pagina->silenciadas()->findChild<EnlaceDeTexto *>();
    QVERIFY(reactivar);
    QWidget *flotante = pruebas::alFinal(pagina->pantalla());
    QVERIFY(flotante);
    QApplication::setActiveWindow(_navegador.get());
    const QString mal = pruebas::anilloAlTabular(reactivar);
    QVERIFY2(mal.isEmpty(), qPrintable(mal));
    // Nothing follows it on the page but the floating button; the last hour stands just before it.
    const QList<QWidget *> orden = accesible::controlesEnOrden(_navegador.get());
    const qsizetype i = orden.indexOf(reactivar);
    QCOMPARE(orden.value(i + 1), flotante);
    QVERIFY(orden.value(i - 1) && orden.value(i - 1)->accessibleName() != pagina->avisos()->hora);
    QTest::keyClick(reactivar, Qt::Key_Return);
    QTRY_VERIFY(pagina->avisos()->silenciadas.isEmpty());
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
    auto *control = qobject_cast<Pulsable *>(QApplication::focusWidget());
    QVERIFY(control && control->conAnillo());
    QCOMPARE(control->accessibleName(), pagina->avisos()->hora);
}

// The link at the foot of the e-mail's preview scrolls up to the card of the channels; pressed by
// keyboard, as a user reaches it.
void PruebaAvisos::cambiarQueMeAvisan() {
    AvisosPage *pagina = crear();
    QTRY_VERIFY_WITH_TIMEOUT(!pagina->cargando() && pagina->avisos() && pagina->correo() &&
                                 svc::RequestTimeout::temporizadoresVivos() == 0,
                             pruebas::kEspera);
    EnlaceDeTexto *enlace = nullptr;
    for (auto *e : pagina->findChildren<EnlaceDeTexto *>())
        if (e->texto() == u"Cambiar qué me avisan"_s)
            enlace = e;
    QVERIFY(enlace);
    QScrollArea *vista = pagina->findChild<CuerpoDeDetalle *>()->vista();
    QScrollBar *barra = vista->verticalScrollBar();
    // What arrived is shown and laid out: parts added to a shown page show, and take their room,
    // only when the events posted for them are handled.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The link stands in the preview, near the top; the channels' card further down.
    QWidget *canales = pagina->opcion(0); // the first option stands in the channels' card
    const auto arriba = [&] { return canales->mapTo(vista->viewport(), QPoint(0, 0)).y(); };
    QCOMPARE(barra->value(), 0);
    QVERIFY(arriba() > vista->viewport()->height() / 2);
    enlace->setFocus();
    QTest::keyClick(enlace, Qt::Key_Return);
    QTRY_VERIFY2_WITH_TIMEOUT(arriba() >= 0 && arriba() < vista->viewport()->height() / 2,
                              qPrintable(u"%1 of %2, bar %3 of %4"_s.arg(arriba())
                                             .arg(vista->viewport()->height())
                                             .arg(barra->value())
                                             .arg(barra->maximum())),
                              pruebas::kEspera);
}

QTEST_MAIN(PruebaAvisos)
#include "prueba_avisos.moc"
