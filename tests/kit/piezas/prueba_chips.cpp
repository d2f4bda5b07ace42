#include "piezas/chips.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;

Q_DECLARE_METATYPE(std::optional<QString>)

class PruebaChips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarOscuro(false);
        plataforma::seguirAlEscritorio();
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }

    void sentido_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado"); // empty: nothing
        QTest::newRow("con lugar entre asteriscos") << u"**Con lugar**"_s << u"bien"_s;
        QTest::newRow("parcialmente aceptada") << u"Parcialmente aceptada"_s << u"medio"_s;
        QTest::newRow("parcialmente sola") << u"parcialmente"_s << u"medio"_s;
        QTest::newRow("parcialmente pegado") << u"parcialmentex"_s << QString();
        QTest::newRow("no casada") << u"no casada"_s << u"mal"_s;
        QTest::newRow("no casa") << u"No casa"_s << u"mal"_s;
        QTest::newRow("no casado") << u"no casado"_s << u"mal"_s;
        QTest::newRow("no caso") << u"no caso"_s << QString();
        QTest::newRow("inadmisible con blancos") << u"  INADMISIBLE \n"_s << u"mal"_s;
        QTest::newRow("casa parcialmente") << u"Casa parcialmente"_s << QString();
        QTest::newRow("casa") << u"casa"_s << u"bien"_s;
        QTest::newRow("admitido") << u"Admitido"_s << u"bien"_s;
        QTest::newRow("con lugar y algo más") << u"con lugar en parte"_s << QString();
        QTest::newRow("asteriscos dentro") << u"sin** lugar"_s << u"mal"_s;
        QTest::newRow("vacío") << QString() << QString();
    }
    void sentido() {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(sentidoDeLaCelda(texto),
                 esperado.isEmpty() ? std::optional<QString>() : std::optional(esperado));
    }

    void sinFondo_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("mayúsculas y blancos") << u"  SIN PRONUNCIAMIENTO SOBRE EL FONDO  "_s << true;
        QTest::newRow("tal cual") << u"Sin pronunciamiento sobre el fondo"_s << true;
        QTest::newRow("con punto") << u"Sin pronunciamiento sobre el fondo."_s << false;
        QTest::newRow("otra") << u"Niega la demanda"_s << false;
    }
    void sinFondo() {
        QFETCH(QString, texto);
        QFETCH(bool, esperado);
        QCOMPARE(esSinFondo(texto), esperado);
    }

    void pildora_data() {
        QTest::addColumn<std::optional<QString>>("resultado");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<QString>("banderas"); // a: appeal, c: cassation, n: neutral
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("discontinua");
        QTest::addColumn<bool>("gris");
        const Colores &c = Colores::claro();
        const auto r = [](const QString &t) { return std::optional<QString>(t); };
        QTest::newRow("vacío con etiqueta")
            << r(QString()) << u"Favorable"_s << QString() << u"No consta"_s << c.tenue << true << false;
        QTest::newRow("ausente con apelación")
            << std::optional<QString>() << QString() << u"a"_s << u"No consta"_s << c.tenue << true << false;
        QTest::newRow("niega en rojo") << r(u"niega la demanda"_s) << QString() << QString()
                                       << u"Niega la demanda"_s << c.rojo << false << false;
        QTest::newRow("NIEGA en rojo") << r(u"NIEGA recurso"_s) << QString() << QString()
                                       << u"NIEGA recurso"_s << c.rojo << false << false;
        QTest::newRow("etiqueta en verde") << r(u"Acepta la demanda"_s) << u"Favorable"_s << QString()
                                           << u"Favorable"_s << c.verde << false << false;
        QTest::newRow("etiqueta en blanco")
            << r(u"acepta"_s) << u"   "_s << QString() << u"Acepta"_s << c.verde << false << false;
        QTest::newRow("sin fondo gris")
            << r(u"Sin pronunciamiento sobre el fondo"_s) << QString() << QString()
            << u"Sin pronunciamiento sobre el fondo"_s << c.texto << false << true;
        QTest::newRow("apelación antes que casación")
            << r(u"rechazada"_s) << QString() << u"ac"_s << u"Rechazada"_s << c.naranja << false << false;
        QTest::newRow("casación") << r(u"niega"_s) << QString() << u"c"_s << u"Niega"_s << c.violeta << false
                                  << false;
        QTest::newRow("neutra sin cambios") << r(u"desestimada"_s) << u"Otra"_s << u"n"_s << u"desestimada"_s
                                            << c.tintaMedia << false << false;
        QTest::newRow("casación antes que neutra")
            << r(u"casada"_s) << QString() << u"cn"_s << u"Casada"_s << c.violeta << false << false;
    }
    void pildora() {
        QFETCH(std::optional<QString>, resultado);
        QFETCH(QString, etiqueta);
        QFETCH(QString, banderas);
        QFETCH(QString, texto);
        QFETCH(QColor, color);
        QFETCH(bool, discontinua);
        QFETCH(bool, gris);
        OpcionesDePildora o;
        if (!etiqueta.isNull())
            o.etiqueta = etiqueta;
        o.apelacion = banderas.contains(u'a');
        o.casacion = banderas.contains(u'c');
        o.neutra = banderas.contains(u'n');
        const Pildora p(resultado, o);
        const Colores &c = Colores::claro();
        QCOMPARE(p.aspecto().texto, texto);
        QCOMPARE(p.aspecto().colorDeTexto.en(c), color);
        QCOMPARE(p.aspecto().discontinua, discontinua);
        QCOMPARE(p.aspecto().colorDeFondo && p.aspecto().colorDeFondo->en(c) == c.bordeSuave, gris);
        QVERIFY(p.sizeHint().width() > 18);
    }

    // Where the record gives the result's code, the code colours the pill, not the label's text:
    // "Se confirma el acto" is a loss under one code and a win under another.
    void pildoraPorCodigo_data() {
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<std::optional<QString>>("codigo");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("gris");
        const Colores &c = Colores::claro();
        const auto co = [](const QString &t) { return std::optional<QString>(t); };
        QTest::newRow("niega por su código")
            << u"Se confirma el acto"_s << co(u"niega-demanda"_s) << c.rojo << false;
        QTest::newRow("acepta por su código")
            << u"Se confirma el acto"_s << co(u"acepta-demanda"_s) << c.verde << false;
        QTest::newRow("el código gana al texto")
            << u"Niega en parte"_s << co(u"acepta-parcial"_s) << c.verde << false;
        QTest::newRow("sin fondo por su código") << u"Inadmitida"_s << co(u"sin-fondo"_s) << c.texto << true;
        QTest::newRow("el código sin-fondo como resultado")
            << u"sin-fondo"_s << std::optional<QString>() << c.texto << true;
        QTest::newRow("código en blanco: el texto")
            << u"niega la demanda"_s << co(u"  "_s) << c.rojo << false;
    }
    void pildoraPorCodigo() {
        QFETCH(QString, resultado);
        QFETCH(std::optional<QString>, codigo);
        QFETCH(QColor, color);
        QFETCH(bool, gris);
        const Colores &c = Colores::claro();
        const AspectoDeBurbuja a = Pildora::aspectoPara(resultado, {.codigo = codigo});
        QCOMPARE(a.colorDeTexto.en(c), color);
        QCOMPARE(a.colorDeFondo && a.colorDeFondo->en(c) == c.bordeSuave, gris);
    }

    void etiquetasDeChips() {
        QCOMPARE(ChipPuesto(u"Quito"_s, {}).etiqueta(), u"Quitar: Quito"_s);
        QCOMPARE(ChipPuesto(u"Quito"_s, {}, true).etiqueta(), u"Cambiar: Quito"_s);
        QCOMPARE(ChipDesplegable(u"Materia"_s, {}).etiqueta(), u"Materia"_s);
        ChipFavoritos favoritos(false, {});
        QCOMPARE(favoritos.etiqueta(), u"Ver sólo las favoritas"_s);
        favoritos.setActivo(true);
        QCOMPARE(favoritos.etiqueta(), u"Quitar el filtro de favoritos"_s);
    }

    void cajaDeFiltrarAvisaCadaCambio() {
        QStringList vistos;
        CajaDeFiltrar caja(u"Filtrar años…"_s, [&](const QString &t) { vistos.append(t); });
        QTest::keyClicks(caja.campo(), u"20"_s);
        caja.campo()->backspace();
        QCOMPARE(vistos, (QStringList{u"2"_s, u"20"_s, u"2"_s}));
    }
};

QTEST_MAIN(PruebaChips)
#include "prueba_chips.moc"
