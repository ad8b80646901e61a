#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class VerificationChoiceBox;
class VerificationSaveButton;

// Stage 2 of the verification record: the member type, three boxes with their descriptions.
class VerificationStufe2Form : public QWidget
{
    Q_OBJECT
public:
    explicit VerificationStufe2Form(QWidget *parent = nullptr);

    void setMitgliedsart(std::optional<QString> code);
    std::optional<QString> mitgliedsart() const { return m_mitgliedsart; }
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setSaving(bool saving);
    QList<VerificationChoiceBox *> boxes() const { return m_boxes; }
    VerificationSaveButton *saveButton() const { return m_save; }
    void retranslate();

Q_SIGNALS:
    void saveRequested();

private:
    void choose(const QString &code);

    bool m_editable = true;
    std::optional<QString> m_mitgliedsart;
    QLabel *m_prompt = nullptr;
    QList<VerificationChoiceBox *> m_boxes;
    VerificationSaveButton *m_save = nullptr;
};
