#include "services/calls/call_sdp.h"

#include <QRegularExpression>

namespace {

QString opusParameterText(const char *const parameter[2])
{
    return QLatin1String(parameter[0]) + QLatin1Char('=') + QLatin1String(parameter[1]);
}

bool isDirectionLine(const QString &line)
{
    return line == QLatin1String("a=sendrecv") || line == QLatin1String("a=sendonly")
           || line == QLatin1String("a=recvonly") || line == QLatin1String("a=inactive");
}

} // namespace

QString CallSdp::tuneOpus(const QString &sdp)
{
    if (sdp.isEmpty())
        return sdp;
    static const QRegularExpression rtpmap(QStringLiteral("a=rtpmap:(\\d+) opus/48000/2"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch opus = rtpmap.match(sdp);
    if (!opus.hasMatch())
        return sdp;
    const QString payloadType = opus.captured(1);
    const QRegularExpression fmtpLine(QStringLiteral("a=fmtp:") + payloadType
                                      + QStringLiteral(" ([^\\r\\n]*)"));
    const QRegularExpressionMatch fmtp = fmtpLine.match(sdp);

    QString tuned = sdp;
    if (!fmtp.hasMatch()) {
        QStringList parameters;
        for (const auto &parameter : opusParameters)
            parameters << opusParameterText(parameter);
        const QString line = QStringLiteral("\r\na=fmtp:") + payloadType + QLatin1Char(' ')
                             + parameters.join(QLatin1Char(';'));
        tuned.insert(opus.capturedEnd(0), line);
        return tuned;
    }

    const QString existing = fmtp.captured(1);
    QStringList names;
    for (const QString &parameter : existing.split(QLatin1Char(';')))
        names << parameter.section(QLatin1Char('='), 0, 0).trimmed();
    QStringList missing;
    for (const auto &parameter : opusParameters) {
        if (!names.contains(QLatin1String(parameter[0])))
            missing << opusParameterText(parameter);
    }
    if (missing.isEmpty())
        return sdp;
    const QString line = QStringLiteral("a=fmtp:") + payloadType + QLatin1Char(' ') + existing
                         + QLatin1Char(';') + missing.join(QLatin1Char(';'));
    tuned.replace(fmtp.capturedStart(0), fmtp.capturedLength(0), line);
    return tuned;
}

bool CallSdp::offerSendsVideo(const QString &sdp)
{
    if (sdp.isEmpty())
        return false;
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    bool found = false;
    bool portUsable = false;
    QString direction = QStringLiteral("sendrecv");
    for (const QString &line : sdp.split(lineBreak)) {
        if (line.startsWith(QLatin1String("m="))) {
            if (found)
                break;
            if (line.startsWith(QLatin1String("m=video"))) {
                found = true;
                const QStringList parts = line.split(QLatin1Char(' '));
                portUsable = parts.size() >= 2 && parts.at(1) != QLatin1String("0");
            }
            continue;
        }
        if (found && isDirectionLine(line))
            direction = line.mid(2);
    }
    return found && portUsable
           && (direction == QLatin1String("sendrecv") || direction == QLatin1String("sendonly"));
}

QStringList CallSdp::summaryLines(const QString &label, const QString &sdp)
{
    const QString prefix = QStringLiteral("SDP[") + label + QLatin1Char(']');
    if (sdp.isEmpty())
        return {prefix + QStringLiteral(": <empty>")};
    QStringList lines;
    QString mLine;
    QString direction;
    QStringList codecs;
    auto closeSection = [&] {
        if (mLine.isEmpty())
            return;
        lines << prefix + QLatin1Char(' ') + mLine + QStringLiteral(" dir=") + direction
                     + QStringLiteral(" codecs=[") + codecs.join(QLatin1Char(','))
                     + QLatin1Char(']');
    };
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &raw : sdp.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("m="))) {
            closeSection();
            mLine = line;
            direction = QStringLiteral("?");
            codecs.clear();
        } else if (mLine.isEmpty()) {
            continue;
        } else if (isDirectionLine(line)) {
            direction = line.mid(2);
        } else if (line.startsWith(QLatin1String("a=rtpmap:"))) {
            const QStringList parts = line.split(blanks, Qt::SkipEmptyParts);
            if (parts.size() >= 2)
                codecs << parts.at(1);
        }
    }
    closeSection();
    return lines;
}
