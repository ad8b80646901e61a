#pragma once

#include "widgets/verification/verification_choice_form.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QLabel;
class VerificationDateField;
class VerificationNoticeBox;

// Stage 5 of the verification record: from when the membership counts. A start before today
// shows the retroactive fee up to today, or, for a member on benefits, that none is due.
class VerificationStufe5Form : public VerificationChoiceForm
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

    VerificationDateField *dateField() const { return m_date; }
    VerificationNoticeBox *feeBox() const { return m_fee; }
    void retranslate();

private:
    void choose(const QString &code) override;
    void applyEditable(bool editable) override;
    void showChoice();
    QCoro::Task<> pickDatum();

    bool m_feeExempt = false;
    std::optional<QString> m_option;
    std::optional<QDate> m_datum;
    QLabel *m_prompt = nullptr;
    QWidget *m_dateInput = nullptr;
    QLabel *m_dateCaption = nullptr;
    VerificationDateField *m_date = nullptr;
    QLabel *m_dateNote = nullptr;
    VerificationNoticeBox *m_fee = nullptr;
};
