#include "services/session/notification_service.h"

#include "services/core/platform_identity.h"
#include "services/platform/platform_registry.h"
#include "utils/console.h"
#include "utils/service_holder.h"

NotificationService &NotificationService::instance()
{
    static NotificationService service;
    static const bool held = ServiceHolder::enter(QStringLiteral("NotificationService"), {},
                                                  &NotificationService::resetForTests);
    Q_UNUSED(held);
    return service;
}

NotificationService::NotificationService()
{
    resetTexts();
}

void NotificationService::resetTexts()
{
    m_newMessageText = QStringLiteral("Neue Nachricht von");
    m_urgentText = QStringLiteral("DRINGEND");
    m_incomingCallText = QStringLiteral("Eingehender Anruf");
    m_callingYouText = QStringLiteral("ruft an...");
    m_newLoginText = QStringLiteral("Neue Anmeldung erkannt");
}

bool NotificationService::isInitialized()
{
    return s_initialized;
}

void NotificationService::resetForTests()
{
    s_initialized = false;
    instance().resetTexts();
}

void NotificationService::onTapped(const QString &payload)
{
    // A click only reports what the notice was about; it opens nothing.
    Console::line(QStringLiteral("[Notification] Tapped: ") + payload);
}

int NotificationService::chatMessageId(qint64 conversationId)
{
    return 100 + static_cast<int>(((conversationId % 900) + 900) % 900);
}

int NotificationService::ticketUpdateId(qint64 ticketId)
{
    return 1000 + static_cast<int>(((ticketId % 1000) + 1000) % 1000);
}

QCoro::Task<> NotificationService::initialize()
{
    if (s_initialized)
        co_return;
    auto notifier = PlatformRegistry::instance().get<DesktopNotifications>();
    DesktopNotifications::Settings settings{QString::fromUtf8(PlatformIdentity::appTitle),
                                            QStringLiteral("Open")};
    DesktopNotifications::TapHandler onTap = &NotificationService::onTapped;
    co_await notifier->initialize(std::move(settings), std::move(onTap));
    s_initialized = true;
    Console::line(QStringLiteral("[Notification] Service initialized for ")
                  + QString::fromLatin1(PlatformIdentity::platform));
}

// GCC 12 mishandles temporaries inside co_await expressions, so every notice and argument is
// built as a named local first.
QCoro::Task<> NotificationService::post(DesktopNotifications::Notice notice)
{
    co_await initialize();
    auto notifier = PlatformRegistry::instance().get<DesktopNotifications>();
    co_await notifier->show(std::move(notice));
}

QCoro::Task<> NotificationService::show(QString title, QString body, int id,
                                        std::optional<QString> payload)
{
    DesktopNotifications::Notice notice;
    notice.id = id;
    notice.title = std::move(title);
    notice.body = std::move(body);
    notice.payload = payload.value_or(QString());
    co_await post(std::move(notice));
}

QCoro::Task<> NotificationService::showChatMessage(qint64 conversationId, QString message,
                                                   QString senderName)
{
    QString title = m_newMessageText + QLatin1Char(' ') + senderName;
    std::optional<QString> payload = QStringLiteral("chat_") + QString::number(conversationId);
    co_await show(std::move(title), std::move(message), chatMessageId(conversationId),
                  std::move(payload));
}

QCoro::Task<> NotificationService::showUrgentMessage(qint64 conversationId, QString message,
                                                     QString senderName, QString consoleName)
{
    DesktopNotifications::Notice notice;
    notice.id = urgentMessageId;
    notice.title = QStringLiteral("🚨 ") + m_urgentText + QStringLiteral(": ") + senderName;
    notice.body = std::move(message);
    notice.payload = QStringLiteral("urgent_chat_") + QString::number(conversationId);
    notice.presentation = DesktopNotifications::Presentation::Urgent;
    co_await post(std::move(notice));
    Console::line(QStringLiteral("[Notification] URGENT full-screen message shown: ")
                  + consoleName);
}

QCoro::Task<> NotificationService::showIncomingCall(QString callerName, qint64 conversationId)
{
    DesktopNotifications::Notice notice;
    notice.id = incomingCallId;
    notice.title = m_incomingCallText;
    notice.body = callerName + QLatin1Char(' ') + m_callingYouText;
    notice.payload = QStringLiteral("call_") + QString::number(conversationId);
    notice.presentation = DesktopNotifications::Presentation::Call;
    co_await post(std::move(notice));
}

QCoro::Task<> NotificationService::showTicketUpdate(qint64 ticketId, QString title, QString message)
{
    DesktopNotifications::Notice notice;
    notice.id = ticketUpdateId(ticketId);
    notice.title = std::move(title);
    notice.body = std::move(message);
    notice.payload = QStringLiteral("ticket_") + QString::number(ticketId);
    notice.presentation = DesktopNotifications::Presentation::Ticket;
    co_await post(std::move(notice));
}

void NotificationService::updateTexts(const NotificationTexts &texts)
{
    m_newMessageText = texts.notifNewMessageFrom;
    m_urgentText = texts.notifUrgentPrefix;
    m_incomingCallText = texts.notifIncomingCall;
    m_callingYouText = texts.notifCallingYou;
    m_newLoginText = texts.newLoginDetected;
}
