#include "licencias.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {
QList<Licencia> &registro() {
    static QList<Licencia> r;
    return r;
}
} // namespace

QString Licencia::texto() const {
    QFile f(u":/fonts/"_s + archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void registrarLicenciasDeFuentes() {
    if (!registro().isEmpty())
        return;
    registro().append({u"Manrope"_s, u"OFL-Manrope.txt"_s});
    registro().append({u"Space Mono"_s, u"OFL-SpaceMono.txt"_s});
}

const QList<Licencia> &licenciasRegistradas() {
    return registro();
}

} // namespace tavia
