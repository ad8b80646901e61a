#pragma once

// The levels of log entries, lowest first.
enum class LogLevel { debug, info, warning, error };

// The level's name as the server expects it: "debug", "info", "warning", "error".
inline const char *logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::warning:
        return "warning";
    case LogLevel::error:
        break;
    }
    return "error";
}
