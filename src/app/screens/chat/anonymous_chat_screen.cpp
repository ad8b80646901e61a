/*
 * Runs a guest's chat with support over two channels at once, a regular poll and the socket
 * signals of ChatService. bootstrap() gets a session, subscribes, polls once, starts the poll
 * timer, and only then shows the chat and connects the socket. Messages from both channels meet in
 * mergeMessage(), which drops ids it already holds; socket messages leave the poll cursor
 * m_lastMessageId where it was. State lives in flags that render() turns into widgets. shutDown()
 * works once, and the coroutines check for it after each wait before they touch the page.
 */
#include "screens/chat/anonymous_chat_screen.h"

#include "l10n/app_localizations.h"
#include "services/chat/anonymous_chat_service.h"
#include "services/chat/chat_service.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "widgets/assistant/tovik_mascot.h"
#include "widgets/assistant/tovik_speech_bubble.h"
#include "widgets/chat/anonymous_chat_bubble.h"
#include "widgets/chat/anonymous_chat_typing_indicator.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/chip.h"
#include "widgets/kit/flow_layout.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr QRgb anonHeaderBlue = 0xFF0D47A1;
constexpr QRgb anonChatBackground = 0xFFEEF3FA;
constexpr QRgb anonOnline = 0xFF81C784;
constexpr QRgb anonOffline = 0xFFFFB74D;
constexpr QRgb anonSendBlue = 0xFF1E88E5;
// Beyond this many lines the field stops growing and scrolls.
constexpr int anonInputMaxLines = 4;
// The part of the page's width a bubble may take: at 500 pixels, at most 360.
constexpr double anonBubbleShare = 0.72;

// Wraps long text and shows it letter for letter, without reading markup in it. A parent may be
// left out because the layout that takes the label in gives it one.
QLabel *anonWrappedLabel(QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QFont anonItalic(qreal scale)
{
    QFont font = Theme::font(scale);
    font.setItalic(true);
    return font;
}

} // namespace

AnonymousChatScreen::AnonymousChatScreen(QWidget *parent)
    : AnonymousChatScreen(Start::Now, parent)
{}

// Any start other than Now builds the page without contacting a service. The choice is kept
// because shutDown() needs it too.
AnonymousChatScreen::AnonymousChatScreen(Start start, QWidget *parent)
    : Page(parent)
    , m_startNow(start == Start::Now)
{
    setObjectName(QStringLiteral("AnonymousChatScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(layout);
    m_body = new QStackedWidget();
    // The three views and the input bar must exist before retranslate() and render(), which use
    // their widgets unchecked.
    m_errorView = buildErrorView();
    m_loadingView = buildLoadingView();
    m_chatView = buildChatView();
    m_body->addWidget(m_errorView);
    m_body->addWidget(m_loadingView);
    m_body->addWidget(m_chatView);
    layout->addWidget(m_body, 1);
    m_inputBar = buildInputBar();
    layout->addWidget(m_inputBar);
    retranslate();
    // Not covered by the line above: retranslate() returns before its own render() when there are
    // no texts.
    render();
    // Comes last because a QCoro task starts running at once, up to its first real wait, and
    // bootstrap() renders before that.
    if (m_startNow)
        detach(bootstrap(), "AnonChat");
}

AnonymousChatScreen::~AnonymousChatScreen()
{
    // Catches the page being deleted without the navigator having reported it closed; otherwise
    // this does nothing more.
    shutDown();
}

void AnonymousChatScreen::buildHeader(QVBoxLayout *layout)
{
    auto *header = new QWidget();
    header->setObjectName(QStringLiteral("anonymousChatHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#anonymousChatHeader { background: %1; }")
                              .arg(QColor(anonHeaderBlue).name()));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    m_back = MaterialIcons::backButton(Qt::white);
    connect(m_back, &QToolButton::clicked, this, [this] {
        // Looked up at the click, since the page is not yet on a navigator's stack while it is
        // being built.
        if (Navigator *nav = navigator())
            nav->maybePop();
    });
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    m_title = new QLabel();
    m_title->setFont(Theme::font(1.2, QFont::Bold));
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_title);
    auto *status = new QHBoxLayout();
    status->setSpacing(6);
    m_dot = new QLabel();
    // With the radius of 5 that render() sets, this 10 by 10 label becomes a round dot.
    m_dot->setFixedSize(10, 10);
    status->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_status = new QLabel();
    m_status->setFont(Theme::font(0.85));
    m_status->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 220);"));
    status->addWidget(m_status);
    m_name = new QLabel();
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(anonItalic(0.85));
    m_name->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200);"));
    status->addWidget(m_name);
    status->addStretch(1);
    column->addLayout(status);
    row->addLayout(column, 1);
    layout->addWidget(header);
}

