/*
 * Drives the support chat from opening to close. initChat gets the conversation id over REST,
 * loads the history and then connects the socket, while the ChatService signals taken by subscribe
 * feed the message model that the area shows. A method that waits for a server is split into a
 * slot that checks the state and a detached coroutine that does the work and asks StillShown after
 * its waits before it touches the dialog again. m_conversationId ties the parts together: socket
 * events for another conversation are dropped, and nothing is sent before it is set. onFinished
 * cuts timers, polling and subscriptions as soon as the dialog finishes, ahead of its deletion.
 */
#include "widgets/chat/live_chat_dialog.h"

#include "l10n/app_localizations.h"
#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"
#include "services/core/user_friendly_error.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "utils/app_timer.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "widgets/chat/chat_message_model.h"
#include "widgets/chat/emotion_picker.h"
#include "widgets/chat/live_chat_format.h"
#include "widgets/chat/live_chat_header.h"
#include "widgets/chat/live_chat_input_bar.h"
#include "widgets/chat/live_chat_message_area.h"
#include "widgets/chat/live_chat_network_strip.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString liveChatTag = QStringLiteral("CHAT");

constexpr LogLevel chatDebug = LogLevel::debug;
constexpr LogLevel chatInfo = LogLevel::info;
constexpr LogLevel chatWarning = LogLevel::warning;
constexpr LogLevel chatError = LogLevel::error;

// For log lines only: an absent id is written as "null", so a failed join shows which of its two
// conditions was not met.
QString liveChatNumber(std::optional<qint64> number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

} // namespace

// The call panel has to exist before buildUi, which places it in the layout, connects its signals
// and ends in updateHeader, which reads its call state. retranslate and the update calls come
// after buildUi because they use the widgets it creates. With an empty member number the dialog is
// only built: no subscription, no request and no polling.
LiveChatDialog::LiveChatDialog(QString mitgliedernummer, QString memberName, CallCoordinator &calls,
                               QWidget *parent)
    : AppDialog(parent)
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_memberName(std::move(memberName))
{
    setObjectName(QStringLiteral("LiveChatDialog"));
    m_model = new ChatMessageModel(this);

    m_typingTimer = AppTimer::create(this);
    // Single shot: when the time started by the last typing event has run out, the name is dropped
    // and the row hides. No "stopped typing" event is needed.
    m_typingTimer->setSingleShot(true);
    connect(m_typingTimer, &AppTimer::timeout, this, [this] {
        m_typingName.reset();
        updateTyping();
    });
    m_markReadTimer = AppTimer::create(this);
    m_markReadTimer->setSingleShot(true);
    connect(m_markReadTimer, &AppTimer::timeout, this, &LiveChatDialog::markMessagesAsRead);

    m_callPanel = new LiveChatCallPanel(calls, this);
    buildUi();
    connect(this, &QDialog::finished, this, &LiveChatDialog::onFinished);
    retranslate();
    updateTyping();
    updateInputState();

    if (!m_mitgliedernummer.isEmpty()) {
        // Subscribed before initChat, because a QCoro task starts running at once, up to its first
        // real wait. A signal that the service emits while the chat is still opening therefore
        // already finds its slot.
        subscribe();
        detach(initChat(), "CHAT");
        m_header->startPolling();
        networkStrip()->startPolling();
    }
}

LiveChatDialog::~LiveChatDialog() = default;

LiveChatDialog *LiveChatDialog::openOn(Navigator &navigator, QString mitgliedernummer,
                                       QString memberName, CallCoordinator &calls)
{
    // For a member number that is not empty, the constructor already starts the chat, so the
    // request for the conversation is on its way before the navigator shows the dialog.
    auto *dialog = new LiveChatDialog(std::move(mitgliedernummer), std::move(memberName), calls);
    navigator.showDialog(dialog, DialogOptions{true, DialogPlacement::FullScreen});
    return dialog;
}

const QList<LiveChatEntry> &LiveChatDialog::entries() const
{
    return m_model->entries();
}

// ---- building

