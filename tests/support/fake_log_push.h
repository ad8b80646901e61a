#pragma once

#include "services/core/log_push.h"

#include <QList>
#include <QString>

// Stands in for the logger's uploads (LogPush) while it lives: records every push and answers
// `answer`, or throws `failure` when that is set.
class FakeLogPush : public LogPush
{
public:
    using Json = nlohmann::ordered_json;

    struct Push
    {
        QString deviceId;
        Json logs;
        QString machineName;
        QString mitgliedernummer;
        QString platform;
    };

    FakeLogPush();
    ~FakeLogPush() override;

    QCoro::Task<Json> pushLogs(QString deviceId, Json logs, QString machineName,
                               QString mitgliedernummer, QString platform) override;

    Json answer = Json{{"success", true}};
    QString failure;
    QList<Push> pushes;
};
