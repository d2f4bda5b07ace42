/*
 * Checks the look shared by the widgets: size classes, fonts, colour roles, the switch between
 * light and dark, and SVG pictures with colour slots. initTestCase installs the look once with
 * dark forced off, and the later tests run on that one application-wide state. The two tests that
 * switch the theme therefore go back to light and drop the forced motion setting at their end.
 * Theme changes reach widgets through a callback registered with seguirAlTema, and colours are
 * read through Colores::de().
 */
#include "marca/svg.h"
#include "plataforma/apariencia.h"
#include "tema/colores.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QApplication>
#include <QGlyphRun>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// A window that follows the theme: what it rebuilt and the colour it saw then, and how often it
// painted. Its palette is all its own, so the application's palette change leaves it alone and only
// the following of the theme reaches it.
class Seguidor : public QWidget {
public:
    // Registering must not run the callback by itself: cambioDeTema expects rehechos to equal the
    // number of change signals exactly, and a call at construction would make it one too many.
    Seguidor() {
        QPalette propia;
        for (int rol = 0; rol < QPalette::NColorRoles; ++rol)
            propia.setColor(QPalette::All, QPalette::ColorRole(rol), Qt::red);
        setPalette(propia);
        resize(40, 40);
        seguirAlTema(this, [this] {
            ++rehechos;
            visto = Colores::de().fondo;
        });
    }
    // qsizetype is what QSignalSpy::size() returns, and cambioDeTema compares the two directly.
    qsizetype rehechos = 0;
    // Set back to zero once the window is exposed, so that the first painting isn't taken for one
    // caused by the theme.
    int pintados = 0;
    QColor visto;

protected:
    void paintEvent(QPaintEvent *) override { ++pintados; }
};

} // namespace

