#include "utilities/ajustes_del_servicio.h"

#include "common/para_pruebas.h"

#include <QSettings>

namespace svc {

namespace {
std::optional<AjustesDelServicio> &deLasPruebas() {
    static std::optional<AjustesDelServicio> a;
    return a;
}

QString uno(const char *variable, const QSettings &store, const QString &clave) {
    const QByteArray v = qgetenv(variable);
    if (!v.isEmpty())
        return QString::fromUtf8(v);
    return store.value(QStringLiteral("servicio/") + clave).toString();
}
} // namespace

AjustesDelServicio AjustesDelServicio::leer() {
    if (deLasPruebas())
        return *deLasPruebas();
    const QSettings store;
    AjustesDelServicio a;
    a.directorio = uno("TAVIA_DIRECTORIO", store, QStringLiteral("directorio"));
    a.codigoDeValidacion = uno("TAVIA_CODIGO_DE_VALIDACION", store, QStringLiteral("codigo_de_validacion"));
    a.clientSecret = uno("TAVIA_CLIENT_SECRET", store, QStringLiteral("client_secret"));
    a.sitio = uno("TAVIA_SITIO", store, QStringLiteral("sitio"));
    a.actualizaciones = uno("TAVIA_ACTUALIZACIONES", store, QStringLiteral("actualizaciones"));
    return a;
}

void paraPruebas::fijarAjustes(std::optional<AjustesDelServicio> ajustes) {
    deLasPruebas() = std::move(ajustes);
}

} // namespace svc
