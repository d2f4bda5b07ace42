// The local fake of the service, for running the client by hand:
//   servicio_de_prueba [--puerto P]
// The API listens on P, the server directory on P+1 and the public site on P+2, all on 127.0.0.1.
#include "servicio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser opciones;
    opciones.addHelpOption();
    opciones.addOption({u"puerto"_s,
                        u"Puerto de la API (el directorio y el sitio usan los dos siguientes)."_s, u"P"_s,
                        u"8765"_s});
    opciones.process(app);

    prueba::ServicioDePrueba servicio;
    if (!servicio.escuchar(static_cast<quint16>(opciones.value(u"puerto"_s).toUInt()))) {
        QTextStream(stderr) << "No se pudo escuchar en los puertos pedidos.\n";
        return 1;
    }
    QTextStream(stdout) << "API:        " << servicio.baseApi() << "\n"
                        << "Directorio: " << servicio.baseDirectorio() << "\n"
                        << "Sitio:      " << servicio.baseSitio() << "\n"
                        << Qt::flush;
    return app.exec();
}
