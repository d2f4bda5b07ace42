#include "entorno.h"
#include "foco.h"
#include "piezas/para_pruebas.h"
#include "piezas/zona_seleccionable.h"

#include "chat_page.h"

#include "common/para_pruebas.h"
#include "piezas/aviso_del_radar.h"
#include "piezas/enlace_pendiente.h"
#include "piezas/hoja.h"
#include "piezas/hoja_de_decision.h"
#include "piezas/seleccion.h"
#include "piezas/texto.h"
#include "principal.h"
#include "proxy/radar.h"
#include "runtime/errores.h"
#include "rutas_del_programa.h"
#include "security/credentials_service.h"
#include "sesion/sesion.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using tavia::Destino;

Q_DECLARE_METATYPE(tavia::Destino)

namespace {

// The main page's bar and stacks, as a person would find them on screen.
template <typename P> tavia::BarraInferior *barraDe(const P &p) {
    return p->template findChild<tavia::BarraInferior *>(u"barra"_s);
}
template <typename P> tavia::Navegador *pilaDe(const P &p, Destino d) {
    return p->template findChild<tavia::Navegador *>(tavia::texto(d));
}

const QString kTablero = u"/api/radar/tablero"_s;

boost::json::value tablero(bool sinRevisar) {
    boost::json::object causa;
    causa["IdJuicio"] = "17230202400123";
    causa["SinRevisar"] = sinRevisar;
    boost::json::array causas;
    causas.push_back(causa);
    boost::json::object t;
    t["Causas"] = causas;
    return t;
}

// The main page on a signed-in session against the fake; the board's answer is scripted.
struct Pagina {
    pruebas::Entorno entorno;
    tavia::Sesion sesion{svc::AppConfig{},
                         svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>())};
    bool hay = true;    // what the next board read answers
    int retrasoMs = 0;  // how long the next board read takes
    bool falla = false; // the next board read fails
    std::unique_ptr<tavia::PrincipalPage> p;

    Pagina() {
        tavia::paraPruebas::reiniciarEnlacePendiente();
        tavia::paraPruebas::reiniciarAvisoDelRadar();
        entorno.iniciarSesion();
        auto &s = entorno.servicio();
        s.ruta(prueba::Base::api, "GET", kTablero, [this, &s](const prueba::Peticion &pet) {
            if (auto r = s.exigirSesion(pet))
                return *r;
            if (falla)
                return prueba::Respuesta::vacia(500);
            auto r = prueba::Respuesta::sobre(tablero(hay));
            r.retrasoMs = retrasoMs;
            return r;
        });
    }
    ~Pagina() {
        p.reset();
        // The chat's requests (its history, a question's turn) end before the service goes, so no
        // coroutine is left waiting.
        (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 20000);
        tavia::paraPruebas::reiniciarEnlacePendiente();
        tavia::paraPruebas::reiniciarAvisoDelRadar();
    }

    // Opens the page and lets its first radar check (which finds an unseen movement) arrive.
    void abrir(QWidget *ventana, Destino inicial = Destino::inicio, tavia::Clientes clientes = {}) {
        p = std::make_unique<tavia::PrincipalPage>(
            sesion, clientes, inicial, [] {}, ventana);
        ventana->layout()->addWidget(p.get());
        p->show();
        QTRY_VERIFY(p->radarSinRevisar());
    }
    qsizetype lecturas() { return entorno.servicio().registroDe(kTablero).size(); }
    int chat() const { return p->contadorDelChat().valor(); }
    int radar() const { return p->contadorDelRadar().valor(); }
    void empujar(Destino d) { pilaDe(p, d)->abrir(new QWidget, u"Atrás"_s); }
};

// A radar client that never reaches the service: it always has an unseen movement.
struct RadarDePrueba : tavia::radar::Radar {
    mutable int preguntas = 0;
    QCoro::Task<bool> haySinRevisar() const override {
        ++preguntas;
        co_return true;
    }
};

void volverAlPrograma() {
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
}

} // namespace

