// Long answers in the real chat page (as bench_turno builds it, at the desktop size), with a chat
// client held in memory in place of the service, so that only the page's own work is timed. Three
// answers of about 10 KB, 100 KB and 1 MB of UTF-8, each a run of the same ~2.6 KB of legal markdown
// (three paragraphs, two headings, a numbered list, a three-row table, citations of articles and
// cases) with the service's verified links for every citation, are:
//  - streamed into a new conversation in pieces of 2.5 KB, one per event of the turn, through the
//    path a live turn takes (the turn's follow, the page, the answer's view); with reduced motion,
//    so that each piece is drawn whole as it comes;
//  - put into the page by the reload that ends that turn (the answer made anew with its links);
//  - reopened from the history, in a conversation opened after another one.
// Each is timed as the window's thread's own processor time over every event it handles from the
// step's start until the answer is drawn complete and painted; the floor is the same text laid
// out once in a detached document at the answer's width (bench::maquetarEntero), best of three.
// Goals, all in this run:
//  - the reload and the reopening of each size cost at most 3 times its floor;
//  - 100 KB / 10 KB and 1 MB / 100 KB at most 12 times each (the cost grows with the text);
//  - one streamed piece of the 1 MB answer costs at most twice one of the 100 KB answer;
//  - no single event the window's thread handles while any of them is drawn costs more than the
//    floor of 10 KB (an event, not a turn of the loop: a build in parts posts its next part at once,
//    and the loop may handle many before it waits);
//  - with the 1 MB answer shown, a step of a window resize and a Page Down step cost at most twice
//    what they cost with the 100 KB answer.
// The sizes are taken in turns (10 KB, 100 KB, 1 MB, and again), and every figure is the median over
// the turns of each turn's own, so that a spell of a slower processor moves no verdict.
#include "comun.h"

#include "chat_page.h"
#include "chat_respuesta.h"
#include "lista_del_chat.h"
#include "texto_de_tavia.h"

#include "piezas/destinos.h"
#include "plataforma/apariencia.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <sched.h>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

constexpr double kMetaFinal = 3.0;
constexpr double kMetaCrecimiento = 12.0;
constexpr double kMetaPieza = 2.0;
constexpr double kMetaCuadro = 1.0;
constexpr double kMetaPaso = 2.0;
constexpr int kTurnos = 3;
constexpr qsizetype kPieza = 2500;
constexpr int kPasos = 12;

// Runs the event loop until `listo` holds or `ms` pass.
bool esperar(const std::function<bool()> &listo, int ms) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return listo();
}

// The window's thread's processor time per turn of its event loop over one step.
class Aplicacion : public bench::AplicacionPorCuadros {
public:
    using AplicacionPorCuadros::AplicacionPorCuadros;

    void empezar() {
        cuadros.clear();
        cuadrosEnElReloj.clear();
        entregaMasLarga = 0;
        _hilo = 0;
        _reloj = 0;
        midiendo = true;
    }
    // The step's whole time; its frames stay in `cuadros`.
    qint64 terminar() {
        if (_hilo > 0)
            cuadros.append(std::exchange(_hilo, 0));
        midiendo = false;
        qint64 s = 0;
        for (qint64 c : cuadros)
            s += c;
        return s;
    }
};

// ---- The answers ----

struct Cita {
    QString texto;
    QString tipo;
    QString norma;
    QString numero;
    QString causa;
};

// Citations a lawyer's answers keep coming back to: a few articles of two codes, and rulings.
QList<Cita> citas() {
    QList<Cita> r;
    for (const int a : {185, 188, 169, 172, 42, 95, 97, 216})
        r.append({u"art. %1 del Código del Trabajo"_s.arg(a),
                  u"articulo"_s,
                  u"codigo-del-trabajo"_s,
                  QString::number(a),
                  {}});
    for (const int a : {76, 82, 169})
        r.append({u"art. %1 de la Constitución"_s.arg(a),
                  u"articulo"_s,
                  u"constitucion"_s,
                  QString::number(a),
                  {}});
    for (const qint64 c :
         {17731201801234LL, 9332201900456LL, 17230201704567LL, 1283201600321LL, 17811201900789LL})
        r.append({QString::number(c).rightJustified(14, u'0'),
                  u"causa"_s,
                  {},
                  {},
                  QString::number(c).rightJustified(14, u'0')});
    return r;
}

