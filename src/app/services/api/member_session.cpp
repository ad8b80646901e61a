#include "services/api/member_session.h"

#include "services/net/api_result.h"

#include <QUrl>

namespace {

// The id as the text it is written as, read as a whole number.
qint64 sessionId(const nlohmann::ordered_json &object)
{
    const auto *value = ApiResult::member(object, "id");
    if (!value)
        return 0;
    if (value->is_number_integer() || value->is_number_unsigned())
        return value->get<qint64>();
    if (!value->is_string())
        return 0; // a number with a fraction, a flag, a list: no whole number
    QString text = QString::fromStdString(value->get<std::string>());
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok && !text.isEmpty() && !text.at(0).isSpace() && !text.back().isSpace() ? id : 0;
}

QString sessionQueryPart(QString part)
{
    part.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(part.toUtf8());
}

} // namespace

MemberSession MemberSession::fromJson(const nlohmann::ordered_json &object)
{
    MemberSession session;
    session.deviceText =
        ApiResult::textOr(object, "device_info",
                          ApiResult::textOr(object, "device_name", QStringLiteral("Unbekannt")));
    session.ipAddress = ApiResult::textOr(object, "ip_address");
    session.createdAt = ApiResult::textOr(object, "created_at");
    session.expiresAt = ApiResult::textOr(object, "expires_at");
    session.id = sessionId(object);
    return session;
}

QList<MemberSession> MemberSession::listFrom(const nlohmann::ordered_json &answer)
{
    QList<MemberSession> sessions;
    const auto *list = ApiResult::list(answer, "sessions");
    if (!list)
        return sessions;
    for (const auto &entry : *list)
        if (entry.is_object())
            sessions.append(fromJson(entry));
    return sessions;
}

QString MemberSession::displayName(const QString &deviceText)
{
    if (!deviceText.startsWith(QLatin1Char('{')))
        return deviceText;
    QString query = deviceText;
    query.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('"'));
    QString deviceName;
    QString name;
    bool hasDeviceName = false;
    bool hasName = false;
    for (const QString &pair : query.split(QLatin1Char('&'))) {
        if (pair.isEmpty() || pair.startsWith(QLatin1Char('=')))
            continue;
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = sessionQueryPart(equals < 0 ? pair : pair.left(equals));
        const QString value = equals < 0 ? QString() : sessionQueryPart(pair.mid(equals + 1));
        // A repeated key keeps its last value.
        if (key == QLatin1String("device_name")) {
            deviceName = value;
            hasDeviceName = true;
        } else if (key == QLatin1String("name")) {
            name = value;
            hasName = true;
        }
    }
    if (hasDeviceName)
        return deviceName;
    if (hasName)
        return name;
    return deviceText;
}