class PruebaPrincipal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void destinosYBarra();
    void enlaceAlAbrir();
    void enlaceDuranteLaMarcha_data();
    void enlaceDuranteLaMarcha();
    void pulsarLoQueSeVe_data();
    void pulsarLoQueSeVe();
    void visitasAlChat();
    void preguntaDesdeElInicio();
    void preguntaDesdeElInicioSinPermiso_data();
    void preguntaDesdeElInicioSinPermiso();
    void volverOAviso_data();
    void volverOAviso();
    void puntoSigueLaUltimaLectura_data();
    void puntoSigueLaUltimaLectura();
    void lecturaQueLlegaTardeSeDescarta();
    void tabulacionRecorreLaPaginaYLaBarra();
    void unClicEnLaBarraNoDejaAnillo();
    void atrasCierraLaPilaALaVista();
    void textoSeleccionable_data();
    void textoSeleccionable();
    void clienteDado();
    void datosSinGuardarSeDicenUnaVez();

private:
    // One window for the whole run: the program stays in the foreground, so showing a page never
    // counts as coming back to it.
    QWidget *_ventana = nullptr;
};

void PruebaPrincipal::initTestCase() {
    tavia::instalarLasRutas(tavia::Clientes{});
    _ventana = new QWidget;
    auto *capa = new QVBoxLayout(_ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    _ventana->resize(390, 844);
    _ventana->show();
    QVERIFY(QTest::qWaitForWindowActive(_ventana));
}

void PruebaPrincipal::cleanupTestCase() {
    delete _ventana;
}

void PruebaPrincipal::destinosYBarra() {
    QCOMPARE(tavia::texto(Destino::inicio), u"Destino.inicio"_s);
    QCOMPARE(tavia::texto(Destino::jurimetria), u"Destino.jurimetria"_s);
    QCOMPARE(tavia::texto(Destino::perfil), u"Destino.perfil"_s);

    Pagina t;
    t.abrir(_ventana);
    tavia::BarraInferior *b = barraDe(t.p);
    const QList<std::pair<Destino, QString>> esperadas{
        {Destino::inicio, u"Inicio"_s},       {Destino::chat, u"Asistente"_s},
        {Destino::compendio, u"Compendio"_s}, {Destino::normativa, u"Normativa"_s},
        {Destino::radar, u"Radar"_s},         {Destino::jurimetria, u"Jurimetría"_s}};
    int x = -1;
    for (const auto &[d, etiqueta] : esperadas) {
        auto *e = b->entrada(d);
        QVERIFY(e);
        QCOMPARE(e->etiqueta(), etiqueta);
        QVERIFY(e->height() >= 48);
        QVERIFY(e->x() > x); // left to right in this order
        x = e->x();
    }
    QVERIFY(!b->entrada(Destino::perfil));

    // A tap shows the destination; only the radar entry carries the dot.
    b->entrada(Destino::normativa)->pulsar();
    QCOMPARE(t.p->puesto(), Destino::normativa);
    QVERIFY(b->entrada(Destino::normativa)->elegida());
    QVERIFY(!b->entrada(Destino::inicio)->elegida());
    QVERIFY(b->entrada(Destino::radar)->conPunto());
    for (const auto &[d, etiqueta] : esperadas)
        QCOMPARE(b->entrada(d)->conPunto(), d == Destino::radar);

    // The account has no entry: none is marked while it is shown. A value outside the seven is ignored.
    t.p->ir(Destino::perfil);
    QCOMPARE(t.p->puesto(), Destino::perfil);
    for (const auto &[d, etiqueta] : esperadas)
        QVERIFY(!b->entrada(d)->elegida());
    t.p->ir(static_cast<Destino>(7));
    QCOMPARE(t.p->puesto(), Destino::perfil);
    QVERIFY(!t.p->abierto(static_cast<Destino>(7)));
}

void PruebaPrincipal::enlaceAlAbrir() {
    Pagina t;
    tavia::EnlaceDelRadar enlace;
    enlace.idJuicio = u"17230202400123"_s;
    tavia::enlacePendiente().poner(enlace);
    t.abrir(_ventana);
    QCOMPARE(t.p->puesto(), Destino::radar);
    QVERIFY(t.p->abierto(Destino::inicio));
    QVERIFY(t.p->abierto(Destino::radar));
    QVERIFY(pilaDe(t.p, Destino::inicio));
    QVERIFY(pilaDe(t.p, Destino::radar));
    QVERIFY(pilaDe(t.p, Destino::radar)->isVisible());
    QVERIFY(!t.p->abierto(Destino::chat));
    QVERIFY(barraDe(t.p)->entrada(Destino::radar)->elegida());
    // The radar's root takes the link and opens the case file over itself.
    QVERIFY(!tavia::enlacePendiente().valor());
    QTRY_COMPARE(pilaDe(t.p, Destino::radar)->actual()->objectName(), u"ExpedientePage"_s);
    QCOMPARE(t.radar(), 0);
}

void PruebaPrincipal::enlaceDuranteLaMarcha_data() {
    QTest::addColumn<bool>("alAbrir");    // the page was opened on a link, which built the board
    QTest::addColumn<bool>("radarAntes"); // the radar was visited, a page pushed on it
    QTest::addColumn<Destino>("visible"); // shown when the link arrives
    QTest::addColumn<int>("recargas");    // of the radar board
    QTest::newRow("chat, radar sin abrir") << false << false << Destino::chat << 0;
    QTest::newRow("chat, radar abierto") << false << true << Destino::chat << 1;
    QTest::newRow("radar a la vista") << false << true << Destino::radar << 0;
    QTest::newRow("jurimetria, abierta con un enlace") << true << false << Destino::jurimetria << 1;
}

void PruebaPrincipal::enlaceDuranteLaMarcha() {
    QFETCH(bool, alAbrir);
    QFETCH(bool, radarAntes);
    QFETCH(Destino, visible);
    QFETCH(int, recargas);
    Pagina t;
    if (alAbrir) {
        tavia::EnlaceDelRadar primero;
        primero.idJuicio = u"17230202400123"_s;
        tavia::enlacePendiente().poner(primero);
    }
    t.abrir(_ventana);
    if (alAbrir)
        QTRY_COMPARE(pilaDe(t.p, Destino::radar)->actual()->objectName(), u"ExpedientePage"_s);
    if (radarAntes) {
        t.p->ir(Destino::radar);
        t.empujar(Destino::radar);
        t.empujar(Destino::radar);
        QCOMPARE(pilaDe(t.p, Destino::radar)->paginas(), 3);
    }
    if (t.p->puesto() != visible)
        t.p->ir(visible);
    const int antes = t.radar();
    const qsizetype lecturas = t.lecturas();

    tavia::EnlaceDelRadar enlace;
    enlace.avisos = true;
    tavia::enlacePendiente().poner(enlace);

    QCOMPARE(t.p->puesto(), Destino::radar);
    QCOMPARE(pilaDe(t.p, Destino::radar)->paginas(), 1);
    QCOMPARE(t.radar() - antes, recargas);
    QCOMPARE(t.lecturas(), lecturas);
    // The main page leaves the link to the radar's root, which opens the alert settings.
    QTRY_VERIFY(!tavia::enlacePendiente().valor());
    QTRY_COMPARE(pilaDe(t.p, Destino::radar)->paginas(), 2);
    QCOMPARE(pilaDe(t.p, Destino::radar)->actual()->objectName(), u"AvisosPage"_s);

    // Emptying the slot is no link.
    tavia::enlacePendiente().poner(std::nullopt);
    QCOMPARE(t.p->puesto(), Destino::radar);
    QCOMPARE(t.radar() - antes, recargas);
}

void PruebaPrincipal::pulsarLoQueSeVe_data() {
    QTest::addColumn<Destino>("destino");
    QTest::newRow("chat") << Destino::chat;
    QTest::newRow("radar") << Destino::radar;
    QTest::newRow("normativa") << Destino::normativa;
}

void PruebaPrincipal::pulsarLoQueSeVe() {
    QFETCH(Destino, destino);
    Pagina t;
    t.abrir(_ventana);
    t.p->ir(destino);
    t.p->ir(Destino::inicio);
    t.p->ir(destino);
    t.empujar(destino);
    t.empujar(destino);
    QWidget *raiz = pilaDe(t.p, destino)->raiz();
    const int chat = t.chat(), radar = t.radar();
    const qsizetype lecturas = t.lecturas();

    barraDe(t.p)->entrada(destino)->pulsar();
    QCOMPARE(t.p->puesto(), destino);
    QCOMPARE(pilaDe(t.p, destino)->paginas(), 1);
    QCOMPARE(pilaDe(t.p, destino)->raiz(), raiz); // the same root page, kept alive
    QCOMPARE(t.chat(), chat);
    QCOMPARE(t.radar(), radar);
    QCOMPARE(t.lecturas(), lecturas);
}

void PruebaPrincipal::visitasAlChat() {
    Pagina t;
    t.abrir(_ventana);
    QVERIFY(!t.p->abierto(Destino::chat));
    QVERIFY(!pilaDe(t.p, Destino::chat));

    t.p->ir(Destino::chat);
    QVERIFY(pilaDe(t.p, Destino::chat));
    QWidget *raiz = pilaDe(t.p, Destino::chat)->raiz();
    t.empujar(Destino::chat);
    QCOMPARE(t.chat(), 0);

    t.p->ir(Destino::compendio);
    QVERIFY(!pilaDe(t.p, Destino::chat)->isVisible());
    t.p->ir(Destino::chat);
    QCOMPARE(t.chat(), 1);
    // The stack came back as it was left.
    QCOMPARE(pilaDe(t.p, Destino::chat)->raiz(), raiz);
    QCOMPARE(pilaDe(t.p, Destino::chat)->paginas(), 2);

    // The radar works alike: its first visit asks for nothing, the next one reloads it.
    t.p->ir(Destino::radar);
    QCOMPARE(t.radar(), 0);
    t.p->ir(Destino::inicio);
    t.p->ir(Destino::radar);
    QCOMPARE(t.radar(), 1);
    QCOMPARE(t.chat(), 1);
}

void PruebaPrincipal::preguntaDesdeElInicio() {
    Pagina t;
    t.abrir(_ventana);
    t.p->ir(Destino::chat);
    t.empujar(Destino::chat);
    t.p->ir(Destino::inicio);
    const int chat = t.chat();
    int avisos = 0;
    connect(&t.p->pregunta(), &tavia::PreguntaDelInicio::cambio, this, [&] {
        ++avisos;
        // The chat finds its own screen on top when it reads the question.
        QCOMPARE(pilaDe(t.p, Destino::chat)->paginas(), 1);
    });

    t.p->preguntarDesdeElInicio(u"¿Cuál es el plazo para apelar una sentencia laboral?"_s);
    // The chat takes the question at once (emptying the slot) and asks it in a new conversation.
    QCOMPARE(avisos, 2);
    QCOMPARE(t.p->pregunta().valor(), std::nullopt);
    auto *pagina = pilaDe(t.p, Destino::chat)->raiz()->findChild<tavia::chat::ChatPage *>();
    QVERIFY(pagina);
    QTRY_VERIFY(!pagina->turno().mensajes().isEmpty()); // once the consent is known
    QCOMPARE(pagina->turno().mensajes().first().texto,
             u"¿Cuál es el plazo para apelar una sentencia laboral?"_s);
    QCOMPARE(t.p->puesto(), Destino::chat);
    QCOMPARE(t.chat(), chat + 1);
}

// A question asked on the home page by a user who has not given the assistant their consent, then
// "Ahora no" or Esc at the consent sheet: it is not sent, and it waits in the chat's field.
void PruebaPrincipal::preguntaDesdeElInicioSinPermiso_data() {
    QTest::addColumn<bool>("conEsc"); // else "Ahora no"
    QTest::newRow("Ahora no") << false;
    QTest::newRow("Esc") << true;
}

void PruebaPrincipal::preguntaDesdeElInicioSinPermiso() {
    QFETCH(bool, conEsc);
    tavia::paraPruebas::reiniciarPermisoDeIa();
    Pagina t;
    (void)pruebas::esperar(tavia::chat::Chat{}.permiso()); // the fake loads its consents
    t.entorno.servicio().estado(u"chat"_s)["Permisos"].as_object()["ana.torres@torresasociados.ec"] = false;
    t.abrir(_ventana);
    const QString pregunta = u"¿Cuál es el plazo para apelar una sentencia laboral?"_s;
    t.p->preguntarDesdeElInicio(pregunta);
    QCOMPARE(t.p->puesto(), Destino::chat);
    QPointer<tavia::HojaDeDecision> hoja;
    QTRY_VERIFY((hoja = t.p->findChild<tavia::HojaDeDecision *>()) && hoja->isVisible());
    if (conEsc) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : hoja.data(),
                        Qt::Key_Escape);
    } else {
        QCOMPARE(hoja->botonSecundario()->etiqueta(), u"Ahora no"_s);
        hoja->botonSecundario()->pulsar();
    }
    auto *chat = pilaDe(t.p, Destino::chat)->raiz()->findChild<tavia::chat::ChatPage *>();
    QTRY_VERIFY(!chat->turno().enviando());
    QVERIFY(hoja.isNull() || hoja->cerrada());
    QVERIFY(chat->turno().mensajes().isEmpty());
    QCOMPARE(chat->campo()->text(), pregunta);
    QCOMPARE(t.entorno.servicio().registroDe(u"/api/chat/consultas"_s).size(), 0);
    tavia::paraPruebas::reiniciarPermisoDeIa();
}

