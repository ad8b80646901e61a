#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Reads of one live-chat message entry: the JSON object the history delivers, and the same
// shape for socket messages and what the member sends. The list's bubbles and the dialog's
// event handling read entries only through these, so both agree on what an entry means.
class ChatEntries
{
public:
    using Map = nlohmann::ordered_json;

    // A link inside a message's text: its first character and its length.
    struct LinkSpan
    {
        int start = 0;
        int length = 0;
        bool operator==(const LinkSpan &) const = default;
    };

    enum class Tick {
        Sent,      // one tick, faint
        Delivered, // two ticks, faint
        Read,      // two ticks, light blue
    };

    // A whole number, or a text holding one ("7" and 7 name the same message); nothing else.
    static std::optional<qint64> wholeNumber(const Map &value);
    // The entry's "id" read as a whole number.
    static std::optional<qint64> id(const Map &entry);
    // The entry's "id" names the message `messageId`.
    static bool hasId(const Map &entry, qint64 messageId);
    // A text value under `key`; nothing for absent, null and other types.
    static std::optional<QString> text(const Map &entry, const char *key);
    static bool has(const Map &entry, const char *key);
    // "is_own" is exactly true.
    static bool isOwn(const Map &entry);

    // Whether the entry has a bubble: not after its deletion, nor once read without a text.
    static bool isShown(const Map &entry);
    // The purple name line of others' bubbles: staff (any role but "mitglied") only.
    static std::optional<QString> senderLabel(const Map &entry);
    static Tick tick(const Map &entry);
    // How far a read message has come towards its deletion, 0 … 1; nothing when it has no bar.
    static std::optional<double> expiryProgress(const Map &entry, const QDateTime &now);
    // An expiry still ahead of `now`: the countdown keeps redrawing while one is.
    static bool expiresAfter(const Map &entry, const QDateTime &now);

    // "09:05" for today, "5.3. 09:05" for another day; "" for an absent or unreadable time. The
    // stamp's own fields are shown, without converting a zone.
    static QString formatTime(const std::optional<QString> &text, const QDate &today);
    // The http(s) addresses in a text, in order.
    static QList<LinkSpan> links(const QString &text);
    // The local time now in ISO 8601 without a zone, as the dialog writes "read_at".
    static QString localNow();
};
