#pragma once

#include "services/calls/call_state.h"
#include "services/chat/live_chat_client.h"
#include "services/chat/live_chat_entry.h"
#include "services/chat/message_emotion.h"
#include "services/core/log_level.h"
#include "widgets/chat/live_chat_attachments.h"
#include "widgets/chat/live_chat_call_panel.h"
#include "widgets/chat/live_chat_header.h"
#include "widgets/chat/live_chat_input_bar.h"
#include "widgets/chat/live_chat_message_area.h"
#include "widgets/chat/live_chat_network_strip.h"
#include "widgets/kit/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class AppTimer;
class CallCoordinator;
class ChatMessageModel;
class Navigator;
class QLabel;
struct ChatMessage;
struct MessageExpiredEvent;
struct ReactionUpdateEvent;
struct ReadReceiptEvent;
struct TypingEvent;

// The signed-in member's live support chat, a large dialog over the dashboard. Opening it
// starts or resumes the member's support conversation, loads its history and follows the chat
// socket for new messages, typing, read receipts, expiries and reactions; when the socket comes
// back after a drop, the history is loaded again and merged, so nothing sent meanwhile is
// missed. Texts go out through the REST interface, files through the upload endpoint. The
// header shows whether support is online, a strip above the input the network state.
//
// The member calls support from the header, by voice or by video, through the member's call
// coordinator (LiveChatCallPanel).
//
// Closing neither leaves the conversation nor disconnects the socket: whoever opened the dialog
// joins its own conversation again on `closed`. The close button ends a running call first;
// Escape or a click beside the dialog leave it running.
class LiveChatDialog : public AppDialog
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds typingShownFor{3000};
    static constexpr std::chrono::milliseconds markReadDelay{500};
    static constexpr std::chrono::milliseconds countdownInterval{1000};
    static constexpr std::chrono::milliseconds supportStatusInterval =
        LiveChatHeader::supportStatusInterval;
    static constexpr std::chrono::milliseconds networkStatusInterval =
        LiveChatNetworkStrip::networkStatusInterval;
    static constexpr std::chrono::milliseconds ringTimeout = LiveChatCallPanel::ringTimeout;
    // One pick: at most this many files, together at most this many bytes.
    static constexpr int maxFilesPerPick = LiveChatAttachments::maxFilesPerPick;
    static constexpr qint64 maxPickBytes = LiveChatAttachments::maxPickBytes;

    LiveChatDialog(QString mitgliedernummer, QString memberName, CallCoordinator &calls,
                   QWidget *parent = nullptr);
    ~LiveChatDialog() override;

    // Opens the chat for the member on the navigator; the dialog emits `closed` when it goes.
    static LiveChatDialog *openOn(Navigator &navigator, QString mitgliedernummer,
                                  QString memberName, CallCoordinator &calls);

    // The extensions the file picker offers.
    static const QStringList &attachmentExtensions() { return LiveChatAttachments::extensions(); }

    void retranslate() override;

    // State, as the dialog shows it.
    std::optional<qint64> conversationId() const { return m_conversationId; }
    const QList<LiveChatEntry> &entries() const;
    bool isLoading() const { return m_loading; }
    bool isConnected() const { return m_connected; }
    bool isSending() const { return m_sending; }
    bool isUploading() const { return m_attachments->isUploading(); }
    std::optional<QString> typingName() const { return m_typingName; }
    bool isSupportOnline() const { return m_header->isSupportOnline(); }
    QString supportName() const { return m_header->supportName(); }
    std::optional<qint64> secondsSinceActivity() const { return m_header->secondsSinceActivity(); }
    QString connectionType() const { return networkStrip()->reading().connectionType; }
    int latency() const { return networkStrip()->reading().latency; }
    QString networkQuality() const { return networkStrip()->reading().quality; }
    QStringList selectedFiles() const { return m_attachments->selectedFiles(); }
    std::chrono::seconds callDuration() const { return m_callPanel->callDuration(); }
    QString answererName() const { return m_callPanel->answererName(); }
    bool isRingTimerActive() const { return m_callPanel->isRingTimerActive(); }

    // Parts, for tests and the gallery.
    QLineEdit *input() const { return m_inputBar->input(); }
    QToolButton *sendButton() const { return m_inputBar->sendButton(); }
    QToolButton *attachButton() const { return m_inputBar->attachButton(); }
    QToolButton *callButton() const { return m_header->callButton(); }
    QToolButton *videoButton() const { return m_header->videoButton(); }
    QToolButton *closeButton() const { return m_header->closeButton(); }
    QListView *listView() const { return m_area->listView(); }
    ChatMessageModel *model() const { return m_model; }
    ChatBubbleDelegate *delegate() const { return m_area->delegate(); }
    QStackedWidget *messageArea() const { return m_area; }
    QLabel *titleLabel() const { return m_header->titleLabel(); }
    QLabel *subtitleLabel() const { return m_header->subtitleLabel(); }
    QWidget *typingRow() const { return m_typingRow; }
    QLabel *typingLabel() const { return m_typingLabel; }
    LiveChatNetworkStrip *networkStrip() const { return m_inputBar->networkStrip(); }
    QLabel *networkLabel() const { return networkStrip()->label(); }
    QLabel *latencyLabel() const { return networkStrip()->latencyLabel(); }
    QLabel *qualityLabel() const { return networkStrip()->qualityLabel(); }
    QScrollArea *chipsRow() const { return m_inputBar->chipsRow(); }
    // Where the running call's bar goes.
    LiveChatCallPanel *callOverlaySlot() const { return m_callPanel; }
    CallingOverlay *callingOverlay() const { return m_callPanel->callingOverlay(); }
    InCallOverlay *inCallOverlay() const { return m_callPanel->inCallOverlay(); }

    // Gallery seams: a state to show without a server.
    void showStateForGallery(std::optional<qint64> conversationId, QList<LiveChatEntry> entries,
                             bool loading, bool connected);
    void setSupportStateForGallery(bool online, QString name, std::optional<qint64> seconds);
    void setNetworkStateForGallery(QString connectionType, int latency, QString quality);
    void setTypingForGallery(std::optional<QString> name);
    void setSelectedFilesForGallery(QStringList files, bool uploading);
    using CallPreview = LiveChatCallPanel::Preview;
    void setCallStateForGallery(const CallPreview &preview);

