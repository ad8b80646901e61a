#pragma once

#include "services/net/service_answer.h"
#include "services/updates/changelog_answer.h"

#include <QCoroTask>

// The version history from the REST client, read once into its type.
class ChangelogRequest
{
public:
    // The releases, or the failure: a refusal, an answer that could not be read, a network
    // failure or an open breaker.
    static QCoro::Task<ServiceAnswer<ChangelogAnswer>> fetch();
};
