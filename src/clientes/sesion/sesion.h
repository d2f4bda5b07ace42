#pragma once

#include "endpoints/account.h"
#include "endpoints/config.h"
#include "security/credentials_service.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {

// The application's view of the signed-in user. It wraps the service layer's session and tells
// its listeners (`cambio`) when the signed-in state or the user's name changes.
class Sesion : public QObject {
    Q_OBJECT
public:
    // `config`: the start settings until the server's arrive; `credenciales`: the stored log-in data.
    Sesion(svc::AppConfig config, svc::CredentialsService credenciales, QObject *parent = nullptr);

    svc::AppConfig config;
    const svc::CredentialsService credenciales;

    // Start-up: identity, silent renewal, server, settings, and sign-in with stored data.
    QCoro::Task<bool> arrancar();
    // None on success; otherwise the text to show. This and `validar` first ask the directory again
    // when no server is bound.
    QCoro::Task<std::optional<QString>> entrar(QString usuario, QString clave, qint64 organizacion);
    // The user's companies, or none when the user and password are not valid.
    QCoro::Task<std::optional<QList<svc::OrganizationResult>>> validar(QString usuario, QString clave);
    // Whether the service refused the sign-in because the e-mail address is not verified yet.
    QCoro::Task<bool> esperaVerificar(QString usuario, QString clave);
    QCoro::Task<> salir();
    QCoro::Task<> claveCambiada(QString nueva);
    void nombreGuardado(const QString &nombre);

    QString nombre() const;
    QString nombreDePila() const;
    QString inicial() const;
    QString correo() const;

    QCoro::Task<std::optional<QString>> _entrar(QString usuario, QString clave,
                                                std::optional<qint64> organizacion);
    // The silent re-login that the renewal of an expired session runs: false when the service refuses
    // the stored data (or none is stored); a failure on the way (time-out, no connection, a 5xx, an
    // unreadable answer) raises.
    QCoro::Task<bool> _renovar();

Q_SIGNALS:
    void cambio();
};

// The sentence with which the service refuses a sign-in whose e-mail address is not verified.
inline const QString correoSinVerificar =
    QStringLiteral("Tu correo no está verificado: escribe el código que te enviamos, o pide uno nuevo.");

} // namespace tavia
