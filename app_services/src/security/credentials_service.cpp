#include "security/credentials_service.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace svc {

namespace {
const QString claveOrganizacion = u"OrganizationId"_s;
const QString claveUsuario = u"User"_s;
const QString claveClave = u"Password"_s;

QString sinBlancos(const QString &s) {
    return s.trimmed();
}
} // namespace

AlmacenDelSistema::AlmacenDelSistema(QString servicio) : _servicio(std::move(servicio)) {}

QCoro::Task<std::optional<QString>> AlmacenDelSistema::leer(QString clave) {
    QKeychain::ReadPasswordJob job(_servicio);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(clave);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw AlmacenError(u"No se pudo leer del almacén de credenciales (%1)."_s.arg(job.error()));
    co_return job.textData();
}

QCoro::Task<> AlmacenDelSistema::escribir(QString clave, QString valor) {
    QKeychain::WritePasswordJob job(_servicio);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(clave);
    job.setTextData(valor);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError)
        throw AlmacenError(u"No se pudo guardar en el almacén de credenciales (%1)."_s.arg(job.error()));
}

QCoro::Task<> AlmacenDelSistema::borrar(QString clave) {
    QKeychain::DeletePasswordJob job(_servicio);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(clave);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw AlmacenError(u"No se pudo borrar del almacén de credenciales (%1)."_s.arg(job.error()));
}

QCoro::Task<std::optional<QString>> AlmacenEnMemoria::leer(QString clave) {
    if (fallar)
        throw AlmacenError(u"Almacén no disponible."_s);
    const auto it = valores.constFind(clave);
    if (it == valores.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> AlmacenEnMemoria::escribir(QString clave, QString valor) {
    if (fallar || fallarAlEscribir)
        throw AlmacenError(u"Almacén no disponible."_s);
    orden.append(u"escribir:"_s + clave);
    valores.insert(clave, valor);
    co_return;
}

QCoro::Task<> AlmacenEnMemoria::borrar(QString clave) {
    if (fallar)
        throw AlmacenError(u"Almacén no disponible."_s);
    orden.append(u"borrar:"_s + clave);
    valores.remove(clave);
    co_return;
}

CredentialsService::CredentialsService(std::shared_ptr<AlmacenSeguro> almacen)
    : _almacen(std::move(almacen)) {}

QCoro::Task<QString> CredentialsService::userName() const {
    co_return (co_await _almacen->leer(claveUsuario)).value_or(QString());
}

QCoro::Task<QString> CredentialsService::password() const {
    co_return (co_await _almacen->leer(claveClave)).value_or(QString());
}

QCoro::Task<std::optional<qint64>> CredentialsService::organizationId() const {
    const auto v = co_await _almacen->leer(claveOrganizacion);
    if (!v)
        co_return std::nullopt;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok, 10);
    if (!ok)
        co_return std::nullopt;
    co_return n;
}

QCoro::Task<bool> CredentialsService::doCredentialsExist() const {
    co_return !(co_await userName()).isEmpty();
}

QCoro::Task<> CredentialsService::saveCredentials(std::optional<qint64> organizationId, QString user,
                                                  QString password) const {
    if (sinBlancos(user).isEmpty() || sinBlancos(password).isEmpty())
        co_return;
    if (organizationId)
        co_await _almacen->escribir(claveOrganizacion, QString::number(*organizationId));
    co_await _almacen->escribir(claveUsuario, user);
    co_await _almacen->escribir(claveClave, password);
}

QCoro::Task<> CredentialsService::deleteCredentials() const {
    co_await _almacen->borrar(claveOrganizacion);
    co_await _almacen->borrar(claveUsuario);
    co_await _almacen->borrar(claveClave);
}

} // namespace svc
