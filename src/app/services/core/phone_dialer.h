#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

// Hands the association's phone number to the system as a "tel" link, for the call actions of
// the login coach and the approval dialog, through the launcher facility (tests register a
// fake one). A link the system cannot open is dropped with a log line.
class PhoneDialer
{
public:
    // The "tel" link for a number: the scheme and the number as its path.
    static QUrl telLink(const QString &phone);
    static QCoro::Task<> call(QString phone);
};
