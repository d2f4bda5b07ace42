#include "entorno.h"
#include "lista_del_chat.h"
#include "lo_dibujado.h"
#include "lo_que_se_sabe.h"
#include "para_pruebas.h"
#include "texto_de_tavia.h"

#include "common/excepciones.h"
#include "piezas/lienzo_con_enlaces.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/rutas.h"
#include "piezas/sin_corte.h"
#include "piezas/tabla_del_chat.h"

#include "plataforma/apariencia.h"
#include "proxy/normativa.h"
#include "tema/tema.h"
#include <functional>
#include <QAccessible>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

#include <QApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

void asentar() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Two answers draw the same: their blocks, what each shows, their height at `ancho` and their
// pixels.
void dibujanLoMismo(TextoDeTavia &a, TextoDeTavia &b, int ancho) {
    QCOMPARE(a.bloques(), b.bloques());
    for (int i = 0; i < a.bloques(); ++i)
        QCOMPARE(a.textoDelBloque(i), b.textoDelBloque(i));
    QCOMPARE(a.heightForWidth(ancho), b.heightForWidth(ancho));
    // Whichever window was shown last may hold the focus, and a focused link draws its ring.
    if (QWidget *foco = QApplication::focusWidget())
        foco->clearFocus();
    QCOMPARE(a.grab().toImage(), b.grab().toImage());
}

// `t` in a scrolled page of 520×600, shown and drawn; false if it never was.
bool mostrarEnUnaPagina(QScrollArea &pagina, TextoDeTavia *t) {
    pagina.setWidgetResizable(true);
    pagina.setWidget(t);
    // The keyboard rests on the page, as it rests somewhere in a window of the program: a window
    // activated with no widget holding it hands it to the first stop in its chain, which here would
    // be the answer's stand-in, and the answer would make every block to find one.
    pagina.setFocus(Qt::OtherFocusReason);
    pagina.resize(520, 600);
    pagina.show();
    if (!QTest::qWaitForWindowExposed(&pagina) || !QTest::qWaitFor([&] { return !t->pendiente(); }, 60000))
        return false;
    asentar();
    return true;
}

// A long answer of `n` points, each a heading and a paragraph of its own length: 2n blocks.
QString puntos(int n) {
    QString texto;
    for (int i = 0; i < n; ++i)
        texto += u"## Punto %1\n\nSegún el art. 5, lo que el contrato diga del plazo y de la indemnización "
                 u"se lee con la ley, y el juez lo %2 con los precedentes.\n\n"_s.arg(i)
                     .arg(QString(u"motiva "_s).repeated(i % 23));
    return texto;
}

// Twenty paragraphs, each followed by a list of two items: one document for each paragraph and for
// each item, 60 in all.
QString parrafosConListas() {
    QString texto;
    for (int i = 0; i < 20; ++i)
        texto += u"Párrafo %1: según el art. 5, lo que el contrato diga del plazo y de la indemnización "
                 u"se lee con la ley.\n\n- uno\n- dos\n\n"_s.arg(i);
    return texto;
}

// A long answer of 260 paragraphs with a link to an article every five, and those articles.
struct ConEnlaces {
    QString texto;
    QList<DestinoCitado> destinos;
};
ConEnlaces parrafosConEnlaces() {
    ConEnlaces r;
    for (int i = 0; i < 260; ++i) {
        // A link every few paragraphs, so that runs of blocks without any are passed over.
        const bool conEnlace = i % 5 == 0;
        r.texto += u"Párrafo %1: lo que el contrato diga del plazo y de la indemnización se lee con la ley"
                   u"%2, y el juez lo motiva con los precedentes.\n\n"_s.arg(i)
                       .arg(conEnlace ? u" y el art. %1"_s.arg(i) : QString());
        if (conEnlace)
            r.destinos.append(destinoDeArticulo(u"ley-x"_s, QString::number(i)));
    }
    return r;
}

EnlaceComprobado articulo(const QString &texto, const QString &cita, const QString &numero, int k) {
    EnlaceComprobado e;
    e.cita = cita;
    e.tipo = u"articulo"_s;
    e.norma = u"ley-x"_s;
    e.numero = numero;
    qsizetype i = texto.indexOf(cita);
    for (int n = 0; n < k; ++n)
        i = texto.indexOf(cita, i + 1);
    e.posiciones = {{i, i + cita.size()}};
    return e;
}

// A legislation client that knows some articles, answers a moment later and counts its requests.
class NormativaDePrueba : public normativa::NormativaApi {
public:
    QSet<QString> existentes;
    bool falla = false;
    mutable QStringList pedidas;

    QCoro::Task<svc::ResponseModel<normativa::Articulo>> articulo(QString slug, QString numero,
                                                                  std::optional<QString>) const override {
        pedidas.append(slug + u'|' + numero);
        const bool fallar = falla;
        const bool hay = existentes.contains(slug + u'|' + numero);
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (fallar)
            throw svc::TransportException(u"/api/normativa/norma"_s, u"reset"_s);
        svc::ResponseModel<normativa::Articulo> r;
        if (hay) {
            normativa::Articulo a;
            a.norma = slug;
            a.numero = numero;
            r.data = a;
        }
        co_return r;
    }
};

// A page holding an answer under a navigator, so that links can open pages over it.
struct Escena {
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
    Navegador *navegador = nullptr;
    TextoDeTavia *texto = nullptr;
    explicit Escena(TextoDeTavia::Configuracion c, int ancho = 600) {
        auto *capa = new QVBoxLayout(ventana.get());
        capa->setContentsMargins(0, 0, 0, 0);
        auto *raiz = new QWidget;
        auto *columna = new QVBoxLayout(raiz);
        texto = new TextoDeTavia(std::move(c));
        columna->addWidget(texto);
        columna->addStretch(1);
        navegador = new Navegador(raiz, ventana.get());
        capa->addWidget(navegador);
        ventana->resize(ancho, 900);
        ventana->show();
        QApplication::setActiveWindow(ventana.get());
        asentar();
    }
};

QString palabraDe(qsizetype largo) {
    QString r;
    r.reserve(largo);
    for (qsizetype i = 0; i < largo; ++i)
        r.append(QChar(char16_t(u'a' + i % 26)));
    return r;
}

const QString kRespuesta =
    u"## Despido\n\nSegún el art. 5 del Código, y el `art. 5` en código, el art. 5 rige.\n\n"
    u"| Norma | Resultado |\n|---|---|\n| art. 5 | Casa |\n| art. 5 y más | |\n\n"
    u"- Primero el art. 5\n- Luego nada\n\n> Una cita del art. 5"_s;

// From the stop before a table wider than its place, Tab meets the table's strip (where `enLaFranja`
// runs), the table's links and the stop after it; Shift+Tab goes back the same way.
void recorrerLaTablaAncha(QWidget *antes, TablaComoLaDelChat *tabla, QWidget *despues,
                          const std::function<void()> &enLaFranja = {}) {
    antes->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tabla->franja());
    if (enLaFranja)
        enLaFranja();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tabla->lienzo());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), despues);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), tabla->franja());
}

} // namespace

