#include "widgets/tickets/ticket_attachment_row.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_file_type.h"
#include "widgets/tickets/ticket_relative_time.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int kAttachmentRowHeight = 72;
constexpr int kAttachmentAvatar = 40;
} // namespace

TicketAttachmentRow::TicketAttachmentRow(TicketAttachment attachment, QWidget *parent)
    : QAbstractButton(parent)
    , m_attachment(std::move(attachment))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(m_attachment.originalFilename);
    setAccessibleName(m_attachment.originalFilename);
    setAccessibleDescription(detailText());
}

QString TicketAttachmentRow::detailText() const
{
    return TicketFileType::of(m_attachment.originalFilename).extensionText + QStringLiteral(" · ")
           + m_attachment.filesizeDisplay() + QStringLiteral(" · ")
           + TicketRelativeTime::dateAndTime(m_attachment.uploadedAt);
}

QSize TicketAttachmentRow::sizeHint() const
{
    return QSize(320, kAttachmentRowHeight);
}

QSize TicketAttachmentRow::minimumSizeHint() const
{
    return QSize(160, kAttachmentRowHeight);
}

void TicketAttachmentRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection direction = layoutDirection();
    const QRect all = rect();
    if (underMouse() || isDown())
        painter.fillRect(all, QColor(0, 0, 0, isDown() ? 20 : 10));

    const TicketFileType type = TicketFileType::of(m_attachment.originalFilename);
    const QRect avatar = QStyle::visualRect(
        direction, all,
        QRect(16, (height() - kAttachmentAvatar) / 2, kAttachmentAvatar, kAttachmentAvatar));
    QColor tint = type.color;
    tint.setAlpha(30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(avatar);
    MaterialIcons::paint(painter, QRectF(avatar).adjusted(9, 9, -9, -9), type.icon, type.color);

    const QRect download =
        QStyle::visualRect(direction, all, QRect(width() - 16 - 24, (height() - 24) / 2, 24, 24));
    MaterialIcons::paint(painter, download, QStringLiteral("download"), QColor(0x19, 0x76, 0xD2));

    const int textLeft = 16 + kAttachmentAvatar + 16;
    const int textWidth = qMax(0, width() - textLeft - 16 - 24 - 12);
    const Qt::Alignment horizontal = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const QFont nameFont = Theme::font(1.0, QFont::Bold);
    const QFont detailFont = Theme::font(12.0 / 14.0);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const int block = nameMetrics.height() + 4 + detailMetrics.height();
    const int top = (height() - block) / 2;
    painter.setFont(nameFont);
    painter.setPen(QColor(0x21, 0x21, 0x21));
    painter.drawText(
        QStyle::visualRect(direction, all, QRect(textLeft, top, textWidth, nameMetrics.height())),
        horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
        nameMetrics.elidedText(m_attachment.originalFilename, Qt::ElideRight, textWidth));
    painter.setFont(detailFont);
    painter.setPen(QColor(0x75, 0x75, 0x75));
    painter.drawText(QStyle::visualRect(direction, all,
                                        QRect(textLeft, top + nameMetrics.height() + 4, textWidth,
                                              detailMetrics.height())),
                     horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                     detailMetrics.elidedText(detailText(), Qt::ElideRight, textWidth));

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::scheme().primary, 2.0));
        painter.drawRect(QRectF(all).adjusted(1, 1, -1, -1));
    }
}
