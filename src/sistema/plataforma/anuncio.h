#pragma once

#include <QByteArray>
#include <QString>

namespace tavia::plataforma {

// What the update feed says of the newest version: the version, the package's address, its size in
// bytes, its SHA-256 (hexadecimal) and the Ed25519 signature of those four values.
struct AnuncioDeVersion {
    QString version;
    QString paquete;
    qint64 tamano = 0;
    QString sha256;
    QByteArray firma;

    // The feed's JSON answer; raises on anything that is not a whole, well-formed announcement.
    static AnuncioDeVersion leer(const QByteArray &json);
    // The signed bytes: the four values in UTF-8 joined by line feeds, in that order.
    QByteArray firmado() const;
    // Raises unless the signature is that of `clave` (the update key) over `firmado()`.
    void verificar(const QByteArray &clave) const;
};

// Whether `firma` is an Ed25519 signature of `mensaje` under the 32-byte public key `clave`.
bool firmaValida(const QByteArray &mensaje, const QByteArray &firma, const QByteArray &clave);
// The update key built into the program; empty when this build has none.
QByteArray claveDeActualizaciones();

} // namespace tavia::plataforma
