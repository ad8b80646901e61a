#include "widgets/kit/month_grid.h"

#include "utils/clock.h"
#include "utils/localized_date.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

namespace {
constexpr int monthGridCells = 42;
constexpr int monthGridCellSize = 40;
} // namespace

MonthGrid::MonthGrid(QWidget *parent)
    : QWidget(parent)
{
    // The chosen day in the accent colour; days outside the span pale.
    setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: 20px; }"
        "QToolButton:hover { background: rgba(74, 144, 217, 38); }"
        "QToolButton:checked { background: #4A90D9; color: white; font-weight: bold; }"
        "QToolButton:focus { border: 2px solid #1976D2; }"
        "QToolButton:disabled { color: #BDBDBD; }"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(2);
    for (int column = 0; column < 7; ++column) {
        auto *label = new QLabel();
        label->setAlignment(Qt::AlignCenter);
        label->setFont(Theme::font(12.0 / 14.0, QFont::DemiBold));
        m_grid->addWidget(label, 0, column);
        m_weekdays.append(label);
    }
    for (int cell = 0; cell < monthGridCells; ++cell) {
        auto *day = new QToolButton();
        day->setCheckable(true);
        day->setAutoRaise(true);
        day->setFixedSize(monthGridCellSize, monthGridCellSize);
        day->setFocusPolicy(Qt::ClickFocus);
        day->installEventFilter(this);
        connect(day, &QToolButton::clicked, this, [this, day] {
            const QDate date = day->property("date").toDate();
            if (date.isValid())
                select(date, true);
        });
        m_grid->addWidget(day, 1 + cell / 7, cell % 7, Qt::AlignCenter);
        m_days.append(day);
    }
    const QDate today = Clock::today();
    m_first = today.addYears(-200);
    m_last = today.addYears(200);
    m_month = QDate(today.year(), today.month(), 1);
    m_selected = today;
    rebuild();
}

void MonthGrid::setRange(QDate first, QDate last)
{
    m_first = first;
    m_last = last < first ? first : last;
    m_selected = clamped(m_selected);
    m_month = QDate(m_selected.year(), m_selected.month(), 1);
    rebuild();
}

void MonthGrid::setLanguage(const QString &language)
{
    m_language = language;
    rebuild();
}

QDate MonthGrid::clamped(QDate date) const
{
    if (!date.isValid())
        return m_first;
    if (date < m_first)
        return m_first;
    if (date > m_last)
        return m_last;
    return date;
}

void MonthGrid::setSelectedDate(QDate date)
{
    select(clamped(date), false);
}

void MonthGrid::showMonth(int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return;
    const int day = std::min(m_selected.day(), first.daysInMonth());
    select(clamped(QDate(year, month, day)), false);
}

QToolButton *MonthGrid::dayButton(QDate date) const
{
    for (QToolButton *day : m_days) {
        if (date.isValid() && day->property("date").toDate() == date)
            return day;
    }
    return nullptr;
}

void MonthGrid::select(QDate date, bool focus)
{
    const bool changed = date != m_selected;
    m_selected = date;
    m_month = QDate(date.year(), date.month(), 1);
    rebuild();
    if (focus) {
        if (QToolButton *day = dayButton(date))
            day->setFocus(Qt::OtherFocusReason);
    }
    if (changed)
        Q_EMIT selectedDateChanged(date);
}

void MonthGrid::rebuild()
{
    const QLocale locale(m_language);
    const int firstWeekday = int(locale.firstDayOfWeek()); // 1 = Monday ... 7 = Sunday
    for (int column = 0; column < 7; ++column) {
        const int weekday = (firstWeekday - 1 + column) % 7 + 1;
        m_weekdays.at(column)->setText(locale.dayName(weekday, QLocale::NarrowFormat));
        m_weekdays.at(column)->setAccessibleName(locale.dayName(weekday, QLocale::LongFormat));
    }
    const int offset = (m_month.dayOfWeek() - firstWeekday + 7) % 7;
    for (int cell = 0; cell < monthGridCells; ++cell) {
        QToolButton *button = m_days.at(cell);
        const int day = cell - offset + 1;
        if (day < 1 || day > m_month.daysInMonth()) {
            button->setProperty("date", QDate());
            button->setVisible(false);
            continue;
        }
        const QDate date(m_month.year(), m_month.month(), day);
        button->setProperty("date", date);
        button->setText(QString::number(day));
        button->setAccessibleName(LocalizedDate::longDate(date, m_language));
        button->setEnabled(date >= m_first && date <= m_last);
        button->setChecked(date == m_selected);
        button->setFocusPolicy(date == m_selected ? Qt::StrongFocus : Qt::ClickFocus);
        button->setVisible(true);
    }
}

bool MonthGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (button && event->type() == QEvent::MouseButtonDblClick) {
        const QDate date = button->property("date").toDate();
        if (date.isValid() && button->isEnabled()) {
            select(date, true);
            Q_EMIT activated(date);
            return true;
        }
    }
    if (button && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int step = 0;
        switch (key->key()) {
        case Qt::Key_Left:
            step = rtl ? 1 : -1;
            break;
        case Qt::Key_Right:
            step = rtl ? -1 : 1;
            break;
        case Qt::Key_Up:
            step = -7;
            break;
        case Qt::Key_Down:
            step = 7;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT activated(m_selected);
            return true;
        default:
            break;
        }
        if (step != 0) {
            select(clamped(m_selected.addDays(step)), true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
