#include "services/session/ticket_notification_service.h"
#include "services/core/request_profiles.h"

#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/http_client_factory.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "services/net/api_result.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/net/network_error.h"
#include "services/platform/desktop_notifications.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "utils/app_timer.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <limits>
#include <stdexcept>

TicketNotificationService &TicketNotificationService::instance()
{
    // Never destroyed: its timers must not outlive the event loop at exit.
    static TicketNotificationService *service = new TicketNotificationService;
    static const bool held =
        ServiceHolder::enter(QStringLiteral("TicketNotificationService"),
                             {QStringLiteral("ApiService"), QStringLiteral("DeviceKeyService")},
                             &TicketNotificationService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

TicketNotificationService::TicketNotificationService() = default;

void TicketNotificationService::resetForTests()
{
    TicketNotificationService &service = instance();
    delete service.m_pollTimer;
    service.m_pollTimer = nullptr;
    service.m_running = false;
    service.m_mitgliedernummer.reset();
    service.m_polling = false;
    ++service.m_generation;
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
        Console::line(QStringLiteral("[TICKET_NOTIF] Could not store the member number: ")
                      + exceptionText(std::current_exception()));
    }
    if (generation != m_generation)
        co_return;
    co_await poll();
    if (generation != m_generation || !m_running)
        co_return;
    delete m_pollTimer;
    m_pollTimer = AppTimer::create(this);
    connect(m_pollTimer, &AppTimer::timeout, this, [this] { detach(poll(), "TICKET_NOTIF"); });
    m_pollTimer->start(pollInterval);
}

void TicketNotificationService::stop()
{
    ++m_generation;
    delete m_pollTimer;
    m_pollTimer = nullptr;
    m_running = false;
    m_mitgliedernummer.reset();
    Console::line(QStringLiteral("[TICKET_NOTIF] Foreground polling stopped"));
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
    Console::line(QStringLiteral("[TICKET_NOTIF] Polling for notifications..."));
    if (!m_mitgliedernummer) {
        Console::line(QStringLiteral("[TICKET_NOTIF] No mitgliedernummer, skipping"));
        co_return;
    }
    const std::optional<QString> accessToken = ApiService::instance().accessToken();
    if (!accessToken) {
        Console::line(QStringLiteral("[TICKET_NOTIF] No token, skipping poll"));
        co_return;
    }
    try {
        // Sent also without a key, then empty: a null value would make Qt leave the field out.
        QByteArray deviceKey =
            DeviceKeyService::instance().deviceKey().value_or(QString()).toUtf8();
        if (deviceKey.isNull())
            deviceKey = QByteArray("");
        HttpHeaders headers = RequestProfiles::androidJson().with(
            {{"Authorization", "Bearer " + accessToken->toUtf8()}, {"X-Device-Key", deviceKey}});
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["mitgliedernummer"] = m_mitgliedernummer->toStdString();

        const std::unique_ptr<HttpClient> client = HttpClientFactory::createDefaultHttpClient();
        const JsonExchange::Answer exchanged = co_await JsonExchange::post(
            *client,
            AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::ticketNotificationPoll),
            std::move(headers), std::move(body), requestLimit, JsonExchange::Decode::Lenient);
        // Only a 200 answer counts; its body must then be JSON.
        if (exchanged.status != 200)
            co_return;
        if (exchanged.json.is_null())
            throw NetworkError::format(QStringLiteral("the answer is not JSON"));
        const TicketNotificationAnswer answer = TicketNotificationAnswer::read(exchanged.json);
        if (answer.count > 0) {
            Console::line(QStringLiteral("[TICKET_NOTIF] Found ") + QString::number(answer.count)
                          + QStringLiteral(" new notifications"));
            Q_EMIT notificationStream(
                int(qMin<qint64>(answer.count, std::numeric_limits<int>::max())));
            for (const TicketNotificationAnswer::Notice &notice : answer.notices)
                co_await showLocalNotification(notice);
        }
        if (!answer.unreadable.isEmpty())
            throw NetworkError::format(answer.unreadable);
    } catch (...) {
        Console::line(QStringLiteral("[TICKET_NOTIF] Poll error: ")
                      + exceptionText(std::current_exception()));
    }
}

QCoro::Task<>
TicketNotificationService::showLocalNotification(TicketNotificationAnswer::Notice notice)
{
    DesktopNotifications::Notice shown;
    shown.id = notice.id;
    shown.title = notice.title;
    shown.body = notice.body;
    shown.presentation = DesktopNotifications::Presentation::Ticket;
    // Straight to the facility that the notification service set up at start-up: these
    // notices have their own id range and carry no payload.
    auto notifier = PlatformRegistry::instance().get<DesktopNotifications>();
    co_await notifier->show(std::move(shown));
    Console::line(QStringLiteral("[TICKET_NOTIF] Notification shown: ") + notice.title);
}