QWidget *AnonymousChatScreen::buildErrorView()
{
    auto *view = new BrandBackground();
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(16);
    column->addWidget(new KalvoroHeader());
    // One part of the spare height goes above and two parts below, which puts the message somewhat
    // above the middle.
    column->addStretch(1);
    auto *cloud = new QLabel();
    cloud->setPixmap(MaterialIcons::pixmap(QStringLiteral("cloud_off"), QColor(Theme::warningAmber),
                                           64, devicePixelRatioF()));
    column->addWidget(cloud, 0, Qt::AlignHCenter);
    m_errorText = anonWrappedLabel();
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setFont(Theme::font(1.05));
    m_errorText->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_errorText);
    m_retry = new QPushButton();
    Theme::styleButton(m_retry, Theme::ButtonRole::Filled);
    m_retry->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), Qt::white, 20));
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // bootstrap() sets m_loading and clears m_error before its first wait, so a quick second
        // click fails this test and no second session start runs beside the first.
        if (!m_loading || m_error)
            detach(bootstrap(), "AnonChat");
    });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return view;
}

QWidget *AnonymousChatScreen::buildLoadingView()
{
    auto *view = new QWidget();
    view->setObjectName(QStringLiteral("anonymousChatLoading"));
    view->setAttribute(Qt::WA_StyledBackground);
    view->setStyleSheet(QStringLiteral("#anonymousChatLoading { background: %1; }")
                            .arg(QColor(anonChatBackground).name()));
    auto *column = new QVBoxLayout(view);
    // Equal stretches above and below keep the ring and its text in the middle.
    column->addStretch(1);
    auto *ring = new ProgressRing(40);
    ring->setColor(QColor(Theme::progressBlue));
    column->addWidget(ring, 0, Qt::AlignHCenter);
    m_loadingText = new QLabel();
    m_loadingText->setStyleSheet(QStringLiteral("color: #546E7A;"));
    column->addWidget(m_loadingText, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget *AnonymousChatScreen::buildChatView()
{
    m_scroll = new QScrollArea();
    // The sheet takes the width of the visible area, so the labels wrap to it. That is also why no
    // horizontal bar is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *sheet = new QWidget();
    sheet->setObjectName(QStringLiteral("anonymousChatSheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(QStringLiteral("#anonymousChatSheet { background: %1; }")
                             .arg(QColor(anonChatBackground).name()));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Tovik's welcome, always first.
    auto *welcome = new QHBoxLayout();
    welcome->setSpacing(10);
    m_tovik = new TovikMascot(0.5);
    m_tovik->setColors(QColor(anonSendBlue), QColor(anonSendBlue), Qt::white);
    welcome->addWidget(m_tovik, 0, Qt::AlignTop);
    m_tovikBubble = new TovikSpeechBubble();
    auto *tovikText = new QVBoxLayout(m_tovikBubble);
    tovikText->setContentsMargins(14, 10, 14, 10);
    tovikText->setSpacing(4);
    m_tovikGreeting = anonWrappedLabel();
    m_tovikGreeting->setFont(Theme::font(1.0, QFont::Bold));
    m_tovikWelcome = anonWrappedLabel();
    auto *tovikSignature = new QLabel(QStringLiteral("— Tovik"));
    tovikSignature->setFont(anonItalic(0.8));
    tovikSignature->setStyleSheet(QStringLiteral("color: #546E7A;"));
    tovikText->addWidget(m_tovikGreeting);
    tovikText->addWidget(m_tovikWelcome);
    tovikText->addWidget(tovikSignature);
    welcome->addWidget(m_tovikBubble, 1);
    column->addLayout(welcome);

    // The board's greeting and the quick replies, until the first message.
    m_greeting = new QWidget();
    auto *greetingColumn = new QVBoxLayout(m_greeting);
    greetingColumn->setContentsMargins(0, 0, 0, 0);
    greetingColumn->setSpacing(10);
    auto *board = new QHBoxLayout();
    board->setSpacing(10);
    m_boardAvatar = new TovikMascot(0.5);
    m_boardAvatar->setIconName(QStringLiteral("support_agent"));
    m_boardAvatar->setColors(QColor(anonHeaderBlue), QColor(anonHeaderBlue), Qt::white);
    m_boardAvatar->setAccessibleName(QString());
    board->addWidget(m_boardAvatar, 0, Qt::AlignTop);
    m_boardBubble = new TovikSpeechBubble();
    auto *boardText = new QVBoxLayout(m_boardBubble);
    boardText->setContentsMargins(14, 10, 14, 10);
    boardText->setSpacing(4);
    m_boardTitle = anonWrappedLabel();
    m_boardTitle->setFont(Theme::font(1.0, QFont::Bold));
    m_boardBody = anonWrappedLabel();
    m_boardSignature = new QLabel();
    m_boardSignature->setFont(anonItalic(0.8));
    m_boardSignature->setStyleSheet(QStringLiteral("color: #546E7A;"));
    boardText->addWidget(m_boardTitle);
    boardText->addWidget(m_boardBody);
    boardText->addWidget(m_boardSignature);
    board->addWidget(m_boardBubble, 1);
    greetingColumn->addLayout(board);
    auto *chipBox = new QWidget();
    auto *chipFlow = new FlowLayout(chipBox, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    // The number must match the replies in retranslate(), which indexes its array of four by chip;
    // a fifth chip would read past the end.
    for (int i = 0; i < 4; ++i) {
        auto *chip = new Chip();
        chip->setColors(Qt::white, QColor(Theme::progressBlue));
        chip->setCursor(Qt::PointingHandCursor);
        // The text is read at the click, so the reply goes out in the language shown at that
        // moment.
        connect(chip, &Chip::clicked, this, [this, chip] { sendQuickReply(chip->text()); });
        chipFlow->addWidget(chip);
        m_chips.append(chip);
    }
    greetingColumn->addWidget(chipBox);
    column->addWidget(m_greeting);

    // A layout of its own keeps new bubbles between the greeting and the typing indicator, however
    // many are appended.
    m_messageColumn = new QVBoxLayout();
    m_messageColumn->setSpacing(8);
    column->addLayout(m_messageColumn);
    m_typing = new AnonymousChatTypingIndicator();
    m_typing->hide();
    column->addWidget(m_typing);
    // Takes up the spare height, so a short conversation stays at the top.
    column->addStretch(1);
    // The sheet needs its layout before this call, or the scroll area would not show it. The
    // scroll area owns the sheet from here on.
    m_scroll->setWidget(sheet);
    return m_scroll;
}

QWidget *AnonymousChatScreen::buildInputBar()
{
    auto *bar = new QWidget();
    bar->setObjectName(QStringLiteral("anonymousChatInputBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#anonymousChatInputBar { background: white;"
                                      " border-top: 1px solid #DDE3EA; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_input = new QPlainTextEdit();
    // Tab moves on to the send button instead of putting a tab character into the message.
    m_input->setTabChangesFocus(true);
    m_input->setFont(Theme::font(1.0));
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F3F6FA; border: 1px solid"
                                          " #DDE3EA; border-radius: 18px; padding: 4px 10px; }"));
    // Lets eventFilter() see Enter before the field turns it into a line break.
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, &AnonymousChatScreen::onInputChanged);
    row->addWidget(m_input, 1);
    m_sendButton = new QToolButton();
    m_sendButton->setFixedSize(44, 44);
    m_sendButton->setIconSize(QSize(22, 22));
    m_sendButton->setCursor(Qt::PointingHandCursor);
    m_sendButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none;"
                                               " border-radius: 22px; }")
                                    .arg(QColor(anonSendBlue).name()));
    // A child of the button outside any layout, placed by hand: 12 + 20 + 12 = 44, the button's
    // side.
    m_sendSpinner = new ProgressRing(20, m_sendButton);
    m_sendSpinner->setColor(Qt::white);
    m_sendSpinner->setGeometry(12, 12, 20, 20);
    m_sendSpinner->hide();
    connect(m_sendButton, &QToolButton::clicked, this, &AnonymousChatScreen::send);
    // While the field grows upwards, the button stays beside its last line.
    row->addWidget(m_sendButton, 0, Qt::AlignBottom);
    // Gives the empty field its one-line height. There is no session yet, so no typing notice goes
    // out.
    onInputChanged();
    return bar;
}

void AnonymousChatScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    // Without texts the labels keep what they had.
    if (!texts)
        return;
    MaterialIcons::setToolTip(m_back, texts->goBack());
    m_title->setText(texts->tovikAnonymousChatTitle());
    m_errorText->setText(texts->tovikAnonymousChatConnectionFailed());
    m_retry->setText(texts->tovikAnonymousChatRetry());
    m_loadingText->setText(texts->tovikAnonymousChatConnecting());
    m_tovikGreeting->setText(texts->tovikAnonymousChatGreeting());
    m_tovikWelcome->setText(texts->tovikAnonymousChatWelcome());
    m_boardTitle->setText(texts->tovikVorsitzerConnectedTitle());
    m_boardBody->setText(texts->tovikVorsitzerConnectedBody());
    Theme::setItalicText(m_boardSignature,
                         QStringLiteral("— ") + texts->tovikVorsitzerConnectedSignature());
    // In the order of the chips: the reply at index i goes to chip i.
    const QString replies[] = {texts->tovikQuickReplyValidationTime(),
                               texts->tovikQuickReplyDocuments(),
                               texts->tovikQuickReplyStepProblem(), texts->tovikQuickReplyHuman()};
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips.at(i)->setText(replies[i]);
        m_chips.at(i)->setAccessibleName(replies[i]);
    }
    m_typing->setText(texts->tovikAnonymousChatAdminTyping());
    m_input->setPlaceholderText(texts->tovikAnonymousChatHint());
    m_input->setAccessibleName(texts->tovikAnonymousChatHint());
    MaterialIcons::setToolTip(m_sendButton, texts->ticketSendReply());
    // The online or offline text depends on state, so render() sets it.
    render();
}

