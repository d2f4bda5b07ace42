#pragma once

// The application layer's hooks for tests, all in one place. The program never calls them. Each is
// defined beside the state it touches.

namespace tavia::paraPruebas {

// Shortens the wait for the preferred subject to `ms`; 0 restores the fixed limit.
void fijarTopeDeLaMateria(int ms);
// The preferred subject is forgotten and its limit restored.
void reiniciarMateria();

} // namespace tavia::paraPruebas
