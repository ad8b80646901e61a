#include "services/core/log_entry.h"

#include "services/diagnostics/startup_diagnostics.h"

namespace {

char logEntryLevelMark(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return 'D';
    case LogLevel::info:
        return 'I';
    case LogLevel::warning:
        return 'W';
    case LogLevel::error:
        break;
    }
    return 'E';
}

nlohmann::ordered_json logEntryTagJson(const LogEntry &entry)
{
    if (!entry.hasTag())
        return nullptr;
    return entry.tag.toStdString();
}

} // namespace

QString LogEntry::toString() const
{
    QString text = timestamp.toLocalTime().toString(QStringLiteral("HH:mm:ss"))
                   + QStringLiteral(" [") + QLatin1Char(logEntryLevelMark(level))
                   + QStringLiteral("] ");
    if (hasTag())
        text += QLatin1Char('[') + tag + QStringLiteral("] ");
    return text + message;
}

nlohmann::ordered_json LogEntry::toUploadJson() const
{
    nlohmann::ordered_json record;
    record["timestamp"] = StartupDiagnostics::timestamp(timestamp.toLocalTime()).toStdString();
    record["message"] = message.toStdString();
    record["level"] = logLevelName(level);
    record["tag"] = logEntryTagJson(*this);
    return record;
}

nlohmann::ordered_json LogEntry::toPushRecord() const
{
    nlohmann::ordered_json record;
    record["timestamp"] = StartupDiagnostics::timestamp(timestamp.toLocalTime()).toStdString();
    record["level"] = logLevelName(level);
    record["tag"] = logEntryTagJson(*this);
    record["message"] = message.toStdString();
    return record;
}
