// The case-file page and its body against the local fake.
#include "entorno.h"
#include "foco.h"
#include "redimensiones.h"

#include "cuerpo_del_expediente.h"
#include "expediente_page.h"
#include "piezas/accesible.h"
#include "piezas/capas.h"
#include "piezas/detalle.h"
#include "piezas/ir_arriba.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "proxy/causa.h"
#include "proxy/radar.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::radar;
using prueba::Falla;

namespace {

const QString kMovida = u"09332202500145"_s; // moved today, unseen; its latest movement is 880412
const QString kLarga = u"17731202400452"_s;  // silenced, 26 movements, three courts

boost::json::object cuerpo(const prueba::PeticionRegistrada &p) {
    return boost::json::parse(p.cuerpo.toStdString()).as_object();
}

} // namespace

class PruebaExpediente : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void abrirLoMarcaComoVisto();
    void actuacionesDeDiezEnDiez();
    void verMasAgregaSinRehacer();
    void silencioSinPisarse();
    void reactivarPorTeclado();
    void elOrdenTrasRedibujar();
    void dejarDeSeguir_data();
    void dejarDeSeguir();

private:
    ExpedientePage *crear(const QString &id);
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<Navegador> _navegador;
    const Radar _radar;
};

void PruebaExpediente::init() {
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

void PruebaExpediente::cleanup() {
    _navegador.reset();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 10000);
    _e.reset();
}

ExpedientePage *PruebaExpediente::crear(const QString &id) {
    auto *pagina = new ExpedientePage(id, _radar, std::make_shared<compendio::CompendioCausa>());
    _navegador = std::make_unique<Navegador>(pagina);
    _navegador->resize(1280, 832);
    _navegador->show();
    (void)QTest::qWaitForWindowExposed(_navegador.get());
    return pagina;
}

// The case file loads, then its newest movement is posted as seen; the board's next read no longer
// shows it unseen.
void PruebaExpediente::abrirLoMarcaComoVisto() {
    ExpedientePage *pagina = crear(kMovida);
    QVERIFY(pagina->cargando());
    QTRY_VERIFY(!_e->servicio().registroDe(u"/api/radar/revisado"_s).isEmpty());
    QVERIFY(pagina->ficha());
    const auto visto = cuerpo(_e->servicio().registroDe(u"/api/radar/revisado"_s).first());
    QCOMPARE(visto.at("IdJuicio"), boost::json::value(kMovida.toStdString()));
    QCOMPARE(visto.at("Hasta"), boost::json::value(880412));
    QTRY_VERIFY(pagina->enElCompendio().has_value());
    const auto tablero = pruebas::esperar(_radar.tablero());
    for (const auto &c : tablero.data->causas)
        QVERIFY2(!c.sinRevisar, qPrintable(c.idJuicio));

    // A case file the service cannot give shows the failure in red and posts nothing as seen.
    _e->servicio().limpiarRegistro();
    ExpedientePage *otra = crear(u"99999202500001"_s);
    QTRY_VERIFY(!otra->cargando());
    QVERIFY(!otra->ficha());
    QCOMPARE(otra->aviso(), std::optional(u"No se pudo abrir el expediente en este momento."_s));
    QVERIFY(_e->servicio().registroDe(u"/api/radar/revisado"_s).isEmpty());
}

// 26 movements: 5, then 15, then 25, then all; the last one shown has no rail.
void PruebaExpediente::actuacionesDeDiezEnDiez() {
    ExpedientePage *pagina = crear(kLarga);
    QTRY_VERIFY(pagina->cuerpo());
    CuerpoDelExpediente *cuerpoDelExpediente = pagina->cuerpo();
    for (int esperados : {5, 15, 25, 26}) {
        QTRY_COMPARE(cuerpoDelExpediente->hitos().size(), esperados);
        QVERIFY(cuerpoDelExpediente->hitos().last()->ultimo());
        QCOMPARE(cuerpoDelExpediente->verMas() != nullptr, esperados < 26);
        if (cuerpoDelExpediente->verMas())
            cuerpoDelExpediente->verMas()->pulsar();
    }
    // A newer read of the same case keeps how many are shown.
    cuerpoDelExpediente->poner(*pagina->ficha());
    QCOMPARE(cuerpoDelExpediente->hitos().size(), 26);
}

