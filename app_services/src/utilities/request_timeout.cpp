#include "utilities/request_timeout.h"

#include "common/para_pruebas.h"

namespace svc {

namespace {
int &msDePrueba() {
    static int ms = 0;
    return ms;
}
} // namespace

QSet<QString> &RequestTimeout::unlimited() {
    static QSet<QString> s;
    return s;
}

bool RequestTimeout::isUnlimited(const QUrl &uri) {
    const QString ruta = uri.path().toLower();
    for (const auto &fragmento : unlimited())
        if (ruta.contains(fragmento.toLower()))
            return true;
    return false;
}

int RequestTimeout::msEfectivos() {
    return msDePrueba() > 0 ? msDePrueba()
                            : static_cast<int>(std::chrono::milliseconds(defaultTimeout).count());
}

namespace {
int &vivos() {
    static int n = 0;
    return n;
}
} // namespace

int RequestTimeout::temporizadoresVivos() {
    return vivos();
}
void RequestTimeout::_contarTemporizador(int delta) {
    vivos() += delta;
}

void paraPruebas::fijarTopeDeLasLlamadas(int ms) {
    msDePrueba() = ms;
}

} // namespace svc
