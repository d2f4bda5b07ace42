// The fake service's scripted answers (and one with CRLF line ends, no-break spaces and alignment
// colons in a table) run through the fuzz target's whole path: the blocks, the texts each one counts
// through, the inline runs with and without verified citations, the fallback links and the cited
// numbers. Under the sanitizers this keeps the corpus clean between fuzz runs.
#include <cstddef>
#include <cstdint>
#include <QDir>
#include <QFile>
#include <QTest>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t largo);

class PruebaRespuestasDelServicio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cadaRespuesta_data() {
        QTest::addColumn<QString>("ruta");
        const QDir carpeta(QStringLiteral(TAVIA_RESPUESTAS));
        const QStringList nombres = carpeta.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        QVERIFY2(!nombres.isEmpty(), qPrintable(carpeta.path()));
        for (const QString &n : nombres)
            QTest::newRow(qPrintable(n)) << carpeta.filePath(n);
    }

    void cadaRespuesta() {
        QFETCH(QString, ruta);
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        QVERIFY(!b.isEmpty());
        QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(b.constData()),
                                        static_cast<std::size_t>(b.size())),
                 0);
    }
};

QTEST_MAIN(PruebaRespuestasDelServicio)
#include "prueba_respuestas_del_servicio.moc"