void LiveChatDialog::buildUi()
{
    setContentsMargins(0, 0, 0, 0);
    // The order of the addWidget calls is the order on screen: header, messages, typing row, call
    // panel, input bar. Only the message area has a stretch factor, so it takes the height the
    // others leave.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    root->setSpacing(8);

    m_header = new LiveChatHeader(this);
    connect(m_header, &LiveChatHeader::callRequested, this, &LiveChatDialog::startCall);
    connect(m_header, &LiveChatHeader::videoRequested, this, &LiveChatDialog::startVideoCall);
    connect(m_header, &LiveChatHeader::closeRequested, this, &LiveChatDialog::closeFromButton);
    root->addWidget(m_header);

    m_area = new LiveChatMessageArea(m_model, this);
    connect(m_area, &LiveChatMessageArea::linkActivated, this, &LiveChatDialog::openLink);
    connect(m_area, &LiveChatMessageArea::attachmentActivated, this,
            &LiveChatDialog::downloadAttachment);
    connect(m_area, &LiveChatMessageArea::reactionCornerActivated, this,
            &LiveChatDialog::openReactionPicker);
    root->addWidget(m_area, 1);

    m_typingRow = new QWidget(this);
    auto *typingLayout = new QHBoxLayout(m_typingRow);
    typingLayout->setContentsMargins(8, 0, 8, 0);
    auto *dots = new QLabel(QStringLiteral("\u2022\u2022\u2022"), m_typingRow);
    dots->setStyleSheet(QStringLiteral("color: #666666;"));
    m_typingLabel = new QLabel(m_typingRow);
    // The name comes in with a socket event. QLabel would by default guess the format and could
    // render a name with tags in it as rich text.
    m_typingLabel->setTextFormat(Qt::PlainText);
    m_typingLabel->setStyleSheet(QStringLiteral("color: #666666;"));
    typingLayout->addWidget(dots);
    typingLayout->addWidget(m_typingLabel, 1);
    root->addWidget(m_typingRow);

    connect(m_callPanel, &LiveChatCallPanel::callStateShown, this, &LiveChatDialog::updateHeader);
    connect(m_callPanel, &LiveChatCallPanel::errorNotice, this, &LiveChatDialog::showError);
    connect(m_callPanel, &LiveChatCallPanel::endedNotice, this, &LiveChatDialog::showNotice);
    root->addWidget(m_callPanel);

    m_inputBar = new LiveChatInputBar(this);
    connect(m_inputBar, &LiveChatInputBar::textEdited, this, &LiveChatDialog::onInputEdited);
    connect(m_inputBar, &LiveChatInputBar::sendRequested, this, &LiveChatDialog::sendMessage);
    connect(m_inputBar, &LiveChatInputBar::attachRequested, this,
            &LiveChatDialog::showAttachmentOptions);
    connect(m_inputBar, &LiveChatInputBar::fileRemoved, this, &LiveChatDialog::removeSelectedFile);
    root->addWidget(m_inputBar);

    // Created after the input bar, since it is given that bar's input field and its filesChanged
    // signal goes straight to the bar.
    m_attachments =
        new LiveChatAttachments(this, m_inputBar->input(), m_mitgliedernummer, m_memberName);
    connect(m_attachments, &LiveChatAttachments::filesChanged, m_inputBar,
            &LiveChatInputBar::setFiles);
    connect(m_attachments, &LiveChatAttachments::uploadingChanged, this,
            &LiveChatDialog::updateInputState);
    connect(m_attachments, &LiveChatAttachments::errorNotice, this, &LiveChatDialog::showError);
    // An uploaded file comes back as a finished entry and is added the way runSend adds a sent
    // text. The socket echo cannot do this, because onMessage skips the member's own messages.
    connect(m_attachments, &LiveChatAttachments::uploaded, this,
            [this](const LiveChatEntry &entry) {
                m_model->append(entry);
                m_area->refresh();
                m_area->scrollToBottom();
            });
    updateHeader();
}

