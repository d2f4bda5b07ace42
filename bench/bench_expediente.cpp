// "Ver 10 más" on the timeline of a radar case file with a long history (1,000 movements), in the
// frame of the case-file page at the desktop size: one tap, until the window has painted it, with
// 15 movements shown and with 605 shown, the two taken in turns and their medians compared. A tap
// that rebuilds every movement shown costs as much more as there are more shown; one that adds ten
// rows costs about the same at any length.
#include "comun.h"

#include "cuerpo_del_expediente.h"
#include "piezas/detalle.h"
#include "piezas/pulsable.h"
#include "proxy/radar.h"

#include <QElapsedTimer>
#include <QScrollArea>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::radar;

namespace {

constexpr int kMovimientos = 1000;

RadarFicha fichaLarga() {
    RadarFicha f;
    f.causa.idJuicio = u"17731202400452"_s;
    f.causa.materia = u"Civil"_s;
    f.causa.tipoAccion = u"Cobro de dinero"_s;
    f.causa.cuantasActuaciones = kMovimientos;
    f.causa.partes = {RadarParte{u"Actor"_s, u"Comercial Andina S.A."_s, u"Ab. María Torres"_s, true},
                      RadarParte{u"Demandado"_s, u"Inmobiliaria del Pacífico"_s, std::nullopt, false}};
    const QDateTime desde(QDate(2026, 12, 1), QTime(9, 30));
    for (int i = 0; i < kMovimientos; ++i) {
        RadarMovimiento m;
        m.id = 500000 + i;
        m.fecha = desde.addDays(-i);
        m.tipo = i % 3 ? u"Providencia"_s : u"Escrito"_s;
        m.detalle = u"Agréguese al proceso el escrito presentado por la parte actora. En lo principal, "
                    u"atento a lo solicitado, se dispone que la parte demandada cumpla con lo ordenado "
                    u"en providencia anterior dentro del término de tres días, bajo prevenciones de ley. "
                    u"Actuación número "_s +
                    QString::number(kMovimientos - i) + u"."_s;
        m.tieneDocumento = i % 4 == 0;
        m.deLaPrimeraCarga = true;
        f.movimientos.append(m);
    }
    return f;
}

// The case file's frame holding the body, shown and painted, with `toques` taps of "Ver 10 más"
// already made.
struct Expediente {
    std::unique_ptr<QWidget> ventana;
    CuerpoDelExpediente *cuerpo = nullptr;

    Expediente(const RadarFicha &ficha, int toques) {
        cuerpo = new CuerpoDelExpediente(ficha);
        auto *pantalla = new PantallaDeDetalle(OpcionesDeDetalle{.titulo = u"17731-2024-00452"_s,
                                                                 .tituloMono = true,
                                                                 .seleccionable = true,
                                                                 .anchoMaximo = 1060,
                                                                 .volverA = u"Radar"_s},
                                               {cuerpo});
        ventana = bench::ventanaCon(pantalla);
        bench::mostrar(*ventana);
        for (int i = 0; i < toques; ++i)
            tocar();
    }

    // One tap of "Ver 10 más", scrolled into view as a user taps it, until the window has painted
    // the rows it added; its time.
    qint64 tocar() {
        if (auto *area = ventana->findChild<QScrollArea *>()) {
            area->ensureWidgetVisible(cuerpo->verMas());
            bench::pintarLoPendiente();
        }
        const int antes = cuerpo->mostrados();
        QElapsedTimer reloj;
        reloj.start();
        cuerpo->verMas()->pulsar();
        while (cuerpo->mostrados() == antes)
            QCoreApplication::processEvents();
        bench::pintarLoPendiente();
        return reloj.nsecsElapsed();
    }
};

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv, bench::Pintado::sinDemora);
    const RadarFicha ficha = fichaLarga();
    const bench::Par par = bench::medianasEnTurnos(
        9, [&] { return Expediente(ficha, 1).tocar(); }, [&] { return Expediente(ficha, 60).tocar(); });
    bench::informar("expediente: \"Ver 10 más\" con 605 actuaciones a la vista frente a con 15", par.medido,
                    par.piso, 2.0);
    return bench::resultado();
}
