#pragma once

#include "services/appointments/termin.h"
#include "widgets/kit/retranslatable.h"

#include <QAbstractButton>

class ElidedLabel;
class QLabel;
class TerminTag;

// One appointment in the list: a date block in the category's colour, the badge of another
// member it is for, the title, the time and place, the category and the member's answer, and
// a chevron. A click (or Enter and Space) anywhere on it opens its details.
class TerminCard : public QAbstractButton, public Retranslatable
{
    Q_OBJECT
public:
    TerminCard(QString viewerMitgliedernummer, QWidget *parent = nullptr);

    // Updates the card in place for another appointment or a newer state of the same one.
    void setTermin(const Termin &termin);
    const Termin &termin() const { return m_termin; }

    void retranslate() override;

    QString dayText() const;
    QString monthText() const;
    QString timeText() const;
    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *locationLabel() const { return m_location; }
    TerminTag *kindBadge() const { return m_kindBadge; }
    TerminTag *categoryTag() const { return m_category; }
    TerminTag *responseTag() const { return m_response; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_viewer;
    Termin m_termin;

    QWidget *m_dateBlock = nullptr;
    QLabel *m_day = nullptr;
    QLabel *m_month = nullptr;
    TerminTag *m_kindBadge = nullptr;
    ElidedLabel *m_title = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_placeIcon = nullptr;
    ElidedLabel *m_location = nullptr;
    TerminTag *m_category = nullptr;
    TerminTag *m_response = nullptr;
    QLabel *m_chevron = nullptr;
};
