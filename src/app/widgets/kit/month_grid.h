#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QToolButton;

// The days of one month in weeks, for the date picker: a row of weekday names, then one
// button per day, in ASCII digits in every language. Days outside the allowed span are
// inactive. A click or Enter picks a day; the arrow keys move the selection by a day or a
// week, across months too. Only the selected day takes part in the tab order.
class MonthGrid : public QWidget
{
    Q_OBJECT
public:
    explicit MonthGrid(QWidget *parent = nullptr);

    void setRange(QDate first, QDate last);
    void setLanguage(const QString &language);
    // Shows the month of the date and selects it (moved into the allowed span).
    void setSelectedDate(QDate date);
    QDate selectedDate() const { return m_selected; }
    // The month shown (its first day).
    QDate shownMonth() const { return m_month; }
    // Shows another month; the selection moves to the same day in it, within the span.
    void showMonth(int year, int month);

    // The button of a day of the shown month, for tests; nullptr for other days.
    QToolButton *dayButton(QDate date) const;

Q_SIGNALS:
    void selectedDateChanged(QDate date);
    // A day was chosen by a double click or Enter.
    void activated(QDate date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void select(QDate date, bool focus);
    QDate clamped(QDate date) const;

    QGridLayout *m_grid = nullptr;
    QList<QLabel *> m_weekdays;
    QList<QToolButton *> m_days; // 42 cells, six weeks
    QDate m_first;
    QDate m_last;
    QDate m_month;
    QDate m_selected;
    QString m_language = QStringLiteral("de");
};
