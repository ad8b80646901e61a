#include "widgets/appointments/member_calendar_view.h"

#include "l10n/app_localizations.h"
#include "services/appointments/termin_response.h"
#include "services/appointments/termin_service.h"
#include "services/core/user_friendly_error.h"
#include "utils/app_timer.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "widgets/appointments/termin_card.h"
#include "widgets/appointments/termin_details_dialog.h"
#include "widgets/appointments/termin_reschedule_dialog.h"
#include "widgets/kit/accessible_control.h"
#include "widgets/kit/chip.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/pull_to_reload.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr const char *kTermineConsole = "MemberTermine";
// The tag under which failures shown to the member are logged.
const QString kTermineLogTag = QStringLiteral("TERMINE");

const QColor termineHeaderBlue(0x4A, 0x90, 0xD9);
const QColor termineFilterGround(0xF5, 0xF5, 0xF5);
const QColor termineFilterBorder(0xE0, 0xE0, 0xE0);
const QColor termineDarkText(0x21, 0x21, 0x21);
const QColor termineEmptyGrey(0xBD, 0xBD, 0xBD);
const QColor termineMutedText(0x61, 0x61, 0x61);

const std::array<const char *, 3> termineFilters{
    TerminService::filterUpcoming, TerminService::filterPast, TerminService::filterAll};

void termineFill(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void termineTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// What one load brought: the list read, or why there is none.
MemberCalendarView::MemberCalendarView(QString mitgliedernummer, QWidget *parent)
    : QWidget(parent)
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_filter(QString::fromLatin1(TerminService::filterUpcoming))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header band.
    m_header = new QWidget(this);
    termineFill(m_header, termineHeaderBlue);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(16, 12, 8, 12);
    header->setSpacing(10);
    auto *icon = new QLabel(m_header);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("event"), Qt::white, 28, 2.0));
    icon->setFixedSize(28, 28);
    icon->setScaledContents(true);
    header->addWidget(icon);
    m_title = new QLabel(m_header);
    m_title->setFont(Theme::font(20.0 / 14.0, QFont::Bold));
    m_title->setMinimumWidth(1);
    termineTextColor(m_title, Qt::white);
    header->addWidget(m_title, 0);
    m_pendingPill = new Pill(QString(), m_header);
    m_pendingPill->setColors(QColor(0xFF, 0x98, 0x00), Qt::white);
    m_pendingPill->setFont(Theme::font(12.0 / 14.0, QFont::Bold));
    m_pendingPill->hide();
    header->addWidget(m_pendingPill, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_refresh =
        MaterialIcons::toolButton(QStringLiteral("refresh"), QString(), Qt::white, m_header);
    connect(m_refresh, &QToolButton::clicked, this, &MemberCalendarView::reload);
    header->addWidget(m_refresh);
    layout->addWidget(m_header);

    // Filter bar.
    m_filterBar = new QWidget(this);
    termineFill(m_filterBar, termineFilterGround);
    auto *filters = new QHBoxLayout(m_filterBar);
    filters->setContentsMargins(16, 10, 16, 10);
    filters->setSpacing(8);
    m_filterGroup = new QButtonGroup(this);
    m_filterGroup->setExclusive(true);
    for (int i = 0; i < int(termineFilters.size()); ++i) {
        auto *chip = new Chip(QString(), m_filterBar);
        chip->setCheckable(true);
        AccessibleControl::mark(chip, AccessibleControl::Kind::RadioButton);
        m_filterGroup->addButton(chip, i);
        filters->addWidget(chip);
    }
    filters->addStretch(1);
    connect(m_filterGroup, &QButtonGroup::idClicked, this,
            [this](int id) { selectFilter(QString::fromLatin1(termineFilters[std::size_t(id)])); });
    layout->addWidget(m_filterBar);
    auto *border = new QWidget(this);
    border->setFixedHeight(1);
    termineFill(border, termineFilterBorder);
    layout->addWidget(border);

    // List area: spinner, error view, or the cards / the empty view.
    m_content = new QStackedWidget();
    m_listArea = new QScrollArea(m_content);
    m_listArea->setWidgetResizable(true);
    m_listArea->setFrameShape(QFrame::NoFrame);
    m_listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget();
    m_cardLayout = new QVBoxLayout(list);
    m_cardLayout->setContentsMargins(16, 16, 16, 16);
    m_cardLayout->setSpacing(12);
    m_cardLayout->addStretch(1);
    m_listArea->setWidget(list);
    m_pull = new PullToReload(m_listArea);
    connect(m_pull, &PullToReload::reloadRequested, this, &MemberCalendarView::reload);
    m_content->addWidget(m_listArea);

    m_emptyView = new QWidget(m_content);
    auto *empty = new QVBoxLayout(m_emptyView);
    empty->setContentsMargins(24, 24, 24, 24);
    empty->setSpacing(8);
    empty->addStretch(1);
    auto *emptyIcon = new QLabel(m_emptyView);
    emptyIcon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("event_available"), termineEmptyGrey, 80, 2.0));
    emptyIcon->setFixedSize(80, 80);
    emptyIcon->setScaledContents(true);
    empty->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(m_emptyView);
    m_emptyTitle->setFont(Theme::font(16.0 / 14.0, QFont::Medium));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setWordWrap(true);
    termineTextColor(m_emptyTitle, termineMutedText);
    empty->addWidget(m_emptyTitle);
    m_emptyHint = new QLabel(m_emptyView);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    termineTextColor(m_emptyHint, termineMutedText);
    empty->addWidget(m_emptyHint);
    empty->addStretch(1);
    m_content->addWidget(m_emptyView);

    m_loadState = new LoadStateView(m_content, this);
    connect(m_loadState, &LoadStateView::retryRequested, this, &MemberCalendarView::reload);
    layout->addWidget(m_loadState, 1);

    m_reloadTimer = AppTimer::create(this);
    connect(m_reloadTimer, &AppTimer::timeout, this, &MemberCalendarView::silentTick);

    updateFilterChips();
    retranslate();
    showState();
    reload();
    m_reloadTimer->start(reloadInterval);
}