void PruebaPrincipal::volverOAviso_data() {
    QTest::addColumn<bool>("aviso"); // the notice counter changes (else: the program comes back)
    QTest::addColumn<Destino>("visible");
    QTest::addColumn<bool>("radarAbierto");
    QTest::addColumn<int>("lecturas"); // board reads: by the page itself, or by the open board
    QTest::addColumn<int>("recargas"); // raises of the radar counter
    QTest::addColumn<int>("chat");     // raises of the chat counter
    QTest::newRow("vuelta en el inicio") << false << Destino::inicio << false << 1 << 0 << 0;
    QTest::newRow("vuelta en el chat") << false << Destino::chat << false << 1 << 0 << 1;
    QTest::newRow("vuelta, radar abierto") << false << Destino::inicio << true << 1 << 1 << 0;
    QTest::newRow("vuelta en el chat, radar abierto") << false << Destino::chat << true << 1 << 1 << 1;
    QTest::newRow("aviso, radar sin abrir") << true << Destino::chat << false << 1 << 0 << 0;
    QTest::newRow("aviso, radar abierto") << true << Destino::inicio << true << 1 << 1 << 0;
}

void PruebaPrincipal::volverOAviso() {
    QFETCH(bool, aviso);
    QFETCH(Destino, visible);
    QFETCH(bool, radarAbierto);
    QFETCH(int, lecturas);
    QFETCH(int, recargas);
    QFETCH(int, chat);
    Pagina t;
    t.abrir(_ventana);
    if (radarAbierto) {
        t.p->ir(Destino::radar);
        // The board's own first read has ended.
        QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
    }
    t.p->ir(visible);
    const int chat0 = t.chat(), radar0 = t.radar();
    const qsizetype lecturas0 = t.lecturas();

    // Another program had the foreground: that alone changes nothing.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(t.lecturas(), lecturas0);
    t.hay = false;
    if (aviso)
        tavia::avisoDelRadar().poner(tavia::avisoDelRadar().valor() + 1);
    else
        volverAlPrograma();

    QCOMPARE(t.radar() - radar0, recargas);
    QCOMPARE(t.chat() - chat0, chat);
    // The dot follows the answer: the page's own, or the one the board reports.
    QTRY_VERIFY(!t.p->radarSinRevisar());
    QTRY_COMPARE(t.lecturas() - lecturas0, lecturas);
}

