#pragma once

#include "widgets/verification/verification_choice_form.h"

#include <QString>

#include <optional>

class QLabel;

// Stage 2 of the verification record: the member type, three boxes with their descriptions.
class VerificationStufe2Form : public VerificationChoiceForm
{
    Q_OBJECT
public:
    explicit VerificationStufe2Form(QWidget *parent = nullptr);

    void setMitgliedsart(std::optional<QString> code);
    std::optional<QString> mitgliedsart() const { return m_mitgliedsart; }
    void retranslate();

private:
    void choose(const QString &code) override;

    std::optional<QString> m_mitgliedsart;
    QLabel *m_prompt = nullptr;
};
