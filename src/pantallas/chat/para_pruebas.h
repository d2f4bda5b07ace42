#pragma once

#include <chrono>

// What tests use to put the chat area's process-wide settings where they need them. The program
// itself never calls these.
namespace tavia::chat::paraPruebas {

// The wait before a failed poll of a turn's events is repeated; 0 restores 2 s.
void fijarEsperaDeReintento(std::chrono::milliseconds espera);

} // namespace tavia::chat::paraPruebas