void PruebaPrincipal::puntoSigueLaUltimaLectura_data() {
    QTest::addColumn<QString>("segunda"); // what the next check meets
    QTest::addColumn<bool>("punto");
    QTest::newRow("nada sin revisar") << u"no"_s << false;
    QTest::newRow("algo sin revisar") << u"si"_s << true;
    QTest::newRow("fallo: queda como estaba") << u"fallo"_s << true;
}

void PruebaPrincipal::puntoSigueLaUltimaLectura() {
    QFETCH(QString, segunda);
    QFETCH(bool, punto);
    Pagina t;
    t.abrir(_ventana);
    QVERIFY(barraDe(t.p)->entrada(Destino::radar)->conPunto());
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    t.hay = segunda == u"si"_s;
    t.falla = segunda == u"fallo"_s;
    pruebas::esperar(t.p->mirarElRadar());
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(t.p->radarSinRevisar(), punto);
    QCOMPARE(barraDe(t.p)->entrada(Destino::radar)->conPunto(), punto);
    QCOMPARE(lineas.size(), t.falla ? 1 : 0);

    // Once the board is open, its reads set the dot.
    t.p->ir(Destino::radar);
    t.p->alCambiarSinRevisar(!punto);
    QCOMPARE(barraDe(t.p)->entrada(Destino::radar)->conPunto(), !punto);
    t.p->alCambiarSinRevisar(!punto);
    QCOMPARE(t.p->radarSinRevisar(), !punto);
}

