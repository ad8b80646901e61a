#include "support/signed_in_day_fixture.h"

#include "fake_chat_server.h"
#include "services/chat/chat_service.h"
#include "services/platform/platform_registry.h"
#include "support/dashboard_routes.h"
#include "support/run_task.h"

void SignedInDayFixture::SetUp()
{
    MemberSessionFixture::SetUp();
    auto &registry = PlatformRegistry::instance();
    registry.set<DesktopNotifications>(notifier);
    registry.set<AppVersion>(appVersion);
    dashboard_routes::answerAnOrdinaryDay(backend);
    timers.pinClock(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
}

void SignedInDayFixture::TearDown()
{
    ChatService::instance().disconnect();
    MemberSessionFixture::TearDown();
    auto &registry = PlatformRegistry::instance();
    registry.remove<DesktopNotifications>();
    registry.remove<AppVersion>();
}

LoginMember SignedInDayFixture::loginMember(const QString &status)
{
    LoginMember member;
    member.name = QStringLiteral("Erika Muster");
    member.mitgliedernummer = memberNumber;
    member.email = QStringLiteral("erika@example.org");
    member.status = status;
    return member;
}

QString SignedInDayFixture::staffMessage(int id, const QString &sender)
{
    return QStringLiteral(R"({"type":"new_message","message_id":%1,"conversation_id":77,)"
                          R"("sender_id":9,"sender_mitgliedernummer":"%2","sender_name":"Eva",)"
                          R"("message":"Hallo"})")
        .arg(id)
        .arg(sender);
}

bool SignedInDayFixture::joined()
{
    return waitUntil([this] {
        return backend.chat().allFrames().contains(
            QStringLiteral(R"({"type":"join","conversation_id":77})"));
    });
}
