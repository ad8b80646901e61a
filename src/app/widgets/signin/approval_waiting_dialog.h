#pragma once

#include "services/api/login_answer.h"
#include "widgets/kit/app_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class AppTimer;
class CrossfadeIconBadge;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class RoundedPanel;

// Waits for a board member to approve a login request: the assistant greets the member and
// explains the check, the server is asked every 3 s how the request stands, and the five
// minutes the request lasts are counted down. Approval hands the result to the login page
// after a short announcement; denial and expiry say so and offer a call to the association.
// Its close button closes it without telling the page anything.
class ApprovalWaitingDialog : public AppDialog
{
    Q_OBJECT
public:
    enum class Status { Waiting, Approved, Denied, Expired };

    static constexpr int requestSeconds = 300;
    static constexpr std::chrono::milliseconds pollInterval{3000};
    // A check that has not answered by then is given up; the next tick asks again.
    static constexpr std::chrono::milliseconds checkLimit{10000};
    static constexpr std::chrono::milliseconds explainDelay{15000};
    static constexpr std::chrono::milliseconds approvedPause{1400};

    struct Callbacks
    {
        // With the approval result, read from the answer's "data" (or the whole answer).
        std::function<void(const LoginAnswer &result)> onApproved;
        std::function<void()> onRejected;
        std::function<void()> onExpired;
    };

    ApprovalWaitingDialog(QString requestToken, QString memberName, QString phone,
                          Callbacks callbacks, QWidget *parent = nullptr);

    void retranslate() override;

    Status status() const { return m_status; }
    int secondsLeft() const { return m_secondsLeft; }
    bool isExplanationShown() const { return m_showExplain; }
    // The greeting line; empty once the request is resolved.
    QString greeting() const;
    QStringList bodyLines() const;
    QString countdownText() const;
    QString assistantIcon() const;
    bool isCountdownAmber() const;

    // mm:ss with at least two digits each: 300 gives "05:00", 61 gives "01:01".
    static QString formatTime(int seconds);

    // The actions, as their buttons run them.
    void closeByButton();
    void callAssociation();
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *closeTextButton() const { return m_closeText; }
    RoundedPanel *callCard() const { return m_callCard; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void checkStatus();
    QCoro::Task<> runCheck(quint64 generation);
    void resolve(Status status, const LoginAnswer *result = nullptr);
    void countdownTick();
    void stopTimers();
    void refresh();

    QString m_requestToken;
    QString m_memberName;
    QString m_phone;
    Callbacks m_callbacks;

    Status m_status = Status::Waiting;
    int m_secondsLeft = requestSeconds;
    bool m_showExplain = false;
    bool m_checkInFlight = false;
    quint64 m_checkGeneration = 0;
    bool m_entered = false;
    QColor m_countdownColor;

    AppTimer *m_pollTimer = nullptr;
    AppTimer *m_countdownTimer = nullptr;
    AppTimer *m_explainTimer = nullptr;
    AppTimer *m_checkLimitTimer = nullptr;

    QToolButton *m_close = nullptr;
    CrossfadeIconBadge *m_assistant = nullptr;
    RoundedPanel *m_bubble = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_body1 = nullptr;
    QLabel *m_body2 = nullptr;
    RoundedPanel *m_explain = nullptr;
    QLabel *m_explainText = nullptr;
    QWidget *m_countdown = nullptr;
    QLabel *m_timerIcon = nullptr;
    QLabel *m_time = nullptr;
    QProgressBar *m_bar = nullptr;
    QWidget *m_actions = nullptr;
    RoundedPanel *m_callCard = nullptr;
    QLabel *m_callUs = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_closeText = nullptr;
};
