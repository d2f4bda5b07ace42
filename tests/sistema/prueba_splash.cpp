#include "plataforma/apariencia.h"
#include "plataforma/splash_nativo.h"
#include "tema/colores.h"
#include "tema/tema.h"

#include <QApplication>
#include <QPainter>
#include <QSplashScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

QSplashScreen *splashVisible() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<QSplashScreen *>(w); s && s->isVisible())
            return s;
    return nullptr;
}

// Whether a splash window was ever shown while it watches.
class AlMostrarse : public QObject {
public:
    AlMostrarse() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && qobject_cast<QSplashScreen *>(o))
            visto = true;
        return false;
    }
    bool visto = false;
};

} // namespace

class PruebaSplash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        plataforma::seguirAlEscritorio();
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        instalarAspecto(*qApp);
    }

    void pintaLaMarcaCentrada_data() {
        QTest::addColumn<bool>("oscuro");
        QTest::newRow("claro") << false;
        QTest::newRow("oscuro") << true;
    }

    // Nothing is painted before the event loop runs: the window is made at its first turn, and shows
    // the brand picture of the theme in force, centred on its page background, until the program
    // takes it away.
    void pintaLaMarcaCentrada() {
        QFETCH(bool, oscuro);
        plataforma::Apariencia::instancia().forzarOscuro(oscuro);
        plataforma::SplashDeQt splash;
        splash.mostrar();
        QVERIFY(splash.visible());
        QVERIFY(!splashVisible());
        QCoreApplication::processEvents();
        QSplashScreen *ventana = splashVisible();
        QVERIFY(ventana);
        QVERIFY(splash.visible());
        QCOMPARE(ventana->size(), QSize(420, 260));

        // The picture of assets/marca/, as the program reads it.
        const QImage marca = QImage(QStringLiteral(CARPETA_DE_LA_MARCA) +
                                    (oscuro ? u"/splash-oscuro.png"_s : u"/splash-claro.png"_s))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!marca.isNull());
        QCOMPARE(plataforma::marcaDeArranque(oscuro).toImage(), marca);
        QImage esperada(420, 260, QImage::Format_RGB32);
        esperada.fill(oscuro ? Colores::oscuro().fondo : Colores::claro().fondo);
        {
            QPainter p(&esperada);
            p.drawImage((420 - marca.width()) / 2, (260 - marca.height()) / 2, marca);
        }
        QCOMPARE(ventana->grab().toImage().convertToFormat(QImage::Format_RGB32), esperada);

        splash.quitar();
        QVERIFY(!splash.visible());
        QVERIFY(!splashVisible());
    }

    // A start whose first page is there before the event loop runs takes the splash away before any
    // window is made, or drops the splash itself: no window is made then nor later.
    void quitadoAntesDelBucleNoSeMuestra() {
        AlMostrarse mostrada;
        {
            plataforma::SplashDeQt splash;
            splash.mostrar();
            splash.quitar();
            QVERIFY(!splash.visible());
            QCoreApplication::processEvents();
            splash.mostrar();
        }
        QCoreApplication::processEvents();
        QVERIFY(!mostrada.visto);
        QVERIFY(!splashVisible());
    }
};

QTEST_MAIN(PruebaSplash)
#include "prueba_splash.moc"
