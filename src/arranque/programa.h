#pragma once

#include "tavia_app.h"

namespace tavia {

class Sesion;

// The root's dependencies as the program uses them: the session's start-up, radar links into the
// pending slot, and the welcome, sign-in and main pages.
DependenciasDeLaRaiz dependenciasDelPrograma(Sesion &sesion, plataforma::SplashNativo *splash);

} // namespace tavia
