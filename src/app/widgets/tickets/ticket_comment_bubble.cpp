#include "widgets/tickets/ticket_comment_bubble.h"

#include "l10n/app_localizations.h"
#include "utils/clock.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_relative_time.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kBubblePadding = 12;
const QColor ticketBubbleHintColor(0x54, 0x6E, 0x7A);

void ticketBubbleTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

bool TicketCommentBubble::isStaffRole(const QString &role)
{
    static const QStringList staff = {QStringLiteral("vorsitzer"), QStringLiteral("schatzmeister"),
                                      QStringLiteral("kassierer"),
                                      QStringLiteral("mitgliedergrunder")};
    return staff.contains(role);
}

TicketCommentBubble::TicketCommentBubble(TicketComment comment, QWidget *parent)
    : QWidget(parent)
    , m_comment(std::move(comment))
    , m_staff(isStaffRole(m_comment.userRole))
{
    const QColor bubbleColor = m_staff ? QColor(0xE3, 0xF2, 0xFD) : QColor(0xE8, 0xF5, 0xE9);
    const QColor avatarColor = m_staff ? QColor(0xBB, 0xDE, 0xFB) : QColor(0xC8, 0xE6, 0xC9);
    const QColor iconColor = m_staff ? QColor(0x19, 0x76, 0xD2) : QColor(0x38, 0x8E, 0x3C);
    const Qt::Alignment side = m_staff ? Qt::AlignLeading : Qt::AlignTrailing;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *avatar = new QLabel(this);
    avatar->setFixedSize(24, 24);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(avatarColor.name()));
    avatar->setPixmap(MaterialIcons::pixmap(
        m_staff ? QStringLiteral("support_agent") : QStringLiteral("person"), iconColor, 16, 2.0));
    m_name = PlainText::label(m_comment.userName, this);
    m_name->setFont(Theme::font(12.0 / 14.0, QFont::Bold));
    m_time = new QLabel(this);
    m_time->setFont(Theme::font(10.0 / 14.0));
    ticketBubbleTextColor(m_time, QColor(0x75, 0x75, 0x75));
    if (!m_staff)
        header->addStretch();
    header->addWidget(avatar);
    header->addWidget(m_name);
    header->addWidget(m_time);
    if (m_staff)
        header->addStretch();
    column->addLayout(header);

    m_bubble = new QFrame(this);
    m_bubble->setObjectName(QStringLiteral("ticketBubble"));
    m_bubble->setStyleSheet(QStringLiteral("#ticketBubble { background: %1; border-radius: 16px; }")
                                .arg(bubbleColor.name()));
    auto *inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(kBubblePadding, 10, kBubblePadding, 10);
    inside->setSpacing(6);
    m_text = PlainText::label(QString(), m_bubble);
    m_text->setWordWrap(true);
    ticketBubbleTextColor(m_text, QColor(0x21, 0x21, 0x21));
    inside->addWidget(m_text);
    if (m_comment.isTranslated) {
        m_hint = new QWidget(m_bubble);
        auto *hintRow = new QHBoxLayout(m_hint);
        hintRow->setContentsMargins(0, 0, 0, 0);
        hintRow->setSpacing(4);
        auto *icon = new QLabel(m_hint);
        icon->setPixmap(
            MaterialIcons::pixmap(QStringLiteral("translate"), ticketBubbleHintColor, 14, 2.0));
        hintRow->addWidget(icon);
        m_hintText = new QLabel(m_hint);
        m_hintText->setFont(Theme::font(11.0 / 14.0));
        ticketBubbleTextColor(m_hintText, ticketBubbleHintColor);
        hintRow->addWidget(m_hintText);
        hintRow->addStretch();
        inside->addWidget(m_hint);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    auto *bubbleRow = new QHBoxLayout;
    bubbleRow->setContentsMargins(0, 0, 0, 0);
    if (!m_staff)
        bubbleRow->addStretch();
    bubbleRow->addWidget(m_bubble, 0, side);
    if (m_staff)
        bubbleRow->addStretch();
    column->addLayout(bubbleRow);

    updateText();
    retranslate();
}

QString TicketCommentBubble::shownText() const
{
    if (m_showsOriginal)
        return m_comment.originalComment.value_or(m_comment.comment);
    return m_comment.comment;
}

QString TicketCommentBubble::hintText() const
{
    return m_hintText ? m_hintText->text() : QString();
}

QString TicketCommentBubble::timeText() const
{
    return m_time->text();
}

void TicketCommentBubble::setShowsOriginal(bool showsOriginal)
{
    if (showsOriginal == m_showsOriginal)
        return;
    m_showsOriginal = showsOriginal;
    updateText();
    retranslate();
}

void TicketCommentBubble::setMaximumBubbleWidth(int width)
{
    m_maximumBubbleWidth = qMax(80, width);
    fitText();
}

void TicketCommentBubble::updateText()
{
    PlainText::set(m_text, shownText());
    fitText();
}

void TicketCommentBubble::fitText()
{
    // A wrapped label asks for a narrow width of its own; give it the width its longest line
    // needs, up to the bubble's limit, so short comments make small bubbles and long ones wrap at
    // the limit.
    const QFontMetrics metrics(m_text->font());
    int natural = 0;
    for (const QString &line : m_text->text().split(QLatin1Char('\n')))
        natural = qMax(natural, metrics.horizontalAdvance(line) + 2);
    const int inner = m_maximumBubbleWidth - 2 * kBubblePadding;
    int width = qMin(natural, inner);
    if (m_hintText)
        width = qMax(width, qMin(inner, m_hintText->sizeHint().width() + 20));
    m_text->setFixedWidth(qMax(16, width));
}

void TicketCommentBubble::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_time->setText(TicketRelativeTime::text(m_comment.createdAt, Clock::now(), texts));
    if (m_hintText && texts) {
        m_hintText->setText(m_showsOriginal ? texts->originalTapTranslation()
                                            : texts->translatedTapOriginal());
        // Arabic script has no italic; its fallback fonts would draw empty boxes.
        QFont hint = m_hintText->font();
        hint.setItalic(layoutDirection() == Qt::LeftToRight);
        m_hintText->setFont(hint);
    }
    setAccessibleName(m_comment.userName + QStringLiteral(": ") + shownText());
    setAccessibleDescription(hintText());
    fitText();
}

void TicketCommentBubble::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_comment.isTranslated && event->button() == Qt::LeftButton
        && m_bubble->geometry().contains(event->position().toPoint())) {
        Q_EMIT toggleRequested(m_comment.id);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TicketCommentBubble::keyPressEvent(QKeyEvent *event)
{
    if (m_comment.isTranslated
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        Q_EMIT toggleRequested(m_comment.id);
        return;
    }
    QWidget::keyPressEvent(event);
}