void AnonymousChatScreen::render()
{
    // An error wins over loading, and loading over the chat.
    if (m_error)
        m_body->setCurrentWidget(m_errorView);
    else if (m_loading)
        m_body->setCurrentWidget(m_loadingView);
    else
        m_body->setCurrentWidget(m_chatView);
    // The bar sits below the stack, not in it, so switching views would leave it visible.
    m_inputBar->setVisible(!m_error && !m_loading);

    m_statusColor = m_online ? QColor(anonOnline) : QColor(anonOffline);
    m_dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 5px;").arg(m_statusColor.name()));
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        m_status->setText(m_online ? texts->tovikAnonymousChatOnline()
                                   : texts->tovikAnonymousChatOffline());
    Theme::setItalicText(m_name, m_session ? m_session->name : QString());
    // The name is hidden without a session and also when the session's name is empty.
    m_name->setVisible(m_session.has_value() && !m_session->name.isEmpty());

    m_greeting->setVisible(!m_greetingGone);
    m_typing->setVisible(m_adminTyping);

    // Locked until the message is through, so that sendText() can put a failed text back without
    // overwriting newer typing.
    m_input->setEnabled(!m_sending);
    m_sendSpinner->setVisible(m_sending);
    // The icon makes room for the spinner. The button itself stays enabled; send() turns clicks
    // away while a message is out. In right-to-left layouts the arrow is mirrored.
    m_sendButton->setIcon(m_sending ? QIcon()
                                    : MaterialIcons::icon(QStringLiteral("send"), Qt::white, 22,
                                                          layoutDirection() == Qt::RightToLeft));
}

