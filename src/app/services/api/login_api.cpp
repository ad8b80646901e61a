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
    const QString accessToken = answer.token.value_or(QString());
    QCoro::Task<> saveTokens =
        LoginApi::instance().saveTokens(accessToken, answer.refreshToken, mitgliedernummer);
    ServiceAnswer<void> stored = co_await serviceAnswerOf(std::move(saveTokens));
    bool approvalTokenWritten = false;
    if (stored && remember) {
        if (answer.approvalToken) {
            approvalTokenWritten = true;
            stored = co_await secureStorage.writeAnswer(SecureKeys::approvalToken,
                                                        *answer.approvalToken);
        }
        if (stored)
            stored = co_await secureStorage.writeAnswer(SecureKeys::approvalMitgliedernummer,
                                                        mitgliedernummer);
    }
    if (stored)
        co_return stored;

    QCoro::Task<> clearTokens = LoginApi::instance().clearTokens();
    ServiceAnswer<void> removed = co_await serviceAnswerOf(std::move(clearTokens));
    if (removed && approvalTokenWritten) {
        QCoro::Task<> removeApprovalToken = secureStorage.remove(SecureKeys::approvalToken);
        removed = co_await serviceAnswerOf(std::move(removeApprovalToken));
    }
    if (!removed)
        LoggerService::instance().error(QStringLiteral("Removing what a failed sign-in stored "
                                                       "failed: ")
                                            + removed.failure().text(),
                                        QStringLiteral("LOGIN"));
    co_return stored;
}
