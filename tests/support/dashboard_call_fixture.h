#pragma once

#include "support/fake_app_updates.h"
#include "support/fake_welcome_diagnostics.h"
#include "support/member_session_fixture.h"
#include "support/scoped_catalogue.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class MitgliedDashboard;
class Navigator;
class QWidget;
class SignedInSession;

// The signed-in member's dashboard in a window, with the routes its session asks for answered
// quietly and its chat socket joined to the member's support conversation: where calls come
// in and go out. Derived fixtures put the call engine, sounds and notifier of their choice in
// the registry (and take them out again after calling this TearDown).
class DashboardCallFixture : public MemberSessionFixture
{
protected:
    // The conversation start.php hands the member.
    static constexpr qint64 supportConversation = 77;

    void SetUp() override;
    // Closes the window, then resets the chat and the member's session.
    void TearDown() override;

    // Signs the member in through the app root (a new session, its dashboard the only page) and
    // waits until the socket joined the support conversation.
    bool openDashboard(QSize size = QSize(420, 800),
                       std::chrono::milliseconds limit = std::chrono::seconds(5));
    // The member's session the root made.
    static SignedInSession *session();
    // Closes the window with everything on its navigator.
    void closeWindow();

    // The frames of that type the app sent over the chat socket, in order.
    QStringList sent(const QString &type) const;

    ScopedCatalogue catalogue;
    // The dashboard's update check finds nothing; signing out leads to the welcome page, whose
    // first-start questions are not looked at.
    FakeAppUpdates updates;
    FakeWelcomeDiagnostics diagnostics;
    std::unique_ptr<QWidget> window;
    QPointer<MitgliedDashboard> dashboard;
    Navigator *navigator = nullptr;
    // The dashboard's chat connection on the fake backend.
    int connection = 0;
};
