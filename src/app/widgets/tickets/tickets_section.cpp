#include "widgets/tickets/tickets_section.h"

#include "l10n/app_localizations.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/pull_to_reload.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/show_ticket_details_dialog.h"
#include "widgets/tickets/ticket_calls.h"
#include "widgets/tickets/ticket_card_delegate.h"
#include "widgets/tickets/ticket_filter_chip.h"
#include "widgets/tickets/ticket_list_model.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

struct TicketFilterRow
{
    const char *code;
    // Fixed German words in every language.
    const char *label;
    const char *icon;
    QRgb color;
};

const TicketFilterRow ticketFilterRows[] = {
    {"all", "Alle", "list", 0xFF607D8B},
    {"open", "Offen", "fiber_new", 0xFFFF9800},
    {"in_progress", "In Bearbeitung", "autorenew", 0xFF9C27B0},
    {"waiting_member", "Warten auf mich", "person", 0xFF2196F3},
    {"done", "Erledigt", "check_circle", 0xFF4CAF50},
};

void ticketsSectionTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QCoro::Task<std::optional<TicketListResponse>> ticketsSectionLoad(QString mitgliedernummer)
{
    // The ticket client answers failures with nothing (and has said why on the console).
    co_return co_await TicketCalls::instance().getMyTickets(std::move(mitgliedernummer));
}

} // namespace

TicketsSection::TicketsSection(QString mitgliedernummer, QWidget *parent)
    : QWidget(parent)
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_model(new TicketListModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildHeader());
    layout->addWidget(buildChips());

    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(buildErrorLine());
    m_faces = new QStackedWidget(content);
    m_list = new QListView(m_faces);
    m_list->setObjectName(QStringLiteral("ticketList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TicketCardDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->installEventFilter(this);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { openRow(index.row()); });
    m_faces->addWidget(m_list);
    m_faces->addWidget(buildEmptyState());
    m_blank = new QWidget(m_faces);
    m_faces->addWidget(m_blank);
    contentLayout->addWidget(m_faces, 1);

    m_state = new LoadStateView(content, this);
    connect(m_state, &LoadStateView::retryRequested, this, &TicketsSection::reload);
    layout->addWidget(m_state, 1);

    auto *pull = new PullToReload(m_list);
    connect(pull, &PullToReload::reloadRequested, this, &TicketsSection::reload);

    m_pollTimer = AppTimer::create(this);
    connect(m_pollTimer, &AppTimer::timeout, this, &TicketsSection::pollTick);

    retranslate();
    refresh();
}

QWidget *TicketsSection::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    auto *icon = new QLabel(header);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("confirmation_number"),
                                          QColor::fromRgb(Theme::accentBlue), 32, 2.0));
    icon->setFixedSize(32, 32);
    icon->setScaledContents(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(header);
    m_title->setFont(Theme::font(22.0 / 14.0, QFont::Bold));
    m_title->setWordWrap(true);
    m_title->setAccessibleName(QString());
    texts->addWidget(m_title);
    m_subtitle = new QLabel(header);
    m_subtitle->setWordWrap(true);
    ticketsSectionTextColor(m_subtitle, QColor::fromRgb(Theme::mutedText));
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    return header;
}

QWidget *TicketsSection::buildChips()
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // A slim bar: it only hints that more chips lie beside the window's edge.
    scroll->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0 16px; }"
        "QScrollBar::handle:horizontal { background: #BDBDBD; border-radius: 3px; "
        "min-width: 32px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
    auto *strip = new QWidget(scroll);
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 2, 16, 2);
    row->setSpacing(8);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const TicketFilterRow &filter : ticketFilterRows) {
        auto *chip = new TicketFilterChip(
            QString::fromLatin1(filter.code), QString::fromUtf8(filter.label),
            QString::fromLatin1(filter.icon), QColor::fromRgb(filter.color), strip);
        group->addButton(chip);
        row->addWidget(chip);
        m_chips.append(chip);
        connect(chip, &TicketFilterChip::clicked, this,
                [this, code = chip->code()] { setFilter(code); });
    }
    row->addStretch();
    m_chips.first()->setChecked(true);
    scroll->setWidget(strip);
    // Room for the scroll bar a narrow window needs, so it never covers the chips; the wheel
    // scrolls the row sideways.
    scroll->setFixedHeight(strip->sizeHint().height()
                           + scroll->horizontalScrollBar()->sizeHint().height() + 2);
    scroll->viewport()->installEventFilter(this);
    m_chipScroll = scroll;
    return scroll;
}

QWidget *TicketsSection::buildErrorLine()
{
    m_errorLine = new QWidget(this);
    m_errorLine->setObjectName(QStringLiteral("ticketsErrorLine"));
    auto *row = new QHBoxLayout(m_errorLine);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(8);
    auto *icon = new QLabel(m_errorLine);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("error_outline"),
                                          QColor::fromRgb(Theme::errorRed), 20, 2.0));
    icon->setFixedSize(20, 20);
    icon->setScaledContents(true);
    row->addWidget(icon);
    m_errorLineText = new QLabel(m_errorLine);
    // The red of errors in a deeper shade: small text on the light ground.
    ticketsSectionTextColor(m_errorLineText, QColor(0xC6, 0x28, 0x28));
    row->addWidget(m_errorLineText, 1);
    m_errorLineRetry = new QPushButton(m_errorLine);
    Theme::styleButton(m_errorLineRetry, Theme::ButtonRole::Text);
    m_errorLineRetry->setIcon(
        MaterialIcons::icon(QStringLiteral("refresh"), QColor::fromRgb(Theme::accentBlue), 18));
    connect(m_errorLineRetry, &QPushButton::clicked, this, &TicketsSection::reload);
    row->addWidget(m_errorLineRetry);
    m_errorLine->hide();
    return m_errorLine;
}

