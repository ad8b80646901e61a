#include "widgets/chat/live_chat_dialog.h"

#include "l10n/app_localizations.h"
#include "services/api/api_service.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/call_answer_event.h"
#include "services/chat/call_ended_event.h"
#include "services/chat/call_rejected_event.h"
#include "services/chat/chat_service.h"
#include "services/chat/ice_candidate_event.h"
#include "services/chat/support_status.h"
#include "services/core/logger_service.h"
#include "services/net/api_result.h"
#include "services/platform/camera_permission.h"
#include "services/platform/file_picker.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "services/session/network_info_service.h"
#include "utils/app_timer.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/download_files.h"
#include "utils/exception_text.h"
#include "utils/user_friendly_error.h"
#include "widgets/calls/calling_overlay.h"
#include "widgets/calls/in_call_overlay.h"
#include "widgets/calls/video_call_opening.h"
#include "widgets/chat/chat_attachment_sheet.h"
#include "widgets/chat/chat_bubble_delegate.h"
#include "widgets/chat/chat_entries.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_message_model.h"
#include "widgets/chat/emotion_picker.h"
#include "widgets/chat/live_chat_format.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/file_viewing.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/seasonal/seasonal_background.h"

#include <QEasingCurve>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

using Map = LiveChatDialog::Map;
using namespace std::chrono_literals;