void LiveChatDialog::subscribe()
{
    ChatService &chat = ChatService::instance();
    QObject::connect(&chat, &ChatService::messageStream, this, &LiveChatDialog::onMessage);
    QObject::connect(&chat, &ChatService::typingStream, this, &LiveChatDialog::onTyping);
    QObject::connect(&chat, &ChatService::connectionStream, this, &LiveChatDialog::onConnection);
    // The lambda uses nothing of the dialog, but having `this` as its context lets the disconnect
    // in onFinished remove it together with the others.
    QObject::connect(&chat, &ChatService::errorStream, this, [](const QString &error) {
        Console::line(QStringLiteral("Chat error: ") + error);
    });
    QObject::connect(&chat, &ChatService::readReceiptStream, this, &LiveChatDialog::onReadReceipt);
    QObject::connect(&chat, &ChatService::messageExpiredStream, this, &LiveChatDialog::onExpired);
    QObject::connect(&chat, &ChatService::reactionUpdateStream, this,
                     &LiveChatDialog::onReactionUpdate);
}

void LiveChatDialog::retranslate()
{
    // Without localizations for this widget the texts stay as they are; the parts are not asked
    // either.
    if (!AppLocalizations::of(this))
        return;
    setAccessibleName(QStringLiteral("Support"));
    m_header->retranslate();
    m_area->retranslate();
    m_inputBar->retranslate();
    m_callPanel->retranslate();
}

// ---- showing the state

void LiveChatDialog::updateHeader()
{
    // The header gets two separate facts: whether no call is running, and whether the chat is
    // connected. It has to be called after a change of either, which is why callStateShown and
    // onConnection both lead here.
    m_header->setCallButtons(m_callPanel->callState() == CallState::idle, m_connected);
}

// Clearing m_typingName only hides the row; the label keeps its old text until the next name
// replaces it.
void LiveChatDialog::updateTyping()
{
    m_typingRow->setVisible(m_typingName.has_value());
    if (m_typingName)
        m_typingLabel->setText(*m_typingName + QStringLiteral(" tippt..."));
}

// Has to follow a change of m_loading, m_sending or the upload state, as the bar is told the three
// values and does not read them itself.
void LiveChatDialog::updateInputState()
{
    m_inputBar->setBusy(m_loading, m_attachments->isUploading(), m_sending);
}

void LiveChatDialog::log(const QString &message, LogLevel level)
{
    LoggerService::instance().log(message, level, liveChatTag);
}

// Shows a red notice, or none if the dialog is no longer shown or has no snackbar. The text alone
// decides how long it stays: a microphone error waits for OK, others go after the default time.
void LiveChatDialog::showError(const QString &text)
{
    if (!StillShown(this))
        return;
    Snackbar *snackbar = Snackbar::of(this);
    if (!snackbar)
        return;
    // The search is case-sensitive, so the spellings are listed one by one. "NO_MICROPHONE", for
    // example, contains neither "Microphone" nor "microphone" and needs its own entry, while "Kein
    // Mikrofon gefunden" matches through "Mikrofon".
    static const QStringList microphoneWords = {
        QStringLiteral("NO_MICROPHONE"), QStringLiteral("Mikrofon"), QStringLiteral("Microphone"),
        QStringLiteral("mikrofon"), QStringLiteral("microphone")};
    bool microphone = false;
    for (const QString &word : microphoneWords)
        microphone = microphone || text.contains(word);
    if (microphone) {
        // Stays until the member has read it: a call cannot go on without a microphone.
        snackbar->showMessage(text, Snackbar::Kind::Error, Snackbar::untilDismissed,
                              SnackbarAction{QStringLiteral("OK"), [] {}},
                              QStringLiteral("mic_off"));
    } else {
        snackbar->showMessage(text, Snackbar::Kind::Error, Snackbar::defaultDuration);
    }
}

void LiveChatDialog::showNotice(const QString &text)
{
    if (!StillShown(this))
        return;
    if (Snackbar *snackbar = Snackbar::of(this))
        snackbar->showMessage(text, Snackbar::Kind::Notice);
}

// ---- opening

