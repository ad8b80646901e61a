#include "services/notification_service.h"

#include "mitglied_app.h"
#include "services/platform/platform_registry.h"
#include "services/platform_identity.h"

#include <cstdio>

NotificationService &NotificationService::instance()
{
    static NotificationService service;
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

void NotificationService::printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void NotificationService::onTapped(const QString &payload)
{
    // A click only reports what the notice was about; it opens nothing.
    printLine(QStringLiteral("[Notification] Tapped: ") + payload);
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
    DesktopNotifications::Settings settings{QString::fromUtf8(MitgliedApp::appTitle),
                                            QStringLiteral("Open")};
    co_await notifier->initialize(std::move(settings), &NotificationService::onTapped);
    s_initialized = true;
    printLine(QStringLiteral("[Notification] Service initialized for ")
              + QString::fromLatin1(PlatformIdentity::platform));
}

QCoro::Task<> NotificationService::post(DesktopNotifications::Notice notice)
{
    co_await initialize();
    auto notifier = PlatformRegistry::instance().get<DesktopNotifications>();
    co_await notifier->show(std::move(notice));
}

QCoro::Task<> NotificationService::show(QString title, QString body, int id,
                                        std::optional<QString> payload)
{
    co_await post({id, std::move(title), std::move(body), payload.value_or(QString()),
                   DesktopNotifications::Presentation::Default});
}

QCoro::Task<> NotificationService::showChatMessage(qint64 conversationId, QString message,
                                                   QString senderName)
{
    co_await show(m_newMessageText + QLatin1Char(' ') + senderName, std::move(message),
                  chatMessageId(conversationId),
                  QStringLiteral("chat_") + QString::number(conversationId));
}

QCoro::Task<> NotificationService::showUrgentMessage(qint64 conversationId, QString message,
                                                     QString senderName, QString consoleName)
{
    co_await post({urgentMessageId,
                   QStringLiteral("🚨 ") + m_urgentText + QStringLiteral(": ") + senderName,
                   std::move(message), QStringLiteral("urgent_chat_") + QString::number(conversationId),
                   DesktopNotifications::Presentation::Urgent});
    printLine(QStringLiteral("[Notification] URGENT full-screen message shown: ") + consoleName);
}

QCoro::Task<> NotificationService::showIncomingCall(QString callerName, qint64 conversationId)
{
    co_await post({incomingCallId, m_incomingCallText,
                   callerName + QLatin1Char(' ') + m_callingYouText,
                   QStringLiteral("call_") + QString::number(conversationId),
                   DesktopNotifications::Presentation::Call});
}

QCoro::Task<> NotificationService::showTicketUpdate(qint64 ticketId, QString title, QString message)
{
    co_await post({ticketUpdateId(ticketId), std::move(title), std::move(message),
                   QStringLiteral("ticket_") + QString::number(ticketId),
                   DesktopNotifications::Presentation::Ticket});
}

void NotificationService::updateTexts(const NotificationTexts &texts)
{
    m_newMessageText = texts.notifNewMessageFrom;
    m_urgentText = texts.notifUrgentPrefix;
    m_incomingCallText = texts.notifIncomingCall;
    m_callingYouText = texts.notifCallingYou;
    m_newLoginText = texts.newLoginDetected;
}
