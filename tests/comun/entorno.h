#pragma once

#include "esperar.h"
#include "servicio.h"

#include <QString>

#include <memory>

namespace pruebas {

// A local fake service on loopback and the client's process-wide state reset around it.
// Each test function that needs the service creates one (or keeps one per test class).
class Entorno {
public:
    // `enlazar`: bind the API server at once (as the directory would); otherwise nothing is bound.
    explicit Entorno(bool enlazar = true);
    ~Entorno();

    prueba::ServicioDePrueba &servicio() { return *_servicio; }

    // Signs in as one of the fixture users straight on the fake and puts the token into Session.
    void iniciarSesion(const QString &usuario = QStringLiteral("ana.torres@torresasociados.ec"));

    // Resets every process-wide state of the service layer (session, renewal, clock, bound server).
    static void reiniciarEstadoGlobal();

private:
    std::unique_ptr<prueba::ServicioDePrueba> _servicio;
};

} // namespace pruebas
