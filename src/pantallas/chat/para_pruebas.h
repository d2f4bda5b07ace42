#pragma once

#include <chrono>

// What tests use to put the chat area's process-wide settings where they need them. The program
// itself never calls these.
namespace tavia::chat::paraPruebas {

// The wait before a failed poll of a turn's events is repeated; 0 restores 2 s.
void fijarEsperaDeReintento(std::chrono::milliseconds espera);
// Every frame of an answer's word-by-word reveal counts as `cuadro`, however long really passed
// since the one before, so a test sees the same steps on a busy machine as on a quiet one; 0
// restores the steady clock.
void fijarCuadroDeLaRevelacion(std::chrono::milliseconds cuadro);
// How long one turn of the event loop may spend making an answer's blocks; 0 restores 0.4 ms. A
// long share makes in one turn what a slow machine makes in several, so a test sees both.
void fijarPlazoPorVuelta(std::chrono::nanoseconds plazo);

} // namespace tavia::chat::paraPruebas
