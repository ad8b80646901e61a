#pragma once

#include "widgets/kit/app_dialog.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class MonthGrid;
class QComboBox;
class QLabel;
class QPushButton;

// What the date picker offers: the span of dates that may be picked, the day it opens on
// (moved into the span) and the line above the calendar that says what is picked.
struct DatePickerOptions
{
    QDate initial;
    QDate first;
    QDate last;
    QString helpText;
    // The calendar's language when it must not follow the app's ("de" for the verification
    // forms); empty follows the app.
    QString language;
};

// The app's date picker: a dialog over the page, never a blocking one. A month and a year list
// (for birth dates decades back), the month's days, and cancel and confirm. The wizard's date
// fields and the verification forms use it through pick().
class DatePickerDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit DatePickerDialog(DatePickerOptions options, QWidget *parent = nullptr);

    QDate selectedDate() const;
    void setSelectedDate(QDate date);

    void retranslate() override;

    // Opens the picker over the page that holds `context` and waits for it: the confirmed
    // date, or nothing when it was cancelled or closed. The caller checks that its page is
    // still shown afterwards.
    static QCoro::Task<std::optional<QDate>> pick(QWidget *context, DatePickerOptions options);

    MonthGrid *grid() const { return m_grid; }
    QComboBox *monthBox() const { return m_month; }
    QComboBox *yearBox() const { return m_year; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void syncLists();
    void fillMonths();

    DatePickerOptions m_options;
    QLabel *m_help = nullptr;
    QLabel *m_chosen = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_year = nullptr;
    MonthGrid *m_grid = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    QString m_language = QStringLiteral("de");
};
