#pragma once

#include "proxy/clientes.h"
#include "tavia_app.h"

namespace tavia {

class Sesion;

// The root's dependencies as the program uses them: the session's start-up, radar links into the
// pending slot, and the welcome, sign-in and main pages, whose API clients come from `clientes`.
DependenciasDeLaRaiz dependenciasDelPrograma(Sesion &sesion, Clientes clientes,
                                             plataforma::SplashNativo *splash);

} // namespace tavia
