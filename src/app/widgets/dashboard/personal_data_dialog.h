#pragma once

#include "services/api/profile_update.h"
#include "widgets/kit/app_dialog.h"

#include <QCoroTask>

#include <array>

class Navigator;
class ProgressRing;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// Reads and corrects the member's name, postal address and telephone numbers. Loads the
// profile when it opens (a spinner meanwhile; after a failed read an error view with retry, so
// no save can blank stored data), checks the two name fields when "Daten speichern" is
// pressed, sends all eight fields trimmed and closes after a successful save.
class PersonalDataDialog : public AppDialog
{
    Q_OBJECT
public:
    // In the order of ProfilePersonalData::keys: each field shows and sends that key.
    enum Field {
        FirstName,
        LastName,
        Street,
        HouseNumber,
        PostalCode,
        City,
        PhoneMobile,
        PhoneLandline,
        FieldCount
    };
    enum class View { Loading, Failed, Form };

    PersonalDataDialog(QString name, QString mitgliedernummer, QWidget *parent = nullptr);

    static PersonalDataDialog *show(Navigator &navigator, QString name, QString mitgliedernummer);

    QLineEdit *field(Field which) const { return m_fields[which]; }
    // The message under a name field ("" when none).
    QString fieldError(Field which) const;
    View view() const { return m_view; }
    bool isSaving() const { return m_saving; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *retryButton() const { return m_retry; }

    // Name fields: letters (with German umlauts and the accented letters of neighbouring
    // languages), hyphen and white space.
    static bool isNameCharacter(QChar c);
    static bool isValidName(const QString &text);
    // Drops what a field does not take; `cursor` follows the kept characters.
    static QString filterName(const QString &text, int *cursor = nullptr);
    static QString filterPostalCode(const QString &text, int *cursor = nullptr);

    // Loads the profile again (the error view's retry).
    void load();
    // Checks the names and saves.
    void save();

    void retranslate() override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

private:
    QCoro::Task<> runLoad();
    QCoro::Task<> runSave(ProfileUpdate update);
    void setView(View view);
    void setSaving(bool saving);
    bool validate();

    QString m_name;
    QString m_mitgliedernummer;
    View m_view = View::Loading;
    bool m_saving = false;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_close = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_loadingText = nullptr;
    QLabel *m_failedText = nullptr;
    QPushButton *m_retry = nullptr;
    std::array<QLineEdit *, FieldCount> m_fields{};
    std::array<QLabel *, FieldCount> m_labels{};
    QLabel *m_firstNameError = nullptr;
    QLabel *m_lastNameError = nullptr;
    QPushButton *m_save = nullptr;
    ProgressRing *m_saveSpinner = nullptr;
};
