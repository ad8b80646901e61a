#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QString>

class QLabel;

// The birth date field of the wizard: a white field with a cake sign, the date in the long
// form of the app's language ("15. März 2000") and a calendar sign, its help text below. Without
// a date it shows its label in the date's place. A click anywhere asks for the picker
// (clicked()); the page opens it and sets the date.
class WizardDateField : public QAbstractButton
{
    Q_OBJECT
public:
    explicit WizardDateField(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setHelper(const QString &helper);
    // The date and its text as shown (the page formats it for the current language).
    void setDate(QDate date, const QString &shown);
    QDate date() const { return m_date; }
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QLabel *m_lead = nullptr;
    QLabel *m_small = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_trail = nullptr;
    QLabel *m_helper = nullptr;
    QWidget *m_box = nullptr;
    QString m_label;
    QString m_shown;
    QDate m_date;
};
