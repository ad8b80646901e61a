#pragma once

#include "services/api/profile_account.h"
#include "widgets/kit/retranslatable.h"

#include <QColor>
#include <QWidget>

#include <optional>

class AppLocalizations;
class Pill;
class ProgressRing;
class QLabel;
class QScrollArea;
class QToolButton;

// The profile dialog's account tab: the account facts (member number, name, e-mail with its
// edit button, role, sign-in kind), registration and last login, and, for a deactivated
// account, when and why. A spinner until the profile has answered; after a failed read the
// dialog's own name and e-mail with "—" for the rest.
class ProfileAccountTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit ProfileAccountTab(QString mitgliedernummer, QWidget *parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // The name and e-mail to show and the profile's facts (empty after a failed read).
    void setAccount(const QString &name, const QString &email, const ProfileAccount &account);
    // Only the address, after a change.
    void setEmail(const QString &email);

    // The role pill's label: the catalogue's for a known code (compared exactly), the code
    // itself for another, "—" for none.
    static QString roleLabel(const AppLocalizations &l10n, const std::optional<QString> &role);
    static QColor roleColor(const std::optional<QString> &role);
    // "dd.MM.yyyy, HH:mm" (a zoned stamp in UTC, others as written); "—" for nothing, an
    // empty text or "null"; unreadable text unchanged.
    static QString formatDateTime(const std::optional<QString> &text);
    // Present, not empty and not the text "null".
    static bool hasValue(const std::optional<QString> &text);

    // What it shows (for tests).
    QString nameText() const;
    QString emailText() const;
    QString roleText() const;
    QString createdText() const;
    QString lastLoginText() const;
    bool deactivationShown() const;
    QString deactivatedText() const;
    bool reasonShown() const;
    QToolButton *editEmailButton() const { return m_editEmail; }

    void retranslate() override;

Q_SIGNALS:
    // The e-mail row's edit button: the dialog asks for the new address.
    void editEmailRequested();

private:
    void refresh();

    QString m_mitgliedernummer;
    QString m_name;
    QString m_email;
    ProfileAccount m_account;
    bool m_loading = true;

    ProgressRing *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_numberValue = nullptr;
    QLabel *m_nameValue = nullptr;
    QLabel *m_emailCaption = nullptr;
    QLabel *m_emailValue = nullptr;
    QToolButton *m_editEmail = nullptr;
    QLabel *m_roleCaption = nullptr;
    Pill *m_role = nullptr;
    QLabel *m_registrationTitle = nullptr;
    QLabel *m_createdCaption = nullptr;
    QLabel *m_createdValue = nullptr;
    QLabel *m_lastLoginCaption = nullptr;
    QLabel *m_lastLoginValue = nullptr;
    QWidget *m_deactivationBlock = nullptr;
    QLabel *m_deactivationTitle = nullptr;
    QLabel *m_deactivatedCaption = nullptr;
    QLabel *m_deactivatedValue = nullptr;
    QWidget *m_reasonRow = nullptr;
    QLabel *m_reasonCaption = nullptr;
    QLabel *m_reasonValue = nullptr;
    QLabel *m_autoSuspend = nullptr;
};