QCoro::Task<> LiveChatDialog::initChat()
{
    // Created before the first wait and asked after each one. If the dialog went away meanwhile,
    // the coroutine returns before it reads or writes a member.
    StillShown shown(this);
    log(QStringLiteral("LiveChat: _initChat() starting for ") + m_mitgliedernummer, chatInfo);
    log(QStringLiteral("LiveChat: Calling startChat API..."), chatDebug);
    const ServiceAnswer<LiveChatClient::Started> started =
        co_await LiveChatClient::start(m_mitgliedernummer);
    if (!shown)
        co_return;
    // An answer has three outcomes, handled in this order throughout: a value, a refusal by the
    // server that may bring its own message, and a failure of the request itself, which
    // getUserFriendlyError puts into words.
    if (started) {
        // The id is set and handed on before the history is requested. From here on onMessage
        // accepts messages for this conversation, even while the history is still loading.
        m_conversationId = started->conversationId;
        m_callPanel->setConversation(m_conversationId);
        m_attachments->setConversation(m_conversationId);
        log(QStringLiteral("LiveChat: Got conversation_id=") + liveChatNumber(m_conversationId),
            chatInfo);
        co_await loadMessages();
        if (!shown)
            co_return;
        co_await connectWebSocket();
        if (!shown)
            co_return;
    } else if (started.refused()) {
        log(QStringLiteral("LiveChat: startChat failed: ")
                + started.refusalMessage().value_or(QString()),
            chatError);
        const AppLocalizations *texts = AppLocalizations::of(this);
        showError(started.refusalMessage().value_or(
            texts ? texts->errorStartingChat() : QStringLiteral("Fehler beim Starten des Chats")));
    } else {
        log(QStringLiteral("LiveChat: _initChat exception: ") + started.failure().text(),
            chatError);
        showError(getUserFriendlyError(AppLocalizations::of(this), started.failure(), liveChatTag));
    }
    // Reached after success, refusal and failure alike, so a chat that could not start also leaves
    // the loading state. On success, loading lasts until the socket's connect has answered, not
    // just until the history is there.
    m_loading = false;
    m_area->setLoading(false);
    updateInputState();
    m_area->scrollToBottom();
}

// Runs once while opening and again from onConnection after a drop. m_historyLoading keeps two
// loads from overlapping: a call made during a running load returns at once.
QCoro::Task<> LiveChatDialog::loadMessages()
{
    if (!m_conversationId || m_historyLoading)
        co_return;
    StillShown shown(this);
    const qint64 conversation = *m_conversationId;
    log(QStringLiteral("LiveChat: _loadMessages() for conversation ")
            + QString::number(conversation),
        chatDebug);
    m_historyLoading = true;
    const ServiceAnswer<LiveChatClient::History> history =
        co_await LiveChatClient::history(conversation, m_mitgliedernummer);
    if (!shown)
        co_return;
    m_historyLoading = false;
    if (history) {
        log(QStringLiteral("LiveChat: Loaded %1 messages").arg(history->entries.size()), chatInfo);
        // Merged instead of replaced, because onMessage may have added rows while the request was
        // running and, after a drop, the list is already filled.
        m_model->merge(history->entries);
        m_area->refresh();
        m_area->scrollToBottom();
        // Loaded messages can carry an expiry. If none is still running, the first tick removes
        // the timer again.
        ensureCountdownTimer();
    } else if (history.refused()) {
        log(QStringLiteral("LiveChat: _loadMessages failed: ")
                + history.refusalMessage().value_or(QString()),
            chatWarning);
        // A failed load is said as one; the list stays as it was.
        showError(history.refusalMessage().value_or(userFriendlyErrorText(
            UserFriendlyErrorKey::errorUnexpected, AppLocalizations::of(this))));
    } else {
        log(QStringLiteral("LiveChat: _loadMessages exception: ") + history.failure().text(),
            chatError);
        showError(getUserFriendlyError(AppLocalizations::of(this), history.failure(), liveChatTag));
    }
}