bool AnonymousChatScreen::isGreetingShown() const
{
    return !m_greetingGone;
}

QString AnonymousChatScreen::statusText() const
{
    return m_status->text();
}

QString AnonymousChatScreen::visitorNameText() const
{
    // isVisibleTo() asks whether the name would show if the page did, so the answer is right even
    // before the page is on screen.
    return m_name->isVisibleTo(this) ? m_name->text() : QString();
}

bool AnonymousChatScreen::isPolling() const
{
    return m_pollTimer && m_pollTimer->isActive();
}

void AnonymousChatScreen::showPreview(const Preview &preview)
{
    m_loading = preview.view == Preview::View::Loading;
    m_error = preview.view == Preview::View::Error;
    m_session = preview.session;
    m_online = preview.online;
    // Takes the same path as real messages, so one message is enough to hide the greeting.
    // Messages from an earlier preview stay.
    for (const ChatMessage &message : preview.messages)
        mergeMessage(message);
    // Must follow the messages, because merging one from an admin clears this flag.
    m_adminTyping = preview.adminTyping;
    m_sending = preview.sending;
    m_input->setPlainText(preview.draft);
    render();
    updateBubbleWidths();
}

QCoro::Task<> AnonymousChatScreen::bootstrap()
{
    // Made before the first wait. The later checks test it first, so m_shutDown is not read once
    // the page is gone.
    StillShown shown(this);
    m_loading = true;
    m_error = false;
    render();
    const std::optional<AnonymousChatSession> session =
        co_await AnonymousChatService::instance().startSession();
    if (!shown || m_shutDown)
        co_return;
    // The only failure that leads to the error view; its retry button runs bootstrap() from the
    // top.
    if (!session) {
        m_loading = false;
        m_error = true;
        render();
        co_return;
    }
    m_session = *session;
    render();
    // Before the first poll, so a message the socket brings during that wait is not missed. One
    // that comes both ways is dropped by its id.
    subscribe();
    // m_loading is still set here, so the chat appears with its earlier messages in place instead
    // of filling up before the visitor's eyes.
    co_await pollOnce();
    if (!shown || m_shutDown)
        co_return;
    if (!m_pollTimer) {
        m_pollTimer = AppTimer::create(this);
        connect(m_pollTimer, &AppTimer::timeout, this, &AnonymousChatScreen::onPollTick);
    }
    // Started only after the first poll, so no tick can run into it.
    m_pollTimer->start(pollInterval);
    m_loading = false;
    render();
    playEntrance();
    const QString number = m_session->mitgliedernummer;
    // A failed connect is no error for the visitor: polling already runs, the status stays
    // offline, and onConnection() joins when a connection comes later.
    const bool connected = co_await ChatService::instance().connectAsGuest(number);
    if (!shown || m_shutDown)
        co_return;
    if (connected) {
        // onConnection() may have joined already during the wait; the check inside makes the
        // second call harmless.
        joinIfNeeded();
        m_online = true;
        render();
    }
}

