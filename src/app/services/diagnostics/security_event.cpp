#include "services/diagnostics/security_event.h"

#include <stdexcept>

namespace {

std::optional<QString> securityEventText(const nlohmann::ordered_json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void securityEventPut(nlohmann::ordered_json &json, const char *key,
                      const std::optional<QString> &value)
{
    if (value)
        json[key] = value->toStdString();
}

QDateTime securityEventRequiredTime(const nlohmann::ordered_json &json, const char *key)
{
    const auto text = securityEventText(json, key);
    if (!text)
        throw std::runtime_error(std::string("missing \"") + key + "\"");
    const QDateTime time = SecurityEvent::parseUtc(*text);
    if (!time.isValid())
        throw std::runtime_error(std::string("unreadable \"") + key + "\": " + text->toStdString());
    return time;
}

} // namespace

QString SecurityEvent::coalescingKey() const
{
    return host + QLatin1Char('|') + networkErrorCategoryName(errorCategory) + QLatin1Char('|')
           + presentedFingerprint.value_or(QString());
}

QString SecurityEvent::formatTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime SecurityEvent::parseUtc(const QString &text)
{
    QString iso = text;
    if (!iso.contains(QLatin1Char('T'))) {
        const qsizetype blank = iso.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            iso[blank] = QLatin1Char('T');
    }
    iso += QLatin1Char('Z');
    QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    return time.toUTC();
}

nlohmann::ordered_json SecurityEvent::toJson() const
{
    nlohmann::ordered_json json;
    json["failed_at"] = formatTime(firstSeen).toStdString();
    json["first_seen"] = formatTime(firstSeen).toStdString();
    json["last_seen"] = formatTime(lastSeen).toStdString();
    json["occurrence_count"] = occurrenceCount;
    json["host"] = host.toStdString();
    json["error_category"] = networkErrorCategoryName(errorCategory).toStdString();
    securityEventPut(json, "error_message", errorMessage);
    securityEventPut(json, "presented_subject", presentedSubject);
    securityEventPut(json, "presented_issuer", presentedIssuer);
    securityEventPut(json, "presented_fingerprint", presentedFingerprint);
    securityEventPut(json, "network_type", networkType);
    securityEventPut(json, "network_ssid", networkSsid);
    securityEventPut(json, "network_bssid", networkBssid);
    json["network_ssid_denied"] = networkSsidDenied;
    return json;
}

SecurityEvent::StoredQueue SecurityEvent::readQueue(const QString &stored)
{
    StoredQueue queue;
    const QByteArray text = stored.toUtf8();
    const auto list =
        nlohmann::ordered_json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (!list.is_array()) {
        queue.unreadable = list.is_discarded() ? QStringLiteral("the stored queue is not JSON")
                                               : QStringLiteral("the stored queue is not a list");
        return queue;
    }
    for (const auto &element : list) {
        if (!element.is_object())
            continue;
        try {
            queue.events.append(fromJson(element));
        } catch (const std::exception &error) {
            queue.unreadable = QString::fromUtf8(error.what());
            break;
        }
    }
    return queue;
}

SecurityEvent SecurityEvent::fromJson(const nlohmann::ordered_json &json)
{
    SecurityEvent event;
    const auto host = securityEventText(json, "host");
    if (!host)
        throw std::runtime_error("missing \"host\"");
    event.host = *host;
    event.firstSeen = securityEventRequiredTime(json, "first_seen");
    event.lastSeen = securityEventRequiredTime(json, "last_seen");
    const auto count = json.find("occurrence_count");
    event.occurrenceCount =
        count != json.end() && count->is_number_integer() ? count->get<int>() : 1;
    event.errorCategory =
        networkErrorCategoryFromName(securityEventText(json, "error_category").value_or(QString()))
            .value_or(NetworkErrorCategory::unknown);
    event.errorMessage = securityEventText(json, "error_message");
    event.presentedSubject = securityEventText(json, "presented_subject");
    event.presentedIssuer = securityEventText(json, "presented_issuer");
    event.presentedFingerprint = securityEventText(json, "presented_fingerprint");
    event.networkType = securityEventText(json, "network_type");
    event.networkSsid = securityEventText(json, "network_ssid");
    event.networkBssid = securityEventText(json, "network_bssid");
    const auto denied = json.find("network_ssid_denied");
    event.networkSsidDenied = denied != json.end() && denied->is_boolean() && denied->get<bool>();
    return event;
}
