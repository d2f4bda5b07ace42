#include "entorno.h"
#include "para_pruebas.h"
#include "turno_del_chat.h"

#include "common/para_pruebas.h"
#include "utilities/request_timeout.h"

#include <QTest>
#include <QUrlQuery>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavia::chat;

namespace {

const QString ana = u"ana.torres@torresasociados.ec"_s; // consented
const QString luis = u"luis.mera@meraycia.ec"_s;        // consent withdrawn on the service
const QString pedro = u"pedro.salazar@gmail.com"_s;     // consented, but no access to the assistant
constexpr int kTope = 20000;                            // ms a whole turn may take on a busy machine

// A gate whose answers the test gives; it can hold its answer until released.
class PuertaDePrueba : public QObject, public PuertaDelPermiso {
    Q_OBJECT
public:
    QList<bool> respuestas; // in order; true once they run out
    bool retener = false;
    int pedidos = 0;
    int olvidos = 0;

    QCoro::Task<bool> pedir() override {
        ++pedidos;
        const bool r = respuestas.isEmpty() ? true : respuestas.takeFirst();
        if (retener)
            co_await qCoro(this, &PuertaDePrueba::soltada);
        co_return r;
    }
    void olvidar() override { ++olvidos; }
    void soltar() { Q_EMIT soltada(); }

Q_SIGNALS:
    void soltada();
};

class DictadoDePrueba : public QObject, public DictadoCortable {
    Q_OBJECT
public:
    bool retener = false;
    int cortes = 0;

    QCoro::Task<> cortar() override {
        ++cortes;
        if (retener)
            co_await qCoro(this, &DictadoDePrueba::soltado);
    }
    void soltar() { Q_EMIT soltado(); }

Q_SIGNALS:
    void soltado();
};

struct Compositor : TextoDelCompositor {
    QString valor;
    QString texto() const override { return valor; }
    void poner(const QString &t) override { valor = t; }
};

// What the screen would see at each change.
struct Foto {
    bool sinConexion = false;
    bool enCurso = false;
    QString texto; // of the answer being followed
    qsizetype pasos = 0;
};

// A chat over the fake service, signed in, with the next question answered by `guion`.
struct Montaje {
    pruebas::Entorno entorno;
    Chat cliente;
    PuertaDePrueba permiso;
    DictadoDePrueba dictado;
    Compositor compositor;
    TurnoDelChat turno{cliente, permiso, dictado, compositor};
    QList<Foto> fotos;

    explicit Montaje(const QString &guion = u"completo"_s, double escala = 0.05,
                     const QString &usuario = ana) {
        entorno.iniciarSesion(usuario);
        (void)pruebas::esperar(cliente.conversaciones()); // the fake loads its fixtures
        estado()["Escala"] = escala;
        estado()["GuionSiguiente"] = prueba::texto(guion);
        servicio().limpiarRegistro();
        QObject::connect(&turno, &TurnoDelChat::cambio, [this] {
            Foto f{turno.sinConexion(), turno.enCurso().has_value(), {}, 0};
            if (const auto &e = turno.enCurso()) {
                for (const auto &m : turno.mensajes())
                    if (m.id == idDelMensaje(u"r", e->conversacion, e->turno)) {
                        f.texto = m.texto;
                        f.pasos = m.pasos.size();
                    }
            }
            fotos.append(f);
        });
    }

    // A request still waiting when the service goes away would never resume, and its coroutines
    // would never be freed: let the reloads and follows that a test leaves behind end first.
    ~Montaje() {
        (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, kTope);
    }

    prueba::ServicioDePrueba &servicio() { return entorno.servicio(); }
    boost::json::object &estado() { return servicio().estado(u"chat"_s); }

    // The `desde` of every request for the events of turn t of conversation c, in order.
    QList<qint64> desdes(qint64 c, qint64 t) {
        QList<qint64> r;
        for (const auto &p :
             servicio().registroDe(u"/api/chat/conversaciones/%1/turnos/%2/eventos"_s.arg(c).arg(t)))
            r.append(QUrlQuery(p.consulta).queryItemValue(u"desde"_s).toLongLong());
        return r;
    }
    qsizetype pedidasDe(const QString &ruta) { return servicio().registroDe(ruta).size(); }

