// The cards of the radar board as a list: what a tap on each part of a card and each key does, the
// movement text that opens and closes, and a new read that tells the list only what changed; and
// which cases the side card of the latest alerts picks.
#include "piezas_del_radar.h"
#include "pinturas.h"
#include "plataforma/apariencia.h"
#include "tarjetas_del_radar.h"
#include "tema/tema.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::radar;

Q_DECLARE_METATYPE(tavia::radar::AccionDeTarjeta)

namespace {

const QDate kHoy(2026, 3, 10);
const QString kLargo =
    u"Agréguese al proceso el escrito presentado por la parte demandada. Se convoca a las partes a la "
    "audiencia única para el día 8 de julio, a las 09h30, en la sala de audiencias de esta Unidad Judicial, "
    "bajo prevenciones de ley. Notifíquese a las partes en sus casilleros judiciales y electrónicos, y "
    "cúmplase con lo dispuesto en la providencia anterior respecto de la prueba anunciada por la parte "
    "actora, que deberá presentarse hasta tres días antes de la audiencia."_s;

RadarCausa causa(const QString &id, const QString &detalle, bool silenciada = false) {
    RadarCausa c;
    c.idJuicio = id;
    c.partes = {
        RadarParte{.tipo = u"ACTOR"_s, .nombre = u"MARÍA ALVARADO"_s, .esActor = true},
        RadarParte{.tipo = u"DEMANDADO"_s, .nombre = u"INMOBILIARIA LOS CEIBOS S.A."_s, .esActor = false}};
    c.estado = u"En trámite"_s;
    RadarMovimiento m;
    m.fecha = QDateTime(kHoy.addDays(-3), QTime(9, 0));
    m.detectadaEl = m.fecha;
    m.detalle = detalle;
    c.ultima = m;
    if (silenciada)
        c.silenciadaDesde = QDateTime(kHoy.addDays(-10), QTime());
    return c;
}

// Three cards: a short movement, a long one, a silenced case; in a window of their own.
struct Tablero {
    ModeloDelRadar modelo;
    QWidget ventana;
    ListaDelRadar *lista = nullptr;
    QList<std::pair<AccionDeTarjeta, QString>> hechas;

    Tablero() {
        modelo.poner({causa(u"09332202500145"_s, u"Se convoca a audiencia."_s),
                      causa(u"17510202200871"_s, kLargo),
                      causa(u"01371202101234"_s, u"Auto de sustanciación."_s, true)},
                     kHoy, true);
        lista = new ListaDelRadar(&modelo);
        lista->setAlAccionar([this](AccionDeTarjeta a, const RadarCausa &c) {
            hechas.append({a, c.idJuicio});
        });
        auto *capa = new QVBoxLayout(&ventana);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(lista);
        capa->addStretch(1);
        ventana.resize(640, 1400);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
    }
    // The keyboard brought to the list as Tab brings it from elsewhere: the window gave it to the
    // list, its one control, as it came up.
    void entrarConTab() {
        lista->clearFocus();
        lista->setFocus(Qt::TabFocusReason);
    }
    QRect fila(int i) const { return lista->visualRect(modelo.index(i)); }
    // The centre of an action's control on row `i`, in the list's viewport.
    QPoint en(int i, AccionDeTarjeta a) const {
        const auto caja = lista->delegado()->caja(modelo.index(i), fila(i).width(), a);
        return caja ? caja->center().toPoint() + fila(i).topLeft() : QPoint(-1, -1);
    }
};

} // namespace

