#include "services/api/api_service.h"
#include "services/api/problem_report_answer.h"

// Apart from the reader, so the fuzz library links the reader without the REST client.
QCoro::Task<ServiceAnswer<void>> ProblemReportAnswer::submit(QString description)
{
    co_return co_await serviceRead<void>(
        ApiService::instance().submitBugReport(std::move(description)), ProblemReportAnswer::read);
}
