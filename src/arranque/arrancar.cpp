#include "arrancar.h"

#include "common/iso8601.h"
#include "licencias.h"
#include "piezas/suelta_el_teclado.h"
#include "piezas/ventana.h"
#include "plataforma/actualizador.h"
#include "plataforma/apariencia.h"
#include "plataforma/ensayo.h"
#include "plataforma/fin_por_senal.h"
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
#include "utilities/http_client_api.h"

#include <QApplication>
#include <QSettings>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

int arrancar(int argc, char **argv, const std::function<void(QApplication &)> &alCrear) {
    // Started as the trial of a newly downloaded version (plataforma/ensayo.h): taken before any
    // thread exists.
    tavia::plataforma::VersionEnEnsayo ensayo;
    ensayo.tomarDeEsteProceso();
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

    // 2. A version downloaded last time is tried before this one goes on; a second start waits here
    // for the outcome of a trial under way.
    tavia::plataforma::CerrojoDeEnsayo cerrojo;
    if (!ensayo.esEnsayo())
        if (const auto codigo = tavia::plataforma::ensayarLaVersionNueva(argc, argv, cerrojo))
            return *codigo;

    // 3. The toolkit, and one program per user: a second start hands its radar link over and ends.
    QApplication app(argc, argv);
    if (alCrear)
        alCrear(app);
    // SIGTERM (a desktop's logout) and SIGINT end the program as closing its window does, once the
    // event loop runs.
    tavia::plataforma::FinPorSenal fin([] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    tavia::plataforma::InstanciaUnica instancia;
    if (instancia.entregarAOtra(argumentos)) {
        ensayo.entregoAOtra();
        return 0;
    }
    instancia.escuchar();
    cerrojo.soltar();
    tavia::plataforma::seguirAlEscritorio();
    tavia::instalarAspecto(app);

    tavia::plataforma::SplashDeQt splash;
    splash.mostrar();

    // 4. Font licences.
    tavia::registrarLicenciasDeFuentes();

    // 5. The window; a failure here ends start-up. A trial's version is good once it is shown.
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
    ensayo.avisarAlMostrarse(ventana);

    // 6. The application session with the start settings and the one credential store. Runs against
    // the local fake service may keep the log-in data in memory only (TAVIA_ALMACEN=memoria), for
    // machines without a secret service.
    std::shared_ptr<svc::AlmacenSeguro> almacen;
    if (qgetenv("TAVIA_ALMACEN") == "memoria")
        almacen = std::make_shared<svc::AlmacenEnMemoria>();
    else
        almacen = std::make_shared<svc::AlmacenDelSistema>(u"TavIA"_s);
    tavia::Sesion sesion(svc::AppConfig{}, svc::CredentialsService(almacen));

    // 7. The root.
    auto *raiz = new tavia::TaviaApp(tavia::dependenciasDelPrograma(sesion, tavia::Clientes{}, &splash));
    marco->ponerContenido(new tavia::SueltaElTeclado(raiz));
    QObject::connect(&instancia, &tavia::plataforma::InstanciaUnica::rutaRecibida, raiz,
                     [raiz](const QUrl &u) { raiz->atender(u); });
    const auto direcciones = tavia::plataforma::InstanciaUnica::direcciones(argumentos);
    raiz->iniciar(direcciones.isEmpty() ? QUrl() : direcciones.first());

    // 8. The background update, never awaited.
    tavia::plataforma::buscarActualizacion(actualizador);

    fin.atender();
    const int codigo = app.exec();
    // The network manager goes while the toolkit is still there: its thread ends first, and what that
    // thread handed back on its way out (a download stopped at the end) is dealt with, not left over.
    // A run that never reached the network has none to make only to end it.
    svc::HttpClientApi::cerrarElCliente();
    QCoreApplication::sendPostedEvents();
    return codigo;
}

} // namespace tavia
