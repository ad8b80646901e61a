#include "services/session/ntfy_service.h"
#include "services/core/request_profiles.h"

#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/net/api_result.h"
#include "services/net/http_client.h"
#include "services/net/http_streamed_response.h"
#include "services/net/json_exchange.h"
#include "services/net/network_error.h"
#include "services/session/notification_service.h"
#include "services/session/push_stream_line.h"
#include "utils/app_timer.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

namespace {
const QString ntfyTag = QStringLiteral("NTFY");
} // namespace

NtfyService &NtfyService::instance()
{
    // Never destroyed: its timers must not outlive the event loop at exit.
    static NtfyService *service = new NtfyService;
    static const bool held =
        ServiceHolder::enter(QStringLiteral("NtfyService"),
                             {QStringLiteral("LoggerService"),
                              QStringLiteral("NotificationService"), QStringLiteral("ApiService")},
                             &NtfyService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

NtfyService::NtfyService() = default;

std::optional<QString> NtfyService::pushTokenOf(const JsonExchange::Answer &answer)
{
    if (answer.status != 200 || !ApiResult::isSuccess(answer.json))
        return std::nullopt;
    const ApiResult::Map *token = ApiResult::member(answer.json, "ntfy_token");
    if (!token || !token->is_string())
        return std::nullopt;
    return QString::fromStdString(token->get<std::string>());
}

QString NtfyService::topicFor(const QString &mitgliedernummer)
{
    return QString::fromLatin1(PlatformIdentity::pushTopicPrefix) + mitgliedernummer.toLower();
}

void NtfyService::resetForTests()
{
    NtfyService &service = instance();
    service.m_running = false;
    service.closeStream();
    delete service.m_reconnectTimer;
    service.m_reconnectTimer = nullptr;
    delete service.m_silenceTimer;
    service.m_silenceTimer = nullptr;
    service.m_mitgliedernummer.reset();
    service.m_pushToken.reset();
}

void NtfyService::start(const QString &mitgliedernummer)
{
    if (m_running && m_mitgliedernummer == mitgliedernummer)
        return;
    stop();
    delete m_reconnectTimer;
    m_reconnectTimer = AppTimer::create(nullptr);
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &AppTimer::timeout, m_reconnectTimer,
                     [this] { reconnect(); });
    delete m_silenceTimer;
    m_silenceTimer = AppTimer::create(nullptr);
    m_silenceTimer->setSingleShot(true);
    QObject::connect(m_silenceTimer, &AppTimer::timeout, m_silenceTimer, [this] { onSilence(); });
    m_mitgliedernummer = mitgliedernummer;
    m_running = true;
    LoggerService::instance().info(QStringLiteral("NtfyService: Starting for ") + mitgliedernummer,
                                   ntfyTag);
    detach(fetchTokenAndConnect(), "NTFY");
}

void NtfyService::stop()
{
    m_running = false;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    closeStream();
    if (m_mitgliedernummer)
        LoggerService::instance().info(QStringLiteral("NtfyService: Stopped"), ntfyTag);
}

void NtfyService::closeStream()
{
    ++m_generation;
    if (m_silenceTimer)
        m_silenceTimer->stop();
    m_partialLine.clear();
    m_skipLineFeed = false;
    if (m_streamClient) {
        // Dropping the client takes its open request with it; the reader waiting on it wakes
        // up, finds itself outdated and ends.
        m_streamClient->close();
        m_streamClient.reset();
    }
}

QCoro::Task<> NtfyService::fetchTokenAndConnect()
{
    if (!m_running)
        co_return;
    const quint64 generation = m_generation;
    const QString accessToken = ApiService::instance().accessToken().value_or(QString());
    HttpHeaders headers{{"Authorization", "Bearer " + accessToken.toUtf8()}};
    std::optional<QString> received;
    try {
        const std::unique_ptr<HttpClient> client = HttpClientFactory::createDefaultHttpClient();
        const JsonExchange::Answer answer = co_await JsonExchange::get(
            *client, AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::pushToken),
            std::move(headers), tokenFetchLimit, JsonExchange::Decode::Lenient);
        if (answer.status == 200 && answer.json.is_null())
            throw NetworkError::format(QStringLiteral("the answer is not JSON"));
        received = pushTokenOf(answer);
    } catch (...) {
        if (isCurrent(generation))
            Console::line(QStringLiteral("[NTFY] Token fetch error: ")
                          + exceptionText(std::current_exception()));
    }
    // A fetch that a stop (and maybe a new start) overtook must not open a second stream.
    if (!isCurrent(generation))
        co_return;
    if (received) {
        m_pushToken = received;
        Console::line(QStringLiteral("[NTFY] Token received"));
    }
    detach(connectStream(), "NTFY");
}