// One unit of an answer, the i-th.
QString unidad(int i, const QList<Cita> &c) {
    const auto cita = [&](int k) { return c[(i * 3 + k) % c.size()].texto; };
    return u"## Despido intempestivo: criterio %1\n\n"
           u"Según el %2, el empleador que despida intempestivamente al trabajador deberá pagarle una "
           u"indemnización que depende del tiempo de servicio. La Corte Nacional de Justicia, en la causa "
           u"%3, sostuvo que el despido puede probarse con cualquier medio admitido por la ley, incluida la "
           u"declaración de testigos, y que la carga de la prueba recae en quien lo alega.\n\n"
           u"### Lo que dice la jurisprudencia\n\n"
           u"A ello se suma la bonificación por desahucio del %4, equivalente al veinticinco por ciento de "
           u"la "
           u"última remuneración mensual por cada año de servicio. La **Sala de lo Laboral** ha reiterado el "
           u"criterio en la causa %5, donde además precisó el cálculo de los intereses y la forma de "
           u"*liquidar* "
           u"las remuneraciones pendientes.\n\n"
           u"1. Reunir los roles de pago, el contrato y el aviso de salida antes de presentar la demanda.\n"
           u"2. Calcular la indemnización del %6 sobre la última remuneración completa.\n"
           u"3. Presentar la demanda antes de que corra el plazo de prescripción desde la terminación.\n\n"
           u"| Causa | Fecha | Resultado |\n|---|---|---|\n"
           u"| %7 | 30/06/2021 | Casa |\n| %8 | 12/03/2020 | No casa |\n| %9 | 05/11/2019 | Casa |\n\n"
           u"Conviene recordar que el %10 reconoce el derecho a la seguridad jurídica, y que los jueces "
           u"deben "
           u"motivar sus decisiones con las normas y los precedentes aplicables al caso concreto, como lo "
           u"exige "
           u"la jurisprudencia constante de la Corte.\n\n"_s.arg(i + 1)
               .arg(cita(0), cita(12), cita(1), cita(13), cita(2), cita(11), cita(14), cita(15), cita(9));
}

struct Respuesta {
    QString texto;
    QList<EnlaceComprobado> enlaces;
};

// An answer of about `bytes` of UTF-8 and its verified links, every occurrence of each citation.
Respuesta respuestaDe(qint64 bytes) {
    const QList<Cita> c = citas();
    Respuesta r;
    for (qint64 utf8 = 0, i = 0; utf8 < bytes; ++i) {
        const QString u = unidad(int(i), c);
        utf8 += u.toUtf8().size();
        r.texto += u;
    }
    for (const Cita &cita : c) {
        EnlaceComprobado e;
        e.cita = cita.texto;
        e.tipo = cita.tipo;
        if (!cita.norma.isEmpty())
            e.norma = cita.norma, e.numero = cita.numero;
        if (!cita.causa.isEmpty())
            e.causa = cita.causa;
        for (qsizetype p = r.texto.indexOf(cita.texto); p >= 0; p = r.texto.indexOf(cita.texto, p + 1))
            e.posiciones.append({p, p + cita.texto.size()});
        if (!e.posiciones.isEmpty())
            r.enlaces.append(e);
    }
    return r;
}

// ---- The service, held in memory ----

// Conversations of one question and its answer each. A question is answered with the answer set
// before it is asked, one event of kPieza characters per request, the next request answered a
// moment later; its conversation then holds it complete.
class ChatEnMemoria : public Chat {
public:
    Respuesta siguiente;
    mutable int eventosPedidos = 0;
    mutable bool releida = false;

