#include "support/canned_answer.h"

#include <QCoroTimer>

#include <chrono>

QCoro::Task<nlohmann::ordered_json> cannedAnswer(std::optional<nlohmann::ordered_json> answer)
{
    if (!answer)
        co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return answer.value_or(nlohmann::ordered_json::object());
}
