#include "services/net/http_request.h"
#include "utils/service_holder.h"

namespace {

std::optional<std::chrono::milliseconds> &httpRequestStallOverride()
{
    static std::optional<std::chrono::milliseconds> limit;
    return limit;
}

} // namespace

std::chrono::milliseconds HttpRequest::stallLimit()
{
    return httpRequestStallOverride().value_or(std::chrono::seconds(30));
}

void HttpRequest::setStallLimitForTests(std::optional<std::chrono::milliseconds> limit)
{
    httpRequestStallOverride() = limit;
    if (limit)
        ServiceHolder::enter(QStringLiteral("HttpRequest stall limit"), {},
                             [] { httpRequestStallOverride().reset(); });
}
