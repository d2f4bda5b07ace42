// The chat screen against the fake service: empty, with a finished answer (its table, links, sources
// and report card), with the history drawer or column, and with the report sheet open; and one answer
// in each state of its turn.
#include "muestras.h"

#include "acciones_de_la_respuesta.h"
#include "chat_page.h"
#include "chat_respuesta.h"
#include "destino_citado.h"
#include "historial_del_chat.h"
#include "piezas/tabla_del_chat.h"
#include "texto_de_tavia.h"

#include "piezas/destinos.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "security/session.h"
#include "servicio.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

const QString kAna = u"ana.torres@torresasociados.ec"_s;

// Gives Ana `n` more conversations on the fake service, over two years, some pinned, some with an
// answer not seen.
void llenarElHistorial(prueba::ServicioDePrueba &servicio, int n) {
    static const QStringList temas{
        u"Despido intempestivo y liquidación"_s,          u"Pensión alimenticia de dos hijos"_s,
        u"Prescripción de la acción cambiaria"_s,         u"IVA en servicios profesionales"_s,
        u"Recurso de casación por falta de motivación"_s, u"Visto bueno por faltas injustificadas"_s,
        u"Daño moral en accidente de tránsito"_s,         u"Acción de protección contra un municipio"_s};
    auto &lista = servicio.estado(u"chat"_s)["Conversaciones"].as_object()[kAna.toStdString()].as_array();
    const QDateTime ahora = QDateTime::currentDateTime();
    const auto texto = [](const QString &t) { return boost::json::value(t.toStdString()); };
    for (int k = 0; k < n; ++k) {
        const QDateTime actividad = ahora.addSecs(-3600 - qint64(k) * 2 * 365 * 86400 / n);
        boost::json::object c;
        c["IdConversacion"] = 20000 + k;
        c["Titulo"] = texto(temas[k % temas.size()] + u" · "_s + QString::number(n - k));
        c["Fijada"] = k % 40 == 7;
        c["SinLeer"] = k % 9 == 4;
        c["FecActividad"] = texto(actividad.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s));
        c["FecCreacion"] = texto(actividad.addSecs(-7200).toString(u"yyyy-MM-dd'T'HH:mm:ss"_s));
        c["Turnos"] = boost::json::array();
        c["Referencias"] = boost::json::array();
        lista.push_back(std::move(c));
    }
}

// A chat page of Ana's over the fake service, its history loaded, the next question answered by
// the fake's script `guion`; the page owns what it needs. With `masConversaciones`, the history of a
// busy office.
ChatPage *paginaDeAna(QWidget *&caja, const QString &guion = u"completo"_s, int masConversaciones = 0) {
    caja = new QWidget;
    auto &servicio = capturas::servicioDeMuestra(caja);
    svc::Session::current().authToken = servicio.emitirToken(kAna, 0);
    svc::Session::current().user.logonName = kAna;
    static Chat cliente;
    auto *pregunta = new PreguntaDelInicio(caja);
    auto *vuelta = new Contador(caja);
    auto *p = new ChatPage(cliente, *pregunta, *vuelta, {}, u"Ana Torres"_s);
    auto *capa = new QVBoxLayout(caja);
    capa->setContentsMargins(0, 0, 0, 0);
    // In its navigator, as in the program: the report sheet opens over it.
    capa->addWidget(new Navegador(p));
    capturas::esperarA([p] { return !p->turno().conversaciones().isEmpty(); });
    if (masConversaciones > 0) {
        llenarElHistorial(servicio, masConversaciones);
        p->turno().refrescarHistorial();
        capturas::esperarA(
            [p, masConversaciones] { return p->turno().conversaciones().size() > masConversaciones; });
    }
    servicio.estado(u"chat"_s)["Escala"] = 0.02;
    servicio.estado(u"chat"_s)["GuionSiguiente"] = prueba::texto(guion);
    return p;
}

ChatPage *conRespuesta(QWidget *&caja, const QString &guion = u"completo"_s) {
    ChatPage *p = paginaDeAna(caja, guion);
    p->turno().enviar(u"¿Cuál es la indemnización por despido intempestivo?"_s);
    capturas::esperarA([p] { return !p->turno().respondiendo() && p->turno().mensajes().size() == 2; });
    // The history is read again as the turn ends, and a finished report's card shows its pages once
    // they are counted: both come by requests after the turn, and the picture waits for them, or one
    // run would show them and the next not.
    bool releido = false;
    p->turno().refrescarHistorial().then([&releido] { releido = true; });
    capturas::esperarA([&releido] { return releido; });
    const ChatMensaje &m = p->turno().mensajes().last();
    if (m.informe || asuntoDelInforme(m.texto))
        capturas::esperarA([p, id = m.id] {
            const ChatRespuesta *r = p->respuesta(id);
            return r && r->paginas().has_value();
        });
    return p;
}

