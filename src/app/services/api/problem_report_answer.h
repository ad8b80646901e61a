#pragma once

#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

// A problem report sent to the association, and the reader of the server's answer to it.
class ProblemReportAnswer
{
public:
    // Sent only when the answer is an object whose "success" is the bool true; anything else is
    // a refusal (the report page says the same for every failure).
    static ServiceAnswer<void> read(const nlohmann::ordered_json &answer);

    // Sends the description (ApiService::submitBugReport) and reads the answer; a report that
    // got no answer is the answer's failure.
    static QCoro::Task<ServiceAnswer<void>> submit(QString description);
};
