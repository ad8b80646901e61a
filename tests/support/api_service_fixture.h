#pragma once

#include "services/api/api_service.h"
#include "services/core/logger_service.h"
#include "services/net/network_error.h"
#include "services/net/network_resilience.h"
#include "support/member_session_fixture.h"
#include "support/run_task.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// The REST client of a signed-in member against the fake backend: the breaker opened on
// demand, the errors it logged, the failure map of operations that catch their failures.
class ApiServiceTest : public MemberSessionFixture
{
protected:
    static ApiService &api() { return ApiService::instance(); }

    // Opens the breaker with one systemic failure.
    void openBreaker()
    {
        std::function<QCoro::Task<int>()> intercepted = []() -> QCoro::Task<int> {
            throw NetworkError(NetworkError::Kind::TlsCertificate,
                               QStringLiteral("TLS handshake failed, CERTIFICATE_VERIFY_FAILED"));
            co_return 0;
        };
        EXPECT_ANY_THROW(runTask(NetworkResilience::instance().breaker().execute(intercepted)));
        ASSERT_EQ(NetworkResilience::instance().breaker().state(), CircuitState::open);
    }

    // The error entries logged under "API" since `from`.
    QStringList apiErrorsSince(qsizetype from) const
    {
        QStringList errors;
        const auto &buffer = LoggerService::instance().buffer();
        for (qsizetype i = from; i < buffer.size(); ++i) {
            if (buffer[i].level == LogLevel::error && buffer[i].tag == QLatin1String("API"))
                errors << buffer[i].message;
        }
        return errors;
    }

    static ApiService::Map failureMap(const char *message)
    {
        return ApiService::Map{{"success", false}, {"message", message}};
    }
};