    QCoro::Task<QList<ChatConversacion>> conversaciones() const override {
        QList<ChatConversacion> r;
        for (const auto &[id, respuesta] : _guardadas) {
            ChatConversacion c;
            c.id = id;
            c.titulo = u"Consulta %1"_s.arg(id);
            c.actividad = c.creacion = QDateTime::currentDateTime();
            r.prepend(c);
        }
        co_return r;
    }
    QCoro::Task<std::optional<ChatConversacionAbierta>> conversacion(qint64 id) const override {
        releida = true;
        // A moment later, as over the network: the reload runs in turns of its own.
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        const auto it = _guardadas.find(id);
        if (it == _guardadas.end())
            co_return std::nullopt;
        ChatConversacionAbierta a;
        a.id = id;
        a.titulo = u"Consulta %1"_s.arg(id);
        ChatMensaje p;
        p.id = idDelMensaje(u"p", id, id);
        p.quien = ChatQuien::abogado;
        p.texto = u"¿Cuál es la indemnización por despido intempestivo?"_s;
        ChatMensaje m;
        m.id = idDelMensaje(u"r", id, id);
        m.quien = ChatQuien::tavia;
        m.estado = EstadoDelTurno::listo;
        m.texto = it->second.texto;
        m.enlaces = it->second.enlaces;
        m.idConversacionTurno = id;
        a.mensajes = {p, m};
        co_return a;
    }
    QCoro::Task<QList<ChatEvento>> eventos(qint64 c, qint64, qint64 desde) const override {
        ++eventosPedidos;
        // As a service whose events come apart in time: the window draws each before the next.
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        const QString &t = _guardadas.at(c).texto;
        const qsizetype inicio = desde * kPieza;
        QList<ChatEvento> r;
        if (inicio < t.size())
            r.append({desde + 1, u"texto"_s, t.mid(inicio, kPieza), std::nullopt});
        else
            r.append({desde + 1, u"fin"_s, std::nullopt, std::nullopt});
        co_return r;
    }
    QCoro::Task<ChatAceptada> preguntar(QString, std::optional<qint64>) const override {
        const qint64 id = ++_ultima;
        _guardadas[id] = siguiente;
        ChatAceptada a;
        a.aceptada = true;
        a.idConversacion = id;
        a.idConversacionTurno = id;
        co_return a;
    }
    QCoro::Task<std::optional<bool>> permiso() const override { co_return true; }
    QCoro::Task<std::optional<qint64>> paginasDelInforme(qint64, qint64) const override {
        co_return std::nullopt;
    }

private:
    mutable std::map<qint64, Respuesta> _guardadas;
    mutable qint64 _ultima = 0;
};

// ---- The figures of one size in one turn ----

struct Figuras {
    qint64 piso = 0;          // the text laid out once
    qint64 pieza = 0;         // a streamed piece, on average
    qint64 recarga = 0;       // the reload that ends the turn
    qint64 reabrir = 0;       // reopening from the history
    qint64 cuadro = 0;        // the longest turn of the event loop in all of them
    qint64 redimensionar = 0; // a resize step, on average
    qint64 avanzar = 0;       // a Page Down step, on average
};

struct Banco {
    Aplicacion &app;
    ChatEnMemoria &cliente;
    ChatPage &pagina;
    int ancho = 0;

    const ChatRespuesta *respuesta() const {
        const QList<ChatMensaje> &m = pagina.turno().mensajes();
        return m.size() == 2 ? pagina.respuesta(m.last().id) : nullptr;
    }
    // The answer is shown whole, its blocks made and painted.
    bool completa(const QString &texto) const {
        const ChatRespuesta *r = respuesta();
        return r && !pagina.turno().respondiendo() && r->texto()->configuracion().texto == texto &&
               !r->texto()->configuracion().escribiendo && !r->revelando();
    }
    void asentar() {
        bench::pintarLoPendiente();
        esperar([] { return false; }, 20);
    }

