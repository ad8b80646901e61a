#include "widgets/tickets/ticket_details_tab.h"

#include "l10n/app_localizations.h"
#include "services/tickets/ticket_codes.h"
#include "utils/clock.h"
#include "widgets/kit/flow_layout.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_relative_time.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor ticketDetailsHintColor(0x54, 0x6E, 0x7A);
const QColor ticketDetailsGrey(0x75, 0x75, 0x75);

void ticketDetailsTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel *ticketDetailsIcon(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(MaterialIcons::pixmap(name, color, size, 2.0));
    icon->setFixedSize(size, size);
    icon->setScaledContents(true);
    return icon;
}

} // namespace

TicketDetailsTab::TicketDetailsTab(Ticket ticket, QWidget *parent)
    : QWidget(parent)
    , m_ticket(std::move(ticket))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *subjectRow = new QHBoxLayout;
    subjectRow->setSpacing(8);
    m_subject = PlainText::label(QString(), content);
    m_subject->setFont(Theme::font(20.0 / 14.0, QFont::Bold));
    m_subject->setWordWrap(true);
    m_subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    subjectRow->addWidget(m_subject);
    m_subjectMark =
        ticketDetailsIcon(QStringLiteral("translate"), ticketDetailsHintColor, 18, content);
    subjectRow->addWidget(m_subjectMark, 0, Qt::AlignTop);
    subjectRow->addStretch();
    column->addLayout(subjectRow);

    auto *chips = new QWidget(content);
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    m_priority = new Pill(QString(), chips);
    QColor priorityTint = TicketCodes::priorityColor(m_ticket.priority);
    priorityTint.setAlpha(30);
    m_priority->setColors(priorityTint, TicketCodes::priorityColor(m_ticket.priority));
    flow->addWidget(m_priority);
    m_category = new Pill(m_ticket.categoryName.value_or(QString()), chips);
    m_category->setIconName(QStringLiteral("category"));
    m_category->setColors(QColor(0xE3, 0xF2, 0xFD), QColor(0x0D, 0x47, 0xA1));
    m_category->setVisible(m_ticket.categoryName.has_value());
    flow->addWidget(m_category);
    // The chips sit at the start of their line, not centred as FlowLayout centres them.
    auto *chipsRow = new QHBoxLayout;
    chipsRow->addWidget(chips);
    chipsRow->addStretch();
    column->addLayout(chipsRow);

    auto *messageHead = new QHBoxLayout;
    m_yourMessage = new QLabel(content);
    m_yourMessage->setFont(Theme::font(1.0, QFont::Bold));
    messageHead->addWidget(m_yourMessage, 1);
    m_switch = new QPushButton(content);
    m_switch->setFlat(true);
    m_switch->setCursor(Qt::PointingHandCursor);
    m_switch->setIcon(MaterialIcons::icon(QStringLiteral("translate"), ticketDetailsHintColor, 16));
    m_switch->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 6px; "
                                           "color: #546E7A; }"));
    connect(m_switch, &QPushButton::clicked, this, &TicketDetailsTab::showOriginalToggled);
    messageHead->addWidget(m_switch);
    column->addLayout(messageHead);

    auto *box = new QFrame(content);
    box->setObjectName(QStringLiteral("ticketMessageBox"));
    box->setStyleSheet(QStringLiteral("#ticketMessageBox { background: #F5F5F5; "
                                      "border-radius: 8px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->setSpacing(8);
    m_message = PlainText::label(QString(), box);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxColumn->addWidget(m_message);
    m_hint = new QLabel(box);
    m_hint->setFont(Theme::font(12.0 / 14.0));
    ticketDetailsTextColor(m_hint, ticketDetailsHintColor);
    boxColumn->addWidget(m_hint);
    column->addWidget(box);

    m_created = addInfoRow(column, QStringLiteral("schedule"));
    m_updated = addInfoRow(column, QStringLiteral("update"));
    m_handler = addInfoRow(column, QStringLiteral("person"));
    m_done = addInfoRow(column, QStringLiteral("check_circle"));
    column->addStretch();
    scroll->setWidget(content);

    refresh();
}

QLabel *TicketDetailsTab::addInfoRow(QVBoxLayout *column, const QString &icon)
{
    auto *row = new QWidget(column->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(ticketDetailsIcon(icon, ticketDetailsGrey, 18, row));
    auto *label = PlainText::label(QString(), row);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    column->addWidget(row);
    return label;
}

void TicketDetailsTab::setTranslation(std::optional<TicketTranslation> translation)
{
    m_translation = std::move(translation);
    refresh();
}

void TicketDetailsTab::setShowOriginal(bool showOriginal)
{
    m_showOriginal = showOriginal;
    refresh();
}

void TicketDetailsTab::fitSubject()
{
    // The mark follows the subject's text: the label is as wide as its longest line, up to the
    // room there is, and wraps beyond it.
    const int room = width() - 32 - (m_subjectMark->isHidden() ? 0 : 26) - 8;
    const QFontMetrics metrics(m_subject->font());
    int natural = 0;
    for (const QString &line : m_subject->text().split(QLatin1Char('\n')))
        natural = qMax(natural, metrics.horizontalAdvance(line) + 2);
    m_subject->setFixedWidth(qMax(40, qMin(natural, room)));
}

void TicketDetailsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitSubject();
}

void TicketDetailsTab::refresh()
{
    PlainText::set(m_subject, m_translation ? m_translation->subject : m_ticket.subject);
    const bool subjectTranslated = m_translation && m_translation->subjectIsTranslated;
    m_subjectMark->setVisible(subjectTranslated);
    PlainText::setToolTip(m_subjectMark, subjectTranslated
                                             ? m_translation->originalSubject.value_or(QString())
                                             : QString());

    std::optional<QString> message;
    if (m_translation)
        message = m_showOriginal ? m_translation->originalMessage
                                 : std::optional<QString>(m_translation->message);
    PlainText::set(m_message, message.value_or(m_ticket.message));
    const bool messageTranslated = m_translation && m_translation->messageIsTranslated;
    m_switch->setVisible(messageTranslated);
    m_hint->setVisible(messageTranslated);

    m_updated->parentWidget()->setVisible(m_ticket.updatedAt.has_value());
    m_handler->parentWidget()->setVisible(m_ticket.adminName.has_value());
    m_done->parentWidget()->setVisible(m_ticket.closedAt.has_value());
    fitSubject();
    retranslate();
}

void TicketDetailsTab::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_priority->setText(texts->priorityLabel()
                        + TicketCodes::priorityLabel(m_ticket.priority, texts));
    m_yourMessage->setText(texts->yourMessage());
    m_switch->setText(m_showOriginal ? texts->translation() : texts->original());
    m_switch->setAccessibleName(m_switch->text());
    m_hint->setText(m_showOriginal ? texts->originalText() : texts->autoTranslated());
    // Arabic script has no italic; its fallback fonts would draw empty boxes.
    QFont hint = m_hint->font();
    hint.setItalic(layoutDirection() == Qt::LeftToRight);
    m_hint->setFont(hint);

    const QDateTime now = Clock::now();
    const auto line = [](const QString &label, const QString &value) {
        return label + QStringLiteral(": ") + value;
    };
    PlainText::set(m_created, line(texts->createdLabel(),
                                   TicketRelativeTime::text(m_ticket.createdAt, now, texts)));
    if (m_ticket.updatedAt) {
        PlainText::set(m_updated, line(texts->updatedLabel(),
                                       TicketRelativeTime::text(*m_ticket.updatedAt, now, texts)));
    }
    if (m_ticket.adminName)
        PlainText::set(m_handler, line(texts->handlerLabel(), *m_ticket.adminName));
    if (m_ticket.closedAt) {
        PlainText::set(m_done, line(texts->doneLabel(),
                                    TicketRelativeTime::text(*m_ticket.closedAt, now, texts)));
    }
}

QString TicketDetailsTab::subjectText() const
{
    return m_subject->text();
}

bool TicketDetailsTab::showsSubjectMark() const
{
    return !m_subjectMark->isHidden();
}

QString TicketDetailsTab::subjectMarkToolTip() const
{
    return m_subjectMark->toolTip();
}

QString TicketDetailsTab::messageText() const
{
    return m_message->text();
}

bool TicketDetailsTab::showsSwitch() const
{
    return !m_switch->isHidden();
}

bool TicketDetailsTab::showsHint() const
{
    return !m_hint->isHidden();
}

QString TicketDetailsTab::hintText() const
{
    return m_hint->text();
}

QString TicketDetailsTab::priorityText() const
{
    return m_priority->text();
}

bool TicketDetailsTab::showsCategory() const
{
    return !m_category->isHidden();
}

QStringList TicketDetailsTab::infoLines() const
{
    QStringList lines;
    for (QLabel *label : {m_created, m_updated, m_handler, m_done}) {
        if (!label->parentWidget()->isHidden())
            lines.append(label->text());
    }
    return lines;
}
