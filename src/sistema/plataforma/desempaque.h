#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace tavia::plataforma {

// Raises on the first entry of a `tar --list --verbose` listing (C locale, numeric owners, escaped
// names) that could write outside the folder it is unpacked into: an absolute name, a ".." segment,
// a link whose target leaves the folder, or anything that is not a file, a folder or a link.
void revisarListado(const QString &listado);

// Unpacks the gzip tar `paquete` into the new folder `destino` with the system's tar, only after
// every entry of its listing passed `revisarListado`, and checks the unpacked tree again. On any
// failure `destino` is removed and the call raises.
QCoro::Task<> desempaquetar(QString paquete, QString destino);

} // namespace tavia::plataforma