class PruebaTema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other tests. Dark is forced off before the look is
    // installed, so the starting colours don't depend on the desktop the tests run on.
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarOscuro(false);
        plataforma::seguirAlEscritorio();
        instalarAspecto(*qApp);
    }

    // The rows sit on both sides of the limit. A shorter side under 600 is a phone in either
    // direction: 599x900 and 900x599 both are, while 600x900 and 900x600 are not. Above it the
    // longer side decides, and a square such as 700x700 counts as vertical.
    void claseDePantalla_data() {
        QTest::addColumn<QSizeF>("ventana");
        QTest::addColumn<int>("clase");
        QTest::newRow("599x900") << QSizeF(599, 900) << int(Tamano::telefono);
        QTest::newRow("600x900") << QSizeF(600, 900) << int(Tamano::ipadVertical);
        QTest::newRow("900x600") << QSizeF(900, 600) << int(Tamano::ipadHorizontal);
        QTest::newRow("900x599") << QSizeF(900, 599) << int(Tamano::telefono);
        QTest::newRow("cuadrada") << QSizeF(700, 700) << int(Tamano::ipadVertical);
        QTest::newRow("escritorio") << QSizeF(1280, 832) << int(Tamano::ipadHorizontal);
        QTest::newRow("telefono") << QSizeF(390, 844) << int(Tamano::telefono);
    }
    void claseDePantalla() {
        QFETCH(QSizeF, ventana);
        QFETCH(int, clase);
        QCOMPARE(int(Tamano::de(ventana)), clase);
        // The same through a widget nested in a window of that size.
        QWidget v;
        v.resize(ventana.toSize());
        // The child is only 10x10, so measuring it instead of its window would give a phone in
        // every row.
        QWidget hijo(&v);
        hijo.resize(10, 10);
        QCOMPARE(int(Tamano::de(&hijo)), clase);
        QCOMPARE(margenLateral(&hijo), clase == Tamano::telefono ? 16.0 : 26.0);
    }

    // Both limits belong to the wider side: 768 is already a tablet and 1024 already wide. 767.9
    // shows that the width isn't rounded before it is compared.
    void anchos_data() {
        QTest::addColumn<qreal>("ancho");
        QTest::addColumn<bool>("tableta");
        QTest::addColumn<bool>("ancha");
        QTest::newRow("767.9") << 767.9 << false << false;
        QTest::newRow("768") << 768.0 << true << false;
        QTest::newRow("1023") << 1023.0 << true << false;
        QTest::newRow("1024") << 1024.0 << true << true;
    }
    void anchos() {
        QFETCH(qreal, ancho);
        QFETCH(bool, tableta);
        QFETCH(bool, ancha);
        QCOMPARE(esTableta(ancho), tableta);
        QCOMPARE(esAncha(ancho), ancha);
    }

    // A piece follows the window it ends up in, also when it was built inside a part that was put
    // in the window later, and not the part it first stood in.
    void vigiaDeUnaParteQueSeMueve() {
        QWidget ventana;
        ventana.resize(1280, 800);
        // setParent later hands ownership to `ventana`, which deletes the part and the piece
        // inside it.
        auto *parte = new QWidget; // a window of its own until it is put in `ventana`
        parte->resize(300, 300);
        auto *pieza = new QWidget(parte);
        QList<Tamano::Clase> vistas;
        new VigiaDeVentana(pieza, [&] { vistas.append(Tamano::de(pieza)); });
        parte->setParent(&ventana);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QVERIFY(!vistas.isEmpty());
        // The part alone measures 300x300, which would be a phone; the horizontal class can only
        // come from the 1280x800 window.
        QCOMPARE(vistas.last(), Tamano::ipadHorizontal);
        // Emptied so that what follows can only come from the resize. No events are processed in
        // between, so the callback has to run within resize() itself.
        vistas.clear();
        ventana.resize(390, 844);
        QVERIFY(!vistas.isEmpty());
        QCOMPARE(vistas.last(), Tamano::telefono);
    }

    void textoDeTamano() {
        QCOMPARE(Tamano::texto(Tamano::telefono), u"Tamano.telefono"_s);
        QCOMPARE(Tamano::texto(Tamano::ipadHorizontal), u"Tamano.ipadHorizontal"_s);
    }

    void letra() {
        const Estilo m = Letra::manrope(12.5);
        QCOMPARE(m.espaciado(), 0.0);
        QCOMPARE(m.peso, 400);
        QVERIFY(!m.alto);
        QVERIFY(!m.color);
        QCOMPARE(m.fuente.family(), u"Manrope"_s);
        QCOMPARE(m.fuente.weight(), QFont::Normal);
        const Estilo s = Letra::mono(10, {.em = 0.08});
        // Spacing is given in ems and comes out in pixels: 10 px * 0.08 = 0.8. The style gives the
        // exact figure, while the font may hold a slightly different one.
        QCOMPARE(s.espaciado(), 0.8);
        QVERIFY(qAbs(s.fuente.letterSpacing() - 0.8) <= 1.0 / 64); // QFont keeps 1/64 px steps
        QCOMPARE(s.fuente.family(), u"Space Mono"_s);
        const Estilo b = Letra::manrope(13.5, {.alto = 1.35, .color = &Colores::tinta, .peso = 700});
        QCOMPARE(b.fuente.weight(), QFont::Bold);
        QCOMPARE(b.altoDeLinea(), 13.5 * 1.35);
        // The style holds a pointer to a member of Colores, not a colour, so the same style gives
        // the ink of whichever theme is passed in. Red must not come back when the style has a
        // colour of its own.
        QCOMPARE(b.colorEn(Colores::oscuro(), Qt::red), Colores::oscuro().tinta);
        // Fractional sizes survive: 13.5 px is not rounded to 13 or 14.
        QCOMPARE(QFontInfo(b.fuente).pixelSize(), 14); // QFontInfo rounds; the metrics must not
        QVERIFY(qAbs(QFontMetricsF(Letra::manrope(13.5).fuente).height() -
                     QFontMetricsF(Letra::manrope(13).fuente).height()) > 0.1);
    }

    // "fi" and "ffi" stay separate letters in interface text.
    void sinLigaduras() {
        // Lays the text out on one line and adds up the glyphs of every run, since a line may be
        // split into several. A ligature merges letters into one glyph, so "ffi" would count fewer
        // than 3.
        auto glifos = [](const QFont &f, const QString &t) {
            QTextLayout l(t, f);
            l.beginLayout();
            l.createLine();
            l.endLayout();
            qsizetype n = 0;
            for (const QGlyphRun &r : l.glyphRuns())
                n += r.glyphIndexes().size();
            return n;
        };
        QCOMPARE(glifos(Letra::manrope(14).fuente, u"ffi"_s), 3);
        QCOMPARE(glifos(Letra::manrope(14, {.peso = 700}).fuente, u"fi"_s), 2);
    }

    // QFontInfo tells which font is really in use, while QFont::family() only repeats what was
    // asked for. A font that failed to load would show up here as a substitute.
    void fuentesEmbebidas() {
        QVERIFY(QFontInfo(Letra::manrope(14).fuente).family() == u"Manrope"_s);
        QVERIFY(QFontInfo(Letra::mono(14).fuente).family() == u"Space Mono"_s);
    }

    void textosDeQtEnEspanol() {
        QCOMPARE(QLocale().name(), u"es_EC"_s);
        // translate() gives back the source text when no translation is loaded, so "&Copy" here
        // would mean that Qt's Spanish texts are missing.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), u"&Copiar"_s);
    }

    void rolesConOpacidad() {
        QCOMPARE(Colores::claro().acentoTenue, QColor(0x7C, 0x5C, 0xDB, 26));
        QCOMPARE(Colores::oscuro().borde, QColor(0x7C, 0x5C, 0xDB, 66));
        QCOMPARE(Colores::oscuro().sombra.color, QColor(0, 0, 0, 115));
        QCOMPARE(Colores::claro().sombra.desplazamiento, QPointF(0, 18));
        QCOMPARE(Colores::claro().sombra.desenfoque, 50.0);
        // The ends of the blend must be exact, not merely close: cambioDeTema waits until the
        // current colours equal the dark ones.
        QCOMPARE(Colores::mezcla(Colores::claro(), Colores::oscuro(), 0), Colores::claro());
        QCOMPARE(Colores::mezcla(Colores::claro(), Colores::oscuro(), 1), Colores::oscuro());
        const Colores medio = Colores::mezcla(Colores::claro(), Colores::oscuro(), 0.5);
        // Halves round up: F5 + 16 is 267, half of it 133.5, kept as 134 or 86 in hexadecimal.
        QCOMPARE(medio.fondo, QColor(0x86, 0x83, 0x95)); // (F5+16)/2, (F4+12)/2, (FB+2E)/2
    }

    // The theme follows the platform, blending over 200 ms; Qt's own palette follows it too, and
    // so does every widget that follows the theme, whenever it was built, shown or not.
    void cambioDeTema() {
        Tema &tema = Tema::instancia();
        QSignalSpy cambios(&tema, &Tema::cambio);
        Seguidor antes;
        antes.show();
        QVERIFY(QTest::qWaitForWindowExposed(&antes));
        antes.pintados = 0;
        // Never shown, to prove that a hidden widget gets each step too.
        Seguidor oculto;
        plataforma::Apariencia::instancia().forzarOscuro(true);
        QVERIFY(tema.oscuro());
        // oscuro() already answers for the new theme while the colours are still on their way, so
        // they need waiting for. The limit is far above the length of the blend, to leave room for
        // a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(tema.colores(), Colores::oscuro(), 2000);
        QVERIFY(cambios.size() > 1); // intermediate steps, not a jump
        QCOMPARE(QApplication::palette().color(QPalette::Window), Colores::oscuro().fondo);
        QCOMPARE(Colores::de().tinta, Colores::oscuro().tinta);
        for (const Seguidor *s : {&antes, &oculto}) {
            QCOMPARE(s->rehechos, cambios.size()); // every step of the blend
            QCOMPARE(s->visto, Colores::oscuro().fondo);
        }
        // Painting comes later, through the event loop, so it is waited for and not read at once.
        QTRY_VERIFY(antes.pintados > 0);

        // Less motion: the switch back is immediate.
        Seguidor despues;
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        // Clears the steps of the first blend, so that the size of 1 below belongs to the switch
        // back alone.
        cambios.clear();
        plataforma::Apariencia::instancia().forzarOscuro(false);
        QCOMPARE(tema.colores(), Colores::claro());
        QCOMPARE(cambios.size(), 1);
        QCOMPARE(QApplication::palette().color(QPalette::Text), Colores::claro().tinta);
        // Built after the first switch, it has seen just the second one, while the other two also
        // carry the steps of the blend.
        QCOMPARE(despues.rehechos, 1);
        for (const Seguidor *s : {&antes, &oculto, &despues})
            QCOMPARE(s->visto, Colores::claro().fondo);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }

    // A slot counts only as the whole value of a double-quoted attribute, with no blanks and the
    // exact name. It becomes the colour plus an opacity attribute named after its own attribute,
    // written even when opaque. The opacity is alpha over 255: 26 / 255 = 0.10196078431372549.
    // Anything else passes through untouched.
    void huecosDeSvg_data() {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("relleno translucido")
            << u"<path fill=\"var(--c)\"/>"_s << QColor(0x7C, 0x5C, 0xDB, 26)
            << u"<path fill=\"#7c5cdb\" fill-opacity=\"0.10196078431372549\"/>"_s;
        QTest::newRow("trazo negro opaco") << u"<path stroke=\"var(--c)\"/>"_s << QColor(Qt::black)
                                           << u"<path stroke=\"#000000\" stroke-opacity=\"1.0\"/>"_s;
        QTest::newRow("transparente") << u"<path stroke=\"var(--c)\"/>"_s << QColor(0, 0, 0, 0)
                                      << u"<path stroke=\"#000000\" stroke-opacity=\"0.0\"/>"_s;
        QTest::newRow("cada aparicion")
            << u"<a stroke=\"var(--c)\"/><b stroke=\"var(--c)\" fill=\"var(--c)\"/>"_s
            << QColor(0x01, 0x02, 0x03)
            << u"<a stroke=\"#010203\" stroke-opacity=\"1.0\"/><b stroke=\"#010203\" stroke-opacity=\"1.0\" "
               "fill=\"#010203\" fill-opacity=\"1.0\"/>"_s;
        QTest::newRow("comillas simples no")
            << u"<path fill='var(--c)'/>"_s << QColor(Qt::black) << u"<path fill='var(--c)'/>"_s;
        QTest::newRow("con blancos no")
            << u"<path fill=\"var( --c)\" stroke = \"var(--c)\"/>"_s << QColor(Qt::black)
            << u"<path fill=\"var( --c)\" stroke = \"var(--c)\"/>"_s;
        QTest::newRow("otro nombre no")
            << u"<path fill=\"var(--cc)\"/>"_s << QColor(Qt::black) << u"<path fill=\"var(--cc)\"/>"_s;
    }
    void huecosDeSvg() {
        QFETCH(QString, svg);
        QFETCH(QColor, color);
        QFETCH(QString, esperado);
        QCOMPARE(Svg::rellenar(svg, {{u"c"_s, color}}), esperado);
    }

    // This form takes a theme as well: a slot tied to a member of Colores is looked up in it, so
    // the dark ink appears although the application is in light.
    void huecosDeSvgDelTema() {
        const QString svg = u"<g stroke=\"var(--tx)\" fill=\"var(--mg)\"/>"_s;
        const QString r = Svg::rellenar(
            svg, Svg::Colorido{{u"tx"_s, &Colores::tinta}, {u"mg"_s, marca::magenta()}}, Colores::oscuro());
        QCOMPARE(r,
                 u"<g stroke=\"#efe9f7\" stroke-opacity=\"1.0\" fill=\"#e85aa6\" fill-opacity=\"1.0\"/>"_s);
    }

    // An icon keeps what it drew, and draws again when its theme, its colours or its text change.
    void iconoAlDia() {
        // With less motion a switch takes effect at once, so each colour below can be read
        // straight after the change without waiting.
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        plataforma::Apariencia::instancia().forzarOscuro(false);
        const QString lleno =
            u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\"><rect width=\"20\" height=\"20\" fill=\"var(--c)\"/></svg>"_s;
        // The box is 20 units and the size 20, so at one pixel per point a unit of the drawing is
        // a pixel of the picture.
        Svg icono(lleno, {{u"c"_s, &Colores::tinta}}, 20);
        icono.show();
        QVERIFY(QTest::qWaitForWindowExposed(&icono));
        // grab() has the widget paint itself again on each call, so every reading goes through the
        // icon's own decision to keep its picture or redraw it.
        const auto en = [&](QPoint p) { return icono.grab().toImage().pixelColor(p); };
        const QPoint centro(10, 10);
        QCOMPARE(en(centro), Colores::claro().tinta);
        QCOMPARE(en(centro), Colores::claro().tinta); // from the kept picture
        plataforma::Apariencia::instancia().forzarOscuro(true);
        QCOMPARE(en(centro), Colores::oscuro().tinta);
        icono.setColores({{u"c"_s, QColor(Qt::red)}});
        QCOMPARE(en(centro), QColor(Qt::red));
        // Only the left half filled: the right half shows nothing of the old picture.
        icono.setSvg(QString(lleno).replace(u"width=\"20\""_s, u"width=\"10\""_s));
        // The rectangle is now 10 wide: x = 5 falls inside it and x = 15 outside. A picture
        // painted over the old one without clearing would leave red at 15.
        QCOMPARE(en(QPoint(5, 10)), QColor(Qt::red));
        QCOMPARE(en(QPoint(15, 10)).alpha(), 0);
        // Light again, and no forced motion setting, so this test leaves the shared state as it
        // would any later one.
        plataforma::Apariencia::instancia().forzarOscuro(false);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }
};

// The widgets and the *qApp of initTestCase need a full application object, which this main
// creates before any test runs.
QTEST_MAIN(PruebaTema)
#include "prueba_tema.moc"