void PruebaPrincipal::lecturaQueLlegaTardeSeDescarta() {
    // Two checks in flight: the one that arrives last decides, whichever started first.
    Pagina t;
    t.abrir(_ventana);
    t.hay = false;
    t.retrasoMs = 300;
    auto lenta = t.p->mirarElRadar();
    QTRY_COMPARE(t.lecturas(), 2); // the fake has taken its answer
    t.hay = true;
    t.retrasoMs = 0;
    pruebas::esperar(t.p->mirarElRadar());
    QVERIFY(t.p->radarSinRevisar());
    pruebas::esperar(std::move(lenta));
    QVERIFY(!t.p->radarSinRevisar());

    // An answer that finds the page gone is dropped.
    t.retrasoMs = 200;
    auto huerfana = t.p->mirarElRadar();
    t.p.reset();
    pruebas::esperar(std::move(huerfana));
}

void PruebaPrincipal::tabulacionRecorreLaPaginaYLaBarra() {
    Pagina t;
    t.abrir(_ventana);
    auto *pagina = new QWidget;
    auto *capa = new QVBoxLayout(pagina);
    auto *primero = new QLineEdit(pagina);
    auto *segundo = new QLineEdit(pagina);
    capa->addWidget(primero);
    capa->addWidget(segundo);
    pilaDe(t.p, Destino::inicio)->abrir(pagina, u"Inicio"_s);
    segundo->setFocus();
    QTRY_VERIFY(segundo->hasFocus());
    // After the page's last field comes the bar, as one stop: its chosen entry.
    auto *barra = barraDe(t.p);
    QTest::keyClick(segundo, Qt::Key_Tab);
    QVERIFY(barra->entrada(Destino::inicio)->hasFocus());
    QVERIFY(barra->entrada(Destino::inicio)->conAnillo());
    // The arrows walk the bar, wrapping at its ends; Enter goes there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QVERIFY(barra->entrada(Destino::chat)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QVERIFY(barra->entrada(Destino::jurimetria)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QVERIFY(barra->entrada(Destino::inicio)->hasFocus());
    // From the bar, Tab goes round to the page's first field, never into a hidden page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(primero->hasFocus());
    QTest::keyClick(primero, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(barra->entrada(Destino::inicio)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(t.p->puesto(), Destino::chat);
    // The radar's dot, drawn only, is told to a screen reader.
    QVERIFY(t.p->radarSinRevisar());
    QCOMPARE(barra->entrada(Destino::radar)->accessibleDescription(), u"Hay novedades sin revisar"_s);
}

// After the keyboard reached the bar, a press of the pointer on another entry goes there and
// leaves no ring on the entry the keyboard was on, nor anywhere else.
void PruebaPrincipal::unClicEnLaBarraNoDejaAnillo() {
    Pagina t;
    t.abrir(_ventana);
    auto *barra = barraDe(t.p);
    barra->entrada(Destino::inicio)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    tavia::EntradaDeLaBarra *teclado = barra->entrada(Destino::chat);
    QVERIFY(teclado->conAnillo());
    QTest::mouseClick(barra->entrada(Destino::normativa), Qt::LeftButton);
    QCOMPARE(t.p->puesto(), Destino::normativa);
    QVERIFY(!teclado->conAnillo());
    QVERIFY(!pruebas::anilloALaVista(_ventana));
}

void PruebaPrincipal::atrasCierraLaPilaALaVista() {
    Pagina t;
    t.abrir(_ventana);
    t.empujar(Destino::inicio);
    t.p->ir(Destino::chat);
    t.empujar(Destino::chat);
    t.empujar(Destino::chat);

    QTest::keyClick(_ventana, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(pilaDe(t.p, Destino::chat)->paginas(), 2);
    QCOMPARE(pilaDe(t.p, Destino::inicio)->paginas(), 2);
    QTest::keyClick(_ventana, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(_ventana, Qt::Key_Left, Qt::AltModifier); // nothing left above the chat screen
    QCOMPARE(pilaDe(t.p, Destino::chat)->paginas(), 1);
    QCOMPARE(pilaDe(t.p, Destino::inicio)->paginas(), 2);
    QCOMPARE(t.p->puesto(), Destino::chat);
}

void PruebaPrincipal::textoSeleccionable_data() {
    QTest::addColumn<Destino>("destino");
    QTest::addColumn<bool>("seleccionable");
    QTest::newRow("inicio") << Destino::inicio << false;
    QTest::newRow("chat") << Destino::chat << true;
    QTest::newRow("compendio") << Destino::compendio << false;
    QTest::newRow("normativa") << Destino::normativa << true;
    QTest::newRow("radar") << Destino::radar << true;
    QTest::newRow("jurimetria") << Destino::jurimetria << false;
    QTest::newRow("perfil") << Destino::perfil << false;
}

void PruebaPrincipal::textoSeleccionable() {
    QFETCH(Destino, destino);
    QFETCH(bool, seleccionable);
    Pagina t;
    t.abrir(_ventana);
    t.p->ir(destino);
    QWidget *raiz = pilaDe(t.p, destino)->raiz();
    QCOMPARE(tavia::ZonaSeleccionable::en(raiz), seleccionable);
    QCOMPARE(bool(raiz->findChild<tavia::SeleccionEntreBloques *>()), seleccionable);

    // Texts that the root page shows later follow the region; a tap target keeps its press.
    auto *suelto = new QLabel(u"Juicio 17230-2024-00123"_s, raiz);
    auto *boton = new tavia::Pulsable(
        new QLabel(u"Abrir"_s), [] {}, u"Abrir"_s, 44, raiz);
    suelto->show();
    boton->show();
    auto *enBoton = qobject_cast<QLabel *>(boton->hijo());
    QCOMPARE(bool(suelto->textInteractionFlags() & Qt::TextSelectableByMouse), seleccionable);
    QVERIFY(!(enBoton->textInteractionFlags() & Qt::TextSelectableByMouse));

    // Pages pushed over the root lie outside the region.
    auto *encima = new QWidget;
    pilaDe(t.p, destino)->abrir(encima, u"Atrás"_s);
    QVERIFY(!tavia::ZonaSeleccionable::en(encima));
}

QTEST_MAIN(PruebaPrincipal)
// The page asks the radar client it was given, not one of its own.
void PruebaPrincipal::clienteDado() {
    Pagina pg;
    pg.hay = false;
    const RadarDePrueba radar;
    pg.abrir(_ventana, Destino::inicio, tavia::Clientes{.radar = radar});
    QCOMPARE(radar.preguntas, 1);
    QCOMPARE(pg.lecturas(), 0);
}

// A sign-in whose log-in data the store refused: the first main page says so, once.
void PruebaPrincipal::datosSinGuardarSeDicenUnaVez() {
    Pagina pg;
    dynamic_cast<svc::AlmacenEnMemoria &>(pg.sesion.credenciales.almacen()).fallarAlEscribir = true;
    QVERIFY(!pruebas::esperar(pg.sesion.entrar(u"ana.torres@torresasociados.ec"_s, u"Clave.2024"_s, 310)));
    pg.abrir(_ventana);
    QTRY_VERIFY(pg.p->findChild<tavia::Hoja *>());
    QStringList textos;
    for (auto *t : pg.p->findChild<tavia::Hoja *>()->findChildren<tavia::Texto *>())
        textos.append(t->texto());
    QVERIFY2(textos.contains(tavia::kDatosSinGuardar), qPrintable(textos.join(u" | "_s)));
    pg.p.reset();
    pg.abrir(_ventana);
    QTest::qWait(20);
    QVERIFY(!pg.p->findChild<tavia::Hoja *>());
}

#include "prueba_principal.moc"