void AnonymousChatScreen::subscribe()
{
    // Drops earlier connections first; otherwise each signal would be handled twice.
    unsubscribe();
    // Serves as the context object of the connections below, so that deleting it ends them
    // together while the page lives on.
    m_subscriptions = new QObject(this);
    ChatService &chat = ChatService::instance();
    QObject::connect(&chat, &ChatService::messageStream, m_subscriptions,
                     [this](const ChatMessage &message) { onSocketMessage(message); });
    QObject::connect(&chat, &ChatService::connectionStream, m_subscriptions,
                     [this](bool connected) { onConnection(connected); });
    QObject::connect(&chat, &ChatService::typingStream, m_subscriptions,
                     [this](const TypingEvent &event) {
                         // The visitor's own typing can come back on this stream and must not show
                         // the indicator.
                         if (event.isAdmin)
                             onAdminTyping();
                     });
}

void AnonymousChatScreen::unsubscribe()
{
    // Deleting null does nothing, so this may run before any subscription.
    delete m_subscriptions.data();
}

void AnonymousChatScreen::onSocketMessage(const ChatMessage &message)
{
    // The stream is shared, so messages of other conversations are skipped.
    if (!m_session || message.conversationId != m_session->conversationId)
        return;
    // The poll cursor stays: a message the socket skipped must still come with the next poll.
    const qint64 cursor = m_lastMessageId;
    // Say the cursor is 10 and the socket brings 12 but lost 11. Merging lifts the cursor to 12
    // and the next line puts it back to 10, so the next poll fetches 11 and 12, and 12 is dropped
    // as known.
    mergeMessage(message);
    m_lastMessageId = cursor;
}

