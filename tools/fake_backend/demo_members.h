#pragma once

#include <QList>
#include <QString>

class FakeBackend;

// The members a demo run (scripts/demo) can sign in with, one for each road of the sign-in.
// The same list serves every demo screen that needs a member.
class DemoMembers
{
public:
    enum class Road {
        AtOnce,        // approved at once
        BoardApproves, // a board member approves after a few checks
        BoardDenies,   // a board member denies
        StaysPending,  // nobody answers; the five minutes run out
    };

    struct Member
    {
        QString mitgliedernummer;
        QString name;
        QString email;
        QString status;
        Road road;
    };

    static const QList<Member> &all();
    static const Member *find(const QString &mitgliedernummer);
    // The access token a signed-in demo member's requests carry.
    static QString accessToken(const QString &mitgliedernummer);

    // How many approval checks a pending request answers "pending" before the board decides.
    static constexpr int checksBeforeDecision = 3;

    // The login request and the approval check for these members; any other number is not
    // found.
    static void install(FakeBackend &backend);
};
