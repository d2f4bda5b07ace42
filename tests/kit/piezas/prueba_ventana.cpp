#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "piezas/ventana.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

constexpr QRect kMarco{100, 100, 600, 700};

// A frameless window as the program builds it: a scrolling page whose scroll bar runs down the
// right edge, and under it a bottom-bar entry (120 wide, centred) on the bottom edge.
struct Marco {
    QWidget ventana;
    QScrollArea *vista;
    Pulsable *entrada;
    int pulsados = 0;

    Marco() {
        ventana.setWindowFlag(Qt::FramelessWindowHint);
        ventana.setMinimumSize(ventana::kAnchoMinimo, ventana::kAltoMinimo);
        auto *contenido = new QWidget;
        auto *columna = new QVBoxLayout(contenido);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(0);
        vista = new QScrollArea;
        vista->setFrameShape(QFrame::NoFrame);
        vista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *largo = new QWidget;
        largo->setMinimumHeight(5000);
        vista->setWidgetResizable(true);
        vista->setWidget(largo);
        columna->addWidget(vista, 1);
        entrada = new Pulsable(
            new Texto(u"Inicio"_s), [this] { ++pulsados; }, u"Inicio"_s, 44);
        entrada->setFixedWidth(120);
        columna->addWidget(entrada, 0, Qt::AlignHCenter);
        auto *capa = new QVBoxLayout(&ventana);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(new ConVentana(contenido));
        ventana.setGeometry(kMarco);
        ventana.show();
        QCoreApplication::processEvents();
    }
    QWindow *w() { return ventana.windowHandle(); }
};

} // namespace

class PruebaVentana : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarOscuro(false);
        plataforma::seguirAlEscritorio();
        instalarAspecto(*qApp);
    }

    // Offscreen there is no window manager: startSystemMove and startSystemResize say no, so what
    // runs here is the frame's own moving and resizing.
    void pulsacionCercaDelBorde_data() {
        QTest::addColumn<QPoint>("desde");
        QTest::addColumn<QPoint>("arrastre");
        QTest::addColumn<QRect>("marco");
        QTest::addColumn<QString>("quien"); // the child that takes the press, if any
        QTest::addColumn<int>("cursor");    // the pointer's shape there before the press

        const int d = QApplication::startDragDistance();
        QTest::newRow("barra de desplazamiento en el borde derecho")
            << QPoint(597, 400) << QPoint(40, 0) << kMarco << u"barra"_s << int(Qt::ArrowCursor);
        QTest::newRow("entrada de la barra inferior en el borde")
            << QPoint(300, 698) << QPoint(3, 0) << kMarco << u"entrada"_s << int(Qt::ArrowCursor);
        QTest::newRow("borde derecho bajo la barra de desplazamiento")
            << QPoint(598, 680) << QPoint(50, 0) << QRect(100, 100, 650, 700) << QString()
            << int(Qt::SizeHorCursor);
        QTest::newRow("borde izquierdo sin hijo que la tome")
            << QPoint(1, 400) << QPoint(-30, 0) << QRect(70, 100, 630, 700) << QString()
            << int(Qt::SizeHorCursor);
        QTest::newRow("borde inferior junto a la entrada")
            << QPoint(100, 698) << QPoint(0, 25) << QRect(100, 100, 600, 725) << QString()
            << int(Qt::SizeVerCursor);
        QTest::newRow("borde superior sobre la barra de titulo")
            << QPoint(300, 1) << QPoint(0, -20) << QRect(100, 80, 600, 720) << QString()
            << int(Qt::SizeVerCursor);
        QTest::newRow("esquina inferior izquierda")
            << QPoint(2, 698) << QPoint(-10, 20) << QRect(90, 100, 610, 720) << QString()
            << int(Qt::SizeBDiagCursor);
        QTest::newRow("el minimo detiene el borde izquierdo")
            << QPoint(1, 400) << QPoint(400, 0) << QRect(310, 100, 390, 700) << QString()
            << int(Qt::SizeHorCursor);
        QTest::newRow("la barra de titulo mueve la ventana")
            << QPoint(300, 16) << QPoint(40, 30) << QRect(140, 130, 600, 700) << QString()
            << int(Qt::ArrowCursor);
        QTest::newRow("la barra no mueve antes de la distancia de arrastre")
            << QPoint(300, 16) << QPoint(d - 1, 0) << kMarco << QString() << int(Qt::ArrowCursor);
    }
    void pulsacionCercaDelBorde() {
        QFETCH(QPoint, desde);
        QFETCH(QPoint, arrastre);
        QFETCH(QRect, marco);
        QFETCH(QString, quien);
        QFETCH(int, cursor);
        Marco m;
        QCOMPARE(m.ventana.geometry(), kMarco);
        QTest::mouseMove(m.w(), desde);
        QCOMPARE(int(m.ventana.cursor().shape()), cursor);

        const QPoint global = m.ventana.mapToGlobal(desde);
        QTest::mousePress(m.w(), Qt::LeftButton, {}, desde);
        // Two steps, so a move that began on the first is carried on from where the press was.
        QTest::mouseMove(m.w(), m.ventana.mapFromGlobal(global + arrastre / 2));
        QTest::mouseMove(m.w(), m.ventana.mapFromGlobal(global + arrastre));
        QTest::mouseRelease(m.w(), Qt::LeftButton, {}, m.ventana.mapFromGlobal(global + arrastre));
        QCoreApplication::processEvents();

        QCOMPARE(m.ventana.geometry(), marco);
        QCOMPARE(m.vista->verticalScrollBar()->value() > 0, quien == u"barra"_s);
        QCOMPARE(m.pulsados, quien == u"entrada"_s ? 1 : 0);
    }

    void dobleClicEnLaBarra() {
        Marco m;
        const QPoint enLaBarra(300, 16);
        QTest::mouseDClick(m.w(), Qt::LeftButton, {}, enLaBarra);
        QTRY_VERIFY(m.ventana.isMaximized());
        QTest::mouseDClick(m.w(), Qt::LeftButton, {}, enLaBarra);
        QTRY_VERIFY(!m.ventana.isMaximized());
        QCOMPARE(m.ventana.geometry(), kMarco);
        // A maximised window has no edges to resize from.
        QTest::mouseDClick(m.w(), Qt::LeftButton, {}, enLaBarra);
        QTRY_VERIFY(m.ventana.isMaximized());
        const QRect maximizada = m.ventana.geometry();
        QTest::mousePress(m.w(), Qt::LeftButton, {}, QPoint(1, 400));
        QTest::mouseMove(m.w(), QPoint(60, 400));
        QTest::mouseRelease(m.w(), Qt::LeftButton, {}, QPoint(60, 400));
        QCOMPARE(m.ventana.geometry(), maximizada);
    }
};

QTEST_MAIN(PruebaVentana)
#include "prueba_ventana.moc"
