#pragma once

#include "services/api/login_member.h"

class QWidget;

// The way from the pages to the app root for the signed-in member: the sign-in pages hand over
// the member a successful sign-in names, and the dashboard asks for the logout. The root makes
// and drops the member's session and chooses the pages that follow; the real one is the app's
// wiring, which installs itself, so no page includes the root (or the page that comes after
// it).
class MemberSignIn
{
public:
    virtual ~MemberSignIn() = default;

    virtual void startSession(QWidget *context, const LoginMember &member) = 0;
    virtual void endSession(QWidget *context) = 0;

    // The member signed in: the session starts and the dashboard becomes the only page on the
    // navigator of `context`. False (logged) when no root is installed.
    static bool signIn(QWidget *context, const LoginMember &member);
    // The member asked to sign out from `context`. False (logged) when no root is installed.
    static bool signOut(QWidget *context);
};