void MemberCalendarView::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_title->setText(l10n->myAppointments());
    MaterialIcons::setToolTip(m_refresh, l10n->refresh());
    const std::array<QString, 3> labels{l10n->filterUpcoming(), l10n->filterPast(),
                                        l10n->filterAll()};
    for (int i = 0; i < int(labels.size()); ++i) {
        QAbstractButton *chip = m_filterGroup->button(i);
        chip->setText(labels[std::size_t(i)]);
        chip->setAccessibleName(labels[std::size_t(i)]);
        chip->updateGeometry();
    }
    if (m_filter == QLatin1String(TerminService::filterPast))
        m_emptyTitle->setText(l10n->noPastAppointments());
    else if (m_filter == QLatin1String(TerminService::filterAll))
        m_emptyTitle->setText(l10n->noAppointmentsAvailable());
    else
        m_emptyTitle->setText(l10n->noUpcomingAppointments());
    m_emptyHint->setText(l10n->appointmentsShownHere());
    updateHeader();
}

QList<Chip *> MemberCalendarView::filterChips() const
{
    QList<Chip *> chips;
    for (int i = 0; i < int(termineFilters.size()); ++i)
        chips << static_cast<Chip *>(m_filterGroup->button(i));
    return chips;
}

bool MemberCalendarView::isShowingEmptyView() const
{
    return m_loadState->state() == LoadStateView::State::Content
           && m_content->currentWidget() == m_emptyView;
}

void MemberCalendarView::reload()
{
    detach(loadTermine(false), kTermineConsole);
}

void MemberCalendarView::selectFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    updateFilterChips();
    retranslate();
    reload();
}

void MemberCalendarView::silentTick()
{
    // The page went away: no further reloads.
    if (!StillShown(this)) {
        m_reloadTimer->stop();
        return;
    }
    // The previous silent reload still waits for its answer.
    if (m_silentRunning)
        return;
    m_silentRunning = true;
    detach(loadTermine(true), kTermineConsole);
}

QCoro::Task<> MemberCalendarView::loadTermine(bool silent)
{
    StillShown shown(this);
    const quint64 serial = ++m_loadSerial;
    const QString filter = m_filter;
    if (!silent) {
        m_spinnerSerial = serial;
        m_loading = true;
        m_loadError.reset();
        showState();
    }
    const ServiceAnswer<TermineList> answer =
        co_await TerminService::instance().loadMyTermine(filter);
    if (!answer) {
        Console::line(kTermineConsole, (silent ? QStringLiteral("Silent poll error: ")
                                               : QStringLiteral("Error loading termine: "))
                                           + answer.failure().text());
    }
    if (!shown)
        co_return;
    if (silent)
        m_silentRunning = false;
    applyLoad(serial, filter, silent, answer);
}

