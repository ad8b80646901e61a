#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class VerificationChoiceBox;
class VerificationNoticeBox;
class VerificationSaveButton;

// Stage 4 of the verification record: the payment method (three cards) and the optional day
// of the month the member is reminded to pay.
class VerificationStufe4Form : public QWidget
{
    Q_OBJECT
public:
    explicit VerificationStufe4Form(QWidget *parent = nullptr);

    void setZahlungsmethode(std::optional<QString> code);
    std::optional<QString> zahlungsmethode() const { return m_methode; }
    void setZahlungstag(std::optional<int> day);
    std::optional<int> zahlungstag() const { return m_tag; }
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setSaving(bool saving);

    QList<VerificationChoiceBox *> boxes() const { return m_boxes; }
    QComboBox *dayBox() const { return m_day; }
    VerificationNoticeBox *reminder() const { return m_reminder; }
    VerificationSaveButton *saveButton() const { return m_save; }
    void retranslate();

Q_SIGNALS:
    void saveRequested();

private:
    void choose(const QString &code);
    void showDay();

    bool m_editable = true;
    std::optional<QString> m_methode;
    std::optional<int> m_tag;
    QList<VerificationChoiceBox *> m_boxes;
    QLabel *m_dayCaption = nullptr;
    QComboBox *m_day = nullptr;
    VerificationNoticeBox *m_reminder = nullptr;
    VerificationSaveButton *m_save = nullptr;
};
