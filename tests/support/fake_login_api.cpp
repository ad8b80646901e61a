#include "support/fake_login_api.h"

#include "services/core/secure_storage.h"
#include "utils/swappable.h"

#include <QCoroSignal>

FakeLoginApi::FakeLoginApi()
{
    Swappable::putStandIn<LoginApi>(*this);
}

FakeLoginApi::~FakeLoginApi()
{
    Swappable::endStandIn<LoginApi>(*this);
}

void FakeLoginApi::releaseChecks()
{
    m_holdChecks = false;
    Q_EMIT checksReleased();
}

QCoro::Task<FakeLoginApi::Json> FakeLoginApi::requestLoginApproval(QString mitgliedernummer)
{
    requested.append(mitgliedernummer);
    co_await requestGate.pass();
    if (requestFailure)
        std::rethrow_exception(requestFailure);
    // A copy: QCoro moves from an lvalue that is co_returned.
    Json answer = loginAnswer;
    co_return answer;
}

QCoro::Task<FakeLoginApi::Json> FakeLoginApi::checkApprovalStatus(QString requestToken)
{
    checked.append(requestToken);
    if (m_holdChecks)
        co_await qCoro(this, &FakeLoginApi::checksReleased);
    if (checkAnswers.empty())
        co_return Json{{"success", true}, {"status", "pending"}};
    Json answer = checkAnswers.front();
    checkAnswers.pop_front();
    co_return answer;
}

QCoro::Task<> FakeLoginApi::saveTokens(QString accessToken, QString refreshToken, QString)
{
    co_await secureStorage.write(QStringLiteral("access_token"), accessToken);
    co_await secureStorage.write(QStringLiteral("refresh_token"), refreshToken);
}

QCoro::Task<> FakeLoginApi::clearTokens()
{
    co_await secureStorage.remove(QStringLiteral("access_token"));
    co_await secureStorage.remove(QStringLiteral("refresh_token"));
}
