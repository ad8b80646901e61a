#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class VerificationChoiceBox;
class VerificationNoticeBox;
class VerificationSaveButton;

// Stage 3 of the verification record: the financial situation. A member on benefits sees the
// fee exemption and the benefits-notice upload; a member without benefits the regular fee. A
// stored benefit the stage does not offer among its three ("alg1", "krankengeld") shows as a
// fourth box with the wizard's label, so an exempt member stays exempt.
class VerificationStufe3Form : public QWidget
{
    Q_OBJECT
public:
    explicit VerificationStufe3Form(QWidget *parent = nullptr);

    void setFinanzielleSituation(std::optional<QString> code);
    std::optional<QString> finanzielleSituation() const { return m_code; }
    // A tap on a box, as the member makes it: only while editable; announces the change.
    void choose(const QString &code);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setSaving(bool saving);

    QList<VerificationChoiceBox *> boxes() const;
    VerificationNoticeBox *exemptBox() const { return m_exempt; }
    VerificationNoticeBox *uploadBox() const { return m_upload; }
    VerificationNoticeBox *regularBox() const { return m_regular; }
    QPushButton *selectFileButton() const { return m_selectFile; }
    VerificationSaveButton *saveButton() const { return m_save; }
    void retranslate();

Q_SIGNALS:
    void choiceChanged();
    void saveRequested();
    void uploadRequested();

private:
    void showChoice();

    bool m_editable = true;
    bool m_saving = false;
    std::optional<QString> m_code;
    VerificationNoticeBox *m_explanation = nullptr;
    QLabel *m_question = nullptr;
    QList<VerificationChoiceBox *> m_offered;
    // The stored benefit outside the three, when there is one.
    VerificationChoiceBox *m_stored = nullptr;
    VerificationNoticeBox *m_exempt = nullptr;
    VerificationNoticeBox *m_upload = nullptr;
    QPushButton *m_selectFile = nullptr;
    VerificationNoticeBox *m_regular = nullptr;
    VerificationSaveButton *m_save = nullptr;
};
