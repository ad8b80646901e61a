#pragma once

#include "services/api/login_member.h"
#include "services/session/signed_in_session.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class MitgliedDashboard;
class Navigator;

// The signed-in member's place at the root of the app: it makes the member's session when a
// sign-in hands over the member (at once, after the board's approval or silently at start-up),
// shows its dashboard as the only page, and runs the logout, which drops the session again.
// The pages reach it through the MemberSignIn hooks that the app's wiring installs.
class MemberSessionRoot : public QObject
{
    Q_OBJECT
public:
    static MemberSessionRoot &instance();

    // A new session for the member (an earlier one is dropped first), started, with its
    // dashboard as the only page on `navigator`.
    MitgliedDashboard *signIn(Navigator &navigator, const LoginMember &member);
    // The logout, in its order: the tokens are forgotten (when that fails the member stays on
    // the dashboard, the session alive, and is told so), a running call ends, the chat closes,
    // the background service stops, the approval entries go, and the welcome page becomes the
    // only page; then the session is dropped. A second request while one runs does nothing.
    void signOut(Navigator *navigator);

    SignedInSession *session() const { return m_session; }
    bool isSigningOut() const { return m_signingOut; }

    // Drops a session without the logout's steps (the tests' reset between tests).
    void dropForTests();

private:
    MemberSessionRoot() = default;

    QCoro::Task<> runSignOut(QPointer<Navigator> navigator);
    void dropSession();

    QPointer<SignedInSession> m_session;
    bool m_signingOut = false;
};
