#include "services/core/logger_service.h"
#include "services/core/request_profiles.h"

#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/log_push.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/net/network_error.h"
#include "utils/app_timer.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "utils/failure_log.h"
#include "utils/secure_random.h"
#include "utils/service_holder.h"
#include "utils/swappable.h"

#include <algorithm>
#include <vector>

namespace {

// Cuts an over-long message, without splitting a surrogate pair, and says how much is gone.
QString loggerBoundedMessage(const QString &message)
{
    if (message.size() <= LoggerService::messageLimit)
        return message;
    qsizetype keep = LoggerService::messageLimit;
    if (message.at(keep - 1).isHighSurrogate())
        --keep;
    return message.left(keep)
           + QStringLiteral(" … [%1 more characters]").arg(message.size() - keep);
}

bool loggerAnswerSucceeded(const nlohmann::ordered_json &answer)
{
    if (!answer.is_object() || !answer.contains("success"))
        return false;
    const auto &success = answer["success"];
    return (success.is_boolean() && success.get<bool>())
           || (success.is_number_integer() && success.get<long long>() == 1);
}

QString loggerAnswerMessage(const nlohmann::ordered_json &answer)
{
    if (!answer.is_object() || !answer.contains("message") || answer["message"].is_null())
        return QStringLiteral("null");
    const auto &message = answer["message"];
    if (message.is_string())
        return QString::fromStdString(message.get<std::string>());
    return QString::fromStdString(message.dump());
}

void loggerTakeFailure(const QString &message, const QString &tag)
{
    LoggerService::instance().error(message, tag);
}

// The utilities' failures (a detached task's escaped exception) become error entries from the
// moment the library is loaded, before anything could detach a task.
[[maybe_unused]] const bool loggerTakesFailures = (FailureLog::install(&loggerTakeFailure), true);

} // namespace

LoggerService &LoggerService::instance()
{
    static auto *logger = new LoggerService();
    static const bool held = ServiceHolder::enter(QStringLiteral("LoggerService"), {},
                                                  [] { instance().resetForTests(); });
    Q_UNUSED(held);
    return *logger;
}

LoggerService::LoggerService() = default;

QCoro::Task<> LoggerService::init()
{
    const QString host = PlatformIdentity::hostName();
    m_machineName = host.isEmpty() ? QStringLiteral("unknown") : host;

    QString failure;
    std::optional<QString> stored;
    bool readable = true;
    try {
        stored = co_await secureStorage.read(SecureKeys::deviceId);
    } catch (...) {
        readable = false;
        failure = exceptionText(std::current_exception());
    }
    if (stored && !stored->isEmpty()) {
        m_deviceId = *stored;
    } else {
        // Held even when it cannot be stored, so this run still has one id throughout.
        m_deviceId = SecureRandom::hex(16);
        if (readable) {
            try {
                co_await secureStorage.write(SecureKeys::deviceId, *m_deviceId);
            } catch (...) {
                failure = exceptionText(std::current_exception());
            }
        }
    }
    if (!failure.isEmpty()) {
        Console::line(QStringLiteral("[LOG] Device id kept for this run only: ") + failure);
        warning(QStringLiteral("Device id not kept in the secure store: ") + failure,
                QStringLiteral("SYS"));
    }
    info(QStringLiteral("Logger initialized: deviceId=") + *m_deviceId
             + QStringLiteral(", machine=") + *m_machineName,
         QStringLiteral("SYS"));
}

void LoggerService::log(const QString &message, LogLevel level, const QString &tag)
{
    LogEntry entry{Clock::nowUtc(), loggerBoundedMessage(message), level, tag};
    m_buffer.append(entry);
    if (m_buffer.size() > bufferLimit)
        m_buffer.removeFirst();
    m_pending.append(PendingEntry{m_nextSequence++, std::move(entry)});
    trimPending();
    if (level == LogLevel::error && m_mitgliedernummer)
        detach(uploadLogsToServer(), "LOG");
}

