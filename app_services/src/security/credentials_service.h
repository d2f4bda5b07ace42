#pragma once

#include "common/excepciones.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace svc {

// A per-user secure key-value store of texts. Errors are raised as svc::Error.
class AlmacenSeguro {
public:
    virtual ~AlmacenSeguro() = default;
    virtual QCoro::Task<std::optional<QString>> leer(QString clave) = 0;
    virtual QCoro::Task<> escribir(QString clave, QString valor) = 0;
    virtual QCoro::Task<> borrar(QString clave) = 0;
};

// The platform's credential store through QtKeychain; its plaintext fallback stays off.
class AlmacenDelSistema : public AlmacenSeguro {
public:
    explicit AlmacenDelSistema(QString servicio = QStringLiteral("TavIA"));
    QCoro::Task<std::optional<QString>> leer(QString clave) override;
    QCoro::Task<> escribir(QString clave, QString valor) override;
    QCoro::Task<> borrar(QString clave) override;

private:
    QString _servicio;
};

// In memory, for tests and CI; `fallar` makes every operation raise, as a broken store would.
class AlmacenEnMemoria : public AlmacenSeguro {
public:
    QCoro::Task<std::optional<QString>> leer(QString clave) override;
    QCoro::Task<> escribir(QString clave, QString valor) override;
    QCoro::Task<> borrar(QString clave) override;

    QHash<QString, QString> valores;
    QStringList orden;             // "escribir:Clave" / "borrar:Clave", in call order
    bool fallar = false;           // every call raises, as with no store at all
    bool fallarAlEscribir = false; // only writes raise, as with a store that refuses to save
};

class AlmacenError : public Error {
public:
    using Error::Error;
    QString tipo() const override { return QStringLiteral("AlmacenError"); }
};

// The log-in data kept so that the program can sign in again without asking.
class CredentialsService {
public:
    explicit CredentialsService(std::shared_ptr<AlmacenSeguro> almacen);

    QCoro::Task<QString> userName() const;
    QCoro::Task<QString> password() const;
    QCoro::Task<std::optional<qint64>> organizationId() const;
    QCoro::Task<bool> doCredentialsExist() const;
    QCoro::Task<> saveCredentials(std::optional<qint64> organizationId, QString user, QString password) const;
    QCoro::Task<> deleteCredentials() const;

    AlmacenSeguro &almacen() const { return *_almacen; }

private:
    std::shared_ptr<AlmacenSeguro> _almacen;
};

} // namespace svc
