#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

// Hands the association's phone number to the system as a "tel" link, for the call actions of
// the login coach and the approval dialog. A link the system cannot open is dropped silently.
class PhoneDialer
{
public:
    // Opens a link through the system launcher when it can; answers whether it was opened.
    using Opener = std::function<QCoro::Task<bool>(QUrl link)>;

    // The "tel" link for a number: the scheme and the number as its path.
    static QUrl telLink(const QString &phone);
    static QCoro::Task<> call(QString phone);

    // Replaces the system launcher that call() uses (tests); an empty opener drops calls with a
    // log line.
    static void setOpener(Opener opener);
};