void LoggerService::debug(const QString &message, const QString &tag)
{
    log(message, LogLevel::debug, tag);
}

void LoggerService::info(const QString &message, const QString &tag)
{
    log(message, LogLevel::info, tag);
}

void LoggerService::warning(const QString &message, const QString &tag)
{
    log(message, LogLevel::warning, tag);
}

void LoggerService::error(const QString &message, const QString &tag)
{
    log(message, LogLevel::error, tag);
}

void LoggerService::startUpload(const QString &mitgliedernummer, const QString &appVersion)
{
    m_mitgliedernummer = mitgliedernummer;
    m_appVersion = appVersion;
    delete m_uploadTimer;
    m_uploadTimer = AppTimer::create(this);
    connect(m_uploadTimer, &AppTimer::timeout, this,
            [this] { detach(uploadLogsToServer(), "LOG"); });
    m_uploadTimer->start(uploadInterval);
    info(QStringLiteral("Log upload started for ") + mitgliedernummer + QStringLiteral(" v")
             + appVersion + QStringLiteral(" (every ")
             + QString::number(
                 std::chrono::duration_cast<std::chrono::seconds>(uploadInterval).count())
             + QStringLiteral("s)"),
         QStringLiteral("LOG"));
}

void LoggerService::stopUpload()
{
    delete m_uploadTimer;
    m_uploadTimer = nullptr;
    info(QStringLiteral("Log upload stopped"), QStringLiteral("LOG"));
}

QCoro::Task<bool> LoggerService::pushToServer(QString mitgliedernummer)
{
    if (m_buffer.isEmpty())
        co_return true;
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const auto &entry : m_buffer)
        records.push_back(entry.toPushRecord());
    const qsizetype count = m_buffer.size();
    const QString platform = QString::fromLatin1(PlatformIdentity::platform) + QLatin1Char(' ')
                             + PlatformIdentity::osVersionText();
    bool pushed = false;
    QString failure;
    try {
        LogPush *push = Swappable::find<LogPush>();
        if (!push)
            throw std::runtime_error("the REST client is not available");
        const auto answer = co_await push->pushLogs(
            m_deviceId.value_or(QStringLiteral("unknown")), std::move(records),
            m_machineName.value_or(QStringLiteral("unknown")), mitgliedernummer, platform);
        pushed = loggerAnswerSucceeded(answer);
        if (!pushed)
            failure = loggerAnswerMessage(answer);
    } catch (...) {
        error(QStringLiteral("Push logs error: ") + exceptionText(std::current_exception()),
              QStringLiteral("SYS"));
        co_return false;
    }
    if (pushed) {
        info(QStringLiteral("Logs pushed to server (") + QString::number(count)
                 + QStringLiteral(" entries)"),
             QStringLiteral("SYS"));
        co_return true;
    }
    warning(QStringLiteral("Failed to push logs: ") + failure, QStringLiteral("SYS"));
    co_return false;
}

QList<LogEntry> LoggerService::pendingUploads() const
{
    QList<LogEntry> entries;
    entries.reserve(m_pending.size());
    for (const auto &pending : m_pending)
        entries.append(pending.entry);
    return entries;
}

bool LoggerService::uploadAccepted(int status)
{
    return status == 200;
}

