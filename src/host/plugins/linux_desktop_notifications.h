#pragma once

#include "services/platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

class QDBusMessage;

// Desktop notices over the freedesktop notification server (org.freedesktop.Notifications) on
// the session bus. The server hands out ids of its own; the app's ids are mapped to them and
// sent as replaces_id, so a notice replaces the previous one with the same app id and never a
// notice of another program.
class LinuxDesktopNotifications : public QObject, public DesktopNotifications
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.freedesktop.Notifications";
    static constexpr const char *objectPath = "/org/freedesktop/Notifications";
    static constexpr const char *interfaceName = "org.freedesktop.Notifications";
    // How long one call may wait for the server.
    static constexpr int callTimeoutMs = 5000;

    // An empty connection name means the session bus.
    explicit LinuxDesktopNotifications(QString connectionName = {}, QObject *parent = nullptr);
    ~LinuxDesktopNotifications() override;

    QCoro::Task<> initialize(Settings settings, TapHandler onTap) override;
    QCoro::Task<> show(Notice notice) override;

    // What the server said it can do; nothing until it answered.
    const std::optional<QStringList> &capabilities() const { return m_capabilities; }

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &actionKey, const QDBusMessage &message);
    void onNotificationClosed(uint serverId, uint reason, const QDBusMessage &message);

private:
    // Held while a notice of one app id is out, so the next one of that id waits for its
    // server id and replaces it instead of appearing beside it.
    struct Gate
    {
        bool open = false;
        std::vector<std::coroutine_handle<>> waiters;
        void release();
    };
    struct GateAwaiter
    {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->open; }
        void await_suspend(std::coroutine_handle<> waiter) { gate->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    struct Shown
    {
        int id = 0;
        QString payload;
    };

    QDBusConnection bus() const;
    void connectSignals();
    void disconnectSignals();
    void requestCapabilities();
    void takeCapabilities(const QDBusMessage &reply);
    bool fromServer(const QDBusMessage &message) const;
    bool serverReadsMarkup() const;
    QCoro::Task<> notify(Notice notice);

    QString m_connectionName;
    Settings m_settings;
    TapHandler m_onTap;
    bool m_signalsConnected = false;
    std::optional<QStringList> m_capabilities;
    std::optional<QDBusPendingCall> m_capabilitiesCall;
    QString m_serverName;         // the unique bus name of the server that answered last
    QHash<int, uint> m_serverIds; // app id -> server id
    QHash<uint, Shown> m_shown;   // server id -> what it shows
    QHash<int, std::shared_ptr<Gate>> m_inFlight;
};
