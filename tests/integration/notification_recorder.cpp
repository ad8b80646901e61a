#include "integration/notification_recorder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {
int g_recorderCount = 0;
}

NotificationRecorder::NotificationRecorder(QStringList capabilities, QObject *parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("notification-recorder-%1").arg(++g_recorderCount))
    , m_capabilities(std::move(capabilities))
{}

NotificationRecorder::~NotificationRecorder()
{
    if (m_started) {
        QDBusConnection bus(m_connectionName);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool NotificationRecorder::start()
{
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    m_started = bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    return m_started;
}

uint NotificationRecorder::Notify(const QString &app_name, uint replaces_id,
                                  const QString &app_icon, const QString &summary,
                                  const QString &body, const QStringList &actions,
                                  const QVariantMap &hints, int expire_timeout)
{
    Call call{app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, 0};
    call.returnedId =
        (replaces_id != 0 && onScreen.contains(replaces_id)) ? replaces_id : m_nextId++;
    onScreen.insert(call.returnedId, call);
    calls << call;
    return call.returnedId;
}

QStringList NotificationRecorder::GetCapabilities()
{
    ++capabilityRequests;
    if (holdCapabilities) {
        setDelayedReply(true);
        return {};
    }
    return m_capabilities;
}

void NotificationRecorder::CloseNotification(uint id)
{
    if (onScreen.remove(id))
        Q_EMIT NotificationClosed(id, 3);
}

QString NotificationRecorder::GetServerInformation(QString &vendor, QString &version,
                                                   QString &spec_version)
{
    vendor = QStringLiteral("kalvoro tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("notification-recorder");
}

void NotificationRecorder::click(uint id)
{
    Q_EMIT ActionInvoked(id, QStringLiteral("default"));
}

void NotificationRecorder::dismiss(uint id)
{
    if (onScreen.remove(id))
        Q_EMIT NotificationClosed(id, 2);
}

uint NotificationRecorder::showForeign(const QString &summary)
{
    Call call;
    call.appName = QStringLiteral("another program");
    call.summary = summary;
    call.returnedId = m_nextId++;
    onScreen.insert(call.returnedId, call);
    return call.returnedId;
}
