#pragma once

#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server of our own on the test's private session bus: it owns
// org.freedesktop.Notifications on a connection of its own, records every Notify call and
// keeps the notices "on screen" the way a real server does (replaces_id of a shown notice
// replaces it; any other value makes a new one).
class NotificationRecorder : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint returnedId = 0;
    };

    explicit NotificationRecorder(QStringList capabilities = {"body", "body-markup", "actions"},
                                  QObject *parent = nullptr);
    ~NotificationRecorder() override;

    // Takes the server's name on the session bus; false when that failed.
    bool start();

    // What the user would do on the server's side.
    void click(uint id);
    void dismiss(uint id);
    // A notice of another program, shown before ours.
    uint showForeign(const QString &summary);

    // When set, GetCapabilities is never answered.
    bool holdCapabilities = false;
    int capabilityRequests = 0;
    QList<Call> calls;
    QMap<uint, Call> onScreen;

public Q_SLOTS:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expire_timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &spec_version);

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &action_key);

private:
    QString m_connectionName;
    QStringList m_capabilities;
    uint m_nextId = 1;
    bool m_started = false;
};