class PruebaTarjetasDelRadar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }

    // Each control of a card runs its action for its own case; the rest of the card opens it, and
    // the gap between two cards does nothing.
    void losToques_data() {
        QTest::addColumn<int>("fila");
        QTest::addColumn<QString>("donde");
        QTest::addColumn<QList<AccionDeTarjeta>>("hechas");
        using A = AccionDeTarjeta;
        QTest::newRow("la campana") << 0 << u"silenciar"_s << QList<A>{A::silenciar};
        QTest::newRow("dejar de seguir") << 2 << u"dejar"_s << QList<A>{A::dejar};
        QTest::newRow("ver actuaciones") << 1 << u"ver"_s << QList<A>{A::abrir};
        QTest::newRow("el título") << 1 << u"titulo"_s << QList<A>{A::abrir};
        QTest::newRow("ver más") << 1 << u"verMas"_s << QList<A>{};
        QTest::newRow("entre dos tarjetas") << 0 << u"hueco"_s << QList<A>{};
    }
    void losToques() {
        QFETCH(int, fila);
        QFETCH(QString, donde);
        QFETCH(QList<AccionDeTarjeta>, hechas);
        Tablero t;
        QVERIFY(QTest::qWaitForWindowExposed(&t.ventana));
        QPoint punto;
        if (donde == u"silenciar"_s)
            punto = t.en(fila, AccionDeTarjeta::silenciar);
        else if (donde == u"dejar"_s)
            punto = t.en(fila, AccionDeTarjeta::dejar);
        else if (donde == u"ver"_s)
            punto = t.en(fila, AccionDeTarjeta::abrir);
        else if (donde == u"verMas"_s)
            punto = t.en(fila, AccionDeTarjeta::verMas);
        else if (donde == u"titulo"_s)
            punto = t.fila(fila).topLeft() + QPoint(40, 60);
        else
            punto = QPoint(t.fila(fila).center().x(), t.fila(fila + 1).top() - 4);
        QVERIFY(t.lista->viewport()->rect().contains(punto));
        const bool abierto = t.modelo.abierto(fila);
        QTest::mouseClick(t.lista->viewport(), Qt::LeftButton, {}, punto);
        QList<AccionDeTarjeta> r;
        for (const auto &[a, id] : std::as_const(t.hechas)) {
            QCOMPARE(id, t.modelo.causa(fila).idJuicio);
            r.append(a);
        }
        QCOMPARE(r, hechas);
        // "Ver más" is the card's own: it opens the text in place.
        QCOMPARE(t.modelo.abierto(fila), donde == u"verMas"_s ? !abierto : abierto);
    }

    // The list is one Tab stop, from whose card Tab goes on to the card's controls; Enter or Space
    // presses the one the keyboard is on, Delete unfollows, a letter does nothing, and the card's
    // description tells its keys.
    void lasTeclas_data() {
        QTest::addColumn<int>("fila");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("puedeDejar");
        QTest::addColumn<QList<AccionDeTarjeta>>("hechas");
        using A = AccionDeTarjeta;
        QTest::newRow("intro") << 0 << 0 << int(Qt::Key_Return) << true << QList<A>{A::abrir};
        QTest::newRow("espacio") << 1 << 0 << int(Qt::Key_Space) << true << QList<A>{A::abrir};
        QTest::newRow("la campana") << 2 << 1 << int(Qt::Key_Return) << true << QList<A>{A::silenciar};
        QTest::newRow("ver actuaciones") << 0 << 2 << int(Qt::Key_Space) << true << QList<A>{A::abrir};
        QTest::newRow("dejar de seguir") << 0 << 3 << int(Qt::Key_Return) << true << QList<A>{A::dejar};
        QTest::newRow("supr") << 1 << 0 << int(Qt::Key_Delete) << true << QList<A>{A::dejar};
        // While a follow or an unfollow runs, "Dejar de seguir" is inert by key as by tap.
        QTest::newRow("supr ocupado") << 1 << 0 << int(Qt::Key_Delete) << false << QList<A>{};
        QTest::newRow("dejar de seguir ocupado") << 0 << 3 << int(Qt::Key_Return) << false << QList<A>{};
        // Letters are typed in sentences: none acts on the card.
        for (const int letra : {int(Qt::Key_S), int(Qt::Key_D), int(Qt::Key_M)})
            QTest::addRow("letra %c", char(letra)) << 1 << 0 << letra << true << QList<A>{};
    }
    void lasTeclas() {
        QFETCH(int, fila);
        QFETCH(int, tabs);
        QFETCH(int, tecla);
        QFETCH(bool, puedeDejar);
        QFETCH(QList<AccionDeTarjeta>, hechas);
        Tablero t;
        QVERIFY(QTest::qWaitForWindowActive(&t.ventana));
        if (!puedeDejar) {
            QList<RadarCausa> causas;
            for (int i = 0; i < t.modelo.rowCount(); ++i)
                causas.append(t.modelo.causa(i));
            t.modelo.poner(causas, kHoy, false);
        }
        t.entrarConTab();
        QCOMPARE(t.lista->currentIndex().row(), 0);
        for (int i = 0; i < fila; ++i)
            QTest::keyClick(t.lista, Qt::Key_Down);
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(t.lista, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), t.lista);
        QCOMPARE(t.lista->pieza(), tabs);
        QTest::keyClick(t.lista, Qt::Key(tecla));
        QList<AccionDeTarjeta> r;
        for (const auto &[a, id] : std::as_const(t.hechas)) {
            QCOMPARE(id, t.modelo.causa(fila).idJuicio);
            r.append(a);
        }
        QCOMPARE(r, hechas);
        QVERIFY(!t.modelo.abierto(fila));

        const QString teclas = t.modelo.data(t.modelo.index(fila), Qt::AccessibleDescriptionRole).toString();
        for (const QString &dicha :
             {u"Intro"_s, u"Tab"_s, u"«Ver actuaciones →»"_s, u"Supr deja de seguirla"_s})
            QVERIFY2(teclas.contains(dicha), qPrintable(teclas));
        QVERIFY(teclas.contains(fila == 2 ? u"«Reactivar el correo»"_s : u"«Silenciar en el correo»"_s));
        QVERIFY(!teclas.contains(u"D deja"_s));
    }

    // "Ver más" opens the whole movement, and the cards after it move down; "Ver menos" closes it.
    void elMovimientoSeAbreYSeCierra() {
        Tablero t;
        QVERIFY(QTest::qWaitForWindowActive(&t.ventana));
        QVERIFY(t.lista->delegado()->conVerMas(t.modelo.index(1), t.fila(1).width()));
        QVERIFY(!t.lista->delegado()->conVerMas(t.modelo.index(0), t.fila(0).width()));
        const int alto = t.fila(1).height();
        const int siguiente = t.fila(2).top();
        t.entrarConTab();
        QTest::keyClick(t.lista, Qt::Key_Down);
        // "Ver más" is the card's control after its bell.
        QTest::keyClick(t.lista, Qt::Key_Tab);
        QTest::keyClick(t.lista, Qt::Key_Tab);
        QCOMPARE(t.lista->accessibleName(), u"Ver más"_s);
        QTest::keyClick(t.lista, Qt::Key_Return);
        QVERIFY(t.modelo.abierto(1));
        QVERIFY(t.fila(1).height() > alto);
        QCOMPARE(t.fila(2).top() - siguiente, t.fila(1).height() - alto);
        QVERIFY(t.lista->height() >= t.fila(2).bottom());
        QTest::mouseClick(t.lista->viewport(), Qt::LeftButton, {}, t.en(1, AccionDeTarjeta::verMas));
        QVERIFY(!t.modelo.abierto(1));
        QCOMPARE(t.fila(1).height(), alto);
        QVERIFY(t.hechas.isEmpty());
    }

    // The four cases whose key (the ISO-8601 text of the movement's date, else of when it was
    // detected) is greatest as text, greatest first; cases without one are left out.
    void losUltimosAvisos_data() {
        QTest::addColumn<QStringList>("fechas"); // per case: "F<iso>" its date, "D<iso>" detected, "" none
        QTest::addColumn<QList<int>>("elegidos");
        QTest::newRow("seis fechadas")
            << QStringList{u"F2025-03-01T09:00:00"_s, u"F2025-03-04T09:00:00"_s, u"F2025-02-01T09:00:00"_s,
                           u"F2025-03-03T09:00:00"_s, u"F2025-01-01T09:00:00"_s, u"F2025-03-02T09:00:00"_s}
            << QList<int>{1, 3, 5, 0};
        QTest::newRow("la fecha antes que lo detectado")
            << QStringList{u"D2025-02-28T23:59:00"_s, u"F2025-03-01T00:00:00"_s, u""_s} << QList<int>{1, 0};
        // As text: the hour written first counts, whatever its zone.
        QTest::newRow("otras zonas") << QStringList{u"F2025-03-01T10:00:00-05:00"_s,
                                                    u"F2025-03-01T12:00:00Z"_s,
                                                    u"F2025-03-01T10:00:00+02:00"_s}
                                     << QList<int>{1, 0, 2};
    }
    void losUltimosAvisos() {
        QFETCH(QStringList, fechas);
        QFETCH(QList<int>, elegidos);
        QList<RadarCausa> causas;
        for (const QString &f : std::as_const(fechas)) {
            RadarCausa c = causa(QString::number(10000000000000LL + causas.size()), u"Auto."_s);
            c.ultima->fecha.reset();
            c.ultima->detectadaEl.reset();
            const QDateTime d = QDateTime::fromString(f.mid(1), Qt::ISODate);
            if (f.startsWith(u'F'))
                c.ultima->fecha = d;
            else if (f.startsWith(u'D'))
                c.ultima->detectadaEl = d;
            else
                c.ultima.reset();
            causas.append(c);
        }
        QStringList esperados;
        for (int i : std::as_const(elegidos))
            esperados.append(causas[i].idJuicio);
        QStringList r;
        for (const RadarCausa &c : UltimosAvisos::losUltimos(causas))
            r.append(c.idJuicio);
        QCOMPARE(r, esperados);
    }

    // A read of the same board tells the list nothing; a case that changed tells its row, whose
    // height follows it; a change of what can be done only repaints; other cases reset the list,
    // and the keyboard stays on its case.
    void unaNuevaLectura() {
        Tablero t;
        QVERIFY(QTest::qWaitForWindowActive(&t.ventana));
        QList<RadarCausa> causas;
        for (int i = 0; i < t.modelo.rowCount(); ++i)
            causas.append(t.modelo.causa(i));
        QSignalSpy reinicios(&t.modelo, &QAbstractItemModel::modelReset);
        QSignalSpy cambios(&t.modelo, &QAbstractItemModel::dataChanged);
        t.modelo.poner(causas, kHoy, true);
        QCOMPARE(reinicios.size() + cambios.size(), 0);

        const int alto = t.fila(0).height();
        causas[0].rondaEs = u"El expediente de esta judicatura no respondió en la ronda de las 07:00."_s;
        t.modelo.poner(causas, kHoy, true);
        QCOMPARE(reinicios.size(), 0);
        QCOMPARE(cambios.size(), 1);
        QCOMPARE(cambios.at(0).at(0).toModelIndex().row(), 0);
        QVERIFY(t.fila(0).height() > alto);
        QCOMPARE(t.fila(1).top(), t.fila(0).bottom() + 1);

        cambios.clear();
        t.modelo.poner(causas, kHoy, false);
        QCOMPARE(cambios.size(), 1);
        QCOMPARE(cambios.at(0).at(2).value<QList<int>>(), QList<int>{ModeloDelRadar::kRolDelDibujo});

        t.entrarConTab();
        t.lista->setCurrentIndex(t.modelo.index(2));
        const QString enfocada = causas[2].idJuicio;
        causas.removeFirst();
        t.modelo.poner(causas, kHoy, true);
        QCOMPARE(reinicios.size(), 1);
        QCOMPARE(t.lista->currentIndex().row(), 1);
        QCOMPARE(t.modelo.causa(1).idJuicio, enfocada);
    }

    // A poll that changes the board paints it once.
    void unaNuevaLecturaSePintaUnaVez_data() {
        QTest::addColumn<bool>("unCaso");
        QTest::newRow("un caso con otra ronda") << true;
        QTest::newRow("lo que se puede hacer") << false;
    }
    void unaNuevaLecturaSePintaUnaVez() {
        QFETCH(bool, unCaso);
        Tablero t;
        QVERIFY(QTest::qWaitForWindowActive(&t.ventana));
        QList<RadarCausa> causas;
        for (int i = 0; i < t.modelo.rowCount(); ++i)
            causas.append(t.modelo.causa(i));
        if (unCaso)
            causas[0].rondaEs = u"El expediente de esta judicatura no respondió en la ronda de las 07:00."_s;
        QCOMPARE(pruebas::pinturasDe(t.lista->viewport(), [&] { t.modelo.poner(causas, kHoy, unCaso); }), 1);
    }
};

QTEST_MAIN(PruebaTarjetasDelRadar)
#include "prueba_tarjetas_del_radar.moc"