QCoro::Task<> LiveChatDialog::connectWebSocket()
{
    StillShown shown(this);
    log(QStringLiteral("LiveChat: _connectWebSocket() starting..."), chatInfo);
    log(QStringLiteral("LiveChat: Calling chatService.connect(") + m_mitgliedernummer
            + QLatin1Char(')'),
        chatInfo);
    const bool connected = co_await ChatService::instance().connect(m_mitgliedernummer);
    if (!shown)
        co_return;
    // From now on a late connection may be joined by onConnection. Before this point that slot
    // must leave the join to this coroutine: a signal of true that arrives during the wait finds
    // m_connectAnswered false, does not join and leaves m_connected false. The code below then
    // joins once.
    m_connectAnswered = true;
    log(QStringLiteral("LiveChat: connect() returned: ")
            + (connected ? QStringLiteral("true") : QStringLiteral("false")),
        chatInfo);
    if (connected && m_conversationId && !m_joined) {
        log(QStringLiteral("LiveChat: Joining conversation ") + QString::number(*m_conversationId),
            chatInfo);
        m_joined = true;
        ChatService::instance().joinConversation(*m_conversationId);
        m_connected = true;
        m_attachments->setConnected(true);
        updateHeader();
        log(QStringLiteral("LiveChat: Connected and joined successfully!"), chatInfo);
    } else if (!m_joined) {
        log(QStringLiteral("LiveChat: Failed to connect or conversationId is null (connected=")
                + (connected ? QStringLiteral("true") : QStringLiteral("false"))
                + QStringLiteral(", convId=") + liveChatNumber(m_conversationId) + QLatin1Char(')'),
            chatWarning);
    }
}

// Keeps m_connected to mean "connected and joined", not merely that the socket is up. The flags
// together make sure that a conversation is joined once by the dialog and that a drop leads to one
// reload.
void LiveChatDialog::onConnection(bool connected)
{
    if (!StillShown(this))
        return;
    // A verdict that came after connect had given up still joins: the dialog would otherwise
    // look connected and receive nothing. After a drop the service rejoins by itself.
    if (connected && m_connectAnswered && !m_joined && m_conversationId) {
        m_joined = true;
        log(QStringLiteral("LiveChat: Joining conversation ") + QString::number(*m_conversationId),
            chatInfo);
        ChatService::instance().joinConversation(*m_conversationId);
    }
    // A drop and return, step by step: false arrives with m_joined true, so the reload is noted
    // and m_connected becomes false. Then true arrives; m_joined is still true, so there is no
    // second join, m_connected becomes true, and std::exchange reads and clears the note, so a
    // repeated true does not load again.
    if (!connected && m_joined)
        m_reloadOnConnection = true;
    m_connected = connected && m_joined;
    m_attachments->setConnected(m_connected);
    updateHeader();
    // Back after a drop: what support sent meanwhile never came over the socket.
    if (m_connected && std::exchange(m_reloadOnConnection, false))
        detach(loadMessages(), "CHAT");
}

// ---- socket events

void LiveChatDialog::onMessage(const ChatMessage &message)
{
    if (!StillShown(this) || !m_conversationId || message.conversationId != *m_conversationId)
        return;
    // The member's own texts are added by runSend from the REST answer; adding the echo as well
    // would show them twice.
    if (message.isOwn) {
        log(QStringLiteral("LiveChat: Skipping own WebSocket echo (id: %1)").arg(message.id),
            chatDebug);
        return;
    }
    // The same message can already be in the list, for example when the history load brought it
    // before the socket did.
    if (m_model->rowOf(message.id) >= 0) {
        log(QStringLiteral("LiveChat: Skipping duplicate message (id: %1)").arg(message.id),
            chatDebug);
        return;
    }
    m_model->append(LiveChatEntry::fromSocket(message));
    m_area->refresh();
    m_area->scrollToBottom();
}

// A new event replaces the name and starts the 3 s again, so the row stays visible for as long as
// events keep coming within that time.
void LiveChatDialog::onTyping(const TypingEvent &event)
{
    if (!StillShown(this))
        return;
    m_typingName = event.userName;
    m_typingTimer->start(typingShownFor);
    updateTyping();
}

// A receipt can bring expiry times for messages that had none, so the countdown may have to start
// here.
void LiveChatDialog::onReadReceipt(const ReadReceiptEvent &event)
{
    if (!StillShown(this) || !m_conversationId || event.conversationId != *m_conversationId)
        return;
    m_model->applyReceipt(event.messageIds, event.status, event.expires);
    ensureCountdownTimer();
}

void LiveChatDialog::onExpired(const MessageExpiredEvent &event)
{
    if (!StillShown(this) || !m_conversationId || event.conversationId != *m_conversationId)
        return;
    m_model->expire(event.messageIds);
}

void LiveChatDialog::onReactionUpdate(const ReactionUpdateEvent &event)
{
    if (!StillShown(this) || !m_conversationId || event.conversationId != *m_conversationId)
        return;
    setReaction(m_model->rowOf(event.messageId), event.reaction);
}

