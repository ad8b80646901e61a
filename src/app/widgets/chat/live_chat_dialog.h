#pragma once

#include "services/calls/call_event_router.h"
#include "services/calls/call_state.h"
#include "services/chat/message_emotion.h"
#include "widgets/kit/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

class AppTimer;
class CallingOverlay;
class ChatBubbleDelegate;
class ChatMessageModel;
class InCallOverlay;
class Navigator;
class ProgressRing;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QStackedWidget;
class QToolButton;
struct ChatMessage;
struct MessageExpiredEvent;
struct ReactionUpdateEvent;
struct ReadReceiptEvent;
struct TypingEvent;

// The signed-in member's live support chat, a large dialog over the dashboard. Opening it
// starts or resumes the member's support conversation, loads its history and follows the chat
// socket for new messages, typing, read receipts, expiries and reactions. Texts go out through
// the REST interface; files through the upload endpoint. The header shows whether support is
// online, a strip above the input the network state.
//
// The member calls support from the header, by voice or by video: the dialog starts the call in
// its conversation, gives support 45 s to answer, shows the calling and in-call bars above the
// input (the video page above the dialog), and while open takes its conversation's call events
// from the router and hands them to the call engine.
//
// Closing neither leaves the conversation nor disconnects the socket: whoever opened the dialog
// joins its own conversation again on `closed`. The close button ends a running call first;
// Escape or a click beside the dialog leave it running, with its events going to the engine.
class LiveChatDialog : public AppDialog, public CallEventRouter::Handler
{
    Q_OBJECT
public:
    using Map = nlohmann::ordered_json;

    static constexpr std::chrono::milliseconds typingShownFor{3000};
    static constexpr std::chrono::milliseconds markReadDelay{500};
    static constexpr std::chrono::milliseconds countdownInterval{1000};
    static constexpr std::chrono::milliseconds supportStatusInterval{30000};
    static constexpr std::chrono::milliseconds networkStatusInterval{15000};
    // How long support has to answer a call.
    static constexpr std::chrono::milliseconds ringTimeout{45000};
    static constexpr std::chrono::milliseconds callClockInterval{1000};
    // One pick: at most this many files, together at most this many bytes.
    static constexpr int maxFilesPerPick = 5;
    static constexpr qint64 maxPickBytes = 52428800;

    LiveChatDialog(QString mitgliedernummer, QString memberName, QWidget *parent = nullptr);
    ~LiveChatDialog() override;

    // Opens the chat for the member on the navigator; the dialog emits `closed` when it goes.
    static LiveChatDialog *openOn(Navigator &navigator, QString mitgliedernummer,
                                  QString memberName);

    // The extensions the file picker offers.
    static const QStringList &attachmentExtensions();

    void retranslate() override;

    // State, as the dialog shows it.
    std::optional<qint64> conversationId() const { return m_conversationId; }
    const QList<Map> &entries() const;
    bool isLoading() const { return m_loading; }
    bool isConnected() const { return m_connected; }
    bool isSending() const { return m_sending; }
    bool isUploading() const { return m_uploading; }
    std::optional<QString> typingName() const { return m_typingName; }
    bool isSupportOnline() const { return m_supportOnline; }
    QString supportName() const { return m_supportName; }
    std::optional<qint64> secondsSinceActivity() const { return m_secondsSinceActivity; }
    QString connectionType() const { return m_connectionType; }
    int latency() const { return m_latency; }
    QString networkQuality() const { return m_networkQuality; }
    QStringList selectedFiles() const { return m_selectedFiles; }
    std::chrono::seconds callDuration() const { return m_callDuration; }
    QString answererName() const { return m_answererName; }
    bool isRingTimerActive() const;