class PruebaTextoDeTavia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }

    void init() {
        tavia::paraPruebas::reiniciarLoQueSeSabe();
        tavia::paraPruebas::olvidarRutas();
    }

    void vacioNoDibujaNada() {
        TextoDeTavia t({});
        QCOMPARE(t.bloques(), 0);
        QCOMPARE(t.heightForWidth(400), 0);
        t.poner({.cursor = true});
        QCOMPARE(t.bloques(), 1);
        QVERIFY(t.heightForWidth(400) >= 17);
        QCOMPARE(t.textoDelBloque(0), QString());
    }

    void cadaBloqueConSuEspacio() {
        TextoDeTavia t(
            {.texto = u"# Título\nUno\ndos\n\n3) a\n4) b\n\n> cita\n\n|A|B|\n|---|---|\n|1|2|\n\nFin"_s});
        t.resize(500, t.heightForWidth(500));
        t.show();
        QCOMPARE(t.bloques(), 6);
        QCOMPARE(t.textoDelBloque(0), u"Título"_s);
        QCOMPARE(t.textoDelBloque(1), u"Uno\ndos"_s);
        QCOMPARE(t.textoDelBloque(2), u"3. a\n4. b"_s);
        QCOMPARE(t.textoDelBloque(3), u"cita"_s);
        QCOMPARE(t.textoDelBloque(4), u"A | B\n1 | 2"_s);
        QVERIFY(qobject_cast<TablaComoLaDelChat *>(t.bloque(4)));
        // 10 under a heading, 14 under a paragraph, 16 under a list, a quote or a table, none last.
        const QList<int> espacios{10, 14, 16, 16, 16};
        for (int i = 0; i + 1 < t.bloques(); ++i)
            QCOMPARE(t.bloque(i + 1)->y() - t.bloque(i)->geometry().bottom() - 1, espacios[i]);
        QCOMPARE(t.bloque(5)->geometry().bottom() + 1, t.heightForWidth(500));
    }

    // A word longer than any line reaches the layout with a break within reach of every line, so
    // that laying it out costs what the same length of words costs; what the answer reads as text
    // is still the word, whole.
    void palabraLarga_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("escribiendo");
        const QString w = palabraDe(20000);
        QTest::newRow("parrafo") << u"Según el art. 5 "_s + w + u" y fin"_s << false;
        QTest::newRow("parrafo mientras se escribe") << u"Según "_s + w << true;
        QTest::newRow("negrita en medio de la palabra")
            << w.left(200) + u"**"_s + w.mid(200, 200) + u"**"_s + w.mid(400) << false;
        QTest::newRow("lista") << u"- "_s + w + u"\n- dos"_s << false;
        QTest::newRow("tabla") << u"|A|B|\n|---|---|\n|"_s + w + u"|x|"_s << false;
    }

    void palabraLarga() {
        QFETCH(QString, texto);
        QFETCH(bool, escribiendo);
        TextoDeTavia t({.texto = escribiendo ? texto.left(texto.size() / 2) : texto,
                        .escribiendo = escribiendo,
                        .cursor = escribiendo});
        if (escribiendo)
            t.poner({.texto = texto, .escribiendo = true, .cursor = true});
        t.resize(500, t.heightForWidth(500));
        t.show();
        asentar();
        qsizetype mas = 0, n = 0;
        QString dibujado;
        for (int i = 0; i < t.bloques(); ++i)
            for (const QString &linea : pruebas::textosDibujados(*t.bloque(i))) {
                dibujado += linea;
                for (const QChar c : linea) {
                    n = c == QChar(0x200B) || c.isSpace() ? 0 : n + 1;
                    mas = std::max(mas, n);
                }
            }
        QVERIFY2(dibujado.contains(palabraDe(20000).left(150)), "the word is not drawn");
        QVERIFY2(mas <= kLetrasSinCorte + 32, qPrintable(QString::number(mas)));
        QString leido;
        for (int i = 0; i < t.bloques(); ++i)
            leido += t.textoDelBloque(i);
        QVERIFY(!leido.contains(QChar(0x200B)));
        QVERIFY(leido.contains(palabraDe(20000).mid(500, 5000)));
    }

    void mientrasSeEscribeSinMarcaAbierta() {
        TextoDeTavia t({.texto = u"según el **art. 5"_s, .escribiendo = true});
        QCOMPARE(t.textoDelBloque(0), u"según el art. 5"_s);
        t.poner({.texto = u"según el **art. 5"_s});
        QCOMPARE(t.textoDelBloque(0), u"según el **art. 5"_s);
    }

    // The reveal feeds every prefix; the blocks already complete are never made again.
    void elReveladoSoloRehaceElFinal() {
        const QString texto = kRespuesta;
        TextoDeTavia t({.texto = QString(), .escribiendo = true, .cursor = true});
        t.resize(500, 400);
        QList<QPointer<QWidget>> vistos;
        int hechos = t.hechos();
        int pasos = 0;
        for (qsizetype n = 7; n < texto.size(); n += 7) {
            const QString prefijo = texto.left(n);
            t.poner({.texto = prefijo, .escribiendo = true, .cursor = true});
            ++pasos;
            // Every block but the last two (the one that grows and the one it took the cursor from)
            // is the very widget of the step before.
            for (int i = 0; i + 2 < t.bloques() && i < vistos.size(); ++i)
                QCOMPARE(t.bloque(i), vistos[i].data());
            QVERIFY2(t.hechos() - hechos <= 2, qPrintable(prefijo));
            hechos = t.hechos();
            vistos.clear();
            for (int i = 0; i < t.bloques(); ++i)
                vistos.append(t.bloque(i));
            asentar();
        }
        QVERIFY(pasos > 20);
        QVERIFY(t.enlaces().isEmpty());
        t.poner({.texto = texto, .escribiendo = false, .destinos = {destinoDeArticulo(u"ley-x"_s, u"5"_s)}});
        QVERIFY(!t.enlaces().isEmpty());
    }

    // A shown answer that is complete makes its blocks anew a few per turn of the event loop, the
    // written ones shown meanwhile; in the end it draws what an answer made complete at once draws.
    void alCompletarseSeRehacePorPartes() {
        QString texto;
        for (int i = 0; i < 120; ++i)
            texto += u"Párrafo %1: según el art. 5, lo que el contrato diga del plazo y de la "
                     u"indemnización se lee con la ley. "_s.arg(i)
                         .repeated(2) +
                     u"\n\n"_s;
        texto += u"| Norma | Nota |\n|---|---|\n| art. 5 | x |\n\nFin."_s;
        const QList<DestinoCitado> destinos{destinoDeArticulo(u"ley-x"_s, u"5"_s)};
        TextoDeTavia t({.texto = texto, .escribiendo = true, .cursor = true});
        t.resize(500, t.heightForWidth(500));
        t.show();
        asentar();
        // A block a turn, however fast the machine makes them.
        chat::paraPruebas::fijarPlazoPorVuelta(std::chrono::nanoseconds(1));
        const auto restablecer = qScopeGuard([] { chat::paraPruebas::fijarPlazoPorVuelta({}); });
        t.poner({.texto = texto, .destinos = destinos});
        QVERIFY(t.pendiente());
        QVERIFY(QTest::qWaitFor([&] { return !t.pendiente(); }, 20000));
        asentar();
        TextoDeTavia junto({.texto = texto, .destinos = destinos});
        junto.resize(t.size());
        junto.show();
        // A long one is made in parts too, the blocks in the window first.
        QVERIFY(QTest::qWaitFor([&] { return !junto.pendiente(); }, 20000));
        asentar();
        QVERIFY(junto.enlaces().size() > 120);
        QCOMPARE(t.enlaces(), junto.enlaces());
        dibujanLoMismo(t, junto, 500);
    }

    // A step of a text being written that brings many blocks at once (a big piece of the stream, or
    // what a reconnection catches up with) makes them a few per turn of the event loop; in the end it
    // draws what the same step made at once draws, with the cursor after its last word.
    void unPasoGrandeSeHacePorPartes() {
        QString texto;
        for (int i = 0; i < 60; ++i)
            texto += u"Párrafo %1: según el art. 5, el plazo corre desde la terminación.\n\n"_s.arg(i);
        texto += u"| Norma | Nota |\n|---|---|\n| art. 5 | x |\n\nY sigue"_s;
        const auto escribir = [&](TextoDeTavia &t) {
            t.resize(500, 300);
            t.show();
            asentar();
            t.poner({.texto = texto, .escribiendo = true, .cursor = true});
        };
        const auto terminar = [](TextoDeTavia &t) {
            QVERIFY(QTest::qWaitFor([&] { return !t.pendiente(); }, 20000));
            t.resize(500, t.heightForWidth(500));
            asentar();
        };
        // A block a turn, however fast the machine makes them.
        chat::paraPruebas::fijarPlazoPorVuelta(std::chrono::nanoseconds(1));
        const auto restablecer = qScopeGuard([] { chat::paraPruebas::fijarPlazoPorVuelta({}); });
        TextoDeTavia porPartes({.texto = u"Según el art. 5,"_s, .escribiendo = true, .cursor = true});
        escribir(porPartes);
        QVERIFY(porPartes.pendiente());
        const int primeros = porPartes.bloques();
        terminar(porPartes);

        chat::paraPruebas::fijarPlazoPorVuelta(std::chrono::hours(1));
        TextoDeTavia junto({.texto = u"Según el art. 5,"_s, .escribiendo = true, .cursor = true});
        escribir(junto);
        QVERIFY(!junto.pendiente());
        terminar(junto);
        QVERIFY2(primeros < junto.bloques() / 2, qPrintable(QString::number(primeros)));
        dibujanLoMismo(porPartes, junto, 500);
    }

    // The passes over the whole complete text (its blocks, where its verified citations lead, how many
    // come before each block) are made once for each text, not once for each part of its blocks made
    // in a turn of the event loop; a text given again unchanged makes none. A long one is worked
    // through a part per turn, and every verified occurrence still leads where it should.
    void elTextoEnteroSeRecorreUnaVez_data() {
        QTest::addColumn<int>("puntos");
        QTest::newRow("corto") << 120;
        QTest::newRow("largo") << 300;
    }
    void elTextoEnteroSeRecorreUnaVez() {
        QFETCH(int, puntos);
        QString texto;
        for (int i = 0; i < puntos; ++i)
            texto += u"## Punto %1\n\nSegún el art. 5, lo que el contrato diga del plazo se lee con la ley y "
                     u"con el art. 5 otra vez.\n\n"_s.arg(i);
        QList<EnlaceComprobado> enlaces;
        QStringList numeros;
        for (int k = 0; k < 2 * puntos; k += 7) {
            numeros.append(QString::number(k));
            enlaces.append(articulo(texto, u"art. 5"_s, numeros.last(), k));
        }
        TextoDeTavia t({.texto = texto, .escribiendo = true, .cursor = true});
        t.resize(500, t.heightForWidth(500));
        t.show();
        asentar();
        const TextoDeTavia::Configuracion completa{.texto = texto, .enlaces = enlaces};
        t.poner(completa);
        QVERIFY(t.pendiente());
        QVERIFY(QTest::qWaitFor([&] { return !t.pendiente(); }, 120000));
        QCOMPARE(t.pasadas(), 1);
        QStringList destinos;
        for (const DestinoCitado &d : t.destinosDeLosEnlaces())
            destinos.append(d.numero.value_or(QString()));
        QCOMPARE(destinos, numeros);
        t.poner(completa);
        QCOMPARE(t.pasadas(), 1);
    }

    // A layout asks an answer's height at a few widths besides the one it is drawn at (the page's
    // column asks at its own): each block's documents are laid out once for each width asked and once
    // more to be drawn again at their own, however often the layout asks, whether the answer is
    // complete or still written.
    void cadaBloqueSeMaquetaUnaVezPorAncho_data() {
        QTest::addColumn<bool>("escribiendo");
        QTest::newRow("completa") << false;
        QTest::newRow("mientras se escribe") << true;
    }
    void cadaBloqueSeMaquetaUnaVezPorAncho() {
        QFETCH(bool, escribiendo);
        const QString texto = parrafosConListas();
        TextoDeTavia t({.texto = texto, .escribiendo = escribiendo, .cursor = escribiendo});
        // Made before it has a width, it lays nothing out; given one, each document once there.
        QCOMPARE(t.maquetados(), 0);
        t.resize(640, t.heightForWidth(640));
        t.show();
        asentar();
        QVERIFY2(t.maquetados() <= 3 * 20, qPrintable(QString::number(t.maquetados())));
        const int antes = t.maquetados();
        for (int vez = 0; vez < 5; ++vez) {
            QVERIFY(t.heightForWidth(806) < t.heightForWidth(640));
            t.repaint();
        }
        // One document per paragraph and one per list item.
        QVERIFY2(t.maquetados() - antes <= 2 * 3 * 20, qPrintable(QString::number(t.maquetados() - antes)));
    }

    // Made without a parent and put in a layout, as an answer's bubble is, an answer is shown at the
    // width the layout gives it: its documents are laid out there once, not first at the size Qt
    // makes up for a widget no layout placed (640 wide). Its height is still its own at that width,
    // also where the width it is given is the made-up one.
    void enUnaDisposicionSeMaquetaSoloAlAnchoQueRecibe_data() {
        QTest::addColumn<int>("ancho");
        QTest::newRow("900") << 900;
        QTest::newRow("640") << 640;
    }
    void enUnaDisposicionSeMaquetaSoloAlAnchoQueRecibe() {
        QFETCH(int, ancho);
        const QString texto = parrafosConListas();
        QWidget ventana;
        auto *fila = new QHBoxLayout(&ventana);
        fila->setContentsMargins(0, 0, 0, 0);
        auto *cuerpo = new QWidget;
        auto *columna = new QVBoxLayout(cuerpo);
        columna->setContentsMargins(0, 0, 0, 0);
        auto *t = new TextoDeTavia({.texto = texto});
        columna->addWidget(t);
        columna->addStretch(1);
        fila->addWidget(cuerpo);
        ventana.resize(ancho, 4000);
        ventana.show();
        asentar();
        QCOMPARE(t->width(), ancho);
        // One document per paragraph and one per list item.
        QVERIFY2(t->maquetados() <= 3 * 20, qPrintable(QString::number(t->maquetados())));
        QCOMPARE(t->height(), t->heightForWidth(ancho));
    }

    // A long complete answer in a scrolled page lays out only the blocks near the view, and a new
    // width lays out again only those: the blocks in view stand at their own heights, one after the
    // other, also once the page moves to blocks that were only estimated.
    void unaRespuestaLargaMaquetaLoQueSeVe() {
        QScrollArea pagina;
        auto *t = new TextoDeTavia({.texto = puntos(400)});
        QVERIFY(mostrarEnUnaPagina(pagina, t));
        const int bloques = t->bloques();
        QCOMPARE(bloques, 800);
        const auto enLaVista = [&] {
            QList<int> r;
            const QRect vista(t->mapFrom(pagina.viewport(), QPoint()), pagina.viewport()->size());
            for (int i = 0; i < t->bloques(); ++i)
                if (QWidget *b = t->bloque(i); b && QRect(b->mapTo(t, QPoint()), b->size()).intersects(vista))
                    r.append(i);
            return r;
        };
        const auto comoSeMiden = [&] {
            const QList<int> vistos = enLaVista();
            QVERIFY(!vistos.isEmpty());
            for (const int i : vistos) {
                QWidget *b = t->bloque(i);
                QCOMPARE(b->height(), b->heightForWidth(b->width()));
                if (i + 1 < t->bloques() && vistos.contains(i + 1)) {
                    const int hueco =
                        t->bloque(i + 1)->mapTo(t, QPoint()).y() - b->mapTo(t, QPoint()).y() - b->height();
                    QVERIFY2(hueco == 10 || hueco == 14, qPrintable(QString::number(hueco)));
                }
            }
        };
        QVERIFY2(t->maquetados() < bloques / 8, qPrintable(QString::number(t->maquetados())));
        // Only the blocks near the view are made, and every block in the view is.
        QVERIFY2(t->hechos() < bloques / 8, qPrintable(QString::number(t->hechos())));
        // Every block in the view is made: the blocks made there follow one another without a gap and
        // cover the view from its top to its bottom (or to the answer's end).
        const auto todoHecho = [&] {
            QVERIFY(!t->pendiente());
            const QList<int> vistos = enLaVista();
            QVERIFY(!vistos.isEmpty());
            for (int k = 1; k < vistos.size(); ++k)
                QCOMPARE(vistos[k], vistos[k - 1] + 1);
            const QRect vista(t->mapFrom(pagina.viewport(), QPoint()), pagina.viewport()->size());
            QWidget *primero = t->bloque(vistos.first());
            QWidget *ultimo = t->bloque(vistos.last());
            // An edge of the view may fall in the space between two blocks (at most 14 px).
            QVERIFY(primero->mapTo(t, QPoint()).y() <= qMax(0, vista.top()) + 14);
            QVERIFY(ultimo->mapTo(t, QPoint()).y() + ultimo->height() + 14 >=
                    qMin(vista.bottom(), t->height() - 1));
        };
        todoHecho();
        comoSeMiden();
        const int antes = t->maquetados();
        pagina.resize(460, 600);
        asentar();
        QVERIFY2(t->maquetados() - antes < bloques / 8, qPrintable(QString::number(t->maquetados() - antes)));
        comoSeMiden();

        QScrollBar *barra = pagina.verticalScrollBar();
        barra->setValue(barra->maximum() / 2);
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente(); }, 20000));
        asentar();
        todoHecho();
        comoSeMiden();
        // A step up into blocks only estimated: once measured they stand at their own heights too.
        barra->setValue(barra->value() - 2000);
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente(); }, 20000));
        asentar();
        todoHecho();
        comoSeMiden();
        QVERIFY2(t->hechos() < bloques / 2, qPrintable(QString::number(t->hechos())));
        // The keyboard going to a block far from the view finds it measured and in its place (the
        // blocks all made, then laid out at another width only near the view).
        QVERIFY(t->textoDelBloque(bloques - 3).startsWith(u"Según"_s));
        pagina.resize(440, 600);
        asentar();
        QWidget *lejos = t->bloque(bloques - 3);
        lejos->setFocus(Qt::TabFocusReason);
        QCOMPARE(lejos->width(), t->width());
        QCOMPARE(lejos->height(), lejos->heightForWidth(lejos->width()));
        QCOMPARE(lejos->mapTo(t, QPoint()).y() + lejos->height() + 14 + t->bloque(bloques - 2)->height() +
                     10 + t->bloque(bloques - 1)->height(),
                 t->heightForWidth(t->width()));
    }

    // Each Page Down through a long answer measures blocks that were only estimated, and every block
    // below them moves: their estimates are kept, each made once at the page's width, not again at
    // every step, which would make a step cost the whole answer below the view.
    void cadaBloqueSeEstimaUnaVezPorAncho() {
        QScrollArea pagina;
        auto *t = new TextoDeTavia({.texto = puntos(400)});
        QVERIFY(mostrarEnUnaPagina(pagina, t));
        const int antes = t->estimados();
        const int hechosAntes = t->hechos();
        QScrollBar *barra = pagina.verticalScrollBar();
        for (int paso = 0; paso < 12; ++paso) {
            barra->triggerAction(QAbstractSlider::SliderPageStepAdd);
            asentar();
        }
        // The steps measured blocks, and so moved the ones below them.
        QVERIFY(t->hechos() > hechosAntes);
        QVERIFY2(t->estimados() - antes <= t->bloques(), qPrintable(QString::number(t->estimados() - antes)));
    }

    // A long answer opened in the chat's list, which follows its end, with a share per turn so small
    // that a turn makes one block: what is made is what the view comes to at the end, not each block
    // on the way down to it (as it would be if the answer's end moved down a part at a time), nor
    // those where the list stood before it went down.
    void unaRespuestaLargaAbiertaAlFinalHaceSoloSuFinal() {
        chat::paraPruebas::fijarPlazoPorVuelta(std::chrono::nanoseconds(1));
        const auto restablecer = qScopeGuard([] { chat::paraPruebas::fijarPlazoPorVuelta({}); });
        ListaDelChat lista;
        lista.setFocus(Qt::OtherFocusReason);
        lista.resize(520, 600);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        auto *t = new TextoDeTavia({.texto = puntos(400)});
        lista.burbujas()->addWidget(t);
        lista.alFinal();
        // Turn after turn with no pause between them, as a window's loop runs: a wait that rests
        // between turns would make the hundreds of parts last seconds.
        QElapsedTimer reloj;
        reloj.start();
        while (!(!t->pendiente() && t->hecho(t->bloques() - 1)) && reloj.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QVERIFY(!t->pendiente() && t->hecho(t->bloques() - 1));
        asentar();
        QScrollBar *barra = lista.verticalScrollBar();
        QCOMPARE(barra->value(), barra->maximum());
        QVERIFY2(t->hechos() < t->bloques() / 8, qPrintable(QString::number(t->hechos())));
        QVERIFY(!t->hecho(0));
    }

    // A long answer put at the end of the chat's list, over what stands below it (sources taller than
    // the view, so that the answer's end lies just above the view): its blocks there are made and
    // measured after the list was laid out and painted, and the answer's height changes above what
    // the list shows. Once the answer is whole, every paint finds what is below it where it ends up:
    // no frame shows it moved by that change before the list goes back to its end. Made in one turn
    // or a block a turn, as a fast or a slow machine would.
    void loDeDebajoNoSeMueveAlAbrir_data() {
        QTest::addColumn<qint64>("plazo");
        QTest::newRow("de una vez") << qint64(10'000'000'000);
        QTest::newRow("bloque a bloque") << qint64(1);
    }
    void loDeDebajoNoSeMueveAlAbrir() {
        QFETCH(qint64, plazo);
        chat::paraPruebas::fijarPlazoPorVuelta(std::chrono::nanoseconds(plazo));
        const auto restablecer = qScopeGuard([] { chat::paraPruebas::fijarPlazoPorVuelta({}); });
        ListaDelChat lista;
        lista.setFocus(Qt::OtherFocusReason);
        lista.resize(520, 600);
        auto *burbuja = new QWidget;
        auto *columna = new QVBoxLayout(burbuja);
        columna->setContentsMargins(0, 0, 0, 0);
        auto *t = new TextoDeTavia({.texto = puntos(400)});
        auto *debajo = new QWidget;
        debajo->setFixedHeight(900);
        columna->addWidget(t);
        columna->addWidget(debajo);
        lista.burbujas()->addWidget(burbuja);
        lista.alFinal();
        // Where what is below stands at each paint, once the answer is whole.
        struct Donde : QObject {
            ListaDelChat *lista = nullptr;
            TextoDeTavia *texto = nullptr;
            QWidget *debajo = nullptr;
            QList<int> alturas;
            bool eventFilter(QObject *o, QEvent *e) override {
                if (e->type() == QEvent::Paint && o->isWidgetType() &&
                    lista->isAncestorOf(static_cast<QWidget *>(o)) && texto->bloques() > 0 &&
                    !texto->pendiente())
                    alturas.append(debajo->mapTo(lista->viewport(), QPoint(0, 0)).y());
                return false;
            }
        } donde;
        donde.lista = &lista;
        donde.texto = t;
        donde.debajo = debajo;
        qApp->installEventFilter(&donde);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente() && t->hecho(t->bloques() - 1); }, 60000));
        asentar();
        qApp->removeEventFilter(&donde);
        QCOMPARE(lista.verticalScrollBar()->value(), lista.verticalScrollBar()->maximum());
        const int final = debajo->mapTo(lista.viewport(), QPoint(0, 0)).y();
        QVERIFY(!donde.alturas.isEmpty());
        for (const int y : std::as_const(donde.alturas))
            QVERIFY2(y == final, qPrintable(u"painted with what is below at %1, not %2"_s.arg(y).arg(final)));
    }

    // In the chat's list, which follows its end, the keyboard goes back up a long answer link by link:
    // each link it reaches stays in view once the turn has settled, though the blocks made on the
    // way change the answer's height, which would otherwise take the list back to its end.
    void elTecladoSubePorUnaRespuestaLargaEnLaLista() {
        const ConEnlaces respuesta = parrafosConEnlaces();
        const QString &texto = respuesta.texto;
        const QList<DestinoCitado> &destinos = respuesta.destinos;
        QWidget ventana;
        auto *capa = new QVBoxLayout(&ventana);
        auto *lista = new ListaDelChat;
        lista->setFocusPolicy(Qt::NoFocus);
        auto *t = new TextoDeTavia({.texto = texto, .destinos = destinos});
        lista->burbujas()->addWidget(t);
        auto *despues = new QPushButton(u"Después"_s);
        capa->addWidget(lista);
        capa->addWidget(despues);
        ventana.resize(520, 600);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        lista->alFinal();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente(); }, 60000));
        asentar();
        QVERIFY(lista->pegado());
        despues->setFocus(Qt::BacktabFocusReason);
        for (int paso = 0; paso < 30; ++paso) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QVERIFY(QTest::qWaitFor([&] { return !t->pendiente(); }, 20000));
            asentar();
            auto *lienzo = qobject_cast<LienzoConEnlaces *>(QApplication::focusWidget());
            QVERIFY(lienzo && t->isAncestorOf(lienzo));
            const QRect caja = lienzo->cajaDelEnlace(lienzo->enlaceConFoco())
                                   .toRect()
                                   .translated(lienzo->mapTo(lista->viewport(), QPoint()));
            QVERIFY2(lista->viewport()->rect().intersects(caja),
                     qPrintable(lienzo->enlaces().value(lienzo->enlaceConFoco())));
        }
        QVERIFY(!lista->pegado());
    }

    // A screen reader turned on while a long answer is shown finds every block of it made and shown,
    // as it would had it been on when the answer came; the blocks in the view stay where they were.
    void unLectorEncendidoDespuesLaLeeEntera() {
        QString texto;
        for (int i = 0; i < 300; ++i)
            texto +=
                u"Párrafo %1: lo que el contrato diga del plazo y de la indemnización se lee con la ley, "
                u"y el juez lo motiva con los precedentes.\n\n"_s.arg(i);
        QScrollArea pagina;
        auto *t = new TextoDeTavia({.texto = texto});
        QVERIFY(mostrarEnUnaPagina(pagina, t));
        QVERIFY(!t->hecho(t->bloques() - 1));
        QWidget *arriba = t->bloque(0);
        const QRect dondeEstaba = arriba->geometry();

        QAccessible::setActive(true);
        const auto apagar = qScopeGuard([] { QAccessible::setActive(false); });
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (int i = 0; i < t->bloques(); ++i)
                    if (!t->hecho(i))
                        return false;
                return true;
            },
            20000));
        for (int i = 0; i < t->bloques(); ++i)
            QVERIFY2(!t->bloque(i)->isHidden(), qPrintable(QString::number(i)));
        QCOMPARE(t->textoDelBloque(t->bloques() - 1).left(11), u"Párrafo 299"_s);
        QCOMPARE(t->bloque(0), arriba);
        QCOMPARE(arriba->geometry(), dondeEstaba);
    }

    // A long complete answer's blocks far from the view are not made, yet Tab and Shift+Tab read every
    // link of it in order, from the widget before it to the one after it, making the blocks they
    // reach; the page follows the keyboard. Also with a long share of each turn, as on a fast
    // machine: the blocks in the view and those around them are then made in the same turn.
    void elTecladoRecorreLoQueNoSeHizo_data() {
        QTest::addColumn<bool>("atras");
        QTest::addColumn<int>("plazoMs");
        QTest::newRow("Tab") << false << 0;
        QTest::newRow("Mayús+Tab") << true << 0;
        QTest::newRow("Tab, vueltas largas") << false << 1000;
        QTest::newRow("Mayús+Tab, vueltas largas") << true << 1000;
    }
    void elTecladoRecorreLoQueNoSeHizo() {
        QFETCH(bool, atras);
        QFETCH(int, plazoMs);
        chat::paraPruebas::fijarPlazoPorVuelta(std::chrono::milliseconds(plazoMs));
        const auto restablecer = qScopeGuard([] { chat::paraPruebas::fijarPlazoPorVuelta({}); });
        const ConEnlaces respuesta = parrafosConEnlaces();
        const QString &texto = respuesta.texto;
        const QList<DestinoCitado> &destinos = respuesta.destinos;
        QWidget ventana;
        auto *capa = new QVBoxLayout(&ventana);
        // Made in the order they are read, which is the keyboard's.
        auto *antes = new QPushButton(u"Antes"_s);
        auto *pagina = new QScrollArea;
        pagina->setWidgetResizable(true);
        pagina->setFocusPolicy(Qt::NoFocus);
        auto *t = new TextoDeTavia({.texto = texto, .destinos = destinos});
        pagina->setWidget(t);
        auto *despues = new QPushButton(u"Después"_s);
        capa->addWidget(antes);
        capa->addWidget(pagina);
        capa->addWidget(despues);
        ventana.resize(520, 600);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente(); }, 60000));
        asentar();
        // Seen from its start, the blocks at its end are not made.
        QVERIFY2(t->hechos() < t->bloques() / 4, qPrintable(QString::number(t->hechos())));
        QVERIFY(t->hecho(0));
        QVERIFY(!t->hecho(t->bloques() - 1));
        const int hechosAntes = t->hechos();

        QStringList leidos;
        QWidget *fuera = nullptr;
        (atras ? despues : antes)->setFocus(atras ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        for (int paso = 0; paso < 400 && !fuera; ++paso) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            atras ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *f = QApplication::focusWidget();
            auto *lienzo = qobject_cast<LienzoConEnlaces *>(f);
            if (!lienzo || !t->isAncestorOf(f)) {
                fuera = f;
                break;
            }
            leidos.append(lienzo->enlaces().value(lienzo->enlaceConFoco()));
            // The page shows the link the keyboard is on.
            const QRect caja = lienzo->cajaDelEnlace(lienzo->enlaceConFoco())
                                   .toRect()
                                   .translated(lienzo->mapTo(pagina->viewport(), QPoint()));
            QVERIFY2(pagina->viewport()->rect().intersects(caja), qPrintable(leidos.last()));
        }
        QStringList esperados;
        for (const DestinoCitado &d : destinos)
            esperados.append(u"%1"_s.arg(d.numero.value_or(QString())));
        if (atras)
            std::reverse(esperados.begin(), esperados.end());
        QCOMPARE(leidos, esperados);
        QVERIFY2(fuera == (atras ? antes : despues), fuera ? fuera->metaObject()->className() : "nada");
        QVERIFY(t->hechos() > hechosAntes);
        QCOMPARE(t->enlaces().size(), destinos.size());
    }

    // While the answer is written a piece added at its end costs the piece: as many blocks made and
    // documents laid out for the same piece after a short text as after one ten times longer.
    void unaPiezaCuestaLaPieza() {
        const auto pieza = [](int unidades) {
            QString texto;
            for (int i = 0; i < unidades; ++i)
                texto +=
                    u"## Punto %1\n\nSegún el art. 5, lo que el contrato diga del plazo se lee con la ley."
                    u"\n\n1. uno\n2. dos\n\n| A | B |\n|---|---|\n| 1 | Casa |\n\n"_s.arg(i);
            TextoDeTavia t({.texto = texto, .escribiendo = true, .cursor = true});
            t.resize(500, 400);
            t.show();
            // A text given whole is made a few blocks per turn.
            if (!QTest::qWaitFor([&] { return !t.pendiente(); }, 20000))
                return std::pair(-1, -1);
            asentar();
            const int hechos = t.hechos();
            const int maquetados = t.maquetados();
            t.poner({.texto = texto + u"Un párrafo nuevo que llega en la pieza.\n\n- con\n- una lista"_s,
                     .escribiendo = true,
                     .cursor = true});
            (void)t.heightForWidth(500);
            if (!QTest::qWaitFor([&] { return !t.pendiente(); }, 20000))
                return std::pair(-1, -1);
            asentar();
            return std::pair(t.hechos() - hechos, t.maquetados() - maquetados);
        };
        const auto corta = pieza(10);
        QVERIFY(corta.first > 0);
        QCOMPARE(pieza(100), corta);
    }

    // A table written while the answer came is the same table once the answer completes, pills and
    // all, and when its links change again; it links and draws what a table made complete at once
    // does, and a tap on a link opens that link's destination.
    void laTablaEscritaSeQueda() {
        const QString texto =
            u"Intro.\n\n| Causa | Norma | Resultado |\n|---|---|---|\n"
            u"| 17731201801234 | art. 5 | Casa |\n| 17731201801235 | nada | No casa |\n\nFin."_s;
        const QList<DestinoCitado> destinos{destinoDeArticulo(u"ley-x"_s, u"5"_s)};
        Escena e({.texto = texto, .escribiendo = true, .cursor = true});
        QList<DestinoCitado> abiertos;
        e.texto->setAlAbrir([&](const DestinoCitado &d) { abiertos.append(d); });
        auto *tabla = qobject_cast<TablaComoLaDelChat *>(e.texto->bloque(1));
        QVERIFY(tabla);
        const QList<PildoraDelChat *> pildoras = tabla->findChildren<PildoraDelChat *>();
        QCOMPARE(pildoras.size(), 2);
        QVERIFY(tabla->lienzo()->enlaces().isEmpty());

        e.texto->poner({.texto = texto, .destinos = destinos});
        QVERIFY(QTest::qWaitFor([&] { return !e.texto->pendiente(); }, 20000));
        asentar();
        QCOMPARE(e.texto->bloque(1), tabla);
        QCOMPARE(tabla->findChildren<PildoraDelChat *>(), pildoras);
        Escena junta({.texto = texto, .destinos = destinos});
        QCOMPARE(tabla->lienzo()->enlaces().size(), 3);
        QCOMPARE(e.texto->enlaces(), junta.texto->enlaces());
        QCOMPARE(e.texto->destinosDeLosEnlaces(), junta.texto->destinosDeLosEnlaces());
        if (QWidget *foco = QApplication::focusWidget())
            foco->clearFocus();
        QCOMPARE(e.texto->grab().toImage(), junta.texto->grab().toImage());
        const int articulo = int(e.texto->destinosDeLosEnlaces().indexOf(destinos.first()));
        QVERIFY(articulo >= 0);
        e.texto->pulsarEnlace(articulo);
        QCOMPARE(abiertos, destinos);

        // The service verified none of its citations: the same table, with no link left.
        e.texto->poner({.texto = texto, .enlaces = QList<EnlaceComprobado>{}, .destinos = destinos});
        QVERIFY(QTest::qWaitFor([&] { return !e.texto->pendiente(); }, 20000));
        QCOMPARE(e.texto->bloque(1), tabla);
        QVERIFY(tabla->lienzo()->enlaces().isEmpty());
    }

    // A long answer at the end of the chat's list makes its blocks only near the view once it
    // completes, after they were placed: the table written near its end waits, still shown, with its
    // strip out of the keyboard's path like every waiting block, and is then the same table, pills
    // and all, with its links.
    void laTablaEscritaDeUnaRespuestaLargaSeQueda() {
        QString texto;
        for (int i = 0; i < 200; ++i)
            texto += u"Párrafo %1, que hace larga la respuesta antes de la tabla.\n\n"_s.arg(i);
        texto +=
            u"| Causa | Norma | Resultado |\n|---|---|---|\n| 17731201801234 | art. 5 | Casa |\n\nFin."_s;
        ListaDelChat lista;
        lista.resize(300, 600);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        auto *t = new TextoDeTavia({.texto = texto, .escribiendo = true, .cursor = true});
        lista.burbujas()->addWidget(t);
        lista.alFinal();
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente(); }, 20000));
        asentar();
        const int k = t->bloques() - 2;
        auto *tabla = qobject_cast<TablaComoLaDelChat *>(t->bloque(k));
        QVERIFY(tabla);
        const QList<PildoraDelChat *> pildoras = tabla->findChildren<PildoraDelChat *>();
        // Wider than its place: the keyboard may scroll it.
        QCOMPARE(tabla->franja()->focusPolicy(), Qt::TabFocus);

        // Read at once, so that every block waits when poner returns.
        chat::paraPruebas::fijarPlazoPorVuelta(std::chrono::hours(1));
        const auto restablecer = qScopeGuard([] { chat::paraPruebas::fijarPlazoPorVuelta({}); });
        t->poner({.texto = texto, .destinos = {destinoDeArticulo(u"ley-x"_s, u"5"_s)}});
        QVERIFY(!t->hecho(k));
        QVERIFY(tabla->isVisible());
        QCOMPARE(tabla->franja()->focusPolicy(), Qt::NoFocus);
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente() && t->hecho(k); }, 20000));
        QCOMPARE(t->bloque(k), tabla);
        QCOMPARE(tabla->findChildren<PildoraDelChat *>(), pildoras);
        QCOMPARE(tabla->franja()->focusPolicy(), Qt::TabFocus);
        QCOMPARE(tabla->lienzo()->enlaces().size(), 2); // the case and the article
    }

    // A block written on in place while it grows draws what a block made afresh draws: a long
    // paragraph too, whose lines are laid out apart while it grows, when a mark closed late changes
    // lines above the last one, and when the width changes half way.
    void loEscritoEnSuSitioEsLoMismo_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("despues"); // the width from half way on
        const QString bloques =
            u"Un *párrafo* con **negrita que tarda** y `código`.\nOtra línea del mismo.\n\n"
            u"- uno con _cursiva_\n- dos\n  que sigue\n\n3) tres\n4) cuatro\n\n"
            u"| A | B |\n|---|---|\n| 1 | Casa |\n| 2 | No casa |\n\nFin del texto."_s;
        const QString largo =
            u"Según el art. 188-A del Código del Trabajo, el empleador que despida **intempestivamente al "
            u"trabajador deberá pagarle una indemnización que depende** del tiempo de servicio (causa "
            u"17731-2018-01234, «sentencia» de 30/06/2021) y de la `última remuneración` mensual percibida; "
            u"a ello se suma la bonificación por desahucio del art. 185 , equivalente al veinticinco por "
            u"ciento "
            u"de la última remuneración mensual por cada año de servicio.\n\n- Un punto de la lista que "
            u"también es largo y ocupa más de una línea en la columna de la respuesta, con *cursiva* al final"_s;
        QTest::newRow("bloques") << bloques << 420;
        QTest::newRow("párrafo largo") << largo << 420;
        QTest::newRow("párrafo largo que cambia de ancho") << largo << 300;
    }

    void loEscritoEnSuSitioEsLoMismo() {
        QFETCH(QString, texto);
        QFETCH(int, despues);
        TextoDeTavia t({.escribiendo = true, .cursor = true});
        t.resize(420, 600);
        t.show();
        for (qsizetype n = 1; n <= texto.size(); n += 3) {
            const int ancho = n < texto.size() / 2 ? 420 : despues;
            if (t.width() != ancho)
                t.resize(ancho, 600);
            const TextoDeTavia::Configuracion c{.texto = texto.left(n), .escribiendo = true, .cursor = true};
            t.poner(c);
            TextoDeTavia nuevo(c);
            nuevo.resize(ancho, 600);
            nuevo.show();
            asentar();
            QCOMPARE(t.bloques(), nuevo.bloques());
            for (int i = 0; i < t.bloques(); ++i)
                QCOMPARE(t.textoDelBloque(i), nuevo.textoDelBloque(i));
            const int ultimo = t.bloques() - 1;
            if (ultimo >= 0 && !qobject_cast<TablaComoLaDelChat *>(t.bloque(ultimo))) {
                QCOMPARE(t.bloque(ultimo)->size(), nuevo.bloque(ultimo)->size());
                QCOMPARE(t.bloque(ultimo)->grab().toImage(), nuevo.bloque(ultimo)->grab().toImage());
            }
        }
    }

    // While the answer is written each step repaints only what it can change: the rest of the line
    // from the word that grows and what lies below it. What the window keeps from before must be what
    // drawing the step anew would draw, whether a word grows across a line end, a list gains an item
    // or the text is not left to right.
    void cadaPasoRepintaLoQueCambia_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("paso");
        QTest::addColumn<bool>("estrecho"); // most steps leave the start of their line alone
        const QString parrafo =
            u"Según el art. 188 del Código del Trabajo, el empleador que despida intempestivamente al "
            u"trabajador deberá pagarle una indemnización que depende del tiempo de servicio y de la "
            u"última remuneración mensual percibida, más la bonificación por desahucio."_s;
        QTest::newRow("párrafo, palabras enteras") << parrafo << 0 << true;
        QTest::newRow("párrafo, trozos que parten palabras") << parrafo << 5 << true;
        QTest::newRow("marcas que se cierran")
            << u"Un texto con **negrita que tarda en cerrarse** y *cursiva larga que también tarda* al "
               u"final de una línea que sigue y sigue."_s
            << 4 << true;
        QTest::newRow("lista") << u"- Un punto de la lista que ocupa más de una línea en la columna\n- dos\n"
                                  u"- tres que también es largo y pasa a la línea de abajo"_s
                               << 3 << true;
        QTest::newRow("de derecha a izquierda")
            << u"Cita: שלום עולם זה טקסט ארוך שממשיך הלאה ועוד הלאה עד סוף השורה ואחריה"_s << 4 << false;
    }

    void cadaPasoRepintaLoQueCambia() {
        QFETCH(QString, texto);
        QFETCH(int, paso);
        QFETCH(bool, estrecho);
        TextoDeTavia t({.escribiendo = true, .cursor = true});
        t.resize(300, 400);
        t.show();
        asentar();
        // What the answer and its parts, old and new, are asked to paint, in the answer's coordinates.
        struct Pintado : QObject {
            TextoDeTavia *t = nullptr;
            QRegion region;
            bool eventFilter(QObject *o, QEvent *e) override {
                auto *w = qobject_cast<QWidget *>(o);
                if (e->type() == QEvent::Paint && w && (w == t || t->isAncestorOf(w))) {
                    region += static_cast<QPaintEvent *>(e)->region().translated(w->mapTo(t, QPoint()));
                }
                return false;
            }
        } pintado;
        pintado.t = &t;
        int pasos = 0;
        int estrechos = 0;
        qsizetype n = 0;
        while (n < texto.size()) {
            const qsizetype espacio = texto.indexOf(u' ', n + 1);
            n = paso > 0 ? qMin(texto.size(), n + paso) : espacio < 0 ? texto.size() : espacio;
            const QImage antes = t.grab().toImage();
            qApp->installEventFilter(&pintado);
            pintado.region = {};
            t.poner({.texto = texto.left(n), .escribiendo = true, .cursor = true});
            asentar();
            qApp->removeEventFilter(&pintado);
            const QImage despues = t.grab().toImage();
            QCOMPARE(despues.size(), antes.size());
            for (int y = 0; y < despues.height(); ++y)
                for (int x = 0; x < despues.width(); ++x)
                    if (despues.pixel(x, y) != antes.pixel(x, y) && !pintado.region.contains(QPoint(x, y)))
                        QFAIL(
                            qPrintable(u"(%1, %2) changed but was not repainted at «%3»"_s.arg(x).arg(y).arg(
                                texto.left(n))));
            ++pasos;
            if (!pintado.region.isEmpty() && pintado.region.begin()->left() > 0)
                ++estrechos;
        }
        QVERIFY(pasos > 8);
        if (estrecho)
            QVERIFY2(estrechos > pasos / 2, qPrintable(u"%1 of %2"_s.arg(estrechos).arg(pasos)));
    }

    void enlacesComprobadosEnSuOcurrencia() {
        // The service verified the 3rd "art. 5" (the 2nd is in code: drawn plain, still counted),
        // the 4th (in the table's body) and the 7th (in the quote).
        const QString texto = kRespuesta;
        const QString cita = u"art. 5"_s;
        QList<EnlaceComprobado> enlaces{articulo(texto, cita, u"5"_s, 2), articulo(texto, cita, u"5"_s, 3),
                                        articulo(texto, cita, u"5"_s, 6)};
        enlaces[1].numero = u"6"_s;
        enlaces[2].numero = u"7"_s;
        TextoDeTavia t({.texto = texto, .enlaces = enlaces});
        QCOMPARE(t.enlaces(), (QStringList{u"art. 5"_s, u"art. 5"_s, u"art. 5"_s}));
        const QList<DestinoCitado> d = t.destinosDeLosEnlaces();
        QCOMPARE(d.value(0).clave, u"art:ley-x:5"_s);
        QCOMPARE(d.value(1).clave, u"art:ley-x:6"_s);
        QCOMPARE(d.value(2).clave, u"art:ley-x:7"_s);
        // Which blocks hold them: the paragraph, the table and the quote.
        QCOMPARE(qobject_cast<LienzoConEnlaces *>(t.bloque(1))->enlaces().size(), 1);
        QCOMPARE(qobject_cast<TablaComoLaDelChat *>(t.bloque(2))->lienzo()->enlaces().size(), 1);
        QCOMPARE(qobject_cast<LienzoConEnlaces *>(t.bloque(3))->enlaces().size(), 0);
        QCOMPARE(qobject_cast<LienzoConEnlaces *>(t.bloque(4))->enlaces().size(), 1);
        QVERIFY(t.textoDelBloque(1).contains(u"el art. 5 rige"_s));
    }

    void listaVaciaYEscritura() {
        const QString texto = u"El art. 5 y la causa 17731201801234."_s;
        const QList<DestinoCitado> destinos{destinoDeArticulo(u"ley-x"_s, u"5"_s)};
        TextoDeTavia t({.texto = texto, .enlaces = QList<EnlaceComprobado>{}, .destinos = destinos});
        QVERIFY(t.enlaces().isEmpty());
        t.poner({.texto = texto, .escribiendo = true, .destinos = destinos});
        QVERIFY(t.enlaces().isEmpty());
        t.poner({.texto = texto, .destinos = destinos});
        QCOMPARE(t.enlaces(), (QStringList{u"5"_s, u"17731-2018-01234"_s}));
        QCOMPARE(t.textoDelBloque(0), u"El art. 5 y la causa 17731-2018-01234."_s);
    }

    void losEnlacesSeRecorrenConElTeclado() {
        QList<DestinoCitado> abiertos;
        Escena e(
            {.texto = u"El art. 5 rige.\n\n| Norma | Nota |\n|---|---|\n| art. 7 | x |\n\nY el art. 9."_s,
             .destinos = {destinoDeArticulo(u"ley-x"_s, u"5"_s), destinoDeArticulo(u"ley-x"_s, u"7"_s),
                          destinoDeArticulo(u"ley-x"_s, u"9"_s)}});
        e.texto->setAlAbrir([&](const DestinoCitado &d) { abiertos.append(d); });
        QCOMPARE(e.texto->enlaces(), (QStringList{u"5"_s, u"7"_s, u"9"_s}));
        auto *primero = qobject_cast<LienzoConEnlaces *>(e.texto->bloque(0));
        auto *tabla = qobject_cast<TablaComoLaDelChat *>(e.texto->bloque(1));
        auto *ultimo = qobject_cast<LienzoConEnlaces *>(e.texto->bloque(2));
        primero->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), primero);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tabla->lienzo());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ultimo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), tabla->lienzo());
        QCOMPARE(abiertos.size(), 3);
        QCOMPARE(abiertos[0].clave, u"art:ley-x:5"_s);
        QCOMPARE(abiertos[1].clave, u"art:ley-x:7"_s);
        QCOMPARE(abiertos[2].clave, u"art:ley-x:9"_s);
        // A mouse click follows a link as well.
        const QRectF caja = ultimo->cajaDelEnlace(0);
        QTest::mouseClick(ultimo, Qt::LeftButton, {}, caja.center().toPoint());
        QCOMPARE(abiertos.size(), 4);
    }

    // On a narrow answer a wide table's strip is a stop of its own, met in reading order, and its
    // arrows scroll it; then come the table's links and the text after it.
    void unaTablaAnchaEsUnaParada() {
        Escena e({.texto = u"El art. 5 rige.\n\n| Norma | Primera columna larga | Segunda columna larga | "
                           u"Tercera columna larga | Cuarta |\n|---|---|---|---|---|\n| art. 7 | "
                           u"uno dos tres cuatro | cinco seis siete | ocho nueve diez | once |\n\n"
                           u"Y el art. 9."_s,
                  .destinos = {destinoDeArticulo(u"ley-x"_s, u"5"_s), destinoDeArticulo(u"ley-x"_s, u"7"_s),
                               destinoDeArticulo(u"ley-x"_s, u"9"_s)}},
                 300);
        auto *primero = qobject_cast<LienzoConEnlaces *>(e.texto->bloque(0));
        auto *tabla = qobject_cast<TablaComoLaDelChat *>(e.texto->bloque(1));
        auto *ultimo = qobject_cast<LienzoConEnlaces *>(e.texto->bloque(2));
        QVERIFY(primero && tabla && ultimo);
        QVERIFY(tabla->lienzo()->width() > tabla->width());
        recorrerLaTablaAncha(primero, tabla, ultimo, [tabla] {
            QVERIFY(!tabla->franja()->accessibleName().isEmpty());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QVERIFY(tabla->franja()->horizontalScrollBar()->value() > 0);
        });
    }

    // A table made far down a long answer, once the view reaches it, fits its place; the window then
    // narrows and its strip starts to take the keyboard: it does so in reading order, between the
    // link before the table and the table's own links.
    void unaTablaQueSeEstrechaDespuesEsUnaParadaEnSuSitio() {
        ConEnlaces r = parrafosConEnlaces();
        r.texto += u"Antes de la tabla, el art. 900.\n\n| Norma | Primera columna | Segunda columna |\n"
                   u"|---|---|---|\n| art. 901 | uno dos tres cuatro | cinco seis siete |\n\n"
                   u"Y el art. 902."_s;
        for (const QString &n : {u"900"_s, u"901"_s, u"902"_s})
            r.destinos.append(destinoDeArticulo(u"ley-x"_s, n));
        QWidget ventana;
        auto *capa = new QVBoxLayout(&ventana);
        auto *pagina = new QScrollArea;
        pagina->setWidgetResizable(true);
        pagina->setFocusPolicy(Qt::NoFocus);
        auto *t = new TextoDeTavia({.texto = r.texto, .destinos = r.destinos});
        pagina->setWidget(t);
        capa->addWidget(pagina);
        capa->addWidget(new QPushButton(u"Después"_s));
        ventana.resize(900, 600);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente(); }, 60000));
        const int n = t->bloques();
        QVERIFY(!t->hecho(n - 2));
        pagina->verticalScrollBar()->setValue(pagina->verticalScrollBar()->maximum());
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente() && t->hecho(n - 2); }, 60000));
        asentar();
        auto *antes = qobject_cast<LienzoConEnlaces *>(t->bloque(n - 3));
        auto *tabla = qobject_cast<TablaComoLaDelChat *>(t->bloque(n - 2));
        auto *despues = qobject_cast<LienzoConEnlaces *>(t->bloque(n - 1));
        QVERIFY(antes && tabla && despues);
        QCOMPARE(tabla->franja()->focusPolicy(), Qt::NoFocus);
        ventana.resize(260, 600);
        asentar();
        pagina->verticalScrollBar()->setValue(pagina->verticalScrollBar()->maximum());
        QVERIFY(QTest::qWaitFor([&] { return !t->pendiente(); }, 60000));
        asentar();
        QVERIFY(tabla->lienzo()->width() > tabla->width());
        recorrerLaTablaAncha(antes, tabla, despues);
    }

    void unEnlaceAbreSuPagina_data() {
        QTest::addColumn<DestinoCitado>("destino");
        QTest::addColumn<QString>("ruta");
        DestinoCitado porId;
        porId.clave = u"art:33"_s;
        porId.clase = u"Norma"_s;
        porId.titulo = u"Artículo"_s;
        porId.idArticulo = 33;
        DestinoCitado norma;
        norma.clave = u"norma:ley-x"_s;
        norma.norma = u"ley-x"_s;
        DestinoCitado consulta;
        consulta.clave = u"sri:917"_s;
        consulta.idConsulta = 917;
        QTest::newRow("artículo") << destinoDeArticulo(u"ley-x"_s, u"12"_s) << u"artículo ley-x 12"_s;
        QTest::newRow("norma") << norma << u"norma ley-x"_s;
        QTest::newRow("artículo por id") << porId << u"artículo #33"_s;
        QTest::newRow("consulta") << consulta << u"consulta 917"_s;
        QTest::newRow("causa") << destinoDeCausa(u"17731-2018-01234"_s)
                               << u"ficha 17731201801234 revisadas=0"_s;
    }
    void unEnlaceAbreSuPagina() {
        QFETCH(DestinoCitado, destino);
        QFETCH(QString, ruta);
        QString pedida;
        const auto pagina = [&pedida](const QString &que) {
            pedida = que;
            return new QWidget;
        };
        rutas::instalar<rutas::Norma>([=](const rutas::Norma &r) { return pagina(u"norma "_s + r.slug); });
        rutas::instalar<rutas::Articulo>([=](const rutas::Articulo &r) {
            return r.id ? pagina(u"artículo #"_s + QString::number(*r.id))
                        : pagina(u"artículo "_s + r.slug + u' ' + r.numero);
        });
        rutas::instalar<rutas::Consulta>(
            [=](const rutas::Consulta &r) { return pagina(u"consulta "_s + QString::number(r.id)); });
        rutas::instalar<rutas::Ficha>([=](const rutas::Ficha &r) {
            return pagina(u"ficha "_s + r.idCausa + u" revisadas="_s + QString::number(r.soloRevisadas));
        });
        Escena e({.texto = u"Ver el art. 12."_s, .destinos = {destino}});
        if (!destino.numero) {
            // Only numbered articles link without verification: open it straight.
            abrirDestino(e.texto, destino);
        } else {
            QCOMPARE(e.texto->enlaces(), QStringList{u"12"_s});
            e.texto->pulsarEnlace(0);
        }
        asentar();
        QCOMPARE(pedida, ruta);
        QCOMPARE(e.navegador->paginas(), 2);
        QCOMPARE(e.navegador->rutaActual()->desde(), std::optional<QString>(u"Asistente IA"_s));
    }

    void sinNadaQueAbrirNoAbreNada() {
        Escena e({.texto = u"Nada."_s});
        DestinoCitado deLasFuentes;
        deLasFuentes.clave = u"fuente:Ley X:5"_s;
        deLasFuentes.numero = u"5"_s;
        deLasFuentes.nombreDeNorma = u"Ley X"_s;
        abrirDestino(e.texto, deLasFuentes);
        asentar();
        QCOMPARE(e.navegador->paginas(), 1);
    }

    // Without verified links, the articles of the turn's one norm are asked about once and those
    // that exist become links.
    void losArticulosDeLaNormaSeComprueban() {
        NormativaDePrueba normativa;
        normativa.existentes = {u"ley-x|5"_s};
        LoQueSeSabe::usar(normativa);
        const QString texto = u"Según el art. 5 y el art. 7 de la ley."_s;
        TextoDeTavia t({.texto = texto, .norma = u"ley-x"_s});
        TextoDeTavia otra({.texto = texto, .norma = u"ley-x"_s});
        QVERIFY(t.enlaces().isEmpty());
        QTRY_COMPARE(t.enlaces(), QStringList{u"5"_s});
        QTRY_COMPARE(otra.enlaces(), QStringList{u"5"_s});
        QCOMPARE(t.destinosDeLosEnlaces().value(0), destinoDeArticulo(u"ley-x"_s, u"5"_s));
        // Two answers asking at once share each request; each number is asked once in the run.
        QCOMPARE(normativa.pedidas, (QStringList{u"ley-x|5"_s, u"ley-x|7"_s}));
        QCOMPARE(LoQueSeSabe::existe(u"ley-x"_s, u"7"_s), std::optional<bool>(false));
        TextoDeTavia tercera({.texto = texto, .norma = u"ley-x"_s});
        QCOMPARE(tercera.enlaces(), QStringList{u"5"_s});
        QCOMPARE(normativa.pedidas.size(), 2);
        // While written, or with verified links, nothing is asked.
        TextoDeTavia escribiendo({.texto = u"el art. 9"_s, .escribiendo = true, .norma = u"ley-x"_s});
        TextoDeTavia comprobada(
            {.texto = u"el art. 9"_s, .enlaces = QList<EnlaceComprobado>{}, .norma = u"ley-x"_s});
        QTest::qWait(30);
        QCOMPARE(normativa.pedidas.size(), 2);
    }

    // A failed request says nothing about the article: nothing is recorded and the next check asks
    // again, so one passing network error does not unlink a citation for the rest of the run.
    void unaConsultaFallidaSeVuelveAPedir() {
        NormativaDePrueba normativa;
        normativa.falla = true;
        LoQueSeSabe::usar(normativa);
        using Respuestas = QList<std::optional<bool>>;
        const Respuestas r = pruebas::esperar(LoQueSeSabe::comprobar(u"ley-x"_s, {u"5"_s, u"5"_s, u"6"_s}));
        QCOMPARE(r, (Respuestas{std::nullopt, std::nullopt}));
        QVERIFY(!LoQueSeSabe::existe(u"ley-x"_s, u"5"_s));
        normativa.falla = false;
        normativa.existentes = {u"ley-x|5"_s};
        QCOMPARE(pruebas::esperar(LoQueSeSabe::comprobar(u"ley-x"_s, {u"5"_s, u"6"_s})),
                 (Respuestas{true, false}));
        QCOMPARE(LoQueSeSabe::existe(u"ley-x"_s, u"5"_s), std::optional<bool>(true));
        QCOMPARE(LoQueSeSabe::existe(u"ley-x"_s, u"6"_s), std::optional<bool>(false));
        QCOMPARE(normativa.pedidas.size(), 4);
        // Once answered, never asked again; a found record is not fetched again either.
        QVERIFY(pruebas::esperar(LoQueSeSabe::comprobar(u"ley-x"_s, {u"5"_s, u"6"_s})).isEmpty());
        QVERIFY(pruebas::esperar(LoQueSeSabe::articulo(u"ley-x"_s, u"5"_s)).has_value());
        QCOMPARE(normativa.pedidas.size(), 4);
    }

    // Against the fake service: an article it has exists, one it lacks does not.
    void comprobarContraElServicio() {
        pruebas::Entorno entorno;
        entorno.iniciarSesion();
        tavia::paraPruebas::reiniciarLoQueSeSabe();
        const QList<std::optional<bool>> r =
            pruebas::esperar(LoQueSeSabe::comprobar(u"codigo-civil"_s, {u"1"_s, u"99999"_s}));
        QCOMPARE(r, (QList<std::optional<bool>>{true, false}));
    }
};

QTEST_MAIN(PruebaTextoDeTavia)
#include "prueba_texto_de_tavia.moc"
