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

} // namespace tavia
