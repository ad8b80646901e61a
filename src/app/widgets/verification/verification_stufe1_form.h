#pragma once

#include "services/verification/verifizierung_personal_data.h"
#include "services/wizard/wizard_citizenship_bucket.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class VerificationDateField;
class VerificationNoticeBox;
class VerificationSaveButton;

// Stage 1 of the verification record, the member's personal data: names, birth, address,
// contact, gender and marital status, citizenship and mother tongue, and the residence status
// that the citizenship calls for (a note for German and EU/EEA citizens, a list of residence
// titles for everyone else). Built once; the citizenship listener changes only what shows
// under it, so the field keeps its focus and cursor while the member types.
class VerificationStufe1Form : public QWidget
{
    Q_OBJECT
public:
    enum Field {
        Vorname,
        Nachname,
        Strasse,
        Hausnummer,
        Plz,
        Ort,
        Land,
        TelefonMobil,
        Email,
        Geburtsname,
        Geburtsort,
        Staatsangehoerigkeit,
        Muttersprache,
        FieldCount
    };

    explicit VerificationStufe1Form(QWidget *parent = nullptr);

    // Fills every field from the record; the citizenship listener does not run, so the stored
    // residence status stays as loaded.
    void fill(const VerifizierungPersonalData &stored);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setSaving(bool saving);

    QLineEdit *field(Field which) const { return m_fields[size_t(which)]; }
    QString trimmed(Field which) const;
    VerificationDateField *birthDateField() const { return m_birthDate; }
    std::optional<QDate> geburtsdatum() const;
    void setGeburtsdatum(std::optional<QDate> date);
    std::optional<QString> geschlecht() const { return m_geschlecht; }
    std::optional<QString> familienstand() const { return m_familienstand; }
    std::optional<QString> aufenthaltsstatus() const { return m_aufenthaltsstatus; }
    WizardCitizenshipBucket bucket() const;

    QComboBox *genderBox() const { return m_gender; }
    QComboBox *maritalBox() const { return m_marital; }
    QComboBox *residenceBox() const { return m_residence; }
    VerificationNoticeBox *germanNote() const { return m_german; }
    VerificationNoticeBox *euEeaNote() const { return m_euEea; }
    VerificationNoticeBox *awaitingNote() const { return m_awaiting; }
    QWidget *residenceInput() const { return m_residenceInput; }
    VerificationSaveButton *saveButton() const { return m_save; }

    void retranslate();

Q_SIGNALS:
    void saveRequested();

private:
    void onCitizenshipChanged();
    void showResidenceInput();
    void fillLists();
    QCoro::Task<> pickGeburtsdatum();

    bool m_editable = true;
    std::array<QLineEdit *, FieldCount> m_fields{};
    std::array<QLabel *, FieldCount> m_captions{};
    QLabel *m_birthCaption = nullptr;
    VerificationDateField *m_birthDate = nullptr;
    QLabel *m_phoneNote = nullptr;
    QLabel *m_genderCaption = nullptr;
    QComboBox *m_gender = nullptr;
    QLabel *m_maritalCaption = nullptr;
    QComboBox *m_marital = nullptr;
    VerificationNoticeBox *m_german = nullptr;
    VerificationNoticeBox *m_euEea = nullptr;
    VerificationNoticeBox *m_awaiting = nullptr;
    QWidget *m_residenceInput = nullptr;
    QLabel *m_residenceCaption = nullptr;
    QComboBox *m_residence = nullptr;
    QLabel *m_residenceHelper = nullptr;
    VerificationSaveButton *m_save = nullptr;

    std::optional<QString> m_geschlecht;
    std::optional<QString> m_familienstand;
    std::optional<QString> m_aufenthaltsstatus;
};
