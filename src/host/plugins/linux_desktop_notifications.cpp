#include "plugins/linux_desktop_notifications.h"
#include "utils/console.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <stdexcept>
#include <utility>

namespace {

// The freedesktop urgency levels.
constexpr uchar kUrgencyNormal = 1;
constexpr uchar kUrgencyCritical = 2;

QString linuxNotificationsEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

void LinuxDesktopNotifications::Gate::release()
{
    open = true;
    for (std::coroutine_handle<> waiter : std::exchange(waiters, {}))
        QTimer::singleShot(0, [waiter] { waiter.resume(); });
}

LinuxDesktopNotifications::LinuxDesktopNotifications(QString connectionName, QObject *parent)
    : QObject(parent)
    , m_connectionName(std::move(connectionName))
{
    // The bus connection may be gone by the time static objects are destroyed.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this,
                &LinuxDesktopNotifications::disconnectSignals);
}

LinuxDesktopNotifications::~LinuxDesktopNotifications()
{
    if (QCoreApplication::instance())
        disconnectSignals();
}

QDBusConnection LinuxDesktopNotifications::bus() const
{
    return m_connectionName.isEmpty() ? QDBusConnection::sessionBus()
                                      : QDBusConnection(m_connectionName);
}

void LinuxDesktopNotifications::connectSignals()
{
    if (m_signalsConnected)
        return;
    QDBusConnection connection = bus();
    // No service name in the match: resolving the server's owner would be a blocking call.
    // The sender of each signal is checked against the server that answered our calls.
    const bool invoked = connection.connect(
        QString(), QLatin1String(objectPath), QLatin1String(interfaceName),
        QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    const bool closed =
        connection.connect(QString(), QLatin1String(objectPath), QLatin1String(interfaceName),
                           QStringLiteral("NotificationClosed"), this,
                           SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
    m_signalsConnected = invoked && closed;
}

void LinuxDesktopNotifications::disconnectSignals()
{
    if (!m_signalsConnected)
        return;
    m_signalsConnected = false;
    QDBusConnection connection = bus();
    connection.disconnect(QString(), QLatin1String(objectPath), QLatin1String(interfaceName),
                          QStringLiteral("ActionInvoked"), this,
                          SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    connection.disconnect(QString(), QLatin1String(objectPath), QLatin1String(interfaceName),
                          QStringLiteral("NotificationClosed"), this,
                          SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
}

void LinuxDesktopNotifications::requestCapabilities()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(serviceName), QLatin1String(objectPath), QLatin1String(interfaceName),
        QStringLiteral("GetCapabilities"));
    m_capabilitiesCall = bus().asyncCall(call, callTimeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(*m_capabilitiesCall, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                takeCapabilities(finished->reply());
            });
}

void LinuxDesktopNotifications::takeCapabilities(const QDBusMessage &reply)
{
    m_capabilitiesCall.reset();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_capabilities = reply.arguments().constFirst().toStringList();
    // On an error the capabilities stay unknown and the next notice asks again.
}

bool LinuxDesktopNotifications::serverReadsMarkup() const
{
    // Unknown counts as markup: an escaped text is at worst shown with its entities.
    return !m_capabilities || m_capabilities->contains(QLatin1String("body-markup"));
}

bool LinuxDesktopNotifications::fromServer(const QDBusMessage &message) const
{
    return !m_serverName.isEmpty() && message.service() == m_serverName;
}

QCoro::Task<> LinuxDesktopNotifications::initialize(Settings settings, TapHandler onTap)
{
    m_settings = std::move(settings);
    m_onTap = std::move(onTap);
    if (!bus().isConnected()) {
        Console::line("Notification",
                      QStringLiteral("no D-Bus session bus: desktop notices cannot be shown"));
        co_return;
    }
    connectSignals();
    // Asked now, answered whenever the server gets to it: start-up never waits for it.
    if (!m_capabilities && !m_capabilitiesCall)
        requestCapabilities();
    co_return;
}

QCoro::Task<> LinuxDesktopNotifications::show(Notice notice)
{
    QPointer<LinuxDesktopNotifications> self(this);
    const int id = notice.id;
    while (self && m_inFlight.contains(id)) {
        GateAwaiter earlierNotice{m_inFlight.value(id)};
        co_await earlierNotice;
    }
    if (!self)
        throw std::runtime_error("the notification facility was removed");

    auto gate = std::make_shared<Gate>();
    m_inFlight.insert(id, gate);
    std::exception_ptr failure;
    try {
        co_await notify(std::move(notice));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && m_inFlight.value(id) == gate)
        m_inFlight.remove(id);
    gate->release();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> LinuxDesktopNotifications::notify(Notice notice)
{
    QPointer<LinuxDesktopNotifications> self(this);
    QDBusConnection connection = bus();
    if (!connection.isConnected())
        throw std::runtime_error("no D-Bus session bus for desktop notifications");
    connectSignals();

    if (!m_capabilities) {
        if (!m_capabilitiesCall)
            requestCapabilities();
        // The server answers in order, so this costs no more than the notice's own call.
        QDBusPendingCall pending = *m_capabilitiesCall;
        const QDBusMessage answer = co_await pending;
        if (!self)
            throw std::runtime_error("the notification facility was removed");
        if (!m_capabilities && m_capabilitiesCall)
            takeCapabilities(answer);
    }

    const bool markup = serverReadsMarkup();
    const QString summary = markup ? linuxNotificationsEscape(notice.title) : notice.title;
    const QString body = markup ? linuxNotificationsEscape(notice.body) : notice.body;
    const bool timeSensitive =
        notice.presentation == Presentation::Urgent || notice.presentation == Presentation::Call;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue<uchar>(timeSensitive ? kUrgencyCritical : kUrgencyNormal));
    // A notice may come before the set-up (the ticket poll posts straight to the facility).
    const QString appName =
        m_settings.appName.isEmpty() ? QCoreApplication::applicationName() : m_settings.appName;
    QStringList actions;
    if (!m_settings.defaultActionName.isEmpty())
        actions << QStringLiteral("default") << m_settings.defaultActionName;
    const uint replacesId = m_serverIds.value(notice.id, 0);

    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                       QLatin1String(interfaceName), QStringLiteral("Notify"));
    call << appName << replacesId << QString() << summary << body << actions << hints << int(-1);
    QDBusPendingCall pending = connection.asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (!self)
        throw std::runtime_error("the notification facility was removed");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        throw std::runtime_error(QStringLiteral("the notification server refused the notice: %1 %2")
                                     .arg(reply.errorName(), reply.errorMessage())
                                     .toStdString());
    }

    const uint serverId = reply.arguments().constFirst().toUInt();
    if (reply.service() != m_serverName) {
        // Another server took over: the ids of the previous one mean nothing to it.
        m_serverIds.clear();
        m_shown.clear();
        m_serverName = reply.service();
    }
    const uint previous = m_serverIds.value(notice.id, 0);
    if (previous != 0 && previous != serverId)
        m_shown.remove(previous);
    m_serverIds.insert(notice.id, serverId);
    m_shown.insert(serverId, Shown{notice.id, notice.payload});
}

void LinuxDesktopNotifications::onActionInvoked(uint serverId, const QString &actionKey,
                                                const QDBusMessage &message)
{
    if (!fromServer(message) || actionKey != QLatin1String("default"))
        return;
    const auto shown = m_shown.constFind(serverId);
    if (shown == m_shown.constEnd())
        return;
    if (m_onTap)
        m_onTap(shown->payload);
}

void LinuxDesktopNotifications::onNotificationClosed(uint serverId, uint,
                                                     const QDBusMessage &message)
{
    if (!fromServer(message))
        return;
    const auto shown = m_shown.find(serverId);
    if (shown == m_shown.end())
        return;
    if (m_serverIds.value(shown->id) == serverId)
        m_serverIds.remove(shown->id);
    m_shown.erase(shown);
}
