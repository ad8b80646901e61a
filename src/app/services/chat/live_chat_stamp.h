#pragma once

#include "utils/iso_date_time.h"

#include <QString>

#include <optional>

// A time of a live-chat entry: the text as the server (or the app) wrote it, and that text read
// once, so the list never parses dates while it paints.
struct LiveChatStamp
{
    QString text;
    // Nothing when the text is no ISO-8601 stamp.
    std::optional<IsoDateTime> time;

    static LiveChatStamp of(const QString &text);
    // The local time now, written without a zone (as the app writes "read_at").
    static LiveChatStamp localNow();

    bool operator==(const LiveChatStamp &other) const { return text == other.text; }
};
