#pragma once

#include "services/api/member_device.h"
#include "services/api/member_session.h"
#include "widgets/kit/app_dialog.h"

#include <QCoroTask>
#include <QList>

#include <array>

class MitgliederDeviceWidget;
class Navigator;
class Pill;
class ProfileAccountTab;
class QLabel;
class QStackedWidget;
class QToolButton;

// The signed-in member's record book: a blue header (avatar, name, member number, account
// status pill, close button) above six icon tabs: account, devices and sessions, verification,
// warnings, documents, membership. It loads the account facts and the sessions (then the
// devices) at once, changes the e-mail address and ends a login session. The record tabs are
// made when first shown and kept while the dialog is open, so each loads once.
class MitgliedProfileDialog : public AppDialog
{
    Q_OBJECT
public:
    enum Tab {
        AccountTab,
        DevicesTab,
        VerificationTab,
        WarningsTab,
        DocumentsTab,
        MembershipTab,
        TabCount
    };

    MitgliedProfileDialog(QString name, QString mitgliedernummer, QString currentEmail,
                          QString status, QWidget *parent = nullptr);

    // Opens the dialog on the navigator (550 × 720, smaller in a smaller window). The page
    // connects emailChanged to keep the address for the next opening.
    static MitgliedProfileDialog *show(Navigator &navigator, QString name, QString mitgliedernummer,
                                       QString currentEmail, QString status);

    void showTab(int tab);
    int currentTab() const;
    // The tab's page, or nullptr while it has not been shown yet.
    QWidget *tabPage(int tab) const { return m_pages[tab]; }
    QToolButton *tabButton(int tab) const { return m_tabButtons[tab]; }
    ProfileAccountTab *accountTab() const { return m_accountTab; }
    MitgliederDeviceWidget *deviceWidget() const { return m_deviceWidget; }

    QString statusPillText() const;
    QColor statusPillColor() const;
    QString avatarText() const;
    QString accountEmail() const { return m_accountEmail; }
    int sessionTotal() const { return m_sessionTotal; }
    bool sessionsLoading() const { return m_sessionsLoading; }

    // The e-mail change: opens the dialog asking for the address and the password.
    void editEmail();
    // Asks for confirmation, then ends the session with this id.
    void confirmRevokeSession(qint64 sessionId);
    // Loads sessions and devices again (no spinner).
    void reloadSessions();

    void retranslate() override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    // The address was changed successfully.
    void emailChanged(const QString &newEmail);

private:
    QCoro::Task<> runLoadSessions();
    QCoro::Task<> runLoadAccount();
    QCoro::Task<> runChangeEmail(QString newEmail, QString password);
    QCoro::Task<> runRevokeSession(qint64 sessionId);
    QWidget *makePage(int tab);
    void applySessions();

    QString m_name;
    QString m_mitgliedernummer;
    QString m_currentEmail;
    QString m_status;
    QString m_accountName;
    QString m_accountEmail;

    QList<MemberSession> m_sessions;
    QList<MemberDevice> m_devices;
    int m_sessionTotal = 0;
    bool m_sessionsLoading = true;

    QLabel *m_avatar = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_numberLabel = nullptr;
    Pill *m_statusPill = nullptr;
    QToolButton *m_close = nullptr;
    std::array<QToolButton *, TabCount> m_tabButtons{};
    std::array<QWidget *, TabCount> m_pages{};
    QStackedWidget *m_stack = nullptr;
    ProfileAccountTab *m_accountTab = nullptr;
    MitgliederDeviceWidget *m_deviceWidget = nullptr;
};
