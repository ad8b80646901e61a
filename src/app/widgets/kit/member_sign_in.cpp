#include "widgets/kit/member_sign_in.h"

#include "services/core/logger_service.h"

namespace {

MemberSignIn::SignIn &memberSignInHook()
{
    static MemberSignIn::SignIn hook;
    return hook;
}

MemberSignIn::SignOut &memberSignOutHook()
{
    static MemberSignIn::SignOut hook;
    return hook;
}

} // namespace

bool MemberSignIn::signIn(QWidget *context, const LoginMember &member)
{
    const SignIn &hook = memberSignInHook();
    if (!hook) {
        LoggerService::instance().warning(QStringLiteral("No app root takes the signed-in member"),
                                          QStringLiteral("LOGIN"));
        return false;
    }
    hook(context, member);
    return true;
}

bool MemberSignIn::signOut(QWidget *context)
{
    const SignOut &hook = memberSignOutHook();
    if (!hook) {
        LoggerService::instance().warning(QStringLiteral("No app root signs the member out"),
                                          QStringLiteral("DASH"));
        return false;
    }
    hook(context);
    return true;
}

void MemberSignIn::setSignIn(SignIn signIn)
{
    memberSignInHook() = std::move(signIn);
}

void MemberSignIn::setSignOut(SignOut signOut)
{
    memberSignOutHook() = std::move(signOut);
}
