#include "marca/iconos.h"

#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace tavia {

QString iconoSvg(QStringView nombre) {
    static QHash<QString, QString> leidos;
    const QString clave = nombre.toString();
    if (const auto it = leidos.constFind(clave); it != leidos.cend())
        return *it;
    QFile archivo(u":/iconos/"_s + clave + u".svg"_s);
    if (!archivo.open(QIODevice::ReadOnly)) {
        Q_ASSERT_X(false, "tavia::iconoSvg", qPrintable(u"no hay un ícono llamado "_s + clave));
        return {};
    }
    // An editor's final newline is no part of the drawing.
    const QString svg = QString::fromUtf8(archivo.readAll()).trimmed();
    leidos.insert(clave, svg);
    return svg;
}

QString iconoDeTrazos(const QString &formas, const QString &grosor) {
    return uR"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="var(--c)" )svg"
           uR"svg(stroke-width=")svg"_s +
           grosor + uR"svg(" stroke-linecap="round" stroke-linejoin="round">)svg"_s + formas + u"</svg>"_s;
}

} // namespace tavia
