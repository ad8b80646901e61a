/*
 * Turns the credentials JSON into ICE server entries and works out how long they may be reused.
 * Wrong types for the answer, the addresses or the lifetime throw, while missing fields only leave
 * the server list empty, so the caller can report the two cases differently. User name and
 * password are read leniently, as whatever text the value gives.
 */
#include "services/calls/relay_servers_answer.h"

#include "services/net/api_result.h"

#include <optional>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// A value of the answer as text: text as it is, anything else as JSON writes it; null counts
// as absent.
std::optional<QString> relayText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // A number 42 becomes the text "42".
    return QString::fromStdString(value.dump());
}

std::optional<QString> relayField(const Json &answer, const char *key)
{
    // A missing key and a null value give the same result.
    const auto it = answer.find(key);
    if (it == answer.end())
        return std::nullopt;
    return relayText(*it);
}

} // namespace

RelayServersAnswer RelayServersAnswer::read(const nlohmann::ordered_json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("FormatException: the answer is not a JSON object");
    QStringList uris;
    if (const auto it = answer.find("uris"); it != answer.end() && !it->is_null()) {
        if (!it->is_array())
            throw std::runtime_error("TypeError: \"uris\" is not a list");
        // A null entry becomes the word "null", which matches no scheme below and so drops out.
        for (const Json &uri : *it)
            uris << relayText(uri).value_or(QStringLiteral("null"));
    }
    RelayServersAnswer read;
    if (const auto it = answer.find("ttl"); it != answer.end() && !it->is_null()) {
        if (!it->is_number())
            throw std::runtime_error("TypeError: \"ttl\" is not a number");
        // The parser stores 3600.0 or 3.6e3 as a floating-point number, so such a lifetime has to
        // be made whole first.
        if (it->is_number_float()) {
            const auto whole = ApiResult::truncated(it->get<double>());
            if (!whole)
                throw std::runtime_error("RangeError: \"ttl\" is out of range");
            read.ttl = *whole;
        } else {
            read.ttl = it->get<qint64>();
        }
    }
    const std::optional<QString> username = relayField(answer, "username");
    const std::optional<QString> password = relayField(answer, "password");
    // The lifetime is read by now, so a malformed one throws even when the credentials are
    // missing.
    if (uris.isEmpty() || !username || !password)
        return read;

    IceServer stun;
    IceServer relay;
    for (const QString &uri : std::as_const(uris)) {
        // The colon is part of the match, so "turns:" needs its own test; an address with another
        // scheme is dropped.
        if (uri.startsWith(QLatin1String("stun:")))
            stun.urls << uri;
        else if (uri.startsWith(QLatin1String("turn:")) || uri.startsWith(QLatin1String("turns:")))
            relay.urls << uri;
    }
    if (!stun.urls.isEmpty())
        read.servers << stun;
    if (!relay.urls.isEmpty()) {
        // All relay addresses share one entry and one pair of credentials; the STUN entry carries
        // none.
        relay.username = *username;
        relay.credential = *password;
        read.servers << relay;
    }
    return read;
}

// For 125 s: 12 * 9 = 108, plus 5 * 9 / 10 = 4, gives 112 s.
qint64 RelayServersAnswer::cacheLifetimeSeconds(qint64 ttl)
{
    // 90% rounded down, worked out so that no lifetime overflows.
    return ttl > 60 ? ttl / 10 * 9 + ttl % 10 * 9 / 10 : ttl;
}
