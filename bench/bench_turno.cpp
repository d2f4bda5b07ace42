// A whole turn in the real chat page: the fake service's long script (about 1,500 words with two
// tables, 20 events a second) is asked, followed and revealed word by word while the main thread's
// work in each turn of its event loop (a frame) is timed. The fake runs on a thread of its own, so
// its work is not counted.
// The floor is laying out the whole final text once in a detached QTextDocument: at the 95th
// percentile a frame should cost at most a fifth of it, and none more than twice it. Frames and
// floor are timed as the main thread's own processor time: on a shared machine the wall time of a
// single frame also holds whatever other processes ran meanwhile, which a best-of floor does not.
// The wall times are printed beside.
// The turn is taken five times, each in a new conversation, and each frame figure is the median
// over the turns of each turn's own: its 95th percentile frame, its longest frame. A longest frame
// is one frame in some five thousand: a stall that comes with every answer is in every turn's, and
// so in their median, while one the machine put into a single turn is not. The processor of a
// virtual machine changes speed, by as much as twice, from one tenth of a second to the next: a
// turn's frames run through many such spells, while a best-of floor lasts a few milliseconds and
// takes the speed of one spell, which moved the ratio as much (1.1 to 1.9 for the longest frame in
// three runs of one turn each). So after each turn the floor is taken at several moments a tenth
// of a second apart, each the best of three layouts, and the floor is the median of them all.
// Then 20 conversations are opened one after another: resident memory after the 20th should stay
// within 5 % of what it was after the 2nd.
#include "comun.h"

#include "chat_page.h"
#include "chat_respuesta.h"

#include "common/para_pruebas.h"
#include "piezas/destinos.h"
#include "plataforma/apariencia.h"
#include "security/session.h"
#include "servicio.h"
#include "tema/letra.h"
#include "tema/tema.h"
#include "utilities/ajustes_del_servicio.h"
#include "utilities/http_client_api.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sched.h>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

constexpr double kMetaP95 = 0.2;
constexpr double kMetaMaximo = 2.0;
constexpr double kMetaMemoria = 1.05;
// Turns of the long answer, each followed by its floor.
constexpr int kTurnos = 5;
// Moments after each turn at which the floor is taken, and the time between them.
constexpr int kMomentosDelPiso = 5;
constexpr int kEntreMomentosMs = 100;
constexpr int kConversaciones = 20;
constexpr int kAnchoDelTexto = 680; // the chat's column on a desktop, less the isotype
const QString kUsuario = u"ana.torres@torresasociados.ec"_s;

qint64 percentil95(QList<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[qsizetype(double(v.size() - 1) * 0.95)];
}

// Runs `f` on the fake's thread and waits for it.
template <typename F> void enElServicio(QObject *ancla, F f) {
    QMetaObject::invokeMethod(ancla, std::move(f), Qt::BlockingQueuedConnection);
}

