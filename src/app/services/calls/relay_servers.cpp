#include "services/calls/relay_servers.h"

#include "services/api/api_service.h"
#include "services/core/platform_identity.h"
#include "services/net/http_client.h"
#include "services/net/http_client_factory.h"
#include "services/net/json_exchange.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/exception_text.h"

#include <QDateTime>

#include <cmath>
#include <stdexcept>

// Named, not anonymous: the coroutine's frame holds references to it.
namespace relay_servers_detail {

struct RelayCache
{
    std::optional<QList<IceServer>> servers;
    std::optional<QDateTime> expiry;
    // Bumped whenever the cache is emptied, so a fetch that was under way then keeps nothing.
    quint64 epoch = 0;
    bool listening = false;
};

RelayCache &relayCache()
{
    static RelayCache cache;
    return cache;
}

} // namespace relay_servers_detail

using relay_servers_detail::RelayCache;
using relay_servers_detail::relayCache;

namespace {

using Json = nlohmann::ordered_json;

void relayConsole(const QString &text)
{
    Console::line("VoiceCall", text);
}

// A value of the answer as text: text as it is, anything else as JSON writes it; null counts
// as absent.
std::optional<QString> relayText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

std::optional<QString> relayField(const Json &answer, const char *key)
{
    const auto it = answer.find(key);
    if (it == answer.end())
        return std::nullopt;
    return relayText(*it);
}

// Runs once, on the first fetch: before it there is nothing to forget.
void forgetWithTheMember()
{
    RelayCache &cache = relayCache();
    if (cache.listening)
        return;
    cache.listening = true;
    ApiService::instance().addSessionListener([] { RelayServers::clearCache(); });
}

} // namespace

RelayServers::Answer RelayServers::readAnswer(const nlohmann::ordered_json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("FormatException: the answer is not a JSON object");
    QStringList uris;
    if (const auto it = answer.find("uris"); it != answer.end() && !it->is_null()) {
        if (!it->is_array())
            throw std::runtime_error("TypeError: \"uris\" is not a list");
        for (const Json &uri : *it)
            uris << relayText(uri).value_or(QStringLiteral("null"));
    }
    Answer read;
    if (const auto it = answer.find("ttl"); it != answer.end() && !it->is_null()) {
        if (!it->is_number())
            throw std::runtime_error("TypeError: \"ttl\" is not a number");
        read.ttl =
            it->is_number_float() ? qint64(std::trunc(it->get<double>())) : it->get<qint64>();
    }
    const std::optional<QString> username = relayField(answer, "username");
    const std::optional<QString> password = relayField(answer, "password");
    if (uris.isEmpty() || !username || !password)
        return read;

    IceServer stun;
    IceServer relay;
    for (const QString &uri : std::as_const(uris)) {
        if (uri.startsWith(QLatin1String("stun:")))
            stun.urls << uri;
        else if (uri.startsWith(QLatin1String("turn:")) || uri.startsWith(QLatin1String("turns:")))
            relay.urls << uri;
    }
    if (!stun.urls.isEmpty())
        read.servers << stun;
    if (!relay.urls.isEmpty()) {
        relay.username = *username;
        relay.credential = *password;
        read.servers << relay;
    }
    return read;
}

qint64 RelayServers::cacheLifetimeSeconds(qint64 ttl)
{
    return ttl > 60 ? ttl * 9 / 10 : ttl;
}

void RelayServers::clearCache()
{
    RelayCache &cache = relayCache();
    cache.servers.reset();
    cache.expiry.reset();
    ++cache.epoch;
}

bool RelayServers::hasCachedConfiguration()
{
    return relayCache().servers.has_value();
}

QCoro::Task<QList<IceServer>> RelayServers::getIceServers()
{
    forgetWithTheMember();
    {
        const RelayCache &cache = relayCache();
        if (cache.servers && cache.expiry && Clock::now() < *cache.expiry)
            co_return *cache.servers;
    }
    const quint64 epoch = relayCache().epoch;
    const std::optional<QString> token = ApiService::instance().accessToken();
    if (!token) {
        relayConsole(QStringLiteral("No token — call will fail (no ICE servers)"));
        co_return {};
    }

    // A client of its own with the system's trust, closed whatever happens.
    std::unique_ptr<HttpClient> client =
        HttpClientFactory::createDefaultHttpClient(HttpClientTimeouts{requestLimit, requestLimit});
    std::optional<QString> failure;
    JsonExchange::Answer answer;
    try {
        HttpRequest request;
        request.method = "GET";
        request.url = JsonExchange::endpoint(PlatformIdentity::Endpoint::turnCredentials);
        request.headers = {{"Authorization", "Bearer " + token->toUtf8()}};
        request.timeout = requestLimit;
        answer = co_await JsonExchange::exchange(*client, std::move(request),
                                                 JsonExchange::Decode::Lenient);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    client->close();
    client.reset();

    if (!failure && answer.status != 200) {
        relayConsole(QStringLiteral("TURN fetch failed (") + QString::number(answer.status)
                     + QStringLiteral(") — call will fail (no ICE servers)"));
        co_return {};
    }
    Answer read;
    if (!failure) {
        try {
            if (answer.json.is_null())
                throw std::runtime_error("FormatException: the answer is not JSON");
            read = readAnswer(answer.json);
        } catch (...) {
            failure = exceptionText(std::current_exception());
        }
    }
    if (failure) {
        relayConsole(QStringLiteral("TURN fetch error: ") + *failure
                     + QStringLiteral(" — call will fail (no ICE servers)"));
        co_return {};
    }
    if (read.servers.isEmpty()) {
        relayConsole(QStringLiteral(
            "turn_credentials response missing uris/username/password — call will fail"));
        co_return {};
    }
    const qint64 lifetime = cacheLifetimeSeconds(read.ttl);
    RelayCache &cache = relayCache();
    if (cache.epoch == epoch) {
        cache.servers = read.servers;
        cache.expiry = Clock::now().addSecs(lifetime);
    }
    relayConsole(QStringLiteral("Ephemeral TURN fetched (") + QString::number(read.servers.size())
                 + QStringLiteral(" ICE entries), cached ") + QString::number(lifetime)
                 + QStringLiteral("s of ") + QString::number(read.ttl) + QStringLiteral("s TTL"));
    co_return read.servers;
}
