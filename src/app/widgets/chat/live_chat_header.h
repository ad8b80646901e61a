#pragma once

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <optional>

class AppTimer;
class QLabel;
class QToolButton;

// The live chat's header: the support avatar with its online dot, the title (the online staff
// member's name, else "Support") above "Online" or the last-seen line, the call and video
// buttons while no call runs, and the close button. While polling it asks for the support
// status now and every 30 s.
class LiveChatHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds supportStatusInterval{30000};

    explicit LiveChatHeader(QWidget *parent = nullptr);

    void retranslate();
    void startPolling();
    void stopPolling();
    bool isSupportOnline() const { return m_online; }
    // The online staff member's name (with initials), or the last one seen.
    QString supportName() const { return m_name; }
    std::optional<qint64> secondsSinceActivity() const { return m_seconds; }
    // A support status to show without a server (the gallery).
    void setSupport(bool online, const QString &name, std::optional<qint64> secondsSinceActivity);
    // The call buttons show only while no call runs and work only while the chat is connected.
    void setCallButtons(bool shown, bool enabled);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QToolButton *callButton() const { return m_callButton; }
    QToolButton *videoButton() const { return m_videoButton; }
    QToolButton *closeButton() const { return m_closeButton; }

Q_SIGNALS:
    void callRequested();
    void videoRequested();
    void closeRequested();

private:
    QCoro::Task<> loadSupportStatus();
    void refresh();

    AppTimer *m_timer = nullptr;
    bool m_loading = false;
    bool m_online = false;
    QString m_name = QStringLiteral("Support");
    std::optional<qint64> m_seconds;

    QLabel *m_avatar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_callButton = nullptr;
    QToolButton *m_videoButton = nullptr;
    QToolButton *m_closeButton = nullptr;
};
