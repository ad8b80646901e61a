#include "fake_backend.h"
#include "plugins/linux_secure_key_store.h"
#include "support/backend_environment.h"
#include "support/run_task.h"

#include "services/api/api_service.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/net/network_resilience.h"
#include "services/platform/platform_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

// The problem report names the member only through the number the sign-in left in the Secret
// Service of the private session: read from there, never from anywhere else.
class ProblemReportKeyringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        backend.setRoute("POST", QLatin1String(PlatformIdentity::Endpoint::bugReport),
                         FakeResponse::json(R"({"success":true})"));
        environment.emplace(backend);
        PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        NetworkResilience::resetForTests();
        ApiService::resetForTests();
    }

    void TearDown() override
    {
        runTask(secureStorage.remove(SecureKeys::approvalMitgliedernummer), 20s);
        ApiService::resetForTests();
        NetworkResilience::resetForTests();
        PlatformRegistry::instance().remove<SecureKeyStore>();
        environment.reset();
    }

    QByteArray sentBody()
    {
        const ApiService::Map answer = runTask(
            ApiService::instance().submitBugReport(QStringLiteral("  Die App\nstürzt ab  ")), 30s);
        EXPECT_EQ(answer.value("success", false), true);
        const QList<RecordedRequest> requests = backend.requests();
        return requests.isEmpty() ? QByteArray() : requests.last().body;
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
};

TEST_F(ProblemReportKeyringTest, TheRememberedNumberComesFromTheSecretService)
{
    runTask(secureStorage.write(SecureKeys::approvalMitgliedernummer, QStringLiteral("M10001")),
            20s);
    EXPECT_EQ(
        sentBody(),
        QByteArray(R"({"description":"  Die App\nstürzt ab  ","mitgliedernummer":"M10001"})"));
}

TEST_F(ProblemReportKeyringTest, WithoutARememberedNumberTheReportIsAnonymous)
{
    runTask(secureStorage.remove(SecureKeys::approvalMitgliedernummer), 20s);
    EXPECT_EQ(sentBody(), QByteArray(R"({"description":"  Die App\nstürzt ab  "})"));
}