public Q_SLOTS:
    void sendMessage();
    void markMessagesAsRead();
    void showAttachmentOptions();
    void pickFiles();
    void removeSelectedFile(int index);
    void downloadAttachment(int row, int attachment);
    void openReactionPicker(int row, QPoint globalPosition);
    void showError(const QString &text);
    // The header's call buttons.
    void startCall();
    void startVideoCall();

Q_SIGNALS:
    // The dialog has gone (closed, dismissed or replaced).
    void closed();

private:
    QCoro::Task<> initChat();
    QCoro::Task<> loadMessages();
    QCoro::Task<> connectWebSocket();
    QCoro::Task<> runSend(QString text);
    QCoro::Task<> runMarkRead();
    QCoro::Task<> runReaction(int row, QPoint position, std::optional<MessageEmotion> current);

    void buildUi();
    void subscribe();
    void closeFromButton();
    void onInputEdited(const QString &text);
    void onMessage(const ChatMessage &message);
    void onTyping(const TypingEvent &event);
    void onConnection(bool connected);
    void onReadReceipt(const ReadReceiptEvent &event);
    void onExpired(const MessageExpiredEvent &event);
    void onReactionUpdate(const ReactionUpdateEvent &event);
    void onCountdownTick();
    void onFinished();
    void ensureCountdownTimer();
    void openLink(const QString &url);
    void setReaction(int row, const std::optional<QString> &reaction);
    void showNotice(const QString &text);

    void updateHeader();
    void updateTyping();
    void updateInputState();
    // Static: a request that ends after the dialog has gone still logs its failure.
    static void log(const QString &message, LogLevel level);

    QString m_mitgliedernummer;
    QString m_memberName;

    std::optional<qint64> m_conversationId;
    bool m_loading = true;
    bool m_connected = false;
    bool m_sending = false;
    // The connect of opening has answered, and whether it joined the conversation.
    bool m_connectAnswered = false;
    bool m_joined = false;
    // The socket went down after the chat had joined: the history is loaded again once it is
    // back.
    bool m_reloadOnConnection = false;
    std::optional<QString> m_typingName;
    bool m_historyLoading = false;
    bool m_finished = false;

    AppTimer *m_typingTimer = nullptr;
    AppTimer *m_markReadTimer = nullptr;
    QPointer<AppTimer> m_countdownTimer;

    ChatMessageModel *m_model = nullptr;
    LiveChatHeader *m_header = nullptr;
    LiveChatMessageArea *m_area = nullptr;
    QWidget *m_typingRow = nullptr;
    QLabel *m_typingLabel = nullptr;
    LiveChatCallPanel *m_callPanel = nullptr;
    LiveChatInputBar *m_inputBar = nullptr;
    LiveChatAttachments *m_attachments = nullptr;
};
