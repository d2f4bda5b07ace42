#pragma once

#include <QUrl>

#include <chrono>
#include <functional>

// What tests and the screenshot tool use to put the kit's process-wide state where they need it.
// The program itself never calls these.
namespace tavia::paraPruebas {

// The wait before the window frame is saved; 0 restores 500 ms.
void fijarEsperaDelMarco(int ms);
// The wait after which a loading view offers to retry; 0 restores 15 s.
void fijarTopeDeEspera(std::chrono::milliseconds tope);
// Forgets the AI-consent answers known in this run.
void reiniciarPermisoDeIa();
void reiniciarEnlacePendiente();
void reiniciarAvisoDelRadar();
// Addresses that would have gone to the browser go to `destino`; an empty function restores it.
void capturarAperturas(std::function<void(const QUrl &)> destino);
// Forgets every installed route page.
void olvidarRutas();
// Forgets the filter labels seen in this run's answers.
void olvidarEtiquetasVistas();

} // namespace tavia::paraPruebas
