#include "utils/clock.h"

#include "utils/service_holder.h"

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

QDateTime Clock::nowUtc()
{
    if (const Source &source = clockOverride())
        return source().toUTC();
    return QDateTime::currentDateTimeUtc();
}

void Clock::setFixed(const QDateTime &moment)
{
    clockOverride() = [moment] { return moment; };
    ServiceHolder::enter(QStringLiteral("Clock"), {}, &Clock::reset);
}

void Clock::setSource(Source source)
{
    clockOverride() = std::move(source);
    ServiceHolder::enter(QStringLiteral("Clock"), {}, &Clock::reset);
}

void Clock::reset()
{
    clockOverride() = nullptr;
}

bool Clock::isOverridden()
{
    return static_cast<bool>(clockOverride());
}
