#pragma once

#include "services/core/log_push.h"

// The logger's uploads through the REST client (ApiService::pushLogs).
class ApiLogPush : public LogPush
{
public:
    QCoro::Task<nlohmann::ordered_json> pushLogs(QString deviceId, nlohmann::ordered_json logs,
                                                 QString machineName, QString mitgliedernummer,
                                                 QString platform) override;
};
