#include "services/updates/changelog_request.h"

#include "services/api/api_service.h"

QCoro::Task<ServiceAnswer<ChangelogAnswer>> ChangelogRequest::fetch()
{
    co_return co_await serviceRead<ChangelogAnswer>(ApiService::instance().getChangelog(),
                                                    ChangelogAnswer::answerOf);
}
