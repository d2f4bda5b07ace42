#include "plataforma/apariencia.h"
#include "plataforma/splash_nativo.h"
#include "tema/colores.h"
#include "tema/tema.h"

#include <QApplication>
#include <QPainter>
#include <QSplashScreen>
#include <QTest>

using namespace tavia;

namespace {

QSplashScreen *splashVisible() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<QSplashScreen *>(w); s && s->isVisible())
            return s;
    return nullptr;
}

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

    // The window shows the brand picture of the theme in force, centred on its page background,
    // from the moment it is shown until the program takes it away.
    void pintaLaMarcaCentrada() {
        QFETCH(bool, oscuro);
        plataforma::Apariencia::instancia().forzarOscuro(oscuro);
        plataforma::SplashDeQt splash;
        splash.mostrar();
        QSplashScreen *ventana = splashVisible();
        QVERIFY(ventana);
        QVERIFY(splash.visible());
        QCOMPARE(ventana->size(), QSize(420, 260));

        const QPixmap marca = plataforma::marcaDeArranque(oscuro);
        QVERIFY(!marca.isNull());
        QImage esperada(420, 260, QImage::Format_RGB32);
        esperada.fill(oscuro ? Colores::oscuro().fondo : Colores::claro().fondo);
        {
            QPainter p(&esperada);
            p.drawPixmap((420 - marca.width()) / 2, (260 - marca.height()) / 2, marca);
        }
        QCOMPARE(ventana->grab().toImage().convertToFormat(QImage::Format_RGB32), esperada);

        splash.quitar();
        QVERIFY(!splash.visible());
        QVERIFY(!splashVisible());
    }
};

QTEST_MAIN(PruebaSplash)
#include "prueba_splash.moc"