void AnonymousChatScreen::onConnection(bool connected)
{
    if (StillShown::isClosed(this))
        return;
    m_online = connected;
    // After a failed first connect the service keeps trying; once it is back, join.
    if (connected)
        joinIfNeeded();
    render();
}

// May be called any number of times: a conversation already joined is not joined again.
void AnonymousChatScreen::joinIfNeeded()
{
    if (!m_session)
        return;
    ChatService &chat = ChatService::instance();
    if (!chat.joinedConversations().contains(m_session->conversationId))
        chat.joinConversation(m_session->conversationId);
}

void AnonymousChatScreen::onAdminTyping()
{
    m_adminTyping = true;
    // One timer serves all typing events and is started anew by each of them. An admin's message
    // stops it early in mergeMessage().
    if (!m_typingTimer) {
        m_typingTimer = AppTimer::create(this);
        m_typingTimer->setSingleShot(true);
        connect(m_typingTimer, &AppTimer::timeout, this, [this] {
            if (StillShown::isClosed(this))
                return;
            m_adminTyping = false;
            render();
        });
    }
    m_typingTimer->start(typingShownFor);
    render();
}

void AnonymousChatScreen::onPollTick()
{
    // One poll at a time: a slow answer must not pile up requests behind it.
    if (m_pollsOut > 0 || StillShown::isClosed(this))
        return;
    // The count also includes the poll that sendText() makes, so a tick during that one is skipped
    // too.
    detach(pollOnce(), "AnonChat");
}

QCoro::Task<> AnonymousChatScreen::pollOnce()
{
    if (!m_session)
        co_return;
    StillShown shown(this);
    // Taken before the wait, so the request keeps one fixed starting point even if messages are
    // merged meanwhile.
    const qint64 conversationId = m_session->conversationId;
    const qint64 after = m_lastMessageId;
    // A counter and not a flag, because the poll after sending may overlap with one from a tick
    // and bring it to 2. With a flag, the first to finish would let ticks through while the other
    // is still out.
    ++m_pollsOut;
    const QList<ChatMessage> items =
        co_await AnonymousChatService::instance().fetchMessages(conversationId, after);
    if (!shown || m_shutDown)
        co_return;
    --m_pollsOut;
    for (const ChatMessage &message : items) {
        mergeMessage(message);
        // Also past a message the socket brought first: the poll has it now.
        m_lastMessageId = qMax(m_lastMessageId, message.id);
    }
}