void MemberCalendarView::applyLoad(quint64 serial, const QString &filter, bool silent,
                                   const ServiceAnswer<TermineList> &answer)
{
    if (serial == m_spinnerSerial)
        m_loading = false;
    // Dropped: the filter changed meanwhile, or a later load is shown already.
    const bool current = filter == m_filter && serial > m_appliedSerial;
    if (current && answer) {
        m_termine = answer->termine;
        m_pendingCount = answer->pendingCount;
        m_appliedSerial = serial;
        m_hasList = true;
        m_loadError.reset();
        updateCards();
        updateHeader();
    } else if (current && !silent) {
        const AppLocalizations *l10n = AppLocalizations::of(this);
        // A refusal or an answer that is no list has the page's own sentence; anything else
        // its sentence by kind, logged as it is shown.
        const QString text =
            failureText(l10n, answer.failure(), kTermineLogTag,
                        l10n ? l10n->errorLoading() : QStringLiteral("Fehler beim Laden"));
        if (m_hasList)
            Snackbar::showError(this, text);
        else
            m_loadError = text;
    }
    showState();
}

void MemberCalendarView::updateCards()
{
    while (m_cards.size() > m_termine.size()) {
        TerminCard *card = m_cards.takeLast();
        m_cardLayout->removeWidget(card);
        card->deleteLater();
    }
    for (qsizetype i = 0; i < m_termine.size(); ++i) {
        if (i == m_cards.size()) {
            auto *card = new TerminCard(m_mitgliedernummer, m_listArea->widget());
            connect(card, &TerminCard::clicked, this,
                    [this, card] { showTerminDetails(card->termin()); });
            // Before the closing stretch.
            m_cardLayout->insertWidget(int(i), card);
            m_cards << card;
        }
        m_cards[i]->setTermin(m_termine[i]);
    }
}

void MemberCalendarView::showState()
{
    if (m_loading) {
        m_loadState->showLoading();
        return;
    }
    if (!m_hasList && m_loadError) {
        m_loadState->showError(*m_loadError);
        return;
    }
    m_content->setCurrentWidget(m_termine.isEmpty() ? m_emptyView
                                                    : static_cast<QWidget *>(m_listArea));
    m_loadState->showContent();
}

void MemberCalendarView::updateFilterChips()
{
    for (int i = 0; i < int(termineFilters.size()); ++i) {
        auto *chip = static_cast<Chip *>(m_filterGroup->button(i));
        const bool selected = m_filter == QLatin1String(termineFilters[std::size_t(i)]);
        chip->setChecked(selected);
        if (selected)
            chip->setColors(termineHeaderBlue, Qt::white);
        else
            chip->setColors(Qt::white, termineDarkText);
        chip->setFont(Theme::font(1.0, selected ? QFont::Bold : QFont::Medium));
        chip->updateGeometry();
    }
}

void MemberCalendarView::updateHeader()
{
    m_pendingPill->setVisible(m_pendingCount >= 1);
    if (const AppLocalizations *l10n = AppLocalizations::of(this))
        m_pendingPill->setText(l10n->openCount(m_pendingCount));
}

TerminDetailsDialog *MemberCalendarView::showTerminDetails(const Termin &termin)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return nullptr;
    auto *dialog = new TerminDetailsDialog(termin);
    connect(dialog, &TerminDetailsDialog::responseChosen, this,
            [this, termin](const QString &response) {
                if (response == QLatin1String(TerminResponse::rescheduling))
                    showRescheduleDialog(termin);
                else
                    detach(respondToTermin(termin, response, std::nullopt), kTermineConsole);
            });
    navigator->showDialog(dialog);
    return dialog;
}

TerminRescheduleDialog *MemberCalendarView::showRescheduleDialog(const Termin &termin)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return nullptr;
    auto *dialog = new TerminRescheduleDialog(termin);
    connect(dialog, &TerminRescheduleDialog::rescheduleRequested, this,
            [this, termin](const QString &reason) {
                detach(respondToTermin(termin, QString::fromLatin1(TerminResponse::rescheduling),
                                       reason),
                       kTermineConsole);
            });
    navigator->showDialog(dialog);
    return dialog;
}

QCoro::Task<> MemberCalendarView::respondToTermin(Termin termin, QString response,
                                                  std::optional<QString> reason)
{
    StillShown shown(this);
    const ServiceAnswer<void> answer =
        co_await TerminService::instance().respond(termin.id, response, reason);
    if (!shown)
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        co_return;
    if (answer.refused()) {
        Snackbar::showError(this, answer.refusalMessage().value_or(l10n->sendError()));
        co_return;
    }
    if (!answer) {
        // The member reads the sentence; the raw error goes to the log.
        Snackbar::showError(
            this, l10n->error(getUserFriendlyError(l10n, answer.failure(), kTermineLogTag)));
        co_return;
    }
    if (response == QLatin1String(TerminResponse::confirmed))
        Snackbar::showSuccess(this, l10n->terminConfirmed());
    else if (response == QLatin1String(TerminResponse::declined))
        Snackbar::showWarning(this, l10n->terminDeclined());
    else
        Snackbar::showWarning(this, l10n->terminRescheduleRequested());
    co_await loadTermine(false);
}
