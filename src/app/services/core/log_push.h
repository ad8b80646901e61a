#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

// Where the logger's uploads go. The logger sits below the REST client, so the real one
// (ApiLogPush, the REST client's pushLogs) is installed by the REST client when it is made;
// until then the logger has nowhere to push. Tests put a fake in place.
class LogPush
{
public:
    virtual ~LogPush() = default;

    // Device id, records, machine name, member number, platform text; answers the result map
    // ("success", "message") and reports its own failures there.
    virtual QCoro::Task<nlohmann::ordered_json>
    pushLogs(QString deviceId, nlohmann::ordered_json logs, QString machineName,
             QString mitgliedernummer, QString platform) = 0;
};
