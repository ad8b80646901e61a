#include "widgets/chat/anonymous_chat_bubble.h"

#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QRgb anonBubbleStaffText = 0xFF0D47A1;
constexpr QRgb anonBubbleVisitor = 0xFF1E88E5;
constexpr int anonBubblePaddingX = 14;

} // namespace

AnonymousChatBubble::AnonymousChatBubble(const ChatMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_id(message.id)
    , m_admin(message.isAdmin)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    const Qt::Alignment side = m_admin ? Qt::AlignLeading : Qt::AlignTrailing;
    if (m_admin && !message.senderName.isEmpty()) {
        m_name = new QLabel(message.senderName);
        m_name->setTextFormat(Qt::PlainText);
        m_name->setFont(Theme::font(0.85, QFont::DemiBold));
        m_name->setStyleSheet(QStringLiteral("color: #546E7A;"));
        column->addWidget(m_name, 0, side);
    }
    m_text = new QLabel(message.message);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(Theme::font(1.0));
    m_text->setAccessibleName(message.message);
    const QColor background = m_admin ? QColor(Qt::white) : QColor(anonBubbleVisitor);
    const QColor foreground = m_admin ? QColor(anonBubbleStaffText) : QColor(Qt::white);
    m_text->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 16px;"
                                         " padding: 10px %3px; }")
                              .arg(background.name(), foreground.name())
                              .arg(anonBubblePaddingX));
    column->addWidget(m_text, 0, side);
    m_time = new QLabel(formatTime(message.createdAt));
    m_time->setTextFormat(Qt::PlainText);
    m_time->setFont(Theme::font(0.75));
    m_time->setStyleSheet(QStringLiteral("color: #546E7A;"));
    column->addWidget(m_time, 0, side);
    if (m_admin) {
        row->addLayout(column);
        row->addStretch(1);
    } else {
        row->addStretch(1);
        row->addLayout(column);
    }
}

void AnonymousChatBubble::setMaximumBubbleWidth(int width)
{
    // As wide as the text needs, up to the share of the page a bubble may take: a wrapped label
    // left to itself prefers a narrow column and breaks short messages early. The narrowest
    // width that keeps the text on as few lines as the full share does.
    const int most = qMax(80, width);
    const int lines = m_text->heightForWidth(most);
    int tooNarrow = 2 * anonBubblePaddingX;
    int fits = most;
    while (fits - tooNarrow > 1) {
        const int middle = (tooNarrow + fits) / 2;
        if (m_text->heightForWidth(middle) <= lines)
            fits = middle;
        else
            tooNarrow = middle;
    }
    m_text->setFixedWidth(fits);
}

QString AnonymousChatBubble::text() const
{
    return m_text->text();
}

QString AnonymousChatBubble::timeText() const
{
    return m_time->text();
}

QString AnonymousChatBubble::senderText() const
{
    return m_name ? m_name->text() : QString();
}

QString AnonymousChatBubble::formatTime(const QDateTime &createdAt)
{
    return createdAt.time().toString(QStringLiteral("HH:mm"));
}
