#pragma once

#include "entorno.h"

#include "piezas/navegacion.h"
#include "principal.h"
#include "programa.h"
#include "security/credentials_service.h"
#include "sesion/sesion.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QSize>
#include <QTest>
#include <QUrl>

#include <memory>

namespace pruebas {

// The whole program against the local service, at a window size, started with Ana's log-in data
// stored (it signs in by itself) or with none (it shows the welcome page).
struct ProgramaEnMarcha {
    Entorno e{false};
    std::shared_ptr<svc::AlmacenEnMemoria> almacen = std::make_shared<svc::AlmacenEnMemoria>();
    std::unique_ptr<tavia::Sesion> sesion;
    std::unique_ptr<tavia::TaviaApp> raiz;

    ProgramaEnMarcha(bool conDatos, QSize tamano) {
        using namespace Qt::StringLiterals;
        if (conDatos) {
            almacen->valores.insert(u"User"_s, u"ana.torres@torresasociados.ec"_s);
            almacen->valores.insert(u"Password"_s, u"Clave.2024"_s);
        }
        sesion = std::make_unique<tavia::Sesion>(svc::AppConfig{}, svc::CredentialsService(almacen));
        raiz = std::make_unique<tavia::TaviaApp>(
            tavia::dependenciasDelPrograma(*sesion, tavia::Clientes{}, nullptr));
        raiz->resize(tamano);
        raiz->show();
        QApplication::setActiveWindow(raiz.get());
        raiz->iniciar(QUrl());
    }
    ~ProgramaEnMarcha() {
        // The pages' requests end before the fake goes, so no coroutine is left waiting on one; a
        // chat that was following a turn leaves its last request behind when the window goes.
        (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 20000);
        raiz.reset();
        (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 20000);
        sesion.reset();
    }
    ProgramaEnMarcha(const ProgramaEnMarcha &) = delete;
    ProgramaEnMarcha &operator=(const ProgramaEnMarcha &) = delete;

    tavia::PrincipalPage *principal() const {
        return qobject_cast<tavia::PrincipalPage *>(raiz->paginaActual());
    }
    tavia::Navegador *pila(tavia::Destino d) const {
        return principal()->findChild<tavia::Navegador *>(tavia::texto(d));
    }
};

} // namespace pruebas
