#include "piezas/enlace_pendiente.h"
#include "piezas/para_pruebas.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavia {

std::optional<EnlaceDelRadar> EnlaceDelRadar::de(const QUrl &uri) {
    // Split before decoding, so that an encoded "/" stays inside its segment.
    QStringList segmentos;
    // "tavia://radar/avisos" names the radar as its host: the same link as "tavia:radar/avisos".
    if (uri.host() == u"radar")
        segmentos.append(uri.host());
    for (const auto &crudo : uri.path(QUrl::FullyEncoded).split(u'/')) {
        const QString s = QUrl::fromPercentEncoding(crudo.toLatin1());
        if (!s.isEmpty())
            segmentos.append(s);
    }
    if (segmentos.isEmpty() || segmentos.first() != u"radar")
        return std::nullopt;
    EnlaceDelRadar e;
    if (segmentos.size() == 2 && segmentos[1] == u"avisos")
        e.avisos = true;
    // A trial number goes into a request path later: "." and ".." would name another resource.
    else if (segmentos.size() == 3 && segmentos[1] == u"causa" && segmentos[2] != u"." &&
             segmentos[2] != u"..")
        e.idJuicio = segmentos[2];
    return e;
}

void EnlacePendiente::poner(std::optional<EnlaceDelRadar> enlace) {
    if (!enlace && !_valor)
        return;
    _valor = std::move(enlace);
    Q_EMIT cambio();
}

EnlacePendiente &enlacePendiente() {
    static EnlacePendiente *e = new EnlacePendiente(QCoreApplication::instance());
    return *e;
}

void paraPruebas::reiniciarEnlacePendiente() {
    auto &e = enlacePendiente();
    const QSignalBlocker mudo(&e);
    e.poner(std::nullopt);
}

} // namespace tavia