QWidget *TicketsSection::buildEmptyState()
{
    m_empty = new QWidget(this);
    auto *column = new QVBoxLayout(m_empty);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch();
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("check_circle"), QColor(0x4C, 0xAF, 0x50), 80, 2.0));
    icon->setFixedSize(80, 80);
    icon->setScaledContents(true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setFont(Theme::font(20.0 / 14.0, QFont::Bold));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyTitle->setWordWrap(true);
    column->addWidget(m_emptyTitle);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setAlignment(Qt::AlignHCenter);
    m_emptyText->setWordWrap(true);
    ticketsSectionTextColor(m_emptyText, QColor::fromRgb(Theme::mutedText));
    column->addWidget(m_emptyText);
    column->addStretch();
    return m_empty;
}

void TicketsSection::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(texts->reportProblems());
    m_subtitle->setText(texts->weRespondIn24Hours());
    m_emptyTitle->setText(texts->everythingOk());
    m_emptyText->setText(texts->haveProblemWeHelp());
    m_errorLineText->setText(texts->errorLoading());
    m_errorLineRetry->setText(texts->retry());
    m_list->setAccessibleName(texts->reportProblems());
    // Status labels are drawn from the catalogue.
    m_list->viewport()->update();
}

void TicketsSection::startPolling()
{
    m_pollTimer->start(pollInterval);
    reload();
}

void TicketsSection::stopPolling()
{
    m_pollTimer->stop();
}

bool TicketsSection::isPolling() const
{
    return m_pollTimer->isActive();
}

void TicketsSection::pollTick()
{
    // A poll never runs beside the previous request.
    if (m_loadInFlight)
        return;
    detach(loadTickets(), "DASH");
}

void TicketsSection::reload()
{
    detach(loadTickets(), "DASH");
}

QCoro::Task<> TicketsSection::loadTickets()
{
    if (m_loadInFlight) {
        m_reloadQueued = true;
        co_return;
    }
    StillShown shown(this);
    m_loadInFlight = true;
    do {
        m_reloadQueued = false;
        m_loading = true;
        refresh();
        const std::optional<TicketListResponse> answer =
            co_await ticketsSectionLoad(m_mitgliedernummer);
        if (!shown)
            co_return;
        m_loading = false;
        m_lastLoadFailed = !answer;
        if (answer)
            m_model->setTickets(answer->tickets);
        for (TicketFilterChip *chip : std::as_const(m_chips))
            chip->setCount(m_model->countByStatus(chip->code()));
        refresh();
        Q_EMIT loadFinished(answer.has_value());
    } while (m_reloadQueued);
    m_loadInFlight = false;
}

QString TicketsSection::filter() const
{
    return m_model->filter();
}

void TicketsSection::setFilter(const QString &code)
{
    for (TicketFilterChip *chip : std::as_const(m_chips)) {
        if (chip->code() == code)
            chip->setChecked(true);
    }
    m_model->setFilter(code);
    refresh();
}

const QList<Ticket> &TicketsSection::tickets() const
{
    return m_model->tickets();
}

int TicketsSection::countByStatus(const QString &code) const
{
    return m_model->countByStatus(code);
}

TicketFilterChip *TicketsSection::chip(const QString &code) const
{
    for (TicketFilterChip *chip : m_chips) {
        if (chip->code() == code)
            return chip;
    }
    return nullptr;
}

TicketsSection::Face TicketsSection::face() const
{
    switch (m_state->state()) {
    case LoadStateView::State::Loading:
        return Face::Loading;
    case LoadStateView::State::Error:
        return Face::Error;
    case LoadStateView::State::Content:
        break;
    }
    if (m_faces->currentWidget() == m_list)
        return Face::List;
    return m_faces->currentWidget() == m_empty ? Face::Empty : Face::Blank;
}

bool TicketsSection::showsErrorLine() const
{
    return !m_errorLine->isHidden();
}

void TicketsSection::refresh()
{
    const bool haveTickets = !m_model->tickets().isEmpty();
    if (!haveTickets && m_loading) {
        // Only the first load (or one after a failed first load) shows the spinner; a reload
        // keeps the list on screen.
        m_state->showLoading();
        return;
    }
    if (!haveTickets && m_lastLoadFailed) {
        m_state->showLoadFailed();
        return;
    }
    m_state->showContent();
    m_errorLine->setVisible(m_lastLoadFailed);
    if (m_model->rowCount() > 0)
        m_faces->setCurrentWidget(m_list);
    else // "Everything is fine" only after a load that worked.
        m_faces->setCurrentWidget(m_lastLoadFailed ? m_blank : m_empty);
}

bool TicketsSection::eventFilter(QObject *watched, QEvent *event)
{
    if (m_chipScroll && watched == m_chipScroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_chipScroll->horizontalScrollBar();
        const int delta =
            wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
        bar->setValue(bar->value() - delta / 2);
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            openRow(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TicketsSection::openRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || m_detailsOpen)
        return;
    detach(showTicketDetails(m_model->ticketAt(row)), "DASH");
}

QCoro::Task<> TicketsSection::showTicketDetails(Ticket ticket)
{
    StillShown shown(this);
    m_detailsOpen = true;
    const bool closedWith = co_await showTicketDetailsDialog(this, ticket, m_mitgliedernummer);
    Q_UNUSED(closedWith);
    if (!shown)
        co_return;
    m_detailsOpen = false;
    co_await loadTickets();
}
