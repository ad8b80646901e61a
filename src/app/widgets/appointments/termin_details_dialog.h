#pragma once

#include "services/appointments/termin.h"
#include "widgets/kit/app_dialog.h"

#include <QList>

class Pill;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TerminTag;

// The details of one appointment: a header in the category's colour with its title, rows of
// date, time, place, author, description and ticket, the member's answer, and the answers
// still open to give. An answer closes the dialog first and is then announced.
class TerminDetailsDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit TerminDetailsDialog(const Termin &termin, QWidget *parent = nullptr);

    void retranslate() override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // Header, rows and buttons at that width; the rows scroll when the window is lower.
    int heightForWidth(int width) const override;

    const Termin &termin() const { return m_termin; }

    // The label text ("Datum: 15. März 2025") of each row, in order.
    QStringList rowTexts() const;
    // The buttons offered, in order; close is always the last.
    QList<QPushButton *> buttons() const;
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *declineButton() const { return m_decline; }
    QPushButton *rescheduleButton() const { return m_reschedule; }
    QPushButton *closeButton() const { return m_closeText; }
    QToolButton *headerCloseButton() const { return m_closeIcon; }
    TerminTag *responseTag() const { return m_response; }
    QLabel *reasonLabel() const { return m_reason; }
    Pill *categoryPill() const { return m_categoryPill; }

Q_SIGNALS:
    // "confirmed", "declined" or "rescheduling", after the dialog closed.
    void responseChosen(const QString &response);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Row
    {
        QWidget *box = nullptr;
        QLabel *text = nullptr;
    };

    Row addRow(const QString &icon);
    void choose(const char *response);

    Termin m_termin;

    QWidget *m_header = nullptr;
    Pill *m_categoryPill = nullptr;
    QToolButton *m_closeIcon = nullptr;
    QLabel *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;
    Row m_date;
    Row m_time;
    Row m_location;
    Row m_createdBy;
    Row m_descriptionRow;
    QLabel *m_description = nullptr;
    Row m_ticket;
    QLabel *m_statusLabel = nullptr;
    TerminTag *m_response = nullptr;
    QLabel *m_reason = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_decline = nullptr;
    QPushButton *m_reschedule = nullptr;
    QPushButton *m_closeText = nullptr;
};