    Figuras medir(const Respuesta &r, qint64 idAnterior, qint64 &id) {
        Figuras f;
        const Estilo parrafo = Letra::manrope(15, {.alto = 1.75});
        f.piso = bench::mejorDelHilo(3, [&] { bench::maquetarEntero(r.texto, parrafo.fuente, ancho); });
        qint64 mayor = 0;

        // Streamed, then reloaded as the turn ends.
        pagina.turno().nueva();
        asentar();
        cliente.siguiente = r;
        cliente.eventosPedidos = 0;
        cliente.releida = false;
        app.empezar();
        pagina.turno().enviar(u"¿Cuál es la indemnización por despido intempestivo?"_s);
        if (!esperar([&] { return cliente.releida; }, 600000))
            std::abort();
        const qint64 flujo = app.terminar();
        mayor = std::max(mayor, app.entregaMasLarga);
        f.pieza = flujo / std::max(1, cliente.eventosPedidos - 1);
        app.empezar();
        if (!esperar([&] { return completa(r.texto); }, 600000))
            std::abort();
        bench::pintarLoPendiente();
        f.recarga = app.terminar();
        mayor = std::max(mayor, app.entregaMasLarga);
        id = *pagina.turno().idConversacion();

        // Reopened from the history, after another conversation.
        pagina.turno().abrir(idAnterior);
        esperar([&] { return pagina.turno().idConversacion() == idAnterior && !pagina.turno().abriendo(); },
                600000);
        asentar();
        app.empezar();
        pagina.turno().abrir(id);
        if (!esperar([&] { return pagina.turno().idConversacion() == id && completa(r.texto); }, 600000))
            std::abort();
        bench::pintarLoPendiente();
        f.reabrir = app.terminar();
        mayor = std::max(mayor, app.entregaMasLarga);
        f.cuadro = mayor;
        asentar();

        // Page Down from the top, each step painted.
        QScrollBar *barra = pagina.lista()->verticalScrollBar();
        barra->triggerAction(QAbstractSlider::SliderToMinimum);
        asentar();
        std::vector<qint64> pasos;
        for (int i = 0; i < kPasos; ++i) {
            const qint64 antes = bench::tiempoDelHilo();
            barra->triggerAction(QAbstractSlider::SliderPageStepAdd);
            bench::pintarLoPendiente();
            pasos.push_back(bench::tiempoDelHilo() - antes);
        }
        f.avanzar = bench::mediana(pasos);

        // A window made narrower step by step, each width a new one for the answer.
        QWidget &ventana = *pagina.window();
        const QSize tamano = ventana.size();
        ventana.resize(700, tamano.height());
        asentar();
        pasos.clear();
        for (int i = 1; i <= kPasos; ++i) {
            const qint64 antes = bench::tiempoDelHilo();
            ventana.resize(700 - 8 * i, tamano.height());
            bench::pintarLoPendiente();
            QCoreApplication::sendPostedEvents();
            pasos.push_back(bench::tiempoDelHilo() - antes);
        }
        f.redimensionar = bench::mediana(pasos);
        ventana.resize(tamano);
        asentar();
        return f;
    }
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    Aplicacion app(argc, argv);
    app.vigilar();
    plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
    instalarAspecto(app);
    QTemporaryDir ajustes;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ajustes.path());

    ChatEnMemoria cliente;
    PreguntaDelInicio pregunta;
    Contador vuelta;
    auto pagina = std::make_unique<ChatPage>(
        cliente, pregunta, vuelta, [] {}, u"Ana Torres"_s);
    pagina->setAttribute(Qt::WA_DontShowOnScreen);
    pagina->resize(bench::kEscritorio);
    pagina->show();
    esperar([] { return false; }, 300);
    bench::fijarEnElProcesador(sched_getcpu());

    // A first conversation, to open before each reopening.
    cliente.siguiente = respuestaDe(2000);
    pagina->turno().enviar(u"Una consulta corta"_s);
    if (!esperar([&] { return !pagina->turno().respondiendo() && pagina->turno().idConversacion(); }, 60000))
        return 1;
    const qint64 primera = *pagina->turno().idConversacion();

    // The smallest size, in bytes, is the first argument; the others are ten and a hundred times it.
    const qint64 base = argc > 1 ? std::max<qint64>(1000, QByteArray(argv[1]).toLongLong()) : 10'000;
    const QList<qint64> tamanos{base, base * 10, base * 100};
    Banco banco{app, cliente, *pagina, 0};
    std::map<qint64, Respuesta> respuestas;
    for (const qint64 t : tamanos)
        respuestas[t] = respuestaDe(t);
    std::map<qint64, std::vector<Figuras>> figuras;
    for (int turno = 0; turno < kTurnos; ++turno)
        for (const qint64 t : tamanos) {
            // The answer's width, as the page lays it out at the desktop size.
            if (banco.ancho == 0) {
                pagina->turno().nueva();
                cliente.siguiente = respuestaDe(500);
                pagina->turno().enviar(u"Otra consulta corta"_s);
                esperar([&] { return banco.completa(cliente.siguiente.texto); }, 60000);
                banco.ancho = banco.respuesta()->texto()->width();
            }
            qint64 id = 0;
            figuras[t].push_back(banco.medir(respuestas[t], primera, id));
        }

    const auto mediana = [&](qint64 t, qint64 Figuras::*f) {
        std::vector<qint64> v;
        for (const Figuras &x : figuras[t])
            v.push_back(x.*f);
        return bench::mediana(v);
    };
    const auto nombre = [](qint64 t) {
        return t >= 1'000'000 ? u"%1 MB"_s.arg(double(t) / 1e6) : u"%1 KB"_s.arg(t / 1000);
    };
    std::printf("respuesta larga: ancho %d px, piezas de %lld caracteres, %d turnos\n", banco.ancho,
                static_cast<long long>(kPieza), kTurnos);
    for (const qint64 t : tamanos) {
        const qint64 piso = mediana(t, &Figuras::piso);
        const QByteArray n = nombre(t).toUtf8();
        bench::informar(QByteArray("recarga tras el turno, " + n + " / maquetar el texto entero").constData(),
                        mediana(t, &Figuras::recarga), piso, kMetaFinal);
        bench::informar(
            QByteArray("reabrir desde el historial, " + n + " / maquetar el texto entero").constData(),
            mediana(t, &Figuras::reabrir), piso, kMetaFinal);
    }
    for (size_t i = 1; i < size_t(tamanos.size()); ++i) {
        const qint64 a = tamanos[qsizetype(i - 1)];
        const qint64 b = tamanos[qsizetype(i)];
        const QByteArray n = (nombre(b) + u" / "_s + nombre(a)).toUtf8();
        bench::informar(QByteArray("recarga tras el turno, " + n).constData(), mediana(b, &Figuras::recarga),
                        mediana(a, &Figuras::recarga), kMetaCrecimiento);
        bench::informar(QByteArray("reabrir desde el historial, " + n).constData(),
                        mediana(b, &Figuras::reabrir), mediana(a, &Figuras::reabrir), kMetaCrecimiento);
    }
    const qint64 x1 = tamanos[0], x10 = tamanos[1], x100 = tamanos[2];
    const QByteArray grandes = (nombre(x100) + u" / "_s + nombre(x10)).toUtf8();
    bench::informar(QByteArray("una pieza del flujo, " + grandes).constData(), mediana(x100, &Figuras::pieza),
                    mediana(x10, &Figuras::pieza), kMetaPieza);
    qint64 cuadro = 0;
    for (const qint64 t : tamanos)
        cuadro = std::max(cuadro, mediana(t, &Figuras::cuadro));
    bench::informar(QByteArray("evento más largo / maquetar " + nombre(x1).toUtf8()).constData(), cuadro,
                    mediana(x1, &Figuras::piso), kMetaCuadro);
    bench::informar(QByteArray("paso de redimensionar, " + grandes).constData(),
                    mediana(x100, &Figuras::redimensionar), mediana(x10, &Figuras::redimensionar), kMetaPaso);
    bench::informar(QByteArray("paso de Av Pág, " + grandes).constData(), mediana(x100, &Figuras::avanzar),
                    mediana(x10, &Figuras::avanzar), kMetaPaso);
    pagina.reset();
    return bench::resultado();
}
