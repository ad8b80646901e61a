#include "plugins/linux_connectivity.h"
#include "utils/console.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QNetworkInformation>
#include <QPointer>

#include <stdexcept>

namespace {
const QString connectivityManagerService = QStringLiteral("org.freedesktop.NetworkManager");
const QString connectivityManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
} // namespace

LinuxConnectivity::LinuxConnectivity(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

QDBusConnection LinuxConnectivity::bus() const
{
    return m_connectionName.isEmpty() ? QDBusConnection::systemBus()
                                      : QDBusConnection(m_connectionName);
}

QCoro::Task<LinuxConnectivity::Manager> LinuxConnectivity::probeNetworkManager()
{
    if (!bus().isConnected())
        co_return Manager::Absent;
    QDBusMessage call = QDBusMessage::createMethodCall(
        connectivityManagerService, connectivityManagerPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << connectivityManagerService << QStringLiteral("State");
    // A manager that is not running is not started for this question.
    call.setAutoStartService(false);
    QDBusPendingCall pending = bus().asyncCall(call, int(managerProbeLimit.count()));
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return Manager::Answers;
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        co_return Manager::Absent;
    co_return Manager::Unresponsive;
}

bool LinuxConnectivity::loadBackend(bool networkManager)
{
    // Loaded by name: asking by features would try the NetworkManager backend as well.
    const bool loaded = QNetworkInformation::loadBackendByName(
        networkManager ? QStringLiteral("networkmanager") : QStringLiteral("glib"));
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!loaded || !info) {
        Console::line("Connectivity", QStringLiteral("no network information backend; "
                                                     "connectivity changes are not reported"));
        return false;
    }
    auto report = [this] { Q_EMIT connectivityChanged(currentKinds()); };
    connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, report);
    return true;
}

QCoro::Task<bool> LinuxConnectivity::ensureBackend()
{
    QPointer<LinuxConnectivity> self(this);
    if (m_backend == Backend::Loading) {
        auto settled = qCoro(this, &LinuxConnectivity::backendSettled);
        co_await settled;
        co_return self &&m_backend == Backend::Loaded;
    }
    if (m_backend != Backend::Untried)
        co_return m_backend == Backend::Loaded;
    m_backend = Backend::Loading;
    const Manager manager = co_await probeNetworkManager();
    if (!self)
        co_return false;
    if (manager == Manager::Unresponsive) {
        Console::line("Connectivity", QStringLiteral("NetworkManager does not answer; "
                                                     "connectivity cannot be read for now"));
        m_backend = Backend::Untried;
    } else {
        m_backend = loadBackend(manager == Manager::Answers) ? Backend::Loaded : Backend::Missing;
    }
    Q_EMIT backendSettled();
    co_return m_backend == Backend::Loaded;
}

QList<ConnectivityKind> LinuxConnectivity::currentKinds() const
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return {ConnectivityKind::none};
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {ConnectivityKind::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectivityKind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectivityKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectivityKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectivityKind::bluetooth};
    default:
        return {ConnectivityKind::other};
    }
}

QCoro::Task<QList<ConnectivityKind>> LinuxConnectivity::checkConnectivity()
{
    // Named results throughout: GCC 12 mishandles co_await inside conditions.
    const bool loaded = co_await ensureBackend();
    if (!loaded)
        throw std::runtime_error("connectivity cannot be read: no network information backend");
    co_return currentKinds();
}