QWidget *vacia() {
    QWidget *caja = nullptr;
    paginaDeAna(caja);
    return caja;
}

// A finished answer: its end in view, with the sources, the report card and the actions.
QWidget *respuesta() {
    QWidget *caja = nullptr;
    conRespuesta(caja);
    return caja;
}

// The same answer from its top, where its table is: the list follows the end of a turn, so it is
// scrolled back as a person would drag it, again whenever the page lays the list out anew.
QWidget *respuestaDesdeArriba() {
    QWidget *caja = nullptr;
    ChatPage *p = conRespuesta(caja);
    const QString id = p->turno().mensajes().last().id;
    QScrollBar *barra = p->lista()->verticalScrollBar();
    const auto subir = [p, id, barra] {
        if (ChatRespuesta *r = p->respuesta(id))
            barra->setSliderPosition(r->mapTo(p->lista()->widget(), QPoint()).y());
    };
    QObject::connect(barra, &QScrollBar::rangeChanged, p, subir);
    QTimer::singleShot(0, p, subir);
    return caja;
}

// A long answer with a table of results, the window narrowed to the picture's size from the
// desktop's with the table in view: the table is laid out for each width on the way.
QWidget *tablaEstrechada() {
    QWidget *caja = nullptr;
    ChatPage *p = conRespuesta(caja, u"extenso"_s);
    const QString id = p->turno().mensajes().last().id;
    QScrollBar *barra = p->lista()->verticalScrollBar();
    const auto alaTabla = [p, id, barra] {
        ChatRespuesta *r = p->respuesta(id);
        // A long answer makes only its blocks near the view: its table is found once all are made.
        if (r)
            r->texto()->hacerTodo();
        const auto tablas = r ? r->findChildren<TablaComoLaDelChat *>() : QList<TablaComoLaDelChat *>();
        if (!tablas.isEmpty())
            barra->setSliderPosition(tablas.first()->mapTo(p->lista()->widget(), QPoint()).y() - 80);
    };
    QObject::connect(barra, &QScrollBar::rangeChanged, p, alaTabla);
    QTimer::singleShot(0, p, alaTabla);
    return caja;
}

// The history: beside the conversation on wide windows, as the open drawer on narrow ones.
QWidget *historial() {
    QWidget *caja = nullptr;
    ChatPage *p = conRespuesta(caja);
    QTimer::singleShot(0, p, [p] {
        if (!p->dosColumnas())
            p->alternarHistorial()->pulsar();
    });
    return caja;
}

// The history of a busy office, of 2,000 more conversations, at a share of the way down (at the
// end, its last row and the note under it). The place is set again whenever the scrolled height
// changes, as the window takes each size after the sample is built.
QWidget *historialDeUnDespacho(double parte) {
    QWidget *caja = nullptr;
    ChatPage *p = paginaDeAna(caja, u"completo"_s, 2000);
    QTimer::singleShot(0, p, [p] {
        if (!p->dosColumnas())
            p->alternarHistorial()->pulsar();
    });
    QScrollBar *barra = p->historial()->desplazable()->verticalScrollBar();
    QObject::connect(barra, &QScrollBar::rangeChanged, barra,
                     [barra, parte](int, int maximo) { barra->setValue(int(maximo * parte)); });
    return caja;
}

// The history of an office longer than the panel, scrolled to its end, with what opens under its
// last row by its key (the title editor, the delete confirmation) brought into view.
QWidget *historialConLaUltimaAbierta(AccionDeConversacion accion) {
    QWidget *caja = nullptr;
    ChatPage *p = paginaDeAna(caja, u"completo"_s, 40);
    QTimer::singleShot(0, p, [p, accion] {
        if (!p->dosColumnas())
            p->alternarHistorial()->pulsar();
        QTimer::singleShot(0, p, [p, accion] {
            HistorialDelChat *h = p->historial();
            const ModeloDelHistorial *m = h->conversaciones()->modelo();
            const qint64 id = m->entrada(m->rowCount() - 1).conversacion.id;
            h->conversaciones()->enfocar(id);
            QScrollBar *barra = h->desplazable()->verticalScrollBar();
            barra->setValue(barra->maximum());
            h->accionar(id, accion);
        });
    });
    return caja;
}

