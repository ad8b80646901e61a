#include "services/session/ntfy_service.h"

#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/net/api_result.h"
#include "services/net/http_client.h"
#include "services/net/http_client_factory.h"
#include "services/net/http_streamed_response.h"
#include "services/net/network_error.h"
#include "services/session/notification_service.h"
#include "utils/exception_text.h"

#include <QStringDecoder>

#include <cstdio>
#include <stdexcept>

namespace {
const QString ntfyTag = QStringLiteral("NTFY");
} // namespace

NtfyService &NtfyService::instance()
{
    // Never destroyed: its timers must not outlive the event loop at exit.
    static NtfyService *service = new NtfyService;
    return *service;
}

NtfyService::NtfyService()
{
    m_reconnectTimer.setSingleShot(true);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, [this] { reconnect(); });
    m_silenceTimer.setSingleShot(true);
    QObject::connect(&m_silenceTimer, &QTimer::timeout, [this] { onSilence(); });
}

void NtfyService::console(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString NtfyService::topicFor(const QString &mitgliedernummer)
{
    return QString::fromLatin1(PlatformIdentity::pushTopicPrefix) + mitgliedernummer.toLower();
}

void NtfyService::resetForTests()
{
    NtfyService &service = instance();
    service.m_running = false;
    service.m_reconnectTimer.stop();
    service.closeStream();
    service.m_mitgliedernummer.reset();
    service.m_pushToken.reset();
    service.m_reconnectDelay = reconnectDelay;
    service.m_silenceLimit = silenceLimit;
    service.m_tokenFetchLimit = tokenFetchLimit;
}

void NtfyService::setTimingForTests(std::chrono::milliseconds reconnect,
                                    std::chrono::milliseconds silence,
                                    std::chrono::milliseconds tokenFetch)
{
    m_reconnectDelay = reconnect;
    m_silenceLimit = silence;
    m_tokenFetchLimit = tokenFetch;
}

void NtfyService::start(const QString &mitgliedernummer)
{
    if (m_running && m_mitgliedernummer == mitgliedernummer)
        return;
    stop();
    m_mitgliedernummer = mitgliedernummer;
    m_running = true;
    LoggerService::instance().info(QStringLiteral("NtfyService: Starting for ") + mitgliedernummer,
                                   ntfyTag);
    fetchTokenAndConnect();
}

void NtfyService::stop()
{
    m_running = false;
    m_reconnectTimer.stop();
    closeStream();
    if (m_mitgliedernummer)
        LoggerService::instance().info(QStringLiteral("NtfyService: Stopped"), ntfyTag);
}

void NtfyService::closeStream()
{
    ++m_generation;
    m_silenceTimer.stop();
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
    const QUrl url(AppSettings::instance().apiBase()
                   + QLatin1String(PlatformIdentity::Endpoint::pushToken));
    const QString accessToken = ApiService::instance().accessToken().value_or(QString());
    HttpHeaders headers{{"Authorization", "Bearer " + accessToken.toUtf8()}};
    std::optional<QString> received;
    try {
        auto client = HttpClientFactory::createDefaultHttpClient();
        const HttpResponse response = co_await client->get(url, headers, m_tokenFetchLimit);
        if (response.statusCode == 200) {
            const nlohmann::ordered_json answer = response.decodeJson();
            const nlohmann::ordered_json *token = ApiResult::member(answer, "ntfy_token");
            if (ApiResult::isSuccess(answer) && token && token->is_string())
                received = QString::fromStdString(token->get<std::string>());
        }
    } catch (...) {
        if (isCurrent(generation))
            console(QStringLiteral("[NTFY] Token fetch error: ")
                    + exceptionText(std::current_exception()));
    }
    // A fetch that a stop (and maybe a new start) overtook must not open a second stream.
    if (!isCurrent(generation))
        co_return;
    if (received) {
        m_pushToken = received;
        console(QStringLiteral("[NTFY] Token received"));
    }
    connectStream();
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
    request.url = QUrl(AppSettings::instance().apiBase()
                       + QLatin1String(PlatformIdentity::Endpoint::pushServer) + QLatin1Char('/')
                       + topic + QStringLiteral("/json"));
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/x-ndjson")));
    if (m_pushToken)
        request.headers.append(
            qMakePair(QByteArray("Authorization"), "Bearer " + m_pushToken->toUtf8()));
    console(QStringLiteral("[NTFY] Connecting to ") + topic + QStringLiteral("..."));

    m_streamClient = HttpClientFactory::createDefaultHttpClient();
    HttpClient *client = m_streamClient.get();
    // The answer's head counts as a sign of life too: a server that takes the request and
    // never answers is as dead as a silent stream.
    m_silenceTimer.start(m_silenceLimit);
    std::unique_ptr<HttpStreamedResponse> response;
    try {
        response = co_await client->send(std::move(request));
    } catch (...) {
        if (!isCurrent(generation))
            co_return;
        console(QStringLiteral("[NTFY] Connection error: ")
                + exceptionText(std::current_exception()));
        scheduleReconnect();
        co_return;
    }
    if (!isCurrent(generation))
        co_return;

    const int status = response->statusCode();
    if (status == 200) {
        console(QStringLiteral("[NTFY] Connected to ") + topic);
        m_silenceTimer.start(m_silenceLimit);
        co_await readStream(std::move(response), generation);
    } else if (status == 401 || status == 403) {
        console(QStringLiteral("[NTFY] Auth failed (") + QString::number(status)
                + QStringLiteral("), refetching token..."));
        m_pushToken.reset();
        scheduleReconnect();
    } else {
        console(QStringLiteral("[NTFY] HTTP ") + QString::number(status)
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
            m_silenceTimer.start(m_silenceLimit);
            if (!takeBytes(*chunk, generation))
                co_return;
        }
    } catch (...) {
        if (!isCurrent(generation))
            co_return;
        console(QStringLiteral("[NTFY] Stream error: ") + exceptionText(std::current_exception()));
        scheduleReconnect();
        co_return;
    }
    // The last line may end without a line break.
    if (!m_partialLine.isEmpty()) {
        const QByteArray last = std::exchange(m_partialLine, {});
        if (!takeLine(last) || !isCurrent(generation))
            co_return;
    }
    console(QStringLiteral("[NTFY] Stream closed"));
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

bool NtfyService::takeLine(const QByteArray &line)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(line);
    if (decoder.hasError()) {
        console(QStringLiteral("[NTFY] Stream error: FormatException: the stream is not valid "
                               "UTF-8"));
        scheduleReconnect();
        return false;
    }
    if (!text.trimmed().isEmpty())
        handleMessage(text);
    return true;
}

void NtfyService::handleMessage(const QString &line)
{
    QString title;
    QString body;
    try {
        const auto data = nlohmann::ordered_json::parse(line.toStdString());
        if (!data.is_object())
            throw std::invalid_argument("the line is not a JSON object");
        const auto event = data.find("event");
        if (event == data.end() || !event->is_string() || event->get<std::string>() != "message")
            return;
        // A text, or absent (null counts as absent); anything else makes the line unreadable.
        const auto readText = [&data](const char *key, const QString &fallback) {
            const auto value = data.find(key);
            if (value == data.end() || value->is_null())
                return fallback;
            if (!value->is_string())
                throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
            return QString::fromStdString(value->get<std::string>());
        };
        title = readText("title", QStringLiteral("Benachrichtigung"));
        body = readText("message", QString());
    } catch (const std::exception &error) {
        console(QStringLiteral("[NTFY] Parse error: ") + QString::fromUtf8(error.what()));
        return;
    }
    // The body is the member's private message: it stays out of the console.
    console(QStringLiteral("[NTFY] Notification: ") + title);
    LoggerService::instance().info(QStringLiteral("NtfyService: Received: ") + title, ntfyTag);
    raiseNotice(std::move(title), std::move(body));
}

QCoro::Task<> NtfyService::raiseNotice(QString title, QString body)
{
    try {
        co_await NotificationService::instance().show(std::move(title), std::move(body));
    } catch (...) {
        console(QStringLiteral("[NTFY] Notification failed: ")
                + exceptionText(std::current_exception()));
    }
}

void NtfyService::onSilence()
{
    if (!m_running)
        return;
    console(QStringLiteral("[NTFY] Stream error: nothing received for %1 s")
                .arg(m_silenceLimit.count() / 1000.0));
    scheduleReconnect();
}

void NtfyService::scheduleReconnect()
{
    closeStream();
    if (!m_running)
        return;
    console(QStringLiteral("[NTFY] Reconnecting in 5s..."));
    m_reconnectTimer.start(m_reconnectDelay);
}

void NtfyService::reconnect()
{
    if (!m_running)
        return;
    if (m_pushToken)
        connectStream();
    else
        fetchTokenAndConnect();
}
