#pragma once

#include "services/api/login_answer.h"
#include "widgets/kit/page.h"
#include "widgets/signin/approval_waiting_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class LoginTab;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TovikLoginCoach;
class WidthBandWatcher;

// The member's sign-in with the member number alone. The server either approves at once (its
// answer carries the tokens) or opens a login request that a board member approves while the
// page waits in the approval dialog. A number remembered from an earlier sign-in is tried as
// soon as the page opens. A successful sign-in stores the credentials, lets the coach name the
// member for a moment and makes the dashboard the only page.
class LoginPage : public Page
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds announcePause{700};

    explicit LoginPage(QWidget *parent = nullptr);

    void retranslate() override;

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<QString> foundName() const { return m_foundName; }
    // The number the page signs in with (set by the form or the remembered number).
    QString memberNumber() const { return m_memberNumber; }
    LoginTab *loginTab() const { return m_tab; }
    TovikLoginCoach *coach() const { return m_coach; }
    QWidget *footer() const { return m_footer; }
    QList<QPushButton *> footerLinks() const { return m_footerLinks; }
    ApprovalWaitingDialog *approvalDialog() const { return m_dialog; }

    // The sign-in with memberNumber(); also what the form's button runs.
    QCoro::Task<> login();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> tryAutoLogin();
    QCoro::Task<> handleAutoApproved(LoginAnswer answer, QString number);
    QCoro::Task<> handleApprovalSuccess(LoginAnswer result, QString number);
    void openApprovalDialog(const LoginAnswer &answer, const QString &number);
    // Shows a sign-in that failed on the way (logged under LOGIN) and ends the loading state.
    void showSignInFailure(const ServiceFailure &failure);
    void announceAndOpenDashboard(const LoginMember &member);
    void submitFromKeyboard();
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void setFoundName(std::optional<QString> name);
    void updateParts();
    void applyWidthBand();
    void updateFooterVisibility();

    QString m_memberNumber;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    int m_digitCount = 0;
    std::optional<QString> m_foundName;

    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_content = nullptr;
    TovikLoginCoach *m_coach = nullptr;
    LoginTab *m_tab = nullptr;
    QWidget *m_footer = nullptr;
    QList<QPushButton *> m_footerLinks;
    QList<QLabel *> m_footerDividers;
    QLabel *m_version = nullptr;
    QLabel *m_rights = nullptr;
    WidthBandWatcher *m_widthBand = nullptr;
    QPointer<ApprovalWaitingDialog> m_dialog;
};
