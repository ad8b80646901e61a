#include "services/session/ticket_notification_service.h"

#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "services/net/api_result.h"
#include "services/net/http_client.h"
#include "services/net/http_client_factory.h"
#include "services/net/network_error.h"
#include "services/platform/desktop_notifications.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "services/session/notification_service.h"
#include "utils/exception_text.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

TicketNotificationService &TicketNotificationService::instance()
{
    // Never destroyed: its timers must not outlive the event loop at exit.
    static TicketNotificationService *service = new TicketNotificationService;
    return *service;
}

TicketNotificationService::TicketNotificationService()
{
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { poll(); });
}

void TicketNotificationService::console(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void TicketNotificationService::resetForTests()
{
    TicketNotificationService &service = instance();
    service.m_pollTimer.stop();
    service.m_running = false;
    service.m_mitgliedernummer.reset();
    service.m_polling = false;
    ++service.m_generation;
    service.m_interval = pollInterval;
    service.m_requestLimit = requestLimit;
}

void TicketNotificationService::setTimingForTests(std::chrono::milliseconds interval,
                                                  std::chrono::milliseconds limit)
{
    m_interval = interval;
    m_requestLimit = limit;
}

int TicketNotificationService::noticeIdFor(const nlohmann::ordered_json *ticketId)
{
    const std::optional<qint64> id = ticketId ? ApiResult::integerValue(*ticketId) : std::nullopt;
    if (!id || *id <= 0)
        return 1000;
    return NotificationService::ticketUpdateId(*id);
}

QCoro::Task<> TicketNotificationService::start(QString mitgliedernummer)
{
    if (m_running)
        co_return;
    const quint64 generation = ++m_generation;
    m_mitgliedernummer = mitgliedernummer;
    m_running = true;
    try {
        auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
        co_await preferences->setString(QString(PreferenceKeys::currentMitgliedernummer),
                                        mitgliedernummer);
    } catch (...) {
        // Only the mobile background poll reads it; the foreground poll goes on without.
        console(QStringLiteral("[TICKET_NOTIF] Could not store the member number: ")
                + exceptionText(std::current_exception()));
    }
    if (generation != m_generation)
        co_return;
    co_await poll();
    if (generation != m_generation || !m_running)
        co_return;
    m_pollTimer.start(m_interval);
}

void TicketNotificationService::stop()
{
    ++m_generation;
    m_pollTimer.stop();
    m_running = false;
    m_mitgliedernummer.reset();
    console(QStringLiteral("[TICKET_NOTIF] Foreground polling stopped"));
}

QCoro::Task<> TicketNotificationService::poll()
{
    if (m_polling)
        co_return;
    m_polling = true;
    co_await pollNotifications();
    m_polling = false;
}

QCoro::Task<> TicketNotificationService::pollNotifications()
{
    console(QStringLiteral("[TICKET_NOTIF] Polling for notifications..."));
    if (!m_mitgliedernummer) {
        console(QStringLiteral("[TICKET_NOTIF] No mitgliedernummer, skipping"));
        co_return;
    }
    const std::optional<QString> accessToken = ApiService::instance().accessToken();
    if (!accessToken) {
        console(QStringLiteral("[TICKET_NOTIF] No token, skipping poll"));
        co_return;
    }
    try {
        const QUrl url(AppSettings::instance().apiBase()
                       + QLatin1String(PlatformIdentity::Endpoint::ticketNotificationPoll));
        // Sent also without a key, then empty: a null value would make Qt leave the field out.
        QByteArray deviceKey =
            DeviceKeyService::instance().deviceKey().value_or(QString()).toUtf8();
        if (deviceKey.isNull())
            deviceKey = QByteArray("");
        HttpHeaders headers{{"Content-Type", "application/json"},
                            {"User-Agent", PlatformIdentity::uploadUserAgent},
                            {"Authorization", "Bearer " + accessToken->toUtf8()},
                            {"X-Device-Key", deviceKey}};
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["mitgliedernummer"] = m_mitgliedernummer->toStdString();
        const QString bodyText = QString::fromStdString(body.dump());

        auto client = HttpClientFactory::createDefaultHttpClient();
        const HttpResponse response = co_await client->post(url, headers, bodyText, m_requestLimit);
        if (response.statusCode != 200)
            co_return;
        const nlohmann::ordered_json answer = response.decodeJson();
        if (!answer.is_object() || !ApiResult::isSuccess(answer))
            co_return;

        qint64 count = 0;
        if (const auto *value = ApiResult::member(answer, "count")) {
            const std::optional<qint64> read = ApiResult::integerValue(*value);
            if (!read)
                throw NetworkError::format(QStringLiteral("\"count\" is not a number"));
            count = *read;
        }
        if (count <= 0)
            co_return;
        const nlohmann::ordered_json *notifications = ApiResult::member(answer, "notifications");
        if (notifications && !notifications->is_array())
            throw NetworkError::format(QStringLiteral("\"notifications\" is not a list"));

        console(QStringLiteral("[TICKET_NOTIF] Found ") + QString::number(count)
                + QStringLiteral(" new notifications"));
        Q_EMIT notificationStream(int(qMin<qint64>(count, std::numeric_limits<int>::max())));
        if (!notifications)
            co_return;
        for (const auto &notification : *notifications)
            co_await showLocalNotification(notification);
    } catch (...) {
        console(QStringLiteral("[TICKET_NOTIF] Poll error: ")
                + exceptionText(std::current_exception()));
    }
}

DesktopNotifications::Notice
TicketNotificationService::noticeFrom(const nlohmann::ordered_json &notification)
{
    if (!notification.is_object())
        throw NetworkError::format(QStringLiteral("a notification is not an object"));
    const auto readText = [&notification](const char *key, const QString &fallback) {
        const nlohmann::ordered_json *value = ApiResult::member(notification, key);
        if (!value)
            return fallback;
        if (!value->is_string())
            throw NetworkError::format(QStringLiteral("\"%1\" is not a text").arg(key));
        return QString::fromStdString(value->get<std::string>());
    };
    DesktopNotifications::Notice notice;
    notice.title = readText("title", QStringLiteral("Neue Benachrichtigung"));
    notice.body = readText("message", QString());
    notice.id = noticeIdFor(ApiResult::member(notification, "ticket_id"));
    notice.presentation = DesktopNotifications::Presentation::Ticket;
    return notice;
}

QCoro::Task<>
TicketNotificationService::showLocalNotification(const nlohmann::ordered_json &notification)
{
    DesktopNotifications::Notice notice = noticeFrom(notification);
    const QString title = notice.title;
    // Straight to the facility that the notification service set up at start-up: these
    // notices have their own id range and carry no payload.
    auto notifier = PlatformRegistry::instance().get<DesktopNotifications>();
    co_await notifier->show(std::move(notice));
    console(QStringLiteral("[TICKET_NOTIF] Notification shown: ") + title);
}
