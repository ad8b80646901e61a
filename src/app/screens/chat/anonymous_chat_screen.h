#pragma once

#include "services/chat/anonymous_chat_session.h"
#include "services/chat/chat_message.h"
#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <chrono>
#include <optional>

class AnonymousChatBubble;
class AnonymousChatTypingIndicator;
class AppTimer;
class Chip;
class KalvoroHeader;
class ProgressRing;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TovikMascot;
class TovikSpeechBubble;

// The anonymous support chat for visitors and applicants without an account, opened over the
// wizard's pages and the problem help. It opens a session through AnonymousChatService, polls
// the conversation every 3 s (what the page relies on) and follows it live over the chat socket
// as a guest: staff messages at once, their typing notices, the connection state in the header.
// A message of the visitor shows only once the server has it. Closing the page leaves the
// conversation and closes the socket.
class AnonymousChatScreen : public Page
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{3000};
    static constexpr std::chrono::milliseconds typingShownFor{3000};

    enum class Start {
        Now,   // opens the session at once (every caller)
        Never, // nothing runs: the gallery sets a state by hand
    };

    explicit AnonymousChatScreen(QWidget *parent = nullptr);
    explicit AnonymousChatScreen(Start start, QWidget *parent = nullptr);
    ~AnonymousChatScreen() override;

    void retranslate() override;

    // A state to show without any service (gallery).
    struct Preview
    {
        enum class View { Loading, Error, Chat };
        View view = View::Chat;
        std::optional<AnonymousChatSession> session;
        QList<ChatMessage> messages;
        bool online = false;
        bool adminTyping = false;
        bool sending = false;
        QString draft;
    };
    void showPreview(const Preview &preview);

    // State, for tests.
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    bool isOnline() const { return m_online; }
    bool isAdminTyping() const { return m_adminTyping; }
    bool isSending() const { return m_sending; }
    std::optional<AnonymousChatSession> session() const { return m_session; }
    QList<ChatMessage> messages() const { return m_messages; }
    qint64 lastMessageId() const { return m_lastMessageId; }
    bool isGreetingShown() const;
    QString statusText() const;
    QColor statusColor() const { return m_statusColor; }
    QString visitorNameText() const;
    QPlainTextEdit *input() const { return m_input; }
    QToolButton *sendButton() const { return m_sendButton; }
    QList<Chip *> chips() const { return m_chips; }
    QPushButton *retryButton() const { return m_retry; }
    QList<AnonymousChatBubble *> bubbles() const { return m_bubbles; }
    AnonymousChatTypingIndicator *typingIndicator() const { return m_typing; }
    bool isPolling() const;

    // The send action (the button, Enter in the field).
    void send();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader(QVBoxLayout *layout);
    QWidget *buildErrorView();
    QWidget *buildLoadingView();
    QWidget *buildChatView();
    QWidget *buildInputBar();

    QCoro::Task<> bootstrap();
    QCoro::Task<> pollOnce();
    QCoro::Task<> sendText(QString text);
    void subscribe();
    void unsubscribe();
    void onSocketMessage(const ChatMessage &message);
    void onConnection(bool connected);
    void onAdminTyping();
    void joinIfNeeded();
    void onPollTick();
    void mergeMessage(const ChatMessage &message);
    void sendQuickReply(const QString &text);
    void onInputChanged();
    void scrollToBottom();
    void playEntrance();
    void shutDown();
    void render();
    void updateBubbleWidths();

    bool m_startNow;
    std::optional<AnonymousChatSession> m_session;
    QList<ChatMessage> m_messages;
    qint64 m_lastMessageId = 0;
    bool m_loading = true;
    bool m_error = false;
    bool m_online = false;
    bool m_adminTyping = false;
    bool m_sending = false;
    // Polls whose answer is still out.
    int m_pollsOut = 0;
    bool m_entrancePlayed = false;
    bool m_greetingGone = false;
    bool m_shutDown = false;
    bool m_navigatorHooked = false;
    // The field's text is being set by the page, not typed.
    bool m_settingText = false;
    // The context of the three stream subscriptions: deleting it ends them all.
    QPointer<QObject> m_subscriptions;
    QPointer<AppTimer> m_typingTimer;
    QPointer<AppTimer> m_pollTimer;
    QColor m_statusColor;

    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_dot = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_name = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_loadingView = nullptr;
    QLabel *m_loadingText = nullptr;
    QWidget *m_chatView = nullptr;
    QScrollArea *m_scroll = nullptr;
    TovikMascot *m_tovik = nullptr;
    TovikSpeechBubble *m_tovikBubble = nullptr;
    QLabel *m_tovikGreeting = nullptr;
    QLabel *m_tovikWelcome = nullptr;
    QWidget *m_greeting = nullptr;
    TovikMascot *m_boardAvatar = nullptr;
    TovikSpeechBubble *m_boardBubble = nullptr;
    QLabel *m_boardTitle = nullptr;
    QLabel *m_boardBody = nullptr;
    QLabel *m_boardSignature = nullptr;
    QList<Chip *> m_chips;
    QVBoxLayout *m_messageColumn = nullptr;
    QList<AnonymousChatBubble *> m_bubbles;
    AnonymousChatTypingIndicator *m_typing = nullptr;
    QWidget *m_inputBar = nullptr;
    QPlainTextEdit *m_input = nullptr;
    QToolButton *m_sendButton = nullptr;
    ProgressRing *m_sendSpinner = nullptr;
};
