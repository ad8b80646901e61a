#pragma once

#include <QString>

// The member a successful sign-in names; the dashboard is built from it.
struct LoginMember
{
    QString name;
    QString mitgliedernummer;
    QString email;  // empty when the answer has none
    QString status; // "active" when the answer has none; its label and colour: MemberStatus

    // The first word of the name, for the greeting while the dashboard opens.
    QString firstName() const;
};
