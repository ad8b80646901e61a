// The chat socket coming back after a drop, end to end on real time: the signed-in member's
// dashboard with its live chat open on the fake backend over TLS, and a loopback listener that
// takes connections and never answers them.
#include "fake_backend.h"
#include "fake_chat_server.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "services/chat/chat_service.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/signed_in_session.h"
#include "support/dashboard_call_fixture.h"
#include "support/fake_connectivity.h"
#include "support/run_task.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/kit/navigator.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace chat_reconnect_test {

QByteArray historyOf(const QList<int> &ids)
{
    QByteArray messages;
    for (int id : ids) {
        if (!messages.isEmpty())
            messages += ',';
        messages += QStringLiteral(R"({"id":%1,"message":"Nachricht %1","sender_name":"Eva",)"
                                   R"("sender_role":"admin","is_own":false})")
                        .arg(id)
                        .toUtf8();
    }
    return R"({"success":true,"messages":[)" + messages + "]}";
}

QString staffFrame(int id)
{
    return QStringLiteral(R"({"type":"new_message","message_id":%1,"conversation_id":77,)"
                          R"("sender_id":9,"sender_mitgliedernummer":"S0001","sender_name":"Eva",)"
                          R"("sender_role":"admin","message":"Nachricht %1"})")
        .arg(id);
}

} // namespace chat_reconnect_test

using namespace chat_reconnect_test;

class ChatReconnectTest : public DashboardCallFixture
{
protected:
    void SetUp() override
    {
        DashboardCallFixture::SetUp();
        PlatformRegistry::instance().set<Connectivity>(std::make_shared<FakeConnectivity>());
        backend.setRoute("POST", QStringLiteral("/api/chat/support_status.php"),
                         FakeResponse::json(R"({"success":true,"any_online":false})"));
        backend.setRoute("POST", QStringLiteral("/api/chat/messages.php"),
                         FakeResponse::json(historyOf({1, 2})));
        // Each reconnection waits its whole step: 1 s, then 2 s, then 4 s.
        ChatService::instance().setJitterForTests([] { return 1.0; });
    }

    void TearDown() override
    {
        DashboardCallFixture::TearDown();
        PlatformRegistry::instance().remove<Connectivity>();
    }

    QList<qint64> shownIds(const LiveChatDialog *dialog) const
    {
        QList<qint64> ids;
        for (const LiveChatEntry &entry : dialog->entries())
            ids << entry.id.value_or(-1);
        return ids;
    }

    bool logged(const QString &text) const
    {
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.message == text)
                return true;
        }
        return false;
    }
};

// Support writes twice while the member's socket is down for five seconds: once it is back,
// the open chat loads its history again and shows both, once each, in their order.
TEST_F(ChatReconnectTest, MessagesSentWhileTheSocketWasDownAppearOnceInOrder)
{
    ASSERT_TRUE(openDashboard(QSize(1000, 800), 10s));
    dashboard->openLiveChat();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LiveChatDialog *>(navigator->top()); }, 5s));
    auto *dialog = qobject_cast<LiveChatDialog *>(navigator->top());
    ASSERT_TRUE(waitUntil([&] { return dialog->isConnected(); }, 10s));
    ASSERT_EQ(shownIds(dialog), (QList<qint64>{1, 2}));
    const int unreadBefore = session()->unreadMessages();

    // The server goes away for five seconds; support writes meanwhile.
    backend.chat().setRefusing(true);
    backend.chat().dropAll();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isConnected(); }, 5s));
    QElapsedTimer down;
    down.start();
    backend.setRoute("POST", QStringLiteral("/api/chat/messages.php"),
                     FakeResponse::json(historyOf({1, 2, 3, 4})));
    backend.chat().sendToAll(staffFrame(3));
    backend.chat().sendToAll(staffFrame(4));
    spinFor(5s);
    backend.chat().setRefusing(false);
    EXPECT_GE(backend.chat().connectionCount(), 2) << "a reconnection was tried while down";

    ASSERT_TRUE(waitUntil([&] { return dialog->isConnected(); }, 15s));
    ASSERT_TRUE(waitUntil([&] { return dialog->entries().size() == 4; }, 5s));
    EXPECT_GE(down.elapsed(), 5000);
    EXPECT_EQ(shownIds(dialog), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(dialog->entries().at(2).message, QStringLiteral("Nachricht 3"));
    // The socket rejoined the chat's conversation; a late copy of a message adds nothing.
    backend.chat().send(backend.chat().openConnections().value(0), staffFrame(4));
    spinFor(300ms);
    EXPECT_EQ(shownIds(dialog), (QList<qint64>{1, 2, 3, 4}));
    // The dashboard counts what the socket delivered, as before.
    EXPECT_EQ(session()->unreadMessages(), unreadBefore + 1);
}

// A reopened socket whose TLS handshake and upgrade never get an answer is given up after
// 10 s, and the next attempt follows after its wait.
TEST_F(ChatReconnectTest, AReopenWhoseUpgradeNeverAnswersIsCutAfterTenSeconds)
{
    QTcpServer listener;
    QList<QTcpSocket *> taken;
    QList<qint64> takenAt;
    QElapsedTimer clock;
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
        while (QTcpSocket *socket = listener.nextPendingConnection()) {
            taken << socket; // read nothing, answer nothing
            takenAt << clock.elapsed();
        }
    });
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(runTask(ChatService::instance().connect(memberNumber), 15s));

    // REST and the socket share one host: from now on the socket's host is the listener.
    const QByteArray backendHost = qgetenv("KALVORO_API_HOST");
    qputenv("KALVORO_API_HOST", "127.0.0.1:" + QByteArray::number(listener.serverPort()));
    AppSettings::reload();
    const auto restore = qScopeGuard([&] {
        qputenv("KALVORO_API_HOST", backendHost);
        AppSettings::reload();
    });
    clock.start();
    backend.chat().dropAll();

    ASSERT_TRUE(waitUntil([&] { return taken.size() == 1; }, 5s));
    EXPECT_FALSE(logged(QStringLiteral("Reconnect attempt timed out after 10s")));
    ASSERT_TRUE(waitUntil(
        [&] { return logged(QStringLiteral("Reconnect attempt timed out after 10s")); }, 15s));
    const qint64 cutAt = clock.elapsed();
    EXPECT_GE(cutAt - takenAt.first(), 9500);
    EXPECT_LE(cutAt - takenAt.first(), 12000);
    EXPECT_TRUE(logged(QStringLiteral("Reconnecting in 2000 ms")));
    // The next attempt, after its wait of two seconds.
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 2; }, 5s));
    EXPECT_GE(takenAt.last() - cutAt, 1500);
    EXPECT_FALSE(ChatService::instance().isConnected());
}
