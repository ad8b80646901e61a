#pragma once

#include "services/core/log_level.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// One log record: when, what, how serious and from which area of the app.
struct LogEntry
{
    QDateTime timestamp; // shown and sent in local time
    QString message;
    LogLevel level = LogLevel::info;
    QString tag; // the area tag ("API", "DASH", ...); empty when the entry has none

    bool hasTag() const { return !tag.isEmpty(); }

    // "09:05:07 [W] [SYS] Failed to push logs: offline"; without a tag no brackets for it.
    QString toString() const;
    // The record of the periodic upload: "timestamp", "message", "level", "tag".
    nlohmann::ordered_json toUploadJson() const;
    // The record of the buffer push: "timestamp", "level", "tag", "message".
    nlohmann::ordered_json toPushRecord() const;
};
