#include "boton_de_dictar.h"
#include "chat_page.h"
#include "chat_respuesta.h"
#include "entorno.h"
#include "historial_del_chat.h"
#include "lista_del_chat.h"
#include "lo_leido.h"
#include "para_pruebas.h"
#include "texto_de_tavia.h"

#include "piezas/destinos.h"
#include "piezas/para_pruebas.h"
#include "piezas/pulsable.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavia;
using namespace tavia::chat;

namespace {

const QString ana = u"ana.torres@torresasociados.ec"_s;
constexpr int kTope = 20000; // ms a whole turn may take on a busy machine

// The chat page over the fake service, signed in as Ana, in a window of the given size.
struct Montaje {
    pruebas::Entorno entorno;
    Chat cliente;
    PreguntaDelInicio pregunta;
    Contador vuelta;
    int cuentas = 0;
    plataforma::MotorDeDictadoDePrueba motor;
    std::unique_ptr<ChatPage> pagina;

    explicit Montaje(QSize tamano = QSize(1280, 832), const QString &guion = u"completo"_s) {
        entorno.iniciarSesion(ana);
        (void)pruebas::esperar(cliente.conversaciones()); // the fake loads its fixtures
        estado()["Escala"] = 0.05;
        estado()["GuionSiguiente"] = prueba::texto(guion);
        pagina = std::make_unique<ChatPage>(
            cliente, pregunta, vuelta, [this] { ++cuentas; }, u"Ana Torres"_s, motor);
        pagina->resize(tamano);
        pagina->show();
        QApplication::setActiveWindow(pagina.get());
        (void)QTest::qWaitFor([this] { return !pagina->turno().conversaciones().isEmpty(); }, kTope);
    }
    // A request still waiting when the service goes away would never resume: let the reloads and
    // follows the page leaves behind end first.
    ~Montaje() {
        pagina.reset();
        (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, kTope);
    }

    // Opens conversation `id` and waits until its answers are drawn whole and painted.
    bool abrir(qint64 id) {
        (void)pruebas::esperar(pagina->turno().abrir(id));
        const bool abierta = QTest::qWaitFor(
            [this] {
                for (const ChatMensaje &x : pagina->turno().mensajes())
                    if (ChatRespuesta *r = pagina->respuesta(x.id); r && r->revelando())
                        return false;
                return !pagina->turno().abriendo();
            },
            kTope);
        QTest::qWait(50);
        return abierta;
    }

    boost::json::object &estado() { return entorno.servicio().estado(u"chat"_s); }
    qsizetype preguntas() { return entorno.servicio().registroDe(u"/api/chat/consultas"_s).size(); }
    // Until the question sent has its answer (the consent is asked first).
    bool terminar() {
        return QTest::qWaitFor(
            [this] {
                const TurnoDelChat &t = pagina->turno();
                return !t.enviando() && !t.respondiendo() && !t.mensajes().isEmpty();
            },
            kTope);
    }
};

// The value and the maximum of a scroll bar at each paint of a widget.
struct Pintadas : QObject {
    Pintadas(QWidget *pintado, QScrollBar *barra) : barra(barra) { pintado->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            vistas.append({barra->value(), barra->maximum()});
        return false;
    }
    QScrollBar *barra = nullptr;
    QList<std::pair<int, int>> vistas;
};

void olvidarLaDisposicion() {
    QSettings ajustes;
    ajustes.remove(ChatPage::kClaveDelAncho);
    ajustes.remove(ChatPage::kClaveDelPlegado);
}

} // namespace

class PruebaChatPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The program's own names: the settings store keeps its file under them.
        QCoreApplication::setOrganizationName(u"TavIA"_s);
        QCoreApplication::setApplicationName(u"TavIA"_s);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }
    void init() {
        olvidarLaDisposicion();
        tavia::paraPruebas::reiniciarPermisoDeIa();
        chat::paraPruebas::fijarEsperaDeReintento(20ms);
    }

    // 768 wide pins the history beside the conversation; 767 slides it in as a drawer, as wide as
    // 86 % of the window up to 320.
    void dosColumnasOCajon_data() {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("dos");
        QTest::addColumn<int>("lateral");
        QTest::newRow("768") << 768 << true << 210;
        QTest::newRow("1024") << 1024 << true << 250;
        QTest::newRow("767") << 767 << false << 320;
        QTest::newRow("400") << 400 << false << 320;
        QTest::newRow("300") << 300 << false << 258;
    }
    void dosColumnasOCajon() {
        QFETCH(int, ancho);
        QFETCH(bool, dos);
        QFETCH(int, lateral);
        Montaje m(QSize(ancho, 800));
        QCOMPARE(m.pagina->dosColumnas(), dos);
        QCOMPARE(m.pagina->anchoDelHistorial(), lateral);
        QCOMPARE(m.pagina->historial()->isVisible(), dos);
        QCOMPARE(m.pagina->alternarHistorial()->etiqueta(),
                 dos ? u"Ocultar las conversaciones"_s : u"Mostrar las conversaciones"_s);
        m.pagina->alternarHistorial()->pulsar();
        if (dos) {
            // Unpinned, and remembered.
            QVERIFY(!m.pagina->fijo());
            QVERIFY(!m.pagina->historial()->isVisible());
            QCOMPARE(QSettings().value(ChatPage::kClaveDelPlegado).toBool(), true);
            m.pagina->alternarHistorial()->pulsar();
            QVERIFY(!QSettings().contains(ChatPage::kClaveDelPlegado));
        } else {
            QVERIFY(m.pagina->cajonAbierto());
            QVERIFY(m.pagina->historial()->isVisible());
            QCOMPARE(m.pagina->historial()->parentWidget()->width(), lateral);
            QCOMPARE(m.pagina->velo()->etiqueta(), u"Cerrar el historial"_s);
            // Crossing the threshold keeps both flags.
            m.pagina->resize(900, 800);
            QVERIFY(m.pagina->dosColumnas());
            QVERIFY(m.pagina->historial()->isVisible());
            m.pagina->resize(ancho, 800);
            QVERIFY(m.pagina->historial()->isVisible());
            QTest::keyClick(m.pagina->historial()->nueva(), Qt::Key_Escape);
            QVERIFY(!m.pagina->cajonAbierto());
            QVERIFY(!m.pagina->historial()->isVisible());
        }
    }

    void elAnchoGuardado_data() {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<QVariant>("plegado");
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("fijo");
        QTest::newRow("nada") << QVariant() << QVariant() << 250 << true;
        QTest::newRow("199.5") << QVariant(199.5) << QVariant(false) << 250 << true;
        QTest::newRow("480.5") << QVariant(480.5) << QVariant() << 250 << true;
        QTest::newRow("200") << QVariant(200) << QVariant() << 200 << true;
        QTest::newRow("480") << QVariant(480.0) << QVariant() << 480 << true;
        QTest::newRow("plegado") << QVariant(300) << QVariant(true) << 300 << false;
    }
    void elAnchoGuardado() {
        QFETCH(QVariant, guardado);
        QFETCH(QVariant, plegado);
        QFETCH(int, ancho);
        QFETCH(bool, fijo);
        {
            QSettings ajustes;
            if (guardado.isValid())
                ajustes.setValue(ChatPage::kClaveDelAncho, guardado);
            if (plegado.isValid())
                ajustes.setValue(ChatPage::kClaveDelPlegado, plegado);
        }
        Montaje m;
        QCOMPARE(m.pagina->anchoDelHistorial(), ancho);
        QCOMPARE(m.pagina->fijo(), fijo);
    }

    // A drag stops at either limit and stores its end rounded; a double tap goes back to the
    // default and forgets it.
    void arrastrarElTirador() {
        Montaje m;
        m.pagina->arrastrarElTirador(-500);
        QCOMPARE(m.pagina->anchoElegido(), std::optional<qreal>(200));
        m.pagina->arrastrarElTirador(1000);
        QCOMPARE(m.pagina->anchoElegido(), std::optional<qreal>(480));
        m.pagina->arrastrarElTirador(333.6 - 480);
        QCOMPARE(m.pagina->anchoElegido(), std::optional<qreal>(333.6));
        m.pagina->soltarElTirador();
        QCOMPARE(QSettings().value(ChatPage::kClaveDelAncho).toInt(), 334);
        m.pagina->restablecerElAncho();
        QVERIFY(!m.pagina->anchoElegido());
        QVERIFY(!QSettings().contains(ChatPage::kClaveDelAncho));
        QCOMPARE(m.pagina->anchoDelHistorial(), 250);
    }

    // A question from the home page leaves the conversation shown for a new one; an empty one
    // starts the new conversation and sends nothing.
    void laPreguntaDelInicio_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("vacía") << QString();
        QTest::newRow("con texto") << u"¿Cuál es la indemnización por despido intempestivo?"_s;
    }
    void laPreguntaDelInicio() {
        QFETCH(QString, texto);
        Montaje m;
        const qint64 otra = m.pagina->turno().conversaciones().first().id;
        (void)pruebas::esperar(m.pagina->turno().abrir(otra));
        QCOMPARE(m.pagina->turno().idConversacion(), std::optional<qint64>(otra));
        const qsizetype antes = m.preguntas();
        m.pregunta.poner(texto);
        QCOMPARE(m.pregunta.valor(), std::nullopt);
        QVERIFY(m.pagina->turno().idConversacion() != std::optional<qint64>(otra));
        if (texto.isEmpty()) {
            QVERIFY(m.pagina->turno().mensajes().isEmpty());
            QVERIFY(m.pagina->conVacio());
            QCOMPARE(m.preguntas(), antes);
        } else {
            // The bubble comes once the consent is known.
            QVERIFY(QTest::qWaitFor([&] { return !m.pagina->turno().mensajes().isEmpty(); }, kTope));
            QCOMPARE(m.pagina->turno().mensajes().first().texto, texto);
            QVERIFY(m.terminar());
            QCOMPARE(m.preguntas(), antes + 1);
        }
    }

    // A whole turn through the real page: typed and sent with Enter, the stop button and the note
    // while it runs, then the answer with its sources, its actions and the disclaimer.
    void unTurnoEntero() {
        Montaje m;
        QVERIFY(m.pagina->conVacio());
        QVERIFY(!m.pagina->conAviso());
        QVERIFY(!m.pagina->botonPrincipal()->tieneAccion()); // nothing to send yet
        m.pagina->campo()->insert(u"¿Cuál es la indemnización por despido intempestivo?"_s); // as a paste
        QCOMPARE(m.pagina->botonPrincipal()->etiqueta(), u"Enviar la consulta"_s);
        QVERIFY(m.pagina->botonPrincipal()->tieneAccion());
        QTest::keyClick(m.pagina->campo(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return m.pagina->turno().respondiendo(); }, kTope));
        QCOMPARE(m.pagina->campo()->text(), QString());
        QCOMPARE(m.pagina->botonPrincipal()->etiqueta(), u"Detener la respuesta"_s);
        QVERIFY(m.pagina->conNota());
        QVERIFY(!m.pagina->botonDeDictar()->isVisible());
        QVERIFY(!m.pagina->conAviso()); // only the question so far
        // While it runs the field still takes typing, and Enter sends nothing.
        QTest::keyClicks(m.pagina->campo(), u"otra"_s);
        QTest::keyClick(m.pagina->campo(), Qt::Key_Return);
        QCOMPARE(m.pagina->campo()->text(), u"otra"_s);
        QVERIFY(m.terminar());

        const auto &mensajes = m.pagina->turno().mensajes();
        QCOMPARE(mensajes.size(), 2);
        ChatRespuesta *r = m.pagina->respuesta(mensajes[1].id);
        QVERIFY(r);
        // The finished answer's blocks are made anew over a few turns of the loop, links and all.
        QVERIFY(QTest::qWaitFor([r] { return !r->revelando(); }, kTope));
        QCOMPARE(r->partes(), (QStringList{u"texto"_s, u"fuentes"_s, u"informe"_s, u"acciones"_s}));
        QVERIFY(r->texto()->textoDelBloque(0).contains(u"Indemnización"_s));
        QVERIFY(!r->texto()->enlaces().isEmpty());
        QVERIFY(!r->loLeido()->tarjetas().isEmpty());
        QVERIFY(m.pagina->conAviso());
        QVERIFY(!m.pagina->conNota());
        QCOMPARE(m.pagina->botonPrincipal()->etiqueta(), u"Enviar la consulta"_s);
        QVERIFY(m.pagina->botonPrincipal()->tieneAccion()); // "otra" is still in the field
        QCOMPARE(m.pagina->titulo(), u"¿Cuál es la indemnización por despido intempestivo?"_s);
        // The conversation is in the history, marked as the one open.
        QVERIFY(m.pagina->historial()->contiene(*m.pagina->turno().idConversacion()));
    }

    // Sent from the button by the keyboard: when the answer ends the button takes no keys, and the
    // field has them.
    void elBotonDevuelveElTeclado() {
        Montaje m;
        QVERIFY(QTest::qWaitForWindowActive(m.pagina.get()));
        m.pagina->campo()->insert(u"¿Plazo para apelar?"_s);
        m.pagina->botonPrincipal()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m.pagina->botonPrincipal(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return m.pagina->turno().respondiendo(); }, kTope));
        QVERIFY(m.terminar());
        QTRY_COMPARE(QApplication::focusWidget(), m.pagina->campo());
    }

    // "Nueva consulta" pressed beside the conversation leaves the keyboard in the question field:
    // what is typed next is the new conversation's question.
    void nuevaConsultaDaElCampo() {
        Montaje m;
        QVERIFY(QTest::qWaitForWindowActive(m.pagina.get()));
        QVERIFY(m.pagina->dosColumnas());
        (void)pruebas::esperar(m.pagina->turno().abrir(m.pagina->turno().conversaciones().first().id));
        Pulsable *nueva = m.pagina->historial()->nueva();
        nueva->setFocus(Qt::TabFocusReason);
        QTest::keyClick(nueva, Qt::Key_Return);
        QVERIFY(!m.pagina->turno().idConversacion());
        QCOMPARE(QApplication::focusWidget(), m.pagina->campo());
        QTest::keyClicks(QApplication::focusWidget(), u"¿Plazo?"_s);
        QCOMPARE(m.pagina->campo()->text(), u"¿Plazo?"_s);
    }

    // A conversation opened from the history beside it, by a click or from the keyboard, leaves the
    // keyboard in its question field: what is typed next is a question to it, not keys of the list.
    void abrirDesdeElHistorialDaElCampo_data() {
        QTest::addColumn<int>("tecla"); // 0: a click
        QTest::newRow("clic") << 0;
        QTest::newRow("Intro") << int(Qt::Key_Return);
        QTest::newRow("Espacio") << int(Qt::Key_Space);
    }
    void abrirDesdeElHistorialDaElCampo() {
        QFETCH(int, tecla);
        Montaje m;
        QVERIFY(QTest::qWaitForWindowActive(m.pagina.get()));
        QVERIFY(m.pagina->dosColumnas());
        ListaDelHistorial *lista = m.pagina->historial()->conversaciones();
        const qint64 id = m.pagina->turno().conversaciones().first().id;
        const int fila = lista->modelo()->filaDe(id);
        if (tecla == 0) {
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                              lista->blancos(fila).constFirst().caja.center());
        } else {
            lista->enfocar(id);
            QTest::keyClick(lista, Qt::Key(tecla));
        }
        QTRY_COMPARE(m.pagina->turno().idConversacion(), std::optional<qint64>(id));
        QTRY_VERIFY(!m.pagina->turno().abriendo());
        QCOMPARE(QApplication::focusWidget(), m.pagina->campo());
        QTest::keyClicks(QApplication::focusWidget(), u"¿Y el plazo?"_s);
        QCOMPARE(m.pagina->campo()->text(), u"¿Y el plazo?"_s);
    }

    // While the list follows a growing answer, its scroll bar is painted once for each new end, with
    // the range and the value it has then, and the list ends at its bottom.
    void laBarraSePintaUnaVezPorLinea() {
        // Revealed word by word, as the program shows it.
        // Each frame counts as one of a quiet machine, so the steps are the same under any load.
        plataforma::Apariencia::instancia().forzarMenosMovimiento(false);
        chat::paraPruebas::fijarCuadroDeLaRevelacion(std::chrono::milliseconds(ChatRespuesta::kMsPorCuadro));
        const auto restaurar = qScopeGuard([] {
            plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
            chat::paraPruebas::fijarCuadroDeLaRevelacion(std::chrono::milliseconds(0));
        });
        Montaje m(QSize(1280, 500), u"extenso"_s);
        QScrollBar *barra = m.pagina->lista()->verticalScrollBar();
        Pintadas pintadas(barra, barra);
        int rangos = 0;
        connect(barra, &QScrollBar::rangeChanged, this, [&rangos] { ++rangos; });
        m.pagina->turno().enviar(u"¿Cuál es la indemnización por despido intempestivo?"_s);
        QVERIFY(m.terminar());
        ChatRespuesta *r = m.pagina->respuesta(m.pagina->turno().mensajes().last().id);
        QVERIFY(r);
        QVERIFY(QTest::qWaitFor([r] { return !r->revelando(); }, kTope));
        QTest::qWait(50);
        QVERIFY(m.pagina->pegado());
        QVERIFY(barra->maximum() > 0);
        QCOMPARE(barra->value(), barra->maximum());
        QVERIFY2(rangos > 20, qPrintable(QString::number(rangos)));
        QVERIFY2(pintadas.vistas.size() <= rangos + 1,
                 qPrintable(u"%1 paints for %2 ranges"_s.arg(pintadas.vistas.size()).arg(rangos)));
        QVERIFY(!pintadas.vistas.isEmpty());
        QCOMPARE(pintadas.vistas.last(), std::make_pair(barra->value(), barra->maximum()));
    }

    // A conversation opened that is taller than the view is first painted at its end: never for a
    // frame where the list stood in the conversation before, and then painted again at its end.
    void unaConversacionAbiertaSePintaEnSuFinal() {
        Montaje m(QSize(1280, 500));
        QVERIFY(m.abrir(1204));
        QScrollBar *barra = m.pagina->lista()->verticalScrollBar();
        Pintadas pintadas(m.pagina->lista()->widget(), barra);
        QVERIFY(m.abrir(1201));
        QVERIFY2(barra->maximum() > m.pagina->lista()->viewport()->height(),
                 qPrintable(QString::number(barra->maximum())));
        QVERIFY(!pintadas.vistas.isEmpty());
        for (const auto &[valor, maximo] : std::as_const(pintadas.vistas))
            QVERIFY2(valor == maximo, qPrintable(u"painted at %1 of %2"_s.arg(valor).arg(maximo)));
    }

    // A conversation opened lays its answer out once, at the width it is shown at, not first at
    // the size Qt makes up for a new bubble (nor in the screen class of that size).
    void unaConversacionAbiertaSeMaquetaUnaVez() {
        Montaje m(QSize(1280, 400));
        QVERIFY(m.abrir(1202));
        QScrollBar *barra = m.pagina->lista()->verticalScrollBar();
        QVERIFY(barra->isVisible());
        QVERIFY(m.abrir(1201));
        const TextoDeTavia *texto = m.pagina->respuesta(m.pagina->turno().mensajes().last().id)->texto();
        // The same answer laid out once at that width.
        TextoDeTavia una(texto->configuracion());
        una.resize(texto->width(), 0);
        una.heightForWidth(texto->width());
        QVERIFY(una.maquetados() > 0);
        QCOMPARE(texto->maquetados(), una.maquetados());
    }

    // Bubbles sure to overflow the list take its bar before they are laid out, and are laid out
    // only at the width it leaves; an estimate that was wrong leaves the bar as the contents need.
    void laListaTomaSuBarraAntesDeDisponer_data() {
        QTest::addColumn<int>("previsto");
        QTest::addColumn<int>("alto");
        QTest::newRow("desborda") << 3000 << 3000;
        QTest::newRow("sin previsión") << 0 << 3000;
        QTest::newRow("previsión errada") << 3000 << 100;
    }
    void laListaTomaSuBarraAntesDeDisponer() {
        QFETCH(int, previsto);
        QFETCH(int, alto);
        // A bubble as tall as it is told at any width, that notes each width it is placed at.
        struct Burbuja : QWidget {
            int alto = 0;
            QList<int> anchos;
            bool hasHeightForWidth() const override { return true; }
            int heightForWidth(int) const override { return alto; }
            QSize sizeHint() const override { return {100, alto}; }
            void resizeEvent(QResizeEvent *) override {
                if (anchos.isEmpty() || anchos.last() != width())
                    anchos.append(width());
            }
        };
        ListaDelChat lista;
        lista.resize(700, 400);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        auto *b = new Burbuja;
        b->alto = alto;
        lista.prever(previsto);
        lista.burbujas()->addWidget(b);
        b->show();
        QTest::qWait(50);
        const bool desborda = alto > lista.viewport()->height();
        QCOMPARE(lista.verticalScrollBar()->isVisible(), desborda);
        QVERIFY(!b->anchos.isEmpty());
        QCOMPARE(b->anchos.last(), b->width());
        if (desborda && previsto)
            QCOMPARE(b->anchos, QList<int>{b->width()});
    }

    // The answer view is the same widget from the first event to after the reload, so its sources
    // are not worked out again for records that did not change.
    void laRespuestaSobreviveALaRecarga() {
        Montaje m;
        m.pagina->turno().enviar(u"¿Cuál es la indemnización por despido intempestivo?"_s);
        QVERIFY(QTest::qWaitFor([&] { return m.pagina->turno().enCurso().has_value(); }, kTope));
        const QString id = m.pagina->turno().mensajes().last().id;
        QPointer<ChatRespuesta> vista = m.pagina->respuesta(id);
        QVERIFY(vista);
        QVERIFY(m.terminar());
        QCOMPARE(m.pagina->respuesta(id), vista.data());
        const int calculos = vista->calculosDeFuentes();
        m.vuelta.subir(); // back to the chat: the history reloads, the conversation does not
        (void)pruebas::esperar(m.pagina->turno().abrir(*m.pagina->turno().idConversacion()));
        QCOMPARE(m.pagina->respuesta(id), vista.data());
        QCOMPARE(vista->calculosDeFuentes(), calculos);
    }

    // Deleting the conversation shown starts a new one. The keyboard that confirmed it stays in
    // the history column, on the row now in its place; in a drawer, which closes, it goes to the
    // new conversation's field.
    void borrarLaConversacionAbierta_data() {
        QTest::addColumn<int>("ancho");
        QTest::newRow("columna") << 1280;
        QTest::newRow("cajón") << 390;
    }
    void borrarLaConversacionAbierta() {
        QFETCH(int, ancho);
        Montaje m(QSize(ancho, 832));
        QVERIFY(QTest::qWaitForWindowActive(m.pagina.get()));
        m.pagina->turno().enviar(u"¿Plazo para apelar?"_s);
        QVERIFY(m.terminar());
        const qint64 id = *m.pagina->turno().idConversacion();
        HistorialDelChat *h = m.pagina->historial();
        QVERIFY(QTest::qWaitFor([&] { return h->contiene(id); }, kTope));
        if (!m.pagina->dosColumnas())
            m.pagina->alternarHistorial()->pulsar();
        QVERIFY(h->isVisible());
        h->conversaciones()->enfocar(id);
        QTest::keyClick(h->conversaciones(), Qt::Key_Menu);
        FilaDeConversacion *f = h->fila(id);
        Pulsable *eliminar = f->entradasDelMenu().at(2);
        eliminar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(eliminar, Qt::Key_Return);
        QVERIFY(f->confirmando());
        f->eliminar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->eliminar(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !h->contiene(id); }, kTope));
        QVERIFY(!m.pagina->turno().idConversacion());
        QVERIFY(m.pagina->conVacio());
        if (m.pagina->dosColumnas()) {
            QCOMPARE(QApplication::focusWidget(), h->conversaciones());
            QVERIFY(h->conversaciones()->currentIndex().isValid());
        } else {
            QVERIFY(!h->isVisible());
            QCOMPARE(QApplication::focusWidget(), m.pagina->campo());
        }
    }

    // Enter in another row's title editor saves the title and does nothing else: the chat keeps
    // the conversation being read, and the keyboard stays on the renamed row.
    void introGuardaElTituloYNadaMas() {
        Montaje m;
        QVERIFY(QTest::qWaitForWindowActive(m.pagina.get()));
        const QList<ChatConversacion> filas = m.pagina->turno().conversaciones();
        QVERIFY(filas.size() >= 2);
        const ChatConversacion leida = filas[0];
        const qint64 otra = filas[1].id;
        pruebas::esperar(m.pagina->turno().abrir(leida.id));
        QCOMPARE(m.pagina->turno().idConversacion(), std::optional<qint64>(leida.id));
        HistorialDelChat *h = m.pagina->historial();
        h->conversaciones()->enfocar(otra);
        QTest::keyClick(h->conversaciones(), Qt::Key_F2);
        FilaDeConversacion *f = h->fila(otra);
        QTRY_COMPARE(QApplication::focusWidget(), f->editor());
        const QString nuevo = u"Despido de una trabajadora embarazada"_s;
        f->editor()->setText(nuevo);
        QTest::keyClick(f->editor(), Qt::Key_Return);
        QVERIFY(!f->editando());
        QVERIFY(!m.pagina->turno().abriendo());
        QVERIFY(QTest::qWaitFor([&] { return h->lista().contains(nuevo); }, kTope));
        QCOMPARE(m.pagina->turno().idConversacion(), std::optional<qint64>(leida.id));
        QCOMPARE(m.pagina->titulo(), leida.titulo);
        QCOMPARE(QApplication::focusWidget(), h->conversaciones());
        QCOMPARE(h->conversaciones()->currentIndex().data(Qt::UserRole).toLongLong(), otra);
    }

    // A row's request that returns after the page went (signed out meanwhile) reaches nothing of it.
    void unaFilaQueVuelveSinLaPagina_data() {
        QTest::addColumn<int>("entrada");
        QTest::newRow("fijar") << 0;
        QTest::newRow("renombrar") << 1;
        QTest::newRow("eliminar") << 2;
    }
    void unaFilaQueVuelveSinLaPagina() {
        QFETCH(int, entrada);
        Montaje m;
        const qint64 id = m.pagina->turno().conversaciones().first().id;
        FilaDeConversacion *f = m.pagina->historial()->fila(id);
        QVERIFY(f);
        m.entorno.servicio().fallar(u"/api/chat/conversaciones/%1"_s.arg(id), {prueba::Falla::retraso, 300});
        m.pagina->historial()->accionar(id, AccionDeConversacion::opciones);
        f->entradasDelMenu().at(entrada)->pulsar();
        if (entrada == 1) {
            f->editor()->setText(u"Otro título"_s);
            f->guardar()->pulsar();
        } else if (entrada == 2) {
            f->eliminar()->pulsar();
        }
        m.pagina.reset();
        QVERIFY(QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, kTope));
        QTest::qWait(50);
    }

    // Turns without ids in the service's answer (so with the same bubble ids) each show once,
    // and no bubble is left behind without its owner when the conversation is loaded again.
    void turnosSinId() {
        Montaje m;
        m.entorno.servicio().ruta(prueba::Base::api, "GET", u"/api/chat/conversaciones/777"_s,
                                  [](const prueba::Peticion &) {
                                      boost::json::object cabecera;
                                      cabecera["IdConversacion"] = 777;
                                      cabecera["Titulo"] = "Sin ids";
                                      boost::json::array turnos;
                                      for (const char *t : {"uno", "dos"}) {
                                          boost::json::object turno;
                                          turno["Estado"] = "LISTO";
                                          turno["Pregunta"] = std::string("¿") + t + "?";
                                          turno["Respuesta"] = t;
                                          turnos.push_back(turno);
                                      }
                                      boost::json::object d;
                                      d["Cabecera"] = cabecera;
                                      d["Turnos"] = turnos;
                                      d["Referencias"] = boost::json::array();
                                      return prueba::Respuesta::sobre(d);
                                  });
        for (int vez = 0; vez < 3; ++vez) {
            pruebas::esperar(m.pagina->turno().abrir(777));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(m.pagina->turno().mensajes().size(), 4);
            QCOMPARE(m.pagina->findChildren<ChatRespuesta *>().size(), 2);
        }
    }

    // A refused question blocks the conversation: no typing, no dictation, nothing to send.
    void unaConversacionSinAcceso() {
        pruebas::Entorno entorno;
        entorno.iniciarSesion(u"pedro.salazar@gmail.com"_s);
        Chat cliente;
        (void)pruebas::esperar(cliente.conversaciones());
        PreguntaDelInicio pregunta;
        Contador vuelta;
        plataforma::MotorDeDictadoDePrueba motor;
        {
            ChatPage p(cliente, pregunta, vuelta, {}, u"Pedro"_s, motor);
            p.resize(1280, 832);
            p.show();
            p.turno().enviar(u"¿Plazo para apelar?"_s);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return !p.turno().enviando() && !p.turno().respondiendo() &&
                           !p.turno().mensajes().isEmpty();
                },
                kTope));
            QCOMPARE(p.turno().mensajes().last().estado, EstadoDelTurno::acceso);
            QVERIFY(!p.campo()->isEnabled());
            QVERIFY(!p.botonDeDictar()->isVisible());
            QVERIFY(!p.botonPrincipal()->tieneAccion());
            QCOMPARE(p.respuesta(p.turno().mensajes().last().id)->partes(), QStringList{u"acceso"_s});
            p.turno().nueva();
            QVERIFY(p.campo()->isEnabled());
            QVERIFY(p.botonDeDictar()->isVisible());
        }
        (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, kTope);
    }
};

QTEST_MAIN(PruebaChatPage)
#include "prueba_chat_page.moc"