    // Parts, for tests and the gallery.
    QLineEdit *input() const { return m_input; }
    QToolButton *sendButton() const { return m_sendButton; }
    QToolButton *attachButton() const { return m_attachButton; }
    QToolButton *callButton() const { return m_callButton; }
    QToolButton *videoButton() const { return m_videoButton; }
    QToolButton *closeButton() const { return m_closeButton; }
    QListView *listView() const { return m_list; }
    ChatMessageModel *model() const { return m_model; }
    ChatBubbleDelegate *delegate() const { return m_delegate; }
    QStackedWidget *messageArea() const { return m_area; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *typingRow() const { return m_typingRow; }
    QLabel *typingLabel() const { return m_typingLabel; }
    QWidget *networkStrip() const { return m_networkStrip; }
    QLabel *networkLabel() const { return m_networkLabel; }
    QLabel *latencyLabel() const { return m_latencyLabel; }
    QLabel *qualityLabel() const { return m_qualityLabel; }
    QScrollArea *chipsRow() const { return m_chipsArea; }
    // Where the running call's overlay goes.
    QWidget *callOverlaySlot() const { return m_callOverlay; }
    CallingOverlay *callingOverlay() const { return m_callingOverlay; }
    InCallOverlay *inCallOverlay() const { return m_inCallOverlay; }

    // Gallery seams: a state to show without a server.
    void showStateForGallery(std::optional<qint64> conversationId, QList<Map> entries, bool loading,
                             bool connected);
    void setSupportStateForGallery(bool online, QString name, std::optional<qint64> seconds);
    void setNetworkStateForGallery(QString connectionType, int latency, QString quality);
    void setTypingForGallery(std::optional<QString> name);
    void setSelectedFilesForGallery(QStringList files, bool uploading);
    struct CallPreview
    {
        CallState state = CallState::idle;
        std::chrono::seconds duration{0};
        bool muted = false;
        bool speakerOn = false;
        QString answererName = QStringLiteral("Support");
    };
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
    // Call events of the dialog's conversation, from the router while the dialog is open.
    void onCallAnswer(const CallAnswerEvent &event) override;
    void onIceCandidate(const IceCandidateEvent &event) override;
    void onCallRejected(const CallRejectedEvent &event) override;
    void onCallEnded(const CallEndedEvent &event) override;
    void onCallBusy(qint64 conversationId) override;

    QCoro::Task<> runStartCall();
    QCoro::Task<> runStartVideoCall();
    QCoro::Task<> runCallAnswer(QString answererName, QString sdp, QString sdpType);
    void onCallState(CallState state);
    void armRingTimeout();
    void onRingTimeout();
    void startCallDurationTimer();
    void onCallClockTick();
    void endCall();
    void endCallCleanup();
    void toggleMute();
    void toggleSpeaker();
    void closeFromButton();
    QString startFailureText() const;
    CallState shownCallState() const;
    void updateCallUi();
    void callLog(const QString &message, int level) const;

    QCoro::Task<> initChat();
    QCoro::Task<> loadMessages();
    QCoro::Task<> connectWebSocket();
    QCoro::Task<> loadSupportStatus();
    QCoro::Task<> updateNetworkStatus();
    QCoro::Task<> runSend(QString text);
    QCoro::Task<> runMarkRead();
    QCoro::Task<> runPick();
    QCoro::Task<> runUpload();
    QCoro::Task<> runDownload(Map attachment);
    QCoro::Task<> runReaction(int row, QPoint position, std::optional<MessageEmotion> current);

    void buildUi();
    void subscribe();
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
    void scrollToBottom();
    void openLink(const QString &url);
    int rowOf(qint64 messageId) const;
    void setReaction(int row, const std::optional<Map> &reaction);

    void updateArea();
    void updateHeader();
    void updateTyping();
    void updateNetworkStrip();
    void updateChips();
    void updateInputState();
    void log(const QString &message, int level) const;

    QString m_mitgliedernummer;
    QString m_memberName;

    std::optional<qint64> m_conversationId;
    bool m_loading = true;
    bool m_connected = false;
    bool m_sending = false;
    bool m_uploading = false;
    // The connect of opening has answered, and whether it joined the conversation.
    bool m_connectAnswered = false;
    bool m_joined = false;
    std::optional<QString> m_typingName;
    bool m_supportOnline = false;
    QString m_supportName = QStringLiteral("Support");
    std::optional<qint64> m_secondsSinceActivity;
    QString m_connectionType = QStringLiteral("unknown");
    int m_latency = -1;
    QString m_networkQuality = QStringLiteral("offline");
    QStringList m_selectedFiles;
    bool m_supportLoading = false;
    bool m_networkLoading = false;
    bool m_finished = false;
    std::chrono::seconds m_callDuration{0};
    QString m_answererName = QStringLiteral("Support");
    CallState m_lastCallState = CallState::idle;
    std::optional<CallPreview> m_callPreview;

    AppTimer *m_typingTimer = nullptr;
    AppTimer *m_markReadTimer = nullptr;
    QPointer<AppTimer> m_countdownTimer;
    AppTimer *m_supportTimer = nullptr;
    AppTimer *m_networkTimer = nullptr;
    AppTimer *m_ringTimer = nullptr;
    AppTimer *m_callClock = nullptr;

    ChatMessageModel *m_model = nullptr;
    ChatBubbleDelegate *m_delegate = nullptr;

    QLabel *m_avatar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_callButton = nullptr;
    QToolButton *m_videoButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QStackedWidget *m_area = nullptr;
    ProgressRing *m_loadingRing = nullptr;
    QWidget *m_emptyView = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_listHolder = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_typingRow = nullptr;
    QLabel *m_typingLabel = nullptr;
    QWidget *m_callOverlay = nullptr;
    CallingOverlay *m_callingOverlay = nullptr;
    InCallOverlay *m_inCallOverlay = nullptr;
    QScrollArea *m_chipsArea = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipsLayout = nullptr;
    QWidget *m_networkStrip = nullptr;
    QLabel *m_networkIcon = nullptr;
    QLabel *m_networkLabel = nullptr;
    QLabel *m_latencyLabel = nullptr;
    QLabel *m_qualityLabel = nullptr;
    QStackedWidget *m_attachHolder = nullptr;
    QToolButton *m_attachButton = nullptr;
    QLineEdit *m_input = nullptr;
    QStackedWidget *m_sendHolder = nullptr;
    QToolButton *m_sendButton = nullptr;
};
