#include "widgets/tickets/ticket_comments_tab.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_comment_bubble.h"
#include "widgets/tickets/ticket_empty_face.h"
#include "widgets/tickets/ticket_reply_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSendSize = 44;

} // namespace

TicketCommentsTab::TicketCommentsTab(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_faces = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_faces);
    m_scroll->setObjectName(QStringLiteral("ticketComments"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(4, 8, 4, 8);
    m_listLayout->setSpacing(4);
    m_listLayout->addStretch();
    m_scroll->setWidget(m_listContent);
    m_faces->addWidget(m_scroll);
    m_empty = new TicketEmptyFace(QStringLiteral("chat_bubble_outline"), this);
    m_faces->addWidget(m_empty);

    m_state = new LoadStateView(m_faces, this);
    connect(m_state, &LoadStateView::retryRequested, this, &TicketCommentsTab::retryRequested);
    column->addWidget(m_state, 1);
    column->addWidget(buildReplyBar());
    retranslate();
}

QWidget *TicketCommentsTab::buildReplyBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ticketReplyBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#ticketReplyBar { background: white; "
                                      "border-top: 1px solid #E0E0E0; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_reply = new TicketReplyField(bar);
    connect(m_reply, &TicketReplyField::attachRequested, this, &TicketCommentsTab::attachRequested);
    row->addWidget(m_reply, 1, Qt::AlignBottom);

    m_send = new QToolButton(bar);
    m_send->setObjectName(QStringLiteral("ticketSend"));
    m_send->setFixedSize(kSendSize, kSendSize);
    m_send->setIconSize(QSize(22, 22));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(
        QStringLiteral("#ticketSend { background: #1976D2; border: none; border-radius: 22px; }"
                       "#ticketSend:hover { background: #1565C0; }"
                       "#ticketSend:disabled { background: #64A0DC; }"));
    m_send->setIcon(sendIcon());
    connect(m_send, &QToolButton::clicked, this, &TicketCommentsTab::sendRequested);
    m_sendRing = new ProgressRing(20, m_send);
    m_sendRing->setColor(Qt::white);
    m_sendRing->move((kSendSize - 20) / 2, (kSendSize - 20) / 2);
    m_sendRing->hide();
    row->addWidget(m_send, 0, Qt::AlignBottom);
    return bar;
}

QIcon TicketCommentsTab::sendIcon() const
{
    return MaterialIcons::icon(QStringLiteral("send"), Qt::white, 22,
                               layoutDirection() == Qt::RightToLeft);
}

void TicketCommentsTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange && !m_sending)
        m_send->setIcon(sendIcon());
}

void TicketCommentsTab::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_empty->setTexts(texts->noRepliesYet(), texts->waitingForSupport());
    m_reply->setPlaceholderText(texts->writeReply());
    m_reply->setAccessibleName(texts->writeReply());
    m_reply->setAttachToolTip(texts->attachFile());
    m_send->setToolTip(texts->ticketSendReply());
    m_send->setAccessibleName(texts->ticketSendReply());
}

void TicketCommentsTab::showLoading()
{
    m_state->showLoading();
}

void TicketCommentsTab::showFailed()
{
    m_state->showLoadFailed();
}

int TicketCommentsTab::maximumBubbleWidth() const
{
    // The page fills the window: three quarters of its width.
    return int(width() * 0.75);
}

void TicketCommentsTab::setComments(const QList<TicketComment> &comments,
                                    const QSet<qint64> &untranslated)
{
    qDeleteAll(m_bubbles);
    m_bubbles.clear();
    const int maximum = maximumBubbleWidth();
    for (const TicketComment &comment : comments) {
        auto *bubble = new TicketCommentBubble(comment, m_listContent);
        bubble->setShowsOriginal(comment.isTranslated && untranslated.contains(comment.id));
        bubble->setMaximumBubbleWidth(maximum);
        connect(bubble, &TicketCommentBubble::toggleRequested, this,
                &TicketCommentsTab::toggleRequested);
        m_listLayout->insertWidget(m_listLayout->count() - 1, bubble);
        m_bubbles.append(bubble);
    }
    m_faces->setCurrentWidget(m_bubbles.isEmpty() ? m_empty : static_cast<QWidget *>(m_scroll));
    m_state->showContent();
}

void TicketCommentsTab::setShowsOriginal(qint64 commentId, bool showsOriginal)
{
    for (TicketCommentBubble *bubble : std::as_const(m_bubbles)) {
        if (bubble->comment().id == commentId && bubble->comment().isTranslated)
            bubble->setShowsOriginal(showsOriginal);
    }
}

void TicketCommentsTab::setSending(bool sending)
{
    m_sending = sending;
    m_send->setEnabled(!sending);
    m_send->setIcon(sending ? QIcon() : sendIcon());
    m_sendRing->setVisible(sending);
}

void TicketCommentsTab::scrollToEnd()
{
    // The bubbles just added must be laid out before the end is known.
    m_listLayout->activate();
    QApplication::sendPostedEvents(m_listContent, QEvent::LayoutRequest);
    QApplication::sendPostedEvents(m_scroll, QEvent::LayoutRequest);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (!Animations::enabled()) {
        bar->setValue(bar->maximum());
        return;
    }
    auto *slide = new QPropertyAnimation(bar, "value", bar);
    slide->setDuration(300);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(bar->value());
    slide->setEndValue(bar->maximum());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

TicketCommentsTab::Face TicketCommentsTab::face() const
{
    switch (m_state->state()) {
    case LoadStateView::State::Loading:
        return Face::Loading;
    case LoadStateView::State::Error:
        return Face::Error;
    case LoadStateView::State::Content:
        break;
    }
    return m_faces->currentWidget() == m_empty ? Face::Empty : Face::Comments;
}

void TicketCommentsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int maximum = maximumBubbleWidth();
    for (TicketCommentBubble *bubble : std::as_const(m_bubbles))
        bubble->setMaximumBubbleWidth(maximum);
}
