// The local fake of the service, for running the client by hand:
//   servicio_de_prueba [--puerto P] [--causas-del-radar N] [--fallo RUTA=FALLA]...
// The API listens on P, the server directory on P+1 and the public site on P+2, all on 127.0.0.1.
#include "radar_muestras.h"
#include "servicio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Turns the command line into a running fake service: options are parsed, the service object gets
// the radar causes and faults asked for, and only then does it listen and hand control to Qt's
// event loop. Preparing first means that the very first request already meets the chosen data and
// faults. A rejected cause count or fault ends the run with 2, ports that can't be opened with 1.
// The text here is what --help prints.
const QString descripcion = uR"(Imitación local del servicio: HTTP real en 127.0.0.1.

Fallas por ruta (la ruta tal como la pide el cliente, sin consulta):
  retraso:MS         responde como siempre, pero MS milisegundos más tarde
  colgar             nunca responde
  401-una-vez        la primera petición recibe 401, las siguientes la respuesta normal
  401-siempre        toda petición recibe 401
  500                responde 500
  sobre-con-error    200 con el sobre del servicio: un mensaje de error y sin datos
  json-roto          200 con un JSON mal formado
  tipos-equivocados  200 con campos de la respuesta de otro tipo JSON
  cortar             anuncia en Content-Length más bytes de los que envía y cierra
  inflar:BYTES       responde como siempre, con el cuerpo alargado con blancos hasta BYTES bytes,
                     a lo sumo 1073741824 (p. ej. inflar:40000000, más de lo que el cliente lee
                     de una respuesta)
  ninguno            quita la falla de esa ruta

Se encienden al arrancar, con --fallo (una vez por ruta), o en marcha, desde esta misma
máquina, con un POST al puerto de la API:
  curl -X POST http://127.0.0.1:P/_control/fallos \
       -d '{"ruta": "/api/radar/tablero", "fallo": "colgar"}')"_s;

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser opciones;
    opciones.setApplicationDescription(descripcion);
    opciones.addHelpOption();
    opciones.addOption({u"puerto"_s,
                        u"Puerto de la API (el directorio y el sitio usan los dos siguientes; 0: libres)."_s,
                        u"P"_s, u"8765"_s});
    opciones.addOption(
        {u"fallo"_s, u"Enciende una falla en una ruta, p. ej. /api/radar/tablero=500."_s, u"RUTA=FALLA"_s});
    opciones.addOption(
        {u"causas-del-radar"_s,
         u"Causas que sigue el radar: las 6 de muestra y otras generadas hasta N (p. ej. 200)."_s, u"N"_s});
    opciones.process(app);

    prueba::ServicioDePrueba servicio;
    if (opciones.isSet(u"causas-del-radar"_s)) {
        // toInt() gives 0 both for "0" and for text that is no number, so the flag tells them
        // apart: "0" goes on to llenarElRadar, while "abc" and "-3" end the run.
        bool numero = false;
        const int causas = opciones.value(u"causas-del-radar"_s).toInt(&numero);
        if (!numero || causas < 0) {
            QTextStream(stderr) << "--causas-del-radar espera un número de causas.\n";
            return 2;
        }
        prueba::llenarElRadar(servicio, causas);
    }
    for (const QString &orden : opciones.values(u"fallo"_s)) {
        // The path may hold "=", a fault's name never does.
        const qsizetype igual = orden.lastIndexOf(u'=');
        // An empty optional means the fault was accepted, otherwise it holds the message to print.
        // "/api/radar/tablero=500" splits into the path "/api/radar/tablero" and the fault "500";
        // without an "=" fallarSegun isn't called.
        const auto rechazo = igual < 0 ? std::optional<QString>(u"Se espera RUTA=FALLA."_s)
                                       : servicio.fallarSegun(orden.left(igual), orden.mid(igual + 1));
        if (rechazo) {
            QTextStream(stderr) << "--fallo " << orden << ": " << *rechazo << "\n";
            return 2;
        }
    }
    if (!servicio.escuchar(static_cast<quint16>(opciones.value(u"puerto"_s).toUInt()))) {
        QTextStream(stderr) << "No se pudo escuchar en los puertos pedidos.\n";
        return 1;
    }
    // The addresses are read after escuchar() because with port 0 the real numbers are known only
    // then. They are flushed before exec() blocks, so whoever started the program sees them at
    // once.
    QTextStream(stdout) << "API:        " << servicio.baseApi() << "\n"
                        << "Directorio: " << servicio.baseDirectorio() << "\n"
                        << "Sitio:      " << servicio.baseSitio() << "\n"
                        << Qt::flush;
    return app.exec();
}
