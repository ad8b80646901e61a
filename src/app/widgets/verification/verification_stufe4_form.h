#pragma once

#include "widgets/verification/verification_choice_form.h"

#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class VerificationNoticeBox;

// Stage 4 of the verification record: the payment method (three cards) and the optional day
// of the month the member is reminded to pay.
class VerificationStufe4Form : public VerificationChoiceForm
{
    Q_OBJECT
public:
    explicit VerificationStufe4Form(QWidget *parent = nullptr);

    void setZahlungsmethode(std::optional<QString> code);
    std::optional<QString> zahlungsmethode() const { return m_methode; }
    void setZahlungstag(std::optional<int> day);
    std::optional<int> zahlungstag() const { return m_tag; }

    QComboBox *dayBox() const { return m_day; }
    VerificationNoticeBox *reminder() const { return m_reminder; }
    void retranslate();

private:
    void choose(const QString &code) override;
    void applyEditable(bool editable) override;
    void showDay();

    std::optional<QString> m_methode;
    std::optional<int> m_tag;
    QLabel *m_dayCaption = nullptr;
    QComboBox *m_day = nullptr;
    VerificationNoticeBox *m_reminder = nullptr;
};