// Ignores a row out of range, which lets onReactionUpdate pass the result of rowOf unchecked: a
// reaction to a message that is not in the list simply has no effect.
void LiveChatDialog::setReaction(int row, const std::optional<QString> &reaction)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_model->entryAt(row).reaction = reaction;
    m_model->changed(row);
}

// ---- the expiry countdown

void LiveChatDialog::ensureCountdownTimer()
{
    // The timer exists only while something may be counting down, so callers can ask for it after
    // any change to expiries; a second call changes nothing.
    if (m_countdownTimer)
        return;
    m_countdownTimer = AppTimer::create(this);
    connect(m_countdownTimer, &AppTimer::timeout, this, &LiveChatDialog::onCountdownTick);
    m_countdownTimer->start(countdownInterval);
}

void LiveChatDialog::onCountdownTick()
{
    if (!StillShown(this)) {
        if (m_countdownTimer)
            m_countdownTimer->stop();
        return;
    }
    const QDateTime now = Clock::now();
    // One entry that still expires later than now is enough to keep the timer. The tick changes no
    // entry, it only has the rows painted again with the new time; removing expired content is
    // left to onExpired.
    bool running = false;
    for (const LiveChatEntry &entry : m_model->entries())
        running = running || entry.expiresAfter(now);
    if (running) {
        m_area->repaintRows();
        return;
    }
    m_countdownTimer->stop();
    // deleteLater, because this slot is running from the timer's own signal. The pointer is
    // cleared by hand, since the QPointer would become null only at the actual deletion; until
    // then ensureCountdownTimer would find the stopped timer and not start a new one.
    m_countdownTimer->deleteLater();
    m_countdownTimer = nullptr;
}

// ---- typing, sending, marking read

void LiveChatDialog::onInputEdited(const QString &text)
{
    if (m_connected && m_conversationId)
        ChatService::instance().sendTyping(*m_conversationId);
    // Writing a reply counts as having read the messages. Two characters after trimming are
    // needed: "a " has one and does nothing, "ok" starts the 500 ms, and further typing starts
    // them again, so a request goes out after a pause and not per key.
    if (text.trimmed().size() >= 2)
        m_markReadTimer->start(markReadDelay);
}

void LiveChatDialog::sendMessage()
{
    const QString text = input()->text().trimmed();
    if (text.isEmpty() || !m_conversationId || m_sending)
        return;
    log(QStringLiteral("LiveChat: _sendMessage() - sending to conversation ")
            + QString::number(*m_conversationId),
        chatInfo);
    // Set before the coroutine starts, so a second click or Enter is turned away by the check
    // above until runSend clears it. The field is emptied now; runSend holds the text and puts it
    // back if sending does not succeed.
    m_sending = true;
    input()->clear();
    updateInputState();
    detach(runSend(text), "CHAT");
}

// Takes the text by value, because the coroutine outlives the slot that started it. sendMessage
// must have checked m_conversationId; the task starts at once, so that check still holds when the
// id is read.
QCoro::Task<> LiveChatDialog::runSend(QString text)
{
    StillShown shown(this);
    const qint64 conversation = *m_conversationId;
    const ServiceAnswer<LiveChatClient::Sent> sent =
        co_await LiveChatClient::send(conversation, m_mitgliedernummer, text, m_memberName);
    if (!shown)
        co_return;
    if (!sent && !sent.refused()) {
        log(QStringLiteral("LiveChat: _sendMessage exception: ") + sent.failure().text(),
            chatError);
        showError(getUserFriendlyError(AppLocalizations::of(this), sent.failure(), liveChatTag));
        input()->setText(text);
    } else {
        log(QStringLiteral("LiveChat: sendChatMessage API result: ")
                + (sent ? QStringLiteral("true") : QStringLiteral("false")),
            chatDebug);
        // Success needs the stored entry as well as the acceptance, because that entry, with the
        // server's data, is what gets added to the list.
        if (sent && sent->entry) {
            m_model->append(*sent->entry);
            m_area->refresh();
            m_area->scrollToBottom();
            log(QStringLiteral("LiveChat: Message sent via API, server will broadcast to others"),
                chatDebug);
        } else {
            log(QStringLiteral("LiveChat: sendChatMessage failed: ")
                    + sent.refusalMessage().value_or(QString()),
                chatError);
            const AppLocalizations *texts = AppLocalizations::of(this);
            showError(sent.refusalMessage().value_or(texts ? texts->errorSending()
                                                           : QStringLiteral("Fehler beim Senden")));
            input()->setText(text);
        }
    }
    m_sending = false;
    updateInputState();
}

