// The fake service for the samples that need its answers.
#include "muestras.h"

#include "common/para_pruebas.h"
#include "servicio.h"
#include "utilities/ajustes_del_servicio.h"
#include "utilities/http_client_api.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace capturas {

namespace {

void reiniciarLaCapaDeServicio() {
    svc::paraPruebas::reiniciarHttp();
    svc::paraPruebas::reiniciarRenovacion();
    svc::paraPruebas::reiniciarSesion();
    svc::paraPruebas::reiniciarReloj();
    svc::paraPruebas::fijarTopeDeLasLlamadas(0);
    svc::paraPruebas::fijarAjustes(std::nullopt);
}

class ServicioDeMuestra : public prueba::ServicioDePrueba {
public:
    explicit ServicioDeMuestra(QObject *dueno) : ServicioDePrueba(dueno) {
        reiniciarLaCapaDeServicio();
        if (!escuchar())
            qFatal("capturas: el servicio de prueba no pudo escuchar");
        svc::AjustesDelServicio a;
        a.directorio = baseDirectorio();
        a.codigoDeValidacion = codigoDeValidacion();
        a.clientSecret = clientSecret();
        a.sitio = baseSitio();
        a.actualizaciones = baseSitio() + u"/actualizaciones"_s;
        svc::paraPruebas::fijarAjustes(a);
        svc::HttpClientApi::setIdentidad(u"tavia-app"_s, a.clientSecret);
        svc::HttpClientApi::enlazar(baseApi());
    }
    ~ServicioDeMuestra() override { reiniciarLaCapaDeServicio(); }
};

} // namespace

prueba::ServicioDePrueba &servicioDeMuestra(QWidget *dueno) {
    return *new ServicioDeMuestra(dueno);
}

void esperarA(const std::function<bool()> &listo) {
    if (listo())
        return;
    QEventLoop bucle;
    QElapsedTimer reloj;
    reloj.start();
    QTimer mirar;
    mirar.setInterval(5);
    QObject::connect(&mirar, &QTimer::timeout, &bucle, [&] {
        if (listo()) {
            bucle.quit();
        } else if (reloj.hasExpired(20000)) {
            QTextStream(stderr) << "capturas: una muestra no llegó a su estado en 20 s\n";
            bucle.exit(1);
        }
    });
    mirar.start();
    if (bucle.exec() != 0)
        std::exit(1);
}

} // namespace capturas
