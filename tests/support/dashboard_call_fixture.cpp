#include "support/dashboard_call_fixture.h"

#include "app/member_session_root.h"
#include "fake_chat_server.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "services/chat/chat_service.h"
#include "services/platform/platform_registry.h"
#include "support/fake_app_version.h"
#include "support/navigator_window.h"
#include "support/run_task.h"

#include <QWidget>

void DashboardCallFixture::SetUp()
{
    MemberSessionFixture::SetUp();
    PlatformRegistry::instance().set<AppVersion>(std::make_shared<FakeAppVersion>());
    const auto ok = FakeResponse::json(R"({"success":true})");
    backend.setRoute("POST", QStringLiteral("/api/auth/get_profile.php"),
                     FakeResponse::json(R"({"success":true,"beitrag_bezahlt":true})"));
    backend.setRoute("POST", QStringLiteral("/api/chat/start.php"),
                     FakeResponse::json(QStringLiteral(R"({"success":true,"conversation_id":%1})")
                                            .arg(supportConversation)
                                            .toUtf8()));
    backend.setRoute("GET", QStringLiteral("/api/termine/my_termine.php"),
                     FakeResponse::json(R"({"success":true,"termine":[],"pending_count":0})"));
    backend.setRoute("POST", QStringLiteral("/api/auth/heartbeat.php"), ok);
    backend.setRoute("POST", QStringLiteral("/api/tickets/poll_notifications_member.php"),
                     FakeResponse::json(R"({"success":true,"count":0})"));
    backend.setRoute("GET", QStringLiteral("/api/auth/ntfy_token.php"),
                     FakeResponse::json(R"({"success":false})"));
    backend.setRoute("POST", QStringLiteral("/api/device/validate.php"), ok);
    backend.setRoute("POST", QStringLiteral("/api/tickets/list.php"),
                     FakeResponse::json(R"({"success":true,"tickets":[]})"));
    backend.setRoute("POST", QStringLiteral("/api/auth/logout.php"), ok);
    backend.chat().setAuthReply(FakeChatServer::AuthReply::Success);
}

void DashboardCallFixture::TearDown()
{
    closeWindow();
    MemberSessionRoot::instance().dropForTests();
    ChatService::instance().disconnect();
    MemberSessionFixture::TearDown();
    PlatformRegistry::instance().remove<AppVersion>();
}

void DashboardCallFixture::closeWindow()
{
    if (!window)
        return;
    window.reset();
    navigator = nullptr;
    spinFor(std::chrono::milliseconds(50));
}

bool DashboardCallFixture::openDashboard(QSize size, std::chrono::milliseconds limit)
{
    window = std::make_unique<QWidget>();
    navigator = showNavigator(*window, size);
    LoginMember member;
    member.name = QStringLiteral("Erika Muster");
    member.mitgliedernummer = memberNumber;
    member.email = QStringLiteral("erika@example.org");
    member.status = QStringLiteral("active");
    dashboard = MemberSessionRoot::instance().signIn(*navigator, member);
    const QString join =
        QStringLiteral(R"({"type":"join","conversation_id":%1})").arg(supportConversation);
    const bool joined = waitUntil([&] { return backend.chat().allFrames().contains(join); }, limit);
    connection = backend.chat().openConnections().value(0);
    return joined;
}

SignedInSession *DashboardCallFixture::session()
{
    return MemberSessionRoot::instance().session();
}

QStringList DashboardCallFixture::sent(const QString &type) const
{
    QStringList found;
    for (const QString &frame : backend.chat().allFrames()) {
        if (FakeChatServer::typeOf(frame) == type)
            found << frame;
    }
    return found;
}
