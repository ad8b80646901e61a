/*
 * Switches the chat's middle between a loading ring, an empty-chat notice and the message list.
 * refresh() makes that choice from the loading flag and the model's row count; the constructor and
 * setLoading() call it, and nothing connected here calls it when rows are added or removed. The
 * list draws its rows through a bubble delegate, whose clicks on links, attachments and reaction
 * corners are passed on as signals. Scrolling to the end is put off until the event loop runs
 * again.
 */
#include "widgets/chat/live_chat_message_area.h"

#include "l10n/app_localizations.h"
#include "widgets/chat/chat_bubble_delegate.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_message_model.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/still_shown.h"
#include "widgets/seasonal/seasonal_background.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// The model must not be null: refresh() asks it for its row count as soon as nothing is loading.
LiveChatMessageArea::LiveChatMessageArea(ChatMessageModel *model, QWidget *parent)
    : QStackedWidget(parent)
    , m_model(model)
{
    m_loadingPage = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new ProgressRing(40, m_loadingPage), 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    addWidget(m_loadingPage);
    m_emptyView = buildEmptyView();
    addWidget(m_emptyView);

    m_list = new ChatListView;
    m_list->setObjectName(QStringLiteral("liveChatList"));
    m_delegate = new ChatBubbleDelegate(m_list, m_list);
    // The delegate's kept sizes follow a change before the view lays the rows out again.
    m_delegate->watch(m_model);
    // Qt runs slots in the order they were connected, so this has to stay after watch(); otherwise
    // the view could lay out rows with sizes the delegate has not yet dropped.
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Bubbles differ in height, and scrolling by whole items would jump over tall ones.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Lays the rows out again when the width changes.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    // Delivers mouse moves without a pressed button, which hover effects depend on.
    m_list->setMouseTracking(true);
    // A click on a message leaves the keyboard focus where it was, for instance in a text field.
    m_list->setFocusPolicy(Qt::NoFocus);
    // Changed content can change a bubble's height, and this signal makes the view lay out its
    // items again. Only the first index of the changed range is passed on.
    connect(m_model, &QAbstractItemModel::dataChanged, m_delegate,
            [this](const QModelIndex &topLeft) { Q_EMIT m_delegate->sizeHintChanged(topLeft); });
    connect(m_delegate, &ChatBubbleDelegate::linkActivated, this,
            &LiveChatMessageArea::linkActivated);
    connect(m_delegate, &ChatBubbleDelegate::attachmentActivated, this,
            &LiveChatMessageArea::attachmentActivated);
    connect(m_delegate, &ChatBubbleDelegate::reactionCornerActivated, this,
            &LiveChatMessageArea::reactionCornerActivated);
    // The list sits inside the seasonal background, so the holder is the stack's page, not the
    // list.
    m_listHolder = new SeasonalBackground(m_list, true, this);
    addWidget(m_listHolder);
    refresh();
}

QWidget *LiveChatMessageArea::buildEmptyView()
{
    auto *view = new QWidget(this);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *badge = new QLabel(view);
    QPixmap circle(QSize(80, 80) * 2);
    circle.setDevicePixelRatio(2);
    circle.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the label, as a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&circle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A faint black disc, alpha 18 of 255, lies two units below the white one, so only its
        // lower rim shows as a shadow.
        painter.setBrush(QColor(0, 0, 0, 18));
        painter.drawEllipse(QRectF(2, 4, 76, 76));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(2, 2, 76, 76));
        MaterialIcons::paint(painter, QRectF(22, 22, 36, 36), QStringLiteral("chat_bubble_outline"),
                             QColor(0x9E, 0x9E, 0x9E));
    }
    badge->setPixmap(circle);
    layout->addWidget(badge, 0, Qt::AlignCenter);
    // Both labels stay blank until retranslate() fills them.
    m_emptyTitle = new QLabel(view);
    QFont emptyFont = m_emptyTitle->font();
    emptyFont.setBold(true);
    emptyFont.setPixelSize(16);
    m_emptyTitle->setFont(emptyFont);
    m_emptyTitle->setStyleSheet(QStringLiteral("color: #616161;"));
    m_emptyText = new QLabel(view);
    m_emptyText->setStyleSheet(QStringLiteral("color: #666666;"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    layout->addWidget(m_emptyTitle);
    layout->addWidget(m_emptyText);
    layout->addStretch();
    return view;
}

void LiveChatMessageArea::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_emptyTitle->setText(texts->startConversation());
    m_emptyText->setText(texts->staffWillReply());
}

void LiveChatMessageArea::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void LiveChatMessageArea::refresh()
{
    // Loading wins over the rows: a reload hides messages that are already there. Only after it
    // does the row count choose between the notice and the list.
    setCurrentWidget(m_loading                  ? m_loadingPage
                     : m_model->rowCount() == 0 ? m_emptyView
                                                : m_listHolder);
}

bool LiveChatMessageArea::showsList() const
{
    return currentWidget() == m_listHolder;
}

void LiveChatMessageArea::repaintRows()
{
    // An item view paints its rows on the viewport, so that is the widget to update. This redraws
    // them without working out their sizes again.
    m_list->viewport()->update();
}

void LiveChatMessageArea::scrollToBottom()
{
    // After the new rows are laid out.
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires, not at the call, because the page may have changed in
        // between.
        if (!StillShown(this) || !showsList())
            return;
        QScrollBar *bar = m_list->verticalScrollBar();
        if (!Animations::enabled()) {
            m_list->scrollToBottom();
            return;
        }
        // No start value is set, so the movement begins at the bar's current position. The end is
        // the maximum at this moment; rows added during the 300 ms need another call.
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(300);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        // The animation deletes itself when it ends; as a child of the bar it also goes if the bar
        // is destroyed first.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
