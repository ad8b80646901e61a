#pragma once

#include "services/platform/desktop_notifications.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The thirteen notice texts of the current language that the member's dashboard hands over.
// Only five of them are used here; the others are accepted so the dashboard hands over one set.
struct NotificationTexts
{
    QString notifNewMessageFrom;
    QString notifUrgentPrefix;
    QString notifUrgentMessage;
    QString notifIncomingCall;
    QString notifCallingYou;
    QString notifUpdateAvailable;
    QString notifVersionAvailable;
    QString notifConnected;
    QString notifDisconnected;
    QString notifConnectedBody;
    QString notifDisconnectedBody;
    QString notifError;
    QString newLoginDetected;
};

// Raises the app's desktop notices. Every kind has its own id or id range, so a newer notice
// of a kind replaces the older one where that is wanted:
//   0 free-form (default), 2 incoming call, 7-10 dashboard reminders, 99 urgent board message,
//   100-999 chat message (by conversation), 1000-1999 ticket update (by ticket).
// The show operations do not catch failures of the facility; their callers decide.
class NotificationService
{
public:
    static NotificationService &instance();

    // Sets the facility up once; a failure reaches the caller and the next show tries again.
    QCoro::Task<> initialize();

    QCoro::Task<> show(QString title, QString body, int id = 0,
                       std::optional<QString> payload = std::nullopt);
    QCoro::Task<> showChatMessage(qint64 conversationId, QString message, QString senderName);
    QCoro::Task<> showUrgentMessage(qint64 conversationId, QString message, QString senderName,
                                    QString consoleName);
    QCoro::Task<> showIncomingCall(QString callerName, qint64 conversationId);
    QCoro::Task<> showTicketUpdate(qint64 ticketId, QString title, QString message);

    void updateTexts(const NotificationTexts &texts);

    // The title of the notice about a sign-in on another device (raised by the chat service).
    const QString &newLoginText() const { return m_newLoginText; }
    const QString &newMessageText() const { return m_newMessageText; }
    const QString &urgentText() const { return m_urgentText; }
    const QString &incomingCallText() const { return m_incomingCallText; }
    const QString &callingYouText() const { return m_callingYouText; }

    static constexpr int incomingCallId = 2;
    static constexpr int urgentMessageId = 99;
    // 100 + (conversation id modulo 900, taken non-negative).
    static int chatMessageId(qint64 conversationId);
    // 1000 + (ticket id modulo 1000, taken non-negative).
    static int ticketUpdateId(qint64 ticketId);

    static bool isInitialized();
    // Back to the German texts and not initialized; for tests only.
    static void resetForTests();

private:
    NotificationService();
    void resetTexts();
    QCoro::Task<> post(DesktopNotifications::Notice notice);
    static void onTapped(const QString &payload);

    // Set only when a set-up has completed, so a show that runs while the start-up's set-up is
    // still out starts one of its own.
    static inline bool s_initialized = false;

    QString m_newMessageText;
    QString m_urgentText;
    QString m_incomingCallText;
    QString m_callingYouText;
    QString m_newLoginText;
};
