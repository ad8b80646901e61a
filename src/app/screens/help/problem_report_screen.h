#pragma once

#include "widgets/kit/page.h"

#include <QCoroTask>

class ProblemCallCard;
class ProblemPageFrame;
class ProgressRing;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The problem report: a checklist of what helps, a description of at least the minimum length
// (the trimmed text's UTF-16 length), sent as a problem report with the member number of the
// last sign-in on this device when one is stored. One report at a time; a sent report thanks the
// visitor and closes the page, a failed one keeps the text for another try.
class ProblemReportScreen : public Page
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds failureShownFor{5000};

    explicit ProblemReportScreen(QString phone, QWidget *parent = nullptr);

    QString phone() const { return m_phone; }

    void retranslate() override;

    // The description without white space at both ends, and its length in UTF-16 code units.
    QString trimmedDescription() const;
    int descriptionLength() const;
    bool canSubmit() const;
    bool isSending() const { return m_sending; }

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *sendButton() const { return m_send; }
    ProblemCallCard *callCard() const;
    QString counterText() const;
    QColor counterColor() const { return m_counterColor; }
    bool isTooShortNoteShown() const;
    QString tooShortNoteText() const;
    QStringList checklist() const;
    // The field's visible lines.
    int visibleLines() const;

    // The send action (the button).
    void submit();
    // Shows the page as while a report is on its way, without sending (gallery).
    void showSendingPreview();

private:
    QCoro::Task<> send(QString description);
    void showSentDialog();
    void render();

    QString m_phone;
    bool m_sending = false;
    QColor m_counterColor;

    ProblemPageFrame *m_frame = nullptr;
    QLabel *m_checklistHeader = nullptr;
    QList<QLabel *> m_checklist;
    QLabel *m_fieldLabel = nullptr;
    QPlainTextEdit *m_field = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_send = nullptr;
    QLabel *m_sendIcon = nullptr;
    ProgressRing *m_spinner = nullptr;
    QLabel *m_sendText = nullptr;
};
