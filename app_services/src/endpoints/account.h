#pragma once

#include "common/json.h"
#include "common/response_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace svc {

// Body of sign-in and validity.
struct AccountResult {
    QString logonName;
    QString password;
    std::optional<qint64> organizationId;

    CuerpoJson toJson() const;
};

struct SignInResult {
    std::optional<qint64> organizationId;
    std::optional<QString> organizationName;
    std::optional<QString> authToken;
    std::optional<QString> name;
    std::optional<QString> logonName;
    std::optional<QString> email;
    std::optional<QByteArray> picture;

    static SignInResult fromJson(const Json &j);
};

struct OrganizationResult {
    qint64 organizationId = 0;
    QString name;

    static OrganizationResult fromJson(const Json &j);
};

struct ResetPassword {
    QString email;
    CuerpoJson toJson() const;
};

struct RecoveryPassword {
    QString email;
    QString code;
    QString password;
    QString confirmPassword;
    CuerpoJson toJson() const;
};

struct ApplicationClientResult {
    std::optional<QString> clientName;
    std::optional<QString> server;
    std::optional<QString> defaultCulture;

    static ApplicationClientResult fromJson(const Json &j);
};

// How a sign-in is sent.
struct OpcionesDeEntrada {
    bool renovando = false; // sent by the silent re-login itself: a 401 is never renewed
};

// The account calls of the service. They catch nothing: the HTTP layer's and the readers' errors
// reach the caller. Stateless: a call never touches its client after its first wait.
class Account {
public:
    QCoro::Task<ResponseModel<SignInResult>> signIn(AccountResult cuenta,
                                                    OpcionesDeEntrada opciones = {}) const;
    QCoro::Task<ResponseModel<bool>> validity(AccountResult cuenta) const;
    QCoro::Task<QList<OrganizationResult>> getOrganizationsByUser(QString logonName) const;
    QCoro::Task<ResponseModel<JsonValor>> requestPasswordRecovery(ResetPassword peticion) const;
    QCoro::Task<ResponseModel<JsonValor>> executePasswordRecoveryByCode(RecoveryPassword peticion) const;
    // The server directory request, on the directory's own base address (a setting).
    QCoro::Task<ApplicationClientResult> getHttpServer() const;
};

} // namespace svc
