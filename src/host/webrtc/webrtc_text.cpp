#include "webrtc_text.h"

#include <QRegularExpression>
#include <QUrl>

namespace WebRtcText {

QString turnUri(const QString &url, const QString &username, const QString &password)
{
    if (!url.startsWith(QLatin1String("turn:")) || url.startsWith(QLatin1String("turn://")))
        return {};
    const QString address = url.mid(5);
    if (address.isEmpty())
        return {};
    return QStringLiteral("turn://") + QString::fromLatin1(QUrl::toPercentEncoding(username))
           + QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(password))
           + QLatin1Char('@') + address;
}

QString stunUri(const QString &url)
{
    if (!url.startsWith(QLatin1String("stun:")) || url.size() <= 5)
        return {};
    QString address = url.mid(5);
    if (address.startsWith(QLatin1String("//")))
        address = address.mid(2);
    // webrtcbin takes no query on a STUN address.
    return QStringLiteral("stun://") + address.section(QLatin1Char('?'), 0, 0);
}

QString withoutCredentials(QString text)
{
    static const QRegularExpression credentials(QStringLiteral("(turns?://)[^@\\s]*@"));
    return text.replace(credentials, QStringLiteral("\\1***@"));
}

bool isCandidateLine(const QString &candidate)
{
    static const QRegularExpression line(
        QStringLiteral(
            "^(a=)?candidate:[^\\s]+ \\d+ (udp|tcp) \\d+ [^\\s]+ \\d+ typ (host|srflx|prflx|relay)"
            "( [^\\s]+ [^\\s]+)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return line.match(candidate).hasMatch();
}

std::optional<int> SdpSection::payloadType(const QString &encodingName) const
{
    for (const auto &[type, name] : codecs) {
        if (name.compare(encodingName, Qt::CaseInsensitive) == 0)
            return type;
    }
    return std::nullopt;
}

QList<SdpSection> sdpSections(const QString &sdp)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    static const QRegularExpression rtpmap(QStringLiteral("^a=rtpmap:(\\d+) ([^/\\s]+)"));
    QList<SdpSection> sections;
    for (const QString &raw : sdp.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("m="))) {
            const QStringList parts = line.mid(2).split(QLatin1Char(' '));
            SdpSection section;
            section.kind = parts.value(0);
            section.port = parts.value(1).toInt();
            section.direction = QStringLiteral("sendrecv");
            sections.append(section);
            continue;
        }
        if (sections.isEmpty())
            continue;
        SdpSection &section = sections.last();
        if (line.startsWith(QLatin1String("a=mid:"))) {
            section.mid = line.mid(6);
        } else if (line == QLatin1String("a=sendrecv") || line == QLatin1String("a=sendonly")
                   || line == QLatin1String("a=recvonly") || line == QLatin1String("a=inactive")) {
            section.direction = line.mid(2);
        } else if (const QRegularExpressionMatch match = rtpmap.match(line); match.hasMatch()) {
            section.codecs.append({match.captured(1).toInt(), match.captured(2)});
        }
    }
    return sections;
}

std::optional<int> sectionIndexOfMid(const QList<SdpSection> &sections, const QString &mid)
{
    if (mid.isEmpty())
        return std::nullopt;
    for (int i = 0; i < sections.size(); ++i) {
        if (sections.at(i).mid == mid)
            return i;
    }
    return std::nullopt;
}

} // namespace WebRtcText
