#pragma once

#include <QList>
#include <QString>

namespace tavia {

// A font licence shipped with the program.
struct Licencia {
    QString paquete;
    QString archivo; // under assets/fonts/
    // Loaded from the embedded assets only when asked for.
    QString texto() const;
};

void registrarLicenciasDeFuentes();
const QList<Licencia> &licenciasRegistradas();

} // namespace tavia
