/*
 * Puts a fixed list of icon names through the same steps a drawn icon needs, one test row per
 * name. The data method only supplies names; the test takes the SVG text for a name, gives each
 * colour slot in it the same translucent colour, and renders the result onto a small transparent
 * image. The steps depend on each other: an unfilled slot or an unreadable file is caught before
 * the pixels are looked at.
 */
#include "marca/iconos.h"
#include "marca/svg.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;

class PruebaIconos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every icon the program asks for by name.
    void seDibuja_data() {
        QTest::addColumn<QString>("nombre");
        for (const char *nombre : {"triangulo",
                                   "reloj",
                                   "exclamacion",
                                   "visto",
                                   "sobre",
                                   "chevron_izquierda",
                                   "chevron_abajo",
                                   "chevron_arriba",
                                   "cruz",
                                   "cruz_gruesa",
                                   "estrella",
                                   "estrella_llena",
                                   "burbuja",
                                   "lupa",
                                   "libro",
                                   "diana",
                                   "grafico",
                                   "flecha_derecha",
                                   "flecha_hacia_fuera",
                                   "flecha_arriba",
                                   "cubo",
                                   "marca_de_claude",
                                   "marca_de_chatgpt",
                                   "casa",
                                   "burbuja_de_la_barra",
                                   "lupa_de_la_barra",
                                   "libro_de_la_barra",
                                   "diana_de_la_barra",
                                   "grafico_de_la_barra"})
            QTest::newRow(nombre) << QString::fromLatin1(nombre);
    }
    // Its file is in the resources; once every colour slot is filled, Qt reads it without a
    // complaint, finds a box to fit it in, and it leaves ink.
    void seDibuja() {
        QFETCH(QString, nombre);
        // The pattern matches any text, so it has to be set before the first call that could warn.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        const QString svg = iconoSvg(nombre);
        QVERIFY(!svg.isEmpty());

        QList<std::pair<QString, QColor>> colores;
        // The capture leaves out the dashes: "var(--tx)" yields "tx", the form Svg::rellenar takes
        // as a key. A name found twice is listed twice with the same colour.
        static const QRegularExpression hueco(u"var\\(--(\\w+)\\)"_s);
        for (auto it = hueco.globalMatch(svg); it.hasNext();)
            colores.append({it.next().captured(1), QColor(0x20, 0x40, 0x60, 200)});
        const QString lleno = Svg::rellenar(svg, colores);
        QVERIFY2(!lleno.contains(u"var(--"_s), qPrintable(lleno));

        QSvgRenderer r(lleno.toUtf8());
        QVERIFY(r.isValid());
        QVERIFY(!r.viewBoxF().isEmpty());
        QImage imagen(48, 48, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory; without this fill, leftover bytes could pass
        // for ink.
        imagen.fill(Qt::transparent);
        QPainter p(&imagen);
        r.render(&p);
        p.end();
        bool tinta = false;
        // Both loops test the flag, so the scan ends at the first pixel that isn't fully
        // transparent.
        for (int y = 0; y < imagen.height() && !tinta; ++y)
            for (int x = 0; x < imagen.width() && !tinta; ++x)
                tinta = qAlpha(imagen.pixel(x, y)) > 0;
        QVERIFY(tinta);
    }
};

QTEST_MAIN(PruebaIconos)
#include "prueba_iconos.moc"