namespace {

const QString liveChatTag = QStringLiteral("CHAT");
const QString liveChatCallTag = QStringLiteral("CALL");

enum LiveChatLevel { chatDebug, chatInfo, chatWarning, chatError };

QPixmap liveChatAvatar(bool online)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(44, 44) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient violet(0, 0, 40, 40);
    violet.setColorAt(0, QColor(0x95, 0x75, 0xCD));
    violet.setColorAt(1, QColor(0x5E, 0x35, 0xB1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(violet);
    painter.drawEllipse(QRectF(2, 2, 40, 40));
    MaterialIcons::paint(painter, QRectF(10, 10, 24, 24), QStringLiteral("support_agent"),
                         Qt::white);
    painter.setBrush(online ? QColor(0x43, 0xA0, 0x47) : QColor(0x9E, 0x9E, 0x9E));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(30, 30, 12, 12));
    return pixmap;
}

// The entry's "id" is among `ids` (compared as whole numbers).
bool liveChatIdIn(const Map &entry, const QList<qint64> &ids)
{
    const auto id = ChatEntries::id(entry);
    return id && ids.contains(*id);
}

std::string liveChatUtf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

LiveChatDialog::LiveChatDialog(QString mitgliedernummer, QString memberName, QWidget *parent)
    : AppDialog(parent)
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_memberName(std::move(memberName))
{
    setObjectName(QStringLiteral("LiveChatDialog"));
    m_model = new ChatMessageModel(this);

    m_typingTimer = AppTimer::create(this);
    m_typingTimer->setSingleShot(true);
    connect(m_typingTimer, &AppTimer::timeout, this, [this] {
        m_typingName.reset();
        updateTyping();
    });
    m_markReadTimer = AppTimer::create(this);
    m_markReadTimer->setSingleShot(true);
    connect(m_markReadTimer, &AppTimer::timeout, this, &LiveChatDialog::markMessagesAsRead);
    m_supportTimer = AppTimer::create(this);
    connect(m_supportTimer, &AppTimer::timeout, this, [this] {
        if (!m_supportLoading)
            detach(loadSupportStatus(), "CHAT");
    });
    m_networkTimer = AppTimer::create(this);
    connect(m_networkTimer, &AppTimer::timeout, this, [this] {
        if (!m_networkLoading)
            detach(updateNetworkStatus(), "CHAT");
    });

    m_ringTimer = AppTimer::create(this);
    m_ringTimer->setSingleShot(true);
    connect(m_ringTimer, &AppTimer::timeout, this, &LiveChatDialog::onRingTimeout);
    m_callClock = AppTimer::create(this);
    connect(m_callClock, &AppTimer::timeout, this, &LiveChatDialog::onCallClockTick);

    buildUi();
    connect(this, &QDialog::finished, this, &LiveChatDialog::onFinished);
    retranslate();
    updateArea();
    updateHeader();
    updateTyping();
    updateNetworkStrip();
    updateChips();
    updateInputState();

    if (!m_mitgliedernummer.isEmpty()) {
        subscribe();
        // A call that already runs (accepted on the dashboard, or left running when the dialog
        // was last closed) shows its bar and clock at once.
        m_lastCallState = VoiceCallService::instance().callState();
        if (m_lastCallState == CallState::inCall)
            startCallDurationTimer();
        updateCallUi();
        detach(initChat(), "CHAT");
        detach(loadSupportStatus(), "CHAT");
        m_supportTimer->start(supportStatusInterval);
        detach(updateNetworkStatus(), "CHAT");
        m_networkTimer->start(networkStatusInterval);
    }
}

LiveChatDialog::~LiveChatDialog()
{
    CallEventRouter::instance().unregisterHandler(this);
}

LiveChatDialog *LiveChatDialog::openOn(Navigator &navigator, QString mitgliedernummer,
                                       QString memberName)
{
    auto *dialog = new LiveChatDialog(std::move(mitgliedernummer), std::move(memberName));
    navigator.showDialog(dialog, DialogOptions{true, DialogPlacement::FullScreen});
    return dialog;
}

const QStringList &LiveChatDialog::attachmentExtensions()
{
    static const QStringList extensions = {QStringLiteral("pdf"), QStringLiteral("png"),
                                           QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("txt")};
    return extensions;
}

const QList<Map> &LiveChatDialog::entries() const
{
    return m_model->entries();
}

// ---- building

void LiveChatDialog::buildUi()
{
    setContentsMargins(0, 0, 0, 0);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    root->setSpacing(8);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    m_avatar = new QLabel(header);
    m_avatar->setFixedSize(44, 44);
    headerRow->addWidget(m_avatar);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(header);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_subtitle = new QLabel(header);
    m_subtitle->setTextFormat(Qt::PlainText);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    const QColor headerInk(0x5E, 0x35, 0xB1);
    m_callButton = MaterialIcons::toolButton(QStringLiteral("call"), QString(), headerInk, header);
    m_videoButton =
        MaterialIcons::toolButton(QStringLiteral("videocam"), QString(), headerInk, header);
    m_closeButton = MaterialIcons::toolButton(QStringLiteral("close"), QString(),
                                              QColor(0x61, 0x61, 0x61), header);
    headerRow->addWidget(m_callButton);
    headerRow->addWidget(m_videoButton);
    headerRow->addWidget(m_closeButton);
    connect(m_callButton, &QToolButton::clicked, this, &LiveChatDialog::startCall);
    connect(m_videoButton, &QToolButton::clicked, this, &LiveChatDialog::startVideoCall);
    connect(m_closeButton, &QToolButton::clicked, this, &LiveChatDialog::closeFromButton);
    root->addWidget(header);

    m_area = new QStackedWidget(this);
    auto *loadingPage = new QWidget(m_area);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    m_loadingRing = new ProgressRing(40, loadingPage);
    loadingLayout->addStretch();
    loadingLayout->addWidget(m_loadingRing, 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    m_area->addWidget(loadingPage);

    m_emptyView = new QWidget(m_area);
    auto *emptyLayout = new QVBoxLayout(m_emptyView);
    emptyLayout->addStretch();
    auto *badge = new QLabel(m_emptyView);
    {
        QPixmap circle(QSize(80, 80) * 2);
        circle.setDevicePixelRatio(2);
        circle.fill(Qt::transparent);
        QPainter painter(&circle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 18));
        painter.drawEllipse(QRectF(2, 4, 76, 76));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(2, 2, 76, 76));
        MaterialIcons::paint(painter, QRectF(22, 22, 36, 36), QStringLiteral("chat_bubble_outline"),
                             QColor(0x9E, 0x9E, 0x9E));
        badge->setPixmap(circle);
    }
    emptyLayout->addWidget(badge, 0, Qt::AlignCenter);
    m_emptyTitle = new QLabel(m_emptyView);
    QFont emptyFont = m_emptyTitle->font();
    emptyFont.setBold(true);
    emptyFont.setPixelSize(16);
    m_emptyTitle->setFont(emptyFont);
    m_emptyTitle->setStyleSheet(QStringLiteral("color: #616161;"));
    m_emptyText = new QLabel(m_emptyView);
    m_emptyText->setStyleSheet(QStringLiteral("color: #666666;"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addStretch();
    m_area->addWidget(m_emptyView);

    m_list = new ChatListView;
    m_list->setObjectName(QStringLiteral("liveChatList"));
    m_delegate = new ChatBubbleDelegate(m_list, m_list);
    // The delegate's kept sizes follow a change before the view lays the rows out again.
    m_delegate->watch(m_model);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    m_list->setFocusPolicy(Qt::NoFocus);
    connect(m_model, &QAbstractItemModel::dataChanged, m_delegate,
            [this](const QModelIndex &topLeft) { Q_EMIT m_delegate->sizeHintChanged(topLeft); });
    connect(m_delegate, &ChatBubbleDelegate::linkActivated, this, &LiveChatDialog::openLink);
    connect(m_delegate, &ChatBubbleDelegate::attachmentActivated, this,
            &LiveChatDialog::downloadAttachment);
    connect(m_delegate, &ChatBubbleDelegate::reactionCornerActivated, this,
            &LiveChatDialog::openReactionPicker);
    m_listHolder = new SeasonalBackground(m_list, true, m_area);
    m_area->addWidget(m_listHolder);
    root->addWidget(m_area, 1);

    m_typingRow = new QWidget(this);
    auto *typingLayout = new QHBoxLayout(m_typingRow);
    typingLayout->setContentsMargins(8, 0, 8, 0);
    auto *dots = new QLabel(QStringLiteral("\u2022\u2022\u2022"), m_typingRow);
    dots->setStyleSheet(QStringLiteral("color: #666666;"));
    m_typingLabel = new QLabel(m_typingRow);
    m_typingLabel->setTextFormat(Qt::PlainText);
    m_typingLabel->setStyleSheet(QStringLiteral("color: #666666;"));
    typingLayout->addWidget(dots);
    typingLayout->addWidget(m_typingLabel, 1);
    root->addWidget(m_typingRow);

    m_callOverlay = new QWidget(this);
    m_callOverlay->setObjectName(QStringLiteral("callOverlaySlot"));
    auto *overlayLayout = new QVBoxLayout(m_callOverlay);
    overlayLayout->setContentsMargins(0, 0, 0, 0);
    m_callingOverlay = new CallingOverlay(QStringLiteral("Support"), m_callOverlay);
    m_inCallOverlay = new InCallOverlay(m_callOverlay);
    m_callingOverlay->hide();
    m_inCallOverlay->hide();
    overlayLayout->addWidget(m_callingOverlay);
    overlayLayout->addWidget(m_inCallOverlay);
    connect(m_callingOverlay, &CallingOverlay::cancelRequested, this, &LiveChatDialog::endCall);
    connect(m_inCallOverlay, &InCallOverlay::endCallRequested, this, &LiveChatDialog::endCall);
    connect(m_inCallOverlay, &InCallOverlay::toggleMuteRequested, this,
            &LiveChatDialog::toggleMute);
    connect(m_inCallOverlay, &InCallOverlay::toggleSpeakerRequested, this,
            &LiveChatDialog::toggleSpeaker);
    m_callOverlay->hide();
    root->addWidget(m_callOverlay);

    m_chipsArea = new QScrollArea(this);
    m_chipsArea->setFrameShape(QFrame::NoFrame);
    m_chipsArea->setWidgetResizable(true);
    m_chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsArea->setFixedHeight(40);
    m_chips = new QWidget;
    m_chipsLayout = new QHBoxLayout(m_chips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(6);
    m_chipsArea->setWidget(m_chips);
    root->addWidget(m_chipsArea);

    m_networkStrip = new QWidget(this);
    m_networkStrip->setObjectName(QStringLiteral("networkStrip"));
    m_networkStrip->setAttribute(Qt::WA_StyledBackground);
    auto *stripLayout = new QHBoxLayout(m_networkStrip);
    stripLayout->setContentsMargins(10, 3, 10, 3);
    stripLayout->setSpacing(6);
    m_networkIcon = new QLabel(m_networkStrip);
    // "WiFi 42ms" reads as one left-to-right run, in a right-to-left page too.
    auto *reading = new QWidget(m_networkStrip);
    reading->setLayoutDirection(Qt::LeftToRight);
    auto *readingRow = new QHBoxLayout(reading);
    readingRow->setContentsMargins(0, 0, 0, 0);
    readingRow->setSpacing(6);
    m_networkLabel = new QLabel(reading);
    m_networkLabel->setTextFormat(Qt::PlainText);
    m_latencyLabel = new QLabel(reading);
    m_qualityLabel = new QLabel(m_networkStrip);
    readingRow->addWidget(m_networkLabel);
    readingRow->addWidget(m_latencyLabel);
    stripLayout->addWidget(m_networkIcon);
    stripLayout->addWidget(reading);
    stripLayout->addStretch();
    stripLayout->addWidget(m_qualityLabel);
    root->addWidget(m_networkStrip);

    auto *inputRow = new QHBoxLayout;
    inputRow->setSpacing(6);
    m_attachHolder = new QStackedWidget(this);
    m_attachButton = MaterialIcons::toolButton(QStringLiteral("add"), QString(),
                                               QColor(0x5E, 0x35, 0xB1), m_attachHolder);
    m_attachHolder->addWidget(m_attachButton);
    m_attachHolder->addWidget(new ProgressRing(20, m_attachHolder));
    m_attachHolder->setFixedSize(36, 36);
    connect(m_attachButton, &QToolButton::clicked, this, &LiveChatDialog::showAttachmentOptions);
    m_input = new QLineEdit(this);
    m_input->setMinimumHeight(36);
    connect(m_input, &QLineEdit::textEdited, this, &LiveChatDialog::onInputEdited);
    connect(m_input, &QLineEdit::returnPressed, this, &LiveChatDialog::sendMessage);
    m_sendHolder = new QStackedWidget(this);
    m_sendButton = MaterialIcons::toolButton(QStringLiteral("send"), QString(),
                                             QColor(0x5E, 0x35, 0xB1), m_sendHolder);
    m_sendHolder->addWidget(m_sendButton);
    m_sendHolder->addWidget(new ProgressRing(20, m_sendHolder));
    m_sendHolder->setFixedSize(36, 36);
    connect(m_sendButton, &QToolButton::clicked, this, &LiveChatDialog::sendMessage);
    inputRow->addWidget(m_attachHolder);
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_sendHolder);
    root->addLayout(inputRow);
    setTabOrder(m_input, m_sendButton);
}

void LiveChatDialog::subscribe()
{
    ChatService &chat = ChatService::instance();
    QObject::connect(&chat, &ChatService::messageStream, this, &LiveChatDialog::onMessage);
    QObject::connect(&chat, &ChatService::typingStream, this, &LiveChatDialog::onTyping);
    QObject::connect(&chat, &ChatService::connectionStream, this, &LiveChatDialog::onConnection);
    QObject::connect(&chat, &ChatService::errorStream, this, [](const QString &error) {
        Console::line(QStringLiteral("Chat error: ") + error);
    });
    QObject::connect(&chat, &ChatService::readReceiptStream, this, &LiveChatDialog::onReadReceipt);
    QObject::connect(&chat, &ChatService::messageExpiredStream, this, &LiveChatDialog::onExpired);
    QObject::connect(&chat, &ChatService::reactionUpdateStream, this,
                     &LiveChatDialog::onReactionUpdate);
    QObject::connect(&VoiceCallService::instance(), &VoiceCallService::callStateChanged, this,
                     &LiveChatDialog::onCallState);
}

void LiveChatDialog::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    setAccessibleName(QStringLiteral("Support"));
    MaterialIcons::setToolTip(m_callButton, texts->callSupport());
    MaterialIcons::setToolTip(m_videoButton, texts->camera());
    MaterialIcons::setToolTip(m_closeButton, texts->close());
    MaterialIcons::setToolTip(m_attachButton, texts->documents());
    MaterialIcons::setToolTip(m_sendButton, texts->ticketSendReply());
    m_input->setPlaceholderText(texts->typeMessage());
    m_input->setAccessibleName(texts->typeMessage());
    m_emptyTitle->setText(texts->startConversation());
    m_emptyText->setText(texts->staffWillReply());
    m_callingOverlay->retranslate();
    m_inCallOverlay->retranslate();
    updateHeader();
}

// ---- showing the state

void LiveChatDialog::updateArea()
{
    QWidget *page = m_loading                  ? m_area->widget(0)
                    : m_model->rowCount() == 0 ? m_emptyView
                                               : m_listHolder;
    m_area->setCurrentWidget(page);
}

void LiveChatDialog::updateHeader()
{
    m_avatar->setPixmap(liveChatAvatar(m_supportOnline));
    m_title->setText(m_supportOnline ? m_supportName : QStringLiteral("Support"));
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (m_supportOnline) {
        m_subtitle->setText(texts ? texts->online() : QStringLiteral("Online"));
        m_subtitle->setStyleSheet(QStringLiteral("color: #1B5E20;"));
    } else {
        m_subtitle->setText(LiveChatFormat::formatLastSeen(texts, m_secondsSinceActivity));
        m_subtitle->setStyleSheet(QStringLiteral("color: #666666;"));
    }
    // The call buttons only while no call runs.
    const bool idle = shownCallState() == CallState::idle;
    m_callButton->setVisible(idle);
    m_videoButton->setVisible(idle);
    m_callButton->setEnabled(m_connected);
    m_videoButton->setEnabled(m_connected);
}

void LiveChatDialog::updateTyping()
{
    m_typingRow->setVisible(m_typingName.has_value());
    if (m_typingName)
        m_typingLabel->setText(*m_typingName + QStringLiteral(" tippt..."));
}

void LiveChatDialog::updateNetworkStrip()
{
    const auto look = LiveChatFormat::networkLook(m_connectionType, m_latency, m_networkQuality);
    m_networkIcon->setPixmap(MaterialIcons::pixmap(look.icon, look.color, 16));
    m_networkLabel->setText(look.label);
    m_latencyLabel->setText(look.latency);
    m_latencyLabel->setVisible(!look.latency.isEmpty());
    m_qualityLabel->setText(look.symbol);
    const QString color = look.color.name();
    m_networkLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    m_latencyLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    QColor tint = look.color;
    tint.setAlpha(28);
    m_networkStrip->setStyleSheet(
        QStringLiteral("QWidget#networkStrip { background: rgba(%1, %2, %3, %4); "
                       "border-radius: 8px; }")
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue())
            .arg(tint.alpha()));
    m_networkStrip->setAccessibleName(look.label + QLatin1Char(' ') + look.latency);
}