void LiveChatDialog::markMessagesAsRead()
{
    if (!m_conversationId || !StillShown(this))
        return;
    detach(runMarkRead(), "CHAT");
}

// Marks support's messages as read, on the server first and then in the list and over the socket.
// The caller has checked that there is a conversation.
QCoro::Task<> LiveChatDialog::runMarkRead()
{
    const qint64 conversation = *m_conversationId;
    QList<qint64> ids;
    for (const LiveChatEntry &entry : m_model->entries()) {
        // Own, already read and deleted messages are left out, and so is an entry without an id,
        // which the request could not name. If nothing remains, no request is made, so typing on
        // in a chat that is fully read costs none.
        if (entry.isOwn || entry.status == QStringLiteral("read") || entry.deletedAt)
            continue;
        if (entry.id)
            ids.append(*entry.id);
    }
    if (ids.isEmpty())
        co_return;
    StillShown shown(this);
    const ServiceAnswer<LiveChatClient::Marked> marked =
        co_await LiveChatClient::markRead(conversation, ids, m_mitgliedernummer);
    // Logged before the check for the dialog: log is static, so a failure is still recorded when
    // the dialog has gone.
    if (!marked.ok() && !marked.refused())
        log(QStringLiteral("LiveChat: Mark read error: ") + marked.failure().text(), chatError);
    if (!shown || !marked)
        co_return;
    // Applied only once the server has accepted. The answer brings the expiry times that begin
    // with reading, hence the countdown.
    m_model->markRead(ids, marked->expiries);
    ensureCountdownTimer();
    if (m_connected)
        ChatService::instance().sendReadReceipt(conversation, ids);
}

