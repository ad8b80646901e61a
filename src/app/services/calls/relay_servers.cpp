/*
 * Fetches the TURN credentials for the next call over HTTP and keeps a good answer in process
 * memory until it expires. getIceServers serves the cache while it is fresh, else sends the access
 * token in a GET and lets RelayServersAnswer turn the JSON into servers. The session listener
 * registered on the first call empties the cache and raises its epoch, which tells a fetch still
 * waiting that its result must not be kept. Each failing path logs one line and gives an empty
 * list.
 */
#include "services/calls/relay_servers.h"

#include "services/api/api_service.h"
#include "services/calls/relay_servers_answer.h"
#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/platform_identity.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/exception_text.h"

#include <QDateTime>

#include <optional>
#include <stdexcept>

// Named, not anonymous: the coroutine's frame holds references to it.
namespace relay_servers_detail {

// One instance serves the whole process. servers and expiry are set together and reset together;
// epoch and listening survive a clearing.
struct RelayCache
{
    std::optional<QList<IceServer>> servers;
    std::optional<QDateTime> expiry;
    // Bumped whenever the cache is emptied, so a fetch that was under way then keeps nothing.
    quint64 epoch = 0;
    bool listening = false;
};

// Built on first use and alive until the process ends, so a reference taken before a wait is still
// valid after it.
RelayCache &relayCache()
{
    static RelayCache cache;
    return cache;
}

} // namespace relay_servers_detail

using relay_servers_detail::RelayCache;
using relay_servers_detail::relayCache;

namespace {

void relayConsole(const QString &text)
{
    Console::line("VoiceCall", text);
}

// Runs once, on the first fetch: before it there is nothing to forget.
void forgetWithTheMember()
{
    RelayCache &cache = relayCache();
    // clearCache leaves this flag alone, so repeated fetches never add a second listener.
    if (cache.listening)
        return;
    cache.listening = true;
    ApiService::instance().addSessionListener([] { RelayServers::clearCache(); });
}

} // namespace

void RelayServers::clearCache()
{
    RelayCache &cache = relayCache();
    cache.servers.reset();
    cache.expiry.reset();
    ++cache.epoch;
}

// Looks only at presence, not at expiry: an outdated configuration still counts until it is
// replaced or cleared.
bool RelayServers::hasCachedConfiguration()
{
    return relayCache().servers.has_value();
}

QCoro::Task<QList<IceServer>> RelayServers::getIceServers()
{
    forgetWithTheMember();
    {
        const RelayCache &cache = relayCache();
        // The comparison is strict, so a lifetime of 0 s is already over at the next call and
        // leads to a new fetch.
        if (cache.servers && cache.expiry && Clock::now() < *cache.expiry)
            co_return *cache.servers;
    }
    // Taken before the wait, to be compared after it.
    const quint64 epoch = relayCache().epoch;
    const std::optional<QString> token = ApiService::instance().accessToken();
    if (!token) {
        relayConsole(QStringLiteral("No token — call will fail (no ICE servers)"));
        co_return {};
    }

    // A client of its own with the system's trust, closed whatever happens.
    std::unique_ptr<HttpClient> client =
        HttpClientFactory::createDefaultHttpClient(HttpClientTimeouts{requestLimit, requestLimit});
    // Kept as text instead of leaving the function, so that the client is closed on both paths
    // before anything is reported.
    std::optional<QString> failure;
    JsonExchange::Answer answer;
    try {
        HttpRequest request;
        request.method = "GET";
        request.url = AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::turnCredentials);
        request.headers = {{"Authorization", "Bearer " + token->toUtf8()}};
        request.timeout = requestLimit;
        answer = co_await JsonExchange::exchange(*client, std::move(request),
                                                 JsonExchange::Decode::Lenient);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    client->close();
    client.reset();

    // The status is judged before the body, so an error page is logged by its number and not as
    // bad JSON.
    if (!failure && answer.status != 200) {
        relayConsole(QStringLiteral("TURN fetch failed (") + QString::number(answer.status)
                     + QStringLiteral(") — call will fail (no ICE servers)"));
        co_return {};
    }
    RelayServersAnswer read;
    if (!failure) {
        try {
            if (answer.json.is_null())
                throw std::runtime_error("FormatException: the answer is not JSON");
            read = RelayServersAnswer::read(answer.json);
        } catch (...) {
            failure = exceptionText(std::current_exception());
        }
    }
    if (failure) {
        relayConsole(QStringLiteral("TURN fetch error: ") + *failure
                     + QStringLiteral(" — call will fail (no ICE servers)"));
        co_return {};
    }
    // Also reached when addresses came but none had a usable scheme. Nothing is cached, so the
    // next call asks again.
    if (read.servers.isEmpty()) {
        relayConsole(QStringLiteral(
            "turn_credentials response missing uris/username/password — call will fail"));
        co_return {};
    }
    const qint64 lifetime = RelayServersAnswer::cacheLifetimeSeconds(read.ttl);
    RelayCache &cache = relayCache();
    // When the cache was emptied during the wait, this caller still gets its servers, but they are
    // not kept for later calls.
    if (cache.epoch == epoch) {
        cache.servers = read.servers;
        cache.expiry = Clock::now().addSecs(lifetime);
    }
    relayConsole(QStringLiteral("Ephemeral TURN fetched (") + QString::number(read.servers.size())
                 + QStringLiteral(" ICE entries), cached ") + QString::number(lifetime)
                 + QStringLiteral("s of ") + QString::number(read.ttl) + QStringLiteral("s TTL"));
    co_return read.servers;
}
