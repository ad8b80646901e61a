/*
 * Turns raw chat values into display text, icons, colours and text offsets. The methods are static
 * and work from their arguments alone, so they need no order of calls; just two compiled patterns
 * live on between calls. Missing or unknown input gets a fallback instead of an error, such as an
 * empty string, "0 B" or a grey network look.
 */
#include "widgets/chat/live_chat_format.h"

#include "l10n/app_localizations.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

QString LiveChatFormat::formatNameWithInitials(const QString &name)
{
    const QStringList parts = name.trimmed().split(QLatin1Char(' '));
    // A single word, or an empty name, is returned exactly as passed in, untrimmed.
    if (parts.size() < 2)
        return name;
    const QString last = parts.last();
    // The part before the surname is split again at runs of spaces and hyphens, so "Hans-Peter"
    // gives two pieces. The surname was taken off first and keeps its own hyphen.
    static const QRegularExpression separators(QStringLiteral(R"([\s\-]+)"));
    const QStringList pieces =
        parts.mid(0, parts.size() - 1).join(QLatin1Char(' ')).split(separators);
    QString initials;
    // At most two pieces are looked at: "Anna Maria Luise Schmidt" becomes "A.M. Schmidt". A
    // leading or trailing separator leaves an empty piece, which adds no initial.
    for (int i = 0; i < pieces.size() && i < 2; ++i) {
        if (!pieces[i].isEmpty())
            initials += pieces[i].left(1).toUpper() + QLatin1Char('.');
    }
    return initials + QLatin1Char(' ') + last;
}

QString LiveChatFormat::formatLastSeen(const AppLocalizations *texts,
                                       const std::optional<qint64> &secondsSinceActive)
{
    if (!texts)
        return {};
    if (!secondsSinceActive)
        return texts->supportOffline();
    // The divisions below round down: 3599 seconds give 59 minutes, and 7199 give 1 hour.
    const qint64 seconds = *secondsSinceActive;
    if (seconds < 60)
        return texts->lastSeenSeconds();
    if (seconds < 3600)
        return texts->lastSeenMinutes(int(seconds / 60));
    if (seconds < 86400)
        return texts->lastSeenHours(int(seconds / 3600));
    return texts->lastSeenDays(int(seconds / 86400));
}

QString LiveChatFormat::formatFileSize(const std::optional<qint64> &bytes)
{
    // An unknown size counts as 0 and shows as "0 B". Units step by 1024 and end at MB, so
    // 2147483648 bytes read "2048.0 MB".
    const qint64 size = bytes.value_or(0);
    if (size < 1024)
        return QStringLiteral("%1 B").arg(size);
    if (size < 1048576)
        return QStringLiteral("%1 KB").arg(double(size) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(size) / 1048576.0, 0, 'f', 1);
}

QString LiveChatFormat::chipName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // The cut can take the extension too: "quarterly-report.pdf" becomes "quarterly-repor...".
    if (name.size() > 15)
        return name.left(15) + QStringLiteral("...");
    return name;
}

LiveChatFormat::NetworkLook LiveChatFormat::networkLook(const QString &connectionType,
                                                        int latencyMs, const QString &quality)
{
    NetworkLook look;
    if (connectionType == QLatin1String("wifi")) {
        look.label = QStringLiteral("WiFi");
        look.icon = QStringLiteral("wifi");
    } else if (connectionType == QLatin1String("mobile")) {
        look.label = QStringLiteral("Mobile");
        look.icon = QStringLiteral("signal_cellular_alt");
    } else if (connectionType == QLatin1String("ethernet")) {
        look.label = QStringLiteral("Ethernet");
        look.icon = QStringLiteral("settings_ethernet");
    } else if (connectionType == QLatin1String("none")) {
        look.label = QStringLiteral("Offline");
        look.icon = QStringLiteral("signal_cellular_off");
    } else {
        // An unrecognised type is shown as it came; the comparisons are case-sensitive, so "WiFi"
        // lands here too.
        look.label = connectionType;
        look.icon = QStringLiteral("signal_cellular_nodata");
    }
    // A negative latency means not measured and leaves the text empty; 0 is a real reading, "0ms".
    if (latencyMs >= 0)
        look.latency = QStringLiteral("%1ms").arg(latencyMs);
    // Deep shades: the label is drawn in the colour on its own light tint.
    if (quality == QLatin1String("good")) {
        look.symbol = QStringLiteral("\u2705");
        look.color = QColor(0x1B, 0x5E, 0x20);
    } else if (quality == QLatin1String("medium")) {
        look.symbol = QStringLiteral("\u26A0\uFE0F");
        look.color = QColor(0x9A, 0x3D, 0x00);
    } else if (quality == QLatin1String("poor")) {
        look.symbol = QStringLiteral("\u274C");
        look.color = QColor(0xA3, 0x15, 0x15);
    } else {
        // Any other quality shares the cross with "poor"; the grey alone tells them apart.
        look.symbol = QStringLiteral("\u274C");
        look.color = QColor(0x55, 0x55, 0x55);
    }
    return look;
}

QList<LiveChatFormat::LinkSpan> LiveChatFormat::links(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s<>"'\)\]]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<LinkSpan> spans;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // Offsets count QString's UTF-16 units, so they fit mid() and similar calls on the same
        // text.
        spans.append({int(match.capturedStart()), int(match.capturedLength())});
    }
    return spans;
}
