/*
 * Checks how legal citations are grouped and linked, how text splits into paragraphs, and when a
 * validity badge is empty or marks a norm as not in force. The table-driven tests pair a `_data`
 * slot with the slot of the same name, which Qt Test runs once for each row. Grouping is compared
 * as one flat string, so a row fixes keys, names, shown texts and their order together.
 */
#include "piezas_de_normativa.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia::normativa;

Q_DECLARE_METATYPE(QList<ConsultaNorma>)

namespace {

ConsultaNorma cita(qint64 orden, std::optional<QString> norma, std::optional<QString> nombre,
                   std::optional<QString> articulo, std::optional<QString> crudo = std::nullopt) {
    ConsultaNorma c;
    c.orden = orden;
    c.norma = std::move(norma);
    c.nombre = std::move(nombre);
    c.articulo = std::move(articulo);
    c.nombreCrudo = std::move(crudo);
    return c;
}

// One group a line: "clave=nombre: shown texts".
QString describir(const QList<ConsultaNorma> &citas) {
    // The groups go in one by one with an empty citation list, so the texts come from the group
    // alone. Groups are joined by " / " and the texts within one by " | ".
    QStringList r;
    for (const auto &g : agrupadasPorNorma(citas)) {
        CitasAgrupadas vista({}, g, u"Normativa"_s);
        r.append(g.clave + u'=' + g.nombre + u": "_s + vista.textos().join(u" | "_s));
    }
    return r.join(u" / "_s);
}

} // namespace

class PruebaPiezasDeNormativa : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void grupos_data() {
        QTest::addColumn<QList<ConsultaNorma>>("citas");
        QTest::addColumn<QString>("grupos");
        const std::optional<QString> no;
        // The name comes first and the citation without an article adds no text of its own: three
        // citations give the name, Art. 23 and Art. 90.
        QTest::newRow("una norma, dos con artículo y una sin él")
            << QList{cita(1, u"ct"_s, u"Código Tributario"_s, u"23"_s),
                     cita(2, u"ct"_s, u"Código Tributario"_s, no),
                     cita(3, u"ct"_s, u"Código Tributario"_s, u"90"_s)}
            << u"ct=Código Tributario: Código Tributario | Art. 23 | Art. 90"_s;
        // Both share the key lrti, so the first citation's name stands for the group and "Otra" is
        // not shown.
        QTest::newRow("sin artículos: la primera entera")
            << QList{cita(1, u"lrti"_s, u"Ley de Régimen Tributario Interno"_s, no),
                     cita(2, u"lrti"_s, u"Otra"_s, no)}
            << u"lrti=Ley de Régimen Tributario Interno: Ley de Régimen Tributario Interno"_s;
        QTest::newRow("por el nombre crudo, en orden de aparición")
            << QList{cita(1, no, no, no, u"Reglamento de facturación"_s), cita(2, u"ct"_s, u"CT"_s, u"5"_s)}
            << u"Reglamento de facturación=Reglamento de facturación: Reglamento de facturación / ct=CT: CT | Art. 5"_s;
        // With neither slug nor name, the order number serves as key and name. Both citations have
        // order 0, so they fall into one group that keeps both articles.
        QTest::newRow("sin nada, por el orden")
            << QList{cita(0, no, no, u"7"_s), cita(0, no, no, u"8"_s)} << u"0=0: 0 | Art. 7 | Art. 8"_s;
        // A slug of one space must not become a key: the raw name replaces it, which keeps the two
        // norms in separate groups.
        QTest::newRow("slug en blanco: como sin él")
            << QList{cita(1, u""_s, no, no, u"Reglamento de facturación"_s),
                     cita(2, u" "_s, no, no, u"Ley de Minería"_s)}
            << u"Reglamento de facturación=Reglamento de facturación: Reglamento de facturación / Ley de "
               u"Minería=Ley de Minería: Ley de Minería"_s;
    }
    void grupos() {
        QFETCH(QList<ConsultaNorma>, citas);
        QFETCH(QString, grupos);
        QCOMPARE(describir(citas), grupos);
    }

    // A citation without its norm's slug, or with a blank one, is shown, never offered as a link.
    void soloEnlazaLoQueTieneNorma() {
        CitasAgrupadas vista({cita(0, no(), no(), u"7"_s), cita(1, u"ct"_s, u"CT"_s, u"5"_s),
                              cita(2, u""_s, u"Ley X"_s, u"3"_s)},
                             std::nullopt, u"Normativa"_s);
        QCOMPARE(vista.enlaces().size(), 1);
        QCOMPARE(vista.enlaces()[0]->etiqueta(), u"Art. 5"_s);
    }

    void parrafos() {
        // A line holding only spaces still separates paragraphs, and each piece loses its
        // surrounding whitespace, including the tab and the final \r\n.
        QCOMPARE(Parrafos::partir(u"\n  Uno \n\n   \n\tDos\r\n"_s), (QStringList{u"Uno"_s, u"Dos"_s}));
    }

    void pastilla_data() {
        QTest::addColumn<std::optional<QString>>("vigencia");
        QTest::addColumn<bool>("vacia");
        QTest::addColumn<bool>("noRige");
        QTest::newRow("vigente") << std::optional<QString>(u"vigente"_s) << false << false;
        QTest::newRow("derogada") << std::optional<QString>(u"derogada"_s) << false << true;
        QTest::newRow("inconstitucional") << std::optional<QString>(u"inconstitucional"_s) << false << true;
        QTest::newRow("sin código, aunque tenga rótulo") << std::optional<QString>() << true << false;
    }
    void pastilla() {
        QFETCH(std::optional<QString>, vigencia);
        QFETCH(bool, vacia);
        QFETCH(bool, noRige);
        NormativaEstado e;
        e.vigencia = vigencia;
        // Set in every row, so the row without a code shows that a label alone leaves the badge
        // empty.
        e.vigenciaRotulo = u"Rótulo"_s;
        PastillaDeVigencia p(e);
        QCOMPARE(p.vacia(), vacia);
        QCOMPARE(p.noRige(), noRige);
        // An empty badge must also have an empty size hint, so that it asks for no room in a
        // layout.
        QCOMPARE(p.sizeHint().isEmpty(), vacia);
    }

private:
    static std::optional<QString> no() { return std::nullopt; }
};

QTEST_MAIN(PruebaPiezasDeNormativa)
#include "prueba_piezas_de_normativa.moc"
