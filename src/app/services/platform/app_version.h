#pragma once

#include <QCoroTask>
#include <QString>

// The version of the installed app as the platform's package information gives it
// (three dotted numbers, such as 1.4.2).
class AppVersion
{
public:
    static constexpr const char *kindName = "app version";
    virtual ~AppVersion() = default;

    // Fails when the platform cannot tell.
    virtual QCoro::Task<QString> version() = 0;
};
