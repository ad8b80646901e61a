#include "services/api/login_api.h"

#include "services/api/api_login_api.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "utils/exception_text.h"
#include "utils/swappable.h"

LoginApi &LoginApi::instance()
{
    static ApiLoginApi real;
    LoginApi *standIn = Swappable::standIn<LoginApi>();
    return standIn ? *standIn : real;
}

QCoro::Task<LoginAnswer> requestLogin(QString mitgliedernummer)
{
    std::exception_ptr failure;
    try {
        const LoginApi::Json answer =
            co_await LoginApi::instance().requestLoginApproval(std::move(mitgliedernummer));
        co_return LoginAnswer::read(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    LoggerService::instance().error(exceptionText(failure), QStringLiteral("API"));
    co_return LoginAnswer::failed(ServiceFailure::fromException(failure));
}

QCoro::Task<ServiceAnswer<ApprovalStatus>> checkApproval(QString requestToken)
{
    std::exception_ptr failure;
    try {
        const LoginApi::Json answer =
            co_await LoginApi::instance().checkApprovalStatus(std::move(requestToken));
        co_return ApprovalStatus::read(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    LoggerService::instance().error(QStringLiteral("Approval check failed: ")
                                        + exceptionText(failure),
                                    QStringLiteral("LOGIN"));
    co_return ServiceFailure::fromException(failure);
}

QCoro::Task<ServiceAnswer<void>> storeSignIn(LoginAnswer answer, QString mitgliedernummer,
                                             bool remember)
{
    std::exception_ptr failure;
    bool approvalTokenWritten = false;
    try {
        const QString accessToken = answer.token.value_or(QString());
        co_await LoginApi::instance().saveTokens(accessToken, answer.refreshToken,
                                                 mitgliedernummer);
        if (remember) {
            if (answer.approvalToken) {
                approvalTokenWritten = true;
                const QString approvalToken = *answer.approvalToken;
                co_await secureStorage.write(SecureKeys::approvalToken, approvalToken);
            }
            co_await secureStorage.write(SecureKeys::approvalMitgliedernummer, mitgliedernummer);
        }
        co_return ServiceAnswer<void>();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await LoginApi::instance().clearTokens();
        if (approvalTokenWritten)
            co_await secureStorage.remove(SecureKeys::approvalToken);
    } catch (...) {
        LoggerService::instance().error(QStringLiteral("Removing what a failed sign-in stored "
                                                       "failed: ")
                                            + exceptionText(std::current_exception()),
                                        QStringLiteral("LOGIN"));
    }
    co_return ServiceFailure::fromException(failure);
}