    // Sends a question and waits until its turn is being followed.
    std::optional<TurnoEnCurso> preguntarYSeguir(const QString &pregunta) {
        turno.enviar(pregunta);
        if (!QTest::qWaitFor([this] { return turno.enCurso().has_value(); }, kTope))
            return std::nullopt;
        return turno.enCurso();
    }
    bool terminar() {
        return QTest::qWaitFor([this] { return !turno.respondiendo(); }, kTope);
    }
    // The answer as the events left it, just before the reload replaced it.
    Foto ultimaDelTurno() const {
        for (qsizetype i = fotos.size() - 1; i >= 0; --i)
            if (fotos[i].enCurso)
                return fotos[i];
        return {};
    }
};

boost::json::object fallos(qint64 desde, qint64 veces, int estado) {
    boost::json::object f;
    f["desde"] = desde;
    f["veces"] = veces;
    f["estado"] = estado;
    return f;
}

} // namespace

class PruebaTurnoDelChat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void preguntaNueva();
    void loteConTextoTrasElFin();
    void loteVacio_data();
    void loteVacio();
    void reintentos_data();
    void reintentos();
    void turnoPerdido_data();
    void turnoPerdido();
    void eventosDemasiadoGrandes();
    void finSinElRegistro_data();
    void finSinElRegistro();
    void abrirMientrasEscribe();
    void cursorQueNoRetrocede();
    void detenerDosVeces_data();
    void detenerDosVeces();
    void rechazoPorAcceso_data();
    void rechazoPorAcceso();
    void dobleEnvio_data();
    void dobleEnvio();
    void permisoNegado();
    void preguntaDeFueraSinPermiso_data();
    void preguntaDeFueraSinPermiso();
    void aceptacionTardia_data();
    void aceptacionTardia();
    void cargaTardia();
    void enviarMientrasAbre();
    void aceptadaSinIds_data();
    void aceptadaSinIds();
    void nuevaMientrasResponde();
    void abrirYPreguntaDe();
};

void PruebaTurnoDelChat::init() {
    paraPruebas::fijarEsperaDeReintento(20ms);
}

void PruebaTurnoDelChat::preguntaNueva() {
    Montaje m;
    m.compositor.valor = u"  ¿Cuál es el plazo para apelar una sentencia laboral?  "_s;
    m.turno.enviar();
    // The bubble is there at once, under its provisional id, and the composer is empty.
    QCOMPARE(m.turno.mensajes().size(), 1);
    QCOMPARE(m.turno.mensajes()[0].id, u"mio-0"_s);
    QCOMPARE(m.turno.mensajes()[0].texto, u"¿Cuál es el plazo para apelar una sentencia laboral?"_s);
    QCOMPARE(m.turno.mensajes()[0].quien, ChatQuien::abogado);
    QCOMPARE(m.compositor.valor, QString());
    QVERIFY(m.turno.respondiendo());
    QVERIFY(!m.turno.enCurso());
    QCOMPARE(m.permiso.pedidos, 1);
    QCOMPARE(m.dictado.cortes, 1);

    QTRY_VERIFY_WITH_TIMEOUT(m.turno.enCurso().has_value(), kTope);
    const auto e = m.turno.enCurso();
    QCOMPARE(m.turno.idConversacion(), std::optional(e->conversacion));
    QCOMPARE(m.turno.mensajes()[0].id, idDelMensaje(u"p", e->conversacion, e->turno));
    QCOMPARE(m.turno.mensajes()[1].id, idDelMensaje(u"r", e->conversacion, e->turno));
    QCOMPARE(m.turno.mensajes()[1].estado, EstadoDelTurno::curso);
    QVERIFY(m.turno.mensajes()[1].fecPregunta);
    // The history is reloaded at once, so the new conversation shows in it.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m.turno.conversaciones().begin(), m.turno.conversaciones().end(),
                                         [&](const ChatConversacion &c) { return c.id == e->conversacion; }),
                             kTope);

    QVERIFY(m.terminar());
    QCOMPARE(m.turno.mensajes().size(), 2);
    QCOMPARE(m.turno.mensajes()[1].estado, EstadoDelTurno::listo);
    QVERIFY(m.turno.mensajes()[1].texto.contains(u"Indemnización"_s));
    QCOMPARE(m.turno.tituloCargado(), u"¿Cuál es el plazo para apelar una sentencia laboral?"_s);
    QVERIFY(!m.turno.enCurso());
    QVERIFY(!m.turno.sinConexion());
    QVERIFY(m.ultimaDelTurno().texto.contains(u"Indemnización"_s));
}

