#include "busqueda_en_pdf.h"
#include "entorno.h"
#include "pdf_de_muestra.h"
#include "piezas/pulsable.h"
#include "tema/tema.h"
#include "utilities/request_timeout.h"
#include "visor_de_pdf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPdfDocument>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavia::normativa;
using tavia::PdfDelServidor;

namespace {

// A search of the whole 300-page sample: seconds under the sanitizers, more on a busy machine,
// where the pages on screen are drawn at the same time.
constexpr int kBusquedaEntera = 60000;

// Hands over `bytes` after `ms`, or nothing when there are none.
QCoro::Task<std::optional<PdfDelServidor>> traerDespues(int ms, std::optional<QByteArray> bytes) {
    if (ms > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    if (!bytes)
        co_return std::nullopt;
    co_return PdfDelServidor{*bytes, std::nullopt};
}

VisorDePdf::Cargar despuesDe(int ms, std::optional<QByteArray> bytes) {
    return [ms, bytes] { return traerDespues(ms, bytes); };
}

// The long gazette, read once for the whole test.
struct Documento {
    QBuffer bytes;
    QPdfDocument pdf;
    Documento() {
        bytes.setData(prueba::pdfLargo());
        bytes.open(QIODevice::ReadOnly);
        pdf.load(&bytes);
    }
};

// Shows `ventana`, offers a sample PDF from it and presses "Guardar una copia…"; `responder`
// answers the file dialog that opens. What the copy tells the user stands over `ventana`, so it
// outlives this. False when the share menu did not show.
bool guardarUnaCopia(QWidget &ventana, const std::function<void(QFileDialog *)> &responder,
                     const QString &titulo = u"Informe · 123"_s) {
    ventana.resize(400, 300);
    ventana.show();
    if (!QTest::qWaitForWindowExposed(&ventana))
        return false;
    const PdfDelServidor pdf{prueba::pdfDeMuestra(u"Informe"_s, {{u"Prescripción."_s}}), std::nullopt};
    tavia::normativa::compartirPdf(&ventana, pdf, titulo);
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); },
                         5000))
        return false;
    QTimer::singleShot(0, [&responder] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                responder(d);
    });
    menu->actions().at(0)->trigger();
    return true;
}

// A home folder of the test's own holding `carpetas`, with no folders of the user's configured;
// the real one comes back when this goes.
class CasaDePrueba {
public:
    explicit CasaDePrueba(const QStringList &carpetas) {
        for (const QString &c : carpetas)
            QDir(_casa.path()).mkdir(c);
        qputenv("HOME", _casa.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (_casa.path() + u"/.config"_s).toUtf8());
    }
    ~CasaDePrueba() {
        qputenv("HOME", _home);
        _config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", _config);
    }
    QString ruta(const QString &relativa) const { return QDir(_casa.path()).filePath(relativa); }

private:
    QTemporaryDir _casa;
    const QByteArray _home = qgetenv("HOME");
    const QByteArray _config = qgetenv("XDG_CONFIG_HOME");
};

} // namespace

class PruebaVisorDePdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void patron_data() {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("encuentra");
        QTest::newRow("sin tilde halla la mayúscula con tilde")
            << u"accion"_s << u"la ACCIÓN prescribe"_s << true;
        QTest::newRow("con tilde halla sin tilde") << u"ACCIÓN"_s << u"la accion prescribe"_s << true;
        QTest::newRow("n halla la eñe") << u"nandu"_s << u"el ñandú"_s << true;
        QTest::newRow("eñe halla la n") << u"ñandú"_s << u"el nandu"_s << true;
        QTest::newRow("descompuesto halla compuesto") << u"n\u0303andu\u0301"_s << u"el ñandú"_s << true;
        QTest::newRow("compuesto halla descompuesto") << u"ñandú"_s << u"el n\u0303andu\u0301"_s << true;
        QTest::newRow("dos blancos hallan un salto de línea")
            << u"de  quince"_s << u"término de\r\nquince"_s << true;
        QTest::newRow("paréntesis literales") << u"(5)"_s << u"cinco (5) años"_s << true;
        QTest::newRow("paréntesis no agrupan") << u"(5)"_s << u"cinco 5 años"_s << false;
        QTest::newRow("más literal") << u"c++"_s << u"en c++ y"_s << true;
        QTest::newRow("más no repite") << u"c++"_s << u"ccc"_s << false;
        QTest::newRow("otra letra no es tilde") << u"casa"_s << u"cosa"_s << false;
    }
    void patron() {
        QFETCH(QString, tecleado);
        QFETCH(QString, texto);
        QFETCH(bool, encuentra);
        const QRegularExpression re(patronDeBusqueda(tecleado),
                                    QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::UseUnicodePropertiesOption);
        QVERIFY2(re.isValid(), qPrintable(re.errorString()));
        QCOMPARE(re.match(texto).hasMatch(), encuentra);
    }

    void patronVacio() {
        QCOMPARE(patronDeBusqueda(u"   \t "_s), QString());
        QCOMPARE(patronDeBusqueda(QString()), QString());
    }

    void estados_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("buscando");
        QTest::addColumn<int>("coincidencias");
        QTest::addColumn<int>("actual");
        QTest::addColumn<QString>("estado");
        QTest::newRow("campo en blanco") << u"  "_s << true << 0 << -1 << QString();
        QTest::newRow("buscando sin nada aún") << u"ley"_s << true << 0 << -1 << u"Buscando…"_s;
        QTest::newRow("buscando con algo") << u"ley"_s << true << 3 << 0 << u"1 de 3…"_s;
        QTest::newRow("terminada") << u"ley"_s << false << 12 << 4 << u"5 de 12"_s;
        QTest::newRow("una sola") << u"ley"_s << false << 1 << 0 << u"1 de 1"_s;
        QTest::newRow("sin actual") << u"ley"_s << false << 2 << -1 << u"1 de 2"_s;
        QTest::newRow("nada") << u"ley"_s << false << 0 << -1 << u"Sin resultados"_s;
    }
    void estados() {
        QFETCH(QString, campo);
        QFETCH(bool, buscando);
        QFETCH(int, coincidencias);
        QFETCH(int, actual);
        QFETCH(QString, estado);
        QCOMPARE(estadoDeBusqueda(campo, buscando, coincidencias, actual), estado);
    }

    void nombres_data() {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("punto medio") << u"Informe · 09332201900123"_s << u"Informe 09332201900123.pdf"_s;
        QTest::newRow("barra y dos puntos")
            << u"Sentencia 12/2020: caso"_s << u"Sentencia 12-2020- caso.pdf"_s;
        QTest::newRow("solo comillas") << u"\"*?<>|"_s << u"------.pdf"_s;
        QTest::newRow("vacío") << QString() << u"documento.pdf"_s;
        QTest::newRow("puntos delante") << u"..oculto"_s << u"oculto.pdf"_s;
        QTest::newRow("controles") << u"a\nb\tc"_s << u"a-b-c.pdf"_s;
    }
    void nombres() {
        QFETCH(QString, titulo);
        QFETCH(QString, nombre);
        QCOMPARE(nombreParaGuardar(PdfDelServidor{}, titulo), nombre);
    }

    // A server's name becomes a file's: only its last component, never a hidden file, never longer
    // than 180 UTF-8 bytes, and never cut inside a letter.
    void nombresDelServidor_data() {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("tal cual") << u"codigo-civil.pdf"_s << u"codigo-civil.pdf"_s;
        QTest::newRow("ruta") << u"../../etc/passwd"_s << u"passwd.pdf"_s;
        QTest::newRow("ruta de windows") << u"C:\\temp\\..\\x.PDF"_s << u"x.PDF"_s;
        QTest::newRow("solo puntos") << u"..."_s << u"documento.pdf"_s;
        QTest::newRow("eñes") << QString(100, u'ñ') + u".pdf"_s << QString(88, u'ñ') + u".pdf"_s;
        QString e;
        for (int i = 0; i < 100; ++i)
            e += u"e\u0301"_s;
        QString cortada;
        for (int i = 0; i < 58; ++i)
            cortada += u"e\u0301"_s;
        QTest::newRow("tildes combinadas") << e << cortada + u".pdf"_s;
    }
    void nombresDelServidor() {
        QFETCH(QString, servidor);
        QFETCH(QString, nombre);
        const QString hecho = nombreParaGuardar(PdfDelServidor{{}, servidor}, u"otro"_s);
        QCOMPARE(hecho, nombre);
        QVERIFY(hecho.toUtf8().size() <= 180);
    }

    void copiaPrivada() {
        const PdfDelServidor pdf{prueba::pdfDeMuestra(u"Informe"_s, {{u"Prescripción."_s}}), std::nullopt};
        const auto ruta = tavia::normativa::copiaPrivada(pdf, u"Informe · 123"_s);
        QVERIFY(ruta);
        QCOMPARE(QFileInfo(*ruta).fileName(), u"Informe 123.pdf"_s);
        // Read and write for its owner, nothing for anyone else.
        const auto permisos = QFile::permissions(*ruta);
        QVERIFY(permisos.testFlag(QFileDevice::ReadOwner) && permisos.testFlag(QFileDevice::WriteOwner));
        QCOMPARE(int(permisos & 0x0077), 0);
        QFile f(*ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), pdf.bytes);
    }

    // Two documents whose names clean to the same name get a copy each: opening the second does
    // not write over the first, which another application may have open. The same document opened
    // again finds its copy as it was left.
    void copiaPrivadaPorDocumento() {
        const auto leer = [](const QString &ruta) {
            QFile f(ruta);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const PdfDelServidor uno{prueba::pdfDeMuestra(u"Sentencia"_s, {{u"Despido intempestivo."_s}}),
                                 std::nullopt};
        const PdfDelServidor otro{prueba::pdfDeMuestra(u"Sentencia"_s, {{u"Visto bueno."_s}}), std::nullopt};
        const auto primera = tavia::normativa::copiaPrivada(uno, u"Sentencia · 2021"_s);
        const auto segunda = tavia::normativa::copiaPrivada(otro, u"Sentencia 2021"_s);
        QVERIFY(primera && segunda);
        QCOMPARE(QFileInfo(*primera).fileName(), u"Sentencia 2021.pdf"_s);
        QCOMPARE(QFileInfo(*segunda).fileName(), u"Sentencia 2021.pdf"_s);
        QVERIFY(*primera != *segunda);
        QCOMPARE(leer(*primera), uno.bytes);
        QCOMPARE(leer(*segunda), otro.bytes);
        // Each document's folder is its user's alone.
        const auto permisos = QFile::permissions(QFileInfo(*primera).absolutePath());
        QCOMPARE(int(permisos & 0x0077), 0);

        // What the other application wrote into its copy stays.
        QFile abierta(*primera);
        QVERIFY(abierta.open(QIODevice::Append));
        abierta.write("%% nota");
        abierta.close();
        const QByteArray anotada = leer(*primera);
        const auto otraVez = tavia::normativa::copiaPrivada(uno, u"Sentencia · 2021"_s);
        QCOMPARE(otraVez, primera);
        QCOMPARE(QDir(QFileInfo(*primera).absolutePath()).entryList(QDir::Files),
                 QStringList{u"Sentencia 2021.pdf"_s});
        QCOMPARE(leer(*otraVez), anotada);
    }

    // A copy that cannot be written is told on screen, not only in the log.
    void copiaQueNoSeGuarda() {
        // The dialog asks where; the answer is a folder that does not exist.
        QWidget ventana;
        QVERIFY(guardarUnaCopia(ventana, [](QFileDialog *d) {
            d->selectFile(u"/no-existe/ni-se-crea/Informe 123.pdf"_s);
            QMetaObject::invokeMethod(d, "accept");
        }));
        QMessageBox *aviso = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *m = qobject_cast<QMessageBox *>(w); m && m->isVisible())
                        aviso = m;
                return aviso != nullptr;
            },
            5000));
        QCOMPARE(aviso->text(), u"No se pudo guardar la copia del PDF."_s);
        QTest::keyClick(aviso, Qt::Key_Escape);
        QTRY_VERIFY(!aviso->isVisible());
    }

    // "Guardar una copia…" opens its dialog in the downloads folder, else the documents folder, else
    // home: never in the working directory, where a copy would be lost.
    void carpetaDeLaCopia_data() {
        QTest::addColumn<QStringList>("hay"); // folders under home
        QTest::addColumn<QString>("empieza"); // relative to home
        QTest::newRow("descargas") << QStringList{u"Downloads"_s, u"Documents"_s} << u"Downloads"_s;
        QTest::newRow("sin descargas") << QStringList{u"Documents"_s} << u"Documents"_s;
        QTest::newRow("ni descargas ni documentos") << QStringList{} << QString();
    }
    void carpetaDeLaCopia() {
        QFETCH(QStringList, hay);
        QFETCH(QString, empieza);
        const CasaDePrueba casa(hay);
        const QString esperada = casa.ruta(empieza);
        QCOMPARE(QDir(tavia::normativa::carpetaParaGuardar()), QDir(esperada));

        QWidget ventana;
        QString abierta;
        QVERIFY(guardarUnaCopia(ventana, [&abierta](QFileDialog *d) {
            abierta = d->directory().absolutePath();
            QMetaObject::invokeMethod(d, "reject");
        }));
        QCOMPARE(QDir(abierta), QDir(esperada));
    }

    // A copy saved under its title's name is stored under the name the dialog showed: no direction
    // override or invisible mark lets "fdp.exe" read as a PDF.
    void copiaConElNombreDelTitulo() {
        const CasaDePrueba casa({u"Downloads"_s});
        QWidget ventana;
        QString propuesto;
        QVERIFY(guardarUnaCopia(
            ventana,
            [&propuesto](QFileDialog *d) {
                propuesto = d->selectedFiles().value(0);
                QMetaObject::invokeMethod(d, "accept");
            },
            u"Informe · Liquidacion\u202efdp.exe\u200b"_s));
        const QDir descargas(casa.ruta(u"Downloads"_s));
        QTRY_COMPARE(descargas.entryList(QDir::Files), QStringList{u"Informe Liquidacionfdp.exe.pdf"_s});
        QCOMPARE(QFileInfo(propuesto).fileName(), u"Informe Liquidacionfdp.exe.pdf"_s);
    }

    // Each page's text is read once for the searcher's life: typing more reads nothing again. The
    // search goes one page per turn, so it reports "Buscando…" before the first match.
    void buscador() {
        Documento d;
        QCOMPARE(d.pdf.pageCount(), 300);
        BuscadorDePdf b(&d.pdf);
        b.buscar(patronDeBusqueda(u"accion"_s));
        QVERIFY(b.buscando());
        QCOMPARE(b.coincidencias().size(), 0);
        QCOMPARE(estadoDeBusqueda(u"accion"_s, b.buscando(), 0, b.actual()), u"Buscando…"_s);
        QVERIFY(QTest::qWaitFor([&] { return !b.buscando(); }, kBusquedaEntera));
        QCOMPARE(b.paginasLeidas(), 300);
        // At least once in each of the four paragraphs of the 293 pages with text.
        QVERIFY(b.coincidencias().size() >= 293 * 4);
        QCOMPARE(b.actual(), 0);
        QVERIFY(!b.cajasDe(0).isEmpty());
        QVERIFY(b.cajasDe(6).isEmpty()); // a page without text
        b.buscar(patronDeBusqueda(u"ÑANDU"_s));
        QVERIFY(QTest::qWaitFor([&] { return !b.buscando(); }, kBusquedaEntera));
        QCOMPARE(b.paginasLeidas(), 300);
        QCOMPARE(b.coincidencias().size(), 293 * 4);
        b.anterior();
        QCOMPARE(b.actual(), 293 * 4 - 1);
        b.siguiente();
        QCOMPARE(b.actual(), 0);
        b.limpiar();
        QVERIFY(b.coincidencias().isEmpty() && !b.buscando());
    }

    void primeraPagina_data() {
        QTest::addColumn<std::optional<int>>("pedida");
        QTest::addColumn<int>("vista");
        QTest::newRow("sin página") << std::optional<int>() << 0;
        QTest::newRow("la 150") << std::optional<int>(150) << 149;
        QTest::newRow("más allá del final") << std::optional<int>(999) << 299;
        QTest::newRow("cero") << std::optional<int>(0) << 0;
        QTest::newRow("negativa") << std::optional<int>(-4) << 0;
    }
    void primeraPagina() {
        QFETCH(std::optional<int>, pedida);
        QFETCH(int, vista);
        VisorDePdf visor(u"Gaceta"_s, despuesDe(0, prueba::pdfLargo()), pedida);
        visor.resize(820, 1180);
        visor.show();
        QVERIFY(QTest::qWaitFor([&] { return visor.estado() == VisorDePdf::Estado::documento; }, 5000));
        QVERIFY(QTest::qWaitForWindowExposed(&visor));
        QCOMPARE(visor.vista()->paginaActual(), vista);
    }

    // A loader that yields nothing, and bytes the engine cannot read, both show the failure view
    // at once; its retry fetches again.
    void fallo_data() {
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        QTest::newRow("nada") << std::optional<QByteArray>();
        QTest::newRow("ilegible") << std::optional<QByteArray>("%PDF-1.7\nesto no es un documento\n"_ba);
        QTest::newRow("con clave") << std::optional<QByteArray>(
            prueba::pdfConClave(u"Gaceta"_s, {{u"Reservado."_s}}, "clave"));
    }
    void fallo() {
        QFETCH(std::optional<QByteArray>, bytes);
        int llamadas = 0;
        VisorDePdf visor(
            u"Gaceta"_s,
            [&llamadas, bytes] {
                ++llamadas;
                return despuesDe(0, bytes)();
            },
            std::nullopt);
        QVERIFY(QTest::qWaitFor([&] { return visor.estado() == VisorDePdf::Estado::fallido; }, 2000));
        QVERIFY(!visor.botonCompartir()->isVisibleTo(&visor));
        QVERIFY(visor.botonReintentar());
        visor.botonReintentar()->pulsar();
        QCOMPARE(llamadas, 2);
        QVERIFY(QTest::qWaitFor([&] { return visor.estado() == VisorDePdf::Estado::fallido; }, 2000));
    }

    // The locked sample is a real locked file: the engine refuses it without its password and
    // reads its text with it. The fake site's copy shows the failure view, not a blank document.
    void documentoConClave() {
        const QByteArray bytes = prueba::pdfConClave(u"Gaceta"_s, {{u"Texto reservado."_s}}, "clave");
        {
            QBuffer b;
            b.setData(bytes);
            b.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.load(&b);
            QCOMPARE(pdf.error(), QPdfDocument::Error::IncorrectPassword);
            QCOMPARE(pdf.pageCount(), 0);
        }
        {
            QBuffer b;
            b.setData(bytes);
            b.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.setPassword(u"clave"_s);
            pdf.load(&b);
            QCOMPARE(pdf.status(), QPdfDocument::Status::Ready);
            QVERIFY(pdf.getAllText(0).text().contains(u"Texto reservado."_s));
        }
        pruebas::Entorno e;
        e.iniciarSesion();
        {
            VisorDePdf visor(
                u"Registro Oficial con clave"_s,
                [] {
                    return PdfDelServidor::delSitio(u"documentos/escaneos/registro-oficial-con-clave.pdf"_s);
                },
                std::nullopt);
            QVERIFY(QTest::qWaitFor([&] { return visor.estado() == VisorDePdf::Estado::fallido; }, 10000));
            QVERIFY(visor.botonReintentar());
            QVERIFY(!visor.botonCompartir()->isVisibleTo(&visor));
        }
        QVERIFY(QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 5000));
    }

    // Only the pages on screen and one more ahead in the direction the view went are rendered, at
    // first and after a jump, asked for as soon as the view moves; the pictures of the pages left
    // behind, and of a page that only touches the view's edge, are let go.
    void soloLoVisible() {
        VisorDePdf visor(u"Gaceta"_s, despuesDe(0, prueba::pdfLargo()), 150);
        visor.resize(820, 1180);
        visor.show();
        QVERIFY(QTest::qWaitFor([&] { return visor.estado() == VisorDePdf::Estado::documento; }, 5000));
        QVERIFY(QTest::qWaitForWindowExposed(&visor));
        VistaDePdf *v = visor.vista();
        const auto alrededor = [v](bool haciaAbajo) {
            const qreal arriba = v->verticalScrollBar()->value();
            const qreal abajo = arriba + v->viewport()->height();
            QSet<int> r;
            for (int i = 0; i < 300; ++i) {
                const QRectF caja = v->cajaDePagina(i);
                if (caja.bottom() > arriba && caja.top() < abajo)
                    r.insert(i);
            }
            const auto [menor, mayor] = std::minmax_element(r.cbegin(), r.cend());
            r.insert(haciaAbajo ? std::min(299, *mayor + 1) : std::max(0, *menor - 1));
            return r;
        };
        const auto enCache = [v] {
            QSet<int> r;
            for (const auto &[pagina, tamano] : v->imagenes())
                r.insert(pagina);
            return r;
        };
        // Opened at a page, the reader is taken to go on reading down.
        const QSet<int> primero = alrededor(true);
        QVERIFY(primero.contains(149) && primero.size() <= 3);
        QVERIFY(QTest::qWaitFor([&] { return enCache() == primero; }, 5000));
        v->irAPagina(9);
        // Asked as the view moves, before the paint it brings.
        QVERIFY(v->pendientes() > 0);
        const QSet<int> despues = alrededor(false);
        QVERIFY(despues.contains(9) && despues.contains(8) && !despues.intersects(primero));
        QVERIFY(QTest::qWaitFor([&] { return enCache() == despues; }, 5000));
        QTest::qWait(50);
        QCOMPARE(v->pendientes(), 0);
        QCOMPARE(enCache(), despues);
        // Down again: the page ahead is the next one below.
        v->irAPagina(40);
        const QSet<int> abajo = alrededor(true);
        QVERIFY(abajo.contains(41));
        QVERIFY(QTest::qWaitFor([&] { return enCache() == abajo; }, 5000));
    }

    // The thumb's chip is drawn once and kept: a change of theme must draw it again.
    void pulgarSigueAlTema() {
        auto &tema = tavia::Tema::instancia();
        // The new colours at once, not blended in over a moment.
        tema.seguir(false, true);
        Documento d;
        VistaDePdf v(&d.pdf);
        v.resize(640, 480);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        const QRect pulgar = v.cajaDelPulgar();
        // Inside the chip, between its border and the page number.
        const QPoint dentro(pulgar.left() + 4, pulgar.center().y());
        const auto color = [&] { return v.viewport()->grab().toImage().pixelColor(dentro); };
        QCOMPARE(color(), tavia::Colores::claro().superficie);
        tema.seguir(true, true);
        QCOMPARE(color(), tavia::Colores::oscuro().superficie);
        tema.seguir(false, true);
        QCOMPARE(color(), tavia::Colores::claro().superficie);
    }

    // The renderer cannot cancel: what was asked at a zoom that another replaced before it arrived
    // is dropped, so no picture of that size is ever held.
    void zoomDescartaLoViejo() {
        Documento d;
        VistaDePdf v(&d.pdf, 20);
        v.resize(820, 1000);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QVERIFY(QTest::qWaitFor([&] { return !v.imagenes().isEmpty() && v.pendientes() == 0; }, 5000));
        const qreal dpr = v.viewport()->devicePixelRatioF();
        const auto tamano = [&](int pagina) { return (v.cajaDePagina(pagina).size() * dpr).toSize(); };
        v.setZoom(v.zoom() * 1.5);
        v.viewport()->repaint();
        QVERIFY(v.pendientes() > 0);
        QList<QSize> superados;
        for (int i = 0; i < d.pdf.pageCount(); ++i)
            superados.append(tamano(i));
        v.setZoom(v.zoom() * 1.5);
        v.viewport()->repaint();
        QVERIFY(QTest::qWaitFor([&] { return v.pendientes() == 0; }, 5000));
        QTest::qWait(50);
        const int actual = v.paginaActual();
        QVERIFY(v.imagenes().contains(std::pair{actual, tamano(actual)}));
        for (const auto &[pagina, t] : v.imagenes())
            QVERIFY2(t != superados[pagina], qPrintable(u"página %1"_s.arg(pagina + 1)));
    }

    // At the largest zoom a page at its full size would not fit in the pictures' cache: it is drawn
    // from a smaller picture, which stays held, and the renders settle.
    void elZoomMayor() {
        Documento d;
        VistaDePdf v(&d.pdf, 20);
        v.resize(820, 1000);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.setZoom(5);
        const qreal dpr = v.viewport()->devicePixelRatioF();
        const QSizeF entera = v.cajaDePagina(v.paginaActual()).size() * dpr;
        QVERIFY(4 * entera.width() * entera.height() > VistaDePdf::kBytesPorPagina);
        for (int vez = 0; vez < 3; ++vez) {
            v.viewport()->repaint();
            QVERIFY(QTest::qWaitFor([&] { return v.pendientes() == 0; }, 10000));
        }
        const int actual = v.paginaActual();
        const QList<std::pair<int, QSize>> imagenes = v.imagenes();
        const auto it = std::find_if(imagenes.cbegin(), imagenes.cend(),
                                     [&](const auto &im) { return im.first == actual; });
        QVERIFY(it != imagenes.cend());
        QVERIFY(qint64(4) * it->second.width() * it->second.height() <= VistaDePdf::kBytesPorPagina);
        QVERIFY(qAbs(qreal(it->second.width()) / it->second.height() - entera.width() / entera.height()) <
                1e-3);
    }

    // At a large zoom what shows is the engine's picture pixel for pixel.
    void paginaGrandeTalCual() {
        Documento d;
        VistaDePdf v(&d.pdf, 20);
        v.resize(820, 700);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.setZoom(2);
        v.irAPagina(19);
        v.viewport()->repaint();
        QVERIFY(QTest::qWaitFor([&] { return v.pendientes() == 0 && v.imagenes().size() >= 2; }, 10000));
        const qreal dpr = v.viewport()->devicePixelRatioF();
        const QImage motor =
            d.pdf.render(19, (v.cajaDePagina(19).size() * dpr).toSize(), VistaDePdf::opcionesDeRender());
        QVERIFY(motor.sizeInBytes() >= 8 * 1024 * 1024);
        const QPoint esquina = v.cajaDePagina(19).topLeft().toPoint() -
                               QPoint(v.horizontalScrollBar()->value(), v.verticalScrollBar()->value());
        // Inside the page, left of the thumb and its shadow.
        const QRect zona =
            QRect(esquina, motor.size() / dpr)
                .adjusted(0, 0, -1, -1)
                .intersected(QRect(0, 0, v.cajaDelPulgar().left() - 8, v.viewport()->height()));
        QVERIFY(zona.width() > 100 && zona.height() > 100);
        QImage esperada(v.viewport()->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        esperada.setDevicePixelRatio(dpr);
        esperada.fill(Qt::white);
        {
            QPainter p(&esperada);
            QImage m = motor;
            m.setDevicePixelRatio(dpr);
            p.drawImage(esquina, m);
        }
        const QRect enPixeles(zona.topLeft() * dpr, zona.size() * dpr);
        QCOMPARE(v.viewport()->grab(zona).toImage().convertToFormat(QImage::Format_RGB32),
                 esperada.copy(enPixeles).convertToFormat(QImage::Format_RGB32));
    }

    // The viewer closes while its pages render: with the page being drawn (the document goes
    // right after the view), and with pictures already handed over that the closed view never
    // received. Neither may reach the document or the view once they are gone.
    void cerrarConPaginasEnCamino_data() {
        QTest::addColumn<int>("ms"); // how long pictures pile up, unreceived, before the close
        QTest::newRow("una dibujándose") << 0;
        QTest::newRow("varias entregadas") << 250;
    }
    void cerrarConPaginasEnCamino() {
        QFETCH(int, ms);
        auto *visor = new VisorDePdf(u"Gaceta"_s, despuesDe(0, prueba::pdfLargo()), 40);
        visor->resize(820, 1180);
        visor->show();
        QVERIFY(QTest::qWaitForWindowExposed(visor));
        QVERIFY(QTest::qWaitFor([&] { return visor->estado() == VisorDePdf::Estado::documento; }, 5000));
        VistaDePdf *v = visor->vista();
        v->setZoom(2);
        v->viewport()->repaint();
        QVERIFY(v->pendientes() > 0);
        QThread::msleep(ms);
        delete visor;
        QTest::qWait(100);
    }

    // The answer of an older fetch that arrives last is dropped.
    void dosReintentos() {
        int llamadas = 0;
        VisorDePdf visor(
            u"Gaceta"_s,
            [&llamadas] {
                ++llamadas;
                return llamadas == 1 ? despuesDe(300, std::nullopt)() : despuesDe(20, prueba::pdfLargo())();
            },
            std::nullopt);
        visor.traer();
        QVERIFY(QTest::qWaitFor([&] { return visor.estado() == VisorDePdf::Estado::documento; }, 3000));
        QTest::qWait(400);
        QCOMPARE(visor.estado(), VisorDePdf::Estado::documento);
        QCOMPARE(visor.generacion(), 2);
    }

    // Ctrl+F opens the search, typing searches, Enter steps on, Escape closes it and clears
    // the matches without leaving the page.
    // The zoom keys work from the search field too, and Ctrl+0 (back to the view's width) stays on
    // the page it was on.
    void lasTeclasDelZoom() {
        VisorDePdf visor(u"Gaceta"_s, despuesDe(0, prueba::pdfLargo()), 20);
        visor.resize(820, 1180);
        visor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&visor));
        QVERIFY(QTest::qWaitFor([&] { return visor.buscador() != nullptr; }, 5000));
        QTest::keyClick(visor.vista(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(visor.campo()->hasFocus());
        const qreal antes = visor.vista()->zoom();
        QTest::keyClick(visor.campo(), Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(visor.campo(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(visor.vista()->zoom() > antes * 1.5);
        const int pagina = visor.vista()->paginaActual();
        QCOMPARE(pagina, 19);
        QTest::keyClick(visor.campo(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(visor.vista()->zoom(), antes);
        QCOMPARE(visor.vista()->paginaActual(), pagina);
    }

    void barraDeBusqueda() {
        VisorDePdf visor(u"Gaceta"_s, despuesDe(0, prueba::pdfLargo()), std::nullopt);
        visor.resize(820, 1180);
        visor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&visor));
        QVERIFY(QTest::qWaitFor([&] { return visor.buscador() != nullptr; }, 5000));
        QVERIFY(visor.botonBuscar()->isVisible());
        QVERIFY(!visor.buscando());
        QTest::keyClick(visor.vista(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(visor.buscando());
        QVERIFY(visor.campo()->hasFocus());
        QVERIFY(!visor.botonBuscar()->isVisible());
        QVERIFY(!visor.botonAnterior()->isEnabled());
        QTest::keyClicks(visor.campo(), u"vicuna"_s);
        QVERIFY(QTest::qWaitFor([&] { return !visor.buscador()->buscando(); }, kBusquedaEntera));
        QCOMPARE(visor.estadoDeLaBusqueda(), u"1 de 1172"_s);
        QVERIFY(visor.botonAnterior()->isEnabled() && visor.botonSiguiente()->isEnabled());
        QTest::keyClick(visor.campo(), Qt::Key_Return);
        QCOMPARE(visor.estadoDeLaBusqueda(), u"2 de 1172"_s);
        QVERIFY(visor.campo()->hasFocus());
        QTest::keyClick(visor.campo(), Qt::Key_Escape);
        QVERIFY(!visor.buscando());
        QVERIFY(visor.campo()->text().isEmpty());
        QVERIFY(visor.buscador()->coincidencias().isEmpty());
        QVERIFY(visor.isVisible());
    }

    // Closing the search, by Esc or by its button, gives the keyboard back, with its ring, to where
    // the search was asked from: its button, or the control that had it for Ctrl+F.
    void laBusquedaDevuelveElTeclado_data() {
        QTest::addColumn<bool>("conSuBoton"); // else Ctrl+F on "Compartir"
        QTest::addColumn<bool>("conEsc");     // else "Cerrar la búsqueda"
        QTest::newRow("su botón, Esc") << true << true;
        QTest::newRow("su botón, cerrar") << true << false;
        QTest::newRow("Ctrl+F en Compartir, Esc") << false << true;
    }
    void laBusquedaDevuelveElTeclado() {
        QFETCH(bool, conSuBoton);
        QFETCH(bool, conEsc);
        VisorDePdf visor(u"Gaceta"_s, despuesDe(0, prueba::pdfDeMuestra(u"Gaceta"_s, {{u"Vicuña."_s}})),
                         std::nullopt);
        visor.resize(820, 1180);
        visor.show();
        QApplication::setActiveWindow(&visor);
        QVERIFY(QTest::qWaitForWindowActive(&visor));
        QVERIFY(QTest::qWaitFor([&] { return visor.buscador() != nullptr; }, 5000));
        tavia::Pulsable *origen = conSuBoton ? visor.botonBuscar() : visor.botonCompartir();
        origen->setFocus(Qt::TabFocusReason);
        if (conSuBoton)
            QTest::keyClick(origen, Qt::Key_Return);
        else
            QTest::keyClick(origen, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(visor.buscando());
        QVERIFY(visor.campo()->hasFocus());
        if (conEsc) {
            QTest::keyClick(visor.campo(), Qt::Key_Escape);
        } else {
            visor.botonCerrar()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(visor.botonCerrar(), Qt::Key_Return);
        }
        QVERIFY(!visor.buscando());
        QCOMPARE(QApplication::focusWidget(), origen);
        QVERIFY(origen->conAnillo());
    }

    // The long scanned gazette of the fake site opens in the viewer, fetched without credentials.
    void desdeElSitio() {
        pruebas::Entorno e;
        e.iniciarSesion();
        {
            VisorDePdf visor(
                u"Registro Oficial No. 133"_s,
                [] {
                    return PdfDelServidor::delSitio(u"documentos/escaneos/registro-oficial-133-1964.pdf"_s);
                },
                std::nullopt);
            QVERIFY(QTest::qWaitFor([&] { return visor.estado() == VisorDePdf::Estado::documento; }, 10000));
            QCOMPARE(visor.pdf()->nombre, std::optional<QString>(u"registro-oficial-133-1964.pdf"_s));
        }
        const auto registro = e.servicio().registro();
        QVERIFY(!registro.isEmpty());
        QVERIFY(!registro.last().cabecera("AuthToken") && !registro.last().cabecera("ClientSecret"));
        QVERIFY(QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 5000));
    }
};

QTEST_MAIN(PruebaVisorDePdf)
#include "prueba_visor_de_pdf.moc"