QCoro::Task<> LoggerService::uploadLogsToServer()
{
    if (m_pending.isEmpty() || !m_mitgliedernummer)
        co_return;
    // The batch leaves the pending list before the first wait, so uploads started meanwhile
    // (a tick, an error entry) each send entries of their own.
    QList<PendingEntry> batch;
    batch.swap(m_pending);
    m_pendingInOrder = true;
    reportDroppedEntries();
    const quint64 generation = m_generation;

    nlohmann::ordered_json logs = nlohmann::ordered_json::array();
    for (const auto &pending : batch)
        logs.push_back(pending.entry.toUploadJson());
    nlohmann::ordered_json body;
    body["mitgliedernummer"] = m_mitgliedernummer->toStdString();
    body["device_id"] = m_deviceId ? nlohmann::ordered_json(m_deviceId->toStdString()) : nullptr;
    body["platform"] = PlatformIdentity::platform;
    body["app_version"] = m_appVersion.value_or(QString()).toStdString();
    body["logs"] = std::move(logs);

    // The system's trust, as the log store has always been reached; the content type without
    // a charset, as it has always been sent.
    HttpRequest request = JsonExchange::jsonRequest(
        AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::logUpload),
        RequestProfiles::logUpload().with(), body, m_uploadTimeout);
    if (!m_uploadClient)
        m_uploadClient = HttpClientFactory::createDefaultHttpClient();
    const std::shared_ptr<HttpClient> client = m_uploadClient;
    std::optional<int> status;
    QString failure;
    try {
        const JsonExchange::Answer answer = co_await JsonExchange::exchange(
            *client, std::move(request), JsonExchange::Decode::Lenient);
        status = answer.status;
    } catch (const NetworkError &error) {
        failure = error.kind() == NetworkError::Kind::Timeout
                      ? QStringLiteral("no answer within %1 ms").arg(m_uploadTimeout.count())
                      : error.text();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (generation != m_generation)
        co_return;
    if (status && uploadAccepted(*status)) {
        Console::line(QStringLiteral("[LOG] Uploaded ") + QString::number(batch.size())
                      + QStringLiteral(" logs to server"));
        co_return;
    }
    if (status)
        Console::line(QStringLiteral("[LOG] Upload failed: ") + QString::number(*status));
    else
        Console::line(QStringLiteral("[LOG] Upload error: ") + failure);
    returnBatch(std::move(batch));
}

void LoggerService::returnBatch(QList<PendingEntry> batch)
{
    // Behind whatever was logged meanwhile; the next upload sends them in that order.
    if (!m_pending.isEmpty())
        m_pendingInOrder = false;
    m_pending.append(std::move(batch));
    trimPending();
}

void LoggerService::trimPending()
{
    const qsizetype excess = m_pending.size() - pendingLimit;
    if (excess <= 0)
        return;
    m_droppedPending += excess;
    m_droppedUnreported += excess;
    if (m_pendingInOrder) {
        m_pending.remove(0, excess);
        return;
    }
    // Returned batches stand behind newer entries: drop the oldest by the order of logging.
    std::vector<quint64> sequences;
    sequences.reserve(m_pending.size());
    for (const auto &pending : m_pending)
        sequences.push_back(pending.sequence);
    std::nth_element(sequences.begin(), sequences.begin() + (excess - 1), sequences.end());
    const quint64 newestDropped = sequences[excess - 1];
    m_pending.removeIf(
        [newestDropped](const PendingEntry &pending) { return pending.sequence <= newestDropped; });
    m_pendingInOrder = std::is_sorted(
        m_pending.cbegin(), m_pending.cend(),
        [](const PendingEntry &a, const PendingEntry &b) { return a.sequence < b.sequence; });
}

void LoggerService::reportDroppedEntries()
{
    if (m_droppedUnreported == 0)
        return;
    Console::line(QStringLiteral("[LOG] Dropped %1 pending log entries over the limit of %2")
                      .arg(m_droppedUnreported)
                      .arg(pendingLimit));
    m_droppedUnreported = 0;
}

void LoggerService::resetForTests()
{
    ++m_generation;
    delete m_uploadTimer;
    m_uploadTimer = nullptr;
    m_buffer.clear();
    m_pending.clear();
    m_deviceId.reset();
    m_machineName.reset();
    m_mitgliedernummer.reset();
    m_appVersion.reset();
    m_pendingInOrder = true;
    m_droppedPending = 0;
    m_droppedUnreported = 0;
    m_uploadTimeout = uploadTimeout;
    // A client for the current trust settings.
    m_uploadClient.reset();
}