void PruebaTurnoDelChat::loteConTextoTrasElFin() {
    Montaje m(u"tras_el_fin"_s, 1.0);
    const auto e = m.preguntarYSeguir(u"¿Cuándo prescribe la acción cambiaria?"_s);
    QVERIFY(e);
    QVERIFY(m.terminar());
    // Every event of the batch was applied, also the text after the end...
    QCOMPARE(m.ultimaDelTurno().texto,
             u"La acción cambiaria contra el aceptante prescribe en tres años contados "
             u"desde el vencimiento de la letra."_s);
    // ...no poll followed the batch that ended the turn, and the service's record replaced the bubble.
    QVERIFY(m.desdes(e->conversacion, e->turno).last() < 4);
    QCOMPARE(m.pedidasDe(u"/api/chat/conversaciones/%1"_s.arg(e->conversacion)), 1);
    QCOMPARE(m.turno.mensajes()[1].texto,
             u"La acción cambiaria contra el aceptante prescribe en tres años "_s);
    QCOMPARE(m.turno.mensajes()[1].estado, EstadoDelTurno::listo);
}

void PruebaTurnoDelChat::loteVacio_data() {
    QTest::addColumn<bool>("trasUnCorte");
    QTest::newRow("sin cortes") << false;
    QTest::newRow("tras un corte") << true;
}

void PruebaTurnoDelChat::loteVacio() {
    QFETCH(bool, trasUnCorte);
    Montaje m(u"pausado"_s, 1.0);
    m.estado()["SondeoHastaMs"] = 60; // the long poll runs out many times during the pause
    if (trasUnCorte)
        m.estado()["FallosDeEventos"] = fallos(2, 1, 503);
    else
        paraPruebas::fijarEsperaDeReintento(10min); // nothing may wait here
    const auto e = m.preguntarYSeguir(u"¿Cuántos socios necesita una compañía limitada?"_s);
    QVERIFY(e);
    QVERIFY(m.terminar());
    QCOMPARE(m.ultimaDelTurno().texto,
             u"Para constituir una compañía limitada se necesitan al menos dos socios."_s);

    // Empty answers were followed by polls from the same event.
    const QList<qint64> desdes = m.desdes(e->conversacion, e->turno);
    QVERIFY2(desdes.count(2) >= 3, qPrintable(QString::number(desdes.count(2))));
    bool cortada = false;
    bool vaciaTrasElCorte = false;
    for (const Foto &f : m.fotos) {
        if (f.sinConexion)
            cortada = true;
        else if (cortada && f.enCurso && f.texto == u"Para constituir una compañía limitada "_s)
            vaciaTrasElCorte = true; // an empty batch, the first answer after the failure
    }
    QCOMPARE(cortada, trasUnCorte);
    QCOMPARE(vaciaTrasElCorte, trasUnCorte);
}

void PruebaTurnoDelChat::reintentos_data() {
    QTest::addColumn<int>("estado");
    QTest::newRow("500") << 500;
    QTest::newRow("503") << 503;
    QTest::newRow("408") << 408;
    QTest::newRow("429") << 429;
    QTest::newRow("sin respuesta") << 0;
}

void PruebaTurnoDelChat::reintentos() {
    QFETCH(int, estado);
    paraPruebas::fijarEsperaDeReintento(0ms);
    QCOMPARE(TurnoDelChat::esperaDeReintento(), 2000ms);
    paraPruebas::fijarEsperaDeReintento(20ms);

    Montaje m(u"pausado"_s, 1.0);
    m.estado()["SondeoHastaMs"] = 60;
    m.estado()["FallosDeEventos"] = fallos(2, 2, estado);
    if (estado == 0)
        svc::paraPruebas::fijarTopeDeLasLlamadas(1000);
    const auto e = m.preguntarYSeguir(u"¿Cuántos socios necesita una compañía limitada?"_s);
    QVERIFY(e);
    QVERIFY(m.terminar());
    QCOMPARE(m.ultimaDelTurno().texto,
             u"Para constituir una compañía limitada se necesitan al menos dos socios."_s);
    QCOMPARE(m.turno.mensajes()[1].estado, EstadoDelTurno::listo);

    // Two failed polls and the one that was answered asked from the same event.
    const QList<qint64> desdes = m.desdes(e->conversacion, e->turno);
    QVERIFY(desdes.size() >= 4);
    QCOMPARE(desdes.mid(0, 4), (QList<qint64>{0, 2, 2, 2}));
    // The connection line showed from the first failure until an answer came.
    QList<bool> lineas;
    for (const Foto &f : m.fotos)
        if (lineas.isEmpty() || lineas.last() != f.sinConexion)
            lineas.append(f.sinConexion);
    QCOMPARE(lineas, (QList<bool>{false, true, false}));
}

