#include "demo_backend.h"
#include "demo_chat.h"
#include "demo_members.h"
#include "demo_session.h"
#include "fake_backend.h"
#include "fake_chat_server.h"
#include "support/backend_environment.h"
#include "support/dashboard_routes.h"
#include "support/fake_app_version.h"
#include "support/fake_desktop_notifications.h"
#include "support/manual_timers.h"
#include "support/member_session_fixture.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "app/member_session_root.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "services/api/api_service.h"
#include "services/chat/chat_service.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "widgets/kit/navigator.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
namespace routes = dashboard_routes;

namespace {

// The dashboard of the demo member M10001 against the stand-in that scripts/demo runs: every
// request of the signed-in session (records, chat, polls, push stream, log uploads, the update
// check) gets an answer, none a 404.
class DemoSessionTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        // The release manifest comes from the stand-in too, as in scripts/demo.
        environment.reset();
        environment.emplace(backend, BackendEnvironment::Trust::PinnedAndSystem,
                            QStringLiteral("/"));
        demo.emplace(backend);
        QObject::connect(&backend, &FakeBackend::unrouted, &backend,
                         [this](const RecordedRequest &request) {
                             unrouted << QString::fromLatin1(request.method) + ' ' + request.path;
                         });
        storage.keyStore->items.insert(SecureKeys::accessToken,
                                       DemoMembers::accessToken(QStringLiteral("M10001")));
        runTask(ApiService::instance().loadTokens());
        ChatService::resetForTests();
        auto &registry = PlatformRegistry::instance();
        registry.set<DesktopNotifications>(std::make_shared<FakeDesktopNotifications>());
        registry.set<AppVersion>(std::make_shared<FakeAppVersion>());
        backend.chat().setAuthReply(FakeChatServer::AuthReply::Success);
        timers.pinClock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    }

    void TearDown() override
    {
        window.reset();
        spinFor(20ms);
        MemberSessionRoot::instance().dropForTests();
        ChatService::instance().disconnect();
        ChatService::resetForTests();
        MemberSessionFixture::TearDown();
        auto &registry = PlatformRegistry::instance();
        registry.remove<DesktopNotifications>();
        registry.remove<AppVersion>();
        demo.reset();
    }

    // Lets virtual time pass in steps while real answers arrive.
    bool driveUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
    {
        for (auto passed = 0ms; passed <= limit; passed += 250ms) {
            if (waitUntil(condition, 30ms))
                return true;
            timers.advance(250ms);
        }
        return condition();
    }

    qsizetype count(const QString &path) const { return backend.requestsTo(path).size(); }

    ScopedCatalogue catalogue;
    ManualTimers timers;
    std::optional<DemoBackend> demo;
    QStringList unrouted;
    std::unique_ptr<QWidget> window;
};

TEST_F(DemoSessionTest, EveryRequestOfTheSignedInSessionIsAnswered)
{
    window = std::make_unique<QWidget>();
    Navigator *navigator = showNavigator(*window, QSize(900, 800));
    LoginMember member;
    member.name = QStringLiteral("Lena Neumann");
    member.mitgliedernummer = QStringLiteral("M10001");
    member.email = QStringLiteral("lena.neumann@example.org");
    member.status = QStringLiteral("neu");
    ASSERT_NE(MemberSessionRoot::instance().signIn(*navigator, member), nullptr);

    const QString manifest = QString::fromLatin1(PlatformIdentity::Update::manifestPath);
    const QString stream = DemoSession::pushStreamPath(QStringLiteral("M10001"));
    ASSERT_TRUE(driveUntil(
        [&] {
            return count(routes::kProfile) >= 1 && count(routes::kAccountStatus) >= 1
                   && count(routes::kTermine) >= 1 && count(routes::kHeartbeat) >= 1
                   && count(routes::kTicketPoll) >= 1 && count(manifest) >= 1
                   && count(routes::kLogPush) >= 1 && backend.openStreamCount(stream) == 1
                   && backend.chat().allFrames().contains(
                       QStringLiteral(R"({"type":"join","conversation_id":%1})")
                           .arg(DemoChat::conversationId));
        },
        20s))
        << "requests: " << backend.requests().size();
    // A while longer: the periodic log upload and the next polls.
    driveUntil([] { return false; }, 65s);
    EXPECT_GE(count(QString::fromLatin1(PlatformIdentity::Endpoint::logUpload)), 1);
    EXPECT_TRUE(unrouted.isEmpty()) << unrouted.join(QStringLiteral(", ")).toStdString();
}

} // namespace