void LiveChatDialog::updateChips()
{
    while (QLayoutItem *item = m_chipsLayout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_selectedFiles.size(); ++i) {
        auto *chip = new QWidget(m_chips);
        chip->setObjectName(QStringLiteral("fileChip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(
            QStringLiteral("QWidget#fileChip { background: #EDE7F6; border-radius: 14px; }"));
        auto *layout = new QHBoxLayout(chip);
        layout->setContentsMargins(8, 2, 4, 2);
        layout->setSpacing(4);
        auto *icon = new QLabel(chip);
        icon->setPixmap(
            MaterialIcons::pixmap(QStringLiteral("attach_file"), QColor(0x5E, 0x35, 0xB1), 16));
        auto *name = new QLabel(LiveChatFormat::chipName(m_selectedFiles.at(i)), chip);
        name->setTextFormat(Qt::PlainText);
        auto *remove = MaterialIcons::toolButton(QStringLiteral("close"),
                                                 QFileInfo(m_selectedFiles.at(i)).fileName(),
                                                 QColor(0x61, 0x61, 0x61), chip, 16);
        connect(remove, &QToolButton::clicked, this, [this, i] { removeSelectedFile(i); });
        layout->addWidget(icon);
        layout->addWidget(name);
        layout->addWidget(remove);
        m_chipsLayout->addWidget(chip);
    }
    m_chipsLayout->addStretch();
    m_chipsArea->setVisible(!m_selectedFiles.isEmpty());
}

void LiveChatDialog::updateInputState()
{
    m_input->setEnabled(!m_loading);
    m_attachButton->setEnabled(!m_loading && !m_uploading);
    m_attachHolder->setCurrentIndex(m_uploading ? 1 : 0);
    m_sendButton->setEnabled(!m_sending);
    m_sendHolder->setCurrentIndex(m_sending ? 1 : 0);
}

void LiveChatDialog::log(const QString &message, int level) const
{
    LoggerService &logger = LoggerService::instance();
    switch (level) {
    case chatDebug:
        logger.debug(message, liveChatTag);
        break;
    case chatInfo:
        logger.info(message, liveChatTag);
        break;
    case chatWarning:
        logger.warning(message, liveChatTag);
        break;
    default:
        logger.error(message, liveChatTag);
        break;
    }
}

void LiveChatDialog::showError(const QString &text)
{
    if (!StillShown(this))
        return;
    Snackbar *snackbar = Snackbar::of(this);
    if (!snackbar)
        return;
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

// ---- opening

QCoro::Task<> LiveChatDialog::initChat()
{
    StillShown shown(this);
    log(QStringLiteral("LiveChat: _initChat() starting for ") + m_mitgliedernummer, chatInfo);
    log(QStringLiteral("LiveChat: Calling startChat API..."), chatDebug);
    std::exception_ptr failure;
    try {
        const Map answer = co_await ApiService::instance().startChat(m_mitgliedernummer);
        if (!shown)
            co_return;
        if (ApiResult::isSuccess(answer)) {
            const auto id = answer.contains("conversation_id")
                                ? ChatEntries::wholeNumber(answer["conversation_id"])
                                : std::nullopt;
            m_conversationId = id;
            // The conversation's call events come here from now on, until the dialog closes.
            if (id && !m_finished)
                CallEventRouter::instance().registerHandler(*id, this);
            log(QStringLiteral("LiveChat: Got conversation_id=")
                    + (id ? QString::number(*id) : QStringLiteral("null")),
                chatInfo);
            co_await loadMessages();
            if (!shown)
                co_return;
            co_await connectWebSocket();
        } else {
            const auto message = ApiResult::text(answer, "message");
            log(QStringLiteral("LiveChat: startChat failed: ") + message.value_or(QString()),
                chatError);
            const AppLocalizations *texts = AppLocalizations::of(this);
            showError(message.value_or(texts ? texts->errorStartingChat()
                                             : QStringLiteral("Fehler beim Starten des Chats")));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    if (failure) {
        log(QStringLiteral("LiveChat: _initChat exception: ") + exceptionText(failure), chatError);
        showError(getUserFriendlyError(AppLocalizations::of(this), failure, liveChatTag));
    }
    m_loading = false;
    updateArea();
    updateInputState();
    scrollToBottom();
}

QCoro::Task<> LiveChatDialog::loadMessages()
{
    if (!m_conversationId)
        co_return;
    StillShown shown(this);
    const qint64 conversation = *m_conversationId;
    log(QStringLiteral("LiveChat: _loadMessages() for conversation ")
            + QString::number(conversation),
        chatDebug);
    std::exception_ptr failure;
    try {
        const Map answer =
            co_await ApiService::instance().getChatMessages(conversation, m_mitgliedernummer);
        if (!shown)
            co_return;
        if (ApiResult::isSuccess(answer)) {
            QList<Map> loaded;
            if (const Map *messages = ApiResult::list(answer, "messages")) {
                for (const Map &item : *messages) {
                    if (item.is_object())
                        loaded.append(item);
                }
            }
            log(QStringLiteral("LiveChat: Loaded %1 messages").arg(loaded.size()), chatInfo);
            if (m_model->rowCount() == 0) {
                m_model->setEntries(loaded);
            } else {
                for (const Map &item : loaded) {
                    const auto id = ChatEntries::id(item);
                    if (!id || rowOf(*id) < 0)
                        m_model->append(item);
                }
            }
            updateArea();
            scrollToBottom();
            ensureCountdownTimer();
        } else {
            const QString message = ApiResult::message(answer);
            log(QStringLiteral("LiveChat: _loadMessages failed: ") + message, chatWarning);
            const AppLocalizations *texts = AppLocalizations::of(this);
            // A failed load is said as one; the list stays as it was.
            if (!message.isEmpty())
                showError(message);
            else
                showError(userFriendlyErrorText(UserFriendlyErrorKey::errorUnexpected, texts));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && shown) {
        log(QStringLiteral("LiveChat: _loadMessages exception: ") + exceptionText(failure),
            chatError);
        showError(getUserFriendlyError(AppLocalizations::of(this), failure, liveChatTag));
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
        updateHeader();
        log(QStringLiteral("LiveChat: Connected and joined successfully!"), chatInfo);
    } else if (!m_joined) {
        log(QStringLiteral("LiveChat: Failed to connect or conversationId is null (connected=")
                + (connected ? QStringLiteral("true") : QStringLiteral("false"))
                + QStringLiteral(", convId=")
                + (m_conversationId ? QString::number(*m_conversationId) : QStringLiteral("null"))
                + QLatin1Char(')'),
            chatWarning);
    }
}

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
    m_connected = connected && m_joined;
    updateHeader();
}

QCoro::Task<> LiveChatDialog::loadSupportStatus()
{
    StillShown shown(this);
    m_supportLoading = true;
    std::exception_ptr failure;
    try {
        const Map answer = co_await ApiService::instance().getSupportStatus();
        if (!shown)
            co_return;
        if (const std::optional<SupportStatus> status = SupportStatus::read(answer)) {
            m_supportOnline = status->anyOnline;
            if (status->adminName)
                m_supportName = LiveChatFormat::formatNameWithInitials(*status->adminName);
            // Online: no "last seen"; offline without a recent admin: the last figure stays.
            if (m_supportOnline || status->adminName)
                m_secondsSinceActivity = status->secondsSinceActive;
            log(QStringLiteral("LiveChat: Support status loaded - online: %1, name: %2, "
                               "seconds: %3")
                    .arg(m_supportOnline ? QStringLiteral("true") : QStringLiteral("false"),
                         m_supportName,
                         m_secondsSinceActivity ? QString::number(*m_secondsSinceActivity)
                                                : QStringLiteral("null")),
                chatDebug);
            updateHeader();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    m_supportLoading = false;
    if (failure)
        log(QStringLiteral("LiveChat: _loadSupportStatus error: ") + exceptionText(failure),
            chatError);
}

QCoro::Task<> LiveChatDialog::updateNetworkStatus()
{
    StillShown shown(this);
    m_networkLoading = true;
    const nlohmann::ordered_json info = co_await NetworkInfoService::instance().getNetworkInfo();
    if (!shown)
        co_return;
    m_networkLoading = false;
    m_connectionType = ApiResult::text(info, "connection_type").value_or(QStringLiteral("unknown"));
    m_latency = int(ApiResult::integer(info, "latency_ms").value_or(-1));
    m_networkQuality = ApiResult::text(info, "quality").value_or(QStringLiteral("offline"));
    updateNetworkStrip();
}

// ---- socket events

int LiveChatDialog::rowOf(qint64 messageId) const
{
    const QList<Map> &list = m_model->entries();
    for (int row = 0; row < list.size(); ++row) {
        if (ChatEntries::hasId(list.at(row), messageId))
            return row;
    }
    return -1;
}

void LiveChatDialog::onMessage(const ChatMessage &message)
{
    if (!StillShown(this) || !m_conversationId || message.conversationId != *m_conversationId)
        return;
    if (message.isOwn) {
        log(QStringLiteral("LiveChat: Skipping own WebSocket echo (id: %1)").arg(message.id),
            chatDebug);
        return;
    }
    if (rowOf(message.id) >= 0) {
        log(QStringLiteral("LiveChat: Skipping duplicate message (id: %1)").arg(message.id),
            chatDebug);
        return;
    }
    Map entry = Map::object();
    entry["id"] = message.id;
    entry["message"] = liveChatUtf8(message.message);
    entry["sender_id"] = message.senderId;
    entry["sender_name"] = liveChatUtf8(message.senderName);
    entry["sender_role"] = liveChatUtf8(message.senderRole);
    entry["is_own"] = false;
    entry["created_at"] = liveChatUtf8(message.createdAt.toString(Qt::ISODateWithMs));
    m_model->append(std::move(entry));
    updateArea();
    scrollToBottom();
}

void LiveChatDialog::onTyping(const TypingEvent &event)
{
    if (!StillShown(this))
        return;
    m_typingName = event.userName;
    m_typingTimer->start(typingShownFor);
    updateTyping();
}

void LiveChatDialog::onReadReceipt(const ReadReceiptEvent &event)
{
    if (!StillShown(this) || !m_conversationId || event.conversationId != *m_conversationId)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        Map &entry = m_model->entryAt(row);
        const auto id = ChatEntries::id(entry);
        if (!id || !event.messageIds.contains(*id))
            continue;
        entry["status"] = liveChatUtf8(event.status);
        if (event.status == QLatin1String("read")) {
            entry["is_read"] = true;
            if (!ChatEntries::has(entry, "read_at"))
                entry["read_at"] = liveChatUtf8(ChatEntries::localNow());
            const auto expiry = event.expires.value(QString::number(*id));
            if (expiry)
                entry["expires_at"] = liveChatUtf8(*expiry);
        }
        m_model->changed(row);
    }
    ensureCountdownTimer();
}

void LiveChatDialog::onExpired(const MessageExpiredEvent &event)
{
    if (!StillShown(this) || !m_conversationId || event.conversationId != *m_conversationId)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        Map &entry = m_model->entryAt(row);
        if (!liveChatIdIn(entry, event.messageIds))
            continue;
        entry["message"] = nullptr;
        entry["original_message"] = nullptr;
        entry["attachments"] = Map::array();
        entry["deleted_at"] = liveChatUtf8(ChatEntries::localNow());
        m_model->changed(row);
    }
}

void LiveChatDialog::onReactionUpdate(const ReactionUpdateEvent &event)
{
    if (!StillShown(this) || !m_conversationId || event.conversationId != *m_conversationId)
        return;
    const int row = rowOf(event.messageId);
    if (row < 0)
        return;
    setReaction(row,
                event.reaction ? std::optional<Map>(liveChatUtf8(*event.reaction)) : std::nullopt);
}

void LiveChatDialog::setReaction(int row, const std::optional<Map> &reaction)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    Map &entry = m_model->entryAt(row);
    if (reaction)
        entry["reaction"] = *reaction;
    else
        entry.erase("reaction");
    m_model->changed(row);
}

// ---- the expiry countdown and scrolling

void LiveChatDialog::ensureCountdownTimer()
{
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
    bool running = false;
    for (const Map &entry : m_model->entries())
        running = running || ChatEntries::expiresAfter(entry, now);
    if (running) {
        m_list->viewport()->update();
        return;
    }
    m_countdownTimer->stop();
    m_countdownTimer->deleteLater();
    m_countdownTimer = nullptr;
}

void LiveChatDialog::scrollToBottom()
{
    // After the new rows are laid out.
    QTimer::singleShot(0, this, [this] {
        if (!StillShown(this) || m_area->currentWidget() != m_listHolder)
            return;
        QScrollBar *bar = m_list->verticalScrollBar();
        if (!Animations::enabled()) {
            m_list->scrollToBottom();
            return;
        }
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(300);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// ---- typing, sending, marking read

void LiveChatDialog::onInputEdited(const QString &text)
{
    if (m_connected && m_conversationId)
        ChatService::instance().sendTyping(*m_conversationId);
    if (text.trimmed().size() >= 2)
        m_markReadTimer->start(markReadDelay);
}

void LiveChatDialog::sendMessage()
{
    const QString text = m_input->text().trimmed();
    if (text.isEmpty() || !m_conversationId || m_sending)
        return;
    log(QStringLiteral("LiveChat: _sendMessage() - sending to conversation ")
            + QString::number(*m_conversationId),
        chatInfo);
    m_sending = true;
    m_input->clear();
    updateInputState();
    detach(runSend(text), "CHAT");
}

QCoro::Task<> LiveChatDialog::runSend(QString text)
{
    StillShown shown(this);
    const qint64 conversation = *m_conversationId;
    std::exception_ptr failure;
    try {
        const Map answer =
            co_await ApiService::instance().sendChatMessage(conversation, m_mitgliedernummer, text);
        if (!shown)
            co_return;
        const bool success = ApiResult::isSuccess(answer);
        log(QStringLiteral("LiveChat: sendChatMessage API result: ")
                + (success ? QStringLiteral("true") : QStringLiteral("false")),
            chatDebug);
        if (success) {
            Map entry = Map::object();
            if (const Map *id = ApiResult::payload(answer, "message_id"))
                entry["id"] = *id;
            entry["message"] = liveChatUtf8(text);
            entry["sender_name"] = liveChatUtf8(m_memberName);
            entry["sender_role"] = "mitglied";
            entry["is_own"] = true;
            const Map *created = ApiResult::payload(answer, "created_at");
            entry["created_at"] = created && created->is_string()
                                      ? *created
                                      : Map(liveChatUtf8(ChatEntries::localNow()));
            m_model->append(std::move(entry));
            updateArea();
            scrollToBottom();
            log(QStringLiteral("LiveChat: Message sent via API, server will broadcast to others"),
                chatDebug);
        } else {
            const auto message = ApiResult::text(answer, "message");
            log(QStringLiteral("LiveChat: sendChatMessage failed: ") + message.value_or(QString()),
                chatError);
            const AppLocalizations *texts = AppLocalizations::of(this);
            showError(message.value_or(texts ? texts->errorSending()
                                             : QStringLiteral("Fehler beim Senden")));
            m_input->setText(text);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    if (failure) {
        log(QStringLiteral("LiveChat: _sendMessage exception: ") + exceptionText(failure),
            chatError);
        showError(getUserFriendlyError(AppLocalizations::of(this), failure, liveChatTag));
        m_input->setText(text);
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

QCoro::Task<> LiveChatDialog::runMarkRead()
{
    const qint64 conversation = *m_conversationId;
    QList<qint64> ids;
    for (const Map &entry : m_model->entries()) {
        if (ChatEntries::isOwn(entry)
            || ChatEntries::text(entry, "status") == QStringLiteral("read")
            || ChatEntries::has(entry, "deleted_at"))
            continue;
        if (const auto id = ChatEntries::id(entry))
            ids.append(*id);
    }
    if (ids.isEmpty())
        co_return;
    StillShown shown(this);
    std::exception_ptr failure;
    try {
        const Map answer =
            co_await ApiService::instance().markMessagesRead(conversation, ids, m_mitgliedernummer);
        if (!shown)
            co_return;
        if (ApiResult::isSuccess(answer)) {
            const Map *returned = ApiResult::payload(answer, "messages");
            for (int row = 0; row < m_model->rowCount(); ++row) {
                Map &entry = m_model->entryAt(row);
                const auto id = ChatEntries::id(entry);
                if (!id || !ids.contains(*id))
                    continue;
                entry["status"] = "read";
                entry["is_read"] = true;
                if (!ChatEntries::has(entry, "read_at"))
                    entry["read_at"] = liveChatUtf8(ChatEntries::localNow());
                if (returned && returned->is_array()) {
                    for (const Map &item : *returned) {
                        if (!ChatEntries::hasId(item, *id))
                            continue;
                        if (ChatEntries::has(item, "expires_at"))
                            entry["expires_at"] = item.at("expires_at");
                        break;
                    }
                }
                m_model->changed(row);
            }
            ensureCountdownTimer();
            if (m_connected)
                ChatService::instance().sendReadReceipt(conversation, ids);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        log(QStringLiteral("LiveChat: Mark read error: ") + exceptionText(failure), chatError);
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

void LiveChatDialog::onFinished()
{
    if (m_finished)
        return;
    m_finished = true;
    m_typingTimer->stop();
    m_markReadTimer->stop();
    m_supportTimer->stop();
    m_networkTimer->stop();
    m_ringTimer->stop();
    m_callClock->stop();
    if (m_countdownTimer)
        m_countdownTimer->stop();
    // The subscriptions end here, not when the dialog is deleted later; a running call's
    // events go to the engine from now on.
    QObject::disconnect(&ChatService::instance(), nullptr, this, nullptr);
    QObject::disconnect(&VoiceCallService::instance(), nullptr, this, nullptr);
    CallEventRouter::instance().unregisterHandler(this);
    Q_EMIT closed();
}

// ---- gallery seams

void LiveChatDialog::showStateForGallery(std::optional<qint64> conversationId, QList<Map> list,
                                         bool loading, bool connected)
{
    m_conversationId = conversationId;
    m_model->setEntries(std::move(list));
    m_loading = loading;
    m_connected = connected;
    updateArea();
    updateHeader();
    updateInputState();
    scrollToBottom();
}

void LiveChatDialog::setSupportStateForGallery(bool online, QString name,
                                               std::optional<qint64> seconds)
{
    m_supportOnline = online;
    m_supportName = std::move(name);
    m_secondsSinceActivity = seconds;
    updateHeader();
}

void LiveChatDialog::setNetworkStateForGallery(QString connectionType, int latencyMs,
                                               QString quality)
{
    m_connectionType = std::move(connectionType);
    m_latency = latencyMs;
    m_networkQuality = std::move(quality);
    updateNetworkStrip();
}

void LiveChatDialog::setTypingForGallery(std::optional<QString> name)
{
    m_typingName = std::move(name);
    updateTyping();
}

void LiveChatDialog::setSelectedFilesForGallery(QStringList files, bool uploading)
{
    m_selectedFiles = std::move(files);
    m_uploading = uploading;
    updateChips();
    updateInputState();
}

// ---- reactions

void LiveChatDialog::openReactionPicker(int row, QPoint globalPosition)
{
    if (row < 0 || row >= m_model->rowCount() || ChatEntries::isOwn(m_model->entry(row)))
        return;
    const auto current = emotionFromKey(ChatEntries::text(m_model->entry(row), "reaction"));
    detach(runReaction(row, globalPosition, current), "CHAT");
}

QCoro::Task<> LiveChatDialog::runReaction(int row, QPoint position,
                                          std::optional<MessageEmotion> current)
{
    StillShown shown(this);
    const std::optional<EmotionPick> pick = co_await showEmotionPicker(this, position, current);
    if (!pick || !shown || row >= m_model->rowCount())
        co_return;
    const Map entryBefore = m_model->entry(row);
    const std::optional<Map> previous = ChatEntries::has(entryBefore, "reaction")
                                            ? std::optional<Map>(entryBefore.at("reaction"))
                                            : std::nullopt;
    const QString key = pick->emotion ? emotionKey(*pick->emotion) : QString();
    // Shown at once; put back if the server refuses.
    setReaction(row, pick->emotion ? std::optional<Map>(liveChatUtf8(key)) : std::nullopt);
    const auto messageId = ChatEntries::id(entryBefore);
    if (!messageId || !m_conversationId)
        co_return;
    const qint64 conversation = *m_conversationId;
    bool stored = false;
    try {
        const Map answer = co_await ApiService::instance().reactToMessage(conversation, *messageId,
                                                                          m_mitgliedernummer, key);
        stored = ApiResult::isSuccess(answer);
    } catch (...) {
        log(QStringLiteral("LiveChat: reaction error: ") + exceptionText(std::current_exception()),
            chatError);
    }
    if (!shown)
        co_return;
    if (!stored) {
        const int now = rowOf(*messageId);
        setReaction(now >= 0 ? now : row, previous);
        co_return;
    }
    if (m_connected)
        ChatService::instance().sendReactionUpdate(conversation, *messageId, key);
}

// ---- attachments

void LiveChatDialog::showAttachmentOptions()
{
    if (m_loading || m_uploading)
        return;
    Navigator *nav = navigator();
    if (!nav)
        return;
    auto *sheet = new ChatAttachmentSheet;
    connect(sheet, &QDialog::accepted, this, &LiveChatDialog::pickFiles);
    nav->showDialog(sheet, DialogOptions{true, DialogPlacement::BottomSheet});
}

void LiveChatDialog::pickFiles()
{
    if (!StillShown(this))
        return;
    detach(runPick(), "CHAT");
}

QCoro::Task<> LiveChatDialog::runPick()
{
    StillShown shown(this);
    const AppLocalizations *texts = AppLocalizations::of(this);
    const QString failureText =
        texts ? texts->errorPickingFiles() : QStringLiteral("Fehler beim Auswählen der Dateien");
    QStringList picked;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<FilePicker> picker = PlatformRegistry::instance().get<FilePicker>();
        FilePicker::Request request;
        request.parent = window();
        request.extensions = attachmentExtensions();
        request.filterName = texts ? texts->documents() : QString();
        request.multiple = true;
        picked = co_await picker->pickFiles(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    if (failure) {
        log(QStringLiteral("LiveChat: File picker error: ") + exceptionText(failure), chatError);
        showError(failureText);
        co_return;
    }
    if (picked.isEmpty())
        co_return;
    picked = picked.mid(0, maxFilesPerPick);
    qint64 total = 0;
    for (const QString &path : picked) {
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile()) {
            log(QStringLiteral("LiveChat: File picker error: cannot read ") + info.fileName(),
                chatError);
            showError(failureText);
            co_return;
        }
        total += info.size();
    }
    if (total > maxPickBytes) {
        showError(QStringLiteral("Max: 50 MB"));
        co_return;
    }
    m_selectedFiles = picked;
    updateChips();
    co_await runUpload();
}

void LiveChatDialog::removeSelectedFile(int index)
{
    if (index < 0 || index >= m_selectedFiles.size())
        return;
    m_selectedFiles.removeAt(index);
    updateChips();
}

QCoro::Task<> LiveChatDialog::runUpload()
{
    if (m_selectedFiles.isEmpty() || !m_conversationId || m_uploading)
        co_return;
    StillShown shown(this);
    const AppLocalizations *texts = AppLocalizations::of(this);
    const QString failureText =
        texts ? texts->errorUploading() : QStringLiteral("Fehler beim Hochladen");
    m_uploading = true;
    updateInputState();
    const qint64 conversation = *m_conversationId;
    const QString typed = m_input->text().trimmed();
    std::optional<QString> message;
    if (!typed.isEmpty())
        message = typed;
    std::exception_ptr failure;
    try {
        const Map answer = co_await ApiService::instance().uploadChatAttachments(
            conversation, m_selectedFiles, message, m_mitgliedernummer);
        if (!shown)
            co_return;
        if (ApiResult::isSuccess(answer)) {
            m_input->clear();
            m_selectedFiles.clear();
            updateChips();
            const Map *payload = ApiResult::object(answer, "data");
            const Map &sent = payload ? *payload : answer;
            Map entry = Map::object();
            if (const Map *id = ApiResult::member(sent, "message_id"))
                entry["id"] = *id;
            const auto text = ApiResult::text(sent, "message");
            entry["message"] = liveChatUtf8(text.value_or(QString()));
            entry["sender_name"] = liveChatUtf8(m_memberName);
            entry["sender_role"] = "mitglied";
            entry["is_own"] = true;
            entry["status"] = "sent";
            const Map *created = ApiResult::member(sent, "created_at");
            entry["created_at"] = created && created->is_string()
                                      ? *created
                                      : Map(liveChatUtf8(ChatEntries::localNow()));
            const Map *attachments = ApiResult::list(sent, "attachments");
            entry["attachments"] = attachments ? *attachments : Map::array();
            m_model->append(std::move(entry));
            updateArea();
            scrollToBottom();
            if (m_connected) {
                ChatService::instance().sendMessage(conversation,
                                                    text.value_or(QStringLiteral("[Dateien]")));
            }
        } else {
            const auto reason = ApiResult::text(answer, "message");
            showError(reason.value_or(failureText));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    if (failure) {
        log(QStringLiteral("LiveChat: Upload error: ") + exceptionText(failure), chatError);
        showError(getUserFriendlyError(AppLocalizations::of(this), failure, liveChatTag));
    }
    m_uploading = false;
    updateInputState();
}

void LiveChatDialog::downloadAttachment(int row, int attachment)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const Map &entry = m_model->entry(row);
    const auto found = entry.find("attachments");
    if (found == entry.end() || !found->is_array() || attachment < 0
        || attachment >= int(found->size()))
        return;
    detach(runDownload((*found)[std::size_t(attachment)]), "CHAT");
}

QCoro::Task<> LiveChatDialog::runDownload(Map attachment)
{
    StillShown shown(this);
    const AppLocalizations *texts = AppLocalizations::of(this);
    const QString downloadFailed =
        texts ? texts->errorDownloading() : QStringLiteral("Fehler beim Herunterladen");
    const QString notLoaded =
        texts ? texts->fileNotLoaded() : QStringLiteral("Datei konnte nicht geladen werden");
    if (!ChatEntries::has(attachment, "id")) {
        showError(texts ? texts->attachmentIdMissing() : QStringLiteral("Attachment ID fehlt"));
        log(QStringLiteral("LiveChat: Download failed - attachment has no id: ")
                + QString::fromStdString(attachment.dump()),
            chatError);
        co_return;
    }
    std::exception_ptr failure;
    try {
        const auto id = ChatEntries::wholeNumber(attachment["id"]);
        if (!id)
            throw std::invalid_argument("the attachment id is no number");
        const Map answer =
            co_await ApiService::instance().downloadChatAttachment(*id, m_mitgliedernummer);
        if (!shown)
            co_return;
        if (!ApiResult::isSuccess(answer)) {
            showError(ApiResult::text(answer, "message").value_or(downloadFailed));
            co_return;
        }
        std::optional<QString> content = ApiResult::text(answer, "content");
        if (!content) {
            if (const Map *inner = ApiResult::object(answer, "data")) {
                content = ApiResult::text(*inner, "content");
                if (!content)
                    content = ApiResult::text(*inner, "file_data");
            }
        }
        const std::optional<QString> filename =
            ApiResult::payload(answer, "filename")
                ? ApiResult::textValue(*ApiResult::payload(answer, "filename"))
                : std::nullopt;
        if (!content || !filename) {
            showError(notLoaded);
            co_return;
        }
        const auto bytes = DownloadFiles::decodeBase64(content->toLatin1());
        if (!bytes)
            throw std::runtime_error("FormatException: the attachment is not Base64");
        // The server's name is only ever used as a safe base name, in the private folder.
        const QString name = DownloadFiles::safeName(*filename);
        const QString path = DownloadFiles::saveAttachment(name, *bytes);
        co_await FileViewing::open(this, path, name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown || !failure)
        co_return;
    log(QStringLiteral("LiveChat: Download error: ") + exceptionText(failure), chatError);
    showError(getUserFriendlyError(AppLocalizations::of(this), failure, liveChatTag));
}

// ---- calls

void LiveChatDialog::callLog(const QString &message, int level) const
{
    LoggerService &logger = LoggerService::instance();
    switch (level) {
    case chatDebug:
        logger.debug(message, liveChatCallTag);
        break;
    case chatInfo:
        logger.info(message, liveChatCallTag);
        break;
    case chatWarning:
        logger.warning(message, liveChatCallTag);
        break;
    default:
        logger.error(message, liveChatCallTag);
        break;
    }
}

CallState LiveChatDialog::shownCallState() const
{
    return m_callPreview ? m_callPreview->state : VoiceCallService::instance().callState();
}

bool LiveChatDialog::isRingTimerActive() const
{
    return m_ringTimer->isActive();
}

void LiveChatDialog::updateCallUi()
{
    const CallState state = shownCallState();
    const VoiceCallService &engine = VoiceCallService::instance();
    const bool calling = state == CallState::calling;
    const bool inCall = state == CallState::inCall;
    m_inCallOverlay->setPeerName(m_callPreview ? m_callPreview->answererName : m_answererName);
    m_inCallOverlay->setDuration(m_callPreview ? m_callPreview->duration : m_callDuration);
    m_inCallOverlay->setMuted(m_callPreview ? m_callPreview->muted : engine.isMuted());
    m_inCallOverlay->setSpeakerOn(m_callPreview ? m_callPreview->speakerOn : engine.isSpeakerOn());
    m_callingOverlay->setVisible(calling);
    m_inCallOverlay->setVisible(inCall);
    m_callOverlay->setVisible(calling || inCall);
    updateHeader();
}

QString LiveChatDialog::startFailureText() const
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    const auto failure = VoiceCallService::instance().lastStartFailure();
    switch (failure.value_or(CallStartFailure::unknown)) {
    case CallStartFailure::micPermissionDenied:
        if (texts)
            return texts->callErrorMicPermissionDenied();
        break;
    case CallStartFailure::micNotFound:
        if (texts)
            return texts->callErrorMicNotFound();
        break;
    case CallStartFailure::turnUnavailable:
        return texts ? texts->callFailed() : QStringLiteral("Anruf konnte nicht verbunden werden");
    case CallStartFailure::unknown:
        break;
    }
    return texts ? texts->errorStartingCall() : QStringLiteral("Fehler beim Starten des Anrufs");
}

void LiveChatDialog::startCall()
{
    detach(runStartCall(), "CALL");
}

QCoro::Task<> LiveChatDialog::runStartCall()
{
    callLog(QStringLiteral("LiveChat: _startCall() initiated by member (using VoiceCallService)"),
            chatInfo);
    VoiceCallService &engine = VoiceCallService::instance();
    if (!m_conversationId || engine.callState() != CallState::idle) {
        callLog(
            QStringLiteral("LiveChat: _startCall() aborted - convId: ")
                + (m_conversationId ? QString::number(*m_conversationId) : QStringLiteral("null"))
                + QStringLiteral(", status: ") + callStateName(engine.callState()),
            chatWarning);
        co_return;
    }
    StillShown shown(this);
    if (!shown)
        co_return;
    const qint64 conversation = *m_conversationId;
    bool started = false;
    std::exception_ptr failure;
    try {
        started = co_await engine.startCall(conversation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        callLog(QStringLiteral("LiveChat: _startCall() error: ") + exceptionText(failure),
                chatError);
        if (shown)
            showError(getUserFriendlyError(AppLocalizations::of(this), failure, liveChatTag));
        engine.endCall();
        if (shown)
            endCallCleanup();
        co_return;
    }
    if (!started) {
        if (shown) {
            showError(startFailureText());
            endCallCleanup();
        }
        co_return;
    }
    callLog(QStringLiteral("LiveChat: Call to support started successfully via VoiceCallService"),
            chatInfo);
    if (shown)
        armRingTimeout();
}

void LiveChatDialog::startVideoCall()
{
    detach(runStartVideoCall(), "CALL");
}

QCoro::Task<> LiveChatDialog::runStartVideoCall()
{
    callLog(QStringLiteral("LiveChat: _startVideoCall() initiated by member"), chatInfo);
    VoiceCallService &engine = VoiceCallService::instance();
    StillShown shown(this);
    if (!m_conversationId || engine.callState() != CallState::idle || !shown)
        co_return;
    const qint64 conversation = *m_conversationId;
    // The answer is not looked at: a refused camera shows when the call captures it, and the
    // engine then falls back to a voice call.
    bool asked = false;
    try {
        const std::shared_ptr<CameraPermission> permission =
            PlatformRegistry::instance().get<CameraPermission>();
        const bool granted = co_await permission->request();
        callLog(QStringLiteral("LiveChat: camera permission granted: ")
                    + (granted ? QStringLiteral("true") : QStringLiteral("false")),
                chatDebug);
        asked = true;
    } catch (...) {
        callLog(QStringLiteral("LiveChat: camera permission request failed: ")
                    + exceptionText(std::current_exception()),
                chatWarning);
    }
    // A call started meanwhile wins; a failed request ends the attempt without a notice.
    if (!asked || !shown || engine.callState() != CallState::idle)
        co_return;
    const QString peerName = m_supportOnline ? m_supportName : QStringLiteral("Support");
    bool started = false;
    std::exception_ptr failure;
    try {
        started = co_await engine.startCall(conversation, true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        callLog(QStringLiteral("LiveChat: _startVideoCall() error: ") + exceptionText(failure),
                chatError);
        if (shown)
            showError(getUserFriendlyError(AppLocalizations::of(this), failure, liveChatTag));
        engine.endCall();
        co_return;
    }
    if (!started) {
        if (shown)
            showError(startFailureText());
        co_return;
    }
    if (!shown)
        co_return;
    armRingTimeout();
    VideoCallOpening::open(this, peerName);
}

void LiveChatDialog::armRingTimeout()
{
    m_ringTimer->stop();
    m_ringTimer->start(ringTimeout);
}

void LiveChatDialog::onRingTimeout()
{
    const CallState state = VoiceCallService::instance().callState();
    if (!StillShown(this) || (state != CallState::calling && state != CallState::connecting))
        return;
    callLog(QStringLiteral("LiveChat: ring timeout (45s) - support did not answer, ending call"),
            chatWarning);
    const AppLocalizations *texts = AppLocalizations::of(this);
    showError(texts ? texts->callFailed() : QStringLiteral("Anruf konnte nicht verbunden werden"));
    endCall();
}

void LiveChatDialog::onCallState(CallState state)
{
    callLog(QStringLiteral("LiveChat: VoiceCallService state changed to: ") + callStateName(state),
            chatInfo);
    if (!StillShown(this))
        return;
    if (state == CallState::inCall) {
        m_ringTimer->stop();
        // The engine reports the in-call state again when the connection settles; the clock
        // keeps counting from the first report.
        if (m_lastCallState != CallState::inCall)
            startCallDurationTimer();
    } else if (state == CallState::idle) {
        m_ringTimer->stop();
        m_callClock->stop();
    }
    m_lastCallState = state;
    updateCallUi();
}

void LiveChatDialog::startCallDurationTimer()
{
    m_callClock->stop();
    m_callDuration = std::chrono::seconds(0);
    m_callClock->start(callClockInterval);
}

void LiveChatDialog::onCallClockTick()
{
    if (!StillShown(this)) {
        m_callClock->stop();
        return;
    }
    m_callDuration += std::chrono::seconds(1);
    updateCallUi();
}

void LiveChatDialog::endCall()
{
    callLog(QStringLiteral("LiveChat: _endCall() (using VoiceCallService)"), chatInfo);
    VoiceCallService::instance().endCall();
    endCallCleanup();
}

void LiveChatDialog::endCallCleanup()
{
    callLog(QStringLiteral("LiveChat: _endCallCleanup() - cleaning up UI state"), chatInfo);
    m_callClock->stop();
    m_ringTimer->stop();
    if (StillShown(this)) {
        m_callDuration = std::chrono::seconds(0);
        updateCallUi();
    }
    callLog(QStringLiteral("LiveChat: Call cleanup completed"), chatDebug);
}

void LiveChatDialog::toggleMute()
{
    if (!StillShown(this))
        return;
    VoiceCallService::instance().toggleMute();
    updateCallUi();
}

void LiveChatDialog::toggleSpeaker()
{
    VoiceCallService::instance().toggleSpeaker();
    if (StillShown(this))
        updateCallUi();
}

void LiveChatDialog::closeFromButton()
{
    if (VoiceCallService::instance().callState() != CallState::idle)
        endCall();
    reject();
}

// ---- call events of the conversation

void LiveChatDialog::onCallAnswer(const CallAnswerEvent &event)
{
    if (!StillShown(this))
        return;
    callLog(QStringLiteral("LiveChat: [WS] Received call_answer from ") + event.answererName
                + QStringLiteral(" (conv: ") + QString::number(event.conversationId)
                + QLatin1Char(')'),
            chatInfo);
    // Support has answered: setting up the relay connection may take seconds more, and the
    // engine's own connect limit covers that.
    m_ringTimer->stop();
    detach(runCallAnswer(event.answererName, event.sdp, event.sdpType), "CALL");
}

QCoro::Task<> LiveChatDialog::runCallAnswer(QString answererName, QString sdp, QString sdpType)
{
    callLog(QStringLiteral("LiveChat: _handleCallAnswer() from ") + answererName
                + QStringLiteral(", sdpType: ") + sdpType
                + QStringLiteral(" (using VoiceCallService)"),
            chatInfo);
    if (!answererName.trimmed().isEmpty())
        m_answererName = answererName;
    updateCallUi();
    StillShown shown(this);
    std::exception_ptr failure;
    try {
        co_await VoiceCallService::instance().handleCallAnswer(sdp, sdpType);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        callLog(QStringLiteral("LiveChat: Call answer handled successfully via VoiceCallService"),
                chatInfo);
        co_return;
    }
    callLog(QStringLiteral("LiveChat: _handleCallAnswer() error: ") + exceptionText(failure),
            chatError);
    if (!shown)
        co_return;
    showError(getUserFriendlyError(AppLocalizations::of(this), failure, liveChatTag));
    endCallCleanup();
}

void LiveChatDialog::onIceCandidate(const IceCandidateEvent &event)
{
    if (!StillShown(this))
        return;
    callLog(QStringLiteral("LiveChat: [WS] Received ice_candidate (conv: ")
                + QString::number(event.conversationId) + QLatin1Char(')'),
            chatDebug);
    callLog(QStringLiteral("LiveChat: Handling ICE candidate via VoiceCallService"), chatDebug);
    detach(VoiceCallService::instance().handleIceCandidate(event.candidate, event.sdpMid,
                                                           event.sdpMLineIndex),
           "CALL");
}

void LiveChatDialog::onCallRejected(const CallRejectedEvent &event)
{
    if (!StillShown(this))
        return;
    callLog(QStringLiteral("LiveChat: [WS] Received call_rejected (conv: ")
                + QString::number(event.conversationId) + QStringLiteral(", reason: ")
                + event.reason + QLatin1Char(')'),
            chatInfo);
    callLog(QStringLiteral("LiveChat: _handleCallRejected() reason: ") + event.reason
                + QStringLiteral(" (using VoiceCallService)"),
            chatInfo);
    const AppLocalizations *texts = AppLocalizations::of(this);
    QString notice;
    if (event.reason == QLatin1String("busy"))
        notice = texts ? texts->callBusy() : QStringLiteral("Support ist beschäftigt");
    else if (event.reason == QLatin1String("rejected"))
        notice = texts ? texts->callRejected() : QStringLiteral("Anruf wurde abgelehnt");
    else
        notice =
            texts ? texts->callFailed() : QStringLiteral("Anruf konnte nicht verbunden werden");
    showError(notice);
    VoiceCallService &engine = VoiceCallService::instance();
    engine.handleCallRejected(event.reason);
    // The engine ends only a call that still rings; a running one keeps its clock.
    if (engine.callState() == CallState::idle)
        endCallCleanup();
}

void LiveChatDialog::onCallEnded(const CallEndedEvent &event)
{
    if (!StillShown(this))
        return;
    callLog(QStringLiteral("LiveChat: [WS] Received call_ended (conv: ")
                + QString::number(event.conversationId) + QLatin1Char(')'),
            chatInfo);
    callLog(QStringLiteral("LiveChat: _handleCallEnded() received (using VoiceCallService)"),
            chatInfo);
    VoiceCallService &engine = VoiceCallService::instance();
    // A call of another conversation is not this event's to end.
    const bool ours = engine.conversationId() == event.conversationId;
    const CallState noted = ours ? engine.callState() : CallState::idle;
    if (ours)
        engine.handleCallEnded();
    endCallCleanup();
    if (noted != CallState::idle) {
        const AppLocalizations *texts = AppLocalizations::of(this);
        if (Snackbar *snackbar = Snackbar::of(this)) {
            snackbar->showMessage(texts ? texts->callEnded() : QStringLiteral("Anruf beendet"),
                                  Snackbar::Kind::Notice);
        }
    }
}

void LiveChatDialog::onCallBusy(qint64 conversationId)
{
    if (!StillShown(this))
        return;
    callLog(QStringLiteral("LiveChat: [WS] Received call_busy (conv: ")
                + QString::number(conversationId) + QLatin1Char(')'),
            chatInfo);
    const AppLocalizations *texts = AppLocalizations::of(this);
    showError(texts ? texts->callSupportBusy()
                    : QStringLiteral("Der Support ist bereits in einem anderen Anruf"));
    VoiceCallService &engine = VoiceCallService::instance();
    if (!engine.conversationId() || engine.conversationId() == conversationId)
        engine.handleCallEnded();
    endCallCleanup();
}

void LiveChatDialog::setCallStateForGallery(const CallPreview &preview)
{
    m_callPreview = preview;
    updateCallUi();
}
