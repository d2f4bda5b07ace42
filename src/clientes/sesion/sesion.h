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
    // Signs out whatever the credential store does; false when the stored log-in data could not be
    // deleted (start-up will not use it: the sign-out is recorded in the settings store).
    QCoro::Task<bool> salir();
    // Keeps the new password for the silent renewal and the next start; when it cannot be stored,
    // the stored data goes, so that the next start asks for it instead of failing.
    QCoro::Task<> claveCambiada(QString nueva);
    // True once after a sign-in whose log-in data the credential store refused to keep: the user is
    // in for this run only, and should be told.
    bool tomarAvisoDeDatosSinGuardar();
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

private:
    QCoro::Task<svc::AccountResult> _datosDeAcceso() const;

    // The log-in data of this run when the credential store could not keep it.
    std::optional<svc::AccountResult> _enMemoria;
    bool _avisoDeDatosSinGuardar = false;
};

// The settings-store key that records a sign-out, so that a start does not sign in with log-in data
// that could not be deleted.
inline const QString kSesionCerrada = QStringLiteral("tavia.sesion.cerrada");

// The title of the sheets that speak of the stored log-in data.
inline const QString kTituloDeLosDatos = QStringLiteral("Datos de acceso");

// The sentence for a sign-in whose log-in data could not be kept on this computer.
inline const QString kDatosSinGuardar = QStringLiteral(
    "No pudimos guardar tus datos de acceso en este equipo; tendrás que volver a entrar la próxima vez.");

// The sentence with which the service refuses a sign-in whose e-mail address is not verified.
inline const QString correoSinVerificar =
    QStringLiteral("Tu correo no está verificado: escribe el código que te enviamos, o pide uno nuevo.");

} // namespace tavia