QWidget *reporte() {
    QWidget *caja = nullptr;
    ChatPage *p = conRespuesta(caja);
    const QString id = p->turno().mensajes().last().id;
    QTimer::singleShot(0, p, [p, id] {
        if (ChatRespuesta *r = p->respuesta(id); r && r->acciones())
            r->acciones()->acciones().last()->pulsar();
    });
    return caja;
}

// ---- One answer in each state ------------------------------------------------------------------

const QString kTexto =
    u"## Indemnización por despido intempestivo\n\n"
    "Según el **art. 188 del Código del Trabajo**, el empleador que despida intempestivamente al "
    "trabajador debe pagarle una indemnización que depende del tiempo de servicio:\n\n"
    "- Hasta tres años de servicio: *tres meses* de remuneración.\n"
    "- Más de tres años: un mes por cada año de servicio"_s;

ChatMensaje mensaje(EstadoDelTurno estado, const QString &texto = {}) {
    ChatMensaje m;
    m.id = u"r-1-1"_s;
    m.quien = ChatQuien::tavia;
    m.estado = estado;
    m.texto = texto;
    m.idConversacionTurno = 1;
    const QDateTime ahora = QDateTime::currentDateTime();
    m.fecPregunta = ahora.addSecs(-75);
    m.fecRespuesta = ahora;
    return m;
}

QWidget *estados() {
    static Chat cliente;
    const QDateTime ahora = QDateTime::currentDateTime();
    ChatMensaje enEspera = mensaje(EstadoDelTurno::curso);
    enEspera.esperaDesde = ahora.addSecs(-42);
    ChatMensaje pensando = mensaje(EstadoDelTurno::curso);
    pensando.pasos = {{u"Buscando las normas aplicables al despido intempestivo…"_s, ahora.addSecs(-31)},
                      {u"Leyendo el art. 188 del Código del Trabajo"_s, ahora.addSecs(-19)},
                      {u"Revisando la jurisprudencia de la Corte Nacional"_s, ahora.addSecs(-6)}};
    ChatMensaje retirado = pensando;
    retirado.retirado = true;
    const auto vista = [](ChatRespuesta::Configuracion c) {
        return new ChatRespuesta(cliente, std::move(c));
    };
    const auto repetir = [] {};
    return capturas::pagina(
        {{u"En espera"_s, vista({.mensaje = enEspera})},
         {u"Pensando"_s, vista({.mensaje = pensando})},
         {u"Escribiendo, sin conexión"_s,
          vista({.mensaje = mensaje(EstadoDelTurno::curso, kTexto), .sinConexion = true})},
         {u"Retiró un párrafo"_s, vista({.mensaje = retirado})},
         {u"Falló"_s, vista({.mensaje = mensaje(EstadoDelTurno::fallo, kTexto), .alReintentar = repetir})},
         {u"Detenida"_s,
          vista({.mensaje = mensaje(EstadoDelTurno::detenido, kTexto), .alVolverAPreguntar = repetir})},
         {u"Sin acceso"_s,
          vista({.mensaje = mensaje(EstadoDelTurno::acceso,
                                    u"Tu plan no incluye el asistente. Escríbenos para activarlo."_s)})},
         {u"Informe en preparación"_s,
          vista({.mensaje =
                     mensaje(EstadoDelTurno::curso, u"## Informe · Liquidación por despido\n\nTexto"_s)})}},
        720);
}

capturas::Registrar registrar({
    {u"chat-vacio"_s, vacia, false},
    {u"chat-respuesta"_s, respuesta, false},
    {u"chat-respuesta-arriba"_s, respuestaDesdeArriba, false},
    {u"chat-tabla-estrechada"_s, tablaEstrechada, false, QSize(1280, 832)},
    {u"chat-historial"_s, historial, false},
    {u"chat-historial-2000"_s, [] { return historialDeUnDespacho(0.5); }, false},
    {u"chat-historial-2000-final"_s, [] { return historialDeUnDespacho(1); }, false},
    {u"chat-historial-ultima-renombrar"_s,
     [] { return historialConLaUltimaAbierta(AccionDeConversacion::renombrar); }, false},
    {u"chat-historial-ultima-eliminar"_s,
     [] { return historialConLaUltimaAbierta(AccionDeConversacion::eliminar); }, false},
    {u"chat-reporte"_s, reporte, false},
    {u"chat-estados"_s, estados},
});

} // namespace
