// The chat history of a firm, at 100 and at 2,000 conversations (1x and 20x), in the panel's own
// width beside the chat, each step painted:
//   - the first load: the panel shown empty, as the chat screen makes it, given the list;
//     at 2,000 against at 100;
//   - a refresh: the list given again after a turn, the conversation answered gone to the top (a
//     new order), and back; at 2,000 against at 100;
//   - a re-sort: "Título", then "Actividad reciente"; at 2,000 against at 100;
//   - a regrouping: "Sin agrupar", then "Fecha"; at 2,000 against at 100.
// Given sizes (`bench_historial 100 5000`), it measures those instead, the first against the others.
#include "comun.h"

#include "historial_del_chat.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <sched.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

constexpr double kMetaDeLaCarga = 25.0;
constexpr double kMetaDeUnPaso = 2.0;

// The history's width beside the chat on the desktop.
const QSize kPanel(260, 832);

// `n` conversations as the service lists them: newest activity first, a few running or with an
// answer not seen, every twenty-fifth pinned, spread over today, this week and before.
QList<ChatConversacion> conversacionesDe(int n) {
    static const QStringList temas{
        u"Despido intempestivo y liquidación"_s,          u"Pensión alimenticia de dos hijos"_s,
        u"Prescripción de la acción cambiaria"_s,         u"IVA en servicios profesionales"_s,
        u"Recurso de casación por falta de motivación"_s, u"Visto bueno por faltas injustificadas"_s,
        u"Daño moral en accidente de tránsito"_s,         u"Acción de protección contra un municipio"_s};
    const QDateTime ahora(QDate(2026, 12, 16), QTime(12, 0));
    QList<ChatConversacion> r;
    r.reserve(n);
    for (int k = 0; k < n; ++k) {
        ChatConversacion c;
        c.id = 1000 + k;
        c.titulo = temas[k % temas.size()] + u" · "_s + QString::number(n - k);
        // Two years of conversations, the newest first.
        c.actividad = ahora.addSecs(-qint64(k) * 2 * 365 * 86400 / std::max(1, n));
        c.creacion = c.actividad.addSecs(-3600 * (k % 48));
        const qint64 dias = c.actividad.daysTo(ahora);
        c.cuando = dias <= 0 ? ChatCuando::hoy : dias <= 6 ? ChatCuando::semana : ChatCuando::antes;
        c.fijada = k % 25 == 3;
        c.sinLeer = k % 7 == 1;
        c.enCurso = k == 2;
        r.append(c);
    }
    return r;
}

// The panel in a window of its width, shown empty and painted.
struct Panel {
    Chat api;
    std::unique_ptr<QWidget> ventana;
    HistorialDelChat *historial = nullptr;

    Panel() {
        historial = new HistorialDelChat(api, {.nombre = u"Ana Torres"_s});
        ventana = bench::ventanaCon(historial, kPanel);
        bench::mostrar(*ventana);
    }
    void poner(const QList<ChatConversacion> &lista) {
        historial->poner({.conversaciones = lista, .actual = lista.first().id, .nombre = u"Ana Torres"_s});
        bench::pintarLoPendiente();
    }
};

void comprobar(const Panel &p, int n) {
    QStringList filas = p.historial->lista();
    filas.removeIf([](const QString &t) { return t.startsWith(u"# "_s); });
    if (filas.size() != n) {
        std::printf("el historial no muestra las %d conversaciones\n", n);
        std::exit(2);
    }
}

qint64 primeraCarga(const QList<ChatConversacion> &lista) {
    Panel p;
    QElapsedTimer reloj;
    reloj.start();
    p.poner(lista);
    const qint64 r = reloj.nsecsElapsed();
    comprobar(p, int(lista.size()));
    return r;
}

// The list after a turn of its last conversation: that one now has the newest activity.
QList<ChatConversacion> trasUnTurno(QList<ChatConversacion> lista) {
    ChatConversacion &c = lista.last();
    c.actividad = lista.first().actividad.addSecs(60);
    c.cuando = ChatCuando::hoy;
    c.sinLeer = true;
    return lista;
}

