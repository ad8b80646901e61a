#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class VerificationChoiceBox;
class VerificationDateField;
class VerificationNoticeBox;
class VerificationSaveButton;

// Stage 5 of the verification record: from when the membership counts. A start before today
// shows the retroactive fee up to today, or, for a member on benefits, that none is due.
class VerificationStufe5Form : public QWidget
{
    Q_OBJECT
public:
    explicit VerificationStufe5Form(QWidget *parent = nullptr);

    void setOption(std::optional<QString> code);
    std::optional<QString> option() const { return m_option; }
    void setDatum(std::optional<QDate> date);
    std::optional<QDate> datum() const { return m_datum; }
    // Whether the payment stage is skipped: the fee box then says no fee is due.
    void setFeeExempt(bool exempt);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setSaving(bool saving);

    QList<VerificationChoiceBox *> boxes() const { return m_boxes; }
    VerificationDateField *dateField() const { return m_date; }
    VerificationNoticeBox *feeBox() const { return m_fee; }
    VerificationSaveButton *saveButton() const { return m_save; }
    void retranslate();

Q_SIGNALS:
    void saveRequested();

private:
    void choose(const QString &code);
    void showChoice();
    QCoro::Task<> pickDatum();

    bool m_editable = true;
    bool m_feeExempt = false;
    std::optional<QString> m_option;
    std::optional<QDate> m_datum;
    QLabel *m_prompt = nullptr;
    QList<VerificationChoiceBox *> m_boxes;
    QWidget *m_dateInput = nullptr;
    QLabel *m_dateCaption = nullptr;
    VerificationDateField *m_date = nullptr;
    QLabel *m_dateNote = nullptr;
    VerificationNoticeBox *m_fee = nullptr;
    VerificationSaveButton *m_save = nullptr;
};
