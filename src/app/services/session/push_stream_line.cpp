#include "services/session/push_stream_line.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <optional>

namespace {

// A text, or absent (null counts as absent); anything else makes the line unreadable.
std::optional<QString> pushLineText(const nlohmann::ordered_json &data, const char *key,
                                    const QString &fallback)
{
    const auto value = data.find(key);
    if (value == data.end() || value->is_null())
        return fallback;
    if (!value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

PushStreamLine pushLineUnreadable(const QString &why)
{
    PushStreamLine line;
    line.kind = PushStreamLine::Kind::Unreadable;
    line.unreadable = why;
    return line;
}

} // namespace

PushStreamLine PushStreamLine::read(const QByteArray &bytes)
{
    PushStreamLine line;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        line.kind = Kind::NotUtf8;
        return line;
    }
    if (text.trimmed().isEmpty())
        return line;
    const nlohmann::ordered_json data =
        nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (data.is_discarded())
        return pushLineUnreadable(QStringLiteral("the line is not JSON"));
    if (!data.is_object())
        return pushLineUnreadable(QStringLiteral("the line is not a JSON object"));
    const auto event = data.find("event");
    if (event == data.end() || !event->is_string() || event->get<std::string>() != "message") {
        line.kind = Kind::Other;
        return line;
    }
    const std::optional<QString> title =
        pushLineText(data, "title", QStringLiteral("Benachrichtigung"));
    if (!title)
        return pushLineUnreadable(QStringLiteral("\"title\" is not a text"));
    const std::optional<QString> body = pushLineText(data, "message", QString());
    if (!body)
        return pushLineUnreadable(QStringLiteral("\"message\" is not a text"));
    line.kind = Kind::Message;
    line.title = *title;
    line.body = *body;
    return line;
}