// Runs the event loop, blocking between events as the program does, until `listo` holds.
bool esperar(const std::function<bool()> &listo, int ms) {
    QElapsedTimer t;
    t.start();
    QEventLoop bucle;
    QTimer mirar;
    mirar.setInterval(50);
    QObject::connect(&mirar, &QTimer::timeout, &bucle, [&] {
        if (listo() || t.elapsed() > ms)
            bucle.quit();
    });
    mirar.start();
    if (!listo())
        bucle.exec();
    return listo();
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::AplicacionPorCuadros app(argc, argv);
    app.vigilar();
    plataforma::Apariencia::instancia().forzarMenosMovimiento(false);
    instalarAspecto(app);
    QTemporaryDir ajustes;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ajustes.path());

    // The fake service, on its own thread.
    QThread hilo;
    hilo.start();
    QObject ancla;
    ancla.moveToThread(&hilo);
    std::unique_ptr<prueba::ServicioDePrueba> servicio;
    svc::AjustesDelServicio a;
    QString api;
    QString token;
    enElServicio(&ancla, [&] {
        servicio = std::make_unique<prueba::ServicioDePrueba>();
        if (!servicio->escuchar())
            std::abort();
        a.directorio = servicio->baseDirectorio();
        a.codigoDeValidacion = servicio->codigoDeValidacion();
        a.clientSecret = servicio->clientSecret();
        a.sitio = servicio->baseSitio();
        api = servicio->baseApi();
        token = servicio->emitirToken(kUsuario, 0);
    });
    svc::paraPruebas::fijarAjustes(a);
    svc::HttpClientApi::setIdentidad(u"tavia-app"_s, a.clientSecret);
    svc::HttpClientApi::enlazar(api);
    svc::Session::current().authToken = token;
    svc::Session::current().user.logonName = kUsuario;

    chat::Chat cliente;
    PreguntaDelInicio pregunta;
    Contador vuelta;
    auto pagina = std::make_unique<chat::ChatPage>(
        cliente, pregunta, vuelta, [] {}, u"Ana Torres"_s);
    pagina->setAttribute(Qt::WA_DontShowOnScreen);
    pagina->resize(1280, 832);
    pagina->show();
    if (!esperar([&] { return !pagina->turno().conversaciones().isEmpty(); }, 10000))
        return 1;
    enElServicio(&ancla, [&] {
        auto &estado = servicio->estado(u"chat"_s);
        estado["Escala"] = 1.0;
        estado["GuionSiguiente"] = prueba::texto(u"extenso"_s);
    });

    // The turns, each timed from the question to the last word shown and followed by its floor, on
    // one processor. The threads the page needs (the network's, the fake's) exist by now and are
    // left free to run on the others.
    bench::fijarEnElProcesador(sched_getcpu());
    const Estilo parrafo = Letra::manrope(15, {.alto = 1.75});
    std::vector<qint64> pisos, p95s, maximos, p95sEnElReloj, maximosEnElReloj;
    qsizetype palabras = 0;
    qsizetype cuadros = 0;
    for (int turno = 0; turno < kTurnos; ++turno) {
        if (turno > 0) {
            // A new conversation, and what went with the last one's views gone before the question.
            pagina->turno().nueva();
            esperar([] { return false; }, 300);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        app.cuadros.clear();
        app.cuadrosEnElReloj.clear();
        app.midiendo = true;
        pagina->turno().enviar(u"¿Cuál es la indemnización por despido intempestivo?"_s);
        const auto revelada = [&] {
            if (pagina->turno().respondiendo() || pagina->turno().mensajes().size() < 2)
                return false;
            const chat::ChatRespuesta *r = pagina->respuesta(pagina->turno().mensajes().last().id);
            return r && !r->revelando();
        };
        if (!esperar(revelada, 120000))
            return 1;
        app.midiendo = false;
        if (app.cuadros.isEmpty())
            return 1;
        const QString texto = pagina->turno().mensajes().last().texto;
        const auto maquetar = [&] { bench::maquetarEntero(texto, parrafo.fuente, kAnchoDelTexto); };
        for (int momento = 0; momento < kMomentosDelPiso; ++momento) {
            esperar([] { return false; }, kEntreMomentosMs);
            pisos.push_back(bench::mejorDelHilo(3, maquetar));
        }
        p95s.push_back(percentil95(app.cuadros));
        maximos.push_back(*std::max_element(app.cuadros.cbegin(), app.cuadros.cend()));
        p95sEnElReloj.push_back(percentil95(app.cuadrosEnElReloj));
        maximosEnElReloj.push_back(
            *std::max_element(app.cuadrosEnElReloj.cbegin(), app.cuadrosEnElReloj.cend()));
        palabras = texto.split(u' ', Qt::SkipEmptyParts).size();
        cuadros += app.cuadros.size();
    }

    const qint64 piso = bench::mediana(pisos);
    std::printf("turno: %lld palabras, %d turnos, %lld cuadros por turno\n", static_cast<long long>(palabras),
                kTurnos, static_cast<long long>(cuadros / kTurnos));
    const auto informar = [piso](const char *nombre, qint64 medido, qint64 enElReloj, double meta) {
        char detalle[128];
        std::snprintf(detalle, sizeof detalle, "[medido %.3f ms, piso %.3f ms; en el reloj %.3f ms]",
                      double(medido) / 1e6, double(piso) / 1e6, double(enElReloj) / 1e6);
        bench::cifra(nombre, double(medido) / double(piso), meta, "x", detalle);
    };
    informar("turno en la página: cuadro p95 / maquetar el texto entero", bench::mediana(p95s),
             bench::mediana(p95sEnElReloj), kMetaP95);
    informar("turno en la página: cuadro más largo / maquetar el texto entero", bench::mediana(maximos),
             bench::mediana(maximosEnElReloj), kMetaMaximo);

    // Twenty conversations, then each opened in turn.
    enElServicio(&ancla, [&] {
        auto &estado = servicio->estado(u"chat"_s);
        estado["Escala"] = 0.02;
        estado["GuionSiguiente"] = prueba::texto(u"completo"_s);
    });
    QList<qint64> ids;
    for (int i = 0; i < kConversaciones; ++i) {
        pagina->turno().nueva();
        pagina->turno().enviar(u"Consulta número %1 sobre el despido"_s.arg(i + 1));
        const auto respondida = [&] {
            const chat::TurnoDelChat &t = pagina->turno();
            return !t.enviando() && !t.respondiendo() && t.mensajes().size() == 2;
        };
        if (!esperar(respondida, 30000) || !pagina->turno().idConversacion())
            return 1;
        ids.append(*pagina->turno().idConversacion());
    }
    qint64 trasLaSegunda = 0;
    qint64 trasLaUltima = 0;
    for (int i = 0; i < ids.size(); ++i) {
        pagina->turno().abrir(ids[i]);
        if (!esperar(
                [&] {
                    return pagina->turno().idConversacion() == ids[i] &&
                           pagina->turno().mensajes().size() == 2;
                },
                10000))
            return 1;
        // Let the views settle: their sources, their layout and what went with the last conversation.
        esperar([] { return false; }, 300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (i == 1)
            trasLaSegunda = bench::rssKb();
        if (i == ids.size() - 1)
            trasLaUltima = bench::rssKb();
    }
    const double razonMemoria = double(trasLaUltima) / double(std::max<qint64>(1, trasLaSegunda));
    char detalle[96];
    std::snprintf(detalle, sizeof detalle, "[%lld kB / %lld kB]", static_cast<long long>(trasLaUltima),
                  static_cast<long long>(trasLaSegunda));
    bench::cifra("memoria residente tras la última conversación / tras la 2.ª", razonMemoria, kMetaMemoria,
                 "x", detalle);

    pagina.reset();
    esperar([] { return false; }, 200);
    enElServicio(&ancla, [&] { servicio.reset(); });
    hilo.quit();
    hilo.wait();
    return bench::resultado();
}