QCoro::Task<> NtfyService::connectStream()
{
    if (!m_running || !m_mitgliedernummer)
        co_return;
    closeStream();
    const quint64 generation = m_generation;
    const QString topic = topicFor(*m_mitgliedernummer);
    HttpRequest request;
    request.method = "GET";
    request.url =
        AppSettings::instance().apiUrl(QString::fromLatin1(PlatformIdentity::Endpoint::pushServer)
                                       + QLatin1Char('/') + topic + QStringLiteral("/json"));
    request.headers = RequestProfiles::pushStream().with();
    if (m_pushToken)
        request.headers.append(
            qMakePair(QByteArray("Authorization"), "Bearer " + m_pushToken->toUtf8()));
    Console::line(QStringLiteral("[NTFY] Connecting to ") + topic + QStringLiteral("..."));

    m_streamClient = HttpClientFactory::createDefaultHttpClient();
    HttpClient *client = m_streamClient.get();
    // The answer's head counts as a sign of life too: a server that takes the request and
    // never answers is as dead as a silent stream.
    m_silenceTimer->start(silenceLimit);
    std::unique_ptr<HttpStreamedResponse> response;
    try {
        response = co_await client->send(std::move(request));
    } catch (...) {
        if (!isCurrent(generation))
            co_return;
        Console::line(QStringLiteral("[NTFY] Connection error: ")
                      + exceptionText(std::current_exception()));
        scheduleReconnect();
        co_return;
    }
    if (!isCurrent(generation))
        co_return;

    const int status = response->statusCode();
    if (status == 200) {
        Console::line(QStringLiteral("[NTFY] Connected to ") + topic);
        m_silenceTimer->start(silenceLimit);
        co_await readStream(std::move(response), generation);
    } else if (status == 401 || status == 403) {
        Console::line(QStringLiteral("[NTFY] Auth failed (") + QString::number(status)
                      + QStringLiteral("), refetching token..."));
        m_pushToken.reset();
        scheduleReconnect();
    } else {
        Console::line(QStringLiteral("[NTFY] HTTP ") + QString::number(status)
                      + QStringLiteral(", reconnecting..."));
        scheduleReconnect();
    }
}

QCoro::Task<> NtfyService::readStream(std::unique_ptr<HttpStreamedResponse> response,
                                      quint64 generation)
{
    try {
        while (true) {
            const std::optional<QByteArray> chunk = co_await response->nextChunk();
            if (!isCurrent(generation))
                co_return;
            if (!chunk)
                break;
            m_silenceTimer->start(silenceLimit);
            if (!takeBytes(*chunk, generation))
                co_return;
        }
    } catch (...) {
        if (!isCurrent(generation))
            co_return;
        Console::line(QStringLiteral("[NTFY] Stream error: ")
                      + exceptionText(std::current_exception()));
        scheduleReconnect();
        co_return;
    }
    // The last line may end without a line break.
    if (!m_partialLine.isEmpty()) {
        const QByteArray last = std::exchange(m_partialLine, {});
        if (!takeLine(last) || !isCurrent(generation))
            co_return;
    }
    Console::line(QStringLiteral("[NTFY] Stream closed"));
    scheduleReconnect();
}

bool NtfyService::takeBytes(const QByteArray &bytes, quint64 generation)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (c == '\n') {
                lineStart = i + 1;
                continue;
            }
        }
        if (c != '\n' && c != '\r')
            continue;
        m_partialLine += bytes.mid(lineStart, i - lineStart);
        lineStart = i + 1;
        m_skipLineFeed = c == '\r';
        const QByteArray line = std::exchange(m_partialLine, {});
        if (!takeLine(line) || !isCurrent(generation))
            return false;
    }
    m_partialLine += bytes.mid(lineStart);
    return true;
}

bool NtfyService::takeLine(const QByteArray &bytes)
{
    const PushStreamLine line = PushStreamLine::read(bytes);
    switch (line.kind) {
    case PushStreamLine::Kind::NotUtf8:
        Console::line(QStringLiteral("[NTFY] Stream error: the stream is not valid UTF-8"));
        scheduleReconnect();
        return false;
    case PushStreamLine::Kind::Unreadable:
        Console::line(QStringLiteral("[NTFY] Parse error: ") + line.unreadable);
        return true;
    case PushStreamLine::Kind::Blank:
    case PushStreamLine::Kind::Other:
        return true;
    case PushStreamLine::Kind::Message:
        break;
    }
    // The body is the member's private message: it stays out of the console.
    Console::line(QStringLiteral("[NTFY] Notification: ") + line.title);
    LoggerService::instance().info(QStringLiteral("NtfyService: Received: ") + line.title, ntfyTag);
    detach(raiseNotice(line.title, line.body), "NTFY");
    return true;
}

QCoro::Task<> NtfyService::raiseNotice(QString title, QString body)
{
    try {
        co_await NotificationService::instance().show(std::move(title), std::move(body));
    } catch (...) {
        Console::line(QStringLiteral("[NTFY] Notification failed: ")
                      + exceptionText(std::current_exception()));
    }
}

void NtfyService::onSilence()
{
    if (!m_running)
        return;
    Console::line(QStringLiteral("[NTFY] Stream error: nothing received for %1 s")
                      .arg(silenceLimit.count() / 1000.0));
    scheduleReconnect();
}

void NtfyService::scheduleReconnect()
{
    closeStream();
    if (!m_running)
        return;
    Console::line(QStringLiteral("[NTFY] Reconnecting in 5s..."));
    m_reconnectTimer->start(reconnectDelay);
}

void NtfyService::reconnect()
{
    if (!m_running)
        return;
    if (m_pushToken)
        detach(connectStream(), "NTFY");
    else
        detach(fetchTokenAndConnect(), "NTFY");
}