void LiveChatDialog::openLink(const QString &url)
{
    // Only what the link pattern matched gets here; the scheme is checked once more anyway.
    const QUrl link(url, QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    const std::shared_ptr<Launcher> launcher = PlatformRegistry::instance().find<Launcher>();
    if (!launcher)
        return;
    detach(launcher->launch(link), "CHAT");
}

// Runs on QDialog::finished, which accept, reject and done all lead to. m_finished makes sure that
// `closed` is emitted once.
void LiveChatDialog::onFinished()
{
    if (m_finished)
        return;
    m_finished = true;
    m_typingTimer->stop();
    m_markReadTimer->stop();
    m_header->stopPolling();
    networkStrip()->stopPolling();
    if (m_countdownTimer)
        m_countdownTimer->stop();
    // The subscriptions end here, not when the dialog is deleted later; a running call's
    // events go on to the engine through the coordinator.
    QObject::disconnect(&ChatService::instance(), nullptr, this, nullptr);
    m_callPanel->stop();
    // Last on purpose: whoever reacts to it, for example by joining another conversation, finds
    // this dialog's subscriptions already cut and its call panel stopped.
    Q_EMIT closed();
}

// ---- calls

void LiveChatDialog::startCall()
{
    m_callPanel->startCall();
}

void LiveChatDialog::startVideoCall()
{
    // The video page names the online staff member, else "Support".
    m_callPanel->startVideoCall(m_header->isSupportOnline() ? m_header->supportName()
                                                            : QStringLiteral("Support"));
}

void LiveChatDialog::closeFromButton()
{
    // The call must be ended before reject, which leads to onFinished and there stops the panel,
    // after which it no longer follows the call.
    if (m_callPanel->callState() != CallState::idle)
        m_callPanel->endCall();
    reject();
}

// ---- reactions

void LiveChatDialog::openReactionPicker(int row, QPoint globalPosition)
{
    // Only support's messages can be given a reaction; a click on one's own or on a row that no
    // longer exists opens nothing.
    if (row < 0 || row >= m_model->rowCount() || m_model->entry(row).isOwn)
        return;
    const auto current = emotionFromKey(m_model->entry(row).reaction);
    detach(runReaction(row, globalPosition, current), "CHAT");
}

// Shows the chosen reaction at once, stores it on the server and tells the other side over the
// socket only after it has been stored.
QCoro::Task<> LiveChatDialog::runReaction(int row, QPoint position,
                                          std::optional<MessageEmotion> current)
{
    StillShown shown(this);
    const std::optional<EmotionPick> pick = co_await showEmotionPicker(this, position, current);
    // The row is checked again because the list may have changed while the picker was open. No
    // pick means it was dismissed and nothing changes; a pick without an emotion takes the
    // reaction away.
    if (!pick || !shown || row >= m_model->rowCount())
        co_return;
    // A copy, not a reference: the old reaction is needed for putting it back after the wait, when
    // the model may have changed.
    const LiveChatEntry before = m_model->entry(row);
    const QString key = pick->emotion ? emotionKey(*pick->emotion) : QString();
    // Shown at once; put back if the server refuses.
    setReaction(row, pick->emotion ? std::optional<QString>(key) : std::nullopt);
    if (!before.id || !m_conversationId)
        co_return;
    const qint64 conversation = *m_conversationId;
    const qint64 messageId = *before.id;
    const ServiceAnswer<void> stored =
        co_await LiveChatClient::react(conversation, messageId, m_mitgliedernummer, key);
    if (!stored.ok() && !stored.refused())
        log(QStringLiteral("LiveChat: reaction error: ") + stored.failure().text(), chatError);
    if (!shown)
        co_return;
    if (!stored) {
        // Looked up by id, since a merge during the request may have moved the message: one at row
        // 4 is at row 6 if two were put in before it.
        const int now = m_model->rowOf(messageId);
        setReaction(now >= 0 ? now : row, before.reaction);
        co_return;
    }
    if (m_connected)
        ChatService::instance().sendReactionUpdate(conversation, messageId, key);
}

// ---- attachments

void LiveChatDialog::showAttachmentOptions()
{
    m_attachments->showOptions(m_loading);
}

void LiveChatDialog::pickFiles()
{
    m_attachments->pick();
}

void LiveChatDialog::removeSelectedFile(int index)
{
    m_attachments->removeFile(index);
}

// Both indexes come from a click on the painted list, so they are checked against the model as it
// is now before the attachment is taken.
void LiveChatDialog::downloadAttachment(int row, int attachment)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QList<LiveChatAttachment> &attachments = m_model->entry(row).attachments;
    if (attachment < 0 || attachment >= attachments.size())
        return;
    m_attachments->download(attachments.at(attachment));
}

// ---- gallery seams

void LiveChatDialog::showStateForGallery(std::optional<qint64> conversationId,
                                         QList<LiveChatEntry> list, bool loading, bool connected)
{
    // Sets directly what initChat and connectWebSocket would otherwise find out. In a dialog built
    // with an empty member number no request or subscription is running that could overwrite it.
    m_conversationId = conversationId;
    m_callPanel->setConversation(conversationId);
    m_model->setEntries(std::move(list));
    m_loading = loading;
    m_connected = connected;
    m_attachments->setConversation(conversationId);
    m_area->setLoading(loading);
    updateHeader();
    updateInputState();
    m_area->scrollToBottom();
}

void LiveChatDialog::setSupportStateForGallery(bool online, QString name,
                                               std::optional<qint64> seconds)
{
    m_header->setSupport(online, name, seconds);
}

void LiveChatDialog::setNetworkStateForGallery(QString connectionType, int latencyMs,
                                               QString quality)
{
    networkStrip()->setReading(connectionType, latencyMs, quality);
}

// The typing timer is not started here, so the row stays until it is set again, unlike after a
// real event.
void LiveChatDialog::setTypingForGallery(std::optional<QString> name)
{
    m_typingName = std::move(name);
    updateTyping();
}

void LiveChatDialog::setSelectedFilesForGallery(QStringList files, bool uploading)
{
    m_attachments->showFiles(std::move(files), uploading);
}

void LiveChatDialog::setCallStateForGallery(const CallPreview &preview)
{
    m_callPanel->setPreview(preview);
}