// One step on a panel holding a list, the same step on both sizes.
struct Paso {
    const char *nombre;
    std::function<void(Panel &, const QList<ChatConversacion> &, const QList<ChatConversacion> &)> dar;
};

const Paso kPasos[] = {
    {"refresco",
     [](Panel &p, const QList<ChatConversacion> &lista, const QList<ChatConversacion> &despues) {
         p.poner(despues);
         p.poner(lista);
     }},
    {"cambio de orden",
     [](Panel &p, const QList<ChatConversacion> &, const QList<ChatConversacion> &) {
         p.historial->elegir(OrdenDelHistorial::titulo);
         bench::pintarLoPendiente();
         p.historial->elegir(OrdenDelHistorial::actividad);
         bench::pintarLoPendiente();
     }},
    {"cambio de agrupado",
     [](Panel &p, const QList<ChatConversacion> &, const QList<ChatConversacion> &) {
         p.historial->elegir(AgrupadoDelHistorial::ninguno);
         bench::pintarLoPendiente();
         p.historial->elegir(AgrupadoDelHistorial::fecha);
         bench::pintarLoPendiente();
     }},
};

void comparar(const char *que, int pequeno, int grande, qint64 tPequeno, qint64 tGrande, double meta) {
    char nombre[128];
    char detalle[96];
    std::snprintf(nombre, sizeof nombre, "historial / %s con %d conversaciones frente a %d", que, grande,
                  pequeno);
    std::snprintf(detalle, sizeof detalle, "[%d: %.3f ms, %d: %.3f ms]", grande, tGrande / 1e6, pequeno,
                  tPequeno / 1e6);
    bench::cifra(nombre, double(tGrande) / double(tPequeno), meta, "x", detalle);
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv, bench::Pintado::sinDemora);
    // The order and grouping chosen are stored: in a folder of this run, not the user's.
    QCoreApplication::setOrganizationName(u"TavIA"_s);
    QCoreApplication::setApplicationName(u"TavIA"_s);
    // In memory where the system has a place for it: a disk's pace would swamp what the list costs.
    QTemporaryDir ajustes(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/bench_historial-XXXXXX"_s
                                                       : QDir::tempPath() + u"/bench_historial-XXXXXX"_s);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ajustes.path());

    std::vector<int> tamanos{100, 2000};
    if (argc >= 2) {
        tamanos.clear();
        for (int i = 1; i < argc; ++i)
            tamanos.push_back(QByteArray(argv[i]).toInt());
        if (tamanos.size() < 2 || *std::min_element(tamanos.begin(), tamanos.end()) <= 0) {
            std::printf("uso: bench_historial [pequeño grande...]\n");
            return 2;
        }
    }
    // Both sizes on one processor, taken in turns: a change in the machine's load or in the
    // processor's pace falls on both alike.
    bench::fijarEnElProcesador(sched_getcpu());
    constexpr int kVeces = 9;
    const int pequeno = tamanos.front();
    const QList<ChatConversacion> base = conversacionesDe(pequeno);
    const QList<ChatConversacion> baseDespues = trasUnTurno(base);
    for (size_t i = 1; i < tamanos.size(); ++i) {
        const int grande = tamanos[i];
        const QList<ChatConversacion> lista = conversacionesDe(grande);
        const QList<ChatConversacion> despues = trasUnTurno(lista);
        const bench::Par carga = bench::mejoresEnTurnos(
            kVeces, [&] { primeraCarga(base); }, [&] { primeraCarga(lista); });
        // The first load may grow with the list (it is read and sorted whole), no faster than it.
        comparar("primera carga", pequeno, grande, carga.piso, carga.medido,
                 kMetaDeLaCarga * grande / (20.0 * pequeno));
        for (const Paso &paso : kPasos) {
            Panel chico;
            chico.poner(base);
            Panel largo;
            largo.poner(lista);
            const bench::Par par = bench::mejoresEnTurnos(
                kVeces, [&] { paso.dar(chico, base, baseDespues); },
                [&] { paso.dar(largo, lista, despues); });
            comparar(paso.nombre, pequeno, grande, par.piso, par.medido, kMetaDeUnPaso);
        }
    }
    return bench::resultado();
}
