#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class AppLocalizations;

// The live chat's small text rules: names in the header, the last-seen line, file sizes, chip
// names and the network strip.
class LiveChatFormat
{
public:
    // What the network strip shows for one reading.
    struct NetworkLook
    {
        QString label;
        QString icon;    // a Material icon name
        QString latency; // "42ms"; empty while not measured
        QString symbol;
        QColor color;
    };

    // "Anna Maria Schmidt" → "A.M. Schmidt", "Hans-Peter Müller" → "H.P. Müller"; a single
    // word comes back unchanged.
    static QString formatNameWithInitials(const QString &name);
    // The header's line while support is offline.
    static QString formatLastSeen(const AppLocalizations *texts,
                                  const std::optional<qint64> &secondsSinceActive);
    // "1023 B", "1.0 KB", "1.5 MB".
    static QString formatFileSize(const std::optional<qint64> &bytes);
    // A picked file's chip: the last segment of its path, cut to 15 characters and "...".
    static QString chipName(const QString &path);
    static NetworkLook networkLook(const QString &connectionType, int latencyMs,
                                   const QString &quality);

    // A link inside a message's text: its first character and its length.
    struct LinkSpan
    {
        int start = 0;
        int length = 0;
        bool operator==(const LinkSpan &) const = default;
    };
    // The http(s) addresses in a text, in order.
    static QList<LinkSpan> links(const QString &text);
};
