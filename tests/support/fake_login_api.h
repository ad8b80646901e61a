#pragma once

#include "services/api/login_api.h"
#include "support/fake_gate.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <exception>

// Stands in for the sign-in's REST calls (LoginApi) while it lives. The login request answers
// `loginAnswer` (or throws `requestFailure`) once `requestGate` lets it through; approval
// checks answer the queued `checkAnswers` in turn, then "pending", and can be held until
// releaseChecks(); the tokens go to the key store as the REST client stores them. Every
// number and token asked about is recorded.
class FakeLoginApi : public QObject, public LoginApi
{
    Q_OBJECT
public:
    FakeLoginApi();
    ~FakeLoginApi() override;

    QCoro::Task<Json> requestLoginApproval(QString mitgliedernummer) override;
    QCoro::Task<Json> checkApprovalStatus(QString requestToken) override;
    QCoro::Task<> saveTokens(QString accessToken, QString refreshToken,
                             QString mitgliedernummer) override;
    QCoro::Task<> clearTokens() override;

    // Checks made from now on wait until releaseChecks() lets every waiting one go at once.
    void holdChecks() { m_holdChecks = true; }
    void releaseChecks();

    FakeGate requestGate;
    Json loginAnswer = Json{{"success", false}};
    std::exception_ptr requestFailure;
    QStringList requested;

    std::deque<Json> checkAnswers;
    QStringList checked;

Q_SIGNALS:
    void checksReleased();

private:
    bool m_holdChecks = false;
};
