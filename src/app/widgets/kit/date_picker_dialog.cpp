#include "widgets/kit/date_picker_dialog.h"

#include "l10n/app_localizations.h"
#include "utils/clock.h"
#include "utils/coro/dialog_result.h"
#include "utils/localized_date.h"
#include "widgets/kit/month_grid.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

DatePickerDialog::DatePickerDialog(DatePickerOptions options, QWidget *parent)
    : AppDialog(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("DatePickerDialog"));
    if (!m_options.language.isEmpty())
        m_language = m_options.language;
    if (!m_options.first.isValid())
        m_options.first = QDate(1900, 1, 1);
    if (!m_options.last.isValid() || m_options.last < m_options.first)
        m_options.last = std::max(m_options.first, Clock::today());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_help = new QLabel();
    m_help->setTextFormat(Qt::PlainText);
    m_help->setWordWrap(true);
    m_help->setFont(Theme::font(12.0 / 14.0, QFont::DemiBold));
    layout->addWidget(m_help);
    m_chosen = new QLabel();
    m_chosen->setTextFormat(Qt::PlainText);
    m_chosen->setFont(Theme::font(22.0 / 14.0));
    layout->addWidget(m_chosen);

    auto *lists = new QHBoxLayout();
    m_month = new QComboBox();
    m_year = new QComboBox();
    for (int year = m_options.last.year(); year >= m_options.first.year(); --year)
        m_year->addItem(QString::number(year), year);
    lists->addWidget(m_month, 2);
    lists->addWidget(m_year, 1);
    layout->addLayout(lists);

    m_grid = new MonthGrid();
    m_grid->setRange(m_options.first, m_options.last);
    layout->addWidget(m_grid, 0, Qt::AlignHCenter);

    const ButtonRow buttons = addButtonRow(layout, Theme::ButtonRole::Filled);
    m_cancel = buttons.cancel;
    m_confirm = buttons.action;

    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &MonthGrid::activated, this, &QDialog::accept);
    connect(m_grid, &MonthGrid::selectedDateChanged, this, [this] { syncLists(); });
    connect(m_month, &QComboBox::activated, this, [this] {
        m_grid->showMonth(m_grid->shownMonth().year(), m_month->currentData().toInt());
    });
    connect(m_year, &QComboBox::activated, this, [this] {
        m_grid->showMonth(m_year->currentData().toInt(), m_grid->shownMonth().month());
    });

    const QDate initial = m_options.initial.isValid() ? m_options.initial : Clock::today();
    m_grid->setSelectedDate(initial);
    retranslate();
}

QDate DatePickerDialog::selectedDate() const
{
    return m_grid->selectedDate();
}

void DatePickerDialog::setSelectedDate(QDate date)
{
    m_grid->setSelectedDate(date);
    syncLists();
}

void DatePickerDialog::fillMonths()
{
    const QSignalBlocker block(m_month);
    const QLocale locale(m_language);
    const QDate shown = m_grid->shownMonth();
    m_month->clear();
    for (int month = 1; month <= 12; ++month) {
        const QDate first(shown.year(), month, 1);
        // Only months with a day inside the span.
        if (first.addMonths(1).addDays(-1) < m_options.first || first > m_options.last)
            continue;
        m_month->addItem(locale.standaloneMonthName(month, QLocale::LongFormat), month);
    }
    m_month->setCurrentIndex(m_month->findData(shown.month()));
}

void DatePickerDialog::syncLists()
{
    fillMonths();
    {
        const QSignalBlocker block(m_year);
        m_year->setCurrentIndex(m_year->findData(m_grid->shownMonth().year()));
    }
    m_chosen->setText(LocalizedDate::longDate(m_grid->selectedDate(), m_language));
}

void DatePickerDialog::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (texts) {
        m_language = m_options.language.isEmpty() ? texts->localeName() : m_options.language;
        m_cancel->setText(texts->cancel());
        m_confirm->setText(texts->confirm());
    }
    m_help->setText(m_options.helpText);
    m_help->setVisible(!m_options.helpText.isEmpty());
    setAccessibleName(m_options.helpText);
    m_month->setAccessibleName(m_options.helpText);
    m_year->setAccessibleName(m_options.helpText);
    m_grid->setLanguage(m_language);
    syncLists();
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *context,
                                                         DatePickerOptions options)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto *dialog = new DatePickerDialog(std::move(options));
    // Read when confirmed: the navigator deletes the dialog soon after it finished.
    auto picked = std::make_shared<std::optional<QDate>>();
    connect(dialog, &QDialog::accepted, dialog,
            [dialog, picked] { *picked = dialog->selectedDate(); });
    navigator->showDialog(dialog);
    dialog->retranslate();
    const std::optional<int> result = co_await dialogResult(dialog);
    if (!result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *picked;
}