void AnonymousChatScreen::mergeMessage(const ChatMessage &message)
{
    // Messages with id 0 cannot be told apart, so they are appended without comparison. Others
    // appear once, whichever channel brings them first.
    if (message.id != 0) {
        for (const ChatMessage &held : std::as_const(m_messages)) {
            if (held.id == message.id)
                return;
        }
    }
    m_messages.append(message);
    // An older message that arrives late does not pull the cursor back.
    m_lastMessageId = qMax(m_lastMessageId, message.id);
    // The admin's answer is here, so the typing notice goes now and its timer need not run out.
    if (message.isAdmin) {
        m_adminTyping = false;
        if (m_typingTimer)
            m_typingTimer->stop();
    }
    if (!m_greetingGone) {
        // Stays set for the life of the page; nothing brings the greeting back.
        m_greetingGone = true;
    }
    auto *bubble = new AnonymousChatBubble(message);
    // Needed here because updateBubbleWidths() otherwise acts on a resize, which may not come for
    // a long time.
    bubble->setMaximumBubbleWidth(int(width() * anonBubbleShare));
    m_messageColumn->addWidget(bubble);
    m_bubbles.append(bubble);
    render();
    scrollToBottom();
}

void AnonymousChatScreen::send()
{
    // Text of nothing but spaces or line breaks counts as empty and is not sent.
    const QString text = m_input->toPlainText().trimmed();
    if (text.isEmpty() || !m_session || m_sending)
        return;
    // clear() reports the change at once, within the call. The flag tells onInputChanged() that
    // nobody typed, so no typing notice goes out.
    m_settingText = true;
    m_input->clear();
    m_settingText = false;
    // Set before the task starts, so a second Enter is turned away by the check above.
    m_sending = true;
    render();
    detach(sendText(text), "AnonChat");
}

// Takes the text by value, since the coroutine outlives its caller's string and may need it again
// after a failure. m_session is set, as send() has checked it.
QCoro::Task<> AnonymousChatScreen::sendText(QString text)
{
    StillShown shown(this);
    const qint64 conversationId = m_session->conversationId;
    const std::optional<qint64> id =
        co_await AnonymousChatService::instance().sendMessage(conversationId, text);
    if (!shown || m_shutDown)
        co_return;
    // Not sent: the visitor gets the text back in the field and can try again.
    if (!id) {
        m_settingText = true;
        m_input->setPlainText(text);
        m_settingText = false;
        m_sending = false;
        render();
        co_return;
    }
    // Brings the visitor's own message back; runs even while a tick's poll is out.
    co_await pollOnce();
    if (!shown || m_shutDown)
        co_return;
    // Only after the poll, so the field stays locked until that attempt to fetch the new message
    // is over.
    m_sending = false;
    render();
}

void AnonymousChatScreen::sendQuickReply(const QString &text)
{
    if (m_sending)
        return;
    // Replaces a draft the visitor had in the field. From there the reply goes the ordinary way,
    // including the return to the field on failure.
    m_settingText = true;
    m_input->setPlainText(text);
    m_settingText = false;
    send();
}

void AnonymousChatScreen::onInputChanged()
{
    // One to four lines, growing with the text.
    const int lines = qBound(1, int(m_input->document()->size().height()), anonInputMaxLines);
    const int lineHeight = m_input->fontMetrics().lineSpacing();
    // With a line height of 20 and a document margin of 4, two lines give 40 + 8 + 12 = 60.
    m_input->setFixedHeight(lines * lineHeight + 2 * int(m_input->document()->documentMargin())
                            + 12);
    // Comes after the resizing, because text set by the program must also fit the field.
    if (m_settingText)
        return;
    if (m_session && m_online)
        ChatService::instance().sendTyping(m_session->conversationId);
}

