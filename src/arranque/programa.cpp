#include "programa.h"

#include "acceso.h"
#include "bienvenida.h"
#include "piezas/enlace_pendiente.h"
#include "principal.h"
#include "rutas_del_programa.h"
#include "security/session.h"
#include "sesion/sesion.h"

namespace tavia {

DependenciasDeLaRaiz dependenciasDelPrograma(Sesion &sesion, Clientes clientes,
                                             plataforma::SplashNativo *splash) {
    instalarLasRutas(clientes);
    DependenciasDeLaRaiz d;
    d.arrancar = [&sesion]() { return sesion.arrancar(); };
    d.atender = [](const QUrl &u) {
        if (auto enlace = EnlaceDelRadar::de(u))
            enlacePendiente().poner(enlace);
    };
    // A radar link belongs to the user who was signed in: the next one's main page must not open on it.
    d.limpiarSesion = [] {
        svc::Session::clear();
        enlacePendiente().poner(std::nullopt);
    };
    d.bienvenida = [&sesion](TaviaApp &app) {
        return new BienvenidaPage(
            ofreceElAlta(sesion.config), [raiz = &app] { raiz->mostrarAcceso(false); },
            [raiz = &app] { raiz->mostrarAcceso(true); });
    };
    d.acceso = [&sesion, clientes](TaviaApp &app, bool crear) {
        return new AccesoPage(
            sesion, clientes, crear, [raiz = &app] { raiz->mostrarPrincipal(); },
            [raiz = &app] { raiz->volver(); });
    };
    d.principal = [&sesion, clientes](TaviaApp &app) {
        return new PrincipalPage(sesion, clientes, Destino::inicio, [raiz = &app] {
            enlacePendiente().poner(std::nullopt);
            raiz->mostrarBienvenida();
        });
    };
    d.splash = splash;
    return d;
}

} // namespace tavia
