#pragma once

#include "services/appointments/termin.h"
#include "widgets/kit/app_dialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Asks the member why an appointment should move. The reason is required: a blank one is
// refused with a notice and the dialog stays open.
class TerminRescheduleDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit TerminRescheduleDialog(const Termin &termin, QWidget *parent = nullptr);

    void retranslate() override;
    QSize sizeHint() const override;

    const Termin &termin() const { return m_termin; }
    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *requestButton() const { return m_request; }
    QPushButton *cancelButton() const { return m_cancel; }

    // As the request button does.
    void submit();

Q_SIGNALS:
    // The trimmed reason, after the dialog closed.
    void rescheduleRequested(const QString &reason);

private:
    Termin m_termin;
    QLabel *m_title = nullptr;
    QLabel *m_appointment = nullptr;
    QLabel *m_fieldLabel = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_request = nullptr;
};
