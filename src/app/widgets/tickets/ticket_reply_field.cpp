#include "widgets/tickets/ticket_reply_field.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QToolButton>

namespace {
constexpr int kAttachSize = 36;
constexpr int kFieldPaddingV = 8;
constexpr int kFieldPaddingStart = 14;
} // namespace

TicketReplyField::TicketReplyField(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Theme::font(1.0));
    setFrameShape(QFrame::NoFrame);
    setObjectName(QStringLiteral("ticketReplyField"));
    setStyleSheet(
        QStringLiteral("#ticketReplyField { background: white; border: 1px solid #BDBDBD; "
                       "border-radius: 20px; }"
                       "#ticketReplyField:focus { border: 2px solid #1976D2; }"));
    document()->setDocumentMargin(2);

    m_attach = MaterialIcons::toolButton(QStringLiteral("attach_file"), QString(),
                                         QColor(0x75, 0x75, 0x75), this, 22);
    m_attach->setFixedSize(kAttachSize, kAttachSize);
    m_attach->setCursor(Qt::PointingHandCursor);
    connect(m_attach, &QToolButton::clicked, this, &TicketReplyField::attachRequested);

    connect(this, &QTextEdit::textChanged, this, &TicketReplyField::enforceLimit);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { setFixedHeight(heightForText()); });
    placeAttach();
    setFixedHeight(heightForText());
}

int TicketReplyField::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

void TicketReplyField::setAttachToolTip(const QString &tooltip)
{
    MaterialIcons::setToolTip(m_attach, tooltip);
}

void TicketReplyField::enforceLimit()
{
    if (m_trimming)
        return;
    const int excess = characterCount(toPlainText()) - maxLength;
    if (excess <= 0)
        return;
    // Cut what went beyond the limit just before the cursor: where it was typed or pasted.
    m_trimming = true;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    for (int i = 0; i < excess && cursor.position() > 0; ++i)
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // A cursor at the start (text set from outside) cuts from the end instead.
    const int left = characterCount(toPlainText()) - maxLength;
    if (left > 0) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        for (int i = 0; i < left; ++i)
            end.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        end.removeSelectedText();
    }
    setTextCursor(cursor);
    m_trimming = false;
}

int TicketReplyField::heightForText() const
{
    const int lineHeight = fontMetrics().lineSpacing();
    const int textHeight = qMax(lineHeight, int(document()->size().height()) - 4);
    return qMax(kAttachSize + 4, textHeight + 2 * kFieldPaddingV + 4);
}

QSize TicketReplyField::sizeHint() const
{
    return QSize(200, heightForText());
}

QSize TicketReplyField::minimumSizeHint() const
{
    return QSize(80, heightForText());
}

void TicketReplyField::placeAttach()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Room for the button at the end of every line.
    const int start = kFieldPaddingStart;
    const int end = kAttachSize + 6;
    setViewportMargins(rtl ? end : start, kFieldPaddingV, rtl ? start : end, kFieldPaddingV);
    const int x = rtl ? 4 : width() - kAttachSize - 4;
    m_attach->move(x, height() - kAttachSize - 2);
}

void TicketReplyField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    placeAttach();
}

void TicketReplyField::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeAttach();
}
