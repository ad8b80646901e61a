#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/storage_keys.h"
#include "services/net/api_result.h"
#include "support/api_service_fixture.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using ApiMap = ApiService::Map;

// ---- the token refresh

TEST_F(ApiServiceTest, TwoCallersAnswered401ShareOneRefresh)
{
    const QString profile = QStringLiteral("/api/auth/get_profile.php");
    const QString refresh = QStringLiteral("/api/auth/refresh.php");
    backend.setRoute("POST", profile,
                     FakeResponse::json(R"({"success":false,"message":"Token expired"})", 401));
    FakeResponse renewed = FakeResponse::json(R"({"success":true,"token":"at-2"})");
    renewed.delayMs = 300;
    backend.setRoute("POST", refresh, renewed);

    // Each caller sees its 401 map and asks for a refresh, as the appointment client does.
    const auto caller = []() -> QCoro::Task<bool> {
        const ApiMap answer = co_await ApiService::instance().getProfile(QStringLiteral("M-1"));
        if (ApiResult::isSuccess(answer))
            co_return false;
        co_return co_await ApiService::instance().refreshAccessToken();
    };
    std::optional<bool> first;
    std::optional<bool> second;
    auto a = awaitInto(caller(), &first);
    auto b = awaitInto(caller(), &second);
    ASSERT_TRUE(waitUntil([&] { return first && second; }, 5s));

    EXPECT_TRUE(*first);
    EXPECT_TRUE(*second);
    const auto refreshes = backend.requestsTo(refresh);
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0].body, R"({"refresh_token":"rt-1"})");
    EXPECT_EQ(refreshes[0].header("X-Device-Key"), "dk-4711");
    EXPECT_FALSE(refreshes[0].hasHeader("Authorization"));
    EXPECT_EQ(api().accessToken(), std::optional<QString>(QStringLiteral("at-2")));
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::accessToken), QStringLiteral("at-2"));
    EXPECT_EQ(api().refreshToken(), std::optional<QString>(QStringLiteral("rt-1")));

    // The next request carries the new token.
    runTask(api().getProfile(QStringLiteral("M-1")));
    EXPECT_EQ(backend.requestsTo(profile).last().header("Authorization"), "Bearer at-2");
}

TEST_F(ApiServiceTest, RefreshAnswersFalseForEveryProblemAndClearsTokensOnlyOn401)
{
    const QString refresh = QStringLiteral("/api/auth/refresh.php");
    FakeResponse drop;
    drop.drop = true;
    FakeResponse slow = FakeResponse::json(R"({"success":true,"token":"at-late"})");
    slow.delayMs = 900;
    const struct
    {
        const char *name;
        FakeResponse response;
        bool tokensKept;
    } cases[] = {
        {"500", FakeResponse::json(R"({"success":false})", 500), true},
        {"no token", FakeResponse::json(R"({"success":true})"), true},
        {"token is a number", FakeResponse::json(R"({"success":true,"token":12})"), true},
        {"not JSON", FakeResponse::json("<html></html>"), true},
        {"dropped", drop, true},
        {"no answer in time", slow, true},
        {"401", FakeResponse::json(R"({"success":false})", 401), false},
    };
    api().setRefreshLimitForTests(300ms);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        NetworkResilience::resetForTests();
        runTask(api().saveTokens(QStringLiteral("at-1"), QStringLiteral("rt-1"),
                                 QStringLiteral("M-1")));
        backend.enqueue("POST", refresh, row.response);
        EXPECT_FALSE(runTask(api().refreshAccessToken()));
        EXPECT_EQ(api().accessToken().has_value(), row.tokensKept);
        EXPECT_EQ(api().refreshToken().has_value(), row.tokensKept);
        EXPECT_EQ(storage.keyStore->items.contains(SecureKeys::accessToken), row.tokensKept);
        EXPECT_EQ(storage.keyStore->items.contains(SecureKeys::refreshToken), row.tokensKept);
    }

    // Without a refresh token nothing is sent.
    backend.clearRequests();
    EXPECT_FALSE(runTask(api().refreshAccessToken()));
    EXPECT_TRUE(backend.requestsTo(refresh).isEmpty());
}
