#include "utils/clock.h"

namespace {
Clock::Source &clockOverride()
{
    static Clock::Source source;
    return source;
}
} // namespace

QDateTime Clock::now()
{
    if (const Source &source = clockOverride())
        return source();
    return QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &moment)
{
    clockOverride() = [moment] { return moment; };
}

void Clock::setSource(Source source)
{
    clockOverride() = std::move(source);
}

void Clock::reset()
{
    clockOverride() = nullptr;
}

bool Clock::isOverridden()
{
    return static_cast<bool>(clockOverride());
}
