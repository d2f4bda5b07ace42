#include "arrancar.h"

#include "common/iso8601.h"
#include "licencias.h"
#include "piezas/suelta_el_teclado.h"
#include "piezas/ventana.h"
#include "plataforma/actualizador.h"
#include "plataforma/apariencia.h"
#include "plataforma/instalacion.h"
#include "plataforma/instancia_unica.h"
#include "plataforma/splash_nativo.h"
#include "programa.h"
#include "runtime/errores.h"
#include "runtime/memoria.h"
#include "security/credentials_service.h"
#include "sesion/sesion.h"
#include "tavia_app.h"
#include "tema/tema.h"
#include "utilities/ajustes_del_servicio.h"

#include <QApplication>
#include <QSettings>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

int arrancar(int argc, char **argv, const std::function<void(QApplication &)> &alCrear) {
    svc::iso8601::fijarLaZonaDelSistema();
    svc::memoria::guardarLosBloquesGrandes();
    svc::Errores::recibirLosMensajesDeQt();
    QCoreApplication::setOrganizationName(u"TavIA"_s);
    QCoreApplication::setApplicationName(u"TavIA"_s);

    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos.append(QString::fromLocal8Bit(argv[i]));

    // The update's own step after the program has exited: it shows nothing and starts nothing.
    if (const auto codigo = tavia::plataforma::atenderElPasoDeActualizacion(argumentos))
        return *codigo;

    // 1. The updater's hook arguments end the process before anything else happens.
    tavia::plataforma::ActualizadorDeLinux actualizador;
    if (!tavia::plataforma::prepararElActualizador(argumentos, actualizador,
                                                   svc::AjustesDelServicio::leer().actualizaciones))
        return 0;

    // 2. The toolkit, and one program per user: a second start hands its radar link over and ends.
    QApplication app(argc, argv);
    if (alCrear)
        alCrear(app);
    tavia::plataforma::InstanciaUnica instancia;
    if (instancia.entregarAOtra(argumentos))
        return 0;
    instancia.escuchar();
    tavia::plataforma::seguirAlEscritorio();
    tavia::instalarAspecto(app);

    tavia::plataforma::SplashDeQt splash;
    splash.mostrar();

    // 3. Font licences.
    tavia::registrarLicenciasDeFuentes();

    // 4. The window; a failure here ends start-up.
    QWidget ventana;
    ventana.setWindowTitle(u"TavIA"_s);
    auto *marco = new tavia::ConVentana(nullptr, &ventana);
    auto *capa = new QVBoxLayout(&ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(marco);
    try {
        QSettings ajustes;
        tavia::prepararLaVentana(ventana, ajustes);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
        return 1;
    }

    // 5. The application session with the start settings and the one credential store. Runs against
    // the local fake service may keep the log-in data in memory only (TAVIA_ALMACEN=memoria), for
    // machines without a secret service.
    std::shared_ptr<svc::AlmacenSeguro> almacen;
    if (qgetenv("TAVIA_ALMACEN") == "memoria")
        almacen = std::make_shared<svc::AlmacenEnMemoria>();
    else
        almacen = std::make_shared<svc::AlmacenDelSistema>(u"TavIA"_s);
    tavia::Sesion sesion(svc::AppConfig{}, svc::CredentialsService(almacen));

    // 6. The root.
    auto *raiz = new tavia::TaviaApp(tavia::dependenciasDelPrograma(sesion, tavia::Clientes{}, &splash));
    marco->ponerContenido(new tavia::SueltaElTeclado(raiz));
    QObject::connect(&instancia, &tavia::plataforma::InstanciaUnica::rutaRecibida, raiz,
                     [raiz](const QUrl &u) { raiz->atender(u); });
    const auto direcciones = tavia::plataforma::InstanciaUnica::direcciones(argumentos);
    raiz->iniciar(direcciones.isEmpty() ? QUrl() : direcciones.first());

    // 7. The background update, never awaited.
    tavia::plataforma::buscarActualizacion(actualizador);

    return app.exec();
}

} // namespace tavia