void PruebaTurnoDelChat::turnoPerdido_data() {
    QTest::addColumn<int>("estado");
    QTest::newRow("conversación borrada: 404") << 404;
    QTest::newRow("410") << 410;
}

void PruebaTurnoDelChat::turnoPerdido() {
    QFETCH(int, estado);
    Montaje m(estado == 404 ? u"desaparece"_s : u"pausado"_s, 1.0);
    if (estado == 410)
        m.estado()["FallosDeEventos"] = fallos(1, 1000, 410);
    const auto e = m.preguntarYSeguir(u"¿Cuándo se convoca la audiencia preliminar?"_s);
    QVERIFY(e);
    // The follow ends without retrying and the conversation is reloaded.
    QVERIFY(m.terminar());
    QVERIFY(!m.turno.enCurso());
    QVERIFY(!m.turno.sinConexion());
    QCOMPARE(m.pedidasDe(u"/api/chat/conversaciones/%1"_s.arg(e->conversacion)), 1);
    for (const Foto &f : m.fotos)
        QVERIFY(!f.sinConexion);
    if (estado == 404) {
        // The reload found nothing either: the bubbles the events built stay, the answer as failed.
        QCOMPARE(m.turno.mensajes().size(), 2);
        QCOMPARE(m.turno.mensajes()[1].texto, u"La audiencia preliminar "_s);
        QCOMPARE(m.turno.mensajes()[1].estado, EstadoDelTurno::fallo);
        // The history reloaded at the end no longer has it.
        const auto laTiene = [&] {
            return std::any_of(m.turno.conversaciones().begin(), m.turno.conversaciones().end(),
                               [&](const ChatConversacion &c) { return c.id == e->conversacion; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(m.turno.conversaciones().size(), 4, kTope); // 5 before
        QVERIFY(!laTiene());
    }
}

// Events past the largest answer the program holds are no cut to resume from: every request would
// fetch them whole again. The answer fails at once, without the reconnection line, and its events
// are not asked for again.
void PruebaTurnoDelChat::eventosDemasiadoGrandes() {
    Montaje m(u"pausado"_s, 50.0); // still running when the follow gives up
    constexpr qint64 kTopeDelCuerpo = 256 * 1024;
    svc::paraPruebas::fijarTopesDelCuerpo(kTopeDelCuerpo, 0);
    const qint64 c = m.estado()["SiguienteConversacion"].as_int64();
    const qint64 t = m.estado()["SiguienteTurno"].as_int64();
    const QString eventos = u"/api/chat/conversaciones/%1/turnos/%2/eventos"_s.arg(c).arg(t);
    m.servicio().fallar(eventos, {prueba::Falla::inflar, 0, 4 * kTopeDelCuerpo});
    m.turno.enviar(u"¿Cuántos socios necesita una compañía limitada?"_s);
    QVERIFY(QTest::qWaitFor(
        [&] { return m.pedidasDe(eventos) > 1 || (m.pedidasDe(eventos) == 1 && !m.turno.respondiendo()); },
        kTope));
    QCOMPARE(m.pedidasDe(eventos), 1);
    QCOMPARE(m.turno.mensajes().size(), 2);
    QCOMPARE(m.turno.mensajes()[1].estado, EstadoDelTurno::fallo);
    QVERIFY(!m.turno.enCurso());
    for (const Foto &f : m.fotos)
        QVERIFY(!f.sinConexion);
}

// The turn ended, but the service's record of it says nothing of how: it could not be read, or it
// still gives the turn as running (written after the end was announced). The answer the events
// built stays, shown as ended rather than as running for ever.
void PruebaTurnoDelChat::finSinElRegistro_data() {
    QTest::addColumn<QString>("interruptor"); // of the fake's chat state
    QTest::newRow("la recarga falla") << u"FallosDeLaConversacion"_s;
    QTest::newRow("el registro sigue en curso") << u"FinSinGuardar"_s;
}

void PruebaTurnoDelChat::finSinElRegistro() {
    QFETCH(QString, interruptor);
    Montaje m;
    m.estado()[interruptor.toStdString()] = 1;
    const auto e = m.preguntarYSeguir(u"¿Qué plazo tiene el empleador para pagar el finiquito?"_s);
    QVERIFY(e);
    QVERIFY(m.terminar());
    QCOMPARE(m.pedidasDe(u"/api/chat/conversaciones/%1"_s.arg(e->conversacion)), 1);
    QCOMPARE(m.turno.mensajes().size(), 2);
    const ChatMensaje &respuesta = m.turno.mensajes()[1];
    QVERIFY(!respuesta.texto.isEmpty());
    QCOMPARE(respuesta.texto, m.ultimaDelTurno().texto);
    QCOMPARE(respuesta.estado, EstadoDelTurno::listo);
    QVERIFY(!respuesta.esperaDesde);
    QVERIFY(!m.turno.enCurso());
}

// A service that keeps the text written so far with a running turn: opened again, the turn is
// followed from its first event, and the text shown is never the saved part and the events' one
// put end to end.
void PruebaTurnoDelChat::abrirMientrasEscribe() {
    Montaje m(u"lento"_s, 0.2);
    m.estado()["RespuestaMientrasCorre"] = true;
    const auto e = m.preguntarYSeguir(u"¿Cómo se fija la pensión alimenticia?"_s);
    QVERIFY(e);
    QTRY_VERIFY_WITH_TIMEOUT(!m.ultimaDelTurno().texto.isEmpty(), kTope);
    m.turno.nueva();
    pruebas::esperar(m.turno.abrir(e->conversacion));
    QVERIFY(m.turno.enCurso());
    QVERIFY(m.terminar());
    const QString completa = m.turno.mensajes()[1].texto;
    QVERIFY(!completa.isEmpty());
    for (const Foto &f : m.fotos)
        QVERIFY2(completa.startsWith(f.texto), qPrintable(f.texto));
}

void PruebaTurnoDelChat::cursorQueNoRetrocede() {
    Montaje m(u"mal_numerado"_s, 1.0);
    const auto e = m.preguntarYSeguir(u"¿En qué término se apela?"_s);
    QVERIFY(e);
    QVERIFY(m.terminar());
    const QList<qint64> desdes = m.desdes(e->conversacion, e->turno);
    QVERIFY(std::is_sorted(desdes.begin(), desdes.end()));
    QCOMPARE(desdes.last(), 4);
    // Each event was applied once, the one without a number too.
    const Foto f = m.ultimaDelTurno();
    QCOMPARE(f.texto, u"El recurso de apelación se interpone en el término de diez días."_s);
    QCOMPARE(f.pasos, 1);
}

void PruebaTurnoDelChat::detenerDosVeces_data() {
    QTest::addColumn<bool>("aceptada");
    QTest::newRow("aceptada") << true;
    QTest::newRow("rechazada") << false;
}

void PruebaTurnoDelChat::detenerDosVeces() {
    QFETCH(bool, aceptada);
    Montaje m(u"lento"_s, 0.25);
    if (!aceptada)
        m.servicio().ruta(prueba::Base::api, "POST", u"/api/chat/conversaciones/{c}/turnos/{t}/detener"_s,
                          [](const prueba::Peticion &) {
                              return prueba::Respuesta::rechazo(u"La respuesta ya terminó."_s, 409);
                          });
    const auto e = m.preguntarYSeguir(u"¿Cómo se fija la pensión alimenticia?"_s);
    QVERIFY(e);
    auto primera = m.turno.detener();
    QVERIFY(m.turno.deteniendo());
    pruebas::esperar(m.turno.detener()); // pressed again while the first is on its way
    pruebas::esperar(std::move(primera));
    if (!aceptada)
        QVERIFY(!m.turno.deteniendo());  // the control is active again
    pruebas::esperar(m.turno.detener()); // and once more after the answer
    QVERIFY(m.terminar());
    const QString ruta =
        u"/api/chat/conversaciones/%1/turnos/%2/detener"_s.arg(e->conversacion).arg(e->turno);
    QCOMPARE(m.pedidasDe(ruta), aceptada ? 1 : 2);
    QCOMPARE(m.turno.mensajes()[1].estado, aceptada ? EstadoDelTurno::detenido : EstadoDelTurno::listo);
    QVERIFY(!m.turno.deteniendo());
}

void PruebaTurnoDelChat::rechazoPorAcceso_data() {
    QTest::addColumn<QString>("usuario");
    QTest::newRow("el servicio aún dice que hay permiso") << pedro;
    QTest::newRow("el permiso se retiró") << luis;
}

void PruebaTurnoDelChat::rechazoPorAcceso() {
    QFETCH(QString, usuario);
    Montaje m(u"completo"_s, 0.05, usuario);
    m.permiso.respuestas = {true, false}; // asked again, the user says no
    const QString pregunta = u"¿Qué requisitos tiene el hábeas data?"_s;
    m.compositor.valor = pregunta;
    pruebas::esperar(m.turno.enviar());
    QVERIFY(!m.turno.respondiendo());
    QVERIFY(!m.turno.enviando());
    QCOMPARE(m.pedidasDe(u"/api/chat/consultas"_s), 1);
    if (usuario == pedro) {
        QCOMPARE(m.turno.mensajes().size(), 2);
        QCOMPARE(m.turno.mensajes()[0].id, u"mio-0"_s);
        const ChatMensaje &aviso = m.turno.mensajes()[1];
        QCOMPARE(aviso.id, u"no-1"_s);
        QCOMPARE(aviso.quien, ChatQuien::tavia);
        QCOMPARE(aviso.estado, EstadoDelTurno::acceso);
        QCOMPARE(aviso.texto,
                 u"Tu cuenta aún no tiene acceso al asistente TavIA. Verifica tu correo para activarlo."_s);
        QCOMPARE(m.compositor.valor, QString());
        QCOMPARE(m.permiso.pedidos, 1);
        QCOMPARE(m.permiso.olvidos, 0);
    } else {
        // The question goes back to the composer and the consent is asked for again.
        QVERIFY(m.turno.mensajes().isEmpty());
        QCOMPARE(m.compositor.valor, pregunta);
        QCOMPARE(m.permiso.olvidos, 1);
        QCOMPARE(m.permiso.pedidos, 2);
    }
}

void PruebaTurnoDelChat::dobleEnvio_data() {
    QTest::addColumn<bool>("enElPermiso");
    QTest::newRow("mientras se pide el permiso") << true;
    QTest::newRow("mientras se corta el dictado") << false;
}

void PruebaTurnoDelChat::dobleEnvio() {
    QFETCH(bool, enElPermiso);
    Montaje m;
    m.permiso.retener = enElPermiso;
    m.dictado.retener = !enElPermiso;
    m.compositor.valor = u"¿Qué es el despido ineficaz?"_s;
    auto primero = m.turno.enviar();
    QVERIFY(m.turno.enviando());
    auto segundo = m.turno.enviar(); // a second Enter
    QCOMPARE(m.permiso.pedidos, 1);
    QCOMPARE(m.dictado.cortes, enElPermiso ? 0 : 1);
    if (enElPermiso)
        m.permiso.soltar();
    else
        m.dictado.soltar();
    pruebas::esperar(std::move(primero));
    pruebas::esperar(std::move(segundo));
    QTRY_VERIFY_WITH_TIMEOUT(m.turno.enCurso().has_value(), kTope);
    QCOMPARE(m.pedidasDe(u"/api/chat/consultas"_s), 1);
    QCOMPARE(m.turno.mensajes().size(), 2);
    QVERIFY(!m.turno.enviando());
}

void PruebaTurnoDelChat::permisoNegado() {
    Montaje m;
    m.permiso.respuestas = {false};
    m.compositor.valor = u"¿Qué es el despido ineficaz?"_s;
    pruebas::esperar(m.turno.enviar());
    QVERIFY(!m.turno.enviando());
    QVERIFY(m.turno.mensajes().isEmpty());
    QCOMPARE(m.compositor.valor, u"¿Qué es el despido ineficaz?"_s);
    QCOMPARE(m.dictado.cortes, 0);
    QCOMPARE(m.pedidasDe(u"/api/chat/consultas"_s), 0);

    // Refusing once does not keep the next send from going out.
    pruebas::esperar(m.turno.enviar());
    QCOMPARE(m.pedidasDe(u"/api/chat/consultas"_s), 1);
    QVERIFY(m.turno.respondiendo());
}

// A question handed over from elsewhere that the consent stops is kept in the composer when asked
// to (the home page's question); a question asked again from its own bubble is not copied there.
void PruebaTurnoDelChat::preguntaDeFueraSinPermiso_data() {
    QTest::addColumn<bool>("esperaSiNo");
    QTest::addColumn<QString>("enElCompositor");
    QTest::newRow("desde el inicio") << true << u"¿Qué es el despido ineficaz?"_s;
    QTest::newRow("otra vez") << false << QString();
}

void PruebaTurnoDelChat::preguntaDeFueraSinPermiso() {
    QFETCH(bool, esperaSiNo);
    QFETCH(QString, enElCompositor);
    Montaje m;
    m.permiso.respuestas = {false};
    pruebas::esperar(m.turno.enviar(u"  ¿Qué es el despido ineficaz? "_s, esperaSiNo));
    QVERIFY(!m.turno.enviando());
    QVERIFY(m.turno.mensajes().isEmpty());
    QCOMPARE(m.compositor.valor, enElCompositor);
    QCOMPARE(m.pedidasDe(u"/api/chat/consultas"_s), 0);
}

void PruebaTurnoDelChat::aceptacionTardia_data() {
    QTest::addColumn<bool>("abrirOtra");
    QTest::newRow("se abrió otra conversación") << true;
    QTest::newRow("se empezó una nueva") << false;
}

void PruebaTurnoDelChat::aceptacionTardia() {
    QFETCH(bool, abrirOtra);
    Montaje m;
    m.servicio().fallar(u"/api/chat/consultas"_s, {prueba::Falla::retraso, 400});
    m.turno.enviar(u"¿Qué es la acción de protección?"_s);
    QVERIFY(m.turno.respondiendo());
    if (abrirOtra)
        pruebas::esperar(m.turno.abrir(1202));
    else
        m.turno.nueva();
    // Once the service has accepted the question, only the history learns of it.
    QTRY_COMPARE_WITH_TIMEOUT(m.pedidasDe(u"/api/chat/conversaciones"_s), 1, kTope);
    QTRY_COMPARE_WITH_TIMEOUT(m.turno.conversaciones().size(), 5, kTope);
    QCOMPARE(m.turno.idConversacion(), abrirOtra ? std::optional<qint64>(1202) : std::nullopt);
    QCOMPARE(m.turno.mensajes().size(), abrirOtra ? 4 : 0);
    for (const auto &b : m.turno.mensajes())
        QVERIFY(b.id.endsWith(u"-1202-5402"_s) || b.id.endsWith(u"-1202-5403"_s));
    QVERIFY(!m.turno.respondiendo());
    QVERIFY(!m.turno.enCurso());
    for (const auto &p : m.servicio().registro())
        QVERIFY(!p.ruta.endsWith(u"/eventos"_s));
}

void PruebaTurnoDelChat::cargaTardia() {
    Montaje m;
    m.servicio().fallar(u"/api/chat/conversaciones/1201"_s, {prueba::Falla::retraso, 400});
    auto tarde = m.turno.abrir(1201);
    pruebas::esperar(m.turno.abrir(1202));
    pruebas::esperar(std::move(tarde));
    QCOMPARE(m.turno.idConversacion(), std::optional<qint64>(1202));
    QCOMPARE(m.turno.tituloCargado(), u"Prescripción de la acción cambiaria"_s);
    QCOMPARE(m.turno.mensajes().first().id, u"p-1202-5402"_s);
}

// A question sent while a chosen conversation still loads goes nowhere: it would be posted to the
// conversation on screen and its answer shown in the one that comes.
void PruebaTurnoDelChat::enviarMientrasAbre() {
    Montaje m;
    pruebas::esperar(m.turno.abrir(1201));
    m.servicio().fallar(u"/api/chat/conversaciones/1202"_s, {prueba::Falla::retraso, 400});
    auto abriendo = m.turno.abrir(1202);
    QVERIFY(m.turno.abriendo());
    pruebas::esperar(m.turno.enviar(u"¿Y el plazo?"_s));
    QCOMPARE(m.pedidasDe(u"/api/chat/consultas"_s), 0);
    pruebas::esperar(std::move(abriendo));
    QVERIFY(!m.turno.abriendo());
    QCOMPARE(m.turno.idConversacion(), std::optional<qint64>(1202));
    QCOMPARE(m.turno.mensajes().first().id, u"p-1202-5402"_s);
    QVERIFY(!m.turno.respondiendo());
}

void PruebaTurnoDelChat::aceptadaSinIds_data() {
    QTest::addColumn<QString>("clave");
    QTest::newRow("sin turno") << u"IdConversacion"_s;
    QTest::newRow("sin conversación") << u"IdConversacionTurno"_s;
}

void PruebaTurnoDelChat::aceptadaSinIds() {
    QFETCH(QString, clave);
    Montaje m;
    m.servicio().ruta(prueba::Base::api, "POST", u"/api/chat/consultas"_s, [clave](const prueba::Peticion &) {
        boost::json::object d;
        d[clave.toStdString()] = 1300;
        return prueba::Respuesta::sobre(d);
    });
    QStringList lineas;
    svc::paraPruebas::reiniciarErrores();
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    const QString pregunta = u"¿Qué es la acción de protección?"_s;
    pruebas::esperar(m.turno.enviar(pregunta));
    svc::paraPruebas::capturarErrores({});
    QVERIFY(!m.turno.respondiendo());
    QVERIFY(!m.turno.enCurso());
    QCOMPARE(m.turno.idConversacion(), std::nullopt);
    QCOMPARE(m.turno.mensajes().size(), 2);
    const ChatMensaje &aviso = m.turno.mensajes()[1];
    QCOMPARE(aviso.estado, EstadoDelTurno::fallo);
    QCOMPARE(aviso.texto, Chat::noDisponible);
    QCOMPARE(lineas.size(), 1);
    // Its "Reintentar" asks the same question again.
    QCOMPARE(m.turno.preguntaDe(aviso.id), pregunta);
}

void PruebaTurnoDelChat::nuevaMientrasResponde() {
    Montaje m(u"lento"_s, 0.2);
    const auto e = m.preguntarYSeguir(u"¿Cómo se fija la pensión alimenticia?"_s);
    QVERIFY(e);
    const int antes = m.turno.generacion();
    m.turno.nueva();
    QVERIFY(m.turno.generacion() > antes);
    QVERIFY(m.turno.mensajes().isEmpty());
    QVERIFY(!m.turno.respondiendo());
    QVERIFY(!m.turno.enCurso());
    QCOMPARE(m.turno.idConversacion(), std::nullopt);
    const qsizetype polls = m.desdes(e->conversacion, e->turno).size();

    // Opened again, the turn is followed anew from its first event and reloaded at its end.
    pruebas::esperar(m.turno.abrir(e->conversacion));
    QVERIFY(m.turno.enCurso());
    QVERIFY(m.terminar());
    const QList<qint64> desdes = m.desdes(e->conversacion, e->turno);
    QVERIFY(desdes.size() > polls);
    QCOMPARE(desdes[polls], 0);
    // The abandoned follow never reloaded: one load to open, one at the end.
    QCOMPARE(m.pedidasDe(u"/api/chat/conversaciones/%1"_s.arg(e->conversacion)), 2);
    QCOMPARE(m.turno.mensajes()[1].estado, EstadoDelTurno::listo);
}

void PruebaTurnoDelChat::abrirYPreguntaDe() {
    Montaje m;
    pruebas::esperar(m.turno.refrescarHistorial());
    const auto fila = [&] {
        for (const auto &c : m.turno.conversaciones())
            if (c.id == 1202)
                return c;
        return ChatConversacion{};
    };
    QVERIFY(fila().sinLeer);
    int cierres = 0;
    QObject::connect(&m.turno, &TurnoDelChat::cerrarHistorial, [&] { ++cierres; });
    pruebas::esperar(m.turno.abrir(1202));
    QCOMPARE(cierres, 1);
    QVERIFY(!fila().sinLeer);
    QCOMPARE(m.turno.tituloCargado(), u"Prescripción de la acción cambiaria"_s);
    QCOMPARE(m.turno.mensajes().size(), 4);
    QVERIFY(!m.turno.enCurso());
    // The question to ask again for each answer is the one just before it.
    QCOMPARE(m.turno.preguntaDe(u"r-1202-5403"_s), m.turno.mensajes()[2].texto);
    QCOMPARE(m.turno.preguntaDe(u"r-1202-5402"_s), m.turno.mensajes()[0].texto);
    QCOMPARE(m.turno.preguntaDe(u"p-1202-5402"_s), QString());
    QCOMPARE(m.turno.preguntaDe(u"r-9-9"_s), QString());
}

QTEST_MAIN(PruebaTurnoDelChat)
#include "prueba_turno_del_chat.moc"
