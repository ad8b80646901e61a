#include "widgets/kit/member_sign_in.h"

#include "services/core/logger_service.h"
#include "utils/swappable.h"

bool MemberSignIn::signIn(QWidget *context, const LoginMember &member)
{
    MemberSignIn *root = Swappable::find<MemberSignIn>();
    if (!root) {
        LoggerService::instance().warning(QStringLiteral("No app root takes the signed-in member"),
                                          QStringLiteral("LOGIN"));
        return false;
    }
    root->startSession(context, member);
    return true;
}

bool MemberSignIn::signOut(QWidget *context)
{
    MemberSignIn *root = Swappable::find<MemberSignIn>();
    if (!root) {
        LoggerService::instance().warning(QStringLiteral("No app root signs the member out"),
                                          QStringLiteral("DASH"));
        return false;
    }
    root->endSession(context);
    return true;
}