// "Ver 10 más" pressed by keyboard adds ten rows under those shown, which stay the very same
// widgets; the timeline then reads, draws and takes Tab as a build of it with as many rows shown
// would. Some movements say more than ten lines hold and bring their own "Ver más": the keyboard
// goes to the first new row that has one, shown, with its ring (the case file's own page keeps it
// on the link when none does). The rows shown before a tap, but the last, are not resized by it.
void PruebaExpediente::verMasAgregaSinRehacer() {
    RadarFicha ficha;
    ficha.causa.idJuicio = kLarga;
    ficha.causa.cuantasActuaciones = 23;
    const QString largo = u"Agréguese al proceso el escrito presentado por la parte actora y póngase en "
                          u"conocimiento de la contraparte para los fines de ley. "_s.repeated(12);
    for (int i = 0; i < 23; ++i) {
        RadarMovimiento m;
        m.id = 1000 + i;
        m.fecha = QDateTime(QDate(2026, 11, 30).addDays(-i), QTime(10, 0));
        m.tipo = u"Providencia"_s;
        m.detalle = (i % 4 == 3 ? largo : u"Providencia número "_s) + QString::number(23 - i);
        ficha.movimientos.append(m);
    }
    QWidget ventana;
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    // A scroll bar that came with the rows added would narrow every row.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *cuerpo = new CuerpoDelExpediente(ficha);
    area->setWidget(cuerpo);
    columnaEn(&ventana)->addWidget(area);
    ventana.resize(1280, 832);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QApplication::setActiveWindow(&ventana);
    const auto asentar = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    };
    const auto dePrimeroAUltimo = [&] {
        QList<QWidget *> controles = accesible::controlesEnOrden(cuerpo);
        std::stable_sort(controles.begin(), controles.end(), [&](QWidget *a, QWidget *b) {
            return a->mapTo(cuerpo, QPoint()).y() < b->mapTo(cuerpo, QPoint()).y();
        });
        return controles;
    };
    // The first new row with a "Ver más" of its own, for each tap.
    const QList<std::pair<int, int>> taps{{15, 7}, {23, 15}};
    for (const auto &[esperados, primeraConEnlace] : taps) {
        asentar();
        QList<QPointer<HitoDelExpediente>> antes;
        pruebas::Redimensiones redimensiones;
        for (HitoDelExpediente *h : cuerpo->hitos()) {
            antes.append(h);
            // The last one shown gains the rail down to the next and the room under it.
            if (!h->ultimo())
                redimensiones.vigilar(h);
        }
        cuerpo->verMas()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cuerpo->verMas(), Qt::Key_Return);
        QTRY_COMPARE(cuerpo->hitos().size(), esperados);
        asentar();
        // The rows above it keep their size throughout: none is squeezed into the page's old height
        // and stretched back.
        QCOMPARE(redimensiones.redimensionados().size(), 0);
        const QList<HitoDelExpediente *> hitos = cuerpo->hitos();
        for (qsizetype i = 0; i < antes.size(); ++i)
            QCOMPARE(hitos.at(i), antes.at(i).data());
        for (qsizetype i = 0; i < hitos.size(); ++i)
            QCOMPARE(hitos.at(i)->ultimo(), i == hitos.size() - 1);
        // Tab and a screen reader walk the controls in the order they stand, new ones included.
        QCOMPARE(accesible::controlesEnOrden(cuerpo), dePrimeroAUltimo());
        QCOMPARE(cuerpo->verMas() != nullptr, esperados < 23);
        QTRY_VERIFY(QApplication::focusWidget() &&
                    cuerpo->hitos().at(primeraConEnlace)->isAncestorOf(QApplication::focusWidget()));
        auto *enlace = qobject_cast<Pulsable *>(QApplication::focusWidget());
        QVERIFY(enlace && enlace->conAnillo());
        QTRY_VERIFY(area->viewport()->rect().contains(
            QRect(enlace->mapTo(area->viewport(), QPoint()), enlace->size())));
    }
    QWidget *foco = QApplication::focusWidget();

    // As a build with all of them shown: a newer read of the same case makes the body anew.
    foco->clearFocus();
    asentar();
    const QImage agregado = cuerpo->grab().toImage();
    ficha.causa.sinRevisar = true;
    cuerpo->poner(ficha);
    asentar();
    QCOMPARE(cuerpo->hitos().size(), 23);
    QCOMPARE(cuerpo->grab().toImage(), agregado);
}

// A second tap while a silence change is on its way is ignored, so a refused first change cannot
// roll back over the second.
void PruebaExpediente::silencioSinPisarse() {
    ExpedientePage *pagina = crear(kMovida);
    QTRY_VERIFY(pagina->ficha());
    _e->servicio().fallar(u"/api/radar/silenciar"_s, Falla{Falla::retraso, 300});
    auto primera = pagina->alternarSilencio();
    QVERIFY(pagina->ficha()->causa.silenciadaDesde); // shown at once
    QVERIFY(pagina->silenciando());
    pruebas::esperar(pagina->alternarSilencio());
    QVERIFY(pagina->ficha()->causa.silenciadaDesde);
    pruebas::esperar(std::move(primera));
    QVERIFY(pagina->ficha()->causa.silenciadaDesde);
    QCOMPARE(_e->servicio().registroDe(u"/api/radar/silenciar"_s).size(), 1);
    QVERIFY(_e->servicio().registroDe(u"/api/radar/reactivar"_s).isEmpty());

    // Refused: the previous state comes back with the service's words.
    _e->servicio().fallar(u"/api/radar/reactivar"_s, Falla{Falla::sobreConErrores});
    pruebas::esperar(pagina->alternarSilencio());
    QVERIFY(pagina->ficha()->causa.silenciadaDesde);
    QCOMPARE(pagina->aviso(), std::optional(u"No pudimos atender la solicitud."_s));
}

