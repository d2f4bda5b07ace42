#include "piezas/sombra_de_tarjeta.h"
#include "plataforma/apariencia.h"
#include "tema/colores.h"
#include "tema/sombra.h"
#include "tema/tema.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// A white window with a scrolling page whose 300-wide column is centred in a much wider view; the
// card (200 high) sits in the column with 20 on each side, and the view keeps what it repainted.
struct Pagina : QObject {
    QWidget ventana;
    QScrollArea *vista;
    QWidget *columna;
    QVBoxLayout *capaDeLaColumna;
    QWidget *tarjeta;
    QRegion repintado;

    Pagina() {
        QPalette blanca;
        blanca.setColor(QPalette::Window, Qt::white);
        ventana.setPalette(blanca);
        ventana.setAutoFillBackground(true);
        vista = new QScrollArea;
        vista->setFrameShape(QFrame::NoFrame);
        vista->setWidgetResizable(true);
        vista->viewport()->setAutoFillBackground(false);
        auto *pagina = new QWidget;
        auto *fila = new QHBoxLayout(pagina);
        fila->setContentsMargins(0, 0, 0, 0);
        columna = new QWidget;
        columna->setFixedWidth(300);
        capaDeLaColumna = new QVBoxLayout(columna);
        capaDeLaColumna->setContentsMargins(20, 150, 20, 20);
        tarjeta = new QWidget;
        tarjeta->setFixedHeight(200);
        capaDeLaColumna->addWidget(tarjeta);
        capaDeLaColumna->addStretch(1);
        fila->addWidget(columna, 0, Qt::AlignHCenter);
        vista->setWidget(pagina);
        pagina->setAutoFillBackground(false);
        auto *capa = new QVBoxLayout(&ventana);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(vista);
        new SombraDeTarjeta(tarjeta, 14);
        ventana.resize(800, 700);
        ventana.show();
        vista->installEventFilter(this);
        QCoreApplication::processEvents();
    }

    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            repintado += static_cast<QPaintEvent *>(e)->region();
        return false;
    }

    // Everything the card's shadow can cover now, in the view.
    QRect sombra() const {
        const int a = int(std::ceil(alcanceDeSombra(Colores::de().sombra)));
        return QRect(tarjeta->mapTo(vista, QPoint(0, 0)), tarjeta->size()).adjusted(-a, -a, a, a);
    }
};

} // namespace

class PruebaSombraDeTarjeta : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarOscuro(false);
        plataforma::seguirAlEscritorio();
        instalarAspecto(*qApp);
    }

    // The shadow falls on the view beyond the column, fading out, instead of stopping at the
    // column's edge.
    void noSeCortaEnLaColumna() {
        Pagina p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.ventana));
        const QImage imagen = p.ventana.grab().toImage();
        const QRect tarjeta(p.tarjeta->mapTo(&p.ventana, QPoint(0, 0)), p.tarjeta->size());
        const QRect columna(p.columna->mapTo(&p.ventana, QPoint(0, 0)), p.columna->size());
        const int y = tarjeta.center().y();
        const auto oscurece = [&](int x) { return qRed(imagen.pixel(x, y)) < 255; };
        QVERIFY(oscurece(columna.left() - 1));
        QVERIFY(oscurece(columna.right() + 1));
        QVERIFY(oscurece(columna.right() + 30));
        // Fading, not flat: lighter further out, and gone past its reach.
        QVERIFY(qRed(imagen.pixel(columna.right() + 30, y)) > qRed(imagen.pixel(columna.right() + 1, y)));
        QVERIFY(!oscurece(p.sombra().right() + 10));
    }

    // Whatever the card does, the view repaints all the old shadow covered: nothing of it stays.
    void sinRestos_data() {
        QTest::addColumn<QString>("cambio");
        QTest::newRow("encoge") << u"encoge"_s;
        QTest::newRow("se mueve") << u"se mueve"_s;
        QTest::newRow("se oculta") << u"se oculta"_s;
        QTest::newRow("la columna se estrecha") << u"la columna se estrecha"_s;
    }
    void sinRestos() {
        QFETCH(QString, cambio);
        Pagina p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.ventana));
        const QRect antes = p.sombra();
        p.repintado = {};
        if (cambio == u"encoge"_s)
            p.tarjeta->setFixedHeight(60);
        else if (cambio == u"se mueve"_s)
            p.capaDeLaColumna->setContentsMargins(20, 260, 20, 20);
        else if (cambio == u"se oculta"_s)
            p.tarjeta->hide();
        else
            p.columna->setFixedWidth(200);
        QTRY_VERIFY((QRegion(antes.intersected(p.vista->rect())) - p.repintado).isEmpty());
        if (cambio != u"se oculta"_s)
            QVERIFY((QRegion(p.sombra().intersected(p.vista->rect())) - p.repintado).isEmpty());
    }
};

QTEST_MAIN(PruebaSombraDeTarjeta)
#include "prueba_sombra_de_tarjeta.moc"
