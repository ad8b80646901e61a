#include "widgets/tickets/ticket_details_header.h"

#include "l10n/app_localizations.h"
#include "services/tickets/ticket_codes.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_tab_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const ticketHeaderTabIcons[] = {"chat_bubble_outline", "folder", "info_outline"};

} // namespace

TicketDetailsHeader::TicketDetailsHeader(Ticket ticket, QWidget *parent)
    : QWidget(parent)
    , m_ticket(std::move(ticket))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setMinimumHeight(64);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    m_close = MaterialIcons::toolButton(QStringLiteral("close"), QString(),
                                        QColor(0x21, 0x21, 0x21), bar, 24);
    connect(m_close, &QToolButton::clicked, this, &TicketDetailsHeader::closeRequested);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(bar);
    m_title->setFont(Theme::font(18.0 / 14.0, QFont::Bold));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setText(QStringLiteral("Ticket #") + QString::number(m_ticket.id));
    titles->addWidget(m_title);
    m_status = PlainText::label(QString(), bar);
    m_status->setFont(Theme::font(12.0 / 14.0, QFont::Bold));
    m_status->setAlignment(Qt::AlignHCenter);
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, TicketCodes::statusColor(m_ticket.status));
    m_status->setPalette(statusPalette);
    titles->addWidget(m_status);
    row->addLayout(titles, 1);
    // Balances the close control so the title stays centred over the whole width.
    row->addSpacing(m_close->sizeHint().width());
    column->addWidget(bar);

    m_tabs = new TicketTabBar(this);
    for (int i = 0; i < 3; ++i) {
        m_tabs->addTab(QString());
        m_tabs->setTabIconName(i, QString::fromLatin1(ticketHeaderTabIcons[i]));
    }
    column->addWidget(m_tabs);

    retranslate();
}

QString TicketDetailsHeader::titleText() const
{
    return m_title->text();
}

QString TicketDetailsHeader::statusText() const
{
    return m_status->text();
}

QColor TicketDetailsHeader::tint() const
{
    QColor color = TicketCodes::statusColor(m_ticket.status);
    color.setAlpha(50);
    return color;
}

void TicketDetailsHeader::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_status->setText(TicketCodes::statusLabel(m_ticket.status, texts));
    if (!texts)
        return;
    MaterialIcons::setToolTip(m_close, texts->close());
    m_tabs->setTabText(CommentsTab, texts->comments());
    m_tabs->setTabText(DocumentsTab, texts->documents());
    m_tabs->setTabText(DetailsTab, texts->details());
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setAccessibleTabName(i, m_tabs->tabText(i));
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_status->text());
}

void TicketDetailsHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(rect(), tint());
}