bool AnonymousChatScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter both send. With Shift the key passes on to the field and
        // makes a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            // Swallows the key even when send() did nothing, so Enter alone never adds a line
            // break.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void AnonymousChatScreen::scrollToBottom()
{
    QPointer<QScrollArea> scroll(m_scroll);
    // After the next frame, when the new bubble has its size.
    QTimer::singleShot(0, this, [scroll] {
        // The scroll area is checked on its own, since it could be deleted before this runs.
        if (!scroll)
            return;
        QScrollBar *bar = scroll->verticalScrollBar();
        if (!Animations::enabled()) {
            bar->setValue(bar->maximum());
            return;
        }
        // Without a start value the movement begins at the bar's present position. The bar is the
        // parent, so the animation cannot outlive it, and it deletes itself when done.
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void AnonymousChatScreen::playEntrance()
{
    if (m_entrancePlayed)
        return;
    // Once per page, however often bootstrap() gets this far.
    m_entrancePlayed = true;
    Animations::slideIn(m_tovik, QPointF(-0.5, 0), 500ms);
    Animations::fadeIn(m_tovik, 500ms);
    Animations::fadeIn(m_tovikBubble, 400ms, 250ms);
    // The first poll brought messages, so the greeting is hidden and has nothing to animate.
    if (m_greetingGone)
        return;
    Animations::slideIn(m_boardAvatar, QPointF(-0.5, 0), 500ms, 600ms);
    Animations::fadeIn(m_boardAvatar, 500ms, 600ms);
    Animations::fadeIn(m_boardBubble, 400ms, 750ms);
    for (int i = 0; i < m_chips.size(); ++i) {
        // The chips follow one another: 950, 1070, 1190 and 1310 ms, after the board's bubble has
        // begun to appear at 750.
        const std::chrono::milliseconds delay(950 + 120 * i);
        Animations::slideIn(m_chips.at(i), QPointF(0, 0.3), 350ms, delay);
        Animations::fadeIn(m_chips.at(i), 350ms, delay);
    }
}

void AnonymousChatScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    updateBubbleWidths();
}

void AnonymousChatScreen::updateBubbleWidths()
{
    // Rounded down: a width of 405 gives 291.6 and so 291.
    const int widest = int(width() * anonBubbleShare);
    for (AnonymousChatBubble *bubble : std::as_const(m_bubbles))
        bubble->setMaximumBubbleWidth(widest);
}

void AnonymousChatScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // A page can be shown many times, but a second connection would only repeat the work.
    if (m_navigatorHooked)
        return;
    // Done here and not in the constructor, where the page has no navigator yet. If there is still
    // none, the next show tries again.
    if (Navigator *nav = navigator()) {
        m_navigatorHooked = true;
        // Leave at once when the navigator closes the page, not only once it is deleted.
        connect(nav, &Navigator::stackChanged, this, [this] {
            // The stack also changes for other pages, so this asks whether it was this one that
            // closed.
            if (StillShown::isClosed(this))
                shutDown();
        });
    }
}

void AnonymousChatScreen::shutDown()
{
    // Usually reached twice, when the navigator closes the page and again in the destructor.
    if (m_shutDown)
        return;
    // Set first, so a coroutine that resumes from now on returns without touching the page.
    m_shutDown = true;
    if (m_typingTimer)
        m_typingTimer->stop();
    if (m_pollTimer)
        m_pollTimer->stop();
    unsubscribe();
    // A page that was not started never connected, so it must not cut the shared ChatService
    // connection that another page may be using.
    if (!m_startNow)
        return;
    ChatService &chat = ChatService::instance();
    // The conversation is left before the connection is closed, while there is still something to
    // send it over.
    if (m_session)
        chat.leaveConversation(m_session->conversationId);
    chat.disconnect();
}