// "Reactivar el correo" pressed by keyboard takes its card away: the keyboard goes to the follow
// button above it, which the card names and which now says «Siguiendo», shown, with its ring; not
// to the control that followed the card ("Ver 10 más", at the bottom of this case's movements),
// nor nowhere, nor to the round button floating over the page.
void PruebaExpediente::reactivarPorTeclado() {
    ExpedientePage *pagina = crear(kLarga);
    QTRY_VERIFY(pagina->ficha() && pagina->cuerpo());
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    Pulsable *reactivar = nullptr;
    for (auto *p : pagina->findChildren<Pulsable *>())
        if (p->etiqueta() == u"Reactivar el correo"_s)
            reactivar = p;
    QVERIFY(reactivar);
    QWidget *flotante = pruebas::alFinal(pagina->pantalla());
    QVERIFY(flotante);
    QApplication::setActiveWindow(_navegador.get());
    reactivar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(reactivar, Qt::Key_Return);
    QTRY_VERIFY(!pagina->ficha()->causa.silenciadaDesde);
    const auto enElFoco = [] {
        const QWidget *f = QApplication::focusWidget();
        return f ? f->accessibleName() : QString();
    };
    QTRY_COMPARE(enElFoco(), u"Siguiendo"_s);
    auto *boton = qobject_cast<Pulsable *>(QApplication::focusWidget());
    QVERIFY(boton && boton != flotante && boton->conAnillo());
    QAbstractScrollArea *vista = pagina->pantalla()->cuerpo()->vista();
    QTRY_VERIFY(
        vista->viewport()->rect().contains(QRect(boton->mapTo(vista->viewport(), QPoint()), boton->size())));
}

// Drawn anew (the mail silenced or reactivated), the page is read as it shows: its header's button
// before the Compendio card and the movements, which it keeps from the earlier draw.
void PruebaExpediente::elOrdenTrasRedibujar() {
    ExpedientePage *pagina = crear(kLarga);
    QTRY_VERIFY(pagina->ficha() && pagina->cuerpo() && pagina->enElCompendio().has_value());
    for (int vez = 0; vez < 2; ++vez) {
        pruebas::esperar(pagina->alternarSilencio());
        QCoreApplication::processEvents();
        const QList<QWidget *> orden = accesible::controlesEnOrden(pagina);
        const auto boton = std::find_if(orden.cbegin(), orden.cend(), [](QWidget *w) {
            return w->accessibleName() == u"Siguiendo"_s || w->accessibleName() == u"Silenciada"_s;
        });
        QVERIFY(boton != orden.cend());
        QVERIFY(pagina->cuerpo()->verMas());
        for (auto c = orden.cbegin(); c != boton; ++c)
            QVERIFY2(!pagina->cuerpo()->isAncestorOf(*c), qPrintable((*c)->accessibleName()));
    }
}

void PruebaExpediente::dejarDeSeguir_data() {
    QTest::addColumn<QString>("falla");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("hecho") << QString()
                           << u"Ya no sigues esta causa. Sus movimientos dejan de consultarse."_s;
    QTest::newRow("rechazado") << u"sobre-con-error"_s << u"No pudimos atender la solicitud."_s;
    QTest::newRow("falla") << u"500"_s << u"No se pudo dejar de seguir la causa en este momento."_s;
}

// Only a done unfollow says it is done; a refusal shows the service's words, a failure the
// board's own sentence.
void PruebaExpediente::dejarDeSeguir() {
    QFETCH(QString, falla);
    QFETCH(QString, aviso);
    ExpedientePage *pagina = crear(kMovida);
    QTRY_VERIFY(pagina->ficha());
    if (!falla.isEmpty())
        QVERIFY(!_e->servicio().fallarSegun(u"/api/radar/dejar"_s, falla));
    pruebas::esperar(pagina->dejar());
    QCOMPARE(pagina->aviso(), std::optional(aviso));
    QVERIFY(pagina->ficha()); // the page keeps showing the case
}

QTEST_MAIN(PruebaExpediente)
#include "prueba_expediente.moc"
