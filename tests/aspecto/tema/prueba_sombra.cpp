#include "tema/colores.h"
#include "tema/sombra.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace tavia;

namespace {

const Sombra kSombra{QColor(0x50, 0x3C, 0xA0, 36), QPointF(0, 18), 50, 0};

// The shadow of a box of that size, on a transparent image with room for all of it.
QImage sombraSola(QSizeF caja, qreal dpr = 1, bool sinAtajos = false) {
    const int margen = 200;
    QImage imagen((QSizeF(caja + QSizeF(2 * margen, 2 * margen)) * dpr).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(dpr);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    const QRectF donde(QPointF(margen, margen), caja);
    if (!sinAtajos) {
        pintarSombra(p, donde, 14, kSombra);
        return imagen;
    }
    const QImage entera = sombraSinAtajos(caja, 14, kSombra, dpr);
    const qreal borde = (entera.width() / dpr - caja.width()) / 2;
    p.drawImage(donde.topLeft() + kSombra.desplazamiento - QPointF(borde, borde), entera);
    return imagen;
}

} // namespace

class PruebaSombra : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A window resized step by step makes a shadow of every width it passes through: what is kept
    // stays within its budget, and still holds the last one.
    void lasGuardadasNoPasanDelPresupuesto() {
        for (int paso = 0; paso < 24; ++paso) {
            const QSizeF caja(300 + paso * 41, 80 + (paso % 7) * 90);
            sombraSola(caja);
            QVERIFY2(bytesDeSombrasGuardadas() <= kBytesParaSombras,
                     qPrintable(QString::number(bytesDeSombrasGuardadas())));
            QVERIFY(bytesDeSombrasGuardadas() > 0);
        }
    }

    // The shadow of a long box is built from that of a short one; it is still the blur of the whole
    // box, across, down, at a fraction of a pixel and on a screen of two pixels per point. (The long
    // boxes of the table share one short shadow.)
    void comoUnaSolaVez_data() {
        QTest::addColumn<QSizeF>("caja");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("corta") << QSizeF(120, 90) << 1.0;
        QTest::newRow("ancha") << QSizeF(900, 120) << 1.0;
        QTest::newRow("alta") << QSizeF(200, 700) << 1.0;
        QTest::newRow("grande") << QSizeF(1000, 640) << 1.0;
        QTest::newRow("fracciones") << QSizeF(700.5, 420.25) << 1.0;
        QTest::newRow("dos por punto") << QSizeF(600, 380) << 2.0;
    }
    void comoUnaSolaVez() {
        QFETCH(QSizeF, caja);
        QFETCH(qreal, dpr);
        QCOMPARE(sombraSola(caja, dpr), sombraSola(caja, dpr, true));
    }

    // A shadow bigger than the whole budget is still painted, and the same each time.
    void unaSombraMayorQueElPresupuesto() {
        const QSizeF caja(2200, 1800);
        QVERIFY(4 * (caja.width() + 180) * (caja.height() + 180) > kBytesParaSombras);
        const QImage primera = sombraSola(caja);
        QVERIFY(bytesDeSombrasGuardadas() <= kBytesParaSombras);
        // Under the middle of the box's lower edge, the shadow's colour at about half its strength.
        const QRgb bajo = primera.pixel(200 + 1100, 200 + 1800 + 18);
        QVERIFY(qAlpha(bajo) > 10 && qAlpha(bajo) < 36);
        QCOMPARE(sombraSola(caja), primera);
    }
};

QTEST_MAIN(PruebaSombra)
#include "prueba_sombra.moc"
