/*
 * Hands the logger's uploads on to the ApiService singleton. The arguments are moved through and
 * its task is returned as it is, so a failed upload arrives as the failure map that
 * ApiService::pushLogs() answers with.
 */
#include "services/api/api_log_push.h"

#include "services/api/api_service.h"

QCoro::Task<nlohmann::ordered_json> ApiLogPush::pushLogs(QString deviceId,
                                                         nlohmann::ordered_json logs,
                                                         QString machineName,
                                                         QString mitgliedernummer, QString platform)
{
    return ApiService::instance().pushLogs(std::move(deviceId), std::move(logs),
                                           std::move(machineName), std::move(mitgliedernummer),
                                           std::move(platform));
}
